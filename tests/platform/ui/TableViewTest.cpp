#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/base/RunLoop.h"
#include "platform/gfx/Png.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "support/TestEnv.h"

namespace table_view_test {

using gfx::Point;
using gfx::Rect;
using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;

struct CountingCell : TableViewCell {
    using TableViewCell::TableViewCell;
    int reuses = 0;
    void prepareForReuse() override {
        TableViewCell::prepareForReuse();
        ++reuses;
    }
};

// A cell that sizes itself to its text: 20 pt plus 16 per line.
struct NoteCell : TableViewCell {
    using TableViewCell::TableViewCell;
    void fill(const std::string& text) {
        const long lines = 1 + static_cast<long>(std::count(text.begin(), text.end(), '\n'));
        setFrame(Rect(0, 0, 375, 20 + 16.0 * static_cast<double>(lines)));
    }
};

// Rows of text per section; a cell shows its row's text.
struct Feed : ui::TableViewDataSource, ui::TableViewDelegate {
    std::vector<std::vector<std::string>> rows{{}};
    std::function<double(TableView&, const IndexPath&)> rowHeight;
    std::map<long, double> headerHeights, footerHeights;
    std::map<long, std::string> headerTitles;
    std::map<long, std::shared_ptr<ui::View>> headerViews;
    std::function<void(TableViewCell&, const IndexPath&)> decorate;
    std::function<void(const IndexPath&)> onDisplay;
    std::vector<IndexPath> asked, selected, deselected;
    std::set<std::shared_ptr<TableViewCell>> made;
    int headerViewRequests = 0;

    void fillSection(long section, int count) {
        rows[section].clear();
        for (int i = 0; i < count; ++i) rows[section].push_back(IndexPath{section, i}.description());
    }
    long numberOfSectionsInTableView(TableView&) override { return static_cast<long>(rows.size()); }
    long numberOfRowsInSection(TableView&, long s) override { return static_cast<long>(rows[s].size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        asked.push_back(ip);
        auto cell = t.dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = std::make_shared<CountingCell>(ui::TableViewCellStyle::Default, "row");
        made.insert(cell);
        cell->textLabel()->setText(rows[ip.section][ip.row]);
        if (decorate) decorate(*cell, ip);
        return cell;
    }
    std::string titleForHeaderInSection(TableView&, long s) override {
        auto it = headerTitles.find(s);
        return it == headerTitles.end() ? std::string() : it->second;
    }
    double heightForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        return rowHeight ? rowHeight(t, ip) : t.rowHeight();
    }
    double heightForHeaderInSection(TableView& t, long s) override {
        auto it = headerHeights.find(s);
        return it == headerHeights.end() ? TableViewDelegate::heightForHeaderInSection(t, s) : it->second;
    }
    double heightForFooterInSection(TableView& t, long s) override {
        auto it = footerHeights.find(s);
        return it == footerHeights.end() ? TableViewDelegate::heightForFooterInSection(t, s) : it->second;
    }
    std::shared_ptr<ui::View> viewForHeaderInSection(TableView&, long s) override {
        auto it = headerViews.find(s);
        if (it == headerViews.end()) return nullptr;
        ++headerViewRequests;
        return it->second;
    }
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath& ip) override {
        if (onDisplay) onDisplay(ip);
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override { selected.push_back(ip); }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override { deselected.push_back(ip); }
};

struct TableScreen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 0, 375, 667));
    std::shared_ptr<Feed> feed = std::make_shared<Feed>();

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(table);
        table->setDataSource(feed);
        table->setDelegate(feed);
    }
    void TearDown() override { ui::setListInconsistencyHandler(nullptr); }
    void advance(double s) { base::RunLoop::main().advance(s); }
    void tap(Point p) {
        window->touchBegan(p);
        window->touchEnded(p);
    }
    void drag(Point from, Point to, int steps = 5) {
        window->touchBegan(from);
        for (int i = 1; i <= steps; ++i) {
            advance(0.05);
            window->touchMoved({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        }
        window->touchEnded(to);
    }
    // What the visible cells show, in row order, and whether each matches its row's record.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (auto& ip : table->indexPathsForVisibleRows()) {
            out.push_back(table->cellForRowAtIndexPath(ip)->textLabel()->text());
        }
        return out;
    }
    std::vector<std::string> expectedShown() {
        std::vector<std::string> out;
        for (auto& ip : table->indexPathsForVisibleRows()) out.push_back(feed->rows[ip.section][ip.row]);
        return out;
    }
};

