/*
 * Checks the picker's two side controls on their own: the LeftTableView package column and the
 * BottomVC kind bar. Small builders make package entries and kinds. Each test loads them, drives
 * selection or scrolling through the public calls or a tap, and reads back the marks and offsets,
 * comparing offsets with hand-computed layout numbers.
 */
#include "PickerFixture.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "stickers/picker/BottonCell.h"
#include "stickers/picker/PickerColors.h"

namespace {

// Builds package entries with ids 1..count and names n0, n1 and so on, enough for the list to lay
// out rows.
std::vector<std::shared_ptr<ExpressionNameList>> listNames(int count) {
    std::vector<std::shared_ptr<ExpressionNameList>> out;
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_shared<ExpressionNameList>();
        entry->exp_cat_id = i + 1;
        entry->name = "n" + std::to_string(i);
        out.push_back(entry);
    }
    return out;
}

// Kinds are numbered from 1 in name order. With history set, the first kind takes
// LeftTableView::kHistoryKindId instead, which gives it the history icon in the bar.
std::vector<std::shared_ptr<ExpressionKind>> barKinds(const std::vector<std::string>& names, bool history = false) {
    std::vector<std::shared_ptr<ExpressionKind>> out;
    for (size_t i = 0; i < names.size(); ++i) {
        auto kind = std::make_shared<ExpressionKind>();
        kind->kind_id = history && i == 0 ? LeftTableView::kHistoryKindId : static_cast<int64_t>(i + 1);
        kind->kind_name = names[i];
        out.push_back(kind);
    }
    return out;
}

// Expected offsets are built from 40-point rows. For row 10 of 12 the offset is 10·40 + 80 − 200 =
// 280, and row 2 needs offset 0. Four rows fit in 200 points and row 13 does not exist, so both of
// those leave the offset at 100.
TEST_F(PickerTest, TheListScrollsASelectedRowIntoView) {
    struct Case {
        int rows;
        long row;
        double offset;
    };
    // A list 200 high, starting at offset 100.
    const Case cases[] = {{12, 10, 10 * 40 + 80 - 200}, {12, 2, 0}, {4, 3, 100}, {12, 13, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, row " + std::to_string(c.row));
        auto list = LeftTableView::initWithFrame({0, 0, 60, 200});
        list->reloadData(listNames(c.rows));
        list->setContentOffset({0, 100});
        list->moveScrollViewWithIndex(c.row);
        EXPECT_EQ(list->contentOffset().y, c.offset);
    }
}

// Row 9 is outside five rows, so the marks are cleared but nameIndex keeps the last real row.
TEST_F(PickerTest, SelectingARowMarksItAndARowOutsideOnlyClearsTheMarks) {
    auto list = LeftTableView::initWithFrame({0, 0, 60, 400});
    list->reloadData(listNames(5));
    list->cellSelected(2);
    EXPECT_EQ(selectedRow(*list), 2);
    EXPECT_EQ(list->nameIndex(), 2);
    list->cellSelected(9);
    EXPECT_EQ(selectedRow(*list), -1);
    EXPECT_EQ(list->nameIndex(), 2);
}

TEST_F(PickerTest, ATappedRowIsMarkedAndReported) {
    // Records each row the list reports to its delegate.
    struct Recorder : LeftTableViewDelegate {
        void didChangeExpScroll(long row) override { rows.push_back(row); }
        std::vector<long> rows;
    };
    auto recorder = std::make_shared<Recorder>();
    test::UiDriver d;
    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    auto list = LeftTableView::initWithFrame({0, 0, 80, 400});
    list->setLeftDelegate(recorder);
    screen->view()->addSubview(list);
    list->reloadData(listNames(5));
    d.settle();
    d.tapRow(*list, ui::IndexPath::forRow(3, 0));
    EXPECT_EQ(recorder->rows, std::vector<long>{3});
    EXPECT_EQ(selectedRow(*list), 3);
}

// Worked numbers: step ≈ 65.68, and the last kind gives 525 + 10 − 300 = 235. For item 5 the
// expected value is about 137.5 (54.55 + 10 + 328.41 − 300 + 54.55 − 10). Four kinds all fit and
// item 9 is outside the bar, so both leave the offset at 40.
TEST_F(PickerTest, TheBarKeepsTheHighlightedKindInView) {
    struct Case {
        int kinds;
        long index;
        double offset;  // from a start of 40
    };
    // w = c = 300: step (300 - 10 - 300/11) / 4; 8 kinds span 525.
    const double step = (300.0 - 10 - 300.0 / 11) / 4;
    const Case cases[] = {
        {8, 7, 525 + 10 - 300},                                                               // the last kind
        {8, 1, 0},                                                                            // near the start
        {8, 5, static_cast<float>(static_cast<float>(300 / 5.5 + 10 + 5 * step) - 300 + 300 / 5.5 - 10)},
        {4, 3, 40},                                                                           // all fit
        {8, 9, 40},                                                                           // no such kind
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kinds) + " kinds, item " + std::to_string(c.index));
        auto bar = BottomVC::initWithFrame({0, 0, 300, 49});
        bar->view();
        bar->reloadData(barKinds(std::vector<std::string>(static_cast<size_t>(c.kinds), "k")));
        bar->bottomCollection()->setContentOffset({40, 0});
        bar->changeCollectionItemIndex(c.index);
        EXPECT_NEAR(bar->bottomCollection()->contentOffset().x, c.offset, 1e-3);
    }
}

