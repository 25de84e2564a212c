#pragma once
#include <cmath>
#include <limits>
#include <string>

namespace gfx {

// Screens write some constants in single precision (0.1f is 0.10000000149011612 as a double);
// this gives a double the value it would have after a trip through a float.
inline double floatRound(double value) { return static_cast<double>(static_cast<float>(value)); }

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Distances from each edge, positive inwards.
struct Insets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const Insets&, const Insets&) = default;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
};

// A rectangle in points, y down. Operations standardise negative sizes first, as the phone
// platform's do. The null rectangle (the result of intersecting disjoint rectangles) has an
// infinite origin; union ignores it.
struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    friend bool operator==(const Rect&, const Rect&) = default;

    static Rect null() {
        const double inf = std::numeric_limits<double>::infinity();
        return Rect(inf, inf, 0, 0);
    }
    static Rect zero() { return {}; }

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return std::fmin(origin.x, origin.x + size.width); }
    double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
    double minY() const { return std::fmin(origin.y, origin.y + size.height); }
    double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }

    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    // Null, or zero width or height.
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    Rect standardized() const;
    // Top and left edges belong to the rectangle, bottom and right edges do not, so a point on
    // a shared edge belongs to exactly one of two neighbouring rectangles.
    bool contains(Point p) const;
    bool contains(const Rect& other) const;
    // True when the two overlap with a positive area.
    bool intersects(const Rect& other) const;
    // Null when disjoint; rectangles that only touch give a zero-width (or -height) rectangle.
    Rect intersection(const Rect& other) const;
    Rect unionWith(const Rect& other) const;
    // Moves each edge inwards by dx / dy (negative grows).
    Rect insetBy(double dx, double dy) const;
    Rect inset(const Insets& insets) const;
    Rect offsetBy(double dx, double dy) const;
    // Smallest rectangle with whole-number edges containing this one.
    Rect integral() const;

    std::string description() const;  // "{{x, y}, {w, h}}" for console lines
};

std::string describe(Point p);
std::string describe(Size s);

}  // namespace gfx
