#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ui/CollectionViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/Window.h"
#include "support/UiDriver.h"

// Loading more as a person does it: whatever the list does to its rows — a page added after
// them, a row taken out, the same rows loaded again — the row read stays where it is on the
// screen; and the wheel, past an edge it has come to rest at, pulls as a finger does.
namespace loading_more_test {

using gfx::Point;
using gfx::Rect;
using test::UiDriver;
using ui::IndexPath;

// Posts are numbered; a post's height follows its content (250 to 550 points, as a feed's
// rows differ), never its place in the list.
double readerPlacePostHeight(int post) { return 250.0 + 75.0 * (post % 5); }
std::string readerPlaceTitle(int post) { return "帖子 " + std::to_string(post); }

constexpr double kReplySeconds = 0.5;
constexpr int kPageSize = 10;

// What both lists share: the posts, and the pages a pull-up loads. The reply comes back on the
// clock; as the feeds do, the footer ends first and the rows reload after.
struct ReaderPlaceFeed {
    std::vector<int> posts;
    int pageLoads = 0, headerLoads = 0;
    void firstPage() {
        posts.clear();
        for (int i = 1; i <= kPageSize; ++i) posts.push_back(i);
    }
    void addPage() {
        const int next = posts.empty() ? 1 : *std::max_element(posts.begin(), posts.end()) + 1;
        for (int i = 0; i < kPageSize; ++i) posts.push_back(next + i);
    }
};

class ReaderPlaceTable : public ui::TableViewController, public ReaderPlaceFeed {
public:
    std::shared_ptr<ui::RefreshBackFooter> footer;
    std::shared_ptr<ui::RefreshHeader> header;

    void viewDidLoad() override {
        TableViewController::viewDidLoad();
        firstPage();
        auto self = std::static_pointer_cast<ReaderPlaceTable>(shared_from_this());
        footer = std::make_shared<ui::RefreshBackFooter>(base::weakly(self, [](ReaderPlaceTable& list) {
            ++list.pageLoads;
            base::RunLoop::main().after(kReplySeconds, base::weakly(std::static_pointer_cast<ReaderPlaceTable>(list.shared_from_this()),
                                                                   [](ReaderPlaceTable& later) {
                                                                       later.footer->endRefreshing();
                                                                       later.addPage();
                                                                       later.tableView()->reloadData();
                                                                   }));
        }));
        ui::setRefreshFooter(*tableView(), footer);
        header = std::make_shared<ui::RefreshHeader>(base::weakly(self, [](ReaderPlaceTable& list) {
            ++list.headerLoads;
            list.header->endRefreshing();
        }));
        ui::setRefreshHeader(*tableView(), header);
    }
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(posts.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const IndexPath& ip) override {
        auto cell = table.dequeueReusableCellWithIdentifier("post");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "post");
        cell->textLabel()->setText(readerPlaceTitle(posts.at(static_cast<size_t>(ip.row))));
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView&, const IndexPath& ip) override {
        return readerPlacePostHeight(posts.at(static_cast<size_t>(ip.row)));
    }
};

class ReaderPlaceGrid : public ui::CollectionViewController, public ReaderPlaceFeed {
public:
    std::shared_ptr<ui::RefreshBackFooter> footer;

    explicit ReaderPlaceGrid(std::shared_ptr<ui::CollectionViewLayout> layout) : CollectionViewController(std::move(layout)) {}
    void viewDidLoad() override {
        CollectionViewController::viewDidLoad();
        firstPage();
        addPage();
        collectionView()->registerClass<ui::CollectionViewCell>("post");
        collectionView()->setAlwaysBounceVertical(true);
        auto self = std::static_pointer_cast<ReaderPlaceGrid>(shared_from_this());
        footer = std::make_shared<ui::RefreshBackFooter>(base::weakly(self, [](ReaderPlaceGrid& grid) {
            ++grid.pageLoads;
            base::RunLoop::main().after(kReplySeconds, base::weakly(std::static_pointer_cast<ReaderPlaceGrid>(grid.shared_from_this()),
                                                                   [](ReaderPlaceGrid& later) {
                                                                       later.footer->endRefreshing();
                                                                       later.addPage();
                                                                       later.collectionView()->reloadData();
                                                                   }));
        }));
        ui::setRefreshFooter(*collectionView(), footer);
    }
    long numberOfItemsInSection(ui::CollectionView&, long) override { return static_cast<long>(posts.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv, const IndexPath& ip) override {
        auto cell = cv.dequeueReusableCellWithReuseIdentifier("post", ip);
        auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(7));
        if (!label) {
            label = std::make_shared<ui::Label>(Rect(0, 0, 170, 20));
            label->setTag(7);
            cell->contentView()->addSubview(label);
        }
        label->setText(readerPlaceTitle(posts.at(static_cast<size_t>(ip.row))));
        return cell;
    }
    // Two columns; a line is as tall as its taller post.
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&, const IndexPath& ip) override {
        return {180, readerPlacePostHeight(posts.at(static_cast<size_t>(ip.row))) / 2};
    }
};

