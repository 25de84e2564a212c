/*
 * Builds the entries grid of one activity and the tiles it shows. The grid lays out square
 * EndWorksTotalCollectionViewCell tiles three to a row, attaches a pull-down header and a pull-up
 * footer that both go through paging_, and starts the first load at the end of viewDidLoad. Each
 * load asks the activity service for one page by Activity_id and hot, ends the control that asked,
 * and lets paging_ decide whether the reply still counts before worksListArr is replaced or
 * extended and the grid reloaded. Activity_id and hot are read when each load is asked, so they
 * need to be set before the header's first refresh runs.
 */
#include "activities/EndWorksTotalVC.h"

#include <nlohmann/json.hpp>

#include "activities/WorkDetailViewController.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebImage.h"
#include "service/ZPApiForActivity.h"

namespace {

// One background colour for the grid, its view and both refresh controls, so the controls blend
// into the grid.
constexpr uint32_t kGridBackground = 0xEFEFF4;
// The strip along the bottom of a tile; both labels take its full height.
constexpr double kTileStripHeight = 22;

}  // namespace

// ---- tile

EndWorksTotalCollectionViewCell::EndWorksTotalCollectionViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    // The cover fills the whole tile; aspect fill with clipping crops a picture rather than
    // letterboxing it, and the grey shows until a picture is set.
    cellBackImage = std::make_shared<ui::ImageView>();
    cellBackImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    cellBackImage->setClipsToBounds(true);
    cellBackImage->setBackgroundColor(gfx::Color::fromHex(0xDDDDDD));
    contentView()->addSubview(cellBackImage);
    // A translucent black strip, so the white labels stay readable over any cover.
    strip_ = std::make_shared<ui::View>();
    strip_->setBackgroundColor(gfx::Color::fromRGB255(0, 0, 0, 0.35f));
    contentView()->addSubview(strip_);
    starIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("selected_star"));
    strip_->addSubview(starIcon_);
    starNumLabel = std::make_shared<ui::Label>();
    fileNumLabel = std::make_shared<ui::Label>();
    // Both labels share font and colour; the star count sits after the icon, and the picture count
    // is right-aligned in the right half.
    for (auto& label : {starNumLabel, fileNumLabel}) {
        label->setFont(gfx::Font::system(12));
        label->setTextColor(gfx::Color::white());
        strip_->addSubview(label);
    }
    fileNumLabel->setTextAlignment(gfx::TextAlignment::Right);
    // The award mark: a coral tag with "获奖" (tools/activities-artwork).
    rewardImage = std::make_shared<ui::ImageView>(gfx::Image::named("huojiang"));
    rewardImage->setHidden(true);
    contentView()->addSubview(rewardImage);
}

EndWorksTotalCollectionViewCell::~EndWorksTotalCollectionViewCell() = default;

void EndWorksTotalCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    cellBackImage->setFrame(b);
    // For a 125-point tile: the strip starts at y 103, the star label runs from x 21 for 41.5
    // points, the count label from x 62.5 for 57.5 points (ending 5 points short of the edge), and
    // the mark is 30×18 at x 95 in the top-right corner.
    strip_->setFrame({0, b.height() - kTileStripHeight, b.width(), kTileStripHeight});
    starIcon_->setFrame({4, 4, 14, 14});
    starNumLabel->setFrame({21, 0, b.width() / 2 - 21, kTileStripHeight});
    fileNumLabel->setFrame({b.width() / 2, 0, b.width() / 2 - 5, kTileStripHeight});
    rewardImage->setFrame({b.width() - 30, 0, 30, 18});
}

void EndWorksTotalCollectionViewCell::setCellInfoWithStarNum(const std::string& starNum, const std::string& fileNum,
                                                             const std::string& imageUrl, int64_t reward) {
    // Every field is set on each call, so a reused tile keeps nothing of the entry it showed
    // before.
    starNumLabel->setText(starNum);
    fileNumLabel->setText(fileNum);
    ui::setImageWithURL(*cellBackImage, imageUrl);
    rewardImage->setHidden(reward == 0);
}

// ---- grid

EndWorksTotalVC::EndWorksTotalVC()
    : arrayListArticles(std::make_unique<nlohmann::json>(nlohmann::json::array())),
      worksListArr(std::make_unique<nlohmann::json>(nlohmann::json::array())) {}

