/*
 * Checks the WeChat, Weibo and QQ login entries through their StandIn implementations, which
 * answer on a later run-loop turn. The fixture installs each StandIn as the shared instance and
 * registers the app identifiers. It also sets a ReturnAddress handler that routes each address by
 * scheme to the matching handler and records any scheme nobody handled. Each test sets an answer,
 * sends a request, drains the main run loop with settle and compares what the receivers collected.
 * One test sends the WeChat code-for-token request to a test::FakeService and checks that the app
 * secret reaches neither errors nor logs.
 */
#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/QQLogin.h"
#include "platform/ext/ReturnAddress.h"
#include "platform/ext/StandInQQLogin.h"
#include "platform/ext/StandInWeChatApi.h"
#include "platform/ext/StandInWeiboApi.h"
#include "platform/ext/WeChatOAuth.h"
#include "support/FakeService.h"

namespace ext_login_test {

// These identifiers are used three ways: to register, to build the schemes the dispatch matches,
// and as expected values in logged calls and the token request; the secret is also what the log
// checks search for.
constexpr const char* kWeChatId = "wx3d6e0a4c972f15b8";
constexpr const char* kWeChatSecret = "e4baa13754ddb16265b9c83fa2a663b4";
constexpr const char* kWeiboKey = "3141592653";
constexpr const char* kQQId = "3578206451";

// Each receiver keeps every callback in order, so a test can both count answers and read their
// fields.
struct WeChatReceiver : ext::WeChatApiDelegate {
    std::vector<ext::WeChatAuthResponse> responses;
    void onResp(const ext::WeChatAuthResponse& r) override { responses.push_back(r); }
};

struct WeiboReceiver : ext::WeiboApiDelegate {
    std::vector<ext::WeiboResponse> responses;
    void didReceiveWeiboResponse(const ext::WeiboResponse& r) override { responses.push_back(r); }
};

struct QQReceiver : ext::QQAuthDelegate {
    std::vector<std::string> events;
    void tencentDidLogin() override { events.push_back("login"); }
    // A false cancelled flag is recorded as failed, which is what an unconfigured QQ answer
    // produces.
    void tencentDidNotLogin(bool cancelled) override { events.push_back(cancelled ? "cancelled" : "failed"); }
    void tencentDidNotNetWork() override { events.push_back("nonetwork"); }
};

// The application's return-address dispatch, as the app delegate does it: by scheme.
struct Login : ::testing::Test {
    std::shared_ptr<ext::StandInWeChatApi> wechat = std::make_shared<ext::StandInWeChatApi>();
    std::shared_ptr<ext::StandInWeiboApi> weibo = std::make_shared<ext::StandInWeiboApi>();
    std::shared_ptr<ext::StandInQQLogin> qq = std::make_shared<ext::StandInQQLogin>();
    WeChatReceiver wechatReceiver;
    WeiboReceiver weiboReceiver;
    std::vector<std::string> refused;

