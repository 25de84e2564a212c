/*
 * Drives the comic parsers with JSON built in memory and checks the records they return. It covers
 * picture and text blocks with their laid-out heights, the article fields, the status gate, and
 * the group, banner and entry records. comicWith and picture build the reply pieces.
 * parseArticleByDic takes a single result object, while parseArticleGroupByDic takes an array of
 * them. Text heights depend on the current gfx::TextMeasurer, so tests that need exact numbers
 * install a FixedTextMeasurer, and the fixture clears it after every test so it does not carry
 * into the next one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/ZPBannerParser.h"
#include "model/ZPFirstLevel.h"
#include "model/ZPModelParser.h"
#include "model/ZPSecondLevel.h"
#include "platform/base/Settings.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/TextMeasurer.h"

namespace {

using nlohmann::json;

// A comic object whose body holds `blocks`.
json comicWith(json blocks) {
    // like_count comes as a string and one emoticon count is the string "2". The field test
    // expects like_count 12 and an emoticon sum of 1+2+3+0+5 = 11 from these values.
    return json{{"article", {{"title", "第一话"}, {"content", {{"content", std::move(blocks)}}}}},
                {"liked", 1},
                {"like_count", "12"},
                {"read_count", 40},
                {"type", 1},
                {"author", "漫画小新"},
                {"author_id", 10001},
                {"author_gender", 2},
                {"author_avatar_path", "upload/a.jpg"},
                {"author_avatar_id", 3},
                {"emoticon_id", 4},
                {"emoticon_count_list", {1, "2", 3, 0, 5}}};
}

// A picture block is type 1, with its address and size nested under "url". Passing nullptr as the
// address makes a block the parser must drop.
json picture(json url, int width, int height) {
    return json{{"type", 1}, {"url", {{"url", std::move(url)}, {"width", width}, {"height", height}}}};
}

class ComicRecordsTest : public ::testing::Test {
protected:
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }
};

TEST_F(ComicRecordsTest, PicturesAreScaledDownToTheAvailableWidthAndNeverUp) {
    struct Case {
        int width, height;
        float expected;
    } cases[] = {{1000, 500, 160}, {200, 100, 100}, {320, 50, 50}, {640, 640, 320}, {0, 90, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        auto reply = json{{"status", true}, {"result", comicWith(json::array({picture("p.jpg", c.width, c.height)}))}};
        auto article = ZPBannerParser::parseArticleByDic(reply, 336);
        ASSERT_TRUE(article);
        ASSERT_EQ(article->contentOfArticle->imageArr.size(), 1u);
        EXPECT_FLOAT_EQ(article->contentOfArticle->imageArr[0]->finalHeight, c.expected);
        // With a single block, the article height equals that block's height.
        EXPECT_FLOAT_EQ(article->heightOfArticle, c.expected);
        EXPECT_EQ(article->contentOfArticle->imageArr[0]->imageURL, "p.jpg");
    }
}

TEST_F(ComicRecordsTest, OtherKindsAndPicturesWithoutAnAddressAreDropped) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
    // Only three of the seven blocks survive: a.jpg, the block without "type", and b.jpg. The type
    // 2 block, the picture whose address is null, the type 1 block with no "url" and the bare
    // number 7 are all dropped.
    auto blocks = json::array({picture("a.jpg", 1000, 500), json{{"type", 2}, {"text", "x"}}, picture(nullptr, 100, 100),
                               json{{"type", 1}}, json{{"text", "你好"}}, 7, picture("b.jpg", 100, 40)});
    auto reply = json{{"status", true}, {"result", json::array({comicWith(blocks)})}};
    auto articles = ZPBannerParser::parseArticleGroupByDic(reply, 336);
    ASSERT_TRUE(articles);
    ASSERT_EQ(articles->size(), 1u);
    const auto& body = (*articles)[0]->contentOfArticle->imageArr;
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[0]->imageURL, "a.jpg");
    EXPECT_EQ(body[1]->text, "你好");  // a block without "type" is a text
    EXPECT_EQ(body[2]->imageURL, "b.jpg");
    // Fixed metrics: one line of 16-point text is 19.2 high.
    EXPECT_FLOAT_EQ(body[1]->finalHeight, 19.2f);
    // The article height sums the kept blocks: a.jpg at 1000x500 scales to 160, the text is 19.2,
    // and b.jpg at 100x40 stays 40.
    EXPECT_FLOAT_EQ((*articles)[0]->heightOfArticle, 160 + 19.2f + 40);
}

TEST_F(ComicRecordsTest, TextBlocksTakeTheHeightOfTheirLinesInTheSystemFont) {
    // The real system font is used here, so heights are compared against its line height with
    // tolerances rather than exactly.
    const double line = gfx::Font::system(16).lineHeight();
    ASSERT_GT(line, 10);
    auto textBlock = [](const std::string& text) { return json{{"type", 0}, {"text", text}}; };
    auto reply = json{{"status", true},
                      {"result", comicWith(json::array({textBlock("今天"), textBlock(std::string(300, 'a') + " b"),
                                                        textBlock("一\n二\n三")}))}};
    auto article = ZPBannerParser::parseArticleByDic(reply, 336);
    ASSERT_TRUE(article);
    const auto& body = article->contentOfArticle->imageArr;
    ASSERT_EQ(body.size(), 3u);
    EXPECT_NEAR(body[0]->finalHeight, line, line * 0.15);
    EXPECT_GT(body[1]->finalHeight, 2.5 * line);  // a long text wraps at 320 points
    EXPECT_NEAR(body[2]->finalHeight, 3 * line, line * 0.45);
    // The article height is the exact sum of the block heights, with no spacing added between
    // blocks.
    EXPECT_FLOAT_EQ(article->heightOfArticle, body[0]->finalHeight + body[1]->finalHeight + body[2]->finalHeight);
}

TEST_F(ComicRecordsTest, ComicFieldsEmoticonSumAndTheAuthorOnlyFromTheGroupParser) {
    auto single = ZPBannerParser::parseArticleByDic(json{{"status", true}, {"result", comicWith(json::array())}}, 375);
    // The group parser gets "status" 1 and an array holding one comic, so a numeric 1 is accepted
    // where the single parser gets true.
    auto group = ZPBannerParser::parseArticleGroupByDic(json{{"status", 1}, {"result", {comicWith(json::array())}}}, 375);
    ASSERT_TRUE(single);
    ASSERT_TRUE(group && group->size() == 1);
    for (const auto& article : {single, (*group)[0]}) {
        EXPECT_EQ(article->title, "第一话");
        EXPECT_TRUE(article->liked);
        EXPECT_EQ(article->like_count, 12);
        EXPECT_EQ(article->read_count, 40);
        EXPECT_EQ(article->type, "1");
        EXPECT_EQ(article->author_gender, 2);
        EXPECT_EQ(article->author_image, "upload/a.jpg");
        EXPECT_EQ(article->author_image_id, 3);
        EXPECT_EQ(article->emoticon_id, 4);
        // totalOfClickUPTime sums emoticon_count_list and reads "2" as 2: 1+2+3+0+5 = 11.
        EXPECT_EQ(article->totalOfClickUPTime, 11);
        EXPECT_EQ(*article->emoticon_count_list, json({1, "2", 3, 0, 5}));
        EXPECT_TRUE(article->contentOfArticle && article->contentOfArticle->imageArr.empty());
    }
    // Only the group parser copies author_id; the single parser leaves author_user_id at 0.
    EXPECT_EQ(single->author_user_id, 0);
    EXPECT_EQ((*group)[0]->author_user_id, 10001);

    // An empty result object still gives an article, with a zero sum and an emoticon list that is
    // empty but not null.
    auto bare = ZPBannerParser::parseArticleByDic(json{{"status", true}, {"result", json::object()}}, 375);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->totalOfClickUPTime, 0);
    EXPECT_TRUE(bare->emoticon_count_list->empty());
}

TEST_F(ComicRecordsTest, EveryParserGivesNothingUnlessStatusIsTrue) {
    const json result = json::array({json{{"group_id", 1}, {"article_id", 2}}});
    // Four non-true statuses: false, 0, a missing key (null means the key is left out), and a
    // string. Every parser must give a falsy result for each of them.
    for (const json& status : {json(false), json(0), json(nullptr), json("no")}) {
        SCOPED_TRACE(status.dump());
        json reply{{"result", result}};
        if (!status.is_null()) reply["status"] = status;
        EXPECT_FALSE(ZPBannerParser::parseBannerByArrDic(reply));
        EXPECT_FALSE(ZPBannerParser::parseCartoonGroupByDic(reply));
        EXPECT_FALSE(ZPBannerParser::parseSimpleCartoonGroupByDic(reply));
        EXPECT_FALSE(ZPBannerParser::parseCartoonGroupDetailByDic(reply));
        EXPECT_FALSE(ZPBannerParser::parseArticleGroupByDic(reply, 375));
        EXPECT_FALSE(ZPBannerParser::parseArticleByDic(reply, 375));
        EXPECT_FALSE(ZPModelParser::parseCartoonListByDic(reply, true));
    }
    // A reply that is not an object at all is no better.
    EXPECT_FALSE(ZPBannerParser::parseBannerByArrDic(json::array({1})));
}

TEST_F(ComicRecordsTest, GroupBannerAndEntryRecordsReadTheirKeys) {
    // ZPBannerParser keeps group_id as text, so "07" stays "07" and a numeric 8 becomes "8".
    // Counts given as text or as numbers are read as integers. The bare 5 in the result array is
    // skipped, leaving one group.
    auto groups = ZPBannerParser::parseCartoonGroupByDic(json::parse(R"({"status":true,"result":[
        {"group_id":"07","title":"猫","is_liked":"1","description":"每天","cover_image":"c.jpg","icon_image":"i.jpg",
         "order_index":"3","read_count":9,"like_count":4}, 5]})"));
    ASSERT_TRUE(groups && groups->size() == 1);
    const auto& g = *(*groups)[0];
    EXPECT_EQ(g.group_id, "07");  // as the reply gives it (ZPModelParser writes "7")
    EXPECT_EQ(g.description2, "每天");
    EXPECT_TRUE(g.is_liked);
    // The reply has no field for isRecList, so it stays false.
    EXPECT_FALSE(g.isRecList);
    EXPECT_EQ(g.order_index, 3);
    EXPECT_EQ(g.read_count, 9);
    EXPECT_EQ(g.like_count, 4);

    auto single = ZPBannerParser::parseSimpleCartoonGroupByDic(json::parse(R"({"status":true,"result":{"group_id":8}})"));
    ASSERT_TRUE(single && single->size() == 1);
    EXPECT_EQ((*single)[0]->group_id, "8");

    auto banners = ZPBannerParser::parseBannerByArrDic(json::parse(R"({"status":true,"result":[
        {"article_id":"31","group_id":5,"title":"t","featured_image":"f.jpg","featured_image_hd":"hd.jpg","order":2}]})"));
    ASSERT_TRUE(banners && banners->size() == 1);
    // article_id is read as a number from the text "31", while the number order 2 becomes the text
    // "2".
    EXPECT_EQ((*banners)[0]->article_id, 31);
    EXPECT_EQ((*banners)[0]->group_id, "5");
    EXPECT_EQ((*banners)[0]->featured_image_hd, "hd.jpg");
    EXPECT_EQ((*banners)[0]->order, "2");

    auto entries = ZPBannerParser::parseCartoonGroupDetailByDic(json::parse(R"({"status":true,"result":[
        {"article_id":"70","group_id":5,"album_id":2,"keyword_list":[1,2],"thumb_path":"t.jpg","order_index":1}]})"));
    ASSERT_TRUE(entries && entries->size() == 1);
    EXPECT_EQ((*entries)[0]->article_id, 70);
    EXPECT_EQ(*(*entries)[0]->keyword_list, json({1, 2}));
    EXPECT_EQ((*entries)[0]->thumb_path, "t.jpg");
}

TEST_F(ComicRecordsTest, PageHoldersStartWithEmptyListsAndTheHeaderHeightIsMeasured) {
    // Default-constructed holders allocate their shared lists, and the tests require them to be
    // non-null and empty. markFiveArr starts as five "0" strings.
    ZPFirstLevel first;
    ASSERT_TRUE(first.recListArr && first.normalListArr);
    EXPECT_TRUE(first.recListArr->empty() && first.normalListArr->empty());
    ZPSecondLevel second;
    ASSERT_TRUE(second.articleArr && second.cartoonDetailArr);
    EXPECT_TRUE(second.articleArr->empty() && second.articleIDArr.empty() && second.cartoonDetailArr->empty());
    EXPECT_TRUE(ZPContentOfArticle().imageArr.empty());
    ZPArticle article;
    EXPECT_TRUE(article.keyword_list->empty() && article.emoticon_count_list->empty());
    EXPECT_EQ(article.markFiveArr, std::vector<std::string>(5, "0"));

    // Fixed metrics: 14-point characters are 14 wide; the screen (375) less 16 is 359 wide,
    // so 25 characters fit a line. "    简介: " is 8, plus 20 -> 28 characters on two lines.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
    ZPCartoonGroup group;
    group.description2 = std::string(20, 'a');
    // Each line is 14*1.2 high, plus 1 overall. Two lines give 34.6. With no description, the
    // prefix alone takes one line, giving 17.8.
    EXPECT_FLOAT_EQ(group.getDescriptionHeight(), 2 * 14 * 1.2f + 1);
    group.description2.reset();
    EXPECT_FLOAT_EQ(group.getDescriptionHeight(), 14 * 1.2f + 1);
}

}  // namespace
