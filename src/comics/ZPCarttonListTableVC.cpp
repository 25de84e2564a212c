/*
 * Shows a paged, pull-to-refresh table of cartoon groups under a header with a banner carousel.
 * refresh() asks for the first page and the banners in parallel. loadMore() asks for one
 * "list_group" page, reads it on a worker and hands the parsed groups to appendPage on the screen.
 * Tickets from paging_ decide which replies still count, so a page from before a refresh is
 * dropped. Each row is a ZPCartoonGroupCell that lays itself out from its cartoonGroup. Picking a
 * row or a banner performs "segueCartoonDetail", and prepareForSegue hands the picked object to
 * the next screen by key.
 */
#include "comics/ZPCarttonListTableVC.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "comics/ComicBanners.h"
#include "comics/ComicIds.h"
#include "kit/CycleScrollView.h"
#include "model/ServiceAddress.h"
#include "model/ZPBanner.h"
#include "model/ZPCartoonGroup.h"
#include "model/ZPFirstLevel.h"
#include "model/ZPModelParser.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebImage.h"
#include "service/ZPNetUtil.h"

namespace {

// Seconds a load-more page request may take.
constexpr double kGroupListPageTimeout = 10;
const gfx::Color kGroupListCoral = gfx::Color::fromRGB255(242, 131, 121);

// A group whose id (as text) is one of `listed`'s.
bool groupListHasId(const std::vector<std::shared_ptr<ZPCartoonGroup>>& listed, const ZPCartoonGroup& group) {
    // Null entries never match; groups are compared only by group_id.
    return std::any_of(listed.begin(), listed.end(), [&](const auto& g) { return g && g->group_id == group.group_id; });
}

}  // namespace

// ---- row

ZPCartoonGroupCell::ZPCartoonGroupCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    // Builds a card: a light grey cell, a white rounded card inset inside it, the picture on top,
    // and the title and counts below.
    auto content = contentView();
    content->setBackgroundColor(gfx::Color::withWhite(0.95f));
    myCellContentView = std::make_shared<ui::View>();
    myCellContentView->setBackgroundColor(gfx::Color::white());
    myCellContentView->layer()->setCornerRadius(4);
    myCellContentView->setClipsToBounds(true);
    content->addSubview(myCellContentView);
    myIconImage = std::make_shared<ui::ImageView>();
    myIconImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    myIconImage->setClipsToBounds(true);
    myIconImage->setBackgroundColor(gfx::Color::withWhite(0.93f));
    myCellContentView->addSubview(myIconImage);
    myCartoonListInfoView = std::make_shared<ui::View>();
    myCellContentView->addSubview(myCartoonListInfoView);
    myTitle = std::make_shared<ui::Label>();
    myTitle->setFont(gfx::Font::boldSystem(15));
    myTitle->setTextColor(gfx::Color::withWhite(0.2f));
    myReadedCountLab = std::make_shared<ui::Label>();
    myReadedCountLab->setFont(gfx::Font::system(12));
    myReadedCountLab->setTextColor(gfx::Color::withWhite(0.55f));
    myLoveCountLab = std::make_shared<ui::Label>();
    myLoveCountLab->setFont(gfx::Font::system(12));
    myLoveCountLab->setTextColor(kGroupListCoral);
    myLoveCountLab->setTextAlignment(gfx::TextAlignment::Right);
    for (const auto& label : {myTitle, myReadedCountLab, myLoveCountLab}) myCartoonListInfoView->addSubview(label);
    // The counts are bare numbers; their signs say which is which.
    readIcon_ = std::make_shared<ui::ImageView>();
    readIcon_->setImage(gfx::Image::named("read_icon"));
    loveIcon_ = std::make_shared<ui::ImageView>();
    loveIcon_->setImage(gfx::Image::named("comic_like"));
    for (const auto& icon : {readIcon_, loveIcon_}) {
        icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        myCartoonListInfoView->addSubview(icon);
    }
    isRecIconIV = std::make_shared<ui::ImageView>();
    isRecIconIV->setImage(gfx::Image::named("recommend_mark"));
    isRecIconIV->setHidden(true);
    myCellContentView->addSubview(isRecIconIV);
}

ZPCartoonGroupCell::~ZPCartoonGroupCell() = default;

void ZPCartoonGroupCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    myCellContentView->setFrame({8, 8, w - 16, h - 8});
    // The picture height follows a 440:132 ratio, the same formula as rowHeight. A 320-wide row
    // gives (320 - 24) / 440 * 132 = 88.8, which leaves 137.8 - 88.8 = 49 for the info area.
    const double pictureHeight = (w - 16 - 8) / 440 * 132;
    myIconImage->setFrame({0, 0, w - 16, pictureHeight});
    myCartoonListInfoView->setFrame({0, pictureHeight, w - 16, h - 8 - pictureHeight});
    myTitle->setFrame({10, 8, w - 16 - 20, 20});
    readIcon_->setFrame({10, 29, 14, 14});
    myReadedCountLab->setFrame({28, 28, (w - 16) / 2 - 28, 16});
    myLoveCountLab->setFrame({(w - 16) / 2, 28, (w - 16) / 2 - 10, 16});
    isRecIconIV->setFrame({w - 16 - 44, 0, 44, 44});
    // Frames are always set, but texts and images only when the row has a group.
    if (!cartoonGroup) return;
    myTitle->setText(base::stringf("%s", cartoonGroup->title.value_or("").c_str()));
    myReadedCountLab->setText(base::stringf("%ld", static_cast<long>(cartoonGroup->read_count)));
    myLoveCountLab->setText(base::stringf("%ld", static_cast<long>(cartoonGroup->like_count)));
    // The heart sits just left of the right-aligned like count.
    const double likeWidth =
        gfx::TextMeasurer::current()->boundingSize(gfx::AttributedString(myLoveCountLab->text(), myLoveCountLab->font()), 1e6).width;
    // The heart's right edge sits 4 left of the like text, whose measured width is rounded up.
    // With w 320 the label ends at 294, so a text 20.3 wide puts the heart at 294 - 21 - 4 - 14 =
    // 255.
    loveIcon_->setFrame({myLoveCountLab->frame().maxX() - std::ceil(likeWidth) - 4 - 14, 29, 14, 14});
    // Reset on every layout because a reused cell may have shown a recommended group before.
    isRecIconIV->setHidden(true);
    if (cartoonGroup->isRecList) isRecIconIV->setHidden(false);
    const std::string icon = cartoonGroup->icon_image.value_or("");
    // The picture is fetched only when the address changes, so relayouts of the same group don't
    // start the load again.
    if (icon != iconAddress_) {
        iconAddress_ = icon;
        ui::setImageWithURL(*myIconImage, icon, gfx::Image::named("placeHolderImage-list"));
    }
}

// ---- list

ZPCarttonListTableVC::ZPCarttonListTableVC() = default;

ZPCarttonListTableVC::~ZPCarttonListTableVC() = default;

std::shared_ptr<ZPCarttonListTableVC> ZPCarttonListTableVC::self() {
    return std::static_pointer_cast<ZPCarttonListTableVC>(shared_from_this());
}

// The picture height plus 57: 8 of card inset above and 49 for the title and counts.
double ZPCarttonListTableVC::rowHeight(double viewWidth) { return (viewWidth - 16 - 8) / 440 * 132 + 57; }

// Pads short banner lists so the carousel has enough pages: 1 becomes 3 copies, and 2 become A, B,
// A, B. These cases return true; any other count returns false and leaves the list unchanged.
bool ZPCarttonListTableVC::fillUpBanners(std::vector<std::shared_ptr<ZPBanner>>& banners) {
    if (banners.size() == 1) {
        banners = {banners[0], banners[0], banners[0]};
        return true;
    }
    if (banners.size() == 2) {
        banners = {banners[0], banners[1], banners[0], banners[1]};
        return true;
    }
    return false;
}

