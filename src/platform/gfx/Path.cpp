/*
 * Builds vector shapes as a list of move, line, cubic-curve and close elements, and tracks the
 * current point and the start of the open subpath so later segments and close() know where to
 * continue. Rectangles, rounded rectangles, ellipses, arcs and quadratics are all reduced to those
 * four elements as they are added, with arcs split into cubics by detail::arcToCubics. Readers
 * walk the same list: boundingBox grows a box over the stored points, transformed replays them
 * through an affine map, and contains flattens curves into edges and counts where they cross a
 * rightward ray.
 */
#include "platform/gfx/Path.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/internal/ArcGeometry.h"

namespace gfx {

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::ellipse(const Rect& r) {
    Path p;
    p.addEllipse(r);
    return p;
}

// Each set bit copies radius into that corner, and the other corners keep 0 and stay square. For
// example, RectCornerTopLeft | RectCornerBottomRight (1 | 8) rounds only those two corners.
Path Path::roundedRect(const Rect& r, double radius, unsigned corners) {
    CornerRadii radii;
    if (corners & RectCornerTopLeft) radii.topLeft = radius;
    if (corners & RectCornerTopRight) radii.topRight = radius;
    if (corners & RectCornerBottomRight) radii.bottomRight = radius;
    if (corners & RectCornerBottomLeft) radii.bottomLeft = radius;
    return roundedRect(r, radii);
}

Path Path::roundedRect(const Rect& rect, const CornerRadii& radii) {
    Path p;
    if (rect.isNull()) return p;
    // Standardizing makes minX < maxX and minY < maxY, so the corner positions below hold even for
    // a rect given with negative width or height.
    const Rect r = rect.standardized();
    // Each radius is clamped to [0, half the shorter side]. For a 100×40 rect, radius 30 becomes
    // 20 and −5 becomes 0. Two radii on one side therefore never add up to more than that side.
    const double limit = std::min(r.width(), r.height()) / 2;
    auto clampRadius = [limit](double v) { return std::clamp(v, 0.0, limit); };
    const double tl = clampRadius(radii.topLeft), tr = clampRadius(radii.topRight);
    const double br = clampRadius(radii.bottomRight), bl = clampRadius(radii.bottomLeft);
    const double pi = M_PI;
    // The outline runs clockwise on screen: the top edge from after the top-left corner, then the
    // right, bottom and left edges, each followed by a quarter-turn arc (−π/2→0, 0→π/2, π/2→π,
    // π→3π/2).
    p.moveTo({r.minX() + tl, r.minY()});
    p.lineTo({r.maxX() - tr, r.minY()});
    // A zero radius skips the arc, so that corner is a plain square join.
    if (tr > 0) p.addArc({r.maxX() - tr, r.minY() + tr}, tr, -pi / 2, 0, true);
    p.lineTo({r.maxX(), r.maxY() - br});
    if (br > 0) p.addArc({r.maxX() - br, r.maxY() - br}, br, 0, pi / 2, true);
    p.lineTo({r.minX() + bl, r.maxY()});
    if (bl > 0) p.addArc({r.minX() + bl, r.maxY() - bl}, bl, pi / 2, pi, true);
    p.lineTo({r.minX(), r.minY() + tl});
    if (tl > 0) p.addArc({r.minX() + tl, r.minY() + tl}, tl, pi, 3 * pi / 2, true);
    p.close();
    return p;
}

void Path::moveTo(Point pt) {
    elements_.push_back({Op::Move, {pt, {}, {}}});
    // Both points are reset, so close() returns here and a new subpath starts at pt.
    current_ = pt;
    subpathStart_ = pt;
}

void Path::lineTo(Point pt) {
    // With no current point, a line becomes a move, so no subpath begins with a Line element.
    if (!current_) {
        moveTo(pt);
        return;
    }
    elements_.push_back({Op::Line, {pt, {}, {}}});
    current_ = pt;
}

void Path::curveTo(Point c1, Point c2, Point end) {
    // With no current point, the curve starts at its first control point through an implicit move.
    if (!current_) moveTo(c1);
    elements_.push_back({Op::Curve, {c1, c2, end}});
    current_ = end;
}

void Path::quadTo(Point c, Point end) {
    // The quadratic is turned into a cubic: each cubic control sits two thirds of the way from an
    // end toward c. With p0 (0,0), c (3,0) and end (3,3), c1 is (2,0) and c2 is (3,1). With no
    // current point, p0 is c itself.
    const Point p0 = current_.value_or(c);
    if (!current_) moveTo(c);
    const Point c1{p0.x + 2.0 / 3.0 * (c.x - p0.x), p0.y + 2.0 / 3.0 * (c.y - p0.y)};
    const Point c2{end.x + 2.0 / 3.0 * (c.x - end.x), end.y + 2.0 / 3.0 * (c.y - end.y)};
    curveTo(c1, c2, end);
}

void Path::close() {
    // close() does nothing before any point. Afterwards the current point goes back to the subpath
    // start, so the next lineTo continues from there.
    if (!current_) return;
    elements_.push_back({Op::Close, {}});
    current_ = subpathStart_;
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    // The !(radius > 0) form also rejects a NaN radius. Rejected input adds nothing.
    if (!(radius > 0) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
    // Angles are y-down, so a positive sine moves the point downward.
    const Point start{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
    if (current_) {
        lineTo(start);
    } else {
        moveTo(start);
    }
    for (const auto& seg : detail::arcToCubics(center, radius, startAngle, endAngle, clockwise)) {
        curveTo(seg.c1, seg.c2, seg.end);
    }
}

void Path::addArcToPoint(Point p1, Point p2, double radius) {
    // With no current point, only a move to p1 is added and no arc is drawn.
    if (!current_) {
        moveTo(p1);
        return;
    }
    const auto arc = detail::tangentArc(*current_, p1, p2, radius);
    // tangentArc gives no value for degenerate input, and then a straight line to p1 is added
    // instead.
    if (!arc) {
        lineTo(p1);
        return;
    }
    lineTo(arc->start);
    addArc(arc->center, arc->radius, arc->startAngle, arc->endAngle, arc->clockwise);
}

void Path::addRect(const Rect& rect) {
    // The rect is not standardized, so a negative width or height traces the same four corners in
    // the opposite direction.
    if (rect.isNull()) return;
    const Rect r = rect;  // keep the direction the caller gave, like the platform
    moveTo(r.origin);
    lineTo({r.x() + r.width(), r.y()});
    lineTo({r.x() + r.width(), r.y() + r.height()});
    lineTo({r.x(), r.y() + r.height()});
    close();
}

void Path::addEllipse(const Rect& rect) {
    if (rect.isNull()) return;
    const Rect r = rect.standardized();
    const double rx = r.width() / 2, ry = r.height() / 2;
    const Point c = r.center();
    // A unit circle scaled: four cubic quarters, clockwise from the right-most point.
    const auto quarters = detail::arcToCubics({0, 0}, 1.0, 0, 2 * M_PI, true);
    // Maps the unit circle onto the ellipse. For rect (0,0,20,10), rx is 10, ry is 5 and c is
    // (10,5), so (1,0) maps to (20,5).
    auto map = [&](Point p) { return Point{c.x + p.x * rx, c.y + p.y * ry}; };
    moveTo(map({1, 0}));
    for (const auto& seg : quarters) curveTo(map(seg.c1), map(seg.c2), map(seg.end));
    close();
}

void Path::addPath(const Path& other) {
    // Elements are replayed through the public calls, so this path's current point and subpath
    // start follow the appended path.
    for (const Element& e : other.elements_) {
        switch (e.op) {
            case Op::Move: moveTo(e.points[0]); break;
            case Op::Line: lineTo(e.points[0]); break;
            case Op::Curve: curveTo(e.points[0], e.points[1], e.points[2]); break;
            case Op::Close: close(); break;
        }
    }
}

std::optional<Point> Path::currentPoint() const { return current_; }

Rect Path::boundingBox() const {
    // The box starts as Rect::null(), and each point is unioned in as a zero-size rect. Control
    // points count too, so the box can be larger than the drawn curve.
    Rect box = Rect::null();
    auto grow = [&box](Point p) { box = box.unionWith(Rect(p.x, p.y, 0, 0)); };
    for (const Element& e : elements_) {
        switch (e.op) {
            case Op::Move:
            case Op::Line: grow(e.points[0]); break;
            case Op::Curve:
                for (const Point& p : e.points) grow(p);
                break;
            case Op::Close: break;
        }
    }
    return box;
}

// Every point is mapped, control points included. That is enough for cubics because an affine map
// carries a Bézier curve's control points to the transformed curve's control points.
Path Path::transformed(const AffineTransform& t) const {
    Path out;
    for (const Element& e : elements_) {
        switch (e.op) {
            case Op::Move: out.moveTo(t.apply(e.points[0])); break;
            case Op::Line: out.lineTo(t.apply(e.points[0])); break;
            case Op::Curve: out.curveTo(t.apply(e.points[0]), t.apply(e.points[1]), t.apply(e.points[2])); break;
            case Op::Close: out.close(); break;
        }
    }
    return out;
}

bool Path::contains(Point p, FillRule rule) const {
    // Flatten curves and count crossings: no drawing library needed for a hit test.
    std::vector<std::pair<Point, Point>> edges;
    std::optional<Point> start, cur;
    auto addEdge = [&](Point a, Point b) { edges.emplace_back(a, b); };
    for (const Element& e : elements_) {
        switch (e.op) {
            case Op::Move:
                // A new move ends the previous subpath: if that subpath is still open, an edge
                // back to its start closes it, as a fill would.
                if (cur && start && !(*cur == *start)) addEdge(*cur, *start);
                start = cur = e.points[0];
                break;
            case Op::Line:
                if (cur) addEdge(*cur, e.points[0]);
                cur = e.points[0];
                break;
            case Op::Curve: {
                if (!cur) break;
                const Point p0 = *cur;
                // Each curve becomes a fixed 16 chords, evaluated in cubic Bernstein form from the
                // current point through both controls to the end.
                const int steps = 16;
                Point prev = p0;
                for (int i = 1; i <= steps; ++i) {
                    const double t = static_cast<double>(i) / steps;
                    const double mt = 1 - t;
                    const Point q{mt * mt * mt * p0.x + 3 * mt * mt * t * e.points[0].x +
                                      3 * mt * t * t * e.points[1].x + t * t * t * e.points[2].x,
                                  mt * mt * mt * p0.y + 3 * mt * mt * t * e.points[0].y +
                                      3 * mt * t * t * e.points[1].y + t * t * t * e.points[2].y};
                    addEdge(prev, q);
                    prev = q;
                }
                cur = e.points[2];
                break;
            }
            case Op::Close:
                if (cur && start) addEdge(*cur, *start);
                cur = start;
                break;
        }
    }
    if (cur && start && !(*cur == *start)) addEdge(*cur, *start);  // fills close open subpaths

    int winding = 0;
    int crossings = 0;
    for (const auto& [a, b] : edges) {
        // The half-open test counts an edge only when it straddles the ray's y. A vertex lying on
        // the ray is counted once, and horizontal edges never pass, so the division below never
        // divides by zero.
        if ((a.y <= p.y) != (b.y <= p.y)) {
            // This is the x where the edge meets the horizontal line through p, and only crossings
            // strictly to its right count.
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x > p.x) {
                ++crossings;
                // In y-down coordinates, a downward edge adds 1 and an upward edge subtracts 1.
                winding += (b.y > a.y) ? 1 : -1;
            }
        }
    }
    // For two nested squares drawn in the same direction, a point inside the inner one has winding
    // 2 and 2 crossings. It is inside under Winding and outside under EvenOdd.
    return rule == FillRule::EvenOdd ? (crossings % 2) == 1 : winding != 0;
}

}  // namespace gfx