TEST_F(TableScreen, RowHeightsComeFromTheTableARuleOrAMeasuringCell) {
    std::vector<std::string> notes{"one", "two\nlines", "three\nlines\nhere", "one"};
    feed->rows = {notes};
    struct Case {
        const char* name;
        std::function<double(TableView&, const IndexPath&)> rule;
        std::vector<double> tops;
        double contentHeight;
    };
    const Case cases[] = {
        {"the table's row height", nullptr, {0, 55, 110, 165}, 220},
        {"a rule from the record", [](TableView&, const IndexPath& ip) { return 40.0 + 10.0 * ip.row; },
         {0, 40, 90, 150}, 220},
        {"a measuring cell, filled and read",
         [&](TableView&, const IndexPath& ip) {
             auto cell = std::make_shared<NoteCell>();
             cell->fill(feed->rows[0][ip.row]);
             return cell->frame().height();
         },
         {0, 36, 88, 156}, 192},
    };
    table->setRowHeight(55);
    for (const auto& c : cases) {
        feed->rowHeight = c.rule;
        table->reloadData();
        for (long r = 0; r < 4; ++r) {
            EXPECT_EQ(table->rectForRowAtIndexPath({0, r}).y(), c.tops[r]) << c.name << " row " << r;
        }
        EXPECT_EQ(table->contentSize(), (gfx::Size{375, c.contentHeight})) << c.name;
        EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->frame(),
                  Rect(0, c.tops[2], 375, c.tops[3] - c.tops[2]))
            << c.name;
    }
    // Heights are asked again when the rows are: a record that grew a line gives a taller row.
    feed->rows[0][1] = "two\nlines\nnow";
    table->reloadRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}).y(), 36 + 68);
    EXPECT_EQ(table->contentSize().height, 192 + 16);
}

TEST_F(TableScreen, OnlyRowsOnScreenHaveCellsAndLeavingCellsAreReused) {
    feed->fillSection(0, 100);
    // 667 / 44: rows 0 to 15 show.
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 16u);
    EXPECT_EQ(feed->asked.front(), (IndexPath{0, 0}));
    EXPECT_EQ(feed->asked.back(), (IndexPath{0, 15}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 16}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 99}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 100}), nullptr);
    auto third = table->cellForRowAtIndexPath({0, 3});
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->frame(), Rect(0, 132, 375, 44));
    EXPECT_EQ(table->contentSize().height, 4400);
    const auto firstCells = feed->made;

    table->setContentOffset({0, 44 * 40});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), nullptr);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 40}));
    EXPECT_EQ(shown(), expectedShown());
    // The rows that came on screen got the cells that left it: the same objects, prepared.
    EXPECT_EQ(feed->made, firstCells);
    int reuses = 0;
    for (auto& cell : table->visibleCells()) reuses += static_cast<CountingCell&>(*cell).reuses;
    EXPECT_EQ(reuses, 16);
    for (const IndexPath& ip : feed->asked) {
        EXPECT_TRUE(ip.row < 16 || (ip.row >= 40 && ip.row < 56)) << "asked for " << ip.description();
    }
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 44 * 41 + 5}), (IndexPath{0, 41}));
    EXPECT_EQ(table->indexPathForCell(*table->visibleCells()[2]), (IndexPath{0, 42}));
    // The cell that showed row 3 shows one of the new rows now.
    EXPECT_GE(table->indexPathForCell(*third)->row, 40);

    // Dequeueing: nothing registered gives nothing; a registered class is made to size.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("unknown"), nullptr);
    table->registerClass<CountingCell>("registered");
    auto made = table->dequeueReusableCellWithIdentifier("registered", {0, 1});
    ASSERT_NE(dynamic_cast<CountingCell*>(made.get()), nullptr);
    EXPECT_EQ(made->reuseIdentifier(), "registered");
    EXPECT_EQ(made->frame().size, (gfx::Size{375, 44}));
}

