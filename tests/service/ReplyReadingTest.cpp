/*
 * Drives many request helpers, spread over several service classes, through the fake service with
 * large canned replies. Each case's `start` folds all of a helper's callbacks into one `done`, so
 * the loop can count calls or collect a row total whichever way the reply went. For each case the
 * loop installs the reply, captures the log, pumps the main run loop until `done` has run, then
 * drains it so that a late second call would still be seen.
 */
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "model/VidOraArticleInfo.h"
#include "platform/base/ReplyValue.h"
#include "service/CommitDetailData.h"
#include "service/HttpHandler.h"
#include "service/JNetworkManager.h"
#include "service/ZGBAPIHelper.h"
#include "service/ZPMarkUtil.h"
#include "service/ZPNetUtil.h"
#include "service/ZPNewEliteUtil.h"
#include "service/ZPPersonUtil.h"
#include "service/ZpApiUtil.h"
#include "ServiceTestFixture.h"

namespace reply_reading_test {

using nlohmann::json;

// Every request set that reads a reply as JSON reads it on a worker, with the same caps: a
// reply of 1,200 list elements costs the main thread no parsing, keeps 1,000 of them and says
// so in one line naming its action. (The request frame's own operations are tested with it.)
TEST_F(ServiceTest, EveryRequestSetReadsItsReplyOffTheMainThreadWithTheListCap) {
    std::string body = R"({"status":true,"result":[)";
    // 1,200 zeros with no leading comma: "0", then ",0" for every later element.
    for (int i = 0; i < 1200; ++i) body += i ? ",0" : "0";
    body += "]}";
    struct Case {
        const char* action;
        std::function<void(std::function<void()> done)> start;
    } cases[] = {
        {"show_like_person",
         [](auto done) { ZpApiUtil::showLikedUserTask(7, 0, [done](auto) { done(); }, [done](auto) { done(); }); }},
        {"modify_user_info",
         [](auto done) { ZpApiUtil::renameWithNewNickName("小明", [done](auto&&) { done(); }, [done](auto&) { done(); }); }},
        {"list_banner", [](auto done) { ZPNetUtil::getBannerByApiNameAndParams("list_banner", 1, [done](auto) { done(); }); }},
        {"check_info", [](auto done) { ZPMarkUtil::checkNewestTopicUpdate(5, [done](bool) { done(); }); }},
        {"list_new_elite", [](auto done) { ZPNewEliteUtil::getNewEliteByApi("list_new_elite", json(1), [done](auto) { done(); }); }},
        {"list_expression_kind",
         [](auto done) {
             // The reader ignores the reply; only the reading done before it and the list cap
             // matter here.
             HttpHandler::getExpressionKindSuccess<bool>([](const json*) { return true; }, [done](bool) { done(); },
                                                         [done](auto&) { done(); });
         }},
        {"get_current_user_info",
         [](auto done) { ZPPersonUtil::getUserInfoTask([done](auto&&) { done(); }, [done](auto&) { done(); }); }},
        {"list_exp_cat_banner", [](auto done) { JNetworkManager::sharedManager()->fetchBannerFromServer([done](auto&&) { done(); }); }},
        {"show_commit", [](auto done) { CommitDetailData::getCommitDetailByApi("show_commit", json::object(), [done](auto&) { done(); }); }},
        {"list_singlepic2",
         [](auto done) {
             ZGBAPIHelper::callAPINamedWithHttpMethod("list_singlepic2", "GET", json{{"value", "{}"}},
                                                      DataTransform::Mapping::VerifedToMapping, [done](auto&) { done(); },
                                                      [done](bool, auto&) { done(); });
         }},
    };
    for (const auto& c : cases) {
        service.reply(c.action, test::FakeReply::json(body));
        base::LogCapture log;
        // The counter is cumulative, so each case checks that it did not grow rather than
        // comparing it with zero.
        const size_t readOnMain = base::jsonBytesReadOnMainThread();
        int calls = 0;
        // Success and failure both increment `calls`, so the case passes on reaching either, as
        // long as it does so once.
        c.start([&calls] { ++calls; });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return calls > 0; })) << c.action;
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(calls, 1) << c.action;
        EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << c.action << " was parsed on the main thread";
        size_t leftOut = 0;
        for (const auto& line : log.lines()) {
            if (line.find("left out") == std::string::npos) continue;
            ++leftOut;
            // 1,200 elements less the 1,000 kept leaves 200; the line must name this case's
            // action.
            EXPECT_NE(line.find(std::string(c.action) + ": 200 list elements left out"), std::string::npos) << line;
        }
        // Exactly one such line per reply, not one for each element left out.
        EXPECT_EQ(leftOut, 1u) << c.action;
        // The console gets an excerpt of a reply, never the whole of it.
        for (const auto& line : log.lines()) EXPECT_LE(line.size(), 600u) << c.action << ": " << line.substr(0, 80);
    }
}