// One of the two lists under test, as the checks below see it.
struct ReaderPlaceList {
    ui::ScrollView* list = nullptr;
    ReaderPlaceFeed* feed = nullptr;
    ui::RefreshBackFooter* footer = nullptr;
    // The cells on screen, in the list's order.
    std::function<std::vector<std::shared_ptr<ui::View>>()> cells;
    // Takes the post at `index` out, as the screens do (the row fades out).
    std::function<void(long index)> remove;
    std::function<void()> reload;
    // Items move between columns when one above goes, so one before the post read may come
    // to share its line.
    bool reflows = false;
};

// The post a cell shows (its label may lie above the window while the cell still shows).
std::string readerPlaceTitleOf(ui::View& cell) {
    if (auto* row = dynamic_cast<ui::TableViewCell*>(&cell)) return row->textLabel()->text();
    if (auto* item = dynamic_cast<ui::CollectionViewCell*>(&cell)) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(item->contentView()->viewWithTag(7))) return label->text();
    }
    return {};
}

// The first post (in the list's order) a person sees below the bar (the list's top inset), and
// where its top is in the window.
struct Seen {
    std::string title;
    double y = 0;
};

Seen readerPlaceFirstSeen(const ReaderPlaceList& l) {
    const double top = l.list->convertPointToView({0, l.list->contentOffset().y + l.list->contentInset().top}, nullptr).y;
    for (const auto& cell : l.cells()) {
        const Rect r = cell->convertRectToView(cell->bounds(), nullptr);
        if (r.maxY() > top + 0.5) return {readerPlaceTitleOf(*cell), r.minY()};
    }
    return {};
}

// Where the top of the post's cell is in the window; nothing when no cell shows it.
std::optional<double> readerPlaceTopOf(const ReaderPlaceList& l, const std::string& title) {
    for (const auto& cell : l.cells()) {
        if (readerPlaceTitleOf(*cell) == title) return cell->convertRectToView(cell->bounds(), nullptr).minY();
    }
    return std::nullopt;
}

long readerPlaceIndexOf(const ReaderPlaceFeed& feed, const std::string& title) {
    for (size_t i = 0; i < feed.posts.size(); ++i) {
        if (readerPlaceTitle(feed.posts[i]) == title) return static_cast<long>(i);
    }
    return -1;
}

void readerPlaceToTheEnd(UiDriver& d, ui::ScrollView& list) {
    // The rows below are measured while the list rests: the end may move once more.
    for (int i = 0; i < 4 && list.maximumContentOffset().y - list.contentOffset().y > 0.5; ++i) {
        d.scroll(list, {0, list.maximumContentOffset().y - list.contentOffset().y});
    }
}

