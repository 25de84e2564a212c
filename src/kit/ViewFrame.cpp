/*
 * Helpers that read or change a view's frame, center and layer. Each frame writer goes through
 * viewFrameChange, which copies the frame, lets a lambda edit the fields it needs, and writes the
 * whole rectangle back with one setFrame. The aliases forward to these base writers. The center
 * writers go through setCenter instead. The two corner helpers set up the layer and the view's
 * clipping together.
 */
#include "kit/ViewFrame.h"

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace view_frame_detail {

// Applies `change` to a copy of the frame and sets it back.
template <class Change>
void viewFrameChange(ui::View& view, Change change) {
    // The lambda edits a local copy, so a change to several fields reaches the view in one
    // setFrame call, not one call per field.
    gfx::Rect frame = view.frame();
    change(frame);
    view.setFrame(frame);
}

}  // namespace view_frame_detail

using view_frame_detail::viewFrameChange;

double x(const ui::View& view) { return view.frame().x(); }
void setX(ui::View& view, double x) {
    viewFrameChange(view, [x](gfx::Rect& f) { f.origin.x = x; });
}
double y(const ui::View& view) { return view.frame().y(); }
void setY(ui::View& view, double y) {
    viewFrameChange(view, [y](gfx::Rect& f) { f.origin.y = y; });
}
double width(const ui::View& view) { return view.frame().width(); }
void setWidth(ui::View& view, double width) {
    viewFrameChange(view, [width](gfx::Rect& f) { f.size.width = width; });
}
double height(const ui::View& view) { return view.frame().height(); }
void setHeight(ui::View& view, double height) {
    viewFrameChange(view, [height](gfx::Rect& f) { f.size.height = height; });
}
double centerX(const ui::View& view) { return view.center().x; }
// The other center coordinate is read back and kept. For example, with center (50, 30),
// setCenterX(view, 80) asks for (80, 30).
void setCenterX(ui::View& view, double centerX) { view.setCenter({centerX, view.center().y}); }
double centerY(const ui::View& view) { return view.center().y; }
void setCenterY(ui::View& view, double centerY) { view.setCenter({view.center().x, centerY}); }
// These three only forward: setCenterOfX and setCenterOfY to the center writers, and setOriginX to
// setX.
void setCenterOfX(ui::View& view, double centerX) { setCenterX(view, centerX); }
void setCenterOfY(ui::View& view, double centerY) { setCenterY(view, centerY); }
void setOriginX(ui::View& view, double x) { setX(view, x); }
void setOrigin(ui::View& view, const gfx::Point& origin) {
    viewFrameChange(view, [origin](gfx::Rect& f) { f.origin = origin; });
}
void setSize(ui::View& view, const gfx::Size& size) {
    viewFrameChange(view, [size](gfx::Rect& f) { f.size = size; });
}
void setWidthHeight(ui::View& view, double width, double height) { setSize(view, {width, height}); }
void changeX(ui::View& view, double dx) {
    viewFrameChange(view, [dx](gfx::Rect& f) { f.origin.x += dx; });
}
// Changes both x and y. For example, origin (10, 20) with dx 5 and dy -3 becomes (15, 17).
void moveHorizontal(ui::View& view, double dx, double dy) {
    viewFrameChange(view, [dx, dy](gfx::Rect& f) {
        f.origin.x += dx;
        f.origin.y += dy;
    });
}
// All four deltas are applied to the same copy before the single set. For example, frame (0, 0,
// 100, 50) with (5, 5, -10, -10) becomes (5, 5, 90, 40).
void moveHorizontalVerticalAddWidthAddHeight(ui::View& view, double dx, double dy, double dw, double dh) {
    viewFrameChange(view, [=](gfx::Rect& f) {
        f.origin.x += dx;
        f.origin.y += dy;
        f.size.width += dw;
        f.size.height += dh;
    });
}
void moveToHorizontal(ui::View& view, double x, double y) { setOrigin(view, {x, y}); }
// Every field is given, so the frame is set directly and the current one is not read.
void moveToHorizontalToVerticalSetWidthSetHeight(ui::View& view, double x, double y, double width, double height) {
    view.setFrame({x, y, width, height});
}
void addWidthAddHeight(ui::View& view, double dw, double dh) {
    viewFrameChange(view, [dw, dh](gfx::Rect& f) {
        f.size.width += dw;
        f.size.height += dh;
    });
}
// The other dimension gets a zero delta, so it stays as it is.
void addWidth(ui::View& view, double dw) { addWidthAddHeight(view, dw, 0); }
void addHeight(ui::View& view, double dh) { addWidthAddHeight(view, 0, dh); }

// Both the layer mask and the view's clipping are set, so the rounding also cuts off subviews that
// reach into the corners.
void setCornerRadius(ui::View& view, double radius) {
    view.layer()->setCornerRadius(radius);
    view.layer()->setMasksToBounds(true);
    view.setClipsToBounds(true);
}

void setCornerRadiusBorderColor(ui::View& view, double radius, const gfx::Color& borderColor) {
    auto& layer = *view.layer();
    // The layer's background is always set to white, which replaces any layer background set
    // earlier.
    layer.setBackgroundColor(gfx::Color::white());
    layer.setBorderWidth(1);
    layer.setBorderColor(borderColor);
    layer.setCornerRadius(radius);
    layer.setMasksToBounds(true);
    view.setClipsToBounds(true);
}

// The frame is in the superview's coordinates, so the conversion starts from the superview and
// passes nullptr as the destination. With no superview, there is nothing to convert from.
gfx::Rect frameInWindow(const ui::View& view) {
    auto superview = view.superview();
    if (!superview) return {};
    return superview->convertRectToView(view.frame(), nullptr);
}
