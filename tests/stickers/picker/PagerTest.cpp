/*
 * Exercises CAPageExpression, the horizontal pager of sticker pages tied to a BottomVC bar. A
 * fixture builds a pager of plain pages inside a shown screen, and the tests move it by menu taps,
 * swipes, touchpad wheel events and raw offsets. They check which pages are attached, the current
 * page and the bar highlight. They also check that only rests the user reaches are announced to
 * the delegate.
 */
#include "PickerFixture.h"

#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"

namespace {

// Keeps the index of each page the pager reports having come to rest on.
struct PagerRecorder : CAPageExpressionDelegate {
    void didMoveToPage(ui::ViewController&, long index) override { rests.push_back(index); }
    std::vector<long> rests;
};

// A pager of `count` plain pages, 300 × 400, inside a shown screen, with a bar of as many kinds.
class PagerTest : public PickerTest {
protected:
    // Kinds get ids 1..count so the bar has one item per page. The pager is added as a child
    // through addChild, addSubview and didMoveToParentViewController in that order, and the layout
    // is then settled.
    void build(test::UiDriver& d, int count) {
        screen = std::make_shared<ui::ViewController>();
        d.show(screen);
        std::vector<std::shared_ptr<ui::ViewController>> pages;
        for (int i = 0; i < count; ++i) pages.push_back(std::make_shared<ui::ViewController>());
        pager = CAPageExpression::initWithViewControllers(pages, {0, 0, 300, 400});
        bar = BottomVC::initWithFrame({0, 400, 300, 49});
        bar->view();
        std::vector<std::shared_ptr<ExpressionKind>> kinds;
        for (int i = 0; i < count; ++i) {
            kinds.push_back(std::make_shared<ExpressionKind>());
            kinds.back()->kind_id = i + 1;
        }
        bar->reloadData(kinds);
        pager->setBottomVC(bar);
        pager->setDelegate(recorder);
        screen->addChildViewController(pager);
        screen->view()->addSubview(pager->view());
        pager->didMoveToParentViewController(screen.get());
        d.settle();
    }
    void scrollTo(double x) { pager->controllerScrollView()->setContentOffset({x, 0}); }

    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<CAPageExpression> pager;
    std::shared_ptr<BottomVC> bar;
    std::shared_ptr<PagerRecorder> recorder = std::make_shared<PagerRecorder>();
};

// Five 300-wide pages give a content width of 1500. Tapping item 3 attaches every page from 0 to 3
// on the way and sets the offset to 3 × 300 = 900.
TEST_F(PagerTest, AMoveFromCodeAttachesThePagesOnTheWayAndARestDetachesThem) {
    test::UiDriver d;
    build(d, 5);
    EXPECT_EQ(attachedPages(*pager), std::vector<long>{0});
    EXPECT_EQ(pager->controllerScrollView()->contentSize().width, 1500);
    pager->handleMenuItemTap(3);
    EXPECT_EQ(attachedPages(*pager), (std::vector<long>{0, 1, 2, 3}));
    EXPECT_EQ(pager->controllerScrollView()->contentOffset().x, 900);
    EXPECT_EQ(highlightedKind(*bar), 3);
    EXPECT_TRUE(pager->didTapMenuItemToScroll());
    d.advance(CAPageExpression::kMoveDuration);
    EXPECT_FALSE(pager->didTapMenuItemToScroll());
    EXPECT_TRUE(recorder->rests.empty());  // a move from code is not announced

    pager->handleMenuItemTap(3);  // the current page again: no new page
    EXPECT_EQ(attachedPages(*pager), (std::vector<long>{0, 1, 2, 3}));
    d.advance(CAPageExpression::kMoveDuration);

    d.swipe(*pager->controllerScrollView(), ui::SwipeLeft);
    d.advance(2);
    EXPECT_EQ(pager->currentPageIndex(), 4);
    EXPECT_EQ(recorder->rests, std::vector<long>{4});
    EXPECT_EQ(attachedPages(*pager), std::vector<long>{4});
    EXPECT_TRUE(pager->pagesAddedSet().empty());
}

// A touchpad's sideways scroll: the page comes to rest after the wheel's pause, is announced,
// and the pages passed on the way are let go, as after a swipe.
TEST_F(PagerTest, ATouchpadsSidewaysScrollRestsOnAPageAndLetsTheOthersGo) {
    test::UiDriver d;
    build(d, 5);
    d.wheel({150, 200}, {40, 0}, 4);  // 160 points of 300: past half a page
    EXPECT_TRUE(recorder->rests.empty());
    // Waits out the wheel pause and the settling animation, with a small margin, before reading
    // where the pager rested.
    d.advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
    EXPECT_EQ(pager->controllerScrollView()->contentOffset().x, 300);
    EXPECT_EQ(pager->currentPageIndex(), 1);
    EXPECT_EQ(highlightedKind(*bar), 1);
    EXPECT_EQ(recorder->rests, std::vector<long>{1});
    EXPECT_EQ(attachedPages(*pager), std::vector<long>{1});
}

TEST_F(PagerTest, AFastSwipeKeepsAtMostThreePagesAttached) {
    test::UiDriver d;
    build(d, 5);
    // At offset 780 the 300-wide view spans 780 to 1080, covering pages 2 (600–900) and 3
    // (900–1200). Those two stay attached, and page 3 is current.
    pager->scrollViewWillBeginDragging(*pager->controllerScrollView());
    for (double x : {90.0, 180.0, 480.0, 780.0}) scrollTo(x);
    EXPECT_EQ(pager->currentPageIndex(), 3);
    EXPECT_EQ(attachedPages(*pager), (std::vector<long>{2, 3}));
}

// Three pages allow offsets from 0 to 600. At 630 and at −20 the page index stays 0 and nothing
// new is attached, while the bar is still moved to item 2 and item 0.
TEST_F(PagerTest, AnOffsetOutOfRangeOnlyMovesTheBar) {
    test::UiDriver d;
    build(d, 3);
    scrollTo(600 + 30);
    EXPECT_EQ(pager->currentPageIndex(), 0);
    EXPECT_EQ(attachedPages(*pager), std::vector<long>{0});
    EXPECT_EQ(highlightedKind(*bar), 2);
    scrollTo(-20);
    EXPECT_EQ(pager->currentPageIndex(), 0);
    EXPECT_EQ(highlightedKind(*bar), 0);
}

// The first offset change after the layout in the new orientation is ignored. The orientation is
// set back at the end because Application is shared between tests.
TEST_F(PagerTest, TheEventAfterARotationLayoutIsConsumed) {
    test::UiDriver d;
    build(d, 3);
    ui::Application::shared().setStatusBarOrientation(ui::Application::InterfaceOrientation::LandscapeLeft);
    pager->view()->setNeedsLayout();
    pager->view()->layoutIfNeeded();
    scrollTo(300);
    EXPECT_EQ(pager->currentPageIndex(), 0);
    EXPECT_EQ(highlightedKind(*bar), -1);
    scrollTo(310);  // the next one counts again
    EXPECT_EQ(pager->currentPageIndex(), 1);
    EXPECT_EQ(highlightedKind(*bar), 1);
    ui::Application::shared().setStatusBarOrientation(ui::Application::InterfaceOrientation::Portrait);
}

TEST_F(PagerTest, OnePageDoesNotPage) {
    test::UiDriver d;
    build(d, 1);
    EXPECT_EQ(pager->controllerScrollView()->contentSize().width, 300);
    d.swipe(*pager->controllerScrollView(), ui::SwipeLeft);
    d.advance(1);
    EXPECT_EQ(pager->controllerScrollView()->contentOffset().x, 0);
    EXPECT_EQ(pager->currentPageIndex(), 0);
}

}  // namespace
