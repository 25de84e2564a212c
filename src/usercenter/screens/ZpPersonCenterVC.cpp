/*
 * Runs the signed-in user's own centre: section 0 is a single profile row and section 1 lists the
 * user's posts, with a pull-down header and a pull-up footer set up in viewDidLoad. A pull-down
 * takes a fresh paging ticket, loads the profile, copies it into the current ZpUser, and then asks
 * page 0 with that same ticket. A pull-up asks paging_ for the next page's ticket. Every network
 * reply checks its ticket against paging_, so a reply from a superseded load only stops its
 * refresh control. Notifications set the reload flag, the message badge and header refreshes,
 * while taps push screens made by the screen registry.
 */
#include "usercenter/screens/ZpPersonCenterVC.h"

#include <nlohmann/json.hpp>

#include "kit/ActionItemData.h"
#include "kit/BadgeValueItem.h"
#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/TimedTextHUD.h"
#include "kit/Utility.h"
#include "model/AppState.h"
#include "model/VidoraAndShareData.h"
#include "model/ZPPersonLoginInfo.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebImage.h"
#include "service/ZpApiForThemeUtil.h"
#include "service/ZpApiUtil.h"
#include "kit/PicAndNumButton.h"
#include "posts/ThemeDetailCell.h"
#include "usercenter/screens/PersonInfoCell.h"
#include "usercenter/screens/PersonVidOraCells.h"

namespace {

// Shared background colour of the view, the table and both refresh controls.
constexpr int64_t kListBackground = 0xEFEFF4;
// Shown by backImage_ while arrayTheme is empty.
constexpr const char* kEmptyPicture = "person_no_vidora_bg.png";
// Drawn on a post row whose privilege is 2.
constexpr const char* kLockPicture = "PersonCenterQuanXian.png";

}  // namespace

// The tab's title; viewDidLoad puts its own title label in the navigation bar.
ZpPersonCenterVC::ZpPersonCenterVC() { setTitle("我的"); }

ZpPersonCenterVC::~ZpPersonCenterVC() = default;

// The weak pointers taken from this let the lambdas below do nothing once the screen is gone,
// instead of keeping it alive.
std::shared_ptr<ZpPersonCenterVC> ZpPersonCenterVC::self() {
    return std::static_pointer_cast<ZpPersonCenterVC>(hostSelf());
}

