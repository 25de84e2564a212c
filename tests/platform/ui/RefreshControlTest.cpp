#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace refresh_control_test {

using gfx::Point;
using gfx::Rect;
using ui::RefreshState;

struct Rows : ui::TableViewDataSource {
    long count = 30;
    long numberOfRowsInSection(ui::TableView&, long) override { return count; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath&) override {
        auto cell = t.dequeueReusableCellWithIdentifier("r");
        return cell ? cell : std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "r");
    }
};

struct RefreshScreen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>(Rect(0, 0, 375, 667));
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    int headerRuns = 0, footerRuns = 0;

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(table);
        table->setDataSource(rows);
        table->reloadData();
    }
    void advance(double s) { base::RunLoop::main().advance(s); }
    void idle() { base::RunLoop::main().runUntilIdle(); }
    // A slow drag by `dy` (positive: the finger moves down), held still, then lifted.
    void pull(double dy, bool lift = true) {
        const Point from{187, dy > 0 ? 100.0 : 600.0};
        window->touchBegan(from);
        for (int i = 1; i <= 10; ++i) {
            advance(0.1);
            window->touchMoved({from.x, from.y + dy * i / 10});
        }
        advance(0.5);
        window->touchMoved({from.x, from.y + dy});
        if (lift) window->touchEnded({from.x, from.y + dy});
    }
    // A quick stroke upwards, let go moving: the content is thrown towards its end.
    void throwUp() {
        window->touchBegan({187, 600});
        for (int i = 1; i <= 5; ++i) {
            advance(0.02);
            window->touchMoved({187, 600 - 60.0 * i});
        }
        window->touchEnded({187, 300});
        advance(3);
    }
    std::shared_ptr<ui::RefreshHeader> addHeader() {
        auto h = std::make_shared<ui::RefreshHeader>([this] { ++headerRuns; });
        ui::setRefreshHeader(*table, h);
        return h;
    }
};

TEST_F(RefreshScreen, AHeaderPulledPastItsHeightRefreshesUntilEnded) {
    auto header = addHeader();
    EXPECT_EQ(header->frame(), Rect(0, -54, 375, 54));
    EXPECT_EQ(ui::refreshHeader(*table), header);
    // The content follows the finger at half speed past the top: 54 pt of pull arms it.
    struct Case {
        double finger;
        bool refreshes;
    };
    const Case cases[] = {{80, false}, {108, false}, {120, true}};
    for (const auto& c : cases) {
        headerRuns = 0;
        pull(c.finger, false);
        EXPECT_EQ(header->stateLabel()->text(), c.refreshes ? "松开立即刷新" : "下拉可以刷新") << c.finger;
        window->touchEnded({187, 100 + c.finger});
        EXPECT_EQ(header->isRefreshing(), c.refreshes) << c.finger;
        EXPECT_EQ(headerRuns, 0) << "not inside the release";
        advance(1);
        EXPECT_EQ(headerRuns, c.refreshes ? 1 : 0) << c.finger;
        EXPECT_EQ(table->contentOffset().y, c.refreshes ? -54 : 0) << c.finger;
        EXPECT_EQ(table->contentInset().top, c.refreshes ? 54 : 0) << c.finger;
        header->endRefreshing();
        advance(1);
    }
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_EQ(table->contentInset().top, 0);
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(header->lastUpdatedTimeLabel()->text().rfind("最后更新：今天 ", 0), 0u);

    // While refreshing, more pulls start nothing.
    headerRuns = 0;
    header->beginRefreshing();
    idle();
    pull(200);
    advance(1);
    EXPECT_EQ(headerRuns, 1);
    header->endRefreshing();

    // A hidden header ignores pulls.
    header->setHidden(true);
    pull(200);
    advance(1);
    EXPECT_FALSE(header->isRefreshing());
}

