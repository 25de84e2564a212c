/*
 * Runs another user's centre. viewDidLoad builds the back button, the follow button and the
 * refresh controls, and viewDidAppear starts a pull-down when a reload is due. A pull-down first
 * fetches the profile, then empties the post lists and asks for page 0 of the user's posts, all
 * under one paging_ ticket so that a stale reply is dropped. Fetched posts go into
 * arrayThemeSource and are filtered into arrayTheme, which backs the post rows, while section 0 is
 * the single profile row. The follow button and the rows' menu read personInfo, and following,
 * liking and unliking need currentUser, sending the viewer to login otherwise.
 */
#include "usercenter/screens/OtherUserCenterVC.h"

#include <nlohmann/json.hpp>

#include "kit/ActionItemData.h"
#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/PicAndNumButton.h"
#include "kit/TimedTextHUD.h"
#include "model/VidoraAndShareData.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/GlobalReportBlackList.h"
#include "posts/ThemeDetailCell.h"
#include "service/ZpApiUtil.h"
#include "usercenter/screens/FriendshipView.h"
#include "usercenter/screens/OtherPersonInfoCell.h"
#include "usercenter/screens/PersonVidOraCells.h"

namespace {

constexpr int64_t kOtherCentreBackground = 0xEFEFF4;
constexpr double kOtherCentreNotice = 1.5;

// Builds a menu item from a title and a function string such as "guanZhu".
std::shared_ptr<ActionItemData> otherCentreItem(std::string title, std::string function) {
    auto entry = std::make_shared<ActionItemData>();
    entry->strTitle = std::move(title);
    entry->strFunction = std::move(function);
    return entry;
}

}  // namespace

OtherUserCenterVC::OtherUserCenterVC() = default;

OtherUserCenterVC::~OtherUserCenterVC() = default;

std::shared_ptr<OtherUserCenterVC> OtherUserCenterVC::self() {
    // Every weak callback on this screen starts from this shared owner.
    return std::static_pointer_cast<OtherUserCenterVC>(hostSelf());
}

bool OtherUserCenterVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key != "user_id") return false;
    // Only user_id is taken. It must be set before viewDidLoad, which names the reload
    // notification after it.
    return ui::anyValue(value, user_id);
}

void OtherUserCenterVC::viewDidLoad() {
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    auto weak = std::weak_ptr<OtherUserCenterVC>(self());
    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    // The arrow picture comes with the posts area; until it is there the button reads "返回".
    const gfx::Image arrow = gfx::Image::named("back_topic");
    back->setImage(arrow, ui::ControlStateNormal);
    // With an arrow image the title is empty; without one the button falls back to text.
    back->setTitle(arrow ? "" : "返回", ui::ControlStateNormal);
    back->setBackgroundColor(gfx::Color::clear());
    back->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        auto vc = weak.lock();
        // The callback works through the weak pointer, so if the screen is already gone a tap does
        // nothing.
        if (auto nav = vc ? vc->navigationController() : nullptr) nav->popViewControllerIfOnStack(vc.get(), true);
    }, "backAction:");
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    friendshipBtn_ = std::make_shared<FriendshipView>();
    // The tap goes to friendshipEvent, which reads the button's iStatus.
    friendshipBtn_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->friendshipEvent();
    }));
    // The phone pulled the bare label toward the edge (−10); the white pill reaches
    // FriendshipView::kPillPadding past it, so the space keeps the pill's edge as far from the
    // window's edge as the back button's disc is on the other side.
    navigationItem().setRightBarButtonItems(
        {ui::BarButtonItem::fixedSpace(4), std::make_shared<ui::BarButtonItem>(friendshipBtn_)});

    // Another screen reaches this centre by posting otherUserCenter_<user_id>, for example
    // otherUserCenter_42 for user 42. A fromFlag of needReload marks the next appearance to
    // refresh, and any other post clears the mark.
    notificationName = "otherUserCenter_" + std::to_string(user_id);
    reloadObserver_ = base::NotificationCenter::defaultCenter().addObserver(notificationName, [weak](const base::Notification& n) {
        auto vc = weak.lock();
        if (!vc) return;
        const auto& info = n.userInfo();
        vc->isNeedReloadDataFromOtherView = info.is_object() && info.value("fromFlag", std::string()) == "needReload";
    });
    // Set to true so that the first viewDidAppear refreshes.
    isNeedReloadDataFromOtherView = true;

    auto table = tableView();
    table->registerClass<OtherPersonInfoCell>(OtherPersonInfoCell::kIdentifier);
    // The grid rows, under the identifiers the grid layouts have always used (crossed).
    table->registerClass<PersonVidOraForSquareCell>(PersonVidOraForSquareCell::kCentreIdentifier);
    table->registerClass<PersonVidOraForTimeCell>(PersonVidOraForTimeCell::kCentreIdentifier);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self(), [](OtherUserCenterVC& vc) { vc.refreshPullDown(); }));
    header_->setTitle("", ui::RefreshState::Idle);
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    ui::setRefreshHeader(*table, header_);
    footer_ = std::make_shared<ui::RefreshBackFooter>(base::weakly(self(), [](OtherUserCenterVC& vc) { vc.refreshPullUp(); }));
    footer_->setTitle("加载更多数据...", ui::RefreshState::Idle);
    ui::setRefreshFooter(*table, footer_);

    // The profile starts empty, and gotUserInfoFlag stays false until the first profile reply
    // arrives.
    personInfo = OtherPersonInfoData{};
    gotUserInfoFlag = false;
    resetAllData();
    view()->setBackgroundColor(colorWithHex(kOtherCentreBackground));
    table->setBackgroundColor(colorWithHex(kOtherCentreBackground));
    registerRowActions();
}