void ZpPersonCenterVC::viewDidLoad() {
    auto titleLabel = Utility::getNavigationItemTitleView();
    titleLabel->setText("个人中心");
    navigationItem().setTitleView(titleLabel);
    // isLogin is derived from whatever readCurrentUser left in currentUser, here and at each later
    // read.
    readCurrentUser();
    isLogin = currentUser != nullptr;
    if (auto nav = navigationController()) {
        nav->interactivePopGestureRecognizer()->setEnabled(true);
        // The swipe-back gesture asks this screen, which allows it only when there is a screen to
        // pop back to.
        nav->interactivePopGestureRecognizer()->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self()));
    }
    // Makes the first viewDidAppear run initData.
    isNeedReloadDataFromOtherView = true;

    auto table = tableView();
    table->registerClass<PersonInfoCell>(PersonInfoCell::kIdentifier);
    // The grid rows, under the identifiers the grid mode has always used (crossed).
    table->registerClass<PersonVidOraForSquareCell>(PersonVidOraForSquareCell::kCentreIdentifier);
    table->registerClass<PersonVidOraForTimeCell>(PersonVidOraForTimeCell::kCentreIdentifier);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto weak = std::weak_ptr<ZpPersonCenterVC>(self());
    // The header's action is refreshPullDown and the footer's is refreshPullUp; both go through
    // the weak self.
    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self(), [](ZpPersonCenterVC& vc) { vc.refreshPullDown(); }));
    header_->setTitle("", ui::RefreshState::Idle);
    // Only the spinner shows while pulling down; both text labels are hidden.
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    header_->setBackgroundColor(colorWithHex(kListBackground));
    ui::setRefreshHeader(*table, header_);
    footer_ = std::make_shared<ui::RefreshBackFooter>(base::weakly(self(), [](ZpPersonCenterVC& vc) { vc.refreshPullUp(); }));
    footer_->setTitle("加载更多数据...", ui::RefreshState::Idle);
    footer_->setBackgroundColor(colorWithHex(kListBackground));
    ui::setRefreshFooter(*table, footer_);

    // Starts with no posts and a blank profile; gotUserInfoFlag stays false until a profile with a
    // finished registration arrives.
    arrayTheme.clear();
    personInfo = PersonInfoData{};
    gotUserInfoFlag = false;

    const double width = ui::Device::screenBounds().width();
    // Centred square half the screen wide, 180 points down; on a 375-wide screen that is x 93.75
    // and side 187.5. It is added to the table, so it scrolls with the rows.
    backImage_ = std::make_shared<ui::ImageView>(gfx::Rect(width * 0.25, 180, width * 0.5, width * 0.5));
    backImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    backImage_->setImage(gfx::Image::named(kEmptyPicture));
    table->addSubview(backImage_);

    messageBtn_ = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    messageBtn_->setImage(gfx::Image::named("person_message"), ui::ControlStateNormal);
    // The first action of the message button; changeBadgeValue later adds showMessageList as a
    // second one.
    messageBtn_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->barButtonItemPressed();
    }, "barButtonItemPressed:");
    barButtonM_ = std::make_shared<BadgeValueItem>(messageBtn_);
    navigationItem().setRightBarButtonItem(barButtonM_);
    // The settings list is the centre's way to logout; it shows once its screen exists.
    if (ui::ScreenRegistry::shared().hasScreen("Main", "PersonSettingVC")) {
        auto settings = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
        settings->setImage(gfx::Image::named("person_settings"), ui::ControlStateNormal);
        settings->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto vc = weak.lock()) vc->pushOnStoryboard("PersonSettingVC", nullptr);
        }, "settingsAction:");
        navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(settings));
    }

    // The tokens are kept in members; each observer calls back only while the screen is alive.
    auto& center = base::NotificationCenter::defaultCenter();
    reloadObserver_ = center.addObserver("personCenterNotification", [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->receiveMessage(n);
    });
    fansObserver_ = center.addObserver("messageCenterFans", [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->changeBadgeValue(n);
    });
    refreshObserver_ = center.addObserver("personCenterRefresh", [weak](const base::Notification&) {
        if (auto vc = weak.lock()) vc->beginTableViewHeaderRefresh();
    });

    registerRowActions();

    resetAllData();
    view()->setBackgroundColor(colorWithHex(kListBackground));
    table->setBackgroundColor(colorWithHex(kListBackground));
}

void ZpPersonCenterVC::viewDidAppear(bool animated) {
    UserCentreHost::viewDidAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
    // Also reloads when the loaded profile has no id, for example after a reply that carried no
    // profile.
    if (isNeedReloadDataFromOtherView || personInfo.user_id == 0) {
        initData();
        isNeedReloadDataFromOtherView = false;
    }
    readCurrentUser();
    isLogin = currentUser != nullptr;
    respondToGlobal();
}

// At the root of the stack (one controller) this returns false, so the pop gesture never starts
// there.
bool ZpPersonCenterVC::gestureRecognizerShouldBegin(ui::GestureRecognizer&) {
    auto nav = navigationController();
    return nav && nav->viewControllers().size() > 1;
}

// ---- loaders

void ZpPersonCenterVC::initData() {
    // Signed in: loading goes through the header refresh; signed out: the app state is logged out,
    // the lists are cleared and the empty picture shows.
    viewMode = 0;
    readCurrentUser();
    isLogin = currentUser != nullptr;
    if (isLogin) {
        header_->beginRefreshing();
        return;
    }
    AppState::shared().afterLogout();
    resetAllData();
    reloadData();
}

