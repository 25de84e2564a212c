/*
 * Tests the reader's floating button bar and its chapter dropdown: where the buttons rest and
 * where they move as the list scrolls past the header, how high the dropdown grows, which chapter
 * an offset counts as current, and how swipes and chapter taps close the list. Each test opens a
 * reader through the shared fixture and drives it through two helpers: scrollTo moves the list,
 * and chapters swaps in a chapter list of any length.
 */
#include <memory>

#include "ComicsTestSupport.h"
#include "model/ZPArticle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

namespace {

using comics_test::json;
using comics_test::ok;

class FloatBarTest : public comics_test::GroupReaderTest {
protected:
    void scrollTo(double y) {
        // The scroll callback is called right after the offset is set, so the reader reacts to the
        // new offset within the same test step.
        reader->tableView()->setContentOffset({0, y});
        reader->scrollViewDidScroll(*reader->tableView());
    }
    void chapters(size_t n) {
        // Both arrays are cleared and refilled together, so entry i of each describes the same
        // chapter. For n = 3 the titles are numbered 1 to 3 and the ids are 800, 801 and 802.
        reader->articleArr.clear();
        reader->articleIdArr.clear();
        for (size_t i = 0; i < n; ++i) {
            auto a = std::make_shared<ZPArticle>();
            a->title = "第" + std::to_string(i + 1) + "话";
            reader->articleArr.push_back(a);
            reader->articleIdArr.push_back(std::to_string(800 + i));
        }
    }
    std::shared_ptr<ZPCartoonGroupDetailTVC> reader;
};

TEST_F(FloatBarTest, TheBarsButtonsRestAndMoveAtThreeHundredTwentyPoints) {
    reader = open("list_push_string", std::string("5"));
    EXPECT_EQ(reader->myFloatView->frame(), (gfx::Rect{8, 20, 304, 64}));
    EXPECT_EQ(reader->myDropdownBtn->frame().x(), 252);
    EXPECT_EQ(reader->myNewLoveBtn->frame().x(), 152);
    EXPECT_EQ(reader->myNewShareBtn->frame().x(), 42);
    EXPECT_TRUE(reader->myNewLoveBtn->isHidden());
    // 326 is 400 less 74, the same rule the header test checks for funcBtnHidHeigh.
    reader->funcBtnHidHeigh = 326;  // a header 400 high
    scrollTo(326);
    driver.advance(0.6);
    EXPECT_FALSE(reader->btnPositionChanged);
    scrollTo(327);
    // 20 + 32 + 327 = 379: the bar's resting top of 20 plus half of its 64 height, carried down by
    // the offset so the bar stays put on screen.
    EXPECT_EQ(reader->myFloatView->center().y, 20 + 32 + 327);
    EXPECT_FALSE(reader->myNewLoveBtn->isHidden());
    EXPECT_TRUE(reader->myLoveBtn->isHidden());
    EXPECT_EQ(reader->myNewLoveBtn->frame().x(), 200);
    EXPECT_EQ(reader->myNewShareBtn->frame().x(), 148);
    EXPECT_FALSE(reader->btnPositionChanged);
    driver.advance(0.5);
    EXPECT_TRUE(reader->btnPositionChanged);
    // Back at exactly 326 the flag stays set. Only an offset below the threshold, 325 here,
    // returns the buttons after half a second.
    scrollTo(326);
    driver.advance(0.6);
    EXPECT_TRUE(reader->btnPositionChanged);
    scrollTo(325);
    driver.advance(0.5);
    EXPECT_FALSE(reader->btnPositionChanged);
    EXPECT_TRUE(reader->myNewLoveBtn->isHidden());
    EXPECT_FALSE(reader->myLoveBtn->isHidden());
    EXPECT_EQ(reader->myNewLoveBtn->frame().x(), 152);
}

// The frame's x is 320 * 0.4 - 8 = 120. Each chapter adds 35 points, so 3 chapters give a content
// and a height of 105, while 20 chapters give content of 700 but a height held at 490.
TEST_F(FloatBarTest, TheChapterListIsAsHighAsItsChaptersOrTheRoomLeft) {
    reader = open("list_push_string", std::string("5"));
    struct Case {
        size_t chapters;
        double height, content;
    } cases[] = {{3, 105, 105}, {20, 490, 700}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.chapters);
        chapters(c.chapters);
        reader->createChapterButtons();
        reader->clickDropdown();
        EXPECT_TRUE(reader->isDropdownOpened);
        EXPECT_DOUBLE_EQ(reader->dropdownView->alpha(), 0.9);
        EXPECT_EQ(reader->dropdownView->frame(), (gfx::Rect{320 * 0.4 - 8, 66, 192, c.height}));
        EXPECT_EQ(reader->dropdownView->contentSize().height, c.content);
        reader->clickDropdown();
        EXPECT_FALSE(reader->isDropdownOpened);
        EXPECT_EQ(reader->dropdownView->alpha(), 0);
    }
}

