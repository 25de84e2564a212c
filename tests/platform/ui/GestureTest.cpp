#include <gtest/gtest.h>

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

// Records the raw touch calls it receives.
struct TouchLog : View {
    using View::View;
    std::vector<std::string> calls;
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override { calls.push_back("began"); }
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override { calls.push_back("moved"); }
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { calls.push_back("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { calls.push_back("cancelled"); }
};

struct Screen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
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
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST_F(Screen, TapAndLongPressOnOneViewGiveExactlyOneAction) {
    std::vector<std::string> actions;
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
    advance(0.2);
    window->touchEnded({150, 150});
    advance(1.0);
    EXPECT_EQ(actions, (std::vector<std::string>{"tap"}));

    // A held press: the press acts once at 0.8 s; lifting adds nothing and the view sees a cancel.
    actions.clear();
    target->calls.clear();
    window->touchBegan({150, 150});
    advance(0.79);
    EXPECT_TRUE(actions.empty());
    advance(0.02);
    EXPECT_EQ(actions, (std::vector<std::string>{"press"}));
    advance(1.0);
    window->touchEnded({150, 150});
    advance(1.0);
    EXPECT_EQ(actions, (std::vector<std::string>{"press"}));
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began", "cancelled"}));
}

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
    tap({152, 150});
    advance(1.0);
    EXPECT_EQ(actions, (std::vector<std::string>{"double"}));
}

TEST_F(Screen, TouchEndsAreHeldWhileADelayingRecognizerIsUndecided) {
    auto twice = std::make_shared<ui::TapGestureRecognizer>();
    twice->numberOfTapsRequired = 2;
    window->addGestureRecognizer(twice);
    tap({150, 150});
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began"}));
    advance(0.5);  // the double tap fails: the end goes out
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began", "ended"}));

    target->calls.clear();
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
    window->touchMoved({130, 110});
    advance(0.1);
    window->touchMoved({150, 120});
    window->touchEnded({150, 120});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
    EXPECT_EQ(lastTranslation, (Point{40, 10}));
    EXPECT_NEAR(lastVelocity.x, 200, 1e-6);
    EXPECT_NEAR(lastVelocity.y, 100, 1e-6);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"began", "moved", "cancelled"}));
}

TEST_F(Screen, AViewCanRefuseItsAncestorsSingleTaps) {
    struct Button : TouchLog {
        using TouchLog::TouchLog;
        bool gestureRecognizerShouldBegin(GestureRecognizer& r) override { return r.view() == this; }
    };
    auto button = std::make_shared<Button>(Rect(10, 10, 40, 40));
    target->addSubview(button);
    int parentTaps = 0;
    target->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](GestureRecognizer&) { ++parentTaps; }));
    tap({120, 120});
    EXPECT_EQ(parentTaps, 0);
    EXPECT_EQ(button->calls, (std::vector<std::string>{"began", "ended"}));
    tap({180, 180});
    EXPECT_EQ(parentTaps, 1);
}

TEST_F(Screen, DelegateFiltersTouchesBeforeTheRecognizerSeesThem) {
    struct OnlyOutsideTag100 : ui::GestureRecognizerDelegate {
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
    window->touchBegan({190, 150});
    advance(0.05);
    window->touchMoved({160, 152});
    window->touchMoved({130, 153});
    window->touchEnded({130, 153});
    EXPECT_EQ(swipes, 1);
    window->touchBegan({110, 150});
    window->touchMoved({190, 150});  // the other way
    window->touchEnded({190, 150});
    EXPECT_EQ(swipes, 1);
}

}  // namespace
