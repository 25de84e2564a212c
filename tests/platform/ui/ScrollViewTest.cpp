#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace scroll_view_test {

using gfx::Point;
using gfx::Rect;
using ui::ScrollView;

struct Recorder : ui::ScrollViewDelegate {
    std::vector<std::string> calls;
    Point velocity;
    std::optional<Point> overrideTarget;
    std::shared_ptr<ui::View> zoomView;
    std::vector<double> endZoomScales;

    void note(const std::string& call) {
        // Runs of scroll calls count once: how many depends on frame timing.
        if (call == "didScroll" && !calls.empty() && calls.back() == call) return;
        calls.push_back(call);
    }
    void scrollViewDidScroll(ScrollView&) override { note("didScroll"); }
    void scrollViewWillBeginDragging(ScrollView&) override { note("willBeginDragging"); }
    void scrollViewWillEndDragging(ScrollView&, Point v, Point& target) override {
        velocity = v;
        if (overrideTarget) target = *overrideTarget;
        note("willEndDragging");
    }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        note(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { note("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { note("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { note("didEndScrollingAnimation"); }
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
    void scrollViewDidZoom(ScrollView&) override { note("didZoom"); }
    void scrollViewDidEndZooming(ScrollView&, ui::View*, double scale) override {
        endZoomScales.push_back(scale);
        note("didEndZooming");
    }
};

struct ScrollScreen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 0, 375, 667));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(scroll);
        scroll->setContentSize({375, 2000});
        scroll->setDelegate(recorder);
    }
    void advance(double s) { base::RunLoop::main().advance(s); }
    // A finger from `from` through each step (window points), `dt` seconds apart, then lifted.
    void drag(Point from, const std::vector<Point>& steps, double dt, bool lift = true) {
        window->touchBegan(from);
        for (const Point& p : steps) {
            advance(dt);
            window->touchMoved(p);
        }
        if (lift) window->touchEnded(steps.empty() ? from : steps.back());
    }
};

TEST_F(ScrollScreen, DragMovesTheOffsetThenDeceleratesOnTheClock) {
    // 200 pt up at 1000 pt/s: a throw of 1 pt/ms covers 0.998 / 0.002 = 499 pt more.
    drag({187, 500}, {{187, 400}, {187, 300}}, 0.1, false);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 200}));
    window->touchEnded({187, 300});
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_NEAR(recorder->velocity.y, 1.0, 1e-9);
    EXPECT_EQ(recorder->velocity.x, 0);
    advance(0.2);
    EXPECT_GT(scroll->contentOffset().y, 200);
    EXPECT_LT(scroll->contentOffset().y, 699);
    advance(3);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_NEAR(scroll->contentOffset().y, 699, 1e-6);
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"willBeginDragging", "didScroll", "willEndDragging",
                                        "didEndDragging(decelerate)", "willBeginDecelerating", "didScroll",
                                        "didEndDecelerating"}));
}

TEST_F(ScrollScreen, ThrowsStopAtTheEdgesAndDelegatesMayRetarget) {
    // A fast throw stops at the end of the content.
    drag({187, 500}, {{187, 400}, {187, 300}}, 0.01);
    advance(3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 2000 - 667}));

    recorder->overrideTarget = Point{0, 500};
    drag({187, 300}, {{187, 400}, {187, 500}}, 0.01);
    advance(3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 500}));

    // Fast deceleration throws shorter: 1 pt/ms × 0.99 / 0.01 = 99 pt.
    recorder->overrideTarget.reset();
    scroll->setDecelerationRate(ScrollView::DecelerationRateFast);
    drag({187, 500}, {{187, 400}, {187, 300}}, 0.1);
    advance(3);
    EXPECT_NEAR(scroll->contentOffset().y, 500 + 200 + 99, 1e-6);
}

TEST_F(ScrollScreen, PastTheTopItRubberBandsAndSpringsBack) {
    drag({187, 100}, {{187, 200}, {187, 300}}, 0.5, false);  // 200 pt down from the top
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -100}));
    window->touchEnded({187, 300});
    EXPECT_TRUE(scroll->isDecelerating());
    advance(0.31);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");

    scroll->setBounces(false);
    drag({187, 100}, {{187, 200}, {187, 300}}, 0.5, false);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    window->touchEnded({187, 300});

    // Nothing moves with scrolling off; code still can.
    scroll->setScrollEnabled(false);
    drag({187, 500}, {{187, 400}, {187, 300}}, 0.1);
    advance(3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    scroll->setContentOffset({0, 40});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 40}));
}

