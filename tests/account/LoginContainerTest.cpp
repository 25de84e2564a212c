/*
 * Drives the login-and-register container inside a tab bar and navigation stack against the fake
 * service, with a UiDriver that taps, types, advances animation time and records alerts, HUDs,
 * sheets and notifications. Each fixture test calls open() first, which builds the container
 * through the screen registry, pushes it and keeps its login and registration pages for the
 * helpers to fill. The tests pin the order of service requests, the order of the form's checks,
 * the personCenterNotification flags posted on leaving, and what shows when the service refuses or
 * the transport fails.
 */
#include "AccountFixture.h"

#include "account/AccountMessages.h"
#include "account/ZPLoginRegisterVC.h"
#include "account/ZPLoginTVC.h"
#include "account/ZPRegisterTVC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextInput.h"
#include "support/UiDriver.h"
#include "usercenter/ZPChoosePortraitCVC.h"

namespace {

using nlohmann::json;
using test::FakeReply;

// The profile editor finishing a profile: it tells the app and pops itself.
class ContainerEditorStandIn : public ui::ViewController {
public:
    ContainerEditorStandIn() { setTitle("编辑资料"); }
    // The flag is set before popping because the container acts on it once it is on top again: the
    // test using this shows it then closes itself, clears the flag and posts no reload.
    void finish() {
        AppState::shared().shouldBackFromLoginVC = true;
        navigationController()->popViewControllerIfOnStack(this, true);
    }
    const char* typeName() const override { return "ContainerEditorStandIn"; }
};

class LoginContainerTest : public AccountTest {
protected:
    void SetUp() override {
        // The base setup runs first so the settings point at the fake service and the screens are
        // registered before anything here is built.
        AccountTest::SetUp();
        d.useService(service);
        tabs = std::make_shared<ui::TabBarController>();
        nav = std::make_shared<ui::NavigationController>(std::make_shared<AccountHomeScreen>());
        tabs->setViewControllers({nav});
        d.show(tabs);
    }
    void open() {
        // The container comes from the "Main" registry under "sbLoginRegisterVC" and is cast to
        // its class; hiding the bottom bar on push is what hides the tab bar while it is open.
        container = std::dynamic_pointer_cast<ZPLoginRegisterVC>(ui::ScreenRegistry::shared().make("Main", "sbLoginRegisterVC"));
        ASSERT_TRUE(container);
        container->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(container, true);
        // Advancing by the push duration lets the push finish before the two pages are read from
        // the container.
        d.advance(ui::ViewController::kPushDuration);
        login = container->myLoginTVC();
        form = container->myRegisterTVC();
        ASSERT_TRUE(login && form);
    }
    // Gathers the fromFlag of each personCenterNotification the driver saw, in posting order and
    // "" when absent; tests compare whole vectors, so a second post also fails them.
    std::vector<std::string> reloadFlags() const {
        std::vector<std::string> out;
        for (const auto& n : d.notifications()) {
            if (n.name == "personCenterNotification") out.push_back(n.userInfo().value("fromFlag", ""));
        }
        return out;
    }
    void toRegistration() {
        d.tap(*container->myViewRegBtn());
        // Waiting out the tab animation leaves the content scrolled to the registration page
        // before the form is used.
        d.advance(ZPLoginRegisterVC::kTabAnimation);
    }
    // Setting the text directly types nothing, so no return-key or focus handling runs.
    void fillForm(const std::string& account, const std::string& password, const std::string& nickname) {
        form->myUsernameTF()->setText(account);
        form->myPasswordTF()->setText(password);
        form->myNicknameTF()->setText(nickname);
    }
    // An own picture from the album, as the picker hands it over.
    void pickOwnPicture() {
        auto picker = media::ImagePicker::create();
        media::PickedMedia info;
        info.editedImage = gfx::Image::filled(120, 120, gfx::Color::fromRGB255(30, 120, 200));
        // The form receives the image through the callback the picker would call, then the driver
        // settles whatever work follows.
        form->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, info);
        d.settle();
    }
    // Goes through the portrait button, the sheet's default-avatar option, the chooser's cell at
    // `item`, and back; afterwards the form holds currentPortraitNum equal to `item`.
    void pickDefaultAvatar(long item) {
        d.tap(*form->myChoosePortraitBtn());
        d.tapSheetButton("选择默认头像");
        d.advance(ui::ViewController::kPushDuration);
        auto chooser = std::dynamic_pointer_cast<ZPChoosePortraitCVC>(d.topScreen());
        ASSERT_TRUE(chooser);
        d.settle();
        auto cell = chooser->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
        ASSERT_TRUE(cell);
        d.tap(*cell);
        d.advance(ui::ViewController::kPushDuration);
    }