// Clears the post list and every grid container and cursor; personInfo and paging_ are left as
// they are.
void ZpPersonCenterVC::resetAllData() {
    arrayTheme.clear();
    arrayVidOraNetData.clear();
    arrayAllVidOra.clear();
    arrayAllRecVidOra.clear();
    listKeyByDate.clear();
    mDataForTime.clear();
    mLastArticleId = 0;
    mRecLastArticleId = 0;
}

void ZpPersonCenterVC::showEmptyPicture() {
    backImage_->setImage(gfx::Image::named(kEmptyPicture));
    // Hidden exactly when at least one post is listed.
    backImage_->setHidden(!arrayTheme.empty());
}

void ZpPersonCenterVC::reloadData() {
    showEmptyPicture();
    tableView()->reloadData();
}

void ZpPersonCenterVC::stopRefreshControl(const ui::ListPaging::Ticket& ticket) {
    // A refresh ticket (profile plus page 0) belongs to the header; a next-page ticket belongs to
    // the footer.
    if (ticket.refresh) {
        header_->endRefreshing();
    } else {
        footer_->endRefreshing();
    }
}

void ZpPersonCenterVC::refreshPullDown() {
    // With no stored user the header stops and the profile row is blanked, but the posts are not
    // cleared.
    if (!ZpUser::currentZpUser()) {
        header_->endRefreshing();
        personInfo = PersonInfoData{};
        tableView()->reloadData();
        return;
    }
    mPullType = 1;
    getUserInfoFromNet();
}

void ZpPersonCenterVC::refreshPullUp() {
    const auto ticket = paging_.nextPage(header_.get());
    if (!ticket) {
        // The profile, page 0 or a page is on its way: this pull asks for nothing.
        footer_->endRefreshing();
        return;
    }
    mPullType = 2;
    getThemesFromServer(*ticket);
}

void ZpPersonCenterVC::getUserInfoFromNet() {
    if (!isLogin || !currentUser) return;
    // The profile and page 0 are one refresh: it supersedes whatever was loading.
    const auto ticket = paging_.refresh();
    ZpApiUtil::getCurrentUserInfoTask(
        currentUser->user_cookie,
        base::weakly(self(), [ticket](ZpPersonCenterVC& vc, std::shared_ptr<PersonInfoData> info) {
            // A reply for a superseded refresh only stops the header; the newer load will fill the
            // screen.
            if (!vc.paging_.isCurrent(ticket)) {
                vc.header_->endRefreshing();
                return;
            }
            // A missing profile is treated as an empty one, so the user fields below are
            // overwritten with its defaults.
            if (!info) info = std::make_shared<PersonInfoData>();
            if (!vc.currentUser) vc.currentUser = ZpUser::user();
            ZpUser& user = *vc.currentUser;
            user.user_id = info->user_id;
            user.user_gender = info->user_gender;
            user.user_portrait = info->user_portrait;
            user.user_nick = info->user_nick;
            user.user_privilege = info->privilege;
            // Stored as 1 or 0 on the user before synchronize persists the copy.
            user.finished_register = info->finished_register ? 1 : 0;
            user.synchronize();
            vc.personInfo = *info;
            // The list is emptied before page 0 is asked, so that page starts it afresh instead of
            // adding to stale rows.
            vc.resetAllData();
            if (!info->finished_register) {
                // No posts are asked: the emptied list starts again at page 0.
                vc.paging_.reset();
                vc.header_->endRefreshing();
                vc.reloadData();
                vc.changeUserInfo();
                return;
            }
            vc.gotUserInfoFlag = true;
            // Rows and counts stay in step: the emptied list is shown at once.
            vc.reloadData();
            // Passing the same ticket makes page 0 part of this refresh, so its reply stops the
            // header.
            vc.getThemesFromServer(ticket);
        }),
        base::weakly(self(), [ticket](ZpPersonCenterVC& vc, const std::optional<base::Error>&) {
            vc.header_->endRefreshing();
            // The header always stops; the network notice shows only when paging_ accepts the
            // failure as belonging to the current load.
            if (!vc.paging_.failed(ticket)) return;
            TimedTextHUD::show(vc.view().get(), kNetworkFailedText, kNoticeSeconds);
        }));
}

