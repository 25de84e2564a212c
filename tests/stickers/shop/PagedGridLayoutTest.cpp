/*
 * Checks a layout that pages a collection view's sections into grids five across and three down,
 * with each section starting on a new page as wide as the view. GridCounts supplies fixed item
 * counts per section. Grid joins that source, a new layout and a view of the given width and
 * height 200, then prepares the layout so that page and frame queries work at once. The tests
 * cover page counts, item frames, content width, the section and page at a scroll offset, empty
 * and zero-width grids, panel height per screen, and which bounds changes redo the layout.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Settings.h"
#include "platform/ui/CollectionView.h"
#include "stickers/shop/JCollectionViewFlowLayout.h"
#include "support/UiDriver.h"

namespace {

class GridCounts : public ui::CollectionViewDataSource {
public:
    // Each entry is one section's item count, and the vector's size is the section count.
    explicit GridCounts(std::vector<long> counts) : counts(std::move(counts)) {}
    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return static_cast<long>(counts.size()); }
    // s goes straight to operator[], so it must be below counts.size().
    long numberOfItemsInSection(ui::CollectionView&, long s) override { return counts[static_cast<size_t>(s)]; }
    // Every item gets a new plain cell, since the tests read only layout geometry.
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override {
        return std::make_shared<ui::CollectionViewCell>();
    }
    std::vector<long> counts;
};

struct Grid {
    explicit Grid(std::vector<long> counts, double width = 320)
        : data(std::make_shared<GridCounts>(std::move(counts))),
          layout(std::make_shared<JCollectionViewFlowLayout>()),
          view(std::make_shared<ui::CollectionView>(gfx::Rect(0, 0, width, 200), layout)) {
        // The data source is set before layoutIfNeeded and prepareLayout, so that both see the
        // section counts.
        view->setDataSource(data);
        view->layoutIfNeeded();
        layout->prepareLayout();
    }
    // Takes the item first and the section second, and asks the layout rather than the view.
    gfx::Rect frameOf(long item, long section) const {
        return layout->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(item, section))->frame;
    }
    std::shared_ptr<GridCounts> data;
    std::shared_ptr<JCollectionViewFlowLayout> layout;
    std::shared_ptr<ui::CollectionView> view;
};

TEST(PagedGridLayout, SectionsStartOnTheirOwnPagesOfFifteen) {
    // 320 wide: side 56, so a row step of 63.
    Grid grid({15, 16, 0, 3});
    // A section's page count: 15 items fill one page, 16 need two, and an empty section takes
    // none.
    EXPECT_EQ(grid.layout->pageOfIndex(0), 1);
    EXPECT_EQ(grid.layout->pageOfIndex(1), 2);
    EXPECT_EQ(grid.layout->pageOfIndex(2), 0);
    EXPECT_EQ(grid.layout->pageOfIndex(3), 1);
    EXPECT_EQ(grid.layout->pageOfIndex(9), 1) << "past the end counts as the last section";
    EXPECT_EQ(grid.layout->pageOfIndex(-1), 0);
    // Sums the pages of the earlier sections: section 2 follows 1 + 2 = 3 pages.
    EXPECT_EQ(grid.layout->pagesToIndex(1), 1);
    EXPECT_EQ(grid.layout->pagesToIndex(2), 3);
    EXPECT_EQ(grid.layout->pagesToIndex(3), 3) << "the empty section takes no page";
    EXPECT_EQ(grid.layout->pagesToIndex(0), 0);

    // Item 14 sits in column 14 % 5 = 4 and row 14 / 5 = 2.
    EXPECT_EQ(grid.frameOf(14, 0), gfx::Rect(7 + 4 * 63, 7 + 2 * 63, 56, 56));
    EXPECT_EQ(grid.frameOf(0, 1), gfx::Rect(320 + 7, 7, 56, 56));
    EXPECT_EQ(grid.frameOf(15, 1), gfx::Rect(640 + 7, 7, 56, 56)) << "the 16th sits top-left of the next page";
    // Section 3 follows pages 0 to 2, so it starts at 3 × 320 = 960.
    EXPECT_EQ(grid.frameOf(0, 3), gfx::Rect(960 + 7, 7, 56, 56));
    EXPECT_EQ(grid.layout->collectionViewContentSize().width, 4 * 320);
    EXPECT_EQ(grid.layout->layoutAttributesForElementsInRect({320, 0, 320, 200}).size(), 15u);
}

TEST(PagedGridLayout, ScrollOffsetsGiveTheSectionAndPageAtTheLeftEdge) {
    Grid grid({15, 16, 0, 3});
    struct Case {
        double x;
        int64_t section, page;
    } cases[] = {{0, 0, 0}, {0.5 * 320, 0, 0}, {320, 1, 0}, {1.5 * 320, 1, 0}, {640, 1, 1}, {960, 3, 0}, {5000, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        grid.view->setContentOffset({c.x, 0});
        EXPECT_EQ(grid.layout->currentIndexOfScrollView(*grid.view), c.section);
        EXPECT_EQ(grid.layout->currentPageOfScrollView(*grid.view), c.page);
    }
}

TEST(PagedGridLayout, NothingToShowGivesZerosAndAViewWithoutWidthTheFirstSection) {
    Grid empty({});
    EXPECT_EQ(empty.layout->collectionViewContentSize().width, 0);
    EXPECT_EQ(empty.layout->pageOfIndex(0), 0);
    EXPECT_EQ(empty.layout->pagesToIndex(2), 0);
    EXPECT_EQ(empty.layout->currentIndexOfScrollView(*empty.view), 0);
    EXPECT_EQ(empty.layout->currentPageOfScrollView(*empty.view), 0);

    Grid unlaid({15, 15}, 0);
    unlaid.view->setContentOffset({400, 0});
    EXPECT_EQ(unlaid.layout->currentIndexOfScrollView(*unlaid.view), 0);
    EXPECT_EQ(unlaid.layout->currentPageOfScrollView(*unlaid.view), 0);
}

TEST(PagedGridLayout, PanelHeightFollowsTheScreenWidth) {
    struct Case {
        gfx::Size screen;
        double height;
    } cases[] = {{test::UiDriver::kSmallScreen, 300}, {test::UiDriver::kMediumScreen, 333},
                 {test::UiDriver::kLargeScreen, 357}};
    for (const auto& c : cases) {
        // Settings is shared, so each case writes both dimensions before a new layout derives its
        // height.
        base::Settings::shared().setNumber("screenWidth", c.screen.width);
        base::Settings::shared().setNumber("screenHeight", c.screen.height);
        EXPECT_EQ(JCollectionViewFlowLayout().derivedViewHeight(), c.height) << c.screen.width;
    }
}

TEST(PagedGridLayout, OnlyAWidthChangeLaysTheGridOutAgain) {
    Grid grid({15});
    // A height-only change and a scroll to x = 640 keep the layout, while a width of 375 redoes
    // it.
    EXPECT_FALSE(grid.layout->shouldInvalidateLayoutForBoundsChange({0, 0, 320, 90}));
    EXPECT_FALSE(grid.layout->shouldInvalidateLayoutForBoundsChange({640, 0, 320, 200}));
    EXPECT_TRUE(grid.layout->shouldInvalidateLayoutForBoundsChange({0, 0, 375, 200}));
}

}  // namespace