TEST_F(TableScreen, UpdatesAreCheckedAgainstTheDataSourceCounts) {
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        const char* name;
        Rows before;
        std::function<void(Rows&, TableView&)> change;
        bool consistent;
    };
    auto fade = ui::TableViewRowAnimation::Fade;
    const Case cases[] = {
        {"a row inserted at the top", {{"a", "b", "c"}},
         [&](Rows& r, TableView& t) {
             r[0].insert(r[0].begin(), "new");
             t.insertRowsAtIndexPaths({{0, 0}}, fade);
         },
         true},
        {"two rows deleted in one batch", {{"a", "b", "c", "d", "e"}},
         [&](Rows& r, TableView& t) {
             r[0].erase(r[0].begin() + 3);
             r[0].erase(r[0].begin() + 1);
             t.beginUpdates();
             t.deleteRowsAtIndexPaths({{0, 1}}, fade);
             t.deleteRowsAtIndexPaths({{0, 3}}, fade);
             t.endUpdates();
         },
         true},
        {"a row reloaded", {{"a", "b", "c"}},
         [&](Rows& r, TableView& t) {
             r[0][1] = "changed";
             t.reloadRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::None);
         },
         true},
        {"a section inserted", {{"a"}, {"b", "c"}},
         [&](Rows& r, TableView& t) {
             r.insert(r.begin() + 1, {"x", "y"});
             t.insertSections({1}, fade);
         },
         true},
        {"a section deleted and a row of a later one", {{"a"}, {"b"}, {"c", "d"}},
         [&](Rows& r, TableView& t) {
             r.erase(r.begin() + 1);
             r[1].erase(r[1].begin());
             t.beginUpdates();
             t.deleteSections({1}, fade);
             t.deleteRowsAtIndexPaths({{2, 0}}, fade);
             t.endUpdates();
         },
         true},
        {"a mixed batch with a reloaded section", {{"a", "b"}, {"c", "d"}},
         [&](Rows& r, TableView& t) {
             r[0].push_back("e");
             r[1] = {"only"};
             t.beginUpdates();
             t.insertRowsAtIndexPaths({{0, 2}}, fade);
             t.reloadSections({1}, fade);
             t.endUpdates();
         },
         true},
        {"one row announced, two added", {{"a", "b"}},
         [&](Rows& r, TableView& t) {
             r[0].push_back("c");
             r[0].push_back("d");
             t.insertRowsAtIndexPaths({{0, 2}}, fade);
         },
         false},
        {"a row deleted that did not exist", {{"a", "b"}},
         [&](Rows& r, TableView& t) {
             r[0].pop_back();
             t.deleteRowsAtIndexPaths({{0, 5}}, fade);
         },
         false},
        {"a section gone with only a row deleted", {{"a"}, {"b"}},
         [&](Rows& r, TableView& t) {
             r.pop_back();
             t.deleteRowsAtIndexPaths({{1, 0}}, fade);
         },
         false},
    };
    std::vector<std::string> reports;
    ui::setListInconsistencyHandler([&](const std::string& m) { reports.push_back(m); });
    for (const auto& c : cases) {
        reports.clear();
        feed->rows = c.before;
        table->reloadData();
        ASSERT_FALSE(shown().empty()) << c.name;
        c.change(feed->rows, *table);
        EXPECT_EQ(reports.empty(), c.consistent) << c.name << (reports.empty() ? "" : ": " + reports.front());
        // Either way the table ends up showing the records in their new places.
        ASSERT_EQ(table->numberOfSections(), static_cast<long>(feed->rows.size())) << c.name;
        for (long s = 0; s < table->numberOfSections(); ++s) {
            EXPECT_EQ(table->numberOfRowsInSection(s), static_cast<long>(feed->rows[s].size())) << c.name;
        }
        EXPECT_EQ(shown(), expectedShown()) << c.name;
    }
    EXPECT_NE(std::string(reports.empty() ? "" : reports.front()).find("section"), std::string::npos);

    // Without a handler a test run fails loudly.
    ui::setListInconsistencyHandler(nullptr);
    const char* was = std::getenv("ZGB_TEST");
    setenv("ZGB_TEST", "1", 1);
    feed->rows = {{"a"}};
    table->reloadData();
    feed->rows = {{"a", "b", "c"}};
    EXPECT_THROW(table->insertRowsAtIndexPaths({{0, 1}}, fade), std::logic_error);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    if (!was) unsetenv("ZGB_TEST");
}

