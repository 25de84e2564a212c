// The local sample service answers the comic, home-feed, sticker and first-generation actions
// from these files; the records they make must not be empty.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/DataTransform.h"
#include "model/HomeFeedBuilder.h"
#include "model/LegacyRecords.h"
#include "model/ThemeFeatureDataInfo.h"
#include "model/VidOraBuilder.h"
#include "model/ZPBannerParser.h"
#include "model/ZPCameraToolParser.h"
#include "model/ZPModelParser.h"
#include "model/ZPNewEliteParser.h"
#include "platform/base/Json.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/SourceTree.h"

namespace {

using nlohmann::json;

// Reads a named sample reply under resources/sample and returns its whole text; a file that cannot
// be opened gives an empty string, which then fails the parse check in transferSample.
std::string transferSampleText(const std::string& name) {
    std::ifstream in(base::sourceTreeRoot().string() + "/resources/sample/" + name + ".json");
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Parses a sample and checks that it carries a true "status". On a parse failure it records the
// failure and returns an empty object, so a caller's ["result"] lookup yields null instead of
// stopping the test.
json transferSample(const std::string& name) {
    auto reply = base::parseJson(transferSampleText(name));
    EXPECT_TRUE(reply) << name;
    if (!reply) return json::object();
    EXPECT_TRUE(base::boolValue(*reply, "status")) << name;
    return *reply;
}

TEST(TransferSampleRepliesTest, HomeFeedSamplesMakeFilledRecords) {
    // The first page of the home feed must give at least one post with a nonzero id and an image
    // path.
    auto posts = VidOraBuilder::fromList(transferSample("list_singlepic2")["result"]);
    ASSERT_FALSE(posts.empty());
    EXPECT_NE(posts[0]->vidOra_id, 0);
    EXPECT_TRUE(posts[0]->vidOra_path);
    EXPECT_FALSE(VidOraBuilder::fromList(transferSample("list_my_article")["result"], VidOraBuilder::ListKeys::OwnFeed).empty());
    // The second-page file ends the feed, so its result must be empty.
    EXPECT_TRUE(transferSample("list_singlepic2.page2")["result"].empty());
    // This theme sample must hold at least three themes, because listFromResult keeps exactly
    // three.
    EXPECT_EQ(ThemeFeatureDataInfo::listFromResult(transferSample("list_singlepic2_theme_in_singlepic2")["result"]).size(), 3u);
    auto groups = HomeFeedBuilder::eliteCartoonGroups(transferSample("list_group")["result"]);
    ASSERT_FALSE(groups.empty());
    EXPECT_TRUE(groups[0]->title && groups[0]->icon_image);
    auto interest = HomeFeedBuilder::interestingPictures(transferSample("list_singlepic2_to_interest")["result"]);
    ASSERT_FALSE(interest.empty());
    EXPECT_TRUE(interest[0]->vidOra_path);
    auto tagged = transferSample("list_singlepic2_theme_with_tag");
    EXPECT_FALSE(HomeFeedBuilder::topicsWithTag(tagged["result"]).empty());
    // parseNewEliteByDic takes the whole reply rather than its "result", unlike the builders
    // above.
    auto topics = ZPNewEliteParser::parseNewEliteByDic(tagged);
    ASSERT_GE(topics.size(), 3u);
    EXPECT_TRUE(topics[0]->isNeedShowTag);
    EXPECT_FALSE(ZPNewEliteParser::parseSVImgByDic(transferSample("list_singlepic2_to_interest")).empty());
}

TEST(TransferSampleRepliesTest, ComicSamplesMakeFilledRecords) {
    // An absent list from a refused reply becomes an empty vector, so either a refusal or an empty
    // list fails the check.
    EXPECT_FALSE(ZPModelParser::parseCartoonListByDic(transferSample("list_rec_group"), true).value_or(
                     std::vector<std::shared_ptr<ZPCartoonGroup>>{}).empty());
    auto single = ZPBannerParser::parseSimpleCartoonGroupByDic(transferSample("show_group_attr"));
    ASSERT_TRUE(single && single->size() == 1);
    EXPECT_TRUE((*single)[0]->description2);
    auto banners = ZPBannerParser::parseBannerByArrDic(transferSample("list_featured_group"));
    ASSERT_TRUE(banners && !banners->empty());
    EXPECT_TRUE((*banners)[0]->featured_image_hd);
    EXPECT_TRUE(ZPBannerParser::parseBannerByArrDic(transferSample("list_featured_article")));
    auto entries = ZPBannerParser::parseCartoonGroupDetailByDic(transferSample("show_group"));
    ASSERT_TRUE(entries && !entries->empty());
    auto comics = ZPBannerParser::parseArticleGroupByDic(transferSample("show_article_group"), 375);
    // The article-group sample must give one comic for each entry of the group detail.
    ASSERT_TRUE(comics && comics->size() == entries->size());
    for (const auto& entry : *entries) {
        // Each entry loads its own article sample by its article_id; an article_id of 8, for
        // example, loads "show_article.article_id8".
        auto comic = ZPBannerParser::parseArticleByDic(transferSample("show_article.article_id" + std::to_string(entry->article_id)), 375);
        ASSERT_TRUE(comic);
        // Each comic sample must hold four images, a height above 500 and a positive click count.
        EXPECT_EQ(comic->contentOfArticle->imageArr.size(), 4u);
        EXPECT_GT(comic->heightOfArticle, 500);
        EXPECT_GT(comic->totalOfClickUPTime, 0);
    }
    EXPECT_EQ(transferSample("list_group_comment")["result"][0].count("commment_id"), 1u);
    // These replies are only checked for parsing and a true status; their contents feed no record
    // here.
    for (const char* name : {"add_group_comment", "add_group_article_like", "add_group_like", "set_user_article_emoticon",
                             "post_feedback", "list_exp_cat_banner", "preview_exp"}) {
        transferSample(name);
    }
    auto upload = transferSample("post_singlepic2");
    // The upload reply carries its check-in data as JSON text inside "info", so that text is
    // parsed a second time before the camera-tool parser reads it.
    auto checkIn = base::parseJson(upload["info"].get<std::string>());
    ASSERT_TRUE(checkIn);
    EXPECT_GT(ZPCameraToolParser::parseUploadReturnByDic(*checkIn)->need_times, 0);
}

TEST(TransferSampleRepliesTest, FirstGenerationSamplesMapOntoTheirRecords) {
    for (const char* name : {"list_singlepic2", "list_singlepic2_theme", "list_singlepic2_theme_banner",
                             "list_singlepic2_theme_in_singlepic2", "list_my_article"}) {
        // Each first-generation sample goes through ResponseObject::fromReply with the verified
        // mapping, and must give a non-empty result whose first element has a nonzero xx_id.
        auto response = ResponseObject::fromReply(transferSampleText(name), DataTransform::Mapping::VerifedToMapping, name).response;
        ASSERT_TRUE(response && response->result) << name;
        ASSERT_FALSE(response->result->empty()) << name;
        EXPECT_NE((*response->result)[0]->xx_id.integerValue(), 0) << name;
    }
    // The theme detail uses the ForTheme mapping, which fills result_theme's list instead of
    // result.
    auto theme = ResponseObject::fromReply(transferSampleText("show_singlepic2_theme"), DataTransform::Mapping::ForTheme,
                                           "show_singlepic2_theme")
                     .response;
    ASSERT_TRUE(theme && theme->result_theme && theme->result_theme->list);
    EXPECT_FALSE(theme->result_theme->list->empty());
}

}  // namespace
