#pragma once
#include <memory>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace ui {

class Window;

// Routes one window's touches: hit testing when a touch begins, then the gesture recognizers
// of the hit view and its ancestors, then the raw touch calls of the hit view (which pass
// along the responder chain, where controls turn them into actions).
class GestureDispatcher {
public:
    static void dispatch(Window& window, const TouchSet& changed, TouchPhase phase);
    // Recognizers move their state through here.
    static void changeState(GestureRecognizer& recognizer, GestureState state);
    // Drops every pending delivery (between test cases).
    static void reset();
};

}  // namespace ui
