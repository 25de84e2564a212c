/*
 * Checks how comic-group lists, comic articles, featured themes and sticker-picker records are
 * built from service replies, or how they start when default-constructed. Comic lists go through
 * ZPModelParser::parseCartoonListByDic, which returns an optional list that depends on the reply's
 * "status" and "result". Featured themes go through ThemeFeatureDataInfo::listFromResult, which
 * reads the "serviceBaseAddress" setting to prefix some thumbnails, so that setting is written
 * before the call. The other tests construct records directly and pin their starting values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/ExpDetailList.h"
#include "model/ExpressionKind.h"
#include "model/ExpressionNameList.h"
#include "model/ThemeFeatureDataInfo.h"
#include "model/ZPArticle.h"
#include "model/ZPModelParser.h"
#include "platform/base/Settings.h"

namespace {

using nlohmann::json;

// The shared "result" array mixes one full group, a non-object element, an id beyond 32 bits, a
// null id, a non-numeric id, a missing id and a zero id, so one input reaches each accept-or-drop
// case.
TEST(ThemeRecordsTest, CartoonListParserNeedsStatusAndWritesGroupIdsAsDecimal) {
    const json result = json::parse(R"([
        {"group_id": "007", "title": "猫日记", "is_liked": "true", "description": "喵", "cover_image": "c/1.jpg",
         "icon_image": "http://p/i.png", "order_index": "2", "read_count": 100, "like_count": 9},
        "x",
        {"group_id": 4294967301},
        {"group_id": null},
        {"group_id": "zz"},
        {"title": "无号"},
        {"group_id": "0"}
    ])");
    // No "status" true, or no list of groups: no list (not an empty one).
    for (const json& refused : {json{{"status", false}, {"result", result}}, json{{"result", result}}, json("x"),
                                json{{"status", true}}, json{{"status", true}, {"result", json::object()}},
                                json{{"status", true}, {"result", nullptr}}})
        EXPECT_FALSE(ZPModelParser::parseCartoonListByDic(refused, true)) << refused;

    // Both values of the recommended flag run the same parse; every checked field must come out
    // the same for both, except isRecList, which follows the flag.
    for (bool recommended : {true, false}) {
        // Status 1 instead of true shows that a numeric status counts as true.
        auto groups = ZPModelParser::parseCartoonListByDic(json{{"status", 1}, {"result", result}}, recommended);
        ASSERT_TRUE(groups);
        // A group without a readable id ("x" is no group either) is left out.
        ASSERT_EQ(groups->size(), 3u);
        const auto& first = *(*groups)[0];
        // "007" comes back as "7" because the id is read as a number and written again in decimal,
        // which loses the leading zeros.
        EXPECT_EQ(first.group_id, "7");
        EXPECT_EQ(first.title, "猫日记");
        EXPECT_TRUE(first.is_liked);
        EXPECT_EQ(first.description2, "喵");
        EXPECT_EQ(first.cover_image, "c/1.jpg");
        EXPECT_EQ(first.icon_image, "http://p/i.png");
        EXPECT_EQ(first.order_index, 2);
        EXPECT_EQ(first.read_count, 100);
        EXPECT_EQ(first.like_count, 9);
        // 4294967301 is 2^32 + 5, so keeping the low 32 bits gives 5.
        EXPECT_EQ((*groups)[1]->group_id, "5");  // the 32-bit value
        EXPECT_EQ((*groups)[2]->group_id, "0");  // written so by the service
        for (const auto& group : *groups) EXPECT_EQ(group->isRecList, recommended);
    }
    // An empty array is still a list and yields an empty result, unlike the refused replies above,
    // which yield no result at all.
    auto none = ZPModelParser::parseCartoonListByDic(json{{"status", true}, {"result", json::array()}}, false);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(ThemeRecordsTest, ComicArticleStartsWithEmptyListsAndFiveMarks) {
    ZPArticle article;
    // keyword_list and emoticon_count_list are held through pointers that a new article already
    // fills with empty JSON arrays.
    ASSERT_TRUE(article.keyword_list && article.emoticon_count_list);
    EXPECT_EQ(*article.keyword_list, json::array());
    EXPECT_EQ(*article.emoticon_count_list, json::array());
    EXPECT_EQ(article.markFiveArr, (std::vector<std::string>{"0", "0", "0", "0", "0"}));
    EXPECT_EQ(article.totalOfClickUPTime, 0);
    EXPECT_EQ(article.like_count, 0);
    EXPECT_FALSE(article.contentOfArticle);

    // markClickUpWithTag(n) sets entry n of the five marks to "1", so tags 2 and 4 give
    // "0","0","1","0","1".
    article.markClickUpWithTag(2);
    article.markClickUpWithTag(4);
    EXPECT_EQ(article.markFiveArr, (std::vector<std::string>{"0", "0", "1", "0", "1"}));
    // Tags 5 and -1 lie outside 0..4; the test only requires that the array stays five entries
    // long.
    article.markClickUpWithTag(5);
    article.markClickUpWithTag(-1);
    EXPECT_EQ(article.markFiveArr.size(), 5u);

    ZPContentOfArticle body;
    EXPECT_TRUE(body.imageArr.empty());
}

TEST(ThemeRecordsTest, FeaturedThemesAreTheFirstThreeWithPrefixedThumbnails) {
    // listFromResult reads this setting when it prefixes thumbnails, so it must be set before
    // parsing.
    base::Settings::shared().setString("serviceBaseAddress", "http://svc.example/app/");
    const json result = json::parse(R"([
        {"id": "12", "joined_count": 30, "image": "pic/b.jpg", "image_size": {"width": 750, "height": "400"},
         "thumb1": "pic/a.jpg", "thumb2": "pic/c.jpg", "thumb3": null, "act_type": 1, "description": "画猫",
         "title": "猫", "tag_name": "萌"},
        {"id": 13}, {"id": 14}, {"id": 15}, {"id": 16}
    ])");
    auto themes = ThemeFeatureDataInfo::listFromResult(result);
    // Five themes come in, but only the first three are kept.
    ASSERT_EQ(themes.size(), 3u);
    const auto& first = *themes[0];
    EXPECT_EQ(first.theme_id, 12);
    EXPECT_EQ(first.joined_num, 30);
    // "image" fills thumb_top as sent, while thumb1 and thumb2 get the base address in front; a
    // null thumb3 leaves thumb_right absent rather than holding the bare base.
    EXPECT_EQ(first.thumb_top, "pic/b.jpg");
    EXPECT_EQ(first.thumb_top_width, 750);
    // The height arrives as the text "400" and is read as the number 400.
    EXPECT_EQ(first.thumb_top_height, 400);
    EXPECT_EQ(first.thumb_left, "http://svc.example/app/pic/a.jpg");
    EXPECT_EQ(first.thumb_middle, "http://svc.example/app/pic/c.jpg");
    EXPECT_FALSE(first.thumb_right);
    EXPECT_EQ(first.theme_act_type, 1);
    EXPECT_EQ(first.descriptionTheme, "画猫");
    EXPECT_EQ(first.title, "猫");
    EXPECT_EQ(first.tag_name, "萌");
    EXPECT_EQ(themes[2]->theme_id, 14);
    // A theme without image_size leaves its width at 0.
    EXPECT_EQ(themes[1]->thumb_top_width, 0);
    EXPECT_TRUE(ThemeFeatureDataInfo::listFromResult(json::array()).empty());
    // A single object that is not an array gives no themes.
    EXPECT_TRUE(ThemeFeatureDataInfo::listFromResult(json{{"id", 1}}).empty());
}

// Default-constructed sticker kind, package and sticker-detail records have zero ids, and every
// optional field is absent.
TEST(ThemeRecordsTest, StickerPickerRecordsStartEmpty) {
    ExpressionKind kind;
    ExpressionNameList package;
    ExpDetailList sticker;
    EXPECT_EQ(kind.kind_id, 0);
    EXPECT_FALSE(kind.kind_name || kind.path || kind.path_r || kind.selected);
    EXPECT_EQ(package.exp_cat_id, 0);
    EXPECT_FALSE(package.name || package.selected);
    EXPECT_EQ(sticker.exp_id + sticker.exp_cat_id, 0);
    EXPECT_FALSE(sticker.path || sticker.path_t || sticker.name || sticker.list);
}

}  // namespace