TEST_F(RefreshScreen, BeginningFromCodeRunsTheActionInTheNextTurnEvenOffScreen) {
    auto header = addHeader();
    table->removeFromSuperview();
    header->setHidden(true);
    table->setContentOffset({0, 300});
    header->beginRefreshing();
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(header->stateLabel()->text(), "正在刷新数据中...");
    EXPECT_TRUE(header->activityIndicator()->isAnimating());
    EXPECT_EQ(headerRuns, 0);
    // The list moves to show the strip.
    EXPECT_EQ(table->contentOffset().y, -54);
    header->beginRefreshing();
    idle();
    EXPECT_EQ(headerRuns, 1);
    header->endRefreshing();
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_FALSE(header->activityIndicator()->isAnimating());

    // A header gone before its turn runs nothing.
    header->beginRefreshing();
    ui::setRefreshHeader(*table, nullptr);
    EXPECT_EQ(table->contentInset().top, 0) << "the inset goes with it";
    header.reset();
    idle();
    EXPECT_EQ(headerRuns, 1);

    // Replacing a header leaves one; titles per state, texts that can be hidden.
    auto first = addHeader();
    auto reader = std::make_shared<ui::RefreshHeader>();
    reader->setTitle("下拉进入上一篇...", RefreshState::Idle);
    reader->setTitle("放开进入上一篇...", RefreshState::Pulling);
    reader->setTitle("跳转中...", RefreshState::Refreshing);
    reader->lastUpdatedTimeLabel()->setHidden(true);
    reader->stateLabel()->setFont(gfx::Font::system(14));
    reader->setBackgroundColor(gfx::Color::fromHex(0xEFEFF4));
    ui::setRefreshHeader(*table, reader);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(ui::refreshHeader(*table), reader);
    int headers = 0;
    for (auto& v : table->subviews()) headers += dynamic_cast<ui::RefreshHeader*>(v.get()) ? 1 : 0;
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(reader->stateLabel()->text(), "下拉进入上一篇...");
    reader->beginRefreshing();
    EXPECT_EQ(reader->stateLabel()->text(), "跳转中...");
    reader->endRefreshing();
    // Only the spinner and the arrow: they stand in the middle.
    reader->stateLabel()->setHidden(true);
    reader->layoutIfNeeded();
    reader->layoutSubviews();
    EXPECT_EQ(reader->activityIndicator()->center().x, 187.5);
}

TEST_F(RefreshScreen, AnAutoFooterFiresOnceItsStripIsInView) {
    auto footer = std::make_shared<ui::RefreshAutoFooter>([this] { ++footerRuns; });
    footer->setTitle("", RefreshState::Idle);
    footer->setRefreshingTitleHidden(true);
    ui::setRefreshFooter(*table, footer);
    EXPECT_EQ(table->contentInset().bottom, 44);
    EXPECT_EQ(footer->frame(), Rect(0, 1320, 375, 44));
    EXPECT_EQ(ui::refreshFooter(*table), footer);

    // 30 rows of 44: the strip is wholly in view at 1320 + 44 - 667 = 697. Code that moves the
    // list there starts nothing: only a person's scroll does.
    table->setContentOffset({0, 696});
    idle();
    table->setContentOffset({0, 697});
    idle();
    EXPECT_FALSE(footer->isRefreshing());
    table->setContentOffset({0, 0});
    // A throw that ends at the bottom fires it on the way.
    throwUp();
    EXPECT_TRUE(footer->isRefreshing());
    EXPECT_EQ(footerRuns, 1);
    EXPECT_EQ(footer->stateLabel()->text(), "");
    // Screens refuse a load while either control refreshes.
    auto header = addHeader();
    EXPECT_TRUE(header->isRefreshing() || footer->isRefreshing());

    // The page arrives: more rows, the strip moves down, nothing fires by itself.
    rows->count = 60;
    table->reloadData();
    footer->endRefreshing();
    idle();
    EXPECT_EQ(footer->frame().y(), 2640);
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_EQ(footerRuns, 1);

    // Hidden: its room goes, the end of the list fires nothing; shown again, it works.
    footer->setHidden(true);
    EXPECT_EQ(table->contentInset().bottom, 0);
    throwUp();
    EXPECT_EQ(table->contentOffset().y, 2640 - 667);
    EXPECT_EQ(footerRuns, 1);
    footer->setHidden(false);
    EXPECT_EQ(table->contentInset().bottom, 44);
    pull(-100);
    EXPECT_EQ(footerRuns, 2);
    footer->endRefreshing();

    // An empty list does not ask for more; a short one does when pushed up.
    rows->count = 0;
    table->reloadData();
    table->setContentOffset({0, 0});
    pull(-100);
    advance(1);
    EXPECT_EQ(footerRuns, 2);
    rows->count = 3;
    table->reloadData();
    pull(-100);
    advance(1);
    EXPECT_EQ(footerRuns, 3);
}

