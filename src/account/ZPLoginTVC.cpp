/*
 * Runs the account login page: a two-row table holding the account and password fields, above a
 * footer with the login button, the agreement link and three provider buttons. A password login
 * goes through ZPPersonUtil::postLoginByApi and ends in loginResult. A provider login starts
 * outside the page and returns either as a notification observed in viewDidLoad or as the QQ
 * delegate callback, and ends in providerLoggedIn. A successful login stores the record in
 * AppState and asks the container registered there to leave. An incomplete provider profile pushes
 * the profile editor instead. viewDidLoad must run before the cells and viewWillAppear, because it
 * creates the fields and buttons they use.
 */
#include "account/ZPLoginTVC.h"

#include <nlohmann/json.hpp>

#include "account/AccountMessages.h"
#include "account/AccountViews.h"
#include "account/ProviderLogin.h"
#include "account/ZPLoginRegisterVC.h"
#include "model/AppState.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// The spinner's lifetime, and also the earliest time a network notice may appear after the tap.
constexpr double kLoginTVCSpinnerSeconds = 1.5;

}  // namespace

ZPLoginTVC::ZPLoginTVC() : ui::TableViewController(ui::TableViewStyle::Plain) {}

ZPLoginTVC::~ZPLoginTVC() = default;

std::shared_ptr<ZPLoginTVC> ZPLoginTVC::self() { return std::static_pointer_cast<ZPLoginTVC>(shared_from_this()); }

void ZPLoginTVC::viewDidLoad() {
    auto weak = std::weak_ptr<ZPLoginTVC>(self());
    auto& center = base::NotificationCenter::defaultCenter();
    // The handlers capture a weak pointer, so a notification arriving after the page is gone is
    // ignored.
    sinaObserver_ = center.addObserver(ProviderLogin::kSinaLoginNotification, [weak](const base::Notification& n) {
        if (auto page = weak.lock()) page->continueWeiboLogin(n);
    });
    weiXinObserver_ = center.addObserver(ProviderLogin::kWeiXinLoginNotification, [weak](const base::Notification& n) {
        if (auto page = weak.lock()) page->continueWeiXinLogin(n);
    });
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto page = weak.lock()) page->closeAllTextFeild();
    });
    tap->numberOfTouchesRequired = 1;
    // Touches still reach the fields and buttons under the tap, so it only closes keyboards.
    tap->setCancelsTouchesInView(false);
    tap->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self()));
    view()->addGestureRecognizer(tap);
    tableView()->setBounces(false);
    tableView()->setBackgroundColor(gfx::Color::fromRGB255(245, 245, 245));
    myUserNameTF_ = AccountViews::field("请输入账号", false);
    myPasswordTF_ = AccountViews::field("请输入密码", true);
    // The tags steer myTextEndEdit: tag 1 moves to the password field, anything else submits.
    myUserNameTF_->setTag(1);
    myPasswordTF_->setTag(2);
    for (const auto& field : {myUserNameTF_, myPasswordTF_}) {
        field->addTarget(ui::ControlEventEditingDidEndOnExit, [weak](ui::Control& sender) {
            if (auto page = weak.lock()) page->myTextEndEdit(static_cast<ui::TextField&>(sender));
        });
    }
    myApp_ = &AppState::shared();
    // The footer has to exist first, because the next two lines style the button it creates.
    buildFooter();
    myLoginBtn_->layer()->setCornerRadius(5);
    myLoginBtn_->setBackgroundColor(gfx::Color::pattern(gfx::Image::named("NavigationBar-Backgroud")));
}

void ZPLoginTVC::buildFooter() {
    // The width is read once, in viewDidLoad; later size changes do not move the footer views.
    const double width = tableView()->bounds().width();
    auto weak = std::weak_ptr<ZPLoginTVC>(self());
    auto act = [weak](void (ZPLoginTVC::*action)()) {
        return [weak, action] {
            if (auto page = weak.lock()) ((*page).*action)();
        };
    };
    auto footer = std::make_shared<ui::View>(gfx::Rect(0, 0, width, 300));
    myLoginBtn_ = AccountViews::coralButton("登录", 5, act(&ZPLoginTVC::clickLoginBtn));
    myLoginBtn_->setFrame({20, 24, width - 40, 44});
    protocolBtn_ = AccountViews::textButton("登录即表示同意《用户协议》", 12, act(&ZPLoginTVC::protocolBtn));
    protocolBtn_->setFrame({20, 76, width - 40, 24});
    auto others = AccountViews::caption("—— 其他方式登录 ——", 13);
    others->setFrame({20, 150, width - 40, 20});
    wechatBtn_ = AccountViews::pictureButton("login_wechat", act(&ZPLoginTVC::handleWeiXinLogin));
    sinaBtn_ = AccountViews::pictureButton("login_weibo", act(&ZPLoginTVC::handleSinaLogin));
    qqBtn_ = AccountViews::pictureButton("login_qq", act(&ZPLoginTVC::handleQQLogin));
    // Three 48-point icons with four equal gaps: width 320 gives a gap of (320 − 144) / 4 = 44 and
    // x positions 44, 136 and 228.
    const double icon = 48, gap = (width - 3 * icon) / 4;
    wechatBtn_->setFrame({gap, 184, icon, icon});
    sinaBtn_->setFrame({2 * gap + icon, 184, icon, icon});
    qqBtn_->setFrame({3 * gap + 2 * icon, 184, icon, icon});
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{myLoginBtn_, protocolBtn_, others, wechatBtn_,
                                                                          sinaBtn_, qqBtn_}) {
        footer->addSubview(v);
    }
    tableView()->setTableFooterView(footer);
}

