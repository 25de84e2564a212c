/*
 * Shows the black list page by page and lets the user remove an entry or open its user centre. The
 * cell class builds a row's views once and lays them out, and the controller fills rows from
 * arrayList. The pull-down header reloads from the first page and replaces arrayList, while the
 * pull-up footer appends the next page. paging_ hands each request a ticket, so only replies it
 * still accepts change the list. Row buttons carry their row in tags. Removing asks through an
 * alert, then calls the service and drops the record it captured. An empty list shows a picture
 * over the table.
 */
#include "usercenter/screens/BlackListTableViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "kit/TimedTextHUD.h"
#include "kit/Utility.h"
#include "model/BlackListData.h"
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
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebImage.h"
#include "service/ZpApiUtil.h"
#include "usercenter/FriendsCell.h"

namespace {

// Background grey shared by the table, the refresh views and the avatar placeholder.
constexpr int64_t kBlackListBackground = 0xEFEFF4;
constexpr double kBlackListEmptySide = 250;
constexpr const char* kBlackListNetworkText = "哎呀糟糕，网络不通Kiru爬不过去鸟！";

}  // namespace

// ---- the row

BlackListTableViewCell::BlackListTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    // The row shows no selection highlight; its taps come from the two buttons.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& content = contentView();
    content->setBackgroundColor(gfx::Color::white());
    imgAuthor = std::make_shared<ui::ImageView>();
    imgAuthor->setBackgroundColor(colorWithHex(kBlackListBackground));
    imgAuthor->setClipsToBounds(true);
    imgAuthor->layer()->setCornerRadius(5);
    btnAuthor = std::make_shared<ui::Button>();
    btnAuthor->setBackgroundColor(gfx::Color::clear());
    labName = std::make_shared<ui::Label>();
    labName->setFont(gfx::Font::system(15));
    labName->setTextColor(colorWithHex(0x3D3D3D));
    imgSex = std::make_shared<ui::ImageView>();
    imgSex->setContentMode(ui::ContentMode::ScaleAspectFit);
    btnRemove = std::make_shared<ui::Button>();
    btnRemove->setTitle("移除", ui::ControlStateNormal);
    btnRemove->setTitleColor(colorWithHex(0xF25A5A), ui::ControlStateNormal);
    btnRemove->titleLabel()->setFont(gfx::Font::system(14));
    btnRemove->setBackgroundColor(gfx::Color::clear());
    btnRemove->layer()->setCornerRadius(4);
    btnRemove->layer()->setBorderWidth(1);
    btnRemove->layer()->setBorderColor(colorWithHex(0xF25A5A));
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{imgAuthor, btnAuthor, labName, imgSex, btnRemove}) {
        content->addSubview(view);
    }
}

BlackListTableViewCell::~BlackListTableViewCell() = default;

void BlackListTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    imgAuthor->setFrame({12, (height - 44) / 2, 44, 44});
    // The clear author button lies exactly over the avatar, so tapping the picture presses it.
    btnAuthor->setFrame(imgAuthor->frame());
    const double left = 66;
    // Example at width 375: room is 375 - 66 - 90 = 219, so the name gets at most 199 points, and
    // the 60-point remove button sits at x = 303.
    const double room = width - left - 90;
    const double nameWidth = std::min(room - 20, labName->sizeThatFits({room - 20, 20}).width);
    labName->setFrame({left, (height - 20) / 2, nameWidth, 20});
    imgSex->setFrame({left + nameWidth + 4, (height - 14) / 2, 14, 14});
    btnRemove->setFrame({width - 72, (height - 28) / 2, 60, 28});
}

// ---- the screen

BlackListTableViewController::BlackListTableViewController() { setTitle("黑名单"); }

BlackListTableViewController::~BlackListTableViewController() = default;

std::shared_ptr<BlackListTableViewController> BlackListTableViewController::self() {
    return std::static_pointer_cast<BlackListTableViewController>(shared_from_this());
}

