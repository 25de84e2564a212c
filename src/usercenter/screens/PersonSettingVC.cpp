/*
 * Holds a settings row with an icon and a title, and the settings list that uses it. viewDidLoad
 * fills seven parallel title and icon lists and registers both row types. A second, one-row
 * log-out section exists only while a user is signed in. Taps push named screens through the
 * screen registry or open the store page or the cache screen. The log-out row asks through an
 * alert, whose confirm button clears the session and pops. Every disappearance posts a
 * notification telling the personal centre whether to reload.
 */
#include "usercenter/screens/PersonSettingVC.h"

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "model/AppState.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "service/ZPPersonUtil.h"
#include "usercenter/screens/ClearCacheVC.h"
#include "usercenter/screens/PersonLogoutCell.h"

PersonSettingItemCell::PersonSettingItemCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const auto& content = contentView();
    content->setBackgroundColor(gfx::Color::white());
    // itemView is a full-width 44-pt backdrop. The image and label are added beside it on the
    // content view, at fixed frames, not inside it.
    itemView = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 44));
    itemView->setAutoresizingMask(ui::FlexibleWidth);
    content->addSubview(itemView);
    itemImage = std::make_shared<ui::ImageView>(gfx::Rect(15, 11, 22, 22));
    itemImage->setContentMode(ui::ContentMode::ScaleAspectFit);
    content->addSubview(itemImage);
    itemLabel = std::make_shared<ui::Label>(gfx::Rect(50, 12, 240, 20));
    itemLabel->setFont(gfx::Font::system(15));
    itemLabel->setTextColor(colorWithHex(0x202020));
    content->addSubview(itemLabel);
}

PersonSettingItemCell::~PersonSettingItemCell() = default;

PersonSettingVC::PersonSettingVC() { setTitle("设置"); }

PersonSettingVC::~PersonSettingVC() = default;

void PersonSettingVC::viewDidLoad() {
    // The handler holds a weak pointer so the button does not keep the controller alive.
    // shared_from_this needs the controller to be held by a shared pointer already.
    auto weak = std::weak_ptr<PersonSettingVC>(std::static_pointer_cast<PersonSettingVC>(shared_from_this()));
    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->setTitle("", ui::ControlStateNormal);
    back->setBackgroundColor(gfx::Color::clear());
    back->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->btnEventReturn();
    }, "btnEventReturn");
    // The -10 fixed space before the button shifts it 10 pt toward the edge.
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});

    notification = &base::NotificationCenter::defaultCenter();
    isLogined = false;
    needRefreshPersonCenter = false;
    // Titles and images pair by index, so row n shows title n with image n. Both lists need seven
    // entries to match switch cases 0 to 6.
    settingItemTitle = {"黑名单", "五星好评", "推送设置", "清除缓存", "联系我们", "关于《Zingbo》", "用户协议"};
    settingItemImg = {"blackListicon",       "slide_five_star_icon", "slide_push_setting_icon", "slide_clear_cache_icon",
                      "slide_feedback_icon", "slide_about_us_icon",  "slide_agreement_icon"};

    auto table = tableView();
    table->registerClass<PersonSettingItemCell>(PersonSettingItemCell::kIdentifier);
    table->registerClass<PersonLogoutCell>("personLogoutCell");
    table->setBackgroundColor(colorWithHex(0xEFEFF4));
    // No separators under the last row.
    table->setTableFooterView(std::make_shared<ui::View>(gfx::Rect(0, 0, 0, 0)));
    view()->setBackgroundColor(colorWithHex(0xEFEFF4));

    // Read once here; afterwards only logout changes it.
    isLogined = ZpUser::currentZpUser() != nullptr;
    table->reloadData();
}

void PersonSettingVC::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // The agreement page hides the bar as it leaves; the bar holds this list's only way back.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // Prefers the app-wide tab controller and falls back to this screen's own.
    auto tabs = AppState::shared().myTabController.lock();
    if (!tabs) tabs = tabBarController();
    if (tabs) tabs->tabBar()->setHidden(true);
}

void PersonSettingVC::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    // After a logout it sends "needReload" with LOGOUT_KEY, otherwise "needNotReload". It is
    // posted on every disappearance, including pushes to child screens.
    nlohmann::json info = needRefreshPersonCenter
                              ? nlohmann::json{{"fromFlag", "needReload"}, {"LOGOUT_KEY", "LOGOUT_KEY"}}
                              : nlohmann::json{{"fromFlag", "needNotReload"}};
    if (notification) notification->post("personCenterNotification", this, info);
}