// At the end of the list a pull-up loads the next page; then rows go and the rows reload in
// the middle of the list. Each time the post a person reads stays where it is on the screen.
void readerPlaceCheck(UiDriver& d, const ReaderPlaceList& l) {
    readerPlaceToTheEnd(d, *l.list);
    const size_t before = l.feed->posts.size();
    const Seen atEnd = readerPlaceFirstSeen(l);
    ASSERT_FALSE(atEnd.title.empty());

    d.pullUp(*l.list);
    ASSERT_EQ(l.feed->pageLoads, 1);
    ASSERT_TRUE(l.footer->isRefreshing());
    EXPECT_TRUE(d.findText("正在加载更多的数据..."));
    // The strip shows under the last post: the content went up by its height.
    const auto whileLoading = readerPlaceTopOf(l, atEnd.title);
    ASSERT_TRUE(whileLoading);
    EXPECT_NEAR(*whileLoading, atEnd.y - ui::RefreshFooter::kHeight, 1e-6);

    d.advance(1);  // the page arrives
    ASSERT_EQ(l.feed->posts.size(), before + kPageSize);
    EXPECT_FALSE(l.footer->isRefreshing());
    const auto afterLoad = readerPlaceTopOf(l, atEnd.title);
    ASSERT_TRUE(afterLoad) << "the post read is gone from the screen; now first: " << readerPlaceFirstSeen(l).title;
    EXPECT_NEAR(*afterLoad, *whileLoading, 1e-6);
    EXPECT_EQ(readerPlaceFirstSeen(l).title, atEnd.title);
    // The next page's first post stands where the strip was.
    const std::string firstNew = readerPlaceTitle(l.feed->posts.at(before));
    EXPECT_TRUE(readerPlaceTopOf(l, firstNew)) << firstNew;

    struct Case {
        const char* name;
        long offsetFromShown;  // which post goes, counted from the one shown first; none for a reload
        bool removes;
    };
    const Case cases[] = {
        {"a post above the screen goes", -3, true},
        {"a post on the screen below the first goes", 1, true},
        {"the first post shown goes: the next takes its place", 0, true},
        {"the same posts load again", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A little back up, so the first post shown is partly under the bar.
        d.scroll(*l.list, {0, -333});
        const Seen shown = readerPlaceFirstSeen(l);
        const long at = readerPlaceIndexOf(*l.feed, shown.title);
        ASSERT_GE(at + c.offsetFromShown, 0);
        std::string expected = shown.title;
        if (c.removes && c.offsetFromShown == 0) expected = readerPlaceTitle(l.feed->posts.at(static_cast<size_t>(at + 1)));
        if (c.removes) {
            l.remove(at + c.offsetFromShown);
        } else {
            l.reload();
        }
        d.settle();
        const auto now = readerPlaceTopOf(l, expected);
        ASSERT_TRUE(now) << expected << " is gone from the screen; now first: " << readerPlaceFirstSeen(l).title;
        EXPECT_NEAR(*now, shown.y, 1e-6) << expected;
        if (!l.reflows) {
            EXPECT_EQ(readerPlaceFirstSeen(l).title, expected);
        }
    }
}

TEST(LoadingMore, ATablesPostStaysPutWhenAPageLoadsAPostGoesOrThePostsReload) {
    UiDriver d;
    auto screen = std::make_shared<ReaderPlaceTable>();
    d.showInNavigation(screen);
    auto table = screen->tableView();
    ReaderPlaceList l;
    l.list = table.get();
    l.feed = screen.get();
    l.footer = screen->footer.get();
    l.cells = [table] {
        std::vector<std::shared_ptr<ui::View>> out;
        for (auto& c : table->visibleCells()) out.push_back(c);
        return out;
    };
    l.remove = [screen, table](long index) {
        screen->posts.erase(screen->posts.begin() + index);
        table->deleteRowsAtIndexPaths({IndexPath::forRow(index, 0)}, ui::TableViewRowAnimation::Fade);
    };
    l.reload = [table] { table->reloadData(); };
    readerPlaceCheck(d, l);
}

TEST(LoadingMore, ACollectionsPostStaysPutWhenAPageLoadsAPostGoesOrThePostsReload) {
    UiDriver d;
    auto flow = std::make_shared<ui::CollectionViewFlowLayout>();
    auto screen = std::make_shared<ReaderPlaceGrid>(flow);
    d.showInNavigation(screen);
    auto grid = screen->collectionView();
    ReaderPlaceList l;
    l.list = grid.get();
    l.feed = screen.get();
    l.footer = screen->footer.get();
    l.cells = [grid] {
        std::vector<std::shared_ptr<ui::View>> out;
        for (auto& c : grid->visibleCells()) out.push_back(c);
        return out;
    };
    l.remove = [screen, grid](long index) {
        screen->posts.erase(screen->posts.begin() + index);
        grid->deleteItemsAtIndexPaths({IndexPath::forItem(index, 0)});
    };
    l.reload = [grid] { grid->reloadData(); };
    l.reflows = true;
    readerPlaceCheck(d, l);
}

// The wheel alone: an ordinary scroll to the end stops there; only notches past an end the
// list rests at pull, and a pull as far as a finger's arms the footer (the header at the top).
TEST(LoadingMore, TheWheelPullsTheFooterOrHeaderOnceTheListRestsAtItsEdge) {
    UiDriver d;
    auto screen = std::make_shared<ReaderPlaceTable>();
    d.showInNavigation(screen);
    auto table = screen->tableView();
    const Point over{187, 400};
    const double notch = 40;
    const double rest = ui::ScrollView::kWheelPullPause + ui::ScrollView::kAnimationDuration + 0.05;
    base::RunLoop::main().runUntilIdle();  // every row measured: the end is known

    // Down to the end and twelve notches on, without a pause: the scroll ends at the end.
    auto notchesTo = [&](double y) { return static_cast<int>(std::ceil(std::fabs(y - table->contentOffset().y) / notch)); };
    d.wheel(over, {0, notch}, notchesTo(table->maximumContentOffset().y) + 12);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, table->maximumContentOffset().y);
    EXPECT_FALSE(table->isPulledByWheel());
    d.advance(rest);
    EXPECT_EQ(screen->pageLoads, 0);
    EXPECT_FALSE(screen->footer->isRefreshing());

    // At rest there: notches pull the content past the end at half their way, showing the strip.
    const double end = table->maximumContentOffset().y;
    struct Case {
        int notches;
        const char* shows;
        bool loads;
    };
    const Case cases[] = {{1, "上拉可以加载更多", false}, {2, "上拉可以加载更多", false}, {3, "松开立即加载更多", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notches);
        d.wheel(over, {0, notch}, c.notches);
        EXPECT_TRUE(table->isPulledByWheel());
        EXPECT_DOUBLE_EQ(table->contentOffset().y, end + c.notches * notch / 2);
        EXPECT_TRUE(d.findText(c.shows));
        EXPECT_FALSE(screen->footer->isRefreshing()) << "not before the wheel stops";
        d.advance(ui::ScrollView::kWheelPullPause + 0.05);
        EXPECT_FALSE(table->isPulledByWheel());
        EXPECT_EQ(screen->footer->isRefreshing(), c.loads);
        EXPECT_EQ(screen->pageLoads, c.loads ? 1 : 0);
        if (!c.loads) {
            d.advance(ui::ScrollView::kAnimationDuration);
            EXPECT_DOUBLE_EQ(table->contentOffset().y, end) << "springs back";
        }
    }
    // Loading shows under the last post, as after a pull; the page comes in below it.
    EXPECT_TRUE(d.findText("正在加载更多的数据..."));
    EXPECT_DOUBLE_EQ(table->contentOffset().y, end + ui::RefreshFooter::kHeight);
    d.advance(1);
    EXPECT_EQ(screen->posts.size(), 2u * kPageSize);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, end + ui::RefreshFooter::kHeight);

    // Notches back during a pull lessen it; a pull let go short of the strip's height loads nothing.
    base::RunLoop::main().runUntilIdle();
    d.wheel(over, {0, notch}, notchesTo(table->maximumContentOffset().y));
    d.advance(rest);
    const double newEnd = table->maximumContentOffset().y;
    d.wheel(over, {0, notch}, 3);
    d.wheel(over, {0, -notch}, 2);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, newEnd + notch / 2);
    d.advance(rest);
    EXPECT_EQ(screen->pageLoads, 1);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, newEnd);

    // The top: up there and, once at rest, three notches further refresh.
    d.wheel(over, {0, -notch}, notchesTo(table->minimumContentOffset().y));
    d.advance(rest);
    ASSERT_DOUBLE_EQ(table->contentOffset().y, table->minimumContentOffset().y);
    EXPECT_EQ(screen->headerLoads, 0);
    d.wheel(over, {0, -notch}, 3);
    EXPECT_TRUE(d.findText("松开立即刷新"));
    d.advance(rest);
    EXPECT_EQ(screen->headerLoads, 1);
}