    // Installing makes these objects the instances reached through the static accessors the
    // dispatch calls, so answers they send come back to the same objects.
    void SetUp() override {
        ext::WeChatApi::install(wechat);
        ext::WeiboApi::install(weibo);
        ext::QQLogin::install(qq);
        wechat->registerApp(kWeChatId);
        weibo->registerApp(kWeiboKey);
        ext::ReturnAddress::setHandler([this](const std::string& url) {
            // An address that does not parse yields an empty scheme, matches no branch and is
            // therefore refused.
            const auto parts = ext::ReturnAddress::parse(url);
            const std::string scheme = parts ? parts->scheme : "";
            bool handled = false;
            // QQ answers may arrive under either scheme; both go to the static HandleOpenURL,
            // which must find the QQAuth object that asked.
            if (scheme == std::string("tencent") + kQQId || scheme == "QQD5444E03") {
                handled = ext::QQAuth::HandleOpenURL(url);
            } else if (scheme == std::string("wb") + kWeiboKey) {
                handled = ext::WeiboApi::shared()->handleOpenURL(url, &weiboReceiver);
            } else if (scheme == kWeChatId) {
                handled = ext::WeChatApi::shared()->handleOpenURL(url, &wechatReceiver);
            }
            // refused collects schemes, not whole addresses, so tests compare against the scheme
            // alone.
            if (!handled) {
                refused.push_back(scheme);
            }
            return handled;
        });
    }
    // Answers are posted to the main run loop, so draining it is what delivers them.
    static void settle() { base::RunLoop::main().runUntilIdle(); }
};

// Only the agreed case carries a code; refused and cancelled carry their error codes, no
// configured answer gives WeChatErrUnsupport, and state always comes back unchanged.
TEST_F(Login, WeChatAnswersReachTheDelegateThroughTheReturnAddress) {
    struct Case {
        const char* name;
        std::optional<ext::StandInWeChatApi::Answer> answer;
        int errCode;
        const char* code;
    };
    const Case cases[] = {
        {"agreed", ext::StandInWeChatApi::Answer{0, "081Ab2Cd"}, 0, "081Ab2Cd"},
        {"refused", ext::StandInWeChatApi::Answer{-4, ""}, -4, ""},
        {"cancelled", ext::StandInWeChatApi::Answer{-2, ""}, -2, ""},
        {"nothing configured: unsupported", std::nullopt, ext::WeChatErrUnsupport, ""},
    };
    // The app has to count as installed, or sendReq returns false, as the next test shows.
    wechat->setInstalled(true);
    for (const auto& c : cases) {
        wechatReceiver.responses.clear();
        // Setting nullopt clears any answer, which is the unsupported case.
        wechat->setAnswer(c.answer);
        EXPECT_TRUE(wechat->sendReq({"snsapi_userinfo", "ZGBCOMICS"})) << c.name;
        EXPECT_TRUE(wechatReceiver.responses.empty()) << "answers come back on a later turn";
        settle();
        ASSERT_EQ(wechatReceiver.responses.size(), 1u) << c.name;
        EXPECT_EQ(wechatReceiver.responses[0].errCode, c.errCode) << c.name;
        EXPECT_EQ(wechatReceiver.responses[0].code, c.code) << c.name;
        EXPECT_EQ(wechatReceiver.responses[0].state, "ZGBCOMICS") << c.name;
    }
    // The call log records the request's scope and state whichever answer followed.
    EXPECT_TRUE(ext::CallLog::shared().contains("wechat.sendReq(scope=snsapi_userinfo, state=ZGBCOMICS)"));
}

// With the app not installed, sendReq fails at once and nothing is delivered even after settling.
TEST_F(Login, TwoWeChatAuthorisationsBringTheirOwnCodesAndNoAppMeansNoRequest) {
    EXPECT_FALSE(wechat->isWXAppInstalled());
    EXPECT_FALSE(wechat->sendReq({"snsapi_userinfo", "ZGBCOMICS"}));
    settle();
    EXPECT_TRUE(wechatReceiver.responses.empty());

    wechat->setInstalled(true);
    // Queued answers are used first in, first out: the first request gets "first" and the second
    // "second", both delivered in one settle.
    wechat->queueAnswer({0, "first"});
    wechat->queueAnswer({0, "second"});
    wechat->sendReq({"snsapi_userinfo", "ZGBCOMICS"});
    wechat->sendReq({"snsapi_userinfo", "ZGBCOMICS"});
    settle();
    ASSERT_EQ(wechatReceiver.responses.size(), 2u);
    EXPECT_EQ(wechatReceiver.responses[0].code, "first");
    EXPECT_EQ(wechatReceiver.responses[1].code, "second");
}

TEST_F(Login, WeChatCodeIsExchangedForTheOpenidWithoutTheSecretReachingTheLog) {
    test::FakeService fake;
    // The token request goes to the address in the wechatOAuthAddress setting, here the
    // FakeService, so its method, path and query can be inspected.
    base::Settings::shared().setString("wechatOAuthAddress", fake.url("/sns/oauth2/"));
    base::LogCapture console;
    // replied is whether the service gave a usable answer, openid the one expected in the token,
    // and error whether an error object is expected.
    struct Case {
        const char* name;
        test::FakeReply reply;
        bool replied;
        const char* openid;  // nullptr: none
        bool error;
    };
    // Only a JSON body with an openid yields a token; an errcode body, non-JSON text and an empty
    // object still count as replied with neither token nor error, while a 500 status is not a
    // reply and gives an error even though its body names an openid.
    const Case cases[] = {
        {"openid", test::FakeReply::json(R"({"access_token":"ACCESS-7f3a9c2e11","openid":"oA1b2C3d","expires_in":7200})"),
         true, "oA1b2C3d", false},
        {"no openid", test::FakeReply::json(R"({"errcode":40029,"errmsg":"invalid code"})"), true, nullptr, false},
        {"not JSON, any content type", test::FakeReply::text("<html>busy</html>"), true, nullptr, false},
        {"empty object", test::FakeReply::json("{}"), true, nullptr, false},
        {"server error", test::FakeReply::json(R"({"openid":"x"})", 500), false, nullptr, true},
    };
    for (const auto& c : cases) {
        fake.clearRequests();
        fake.queueReplyAt("/sns/oauth2/access_token", c.reply);
        std::optional<ext::WeChatTokenResult> result;
        ext::requestWeChatAccessToken(kWeChatId, kWeChatSecret, "081Ab2Cd",
                                      [&](ext::WeChatTokenResult r) { result = std::move(r); });
        // runUntil returns false if the callback never comes; the ASSERT stops the case before
        // result is dereferenced.
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return result.has_value(); })) << c.name;
        EXPECT_EQ(result->replied, c.replied) << c.name;
        EXPECT_EQ(result->token.has_value(), c.openid != nullptr) << c.name;
        if (c.openid && result->token) {
            EXPECT_EQ(result->token->openid, c.openid);
        }
        EXPECT_EQ(result->error.has_value(), c.error) << c.name;
        if (result->error) {
            // The error text is logged on the next line, so it must not contain the secret even
            // though the secret is in the request query.
            EXPECT_EQ(result->error->description().find(kWeChatSecret), std::string::npos);
            base::Log::linef("微信二次请求失败 :%s", result->error->description().c_str());
        }
        const auto request = fake.lastRequest();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, "/sns/oauth2/access_token");
        // The secret travels only in the query, with the parameters in this fixed order.
        EXPECT_EQ(request.queryParams, (std::vector<std::pair<std::string, std::string>>{
                                           {"appid", kWeChatId},
                                           {"secret", kWeChatSecret},
                                           {"code", "081Ab2Cd"},
                                           {"grant_type", "authorization_code"}}));
        EXPECT_EQ(request.cookie, test::CookieHeader::Absent);
    }
    // This line logs the secret and the access token on purpose; the capture must show neither, so
    // the log itself removes them before output.
    base::Log::line(std::string("secret ") + kWeChatSecret + " token ACCESS-7f3a9c2e11");
    EXPECT_FALSE(console.contains(kWeChatSecret));
    EXPECT_FALSE(console.contains("ACCESS-7f3a9c2e11"));
    // The call log keeps request descriptions and must not hold the secret either.
    EXPECT_FALSE(ext::CallLog::shared().contains(kWeChatSecret));
}