    test::UiDriver d;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ZPLoginRegisterVC> container;
    std::shared_ptr<ZPLoginTVC> login;
    std::shared_ptr<ZPRegisterTVC> form;
};

TEST_F(LoginContainerTest, BackTellsTheCentreNotToReloadAndMarksTheCameraReturn) {
    open();
    // While the container is open the navigation bar and the tab bar are hidden, and the app state
    // holds it weakly.
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(app().myLoginRegisterVC.lock(), container);
    d.tap(*container->myBackBtn());
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles(), std::vector<std::string>{"首页"});
    // Leaving by back posts exactly one notification flagged needNotReload and sets
    // backFromCamera; both bars then show again.
    EXPECT_EQ(reloadFlags(), std::vector<std::string>{"needNotReload"});
    EXPECT_TRUE(defaults().boolForKey("backFromCamera"));
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(LoginContainerTest, AnAccountLoginClosesTheContainerWithOneReload) {
    service.reply("login", FakeReply::json(loginReply(1)));
    open();
    d.tap(*login->myUserNameTF());
    d.type("a@b.cn");
    d.pressReturn();  // on to the password
    EXPECT_EQ(d.focusedInput(), login->myPasswordTF().get());
    d.type("secret12");
    d.pressReturn();  // a password: the login goes
    d.waitForRequests(1);
    d.settle();
    // The request carries the typed account under "username", and the parsed login info is the
    // same object in the page and in the app state.
    EXPECT_EQ(service.lastRequest().value()["username"], "a@b.cn");
    ASSERT_TRUE(app().myPersonLoginInfo);
    EXPECT_EQ(login->myLoginInfo(), app().myPersonLoginInfo);
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles(), std::vector<std::string>{"首页"});
    // A successful login pops the container and posts needReload exactly once; two seconds on, no
    // network notice has appeared.
    EXPECT_EQ(reloadFlags(), std::vector<std::string>{"needReload"});
    d.advance(2.0);
    EXPECT_NE(d.hudText(), ZPLoginTVC::kNetworkNotice);
}

TEST_F(LoginContainerTest, AccountLoginFailuresAlertOrReportTheNetwork) {
    open();
    login->myUserNameTF()->setText("a@b.cn");
    login->myPasswordTF()->setText("secret12");
    // A refusal carrying a message is shown as an alert of that message, with no network notice
    // after it.
    service.queueReply("login", FakeReply::json(R"({"status":false,"error":{"errno":1,"message":"密码错误"}})"));
    d.tap(*login->myLoginBtn());
    d.waitForRequests(1);
    d.settle();
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts()[0]->message(), "密码错误");
    d.advance(2.0);
    EXPECT_NE(d.hudText(), ZPLoginTVC::kNetworkNotice);
    d.tapAlertButton("我知道啦~");
    d.advance(ui::AlertView::kDismissDuration);

    FakeReply dropped;
    dropped.drop = true;
    // A reply that never arrives gives no alert; after 1.5 s the login page's network notice shows
    // and the container stays on top.
    service.queueReply("login", dropped);
    d.tap(*login->myLoginBtn());
    d.waitForRequests(2);
    d.settle();
    d.advance(1.5);
    EXPECT_EQ(d.hudText(), ZPLoginTVC::kNetworkNotice);
    EXPECT_TRUE(d.alerts().empty());
    EXPECT_EQ(d.topScreen(), container);
}

