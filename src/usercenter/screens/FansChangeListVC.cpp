/*
 * Lists "new fan" notices for the signed-in user, paged by message id, and lets each row follow
 * that fan back. The first viewDidAppear starts the header's pull-down. That takes a refresh
 * ticket from `paging_` and asks for the newest page (id 0); each arriving page is checked against
 * its ticket, then appended, and the last notice's message_id becomes the cursor for the next
 * pull-up. Tapping a row's icon container toggles the follow through changeFriendshipTask and
 * redraws that row's icon. Selecting a row pushes the other user's centre. The back button pops
 * this screen and posts "cartoonListRefresh".
 */
#include "usercenter/screens/FansChangeListVC.h"

#include <algorithm>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/TimedTextHUD.h"
#include "model/FansListCountData.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebImage.h"
#include "service/ZpApiUtil.h"
#include "usercenter/FriendsCell.h"

namespace {

gfx::Image newFanRelationImage(bool status) {
    // true → the mutual-friend picture, false → the followee picture.
    return gfx::Image::named(status ? "person_my_friend.png" : "person_my_followee.png");
}

}  // namespace

// ---- the row

FansListCell::FansListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const auto& content = contentView();
    content->setBackgroundColor(gfx::Color::white());
    personImageView = std::make_shared<ui::ImageView>();
    personImageView->setBackgroundColor(colorWithHex(0xEFEFF4));
    personImageView->setClipsToBounds(true);
    personImageView->layer()->setCornerRadius(6);
    personName = std::make_shared<ui::Label>();
    personName->setFont(gfx::Font::system(15));
    personName->setTextColor(colorWithHex(0x3D3D3D));
    sexImageView = std::make_shared<ui::ImageView>();
    sexImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    reason = std::make_shared<ui::Label>();
    reason->setFont(gfx::Font::system(12));
    reason->setTextColor(colorWithHex(0x9A9A9A));
    imageViewBig = std::make_shared<ui::View>();
    imageViewBig->setUserInteractionEnabled(true);
    relationImageView = std::make_shared<ui::ImageView>();
    relationImageView->setContentMode(ui::ContentMode::Center);
    imageViewBig->addSubview(relationImageView);
    // The follow icon sits inside imageViewBig, so the whole container strip receives the tap, not
    // just the icon.
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{personImageView, personName, sexImageView, reason,
                                                                       imageViewBig}) {
        content->addSubview(view);
    }
}

FansListCell::~FansListCell() = default;

void FansListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    personImageView->setFrame({12, (height - 44) / 2, 44, 44});
    const double left = 66;
    // Worked example with a 320 × 64 content view: the avatar is at (12, 10, 44, 44), room = 320 −
    // 66 − 70 = 184, so the name is at most 164 wide.
    const double room = width - left - 70;
    const double nameWidth = std::min(room - 20, personName->sizeThatFits({room - 20, 20}).width);
    personName->setFrame({left, 12, nameWidth, 20});
    // The gender icon follows the name's fitted width, 4 points after it.
    sexImageView->setFrame({left + nameWidth + 4, 15, 14, 14});
    reason->setFrame({left, 36, room, 16});
    // The tap container is the rightmost 64 points at full height; the icon inside it is centred
    // vertically, e.g. y = 20 for a row 64 tall.
    imageViewBig->setFrame({width - 64, 0, 64, height});
    relationImageView->setFrame({10, (height - 24) / 2, 44, 24});
}

// ---- the screen

FansChangeListVC::FansChangeListVC() { setTitle("新的粉丝"); }

FansChangeListVC::~FansChangeListVC() = default;

std::shared_ptr<FansChangeListVC> FansChangeListVC::self() {
    return std::static_pointer_cast<FansChangeListVC>(shared_from_this());
}

void FansChangeListVC::viewDidLoad() {
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->setTitle("", ui::ControlStateNormal);
    back->setBackgroundColor(gfx::Color::clear());
    back->addTarget(ui::ControlEventTouchUpInside, [weak = std::weak_ptr<FansChangeListVC>(self())](ui::Control&) {
        if (auto vc = weak.lock()) vc->btnEventReturn();
    }, "btnEventReturn");
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    setTitle("新的粉丝");
    // The list starts empty; rows come only from the first pull-down.
    fansList.clear();

    auto table = tableView();
    table->registerClass<FansListCell>(FansListCell::kIdentifier);
    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self(), [](FansChangeListVC& vc) { vc.refreshPullDown(); }));
    header_->setTitle("", ui::RefreshState::Idle);
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    ui::setRefreshHeader(*table, header_);
    footer_ = std::make_shared<ui::RefreshAutoFooter>(base::weakly(self(), [](FansChangeListVC& vc) { vc.refreshPullUp(); }));
    footer_->setTitle("", ui::RefreshState::Idle);
    footer_->setRefreshingTitleHidden(true);
    ui::setRefreshFooter(*table, footer_);
    // Makes the first viewDidAppear start the refresh; later appearances keep the list as it is.
    isFirst = true;
    auto user = ZpUser::currentZpUser();
    // 0 stands for signed out; getListFromNet and relationShipEvent then ask the server for
    // nothing.
    currentUserId = user ? user->user_id : 0;
    setExtraCellLineHidden(*table);
}

