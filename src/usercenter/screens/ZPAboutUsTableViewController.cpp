/*
 * Runs the "more" page. Its header holds the portrait, name, gender icon and edit button; the rows
 * come from two fixed lists; its footer holds the logout button. On each appearance it requests
 * the user's data, reads the login info from AppState and redraws through initData. A signed-out
 * user never sees the first row, so row taps add that offset back to map onto the six actions.
 * Logout goes through a confirmation alert and then the API, whose answer drives logoutAnswered.
 */
#include "usercenter/screens/ZPAboutUsTableViewController.h"

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "kit/TimedTextHUD.h"
#include "model/AppState.h"
#include "model/ServiceAddress.h"
#include "model/ZPPersonLoginInfo.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Strings.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebImage.h"
#include "service/ZPPersonUtil.h"
#include "usercenter/screens/ZPEditPersonInfoTVC.h"

namespace {

// The title and image lists line up by index. Entry 0 appears only while the user is signed in.
const std::vector<std::string> kMoreTitles = {"我的作品", "五星好评", "推送设置", "联系我们", "关于《Zingbo》", "用户协议"};
const std::vector<std::string> kMoreImages = {"more_myWorks", "more_myStore", "more_push",
                                              "more_contactUs", "more_aboutUs", "more_protocol"};

}  // namespace

ZPAboutUsTableViewController::ZPAboutUsTableViewController() { setTitle("更多"); }

ZPAboutUsTableViewController::~ZPAboutUsTableViewController() = default;

// shared_from_this throws std::bad_weak_ptr unless the page is owned by a shared_ptr, which the
// registry's make_shared factories provide.
std::shared_ptr<ZPAboutUsTableViewController> ZPAboutUsTableViewController::self() {
    return std::static_pointer_cast<ZPAboutUsTableViewController>(shared_from_this());
}

void ZPAboutUsTableViewController::viewDidLoad() {
    tableView()->setBounces(false);
    // Registering the plain cell class lets the index-path dequeue in cellForRowAtIndexPath always
    // return a cell.
    tableView()->registerClass<ui::TableViewCell>("moreCell");
    initUI();
}

void ZPAboutUsTableViewController::initUI() {
    const double width = view()->bounds().width();
    // The handlers capture a weak pointer, so the header controls do not keep the page alive.
    auto weak = std::weak_ptr<ZPAboutUsTableViewController>(self());
    auto header = std::make_shared<ui::View>(gfx::Rect(0, 0, width, 100));
    header->setBackgroundColor(gfx::Color::white());
    myPortraitIV = std::make_shared<ui::ImageView>(gfx::Rect(15, 15, 70, 70));
    myPortraitIV->layer()->setCornerRadius(10);
    myPortraitIV->setClipsToBounds(true);
    myPortraitIV->setUserInteractionEnabled(true);
    // Tapping the portrait and tapping the edit button both go through clickJumpToLogin, which
    // picks the editor or the login screen by sign-in state.
    myPortraitIV->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->clickJumpToLogin();
    }));
    header->addSubview(myPortraitIV);
    // The width − 190 keeps the name clear of the edit button. With W = 320 the name spans 100–230
    // and the button spans 240–305.
    myPersonNameLab = std::make_shared<ui::Label>(gfx::Rect(100, 25, width - 190, 22));
    myPersonNameLab->setFont(gfx::Font::system(17));
    myPersonNameLab->setText("点击这里登录");
    header->addSubview(myPersonNameLab);
    myPersonGenderIV = std::make_shared<ui::ImageView>(gfx::Rect(100, 55, 15, 15));
    header->addSubview(myPersonGenderIV);
    myEditInfoBtn = std::make_shared<ui::Button>(gfx::Rect(width - 80, 35, 65, 28));
    myEditInfoBtn->setTitle("编辑资料", ui::ControlStateNormal);
    myEditInfoBtn->setTitleColor(colorWithHex(0x595757), ui::ControlStateNormal);
    myEditInfoBtn->layer()->setCornerRadius(5);
    myEditInfoBtn->setClipsToBounds(true);
    myEditInfoBtn->layer()->setBorderColor(gfx::Color::gray());
    myEditInfoBtn->layer()->setBorderWidth(0.5);
    myEditInfoBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickJumpToLogin();
    }, "clickEditInfoBtn:");
    header->addSubview(myEditInfoBtn);
    tableView()->setTableHeaderView(header);

    myLogoutView = std::make_shared<ui::View>(gfx::Rect(0, 0, width, 80));
    // The logout button is inset 20 pt on every side of the 80 pt footer.
    logoutButton = std::make_shared<ui::Button>(gfx::Rect(20, 20, width - 40, 40));
    logoutButton->setTitle("注销登录", ui::ControlStateNormal);
    logoutButton->setBackgroundColor(colorWithHex(0xF57B6E));
    logoutButton->layer()->setCornerRadius(5);
    logoutButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickLogout();
    }, "clickLogout:");
    myLogoutView->addSubview(logoutButton);
    tableView()->setTableFooterView(myLogoutView);
    tableView()->setBackgroundColor(colorWithHex(0xEFEFF4));
}

