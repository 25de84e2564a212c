/*
 * Lists the users who liked one post, loading pages from the service into a table. viewDidLoad
 * wires a pull-down header and an auto footer to refreshPullDown and refreshPullUp, and the first
 * viewDidAppear starts the header refreshing. Both pulls go through getLikedUserFromNet, which
 * asks for one page after a like id and hands it, tagged with a paging ticket, to pageArrived;
 * paging_ decides whether that page still counts. Each row's relation icon toggles following
 * through relationShipEvent, and selecting a row opens that user's centre. On every appearance
 * respondToGlobal folds in follow changes made elsewhere.
 */
#include "posts/AllVidOraLikedUserVC.h"

#include <algorithm>
#include <cstdlib>

#include "kit/Helper.h"
#include "kit/TimedTextHUD.h"
#include "model/AppState.h"
#include "model/LikedUserData.h"
#include "model/ZpUser.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebImage.h"
#include "posts/UserListFollow.h"
#include "service/ZpApiUtil.h"
#include "usercenter/FriendsCell.h"
#include "usercenter/UITapGestureRecognizerForFans.h"

// Every opener hides the tab bar for it.
AllVidOraLikedUserVC::AllVidOraLikedUserVC() { setHidesBottomBarWhenPushed(true); }

AllVidOraLikedUserVC::~AllVidOraLikedUserVC() = default;

// shared_from_this needs this screen to be owned by a shared_ptr; every loading and tap callback
// in this file is built from this pointer.
std::shared_ptr<AllVidOraLikedUserVC> AllVidOraLikedUserVC::self() {
    return std::static_pointer_cast<AllVidOraLikedUserVC>(shared_from_this());
}

// Only these two keys are taken and any other key returns false; for the two known keys the result
// is whatever the conversion helper reports.
bool AllVidOraLikedUserVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "vidOra_id") return posts::idFromValue(value, vidOra_id);
    if (key == "type") return ui::anyValue(value, type);
    return false;
}

void AllVidOraLikedUserVC::viewDidLoad() {
    // A fresh load starts from an empty list with cursor 0, so the first pull-up can only follow a
    // refreshed page.
    listFriendsInfo.clear();
    last_like_id = 0;
    setTitle("点赞的人");
    auto table = tableView();
    table->registerClass<FriendsCell>(FriendsCell::kIdentifier);
    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self(), [](AllVidOraLikedUserVC& vc) { vc.refreshPullDown(); }));
    header_->setTitle("", ui::RefreshState::Idle);
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    ui::setRefreshHeader(*table, header_);
    footer_ = std::make_shared<ui::RefreshAutoFooter>(base::weakly(self(), [](AllVidOraLikedUserVC& vc) { vc.refreshPullUp(); }));
    footer_->setTitle("", ui::RefreshState::Idle);
    footer_->setRefreshingTitleHidden(true);
    ui::setRefreshFooter(*table, footer_);
    // Lets viewDidAppear start exactly one automatic refresh, on the first appearance only.
    isFirst = true;
    table->setRowHeight(FriendsCell::kHeight);
    auto user = ZpUser::currentZpUser();
    // 0 when no one is signed in, which makes relationShipEvent ignore every tap.
    currentUserId = user ? user->user_id : 0;
    setExtraCellLineHidden(*table);
}

void AllVidOraLikedUserVC::setExtraCellLineHidden(ui::TableView& tableView) {
    auto footer = std::make_shared<ui::View>();
    footer->setBackgroundColor(gfx::Color::clear());
    tableView.setTableFooterView(footer);
}

void AllVidOraLikedUserVC::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    // Starting the header calls refreshPullDown through its callback; later appearances keep the
    // rows and only apply follow changes.
    if (isFirst) {
        header_->beginRefreshing();
        isFirst = false;
    }
    respondToGlobal();
}

// ---- loading

void AllVidOraLikedUserVC::refreshPullDown() {
    // Records the kind of the last pull (1 down, 2 up); nothing in this file reads it.
    mPullType = 1;
    // A pull-down always asks from like id 0, and its refresh ticket makes any page still on its
    // way stale.
    getLikedUserFromNet(0, paging_.refresh());
}

void AllVidOraLikedUserVC::refreshPullUp() {
    const auto ticket = paging_.nextPage();
    if (!ticket) {
        // The first page or a page is on its way: this pull would ask a page already asked.
        footer_->endRefreshing();
        return;
    }
    mPullType = 2;
    getLikedUserFromNet(last_like_id, *ticket);
}

