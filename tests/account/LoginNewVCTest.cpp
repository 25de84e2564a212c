/*
 * Drives the login page through a UI driver on top of the shared account fixture. Each test pushes
 * the page onto a navigation stack over a home screen, then taps, types and advances fake time to
 * check requests, toasts, spinners, alerts and stack changes. The fixture's fake service answers
 * the "login" action, and the helpers read the HUD list and the notifications the driver records.
 * Tests advance the clock past push and dismissal durations before they check the stack.
 */
#include "AccountFixture.h"

#include "account/AccountMessages.h"
#include "account/LoginNewVC.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextInput.h"
#include "support/UiDriver.h"

namespace {

using test::FakeReply;

class LoginNewVCTest : public AccountTest {
protected:
    // The page is the last top-level object the registry built from the page's interface file, and
    // the assertion stops the test before any push if none was made. Advancing by the push
    // duration lets the animation finish, so the page is the top screen when each test begins.
    void SetUp() override {
        AccountTest::SetUp();
        d.useService(service);
        nav = d.showInNavigation(std::make_shared<AccountHomeScreen>());
        page = ui::ScreenRegistry::shared().lastTopLevelObject<LoginNewVC>(LoginNewVC::kInterfaceFile);
        ASSERT_TRUE(page);
        page->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(page, true);
        d.advance(ui::ViewController::kPushDuration);
    }
    // Types through taps and the focused input as a user would, so the page's field handling sees
    // each edit. An empty value is skipped, so that field is never focused. settle runs pending
    // work before the test taps login.
    void fill(const std::string& phone, const std::string& password) {
        for (const auto& [field, text] : {std::pair{page->phoneNumTextField(), phone}, {page->passWordTextField(), password}}) {
            if (text.empty()) continue;
            d.tap(*field);
            d.focusedInput()->insertText(text);
        }
        d.settle();
    }
    // Only an indeterminate HUD counts as the request spinner. Text toasts use another mode, so a
    // toast on its own reports false.
    bool spinnerShown() const {
        for (const auto& hud : d.huds()) {
            if (hud->mode() == ui::ProgressHUDMode::Indeterminate) return true;
        }
        return false;
    }
    bool networkNoticeShown() const { return d.hudText() == AccountMessages::kNetworkMessage; }
    // Keeps only the notifications named "personCenterNotification", in posting order, so tests
    // can count the reloads the page asked for.
    std::vector<base::Notification> reloads() const {
        std::vector<base::Notification> out;
        for (const auto& n : d.notifications()) {
            if (n.name == "personCenterNotification") out.push_back(n);
        }
        return out;
    }

    test::UiDriver d;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<LoginNewVC> page;
};

TEST_F(LoginNewVCTest, EmptyFieldsAreReportedWithoutARequestOrSpinner) {
    const struct {
        const char* phone;
        const char* password;
        const char* toast;
    } cases[] = {
        {"", "", "用户名不能为空"},
        {"", "secret12", "用户名不能为空"},
        {"13800000000", "", "密码不能为空"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        // Texts are set directly rather than typed, so each case starts from exactly these values,
        // whatever the previous case left.
        page->phoneNumTextField()->setText(c.phone);
        page->passWordTextField()->setText(c.password);
        d.tap(*page->loginBtn());
        EXPECT_EQ(d.hudText(), c.toast);
        EXPECT_FALSE(spinnerShown());
        ASSERT_FALSE(d.huds().empty());
        // The toast sits on the navigation controller's view.
        EXPECT_EQ(d.huds().back()->hostView(), nav->view());
        // Two seconds is long enough for the toast to hide, so the next case starts with no HUD
        // and hudText reads only its own message.
        d.advance(2.0);
        EXPECT_TRUE(d.huds().empty());
    }
    // None of the three cases sent a request to the fake service.
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(LoginNewVCTest, ASuccessfulLoginLeavesTheUserBehindAndClosesThePage) {
    // The reply carries a session cookie header, as a real login would.
    service.reply("login", FakeReply::json(loginReply(1)).header("Set-Cookie", "ZGBSESSION=abc; Path=/"));
    // The stored push token must come back as "j_token" in the request body.
    defaults().setString("PushDeviceToken", "rid-9");
    // The password holds a quote and a blank to show that it is sent unchanged and is escaped only
    // by the JSON writer.
    fill("13800000000", "pa\"ss word");
    d.tap(*page->loginBtn());
    // The spinner is up as soon as the tap happens, before the request is answered.
    EXPECT_TRUE(spinnerShown());
    d.waitForRequests(1);
    d.settle();
    // Sent as typed, with the push id.
    EXPECT_EQ(service.lastRequest().valueText,
              R"({"username":"13800000000","password":"pa\"ss word","os_type":"1","j_token":"rid-9"})");
    ASSERT_TRUE(app().myPersonLoginInfo);
    // Comparing the shared pointers shows that the page and the app hold the same login-info
    // object.
    EXPECT_EQ(app().myPersonLoginInfo, page->myLoginInfo());
    EXPECT_EQ(app().myPersonLoginInfo->uid, 10001);
    EXPECT_EQ(page->myApp(), &app());
    EXPECT_TRUE(app().glUserLogined);
    // Exactly one reload notification is posted, by the page itself, with the needReload flag.
    auto posted = reloads();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].object, page.get());
    EXPECT_EQ(posted[0].userInfo(), (nlohmann::json{{"fromFlag", "needReload"}}));
    // After one more push duration only the home screen remains, and the navigation bar, hidden
    // while the page is shown, is visible again.
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles(), std::vector<std::string>{"首页"});
    EXPECT_FALSE(nav->isNavigationBarHidden());
    // No network notice follows a login that worked.
    d.advance(2.0);
    EXPECT_FALSE(networkNoticeShown());
}

