/*
 * Tests JCollectionViewFlowLayoutFull, a paged grid with fixed columns of square items. The item
 * side comes from the view width, the rows per page from its height, and each section starts on a
 * new page. Sections supplies item counts per section. The Grid fixture builds a view of a given
 * height, lays it out and reads frames back from the layout. The checks cover sizes, page
 * stretching, content size, converting offsets to sections and pages, empty and very short views,
 * and which bounds changes force a new layout.
 */
#include <gtest/gtest.h>

#include "kit/JCollectionViewFlowLayoutFull.h"
#include "kit/PagedGridMetrics.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/CollectionView.h"

namespace paged_grid_layout_test {

using gfx::Rect;
using ui::IndexPath;

struct Sections : ui::CollectionViewDataSource {
    std::vector<long> counts;
    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return static_cast<long>(counts.size()); }
    long numberOfItemsInSection(ui::CollectionView&, long section) override {
        // The section is used directly as an index into counts, so the layout must ask only for
        // sections below numberOfSections.
        return counts[static_cast<size_t>(section)];
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, const IndexPath&) override {
        // Cells are left empty because only the layout's attributes are checked.
        return std::make_shared<ui::CollectionViewCell>(Rect{});
    }
};

struct Grid : ::testing::Test {
    std::shared_ptr<JCollectionViewFlowLayoutFull> layout = std::make_shared<JCollectionViewFlowLayoutFull>();
    std::shared_ptr<Sections> data = std::make_shared<Sections>();
    std::shared_ptr<ui::CollectionView> view;

    // A sticker panel `height` tall on a 320-pt screen.
    void make(double height, std::vector<long> counts, double width = 320) {
        data->counts = std::move(counts);
        view = std::make_shared<ui::CollectionView>(Rect(0, 0, width, height), layout);
        view->setDataSource(data);
        view->layoutIfNeeded();
    }
    Rect frameOf(long section, long item) {
        auto a = layout->layoutAttributesForItemAtIndexPath(IndexPath::forItem(item, section));
        // An empty Rect stands for "no attributes", as for an item in an empty section.
        return a ? a->frame : Rect();
    }
};

TEST_F(Grid, SquareItemsFromTheWidthAndRowsFromTheHeight) {
    // Before any layout the defaults are 5 columns and 40 rows a page.
    EXPECT_EQ(layout->itemCountPerRow, 5);
    EXPECT_EQ(layout->rowCountPerPage, 40);
    EXPECT_EQ(layout->pageInset, (gfx::Insets{7, 7, 28, 7}));
    make(280, {3});
    // 42 is the 7-pt left and right insets plus four 7-pt gaps between five columns.
    EXPECT_EQ(layout->itemSize(), (gfx::Size{56, 56})) << "(320 − 42) / 5 = 55.6, rounded up";
    struct Case {
        double height;
        int64_t rows;
    } cases[] = {{280, 4}, {567, 8}, {154, 2}, {153, 1}, {91, 1}, {90, 1}, {40, 1}, {0, 1}};
    for (const auto& c : cases) {
        view->setFrame(Rect(0, 0, 320, c.height));
        // Rows are recomputed by calling calculateMaxRows after each frame change.
        layout->calculateMaxRows();
        EXPECT_EQ(layout->rowCountPerPage, c.rows) << c.height;
    }
    EXPECT_EQ(paged_grid::itemSide(375, 7, 7, 7, 5), 67) << "(375 − 42) / 5 = 66.6";
    // 10 − 42 is negative, so the side clamps to 0.
    EXPECT_EQ(paged_grid::itemSide(10, 7, 7, 7, 5), 0) << "narrower than the margins";
    // Zero columns counts as one column: 320 − 7 − 7 = 306.
    EXPECT_EQ(paged_grid::itemSide(320, 7, 7, 7, 0), 306) << "no columns counts as one";
}