void ZPCarttonListTableVC::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    // Read by appendPage: only systems older than 8.0 get the scroll back to the last row seen.
    isIOS8 = ui::Device::systemVersionAtLeast("8.0");
    auto table = tableView();
    table->registerClass<ZPCartoonGroupCell>(ZPCartoonGroupCell::kIdentifier);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(gfx::Color::withWhite(0.95f));
    const double width = view()->bounds().width();
    // The featured groups' pictures are 750 × 300.
    myListHeaderView = std::make_shared<ui::View>(gfx::Rect{0, 0, width, width * 300 / 750});
    myListHeaderView->setBackgroundColor(gfx::Color::withWhite(0.93f));
    table->setTableHeaderView(myListHeaderView);

    // The earlier home container's re-tap reaches the page in view by this name.
    registerAction("beginTableViewHeaderRefresh",
                   base::weakly(self(), [](ZPCarttonListTableVC& vc) { vc.beginTableViewHeaderRefresh(); }));

    auto weak = std::weak_ptr<ZPCarttonListTableVC>(self());
    auto header = std::make_shared<ui::RefreshHeader>([weak] {
        if (auto vc = weak.lock()) vc->refresh();
    });
    header->setTitle("下拉刷新", ui::RefreshState::Idle);
    header->setTitle("释放刷新", ui::RefreshState::Pulling);
    header->setTitle("加载中", ui::RefreshState::Refreshing);
    header->lastUpdatedTimeLabel()->setHidden(true);
    header->stateLabel()->setFont(gfx::Font::system(14));
    ui::setRefreshHeader(*table, header);
    auto footer = std::make_shared<ui::RefreshAutoFooter>([weak] {
        if (auto vc = weak.lock()) vc->loadMore();
    });
    footer->setTitle("", ui::RefreshState::Idle);
    footer->setRefreshingTitleHidden(true);
    ui::setRefreshFooter(*table, footer);

    // Starting the header runs refresh() through its callback. The spinner is ended after 1.5 s
    // whether or not the first page has come.
    header->beginRefreshing();
    base::RunLoop::main().after(1.5, [weak] {
        auto vc = weak.lock();
        if (!vc) return;
        if (auto h = ui::refreshHeader(*vc->tableView())) h->endRefreshing();
    });
    cartoonGroupArr.clear();
    bannerArr.clear();
    // The placeholder sits in the header under any carousel added later, so it shows until the
    // banners arrive.
    auto placeholder = std::make_shared<ui::ImageView>(myListHeaderView->bounds());
    placeholder->setContentMode(ui::ContentMode::Center);
    placeholder->setImage(gfx::Image::named("placeHolderImage-list"));
    myListHeaderView->addSubview(placeholder);
}

void ZPCarttonListTableVC::beginTableViewHeaderRefresh() {
    auto table = tableView();
    auto header = ui::refreshHeader(*table);
    auto footer = ui::refreshFooter(*table);
    // Does nothing while the header or the footer is already loading, so a re-tap never stacks a
    // second load.
    if (!header || header->isRefreshing() || (footer && footer->isRefreshing())) return;
    header->beginRefreshing();
}

void ZPCarttonListTableVC::clickRefresh() {
    // Unlike beginTableViewHeaderRefresh, this starts the header without checking whether a load
    // is under way.
    if (auto header = ui::refreshHeader(*tableView())) header->beginRefreshing();
}

void ZPCarttonListTableVC::clickRefreshCartoon() { clickRefresh(); }

void ZPCarttonListTableVC::refresh() {
    // The ticket ties this first page's reply to this refresh. The banners below ask in parallel
    // without one.
    const auto ticket = paging_.refresh();
    ZPNetUtil::getRecCartoonListByApi(
        "list_rec_group", 0,
        base::weakly(self(), [ticket](ZPCarttonListTableVC& vc, std::shared_ptr<ZPFirstLevel> level) {
            // A first page without a list of groups (not JSON, "status" not true, no "result"
            // list) is a failed refresh: the groups shown stay, and so does the page after them.
            if (!level || !level->normalListArr) {
                vc.paging_.failed(ticket);
                base::Log::line("请求失败");
                vc.endHeaderUnlessRefreshing();
                return;
            }
            // A refresh superseded by a later one leaves the list to that one.
            if (!vc.paging_.isCurrent(ticket)) {
                vc.endHeaderUnlessRefreshing();
                return;
            }
            // The page counts by the groups of its own list; the recommended ones come beside it.
            vc.paging_.arrived(ticket, level->normalListArr->size());
            vc.showFirstLevel(level);
        }),
        base::weakly(self(), [ticket](ZPCarttonListTableVC& vc, const base::Error&) {
            vc.paging_.failed(ticket);
            // The list stays as it was; a hand-pulled refresh must not spin on.
            vc.endHeaderUnlessRefreshing();
        }));
    // A banner failure only shows a message and never touches the groups.
    ZPNetUtil::getBannerByApiNameFailure(
        base::weakly(self(), [](ZPCarttonListTableVC& vc, std::vector<std::shared_ptr<ZPBanner>> banners) {
            vc.showBanners(std::move(banners));
        }),
        base::weakly(self(), [](ZPCarttonListTableVC& vc, const std::optional<base::Error>&) { vc.showBannerFailure(); }));
}

