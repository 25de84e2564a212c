#pragma once
#include <optional>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Geometry.h"

namespace gfx {

enum class FillRule { Winding, EvenOdd };

// Corner bits, as the platform numbers them.
enum RectCorner : unsigned {
    RectCornerTopLeft = 1u << 0,
    RectCornerTopRight = 1u << 1,
    RectCornerBottomLeft = 1u << 2,
    RectCornerBottomRight = 1u << 3,
    RectCornerAll = 15u,
};

struct CornerRadii {
    double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
};

// A shape kept as plain data (moves, lines, cubic curves, closes) so layers can hold it,
// transform it and hand it to a Context. Arcs become cubic curves as they are added.
//
// Angles are in radians in y-down coordinates: 0 points right, π/2 points down.
// `clockwise` means clockwise as seen on screen (angles increasing).
class Path {
public:
    enum class Op { Move, Line, Curve, Close };
    struct Element {
        Op op;
        Point points[3];  // Move/Line: [0]; Curve: control 1, control 2, end
    };

    static Path rect(const Rect& r);
    static Path ellipse(const Rect& r);
    // Radius clamped to half the shorter side; only the corners named in `corners` round.
    static Path roundedRect(const Rect& r, double radius, unsigned corners = RectCornerAll);
    static Path roundedRect(const Rect& r, const CornerRadii& radii);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void quadTo(Point control, Point end);
    void close();
    // Adds a line from the current point (if any) to the arc's start, then the arc.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    // The platform's arc-to-point: the arc of `radius` tangent to the lines current→p1 and
    // p1→p2, preceded by a line to its first tangent point. Degenerate input adds a line to p1.
    void addArcToPoint(Point p1, Point p2, double radius);
    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    void addPath(const Path& other);

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    std::optional<Point> currentPoint() const;
    // Box of every point, control points included.
    Rect boundingBox() const;
    Path transformed(const AffineTransform& t) const;
    // Point inside the filled shape.
    bool contains(Point p, FillRule rule = FillRule::Winding) const;

private:
    std::vector<Element> elements_;
    std::optional<Point> current_;
    std::optional<Point> subpathStart_;
};

}  // namespace gfx
