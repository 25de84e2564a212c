#pragma once
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace gfx {
class Context;
}
namespace ui {
class View;
}
class VidOraEditView;

namespace canvas {

// Draws `view` and its subtree into `rect` of the context, scaled from the view's bounds:
// the layers drawn at the picture's size rather than copied from the screen.
void drawViewHierarchyInRect(const ui::View& view, gfx::Context& context, const gfx::Rect& rect);

// The editors' merge: every layer leaves edit mode, then the photo (`photo`, or the canvas's
// own when there is none), the frame picture and the layer view's tree are drawn, each into
// (0, 0, width, height) of a new bitmap at scale 1. No picture when the size is empty
// or too large.
gfx::Image mergeCanvas(VidOraEditView& canvas, int pixelWidth, int pixelHeight, const gfx::Image& photo = {});

}  // namespace canvas