TEST_F(LoginContainerTest, TheLoginRequestToastShowsOnce) {
    defaults().setBool("isNeedLogin", true);
    open();
    // With isNeedLogin set, opening shows the login request toast on the container's own view and
    // clears the flag.
    EXPECT_EQ(d.hudText(), "请登陆");
    ASSERT_FALSE(d.huds().empty());
    EXPECT_EQ(d.huds().back()->hostView(), container->view());
    EXPECT_FALSE(defaults().boolForKey("isNeedLogin"));
    // One second plus the HUD's animation is enough for the toast to be gone.
    d.advance(1.0 + ui::ProgressHUD::kAnimationDuration);
    EXPECT_TRUE(d.huds().empty());
    d.tap(*login->myUserNameTF());
    // Opening the protocol page and coming back brings no second toast.
    login->protocolBtn();
    d.advance(ui::ViewController::kPushDuration);
    d.tapBack();
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.topScreen(), container);
    EXPECT_TRUE(d.huds().empty());
}

TEST_F(LoginContainerTest, ACompletedProfileClosesTheEditorAndThenTheContainer) {
    open();
    auto editor = std::make_shared<ContainerEditorStandIn>();
    nav->pushViewController(editor, true);
    d.advance(ui::ViewController::kPushDuration);
    editor->finish();
    // Two push durations: one for the editor's pop, one for the container closing itself after it
    // reappears.
    d.advance(ui::ViewController::kPushDuration);
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles(), std::vector<std::string>{"首页"});
    EXPECT_FALSE(app().shouldBackFromLoginVC);
    // Closing this way resets shouldBackFromLoginVC and posts no personCenterNotification at all.
    EXPECT_TRUE(reloadFlags().empty());
}

TEST_F(LoginContainerTest, TheMarkerFollowsThePagesAndComesBackAfterTheChooser) {
    open();
    const auto& marker = container->myTriangleIV();
    // The marker is 15 by 10, 8 points above the header's bottom, its x the login tab's centre
    // minus 7; under registration it moves right by the gap between the two tab buttons' left
    // edges.
    const double y = container->myHeaderView()->bounds().height() - 8;
    const double underLogin = container->myViewLoginBtn()->center().x - 7;
    const double underReg = container->myViewRegBtn()->frame().x() - container->myViewLoginBtn()->frame().x() + underLogin;
    EXPECT_EQ(marker->frame(), gfx::Rect(underLogin, y, 15, 10));
    d.tap(*login->myUserNameTF());
    EXPECT_TRUE(d.keyboardVisible());
    toRegistration();
    EXPECT_FALSE(d.keyboardVisible());  // moving between the pages closes the fields
    // An x offset of one view width is the second page.
    EXPECT_EQ(container->myCententScroll()->contentOffset().x, container->view()->bounds().width());
    // The same height whether placed by the appearance or by the scrolling.
    EXPECT_EQ(marker->frame(), gfx::Rect(underReg, y, 15, 10));
    pickDefaultAvatar(4);
    EXPECT_EQ(d.topScreen(), container);
    // After the chooser pops, the marker is still under registration and isUpdateTrianglePosition
    // is left false; item 4 is stored and marked as chosen.
    EXPECT_EQ(marker->frame(), gfx::Rect(underReg, y, 15, 10));
    EXPECT_FALSE(container->isUpdateTrianglePosition());
    EXPECT_EQ(form->currentPortraitNum, 4);
    EXPECT_TRUE(form->is_choosed_protrait);
}

