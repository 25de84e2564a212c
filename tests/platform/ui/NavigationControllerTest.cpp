/*
 * Exercises the navigation controller through a screen fixture that shows controllers in a test
 * window, drives its clock and touches, and records appearance callbacks as strings. Each test
 * builds a stack, acts on it (pushes, pops, taps, edge pans, bar settings) and then checks the
 * bar's contents and frames, the stack, the view geometry and the order of logged callbacks.
 * Animated work only finishes after the clock is advanced, so tests call settle or advance before
 * reading results, and they drain the log before the step they check.
 */
#include <gtest/gtest.h>

#include "platform/base/Weak.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "ScreenTestSupport.h"

namespace navigation_test {

using gfx::Point;
using gfx::Rect;
using screen_test::LogScreen;

// Keeps the controller under test in a field, so bar() and every test reach the same stack.
struct Navigation : screen_test::ScreenFixture {
    std::shared_ptr<ui::NavigationController> nav;

    // The first name becomes the root and the rest are pushed without animation. The log is
    // emptied after settling, so a test's expectations see only the callbacks caused by its own
    // actions.
    std::shared_ptr<ui::NavigationController> showStack(std::vector<std::string> names) {
        nav = std::make_shared<ui::NavigationController>(screen(names.front()));
        show(nav);
        for (size_t i = 1; i < names.size(); ++i) nav->pushViewController(screen(names[i]), false);
        settle();
        log->take();
        return nav;
    }
    std::shared_ptr<ui::NavigationBar> bar() { return nav->navigationBar(); }
    // Moves in equal steps 0.02 s apart; for example, (5,300) to (250,300) in 5 steps passes x =
    // 54, 103, 152, 201 and 250.
    void pan(Point from, Point to, int steps = 5) {
        window->touchBegan(from);
        for (int i = 1; i <= steps; ++i) {
            advance(0.02);
            window->touchMoved({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        }
        advance(0.3);  // a slow release: the finger rests, then lifts without a throw
        // A move to the same point after the rest leaves no motion just before the lift, so only
        // the distance covered decides the outcome.
        window->touchMoved(to);
        window->touchEnded(to);
    }
};

TEST_F(Navigation, BarShowsTitleBackButtonAndItemsThatTakeTaps) {
    showStack({"首页", "详情"});
    EXPECT_EQ(bar()->titleLabel()->text(), "详情");
    ASSERT_TRUE(bar()->backButton());
    EXPECT_EQ(bar()->backButton()->currentTitle(), "首页");
    // The bar starts at y 20, runs the full 375-point width and is 44 tall.
    EXPECT_EQ(bar()->frame(), Rect(0, 20, 375, 44));

    // Left items replace the back button: a fixed space of −10 pulls the button 10 points
    // past the 16-point margin; the right Done item runs its action when tapped.
    auto top = nav->topViewController();
    auto backView = std::make_shared<ui::Button>(Rect(0, 0, 40, 40));
    int backTaps = 0, doneTaps = 0;
    backView->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++backTaps; });
    top->navigationItem().setLeftBarButtonItems(
        {ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(backView)});
    top->navigationItem().setRightBarButtonItem(
        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::Done, [&](ui::BarButtonItem&) { ++doneTaps; }));
    EXPECT_FALSE(bar()->backButton());
    // x is 16 − 10 = 6, and y is (44 − 40) / 2 = 2, which centres the 40-point view in the bar.
    EXPECT_EQ(backView->frame(), Rect(6, 2, 40, 40));
    ASSERT_EQ(bar()->rightViews().size(), 1u);
    auto done = std::dynamic_pointer_cast<ui::Button>(bar()->rightViews()[0]);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->currentTitle(), "完成");
    // The Done button ends 16 points short of the right edge, the same margin as on the left.
    EXPECT_DOUBLE_EQ(done->frame().maxX(), 375 - 16);
    tapView(*backView);
    tapView(*done);
    EXPECT_EQ(backTaps, 1);
    EXPECT_EQ(doneTaps, 1);
    // Removing the right item empties that side.
    top->navigationItem().setRightBarButtonItem(nullptr);
    EXPECT_TRUE(bar()->rightViews().empty());

    // A title view of 150 × 44 sits in the middle of the bar.
    auto titleView = std::make_shared<ui::Label>(Rect(0, 0, 150, 44));
    top->navigationItem().setTitleView(titleView);
    EXPECT_EQ(bar()->titleView(), titleView);
    // x is (375 − 150) / 2 = 112.5.
    EXPECT_EQ(titleView->frame(), Rect(112.5, 0, 150, 44));
}