void OtherUserCenterVC::viewWillAppear(bool animated) {
    UserCentreHost::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    readCurrentUser();
}

void OtherUserCenterVC::viewDidAppear(bool animated) {
    UserCentreHost::viewDidAppear(animated);
    auto fresh = ZpUser::currentZpUser();
    // currentUserId is 0 when signed out. moreBtnAction compares it with the post's author.
    currentUserId = fresh ? fresh->user_id : 0;
    // A centre with no valid user id shows a notice and pops itself instead of loading.
    if (user_id <= 0) {
        TimedTextHUD::show(tableView().get(), "无法获取用户信息", kOtherCentreNotice);
        if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
        return;
    }
    // viewMode is reset to 0 and the pull-down starts only when a reload is due. The mark is then
    // cleared, so a later appearance doesn't repeat the refresh.
    if (isNeedReloadDataFromOtherView) {
        viewMode = 0;
        header_->beginRefreshing();
        isNeedReloadDataFromOtherView = false;
    }
}

// ---- loading

void OtherUserCenterVC::stopRefreshControl(const ui::ListPaging::Ticket& ticket) {
    if (ticket.refresh) {
        header_->endRefreshing();
    } else {
        footer_->endRefreshing();
    }
}

void OtherUserCenterVC::resetAllData() {
    // Resetting paging_ drops any ticket still on its way, together with both lists.
    paging_.reset();
    arrayTheme.clear();
    arrayThemeSource.clear();
}

void OtherUserCenterVC::refreshPullDown() {
    mPullType = 1;
    // The profile and page 0 are one refresh: it supersedes whatever was loading.
    const auto ticket = paging_.refresh();
    ZpApiUtil::getOtherUserInfo(
        user_id,
        base::weakly(self(), [ticket](OtherUserCenterVC& vc, std::shared_ptr<OtherPersonInfoData> info) {
            // A profile reply for a superseded refresh only stops the header.
            if (!vc.paging_.isCurrent(ticket)) {
                vc.header_->endRefreshing();
                return;
            }
            // A null profile keeps the previous one, but the flag still records that the profile
            // step has ended.
            if (info) vc.personInfo = *info;
            vc.gotUserInfoFlag = true;
            vc.arrayTheme.clear();
            vc.arrayThemeSource.clear();
            // The emptied lists are shown at once, so rows and records stay in step.
            vc.tableView()->reloadData();
            vc.changeFriendshipBtn();
            // Page 0 is asked under the same ticket, so one refresh covers both requests.
            vc.getThemesFromServer(ticket);
        }),
        base::weakly(self(), [ticket](OtherUserCenterVC& vc, const std::optional<base::Error>&) {
            vc.header_->endRefreshing();
            // A profile failure shows no notice; the ticket is only returned to paging_.
            vc.paging_.failed(ticket);
        }));
}

void OtherUserCenterVC::refreshPullUp() {
    const auto ticket = paging_.nextPage(header_.get());
    if (!ticket) {
        // The profile, page 0 or a page is on its way: this pull asks for nothing.
        footer_->endRefreshing();
        return;
    }
    mPullType = 2;
    getThemesFromServer(*ticket);
}

