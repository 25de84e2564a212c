/*
 * Reads the canned reply files under resources/sample in the source tree and checks that each one
 * parses as JSON with a true "status". It then passes their "result" parts to the model builders
 * the screens use. browsingSample does the reading and those two baseline checks. The single test
 * walks groups of action names: plain actions need only a non-empty result, while feed samples
 * must give posts with positive ids and one picture per declared file. Detail, theme, header, work
 * and award samples must give filled fields. JSON reading on the test's thread is allowed before
 * any sample is parsed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/ThemeDetailNewData.h"
#include "model/ThemeHeaderDetial.h"
#include "model/VidoraAndShareData.h"
#include "model/WorkDetailData.h"
#include "platform/base/Json.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/SourceTree.h"
#include "support/TestEnv.h"

namespace {

using nlohmann::json;

// The action name is used directly as a file name, so a slash (admin/...) or a page suffix
// (.page1) picks a subfolder or a page file. If parsing gives nothing, both EXPECTs fail with the
// action name. An empty object is still returned, so the callers' ["result"] lookups have an
// object to index.
json browsingSample(const std::string& action) {
    std::ifstream in(base::sourceTreeRoot().string() + "/resources/sample/" + action + ".json");
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto reply = base::parseJson(bytes.str());
    EXPECT_TRUE(reply) << action;
    // The reply && guard keeps *reply from being read when parsing gave nothing.
    EXPECT_TRUE(reply && base::boolValue(*reply, "status")) << action;
    return reply.value_or(json::object());
}

// The local sample service serves these files: every one is a successful reply, and the
// records the screens make of them are filled.
TEST(BrowsingSampleRepliesTest, SampleRepliesMakeFilledRecords) {
    test::allowJsonOnMainThread();  // the sample files, read where the builders run

    // For these actions only a non-empty "result" is required. A result that is missing or null
    // counts as empty for nlohmann::json, so it fails as well.
    for (const char* action :
         {"list_recommend_banner", "search_theme", "tj_recommend_banner", "list_my_expression_kind", "show_my_expression_kind",
          "show_expression_cat.exp_cat_id31", "add_article_comment", "add_comment_like", "add_friend", "report_user", "add_article_blacklist",
          "add_user_blacklist", "list_user_blacklist", "del_user_blacklist", "add_article_like", "coordinator_recommend",
          "coordinator_report", "set_article_privilege", "drop_my_article", "admin/add_theme_admin", "admin/del_theme_admin",
          "list_theme_admin", "list_huodong", "hd_rate_article", "get_huodong_rate_article", "list_hd_user_article",
          "list_theme_main", "list_theme_main.page1", "show_singlepic2_theme.page1"})
        EXPECT_FALSE(browsingSample(action)["result"].empty()) << action;

    for (const char* action : {"list_recommend_article", "list_recommend_article.page1", "list_friend_article",
                               "list_friend_article.page1", "list_user_article", "list_user_article.page1",
                               "list_theme_article", "list_theme_article.page1", "list_hd_article", "list_hd_article.page1"}) {
        // Each feed sample is built as a following-feed list. The check below ties picList to the
        // declared file_count: a post with file_count 3 must yield exactly three pictures.
        auto posts = VidoraAndShareData::listFromPosts(browsingSample(action)["result"], VidoraAndShareData::kFollowingFeed);
        ASSERT_FALSE(posts.empty()) << action;
        for (const auto& post : posts) {
            EXPECT_GT(post->article_id, 0) << action;
            EXPECT_EQ(post->picList.size(), size_t(post->file_count)) << action;
        }
    }
    for (const char* action : {"show_article_detail", "show_article_detail.page1"}) {
        // The detail builder gets the nested "article" object rather than the whole result, with 0
        // as its second argument.
        auto post = VidoraAndShareData::fromPostDetail(browsingSample(action)["result"]["article"], 0);
        EXPECT_FALSE(post->picList.empty()) << action;
    }
    auto theme = ThemeDetailNewData::fromResult(browsingSample("show_singlepic2_theme")["result"]);
    EXPECT_GT(theme->theme_exp_id, 0);
    EXPECT_TRUE(theme->theme_feature_image);
    auto header = ThemeHeaderDetial::fromResult(browsingSample("show_theme")["result"]);
    EXPECT_FALSE(header->admin_list->empty());
    // Built with 1 as the second argument. The sample must give one picture, a positive total
    // score and exactly this description text, so editing that sample file changes these
    // expectations.
    auto work = WorkDetailData::fromDetailResult(browsingSample("show_hd_article_detail")["result"], 1);
    EXPECT_EQ(work->ifShowShen, "0");
    EXPECT_GT(work->totalScore(), 0);
    EXPECT_EQ(work->picList.size(), 1u);
    EXPECT_EQ(work->description_art, "今天的第1格漫画，画的是每日一画。");
    // Only the first award of each page is checked for a name.
    for (const char* action : {"list_huodong_awards", "list_huodong_awards.page1"}) {
        auto awards = WorkDetailData::listFromAwards(browsingSample(action)["result"]);
        ASSERT_FALSE(awards.empty()) << action;
        EXPECT_TRUE(awards[0]->award_name) << action;
    }
    // The one count-exact check: the theme list sample holds five entries.
    EXPECT_EQ(browsingSample("get_theme_list")["result"].size(), 5u);
}

}  // namespace