// A wheel turned slowly at the end (each notch its own scroll) pulls as far as a quick one:
// notches up to kWheelPullPause apart add up. An ordinary slow scroll to the end and two
// notches on loads nothing.
TEST(LoadingMore, SlowWheelNotchesAddUpToAPull) {
    UiDriver d;
    auto screen = std::make_shared<ReaderPlaceTable>();
    d.showInNavigation(screen);
    auto table = screen->tableView();
    const Point over{187, 400};
    const double notch = 40;
    const double rest = ui::ScrollView::kWheelPullPause + ui::ScrollView::kAnimationDuration + 0.05;
    auto slowly = [&](int notches, double apart) {
        for (int i = 0; i < notches; ++i) {
            if (i > 0) d.advance(apart);
            d.wheel(over, {0, notch});
        }
    };
    base::RunLoop::main().runUntilIdle();
    // From three notches above the end, 0.3 s apart, to two notches past it.
    table->setContentOffset({0, table->maximumContentOffset().y - 3 * notch});
    slowly(5, 0.3);
    d.advance(rest);
    EXPECT_EQ(screen->pageLoads, 0);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, table->maximumContentOffset().y);

    for (double apart : {0.3, 0.5}) {
        SCOPED_TRACE(apart);
        const int before = screen->pageLoads;
        slowly(3, apart);
        EXPECT_TRUE(d.findText("松开立即加载更多"));
        d.advance(rest);
        EXPECT_EQ(screen->pageLoads, before + 1);
        d.advance(1);  // the page comes in; on to its end
        base::RunLoop::main().runUntilIdle();
        d.wheel(over, {0, notch}, static_cast<int>(std::ceil((table->maximumContentOffset().y - table->contentOffset().y) / notch)));
        d.advance(rest);
    }
}

