#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "account/LoginOrRegisterUtil.h"
#include "account/ProviderLogin.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/WeChatOAuth.h"
#include "platform/gfx/Image.h"
#include "publish/ShareUtil.h"
#include "stickers/shop/PackageDownload.h"
#include "support/FakeService.h"

namespace reply_roads_test {

// The replies that reach the app by roads other than the request frame and the request sets'
// shared transports: each is read on a worker with the same caps (1,000 elements a list, one
// line naming the rest), so a reply of many elements costs the main thread no parsing and
// the console no more than an excerpt of it.
TEST(ReplyRoads, EveryOtherRoadReadsItsReplyOffTheMainThreadWithTheListCap) {
    test::FakeService service;
    base::Settings::shared().setString("serviceBaseAddress", service.appBase());
    base::Settings::shared().setString("wechatOAuthAddress", service.baseUrl() + "sns/oauth2/");
    std::string body = R"({"status":true,"openid":"o1","result":[)";
    for (int i = 0; i < 1200; ++i) body += i ? ",0" : "0";
    body += "]}";
    struct Case {
        const char* action;  // the name the console line gives
        const char* path;
        bool html;           // the service labels these replies "text/html"
        std::function<void(std::function<void()> done)> start;
    } cases[] = {
        {"add_mult_article", "/app/add_mult_article", true,
         [](auto done) {
             ShareUtil::manyPictureUpload("样例", 0, 31, std::vector<gfx::Image>{}, false, 0, [done](auto&&) { done(); },
                                          [done](auto&) { done(); });
         }},
        {"login_provider", "/app/login_provider", false,
         [](auto done) { ProviderLogin::loginProvider(LoginProvider::QQ, "token", [done](auto) { done(); }); }},
        {"find_user_by_phone", "/app/find_user_by_phone", false,
         [](auto done) { LoginOrRegisterUtil::checkPhoneNum("13800000000", [done](bool) { done(); }, [done](auto&) { done(); }); }},
        {"post_avatar", "/app/post_avatar", true,
         [](auto done) {
             LoginOrRegisterUtil::postAvatarByApi("post_avatar", {"jpeg"}, [done](auto&&) { done(); }, [done](auto&) { done(); });
         }},
        {"download_exp_cat", "/app/download_exp_cat", false,
         [](auto done) {
             package_download::postDownloadCount(31, "count:");
             done();
         }},
        {"access_token", "/sns/oauth2/access_token", false,
         [](auto done) { ext::requestWeChatAccessToken("app", "secret-value", "code", [done](auto) { done(); }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        service.replyAt(c.path, c.html ? test::FakeReply::text(body) : test::FakeReply::json(body));
        base::LogCapture log;
        const size_t readOnMain = base::jsonBytesReadOnMainThread();
        int calls = 0;
        c.start([&calls] { ++calls; });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return calls > 0; }));
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(service.requests().back().path, c.path);
        EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << "parsed on the main thread";
        EXPECT_TRUE(log.contains(std::string("reply ") + c.action + ": 200 list elements left out")) << c.action;
        // The console gets an excerpt of a reply, never the whole of it.
        for (const auto& line : log.lines()) EXPECT_LE(line.size(), 600u) << line.substr(0, 80);
    }
}

}  // namespace reply_roads_test
