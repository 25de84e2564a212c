#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/EventSource.h"

namespace gfx {
class Context;
}
namespace base {
class Timer;
}

namespace ui {

class Window;

// Runs the app for a person: one loop that is both the window system's event loop and the
// main run loop. Each pass runs a run-loop turn, hands the waiting events to the windows,
// and shows a frame when something on the screen changed (at most one per display frame);
// when nothing is ready it waits in the event source until an event, the next timer or the
// next frame is due. Work posted from other threads wakes the wait through the run loop's
// wake hook, so network completions and timers are never held up by waiting for input.
//
// Events become what the phone would have seen:
// - the primary button is one finger: press, move and release are touchBegan / touchMoved /
//   touchEnded on the window under the pointer (held by that window until release); a button
//   held still becomes a long press through the normal recognizers, as time passes;
// - the wheel moves the nearest scroll view under the pointer that can still move that way
//   (its content offset, kept within its resting limits; a view at its edge passes the wheel
//   to the scroll view around it). It never pulls past an edge, so pull-to-refresh needs a
//   drag; footers that load more on sight do load. The scroll view's delegate hears the
//   scroll begin at the first notch and end after a pause, as after a finger's scroll
//   (ScrollView::scrollByWheel);
// - a pinch step (Ctrl + wheel, Ctrl + Shift + wheel, a touchpad's pinch) is two fingers about
//   the pointer that spread, close or turn, delivered to the gesture recognizers of the view
//   under the pointer and its ancestors (never to the views: nothing touches the content);
//   the fingers lift when the steps stop, the touchpad's fingers lift or anything else
//   happens;
// - a touch screen's fingers are touches, each held by the window it went down on;
// - committed text, an input method's marked text, return and backspace go to the first
//   responder when it is a text input;
// - losing focus or closing cancels a held touch; closing ends the loop.
class DesktopHost {
public:
    // `screenSize` in points. `sink` may be null: nothing is shown (the headless run).
    DesktopHost(gfx::Size screenSize, std::shared_ptr<EventSource> source, std::shared_ptr<FrameSink> sink);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Main thread: runs until the window is closed, then finish(). Returns the exit status.
    int run();
    // One pass: a run-loop turn, the events already waiting, a frame when due; when none of
    // that found anything to do, waits up to `maxWaitSeconds` (less when a timer or frame
    // is due sooner) for the next event. False once the host has stopped.
    bool step(double maxWaitSeconds = 0);
    // Handles one event as if it came from the source.
    void handleEvent(const HostEvent& event);
    // Ends run() after the current pass.
    void stop();
    bool isStopped() const { return stopped_; }
    // The app ends: a held touch is cancelled, the application hears will-terminate and the
    // user defaults are written. Runs once.
    void finish();

    const gfx::Size& screenSize() const { return screenSize_; }
    uint64_t framesDrawn() const { return frames_; }
    // Whether a frame is waiting for the next display refresh.
    bool isFramePending() const { return framePending_; }

    // Wheel notch → points of content movement.
    static constexpr double kWheelStep = 40;
    // Ctrl + wheel notch → the factor a pinch spreads its fingers by (closes them by, the
    // other way): the same step in and out.
    static constexpr double kPinchStep = 1.2;
    // Ctrl + Shift + wheel notch → the angle two fingers turn by (radians).
    static constexpr double kRotationStep = std::numbers::pi / 12;
    // A pointer gesture's fingers start this far either side of the pointer (points) ...
    static constexpr double kPointerGestureRadius = 50;
    // ... and lift when no step came for this long (seconds), or when a step comes from
    // further than this from where they went down (points).
    static constexpr double kPointerGestureQuiet = 0.3;
    static constexpr double kPointerGestureSlop = 4;
    // Touch ids: the mouse's finger, a pointer gesture's two, and the touch screen's from here on.
    static constexpr uint64_t kMouseTouchId = 1;
    static constexpr uint64_t kPointerGestureTouchIds[2] = {2, 3};
    static constexpr uint64_t kFirstFingerTouchId = 16;
    // Longest wait in run() when nothing at all is scheduled.
    static constexpr double kIdleWait = 0.5;

private:
    struct WakeGate;

    void pointerDown(gfx::Point location);
    void pointerMove(gfx::Point location);
    void pointerUp(gfx::Point location);
    void cancelTouch();
    void wheel(gfx::Point location, gfx::Point scroll);
    void pinch(const HostEvent& event);
    void endPointerGesture(bool cancel);
    void fingerDown(const HostEvent& event);
    void fingerMoveOrUp(const HostEvent& event);
    void cancelFingers();
    void text(const HostEvent& event);
    void updateTextInputArea();
    void drawFrameIfDue();
    void paint(gfx::Context& context);

    gfx::Size screenSize_;
    std::shared_ptr<EventSource> source_;
    std::shared_ptr<FrameSink> sink_;
    std::shared_ptr<WakeGate> gate_;
    bool stopped_ = false;
    bool finished_ = false;

    // The window holding the mouse's touch, while the button is down.
    std::weak_ptr<Window> touchWindow_;
    bool pressed_ = false;

    // The two fingers of a pinch or turn made with the pointer, while its steps come.
    struct PointerGesture {
        std::weak_ptr<Window> window;
        gfx::Point screenAnchor;
        gfx::Point anchor;  // in the window
        double radius = kPointerGestureRadius;
        double angle = 0;
        std::vector<std::pair<uint64_t, gfx::Point>> fingers() const;
    };
    std::optional<PointerGesture> gesture_;
    std::shared_ptr<base::Timer> gestureTimer_;

    // The touch screen's fingers that are down, by the window system's finger id.
    struct Finger {
        std::weak_ptr<Window> window;
        uint64_t touchId = 0;
    };
    std::map<uint64_t, Finger> fingers_;
    uint64_t nextFingerTouchId_ = kFirstFingerTouchId;

    uint64_t drawnGeneration_ = 0;
    bool everDrawn_ = false;
    bool exposed_ = false;
    bool framePending_ = false;
    double lastFrame_ = 0;
    uint64_t frames_ = 0;

    std::optional<gfx::Rect> textArea_;
};

}  // namespace ui