void BlackListTableViewController::viewDidLoad() {
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->setTitle("", ui::ControlStateNormal);
    back->setBackgroundColor(gfx::Color::clear());
    // The back button holds the controller weakly and pops it only if it is still on the stack.
    back->addTarget(ui::ControlEventTouchUpInside, [weak = std::weak_ptr<BlackListTableViewController>(self())](ui::Control&) {
        auto vc = weak.lock();
        if (auto nav = vc ? vc->navigationController() : nullptr) nav->popViewControllerIfOnStack(vc.get(), true);
    }, "backAction:");
    // The negative fixed space pulls the back button 10 points toward the edge.
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    auto titleLabel = Utility::getNavigationItemTitleView();
    titleLabel->setText("黑名单");
    navigationItem().setTitleView(titleLabel);

    auto table = tableView();
    table->registerNib(
        [] {
            // The cell factory prefers the registry's last loaded top-level cell for this
            // identifier and otherwise builds one in code.
            auto cell = ui::ScreenRegistry::shared().lastTopLevelObject<ui::TableViewCell>(BlackListTableViewCell::kIdentifier);
            return cell ? cell : std::make_shared<BlackListTableViewCell>();
        },
        BlackListTableViewCell::kIdentifier);
    arrayList.clear();
    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self(), [](BlackListTableViewController& vc) { vc.refreshPullDown(); }));
    header_->setTitle("", ui::RefreshState::Idle);
    header_->setBackgroundColor(colorWithHex(kBlackListBackground));
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    ui::setRefreshHeader(*table, header_);
    footer_ = std::make_shared<ui::RefreshBackFooter>(base::weakly(self(), [](BlackListTableViewController& vc) { vc.refreshPullUp(); }));
    footer_->setTitle("加载更多数据...", ui::RefreshState::Idle);
    footer_->setBackgroundColor(colorWithHex(kBlackListBackground));
    ui::setRefreshFooter(*table, footer_);
    auto footerView = std::make_shared<ui::View>();
    footerView->setBackgroundColor(gfx::Color::clear());
    table->setTableFooterView(footerView);
    table->setBackgroundColor(colorWithHex(kBlackListBackground));
    imgBackgroud = std::make_shared<ui::ImageView>(gfx::Image::named("blackListBackgroud.png"));
    imgBackgroud->setHidden(true);
    // The first load goes through the header, whose refresh callback is refreshPullDown.
    header_->beginRefreshing();
}

void BlackListTableViewController::showNotice(const std::string& text) { TimedTextHUD::show(view().get(), text, 1.5); }

// ---- loading

void BlackListTableViewController::refreshPullDown() {
    // A pull-down takes a fresh ticket. The replies below change the list only if paging_ still
    // accepts that ticket, so a reply overtaken by a later pull-down changes nothing.
    const auto ticket = paging_.refresh();
    ZpApiUtil::getBlackList(
        ticket.page,
        base::weakly(self(), [ticket](BlackListTableViewController& vc, std::vector<std::shared_ptr<BlackListData>> users) {
            // The spinner stops on every reply, even one that is then thrown away.
            vc.header_->endRefreshing();
            if (!vc.paging_.arrived(ticket, users.size())) return;
            // A pull-down replaces the whole list; a pull-up appends.
            vc.arrayList.clear();
            for (auto& record : users) vc.arrayList.push_back(std::move(record));
            vc.tableView()->reloadData();
        }),
        base::weakly(self(), [ticket](BlackListTableViewController& vc, const std::optional<base::Error>&) {
            vc.header_->endRefreshing();
            // The rows shown stay, and so does the page after them.
            if (vc.paging_.failed(ticket)) vc.showNotice(kBlackListNetworkText);
        }));
}

void BlackListTableViewController::refreshPullUp() {
    const auto ticket = paging_.nextPage(header_.get());
    if (!ticket) {
        // A page or the pull-down is on its way: this pull asks for nothing.
        footer_->endRefreshing();
        return;
    }
    ZpApiUtil::getBlackList(
        ticket->page,
        base::weakly(self(), [ticket = *ticket](BlackListTableViewController& vc, std::vector<std::shared_ptr<BlackListData>> users) {
            vc.footer_->endRefreshing();
            // A page asked before the latest pull-down belongs to the list it replaced.
            if (!vc.paging_.arrived(ticket, users.size())) return;
            for (auto& record : users) vc.arrayList.push_back(std::move(record));
            vc.tableView()->reloadData();
        }),
        base::weakly(self(), [ticket = *ticket](BlackListTableViewController& vc, const std::optional<base::Error>&) {
            vc.footer_->endRefreshing();
            // The notice shows only when paging_.failed accepts this ticket.
            if (vc.paging_.failed(ticket)) vc.showNotice(kBlackListNetworkText);
        }));
}

// ---- rows

long BlackListTableViewController::numberOfRowsInSection(ui::TableView& tableView, long) {
    // Asking for the row count also toggles the empty-list picture. An empty list centres it on
    // the table; for example, a 375 by 600 table puts it at (62.5, 175). Any rows hide it and zero
    // its frame.
    if (arrayList.empty()) {
        const auto frame = tableView.frame();
        imgBackgroud->setFrame({(frame.width() - kBlackListEmptySide) / 2, (frame.height() - kBlackListEmptySide) / 2,
                                kBlackListEmptySide, kBlackListEmptySide});
        imgBackgroud->setHidden(false);
        // The picture is added once; later empty counts only show and place it again.
        if (imgBackgroud->superview().get() != &tableView) tableView.addSubview(imgBackgroud);
    } else {
        imgBackgroud->setHidden(true);
        imgBackgroud->setFrame({});
    }
    return static_cast<long>(arrayList.size());
}

double BlackListTableViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return BlackListTableViewCell::kHeight;
}

std::shared_ptr<ui::TableViewCell> BlackListTableViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                      const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<BlackListTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(BlackListTableViewCell::kIdentifier, indexPath));
    if (!cell) cell = std::make_shared<BlackListTableViewCell>();
    // A row outside the list gets the dequeued cell unfilled.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayList.size()) return cell;
    const auto& record = *arrayList[static_cast<size_t>(indexPath.row)];
    // Cleared first, so a reused row does not keep the previous user's avatar while the new one
    // loads, or when the record has no address.
    cell->imgAuthor->setImage({});
    if (!record.strImgURL.empty()) ui::setImageWithURL(*cell->imgAuthor, record.strImgURL);
    cell->labName->setText(record.strName);
    cell->imgSex->setImage(gfx::Image::named(FriendsCell::sexImageName(record.iGender)));
    // The row number rides on both buttons' tags; the handlers read it back to find the record.
    cell->btnRemove->setTag(indexPath.row);
    cell->btnAuthor->setTag(indexPath.row);
    auto weak = std::weak_ptr<BlackListTableViewController>(self());
    // Old targets are removed first, so a reused cell does not pile up handlers and fire once per
    // past use.
    cell->btnRemove->removeAllTargets(ui::ControlEventTouchUpInside);
    cell->btnRemove->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
        if (auto vc = weak.lock()) vc->btnEventRemove(static_cast<ui::Button&>(c));
    }, "btnEventRemove:");
    cell->btnAuthor->removeAllTargets(ui::ControlEventTouchUpInside);
    cell->btnAuthor->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
        if (auto vc = weak.lock()) vc->btnOtherPerson(static_cast<ui::Button&>(c));
    }, "btnOtherPerson:");
    return cell;
}

// ---- row actions

void BlackListTableViewController::btnEventRemove(ui::Button& sender) {
    // The confirmation alert carries the row in its tag; the controller is its delegate and gets
    // the choice in clickedButtonAtIndex.
    auto alert = std::make_shared<ui::AlertView>("", "是否确认移除", std::weak_ptr<ui::AlertViewDelegate>(self()), "否",
                                                 std::vector<std::string>{"是的"});
    alert->setTag(sender.tag());
    alert->show();
}

void BlackListTableViewController::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // Only button index 1 goes on; any other index leaves the list as it is.
    if (buttonIndex != 1) return;
    const long row = alertView.tag();
    // The tag is checked against the current list, which may have changed while the alert was up.
    if (row < 0 || static_cast<size_t>(row) >= arrayList.size()) return;
    // The record itself, not the row, is captured for the reply.
    auto record = arrayList[static_cast<size_t>(row)];
    ZpApiUtil::delUserBlackList(
        record->iUserID,
        base::weakly(self(), [record](BlackListTableViewController& vc, int64_t outcome) {
            // The service reports success as 1; any other outcome keeps the row.
            if (outcome != 1) {
                vc.showNotice("移除失败");
                return;
            }
            vc.removeRecord(record);
            vc.showNotice("移除成功");
        }),
        base::weakly(self(), [](BlackListTableViewController& vc, const std::optional<base::Error>&) {
            vc.showNotice(kBlackListNetworkText);
        }));
}

void BlackListTableViewController::removeRecord(const std::shared_ptr<BlackListData>& record) {
    // Found again by identity: rows may have moved while the request ran.
    auto at = std::find(arrayList.begin(), arrayList.end(), record);
    if (at == arrayList.end()) return;
    const long row = static_cast<long>(at - arrayList.begin());
    arrayList.erase(at);
    // The row is animated out, and then the reload refills the cells, so every remaining row's
    // button tags match their new positions.
    tableView()->deleteRowsAtIndexPaths({ui::IndexPath::forRow(row, 0)}, ui::TableViewRowAnimation::Fade);
    tableView()->reloadData();
}

void BlackListTableViewController::btnOtherPerson(ui::Button& sender) {
    const long row = sender.tag();
    if (row < 0 || static_cast<size_t>(row) >= arrayList.size()) return;
    // The other user's centre is made by name from the registry; if that name is unknown or there
    // is no navigation controller, nothing happens.
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    auto nav = navigationController();
    if (!centre || !nav) return;
    // The id is set before the push, so the centre holds it when it appears.
    ui::setValueForKey(centre.get(), "user_id", arrayList[static_cast<size_t>(row)]->iUserID);
    centre->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(centre, true);
}
