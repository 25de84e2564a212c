/*
 * Shared base for the shop's package-list pages. It wires a pull-down header and a pull-up footer
 * to page-numbered list requests and renders expListArray as rows with preview pictures. Control
 * runs from pullDown or pullUp to sendListRequest, and then to listReplied or listFailed. Each
 * ticket from ui::ListPaging travels with its request, so a reply is judged against the request
 * that asked for it. Subclasses give the cell identifier and may add a top line, pull-down extras
 * and a failure hook. The controls exist only after viewDidLoad, so pulls before it end no
 * spinner.
 */
#include "stickers/shop/GRExpressionPageBase.h"

#include <nlohmann/json.hpp>

#include "model/GRDataParser.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Weak.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebImage.h"
#include "service/HttpHandler.h"
#include "stickers/shop/GRExpressionListTableViewCell.h"
#include "kit/TimedTextHUD.h"

namespace {

// Tag that finds the top line again when a cell is reused.
constexpr long kPageTopLineTag = 900;
// Previews are square and sit a little below the top of the cell's preview strip.
constexpr double kPreviewSide = 38;
constexpr double kPreviewY = 4;

// Example: act 1 or 2 gives coral status text, while 0 or any other value gives light gray.
gfx::Color pageStatusColor(int64_t act) {
    return act == 1 || act == 2 ? gfx::Color::fromRGB255(247, 114, 110) : gfx::Color::lightGray();
}

}  // namespace

GRExpressionPageBase::GRExpressionPageBase() = default;

GRExpressionPageBase::~GRExpressionPageBase() = default;

void GRExpressionPageBase::viewDidLoad() {
    auto table = tableView();
    // The list sets its own height on every appearance; the page container only widens it.
    table->setAutoresizingMask(ui::FlexibleWidth);
    table->setSeparatorInset({});
    table->setTableFooterView(std::make_shared<ui::View>());
    // Registering the class under the subclass's identifier lets cellForRowAtIndexPath dequeue
    // this cell type.
    table->registerClass<GRExpressionListTableViewCell>(cellIdentifier());
    auto self = std::static_pointer_cast<GRExpressionPageBase>(shared_from_this());
    // The callback holds the page weakly, so a pull after the page is gone calls nothing.
    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self, [](GRExpressionPageBase& page) { page.pullDown(); }));
    // An empty idle title and hidden state and time labels leave the header without text.
    header_->setTitle("", ui::RefreshState::Idle);
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    ui::setRefreshHeader(*table, header_);
    // Reaching the end of the list through the auto footer calls pullUp, again through a weak
    // reference.
    footer_ = std::make_shared<ui::RefreshAutoFooter>(base::weakly(self, [](GRExpressionPageBase& page) { page.pullUp(); }));
    footer_->setTitle("", ui::RefreshState::Idle);
    // The footer shows no text when idle or while refreshing.
    footer_->setTitle("", ui::RefreshState::Refreshing);
    footer_->setRefreshingTitleHidden(true);
    ui::setRefreshFooter(*table, footer_);
}

void GRExpressionPageBase::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    auto table = tableView();
    const gfx::Rect f = table->frame();
    // The longer cut leaves room for a tab bar: only where one shows under the shop (opened by
    // name with none, the pages stopped 49 above the screen's bottom over a blank band).
    auto tabs = tabBarController();
    const bool tabBarBelow = tabs && !tabs->isTabBarHiddenByPushedScreen() && !tabs->tabBar()->isHidden();
    // Example on a 667-high screen: with a visible tab bar below and not from camera, the list is
    // 667 - 153 = 514 high; from camera or with no tab bar it is 667 - 104 = 563.
    const double cut = isFromCamera || !tabBarBelow ? kHeightCutFromCamera : kHeightCut;
    // Only the height changes; origin and width stay as the container set them.
    table->setFrame({f.x(), f.y(), f.width(), ui::Device::screenBounds().height() - cut});
}

void GRExpressionPageBase::viewDidLayoutSubviews() {
    // Separators run from edge to edge.
    tableView()->setSeparatorInset({});
}

// ---- requests

void GRExpressionPageBase::pullDown() {
    // refresh() always yields a ticket for page 0 and supersedes whatever was loading.
    const auto ticket = paging_.refresh();
    mPullType = 1;
    sendListRequest(ticket);
}