TEST_F(Navigation, BackButtonTitlesAndTheTapThatPops) {
    struct Row {
        const char* name;
        const char* backItemTitle;  // the screen below's backBarButtonItem, or none
        const char* belowTitle;
        bool arrowOnly;
        std::optional<std::string> expected;
    };
    // A back item's title wins even when it is a single space. An empty title below falls back to
    // "返回". Arrow-only mode drops the title entirely, even when a back item supplies one.
    const Row rows[] = {
        {"the title of the screen below", nullptr, "话题", false, "话题"},
        {"its back item's title wins", " ", "话题", false, " "},
        {"\"返回\" when the screen below has no title", nullptr, "", false, "返回"},
        {"the app-wide arrow-only look", "返回", "话题", true, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        showStack({"A", "B"});
        auto below = nav->viewControllers()[0];
        below->setTitle(row.belowTitle);
        if (row.backItemTitle) {
            below->navigationItem().setBackBarButtonItem(
                std::make_shared<ui::BarButtonItem>(row.backItemTitle, ui::BarButtonItemStyle::Plain, nullptr));
        }
        // This is a static, bar-wide setting, so it is reset at the end of each row to keep it
        // from leaking into later rows or tests.
        ui::NavigationBar::setBackButtonsShowOnlyArrow(row.arrowOnly);
        // The bar is reloaded explicitly so it picks up the title and back-item changes made on
        // the screen below.
        bar()->reloadItems();
        ASSERT_TRUE(bar()->backButton());
        EXPECT_EQ(bar()->backButton()->currentTitle(), row.expected);
        ui::NavigationBar::setBackButtonsShowOnlyArrow(false);
    }
    // Uses the stack from the last row of the loop.
    tapView(*bar()->backButton());
    EXPECT_EQ(nav->viewControllers().size(), 1u);  // the stack changes at once
    EXPECT_EQ(log->take(), (std::vector<std::string>{"B.willDisappear", "A.willAppear"}));
    // Waiting out the pop animation delivers the did-callbacks, which arrive in the same B-then-A
    // order.
    advance(0.35);
    EXPECT_EQ(log->take(), (std::vector<std::string>{"B.didDisappear", "A.didAppear"}));
    EXPECT_FALSE(bar()->backButton());
}

TEST_F(Navigation, TheTopScreenSitsBelowOrUnderTheBar) {
    struct Row {
        const char* name;
        bool translucent;
        bool hidden;
        unsigned edges;
        Rect frame;
        double scrollInsetTop;
    };
    // 64 is the bar's bottom edge (20 + 44), and 603 is 667 − 64. The view extends under the bar
    // only when the bar is translucent, the top edge is extended and the bar is visible. Only in
    // that case does the scroll view get an inset.
    const Row rows[] = {
        {"translucent: under the bar, insets take its height", true, false, ui::RectEdgeAll, Rect(0, 0, 375, 667), 64},
        {"opaque: below the bar", false, false, ui::RectEdgeAll, Rect(0, 64, 375, 603), 0},
        {"translucent, no extended top edge", true, false, ui::RectEdgeNone, Rect(0, 64, 375, 603), 0},
        {"hidden bar", false, true, ui::RectEdgeAll, Rect(0, 0, 375, 667), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto root = std::make_shared<ui::ViewController>();
        auto scroll = std::make_shared<ui::ScrollView>();
        scroll->setContentSize({375, 2000});
        root->setView(scroll);
        root->setEdgesForExtendedLayout(row.edges);
        nav = std::make_shared<ui::NavigationController>(root);
        show(nav);
        bar()->setTranslucent(row.translucent);
        nav->setNavigationBarHidden(row.hidden);
        EXPECT_EQ(scroll->frame(), row.frame);
        EXPECT_EQ(scroll->contentInset().top, row.scrollInsetTop);
        // An offset equal to minus the inset places the start of the content just below the bar.
        EXPECT_EQ(scroll->contentOffset().y, -row.scrollInsetTop);  // resting at the top
    }
    // The insets follow the bar: showing it again over a translucent stack gives them back.
    bar()->setTranslucent(true);
    nav->setNavigationBarHidden(false);
    auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(nav->topViewController()->view());
    EXPECT_EQ(scroll->contentInset().top, 64);
    nav->setNavigationBarHidden(true);
    EXPECT_EQ(scroll->contentInset().top, 0);
}

TEST_F(Navigation, ScreensThatHideTheBottomBarTakeTheTabBarAwayWhileOnTheStack) {
    auto tab = std::make_shared<ui::TabBarController>();
    nav = std::make_shared<ui::NavigationController>(screen("A"));
    tab->setViewControllers({nav, screen("T2")});
    show(tab);
    // The tab bar is attached to the tab controller's view before anything is pushed.
    EXPECT_EQ(tab->tabBar()->superview(), tab->view());
    auto detail = screen("D");
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(detail, true);
    // The tab bar leaves the view tree as soon as the animated push starts, not when the push
    // finishes.
    EXPECT_EQ(tab->tabBar()->superview(), nullptr);
    EXPECT_FALSE(tab->tabBar()->isHidden());  // the app's own flag is untouched
    nav->pushViewController(screen("E"), false);  // still above the one that hides it
    settle();
    EXPECT_EQ(tab->tabBar()->superview(), nullptr);
    // It comes back only once no screen that hides it remains on the stack.
    nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(tab->tabBar()->superview(), tab->view());
}

TEST_F(Navigation, InteractivePopFollowsTheEdgePanOnlyOverTwoOrMoreScreens) {
    showStack({"A"});
    // With a single screen, an edge pan neither pops anything nor logs any callbacks.
    pan({5, 300}, {300, 300});
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(log->take().empty());

    nav->pushViewController(screen("B"), false);
    settle();
    log->take();
    // Not from the edge: nothing.
    pan({100, 300}, {350, 300});
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    // Past half the width: the pop completes.
    auto b = nav->topViewController();
    // Ending at x 250 is past half of the 375-point width (187.5), so the pop completes.
    pan({5, 300}, {250, 300});
    EXPECT_EQ(log->take(), (std::vector<std::string>{"B.willDisappear", "A.willAppear"}));
    advance(0.35);
    EXPECT_EQ(log->take(), (std::vector<std::string>{"B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The popped screen is detached from the controller.
    EXPECT_EQ(b->parentViewController(), nullptr);

    // Let go early: the stack stays as it was.
    nav->pushViewController(b, false);
    settle();
    log->take();
    // Ending at x 80 falls short of half the width. The transition starts, logging will-callbacks,
    // and is then reversed, so B gets fresh appear callbacks and returns to x 0.
    pan({5, 300}, {80, 300});
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(b->view()->frame().x(), 0);
    EXPECT_EQ(log->take(), (std::vector<std::string>{"B.willDisappear", "A.willAppear", "A.willDisappear",
                                                     "A.didDisappear", "B.willAppear", "B.didAppear"}));
}

TEST_F(Navigation, ADelayedPopOfAScreenNoLongerOnTheStackDoesNothing) {
    showStack({"A", "B"});
    // A screen that pops itself a second after posting: it holds itself weakly.
    auto b = nav->topViewController();
    auto schedulePop = [](const std::shared_ptr<ui::ViewController>& screen) {
        // base::weakly binds the block to the screen without keeping it alive.
        base::RunLoop::main().after(1.0, base::weakly(screen, [](ui::ViewController& self) {
                                        if (auto n = self.navigationController()) {
                                            n->popViewControllerIfOnStack(&self, true);
                                        }
                                    }));
    };
    schedulePop(b);
    nav->popViewControllerAnimated(false);  // the user went back first
    settle();
    // Drops the test's own reference, since the stack already let go of B when it was popped.
    b.reset();  // the screen is gone
    // Runs the clock past the one-second delay so the scheduled block gets its chance to run.
    advance(1.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // Still alive but off the stack (kept by someone): the stack is left alone too.
    nav->pushViewController(screen("C"), false);
    settle();
    auto kept = screen("K");
    // Returns false and leaves the stack as it is for a screen that is not on it.
    EXPECT_FALSE(nav->popViewControllerIfOnStack(kept.get(), true));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // On the stack under another: it goes with what is above it.
    nav->pushViewController(kept, false);
    nav->pushViewController(screen("D"), false);
    settle();
    // Pops the named screen together with every screen above it, leaving A and C.
    EXPECT_TRUE(nav->popViewControllerIfOnStack(kept.get(), false));
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController()->title(), "C");
}

TEST_F(Navigation, StackQueriesAndRefusals) {
    showStack({"A", "B"});
    struct Special : LogScreen {
        using LogScreen::LogScreen;
    };
    auto special = std::make_shared<Special>("S", log);
    nav->pushViewController(special, false);
    settle();
    // The lookup matches by dynamic type, so the subclass is found and a type absent from the
    // stack yields null.
    EXPECT_EQ(nav->firstViewControllerOfType<Special>(), special);
    EXPECT_EQ(nav->firstViewControllerOfType<ui::TabBarController>(), nullptr);
    EXPECT_EQ(special->navigationController(), nav);
    // The same screen twice, or one owned elsewhere, is refused.
    nav->pushViewController(special, false);
    auto other = std::make_shared<ui::NavigationController>(screen("X"));
    nav->pushViewController(other->topViewController(), false);
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    // Popping returns the screen that was removed.
    EXPECT_EQ(nav->popViewControllerAnimated(false), special);
    settle();
    EXPECT_EQ(special->parentViewController(), nullptr);
    // Nor can a screen on a stack, or the root of one window, become another window's root.
    auto second = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    // Both assignments are refused, and the controller stays in the first window.
    second->setRootViewController(nav->topViewController());
    EXPECT_EQ(second->rootViewController(), nullptr);
    second->setRootViewController(nav);
    EXPECT_EQ(second->rootViewController(), nullptr);
    EXPECT_EQ(nav->view()->window(), window.get());
    // Popping the root alone does nothing.
    nav->popToRootViewControllerAnimated(false);
    settle();
    // With only the root left, there is nothing to pop, so the call returns null.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
}

}  // namespace navigation_test
