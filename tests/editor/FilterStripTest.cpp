/*
 * Tests the filter list and the filter strip panel. FilterUtil is checked alone for its nine
 * names, its output sizes, an identity first filter, a grey third filter and empty results out of
 * range. The strip's cell size is checked against panel heights. A fixture hosts the strip in a
 * PanelHost at the screen bottom and lets it slide in, so tests can check the initial selection,
 * tap handling and the slide-out before the finish callback.
 */
#include "EditorTestSupport.h"
#include "editor/CameraFilterThumbCell.h"
#include "editor/FilterUtil.h"

namespace {

using editor_test::PanelHost;

TEST(FilterUtil, NineNamesAndSameSizePictures) {
    auto util = FilterUtil::initFilter();
    ASSERT_EQ(util->filterCount(), 9u);
    const std::vector<std::string> names = {"刚拍哒", "亮亮哒", "灰灰哒", "白白哒", "黄黄哒",
                                            "旧旧哒", "冷冷哒", "酷酷哒", "偷偷哒"};
    const gfx::Image photo = editor_test::solid(24, gfx::Color::fromRGB255(200, 90, 40));
    for (long i = 0; i < 9; ++i) {
        EXPECT_EQ(util->filterName(i), names[i]);
        const gfx::Image out = util->imageByFilter(photo, i);
        ASSERT_TRUE(out) << i;
        EXPECT_EQ(out.pixelWidth(), 24) << i;
        EXPECT_EQ(out.pixelHeight(), 24) << i;
        if (i == 0) {
            // Only filter 0 is required to leave pixels untouched; the other filters only need to
            // keep the 24 × 24 size.
            EXPECT_EQ(out.pixelARGB(12, 12), photo.pixelARGB(12, 12));
        }
    }
    // Filter 2 must give equal red and blue for an orange input, which shows the colour has been
    // removed.
    const gfx::Color grey = util->imageByFilter(photo, 2).colorAt(3, 3);
    EXPECT_NEAR(grey.r, grey.b, 0.01);
    // Indices 9 and -1 lie outside the nine filters and give an empty image and an empty name
    // instead of failing.
    EXPECT_FALSE(util->imageByFilter(photo, 9));
    EXPECT_FALSE(util->imageByFilter(photo, -1));
    EXPECT_EQ(util->filterName(9), "");
}

TEST(FilterStrip, CellSizeFollowsThePanelHeight) {
    struct Case {
        double height, width, cellHeight, inset;
    };
    // In every case cellHeight is height − 2 × inset and width is cellHeight − 30, e.g. 178 − 2 ×
    // 35.6 = 106.8 and 106.8 − 30 = 76.8. The inset is a fifth of the height at 178 and 300 but 10
    // at 120.
    for (const Case& c : {Case{120, 70, 100, 10}, Case{178, 76.8, 106.8, 35.6}, Case{300, 150, 180, 60}}) {
        auto strip = CameraFilterPictureVC::initWithFilter({0, 0, 375, c.height}, {}, 0);
        EXPECT_NEAR(strip->filterCellSize().width, c.width, 1e-9) << c.height;
        EXPECT_NEAR(strip->filterCellSize().height, c.cellHeight, 1e-9) << c.height;
        EXPECT_NEAR(strip->collectionTopBottomInset(), c.inset, 1e-9) << c.height;
    }
}

class FilterStripTest : public ::testing::Test {
protected:
    // Delegate, host and placement must come before the settle and the 0.3 advance, so the
    // slide-in runs while the strip is already hosted and callbacks reach the host.
    void open(int64_t selected) {
        host = std::make_shared<PanelHost>();
        d.show(host);
        strip = CameraFilterPictureVC::initWithFilter({0, 467, 375, 150}, thumb, selected);
        strip->setDelegate(std::static_pointer_cast<CameraFilterDelegate>(host));
        host->place(strip);
        d.settle();
        d.advance(0.3);
    }
    test::UiDriver d;
    std::shared_ptr<PanelHost> host;
    std::shared_ptr<CameraFilterPictureVC> strip;
    gfx::Image thumb = editor_test::solid(100, gfx::Color::fromRGB255(200, 90, 40));
};

TEST_F(FilterStripTest, OpensWithTheGivenRowSelectedAndSlidesIn) {
    open(3);
    auto& strip_ = *strip->filterCollectionView();
    // A translation of −150, the panel's full height, shows the collection view has finished
    // sliding up into view.
    EXPECT_EQ(strip_.transform(), gfx::AffineTransform::makeTranslation(0, -150));
    EXPECT_EQ(strip->view()->alpha(), 1.0);
    const auto items = d.items(strip_);
    ASSERT_FALSE(items.empty());
    for (const auto& item : items) {
        auto cell = std::dynamic_pointer_cast<CameraFilterThumbCell>(item.cell);
        ASSERT_TRUE(cell);
        // Exactly one visible cell, the row passed to open, is marked selected.
        EXPECT_EQ(cell->cellSelected(), item.indexPath.item() == 3) << item.indexPath.item();
    }
    EXPECT_TRUE(d.findText("刚拍哒"));
    EXPECT_TRUE(d.findText("亮亮哒"));
}

TEST_F(FilterStripTest, ATapOnAnotherRowReloadsTwoAndSendsTheRow) {
    open(0);
    auto& view = *strip->filterCollectionView();
    d.tapItem(view, 0, 0);
    EXPECT_TRUE(host->calls.empty());  // the selected row sends nothing
    d.tapItem(view, 0, 2);
    EXPECT_EQ(host->calls, std::vector<std::string>{"filter 2"});
    EXPECT_EQ(strip->selectedFilterIndex().item(), 2);
    // After the tap, the earlier selection is kept as prevIndexPath, so both the old and new rows
    // can be reloaded.
    EXPECT_EQ(strip->prevIndexPath().item(), 0);
    const gfx::Color grey = strip->imageFilter(thumb).colorAt(50, 50);
    EXPECT_NEAR(grey.r, grey.b, 0.01);
    for (const auto& item : d.items(view)) {
        auto cell = std::dynamic_pointer_cast<CameraFilterThumbCell>(item.cell);
        EXPECT_EQ(cell->cellSelected(), item.indexPath.item() == 2) << item.indexPath.item();
    }
}

TEST_F(FilterStripTest, FinishSlidesOutThenTellsTheEditorAndLeaves) {
    open(0);
    strip->finish();
    // At 0.1 the slide-out is still running and the delegate has not been called; by 0.25 in all,
    // the callback has arrived and the strip has left both the view and the child list.
    d.advance(0.1);
    EXPECT_TRUE(host->calls.empty());
    d.advance(0.15);
    EXPECT_EQ(host->calls, std::vector<std::string>{"filter finish"});
    EXPECT_EQ(strip->view()->superview(), nullptr);
    EXPECT_TRUE(host->childViewControllers().empty());
}

}  // namespace