void ZPCarttonListTableVC::endHeaderUnlessRefreshing() {
    // The spinner stays on while paging_ still counts a refresh as under way.
    if (paging_.isRefreshing()) return;
    if (auto header = ui::refreshHeader(*tableView())) header->endRefreshing();
}

void ZPCarttonListTableVC::endFooterUnlessLoading() {
    // Same rule for the footer, while a page is still counted as on its way.
    if (paging_.isLoadingMore()) return;
    if (auto footer = ui::refreshFooter(*tableView())) footer->endRefreshing();
}

void ZPCarttonListTableVC::showFirstLevel(const std::shared_ptr<ZPFirstLevel>& level) {
    // The groups shown are replaced in this one turn: the table never shows an empty list between.
    cartoonGroupArr.clear();
    firstModel = level;
    // Recommended groups come first, then the normal ones whose ids are not among them, with nulls
    // dropped. Recommended [A, B] and normal [B, C] give A, B, C.
    const auto recommended = level->recListArr.value_or(std::vector<std::shared_ptr<ZPCartoonGroup>>{});
    for (const auto& group : recommended) {
        if (group) cartoonGroupArr.push_back(group);
    }
    for (const auto& group : level->normalListArr.value_or(std::vector<std::shared_ptr<ZPCartoonGroup>>{})) {
        if (group && !groupListHasId(recommended, *group)) cartoonGroupArr.push_back(group);
    }
    tableView()->reloadData();
    if (auto header = ui::refreshHeader(*tableView())) header->endRefreshing();
}

void ZPCarttonListTableVC::showBanners(std::vector<std::shared_ptr<ZPBanner>> banners) {
    // True when the list was padded; the carousel is told so through its onlyOne argument.
    const bool onlyOne = fillUpBanners(banners);
    bannerArr = std::move(banners);
    const double width = view()->bounds().width();
    const double height = myListHeaderView->bounds().height();
    // Each refresh brings a new carousel: the one before goes.
    if (myBannerScorll) myBannerScorll->removeFromSuperview();
    auto weak = std::weak_ptr<ZPCarttonListTableVC>(self());
    myBannerScorll = comics::makeBannerCarousel({0, 0, width, height}, bannerArr, onlyOne, [weak](int64_t i) {
        auto vc = weak.lock();
        // Taps index into the padded bannerArr, so a copy opens the same banner as the original.
        if (!vc || i < 0 || i >= static_cast<int64_t>(vc->bannerArr.size())) return;
        vc->performSegueWithIdentifier("segueCartoonDetail", std::any{vc->bannerArr[static_cast<size_t>(i)]});
    });
    myListHeaderView->addSubview(myBannerScorll);
}

void ZPCarttonListTableVC::showBannerFailure() {
    base::Log::line("漫画单的banner出错");
    auto hud = std::make_shared<ui::ProgressHUD>(view().get());
    view()->addSubview(hud);
    hud->setMode(ui::ProgressHUDMode::Text);
    // A text-only HUD that hides after 3 s and then removes itself.
    hud->setLabelText(kBannerFailure);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setGraceTime(1.5);
    hud->show(true);
    hud->hide(true, 3.0);
}

void ZPCarttonListTableVC::loadMore() {
    // No ticket means a refresh or a page is already on its way.
    const auto ticket = paging_.nextPage();
    if (!ticket) {
        // A refresh or a page is on its way: this pull asks nothing.
        endFooterUnlessLoading();
        return;
    }
    // Remembered so that appendPage can scroll back to the last row that was shown before this
    // page.
    oldListCount = static_cast<int32_t>(cartoonGroupArr.size());
    // The body asks for the ticket's page number as {"page": n}.
    nlohmann::json value{{"page", ticket->page}};
    net::Request request = net::frameRequest(net::Method::Get, ServiceAddress::baseAddress(), "list_group",
                                             base::jsonStringUTF8(value));
    request.timeout = kGroupListPageTimeout;
    // Sent without blocking the screen and read on a worker (lists capped, as every reply is);
    // the page is appended in the order the list asked.
    // The groups are made on the worker that read the reply; the screen takes them over.
    net::sendReadingJson(
        net::HttpClient::shared(), std::move(request), "list_group",
        [weak = std::weak_ptr<ZPCarttonListTableVC>(self()), ticket = *ticket](net::Response response,
                                                                               net::JsonReply read) -> std::function<void()> {
            // Every failure path returns this closure, which marks the page failed on the screen.
            auto fails = [weak, ticket] {
                if (auto vc = weak.lock()) vc->pageFailed(ticket);
            };
            // A transport error, a refused read or an empty value all count as a failed page.
            if (response.error || read.refused || !read.value) return fails;
            // A page the service answered whose groups are no list is a failed page, not the end.
            if (base::boolValue(*read.value, "status")) {
                try {
                    base::requireList(*read.value, "result");
                } catch (const nlohmann::json::exception&) {
                    return fails;
                }
            }
            // Parsed on the worker. The groups are shared so that copying the returned closure
            // does not copy them.
            auto groups = std::make_shared<ZPModelParser::CartoonGroups>(ZPModelParser::parseCartoonListByDic(*read.value, false));
            return [weak, ticket, groups] {
                if (auto vc = weak.lock()) vc->appendPage(ticket, std::move(*groups));
            };
        });
}

