/*
 * Runs the launched app with recording doubles installed for the Weibo, WeChat, QQ and push
 * clients, then checks how the app routes return addresses, login answers, remote notifications,
 * device tokens and foreground changes. SetUp writes four identifiers to the shared settings and
 * installs the doubles before launchToTabBar, so the launched app builds its accepted schemes from
 * them and calls these doubles. Each recording double keeps every address handed to it, and the
 * login doubles also the delegate, so a case can tell which client an address reached.
 */
#include "AppFixture.h"

#include "platform/base/NotificationCenter.h"
#include "platform/ext/PushClient.h"
#include "platform/ext/QQLogin.h"
#include "platform/ext/Sharing.h"
#include "platform/ext/WeChatApi.h"
#include "platform/ext/WeiboApi.h"

namespace app_return_address_test {

// Records which client an address reached; answers YES as its client would.
struct RecordingWeibo : ext::WeiboApi {
    // Every address this client was asked to handle; cleared before each case.
    std::vector<std::string> urls;
    // The delegate that came with the last address, compared with the app delegate at the end.
    ext::WeiboApiDelegate* receiver = nullptr;
    bool registerApp(const std::string&) override { return true; }
    bool sendRequest(const ext::WeiboAuthorizeRequest&) override { return true; }
    // Always answers true, so the app's return value shows only whether it routed an address here.
    bool handleOpenURL(const std::string& url, ext::WeiboApiDelegate* delegate) override {
        urls.push_back(url);
        receiver = delegate;
        return true;
    }
};
struct RecordingWeChat : ext::WeChatApi {
    std::vector<std::string> urls;
    ext::WeChatApiDelegate* receiver = nullptr;
    bool registerApp(const std::string&) override { return true; }
    bool isWXAppInstalled() override { return true; }
    bool sendReq(const ext::WeChatAuthRequest&) override { return true; }
    bool handleOpenURL(const std::string& url, ext::WeChatApiDelegate* delegate) override {
        urls.push_back(url);
        receiver = delegate;
        return true;
    }
};
// The QQ handler takes no delegate, so only the addresses are recorded.
struct RecordingQQ : ext::QQLogin {
    std::vector<std::string> urls;
    bool authorize(ext::QQAuth&, const std::vector<std::string>&, bool) override { return true; }
    bool handleOpenURL(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
};

struct ReturnAddresses : AppTest {
    std::shared_ptr<RecordingWeibo> weibo = std::make_shared<RecordingWeibo>();
    std::shared_ptr<RecordingWeChat> wechat = std::make_shared<RecordingWeChat>();
    std::shared_ptr<RecordingQQ> qq = std::make_shared<RecordingQQ>();
    std::shared_ptr<ext::StandInPushClient> push = std::make_shared<ext::StandInPushClient>();