TEST_F(RefreshScreen, ABackFooterShowsUnderTheLastRowWhilePulled) {
    auto footer = std::make_shared<ui::RefreshBackFooter>([this] { ++footerRuns; });
    footer->setTitle("加载更多数据...", RefreshState::Idle);
    ui::setRefreshFooter(*table, footer);
    EXPECT_EQ(table->contentInset().bottom, 0);
    EXPECT_EQ(footer->frame(), Rect(0, 1320, 375, 44));
    EXPECT_EQ(footer->titleForState(RefreshState::Pulling), "松开立即加载更多");
    EXPECT_EQ(footer->titleForState(RefreshState::Refreshing), "正在加载更多的数据...");

    table->setContentOffset({0, 653});  // the end of the rows
    struct Case {
        double finger;
        bool refreshes;
    };
    // Half the finger's way past the end; 44 pt arms it.
    const Case cases[] = {{-60, false}, {-100, true}};
    for (const auto& c : cases) {
        pull(c.finger, false);
        EXPECT_EQ(footer->stateLabel()->text(), c.refreshes ? "松开立即加载更多" : "加载更多数据...");
        window->touchEnded({187, 600 + c.finger});
        advance(1);
        EXPECT_EQ(footer->isRefreshing(), c.refreshes);
        EXPECT_EQ(footerRuns, c.refreshes ? 1 : 0);
    }
    EXPECT_EQ(footer->stateLabel()->text(), "正在加载更多的数据...");
    EXPECT_EQ(table->contentInset().bottom, 44);
    EXPECT_EQ(table->contentOffset().y, 697);
    footer->endRefreshing();
    advance(1);
    EXPECT_EQ(table->contentInset().bottom, 0);
    EXPECT_EQ(table->contentOffset().y, 653);

    // Rows that do not fill the view: the strip waits at the bottom of the view.
    rows->count = 3;
    table->reloadData();
    EXPECT_EQ(footer->frame().y(), 667);
    table->setContentOffset({0, 0});
    pull(-120);
    advance(1);
    EXPECT_TRUE(footer->isRefreshing());
    EXPECT_EQ(table->contentOffset().y, 44);
    footer->endRefreshing();
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);
}

// Over a translucent bottom bar (a 49-pt inset) the strip waits in the inset, under the bar:
// it is drawn only while the content is pulled up into it, so its text never shows through.
TEST_F(RefreshScreen, ABackFooterUnderABottomBarIsDrawnOnlyWhilePulled) {
    auto footer = std::make_shared<ui::RefreshBackFooter>([this] { ++footerRuns; });
    footer->setTitle("加载更多数据...", RefreshState::Idle);
    table->setContentInset({0, 0, 49, 0});
    rows->count = 3;
    table->reloadData();
    ui::setRefreshFooter(*table, footer);
    EXPECT_EQ(footer->frame().y(), 667 - 49);  // under the bar
    EXPECT_EQ(footer->alpha(), 0);
    pull(-40, false);
    EXPECT_EQ(footer->alpha(), 1);
    window->touchEnded({187, 560});
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(footer->alpha(), 0);

    rows->count = 30;
    table->reloadData();
    table->setContentOffset(table->maximumContentOffset());  // the last row just above the bar
    EXPECT_EQ(footer->alpha(), 0);
    pull(-100);
    EXPECT_TRUE(footer->isRefreshing());
    EXPECT_EQ(footer->alpha(), 1);
}

struct Grid : ui::CollectionViewDataSource {
    long numberOfItemsInSection(ui::CollectionView&, long) override { return 30; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) override {
        return cv.dequeueReusableCellWithReuseIdentifier("c", ip);
    }
};

TEST_F(RefreshScreen, ACollectionViewCarriesTheControlsToo) {
    auto flow = std::make_shared<ui::CollectionViewFlowLayout>();
    flow->setItemSize({100, 100});
    auto grid = std::make_shared<ui::CollectionView>(Rect(0, 0, 375, 667), flow);
    auto source = std::make_shared<Grid>();
    grid->registerClass<ui::CollectionViewCell>("c");
    grid->setDataSource(source);
    window->addSubview(grid);
    grid->reloadData();
    auto header = std::make_shared<ui::RefreshHeader>([this] { ++headerRuns; });
    auto footer = std::make_shared<ui::RefreshAutoFooter>([this] { ++footerRuns; });
    ui::setRefreshHeader(*grid, header);
    ui::setRefreshFooter(*grid, footer);
    // Ten lines of 100 with 10 between: the footer waits at 1090 and shows whole at 467.
    EXPECT_EQ(footer->frame().y(), 1090);
    pull(-500);
    EXPECT_EQ(footerRuns, 1);
    footer->endRefreshing();
    advance(1);
    grid->setContentOffset({0, 0});
    window->touchBegan({187, 100});
    for (int i = 1; i <= 10; ++i) {
        advance(0.1);
        window->touchMoved({187, 100 + 14.0 * i});
    }
    window->touchEnded({187, 240});
    idle();
    EXPECT_EQ(headerRuns, 1);
    EXPECT_EQ(grid->contentInset().top, 54);
}

}  // namespace refresh_control_test