void ZpPersonCenterVC::getThemesFromServer(const ui::ListPaging::Ticket& ticket) {
    // With no current user the list is asked for user id 0.
    const int64_t userId = currentUser ? currentUser->user_id : 0;
    ZpApiUtil::getList_user_article(
        ticket.page, userId, VidoraAndShareData::kOwnCenter,
        base::weakly(self(), [ticket](ZpPersonCenterVC& vc, std::vector<std::shared_ptr<VidoraAndShareData>> posts) {
            // The control stops before the staleness check, so a superseded reply still releases
            // its header or footer.
            vc.stopRefreshControl(ticket);
            // A page asked before the latest pull-down belongs to the list it emptied.
            if (!vc.paging_.arrived(ticket, posts.size())) return;
            // Pages are appended in arrival order; only a refresh ticket's profile step empties
            // the list first.
            for (auto& post : posts) vc.arrayTheme.push_back(std::move(post));
            vc.reloadData();
        }),
        base::weakly(self(), [ticket](ZpPersonCenterVC& vc, const std::optional<base::Error>&) {
            vc.stopRefreshControl(ticket);
            if (!vc.paging_.failed(ticket)) return;
            // The profile emptied the list: a failed page 0 is asked again by the next pull-up.
            if (ticket.refresh) vc.paging_.reset();
            TimedTextHUD::show(vc.view().get(), kNetworkFailedText, kNoticeSeconds);
        }));
}

// ---- table

long ZpPersonCenterVC::numberOfRowsInSection(ui::TableView&, long section) {
    // One profile row, then one row per post; with 3 posts the sections hold 1 and 3 rows.
    return section == 0 ? 1 : static_cast<long>(arrayTheme.size());
}

double ZpPersonCenterVC::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) return PersonInfoCell::kHeight;
    return postRowHeight(tableView, indexPath.row);
}

std::shared_ptr<ui::TableViewCell> ZpPersonCenterVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) return processPersonInfoCell(tableView, PersonInfoCell::kIdentifier);
    auto cell = postRowCell(tableView, indexPath.row);
    // The lock is set after the shared row fill, so it overrides whatever the reused cell showed.
    if (auto post = cell->vidOraAndShareData()) fillLock(*cell, *post);
    return cell;
}

void ZpPersonCenterVC::fillLock(ThemeDetailCell& cell, const VidoraAndShareData& post) {
    // Any privilege other than 2 clears the image and hides the view, so a reused cell never keeps
    // a stale lock.
    const bool onlyAuthor = post.privilege == 2;
    cell.powerImageView->setImage(onlyAuthor ? gfx::Image::named(kLockPicture) : gfx::Image());
    cell.powerImageView->setHidden(!onlyAuthor);
}