EndWorksTotalVC::~EndWorksTotalVC() = default;

void EndWorksTotalVC::updataHot(const std::string& hotValue, const std::string& workStatus) {
    // Only stores the values; the grid is not reloaded, and the next load uses them.
    hot = hotValue;
    work_status = workStatus;
}

bool EndWorksTotalVC::setValueForKey(const std::string& key, const std::any& value) {
    // A text is taken as it is and an int64_t is turned into its digits (42 becomes "42"); any
    // other type, or any other key, returns false and leaves every field unchanged.
    std::string text;
    if (const auto* t = std::any_cast<std::string>(&value)) text = *t;
    else if (const auto* n = std::any_cast<int64_t>(&value)) text = std::to_string(*n);
    else return false;
    if (key == "Activity_id") Activity_id = text;
    else if (key == "hot") hot = text;
    else if (key == "work_status") work_status = text;
    else return false;
    return true;
}

void EndWorksTotalVC::viewDidLoad() {
    setAutomaticallyAdjustsScrollViewInsets(false);
    *arrayListArticles = nlohmann::json::array();
    *worksListArr = nlohmann::json::array();
    const double W = ui::Device::screenBounds().width();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    // A third of the screen width with no spacing or insets, so three tiles fill a row exactly: on
    // a 375-point screen each tile is 125 points.
    layout->setItemSize({W / 3, W / 3});
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setSectionInset({});
    endTotalCollectionView = std::make_shared<ui::CollectionView>(view()->bounds(), layout);
    endTotalCollectionView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // A short grid still takes the pulls.
    endTotalCollectionView->setAlwaysBounceVertical(true);
    endTotalCollectionView->registerNib([] { return std::make_shared<EndWorksTotalCollectionViewCell>(); },
                                        EndWorksTotalCollectionViewCell::kReuseIdentifier);
    // shared_from_this requires the grid to be owned by a shared_ptr; the grid hands itself to the
    // collection view as data source and delegate.
    auto self = std::static_pointer_cast<EndWorksTotalVC>(shared_from_this());
    endTotalCollectionView->setDataSource(self);
    endTotalCollectionView->setDelegate(self);
    view()->addSubview(endTotalCollectionView);

    // Both refresh actions are wrapped with base::weakly, so the controls do not keep the grid
    // alive and do nothing once it is gone.
    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self, [](EndWorksTotalVC& grid) { grid.headerRereshing(); }));
    header_->setTitle("", ui::RefreshState::Idle);
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    header_->setBackgroundColor(gfx::Color::fromHex(kGridBackground));
    ui::setRefreshHeader(*endTotalCollectionView, header_);
    footer_ = std::make_shared<ui::RefreshBackFooter>(base::weakly(self, [](EndWorksTotalVC& grid) { grid.footerRereshing(); }));
    footer_->setTitle("加载更多数据...", ui::RefreshState::Idle);
    footer_->setBackgroundColor(gfx::Color::fromHex(kGridBackground));
    ui::setRefreshFooter(*endTotalCollectionView, footer_);

    endTotalCollectionView->setBackgroundColor(gfx::Color::fromHex(kGridBackground));
    view()->setBackgroundColor(gfx::Color::fromHex(kGridBackground));
    // Starts the first load through headerRereshing.
    header_->beginRefreshing();
}

void EndWorksTotalVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The tab bar is hidden again each time the grid appears.
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);
}

void EndWorksTotalVC::viewDidLayoutSubviews() {
    if (endTotalCollectionView) endTotalCollectionView->setFrame(view()->bounds());
}

// paging_.refresh() gives the ticket for the first page of a fresh list; a reply to any earlier
// ticket is then refused.
void EndWorksTotalVC::headerRereshing() { load(paging_.refresh()); }

void EndWorksTotalVC::footerRereshing() {
    // The header is passed so that a pull-down in progress also blocks this pull.
    const auto ticket = paging_.nextPage(header_.get());
    if (!ticket) {
        // A page or the pull-down is on its way: this pull asks for nothing.
        footer_->endRefreshing();
        return;
    }
    load(*ticket);
}