void ZPLoginTVC::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // This is checked on every appearance, so the button shows up once the app is installed.
    wechatBtn_->setHidden(!ProviderLogin::isWeChatInstalled());
}

std::shared_ptr<ui::TableViewCell> ZPLoginTVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    // Only rows 0 and 1 get a cell; a negative row cast to size_t becomes huge and returns null
    // too.
    if (row > 1) return nullptr;
    // Each cell is built once and cached, so each field is added to one cell only and keeps its
    // text across reloads.
    if (!cells_[row]) {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        const auto& field = row == 0 ? myUserNameTF_ : myPasswordTF_;
        field->setFrame({20, 5, tableView.bounds().width() - 40, 40});
        cell->contentView()->addSubview(field);
        cells_[row] = cell;
    }
    return cells_[row];
}

void ZPLoginTVC::closeAllTextFeild() {
    if (myUserNameTF_) myUserNameTF_->resignFirstResponder();
    if (myPasswordTF_) myPasswordTF_->resignFirstResponder();
}

void ZPLoginTVC::myTextEndEdit(ui::TextField& field) {
    if (field.tag() == 1) {
        myPasswordTF_->becomeFirstResponder();
        return;
    }
    field.resignFirstResponder();
    // Return in the password field submits only if a password was typed; the account is checked in
    // clickLoginBtn.
    if (!myPasswordTF_->text().empty()) clickLoginBtn();
}

void ZPLoginTVC::showToast(const std::string& text) { AccountMessages::showToast(*this, text); }

void ZPLoginTVC::netReturnError() { base::Log::line("网络返回错误!!"); }

void ZPLoginTVC::clickLoginBtn() {
    myPasswordTF_->resignFirstResponder();
    const std::string account = myUserNameTF_->text();
    const std::string password = myPasswordTF_->text();
    // The account is checked first, so with both fields empty only the account message shows.
    if (account.empty()) {
        showToast("用户名不能为空");
        return;
    }
    if (password.empty()) {
        showToast("密码不能为空");
        return;
    }
    // No code hides the spinner; it ends after its 1.5 s.
    AccountMessages::showSpinner(view().get(), kLoginTVCSpinnerSeconds);
    auto page = self();
    // Example: a failure 0.4 s after the tap waits 1.1 s more; a failure after 2 s waits 0 and
    // shows the notice at once.
    const double tappedAt = base::Clock::shared().now();
    ZPPersonUtil::postLoginByApi(
        "login", {account, password}, base::UserDefaults::standard().stringForKey("PushDeviceToken"),
        [page](const ZPPersonUtil::LoginResult& result) { page->loginResult(result); },
        [page, tappedAt](const base::Error&) {
            // Only a lost connection is reported as one, where the spinner ends at the earliest.
            const double wait = std::max(0.0, tappedAt + kLoginTVCSpinnerSeconds - base::Clock::shared().now());
            base::RunLoop::main().after(wait, [page] {
                AccountMessages::showText(page->view().get(), kNetworkNotice, AccountMessages::kToastSeconds);
            });
        });
}

void ZPLoginTVC::loginResult(const ZPPersonUtil::LoginResult& result) {
    // A record means success; any other result is read as refusal text and shown.
    if (auto info = std::get_if<std::shared_ptr<ZPPersonLoginInfo>>(&result)) {
        myLoginInfo_ = *info;
        AppState::shared().myPersonLoginInfo = *info;
        // The container leaves before the notification is posted.
        exitCurrentVC();
        base::NotificationCenter::defaultCenter().post("personCenterNotification", this,
                                                       nlohmann::json{{"fromFlag", "needReload"}});
        return;
    }
    AccountMessages::showRefusal(std::get<std::string>(result));
    netReturnError();
}