void ZPCarttonListTableVC::pageFailed(const ui::ListPaging::Ticket& ticket) {
    // Nothing came: the footer ends, and the next pull asks for the same page.
    paging_.failed(ticket);
    base::Log::line("请求失败");
    endFooterUnlessLoading();
}

void ZPCarttonListTableVC::appendPage(const ui::ListPaging::Ticket& ticket, ZPModelParser::CartoonGroups groups) {
    // A page asked before a refresh does not land on the refreshed list.
    if (!paging_.arrived(ticket, groups ? groups->size() : 0)) {
        endFooterUnlessLoading();
        return;
    }
    if (groups) {
        for (const auto& group : *groups) {
            // Groups already in the list, matched by id, are skipped, so a page overlapping an
            // earlier one adds nothing twice.
            if (group && !groupListHasId(cartoonGroupArr, *group)) cartoonGroupArr.push_back(group);
        }
    }
    // The reload comes 0.8 s after the page lands, and the footer is ended only after it.
    base::RunLoop::main().after(0.8, base::weakly(self(), [](ZPCarttonListTableVC& vc) {
                                    vc.tableView()->reloadData();
                                    vc.endFooterUnlessLoading();
                                    if (vc.isIOS8 || vc.oldListCount <= 0) return;
                                    // Older systems keep the last row seen at the bottom.
                                    base::RunLoop::main().after(0.01, base::weakly(vc.self(), [](ZPCarttonListTableVC& later) {
                                        // The last row before this page; with 10 rows before, that
                                        // is row 9. It is skipped if the table now has fewer rows.
                                        const long row = later.oldListCount - 1;
                                        if (row >= later.tableView()->numberOfRowsInSection(0)) return;
                                        later.tableView()->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0),
                                                                                  ui::TableViewScrollPosition::Bottom, false);
                                    }));
                                }));
}

// ---- rows

long ZPCarttonListTableVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(cartoonGroupArr.size()); }

std::shared_ptr<ui::TableViewCell> ZPCarttonListTableVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    // The identifier is registered in viewDidLoad, so the dequeued cell is a ZPCartoonGroupCell.
    auto cell = std::static_pointer_cast<ZPCartoonGroupCell>(
        tableView.dequeueReusableCellWithIdentifier(ZPCartoonGroupCell::kIdentifier, indexPath));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const size_t row = static_cast<size_t>(indexPath.row);
    cell->cartoonGroup = row < cartoonGroupArr.size() ? cartoonGroupArr[row] : nullptr;
    // Filling happens in layoutSubviews, which this schedules for the row's new group.
    cell->setNeedsLayout();
    return cell;
}

double ZPCarttonListTableVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Every row is the same height, taken from the view's current width.
    return rowHeight(view()->bounds().width());
}

void ZPCarttonListTableVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(indexPath.row);
    // Rows past the end are ignored; the group itself travels as the segue's sender.
    if (row >= cartoonGroupArr.size()) return;
    performSegueWithIdentifier("segueCartoonDetail", std::any{cartoonGroupArr[row]});
}

void ZPCarttonListTableVC::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    auto* destination = segue.destinationViewController().get();
    // The sender's type decides the key: a group goes in as "cartoonGroup" and a banner as
    // "banner". Any other sender sets nothing.
    if (const auto* group = std::any_cast<std::shared_ptr<ZPCartoonGroup>>(&sender)) {
        ui::setValueForKey(destination, "cartoonGroup", std::any{*group});
    } else if (const auto* banner = std::any_cast<std::shared_ptr<ZPBanner>>(&sender)) {
        ui::setValueForKey(destination, "banner", std::any{*banner});
    }
}