TEST_F(TableScreen, SectionHeadersFootersAndTableViewsTakeTheirHeights) {
    feed->rows = {{"a", "b"}, {"c"}, {"d", "e"}};
    feed->headerHeights = {{0, 0.01}, {1, 30}};
    feed->footerHeights = {{0, 10}, {1, 10}, {2, 10}};
    auto custom = std::make_shared<ui::View>();
    feed->headerViews[1] = custom;
    feed->headerTitles[2] = "       最新评论（3）";
    table->reloadData();

    struct Case {
        IndexPath row;
        double y;
    };
    // Section 0: header 0.01, rows, footer 10; section 1: header 30; section 2: a titled header (22).
    const Case rows[] = {{{0, 0}, 0.01}, {{0, 1}, 44.01}, {{1, 0}, 128.01}, {{2, 0}, 204.01}, {{2, 1}, 248.01}};
    for (const auto& c : rows) EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(c.row).y(), c.y) << c.row.description();
    EXPECT_DOUBLE_EQ(table->contentSize().height, 302.01);
    EXPECT_EQ(table->headerViewForSection(0), nullptr);
    EXPECT_EQ(table->headerViewForSection(1), custom);
    EXPECT_DOUBLE_EQ(custom->frame().y(), 98.01);
    EXPECT_EQ(custom->frame().width(), 375);
    EXPECT_DOUBLE_EQ(custom->frame().height(), 30);
    auto titled = table->headerViewForSection(2);
    ASSERT_NE(titled, nullptr);
    ASSERT_FALSE(titled->subviews().empty());
    EXPECT_EQ(static_cast<ui::Label&>(*titled->subviews()[0]).text(), "       最新评论（3）");
    EXPECT_DOUBLE_EQ(table->rectForHeaderInSection(2).height(), 22);
    EXPECT_DOUBLE_EQ(table->rectForFooterInSection(1).y(), 172.01);
    // Header views are asked for again on every reload.
    const int asked = feed->headerViewRequests;
    table->reloadData();
    table->headerViewForSection(1);
    EXPECT_EQ(feed->headerViewRequests, asked + 1);

    // The table header view pushes the sections down; replacing and removing it moves them back.
    const double heights[] = {100, 50};
    for (double h : heights) {
        table->setTableHeaderView(std::make_shared<ui::View>(Rect(0, 0, 10, h)));
        EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).y(), h + 0.01);
        EXPECT_DOUBLE_EQ(table->contentSize().height, 302.01 + h);
        EXPECT_EQ(table->tableHeaderView()->frame().width(), 375);
    }
    table->setTableHeaderView(nullptr);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 0.01);
    // An empty footer view adds nothing but stays a subview.
    table->setTableFooterView(std::make_shared<ui::View>());
    EXPECT_DOUBLE_EQ(table->contentSize().height, 302.01);
    EXPECT_EQ(table->tableFooterView()->superview(), table);

    // A picture the screen puts into the table stays, above the rows, through reloads.
    auto empty = std::make_shared<ui::View>(Rect(100, 100, 100, 100));
    table->addSubview(empty);
    feed->rows = {{"a", "b", "c", "d", "e", "f", "g"}};
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(table->subviews().back(), empty);
    EXPECT_EQ(window->hitTest({150, 150}, nullptr), empty);

    // In the plain style the header of the section at the top stays pinned until pushed away.
    feed->rows = {{"a", "b"}, {"c", "d", "e", "f"}, {"g"}};
    feed->fillSection(2, 30);
    feed->headerHeights = {{0, 30}, {1, 30}, {2, 30}};
    feed->headerViews = {{0, std::make_shared<ui::View>()},
                         {1, std::make_shared<ui::View>()},
                         {2, std::make_shared<ui::View>()}};
    feed->footerHeights = {{0, 0}, {1, 0}, {2, 0}};
    table->reloadData();
    // Section 1 spans 118…324: its header rests at 118.
    const std::pair<double, double> pins[] = {{0, 118}, {150, 150}, {310, 294}};
    for (auto [offset, y] : pins) {
        table->setContentOffset({0, offset});
        ASSERT_NE(table->headerViewForSection(1), nullptr) << offset;
        EXPECT_EQ(table->headerViewForSection(1)->frame().y(), y) << offset;
    }
}