// saveHeightOfCellArr holds chapter bottoms. An offset of 299 is still inside the first chapter
// (bottom 300), 650 is in the second and 999 is in the third. 1200 lies past every bottom and
// falls back to 0, as an empty array does.
TEST_F(FloatBarTest, TheCurrentChapterIsTheFirstWhoseBottomLiesBeyondTheOffset) {
    reader = open("list_push_string", std::string("5"));
    reader->saveHeightOfCellArr = {300, 700, 1000};
    struct Case {
        double offset;
        long chapter;
    } cases[] = {{0, 0}, {299, 0}, {650, 1}, {999, 2}, {1200, 0}};
    for (auto& c : cases) {
        reader->scrollY = c.offset;
        EXPECT_EQ(reader->judgeCurrentCellNo(), c.chapter) << c.offset;
    }
    reader->saveHeightOfCellArr.clear();
    EXPECT_EQ(reader->judgeCurrentCellNo(), 0);
}

// The first right swipe only closes the open list, moving it out to x 320 and keeping two screens
// on the stack. A second swipe, with the list shut, pops the reader once the push duration has
// run.
TEST_F(FloatBarTest, ARightSwipeClosesAnOpenListElseLeaves) {
    reader = open("list_push_string", std::string("5"));
    reader->clickDropdown();
    ASSERT_TRUE(reader->isDropdownOpened);
    driver.swipe(*reader->view(), ui::SwipeRight);
    EXPECT_FALSE(reader->isDropdownOpened);
    EXPECT_EQ(reader->dropdownView->alpha(), 0);
    EXPECT_EQ(reader->dropdownView->frame().x(), 320);
    EXPECT_EQ(driver.stack().size(), 2u);
    driver.swipe(*reader->view(), ui::SwipeRight);
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(driver.stack().size(), 1u);
}

// Empty replies for the group and its chapters leave no chapters, so a dropdown click leaves the
// list shut.
TEST_F(FloatBarTest, AGroupWithoutChaptersOpensNoList) {
    service.reply("show_group", ok(json::array()));
    service.reply("show_article_group", ok(json::array()));
    reader = open("list_push_string", std::string("5"), false);
    driver.waitFor([&] { return reader->cartoonGroup != nullptr; });
    driver.settle();
    reader->clickDropdown();
    EXPECT_FALSE(reader->isDropdownOpened);
    EXPECT_EQ(reader->dropdownView->alpha(), 0);
}

// The default group has two chapters. Tapping the second moves the offset to that row's top and
// closes the list.
TEST_F(FloatBarTest, AChapterTapScrollsToItsRowAndClosesTheList) {
    reader = open("list_push_string", std::string("5"));
    reader->clickDropdown();
    ASSERT_EQ(reader->listTitleBtnArr.size(), 2u);
    EXPECT_EQ(reader->listTitleBtnArr[0]->titleForState(ui::ControlStateNormal), "  1.第1话");
    driver.tap(*reader->listTitleBtnArr[1]);
    EXPECT_EQ(reader->tableView()->contentOffset().y, reader->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).y());
    EXPECT_FALSE(reader->isDropdownOpened);
}

}  // namespace