TEST_F(LoginContainerTest, TheFormChecksInOrder) {
    open();
    toRegistration();
    const struct {
        const char* account;
        const char* password;
        const char* nickname;
        bool avatar;
        const char* toast;
    } cases[] = {
        {"", "", "", false, "账号不能为空"},
        {"a@b.cn", "", "", false, "密码不能为空"},
        {"a@b.cn", "1234567", "", false, "昵称不能为空"},
        {"a@b.cn", "1234567", "\u3000\u00A0", false, "昵称不能为空"},
        {"bad", "1234567", "abcdefghijklmnopq", false, "昵称过长"},
        {"bad", "1234567", "a+b", false, "昵称非法"},
        {"a@b.c", "1234567", "小新", false, "邮箱格式输入不合法"},
        {"a@b.cn", "1234567", "小新", true, "密码长度小于8位"},
        {"a@b.cn", "12345678", "小新", false, "请选择头像"},
    };
    // Each row fills every field so only the first failing check toasts: empty account, password,
    // then nickname, with U+3000 and U+00A0 counted as empty; the invalid account "bad" is passed
    // over in favour of a 17-weight nickname or a plus, so both nickname checks come before the
    // email check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        fillForm(c.account, c.password, c.nickname);
        form->is_choosed_protrait = c.avatar;
        d.tap(*form->myRegisterCommitBtn());
        EXPECT_EQ(d.hudText(), c.toast);
        // 1.5 s lets each toast clear before the next row.
        d.advance(1.5);
    }
    // No row reaches the service.
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(LoginContainerTest, ARegistrationWithAnOwnPictureSignsInAndCloses) {
    service.reply("register", FakeReply::json(R"({"status":true,"result":{"uid":10077}})"));
    service.reply("finalize_register", FakeReply::json(R"({"status":true})"));
    service.reply("change_avatar", FakeReply::json(R"({"status":true})"));
    service.reply("login", FakeReply::json(loginReply(1)));
    open();
    toRegistration();
    fillForm("a@b.cn", "secret12", "小新");
    d.tap(*form->myChooseGenderBtn());
    d.tapSheetButton("女");
    d.advance(ui::ActionSheet::kDismissDuration);
    pickDefaultAvatar(2);
    pickOwnPicture();
    // An own picture after default avatar 2 sets currentPortraitNum to -1, which finalize_register
    // sends as "avatar".
    EXPECT_EQ(form->currentPortraitNum, -1);
    d.tap(*form->myRegisterCommitBtn());
    d.waitForRequests(4);
    d.settle();
    // The picture goes as its own change_avatar call between finalize_register and login.
    EXPECT_EQ(d.requestedActions(), (std::vector<std::string>{"register", "finalize_register", "change_avatar", "login"}));
    // The finalize body is pinned exactly: gender 2 from the 女 choice, class 1, os_type "1" and an
    // empty j_token.
    EXPECT_EQ(service.requests()[1].valueText,
              R"({"nickname":"小新","avatar":-1,"gender":2,"class":1,"os_type":"1","j_token":""})");
    ASSERT_EQ(service.requests()[2].parts.size(), 1u);
    // The single upload part starts with FF D8, the JPEG start-of-image marker.
    EXPECT_EQ(service.requests()[2].parts[0].bytes.substr(0, 2), "\xff\xd8");
    EXPECT_EQ(form->loginInfo, app().myPersonLoginInfo);
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles(), std::vector<std::string>{"首页"});
    EXPECT_EQ(reloadFlags(), std::vector<std::string>{"needReload"});
}

TEST_F(LoginContainerTest, ADefaultAvatarAfterAnOwnPictureSendsNoPicture) {
    service.reply("register", FakeReply::json(R"({"status":true,"result":{"uid":10077}})"));
    service.reply("finalize_register", FakeReply::json(R"({"status":true})"));
    service.reply("login", FakeReply::json(loginReply(1)));
    open();
    toRegistration();
    fillForm("a@b.cn", "secret12", "小新");
    pickOwnPicture();
    pickDefaultAvatar(7);
    // A default avatar chosen after an own picture drops the picture data, so no change_avatar is
    // sent and avatar carries 7; gender is 0 when never chosen.
    EXPECT_FALSE(form->selectImageData);
    d.tap(*form->myRegisterCommitBtn());
    d.waitForRequests(3);
    d.settle();
    EXPECT_EQ(d.requestedActions(), (std::vector<std::string>{"register", "finalize_register", "login"}));
    EXPECT_EQ(service.requests()[1].valueText,
              R"({"nickname":"小新","avatar":7,"gender":0,"class":1,"os_type":"1","j_token":""})");
}