TEST_F(TableScreen, WillDisplayOfTheLastRowLoadsTheNextPage) {
    feed->fillSection(0, 20);
    int pages = 1;
    bool loading = false;
    feed->onDisplay = [&](const IndexPath& ip) {
        if (loading || ip.row != static_cast<long>(feed->rows[0].size()) - 1) return;
        loading = true;
        // The page arrives a second later.
        base::RunLoop::main().after(1.0, [&] {
            for (int i = 0; i < 20; ++i) feed->rows[0].push_back("more");
            ++pages;
            loading = false;
            table->reloadData();
        });
    };
    table->layoutIfNeeded();
    EXPECT_EQ(pages, 1);
    // A flick to the end of 20 rows (880 pt) shows the last one.
    drag({187, 600}, {187, 200});
    advance(3);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 40);
    EXPECT_EQ(table->contentSize().height, 40 * 44);
    // The next flick reaches the end of the second page.
    drag({187, 600}, {187, 100});
    advance(3);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(pages, 3);
}

TEST_F(TableScreen, TapsSelectRowsButAButtonInACellKeepsItsTap) {
    feed->fillSection(0, 5);
    int buttonTaps = 0;
    std::vector<std::shared_ptr<ui::Button>> buttons;
    feed->decorate = [&](TableViewCell& cell, const IndexPath& ip) {
        // Subviews made once per cell, found again by tag.
        if (cell.contentView()->viewWithTag(7)) return;
        auto button = std::make_shared<ui::Button>(Rect(300, 5, 60, 34));
        button->setTag(7);
        button->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++buttonTaps; });
        cell.contentView()->addSubview(button);
    };
    table->layoutIfNeeded();

    window->touchBegan({100, 22});
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->isHighlighted());
    window->touchEnded({100, 22});
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isHighlighted());
    EXPECT_EQ(feed->selected, (std::vector<IndexPath>{{0, 0}}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->isSelected());

    tap({100, 66});
    EXPECT_EQ(feed->selected, (std::vector<IndexPath>{{0, 0}, {0, 1}}));
    EXPECT_EQ(feed->deselected, (std::vector<IndexPath>{{0, 0}}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    table->deselectRowAtIndexPath({0, 1}, true);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    EXPECT_FALSE(table->indexPathForSelectedRow());

    // The button fires; the row is not selected.
    tap({330, 88 + 22});
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(feed->selected.size(), 2u);

    // A drag scrolls and selects nothing; no row stays lit.
    feed->fillSection(0, 50);
    table->reloadData();
    drag({100, 400}, {100, 200});
    advance(3);
    EXPECT_EQ(feed->selected.size(), 2u);
    for (auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isHighlighted());

    // Selection switched off: taps do nothing; from code, a selection is not told.
    table->setAllowsSelection(false);
    const IndexPath top = table->indexPathsForVisibleRows()[2];
    const Rect r = table->convertRectToView(table->rectForRowAtIndexPath(top), nullptr);
    tap({100, r.midY()});
    EXPECT_EQ(feed->selected.size(), 2u);
    table->setAllowsSelection(true);
    table->selectRowAtIndexPath(IndexPath{0, 20}, false, ui::TableViewScrollPosition::Top);
    EXPECT_EQ(feed->selected.size(), 2u);
    EXPECT_EQ(table->contentOffset().y, 20 * 44);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 20})->isSelected());
}

