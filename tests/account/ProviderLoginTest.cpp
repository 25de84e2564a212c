/*
 * Drives the login page's platform sign-in against a fake service. SetUp points the token-exchange
 * address at the fake service, pushes the page loaded from its interface file over a home screen,
 * and lets the push finish. Each test then posts a platform's answer through postFromDelegate or
 * taps the page's buttons. The tests read what followed from several places: the recorded
 * requests, where providerLogins keeps only the "login_provider" ones in order; the count of
 * "personCenterNotification" posts; the stored user; and the navigation stack. Between them they
 * cover the request bodies, which answers and token replies lead to a login, the HTTPS rule, and
 * where a complete or unfinished profile leaves the user.
 */
#include "AccountFixture.h"

#include "account/AccountSettings.h"
#include "account/LoginNewVC.h"
#include "account/ProviderLogin.h"
#include "account/ZPLoginRegisterVC.h"
#include "account/ZPLoginTVC.h"
#include "platform/base/Log.h"
#include "platform/ext/CallLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/UiDriver.h"

namespace {

using nlohmann::json;
using test::FakeReply;

// The profile editor as the container's page opens it: it reads the app's login record when
// its view loads.
class ProviderLoginEditorStandIn : public ui::ViewController {
public:
    // Copies the app's login record at load time. The test can then tell whether the record was
    // already set when the container pushed this editor, not merely set at some later point.
    void viewDidLoad() override {
        setTitle("编辑资料");
        recordAtLoad = AppState::shared().myPersonLoginInfo;
    }
    std::shared_ptr<ZPPersonLoginInfo> recordAtLoad;
    const char* typeName() const override { return "ProviderLoginEditorStandIn"; }
};

class ProviderLoginTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // The exchange goes to the fake service's own "sns/oauth2/" path, so it is recorded like
        // any other request and shows up as requests()[0] in the first test.
        base::Settings::shared().setString("wechatOAuthAddress", service.baseUrl() + "sns/oauth2/");
        // Every test sees this exchange reply unless it replaces it. Its openid "o-123" is what
        // the WeiXin login later sends as its token.
        service.replyAt("/sns/oauth2/access_token", FakeReply::json(R"({"openid":"o-123","access_token":"t0ken"})"));
        d.useService(service);
        nav = d.showInNavigation(std::make_shared<AccountHomeScreen>());
        // The page is the last top-level object of its type built from the interface file, so the
        // fixture holds the very instance the file produced.
        page = ui::ScreenRegistry::shared().lastTopLevelObject<LoginNewVC>(LoginNewVC::kInterfaceFile);
        nav->pushViewController(page, true);
        // Letting the animated push run to its end loads and shows the page before any answer is
        // posted. The container test relies on loaded pages being the ones that take an answer.
        d.advance(ui::ViewController::kPushDuration);
    }
    // Keeps the recorded order, so index 0 is the first platform login sent.
    std::vector<test::RecordedRequest> providerLogins() const {
        std::vector<test::RecordedRequest> out;
        for (const auto& r : service.requests()) {
            if (r.action == "login_provider") out.push_back(r);
        }
        return out;
    }
    // Adding the comparison adds 0 or 1, so n is the number of times "personCenterNotification"
    // appears among the names the driver saw.
    size_t reloads() const {
        size_t n = 0;
        for (const auto& name : d.notificationNames()) n += name == "personCenterNotification";
        return n;
    }
    void settle() { d.settle(); }

    test::UiDriver d;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<LoginNewVC> page;
};