// Each end inset is 330 / 30 = 11, and one item's start is 60 + 10 = 70 past the previous one,
// giving 11, 81 and 151.
TEST_F(PickerTest, TheBarsItemsStandInsetByAThirtiethWithTheLayoutsGapBetweenThem) {
    test::UiDriver d;
    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    auto bar = BottomVC::initWithFrame({0, 0, 330, 49});
    screen->addChildViewController(bar);
    screen->view()->addSubview(bar->view());
    bar->didMoveToParentViewController(screen.get());
    bar->reloadData(barKinds({"a", "b", "c"}));
    d.settle();
    // w = 330: items 60 wide, insets 11 at both ends, 10 between neighbours.
    const double expectedX[] = {11, 81, 151};
    for (long i = 0; i < 3; ++i) {
        auto cell = bar->bottomCollection()->cellForItemAtIndexPath(ui::IndexPath::forItem(i, 0));
        ASSERT_TRUE(cell);
        EXPECT_NEAR(cell->frame().x(), expectedX[i], 1e-9) << i;
        EXPECT_NEAR(cell->frame().size.width, 60, 1e-9);
        EXPECT_EQ(cell->frame().y(), 0);
    }
}

// The named kind is marked only when it comes after the first kind: at index 0 nothing is
// highlighted, at index 1 it is. An index outside the bar changes nothing.
TEST_F(PickerTest, RecommendedIsPreselectedOnlyAfterTheFirstKind) {
    auto bar = BottomVC::initWithFrame({0, 0, 300, 49});
    bar->reloadData(barKinds({"推荐", "a"}));
    EXPECT_EQ(highlightedKind(*bar), -1);
    bar->reloadData(barKinds({"历史", "推荐", "b"}));
    EXPECT_EQ(highlightedKind(*bar), 1);
    bar->changeCollectionItemSelect(5);  // outside: nothing
    EXPECT_EQ(highlightedKind(*bar), 1);
}

// The history cell swaps between HistoryIcon.png and HistoryIcon_r.png, and its label between
// white and the accent colour, as the highlight moves to and from item 0.
TEST_F(PickerTest, TheHistoryIconFollowsTheSelection) {
    test::UiDriver d;
    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    auto bar = BottomVC::initWithFrame({0, 0, 300, 49});
    screen->addChildViewController(bar);
    screen->view()->addSubview(bar->view());
    bar->didMoveToParentViewController(screen.get());
    bar->reloadData(barKinds({"历史", "a", "b"}, true));
    d.settle();
    auto historyCell = [&] {
        return std::dynamic_pointer_cast<BottonCell>(bar->bottomCollection()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    };
    ASSERT_TRUE(historyCell());
    EXPECT_TRUE(historyCell()->kindImageView()->image().sameBitmap(gfx::Image::named("HistoryIcon.png")));
    bar->changeCollectionItemIndex(0);
    EXPECT_TRUE(historyCell()->kindImageView()->image().sameBitmap(gfx::Image::named("HistoryIcon_r.png")));
    EXPECT_EQ(historyCell()->kindNameLabel()->textColor(), PickerColors::accent());
    bar->changeCollectionItemIndex(2);
    EXPECT_TRUE(historyCell()->kindImageView()->image().sameBitmap(gfx::Image::named("HistoryIcon.png")));
    EXPECT_EQ(historyCell()->kindNameLabel()->textColor(), gfx::Color::white());
}

}  // namespace