// A pull by the wheel is the person's until the wheel stops, as a drag is: the list changing
// under it (its rows loaded again, its last row gone) leaves the content where the wheel has
// it, and the pull still loads.
TEST(LoadingMore, APullByTheWheelOutlastsTheListChangingUnderIt) {
    UiDriver d;
    auto screen = std::make_shared<ReaderPlaceTable>();
    d.showInNavigation(screen);
    auto table = screen->tableView();
    const Point over{187, 400};
    const double notch = 40;
    const double rest = ui::ScrollView::kWheelPullPause + ui::ScrollView::kAnimationDuration + 0.05;
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the same posts load again", [&] { table->reloadData(); }},
        {"the last post goes",
         [&] {
             screen->posts.pop_back();
             table->deleteRowsAtIndexPaths({IndexPath::forRow(static_cast<long>(screen->posts.size()), 0)},
                                           ui::TableViewRowAnimation::None);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::RunLoop::main().runUntilIdle();
        d.wheel(over, {0, notch}, static_cast<int>(std::ceil((table->maximumContentOffset().y - table->contentOffset().y) / notch)) + 1);
        d.advance(rest);
        const int before = screen->pageLoads;
        d.wheel(over, {0, notch}, 3);
        ASSERT_TRUE(d.findText("松开立即加载更多"));
        const double pulled = table->contentOffset().y;
        c.change();
        d.settle();
        EXPECT_TRUE(table->isPulledByWheel());
        EXPECT_DOUBLE_EQ(table->contentOffset().y, pulled);
        EXPECT_TRUE(d.findText("松开立即加载更多"));
        d.advance(rest);
        EXPECT_EQ(screen->pageLoads, before + 1);
        d.advance(1);
    }
}

// ---- lists that load by themselves (auto footers)

// A list whose auto footer asks for the next page; the answer comes kReplySeconds later with
// `nextPageRows` more rows (0: the list has ended). Every ask is counted.
struct AutoPagedFeed {
    long rows = 30;
    long nextPageRows = 0;
    int asked = 0;
    std::shared_ptr<ui::RefreshAutoFooter> footer;
};

template <class Screen>
void autoPagedFooter(Screen& screen, ui::ScrollView& list, std::function<void()> reload) {
    std::weak_ptr<ui::ViewController> weak = std::static_pointer_cast<ui::ViewController>(screen.shared_from_this());
    screen.footer = std::make_shared<ui::RefreshAutoFooter>([weak, reload] {
        auto owner = std::dynamic_pointer_cast<Screen>(weak.lock());
        if (!owner) return;
        ++owner->asked;
        base::RunLoop::main().after(kReplySeconds, [weak, reload] {
            auto later = std::dynamic_pointer_cast<Screen>(weak.lock());
            if (!later) return;
            // As the lists do: the control ends, then the rows (none new at the end) reload.
            later->footer->endRefreshing();
            later->rows += later->nextPageRows;
            reload();
        });
    });
    ui::setRefreshFooter(list, screen.footer);
}

class AutoPagedTable : public ui::TableViewController, public AutoPagedFeed {
public:
    void viewDidLoad() override {
        TableViewController::viewDidLoad();
        auto table = tableView();
        autoPagedFooter(*this, *table, [t = std::weak_ptr<ui::TableView>(table)] {
            if (auto table = t.lock()) table->reloadData();
        });
    }
    long numberOfRowsInSection(ui::TableView&, long) override { return rows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const IndexPath&) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        return cell ? cell : std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    }
};