void OtherUserCenterVC::getThemesFromServer(const ui::ListPaging::Ticket& ticket) {
    // ticket.page is the page being asked for, and it is 0 for a refresh.
    ZpApiUtil::getList_user_article(
        ticket.page, user_id, VidoraAndShareData::kOtherUserCenter,
        base::weakly(self(), [ticket](OtherUserCenterVC& vc, std::vector<std::shared_ptr<VidoraAndShareData>> posts) {
            vc.stopRefreshControl(ticket);
            // A page asked before the latest pull-down belongs to the list it emptied.
            if (!vc.paging_.arrived(ticket, posts.size())) return;
            // Pages are appended to the unfiltered source, and filterData rebuilds the shown list
            // from it each time.
            for (auto& post : posts) vc.arrayThemeSource.push_back(std::move(post));
            vc.filterData();
            vc.tableView()->reloadData();
        }),
        base::weakly(self(), [ticket](OtherUserCenterVC& vc, const std::optional<base::Error>&) {
            vc.stopRefreshControl(ticket);
            if (!vc.paging_.failed(ticket)) return;
            // The profile emptied the list: a failed page 0 is asked again by the next pull-up.
            if (ticket.refresh) vc.paging_.reset();
            TimedTextHUD::show(vc.view().get(), "加载失败，请检查网络！", kOtherCentreNotice);
        }));
}

void OtherUserCenterVC::filterData() {
    // Posts reported from this device while signed out stay out of a signed-out view.
    arrayTheme = GlobalReportBlackList::filter(arrayThemeSource, ZpUser::currentZpUser() != nullptr);
}

// Reruns the filter over the unchanged source, so a post reported on this device disappears
// without a fetch.
void OtherUserCenterVC::rebuildAfterLocalReport() {
    filterData();
    tableView()->reloadData();
}

// ---- follow button

void OtherUserCenterVC::changeFriendshipBtn() {
    // The black-list state takes precedence: a profile with both marks set shows the remove state.
    if (personInfo.is_in_blacklist != 0) {
        friendshipBtn_->setShowRemoveBlackList();
    } else if (personInfo.is_friend != 0) {
        friendshipBtn_->setShowAlreadyFriend();
    } else {
        friendshipBtn_->setShowAddFriend();
    }
}

void OtherUserCenterVC::showLogin() {
    setHidesBottomBarWhenPushed(true);
    auto login = ui::ScreenRegistry::shared().lastTopLevelObject<ui::ViewController>("LoginNewVC");
    if (auto nav = navigationController(); nav && login) nav->pushViewController(login, true);
}

void OtherUserCenterVC::friendshipEvent() {
    if (!currentUser) {
        showLogin();
        return;
    }
    // States 1 and 2 both toggle the follow, and 3 removes the user from the black list. State 0,
    // before any profile has arrived, does nothing.
    switch (friendshipBtn_->iStatus) {
        case 1:
        case 2:
            guanZhu();
            break;
        case 3:
            removeBlackList();
            break;
        default:
            break;
    }
}

void OtherUserCenterVC::guanZhu() {
    if (!currentUser) {
        showLogin();
        return;
    }
    // add is 1 to follow and 0 to unfollow, decided by the profile's is_friend at the time of the
    // tap.
    const int64_t add = personInfo.is_friend == 0 ? 1 : 0;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::changeFriendshipTask(
        personInfo.user_id, add,
        base::weakly(self(), [hud, add](OtherUserCenterVC& vc, bool done) {
            if (done) {
                // On success, is_friend becomes 0 if it was 1 and 1 otherwise, and the black-list
                // mark is cleared. The button is redrawn whether or not the change succeeded.
                vc.personInfo.is_friend = vc.personInfo.is_friend == 1 ? 0 : 1;
                vc.personInfo.is_in_blacklist = 0;
            }
            vc.changeFriendshipBtn();
            Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 0, add);
        }),
        [hud, add](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, add); });
}

void OtherUserCenterVC::removeBlackList() {
    ZpApiUtil::delUserBlackList(
        personInfo.user_id,
        base::weakly(self(), [](OtherUserCenterVC& vc, int64_t outcome) {
            // Only an outcome of 1 counts as removed. Afterwards the user is neither black-listed
            // nor followed.
            if (outcome != 1) {
                vc.showNotice("移除失败");
                return;
            }
            vc.personInfo.is_in_blacklist = 0;
            vc.personInfo.is_friend = 0;
            vc.changeFriendshipBtn();
            vc.showNotice("移除成功");
        }),
        base::weakly(self(), [](OtherUserCenterVC& vc, const std::optional<base::Error>&) { vc.showNotice(kNetworkText); }));
}

