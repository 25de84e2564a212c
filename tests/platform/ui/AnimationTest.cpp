/*
 * Checks View's block and begin/commit animations and its layer's keyed animations against a main
 * run loop clock that only moves when advance is called. Property values apply as soon as an
 * animation is set up, while completions fire on later turns, with true if the animation ran to
 * its end and false if it was interrupted or removed. Each test then advances the clock step by
 * step and reads the log of completions.
 */
#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/View.h"

using gfx::Rect;
using ui::View;

namespace {

// Time moves only through this call, so every check is exact and does not depend on wall time.
void advance(double s) { base::RunLoop::main().advance(s); }

TEST(ViewAnimation, EndStateAppliesAtOnceAndCompletionsFollowTheClock) {
    auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
    std::vector<std::string> log;
    View::animate(0.3, 0.1, ui::AnimationOptionNone, [&] { v->setAlpha(0); },
                  [&](bool finished) { log.push_back(finished ? "fade done" : "fade cut"); });
    View::animate(0.2, [&] { v->setCenter({50, 50}); }, [&](bool finished) { log.push_back(finished ? "move done" : "move cut"); });
    EXPECT_EQ(v->alpha(), 0);
    EXPECT_EQ(v->center(), (gfx::Point{50, 50}));
    // The move ends at 0.2 s: nothing has finished at 0.19, and the move alone finishes at 0.20.
    // The fade follows when the clock reaches 0.40.
    advance(0.19);
    EXPECT_TRUE(log.empty());
    advance(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"move done"}));
    advance(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"move done", "fade done"}));
}

TEST(ViewAnimation, ALaterAnimationOfTheSamePropertyInterruptsAndStopsAChain) {
    auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
    std::vector<std::string> log;
    // A pulse in two steps; the second step runs only when the first finished.
    View::animate(0.15, [&] { v->setTransform(gfx::AffineTransform::makeScale(1.2, 1.2)); }, [&](bool finished) {
        log.push_back(finished ? "step1 done" : "step1 cut");
        // Only a finished first step starts the second, so an interruption ends the whole chain.
        if (!finished) return;
        View::animate(0.15, [&] { v->setTransform({}); }, [&](bool f) { log.push_back(f ? "step2 done" : "step2 cut"); });
    });
    advance(0.05);
    // At 0.05 s, a new transform animation cuts step1 short; step2 never starts and the shrink
    // runs to its end.
    View::animate(0.2, [&] { v->setTransform(gfx::AffineTransform::makeScale(0.01, 0.01)); },
                  [&](bool finished) { log.push_back(finished ? "shrink done" : "shrink cut"); });
    advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"step1 cut", "shrink done"}));
}

TEST(ViewAnimation, RemovingAnimationsAndEmptyBlocks) {
    auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
    std::vector<std::string> log;
    View::animate(1.0, [&] { v->setAlpha(0.5); }, [&](bool f) { log.push_back(f ? "done" : "cut"); });
    v->layer()->removeAllAnimations();
    // Even a removal is reported on a later turn, with finished false.
    advance(0);
    EXPECT_EQ(log, (std::vector<std::string>{"cut"}));
    // Nothing animatable changed: the completion still comes, finished, in a later turn.
    View::animate(1.0, [] {}, [&](bool f) { log.push_back(f ? "empty done" : "empty cut"); });
    // The completion of an empty block is not called synchronously.
    EXPECT_EQ(log.size(), 1u);
    advance(0);
    EXPECT_EQ(log.back(), "empty done");
}

TEST(ViewAnimation, BeginCommitStyleAnimatesTogether) {
    auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
    bool stopped = false;
    View::beginAnimations("ViewFrameChange");
    View::setAnimationDuration(0.3);
    View::setAnimationDidStop([&](bool) { stopped = true; });
    v->setFrame(Rect(0, 100, 10, 10));
    View::commitAnimations();
    // The frame takes its end value at commit, before any time passes.
    EXPECT_EQ(v->frame(), Rect(0, 100, 10, 10));
    advance(0.29);
    EXPECT_FALSE(stopped);
    // didStop fires exactly at the 0.3 s duration.
    advance(0.01);
    EXPECT_TRUE(stopped);
}

TEST(LayerAnimation, KeyedAnimationsReportTheirEndOrRemoval) {
    auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
    std::vector<std::string> log;
    auto bounce = std::make_shared<ui::LayerAnimation>();
    bounce->keyPath = "transform.scale";
    bounce->fromValue = 1.5;
    bounce->toValue = 1.0;
    bounce->duration = 0.2;
    bounce->didStop = [&](bool f) { log.push_back(f ? "bounce done" : "bounce cut"); };
    v->layer()->addAnimation(bounce, "bounceAnimation");
    auto shake = std::make_shared<ui::LayerAnimation>();
    shake->kind = ui::LayerAnimation::Kind::Keyframe;
    shake->duration = 0.15;
    // 1e9 repeats of 0.15 s keep the shake running for as long as the test lasts.
    shake->repeatCount = 1e9;
    shake->didStop = [&](bool f) { log.push_back(f ? "shake done" : "shake cut"); };
    v->layer()->addAnimation(shake, "shake");
    advance(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"bounce done"}));
    // A finished keyed animation is removed from the layer's keys.
    EXPECT_EQ(v->layer()->animationKeys(), (std::vector<std::string>{"shake"}));
    advance(100);
    v->layer()->removeAllAnimations();
    advance(0);
    // The shake is still running after 100 s, and only removeAllAnimations ends it, reported as
    // cut.
    EXPECT_EQ(log, (std::vector<std::string>{"bounce done", "shake cut"}));
}

}  // namespace
