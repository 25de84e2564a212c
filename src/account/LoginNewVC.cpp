/*
 * Runs the login page. loadView creates every control and binds each button to a member action
 * through a weak pointer. layoutForm places the controls from constraints_ and from whichever
 * provider buttons are visible, and viewWillAppear hides WeChat when it is not installed and
 * applies the small-screen constraints. A password login goes through
 * ZPPersonUtil::postLoginByApi, which returns either login info or a refusal text. Provider logins
 * arrive by notification or through the QQ delegate and end in providerLoggedIn. Both kinds of
 * login store the info in AppState::shared() and post "personCenterNotification" with fromFlag
 * "needReload".
 */
#include "account/LoginNewVC.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "account/AccountMessages.h"
#include "account/AccountRules.h"
#include "account/AccountViews.h"
#include "account/ForgetPassWordVC.h"
#include "account/ProviderLogin.h"
#include "account/RegisterNewVC.h"
#include "model/AppState.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"

namespace {

// The spinner of an attempt, and when the network notice may follow it.
constexpr double kLoginNewSpinnerSeconds = 1.5;

// The stored push token may be absent; it is passed to the login call as an optional.
std::optional<std::string> loginNewPushId() {
    return base::UserDefaults::standard().stringForKey("PushDeviceToken");
}

}  // namespace

LoginNewVC::LoginNewVC() = default;

// layoutForm reads each of these values. With a 100-point panel, for example, half is 50, so the
// 18-point phone icon sits at y (50 - 18) / 2 = 16 and the phone field at y 12 with height 50 - 24
// = 26.
LoginNewVC::Constraints LoginNewVC::smallScreenConstraints() {
    Constraints small;
    small.loginAndPassHeight = 100;
    small.phoneImageHeight = 18;
    small.passImageHeight = 15;
    small.phTextFieldHeight = 12;
    small.psTextFieldHeight = 9;
    return small;
}

LoginNewVC::~LoginNewVC() = default;

// This needs the page to be owned by a shared_ptr; otherwise shared_from_this throws
// std::bad_weak_ptr.
std::shared_ptr<LoginNewVC> LoginNewVC::self() { return std::static_pointer_cast<LoginNewVC>(shared_from_this()); }

void LoginNewVC::loadView() {
    auto root = std::make_shared<ui::View>(ui::Device::screenBounds());
    root->setBackgroundColor(gfx::Color::white());
    auto weak = std::weak_ptr<LoginNewVC>(self());
    // act turns a member-function pointer into a button callback that holds only a weak pointer.
    // Buttons therefore never keep the page alive, and a tap after the page is destroyed does
    // nothing.
    auto act = [weak](void (LoginNewVC::*action)()) {
        return [weak, action] {
            if (auto page = weak.lock()) ((*page).*action)();
        };
    };
    closeLoginBtn_ = AccountViews::pictureButton("login_close", act(&LoginNewVC::closeLoginAction));
    logo_ = std::make_shared<ui::ImageView>(gfx::Image::named("login_logo"));
    logo_->setContentMode(ui::ContentMode::ScaleAspectFit);
    backTextView_ = std::make_shared<ui::View>();
    backTextView_->setBackgroundColor(gfx::Color::white());
    phoneImage_ = std::make_shared<ui::ImageView>(gfx::Image::named("login_phone"));
    passImage_ = std::make_shared<ui::ImageView>(gfx::Image::named("login_password"));
    for (const auto& icon : {phoneImage_, passImage_}) icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    phoneNumTextField_ = AccountViews::field("请输入手机号码", false);
    passWordTextField_ = AccountViews::field("请输入密码", true);
    separator_ = AccountViews::rule({});
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{phoneImage_, phoneNumTextField_, separator_,
                                                                          passImage_, passWordTextField_}) {
        backTextView_->addSubview(v);
    }
    loginBtn_ = AccountViews::coralButton("登录", 0, act(&LoginNewVC::loginAction));
    registerBtn_ = AccountViews::textButton("注册账号", 14, act(&LoginNewVC::registerAction));
    forgetBtn_ = AccountViews::textButton("忘记密码？", 14, act(&LoginNewVC::forgetPassWordAction));
    otherLoginLabel_ = AccountViews::caption("—— 其他方式登录 ——", 13);
    weChatBtn_ = AccountViews::pictureButton("login_wechat", act(&LoginNewVC::wechatAction));
    sinaBtn_ = AccountViews::pictureButton("login_weibo", act(&LoginNewVC::sinaAction));
    qqBtn_ = AccountViews::pictureButton("login_qq", act(&LoginNewVC::qqAction));
    userAgreeBtn_ = AccountViews::textButton("登录即表示同意《用户协议》", 12, act(&LoginNewVC::userAgreeAction));
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             closeLoginBtn_, logo_, backTextView_, loginBtn_, registerBtn_, forgetBtn_, otherLoginLabel_, weChatBtn_,
             sinaBtn_, qqBtn_, userAgreeBtn_}) {
        root->addSubview(v);
    }
    setView(root);
    // The frames are set right away from the default constraints, before any layout pass runs.
    layoutForm();
}