void OtherUserCenterVC::authorBlackListed(const std::shared_ptr<VidoraAndShareData>&) {
    // Marks the profile as black-listed and switches the button at once, without waiting for a
    // server reply.
    personInfo.is_in_blacklist = 1;
    friendshipBtn_->setShowRemoveBlackList();
}

// ---- rows

long OtherUserCenterVC::numberOfRowsInSection(ui::TableView&, long section) {
    // Section 0 always has the one profile row. Any other section has one row per filtered post.
    return section == 0 ? 1 : static_cast<long>(arrayTheme.size());
}

double OtherUserCenterVC::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) return OtherPersonInfoCell::kHeight;
    return postRowHeight(tableView, indexPath.row);
}

std::shared_ptr<ui::TableViewCell> OtherUserCenterVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    // Post rows come from the host's shared row builder, indexed by row.
    if (indexPath.section != 0) return postRowCell(tableView, indexPath.row);
    auto weak = std::weak_ptr<OtherUserCenterVC>(self());
    auto cell = std::dynamic_pointer_cast<OtherPersonInfoCell>(
        tableView.dequeueReusableCellWithIdentifier(OtherPersonInfoCell::kIdentifier, indexPath));
    if (!cell) cell = std::make_shared<OtherPersonInfoCell>();
    cell->fillAvatar(personInfo.user_portrait);
    cell->fillNameArea(personInfo.user_nick.value_or(""), personInfo.user_gender, gotUserInfoFlag, 21);
    cell->personFansCountLabel->setText(std::to_string(personInfo.user_fans_count));
    cell->personFolloweeCountLabel->setText(std::to_string(personInfo.user_follow_count));
    cell->personVidOraCountLabel->setText(std::to_string(personInfo.user_vidora_count));
    // Earlier recognisers are removed before a new one is added, so a reused header row never
    // carries two taps.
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
    return cell;
}

void OtherUserCenterVC::pushFansList(int64_t type) {
    auto nav = navigationController();
    auto list = ui::ScreenRegistry::shared().make(kStoryboard, "personFansAndFolloweVC");
    if (!nav || !list) return;
    // Type 1 opens the fans list and type 2 the followed list. The list receives the profile's
    // user id, not user_id.
    ui::setValueForKey(list.get(), "type", type);
    ui::setValueForKey(list.get(), "user_id", personInfo.user_id);
    nav->pushViewController(list, true);
}

void OtherUserCenterVC::showFansViewTouch() { pushFansList(1); }

void OtherUserCenterVC::showFollowViewTouch() { pushFansList(2); }

// ---- the rows' menu and likes

void OtherUserCenterVC::moreBtnAction(PicAndNumButton& sender) {
    base::Log::line("更多方法实现~~~~");
    if (!sender.vidOraAndShareData) return;
    selectedArticle = sender.vidOraAndShareData;
    selectUserId = selectedArticle->user_id_art;
    auto items = menuItemsFor(*selectedArticle);
    // The viewer menu applies when someone is signed in and is not the post's author. A
    // currentUserId of 0 never matches an author.
    const bool viewerMenu = ZpUser::currentZpUser() && !(currentUserId >= 1 && currentUserId == selectUserId);
    // The first and last items are replaced only when there are at least three, so the middle
    // items stay as they are.
    if (viewerMenu && items.size() >= 3) {
        // The follow and black-list items read the centre's profile, not the post.
        const bool follow = personInfo.is_in_blacklist != 0 || personInfo.is_friend == 0;
        items.front() = otherCentreItem(follow ? "关注" : "已关注", "guanZhu");
        items.back() = personInfo.is_in_blacklist != 0 ? otherCentreItem("移除黑名单", "removeBlackList")
                                                       : otherCentreItem("加入黑名单", "addBlackList");
    }
    showActionSheet(items);
}

void OtherUserCenterVC::likeBtnAction(PicAndNumButton& sender) {
    // The gate reads the viewer as of this centre's last appearance.
    if (!currentUser) {
        showLogin();
        return;
    }
    UserCentreHost::likeBtnAction(sender);
}

void OtherUserCenterVC::unLikeBtnAction(PicAndNumButton& sender) {
    // The same sign-in gate as likeBtnAction, applied before the host handles the unlike.
    if (!currentUser) {
        showLogin();
        return;
    }
    UserCentreHost::unLikeBtnAction(sender);
}
