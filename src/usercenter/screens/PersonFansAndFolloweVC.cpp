/*
 * Shows one user's fans or followees, fetched whole from the service on each pull-down and drawn
 * as friend rows. viewDidLoad builds the back button, the pull-down header and the empty-list
 * picture. viewDidAppear starts the first pull once, and each reply ends in listArrived or
 * listFailed, both of which stop the header. Tapping a row's relation icon changes the follow
 * through posts::changeFollowFromList, flips that row's flag and sets needRefreshPersonCenter,
 * which viewDidDisappear posts as "personCenterNotification". respondToGlobal applies follow
 * changes made on other screens each time this one appears.
 */
#include "usercenter/screens/PersonFansAndFolloweVC.h"

#include <algorithm>

#include "kit/Helper.h"
#include "kit/TimedTextHUD.h"
#include "model/AppState.h"
#include "model/FriendsInfoData.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebImage.h"
#include "posts/UserListFollow.h"
#include "service/ServiceError.h"
#include "service/ZpApiUtil.h"
#include "usercenter/FriendsCell.h"
#include "usercenter/UITapGestureRecognizerForFans.h"

PersonFansAndFolloweVC::PersonFansAndFolloweVC() = default;

PersonFansAndFolloweVC::~PersonFansAndFolloweVC() = default;

std::shared_ptr<PersonFansAndFolloweVC> PersonFansAndFolloweVC::self() {
    return std::static_pointer_cast<PersonFansAndFolloweVC>(shared_from_this());
}

// Only "type" and "user_id" are taken by name; any other key reports false.
bool PersonFansAndFolloweVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "type") return ui::anyValue(value, type);
    if (key == "user_id") return ui::anyValue(value, user_id);
    return false;
}

void PersonFansAndFolloweVC::viewDidLoad() {
    auto nav = navigationController();
    if (nav) nav->navigationBar()->setTintColor(gfx::Color::black());
    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->setTitle("", ui::ControlStateNormal);
    back->setBackgroundColor(gfx::Color::clear());
    // The tap captures the screen weakly, so the button held by the bar does not keep a popped
    // screen alive.
    back->addTarget(ui::ControlEventTouchUpInside, [weak = std::weak_ptr<PersonFansAndFolloweVC>(self())](ui::Control&) {
        if (auto vc = weak.lock()) vc->btnEventReturn();
    }, "btnEventReturn");
    // The negative fixed space shifts the back button 10 points toward the bar's left edge.
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    // Only a successful follow toggle in relationShipEvent sets this, and viewDidDisappear reports
    // it.
    needRefreshPersonCenter = false;
    // Any type other than 1 or 2 leaves the title unset, and refreshPullDown then asks for
    // nothing.
    if (type == 1) setTitle("粉丝");
    if (type == 2) setTitle("关注的人");

    auto table = tableView();
    table->registerClass<FriendsCell>(FriendsCell::kIdentifier);
    // The header's pull runs refreshPullDown; its state and time labels are hidden so only the
    // animation shows.
    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self(), [](PersonFansAndFolloweVC& vc) { vc.refreshPullDown(); }));
    header_->setTitle("", ui::RefreshState::Idle);
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    ui::setRefreshHeader(*table, header_);
    // Lets viewDidAppear start exactly one automatic pull, on the first appearance.
    isFirst = true;
    listFriendsInfo.clear();
    // A zero user_id names nobody whose list could be asked for, so the screen pops itself.
    if (user_id == 0 && nav) nav->popViewControllerIfOnStack(this, true);
    auto user = ZpUser::currentZpUser();
    // Stays 0 when nobody is signed in; rows then hide their relation icons and relationShipEvent
    // ignores taps.
    currentUserId = user ? user->user_id : 0;

    const gfx::Size screen = view()->bounds().size;
    const double w = screen.width;
    // Half the screen's width, centred, one third down the space left over: on a 320 by 568 view
    // it is 160 square at x 80, y (568 - 160) / 3 = 136.
    backImage = std::make_shared<ui::ImageView>(gfx::Rect(w * 0.25, (screen.height - w * 0.5) / 3, w * 0.5, w * 0.5));
    backImage->setImage(gfx::Image::named("person_no_fans_bg.png"));
    backImage->setContentMode(ui::ContentMode::ScaleAspectFit);
    // As a subview of the table it scrolls with the rows; it shows until listArrived finds rows.
    table->addSubview(backImage);
    setExtraCellLineHidden(*table);
}