TEST_F(Grid, SectionsStartOnNewPagesAndFullPagesStretchTheirRows) {
    // 300 pt: 4 rows of 5 a page; a page of several spreads its rows 68 pt apart.
    make(300, {20, 21, 0, 3});
    EXPECT_EQ(layout->rowCountPerPage, 4);
    struct Item {
        long section, item;
        Rect frame;
    } items[] = {
        {0, 0, Rect(7, 7, 56, 56)},
        {0, 6, Rect(70, 7 + 63, 56, 56)},  // one page exactly: plain 7-pt gaps
        {0, 19, Rect(259, 7 + 3 * 63, 56, 56)},
        {1, 0, Rect(7, 300 + 7, 56, 56)},
        {1, 5, Rect(7, 300 + 7 + 68, 56, 56)},  // one more than a page: stretched gap 12
        {1, 20, Rect(7, 300 + 7 + 4 * 68, 56, 56)},
        {3, 0, Rect(7, 900 + 7, 56, 56)},  // the empty section took no page
    };
    for (const auto& i : items) EXPECT_EQ(frameOf(i.section, i.item), i.frame) << i.section << "," << i.item;
    // Four pages of 300 pt give a content height of 1200.
    EXPECT_EQ(view->contentSize(), (gfx::Size{320, 1200}));
    // Section 2 has no items, so no attributes come back.
    EXPECT_FALSE(layout->layoutAttributesForItemAtIndexPath(IndexPath::forItem(0, 2)));
    // Attributes in a rectangle: the second page of section 1 and nothing else.
    const auto inRect = layout->layoutAttributesForElementsInRect(Rect(0, 600, 320, 300));
    // Only item 20 of section 1 reaches into the band from 600 to 900.
    ASSERT_EQ(inRect.size(), 1u);
    EXPECT_EQ(inRect[0].indexPath, IndexPath::forItem(20, 1));
}

TEST_F(Grid, PositionsConvertToSectionsAndPages) {
    // 280 pt: capacity 20; sections of 1, 3 and 2 pages.
    make(280, {20, 50, 30});
    const double H = 280;
    struct Case {
        double offset;
        int64_t section, page;
    } cases[] = {
        {0, 0, 0},        {0.5 * H, 0, 0}, {1.5 * H, 1, 0}, {3.5 * H, 1, 2},
        {4 * H, 2, 0},    {5.9 * H, 2, 1}, {6 * H, 0, 0},  // past the end
        {-0.5 * H, 0, -1},  // pulled past the top: the page before the first
    };
    // The overall page is offset / H rounded down, then split by section. For example 3.5H is page
    // 3, which is past section 0's single page, so it is section 1, page 2. 6H is past all six
    // pages and gives 0, 0.
    for (const auto& c : cases) {
        view->setContentOffset({0, c.offset});
        EXPECT_EQ(layout->currentIndexOfScrollView(*view), c.section) << c.offset / H;
        EXPECT_EQ(layout->currentPageOfScrollView(*view), c.page) << c.offset / H;
    }
    struct Pages {
        int64_t section, pageOf, pagesTo;
    } pages[] = {{-1, 0, 0}, {0, 1, 0}, {1, 3, 1}, {2, 2, 4}, {9, 2, 4}};
    for (const auto& p : pages) {
        EXPECT_EQ(layout->pageOfIndex(p.section), p.pageOf) << p.section;
        EXPECT_EQ(layout->pagesToIndex(p.section), p.pagesTo) << p.section;
    }
}

TEST_F(Grid, EmptyGridsAndShortViewsNeverDivideByZero) {
    // With no sections, every query answers 0 and the content height is 0.
    make(280, {});
    EXPECT_EQ(layout->pageOfIndex(0), 0);
    EXPECT_EQ(layout->pagesToIndex(3), 0);
    EXPECT_EQ(layout->currentIndexOfScrollView(*view), 0);
    EXPECT_EQ(view->contentSize().height, 0);

    for (double height : {0.0, 20.0, 90.0}) {
        // A fresh layout each round means the rows are worked out from this height alone.
        layout = std::make_shared<JCollectionViewFlowLayoutFull>();
        make(height, {12, 3});
        EXPECT_EQ(layout->rowCountPerPage, 1) << height;
        // With one row of 5 a page, 12 items take 3 pages and 3 items take 1, so the content is 4
        // × height.
        EXPECT_EQ(layout->pageOfIndex(0), 3) << height;
        EXPECT_EQ(view->contentSize().height, 4 * height) << height;
        EXPECT_EQ(layout->currentPageOfScrollView(*view), 0) << height;
    }
}

TEST_F(Grid, OnlyAWidthChangeLaysTheGridOutAgain) {
    make(280, {10});
    // Height or origin changes keep the layout. A width change redoes it, since the item side
    // depends on the width.
    EXPECT_FALSE(layout->shouldInvalidateLayoutForBoundsChange(Rect(0, 0, 320, 400)));
    EXPECT_FALSE(layout->shouldInvalidateLayoutForBoundsChange(Rect(0, 500, 320, 280)));
    EXPECT_TRUE(layout->shouldInvalidateLayoutForBoundsChange(Rect(0, 0, 375, 280)));
    view->setFrame(Rect(0, 0, 375, 280));
    view->layoutIfNeeded();
    EXPECT_EQ(layout->itemSize(), (gfx::Size{67, 67}));
    // At 375 wide the side is 67, so item 1 sits one side and one gap to the right: 7 + 67 + 7 =
    // 81.
    EXPECT_EQ(frameOf(0, 1), Rect(7 + 67 + 7, 7, 67, 67));
}

}  // namespace paged_grid_layout_test
