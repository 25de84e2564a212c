/*
 * Tests the elite-topic parser's topics and banner pictures. The fixture installs a fixed-metric
 * text measurer before each test and clears it afterwards, because description heights come from
 * measured text. A topic shows its tag title only at the start of each run of equal tag names.
 * Non-object elements are skipped, and missing sizes give zero heights. Banner pictures join the
 * configured service base address with their path.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "model/ZPNewEliteParser.h"
#include "platform/base/Settings.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/TextMeasurer.h"

namespace {

using nlohmann::json;

class NewEliteParserTest : public ::testing::Test {
protected:
    void SetUp() override { gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>()); }
    // Resetting to nullptr keeps the fixed measurer from carrying over into later tests.
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }
};

// In {"A","A","B","A"} the first A starts a run, the second continues it, B starts a new run, and
// the last A starts another. Empty and null tag names never show a title, while an "A" after an
// empty name does.
TEST_F(NewEliteParserTest, TagTitlesStartEachRunOfOneTag) {
    struct Case {
        std::vector<json> tags;
        std::vector<bool> shows;
    } cases[] = {
        {{"A", "A", "B", "A"}, {true, false, true, true}},
        {{"", "A"}, {false, true}},
        {{nullptr, nullptr, "B"}, {false, false, true}},
    };
    for (const auto& c : cases) {
        json result = json::array();
        for (const auto& tag : c.tags) result.push_back(json{{"tag_name", tag}});
        auto topics = ZPNewEliteParser::parseNewEliteByDic(json{{"result", result}});
        ASSERT_EQ(topics.size(), c.shows.size());
        for (size_t i = 0; i < topics.size(); ++i) EXPECT_EQ(topics[i]->isNeedShowTag, c.shows[i]) << i;
    }
}

TEST_F(NewEliteParserTest, TopicsCarryTheirTextsSizesAndMeasuredHeights) {
    auto topics = ZPNewEliteParser::parseNewEliteByDic(json::parse(R"({"status":false,"result":[
        {"description":"abc","theme_id":"31","icon_id":2,"user_cnt":"150","tag_name":"热门","path":"p.jpg",
         "featured_image_size":{"width":750,"height":"300"},"order":1,"banner":"b.jpg","url":"u"},
        {"theme_id":4}, 9]})"));
    ASSERT_EQ(topics.size(), 2u);  // "status" is not looked at; a non-object element is skipped
    const auto& first = *topics[0];
    // description2 is the description with four leading spaces.
    EXPECT_EQ(first.description2, "    abc");
    // Fixed metrics: one 14-point line is 16.8 high; plus 20, integer part.
    EXPECT_EQ(first.heightOfDescription, 36);
    EXPECT_EQ(first.theme_id, 31);
    EXPECT_EQ(first.icon_id, 2);
    EXPECT_EQ(first.user_cnt, 150);
    EXPECT_EQ(first.width, 750);
    EXPECT_EQ(first.height, 300);
    EXPECT_EQ(first.heightOfImage, 150);  // 375 / 750 * 300
    EXPECT_EQ(first.order, "1");
    EXPECT_EQ(first.banner, "b.jpg");
    const auto& second = *topics[1];
    // A topic with no description, size or image gets empty text and zero heights, and its zero
    // width gives heightOfImage 0.
    EXPECT_EQ(second.description2, "");
    EXPECT_EQ(second.heightOfDescription, 0);
    EXPECT_EQ(second.width, 0);
    EXPECT_EQ(second.height, 0);
    EXPECT_EQ(second.heightOfImage, 0);

    EXPECT_TRUE(ZPNewEliteParser::parseNewEliteByDic(json{{"status", true}}).empty());
    EXPECT_TRUE(ZPNewEliteParser::parseNewEliteByDic(json{{"result", "x"}}).empty());
}

TEST_F(NewEliteParserTest, BannerPicturesJoinTheBaseAddressAndTheirPath) {
    // The base address is set before parsing because url_real is built from it. The second picture
    // has no path_t, so its url_real stays empty, while its article_id 13 is still read.
    base::Settings::shared().setString("serviceBaseAddress", "http://comics.test/app/");
    auto pictures = ZPNewEliteParser::parseSVImgByDic(json::parse(R"({"result":[
        {"article_id":"12","path_t":"upload/t.jpg"}, {"article_id":13}]})"));
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]->article_id, 12);
    EXPECT_EQ(pictures[0]->url_server, "upload/t.jpg");
    EXPECT_EQ(pictures[0]->url_real, "http://comics.test/app/upload/t.jpg");
    EXPECT_FALSE(pictures[1]->url_real);
    EXPECT_TRUE(ZPNewEliteParser::parseSVImgByDic(json::object()).empty());
}

}  // namespace
