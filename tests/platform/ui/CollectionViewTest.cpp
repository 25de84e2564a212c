/*
 * These tests cover CollectionView with the flow layout and with a custom layout. Album serves as
 * both data source and flow delegate: it gives item counts per section, dequeues "photo" cells and
 * "HeaderView" headers, tags each cell with its position, and records which index paths were
 * requested, selected and deselected. The CollectionScreen fixture puts a 375×667 grid in a key
 * window and registers both reusable classes before attaching Album, so every dequeue finds a
 * registered class. The tests check item frames for several flow settings, cell creation and reuse
 * limited to what is on screen while scrolling, a layout that is prepared again on every scroll,
 * and selection, reloads, count-checked inserts and deletes, and completions that run on the run
 * loop clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/base/RunLoop.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Window.h"

namespace collection_view_test {

using gfx::Insets;
using gfx::Point;
using gfx::Rect;
using gfx::Size;
using ui::CollectionView;
using ui::CollectionViewCell;
using ui::CollectionViewFlowLayout;
using ui::IndexPath;

// Counts how often the cell is prepared for reuse, so a test can prove that a cell on screen was
// recycled rather than newly made; the base preparation runs first.
struct PhotoCell : CollectionViewCell {
    using CollectionViewCell::CollectionViewCell;
    int reuses = 0;
    void prepareForReuse() override {
        CollectionViewCell::prepareForReuse();
        ++reuses;
    }
};

struct HeaderView : ui::CollectionReusableView {
    using CollectionReusableView::CollectionReusableView;
};

// Items per section; flow answers per item / section when set.
struct Album : ui::CollectionViewDataSource, ui::CollectionViewDelegateFlowLayout {
    // One entry per section, each giving that section's item count; the default is a single
    // section of ten items.
    std::vector<long> counts{10};
    // When sizeFor or insetFor is empty, the flow layout's own item size or section inset is used
    // instead.
    std::function<Size(const IndexPath&)> sizeFor;
    std::function<Insets(long)> insetFor;
    std::vector<IndexPath> asked, selected, deselected;
    // The distinct cell objects ever returned; its size limits how many cells the grid created
    // while scrolling.
    std::set<std::shared_ptr<CollectionViewCell>> made;
    int headersAsked = 0;

    long numberOfSectionsInCollectionView(CollectionView&) override { return static_cast<long>(counts.size()); }
    long numberOfItemsInSection(CollectionView&, long s) override { return counts[s]; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& cv, const IndexPath& ip) override {
        asked.push_back(ip);
        auto cell = cv.dequeueReusableCellWithReuseIdentifier("photo", ip);
        made.insert(cell);
        // The tag is section × 100000 + row, so {0, 4999} gets the tag 4999 and a reused cell's
        // tag shows which row it was last set up for.
        if (cell) cell->setTag(ip.section * 100000 + ip.row);
        return cell;
    }
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& cv,
                                                                                 const std::string& kind,
                                                                                 const IndexPath& ip) override {
        ++headersAsked;
        return cv.dequeueReusableSupplementaryViewOfKind(kind, "HeaderView", ip);
    }
    Size sizeForItemAtIndexPath(CollectionView& cv, ui::CollectionViewLayout& l, const IndexPath& ip) override {
        return sizeFor ? sizeFor(ip) : CollectionViewDelegateFlowLayout::sizeForItemAtIndexPath(cv, l, ip);
    }
    Insets insetForSectionAtIndex(CollectionView& cv, ui::CollectionViewLayout& l, long s) override {
        return insetFor ? insetFor(s) : CollectionViewDelegateFlowLayout::insetForSectionAtIndex(cv, l, s);
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override { selected.push_back(ip); }
    void didDeselectItemAtIndexPath(CollectionView&, const IndexPath& ip) override { deselected.push_back(ip); }
};

struct CollectionScreen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    std::shared_ptr<CollectionViewFlowLayout> flow = std::make_shared<CollectionViewFlowLayout>();
    std::shared_ptr<CollectionView> grid = std::make_shared<CollectionView>(Rect(0, 0, 375, 667), flow);
    std::shared_ptr<Album> album = std::make_shared<Album>();

    // Registration comes before the data source is set, so the first layout can already dequeue
    // cells and headers.
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(grid);
        grid->registerClass<PhotoCell>("photo");
        grid->registerClassForSupplementaryView<HeaderView>(ui::CollectionElementKindSectionHeader, "HeaderView");
        grid->setDataSource(album);
        grid->setDelegate(album);
    }
    // SelectionAndCheckedUpdates installs a handler that captures a local vector, so the handler
    // is cleared after every test.
    void TearDown() override { ui::setListInconsistencyHandler(nullptr); }
    void advance(double s) { base::RunLoop::main().advance(s); }
    void tap(Point p) {
        window->touchBegan(p);
        window->touchEnded(p);
    }
    // Dereferences the layout's answer directly, so the index path must exist in the current
    // layout.
    Rect itemFrame(const IndexPath& ip) { return grid->layoutAttributesForItemAtIndexPath(ip)->frame; }
};

TEST_F(CollectionScreen, FlowLayoutPlacesItemsInLines) {
    struct Case {
        const char* name;
        std::function<void(CollectionScreen&)> setUp;
        std::vector<std::pair<IndexPath, Rect>> items;
        std::optional<Rect> header;
        Size content;
    };
    // Three gaps of 0.5 leave 373.5 points for four photos, giving a side of 93.375.
    const double side = (375 - 1.5) * 0.25;  // four photos a line
    const Case cases[] = {
        {"a photo grid: full lines spread, the last one from the left",
         [side](CollectionScreen& t) {
             // Ten items at four per line make three lines, so the height is 3 × side plus two
             // line gaps of 0.5; items 8 and 9 on the short last line start from the left.
             t.album->counts = {10};
             t.flow->setItemSize({side, side});
             t.flow->setMinimumInteritemSpacing(0.5);
             t.flow->setMinimumLineSpacing(0.5);
         },
         {{{0, 0}, Rect(0, 0, side, side)},
          {{0, 1}, Rect(side + 0.5, 0, side, side)},
          {{0, 3}, Rect(3 * (side + 0.5), 0, side, side)},
          {{0, 4}, Rect(0, side + 0.5, side, side)},
          {{0, 9}, Rect(side + 0.5, 2 * (side + 0.5), side, side)}},
         std::nullopt,
         {375, 3 * side + 1}},
        {"a header and an inset; a lone item is centred",
         [](CollectionScreen& t) {
             // The insets leave 345 points, and three 100-wide items leave 45 points, split into
             // two gaps of 22.5 (x = 15, 137.5, 260). The header plus the top inset puts the first
             // line at y 50, and the lone fourth item is centred at (375 − 100) / 2 = 137.5.
             t.album->counts = {4};
             t.flow->setItemSize({100, 100});
             t.flow->setSectionInset({10, 15, 10, 15});
             t.flow->setHeaderReferenceSize({375, 40});
         },
         {{{0, 0}, Rect(15, 50, 100, 100)},
          {{0, 1}, Rect(137.5, 50, 100, 100)},
          {{0, 2}, Rect(260, 50, 100, 100)},
          {{0, 3}, Rect(137.5, 160, 100, 100)}},
         Rect(0, 0, 375, 40),
         {375, 270}},
        {"a horizontal strip of 121 × 155",
         [](CollectionScreen& t) {
             t.grid->setFrame(Rect(0, 0, 375, 155));
             t.album->counts = {5};
             // Five 121-wide items with 10-point spacing step by 131, so item 4 starts at x 524
             // and the content width is 524 + 121 = 645.
             t.flow->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
             t.flow->setItemSize({121, 155});
         },
         {{{0, 0}, Rect(0, 0, 121, 155)}, {{0, 4}, Rect(4 * 131, 0, 121, 155)}},
         std::nullopt,
         {645, 155}},
        {"sizes per item: shorter items sit in the middle of their line",
         [](CollectionScreen& t) {
             t.album->counts = {4};
             // Items 0 and 1 (100 + 10 + 200 = 310 points) fit one line and spread to x 0 and 175;
             // in the 60-high line the 40-high item sits at y 10. The next line starts at 70,
             // where items 2 and 3 sit from the left at x 0 and 160.
             const Size sizes[] = {{100, 40}, {200, 60}, {150, 40}, {50, 60}};
             t.album->sizeFor = [sizes](const IndexPath& ip) { return sizes[ip.row]; };
         },
         {{{0, 0}, Rect(0, 10, 100, 40)},
          {{0, 1}, Rect(175, 0, 200, 60)},
          {{0, 2}, Rect(0, 80, 150, 40)},
          {{0, 3}, Rect(160, 70, 50, 60)}},
         std::nullopt,
         {375, 130}},
        {"insets per section; a footer between",
         [](CollectionScreen& t) {
             t.album->counts = {2, 2};
             t.flow->setItemSize({50, 50});
             t.flow->setFooterReferenceSize({375, 20});
             // Section 0 ends at 55 and its 20-point footer ends at 75, where section 1 starts
             // with a 20-point left inset; section 1 plus its own footer makes the total height
             // 145.
             t.album->insetFor = [](long s) { return s == 0 ? Insets{5, 0, 0, 0} : Insets{0, 20, 0, 0}; };
         },
         {{{0, 0}, Rect(0, 5, 50, 50)}, {{0, 1}, Rect(60, 5, 50, 50)}, {{1, 0}, Rect(20, 75, 50, 50)},
          {{1, 1}, Rect(80, 75, 50, 50)}},
         std::nullopt,
         {375, 145}},
    };
    for (const auto& c : cases) {
        // A new layout, the default frame and empty size and inset overrides are restored before
        // each case, so no case inherits another's settings.
        flow = std::make_shared<CollectionViewFlowLayout>();
        grid->setCollectionViewLayout(flow, false);
        grid->setFrame(Rect(0, 0, 375, 667));
        album->sizeFor = nullptr;
        album->insetFor = nullptr;
        c.setUp(*this);
        grid->reloadData();
        for (const auto& [ip, frame] : c.items) {
            const Rect got = itemFrame(ip);
            EXPECT_NEAR(got.x(), frame.x(), 1e-9) << c.name << " " << ip.description();
            EXPECT_NEAR(got.y(), frame.y(), 1e-9) << c.name << " " << ip.description();
            EXPECT_EQ(got.size, frame.size) << c.name << " " << ip.description();
            // A cell exists only for an item that is on screen, and when one exists its frame must
            // match the layout's frame.
            if (auto cell = grid->cellForItemAtIndexPath(ip)) {
                EXPECT_NEAR(cell->frame().x(), frame.x(), 1e-9) << c.name;
            }
        }
        // Header attributes exist only when a header reference size was set, and when they exist a
        // header view must be on screen too.
        auto header = grid->layoutAttributesForSupplementaryElementOfKind(ui::CollectionElementKindSectionHeader, {0, 0});
        EXPECT_EQ(header.has_value(), c.header.has_value()) << c.name;
        if (header && c.header) {
            EXPECT_EQ(header->frame, *c.header) << c.name;
            EXPECT_NE(grid->supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader, {0, 0}), nullptr);
        }
        EXPECT_NEAR(grid->contentSize().width, c.content.width, 1e-9) << c.name;
        EXPECT_NEAR(grid->contentSize().height, c.content.height, 1e-9) << c.name;
    }
}

TEST_F(CollectionScreen, AWholeAlbumMakesCellsOnlyForWhatIsOnScreen) {
    // 5000 items at three per line need ceil(5000 / 3) = 1667 lines of 125 points.
    album->counts = {5000};
    flow->setItemSize({125, 125});
    flow->setMinimumInteritemSpacing(0);
    flow->setMinimumLineSpacing(0);
    flow->setHeaderReferenceSize({375, 30});
    grid->reloadData();
    // 30 + 1667 lines of 125.
    EXPECT_EQ(grid->contentSize().height, 30 + 1667 * 125);
    // (667 − 30) / 125 → six lines of three.
    EXPECT_EQ(grid->visibleCells().size(), 18u);
    // The last item is far off screen, so no cell exists for it.
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 4999}), nullptr);
    EXPECT_EQ(album->headersAsked, 1);
    EXPECT_NE(grid->supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader, {0, 0}), nullptr);

    // Down to the end: the same few cells, prepared again; the header is off screen.
    for (double y = 0; y < grid->contentSize().height; y += 300) grid->setContentOffset({0, y});
    grid->setContentOffset({0, grid->maximumContentOffset().y});
    ASSERT_NE(grid->cellForItemAtIndexPath({0, 4999}), nullptr);
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 0}), nullptr);
    EXPECT_EQ(grid->supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader, {0, 0}), nullptr);
    // Although every one of the 5000 rows was shown, no more than 24 distinct cells were ever
    // made, because cells are reused.
    EXPECT_LE(album->made.size(), 24u);
    // The tag proves that the data source set up the reused cell again for row 4999.
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 4999})->tag(), 4999);
    EXPECT_GT(static_cast<PhotoCell&>(*grid->cellForItemAtIndexPath({0, 4999})).reuses, 0);
    for (auto& cell : grid->visibleCells()) {
        // Each visible cell's index path matches the row its tag was set for, so reuse did not
        // leave any cell attached to a stale position.
        EXPECT_EQ(grid->indexPathForCell(*cell)->row, cell->tag());
    }
    // Back at the top the header is asked for again, and again after a reload.
    grid->setContentOffset({0, 0});
    EXPECT_NE(grid->supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader, {0, 0}), nullptr);
    EXPECT_EQ(album->headersAsked, 2);
    grid->reloadData();
    // The header is requested for the third time only after the layout pass that follows the
    // reload.
    grid->layoutIfNeeded();
    EXPECT_EQ(album->headersAsked, 3);
}

// A strip whose items shrink and fade with their distance from the middle of the view: it
// needs the collection view's frame and offset, so every scroll prepares it again.
struct CoverLayout : ui::CollectionViewLayout {
    // Counts calls to prepareLayout, so a test can prove that scrolling triggered another
    // preparation.
    int prepares = 0;
    std::vector<ui::CollectionViewLayoutAttributes> items;
    double derivedViewHeight = 0;

    // Each item is 200 wide at x = i × 210 and 0.8 of the view's height tall. Its scale and alpha
    // fall with the distance from the view's middle: at offset 0 the middle is 187.5 and item 0's
    // midX is 100, giving a distance of 87.5 and a scale of 0.9125.
    void prepareLayout() override {
        ++prepares;
        items.clear();
        CollectionView* cv = collectionView();
        const double middle = cv->contentOffset().x + cv->frame().width() / 2;
        derivedViewHeight = cv->frame().height() * 0.8;
        for (long i = 0; i < cv->numberOfItemsInSection(0); ++i) {
            auto a = ui::CollectionViewLayoutAttributes::forCell({0, i}, Rect(i * 210.0, 0, 200, derivedViewHeight));
            const double distance = std::fabs(a.frame.midX() - middle);
            // At a distance of 500 or more the scale stays at 0.5.
            const double scale = std::max(0.5, 1 - distance / 1000);
            a.transform = gfx::AffineTransform::makeScale(scale, scale);
            a.alpha = scale;
            items.push_back(a);
        }
    }
    Size collectionViewContentSize() const override {
        // The width ends at the last item's right edge: with 20 items this is 19 × 210 + 200 =
        // 4190.
        return {items.empty() ? 0 : items.back().frame.maxX(), collectionView()->frame().height()};
    }
    std::vector<ui::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const override {
        std::vector<ui::CollectionViewLayoutAttributes> out;
        for (auto& a : items) {
            if (a.frame.intersects(rect)) out.push_back(a);
        }
        return out;
    }
    std::optional<ui::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& ip) const override {
        // Only section 0 exists here; any other index path, or a row out of range, has no
        // attributes.
        if (ip.section != 0 || ip.row < 0 || ip.row >= static_cast<long>(items.size())) return std::nullopt;
        return items[ip.row];
    }
    // Returning true makes every bounds change, including a scroll, prepare the layout again.
    bool shouldInvalidateLayoutForBoundsChange(const Rect&) const override { return true; }
};

TEST_F(CollectionScreen, ACustomLayoutFollowsTheOffsetAndLayoutsSwitch) {
    album->counts = {20};
    auto cover = std::make_shared<CoverLayout>();
    grid->setCollectionViewLayout(cover, false);
    // Setting a layout attaches it to the grid and detaches the previous layout, which then
    // reports no collection view.
    EXPECT_EQ(cover->collectionView(), grid.get());
    EXPECT_EQ(flow->collectionView(), nullptr);
    EXPECT_EQ(grid->contentSize(), (Size{19 * 210 + 200, 667}));
    EXPECT_DOUBLE_EQ(cover->derivedViewHeight, 667 * 0.8);
    // Items 0 and 1 show: 0 is nearer the middle (187.5) than 1.
    EXPECT_EQ(grid->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 0}, {0, 1}}));
    auto first = grid->cellForItemAtIndexPath({0, 0});
    EXPECT_NEAR(first->alpha(), 1 - 87.5 / 1000, 1e-9);
    // The bounds keep the unscaled size: the shrink is carried by the transform, not the frame
    // size.
    EXPECT_EQ(first->bounds().size, (Size{200, 667 * 0.8}));

    const int before = cover->prepares;
    // At offset 420 the middle is 607.5 and item 2's midX is 520, a distance of 87.5; item 0,
    // spanning 0 to 200, is off screen.
    grid->setContentOffset({420, 0});
    EXPECT_GT(cover->prepares, before);
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 0}), nullptr);
    auto third = grid->cellForItemAtIndexPath({0, 2});
    ASSERT_NE(third, nullptr);
    // Item 2 is now nearest the middle (607.5).
    EXPECT_NEAR(third->alpha(), 1 - 87.5 / 1000, 1e-9);
    // Item 2's centre is x 520 and half of its 533.6-point height.
    EXPECT_EQ(third->center(), (Point{520, 667 * 0.4}));

    // Back to the grid, animated: the geometry shows at once, the completion on the clock.
    bool done = false;
    grid->setCollectionViewLayout(flow, true, [&](bool) { done = true; });
    EXPECT_EQ(grid->contentSize().width, 375);
    EXPECT_EQ(cover->collectionView(), nullptr);
    EXPECT_FALSE(done);
    advance(0.31);
    EXPECT_TRUE(done);
}

TEST_F(CollectionScreen, SelectionAndCheckedUpdates) {
    album->counts = {30};
    flow->setItemSize({100, 100});
    grid->reloadData();
    // Three 100-wide items with the default 10-point spacing fit one line (4 would need 430
    // points), so the 75 points left over give x = 0, 137.5 and 275.
    grid->layoutIfNeeded();

    // Single selection by taps (first line: items at x 0, 137.5, 275).
    tap({50, 50});
    // With single selection, tapping item 1 first deselects item 0, and the delegate hears about
    // both.
    tap({180, 50});
    EXPECT_EQ(album->selected, (std::vector<IndexPath>{{0, 0}, {0, 1}}));
    EXPECT_EQ(album->deselected, (std::vector<IndexPath>{{0, 0}}));
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 1}}));
    EXPECT_TRUE(grid->cellForItemAtIndexPath({0, 1})->isSelected());
    EXPECT_FALSE(grid->cellForItemAtIndexPath({0, 0})->isSelected());
    // x 120 lies between item 0's right edge at 100 and item 1's left edge at 137.5, so nothing is
    // selected.
    tap({120, 50});  // the gap between items
    EXPECT_EQ(album->selected.size(), 2u);

    // From code, with a scroll position; the delegate is not told.
    grid->selectItemAtIndexPath(IndexPath{0, 27}, false, ui::CollectionViewScrollPositionTop);
    EXPECT_EQ(album->selected.size(), 2u);
    // Item 27's line starts at y 990, but the content is only 1090 high, so the maximum offset is
    // 1090 − 667 = 423 and the scroll stops there.
    EXPECT_EQ(grid->contentOffset().y, grid->maximumContentOffset().y);
    EXPECT_TRUE(grid->cellForItemAtIndexPath({0, 27})->isSelected());

    // Two items reloaded are asked for again; the rest keep their cells.
    grid->setContentOffset({0, 0});
    album->asked.clear();
    auto kept = grid->cellForItemAtIndexPath({0, 2});
    // Only the reloaded items are requested from the data source again, and item 2 keeps its cell
    // object.
    grid->reloadItemsAtIndexPaths({{0, 0}, {0, 1}});
    EXPECT_EQ(album->asked, (std::vector<IndexPath>{{0, 0}, {0, 1}}));
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 2}), kept);

    // Inserts and deletes are checked against the counts.
    std::vector<std::string> reports;
    // Mismatches are sent to this handler as messages, so the test can count them.
    ui::setListInconsistencyHandler([&](const std::string& m) { reports.push_back(m); });
    album->counts = {31};
    // The count of 31 matches 30 + 1 insert, so nothing is reported, and the kept cell now sits at
    // row 3.
    grid->insertItemsAtIndexPaths({{0, 0}});
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 3}), kept);
    bool finished = false;
    album->counts = {29};
    // Deleting rows 0 and 5 from 31 matches the count of 29 and moves the kept cell from row 3 to
    // row 2; the completion waits for the clock.
    grid->performBatchUpdates([&] { grid->deleteItemsAtIndexPaths({{0, 0}, {0, 5}}); }, [&](bool) { finished = true; });
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 2}), kept);
    EXPECT_FALSE(finished);
    advance(0.31);
    EXPECT_TRUE(finished);
    album->counts = {40};
    // 29 − 1 does not match 40, so one report naming section 0 is made, and the grid then takes
    // the data source's 40.
    grid->deleteItemsAtIndexPaths({{0, 0}});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("items in section 0"), std::string::npos) << reports[0];
    EXPECT_EQ(grid->numberOfItemsInSection(0), 40);
    album->counts = {40, 3};
    // Adding one section of 3 matches the new counts, so neither the insert nor the section reload
    // adds a report.
    grid->insertSections({1});
    grid->reloadSections({1});
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(grid->numberOfSections(), 2);

    // A horizontal strip scrolls the selected item to its left edge.
    flow->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    grid->setFrame(Rect(0, 0, 375, 100));
    grid->selectItemAtIndexPath(IndexPath{0, 10}, false, ui::CollectionViewScrollPositionLeft);
    EXPECT_EQ(grid->contentOffset().x, itemFrame({0, 10}).x());
    // In the 100-high strip each column holds one 100-wide item with 10-point spacing, so item 10
    // starts at 10 × 110 = 1100.
    EXPECT_EQ(grid->contentOffset().x, 10 * 110);
}

}  // namespace collection_view_test
