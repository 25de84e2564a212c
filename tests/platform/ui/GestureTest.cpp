/*
 * Tests raw touch delivery and gesture recognizers on a window whose first subview is a TouchLog
 * covering (100, 100) to (200, 200). Touches are fed through the window's touch methods and time
 * moves only through the main run loop, so timeouts such as the long-press duration or the
 * double-tap wait fire when advance reaches them. TouchLog records which raw calls reach a view,
 * which shows when recognizers hold back or cancel touches, and TapCountLog records each new
 * touch's tap count. The cases cover failure requirements between taps, delayed touch ends, pan
 * numbers, view and delegate vetoes, swipes, tap series, pinch and rotation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "platform/base/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using gfx::Point;
using gfx::Rect;
using ui::GestureRecognizer;
using ui::GestureState;
using ui::View;

namespace {

// Lets every pair of recognizers run together.
struct AllowBoth : ui::GestureRecognizerDelegate {
    // Returning true for every pair lets the rotation and the pinch both follow the same two
    // fingers.
    bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return true; }
};

// Records the raw touch calls it receives.
struct TouchLog : View {
    using View::View;
    // Names of the raw touch calls in arrival order; tests clear it between phases.
    std::vector<std::string> calls;
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override { calls.push_back("began"); }
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override { calls.push_back("moved"); }
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { calls.push_back("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { calls.push_back("cancelled"); }
};

struct Screen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    // Window points from 100 to 200 on both axes hit this view.
    std::shared_ptr<TouchLog> target = std::make_shared<TouchLog>(Rect(100, 100, 100, 100));
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(target);
    }
    void tap(Point p) {
        window->touchBegan(p);
        window->touchEnded(p);
    }
    void advance(double s) { base::RunLoop::main().advance(s); }
};

TEST_F(Screen, RawTouchesReachTheHitViewAndTravelUpTheChain) {
    auto inner = std::make_shared<View>(Rect(10, 10, 20, 20));  // no own handling: passes upward
    target->addSubview(inner);
    window->touchBegan({115, 115});
    window->touchMoved({116, 116});
    window->touchEnded({116, 116});
    // The touch at (115, 115) hits inner, yet every call is recorded on target, its superview.
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST_F(Screen, TapAndLongPressOnOneViewGiveExactlyOneAction) {
    std::vector<std::string> actions;
    // Tap reports on Ended and long press on Began, so each adds at most one action per gesture.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer& g) {
        if (g.state() == GestureState::Ended) actions.push_back("tap");
    });
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([&](GestureRecognizer& g) {
        if (g.state() == GestureState::Began) actions.push_back("press");
    });
    press->minimumPressDuration = 0.8;
    target->addGestureRecognizer(tap);
    target->addGestureRecognizer(press);

    // A quick tap.
    window->touchBegan({150, 150});
    // 0.2 s is under the 0.8 s press duration, so the press fails and only the tap acts.
    advance(0.2);
    window->touchEnded({150, 150});
    advance(1.0);
    EXPECT_EQ(actions, (std::vector<std::string>{"tap"}));

    // A held press: the press acts once at 0.8 s; lifting adds nothing and the view sees a cancel.
    actions.clear();
    target->calls.clear();
    window->touchBegan({150, 150});
    // 0.79 s and then 0.02 s more straddle the 0.8 s threshold.
    advance(0.79);
    EXPECT_TRUE(actions.empty());
    advance(0.02);
    EXPECT_EQ(actions, (std::vector<std::string>{"press"}));
    advance(1.0);
    window->touchEnded({150, 150});
    advance(1.0);
    EXPECT_EQ(actions, (std::vector<std::string>{"press"}));
    // Once the press is recognized the view gets cancelled instead of ended.
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began", "cancelled"}));
}

// single requires twice to fail, so a lone tap is reported only once the double-tap wait lapses,
// between 0.3 and 0.4 s here.
TEST_F(Screen, SingleTapWaitsForTheDoubleTapToFail) {
    std::vector<std::string> actions;
    auto single = std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { actions.push_back("single"); });
    auto twice = std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { actions.push_back("double"); });
    twice->numberOfTapsRequired = 2;
    single->requireGestureRecognizerToFail(twice);
    target->addGestureRecognizer(single);
    target->addGestureRecognizer(twice);

    tap({150, 150});
    advance(0.3);
    EXPECT_TRUE(actions.empty());
    advance(0.1);
    EXPECT_EQ(actions, (std::vector<std::string>{"single"}));

    actions.clear();
    tap({150, 150});
    advance(0.1);
    // The second tap comes 0.1 s later and 2 points away, and still completes the double tap.
    tap({152, 150});
    advance(1.0);
    EXPECT_EQ(actions, (std::vector<std::string>{"double"}));
}

// twice sits on the window, an ancestor of target. By default it holds back touch ends while it
// has not decided.
TEST_F(Screen, TouchEndsAreHeldWhileADelayingRecognizerIsUndecided) {
    auto twice = std::make_shared<ui::TapGestureRecognizer>();
    twice->numberOfTapsRequired = 2;
    window->addGestureRecognizer(twice);
    tap({150, 150});
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began"}));
    advance(0.5);  // the double tap fails: the end goes out
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began", "ended"}));

    target->calls.clear();
    // With the delay off, the end goes out at once even though the double tap is still undecided.
    twice->setDelaysTouchesEnded(false);
    tap({150, 150});
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(Screen, PanReportsTranslationAndVelocityOnTheClock) {
    std::vector<GestureState> states;
    Point lastTranslation, lastVelocity;
    auto pan = std::make_shared<ui::PanGestureRecognizer>([&](GestureRecognizer& g) {
        auto& p = static_cast<ui::PanGestureRecognizer&>(g);
        states.push_back(g.state());
        lastTranslation = p.translationInView(target.get());
        lastVelocity = p.velocityInView(target.get());
    });
    target->addGestureRecognizer(pan);
    window->touchBegan({110, 110});
    advance(0.1);
    window->touchMoved({115, 110});  // inside the hysteresis: nothing yet
    EXPECT_TRUE(states.empty());
    advance(0.1);
    // 20 points from the start is past the hysteresis, so the pan begins here.
    window->touchMoved({130, 110});
    advance(0.1);
    window->touchMoved({150, 120});
    window->touchEnded({150, 120});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
    // Translation runs from the first touch (110, 110) to (150, 120).
    EXPECT_EQ(lastTranslation, (Point{40, 10}));
    // Velocity comes from the last step: x 130 to 150 and y 110 to 120 over 0.1 s give 200 and 100
    // points per second.
    EXPECT_NEAR(lastVelocity.x, 200, 1e-6);
    EXPECT_NEAR(lastVelocity.y, 100, 1e-6);
    // The move inside the hysteresis still reaches the view; once the pan begins, the view gets
    // cancelled.
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began", "moved", "cancelled"}));
}

TEST_F(Screen, AViewCanRefuseItsAncestorsSingleTaps) {
    struct Button : TouchLog {
        using TouchLog::TouchLog;
        // A recognizer may begin only if it is attached to this button, so the parent's tap is
        // refused for touches that start here.
        bool gestureRecognizerShouldBegin(GestureRecognizer& r) override { return r.view() == this; }
    };
    auto button = std::make_shared<Button>(Rect(10, 10, 40, 40));
    target->addSubview(button);
    int parentTaps = 0;
    target->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { ++parentTaps; }));
    // (120, 120) is inside the button at target (10, 10) to (50, 50); (180, 180) is outside it.
    tap({120, 120});
    EXPECT_EQ(parentTaps, 0);
    EXPECT_EQ(button->calls, (std::vector<std::string>{"began", "ended"}));
    tap({180, 180});
    EXPECT_EQ(parentTaps, 1);
}

TEST_F(Screen, DelegateFiltersTouchesBeforeTheRecognizerSeesThem) {
    struct OnlyOutsideTag100 : ui::GestureRecognizerDelegate {
        // Touches whose hit view has tag 100 are withheld from the recognizer; a touch with no
        // live view is let through.
        bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const ui::Touch& t) override {
            auto v = t.view.lock();
            return !v || v->tag() != 100;
        }
    };
    auto delegate = std::make_shared<OnlyOutsideTag100>();
    auto tagged = std::make_shared<View>(Rect(0, 0, 50, 50));
    tagged->setTag(100);
    target->addSubview(tagged);
    int taps = 0;
    auto tapRecognizer = std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
    tapRecognizer->setDelegate(delegate);
    target->addGestureRecognizer(tapRecognizer);
    // (110, 110) lands on tagged, which covers the top-left 50 points of target.
    tap({110, 110});
    EXPECT_EQ(taps, 0);
    tap({180, 180});
    EXPECT_EQ(taps, 1);
}

TEST_F(Screen, SwipeLeftRecognizesAQuickHorizontalMove) {
    int swipes = 0;
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([&](GestureRecognizer&) { ++swipes; });
    swipe->direction = ui::SwipeLeft;
    target->addGestureRecognizer(swipe);
    // 60 points left in 0.05 s with 3 points of vertical drift.
    window->touchBegan({190, 150});
    advance(0.05);
    window->touchMoved({160, 152});
    window->touchMoved({130, 153});
    window->touchEnded({130, 153});
    EXPECT_EQ(swipes, 1);
    window->touchBegan({110, 150});
    // A move to the right never matches SwipeLeft.
    window->touchMoved({190, 150});  // the other way
    window->touchEnded({190, 150});
    EXPECT_EQ(swipes, 1);
}

// Records each touch's tap count as it begins.
struct TapCountLog : View {
    using View::View;
    std::vector<int> counts;
    // Only the first touch of the set is read; every case begins one finger per call.
    void touchesBegan(const ui::TouchSet& t, const ui::Event&) override { counts.push_back(t.front()->tapCount); }
};

TEST_F(Screen, TapsInQuickSuccessionAtOnePlaceCountAsASeries) {
    struct Case {
        const char* name;
        // Runs after the first tap; the second point is then tapped twice, 0.1 s apart.
        std::function<void(Screen&)> between;  // after the first tap
        Point second;
        std::vector<int> counts;
    };
    // "too far" is 45 points off and restarts the count. A drag's own touch still continues the
    // series, but the tap after it restarts. With two fingers down, the second finger counts 1 and
    // the next tap restarts.
    const Case cases[] = {
        {"soon and near", [](Screen& s) { s.advance(0.2); }, {154, 150}, {1, 2, 3}},
        {"too late", [](Screen& s) { s.advance(0.4); }, {150, 150}, {1, 1, 2}},
        {"too far", [](Screen& s) { s.advance(0.1); }, {195, 150}, {1, 1, 2}},
        {"a drag between",
         [](Screen& s) {
             s.window->touchBegan({150, 150});
             s.window->touchMoved({150, 180});
             s.window->touchEnded({150, 180});
         },
         {150, 150}, {1, 2, 1, 2}},
        {"a second finger between",
         [](Screen& s) {
             s.window->touchBegan({150, 150}, 1);
             s.window->touchBegan({160, 150}, 2);
             s.window->touchEnded({160, 150}, 2);
             s.window->touchEnded({150, 150}, 1);
         },
         {150, 150}, {1, 2, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto log = std::make_shared<TapCountLog>(Rect(0, 0, 375, 667));
        window->addSubview(log);
        tap({150, 150});
        c.between(*this);
        tap(c.second);
        advance(0.1);
        tap(c.second);
        EXPECT_EQ(log->counts, c.counts);
        log->removeFromSuperview();
        // One second between cases ends any series before the next log view is added.
        advance(1);
    }
}

TEST_F(Screen, ADoubleTapsTouchesCountOneAndTwoAndTheSingleTapStillFiresAlone) {
    std::vector<std::string> actions;
    auto counts = std::make_shared<TapCountLog>(Rect(0, 0, 100, 100));
    target->addSubview(counts);
    auto single = std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { actions.push_back("single"); });
    auto twice = std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { actions.push_back("double"); });
    twice->numberOfTapsRequired = 2;
    single->requireGestureRecognizerToFail(twice);
    target->addGestureRecognizer(single);
    target->addGestureRecognizer(twice);
    tap({150, 150});
    advance(0.2);
    tap({150, 151});
    advance(1);
    EXPECT_EQ(actions, (std::vector<std::string>{"double"}));
    tap({150, 150});
    advance(1);
    EXPECT_EQ(actions, (std::vector<std::string>{"double", "single"}));
    // The double tap's touches count 1 and 2; the tap a second later counts 1 again.
    EXPECT_EQ(counts->counts, (std::vector<int>{1, 2, 1}));
}

// Two fingers on a horizontal line about `centre`, `spread` apart and turned by `angle`.
void twoFingers(ui::Window& window, Point centre, double spread, double angle, bool begin) {
    // Half the spread along the angle: spread 40 at angle 0 puts the fingers at the centre minus
    // and plus (20, 0).
    const Point v{spread / 2 * std::cos(angle), spread / 2 * std::sin(angle)};
    const ui::Window::FingerLocations fingers{{1, centre - v}, {2, centre + v}};
    if (begin) {
        window.touchBegan(fingers[0].second, 1);
        window.touchBegan(fingers[1].second, 2);
    } else {
        // Both fingers move in one call, so the recognizers see them change together.
        window.touchesMoved(fingers);
    }
}

TEST_F(Screen, PinchScaleCountsFromWhereAnActionSetItBack) {
    // A viewer that applies each change to its transform and sets the scale back to 1.
    double applied = 1;
    std::vector<GestureState> states;
    target->addGestureRecognizer(std::make_shared<ui::PinchGestureRecognizer>([&](GestureRecognizer& g) {
        auto& pinch = static_cast<ui::PinchGestureRecognizer&>(g);
        states.push_back(g.state());
        // Multiplying by the scale since the last reset and then resetting it makes applied the
        // total ratio, 80 / 40 = 2.
        applied *= pinch.scale;
        pinch.scale = 1;
    }));
    twoFingers(*window, {150, 150}, 40, 0, true);
    for (double spread : {41.0, 50.0, 60.0, 80.0}) {
        advance(0.05);
        twoFingers(*window, {150, 150}, spread, 0, false);
    }
    window->touchesEnded({{1, {110, 150}}, {2, {190, 150}}});
    EXPECT_NEAR(applied, 2.0, 1e-9);  // 80 / 40, not the product of the running totals
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Changed,
                                                 GestureState::Ended}));
}

TEST_F(Screen, RotationFollowsTheFingersTheShortWayRoundAndNeedsATurnToBegin) {
    std::vector<GestureState> states;
    double rotation = 0;
    int pinches = 0;
    auto turn = std::make_shared<ui::RotationGestureRecognizer>([&](GestureRecognizer& g) {
        states.push_back(g.state());
        rotation = static_cast<ui::RotationGestureRecognizer&>(g).rotation;
    });
    auto pinch = std::make_shared<ui::PinchGestureRecognizer>([&](GestureRecognizer&) { ++pinches; });
    auto both = std::make_shared<AllowBoth>();
    turn->setDelegate(both);
    pinch->setDelegate(both);
    target->addGestureRecognizer(turn);
    target->addGestureRecognizer(pinch);

    // From pointing left-to-right round past straight down and on across the half turn:
    // clockwise all the way, 200 degrees.
    twoFingers(*window, {150, 150}, 60, 0, true);
    // 0.03 radians is below the turn needed to begin.
    twoFingers(*window, {150, 150}, 60, 0.03, false);
    EXPECT_TRUE(states.empty());  // under the least turn
    // Each step is at most 45 degrees, so the short way is always clockwise. The step from 175 to
    // 200 crosses the half turn, and rotation keeps counting past pi instead of wrapping.
    for (double degrees : {45.0, 90.0, 135.0, 175.0, 200.0}) twoFingers(*window, {150, 150}, 60, degrees * std::numbers::pi / 180, false);
    window->touchesEnded({{1, {120, 150}}, {2, {180, 150}}});
    EXPECT_NEAR(rotation, 200 * std::numbers::pi / 180, 1e-9);
    EXPECT_EQ(states.front(), GestureState::Began);
    EXPECT_EQ(states.back(), GestureState::Ended);
    EXPECT_EQ(pinches, 0);  // the spread never changed

    // Fingers that stay put and lift: no rotation.
    states.clear();
    twoFingers(*window, {150, 150}, 60, 0, true);
    // Lifting without any turn ends nothing that never began.
    window->touchesEnded({{1, {120, 150}}, {2, {180, 150}}});
    EXPECT_TRUE(states.empty());
}

}  // namespace