    void SetUp() override {
        AppTest::SetUp();
        auto& s = base::Settings::shared();
        // Each of the four identifiers shapes one scheme the cases below accept.
        s.setString("qqAppId", "3578206451");
        s.setString("weiboAppKey", "3141592653");
        s.setString("wechatAppId", "wx3d6e0a4c972f15b8");
        s.setString("analyticsAppKey", "5fd4cae6d5705b7b596fd041");
        // Installed before launchToTabBar, so the launched app talks to these doubles.
        ext::WeiboApi::install(weibo);
        ext::WeChatApi::install(wechat);
        ext::QQLogin::install(qq);
        ext::PushClient::install(push);
        launchToTabBar();
    }
    ui::Application& app() { return ui::Application::shared(); }
};

TEST_F(ReturnAddresses, AreHandedToTheClientOfTheirExactSchemeAndOthersRefused) {
    struct Case {
        const char* url;
        const char* client;  // nullptr: refused
    };
    const Case cases[] = {
        {"QQD54718F3://response?x=1", "qq"},  // 3578206451 as 8 upper-case hex digits
        {"tencent3578206451://qzapp/mqzone/0", "qq"},
        {"wb3141592653://response?id=1", "weibo"},
        {"wx3d6e0a4c972f15b8://oauth?code=1&state=s", "wechat"},
        {"sina.5fd4cae6d5705b7b596fd041://response", "share"},
        {"qqd54718f3://response", nullptr},       // the hex digits in the wrong case
        {"QQ3578206451://response", nullptr},      // decimal where hex belongs
        {"wx3578206451://x", nullptr},             // the QQ id under another prefix
        {"tencent35782064510://x", nullptr},       // a longer id
        {"WB3141592653://x", nullptr},
        {"https://example.com/wb3141592653", nullptr},
        {"", nullptr},
        {"no scheme at all", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared per case so the size checks count only this address.
        weibo->urls.clear();
        wechat->urls.clear();
        qq->urls.clear();
        const bool answer = app().receiveOpenURL(c.url, "com.tencent.mqq");
        const std::string client = c.client ? c.client : "";
        if (client == "share") {
            // The stand-in sharing component knows only its own answers.
            EXPECT_TRUE(weibo->urls.empty() && wechat->urls.empty() && qq->urls.empty());
            continue;
        }
        // An address is accepted exactly when some client took it.
        EXPECT_EQ(answer, c.client != nullptr);
        // Exactly one client, the expected one, sees the address; the rest stay empty.
        EXPECT_EQ(weibo->urls.size(), client == "weibo" ? 1u : 0u);
        EXPECT_EQ(wechat->urls.size(), client == "wechat" ? 1u : 0u);
        EXPECT_EQ(qq->urls.size(), client == "qq" ? 1u : 0u);
        // The entry without a source application must give the same answer.
        EXPECT_EQ(app().receiveHandleOpenURL(c.url), answer) << "both entries dispatch alike";
    }
    // The Weibo double received the app delegate, so its answers return to the app.
    EXPECT_EQ(weibo->receiver, delegate.get());
}

TEST_F(ReturnAddresses, WithoutIdentifiersNoSchemeMatches) {
    // Empty identifiers leave each prefix bare, and even the bare schemes below must be refused.
    for (const char* key : {"qqAppId", "weiboAppKey", "wechatAppId", "analyticsAppKey"}) {
        base::Settings::shared().setString(key, "");
    }
    for (const char* url : {"QQ://x", "tencent://x", "wb://x", "sina.://x", "://x"}) {
        EXPECT_FALSE(app().receiveOpenURL(url)) << url;
    }
}

TEST_F(ReturnAddresses, WeiboAndWeChatAnswersBecomeTheLoginNotifications) {
    // Drops earlier notifications so only this test's posts are seen.
    d.clearNotifications();
    struct WeiboCase {
        ext::WeiboResponse::Kind kind;
        int status;
        bool posted;
    };
    // Only an Authorize answer with status 0 posts; statuses -1 and -3 and a non-authorize kind
    // post nothing, so one Sina notification is expected.
    for (const WeiboCase& c : {WeiboCase{ext::WeiboResponse::Kind::Authorize, 0, true},
                               WeiboCase{ext::WeiboResponse::Kind::Authorize, -1, false},
                               WeiboCase{ext::WeiboResponse::Kind::Authorize, -3, false},
                               WeiboCase{ext::WeiboResponse::Kind::Other, 0, false}}) {
        delegate->didReceiveWeiboResponse({c.kind, c.status, "5566778899"});
    }
    // Of these five answers only errCode 0 posts, giving two notifications whose codes are first
    // and second, in order.
    for (const auto& [code, text] : std::vector<std::pair<int, std::string>>{{0, "first"}, {-4, ""}, {-2, ""}, {-1, ""}, {0, "second"}}) {
        ext::WeChatAuthResponse response;
        response.errCode = code;
        response.code = text;
        delegate->onResp(response);
    }
    const auto posted = d.notifications();
    std::vector<std::string> seen;
    for (const auto& n : posted) {
        // Other notifications posted meanwhile are skipped.
        if (n.name != AppDelegate::kSinaLoginNotification && n.name != AppDelegate::kWeiXinLoginNotification) continue;
        // Each login notification carries the app delegate as its object.
        EXPECT_EQ(n.object, static_cast<const void*>(delegate.get()));
        seen.push_back(n.name + " " + n.userInfo().dump());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{R"(GRSinaLoginNotification {"USERID":"5566778899"})",
                                              R"(GRWeiXinLoginNotification {"CODE":"first"})",
                                              R"(GRWeiXinLoginNotification {"CODE":"second"})"}));
}

TEST_F(ReturnAddresses, OnlyAnOpenedNotificationIsKeptAndTheLatestWins) {
    app().receiveRemoteNotification({{"content_type", 6}, {"content_value", 1}});  // active
    // A notification received while active, or later in the background, does not set the flag;
    // only an opened one does.
    EXPECT_FALSE(state().bIsPushNotification);
    app().enterBackground();
    app().receiveRemoteNotification({{"content_type", 6}, {"content_value", 2}});  // background
    EXPECT_FALSE(state().bIsPushNotification);
    // Type 3 with the string value "31" is kept with the id read as the integer 31.
    app().openFromRemoteNotification({{"content_type", 3}, {"content_value", "31"}});
    EXPECT_TRUE(state().bIsPushNotification);
    EXPECT_EQ(state().iPushType, 3);
    EXPECT_EQ(state().iPushID, 31);
    // With no content_type and a value beyond int range, the kept type returns to 0.
    app().openFromRemoteNotification({{"content_value", 99999999999999999999.0}});
    EXPECT_EQ(state().iPushType, 0);
    // Two received plus two opened make 4.
    EXPECT_EQ(push->notificationsHandled(), 4u) << "every notification reaches the push client";
}

TEST_F(ReturnAddresses, TheRegistrationIdIsStoredAndFlushedOnlyWhenThereIsOne) {
    const int flushes = defaults().flushCount();
    // With no registration id yet, a device token stores nothing.
    app().receiveDeviceToken(std::string("\x01\x02\x03", 3));
    EXPECT_FALSE(defaults().objectForKey(AppDelegate::kPushDeviceTokenKey));
    push->setRegistrationID("1a0018970aa1b2c3");
    // Once the push client has an id, the next token stores that id rather than the token bytes
    // and flushes the defaults.
    app().receiveDeviceToken(std::string("\x01\x02\x03", 3));
    EXPECT_EQ(defaults().stringForKey(AppDelegate::kPushDeviceTokenKey), "1a0018970aa1b2c3");
    EXPECT_GT(defaults().flushCount(), flushes);
    EXPECT_FALSE(defaults().hasUnsavedChanges());
    // A registration error leaves the stored id in place.
    app().receiveRegistrationError("no network");
    EXPECT_EQ(defaults().stringForKey(AppDelegate::kPushDeviceTokenKey), "1a0018970aa1b2c3");
}

TEST_F(ReturnAddresses, ForegroundChecksTheLoginAndBecomingActiveClearsTheBadge) {
    // Badge 7 survives the background and foreground trip and is cleared only by becoming active.
    app().setApplicationIconBadgeNumber(7);
    app().enterBackground();
    service.clearRequests();
    app().enterForeground();
    // The first request a foreground trip sends must be check_login.
    d.waitFor([&] { return service.requestCount() >= 1; });
    EXPECT_EQ(service.lastRequest().action, "check_login");
    EXPECT_EQ(app().applicationIconBadgeNumber(), 7);
    app().becomeActive();
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
}

TEST_F(ReturnAddresses, TheForegroundCheckReplacesTheRecordOnlyForAFinishedRegistration) {
    // Runs once for an unfinished (0) and once for a finished (1) registration of the same
    // signed-in user.
    for (int finished : {0, 1}) {
        SCOPED_TRACE(finished);
        signIn(10001);
        // Cleared so any record afterwards can only come from this foreground trip.
        state().myPersonLoginInfo = nullptr;
        service.reply("check_login", test::FakeReply::json(R"({"status":true,"result":1,"error":null})"));
        service.reply("get_current_user_info",
                      test::FakeReply::json(nlohmann::json{{"status", true},
                                                           {"result",
                                                            {{"uid", 10001},
                                                             {"nickname", "漫画小新"},
                                                             {"finished_register", finished}}}}
                                                .dump()));
        service.clearRequests();
        app().enterBackground();
        app().enterForeground();
        // Two requests: check_login and the user info fetch it leads to.
        d.waitFor([&] { return service.requestCount() >= 2; });
        // Lets the reply handlers finish before the record is checked.
        d.settle();
        EXPECT_EQ(state().myPersonLoginInfo != nullptr, finished == 1);
    }
}

}  // namespace app_return_address_test