void ZPAboutUsTableViewController::setTabBarHidden(bool hidden) {
    // The tab controller stored in AppState is preferred; if it is gone, the page's own tab
    // controller is used.
    auto tabs = AppState::shared().myTabController.lock();
    if (!tabs) tabs = tabBarController();
    if (tabs) tabs->tabBar()->setHidden(hidden);
}

void ZPAboutUsTableViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    setTabBarHidden(false);
    base::UserDefaults::standard().setBool("backFromCamera", false);
    // The reply arrives asynchronously. It updates the current ZpUser, or a new one, and saves it;
    // a failure is ignored. initData below reads AppState's login info rather than this reply, so
    // the header does not wait for it.
    ZPPersonUtil::getUserInfoTask(
        [](ZPPersonUtil::UserInfo info) {
            auto user = ZpUser::currentZpUser();
            if (!user) user = ZpUser::user();
            user->user_id = info.user_id;
            user->user_gender = info.gender;
            user->user_portrait = net::joinUrl(ServiceAddress::baseAddress(), info.avatar_path);
            user->user_nick = std::move(info.nickname);
            user->user_privilege = info.privilege;
            user->finished_register = info.finished_register;
            // The saved cookie stays: the reply carries none.
            user->synchronize();
        },
        [](const base::Error&) {});
    loginInfo = AppState::shared().myPersonLoginInfo;
    initData();
}

void ZPAboutUsTableViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    // While registration is unfinished, the page sends the user to the editor every time it
    // appears.
    if (loginInfo && loginInfo->finished_register == 0) performSegueWithIdentifier("segueEditPersonInfo");
}

