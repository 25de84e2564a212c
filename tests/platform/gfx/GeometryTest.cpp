/*
 * Checks the geometry and colour values that drawing code builds on. Rectangles are half-open:
 * they hold their top and left edges but not their bottom and right. They are standardised when a
 * size is negative, and a zero or negative result of an inset or intersection is null. Transform
 * cases fix the composition order: concat applies the receiver first, and translated() works in
 * the already scaled coordinates. The colour cases fix which hex texts parse and how channels map
 * to 8-bit values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

using gfx::AffineTransform;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

// Exact equality would fail on values built from sqrt or from π, so each of the four fields is
// compared within 1e-9.
void expectRectNear(const Rect& actual, const Rect& expected, const char* what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

TEST(Geometry, RectContainsItsTopAndLeftEdgesButNotItsBottomAndRightEdges) {
    // r covers x from 10 up to 40 and y from 20 up to 60. So (10, 59) is inside, while (40, 60)
    // lies on both excluded edges.
    const Rect r(10, 20, 30, 40);
    const struct {
        Point p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},      {{39.999, 59.999}, true}, {{40, 30}, false}, {{20, 60}, false},
        {{9.999, 30}, false},  {{20, 19.999}, false},    {{10, 59}, true},  {{40, 60}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.contains(c.p), c.inside) << gfx::describe(c.p);
    }
    // A point on a shared edge belongs to exactly one of two neighbours.
    const Rect right(40, 20, 30, 40);
    EXPECT_FALSE(r.contains(Point{40, 25}));
    EXPECT_TRUE(right.contains(Point{40, 25}));
    // Negative sizes are standardised first.
    EXPECT_TRUE(Rect(40, 60, -30, -40).contains(Point{10, 20}));
}

TEST(Geometry, IntersectionUnionAndInsetFollowThePlatformRules) {
    const Rect a(0, 0, 100, 50);
    // The overlap runs from (50, 25) to a's far corner (100, 50), giving width 50 and height 25.
    expectRectNear(a.intersection(Rect(50, 25, 100, 100)), Rect(50, 25, 50, 25), "overlap");
    EXPECT_TRUE(a.intersection(Rect(200, 0, 10, 10)).isNull());
    // Touching rectangles share a zero-width strip but do not intersect.
    EXPECT_FALSE(a.intersection(Rect(100, 0, 10, 10)).isNull());
    // The shared strip at x = 100 has zero width, so intersects() is false. A 0.5-point overlap,
    // as in the next line, counts.
    EXPECT_FALSE(a.intersects(Rect(100, 0, 10, 10)));
    EXPECT_TRUE(a.intersects(Rect(99.5, 0, 10, 10)));
    // x spans −10 to 100 and y spans 0 to 110, so both width and height are 110.
    expectRectNear(a.unionWith(Rect(-10, 10, 5, 100)), Rect(-10, 0, 110, 110), "union");
    expectRectNear(Rect::null().unionWith(a), a, "union with null");
    expectRectNear(a.insetBy(10, 5), Rect(10, 5, 80, 40), "inset");
    // An inset of 60 on each side of a 100-wide rectangle leaves width −20, which gives null.
    EXPECT_TRUE(a.insetBy(60, 0).isNull());
    // Tracing (2, 1, 94, 46) shows the order is top, left, bottom, right: x gains 2, y gains 1,
    // width is 100−2−4 and height is 50−1−3.
    expectRectNear(a.inset(gfx::Insets{1, 2, 3, 4}), Rect(2, 1, 94, 46), "edge insets");
    // The origin is floored to (0, 0) and the far edges 10.5 and 10.25 are raised to 11.
    expectRectNear(Rect(0.5, 0.25, 10, 10).integral(), Rect(0, 0, 11, 11), "integral");
    EXPECT_EQ(Rect(1, 2, 3, 4).description(), "{{1, 2}, {3, 4}}");
}

TEST(Geometry, BoundingBoxOfRotatedRects) {
    const struct {
        double degrees;
        Rect rect;
        Rect box;
    } cases[] = {
        {0, Rect(0, 0, 100, 50), Rect(0, 0, 100, 50)},
        {90, Rect(0, 0, 100, 50), Rect(-50, 0, 50, 100)},
        {180, Rect(0, 0, 100, 50), Rect(-100, -50, 100, 50)},
        {-90, Rect(0, 0, 100, 50), Rect(0, -100, 50, 100)},
        {45, Rect(-1, -1, 2, 2), Rect(-std::sqrt(2.0), -std::sqrt(2.0), 2 * std::sqrt(2.0), 2 * std::sqrt(2.0))},
        {30, Rect(0, 0, 4, 2), Rect(-1, 0, 2 * std::sqrt(3.0) + 1, 2 + std::sqrt(3.0))},
    };
    for (const auto& c : cases) {
        // Angles are converted from degrees to radians. At 90°, (100, 0) goes to (0, 100) and (0,
        // 50) to (−50, 0), giving the box (−50, 0, 50, 100).
        const auto t = AffineTransform::makeRotation(c.degrees * M_PI / 180);
        expectRectNear(t.apply(c.rect), c.box, std::to_string(c.degrees).c_str());
    }
}

TEST(Geometry, TransformsComposeInThePlatformOrder) {
    // Positive angles turn clockwise on screen (y down).
    const auto quarter = AffineTransform::makeRotation(M_PI / 2);
    // The x axis turns onto +y, which points down the screen.
    const Point p = quarter.apply(Point{1, 0});
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);

    // translated() acts in the transform's own coordinates: scale then translate by 10 moves 20.
    const auto scaleThenMove = AffineTransform::makeScale(2, 2).translated(10, 0);
    EXPECT_EQ(scaleThenMove.apply(Point{0, 0}), (Point{20, 0}));
    // concat applies the receiver first.
    const auto moveThenScale = AffineTransform::makeTranslation(10, 0).concat(AffineTransform::makeScale(2, 2));
    EXPECT_EQ(moveThenScale.apply(Point{0, 0}), (Point{20, 0}));
    const auto scaleThenTranslate = AffineTransform::makeScale(2, 2).concat(AffineTransform::makeTranslation(10, 0));
    EXPECT_EQ(scaleThenTranslate.apply(Point{1, 1}), (Point{12, 2}));

    // Mirror and flip.
    EXPECT_EQ(AffineTransform::makeScale(-1, 1).apply(Size{3, 4}), (Size{-3, 4}));
    // y from 0 to 20 maps to 0 to −20, which standardises to origin y −20 with height 20.
    expectRectNear(AffineTransform::makeScale(1, -1).apply(Rect(0, 0, 10, 20)), Rect(0, -20, 10, 20), "flip");

    // Scale 0.01 about a centre, then back.
    const Point c{50, 50};
    const auto about = AffineTransform::makeTranslation(-c.x, -c.y)
                           .concat(AffineTransform::makeScale(0.01, 0.01))
                           .concat(AffineTransform::makeTranslation(c.x, c.y));
    EXPECT_EQ(about.apply(c), c);
    const auto back = about.inverted();
    // about takes (3, 97) to (49.53, 50.47), and the inverse must bring it back within 1e-9.
    const Point q = back.apply(about.apply(Point{3, 97}));
    EXPECT_NEAR(q.x, 3, 1e-9);
    EXPECT_NEAR(q.y, 97, 1e-9);

    // Rotating by 3.1590458 then π is a turn of 3.1590458 + π.
    const auto arrow = AffineTransform::makeRotation(3.1590458).rotated(M_PI);
    EXPECT_TRUE(arrow.nearlyEquals(AffineTransform::makeRotation(3.1590458 + M_PI)));

    // A singular transform inverts to itself.
    const auto singular = AffineTransform::makeScale(0, 1);
    EXPECT_EQ(singular.inverted(), singular);
    EXPECT_FALSE(singular.isInvertible());
}

TEST(Geometry, FloatRoundingGivesTheSinglePrecisionValue) {
    // 0.1 has no exact float form, so the nearest single-precision value is expected. 0.5 is exact
    // and passes through unchanged.
    EXPECT_EQ(gfx::floatRound(0.1), 0.10000000149011612);
    EXPECT_EQ(gfx::floatRound(0.5), 0.5);
}

TEST(Color, HexTextAndNumbers) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> argb;
    } cases[] = {
        {"ff0808", 0xFFFF0808},  {"#403e43", 0xFF403E43}, {"0x04C7CE", 0xFF04C7CE}, {"FFCE25", 0xFFFFCE25},
        {"", std::nullopt},      {"#", std::nullopt},     {"ff080", std::nullopt},  {"ff08080", std::nullopt},
        {"gg0808", std::nullopt}, {"# 40e43", std::nullopt}, {"##403e43", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto color = gfx::Color::fromHexString(c.text);
        ASSERT_EQ(color.has_value(), c.argb.has_value()) << c.text;
        if (color) {
            EXPECT_EQ(color->argb32(), *c.argb) << c.text;
        }
    }
    const auto salmon = gfx::Color::fromHex(0xF57B6E);
    // Each channel must be exactly its byte divided by 255, not a value rounded some other way.
    EXPECT_EQ(salmon.r, 245.0f / 255.0f);
    EXPECT_EQ(salmon.g, 123.0f / 255.0f);
    EXPECT_EQ(salmon.b, 110.0f / 255.0f);
    EXPECT_EQ(salmon.a, 1.0f);
    // Bits above the colour are ignored.
    EXPECT_EQ(gfx::Color::fromHex(0x7FF57B6E), salmon);
    // Alpha 0.5 × 255 = 127.5 must come out as 0x80.
    EXPECT_EQ(gfx::Color::fromRGB255(255, 0, 0, 0.5f).argb32(), 0x80FF0000u);
    EXPECT_TRUE(gfx::Color::clear().isClear());
    EXPECT_EQ(gfx::Color::lightGray().argb32(), 0xFFAAAAAAu);
}

}  // namespace