TEST_F(TableScreen, ScrollingToARowPlacesItAndStaysInTheContent) {
    feed->fillSection(0, 100);
    struct Case {
        long row;
        ui::TableViewScrollPosition position;
        double from, offset;
    };
    using P = ui::TableViewScrollPosition;
    const Case cases[] = {
        {50, P::Top, 0, 2200},          {50, P::Middle, 0, 2200 + 22 - 333.5},
        {50, P::Bottom, 0, 2244 - 667}, {5, P::None, 0, 0},
        {50, P::None, 0, 2244 - 667},   {50, P::None, 3000, 2200},
        {99, P::Top, 0, 4400 - 667},    {0, P::Bottom, 2000, 0},
    };
    for (const auto& c : cases) {
        table->setContentOffset({0, c.from});
        table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_DOUBLE_EQ(table->contentOffset().y, c.offset) << c.row << " " << static_cast<int>(c.position);
        EXPECT_NE(table->cellForRowAtIndexPath({0, c.row}), nullptr);
    }
    // Below a top inset the row rests under the inset.
    table->setContentInset({64, 0, 0, 0});
    table->scrollToRowAtIndexPath({0, 10}, P::Top, true);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 440 - 64);
}

TEST_F(TableScreen, ALongListAsksOnlyRowsNearTheScreenAndStaysExactAboveThem) {
    // 10,000 rows of 30 to 90 points; every height asked is counted.
    feed->fillSection(0, 10000);
    std::map<long, int> asked;
    feed->rowHeight = [&](TableView&, const IndexPath& ip) {
        ++asked[ip.row];
        return 30.0 + static_cast<double>(ip.row % 7) * 10;
    };
    auto topOf = [](long row) {
        double y = 0;
        for (long r = 0; r < row; ++r) y += 30.0 + static_cast<double>(r % 7) * 10;
        return y;
    };
    const double total = topOf(10000);
    window->layoutIfNeeded();
    // The screen (667 points) and one more below: about 23 rows of 60 on average.
    EXPECT_GE(asked.size(), 20u);
    EXPECT_LE(asked.size(), 30u);
    EXPECT_EQ(shown().front(), "{0, 0}");
    EXPECT_EQ(table->visibleCells().size(), 12u);
    // The rest counted at the mean of the rows asked: a sensible scroll bar from the start.
    EXPECT_GT(table->contentSize().height, total * 0.9);
    EXPECT_LT(table->contentSize().height, total * 1.1);

    // Scrolling asks rows as they come near, each once.
    for (double y = 0; y <= 3000; y += 150) {
        table->setContentOffset({0, y});
        window->layoutIfNeeded();
    }
    EXPECT_LE(asked.size(), 80u);
    for (const auto& [row, times] : asked) EXPECT_EQ(times, 1) << row;
    const auto rows = table->indexPathsForVisibleRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(topOf(rows.front().row), 3000);
    EXPECT_GT(topOf(rows.front().row + 1), 3000);
    for (const auto& ip : rows) {
        EXPECT_DOUBLE_EQ(table->cellForRowAtIndexPath(ip)->frame().y(), topOf(ip.row)) << ip.row;
    }

    // A row far below: placed exactly where its own height and every one above it put it.
    table->scrollToRowAtIndexPath({0, 6000}, ui::TableViewScrollPosition::Top, false);
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(table->contentOffset().y, topOf(6000));
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 6000}));
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 6001}).y(), topOf(6001));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, topOf(6003) + 1}), (IndexPath{0, 6003}));
    EXPECT_LT(asked.size(), 6100u);
    // The last row: every height is in and the content ends where the rows end.
    table->scrollToRowAtIndexPath({0, 9999}, ui::TableViewScrollPosition::Bottom, false);
    EXPECT_DOUBLE_EQ(table->contentSize().height, total);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, total - 667);

    // Estimating off: every row is asked at load, as a table of few rows may want.
    asked.clear();
    table->setEstimatedRowHeight(0);
    EXPECT_EQ(asked.size(), 10000u);
    EXPECT_DOUBLE_EQ(table->contentSize().height, total);
}

// Five chapters of 400 points, then sixty comments of 50: the kind of list whose first screen
// says little about the rest. Real content: 2000 + 3000.
struct ChaptersThenComments {
    std::map<IndexPath, int> asked;
    void fill(Feed& feed) {
        feed.rows = {{}, {}};
        feed.fillSection(0, 5);
        feed.fillSection(1, 60);
        feed.rowHeight = [this](TableView&, const IndexPath& ip) {
            ++asked[ip];
            return ip.section == 0 ? 400.0 : 50.0;
        };
    }
};