void LoginNewVC::layoutForm() {
    // Before the view is loaded the controls do not exist yet, so a call from a lifecycle method
    // would otherwise dereference null pointers.
    if (!isViewLoaded()) return;
    const double width = view()->bounds().width(), height = view()->bounds().height();
    // Worked example with width 320: formWidth is 260, the panel is 110 with half 55, and the
    // phone icon is 22 points at y 16.5. The phone field starts at y 16 with height 23, the
    // separator is centred on y 55, and the password field starts at y 71.
    const double side = 30, formWidth = width - 2 * side;
    closeLoginBtn_->setFrame({8, 24, 44, 44});
    logo_->setFrame({(width - 96) / 2, 76, 96, 96});
    const double formTop = 200, panel = constraints_.loginAndPassHeight, half = panel / 2;
    backTextView_->setFrame({side, formTop, formWidth, panel});
    phoneImage_->setFrame({16, (half - constraints_.phoneImageHeight) / 2, constraints_.phoneImageHeight,
                           constraints_.phoneImageHeight});
    phoneNumTextField_->setFrame({50, constraints_.phTextFieldHeight, formWidth - 66, half - 2 * constraints_.phTextFieldHeight});
    separator_->setFrame({12, half - 0.25, formWidth - 24, 0.5});
    passImage_->setFrame({16, half + (half - constraints_.passImageHeight) / 2, constraints_.passImageHeight,
                          constraints_.passImageHeight});
    passWordTextField_->setFrame(
        {50, half + constraints_.psTextFieldHeight, formWidth - 66, half - 2 * constraints_.psTextFieldHeight});
    // With the default panel buttonTop is 200 + 110 + 28 = 338, so the login button spans 338 to
    // 388 and the register and forget buttons start at 400.
    const double buttonTop = formTop + panel + 28;
    loginBtn_->setFrame({side, buttonTop, formWidth, 50});
    registerBtn_->setFrame({side, buttonTop + 62, 90, 30});
    forgetBtn_->setFrame({width - side - 90, buttonTop + 62, 90, 30});
    // On a 568-point-high view height - 170 is 398, so the row is pushed down to 458, below the
    // buttons. On a 667-point view it sits at 497.
    const double othersTop = std::max(buttonTop + 120, height - 170);
    otherLoginLabel_->setFrame({side, othersTop, formWidth, 20});
    // The providers shown share the row evenly: with WeChat hidden, Weibo and QQ close up
    // around the middle instead of keeping an empty slot on the left.
    std::vector<ui::Button*> shown;
    for (ui::Button* b : {weChatBtn_.get(), sinaBtn_.get(), qqBtn_.get()}) {
        if (!b->isHidden()) shown.push_back(b);
    }
    const double icon = 48, count = static_cast<double>(shown.size());
    // The row is shared evenly among the icons that are shown. With width 320 and three icons the
    // gap is (320 - 144) / 4 = 44, putting the icons at x 44, 136 and 228. With two icons the gap
    // is (320 - 96) / 3 ≈ 74.7. With no icons the loop never runs.
    const double gap = (width - count * icon) / (count + 1);
    for (size_t i = 0; i < shown.size(); ++i) {
        const double index = static_cast<double>(i);
        shown[i]->setFrame({gap + index * (gap + icon), othersTop + 34, icon, icon});
    }
    userAgreeBtn_->setFrame({side, height - 40, formWidth, 24});
}

void LoginNewVC::viewDidLoad() {
    backTextView_->layer()->setBorderWidth(0.5);
    backTextView_->layer()->setBorderColor(AccountMessages::coral());
    backTextView_->layer()->setCornerRadius(10);
    // Clipping keeps the fields and the separator inside the panel's rounded corners.
    backTextView_->setClipsToBounds(true);
    // A radius of 25 is half of the login button's 50-point height, which gives the button round
    // ends.
    loginBtn_->layer()->setCornerRadius(25);
    auto weak = std::weak_ptr<LoginNewVC>(self());
    auto& center = base::NotificationCenter::defaultCenter();
    // The tokens are kept as members for the page's lifetime. Each handler holds a weak pointer,
    // so a page that is already gone ignores the notification.
    sinaObserver_ = center.addObserver(ProviderLogin::kSinaLoginNotification, [weak](const base::Notification& n) {
        if (auto page = weak.lock()) page->continueWeiboLogin(n);
    });
    weiXinObserver_ = center.addObserver(ProviderLogin::kWeiXinLoginNotification, [weak](const base::Notification& n) {
        if (auto page = weak.lock()) page->continueWeiXinLogin(n);
    });
    // Only the phone field gets this delegate; shouldChangeCharactersInRange also checks that the
    // field is the phone field.
    phoneNumTextField_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self()));
}

