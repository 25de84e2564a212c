/*
 * Tests table and collection view controllers shown as a window's root. Each controller's view is
 * its list, which takes the window's frame and has the controller as its data source, and for the
 * table also its delegate. A tap on a row or item reaches the screen's selection callback and
 * leaves the path selected. A disappear-then-appear transition clears that selection, and for
 * tables it stays if clearing is turned off. The fixture sends taps as a touch begin and end at
 * one point, and it drains the main run loop so loading finishes before the checks.
 */
#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/CollectionViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/Window.h"

namespace list_controller_test {

using gfx::Point;
using gfx::Rect;
using ui::IndexPath;

// Two sections of 1 and 2 rows give the three visible cells. The 0.1 headers and 10 footers set
// where section 1 starts, and each selection is recorded in picked.
struct SettingsScreen : ui::TableViewController {
    SettingsScreen() : TableViewController(ui::TableViewStyle::Grouped) {}
    std::vector<IndexPath> picked;
    long numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    long numberOfRowsInSection(ui::TableView&, long s) override { return s == 0 ? 1 : 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const IndexPath& ip) override {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->textLabel()->setText(ip.description());
        return cell;
    }
    double heightForHeaderInSection(ui::TableView&, long) override { return 0.1; }
    double heightForFooterInSection(ui::TableView&, long) override { return 10; }
    void didSelectRowAtIndexPath(ui::TableView&, const IndexPath& ip) override { picked.push_back(ip); }
};

// Every item comes from the "photo" reuse identifier, so the test registers that class before the
// view is shown. Item 0 is a 375×200 banner and the other six are 100×100.
struct AlbumScreen : ui::CollectionViewController {
    using CollectionViewController::CollectionViewController;
    std::vector<IndexPath> picked;
    long numberOfItemsInSection(ui::CollectionView&, long) override { return 7; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv, const IndexPath& ip) override {
        return cv.dequeueReusableCellWithReuseIdentifier("photo", ip);
    }
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&, const IndexPath& ip) override {
        return ip.row == 0 ? gfx::Size{375, 200} : gfx::Size{100, 100};
    }
    void didSelectItemAtIndexPath(ui::CollectionView&, const IndexPath& ip) override { picked.push_back(ip); }
};

struct ListControllers : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    void SetUp() override { window->makeKeyAndVisible(); }
    void tap(Point p) {
        window->touchBegan(p);
        window->touchEnded(p);
    }
    // The checks follow setRootViewController only after queued main run loop work has run.
    void idle() { base::RunLoop::main().runUntilIdle(); }
    // The screen is covered and shown again.
    void coverAndShow(ui::ViewController& screen) {
        // The screen first disappears without animation, then appears animated; the appear step is
        // where the selection is cleared, or kept.
        screen.beginAppearanceTransition(false, false);
        screen.endAppearanceTransition();
        screen.beginAppearanceTransition(true, true);
        screen.endAppearanceTransition();
    }
};

TEST_F(ListControllers, ATableScreenAnswersItsOwnTableAndClearsItsSelectionWhenBack) {
    auto screen = std::make_shared<SettingsScreen>();
    window->setRootViewController(screen);
    idle();
    auto table = screen->tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(screen->view(), table);
    EXPECT_EQ(table->style(), ui::TableViewStyle::Grouped);
    EXPECT_EQ(table->dataSource(), screen);
    EXPECT_EQ(table->delegate(), screen);
    EXPECT_EQ(table->frame(), Rect(0, 0, 375, 667));
    EXPECT_EQ(table->visibleCells().size(), 3u);
    // Section 1 starts below 0.1 + 44 + 10 and its own 0.1 header.
    const Rect row = table->rectForRowAtIndexPath({1, 0});
    // EXPECT_DOUBLE_EQ allows for rounding in 0.1 + 44 + 10 + 0.1.
    EXPECT_DOUBLE_EQ(row.y(), 54.2);
    tap({100, row.midY()});
    EXPECT_EQ(screen->picked, (std::vector<IndexPath>{{1, 0}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 0}));
    coverAndShow(*screen);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // With clearing off, a second tap selects row {1, 0} again, and that selection survives the
    // next cover and show.
    screen->setClearsSelectionOnViewWillAppear(false);
    tap({100, row.midY()});
    coverAndShow(*screen);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 0}));
}

TEST_F(ListControllers, ACollectionScreenAnswersItsGridAndItsFlowSizes) {
    auto flow = std::make_shared<ui::CollectionViewFlowLayout>();
    auto screen = std::make_shared<AlbumScreen>(flow);
    screen->collectionView()->registerClass<ui::CollectionViewCell>("photo");
    window->setRootViewController(screen);
    idle();
    auto grid = screen->collectionView();
    EXPECT_EQ(screen->view(), grid);
    EXPECT_EQ(screen->collectionViewLayout(), flow);
    EXPECT_EQ(grid->dataSource(), screen);
    // The screen's sizes: a banner across, then three a line.
    EXPECT_EQ(grid->visibleCells().size(), 7u);
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 0})->frame(), Rect(0, 0, 375, 200));
    // Item 1 starts on a new line at 200 + 10 = 210, so the tap at (50, 250) falls inside its
    // 0–100 by 210–310 frame.
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 1})->frame(), Rect(0, 210, 100, 100));
    tap({50, 250});
    EXPECT_EQ(screen->picked, (std::vector<IndexPath>{{0, 1}}));
    coverAndShow(*screen);
    // The collection controller clears its selected items on appearing again, as the table does.
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
}

}  // namespace list_controller_test