// An empty footer ends the table after the last row; listArrived calls this again so a too-long
// line from an earlier pull is replaced.
void PersonFansAndFolloweVC::setExtraCellLineHidden(ui::TableView& tableView) {
    auto footer = std::make_shared<ui::View>();
    footer->setBackgroundColor(gfx::Color::clear());
    tableView.setTableFooterView(footer);
}

void PersonFansAndFolloweVC::showListTooLong() {
    // In place of the rows' end, and it stays: the empty-list picture would say nobody is there.
    const double width = view()->bounds().width();
    // A 44-point strip with the line inset 15 points on each side (width - 30).
    auto footer = std::make_shared<ui::View>(gfx::Rect(0, 0, width, kTooLongFooterHeight));
    footer->setBackgroundColor(gfx::Color::clear());
    auto line = std::make_shared<ui::Label>(gfx::Rect(15, 0, width - 30, kTooLongFooterHeight));
    line->setText(kListTooLongText);
    line->setFont(gfx::Font::system(13));
    line->setTextColor(gfx::Color::fromRGB255(159, 159, 160));
    line->setTextAlignment(gfx::TextAlignment::Center);
    footer->addSubview(line);
    tableView()->setTableFooterView(footer);
    backImage->setHidden(true);
}

void PersonFansAndFolloweVC::listFailed(const std::optional<base::Error>& error) {
    // Every failure stops the header first, so a new pull can start.
    header_->endRefreshing();
    // A list the service sends whole that is too long to read comes back the same at every
    // pull: the screen says why it shows nothing, rather than "try again".
    if (error && ServiceError::isReplyTooLarge(*error)) {
        showListTooLong();
        return;
    }
    // Any other failure shows "无法获取" for 1.5 seconds and leaves the rows already shown.
    TimedTextHUD::show(view().get(), "无法获取", 1.5);
}

void PersonFansAndFolloweVC::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // The tab bar is hidden while this screen is shown.
    if (auto tabs = AppState::shared().myTabController.lock()) tabs->tabBar()->setHidden(true);
}

void PersonFansAndFolloweVC::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    // Later appearances, such as coming back from a pushed user centre, keep the list and only
    // apply follow changes from elsewhere.
    if (isFirst) {
        header_->beginRefreshing();
        isFirst = false;
    }
    respondToGlobal();
}

void PersonFansAndFolloweVC::viewDidDisappear(bool animated) {
    ui::TableViewController::viewDidDisappear(animated);
    // Posted on every disappearance, including when a user centre is pushed on top; once a toggle
    // has set the flag, each later disappearance says "needReload".
    base::NotificationCenter::defaultCenter().post(
        "personCenterNotification", this, {{"fromFlag", needRefreshPersonCenter ? "needReload" : "needNotReload"}});
}