void FansChangeListVC::setExtraCellLineHidden(ui::TableView& tableView) {
    // An empty, clear view set as the table footer; it replaces any footer the table had.
    auto footer = std::make_shared<ui::View>();
    footer->setBackgroundColor(gfx::Color::clear());
    tableView.setTableFooterView(footer);
}

void FansChangeListVC::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    if (isFirst) {
        header_->beginRefreshing();
        isFirst = false;
    }
}

void FansChangeListVC::btnEventReturn() {
    // The strong reference keeps this controller alive through the pop, which may drop the
    // navigation controller's reference, until the notification naming `this` has been posted.
    auto keep = self();
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
    base::NotificationCenter::defaultCenter().post("cartoonListRefresh", this, {{"carttonListRefresh", "refresh"}});
}

// ---- loading

void FansChangeListVC::stopRefreshControl(const ui::ListPaging::Ticket& ticket) {
    // The ticket's refresh flag tells which control started the request: the header for a
    // pull-down, the footer for a pull-up.
    if (ticket.refresh) {
        header_->endRefreshing();
    } else {
        footer_->endRefreshing();
    }
}

void FansChangeListVC::getListFromNet(int64_t messageId, const ui::ListPaging::Ticket& ticket) {
    if (currentUserId == 0) {
        // Nothing to ask for signed out; the started indicator ends at once instead of spinning.
        paging_.failed(ticket);
        // The failed ticket is released first, so a later pull can get a new one.
        stopRefreshControl(ticket);
        return;
    }
    ZpApiUtil::getFansChangeListTask(
        messageId,
        base::weakly(self(),
                     [ticket](FansChangeListVC& vc, std::vector<std::shared_ptr<FansListCountData>> page) {
                         // A page asked before the latest pull-down belongs to the list it replaced.
                         if (!vc.paging_.arrived(ticket, page.size())) {
                             vc.stopRefreshControl(ticket);
                             return;
                         }
                         // A pull-down replaces the list and shows the footer again, in case an
                         // earlier empty pull-up hid it.
                         if (ticket.refresh) {
                             vc.fansList.clear();
                             vc.header_->endRefreshing();
                             vc.footer_->setHidden(false);
                         } else {
                             vc.footer_->endRefreshing();
                             // An empty pull-up page means there is nothing older, so the footer
                             // is hidden until the next pull-down.
                             if (page.empty()) vc.footer_->setHidden(true);
                         }
                         for (auto& notice : page) {
                             // Null entries are skipped but still counted in the page size given
                             // to arrived.
                             if (notice) vc.fansList.push_back(notice);
                         }
                         // The cursor moves only when the page's last entry is present. With a
                         // null last entry, the next pull-up asks for the same page again.
                         if (!page.empty() && page.back()) vc.message_id = page.back()->message_id;
                         // A pull-down always reloads, so an emptied list is shown; an empty list
                         // after a pull-up has nothing new to draw.
                         if (!vc.fansList.empty() || ticket.refresh) vc.tableView()->reloadData();
                     }),
        base::weakly(self(), [ticket](FansChangeListVC& vc, const std::optional<base::Error>&) {
            vc.stopRefreshControl(ticket);
            // A false result from failed means the ticket was already superseded, so an old error
            // leaves the current list alone.
            if (!vc.paging_.failed(ticket)) return;
            if (ticket.refresh) {
                // The emptied list's next page is the newest one again.
                vc.fansList.clear();
                vc.message_id = 0;
                vc.tableView()->reloadData();
            }
            TimedTextHUD::show(vc.view().get(), "无法获取", 1.5);
        }));
}

void FansChangeListVC::refreshPullDown() {
    mPullType = 1;
    // The cursor 0 asks for the newest page; message_id is replaced once the page arrives.
    getListFromNet(0, paging_.refresh());
}