// A scroll view at rest lies within its content: a release aimed past the end (the list
// grown taller than its short content while the finger pushed it, the delegate holding the
// offset) springs back, and so does a throw whose content shrank under it.
TEST_F(ScrollScreen, AReleaseOrAThrowEndingPastTheContentSpringsBack) {
    scroll->setContentSize({375, 800});
    scroll->setContentOffset({0, 133});  // at its end
    drag({187, 500}, {{187, 400}}, 0.1, false);
    scroll->setFrame(Rect(0, 0, 375, 767));  // grown upwards as a drawer pushed it: the end is now 33
    recorder->overrideTarget = scroll->contentOffset();
    window->touchEnded({187, 400});
    advance(ScrollView::kAnimationDuration + 0.01);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 33}));
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");

    recorder->overrideTarget.reset();
    scroll->setContentSize({375, 3000});
    scroll->setContentOffset({0, 0});
    drag({187, 500}, {{187, 400}, {187, 300}}, 0.01);  // a fast throw towards the end
    ASSERT_TRUE(scroll->isDecelerating());
    scroll->setContentSize({375, 1000});  // fewer rows arrived meanwhile
    advance(3);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 1000 - 767}));
    EXPECT_FALSE(scroll->isDecelerating());
}

// At rest too: content that shrinks under the offset (rows measured shorter than their
// estimate, a list reloaded with fewer rows) takes the offset to its new end; a finger or a
// throw holding the content leaves that to their own spring-back.
TEST_F(ScrollScreen, ContentThatShrinksUnderAnOffsetAtRestTakesItToTheNewEnd) {
    scroll->setContentOffset({0, 1200});
    scroll->setContentSize({375, 1000});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 1000 - 667}));
    EXPECT_EQ(recorder->calls.back(), "didScroll");
    // Growing, or shrinking while the offset stays within, leaves it.
    scroll->setContentSize({375, 3000});
    scroll->setContentSize({375, 1100});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 333}));
    // Sideways the same: a pager whose last page went.
    scroll->setContentSize({375 * 3, 1100});
    scroll->setContentOffset({375 * 2, 333});
    scroll->setContentSize({375 * 2, 1100});
    EXPECT_EQ(scroll->contentOffset(), (Point{375, 333}));
    scroll->setContentSize({375, 1100});
    scroll->setContentOffset({0, 333});

    // Held by a finger it stays under the finger, and springs back once let go.
    drag({187, 500}, {{187, 450}, {187, 400}}, 0.1, false);
    ASSERT_TRUE(scroll->isDragging());
    const Point held = scroll->contentOffset();
    scroll->setContentSize({375, 800});
    EXPECT_EQ(scroll->contentOffset(), held);
    advance(0.2);
    window->touchMoved({187, 400});
    window->touchEnded({187, 400});
    advance(ScrollView::kAnimationDuration + 0.01);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 800 - 667}));
}

TEST_F(ScrollScreen, PagingSnapsToWholePages) {
    scroll->setContentSize({375 * 3, 667});
    scroll->setPagingEnabled(true);
    struct Case {
        const char* name;
        std::vector<Point> steps;  // from x = 300, 0.1 s apart
        double dt;
        double page;
    };
    const Case cases[] = {
        {"short slow drag goes back", {{200, 300}, {150, 300}, {149, 300}}, 0.1, 0},
        {"past half a page stays on the next", {{100, 300}, {80, 300}, {79, 300}}, 0.1, 1},
        {"a quick flick turns the page", {{270, 300}, {240, 300}}, 0.01, 1},
        {"a flick back returns", {{330, 300}, {360, 300}}, 0.01, 0},
    };
    for (const auto& c : cases) {
        recorder->calls.clear();
        std::vector<Point> steps = c.steps;
        drag({300, 300}, steps, c.dt);
        advance(1);
        EXPECT_EQ(scroll->contentOffset().x, c.page * 375) << c.name;
        EXPECT_EQ(recorder->calls.back(), "didEndDecelerating") << c.name;
        if (c.page == 1 && std::string(c.name) != "a quick flick turns the page") {
            // Back to the first page for the next case.
            scroll->setContentOffset({0, 0});
        }
    }
}

// An endless pager re-centres itself from scrollViewDidScroll while the finger is down.
struct Recentring : ui::ScrollViewDelegate {
    int turns = 0;
    void scrollViewDidScroll(ScrollView& s) override {
        if (s.contentOffset().y < 500) return;
        ++turns;
        s.setContentOffset({0, 200}, false);
    }
};

