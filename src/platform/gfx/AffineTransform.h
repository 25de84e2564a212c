#pragma once
#include "platform/gfx/Geometry.h"

namespace gfx {

// 2-D affine transform in the phone platform's layout:
//   x' = a·x + c·y + tx,   y' = b·x + d·y + ty.
// With y pointing down, a positive rotation turns clockwise on screen.
//
// `translated`, `rotated` and `scaled` put the new step *before* this transform (the step
// acts in this transform's own coordinates), as the platform's Translate/Rotate/Scale calls
// do; `concat(t)` applies this transform first and then t.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeRotation(double radians);

    bool isIdentity() const { return *this == AffineTransform{}; }
    double determinant() const { return a * d - b * c; }
    bool isInvertible() const;

    AffineTransform translated(double x, double y) const;
    AffineTransform rotated(double radians) const;
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform concat(const AffineTransform& then) const;
    // The inverse; a singular transform comes back unchanged (the platform's rule).
    AffineTransform inverted() const;

    Point apply(Point p) const;
    // Sizes ignore the translation (and may come out negative under a mirror).
    Size apply(Size s) const;
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;

    // True when equal within `eps` component-wise (rotations rarely give exact zeros).
    bool nearlyEquals(const AffineTransform& o, double eps = 1e-9) const;
};

}  // namespace gfx