TEST_F(ProviderLoginTest, EachPlatformSendsItsOwnValueWithoutEscapingProblems) {
    // One refusing reply serves all three logins, so the page stays and shows nothing between
    // them.
    service.reply("login_provider", FakeReply::json(R"({"status":false})"));
    // The push token holds a double quote, so each login body shows whether the value was escaped.
    defaults().setString("PushDeviceToken", "rid\"7");
    // Collects log lines from here on. The loop at the end checks that none of them contains the
    // code, the ids or the tokens.
    base::LogCapture log;

    postFromDelegate(ProviderLogin::kWeiXinLoginNotification, {{"CODE", "c0de"}});
    // Two requests: the token exchange and the login it leads to.
    d.waitForRequests(2);
    settle();
    auto token = service.requests()[0];
    EXPECT_EQ(token.path, "/sns/oauth2/access_token");
    EXPECT_EQ(token.queryParams, (std::vector<std::pair<std::string, std::string>>{
                                     {"appid", AccountSettings::weChatAppId()},
                                     {"secret", AccountSettings::weChatAppSecret()},
                                     {"code", "c0de"},
                                     {"grant_type", "authorization_code"}}));
    // The exchange goes out with no Cookie header at all.
    EXPECT_EQ(token.cookie, test::CookieHeader::Absent);

    // This answer carries the user id itself, so it adds only the login request, the third in all,
    // with no exchange.
    postFromDelegate(ProviderLogin::kSinaLoginNotification, {{"USERID", "wb\"42"}});
    d.waitForRequests(3);
    // The QQ button creates the page's tencentOAuth object. The test then finishes that platform's
    // login by calling didLogin on it, which adds the fourth request.
    page->qqAction();
    ASSERT_TRUE(page->tencentOAuth());
    EXPECT_EQ(page->tencentOAuth()->appId(), "3578206451");
    page->tencentOAuth()->didLogin("QQ-OPEN", "qq-token");
    d.waitForRequests(4);
    settle();

    auto sent = providerLogins();
    ASSERT_EQ(sent.size(), 3u);
    // The three bodies expect different value types: the WeiXin and Sina logins send provider
    // ("3", "1") and os_type as strings, the QQ login sends them as numbers. Every body keeps the
    // quote of the push token escaped as \".
    EXPECT_EQ(sent[0].valueText, R"({"token":"o-123","provider":"3","os_type":"1","j_token":"rid\"7"})");
    EXPECT_EQ(sent[1].valueText, R"({"token":"wb\"42","provider":"1","os_type":"1","j_token":"rid\"7"})");
    EXPECT_EQ(sent[2].valueText, R"({"token":"QQ-OPEN","provider":2,"os_type":1,"j_token":"rid\"7"})");
    for (const auto& r : sent) EXPECT_EQ(r.method, "POST");
    // Every captured line is checked against every listed value, and the failing line is printed.
    for (const auto& line : log.lines()) {
        for (const char* secret : {"c0de", "o-123", "QQ-OPEN", "t0ken", "e4baa13754ddb16265b9c83fa2a663b4"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
    // Nothing was shown for the refusals.
    EXPECT_TRUE(d.alerts().empty());
    EXPECT_EQ(d.topScreen(), page);
}

TEST_F(ProviderLoginTest, OnlyATokenReplyWithAnOpenidLeadsToTheServiceLogin) {
    // Each exchange reply paired with whether a login should follow. An openid leads on whether
    // the body is JSON or plain text. A missing openid, an array, HTML, an empty body, or a 500
    // status leads to no login.
    const struct {
        FakeReply reply;
        bool login;
    } cases[] = {
        {FakeReply::json(R"({"openid":"o-1"})"), true},
        {FakeReply::text(R"({"openid":"o-1"})", "text/plain"), true},
        {FakeReply::json(R"({"access_token":"t"})"), false},
        {FakeReply::json("{}"), false},
        {FakeReply::json(R"(["openid"])"), false},
        {FakeReply::text("<html>no</html>"), false},
        {FakeReply::json("", 200), false},
        {FakeReply::json(R"({"openid":"o-1"})", 500), false},
    };
    // The login is refused so the page stays in place from one case to the next.
    service.reply("login_provider", FakeReply::json(R"({"status":false})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.body);
        // Clearing the log makes providerLogins count this case's requests only.
        service.clearRequests();
        service.replyAt("/sns/oauth2/access_token", c.reply);
        postFromDelegate(ProviderLogin::kWeiXinLoginNotification, {{"CODE", "c"}});
        d.waitForRequests(1);
        settle();
        // The second request is awaited only when a login should follow. In the other cases it
        // never comes, and waiting for it would never end.
        if (c.login) d.waitForRequests(2);
        settle();
        EXPECT_EQ(providerLogins().size(), c.login ? 1u : 0u);
    }
}

TEST_F(ProviderLoginTest, TheButtonsAskEachPlatformForItsAuthorisation) {
    // Clears the call log so the checked calls come from these three taps alone.
    ext::CallLog::shared().clear();
    // WeChat is registered with the app's id and marked installed before its button is tapped.
    wechat->registerApp(AccountSettings::weChatAppId());
    wechat->setInstalled(true);
    page->wechatAction();
    page->sinaAction();
    page->qqAction();
    settle();
    // The last WeChat call must be sendReq, with the scope and state shown.
    auto sendReq = ext::CallLog::shared().callsOf("wechat");
    ASSERT_FALSE(sendReq.empty());
    EXPECT_EQ(sendReq.back().operation, "sendReq");
    EXPECT_EQ(sendReq.back().arg("scope"), "snsapi_userinfo");
    EXPECT_EQ(sendReq.back().arg("state"), "ZGBCOMICS");
    // The Sina and QQ requests are checked by text in the call log, and the whole log is printed
    // on failure.
    EXPECT_TRUE(ext::CallLog::shared().contains("sina2/callback")) << testing::PrintToString(ext::CallLog::shared().texts());
    EXPECT_TRUE(ext::CallLog::shared().contains("get_user_info")) << testing::PrintToString(ext::CallLog::shared().texts());
}

TEST_F(ProviderLoginTest, OnlyTheApplicationDelegatesAnswersCount) {
    service.reply("login_provider", FakeReply::json(R"({"status":false})"));
    auto& center = base::NotificationCenter::defaultCenter();
    int other = 0;
    // Posts with a null sender or another object as sender go unanswered. So do delegate posts
    // whose USERID is an object or that carry no CODE. Not one request, not even an exchange, may
    // follow.
    center.post(ProviderLogin::kSinaLoginNotification, nullptr, json{{"USERID", "1"}});
    center.post(ProviderLogin::kSinaLoginNotification, &other, json{{"USERID", "1"}});
    center.post(ProviderLogin::kWeiXinLoginNotification, &other, json{{"CODE", "c"}});
    postFromDelegate(ProviderLogin::kSinaLoginNotification, {{"USERID", json::object()}});
    postFromDelegate(ProviderLogin::kWeiXinLoginNotification, json::object());
    settle();
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(ProviderLoginTest, TheSecretGoesOnlyOverHttps) {
    const struct {
        const char* address;
        bool allowed;
    } cases[] = {{"https://api.weixin.qq.com/sns/oauth2/", true},
                 {"HTTPS://api.weixin.qq.com/sns/oauth2/", true},
                 {"http://api.weixin.qq.com/sns/oauth2/", false},
                 {"http://127.0.0.1:8080/sns/oauth2/", true},
                 {"http://localhost/sns/oauth2/", true},
                 {"http://[::1]:9/sns/oauth2/", true},
                 {"http://127.0.0.1.example.com/sns/oauth2/", false},
                 {"http://user@127.0.0.1/sns/", false},
                 {"ftp://127.0.0.1/sns/", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(AccountSettings::maySendSecretTo(c.address), c.allowed) << c.address;

    // With the address on plain http to a remote host, the WeiXin answer sends nothing, not even
    // the token exchange.
    base::Settings::shared().setString("wechatOAuthAddress", "http://api.weixin.qq.com/sns/oauth2/");
    postFromDelegate(ProviderLogin::kWeiXinLoginNotification, {{"CODE", "c"}});
    settle();
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(ProviderLoginTest, ACompleteProfileSignsInAndClosesThePage) {
    // The Set-Cookie header is expected back word for word as the user's cookie.
    service.reply("login_provider", FakeReply::json(loginReply(1)).header("Set-Cookie", "ZGBSESSION=p1; Path=/"));
    postFromDelegate(ProviderLogin::kSinaLoginNotification, {{"USERID", "wb-1"}});
    d.waitForRequests(1);
    settle();
    auto user = ZpUser::currentZpUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->user_cookie, "ZGBSESSION=p1; Path=/");
    // The portrait path from the reply is joined to the service's app base.
    EXPECT_EQ(user->user_portrait, service.appBase() + "upload/avatar/10001.jpg");
    EXPECT_EQ(defaults().stringForKey("uid"), "10001");
    // Unlike the password login, the platform login leaves "cookie_key" alone.
    EXPECT_FALSE(defaults().objectForKey("cookie_key"));
    EXPECT_TRUE(app().glUserLogined);
    ASSERT_TRUE(app().myPersonLoginInfo);
    EXPECT_EQ(app().myPersonLoginInfo->nickname, "漫画小新");
    // The page's myApp is the same object the fixture's app() returns.
    EXPECT_EQ(page->myApp(), &app());
    EXPECT_EQ(reloads(), 1u);
    // After the pop animation only the root screen titled "首页" is left.
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles(), std::vector<std::string>{"首页"});
}

TEST_F(ProviderLoginTest, AnUnfinishedProfileSignsInButKeepsTheLoginPage) {
    // This reply sends no Set-Cookie, so the stored cookie is empty. The user is stored but not
    // marked logged in, and the login record carries kIncompleteNickname.
    service.reply("login_provider", FakeReply::json(loginReply(0)));
    postFromDelegate(ProviderLogin::kSinaLoginNotification, {{"USERID", "wb-1"}});
    d.waitForRequests(1);
    settle();
    auto user = ZpUser::currentZpUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->user_cookie, "");  // no Set-Cookie
    EXPECT_EQ(defaults().stringForKey("uid"), "10001");
    EXPECT_FALSE(app().glUserLogined);
    ASSERT_TRUE(app().myPersonLoginInfo);
    EXPECT_EQ(app().myPersonLoginInfo->nickname, ProviderLogin::kIncompleteNickname);
    EXPECT_EQ(reloads(), 1u);
    d.advance(ui::ViewController::kPushDuration);
    // The page stays on top after the time a pop would take.
    EXPECT_EQ(d.topScreen(), page);
}

TEST_F(ProviderLoginTest, TheEarlierPageOpensTheEditorWithTheRecordHandedOver) {
    auto editor = std::make_shared<ProviderLoginEditorStandIn>();
    // Registering under the "Main" name makes the container get this very editor when it opens the
    // profile editor.
    ui::ScreenRegistry::shared().registerScreen("Main", "zPEditPersonInfoTVC", [editor] { return editor; });
    // The container is made by its identifier and pushed over the login page, so two loaded pages
    // now take the same answer.
    auto container = ui::ScreenRegistry::shared().make("Main", ZPLoginRegisterVC::kIdentifier);
    nav->pushViewController(container, true);
    d.advance(ui::ViewController::kPushDuration);
    service.reply("login_provider", FakeReply::json(loginReply(0)));
    // Both loaded pages take the answer and each sends its own login.
    postFromDelegate(ProviderLogin::kSinaLoginNotification, {{"USERID", "wb-1"}});
    // One answer, two logins: one from the login page and one from the container.
    d.waitForRequests(2);
    settle();
    EXPECT_EQ(providerLogins().size(), 2u);
    d.advance(ui::ViewController::kPushDuration);
    // The editor is on top and saw the incomplete record when it loaded, so the record was in
    // place before the push. One reload follows each login, two in all.
    EXPECT_EQ(d.topScreen(), editor);
    ASSERT_TRUE(editor->recordAtLoad);
    EXPECT_EQ(editor->recordAtLoad->nickname, ProviderLogin::kIncompleteNickname);
    EXPECT_TRUE(editor->hidesBottomBarWhenPushed());
    EXPECT_FALSE(app().glUserLogined);
    EXPECT_EQ(reloads(), 2u);
}

}  // namespace