class AutoPagedGrid : public ui::CollectionViewController, public AutoPagedFeed {
public:
    AutoPagedGrid() : CollectionViewController(std::make_shared<ui::CollectionViewFlowLayout>()) {}
    void viewDidLoad() override {
        CollectionViewController::viewDidLoad();
        auto grid = collectionView();
        grid->registerClass<ui::CollectionViewCell>("item");
        grid->setAlwaysBounceVertical(true);
        autoPagedFooter(*this, *grid, [g = std::weak_ptr<ui::CollectionView>(grid)] {
            if (auto grid = g.lock()) grid->reloadData();
        });
    }
    long numberOfItemsInSection(ui::CollectionView&, long) override { return rows; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv, const IndexPath& ip) override {
        return cv.dequeueReusableCellWithReuseIdentifier("item", ip);
    }
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&, const IndexPath&) override {
        return {170, 90};
    }
};

struct AutoPagedList {
    std::shared_ptr<ui::ViewController> screen;
    ui::ScrollView* list = nullptr;
    AutoPagedFeed* feed = nullptr;
};

AutoPagedList showAutoPaged(UiDriver& d, bool grid, long rows) {
    AutoPagedList l;
    if (grid) {
        auto screen = std::make_shared<AutoPagedGrid>();
        screen->rows = rows;
        d.showInNavigation(screen);
        l = {screen, screen->collectionView().get(), screen.get()};
    } else {
        auto screen = std::make_shared<AutoPagedTable>();
        screen->rows = rows;
        d.showInNavigation(screen);
        l = {screen, screen->tableView().get(), screen.get()};
    }
    base::RunLoop::main().runUntilIdle();
    return l;
}

// 15 s of rest, a twentieth of a second at a time.
void restAWhile(UiDriver& d) {
    for (int i = 0; i < 300; ++i) d.advance(0.05);
}

// At the end of a list whose next page brings nothing the footer asks once and then rests with
// the list: a person's next scroll asks once more. A page that brings rows moves the footer down
// out of view, and the same scroll, going on, asks again when it comes back into view.
TEST(LoadingMore, AnAutoFooterAsksOncePerScrollWhenNothingComes) {
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "collection view" : "table");
        UiDriver d;
        AutoPagedList l = showAutoPaged(d, grid, 30);
        ui::ScrollView& list = *l.list;
        AutoPagedFeed& feed = *l.feed;
        const Point over{187, 400};
        const double notch = 40;
        auto notchesToTheEnd = [&] {
            return static_cast<int>(std::ceil((list.maximumContentOffset().y - list.contentOffset().y) / notch));
        };

        // Code taking the list to its end and back, and reloading it, asks nothing.
        const gfx::Point top = list.contentOffset();
        list.setContentOffset(list.maximumContentOffset());
        d.advance(1);
        list.setContentOffset(top);
        d.advance(1);
        EXPECT_EQ(feed.asked, 0);

        d.wheel(over, {0, notch}, notchesToTheEnd() + 3);
        EXPECT_EQ(feed.asked, 1);
        EXPECT_TRUE(feed.footer->isRefreshing());
        restAWhile(d);
        EXPECT_EQ(feed.asked, 1);
        EXPECT_FALSE(feed.footer->isRefreshing());
        EXPECT_FALSE(feed.footer->activityIndicator()->isAnimating());

        // The person scrolls again at the end: the wheel (three notches 0.4 s apart, one pull),
        // then a drag.
        for (int i = 0; i < 3; ++i) {
            if (i > 0) d.advance(0.4);
            d.wheel(over, {0, notch});
        }
        EXPECT_EQ(feed.asked, 2);
        restAWhile(d);
        EXPECT_EQ(feed.asked, 2);
        d.drag({187, 500}, {187, 400}, 0.3, 10, UiDriver::Release::Still);
        EXPECT_EQ(feed.asked, 3);
        restAWhile(d);
        EXPECT_EQ(feed.asked, 3);

        // Pages of rows: a wheel turning on from a little above the end asks at the end, and
        // after the page came, at the new end, in one scroll.
        feed.nextPageRows = 12;
        d.wheel(over, {0, -notch}, 5);
        d.advance(1);
        d.wheel(over, {0, notch}, 40);
        EXPECT_EQ(feed.asked, 5);
        restAWhile(d);
        EXPECT_EQ(feed.asked, 5);
        EXPECT_EQ(feed.rows, 30 + 2 * 12);
    }
}