TEST_F(ScrollScreen, ADragGoesOnFromAnOffsetThatCodeSetDuringIt) {
    auto recentring = std::make_shared<Recentring>();
    scroll->setDelegate(recentring);
    scroll->setContentOffset({0, 200});
    // 350 pt up in 50-pt moves: one re-centre at 500, then the finger drags on from 200.
    window->touchBegan({187, 600});
    for (int y = 550; y >= 250; y -= 50) {
        advance(0.1);
        window->touchMoved({187, static_cast<double>(y)});
    }
    EXPECT_EQ(recentring->turns, 1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 250}));
    window->touchEnded({187, 250});
}

TEST_F(ScrollScreen, AnimatedOffsetAppliesAtOnceAndEndsOnTheClock) {
    scroll->setContentOffset({0, 300}, true);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"didScroll"});
    advance(0.29);
    EXPECT_EQ(recorder->calls.size(), 1u);
    advance(0.02);
    EXPECT_EQ(recorder->calls.back(), "didEndScrollingAnimation");
    // No move, no animation.
    scroll->setContentOffset({0, 300}, true);
    advance(1);
    EXPECT_EQ(recorder->calls.size(), 2u);
    // Scrolling a rectangle into view moves the least needed.
    scroll->scrollRectToVisible({0, 1000, 10, 100}, false);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 1100 - 667}));
    scroll->setContentInset({64, 0, 0, 0});
    scroll->scrollRectToVisible({0, -64, 10, 10}, false);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -64}));
}

TEST_F(ScrollScreen, ZoomStaysWithinItsLimitsAndBouncesBackAfterAPinch) {
    auto photo = std::make_shared<ui::View>(Rect(0, 0, 375, 375));
    scroll->addSubview(photo);
    scroll->setContentSize({375, 375});
    recorder->zoomView = photo;
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(1.5);

    scroll->setZoomScale(3);
    EXPECT_EQ(scroll->zoomScale(), 1.5);
    EXPECT_EQ(scroll->contentSize(), (gfx::Size{562.5, 562.5}));
    EXPECT_EQ(photo->frame(), Rect(0, 0, 562.5, 562.5));
    scroll->setZoomScale(0.5, true);
    EXPECT_EQ(scroll->zoomScale(), 1);
    advance(0.31);
    EXPECT_EQ(recorder->endZoomScales, std::vector<double>{1});

    // Two fingers spread to three times their distance: past the limit while pinching...
    window->touchBegan({150, 200}, 1);
    window->touchBegan({225, 200}, 2);
    for (int i = 1; i <= 4; ++i) {
        advance(0.02);
        window->touchMoved({150 - 37.5 * i, 200}, 1);
        window->touchMoved({225 + 37.5 * i, 200}, 2);
    }
    EXPECT_TRUE(scroll->isZooming());
    EXPECT_GT(scroll->zoomScale(), 1.5);
    window->touchEnded({0, 200}, 1);
    window->touchEnded({375, 200}, 2);
    // ...and back to it after letting go.
    EXPECT_EQ(scroll->zoomScale(), 1.5);
    EXPECT_TRUE(scroll->isZoomBouncing());
    advance(0.31);
    EXPECT_FALSE(scroll->isZoomBouncing());
    EXPECT_EQ(recorder->endZoomScales, (std::vector<double>{1, 1.5}));

    // Without a view to zoom a pinch does nothing.
    recorder->zoomView.reset();
    scroll->setZoomScale(1);
    EXPECT_EQ(scroll->zoomScale(), 1);
}

TEST_F(ScrollScreen, AListInsideAPagerLeavesSidewaysDragsToThePager) {
    scroll->setContentSize({375 * 2, 667});
    scroll->setPagingEnabled(true);
    auto list = std::make_shared<ScrollView>(Rect(0, 0, 375, 667));
    list->setContentSize({375, 3000});
    scroll->addSubview(list);

    drag({100, 500}, {{100, 450}, {100, 300}}, 0.5, false);
    EXPECT_EQ(list->contentOffset(), (Point{0, 200}));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    window->touchEnded({100, 300});
    advance(3);

    drag({300, 300}, {{250, 300}, {100, 300}, {60, 300}}, 0.05);
    advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{375, 0}));
    scroll->setContentOffset({0, 0});

    // With the direction lock a diagonal drag keeps to its first axis.
    list->setContentSize({800, 3000});
    list->setContentOffset({0, 0});
    list->setDirectionalLockEnabled(true);
    drag({100, 500}, {{100, 480}, {140, 400}}, 0.5, false);
    EXPECT_EQ(list->contentOffset(), (Point{0, 100}));
    window->touchEnded({140, 400});
}

}  // namespace scroll_view_test