void LoginNewVC::applySmallScreenConstraints() {
    if (!AccountRules::isSmallScreen()) return;
    // Once replaced, the constraints stay small. Later calls, including the one in viewDidAppear,
    // assign the same values again.
    constraints_ = smallScreenConstraints();
    layoutForm();
}

void LoginNewVC::viewWillAppear(bool) {
    weChatBtn_->setHidden(!ProviderLogin::isWeChatInstalled());
    // The layout runs here with the WeChat button's visibility freshly set, so the provider row
    // closes up before the page appears.
    layoutForm();
    applySmallScreenConstraints();
    if (auto nav = navigationController()) {
        // The navigation bar is hidden only while this page shows; viewWillDisappear restores it
        // and its translucency.
        nav->setNavigationBarHidden(true);
        nav->navigationBar()->setTranslucent(false);
    }
}

void LoginNewVC::viewDidAppear(bool) { applySmallScreenConstraints(); }

void LoginNewVC::viewWillDisappear(bool) {
    // Both fields resign so the keyboard goes away before the page leaves.
    phoneNumTextField_->resignFirstResponder();
    passWordTextField_->resignFirstResponder();
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false);
        nav->navigationBar()->setTranslucent(true);
    }
}

void LoginNewVC::viewDidLayoutSubviews() { layoutForm(); }

void LoginNewVC::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    phoneNumTextField_->resignFirstResponder();
    passWordTextField_->resignFirstResponder();
}

bool LoginNewVC::shouldChangeCharactersInRange(ui::TextField& textField, gfx::TextRange, const std::string& replacement) {
    // A lone blank never goes in; pasted texts with blanks do.
    return !(&textField == phoneNumTextField_.get() && replacement == " ");
}

void LoginNewVC::showToast(const std::string& text) { AccountMessages::showToast(*this, text); }

// The navigation bar and tab bar are restored before the pop, and the pop happens only if this
// page is on the stack.
void LoginNewVC::exitCurrentVC() {
    auto nav = navigationController();
    if (nav) nav->setNavigationBarHidden(false);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
    if (nav) nav->popViewControllerIfOnStack(this, true);
}

// Only logs; the user sees the refusal shown by the caller.
void LoginNewVC::netReturnError() { base::Log::line("网络返回错误!!"); }