// No installed flag is set before sending, yet sendRequest is expected to succeed; with no answer
// configured, the response is an Authorize one with WeiboStatusUnsupport.
TEST_F(Login, WeiboAnswersReachTheDelegate) {
    using Kind = ext::WeiboResponse::Kind;
    struct Case {
        const char* name;
        std::optional<ext::StandInWeiboApi::Answer> answer;
        Kind kind;
        int status;
        const char* userID;
    };
    const Case cases[] = {
        {"authorised", ext::StandInWeiboApi::Answer{Kind::Authorize, 0, "5566778899"}, Kind::Authorize, 0, "5566778899"},
        {"cancelled", ext::StandInWeiboApi::Answer{Kind::Authorize, -1, ""}, Kind::Authorize, -1, ""},
        {"another kind of answer", ext::StandInWeiboApi::Answer{Kind::Other, 0, ""}, Kind::Other, 0, ""},
        {"nothing configured", std::nullopt, Kind::Authorize, ext::WeiboStatusUnsupport, ""},
    };
    for (const auto& c : cases) {
        weiboReceiver.responses.clear();
        weibo->setAnswer(c.answer);
        EXPECT_TRUE(weibo->sendRequest({"http://sns.example.com/sina2/callback", "all"}));
        settle();
        ASSERT_EQ(weiboReceiver.responses.size(), 1u) << c.name;
        EXPECT_EQ(weiboReceiver.responses[0].kind, c.kind) << c.name;
        EXPECT_EQ(weiboReceiver.responses[0].statusCode, c.status) << c.name;
        EXPECT_EQ(weiboReceiver.responses[0].userID, c.userID) << c.name;
    }
    EXPECT_TRUE(ext::CallLog::shared().contains(
        "weibo.sendRequest(redirectURI=http://sns.example.com/sina2/callback, scope=all)"));
}

