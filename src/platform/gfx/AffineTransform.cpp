/*
 * Implements the row-vector affine transform declared in the header: builders, composition,
 * inversion, and mapping of points, sizes and rectangles. translated, rotated and scaled all build
 * the step and call step.concat(*this), so the step runs before the existing transform. inverted
 * and apply(Rect) depend on isInvertible and on apply(Point).
 */
#include "platform/gfx/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace gfx {

AffineTransform AffineTransform::makeRotation(double radians) {
    const double s = std::sin(radians);
    const double co = std::cos(radians);
    // For π/2 this gives a=0, b=1, c=-1, d=0, so the point (1,0) maps to (0,1).
    return {co, s, -s, co, 0, 0};
}

bool AffineTransform::isInvertible() const {
    const double det = determinant();
    // A NaN or infinite determinant also counts as singular.
    return std::isfinite(det) && det != 0;
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    // Row vector convention: p · this · t.
    return {a * t.a + b * t.c,
            a * t.b + b * t.d,
            c * t.a + d * t.c,
            c * t.b + d * t.d,
            tx * t.a + ty * t.c + t.tx,
            tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::translated(double x, double y) const {
    // For example, scale(2,2).translated(5,0) maps (0,0) to (10,0): the shift is scaled too.
    return makeTranslation(x, y).concat(*this);
}

AffineTransform AffineTransform::rotated(double radians) const { return makeRotation(radians).concat(*this); }

AffineTransform AffineTransform::scaled(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }

AffineTransform AffineTransform::inverted() const {
    if (!isInvertible()) return *this;
    const double det = determinant();
    AffineTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The inverse's translation is minus (tx, ty) run through the inverted linear part.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

Point AffineTransform::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

Size AffineTransform::apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }

Rect AffineTransform::apply(const Rect& rect) const {
    // A null rectangle passes through unchanged.
    if (rect.isNull()) return rect;
    const Rect r = rect.standardized();
    const Point corners[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                              apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    // All four corners are needed because under rotation or shear any corner can become the
    // extreme one.
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool AffineTransform::nearlyEquals(const AffineTransform& o, double eps) const {
    // The tolerance is absolute and applies to each component, including the translations.
    return std::fabs(a - o.a) <= eps && std::fabs(b - o.b) <= eps && std::fabs(c - o.c) <= eps &&
           std::fabs(d - o.d) <= eps && std::fabs(tx - o.tx) <= eps && std::fabs(ty - o.ty) <= eps;
}

}  // namespace gfx
