#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TestEnv.h"
#include "platform/base/Json.h"
#include "sample-service/CommandLine.h"
#include "sample-service/HostileReplies.h"

namespace hostile_replies_test {

using nlohmann::json;
using sample::HostileShape;

// A feed page as the samples have them: a list of posts, each with a comment list.
json feedPage() {
    json list = json::array();
    for (int i = 0; i < 3; ++i) {
        list.push_back({{"article_id", 500 + i},
                        {"content", "今天画了一格漫画"},
                        {"thumb", "http://127.0.0.1/pictures/p.jpg"},
                        {"comment_list", json::array({{{"comment", "好看"}, {"id", i}}})}});
    }
    return {{"status", true}, {"result", {{"list", list}, {"page", 1}}}, {"error", nullptr}};
}

size_t longestList(const json& value) {
    size_t most = value.is_array() ? value.size() : 0;
    if (value.is_structured()) {
        for (const auto& child : value) most = std::max(most, longestList(child));
    }
    return most;
}

size_t longestText(const json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>().size();
    size_t most = 0;
    if (value.is_structured()) {
        for (const auto& child : value) most = std::max(most, longestText(child));
    }
    return most;
}

int depth(const json& value) {
    int most = 0;
    if (value.is_structured()) {
        for (const auto& child : value) most = std::max(most, depth(child));
        return most + 1;
    }
    return 0;
}

// Each shape stays a reply the app reads (JSON within its 32 MiB cap and 512 levels) and
// hurts the way it says. Checked at a small size (the service sends 31 MB replies and a 30 MB
// text), still past what the app keeps of a list (1,000 elements) and of a text (1 MiB).
TEST(HostileReplies, EachShapeIsAReadableReplyThatHurtsAsItSays) {
    test::allowJsonOnMainThread();  // the test reads the shapes back itself
    const sample::HostileSize size{.replyBytes = 1'500'000, .textBytes = 1'200'000};
    struct Case {
        const char* name;
        std::function<void(const std::string& text, const json& reply)> check;
    } cases[] = {
        {"list",
         [](const std::string& text, const json& reply) {
             EXPECT_GT(text.size(), 1'490'000u) << "grown to the size";
             EXPECT_LE(text.size(), 1'500'000u);
             EXPECT_GT(longestList(reply), 5'000u);
             EXPECT_EQ(reply["result"]["list"][0]["article_id"], 500) << "the rows are the reply's own, repeated";
             EXPECT_EQ(reply["result"]["list"][4'000]["article_id"], 501);
             EXPECT_EQ(reply["result"]["page"], 1);
         }},
        {"string",
         [](const std::string& text, const json& reply) {
             EXPECT_GT(text.size(), 1'200'000u);
             EXPECT_EQ(longestText(reply), 1'200'000u);
             EXPECT_EQ(reply["result"]["list"][0]["content"].get_ref<const std::string&>().size(), 1'200'000u)
                 << "a text of words, not an address";
         }},
        {"deep",
         [](const std::string&, const json& reply) {
             EXPECT_EQ(depth(reply), 510);
             EXPECT_TRUE(reply["result"]["list"][2].contains("nest")) << "down to the rows";
         }},
        {"lists",
         [](const std::string& text, const json& reply) {
             EXPECT_LE(text.size(), 1'500'000u);
             EXPECT_GT(text.size(), 500'000u);
             EXPECT_EQ(reply["result"]["list"].size(), 1000u);
             EXPECT_GT(reply["result"]["list"][999]["comment_list"].size(), 1u) << "lists inside rows too, as far as fits";
         }},
        {"emoji",
         [](const std::string&, const json& reply) {
             const std::string& content = reply["result"]["list"][0]["content"].get_ref<const std::string&>();
             EXPECT_GT(content.size(), 15'000u);
             EXPECT_EQ(content.rfind("[1,e001]", 0), 0u);
             EXPECT_EQ(reply["result"]["list"][0]["thumb"], "http://127.0.0.1/pictures/p.jpg") << "addresses stay";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shape = sample::hostileShapeNamed(c.name);
        ASSERT_TRUE(shape);
        const std::string text = sample::hostileReplyText(*shape, feedPage(), size);
        EXPECT_LE(text.size(), 32u << 20);
        std::string error;
        const auto reply = base::parseJson(text, &error);
        ASSERT_TRUE(reply) << error;
        EXPECT_EQ((*reply)["status"], true);
        c.check(text, *reply);
    }
    // The list shape's baseline: the same replies with every list empty.
    const json empty = json::parse(sample::hostileReplyText(HostileShape::Empty, feedPage(), size));
    EXPECT_EQ(empty["result"]["list"], json::array());
    EXPECT_EQ(empty["result"]["page"], 1);
    // A reply without a list or a text still gets its list, or its text.
    const json bare = {{"status", true}, {"result", 1}};
    EXPECT_GT(longestList(json::parse(sample::hostileReplyText(HostileShape::List, bare, size))), 700'000u);
    EXPECT_EQ(longestText(json::parse(sample::hostileReplyText(HostileShape::String, bare, size))), 1'200'000u);
}

// The emoji-texts shape, at a small size: every text of words the same flood of emoji codes
// of the size asked, each less when the reply would pass its limit; addresses and numbers stay.
TEST(HostileReplies, EmojiTextsFloodEveryTextOfWordsUpToTheSizeAsked) {
    test::allowJsonOnMainThread();  // the test reads the shape back itself
    const json page = feedPage();
    struct Case {
        size_t textBytes;
        size_t replyBytes;
        size_t atLeast, atMost;  // each text of words
    } cases[] = {
        {2000, 1 << 20, 1900, 2000},  // room for all: the size asked
        {2000, 1200, 80, 200},        // six texts in 1,200 bytes: each far less
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replyBytes);
        const std::string text = sample::hostileEmojiTexts(page, c.textBytes, c.replyBytes);
        std::string error;
        const auto reply = base::parseJson(text, &error);
        ASSERT_TRUE(reply) << error;
        const json& first = (*reply)["result"]["list"][0];
        const std::string& content = first["content"].get_ref<const std::string&>();
        EXPECT_GE(content.size(), c.atLeast);
        EXPECT_LE(content.size(), c.atMost);
        EXPECT_EQ(content.rfind("[1,e001]", 0), 0u);
        EXPECT_EQ((*reply)["result"]["list"][2]["comment_list"][0]["comment"], content) << "every text of words, in rows too";
        EXPECT_EQ(first["thumb"], "http://127.0.0.1/pictures/p.jpg") << "addresses stay";
        EXPECT_EQ(first["article_id"], 500);
        if (c.replyBytes < c.textBytes) {
            EXPECT_LE(text.size(), c.replyBytes);
        }
    }
    EXPECT_EQ(sample::hostileShapeNamed("emojitexts"), HostileShape::EmojiTexts);
}

TEST(HostileReplies, TheServiceTakesAShapeByName) {
    auto line = sample::CommandLine::parse({"--hostile", "lists"});
    EXPECT_TRUE(line.error.empty()) << line.error;
    EXPECT_EQ(line.options.hostile, HostileShape::Lists);
    EXPECT_FALSE(sample::CommandLine::parse({}).options.hostile);
    line = sample::CommandLine::parse({"--hostile=huge"});
    EXPECT_EQ(line.error, "--hostile wants one of list, string, deep, lists, emoji, emojitexts, empty, not \"huge\"");
}

}  // namespace hostile_replies_test
