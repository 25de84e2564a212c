#pragma once
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

namespace ui {
class View;
}

// Frame arithmetic on views: the UIView(FrameMethods), UIView(XD) and UIView(FrameControl)
// categories of the phone's code as one set of free functions. "Frame" is the view's frame in
// its superview; every setter keeps the parts of the frame it does not name. Operations that
// share their first keyword append the rest (setWidth / setWidthHeight).

double x(const ui::View& view);
void setX(ui::View& view, double x);
double y(const ui::View& view);
void setY(ui::View& view, double y);
double width(const ui::View& view);
void setWidth(ui::View& view, double width);
double height(const ui::View& view);
void setHeight(ui::View& view, double height);
double centerX(const ui::View& view);
void setCenterX(ui::View& view, double centerX);
double centerY(const ui::View& view);
void setCenterY(ui::View& view, double centerY);
void setCenterOfX(ui::View& view, double centerX);
void setCenterOfY(ui::View& view, double centerY);
void setOriginX(ui::View& view, double x);
void setOrigin(ui::View& view, const gfx::Point& origin);
void setSize(ui::View& view, const gfx::Size& size);
void setWidthHeight(ui::View& view, double width, double height);
// Origin x grows by dx.
void changeX(ui::View& view, double dx);
void moveHorizontal(ui::View& view, double dx, double dy);
void moveHorizontalVerticalAddWidthAddHeight(ui::View& view, double dx, double dy, double dw, double dh);
void moveToHorizontal(ui::View& view, double x, double y);
void moveToHorizontalToVerticalSetWidthSetHeight(ui::View& view, double x, double y, double width, double height);
void addWidthAddHeight(ui::View& view, double dw, double dh);
void addWidth(ui::View& view, double dw);
void addHeight(ui::View& view, double dh);
// The layer's corner radius; the layer masks to its bounds and the view clips its subviews.
void setCornerRadius(ui::View& view, double radius);
// As setCornerRadius, on a white layer with a 1-point border in `borderColor`.
void setCornerRadiusBorderColor(ui::View& view, double radius, const gfx::Color& borderColor);
// The frame converted from the superview's coordinates to the window's (the root of the tree
// when it is in no window); the zero rectangle without a superview.
gfx::Rect frameInWindow(const ui::View& view);
