#pragma once
#include "platform/gfx/Geometry.h"

// What a layer of the layer view answers. Points are in the layer view's coordinates.
// The layer view sends these only to subviews that adopt it; other subviews (a frame
// picture view dropped on the layer view) take no touches and keep their look.
class JEditViewProtocol {
public:
    virtual ~JEditViewProtocol() = default;

    // Claims the touch going down at `point` (and shows the layer's handles) or declines it.
    virtual bool isLatchAtLocation(gfx::Point point) { return false; }
    virtual void latchMovedAtLocation(gfx::Point point) {}
    virtual void latchEndedAtLocation(gfx::Point point) {}
    // Shows or hides the layer's handles and outline.
    virtual void showEditMode(bool show) {}
};