void GRExpressionPageBase::pullUp() {
    // nextPage() yields no ticket while any request is still on its way.
    const auto ticket = paging_.nextPage();
    if (!ticket) {
        // A page or the first page is on its way: this pull asks nothing.
        if (footer_) footer_->endRefreshing();
        return;
    }
    mPullType = 2;
    sendListRequest(*ticket);
}

namespace {

// A page whose "result"."list" is not a list ("status" false with a message, no "result") is no
// page, first or further: reading it fails (the failure notice; the packages shown stay and the
// page is asked again). Only a list, empty or not, replaces or extends them.
std::optional<GRDataParser::ListPage> grListPageOfReply(const nlohmann::json* reply) {
    // The list check runs only for a JSON object; any other reply goes to listPageOfReply
    // unchecked.
    if (reply && reply->is_object()) base::requireList(base::valueForKey(*reply, "result"), "list");
    return GRDataParser::listPageOfReply(reply);
}

}  // namespace

void GRExpressionPageBase::sendListRequest(const ui::ListPaging::Ticket& ticket) {
    auto self = std::static_pointer_cast<GRExpressionPageBase>(shared_from_this());
    // Asks for kindID's page ticket.page in viewType and parses the reply with grListPageOfReply.
    // Both callbacks capture the ticket by value and hold the page weakly, so a reply that comes
    // after the page is gone is dropped.
    HttpHandler::getExpressionListWithKindID<std::optional<GRDataParser::ListPage>>(
        kindID, ticket.page, viewType, &grListPageOfReply,
        base::weakly(self, [ticket](GRExpressionPageBase& p, std::optional<GRDataParser::ListPage> listed) {
            p.listReplied(ticket, std::move(listed));
        }),
        base::weakly(self, [ticket](GRExpressionPageBase& p, const std::optional<base::Error>&) { p.listFailed(ticket); }));
}

void GRExpressionPageBase::stopControl(const ui::ListPaging::Ticket& ticket) {
    // A refresh ticket ends the header and any other ticket ends the footer, but only once paging_
    // reports no current request of that kind. This way an overtaken reply does not stop the
    // spinner of a newer pull.
    if (ticket.refresh) {
        if (header_ && !paging_.isRefreshing()) header_->endRefreshing();
    } else if (footer_ && !paging_.isLoadingMore()) {
        footer_->endRefreshing();
    }
}

void GRExpressionPageBase::listReplied(const ui::ListPaging::Ticket& ticket, std::optional<GRDataParser::ListPage> listed) {
    // A reply that is not a JSON object is no answer: the lists stay as they are.
    if (!listed) {
        listFailed(ticket);
        return;
    }
    // The package count goes to paging_ so the page number advances only when packages arrived. A
    // false result means the ticket was overtaken, and its control still ends.
    if (!paging_.arrived(ticket, listed->packages.size())) {
        stopControl(ticket);
        return;
    }
    // Stopping after arrived() lets isRefreshing or isLoadingMore already count this reply as
    // done.
    stopControl(ticket);
    if (ticket.refresh) {
        // A pull-down clears the rows before the subclass extras run, and its packages then fill
        // the list from the top.
        expListArray.clear();
        applyPullDownExtras(*listed);
    }
    // Items are moved out of the parsed page, which is not used afterwards.
    for (auto& item : listed->packages) expListArray.push_back(std::move(item));
    tableView()->reloadData();
}

void GRExpressionPageBase::listFailed(const ui::ListPaging::Ticket& ticket) {
    // failed() tells whether the ticket was still current. The control ends either way, but only a
    // current failure shows the notice and calls the hook.
    const bool current = paging_.failed(ticket);
    stopControl(ticket);
    if (!current) return;
    TimedTextHUD::show(view().get(), kLoadFailedText, kOverlayDuration);
    listRequestFailed();
}

// ---- rows

long GRExpressionPageBase::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(expListArray.size());
}

double GRExpressionPageBase::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Every row has the cell's fixed height.
    return GRExpressionListTableViewCell::kRowHeight;
}