void ZPAboutUsTableViewController::initData() {
    isLogined = loginInfo != nullptr;
    // Signed out, both lists start at index 1, giving five rows instead of six.
    titleArr.assign(kMoreTitles.begin() + (isLogined ? 0 : 1), kMoreTitles.end());
    imageArr.assign(kMoreImages.begin() + (isLogined ? 0 : 1), kMoreImages.end());
    tableView()->reloadData();
    // The edit button, gender icon and logout footer appear only for a signed-in user.
    myEditInfoBtn->setHidden(!isLogined);
    myPersonGenderIV->setHidden(!isLogined);
    myLogoutView->setHidden(!isLogined);
    if (!isLogined) {
        myPersonNameLab->setTextColor(gfx::Color::darkGray());
        return;
    }
    // The portrait is chosen in order: the picture held in memory, then default picture 0–29 (4
    // gives "avatar_5.jpg"), then the avatar path on the server.
    if (loginInfo->currentPortrait) {
        myPortraitIV->setImage(*loginInfo->currentPortrait);
    } else {
        base::Log::linef("头像:%d", loginInfo->avatar);
        if (loginInfo->avatar >= 0 && loginInfo->avatar <= 29) {
            myPortraitIV->setImage(gfx::Image::named(base::stringf("avatar_%d.jpg", loginInfo->avatar + 1)));
        } else {
            // A missing avatar path becomes an empty string; an empty image is shown until the
            // download finishes.
            ui::setImageWithURL(*myPortraitIV, ZPEditPersonInfoTVC::avatarAddress(loginInfo->avatar_path.value_or("")),
                                gfx::Image());
        }
    }
    myPersonNameLab->setText(loginInfo->nickname.value_or(""));
    myPersonNameLab->setTextColor(gfx::Color::black());
    // Only genders 1 and 2 set an icon; any other value leaves the previous image in place.
    if (loginInfo->gender == 1) myPersonGenderIV->setImage(gfx::Image::named("sex_male"));
    if (loginInfo->gender == 2) myPersonGenderIV->setImage(gfx::Image::named("sex_female"));
}

std::shared_ptr<ui::TableViewCell> ZPAboutUsTableViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                       const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("moreCell", indexPath);
    const auto row = static_cast<size_t>(indexPath.row);
    // A row index past the titles leaves the dequeued cell's text and image as they were.
    if (row < titleArr.size()) {
        cell->textLabel()->setText(titleArr[row]);
        cell->imageView()->setImage(gfx::Image::named(imageArr[row]));
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    return cell;
}

void ZPAboutUsTableViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    setTabBarHidden(true);
    // The offset maps signed-out rows back onto the full action list; for example, signed out, row
    // 0 becomes action 1, the store page.
    const long action = indexPath.row + (isLogined ? 0 : 1);
    switch (action) {
        case 0: performSegueWithIdentifier("segueMyWorks"); break;
        case 1:
            // The store page opens outside this navigation stack, so the tab bar is shown again at
            // once.
            goToAppStore();
            setTabBarHidden(false);
            break;
        case 2: performSegueWithIdentifier("seguePushSet"); break;
        // The sender text is what makes prepareForSegue give the contact form this page as its
        // delegate.
        case 3: performSegueWithIdentifier("segueContactUs", std::string("contractUs")); break;
        case 4: performSegueWithIdentifier("segueAboutUs"); break;
        case 5:
            if (auto nav = navigationController()) {
                // The agreement page comes from the registry rather than a segue. If it is
                // unregistered, or there is no navigation controller, nothing opens.
                if (auto page = ui::ScreenRegistry::shared().make("Main", "ProtocolViewController")) {
                    nav->pushViewController(page, true);
                }
            }
            break;
        default: break;
    }
    // A row whose screen could not be made leaves this page in front: its tab bar comes back.
    auto nav = navigationController();
    if (action != 1 && nav && nav->topViewController().get() == this && !presentedViewController()) setTabBarHidden(false);
}

void ZPAboutUsTableViewController::goToAppStore() { ui::Application::shared().openAppStorePage(); }

void ZPAboutUsTableViewController::clickJumpToLogin() {
    setTabBarHidden(true);
    if (AppState::shared().myPersonLoginInfo) {
        // The sender text selects the branch in prepareForSegue that passes this page along.
        performSegueWithIdentifier("segueEditPersonInfo", std::string("edit"));
    } else {
        performSegueWithIdentifier("segueToUnLoginedCenter", std::string("unlogin"));
    }
}

void ZPAboutUsTableViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    std::string text;
    // A sender that does not hold a string, such as the one used in viewDidAppear, leaves the
    // destination untouched.
    if (!ui::anyValue(sender, text)) return;
    auto destination = segue.destinationViewController();
    auto weakSelf = std::weak_ptr<ui::ViewController>(self());
    if (text == "unlogin") {
        // The back-reference is set by key, so any destination that accepts "aboutUsTVC" receives
        // it.
        ui::setValueForKey(destination.get(), "aboutUsTVC", weakSelf);
    } else if (text == "edit") {
        auto editor = std::dynamic_pointer_cast<ZPEditPersonInfoTVC>(destination);
        // The editor gets both the portrait data and the back-reference only when portrait data
        // exists; otherwise neither is set.
        if (editor && loginInfo && loginInfo->currentPortraitData) {
            editor->choosedImageData = loginInfo->currentPortraitData;
            editor->aboutUsTVC = weakSelf;
            // Only the length: the picture's bytes say nothing to a reader of the log.
            base::Log::linef("头像数据: %zu 字节", loginInfo->currentPortraitData->size());
        }
    } else if (text == "contractUs") {
        if (auto form = std::dynamic_pointer_cast<ZPContactUs>(destination)) {
            // The delegate is weak, so the contact form does not keep this page alive.
            form->myDelegate = std::weak_ptr<ZPContactUsProtocol>(self());
        }
    }
}

void ZPAboutUsTableViewController::jumpToVidora() {
    // Switches to the first tab.
    if (auto tabs = AppState::shared().myTabController.lock()) tabs->setSelectedIndex(0);
}

void ZPAboutUsTableViewController::tipUserFeedbackSuccess() {
    TimedTextHUD::show(tableView().get(), "反馈成功!感谢您的支持~", 1.5);
}

void ZPAboutUsTableViewController::changeCurrentPortrait(int64_t number) {
    // The chooser's 1-based number names a default picture.
    myPortraitIV->setImage(gfx::Image::named(base::stringf("avatar_%lld.jpg", static_cast<long long>(number))));
}

void ZPAboutUsTableViewController::clickLogout() {
    // Button 0 is the cancel button and button 1 the single confirm button. The alert is held in
    // alert_ and reports back through a weak delegate.
    alert_ = std::make_shared<ui::AlertView>("注销提示", "是否退出当前登陆账号", std::weak_ptr<ui::AlertViewDelegate>(self()),
                                             "取消", std::vector<std::string>{"确定"});
    alert_->setTag(kLogoutAlertTag);
    alert_->show();
}

void ZPAboutUsTableViewController::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // Only the confirm tap on the logout alert continues.
    if (alertView.tag() != kLogoutAlertTag || buttonIndex != 1) return;
    base::UserDefaults::standard().setBool("returnTTNotRefresh", false);
    auto weak = std::weak_ptr<ZPAboutUsTableViewController>(self());
    // An answer of "1" means success. A network error is turned into "0", which takes the failure
    // path.
    ZPPersonUtil::postLogOutByApi(
        "logout",
        [weak](const std::string& answer) {
            if (auto vc = weak.lock()) vc->logoutAnswered(answer);
        },
        // No reply: the user stays signed in and is told so.
        [weak](const base::Error&) {
            if (auto vc = weak.lock()) vc->logoutAnswered("0");
        });
}

void ZPAboutUsTableViewController::logoutAnswered(const std::string& answer) {
    if (answer != "1") {
        TimedTextHUD::show(tableView().get(), "注销失败", 1.5);
        return;
    }
    // Both the page's copy and the shared login info are cleared before initData, so the page
    // redraws in the signed-out state.
    loginInfo = nullptr;
    AppState::shared().myPersonLoginInfo = nullptr;
    initData();
    // These run after initData because its signed-out branch resets neither the portrait nor the
    // prompt text.
    myPortraitIV->setImage(gfx::Image::named("placeholder_unLogin"));
    myPersonNameLab->setText("点击这里登录");
    auto& defaults = base::UserDefaults::standard();
    // The stored cookie is removed and the defaults are flushed before ZpUser logs out.
    defaults.removeObjectForKey("cookie_key");
    defaults.synchronize();
    ZpUser::logout();
    TimedTextHUD::show(tableView().get(), "注销成功", 1.5);
}