void ZPLoginTVC::exitCurrentVC() {
    // If the container is gone or has another type, nothing happens and the page stays.
    if (auto container = std::dynamic_pointer_cast<ZPLoginRegisterVC>(AppState::shared().myLoginRegisterVC.lock())) {
        container->backToBefore();
    }
}

void ZPLoginTVC::protocolBtn() {
    auto agreement = ui::ScreenRegistry::shared().make("Main", "ProtocolViewController");
    if (auto nav = navigationController(); nav && agreement) nav->pushViewController(agreement, true);
}

void ZPLoginTVC::goToEditPersonInfo() {
    // The editor comes from "Main" when the page has no storyboard name.
    const std::string storyboard = storyboardName().empty() ? "Main" : storyboardName();
    auto editor = ui::ScreenRegistry::shared().make(storyboard, "zPEditPersonInfoTVC");
    auto nav = navigationController();
    // Without an editor or a navigation controller nothing is pushed, although the record is
    // already stored.
    if (!editor || !nav) return;
    editor->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(editor, true);
}

// ---- WeChat, Weibo, QQ

void ZPLoginTVC::handleWeiXinLogin() {
    base::Log::line("点击微信登陆按钮");
    ProviderLogin::sendWeChatAuthorization();
}

void ZPLoginTVC::handleSinaLogin() { ProviderLogin::sendWeiboAuthorization(); }

// The returned object is kept for tencentDidLogin, which reads its openId and does nothing while
// it is null.
void ZPLoginTVC::handleQQLogin() { tencentOAuth_ = ProviderLogin::authorizeQQ(std::weak_ptr<ext::QQAuthDelegate>(self())); }

void ZPLoginTVC::continueWeiXinLogin(const base::Notification& notification) {
    // Notifications from any other sender are ignored.
    if (!ProviderLogin::isFromApplicationDelegate(notification)) return;
    const auto& info = notification.userInfo();
    auto code = info.find("CODE");
    // A missing or non-string code is dropped without any message.
    if (code == info.end() || !code->is_string()) return;
    ProviderLogin::exchangeWeChatCode(code->get<std::string>(),
                                      [page = self()](const std::string& openid) { page->weiXinLoginProvider(openid); });
}

void ZPLoginTVC::weiXinLoginProvider(const std::string& openid) {
    ProviderLogin::loginProvider(LoginProvider::WeChat, openid,
                                 [page = self()](std::shared_ptr<ZPPersonLoginInfo> info) { page->providerLoggedIn(info); });
}

void ZPLoginTVC::continueWeiboLogin(const base::Notification& notification) {
    if (!ProviderLogin::isFromApplicationDelegate(notification)) return;
    const auto& info = notification.userInfo();
    auto userId = info.find("USERID");
    if (userId == info.end() || !(userId->is_string() || userId->is_number())) return;
    // A numeric id is turned into text, so 123 becomes "123".
    const std::string token = userId->is_string() ? userId->get<std::string>() : userId->dump();
    ProviderLogin::loginProvider(LoginProvider::Weibo, token,
                                 [page = self()](std::shared_ptr<ZPPersonLoginInfo> info) { page->providerLoggedIn(info); });
}

void ZPLoginTVC::tencentDidLogin() {
    if (!tencentOAuth_) return;
    base::Log::line("openID (received)");
    ProviderLogin::loginProvider(LoginProvider::QQ, tencentOAuth_->openId(),
                                 [page = self()](std::shared_ptr<ZPPersonLoginInfo> info) { page->providerLoggedIn(info); });
}

void ZPLoginTVC::tencentDidNotLogin(bool) { base::Log::line("登录失败"); }

void ZPLoginTVC::providerLoggedIn(const std::shared_ptr<ZPPersonLoginInfo>& info) {
    auto& app = AppState::shared();
    // Only this path sets glUserLogined; the password path in loginResult does not.
    if (info->finished_register != 0) {
        app.glUserLogined = true;
        app.myPersonLoginInfo = info;
        exitCurrentVC();
    } else {
        // The nickname is replaced with a placeholder before the record reaches the editor.
        info->nickname = ProviderLogin::kIncompleteNickname;
        // The editor takes the record from the app when its view loads, which pushing does.
        app.myPersonLoginInfo = info;
        goToEditPersonInfo();
    }
    // The reload notice is posted in both branches, including when the editor is pushed.
    base::NotificationCenter::defaultCenter().post("personCenterNotification", this,
                                                   nlohmann::json{{"fromFlag", "needReload"}});
}