TEST_F(LoginContainerTest, ATakenNicknameLocksTheAccountAndTheRetrySkipsTheFirstStep) {
    service.reply("register", FakeReply::json(R"({"status":true,"result":{"uid":10077}})"));
    service.queueReply("finalize_register",
                       FakeReply::json(R"({"status":false,"error":{"errno":7,"message":"此昵称已被使用啦"}})"));
    service.reply("finalize_register", FakeReply::json(R"({"status":true})"));
    service.reply("login", FakeReply::json(loginReply(1)));
    open();
    toRegistration();
    fillForm("a@b.cn", "secret12", "小新");
    pickDefaultAvatar(0);
    d.tap(*form->myRegisterCommitBtn());
    d.waitForRequests(2);
    d.settle();
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts()[0]->message(), "此昵称已被使用啦");
    // The refusal locks the first step: is_already_first_step is set and the account and password
    // fields are disabled and drawn light gray.
    EXPECT_TRUE(form->is_already_first_step);
    EXPECT_FALSE(form->myUsernameTF()->isEnabled());
    EXPECT_FALSE(form->myPasswordTF()->isEnabled());
    EXPECT_EQ(form->myUsernameTF()->textColor(), gfx::Color::lightGray());
    EXPECT_TRUE(d.huds().empty());  // the spinner went with the answer
    d.tapAlertButton("我知道啦~");
    d.advance(ui::AlertView::kDismissDuration);

    // The queued refusal answered the first finalize, so the retry meets the standing success
    // reply; it skips register and sends the new nickname.
    service.clearRequests();
    form->myNicknameTF()->setText("小新2");
    d.tap(*form->myRegisterCommitBtn());
    d.waitForRequests(2);
    d.settle();
    EXPECT_EQ(d.requestedActions(), (std::vector<std::string>{"finalize_register", "login"}));
    EXPECT_EQ(service.requests()[0].value()["nickname"], "小新2");
}

TEST_F(LoginContainerTest, ARefusedLoginAfterRegisteringKeepsTheContainerOpen) {
    service.reply("register", FakeReply::json(R"({"status":true,"result":{"uid":10077}})"));
    service.reply("finalize_register", FakeReply::json(R"({"status":true})"));
    service.reply("login", FakeReply::json(R"({"status":false,"error":{"errno":1,"message":"账号待审核"}})"));
    open();
    toRegistration();
    fillForm("a@b.cn", "secret12", "小新");
    pickDefaultAvatar(0);
    d.tap(*form->myRegisterCommitBtn());
    d.waitForRequests(3);
    d.settle();
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts()[0]->message(), "账号待审核");
    // A refused login after registering leaves no login info in the app or the form, posts no
    // reload, and keeps the container on the stack above home.
    EXPECT_TRUE(reloadFlags().empty());
    EXPECT_FALSE(app().myPersonLoginInfo);
    EXPECT_FALSE(form->loginInfo);
    EXPECT_TRUE(d.huds().empty());
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(d.stackTitles().size(), 2u);
}

