#include <functional>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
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
    for (int i = 0; i < 1200; ++i) body += i ? ",0" : "0";
    body += "]}";
    struct Case {
        const char* action;
        std::function<void(std::function<void()> done)> start;
    } cases[] = {
        {"list_friends_m", [](auto done) { ZpApiUtil::getPersonFansListTask(7, [done](auto) { done(); }, [done](auto) { done(); }); }},
        {"modify_user_info",
         [](auto done) { ZpApiUtil::renameWithNewNickName("小明", [done](auto&&) { done(); }, [done](auto&) { done(); }); }},
        {"list_banner", [](auto done) { ZPNetUtil::getBannerByApiNameAndParams("list_banner", 1, [done](auto) { done(); }); }},
        {"check_info", [](auto done) { ZPMarkUtil::checkNewestTopicUpdate(5, [done](bool) { done(); }); }},
        {"list_new_elite", [](auto done) { ZPNewEliteUtil::getNewEliteByApi("list_new_elite", json(1), [done](auto) { done(); }); }},
        {"list_expression_kind",
         [](auto done) {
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
        const size_t readOnMain = base::jsonBytesReadOnMainThread();
        int calls = 0;
        c.start([&calls] { ++calls; });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return calls > 0; }, 10.0)) << c.action;
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(calls, 1) << c.action;
        EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << c.action << " was parsed on the main thread";
        size_t leftOut = 0;
        for (const auto& line : log.lines()) {
            if (line.find("left out") == std::string::npos) continue;
            ++leftOut;
            EXPECT_NE(line.find(std::string(c.action) + ": 200 list elements left out"), std::string::npos) << line;
        }
        EXPECT_EQ(leftOut, 1u) << c.action;
        // The console gets an excerpt of a reply, never the whole of it.
        for (const auto& line : log.lines()) EXPECT_LE(line.size(), 600u) << c.action << ": " << line.substr(0, 80);
    }
}

}  // namespace reply_reading_test