void PersonFansAndFolloweVC::btnEventReturn() {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

// ---- loading

void PersonFansAndFolloweVC::refreshPullDown() {
    mPullType = 1;
    // Fans and followees are asked by different service tasks; both replies go through listArrived
    // and listFailed.
    if (type == 1) getPersonFansDataFromNet();
    if (type == 2) getPersonFolloweeDataFromNet();
}

void PersonFansAndFolloweVC::listArrived(std::vector<std::shared_ptr<FriendsInfoData>> list) {
    // A fans reply with nobody keeps the rows shown; a followees reply always replaces them.
    if (type != 1 || !list.empty()) listFriendsInfo.clear();
    // Replacing the footer here drops a too-long line left by an earlier failed pull.
    header_->endRefreshing();
    setExtraCellLineHidden(*tableView());
    for (auto& user : list) {
        // Null entries are dropped, so every row has a record for cellForRowAtIndexPath to read.
        if (user) listFriendsInfo.push_back(user);
    }
    tableView()->reloadData();
    // The picture shows exactly when no rows remain, so an empty fans reply that kept old rows
    // keeps it hidden.
    backImage->setHidden(!listFriendsInfo.empty());
}

void PersonFansAndFolloweVC::getPersonFansDataFromNet() {
    auto failed = base::weakly(self(), [](PersonFansAndFolloweVC& vc, const std::optional<base::Error>& error) {
        vc.listFailed(error);
    });
    ZpApiUtil::getPersonFansListTask(
        user_id, base::weakly(self(), [](PersonFansAndFolloweVC& vc, std::vector<std::shared_ptr<FriendsInfoData>> list) {
            vc.listArrived(std::move(list));
        }),
        failed);
}

void PersonFansAndFolloweVC::getPersonFolloweeDataFromNet() {
    auto failed = base::weakly(self(), [](PersonFansAndFolloweVC& vc, const std::optional<base::Error>& error) {
        vc.listFailed(error);
    });
    ZpApiUtil::getPersonFolloweeListTask(
        user_id, base::weakly(self(), [](PersonFansAndFolloweVC& vc, std::vector<std::shared_ptr<FriendsInfoData>> list) {
            vc.listArrived(std::move(list));
        }),
        failed);
}

// ---- follow toggles

void PersonFansAndFolloweVC::relationShipEvent(UITapGestureRecognizerForFans& recognizer) {
    base::Log::line("粉丝按钮点击事件");
    // A signed-out viewer cannot follow anyone.
    if (currentUserId < 1) return;
    // The record is found by the user id the tap carries, so the tap still reaches the right
    // record after the list has been reloaded; an id no longer listed is ignored.
    auto row = posts::rowOfUser(listFriendsInfo, recognizer.user_id);
    if (!row) return;
    base::Log::line("改变关注状态");
    // The callback holds the record itself, so on success the flip of is_m_friend lands on that
    // record and its relation is redrawn.
    posts::changeFollowFromList(self(), row->user_id, row->is_m_friend, [row](ui::ViewController& screen) {
        auto& vc = static_cast<PersonFansAndFolloweVC&>(screen);
        vc.needRefreshPersonCenter = true;
        row->is_m_friend = !row->is_m_friend;
        posts::showRelationOfRecord(vc.listFriendsInfo, row, *vc.tableView());
    });
}

void PersonFansAndFolloweVC::respondToGlobal() {
    // Runs at each appearance so follows changed on pushed screens show on these rows.
    posts::applyFriendshipChanges(listFriendsInfo, *tableView());
}

// ---- rows

long PersonFansAndFolloweVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(listFriendsInfo.size()); }

double PersonFansAndFolloweVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return FriendsCell::kHeight; }

std::shared_ptr<ui::TableViewCell> PersonFansAndFolloweVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
    auto cell = posts::dequeueUserRow(tableView, indexPath);
    // A row past the list gets an unfilled cell rather than reading outside listFriendsInfo.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= listFriendsInfo.size()) return cell;
    const auto& row = *listFriendsInfo[static_cast<size_t>(indexPath.row)];
    posts::fillUserRow(*cell, row.user_nick, row.user_gender, row.user_portrait);

    // No icon for a signed-out viewer or on the viewer's own row; with currentUserId 0 every row
    // hides it.
    const bool noIcon = currentUserId < 1 || row.user_id == currentUserId;
    cell->friendRelationshipImage->setHidden(noIcon);
    // Cells are reused, so taps from an earlier row are dropped before this row's tap is added.
    posts::dropRelationTaps(*cell);
    if (type == 1 || type == 2) {
        posts::showRelationTap(*cell, row.user_id, row.is_m_friend, row.is_friend_m,
                               [weak = std::weak_ptr<PersonFansAndFolloweVC>(self())](UITapGestureRecognizerForFans& tap) {
                                   if (auto vc = weak.lock()) vc->relationShipEvent(tap);
                               });
    } else {
        cell->friendRelationshipImage->setImage({});
    }
    // The relation area shows only on the viewer's own lists: signed in as 7 and viewing user 42's
    // fans, it is hidden.
    cell->friendRelationSuperView->setHidden(user_id != currentUserId);
    return cell;
}

void PersonFansAndFolloweVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= listFriendsInfo.size()) return;
    // Opens the tapped user's centre by their user_id.
    posts::pushUserCentre(*this, listFriendsInfo[static_cast<size_t>(indexPath.row)]->user_id, true);
}