std::shared_ptr<PersonInfoCell> ZpPersonCenterVC::processPersonInfoCell(ui::TableView& tableView,
                                                                       const std::string& cellIdentifier) {
    auto cell = std::dynamic_pointer_cast<PersonInfoCell>(
        tableView.dequeueReusableCellWithIdentifier(cellIdentifier, ui::IndexPath::forRow(0, 0)));
    // Falls back to a fresh cell when the dequeue gives nothing of this type.
    if (!cell) cell = std::make_shared<PersonInfoCell>();
    cell->fillAvatar(personInfo.user_portrait);
    cell->fillNameArea(personInfo.user_nick.value_or(""), personInfo.user_gender, gotUserInfoFlag, 20);
    cell->personFansCountLabel->setText(std::to_string(personInfo.user_fans_count));
    cell->personFolloweeCountLabel->setText(std::to_string(personInfo.user_follow_count));
    cell->personVidOraCountLabel->setText(std::to_string(personInfo.user_vidora_count));

    auto weak = std::weak_ptr<ZpPersonCenterVC>(self());
    // Each fill removes every recognizer on the view before adding one, so a reused cell does not
    // pile up taps that would push twice.
    auto attach = [](ui::View& target, std::function<void()> run) {
        const auto old = target.gestureRecognizers();
        for (const auto& recognizer : old) target.removeGestureRecognizer(recognizer.get());
        target.addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([run](ui::GestureRecognizer&) { run(); }));
    };
    attach(*cell->personFansSuperView, [weak] {
        if (auto vc = weak.lock()) vc->showFansViewTouch();
    });
    attach(*cell->personFolloweeSuperView, [weak] {
        if (auto vc = weak.lock()) vc->showFollowViewTouch();
    });
    attach(*cell->personAvatarImage, [weak] {
        if (auto vc = weak.lock()) vc->changeUserInfo();
    });
    return cell;
}

// ---- header taps

void ZpPersonCenterVC::pushOnStoryboard(const std::string& identifier,
                                        const std::function<void(ui::ViewController&)>& configure) {
    auto nav = navigationController();
    // Without a navigation controller nothing is pushed; a missing screen only logs its
    // identifier.
    if (!nav) return;
    auto next = ui::ScreenRegistry::shared().make(kStoryboard, identifier);
    if (!next) {
        base::Log::line("user centre: no screen \"" + identifier + "\"");
        return;
    }
    // configure runs before the push, so the pushed screen has its values by the time it loads.
    if (configure) configure(*next);
    next->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(next, true);
}

void ZpPersonCenterVC::pushFansList(int64_t type) {
    // Ignored in edit mode; type 1 comes from the fans tap and 2 from the followees tap, and both
    // go to the pushed screen by key.
    if (editMode) return;
    const int64_t userId = personInfo.user_id;
    pushOnStoryboard("personFansAndFolloweVC", [type, userId](ui::ViewController& next) {
        ui::setValueForKey(&next, "type", type);
        ui::setValueForKey(&next, "user_id", userId);
    });
}

void ZpPersonCenterVC::showFansViewTouch() { pushFansList(1); }

void ZpPersonCenterVC::showFollowViewTouch() { pushFansList(2); }

void ZpPersonCenterVC::changeUserInfo() {
    // Without a stored user the editor gets default info; ids and flags are narrowed to 32 bits.
    if (editMode) return;
    auto info = std::make_shared<ZPPersonLoginInfo>();
    if (auto user = ZpUser::currentZpUser()) {
        info->uid = static_cast<int32_t>(user->user_id);
        info->nickname = user->user_nick;
        info->gender = static_cast<int32_t>(user->user_gender);
        info->avatar_path = user->user_portrait;
        info->finished_register = static_cast<int32_t>(user->finished_register);
        info->avatar = static_cast<int32_t>(user->avatar);
    }
    pushOnStoryboard("zPEditPersonInfoTVC", [info](ui::ViewController& next) { ui::setValueForKey(&next, "info", info); });
}

// ---- message button

void ZpPersonCenterVC::barButtonItemPressed() {
    // A badge of "0" (set by changeBadgeValue) makes this return, leaving the tap to
    // showMessageList; otherwise the new-fans count is fetched and shown, and a failure is not
    // handled.
    if (barButtonM_->badgeValue().value_or("") == "0") return;
    ZpApiUtil::getFansNewCountSuccess(
        base::weakly(self(), [](ZpPersonCenterVC& vc, int64_t count) {
            vc.barButtonM_->setBadgeValue(std::to_string(count));
        }),
        nullptr);
}

