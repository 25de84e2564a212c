// Parsing service replies into JSON values: the floor every feed and sticker screen stands on.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Strings.h"

namespace {

using nlohmann::json;

const char* const kBenchNicks[] = {"小明的漫画日记", "猫咪不吃鱼", "Zoe", "周末画画", "一只路过的熊猫"};
const char* const kBenchThemes[] = {"今日话题：最难忘的旅行", "我家的猫", "春天来了", "吃货的一天"};

// A feed page as the service sends it: 20 posts with pictures, author and topic fields.
std::string benchFeedReply() {
    json list = json::array();
    for (int i = 0; i < 20; ++i) {
        long id = 1043200 + i;
        list.push_back({
            {"article_id", id},
            {"user_id", 50000 + i * 7},
            {"user_nick", kBenchNicks[i % 5]},
            {"avatar_path", base::stringf("/upload/avatar/2015/06/%ld_s.jpg", id)},
            {"avatar", -1},
            {"content", std::string("今天和朋友一起去了海边，拍了好多照片，做成漫画分享给大家！") +
                            (i % 3 == 0 ? "第二段文字稍微长一些，讲讲路上遇到的趣事和一只特别胖的海鸥。" : "")},
            {"thumb1", base::stringf("/upload/article/%ld/1_t.jpg", id)},
            {"thumb2", i % 2 ? base::stringf("/upload/article/%ld/2_t.jpg", id) : ""},
            {"thumb3", ""},
            {"thumb_width", 640},
            {"thumb_height", 640},
            {"file_count", 1 + i % 9},
            {"theme_id", 300 + i % 4},
            {"theme_name", kBenchThemes[i % 4]},
            {"like_cnt", i * 13},
            {"comment_cnt", std::to_string(i * 3)},
            {"is_like", i % 2 == 0},
            {"create_time", base::stringf("2015-06-%02d 08:%02d:05", 1 + i % 28, i)},
            {"type", 1},
        });
    }
    json reply = {{"status", true}, {"result", {{"list", list}, {"page", 1}, {"total", 380}}}, {"error", nullptr}};
    return reply.dump();
}

// The sticker list of a large package: 999 entries.
std::string benchStickerReply() {
    json list = json::array();
    for (int i = 0; i < 999; ++i) {
        list.push_back({
            {"id", 70000 + i},
            {"package_id", 120 + i / 100},
            {"name", base::stringf("表情%03d", i)},
            {"path", base::stringf("/upload/expression/%d/%d.png", 120 + i / 100, i)},
            {"thumb", base::stringf("/upload/expression/%d/%d_t.png", 120 + i / 100, i)},
            {"width", 240},
            {"height", 240},
            {"version", "1.2"},
            {"is_gif", i % 10 == 0 ? 1 : 0},
        });
    }
    json reply = {{"status", 1}, {"result", list}, {"error", nullptr}};
    return reply.dump();
}

void BM_ParseFeedReply(benchmark::State& state) {
    const std::string bytes = benchFeedReply();
    for (auto _ : state) {
        auto value = base::parseJson(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseFeedReply);

void BM_ParseStickerList(benchmark::State& state) {
    const std::string bytes = benchStickerReply();
    for (auto _ : state) {
        auto value = base::parseJson(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseStickerList);

// The references, in the same run: the JSON library's own parser, which the app's reader
// replaced (it keeps a buffer of every token beside the tree, and refuses a whole text for one
// number out of range), and the capped two-pass reader of replies.
void BM_ParseFeedReplyLibrary(benchmark::State& state) {
    const std::string bytes = benchFeedReply();
    for (auto _ : state) {
        auto value = json::parse(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseFeedReplyLibrary);

void BM_ParseStickerListLibrary(benchmark::State& state) {
    const std::string bytes = benchStickerReply();
    for (auto _ : state) {
        auto value = json::parse(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseStickerListLibrary);

void BM_ReadStickerListCapped(benchmark::State& state) {
    const std::string bytes = benchStickerReply();
    const base::JsonReadLimits limits;
    for (auto _ : state) {
        auto read = base::readJsonCapped(bytes, limits);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadStickerListCapped);

// Parse plus reading every post's fields the way a feed builds its records.
void BM_ReadFeedRecords(benchmark::State& state) {
    const std::string bytes = benchFeedReply();
    for (auto _ : state) {
        auto reply = base::parseJson(bytes);
        int64_t sum = 0;
        for (const auto& post : base::valueForKey(base::valueForKey(*reply, "result"), "list")) {
            sum += base::integerValue(post, "article_id") + base::int32Value(post, "comment_cnt");
            sum += static_cast<int64_t>(base::stringValue(post, "user_nick").size());
            sum += base::boolValue(post, "is_like") ? 1 : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadFeedRecords);

}  // namespace

BENCHMARK_MAIN();