// A list shorter than the view loads its next page with the wheel alone: turned down, it pulls
// the content up past its end and, let go, asks; nothing more comes by itself.
TEST(LoadingMore, AShortListLoadsWithTheWheelAlone) {
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "collection view" : "table");
        UiDriver d;
        AutoPagedList l = showAutoPaged(d, grid, 2);
        const Point over{187, 400};
        d.wheel(over, {0, 40});
        EXPECT_TRUE(l.list->isPulledByWheel());
        d.advance(ui::ScrollView::kWheelPullPause + 0.05);
        EXPECT_EQ(l.feed->asked, 1);
        restAWhile(d);
        EXPECT_EQ(l.feed->asked, 1);
        EXPECT_DOUBLE_EQ(l.list->contentOffset().y, l.list->minimumContentOffset().y);
    }
}

// ---- A list that comes back shorter, and posts found again by their numbers ----------------

// The same lists with rows that carry an identity: the post's number.
class IdentifiedPlaceTable : public ReaderPlaceTable {
public:
    std::string identityForRowAtIndexPath(ui::TableView&, const IndexPath& ip) override {
        return std::to_string(posts.at(static_cast<size_t>(ip.row)));
    }
};

class IdentifiedPlaceGrid : public ReaderPlaceGrid {
public:
    using ReaderPlaceGrid::ReaderPlaceGrid;
    std::string identityForItemAtIndexPath(ui::CollectionView&, const IndexPath& ip) override {
        return std::to_string(posts.at(static_cast<size_t>(ip.row)));
    }
};

ReaderPlaceList placeOfTable(const std::shared_ptr<ReaderPlaceTable>& screen) {
    auto table = screen->tableView();
    ReaderPlaceList l;
    l.list = table.get();
    l.feed = screen.get();
    l.footer = screen->footer.get();
    l.cells = [table] {
        std::vector<std::shared_ptr<ui::View>> out;
        for (auto& c : table->visibleCells()) out.push_back(c);
        return out;
    };
    l.reload = [table] { table->reloadData(); };
    return l;
}

ReaderPlaceList placeOfGrid(const std::shared_ptr<ReaderPlaceGrid>& screen) {
    auto grid = screen->collectionView();
    ReaderPlaceList l;
    l.list = grid.get();
    l.feed = screen.get();
    l.footer = screen->footer.get();
    l.cells = [grid] {
        std::vector<std::shared_ptr<ui::View>> out;
        for (auto& c : grid->visibleCells()) out.push_back(c);
        return out;
    };
    l.reload = [grid] { grid->reloadData(); };
    l.reflows = true;
    return l;
}

// The bottom of what a person sees of the list, in the window (above its bottom inset).
double placeSeenBottom(const ReaderPlaceList& l) {
    const Rect b = l.list->bounds();
    return l.list->convertPointToView({0, b.maxY() - l.list->contentInset().bottom}, nullptr).y;
}

// Deep in a feed of 40 posts of 250 to 550 points, the rows reload with fewer posts than the
// place read (a refresh notice brought the first page back): the list shows its new end, its
// last post's bottom at the bottom of the screen, with the posts' own heights; a list shorter
// than the screen shows its top.
void placeShorterCheck(UiDriver& d, const ReaderPlaceList& l) {
    for (const int count : {10, 3, 1}) {
        SCOPED_TRACE(count);
        l.feed->firstPage();
        for (int i = 0; i < 3; ++i) l.feed->addPage();
        l.reload();
        d.settle();
        readerPlaceToTheEnd(d, *l.list);
        const double read = l.list->contentOffset().y;

        l.feed->posts.resize(static_cast<size_t>(count));
        l.reload();
        d.settle();
        ASSERT_GT(read, l.list->contentSize().height) << "the list came back shorter than the place read";
        const std::string last = readerPlaceTitle(l.feed->posts.back());
        ASSERT_TRUE(readerPlaceTopOf(l, last)) << last << " is not on the screen; first seen: " << readerPlaceFirstSeen(l).title;
        const gfx::Insets in = l.list->contentInset();
        if (l.list->contentSize().height <= l.list->bounds().height() - in.top - in.bottom) {
            EXPECT_DOUBLE_EQ(l.list->contentOffset().y, l.list->minimumContentOffset().y) << "a list that fits shows its top";
            continue;
        }
        EXPECT_DOUBLE_EQ(l.list->contentOffset().y, l.list->maximumContentOffset().y);
        double lowest = 0;
        for (const auto& cell : l.cells()) lowest = std::max(lowest, cell->convertRectToView(cell->bounds(), nullptr).maxY());
        EXPECT_NEAR(lowest, placeSeenBottom(l), 1e-6) << "the last posts end at the bottom of the screen";
        if (!l.reflows) {
            double sum = 0;
            for (int post : l.feed->posts) sum += readerPlacePostHeight(post);
            EXPECT_DOUBLE_EQ(l.list->contentSize().height, sum) << "every post counted at its own height";
        }
    }
}