TEST_F(LoginNewVCTest, ARefusalShowsTheServicesMessageAndNoNetworkNotice) {
    service.reply("login", FakeReply::json(R"({"status":false,"error":{"errno":1001,"message":"手机号或密码错误"}})"));
    fill("13800000000", "wrong");
    d.tap(*page->loginBtn());
    d.waitForRequests(1);
    d.settle();
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts()[0]->title(), "信息");
    EXPECT_EQ(d.alerts()[0]->message(), "手机号或密码错误");
    // Six half-second steps check that no network notice follows the refusal alert at any point
    // over three seconds.
    for (double t = 0; t < 3.0; t += 0.5) {
        d.advance(0.5);
        EXPECT_FALSE(networkNoticeShown());
    }
    // Dismissing the alert leaves the page on top with the wrong password still typed, and no
    // login info is stored.
    d.tapAlertButton("我知道啦~");
    d.advance(ui::AlertView::kDismissDuration);
    EXPECT_TRUE(d.alerts().empty());
    EXPECT_EQ(d.topScreen(), page);
    EXPECT_EQ(page->passWordTextField()->text(), "wrong");
    EXPECT_FALSE(app().myPersonLoginInfo);
}

// No reply the page can read - a lost connection, or a 200 reply that is no JSON (a proxy's
// error page) - is a network problem: the notice where the spinner ends, never an empty
// refusal alert.
TEST_F(LoginNewVCTest, ALostConnectionOrAnUnreadableReplyIsReportedWhereTheSpinnerEnds) {
    FakeReply dropped;
    dropped.drop = true;
    const struct {
        const char* name;
        FakeReply reply;
    } cases[] = {{"lost connection", dropped},
                 {"not JSON", FakeReply::text("<html><body>502 Bad Gateway</body></html>", "text/html", 200)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are cleared so that waitForRequests(1) waits for this case's request instead of
        // counting the previous one.
        service.clearRequests();
        service.reply("login", c.reply);
        // The fields are emptied first because fill inserts text, which would otherwise add to the
        // previous case's values.
        page->phoneNumTextField()->setText("");
        page->passWordTextField()->setText("");
        fill("13800000000", "secret12");
        d.tap(*page->loginBtn());
        d.waitForRequests(1);
        d.settle();
        // The notice is not up while the reply is handled. It appears within 1.5 s, once the
        // spinner is gone.
        EXPECT_FALSE(networkNoticeShown());
        d.advance(1.5);
        EXPECT_TRUE(networkNoticeShown());
        EXPECT_FALSE(spinnerShown());
        ASSERT_FALSE(d.huds().empty());
        // This notice is hosted by the page's own view, unlike the empty-field toasts, which sit
        // on the navigation controller's view.
        EXPECT_EQ(d.huds().back()->hostView(), page->view());
        EXPECT_TRUE(d.alerts().empty());
        // Another 1.5 s removes the notice. The page stays on top and nobody is signed in.
        d.advance(1.5);
        EXPECT_TRUE(d.huds().empty());
        EXPECT_EQ(d.topScreen(), page);
        EXPECT_FALSE(app().myPersonLoginInfo);
    }
}

TEST_F(LoginNewVCTest, ThePhoneFieldRefusesExactlyOneBlank) {
    // Each insertText is one edit, and the cases build on each other. A lone blank is refused both
    // on the empty field and after "138". Edits that mix blanks with other characters, or hold two
    // blanks, are kept, so the text grows to "138 00   ".
    d.tap(*page->phoneNumTextField());
    const struct {
        const char* typed;
        const char* after;
    } cases[] = {{" ", ""}, {"138", "138"}, {" ", "138"}, {" 00 ", "138 00 "}, {"  ", "138 00   "}};
    for (const auto& c : cases) {
        d.focusedInput()->insertText(c.typed);  // one edit, as a paste makes it
        EXPECT_EQ(page->phoneNumTextField()->text(), c.after) << '"' << c.typed << '"';
    }
    // The password field has no such rule and keeps a single typed blank.
    d.tap(*page->passWordTextField());
    d.type(" ");
    EXPECT_EQ(page->passWordTextField()->text(), " ");
}

TEST_F(LoginNewVCTest, WeChatButtonFollowsTheAppAtEveryAppearance) {
    // The button tied to the `wechat` app check starts hidden while the other two are shown.
    EXPECT_FALSE(d.isVisible(*page->weChatBtn()));
    EXPECT_TRUE(d.isVisible(*page->sinaBtn()));
    EXPECT_TRUE(d.isVisible(*page->qqBtn()));
    // The two shown share the 375-pt row evenly: 93 pt before, between and after them.
    EXPECT_DOUBLE_EQ(page->sinaBtn()->frame().x(), 93);
    // The numbers imply 48-pt buttons: 3 × 93 + 2 × 48 = 375, and the second button starts at 93 +
    // 48 + 93 = 234.
    EXPECT_DOUBLE_EQ(page->qqBtn()->frame().x(), 234);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // Installed while the agreement page covers the login page.
    d.tap(*page->userAgreeBtn());
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles().back(), "用户协议");
    // The app is installed while the page is covered, so only the page's next appearance can pick
    // it up, and tapping back brings that appearance.
    wechat->setInstalled(true);
    d.tapBack();
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_TRUE(d.isVisible(*page->weChatBtn()));
    // Three 48-pt buttons over 375 pt leave four gaps of (375 − 144) / 4 = 57.75, which puts the
    // buttons at x = 57.75, 163.5 and 269.25, all on one row.
    EXPECT_DOUBLE_EQ(page->weChatBtn()->frame().x(), 57.75);
    EXPECT_DOUBLE_EQ(page->sinaBtn()->frame().x(), 163.5);
    EXPECT_DOUBLE_EQ(page->qqBtn()->frame().x(), 269.25);
    EXPECT_EQ(page->qqBtn()->frame().y(), page->sinaBtn()->frame().y());
    // Appearance set in code.
    EXPECT_EQ(page->loginBtn()->layer()->cornerRadius(), 25);
    EXPECT_EQ(page->backTextView()->layer()->cornerRadius(), 10);
    EXPECT_EQ(page->backTextView()->layer()->borderWidth(), 0.5);
    // The height constraint keeps its default value. Only the layer styling above is set in code.
    EXPECT_EQ(page->constraints().loginAndPassHeight, LoginNewVC::Constraints{}.loginAndPassHeight);
}

TEST_F(LoginNewVCTest, RegistrationAndResetOpenTheirNumberSteps) {
    // Opening registration shows the navigation bar and marks the page to hide the bottom bar.
    // Coming back hides the navigation bar again.
    d.tap(*page->registerBtn());
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.topScreen()->typeName(), std::string("RegisterNewVC"));
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    d.tapBack();
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // The forget button pushes the reset screen, which has its own title.
    d.tap(*page->forgetBtn());
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles().back(), "重置密码");
    // Back buttons show only their arrow from now on.
    EXPECT_TRUE(ui::NavigationBar::backButtonsShowOnlyArrow());
}

}  // namespace