TEST_F(TableScreen, WhileTheListRestsTheRowsBelowAreAskedAFewATurnUntilTheContentIsReal) {
    ChaptersThenComments list;
    list.fill(*feed);
    window->layoutIfNeeded();
    // The screen and one more below: four chapters.
    EXPECT_EQ(list.asked.size(), 4u);
    auto& loop = base::RunLoop::main();
    size_t before = list.asked.size();
    int turns = 0;
    while (loop.runOnce(0)) {
        ++turns;
        EXPECT_LE(list.asked.size() - before, 8u) << "turn " << turns;
        before = list.asked.size();
        // A comment or two asked are enough to count the rest of their section by: the
        // chapters above say nothing about them.
        if (turns == 1) {
            EXPECT_NEAR(table->contentSize().height, 5000, 500);
        }
    }
    EXPECT_EQ(list.asked.size(), 65u);
    for (const auto& [ip, times] : list.asked) EXPECT_EQ(times, 1) << ip.description();
    EXPECT_DOUBLE_EQ(table->contentSize().height, 5000);
    // A few turns (61 rows at 8 a turn), each a frame or so.
    EXPECT_LE(turns, 9);
    // The rows on screen stayed where they were.
    EXPECT_EQ(table->visibleCells().size(), 2u);
    EXPECT_EQ(shown(), expectedShown());
}

TEST_F(TableScreen, TheRowsBelowWaitWhileTheListIsDraggedOrOffScreen) {
    ChaptersThenComments list;
    list.fill(*feed);
    window->layoutIfNeeded();
    // A finger holds the list a little scrolled: the frames ask only what comes near.
    window->touchBegan({187, 500});
    window->touchMoved({187, 470});
    ASSERT_TRUE(table->isDragging());
    for (int i = 2; i <= 4; ++i) {
        advance(0.05);
        window->touchMoved({187, 500.0 - 20 * i});
    }
    for (int i = 0; i < 5; ++i) advance(0.05);
    EXPECT_EQ(list.asked.size(), 4u);
    advance(0.2);
    window->touchMoved({187, 420});
    window->touchEnded({187, 420});
    advance(ui::ScrollView::kAnimationDuration);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(list.asked.size(), 65u);

    // The wheel turning, a notch every 50 ms: the same until 0.2 s after its last notch.
    table->setContentOffset({0, 0});
    table->reloadData();
    list.asked.clear();
    window->layoutIfNeeded();
    for (int notch = 1; notch <= 20; ++notch) {
        table->scrollByWheel({0, 10.0 * notch});
        advance(0.05);
    }
    EXPECT_TRUE(table->isWheelScrolling());
    EXPECT_EQ(list.asked.size(), 4u);
    advance(ui::ScrollView::kWheelPause);
    EXPECT_FALSE(table->isWheelScrolling());
    advance(0.1);  // the next look at whether the list rests
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(list.asked.size(), 65u);

    // A list put away (its screen left the window) asks nothing until it shows again (the
    // reload itself asks the rows that keep the place read where it was).
    list.asked.clear();
    table->reloadData();
    const size_t atReload = list.asked.size();
    table->removeFromSuperview();
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(list.asked.size(), atReload);
    window->addSubview(table);
    window->layoutIfNeeded();
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(list.asked.size(), 65u);

    // A long list: past the first thousand rows the rest stay at the mean of those.
    feed->rows = {{}};
    feed->fillSection(0, 10000);
    list.asked.clear();
    table->reloadData();
    window->layoutIfNeeded();
    base::RunLoop::main().runUntilIdle();
    EXPECT_GE(list.asked.size(), 1000u);
    EXPECT_LE(list.asked.size(), 1008u);
    EXPECT_DOUBLE_EQ(table->contentSize().height, 10000 * 400);
}

// An offset given in code at the end the list counted before its rows were asked: the rows
// turn out shorter, and the list comes to rest at its real end with its last rows shown (not
// past them, showing nothing).
TEST_F(TableScreen, AnOffsetPastTheRealEndComesBackToItWhenTheRowsTurnOutShorter) {
    ChaptersThenComments list;
    list.fill(*feed);
    window->layoutIfNeeded();
    ASSERT_GT(table->contentSize().height, 5000 * 1.5);
    table->setContentOffset({0, table->maximumContentOffset().y});
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(table->contentSize().height, 5000);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 5000 - 667);
    const auto rows = table->indexPathsForVisibleRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), (IndexPath{1, 59}));
    EXPECT_EQ(shown(), expectedShown());
}