void FansChangeListVC::refreshPullUp() {
    // The self-loading footer can start while a pull-down or a page is on its way (a short list
    // released after the pull): it asks for nothing then, and the pull-down's page replaces the
    // list anyway.
    const auto ticket = paging_.nextPage(header_.get());
    if (!ticket) {
        footer_->endRefreshing();
        return;
    }
    mPullType = 2;
    // Asks for the page after the last notice shown, using the cursor set by the previous page.
    getListFromNet(message_id, *ticket);
}

// ---- follow back

void FansChangeListVC::relationShipEvent(UITapGestureRecognizerNewFans& recognizer) {
    base::Log::line("粉丝按钮点击事件");
    if (currentUserId == 0) return;
    // The row is found by the recognizer's user_id only, and the first match wins. The status the
    // recognizer recorded is not used; the row's current status decides.
    auto it = std::find_if(fansList.begin(), fansList.end(), [&](const auto& row) { return row->user_id == recognizer.user_id; });
    if (it == fansList.end()) return;
    base::Log::line("改变关注状态");
    auto row = *it;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    // add = 1 (follow) when the row's status is false, 0 when it is true.
    const int64_t add = row->status ? 0 : 1;
    ZpApiUtil::changeFriendshipTask(
        row->user_id, add,
        base::weakly(self(), [row, hud, add](FansChangeListVC& vc, bool done) {
            // A refused follow ("result" false) changes nothing and says so.
            if (!done) {
                Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, add);
                return;
            }
            // The captured row object is toggled even if a pull-down has since dropped it from the
            // list. In that case find fails and no cell is redrawn.
            row->status = !row->status;
            auto at = std::find(vc.fansList.begin(), vc.fansList.end(), row);
            if (at != vc.fansList.end()) {
                const auto path = ui::IndexPath::forRow(static_cast<long>(at - vc.fansList.begin()), 0);
                // Returns a cell only for a row the table has one for; otherwise only the model
                // changes, and the next cellForRowAtIndexPath draws the new icon.
                if (auto cell = std::dynamic_pointer_cast<FansListCell>(vc.tableView()->cellForRowAtIndexPath(path))) {
                    cell->relationImageView->setImage(newFanRelationImage(row->status));
                }
            }
            Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 0, add);
        }),
        [hud, add](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, add); });
}

// ---- rows

long FansChangeListVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(fansList.size()); }

double FansChangeListVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return FansListCell::kHeight; }

std::shared_ptr<ui::TableViewCell> FansChangeListVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FansListCell>(
        tableView.dequeueReusableCellWithIdentifier(FansListCell::kIdentifier, indexPath));
    // If the table gives back no cell, a new one is built with the default identifier.
    if (!cell) cell = std::make_shared<FansListCell>();
    // An index outside fansList gets the cell as it is, unfilled.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= fansList.size()) return cell;
    const auto& row = *fansList[static_cast<size_t>(indexPath.row)];
    // Cleared first so a reused cell does not show the previous user's avatar while the new one
    // loads.
    cell->personImageView->setImage({});
    if (row.avatar_path) ui::setImageWithURL(*cell->personImageView, *row.avatar_path);
    cell->personName->setText(row.nickname.value_or(""));
    cell->reason->setText(row.content.value_or(""));
    cell->sexImageView->setImage(gfx::Image::named(FriendsCell::sexImageName(row.author_gender)));
    // Reused cells would otherwise collect one recognizer per fill and fire for earlier users too.
    for (const auto& old : cell->imageViewBig->gestureRecognizers()) cell->imageViewBig->removeGestureRecognizer(old.get());
    auto tap = std::make_shared<UITapGestureRecognizerNewFans>([weak = std::weak_ptr<FansChangeListVC>(self())](ui::GestureRecognizer& r) {
        if (auto vc = weak.lock()) vc->relationShipEvent(static_cast<UITapGestureRecognizerNewFans&>(r));
    });
    // Only user_id is read back by relationShipEvent; the image and status are carried along on
    // the recognizer.
    tap->user_id = row.user_id;
    tap->relationImage = cell->relationImageView;
    tap->status = row.status;
    cell->imageViewBig->addGestureRecognizer(tap);
    cell->relationImageView->setImage(newFanRelationImage(row.status));
    return cell;
}

void FansChangeListVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= fansList.size()) return;
    // Does nothing if the registry can't make the screen or there is no navigation controller. The
    // user id is set by key, so the target screen must accept "user_id".
    auto centre = ui::ScreenRegistry::shared().make(kStoryboard, "otherUserCenterVC");
    auto nav = navigationController();
    if (!centre || !nav) return;
    ui::setValueForKey(centre.get(), "user_id", fansList[static_cast<size_t>(indexPath.row)]->user_id);
    centre->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(centre, true);
}
