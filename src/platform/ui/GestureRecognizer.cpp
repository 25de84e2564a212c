/*
 * Implements the shared recognizer plumbing (targets, enabling, the centroid of the touches, a
 * one-shot timer) and six concrete recognizers, each turning touchesBegan, touchesMoved and
 * touchesEnded calls into state changes. Every state change goes through setState to
 * GestureDispatcher::changeState, so subclasses only read trackedTouches() and their own fields,
 * and the dispatcher decides what a new state leads to. Timer callbacks hold only a weak pointer
 * and check the state again before moving it, so a late timer on a finished or destroyed
 * recognizer does nothing. Each subclass reset() puts its per-gesture fields back to their start
 * values for the next gesture.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/GestureDispatcher.h"
#include "platform/ui/View.h"

namespace ui {
namespace {
// Straight-line distance in window points, used for every movement threshold below.
double gestureDistance(gfx::Point a, gfx::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
double gestureNow() { return base::Clock::shared().now(); }
}  // namespace

// A null action is dropped, so every entry in actions_ can be called; addTarget keeps the same
// rule.
GestureRecognizer::GestureRecognizer(Action action) {
    if (action) actions_.push_back(std::move(action));
}

// Invalidating stops a pending timer from firing after the recognizer is gone.
GestureRecognizer::~GestureRecognizer() {
    if (timer_) timer_->invalidate();
}

void GestureRecognizer::addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::removeAllTargets() { actions_.clear(); }

// Disabling a gesture in progress cancels a continuous one that has begun and fails one still
// undecided; a gesture already Ended, Failed or Cancelled is left alone, and enabling moves no
// state.
void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) {
        if (state_ == GestureState::Began || state_ == GestureState::Changed) {
            setState(GestureState::Cancelled);
        } else if (state_ == GestureState::Possible) {
            setState(GestureState::Failed);
        }
    }
}

// Null and self are ignored, and the other recognizer is held weakly, so the requirement does not
// keep it alive; duplicates are not filtered.
void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
    if (other && other.get() != this) requiredToFail_.push_back(other);
}

// Averages the tracked touches' window locations, e.g. touches at (0,0) and (10,20) give (5,10);
// with none tracked it uses lastLocation_, and then converts from window coordinates into the
// view's.
gfx::Point GestureRecognizer::locationInView(const View* view) const {
    gfx::Point window = lastLocation_;
    if (!touches_.empty()) {
        gfx::Point sum;
        for (const auto& t : touches_) sum = sum + t->windowLocation;
        window = {sum.x / touches_.size(), sum.y / touches_.size()};
    }
    return view ? view->convertPointFromView(window, nullptr) : window;
}

gfx::Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const {
    // An index past the tracked touches falls back to the centroid.
    if (index >= touches_.size()) return locationInView(view);
    return touches_[index]->locationInView(view);
}

void GestureRecognizer::sendActions() {
    // The strong reference keeps the recognizer alive if an action drops its last owner, and
    // iterating a copy lets an action add or remove targets mid-loop; shared_from_this requires
    // the recognizer to be owned by a shared_ptr.
    auto keep = shared_from_this();
    auto actions = actions_;
    for (auto& a : actions) a(*this);
}

void GestureRecognizer::setState(GestureState state) { GestureDispatcher::changeState(*this, state); }

void GestureRecognizer::startTimer(double seconds, std::function<void()> fired) {
    // Only one timer runs per recognizer; starting one replaces the last.
    stopTimer();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    timer_ = base::Timer::scheduled(seconds, false, [weak, fired = std::move(fired)](base::Timer&) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before fired() runs, so the callback may start a new timer without it being
        // dropped afterwards.
        self->timer_.reset();
        fired();
    });
}

void GestureRecognizer::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

// ---- tap

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
    // A touch arriving in time stops the between-taps timer, keeping a multi-tap gesture Possible.
    stopTimer();
    if (static_cast<int>(trackedTouches().size()) > numberOfTouchesRequired) {
        setState(GestureState::Failed);
        return;
    }
    // The first tap's start is the anchor; a later tap must land within 4 × kAllowableMovement (40
    // points) of it.
    if (taps_ == 0) start_ = touches.front()->windowLocation;
    else if (gestureDistance(start_, touches.front()->windowLocation) > kAllowableMovement * 4) {
        setState(GestureState::Failed);
    }
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
    for (const auto& t : touches) {
        // Measured from the anchor, so moving more than 10 points from the first tap's start fails
        // any tap of the series.
        if (gestureDistance(start_, t->windowLocation) > kAllowableMovement) {
            setState(GestureState::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
    if (state() != GestureState::Possible) return;
    // Every touch of a multi-finger tap has to lift before the tap counts.
    if (trackedTouches().size() > touches.size()) return;
    // Example with numberOfTapsRequired 2: the first lift makes taps_ 1 and starts the timer, the
    // second lift makes 2 and ends the gesture.
    ++taps_;
    if (taps_ >= numberOfTapsRequired) {
        setState(GestureState::Ended);
        return;
    }
    // If no next touch begins within kMaximumTapInterval, the timer fails the gesture.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    startTimer(kMaximumTapInterval, [weak] {
        if (auto self = weak.lock(); self && self->state() == GestureState::Possible) {
            self->setState(GestureState::Failed);
        }
    });
}

void TapGestureRecognizer::reset() {
    taps_ = 0;
    stopTimer();
}

// ---- long press

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
    // A long press follows one finger; a second one fails it.
    if (trackedTouches().size() > 1) {
        setState(GestureState::Failed);
        return;
    }
    start_ = touches.front()->windowLocation;
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // The gesture begins from the timer, not from a touch: after minimumPressDuration with a
    // finger still down and nothing decided.
    startTimer(minimumPressDuration, [weak] {
        if (auto self = weak.lock(); self && self->state() == GestureState::Possible && self->numberOfTouches() > 0) {
            self->setState(GestureState::Began);
        }
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
    if (state() == GestureState::Possible) {
        // Before it begins, drifting past allowableMovement fails and stops the timer; after it
        // begins, any movement reports Changed.
        if (gestureDistance(start_, touches.front()->windowLocation) > allowableMovement) {
            stopTimer();
            setState(GestureState::Failed);
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    // Lifting before the timer fires fails; lifting afterwards ends the press.
    stopTimer();
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
    } else if (state() == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void LongPressGestureRecognizer::reset() { stopTimer(); }

// ---- pan

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
    // Too many fingers fail a pan only before it begins; a running pan ignores the extra finger.
    if (static_cast<int>(trackedTouches().size()) > maximumNumberOfTouches) {
        if (state() == GestureState::Possible) setState(GestureState::Failed);
        return;
    }
    // The origin is set only while Possible, so a finger joining a running pan does not restart
    // its translation.
    if (state() == GestureState::Possible) {
        origin_ = locationInView(nullptr);
        current_ = origin_;
        velocity_ = {};
        lastTime_ = gestureNow();
    }
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    gfx::Point now = locationInView(nullptr);
    double t = gestureNow();
    double dt = t - lastTime_;
    // Velocity comes from the last move alone, e.g. 6 points in 0.02 s gives 300 points per
    // second; with no time elapsed the previous velocity stays, avoiding a division by zero.
    if (dt > 0) velocity_ = {(now.x - current_.x) / dt, (now.y - current_.y) / dt};
    lastTime_ = t;
    current_ = now;
    if (state() == GestureState::Possible) {
        if (static_cast<int>(numberOfTouches()) < minimumNumberOfTouches) return;
        // With kHysteresis 10 the pan begins once the centroid is 10 points from the origin, so
        // its first translation is already at least that long.
        if (gestureDistance(origin_, now) >= kHysteresis) setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
    // Only the last lift decides; a pan that never passed the hysteresis fails.
    if (trackedTouches().size() > touches.size()) return;  // fingers remain
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
    } else if (state() == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void PanGestureRecognizer::reset() {
    velocity_ = {};
    origin_ = current_ = {};
}

// A vector, not a point: converting both ends and subtracting removes the view's position, leaving
// only how its coordinates scale or turn.
static gfx::Point panWindowVectorInView(gfx::Point v, const View* view) {
    if (!view) return v;
    gfx::Point a = view->convertPointFromView({0, 0}, nullptr);
    gfx::Point b = view->convertPointFromView(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}

gfx::Point PanGestureRecognizer::translationInView(const View* view) const {
    return panWindowVectorInView({current_.x - origin_.x, current_.y - origin_.y}, view);
}

void PanGestureRecognizer::setTranslation(const gfx::Point& translation, const View* view) {
    // Find the window vector that shows as `translation` in the view.
    gfx::Point window = translation;
    if (view) {
        gfx::Point a = view->convertPointToView({0, 0}, nullptr);
        gfx::Point b = view->convertPointToView(translation, nullptr);
        window = {b.x - a.x, b.y - a.y};
    }
    // Moves the origin so translationInView(view) now returns `translation`; e.g. a zero
    // translation with a null view sets origin_ to current_, so later movement counts from here.
    origin_ = {current_.x - window.x, current_.y - window.y};
}

gfx::Point PanGestureRecognizer::velocityInView(const View* view) const {
    return panWindowVectorInView(velocity_, view);
}

// ---- swipe

void SwipeGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
    // A swipe follows one finger; a second one fails it.
    if (trackedTouches().size() > 1) {
        setState(GestureState::Failed);
        return;
    }
    start_ = touches.front()->windowLocation;
    startTime_ = gestureNow();
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
    if (state() != GestureState::Possible) return;
    gfx::Point p = touches.front()->windowLocation;
    double dx = p.x - start_.x, dy = p.y - start_.y;
    // Duration is checked only when the finger moves, so a swipe must reach its distance within
    // kMaximumDuration of its first touch.
    if (gestureNow() - startTime_ > kMaximumDuration) {
        setState(GestureState::Failed);
        return;
    }
    // A direction matches when the finger has gone kMinimumDistance (50) along it with under half
    // that across it, e.g. dx 60 with dy 25 is a right swipe, with dy 31 it is not.
    auto along = [&](unsigned dir) -> bool {
        switch (dir) {
        case SwipeRight: return dx >= kMinimumDistance && std::fabs(dy) < dx / 2;
        case SwipeLeft: return -dx >= kMinimumDistance && std::fabs(dy) < -dx / 2;
        case SwipeDown: return dy >= kMinimumDistance && std::fabs(dx) < dy / 2;
        case SwipeUp: return -dy >= kMinimumDistance && std::fabs(dx) < -dy / 2;
        }
        return false;
    };
    // `direction` is a bit mask; allowed directions are tried in this fixed order and the first
    // match ends the gesture.
    for (unsigned dir : {SwipeRight, SwipeLeft, SwipeUp, SwipeDown}) {
        if ((direction & dir) && along(dir)) {
            setState(GestureState::Ended);
            return;
        }
    }
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    // Lifting before any direction matched fails.
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

// ---- pinch

static double pinchSpread(const TouchSet& touches) {
    // Only the first two touches count; with fewer the spread is 0, which touchesMoved ignores.
    if (touches.size() < 2) return 0;
    return gestureDistance(touches[0]->windowLocation, touches[1]->windowLocation);
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    // The second finger sets the baseline spread that the scale counts from.
    if (trackedTouches().size() == 2) {
        lastSpread_ = pinchSpread(trackedTouches());
        lastTime_ = gestureNow();
    } else if (trackedTouches().size() > 2 && state() == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (trackedTouches().size() < 2 || lastSpread_ <= 0) return;
    // Relative to the last spread, so a scale the action set back to 1 counts from here.
    const double spread = pinchSpread(trackedTouches());
    if (spread <= 0) return;
    // Example: scale 1, last spread 100, spread 110 gives 1.1, which begins the pinch; if an
    // action then sets scale to 1, a spread of 121 gives 1 × 121 / 110 = 1.1.
    const double s = scale * spread / lastSpread_;
    lastSpread_ = spread;
    const double t = gestureNow();
    // Change of scale per second since the last move; equal timestamps keep the previous velocity.
    if (t > lastTime_) velocity = (s - scale) / (t - lastTime_);
    lastTime_ = t;
    scale = s;
    if (state() == GestureState::Possible) {
        if (std::fabs(scale - 1) > kMinimumScaleChange) setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    // Any lift ends or fails the pinch, even if one finger stays down.
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
    } else if (state() == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void PinchGestureRecognizer::reset() {
    scale = 1;
    velocity = 0;
    lastSpread_ = 0;
}

// ---- rotation

static double rotationAngle(const TouchSet& touches) {
    // Callers check for two tracked touches first; atan2 gives an angle in (−π, π].
    const gfx::Point a = touches[0]->windowLocation;
    const gfx::Point b = touches[1]->windowLocation;
    return std::atan2(b.y - a.y, b.x - a.x);
}

void RotationGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    // The second finger sets the baseline angle and starts tracking; moves before that are
    // ignored.
    if (trackedTouches().size() == 2) {
        lastAngle_ = rotationAngle(trackedTouches());
        tracking_ = true;
        lastTime_ = gestureNow();
    } else if (trackedTouches().size() > 2 && state() == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void RotationGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (trackedTouches().size() < 2 || !tracking_) return;
    const double angle = rotationAngle(trackedTouches());
    // The turn since the last move, taken the short way round.
    const double turn = std::remainder(angle - lastAngle_, 2 * std::numbers::pi);
    lastAngle_ = angle;
    const double t = gestureNow();
    if (t > lastTime_) velocity = turn / (t - lastTime_);
    lastTime_ = t;
    // Accumulated turn by turn, so an action setting rotation to 0 counts on from the present
    // angle.
    rotation += turn;
    if (state() == GestureState::Possible) {
        if (std::fabs(rotation) > kMinimumRotation) setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void RotationGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    // Any lift ends or fails the rotation, even if one finger stays down.
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
    } else if (state() == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void RotationGestureRecognizer::reset() {
    rotation = 0;
    velocity = 0;
    tracking_ = false;
}

}  // namespace ui
