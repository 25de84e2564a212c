/*
 * Converts a touch's window positions into a view's coordinates and picks out the touches that
 * belong to one view.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace ui {

gfx::Point Touch::locationInView(const View* v) const {
    // With no view, the window location is returned unchanged.
    return v ? v->convertPointFromView(windowLocation, nullptr) : windowLocation;
}

gfx::Point Touch::previousLocationInView(const View* v) const {
    return v ? v->convertPointFromView(previousWindowLocation, nullptr) : previousWindowLocation;
}

TouchSet Event::touchesForView(const View* view) const {
    TouchSet out;
    for (const auto& t : allTouches) {
        auto v = t->view.lock();
        // A touch whose hit view has been destroyed matches no view.
        if (v && v.get() == view) out.push_back(t);
    }
    return out;
}

}  // namespace ui