// The lists a service sends whole, in one reply without pages, are read whole on every road
// they come by: 1,200 elements give 1,200 rows and no line about rows left out.
TEST_F(ServiceTest, ListsThatComeWholeAreReadWhole) {
    std::string users = R"({"status":true,"result":[)";
    // Objects with user_id running 1 to 1,200, so none of them repeats.
    for (int i = 0; i < 1200; ++i) users += (i ? "," : "") + std::string(R"({"user_id":)") + std::to_string(i + 1) + "}";
    users += "]}";
    std::string post = R"({"status":true,"result":{"like_list":[)";
    for (int i = 0; i < 1200; ++i) post += (i ? "," : "") + std::string(R"({"user_id":)") + std::to_string(i + 1) + "}";
    post += R"(],"comment_list":[)";
    for (int i = 0; i < 1200; ++i) post += (i ? "," : "") + std::string(R"({"comment_id":)") + std::to_string(i + 1) + "}";
    // like_list and comment_list of 1,200 each: show_article should give 2,400 rows in all.
    post += "]}}";
    std::string packages = R"({"version":1,"result":[)";
    for (int i = 0; i < 1200; ++i) packages += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i + 1) + "}";
    packages += "]}";
    struct Case {
        const char* action;
        // A reference to the local strings above, which outlive the cases array declared in the
        // same scope.
        const std::string& body;
        // Starts the request; `done` gets the rows made (each list's, summed).
        std::function<void(std::function<void(size_t)> done)> start;
        size_t rows;
    } cases[] = {
        {"list_friends_m", users,
         [](auto done) { ZpApiUtil::getPersonFansListTask(7, [done](auto list) { done(list.size()); }, [done](auto) { done(0); }); },
         1200},
        {"list_m_friends", users,
         [](auto done) {
             ZpApiUtil::getPersonFolloweeListTask(7, [done](auto list) { done(list.size()); }, [done](auto) { done(0); });
         },
         1200},
        {"show_article", post,
         [](auto done) {
             ZpApiUtil::getVidOraInfoTask(
                 7, [done](auto info) { done(info && info->listLikeUser && info->listComment ? info->listLikeUser->size() + info->listComment->size() : 0); },
                 [done](auto) { done(0); });
         },
         2400},
        {"list_group_comment", users,
         [](auto done) { ZPNetUtil::getCartoonCommentList(7, [done](auto list) { done(list.comments.size()); }, [done](auto) { done(0); }); },
         1200},
        {"get_exp_list", packages,
         [](auto done) {
             JNetworkManager::sharedManager()->fetchExpressionListFromServer(
                 [done](std::optional<JNetworkManager::PackageList> list) {
                     // One callback with an optional list: nothing read, or no packages inside it,
                     // counts as 0 rows.
                     done(list && list->packages ? list->packages->size() : 0);
                 });
         },
         1200},
    };
    for (const auto& c : cases) {
        service.reply(c.action, test::FakeReply::json(c.body));
        base::LogCapture log;
        std::optional<size_t> rows;
        c.start([&rows](size_t made) { rows = made; });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return rows.has_value(); })) << c.action;
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(rows, c.rows) << c.action;
        // A list read whole logs no "left out" line.
        EXPECT_FALSE(log.contains("left out")) << c.action;
    }
}

}  // namespace reply_reading_test