// Each callback captures its own ticket, so a reply is matched to the request that asked for it.
// On failure, paging_.failed(ticket) decides whether the "无法获取" notice shows.
void AllVidOraLikedUserVC::getLikedUserFromNet(int64_t likeId, const ui::ListPaging::Ticket& ticket) {
    ZpApiUtil::showLikedUserTask(
        vidOra_id, likeId,
        base::weakly(self(), [ticket](AllVidOraLikedUserVC& vc, std::vector<std::shared_ptr<LikedUserData>> page) {
            vc.pageArrived(ticket, std::move(page));
        }),
        base::weakly(self(), [ticket](AllVidOraLikedUserVC& vc, const std::optional<base::Error>&) {
            // The rows, the last like id and the footer stay as they were.
            if (ticket.refresh) {
                vc.header_->endRefreshing();
            } else {
                vc.footer_->endRefreshing();
            }
            if (vc.paging_.failed(ticket)) TimedTextHUD::show(vc.view().get(), "无法获取", 1.5);
        }));
}

void AllVidOraLikedUserVC::pageArrived(const ui::ListPaging::Ticket& ticket, std::vector<std::shared_ptr<LikedUserData>> page) {
    // Null entries are dropped first, so the count given to paging_ and the new cursor come from
    // real rows only.
    page.erase(std::remove(page.begin(), page.end(), nullptr), page.end());
    if (ticket.refresh) {
        // The spinner stops before the staleness check, so even a stale reply ends it.
        header_->endRefreshing();
    } else {
        footer_->endRefreshing();
    }
    // A page asked before the last pull-down belongs to the list it replaced.
    if (!paging_.arrived(ticket, page.size())) return;
    // Example: a refresh brings 20 likers. The old rows are cleared, the footer shows again, and
    // last_like_id becomes the 20th liker's like id. A later pull-up that returns 0 likers hides
    // the footer.
    if (ticket.refresh) {
        // An empty first page keeps what was shown.
        if (!page.empty()) listFriendsInfo.clear();
        footer_->setHidden(false);
    } else if (page.empty()) {
        // The end of the list: no more pull-ups until the next pull-down.
        footer_->setHidden(true);
    }
    for (auto& liker : page) listFriendsInfo.push_back(liker);
    // The cursor for the next pull-up is the like id of the last liker of the newest page.
    if (!page.empty()) last_like_id = page.back()->like_id;
    // An empty list skips the reload and leaves the table as last drawn.
    if (!listFriendsInfo.empty()) tableView()->reloadData();
}

// ---- follow toggles

void AllVidOraLikedUserVC::relationShipEvent(UITapGestureRecognizerForFans& recognizer) {
    if (currentUserId == 0) return;
    // The row is found by the tap's user id, not its position, so it still matches after reloads
    // or scrolling.
    auto liker = posts::rowOfUser(listFriendsInfo, recognizer.user_id);
    if (!liker) return;
    // The callback gets back a plain screen reference and casts it to this type to reach the list
    // and the table.
    posts::changeFollowFromList(self(), liker->user_id, liker->is_m_friend, [liker](ui::ViewController& screen) {
        auto& vc = static_cast<AllVidOraLikedUserVC&>(screen);
        // The record follows the reply even when its row has scrolled away, so the row shows
        // the new relation when it comes back; the overlay always gets the result.
        liker->is_m_friend = !liker->is_m_friend;
        posts::showRelationOfRecord(vc.listFriendsInfo, liker, *vc.tableView());
    });
}

void AllVidOraLikedUserVC::respondToGlobal() {
    // Runs on every appearance, so rows pick up relations changed on other screens.
    posts::applyFriendshipChanges(listFriendsInfo, *tableView());
}

// ---- rows

long AllVidOraLikedUserVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(listFriendsInfo.size()); }

double AllVidOraLikedUserVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return FriendsCell::kHeight; }

std::shared_ptr<ui::TableViewCell> AllVidOraLikedUserVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath) {
    auto cell = posts::dequeueUserRow(tableView, indexPath);
    // A row index outside the list returns the dequeued cell unfilled.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= listFriendsInfo.size()) return cell;
    const auto& liker = *listFriendsInfo[static_cast<size_t>(indexPath.row)];
    cell->friendTimeLabel->setText(liker.createTime.value_or(""));
    cell->friendPortraitView->layer()->setCornerRadius(6);
    cell->friendPortraitView->setClipsToBounds(true);
    posts::fillUserRow(*cell, liker.user_nick, liker.user_gender, liker.user_portrait);

    // A reused row drops the carrier of the liker it showed before.
    posts::dropRelationTaps(*cell);
    // The signed-in user's own row gets no relation tap.
    if (liker.user_id != currentUserId) {
        posts::showRelationTap(*cell, liker.user_id, liker.is_m_friend, liker.is_friend_m,
                               [weak = std::weak_ptr<AllVidOraLikedUserVC>(self())](UITapGestureRecognizerForFans& tap) {
                                   if (auto vc = weak.lock()) vc->relationShipEvent(tap);
                               });
    } else {
        // The own row: no relation to oneself.
        cell->friendRelationshipImage->setImage({});
    }
    return cell;
}

void AllVidOraLikedUserVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= listFriendsInfo.size()) return;
    // Takes the user id from the same row the index points to, after the range check above.
    posts::pushUserCentre(*this, listFriendsInfo[static_cast<size_t>(indexPath.row)]->user_id, false);
}
