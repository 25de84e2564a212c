// Post rows at feed scale:
//  - the heights of a 1,000-post feed (Chinese texts of mixed lengths, every picture layout)
//    with the real text measurer: a cold pass that works out every record once and a warm
//    pass answered by the per-record cache, with the number of measurements of each;
//  - one frame of that feed scrolled to its middle in a plain table, 375 x 667 points drawn at
//    scale 2, the pictures already in the image loader's memory.
//
//   build/bench/posts/bench_posts   (or ./dev bench)
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/ThemeSharePicData.h"
#include "model/VidoraAndShareData.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "posts/PostRowHeightCache.h"
#include "posts/ThemeDetailCell.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kPostsBenchPhrases[] = {
    "今天画了一格漫画", "猫咪和它的纸箱", "周末去海边写生，风很大", "第一次用新笔刷",
    "这是一个关于坚持的故事：每天一画，一年三百六十五格", "哈哈", "大家觉得这个配色怎么样？",
    "地铁上看到的一幕，忍不住画下来了，希望你们也喜欢", "🐱", "连载第十二话",
};

std::string postsBenchText(int seed, int pieces) {
    std::string out;
    for (int i = 0; i < pieces; ++i) out += kPostsBenchPhrases[(seed * 7 + i * 3) % 10];
    return out;
}

// Every row layout in turn: no picture, one (ordinary, over-long), two to nine, the comic
// type; with and without a description, a topic line and a best comment.
std::vector<std::shared_ptr<VidoraAndShareData>> postsBenchFeed(int count, const std::string& pictureBase) {
    std::vector<std::shared_ptr<VidoraAndShareData>> feed;
    for (int i = 0; i < count; ++i) {
        auto d = std::make_shared<VidoraAndShareData>();
        d->article_id = 1000 + i;
        d->user_id_art = 500 + i % 37;
        d->nickName_art = "画手" + std::to_string(i % 37);
        d->type = i % 5 == 0 ? 4 : 6;
        d->file_count = d->type == 4 ? 1 : i % 10;
        for (int p = 0; p < d->file_count; ++p) {
            auto pic = std::make_shared<ThemeSharePicData>();
            pic->path_t = pictureBase + std::to_string((i + p) % 8) + ".jpg";
            pic->overSize = d->file_count == 1 && i % 3 == 0 ? 1 : 0;
            d->picList.push_back(pic);
        }
        // Each record its own texts, so the cold pass really measures every one.
        if (i % 4 != 3) d->description_art = postsBenchText(i, 1 + i % 6) + "（第" + std::to_string(i) + "格）";
        d->isTopic = i % 3 == 1;
        if (d->isTopic) d->name = "每日一画";
        d->isComment = i % 2 == 0;
        if (d->isComment) {
            d->nickName = "小明";
            d->content = postsBenchText(i + 5, 1 + i % 4) + std::to_string(i);
            d->comment_id = 9000 + i;
        }
        d->create_time = "2016-06-10 10:20:00";
        d->isTimeShow = true;
        d->like_count = i % 50;
        d->comment_count = i % 9;
        d->share_count = i % 4;
        feed.push_back(std::move(d));
    }
    return feed;
}

void BM_PostRowHeights1000(benchmark::State& state) {
    const auto feed = postsBenchFeed(1000, "http://127.0.0.1:9/pics/");
    double coldMs = 0, warmMs = 0;
    std::size_t coldMeasured = 0, warmMeasured = 0;
    for (auto _ : state) {
        // A fresh measurer too, so that the cold pass measures every text.
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
        PostRowHeightCache cache;
        const auto t0 = Clock::now();
        double sum = 0;
        for (const auto& d : feed) sum += cache.height(*d);
        const auto t1 = Clock::now();
        coldMeasured = cache.measurements();
        for (const auto& d : feed) sum += cache.height(*d);
        const auto t2 = Clock::now();
        warmMeasured = cache.measurements() - coldMeasured;
        benchmark::DoNotOptimize(sum);
        coldMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        warmMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    state.counters["cold_ms"] = coldMs;
    state.counters["warm_ms"] = warmMs;
    state.counters["cold_measurements"] = static_cast<double>(coldMeasured);
    state.counters["warm_measurements"] = static_cast<double>(warmMeasured);
    gfx::TextMeasurer::setCurrent(nullptr);
}
BENCHMARK(BM_PostRowHeights1000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A plain screen with one table of post rows.
class PostsBenchFeedScreen : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::shared_ptr<VidoraAndShareData>> posts;
    std::shared_ptr<ui::TableView> table;

    void viewDidLoad() override {
        table = std::make_shared<ui::TableView>(view()->bounds());
        auto self = std::dynamic_pointer_cast<PostsBenchFeedScreen>(shared_from_this());
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        view()->addSubview(table);
    }
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(posts.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
        auto cell = std::dynamic_pointer_cast<ThemeDetailCell>(t.dequeueReusableCellWithIdentifier(ThemeDetailCell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<ThemeDetailCell>();
        cell->setVidOraAndShareData(posts[static_cast<size_t>(ip.row)]);
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        return PostRowHeightCache::shared().height(*posts[static_cast<size_t>(ip.row)]);
    }
};

void BM_PostFeedScrollFrame375(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / ("zgb-posts-bench-" + std::to_string(::getpid()));
    base::Settings::shared().setString("dataRoot", root.string());
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    // The pictures are in the loader's memory already, as after a first scroll.
    const std::string base = "http://127.0.0.1:9/pics/";
    for (int i = 0; i < 8; ++i) {
        net::ImageLoader::shared().cache().storeInMemory(
            base + std::to_string(i) + ".jpg",
            gfx::Image::filled(300, 300, gfx::Color::fromHex(0x87A9FF + static_cast<unsigned>(i) * 0x101010), 1.0));
    }
    auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    auto screen = std::make_shared<PostsBenchFeedScreen>();
    screen->posts = postsBenchFeed(1000, base);
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    // The middle of the feed.
    double y = 0;
    for (size_t i = 0; i < 500; ++i) y += PostRowHeightCache::shared().height(*screen->posts[i]);
    screen->table->setContentOffset({0, y});
    screen->table->layoutIfNeeded();
    base::RunLoop::main().runUntilIdle();  // the pictures' completions
    for (auto _ : state) {
        gfx::Image frame = ui::renderViewToPixels(*window, 750, 1334, true);
        benchmark::DoNotOptimize(frame);
    }
    state.counters["rows_on_screen"] = static_cast<double>(screen->table->visibleCells().size());
    window.reset();
    screen.reset();
    gfx::TextMeasurer::setCurrent(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_PostFeedScrollFrame375)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