void ZpPersonCenterVC::changeBadgeValue(const base::Notification& notification) {
    const auto& info = notification.userInfo();
    // Acts only on an object whose msgCenter is "needReload".
    if (!info.is_object() || info.value("msgCenter", std::string()) != "needReload") return;
    auto weak = std::weak_ptr<ZpPersonCenterVC>(self());
    messageBtn_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->showMessageList();
    }, "showMessageList:");
    // Setting "0" hides the badge and makes later taps skip barButtonItemPressed.
    barButtonM_->setShouldHideBadgeAtZero(true);
    barButtonM_->setBadgeValue("0");
}

void ZpPersonCenterVC::showMessageList() {
    // With no current user the message list gets user id 0.
    const int64_t userId = currentUser ? currentUser->user_id : 0;
    pushOnStoryboard("messageListVC", [userId](ui::ViewController& next) { ui::setValueForKey(&next, "user_id", userId); });
}

// ---- notifications

void ZpPersonCenterVC::receiveMessage(const base::Notification& notification) {
    const auto& info = notification.userInfo();
    // Any other notification clears a pending reload as well, since the flag is overwritten rather
    // than only set.
    isNeedReloadDataFromOtherView = info.is_object() && info.value("fromFlag", std::string()) == "needReload";
}

void ZpPersonCenterVC::beginTableViewHeaderRefresh() {
    // Starts the header only when it is not already refreshing; a running footer does not stop it.
    if (header_->isRefreshing() && footer_->isRefreshing()) return;
    if (!header_->isRefreshing()) header_->beginRefreshing();
}

// ---- post rows

void ZpPersonCenterVC::showLogin() { pushOnStoryboard("sbLoginRegisterVC", nullptr); }

void ZpPersonCenterVC::moreBtnAction(PicAndNumButton& sender) {
    base::Log::line("更多方法实现~~~~");
    if (!sender.vidOraAndShareData) return;
    // The chosen post and its author are kept for the menu action that follows.
    selectedArticle = sender.vidOraAndShareData;
    selectUserId = selectedArticle->user_id_art;
    auto visibility = std::make_shared<ActionItemData>();
    // A post at privilege 2 is offered "所有人可见"; any other post is offered "仅自己可见".
    visibility->strTitle = selectedArticle->privilege == 2 ? "所有人可见" : "仅自己可见";
    visibility->strFunction = "setVidOraPermission";
    auto drop = std::make_shared<ActionItemData>();
    drop->strTitle = "删除";
    drop->strFunction = "deleteVidOra";
    showActionSheet({visibility, drop});
}

ActionMenuStep ZpPersonCenterVC::actionMenuStep(const ActionItemData& item) {
    // Every item asks for confirmation first, titled "是否" plus the item's title.
    return {ActionMenuStep::Kind::Ask, "是否" + item.strTitle};
}

void ZpPersonCenterVC::setVidOraPermission() {
    auto post = selectedArticle;
    if (!post) return;
    // A toggle: privilege 0 becomes 2, and any other value, 2 included, becomes 0.
    const int64_t privilege = post->privilege == 0 ? 2 : 0;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiForThemeUtil::changePetmission(
        post->article_id, privilege,
        base::weakly(self(), [post, privilege, hud](ZpPersonCenterVC& vc, bool done) {
            // The HUD gets 0 on success and 1 on failure; only a success updates the post, and the
            // redraw lets fillLock follow.
            Helper::showPermissionMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
            if (!done) return;
            post->privilege = privilege;
            vc.tableView()->reloadData();
        }),
        [hud](const std::optional<base::Error>&) { Helper::showPermissionMBProgressHUDByCustomView(hud.get(), 1); });
}

void ZpPersonCenterVC::removePostRow(const std::shared_ptr<VidoraAndShareData>& post) {
    // After the host removes the row, the empty picture shows once the list is empty.
    UserCentreHost::removePostRow(post);
    showEmptyPicture();
}
