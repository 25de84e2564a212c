#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Touch.h"

namespace base {
class Timer;
}

namespace ui {

class View;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr GestureState GestureRecognized = GestureState::Ended;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& recognizer, GestureRecognizer& other) {
        return false;
    }
};

// Turns the touches on a view (and its subviews) into a gesture. Subclasses watch the touches
// and move the state; the window's dispatcher does the rest: waiting for required failures,
// one recognizer at a time unless the delegate allows more, cancelling the view's own touches,
// and calling the actions.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = nullptr);
    virtual ~GestureRecognizer();

    void addTarget(Action action);
    void removeAllTargets();

    GestureState state() const { return state_; }
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool on) { delaysTouchesEnded_ = on; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    // This recognizer recognizes only once `other` has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    // Centroid of the tracked touches (or where the last one lifted).
    gfx::Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return touches_.size(); }
    gfx::Point locationOfTouch(size_t index, const View* view) const;

    // A short type name for test lookups and logs.
    virtual const char* typeName() const { return "GestureRecognizer"; }

    // ---- subclass side
    virtual void touchesBegan(const TouchSet& touches, const Event& event) {}
    virtual void touchesMoved(const TouchSet& touches, const Event& event) {}
    virtual void touchesEnded(const TouchSet& touches, const Event& event) {}
    virtual void touchesCancelled(const TouchSet& touches, const Event& event) { setState(GestureState::Cancelled); }
    // Back to Possible after a gesture ended, failed or was cancelled.
    virtual void reset() {}
    // Discrete recognizers (taps, swipes) go straight from Possible to Ended.
    void setState(GestureState state);

protected:
    const TouchSet& trackedTouches() const { return touches_; }
    // A one-shot timer on the clock, dropped with the recognizer or on reset.
    void startTimer(double seconds, std::function<void()> fired);
    void stopTimer();

private:
    friend class GestureDispatcher;
    friend class GestureEngine;
    friend class View;
    void setView(View* view) { view_ = view; }
    void sendActions();

    std::vector<Action> actions_;
    GestureState state_ = GestureState::Possible;
    View* view_ = nullptr;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    TouchSet touches_;
    gfx::Point lastLocation_;
    std::shared_ptr<base::Timer> timer_;
    // Recognition waiting for a required failure.
    bool pending_ = false;
    GestureState pendingState_ = GestureState::Possible;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    static constexpr double kMaximumTapInterval = 0.35;
    static constexpr double kAllowableMovement = 10;

    const char* typeName() const override { return "TapGestureRecognizer"; }
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    int taps_ = 0;
    gfx::Point start_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;

    const char* typeName() const override { return "LongPressGestureRecognizer"; }
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    gfx::Point start_;
};

class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int minimumNumberOfTouches = 1;
    int maximumNumberOfTouches = 1000;
    static constexpr double kHysteresis = 10;

    const char* typeName() const override { return "PanGestureRecognizer"; }
    // Movement since the gesture's touch went down (or since setTranslation), in `view`'s
    // coordinates (its transform applied to the window movement).
    gfx::Point translationInView(const View* view) const;
    void setTranslation(const gfx::Point& translation, const View* view);
    // Points per second in `view`'s coordinates, from the last movement on the clock.
    gfx::Point velocityInView(const View* view) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    gfx::Point origin_;     // window point where the translation is zero
    gfx::Point current_;
    gfx::Point velocity_;   // window points per second
    double lastTime_ = 0;
};

enum SwipeDirection : unsigned { SwipeRight = 1, SwipeLeft = 2, SwipeUp = 4, SwipeDown = 8 };

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    unsigned direction = SwipeRight;
    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;

    const char* typeName() const override { return "SwipeGestureRecognizer"; }
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
    gfx::Point start_;
    double startTime_ = 0;
};

// Two fingers spreading or closing. `scale` is the spread now over the spread when the
// fingers went down; an action may set it back to 1 (it then counts from the fingers' present
// spread), as viewers that apply each change to a transform do.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    double scale = 1;
    double velocity = 0;  // scale per second
    // Begins once the spread has changed by more than this fraction.
    static constexpr double kMinimumScaleChange = 0.05;

    const char* typeName() const override { return "PinchGestureRecognizer"; }
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double lastSpread_ = 0;
    double lastTime_ = 0;
};

// Two fingers turning about each other. `rotation` is in radians since the fingers went down,
// positive clockwise on the screen; an action may set it back to 0 (it then counts from the
// fingers' present angle).
class RotationGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    double rotation = 0;
    double velocity = 0;  // radians per second
    // Begins once the fingers have turned by more than this (radians).
    static constexpr double kMinimumRotation = 0.05;

    const char* typeName() const override { return "RotationGestureRecognizer"; }
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double lastAngle_ = 0;
    bool tracking_ = false;
    double lastTime_ = 0;
};

}  // namespace ui