// The log-out section is present only while signed in.
long PersonSettingVC::numberOfSectionsInTableView(ui::TableView&) { return isLogined ? 2 : 1; }

long PersonSettingVC::numberOfRowsInSection(ui::TableView&, long section) {
    if (section == 0) return static_cast<long>(settingItemTitle.size());
    if (section == 1) return 1;
    return 0;
}

std::shared_ptr<ui::TableViewCell> PersonSettingVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
    // The log-out row is returned as dequeued, needing no data.
    if (indexPath.section == 1) return tableView.dequeueReusableCellWithIdentifier("personLogoutCell", indexPath);
    auto cell = std::dynamic_pointer_cast<PersonSettingItemCell>(
        tableView.dequeueReusableCellWithIdentifier(PersonSettingItemCell::kIdentifier, indexPath));
    const auto row = static_cast<size_t>(indexPath.row);
    // A failed cast or a row past the lists leaves the cell unfilled. If the cast fails, null is
    // returned.
    if (cell && row < settingItemTitle.size()) {
        cell->itemLabel->setText(settingItemTitle[row]);
        cell->itemImage->setImage(gfx::Image::named(settingItemImg[row]));
    }
    return cell;
}

void PersonSettingVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    // The row index follows the order of settingItemTitle.
    if (indexPath.section == 0) {
        switch (indexPath.row) {
            case 0:
                // The black list is built by plain construction in its own area; it is found by name.
                pushNamed("Main", "BlackListTableViewController", true);
                break;
            case 1:
                goToAppStore();
                // Hides the tab bar again after opening the store page.
                if (auto tabs = AppState::shared().myTabController.lock()) tabs->tabBar()->setHidden(true);
                break;
            case 2: pushNamed(kStoryboard, "pushSettingViewController", false); break;
            case 3: showClearCache(); break;
            case 4: pushNamed(kStoryboard, "contactUsViewController", false); break;
            case 5: pushNamed(kStoryboard, "aboutUsForPersonCenter", false); break;
            case 6: pushNamed("Main", "ProtocolViewController", false); break;
            default: break;
        }
        return;
    }
    if (indexPath.section == 1 && indexPath.row == 0) {
        // The field keeps the alert alive while shown. Its delegate is held weakly, and the tag
        // lets clickedButtonAtIndex tell this alert apart.
        logoutAlert_ = std::make_shared<ui::AlertView>(
            "退出登录", "是否退出当前登录账号",
            std::weak_ptr<ui::AlertViewDelegate>(std::static_pointer_cast<PersonSettingVC>(shared_from_this())), "取消",
            std::vector<std::string>{"确定"});
        logoutAlert_->setTag(kLogoutAlertTag);
        logoutAlert_->show();
    }
}

// Without a navigation controller nothing happens. An unknown identifier is logged and skipped.
void PersonSettingVC::pushNamed(const std::string& storyboard, const std::string& identifier, bool hidesBottomBar) {
    auto nav = navigationController();
    if (!nav) return;
    auto next = ui::ScreenRegistry::shared().make(storyboard, identifier);
    if (!next) {
        base::Log::line("settings: no screen \"" + identifier + "\"");
        return;
    }
    // Only the black list asks for the bottom bar to be hidden.
    if (hidesBottomBar) next->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(next, true);
}

void PersonSettingVC::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // Index 1 is the single button after cancel; any other index or alert is ignored.
    if (alertView.tag() == kLogoutAlertTag && buttonIndex == 1) logout();
}

void PersonSettingVC::logout() {
    auto& defaults = base::UserDefaults::standard();
    defaults.setBool("returnTTNotRefresh", false);
    // Fire-and-forget, with an empty completion.
    ZPPersonUtil::postLogOutByApi("logout", [](const std::string&) {});
    // The table reloads at once, so the log-out section disappears before the stored session is
    // cleared.
    isLogined = false;
    tableView()->reloadData();
    AppState::shared().myPersonLoginInfo = nullptr;
    defaults.removeObjectForKey("cookie_key");
    defaults.removeObjectForKey("uid");
    defaults.synchronize();
    ZpUser::logout();
    // Set before popping, so the viewWillDisappear that the pop triggers posts "needReload".
    needRefreshPersonCenter = true;
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void PersonSettingVC::btnEventReturn() {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void PersonSettingVC::goToAppStore() { ui::Application::shared().openAppStorePage(); }

void PersonSettingVC::showClearCache() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<ClearCacheVC>(), true);
}