// Rows of 400 points, far taller than the 44 the table counts a row at before asking it, read
// deep down; then the list comes back with fewer rows than that, reloaded or by a batch that
// takes out every row from the one read on. It shows its new end, its last row's bottom at
// the bottom of the view (a list that fits the view shows its top).
TEST_F(TableScreen, AListCutShorterThanThePlaceReadShowsItsEndWithTheRowsOwnHeights) {
    struct Case {
        const char* name;
        long left;
        bool batch;
        double offset;
    };
    const Case cases[] = {
        {"reloaded with six rows", 6, false, 1733},
        {"a batch takes out the rows from the one read on", 30, true, 11333},
        {"reloaded with one row", 1, false, 0},
    };
    feed->rowHeight = [](TableView&, const IndexPath&) { return 400.0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feed->fillSection(0, 100);
        table->reloadData();
        table->scrollToRowAtIndexPath({0, 80}, ui::TableViewScrollPosition::Top, false);
        window->layoutIfNeeded();
        ASSERT_DOUBLE_EQ(table->contentOffset().y, 32000);

        if (c.batch) {
            std::vector<IndexPath> gone;
            for (long r = c.left; r < 100; ++r) gone.push_back({0, r});
            feed->rows[0].resize(static_cast<size_t>(c.left));
            table->deleteRowsAtIndexPaths(gone, ui::TableViewRowAnimation::None);
        } else {
            feed->fillSection(0, static_cast<int>(c.left));
            table->reloadData();
        }
        window->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(table->contentOffset().y, c.offset);
        EXPECT_DOUBLE_EQ(table->contentSize().height, 400.0 * static_cast<double>(c.left));
        const auto rows = table->indexPathsForVisibleRows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), (IndexPath{0, c.left - 1}));
        if (c.offset > 0) {
            EXPECT_DOUBLE_EQ(table->cellForRowAtIndexPath(rows.back())->frame().maxY(), c.offset + 667);
        }
        EXPECT_EQ(shown(), expectedShown());
    }
}

TEST_F(TableScreen, RenderedRowsShowSeparatorsSelectionAndAccessories) {
    feed->rows = {{"资料", "消息通知", "清除缓存", "关于我们"}};
    feed->decorate = [](TableViewCell& cell, const IndexPath& ip) {
        cell.setAccessoryType(ip.row % 2 ? ui::TableViewCellAccessoryType::DisclosureIndicator
                                         : ui::TableViewCellAccessoryType::None);
    };
    table->reloadData();
    table->selectRowAtIndexPath(IndexPath{0, 2}, false, ui::TableViewScrollPosition::None);
    base::RunLoop::main().runUntilIdle();
    const gfx::Image shot = window->snapshot(2);
    if (const char* dir = std::getenv("ZGB_SNAPSHOT_DIR")) {
        auto bytes = gfx::Png::encode(shot);
        std::ofstream(std::string(dir) + "/table.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const gfx::Color line = gfx::Color::fromRGB255(200, 199, 204);
    // A row's bottom line from the 15-pt inset on (pixel rows at scale 2).
    EXPECT_EQ(shot.colorAt(100, 87), line);
    EXPECT_EQ(shot.colorAt(10, 87), gfx::Color::white());
    // The selected row is grey, the others white.
    EXPECT_EQ(shot.colorAt(600, 2 * 88 + 40), gfx::Color::fromRGB255(217, 217, 217));
    EXPECT_EQ(shot.colorAt(600, 2 * 44 + 40), gfx::Color::white());
    // Below the last row the empty rows are ruled, until a footer view ends that.
    EXPECT_EQ(shot.colorAt(100, 2 * 220 - 1), line);
    table->setTableFooterView(std::make_shared<ui::View>());
    EXPECT_EQ(window->snapshot(2).colorAt(100, 2 * 220 - 1), gfx::Color::white());
}

}  // namespace table_view_test
