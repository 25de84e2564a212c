#pragma once
// Arc arithmetic shared by Path and Context (no drawing library involved).
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace gfx::detail {

struct CubicSegment {
    Point c1, c2, end;
};

// Cubic segments (≤ 90° each) of the arc; `clockwise` = increasing angles in y-down space.
// A sweep in the wrong direction wraps around, as the platform's arcs do; at most one turn.
inline std::vector<CubicSegment> arcToCubics(Point c, double r, double start, double end, bool clockwise) {
    const double twoPi = 2 * M_PI;
    double sweep = end - start;
    if (clockwise) {
        if (sweep < 0) sweep = std::fmod(sweep, twoPi) + twoPi;
        if (sweep > twoPi) sweep = twoPi;
    } else {
        if (sweep > 0) sweep = std::fmod(sweep, twoPi) - twoPi;
        if (sweep < -twoPi) sweep = -twoPi;
    }
    std::vector<CubicSegment> out;
    if (sweep == 0 || !std::isfinite(sweep)) return out;
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
    const double step = sweep / n;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double a0 = start;
    for (int i = 0; i < n; ++i) {
        const double a1 = a0 + step;
        const Point p0{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
        const Point p3{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
        const Point c1{p0.x - k * r * std::sin(a0), p0.y + k * r * std::cos(a0)};
        const Point c2{p3.x + k * r * std::sin(a1), p3.y - k * r * std::cos(a1)};
        out.push_back({c1, c2, p3});
        a0 = a1;
    }
    return out;
}

struct TangentArc {
    Point start;  // first tangent point
    Point center;
    double radius;
    double startAngle;
    double endAngle;
    bool clockwise;
};

// The arc of radius r tangent to p0→p1 and p1→p2; nullopt when the lines are collinear,
// a point repeats or r is not positive (the caller then draws a line to p1).
inline std::optional<TangentArc> tangentArc(Point p0, Point p1, Point p2, double r) {
    if (!(r > 0) || !std::isfinite(r)) return std::nullopt;
    double v1x = p0.x - p1.x, v1y = p0.y - p1.y;
    double v2x = p2.x - p1.x, v2y = p2.y - p1.y;
    const double l1 = std::hypot(v1x, v1y), l2 = std::hypot(v2x, v2y);
    if (l1 < 1e-12 || l2 < 1e-12) return std::nullopt;
    v1x /= l1;
    v1y /= l1;
    v2x /= l2;
    v2y /= l2;
    const double cross = v1x * v2y - v1y * v2x;
    if (std::fabs(cross) < 1e-12) return std::nullopt;
    const double cosPhi = std::clamp(v1x * v2x + v1y * v2y, -1.0, 1.0);
    const double phi = std::acos(cosPhi);  // angle at p1 between the two lines
    const double dist = r / std::tan(phi / 2);
    const Point t1{p1.x + v1x * dist, p1.y + v1y * dist};
    const Point t2{p1.x + v2x * dist, p1.y + v2y * dist};
    double bx = v1x + v2x, by = v1y + v2y;
    const double bl = std::hypot(bx, by);
    bx /= bl;
    by /= bl;
    const double centerDist = r / std::sin(phi / 2);
    const Point center{p1.x + bx * centerDist, p1.y + by * centerDist};
    const double a0 = std::atan2(t1.y - center.y, t1.x - center.x);
    const double a1 = std::atan2(t2.y - center.y, t2.x - center.x);
    double sweep = a1 - a0;
    while (sweep > M_PI) sweep -= 2 * M_PI;
    while (sweep <= -M_PI) sweep += 2 * M_PI;
    return TangentArc{t1, center, r, a0, a0 + sweep, sweep > 0};
}

}  // namespace gfx::detail