// A login after registering that gets no reply, or one that is no JSON, is no refusal: no empty
// "信息" alert, the login page's network notice instead, and the container stays open.
TEST_F(LoginContainerTest, ALoginAfterRegisteringThatFailsOnTheWaySaysTheNetworkFailed) {
    FakeReply dropped;
    dropped.drop = true;
    const struct {
        const char* what;
        FakeReply reply;
    } cases[] = {{"no JSON", FakeReply::text("<html><body>502 Bad Gateway</body></html>", "text/html", 200)},
                 {"lost connection", dropped}};
    service.reply("register", FakeReply::json(R"({"status":true,"result":{"uid":10077}})"));
    service.reply("finalize_register", FakeReply::json(R"({"status":true})"));
    open();
    toRegistration();
    fillForm("a@b.cn", "secret12", "小新");
    pickDefaultAvatar(0);
    // Each pass sends register, finalize_register and login again from the start, and the notice
    // clears within 2 s.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.clearRequests();
        service.reply("login", c.reply);
        d.tap(*form->myRegisterCommitBtn());
        d.waitForRequests(3);
        d.settle();
        EXPECT_EQ(d.requestedActions(), (std::vector<std::string>{"register", "finalize_register", "login"}));
        EXPECT_TRUE(d.alerts().empty());
        EXPECT_EQ(d.hudText(), "加载失败，请检查网络！");
        EXPECT_TRUE(reloadFlags().empty());
        EXPECT_FALSE(app().myPersonLoginInfo);
        EXPECT_FALSE(form->loginInfo);
        d.advance(ui::ViewController::kPushDuration);
        EXPECT_EQ(d.stackTitles().size(), 2u);
        d.advance(2);
        EXPECT_TRUE(d.huds().empty());
    }
}

TEST_F(LoginContainerTest, AFinalizeLostInTransportEndsTheSpinner) {
    service.reply("register", FakeReply::json(R"({"status":true,"result":{"uid":10077}})"));
    FakeReply dropped;
    dropped.drop = true;
    service.reply("finalize_register", dropped);
    open();
    toRegistration();
    fillForm("a@b.cn", "secret12", "小新");
    pickDefaultAvatar(0);
    d.tap(*form->myRegisterCommitBtn());
    d.waitForRequests(2);
    d.settle();
    ASSERT_EQ(d.alerts().size(), 1u);
    // A finalize with no reply gets an alert reading "error", and the spinner is gone.
    EXPECT_EQ(d.alerts()[0]->message(), "error");
    EXPECT_TRUE(d.huds().empty());
}

TEST_F(LoginContainerTest, DismissingTheGenderSheetLeavesItUnstated) {
    open();
    toRegistration();
    d.tap(*form->myChooseGenderBtn());
    d.tapSheetButton("男");
    d.advance(ui::ActionSheet::kDismissDuration);
    EXPECT_EQ(form->currentGenderNum, 1);
    d.tap(*form->myChooseGenderBtn());
    ASSERT_EQ(d.sheets().size(), 1u);
    // The sheet opens in the container's view; tapping outside it sets the gender back to 0 and
    // the button to 不详, rather than keeping the earlier 1.
    EXPECT_EQ(d.sheets()[0]->shownInView(), container->view());
    d.sheets()[0]->tapOutside();
    d.advance(ui::ActionSheet::kDismissDuration);
    EXPECT_EQ(form->currentGenderNum, 0);
    EXPECT_EQ(form->myChooseGenderBtn()->currentTitle(), "不详");
}

}  // namespace

namespace {

// Only the key "aboutUsTVC" with a weak_ptr value is accepted; a string value or an unknown key
// gives false. The container keeps the page only weakly, so dropping the last shared_ptr leaves it
// expired.
TEST(LoginContainerInputs, TheMorePageThatOpensItIsKeptWeaklyByName) {
    ZPLoginRegisterVC container;
    auto more = std::make_shared<ui::ViewController>();
    EXPECT_TRUE(ui::setValueForKey(&container, "aboutUsTVC", std::weak_ptr<ui::ViewController>(more)));
    EXPECT_EQ(container.aboutUsTVC.lock(), more);
    more.reset();
    EXPECT_TRUE(container.aboutUsTVC.expired());
    EXPECT_FALSE(ui::setValueForKey(&container, "aboutUsTVC", std::string("x")));
    EXPECT_FALSE(ui::setValueForKey(&container, "somethingElse", 1));
}

}  // namespace
