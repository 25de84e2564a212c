/*
 * Checks the order in which view-controller appearance callbacks, navigation delegate calls and
 * completions run during the platform's transitions. The screens come from ScreenTestSupport and
 * write each callback into a shared ScreenLog as "<title>.<event>". Each test builds screens
 * through the fixture, shows them in its window, runs a transition, and compares the lines from
 * log->take() with an expected list; take() is also called alone to drop setup lines. Animated
 * transitions end only when advance moves the clock by their duration, and non-animated ones end
 * in a later run-loop turn, which settle runs.
 */
#include <gtest/gtest.h>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "ScreenTestSupport.h"

namespace lifecycle_test {

using screen_test::LogScreen;
using screen_test::ScreenLog;
using Lines = std::vector<std::string>;

// Logs will-show and did-show with the shown screen's title into the same log as the screens, so
// its calls interleave with theirs.
class LogNavDelegate : public ui::NavigationControllerDelegate {
public:
    explicit LogNavDelegate(std::shared_ptr<ScreenLog> log) : log_(std::move(log)) {}
    void willShowViewController(ui::NavigationController&, ui::ViewController& c, bool) override {
        log_->add("nav.willShow " + c.title());
    }
    void didShowViewController(ui::NavigationController&, ui::ViewController& c, bool) override {
        log_->add("nav.didShow " + c.title());
    }

private:
    std::shared_ptr<ScreenLog> log_;
};

struct Lifecycle : screen_test::ScreenFixture {
    // Built from the base fixture's log, which exists first because base members are initialized
    // before this one.
    std::shared_ptr<LogNavDelegate> navDelegate = std::make_shared<LogNavDelegate>(log);
};

TEST_F(Lifecycle, ViewLoadsLazilyOnceAndLeadsTouchesToItsScreen) {
    auto a = screen("A");
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_TRUE(log->take().empty());
    // The first view() call loads the view; the second returns the same view and adds no second
    // "A.load".
    auto v = a->view();
    EXPECT_EQ(a->view(), v);
    EXPECT_EQ(log->take(), Lines{"A.load"});
    EXPECT_EQ(v->frame(), gfx::Rect(0, 0, 375, 667));  // the screen's size
    // The view's delegate and next responder are its controller. Once the view is in the window,
    // the controller passes on to the window.
    EXPECT_EQ(v->viewDelegate(), a.get());
    EXPECT_EQ(v->nextResponder(), a.get());
    // The controller passes along to the superview of its view.
    window->addSubview(v);
    EXPECT_EQ(a->nextResponder(), window.get());
}

// The platform's orders, one row per transition: what runs at its start, and what runs when
// it ends (after `seconds` on the clock; 0 = the next turn of the run loop).
TEST_F(Lifecycle, TransitionOrders) {
    // setUp builds and shows the screens, clears its own log noise and returns the transition to
    // run; seconds is the animation length checked below.
    struct Row {
        const char* name;
        std::function<std::function<void()>(Lifecycle&)> setUp;  // returns the action
        double seconds;
        Lines atStart;
        Lines atEnd;
    };
    // Each call makes a new closure holding its own copy of the log pointer, so the completion
    // still works after setUp returns.
    auto completion = [this] { return [log = log] { log->add("completion"); }; };
    const Row rows[] = {
        {"push, animated",
         [&](Lifecycle& t) {
             auto nav = std::make_shared<ui::NavigationController>(t.screen("A"));
             nav->setDelegate(t.navDelegate);
             t.show(nav);
             // B is made during setUp, but its view loads only when pushed, as "B.load" at the
             // start shows.
             return std::function<void()>([nav, b = t.screen("B")] { nav->pushViewController(b, true); });
         },
         0.35,
         {"B.load", "nav.willShow B", "A.willDisappear", "B.willAppear"},
         {"A.didDisappear", "B.didAppear", "nav.didShow B"}},
        {"pop, animated",
         [](Lifecycle& t) {
             auto nav = std::make_shared<ui::NavigationController>(t.screen("A"));
             t.show(nav);
             nav->pushViewController(t.screen("B"), false);
             t.settle();
             t.log->take();
             return std::function<void()>([nav] { nav->popViewControllerAnimated(true); });
         },
         0.35,
         {"B.willDisappear", "A.willAppear"},
         {"B.didDisappear", "A.didAppear"}},
        {"pop to root over three (the middle one hears nothing)",
         [](Lifecycle& t) {
             auto nav = std::make_shared<ui::NavigationController>(t.screen("A"));
             t.show(nav);
             // Setting three screens loads only the top one. During the pop to root B never
             // appeared, so only C and A are logged.
             nav->setViewControllers({nav->topViewController(), t.screen("B"), t.screen("C")}, false);
             t.settle();
             t.log->take();
             return std::function<void()>([nav] { nav->popToRootViewControllerAnimated(false); });
         },
         0,
         {"C.willDisappear", "A.willAppear"},
         {"C.didDisappear", "A.didAppear"}},
        {"set the whole stack",
         [](Lifecycle& t) {
             auto nav = std::make_shared<ui::NavigationController>(t.screen("A"));
             t.show(nav);
             // Replacing A with B and C loads only C, the new top; B is never loaded.
             return std::function<void()>([nav, b = t.screen("B"), c = t.screen("C")] {
                 nav->setViewControllers({b, c}, false);
             });
         },
         0,
         {"C.load", "A.willDisappear", "C.willAppear"},
         {"A.didDisappear", "C.didAppear"}},
        {"present, animated, with completion",
         [&](Lifecycle& t) {
             auto a = t.screen("A");
             t.show(a);
             return std::function<void()>([a, b = t.screen("B"), done = completion()] {
                 a->presentViewController(b, true, done);
             });
         },
         0.4,
         {"B.load", "A.willDisappear", "B.willAppear"},
         {"B.didAppear", "A.didDisappear", "completion"}},
        {"dismiss, animated, with completion",
         [&](Lifecycle& t) {
             auto a = t.screen("A");
             t.show(a);
             auto b = t.screen("B");
             a->presentViewController(b, false);
             t.settle();
             t.log->take();
             return std::function<void()>([b, done = completion()] { b->dismissViewControllerAnimated(true, done); });
         },
         0.4,
         {"B.willDisappear", "A.willAppear"},
         {"A.didAppear", "B.didDisappear", "completion"}},
        {"present a navigation controller with a root",
         [&](Lifecycle& t) {
             auto a = t.screen("A");
             t.show(a);
             return std::function<void()>([a, c = t.screen("C"), done = completion()] {
                 a->presentViewController(std::make_shared<ui::NavigationController>(c), false, done);
             });
         },
         0,
         {"C.load", "A.willDisappear", "C.willAppear"},
         {"C.didAppear", "A.didDisappear", "completion"}},
        {"a kept screen presented again (no second load)",
         [&](Lifecycle& t) {
             auto a = t.screen("A");
             t.show(a);
             auto b = t.screen("B");
             a->presentViewController(b, false);
             t.settle();
             a->dismissViewControllerAnimated(false);
             t.settle();
             t.log->take();
             // B kept its loaded view after being dismissed, so presenting it again logs no
             // B.load.
             return std::function<void()>([a, b, done = completion()] { a->presentViewController(b, true, done); });
         },
         0.4,
         {"A.willDisappear", "B.willAppear"},
         {"B.didAppear", "A.didDisappear", "completion"}},
        {"tab switch from code",
         [](Lifecycle& t) {
             auto tab = std::make_shared<ui::TabBarController>();
             tab->setViewControllers({t.screen("A"), t.screen("B")});
             t.show(tab);
             return std::function<void()>([tab] { tab->setSelectedIndex(1); });
         },
         0,
         {"B.load", "A.willDisappear", "B.willAppear"},
         {"A.didDisappear", "B.didAppear"}},
        {"a child follows its parent off screen",
         [](Lifecycle& t) {
             auto p = t.screen("P");
             auto c = t.screen("C");
             // onLoad runs when P's view loads and makes C a child, so C's appearance calls follow
             // P's during the push.
             p->onLoad = [c](LogScreen& self) {
                 self.addChildViewController(c);
                 self.view()->addSubview(c->view());
                 c->didMoveToParentViewController(&self);
             };
             auto nav = std::make_shared<ui::NavigationController>(p);
             t.show(nav);
             return std::function<void()>([nav, x = t.screen("X")] { nav->pushViewController(x, false); });
         },
         0,
         {"X.load", "P.willDisappear", "C.willDisappear", "X.willAppear"},
         {"P.didDisappear", "C.didDisappear", "X.didAppear"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The action is built first and the log cleared after it, so lines from setUp never count
        // as the transition's start.
        auto action = row.setUp(*this);
        log->take();
        action();
        EXPECT_EQ(log->take(), row.atStart);
        if (row.seconds > 0) {
            // Advancing 0.01 s short of the duration must log nothing; the last 0.01 s ends the
            // transition.
            advance(row.seconds - 0.01);
            EXPECT_EQ(log->take(), Lines{}) << "ended early";
            advance(0.01);
        } else {
            EXPECT_EQ(log->take(), Lines{}) << "a non-animated transition ends in a later turn";
            settle();
        }
        EXPECT_EQ(log->take(), row.atEnd);
        // Clearing the root and settling sends the row's screens away, so the next row starts with
        // an empty window and a clean log.
        window->setRootViewController(nullptr);
        settle();
        log->take();
    }
}

TEST_F(Lifecycle, ChildScreensAppearWithTheirViewsUnderAShownParent) {
    auto parent = screen("P");
    show(parent);
    auto child = screen("C");
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    // A child added under a parent already on screen loads and appears at once, with no
    // transition.
    EXPECT_EQ(log->take(), (Lines{"C.load", "C.willAppear", "C.didAppear"}));
    // Stacked children switched by hiding are not transitions; taking the view out is.
    child->view()->setHidden(true);
    EXPECT_TRUE(log->take().empty());
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(log->take(), (Lines{"C.willDisappear", "C.didDisappear"}));
    // A screen's view put in without making it a child is not driven.
    auto loose = screen("L");
    parent->view()->addSubview(loose->view());
    EXPECT_EQ(log->take(), Lines{"L.load"});
}

TEST_F(Lifecycle, ATransitionStartedBeforeTheLastEndedFinishesItFirst) {
    auto nav = std::make_shared<ui::NavigationController>(screen("A"));
    show(nav);
    // The second push starts while the first is still animating.
    nav->pushViewController(screen("B"), true);
    nav->pushViewController(screen("C"), true);
    // The first push's end lines come before C.load: it is finished at the start of the second
    // push, not cancelled.
    EXPECT_EQ(log->take(), (Lines{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear",
                                  "C.load", "B.willDisappear", "C.willAppear"}));
    advance(0.35);
    EXPECT_EQ(log->take(), (Lines{"B.didDisappear", "C.didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    // Only the top screen's view stays in the stack's view.
    size_t screenViews = 0;
    // Counts screens whose view is a direct subview of the navigation controller's view.
    for (const auto& c : nav->viewControllers()) screenViews += c->view()->superview() == nav->view();
    EXPECT_EQ(screenViews, 1u);
}

TEST_F(Lifecycle, DismissingFromDeepInsideAPresentedStackClosesIt) {
    auto a = screen("A");
    show(a);
    auto nav = std::make_shared<ui::NavigationController>(screen("B"));
    a->presentViewController(nav, false);
    settle();
    auto c = screen("C");
    nav->pushViewController(c, false);
    settle();
    // C's presenting screen is A, the one that presented C's stack, not B or the stack itself.
    EXPECT_EQ(c->presentingViewController(), a);
    EXPECT_EQ(a->presentedViewController(), nav);
    EXPECT_EQ(a->view()->window(), nullptr);  // covered screens leave the window
    log->take();
    bool done = false;
    // Dismissing from C closes the whole presented stack. Only C, the visible top, and A, which is
    // uncovered, are logged.
    c->dismissViewControllerAnimated(true, [&] { done = true; });
    advance(0.4);
    EXPECT_TRUE(done);
    EXPECT_EQ(log->take(), (Lines{"C.willDisappear", "A.willAppear", "A.didAppear", "C.didDisappear"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(a->view()->window(), window.get());
    EXPECT_EQ(nav->view()->window(), nullptr);

    // Closing when nothing is presented does nothing (and runs no completion).
    done = false;
    // A has nothing presented, so this call neither logs nor runs its completion.
    a->dismissViewControllerAnimated(false, [&] { done = true; });
    settle();
    EXPECT_FALSE(done);
    EXPECT_TRUE(log->take().empty());
}

TEST_F(Lifecycle, DismissingAPresenterClosesEverythingAboveIt) {
    auto a = screen("A");
    show(a);
    auto b = screen("B");
    auto c = screen("C");
    a->presentViewController(b, false);
    settle();
    b->presentViewController(c, false);
    settle();
    EXPECT_EQ(c->presentingViewController(), b);
    log->take();
    a->dismissViewControllerAnimated(false);
    settle();
    // B was covered already: only the top and the uncovered screen hear of it.
    EXPECT_EQ(log->take(), (Lines{"C.willDisappear", "A.willAppear", "A.didAppear", "C.didDisappear"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentedViewController(), nullptr);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    // Only A's view remains in the window.
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews()[0], a->view());
}

TEST_F(Lifecycle, LayoutPassesOfTheRootViewAreAnnounced) {
    // Laid logs its layout hooks, and its loadView installs a root view whose layoutSubviews logs
    // too.
    struct Laid : LogScreen {
        using LogScreen::LogScreen;
        std::shared_ptr<ScreenLog> out;
        void viewWillLayoutSubviews() override { out->add("willLayout"); }
        void viewDidLayoutSubviews() override { out->add("didLayout"); }
        void loadView() override {
            struct Root : ui::View {
                std::shared_ptr<ScreenLog> out;
                void layoutSubviews() override { out->add("layoutSubviews"); }
            };
            auto root = std::make_shared<Root>();
            root->out = out;
            root->setFrame(gfx::Rect(0, 0, 375, 667));
            setView(root);
        }
    };
    auto screen = std::make_shared<Laid>("L", log);
    // out must be set before show, because loadView copies it into the root view while the screen
    // is shown.
    screen->out = log;
    show(screen);
    screen->view()->setNeedsLayout();
    // layoutAll runs the pending layout; the controller's will and did hooks wrap the root's own
    // layoutSubviews.
    ui::Window::layoutAll();
    EXPECT_EQ(log->take(), (Lines{"willLayout", "layoutSubviews", "didLayout"}));
}

TEST_F(Lifecycle, PresentingFromAnyScreenInTheWindowUsesTheTopOfItsFamily) {
    auto tab = std::make_shared<ui::TabBarController>();
    auto nav = std::make_shared<ui::NavigationController>(screen("A"));
    tab->setViewControllers({nav});
    show(tab);
    // A screen whose view was put into A's view without being its child presents too.
    auto loose = screen("L");
    nav->topViewController()->view()->addSubview(loose->view());
    auto b = screen("B");
    loose->presentViewController(b, false);
    settle();
    // The presentation goes to the tab bar controller, the top of the loose screen's family, while
    // A, the visible screen, reports B as presented.
    EXPECT_EQ(b->presentingViewController(), tab);
    EXPECT_EQ(nav->topViewController()->presentedViewController(), b);
    // A second presentation over the same family is refused.
    auto c = screen("C");
    // A second presentation in the same family is refused: C gets no presenter and its view never
    // loads.
    nav->topViewController()->presentViewController(c, false);
    settle();
    EXPECT_EQ(c->presentingViewController(), nullptr);
    EXPECT_FALSE(c->isViewLoaded());
}

}  // namespace lifecycle_test