void LoginNewVC::closeLoginAction() {
    // Only pops the page. viewWillDisappear brings the navigation bar back; the tab bar is not
    // touched here, unlike in exitCurrentVC.
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void LoginNewVC::loginAction() {
    phoneNumTextField_->resignFirstResponder();
    const std::string phone = phoneNumTextField_->text();
    const std::string password = passWordTextField_->text();
    // Nothing is trimmed: a field of blanks is not empty.
    if (phone.empty()) {
        showToast("用户名不能为空");
        return;
    }
    if (password.empty()) {
        showToast("密码不能为空");
        return;
    }
    // The spinner runs for a fixed 1.5 seconds and is not stopped when the result arrives.
    AccountMessages::showSpinner(view().get(), kLoginNewSpinnerSeconds);
    // The pending callbacks keep the page until they have run (a login that succeeds after
    // the page was closed is still handed to the app).
    auto page = self();
    // The tap time is recorded so that the network notice can wait until the spinner has ended.
    const double tappedAt = base::Clock::shared().now();
    ZPPersonUtil::postLoginByApi(
        "login", {phone, password}, loginNewPushId(), [page](const ZPPersonUtil::LoginResult& result) { page->loginResult(result); },
        [page, tappedAt](const base::Error&) { page->showNetworkNotice(tappedAt); });
}

void LoginNewVC::showNetworkNotice(double tappedAt) {
    // Only a lost connection is a network problem; it shows where the spinner ends at the
    // earliest.
    const double wait = std::max(0.0, tappedAt + kLoginNewSpinnerSeconds - base::Clock::shared().now());
    base::RunLoop::main().after(wait, [page = self()] {
        AccountMessages::showText(page->view().get(), AccountMessages::kNetworkMessage, AccountMessages::kToastSeconds);
    });
}

void LoginNewVC::loginResult(const ZPPersonUtil::LoginResult& result) {
    if (auto info = std::get_if<std::shared_ptr<ZPPersonLoginInfo>>(&result)) {
        // The info is kept both on the page and in the shared app state; myApp_ points at that
        // shared state.
        myLoginInfo_ = *info;
        myApp_ = &AppState::shared();
        myApp_->myPersonLoginInfo = *info;
        // The page leaves before the notification is posted, so listeners reload with the new info
        // already set in AppState.
        exitCurrentVC();
        base::NotificationCenter::defaultCenter().post("personCenterNotification", this,
                                                       nlohmann::json{{"fromFlag", "needReload"}});
        return;
    }
    // The refusal text is shown to the user and the error is also logged.
    AccountMessages::showRefusal(std::get<std::string>(result));
    netReturnError();
}

void LoginNewVC::forgetPassWordAction() {
    // The next screen comes from its interface file. If none is found, or the page has no
    // navigation controller, the tap does nothing.
    auto next = ui::ScreenRegistry::shared().lastTopLevelObject<ForgetPassWordVC>(ForgetPassWordVC::kInterfaceFile);
    auto nav = navigationController();
    if (!next || !nav) return;
    setHidesBottomBarWhenPushed(true);
    nav->pushViewController(next, true);
}

void LoginNewVC::registerAction() {
    auto next = ui::ScreenRegistry::shared().lastTopLevelObject<RegisterNewVC>(RegisterNewVC::kInterfaceFile);
    auto nav = navigationController();
    if (!next || !nav) return;
    setHidesBottomBarWhenPushed(true);
    nav->pushViewController(next, true);
}

void LoginNewVC::userAgreeAction() {
    // Nothing is pushed if "Main" cannot make the agreement screen.
    auto agreement = ui::ScreenRegistry::shared().make("Main", "ProtocolViewController");
    if (auto nav = navigationController(); nav && agreement) nav->pushViewController(agreement, true);
}

// ---- WeChat, Weibo, QQ

void LoginNewVC::wechatAction() { ProviderLogin::sendWeChatAuthorization(); }

void LoginNewVC::sinaAction() { ProviderLogin::sendWeiboAuthorization(); }

// The auth object is kept because tencentDidLogin reads the openId from it; the delegate is passed
// only as a weak pointer.
void LoginNewVC::qqAction() { tencentOAuth_ = ProviderLogin::authorizeQQ(std::weak_ptr<ext::QQAuthDelegate>(self())); }

void LoginNewVC::continueWeiXinLogin(const base::Notification& notification) {
    // Notifications that ProviderLogin does not attribute to the application delegate are ignored.
    if (!ProviderLogin::isFromApplicationDelegate(notification)) return;
    const auto& info = notification.userInfo();
    auto code = info.find("CODE");
    // A missing or non-string CODE ends the attempt silently.
    if (code == info.end() || !code->is_string()) return;
    // The code is first exchanged for an openid, and only then does the provider login start.
    ProviderLogin::exchangeWeChatCode(code->get<std::string>(), [page = self()](const std::string& openid) {
        page->weiXinLoginProvider(openid);
    });
}

void LoginNewVC::weiXinLoginProvider(const std::string& openid) {
    ProviderLogin::loginProvider(LoginProvider::WeChat, openid,
                                 [page = self()](std::shared_ptr<ZPPersonLoginInfo> info) { page->providerLoggedIn(info); });
}

void LoginNewVC::continueWeiboLogin(const base::Notification& notification) {
    if (!ProviderLogin::isFromApplicationDelegate(notification)) return;
    const auto& info = notification.userInfo();
    auto userId = info.find("USERID");
    if (userId == info.end() || !(userId->is_string() || userId->is_number())) return;
    // A numeric user id is serialised with dump, so 12345 becomes "12345".
    const std::string token = userId->is_string() ? userId->get<std::string>() : userId->dump();
    ProviderLogin::loginProvider(LoginProvider::Weibo, token,
                                 [page = self()](std::shared_ptr<ZPPersonLoginInfo> info) { page->providerLoggedIn(info); });
}

void LoginNewVC::tencentDidLogin() {
    // Without an auth object from qqAction there is no openId to log in with, so the callback is
    // ignored.
    if (!tencentOAuth_) return;
    base::Log::line("openID (received)");
    ProviderLogin::loginProvider(LoginProvider::QQ, tencentOAuth_->openId(),
                                 [page = self()](std::shared_ptr<ZPPersonLoginInfo> info) { page->providerLoggedIn(info); });
}

void LoginNewVC::providerLoggedIn(const std::shared_ptr<ZPPersonLoginInfo>& info) {
    auto& app = AppState::shared();
    // A finished registration sets glUserLogined and closes the page. An unfinished one leaves the
    // page open and marks the nickname instead. Either way the info is stored and the notification
    // is posted.
    if (info->finished_register != 0) {
        myApp_ = &app;
        app.glUserLogined = true;
        exitCurrentVC();
    } else {
        // The own user centre opens the profile editor when it reloads an unfinished profile.
        info->nickname = ProviderLogin::kIncompleteNickname;
    }
    app.myPersonLoginInfo = info;
    base::NotificationCenter::defaultCenter().post("personCenterNotification", this,
                                                   nlohmann::json{{"fromFlag", "needReload"}});
}