TEST(LoadingMore, AListReloadedShorterThanThePlaceReadShowsItsRealEnd) {
    {
        SCOPED_TRACE("table");
        UiDriver d;
        auto screen = std::make_shared<ReaderPlaceTable>();
        d.showInNavigation(screen);
        placeShorterCheck(d, placeOfTable(screen));
    }
    {
        SCOPED_TRACE("two-column grid");
        UiDriver d;
        auto screen = std::make_shared<ReaderPlaceGrid>(std::make_shared<ui::CollectionViewFlowLayout>());
        d.showInNavigation(screen);
        placeShorterCheck(d, placeOfGrid(screen));
    }
}

// Posts put in or taken out above the post read, then the rows reload (as the feeds do): posts
// that carry their numbers keep the post read where it is on the screen; the post read gone,
// the next one takes its place.
void placeIdentityCheck(UiDriver& d, const ReaderPlaceList& l) {
    l.feed->addPage();
    l.feed->addPage();
    l.reload();
    d.settle();
    struct Case {
        const char* name;
        long at;  // counted from the post read
        int removes;
        std::vector<int> puts;
    };
    const Case cases[] = {
        {"two posts put in just above it", 0, 0, {901, 902}},
        {"a newer post put in at the top", -1000, 0, {903}},
        {"the post just above it taken out", -1, 1, {}},
        {"it taken out: the next takes its place", 0, 1, {}},
        {"it and the one above taken out, two put in", -1, 2, {904, 905}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The middle of the list, the post read partly under the bar.
        d.scroll(*l.list, {0, 3000 - l.list->contentOffset().y});
        const Seen shown = readerPlaceFirstSeen(l);
        const long read = readerPlaceIndexOf(*l.feed, shown.title);
        ASSERT_GT(read, 1);
        const long at = std::max(0L, read + c.at);

        std::string expected = shown.title;
        if (at + c.removes > read) expected = readerPlaceTitle(l.feed->posts.at(static_cast<size_t>(at + c.removes)));
        auto& posts = l.feed->posts;
        posts.erase(posts.begin() + at, posts.begin() + at + c.removes);
        posts.insert(posts.begin() + at, c.puts.begin(), c.puts.end());
        l.reload();
        d.settle();
        const auto now = readerPlaceTopOf(l, expected);
        ASSERT_TRUE(now) << expected << " is gone from the screen; now first: " << readerPlaceFirstSeen(l).title;
        EXPECT_NEAR(*now, shown.y, 1e-6) << expected;
        if (!l.reflows) {
            EXPECT_EQ(readerPlaceFirstSeen(l).title, expected);
        }
    }
}

TEST(LoadingMore, PostsWithNumbersKeepThePostReadWhenPostsAboveItChangeAndTheRowsReload) {
    {
        SCOPED_TRACE("table");
        UiDriver d;
        auto screen = std::make_shared<IdentifiedPlaceTable>();
        d.showInNavigation(screen);
        placeIdentityCheck(d, placeOfTable(screen));
    }
    {
        SCOPED_TRACE("two-column grid");
        UiDriver d;
        auto screen = std::make_shared<IdentifiedPlaceGrid>(std::make_shared<ui::CollectionViewFlowLayout>());
        d.showInNavigation(screen);
        placeIdentityCheck(d, placeOfGrid(screen));
    }
    {
        // Rows without an identity keep the row of the same number: two posts put in above move
        // the post read down by theirs.
        SCOPED_TRACE("a table without identities");
        UiDriver d;
        auto screen = std::make_shared<ReaderPlaceTable>();
        d.showInNavigation(screen);
        const ReaderPlaceList l = placeOfTable(screen);
        screen->addPage();
        l.reload();
        d.settle();
        d.scroll(*l.list, {0, 1500});
        const Seen shown = readerPlaceFirstSeen(l);
        const long read = readerPlaceIndexOf(*screen, shown.title);
        screen->posts.insert(screen->posts.begin() + read, {901, 902});
        l.reload();
        d.settle();
        EXPECT_EQ(readerPlaceFirstSeen(l).title, readerPlaceTitle(901));
        EXPECT_NEAR(*readerPlaceTopOf(l, readerPlaceTitle(901)), shown.y, 1e-6);
    }
}

}  // namespace loading_more_test