void EndWorksTotalVC::load(const ui::ListPaging::Ticket& ticket) {
    // Both texts are converted through JSON to integers, so "37" is sent as 37.
    const int64_t activityId = base::integerValue(nlohmann::json(Activity_id));
    const int64_t order = base::integerValue(nlohmann::json(hot));
    auto self = std::static_pointer_cast<EndWorksTotalVC>(shared_from_this());
    // The ticket says which control asked: a refresh ends the header, a next page ends the footer.
    const auto endControl = [](EndWorksTotalVC& grid, const ui::ListPaging::Ticket& t) {
        if (t.refresh) {
            grid.header_->endRefreshing();
        } else {
            grid.footer_->endRefreshing();
        }
    };
    ZPApiForActivity::ActivityWorkListWithHd_id(
        activityId, ticket.page, order,
        base::weakly(self,
                     [ticket, endControl](EndWorksTotalVC& grid, nlohmann::json result) {
                         // The rows are taken over from the reply the worker read, not copied (the
                         // reader made sure "list" is a list).
                         nlohmann::json list = std::move(result["list"]);
                         // Ended before the staleness check, so even a superseded reply stops its
                         // spinner.
                         endControl(grid, ticket);
                         // A page asked before the latest pull-down belongs to the grid it replaced.
                         if (!grid.paging_.arrived(ticket, list.size())) return;
                         // A first page replaces the stored entries; a later page is moved onto
                         // the end of them.
                         if (ticket.refresh) {
                             *grid.worksListArr = std::move(list);
                         } else {
                             for (auto& entry : list) grid.worksListArr->push_back(std::move(entry));
                         }
                         grid.endTotalCollectionView->reloadData();
                     }),
        // A failed load leaves the rows as they were but ends its control; a failed next page
        // is asked again by the next pull-up.
        base::weakly(self, [ticket, endControl](EndWorksTotalVC& grid, const std::optional<base::Error>&) {
            // The control is ended first, then paging_ learns of the failure so that the same page
            // can be asked again.
            endControl(grid, ticket);
            grid.paging_.failed(ticket);
        }));
}

long EndWorksTotalVC::numberOfItemsInSection(ui::CollectionView&, long) {
    // The count comes straight from the stored entries, so it changes only when a load replaces or
    // extends them.
    return static_cast<long>(worksListArr->size());
}

std::shared_ptr<ui::CollectionViewCell> EndWorksTotalVC::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<EndWorksTotalCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(EndWorksTotalCollectionViewCell::kReuseIdentifier, indexPath));
    const nlohmann::json& entry = (*worksListArr)[static_cast<size_t>(indexPath.item())];
    if (cell) {
        // Each tile reads star, file_count, picture and win from its entry; a nonzero win shows
        // the mark.
        cell->setCellInfoWithStarNum(base::stringValue(entry, "star"), base::stringValue(entry, "file_count"),
                                     base::stringValue(entry, "picture"), base::integerValue(entry, "win"));
    }
    return cell;
}

gfx::Size EndWorksTotalVC::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&, const ui::IndexPath&) {
    // Returns the same size as the layout's item size, so the delegate and the layout agree.
    const double W = ui::Device::screenBounds().width();
    return {W / 3, W / 3};
}

void EndWorksTotalVC::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const size_t i = static_cast<size_t>(indexPath.item());
    // A tap past the stored entries does nothing.
    if (i >= worksListArr->size()) return;
    // Only the two states the activity screens use name what the pager shows.
    if (work_status != "1" && work_status != "2") return;
    auto pager = std::make_shared<WorkDetailViewController>();
    pager->setValueForKey("work_status", std::any{work_status});
    // For "2" the tapped tile's position goes as text with the whole list, so a tap on tile 4
    // sends index "4"; for "1" the pager gets a one-entry list holding only that entry's
    // article_id, with index "0".
    if (work_status == "2") {
        pager->setValueForKey("index", std::any{std::to_string(i)});
        pager->setValueForKey("workArr", std::any{*worksListArr});
    } else {
        nlohmann::json one = nlohmann::json::array();
        one.push_back({{"article_id", base::valueForKey((*worksListArr)[i], "article_id")}});
        pager->setValueForKey("index", std::any{std::string("0")});
        pager->setValueForKey("workArr", std::any{one});
    }
    // The pager opens only when the grid sits in a navigation controller.
    if (auto nav = navigationController()) nav->pushViewController(pager, true);
}
