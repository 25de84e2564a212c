#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace ui {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the glass. Positions are in window coordinates; locationInView converts.
class Touch {
public:
    uint64_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    gfx::Point windowLocation;
    gfx::Point previousWindowLocation;
    double timestamp = 0;  // base::Clock monotonic seconds
    // Taps in quick succession at one place make a series: 2 for the second tap of a double
    // tap (set by the window when the touch begins).
    int tapCount = 1;
    // A finger of a two-finger gesture made with the pointer (Ctrl + wheel, a touchpad's pinch):
    // it is hit-tested at `anchor` (the pointer) and reaches only gesture recognizers, for no
    // finger touches the content.
    bool pointerGesture = false;
    gfx::Point anchor;
    std::weak_ptr<View> view;      // the view hit when the touch began
    std::weak_ptr<Window> window;
    std::vector<std::weak_ptr<GestureRecognizer>> gestureRecognizers;

    gfx::Point locationInView(const View* view) const;
    gfx::Point previousLocationInView(const View* view) const;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// The touches of one delivery, and all touches on the window at that moment.
struct Event {
    TouchSet allTouches;
    double timestamp = 0;
    TouchSet touchesForView(const View* view) const;
};

}  // namespace ui