void GRExpressionPageBase::showPreviews(GRExpressionListTableViewCell& cell, const ExpressionListItem& item) {
    const gfx::Image placeholder = gfx::Image::named("gr_void");
    auto address = [&](size_t i) -> std::string {
        // Returns sample i, or an empty string when the sample is missing or null, so a short list
        // of samples shows placeholders.
        return i < item.expSampleArray.size() && item.expSampleArray[i] ? *item.expSampleArray[i] : std::string();
    };
    auto show = [&](ui::ImageView& imageView, const std::string& url) {
        if (url.empty()) {
            // Cancelling first keeps a pending load for an earlier package from landing in a
            // reused cell.
            ui::cancelCurrentImageLoad(imageView);
            imageView.setImage(placeholder);
        } else {
            ui::setImageWithURL(imageView, url, placeholder);
        }
    };
    // Sample 0 fills the big picture, and samples 1 onward fill the previews with the same tag.
    show(*cell.bigImageView(), address(0));
    const double screenWidth = ui::Device::screenBounds().width();
    // Example: at width 320, four previews sit at x 0, 46, 92 and 138. At 414, five previews sit
    // at 0, 58, 116, 174 and 232. At 375, four previews sit 58 apart.
    const double step = screenWidth <= 320 ? 46 : 58;
    const int previews = screenWidth > 375 ? 5 : 4;
    for (int tag = 1; tag <= previews; ++tag) {
        // Each preview is made once per cell and found again by its tag when the cell is reused.
        auto preview = std::dynamic_pointer_cast<ui::ImageView>(cell.imagesPreviewSet()->viewWithTag(tag));
        if (!preview) {
            preview = std::make_shared<ui::ImageView>();
            preview->setTag(tag);
            cell.imagesPreviewSet()->addSubview(preview);
        }
        const double x = tag == 5 ? 232 : step * (tag - 1);
        preview->setFrame({x, kPreviewY, kPreviewSide, kPreviewSide});
        show(*preview, address(static_cast<size_t>(tag)));
    }
}

std::shared_ptr<ui::TableViewCell> GRExpressionPageBase::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<GRExpressionListTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(cellIdentifier(), indexPath));
    // A fresh cell is made when dequeue gives none or a cell of another type.
    if (!cell) cell = std::make_shared<GRExpressionListTableViewCell>(ui::TableViewCellStyle::Default, cellIdentifier());
    // A row outside expListArray gets the cell unfilled.
    if (expListArray.empty() || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= expListArray.size()) {
        return cell;
    }
    const ExpressionListItem& item = *expListArray[static_cast<size_t>(indexPath.row)];
    // A missing name or description shows as empty text.
    cell->expressionTitle()->setText(item.expPackName.value_or(""));
    cell->expressionTitle()->setTextColor(gfx::Color::black());
    cell->expressionStatus()->setText(item.expPackDiscription.value_or(""));
    cell->expressionStatus()->setTextColor(pageStatusColor(item.expPackAct));
    showPreviews(*cell, item);
    // The accessory picture is set only once per cell.
    if (!std::dynamic_pointer_cast<ui::ImageView>(cell->accessoryView())) {
        cell->setAccessoryView(std::make_shared<ui::ImageView>(gfx::Image::named("cell_accessory")));
    }
    // The first row of the first page carries a line at its top; reused cells lose it.
    auto line = cell->viewWithTag(kPageTopLineTag);
    // The line shows only on row 0 of a subclass that draws it. It spans the screen width, is half
    // a point high and uses the separator colour.
    if (drawsTopLine() && indexPath.row == 0) {
        if (!line) {
            line = std::make_shared<ui::View>();
            line->setTag(kPageTopLineTag);
            cell->addSubview(line);
        }
        line->setFrame({0, 0, ui::Device::screenBounds().width(), 0.5});
        line->setBackgroundColor(tableView.separatorColor());
    } else if (line) {
        line->removeFromSuperview();
    }
    return cell;
}

void GRExpressionPageBase::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) {
    // Each cell's separator inset is zeroed too, besides the table's.
    cell.setSeparatorInset(gfx::Insets{});
}

void GRExpressionPageBase::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Deselecting before the range check clears the highlight even for a row that opens nothing.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= expListArray.size()) return;
    openPackageDetail(expListArray[static_cast<size_t>(indexPath.row)]->expPackID);
}

void GRExpressionPageBase::openPackageDetail(int64_t expPackID) {
    // Nothing is pushed unless both the navigation controller is still alive and the detail screen
    // can be made.
    auto nav = naviCrtl.lock();
    auto detail = ui::ScreenRegistry::shared().make(kStoryboard, kDetailIdentifier);
    if (!nav || !detail) return;
    // The package id reaches the detail screen by key name, not through a typed setter.
    ui::setValueForKey(detail.get(), "expPackID", expPackID);
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(detail, true);
}
