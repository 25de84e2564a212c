/*
 * Runs the recommended feed on top of JingXuanFeedViewController. While arrayListBanners is
 * non-empty, one banner row sits at row 0 and every post row shifts down by one, consistently
 * across row counts, cells, heights and the row-to-post mapping. A pull-down runs the base refresh
 * and also asks for banners; each banner reply replaces the list and reloads the table. Tapping a
 * banner picks its destination by itype.
 */
#include "home/JianXuanTuiJianViewController.h"

#include <any>

#include <nlohmann/json.hpp>

#include "model/HuaTiShouYeCellData.h"
#include "model/JingXuanTuiJianBannerData.h"
#include "platform/base/Weak.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/ZpApiUtil.h"

JianXuanTuiJianViewController::JianXuanTuiJianViewController() = default;
JianXuanTuiJianViewController::~JianXuanTuiJianViewController() = default;

// Banners are cleared before the base setup, so hasBannerRow is false while it runs.
void JianXuanTuiJianViewController::viewDidLoad() {
    arrayListBanners.clear();
    JingXuanFeedViewController::viewDidLoad();
    tabView->registerClass<JingXuanTuiJianBannerTableViewCell>(JingXuanTuiJianBannerTableViewCell::kReuseIdentifier);
    // Footer titles for the pulling and refreshing states.
    footer_->setTitle("松开立即加载更多", ui::RefreshState::Pulling);
    footer_->setTitle("正在加载更多的数据...", ui::RefreshState::Refreshing);
}

void JianXuanTuiJianViewController::requestPage(int64_t page, Page success, Failure failure) {
    ZpApiUtil::getJingXuanTuiJianArticle(page, displayFlags(), std::move(success), std::move(failure));
}

void JianXuanTuiJianViewController::headerRereshing() {
    JingXuanFeedViewController::headerRereshing();
    auto self = std::static_pointer_cast<JianXuanTuiJianViewController>(shared_from_this());
    // Only a successful reply changes the banners; with no failure handler, a failed request
    // leaves the old banner row in place.
    ZpApiUtil::getJingXuanTuiJianBanner(
        base::weakly(self, [](JianXuanTuiJianViewController& vc,
                              std::vector<std::shared_ptr<JingXuanTuiJianBannerData>> banners) {
            // Cleared first because processBannerData only appends; the reload then adds or drops
            // the banner row.
            vc.arrayListBanners.clear();
            vc.processBannerData(std::move(banners));
            vc.tabView->reloadData();
        }),
        nullptr);
}

void JianXuanTuiJianViewController::processBannerData(std::vector<std::shared_ptr<JingXuanTuiJianBannerData>> banners) {
    for (auto& banner : banners) arrayListBanners.push_back(std::move(banner));
}

long JianXuanTuiJianViewController::rowForPostAt(size_t index) const {
    // With banners, post 0 sits on row 1; without them, on row 0.
    return static_cast<long>(index) + (hasBannerRow() ? 1 : 0);
}

std::shared_ptr<VidoraAndShareData> JianXuanTuiJianViewController::postAtRow(long row) const {
    // The inverse of rowForPostAt: with banners, row 1 gives post 0.
    return JingXuanFeedViewController::postAtRow(row - (hasBannerRow() ? 1 : 0));
}

long JianXuanTuiJianViewController::numberOfRowsInSection(ui::TableView& tableView, long section) {
    // For example, 20 posts plus any banners give 21 rows.
    return JingXuanFeedViewController::numberOfRowsInSection(tableView, section) + (hasBannerRow() ? 1 : 0);
}

std::shared_ptr<ui::TableViewCell> JianXuanTuiJianViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                      const ui::IndexPath& indexPath) {
    if (hasBannerRow() && indexPath.row == 0) {
        auto cell = std::dynamic_pointer_cast<JingXuanTuiJianBannerTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(JingXuanTuiJianBannerTableViewCell::kReuseIdentifier, indexPath));
        // A new cell is made when the table returns none of the banner type.
        if (!cell) cell = std::make_shared<JingXuanTuiJianBannerTableViewCell>();
        // The delegate and the whole banner list are set on every dequeue, since a reused cell may
        // carry earlier ones.
        cell->delegate = std::static_pointer_cast<JianXuanTuiJianViewController>(shared_from_this());
        cell->updateBanner(arrayListBanners);
        return cell;
    }
    return JingXuanFeedViewController::cellForRowAtIndexPath(tableView, indexPath);
}

double JianXuanTuiJianViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (hasBannerRow() && indexPath.row == 0) return JingXuanTuiJianBannerTableViewCell::getHeight();
    return JingXuanFeedViewController::heightForRowAtIndexPath(tableView, indexPath);
}

void JianXuanTuiJianViewController::JingXuanTuiJianCellClicked(int64_t index) {
    // Indexes outside the banner list are ignored.
    if (index < 0 || static_cast<size_t>(index) >= arrayListBanners.size()) return;
    const auto& banner = *arrayListBanners[static_cast<size_t>(index)];
    auto& registry = ui::ScreenRegistry::shared();
    // 4 and 6 open the post with id iArticle_id; 5 opens a topic whose strID is that id as text; 7
    // opens a web page; any other type does nothing.
    switch (banner.itype) {
        case 4:
        case 6:
            openPostDetail(banner.iArticle_id);
            break;
        case 5: {
            auto topicPage = registry.make("Main", "HuaTiErJiViewController");
            // If the registry cannot make the screen, nothing is pushed.
            if (!topicPage) return;
            HuaTiShouYeCellData topic;
            topic.strID = std::to_string(banner.iArticle_id);
            ui::setValueForKey(topicPage.get(), "huaTiData", std::any{topic});
            pushScreen(topicPage);
            break;
        }
        case 7: {
            auto page = registry.make("Main", "H5ViewController");
            if (!page) return;
            // Missing fields are passed as empty strings, and the share title also serves as the
            // page title.
            ui::setValueForKey(page.get(), "url", std::any{banner.strH5PageDirect.value_or("")});
            ui::setValueForKey(page.get(), "title", std::any{banner.strShare_title.value_or("")});
            ui::setValueForKey(page.get(), "strShare_title", std::any{banner.strShare_title.value_or("")});
            ui::setValueForKey(page.get(), "strShare_word", std::any{banner.strShare_word.value_or("")});
            ui::setValueForKey(page.get(), "strShare_path", std::any{banner.strShare_path.value_or("")});
            ui::setValueForKey(page.get(), "strBanner_id", std::any{banner.strBanner_id.value_or("")});
            pushScreen(page);
            break;
        }
        default:
            break;
    }
}
