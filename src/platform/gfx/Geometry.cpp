/*
 * Implements the rectangle operations and the text descriptions for points, sizes and rectangles.
 * Except for inset, each operation first passes a null rectangle through or treats it as empty,
 * then works on the standardised copy, so negative sizes never reach the arithmetic. Descriptions
 * are built up from geometryNumber, through describe, to Rect::description.
 */
#include "platform/gfx/Geometry.h"

#include <algorithm>
#include <cstdio>

namespace gfx {

namespace {
std::string geometryNumber(double v) {
    // Whole numbers without a fraction, like the platform's own descriptions.
    char buf[64];
    // 375.0 prints as "375" and 0.5 prints through %g as "0.5"; an infinite origin fails the 1e15
    // bound and prints as "inf", and NaN fails the equality and prints as "nan".
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    } else {
        std::snprintf(buf, sizeof buf, "%g", v);
    }
    return buf;
}
}  // namespace

Rect Rect::standardized() const {
    if (isNull()) return *this;
    // The origin moves to the low corner, so Rect(10, 0, -4, 2) becomes (6, 0, 4, 2).
    return Rect(minX(), minY(), std::fabs(size.width), std::fabs(size.height));
}

bool Rect::contains(Point p) const {
    if (isNull()) return false;
    const Rect r = standardized();
    // For (0, 0, 10, 10), (0, 0) is inside and (10, 5) is not.
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    const Rect a = standardized();
    const Rect b = other.standardized();
    // Closed comparisons, so a rectangle contains itself and any rectangle sharing its edges from
    // within.
    return b.minX() >= a.minX() && b.maxX() <= a.maxX() && b.minY() >= a.minY() && b.maxY() <= a.maxY();
}

bool Rect::intersects(const Rect& other) const {
    const Rect r = intersection(other);
    // Touching rectangles give a zero-width intersection, which isEmpty rejects.
    return !r.isEmpty();
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    const Rect a = standardized();
    const Rect b = other.standardized();
    const double x0 = std::max(a.minX(), b.minX());
    const double y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX());
    const double y1 = std::min(a.maxY(), b.maxY());
    // The strict test keeps shared edges: (0, 0, 10, 10) with (10, 0, 5, 5) gives (10, 0, 0, 5),
    // not null.
    if (x1 < x0 || y1 < y0) return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect& other) const {
    // A null rectangle acts as the identity, so a union can start from null().
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    const Rect a = standardized();
    const Rect b = other.standardized();
    const double x0 = std::min(a.minX(), b.minX());
    const double y0 = std::min(a.minY(), b.minY());
    const double x1 = std::max(a.maxX(), b.maxX());
    const double y1 = std::max(a.maxY(), b.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // A width of 10 inset by 5 keeps a zero-width rectangle; inset by 6 it would be -2 and gives
    // null.
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

Rect Rect::inset(const Insets& in) const {
    // Like the edge-inset helper of the phone platform: no standardising, sizes may go negative.
    return Rect(origin.x + in.left, origin.y + in.top, size.width - in.left - in.right,
                size.height - in.top - in.bottom);
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

Rect Rect::integral() const {
    if (isNull()) return *this;
    const Rect r = standardized();
    // A tiny tolerance keeps 374.99999999 from growing a whole extra pixel.
    const double eps = 1e-9;
    const double x0 = std::floor(r.minX() + eps);
    const double y0 = std::floor(r.minY() + eps);
    const double x1 = std::ceil(r.maxX() - eps);
    const double y1 = std::ceil(r.maxY() - eps);
    // For minX 2.3 and maxX 7.6 this gives (2, …, 6, …), and 10.0000000001 rounds to 10, not 11.
    return Rect(x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
}

std::string describe(Point p) { return "{" + geometryNumber(p.x) + ", " + geometryNumber(p.y) + "}"; }

std::string describe(Size s) { return "{" + geometryNumber(s.width) + ", " + geometryNumber(s.height) + "}"; }

// Rect(0, 0, 375, 812.5) gives "{{0, 0}, {375, 812.5}}".
std::string Rect::description() const { return "{" + describe(origin) + ", " + describe(size) + "}"; }

}  // namespace gfx