// Each case makes a new receiver and QQAuth, so an answer can only reach the object that called
// authorize; openId is filled only after a login answer.
TEST_F(Login, QQAnswersReachTheClientObjectThatAsked) {
    using Outcome = ext::StandInQQLogin::Outcome;
    struct Case {
        const char* name;
        std::optional<ext::StandInQQLogin::Answer> answer;
        const char* event;
        const char* openId;
    };
    const Case cases[] = {
        {"logged in", ext::StandInQQLogin::Answer{Outcome::Login, "A1B2C3D4E5F6"}, "login", "A1B2C3D4E5F6"},
        {"cancelled", ext::StandInQQLogin::Answer{Outcome::Cancel, ""}, "cancelled", ""},
        {"no network", ext::StandInQQLogin::Answer{Outcome::NoNetwork, ""}, "nonetwork", ""},
        {"nothing configured", std::nullopt, "failed", ""},
    };
    for (const auto& c : cases) {
        auto receiver = std::make_shared<QQReceiver>();
        qq->setAnswer(c.answer);
        auto auth = ext::QQAuth::create(kQQId, receiver);
        EXPECT_TRUE(auth->authorize({"get_user_info", "add_share"}, true));
        settle();
        EXPECT_EQ(receiver->events, std::vector<std::string>{c.event}) << c.name;
        EXPECT_EQ(auth->openId(), c.openId) << c.name;
    }
    // The true second argument to authorize is logged as inSafari=YES.
    EXPECT_TRUE(ext::CallLog::shared().contains("qq.authorize(permissions=get_user_info,add_share, inSafari=YES)"));
    // Every return address in the loop found its QQAuth, so none was refused.
    EXPECT_TRUE(refused.empty());

    // A login screen that went away before the answer: nothing is delivered, the address is refused.
    qq->setAnswer(ext::StandInQQLogin::Answer{Outcome::Login, "A1B2C3D4E5F6"});
    auto receiver = std::make_shared<QQReceiver>();
    auto auth = ext::QQAuth::create(kQQId, receiver);
    auth->authorize({"get_user_info", "add_share"}, true);
    // Dropping the only reference to the QQAuth before settling leaves the answer's address with
    // no one to take it: HandleOpenURL returns false, the dispatch records the tencent scheme, and
    // the receiver hears nothing.
    auth.reset();
    settle();
    EXPECT_TRUE(receiver->events.empty());
    EXPECT_EQ(refused, std::vector<std::string>{std::string("tencent") + kQQId});
}

// These call the handlers directly, without the dispatch: an unknown WeChat id, the right WeChat
// scheme with another host, another Weibo key and a string that is no address are all refused, and
// so is a QQ address when no authorize is pending.
TEST_F(Login, AddressesOfOtherSchemesOrShapesAreRefused) {
    EXPECT_FALSE(wechat->handleOpenURL("wx0000000000000000://oauth?code=x", &wechatReceiver));
    EXPECT_FALSE(wechat->handleOpenURL(std::string(kWeChatId) + "://pay?code=x", &wechatReceiver));
    EXPECT_FALSE(weibo->handleOpenURL("wb2718281828://response?statusCode=0", &weiboReceiver));
    EXPECT_FALSE(weibo->handleOpenURL("not an address", &weiboReceiver));
    EXPECT_FALSE(ext::QQAuth::HandleOpenURL(std::string("tencent") + kQQId + "://qzapp?result=login&openid=1"))
        << "nobody asked";
    EXPECT_TRUE(wechatReceiver.responses.empty());
    EXPECT_TRUE(weiboReceiver.responses.empty());
}

}  // namespace ext_login_test
