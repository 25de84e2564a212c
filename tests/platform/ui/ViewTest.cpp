/*
 * Checks the view tree of the ui layer: how frame, centre, bounds and transform relate, how points
 * convert between views, how hit testing picks a view, how subviews are ordered and joined to a
 * window, how autoresizing and layout passes run, and what rendering paints. Each test builds its
 * own small tree of shared views, changes one property at a time and reads the result back against
 * numbers worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/gfx/Context.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using gfx::AffineTransform;
using gfx::Point;
using gfx::Rect;
using ui::View;

namespace {

// Compares both coordinates within 1e-9, because turning by pi/2 leaves tiny floating-point
// residue where an exact comparison would fail.
void expectNear(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(View, FrameFollowsCentreBoundsAndTransform) {
    auto v = std::make_shared<View>(Rect(10, 20, 100, 50));
    // The centre is the frame's middle, (10 + 100/2, 20 + 50/2) = (60, 45), while the bounds keep
    // the size but start at the origin.
    EXPECT_EQ(v->center(), (Point{60, 45}));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    v->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    // The frame is the box around the bounds turned about the unchanged centre: 50 wide and 100
    // high, so x = 60 − 25 = 35 and y = 45 − 50 = −5.
    Rect f = v->frame();
    EXPECT_NEAR(f.x(), 35, 1e-9);
    EXPECT_NEAR(f.y(), -5, 1e-9);
    EXPECT_NEAR(f.width(), 50, 1e-9);
    EXPECT_NEAR(f.height(), 100, 1e-9);
    EXPECT_EQ(v->bounds().size, (gfx::Size{100, 50}));  // bounds never change with the transform
}

TEST(View, PointsConvertThroughRotatedMirroredAndScrolledViews) {
    auto root = std::make_shared<View>(Rect(0, 0, 400, 400));
    auto a = std::make_shared<View>(Rect(100, 100, 100, 100));
    auto b = std::make_shared<View>(Rect(10, 10, 20, 20));
    root->addSubview(a);
    a->addSubview(b);

    // b sits at (10,10) inside a, so b's own origin is a's point (10,10) before a's bounds or
    // transform move it.
    struct Case {
        const char* name;
        AffineTransform transformA;
        Point boundsOriginA;
        Point inB;
        Point expectedInRoot;
    };
    // Worked values: scrolling a's bounds origin to (0,30) moves its content up, giving (100+10,
    // 100+10−30) = (110, 80); scaling doubles b's (5,5), which is a's (15,15), about a's centre:
    // 150 + 2·(15−50) = 80.
    const Case cases[] = {
        {"plain", {}, {0, 0}, {0, 0}, {110, 110}},
        {"scrolled", {}, {0, 30}, {0, 0}, {110, 80}},
        // a turns a quarter clockwise about its centre (150,150): its point (10,10) lands at (190,110)
        {"rotated", AffineTransform::makeRotation(std::numbers::pi / 2), {0, 0}, {0, 0}, {190, 110}},
        // mirrored left-right about its centre: (10,10) lands at (190,110)
        {"mirrored", AffineTransform::makeScale(-1, 1), {0, 0}, {0, 0}, {190, 110}},
        {"scaled", AffineTransform::makeScale(2, 2), {0, 0}, {5, 5}, {80, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets both the transform and the bounds origin, so no case inherits the
        // previous one's state.
        a->setTransform(c.transformA);
        a->setBounds(Rect(c.boundsOriginA.x, c.boundsOriginA.y, 100, 100));
        Point p = b->convertPointToView(c.inB, root.get());
        expectNear(p, c.expectedInRoot);
        // Both reverse conversions, from root into b in either call form, must land back on the
        // starting point.
        expectNear(b->convertPointFromView(p, root.get()), c.inB);
        expectNear(root->convertPointToView(p, b.get()), c.inB);
    }
}

TEST(View, HitTestingSkipsHiddenDisabledAndTransparentViewsAndFollowsTransforms) {
    auto root = std::make_shared<View>(Rect(0, 0, 300, 300));
    auto child = std::make_shared<View>(Rect(100, 100, 100, 50));
    root->addSubview(child);
    // The child's frame spans x 100 to 200 and y 100 to 150; the left and top edges count as
    // inside, as (100,100) shows.
    EXPECT_EQ(root->hitTest({150, 120}, nullptr), child);
    EXPECT_EQ(root->hitTest({99.9, 120}, nullptr), root);
    // Bottom and right edges belong to the neighbour.
    EXPECT_EQ(root->hitTest({200, 120}, nullptr), root);
    EXPECT_EQ(root->hitTest({100, 100}, nullptr), child);

    child->setHidden(true);
    EXPECT_EQ(root->hitTest({150, 120}, nullptr), root);
    child->setHidden(false);
    child->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({150, 120}, nullptr), root);
    child->setUserInteractionEnabled(true);
    // An alpha as low as 0.005 makes hit testing pass over the child, just as hiding it does.
    child->setAlpha(0.005);
    EXPECT_EQ(root->hitTest({150, 120}, nullptr), root);
    child->setAlpha(1);

    // Turned a quarter: now 50 wide and 100 high about the same centre (150,125).
    child->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    // Turned, the child spans x 125 to 175 and y 75 to 175: (150,170) is newly inside, while
    // (110,125), inside before, now falls to the root.
    EXPECT_EQ(root->hitTest({150, 170}, nullptr), child);
    EXPECT_EQ(root->hitTest({110, 125}, nullptr), root);
}

TEST(View, PointInsideOverrideWidensTheTarget) {
    struct Wide : View {
        using View::View;
        // Hit testing consults this override instead of the frame, so it can accept points outside
        // the view's 20 by 20 square.
        bool pointInside(const Point& p, const ui::Event*) const override {
            return bounds().insetBy(-60, -60).contains(p);
        }
    };
    auto root = std::make_shared<View>(Rect(0, 0, 300, 300));
    auto handle = std::make_shared<Wide>(Rect(100, 100, 20, 20));
    root->addSubview(handle);
    // (170,170) is (70,70) in the handle, outside its bounds but inside the widened square from
    // −60 to 80.
    EXPECT_EQ(root->hitTest({170, 170}, nullptr), handle);
}

TEST(View, SubviewOrderAndTagsAndWindowMembership) {
    auto window = std::make_shared<ui::Window>(Rect(0, 0, 100, 100));
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    auto c = std::make_shared<View>();
    c->setTag(7);
    window->addSubview(a);
    window->addSubview(b);
    // Inserting below b puts c just before b in the array, whose last entry is the frontmost view.
    window->insertSubviewBelow(c, b.get());
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{a, c, b}));
    window->bringSubviewToFront(a.get());
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{c, b, a}));
    EXPECT_EQ(window->viewWithTag(7), c);
    auto grandchild = std::make_shared<View>();
    c->addSubview(grandchild);
    EXPECT_EQ(grandchild->window(), window.get());
    // Removing c takes its whole subtree out of the window, so the grandchild's window is cleared
    // too.
    c->removeFromSuperview();
    EXPECT_EQ(grandchild->window(), nullptr);
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_EQ(window->subviews().size(), 2u);
}

TEST(View, FlexibleWidthAndMarginShareTheSuperviewsGrowth) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto bar = std::make_shared<View>(Rect(10, 80, 80, 20));
    bar->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    root->addSubview(bar);
    root->setFrame(Rect(0, 0, 200, 150));
    // Horizontally only the width is flexible, so it takes all 100 points of growth (80 + 100 =
    // 180 at x 10); vertically only the top margin is, so y gains all 50 (80 + 50 = 130).
    EXPECT_EQ(bar->frame(), Rect(10, 130, 180, 20));
}

TEST(View, LayoutRunsOnceAfterChangesTopDown) {
    struct Counting : View {
        using View::View;
        int layouts = 0;
        std::vector<std::string>* log = nullptr;
        std::string name;
        void layoutSubviews() override {
            ++layouts;
            if (log) log->push_back(name);
        }
    };
    std::vector<std::string> log;
    auto parent = std::make_shared<Counting>(Rect(0, 0, 100, 100));
    auto child = std::make_shared<Counting>(Rect(0, 0, 10, 10));
    parent->log = child->log = &log;
    parent->name = "parent";
    child->name = "child";
    parent->addSubview(child);
    // Both views start out needing layout, and the parent's pass runs before its child's.
    parent->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    parent->layoutIfNeeded();
    EXPECT_EQ(log.size(), 2u);
    // Changing only the child's frame marks the child alone, so the child lays out again while the
    // parent's count stays at 1.
    child->setFrame(Rect(0, 0, 20, 20));
    parent->layoutIfNeeded();
    EXPECT_EQ(log.back(), "child");
    EXPECT_EQ(parent->layouts, 1);
}

// Pixels of a rendered tree: background, clipped rounded corner, a rotated child, alpha.
TEST(ViewRendering, DrawsBackgroundsCornersTransformsAndAlpha) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    root->setBackgroundColor(gfx::Color::white());
    auto card = std::make_shared<View>(Rect(10, 10, 40, 40));
    card->setBackgroundColor(gfx::Color::red());
    card->layer()->setCornerRadius(10);
    card->setClipsToBounds(true);
    auto inner = std::make_shared<View>(Rect(0, 0, 40, 40));
    inner->setBackgroundColor(gfx::Color::blue());
    card->addSubview(inner);  // clipped by the card's rounded corners
    root->addSubview(card);
    auto bar = std::make_shared<View>(Rect(60, 70, 30, 6));
    bar->setBackgroundColor(gfx::Color::green());
    bar->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));  // now 6 wide, 30 high
    root->addSubview(bar);
    auto veil = std::make_shared<View>(Rect(0, 90, 100, 10));
    veil->setBackgroundColor(gfx::Color::black());
    veil->setAlpha(0.5);
    root->addSubview(veil);

    gfx::Image img = ui::renderView(*root, 1.0, true);
    ASSERT_EQ(img.pixelWidth(), 100);
    EXPECT_EQ(img.pixelARGB(5, 5), 0xFFFFFFFFu);    // background
    // (11,11) lies inside the card's frame but beyond the arc of its 10-point corner, so the clip
    // leaves the white background showing, neither red nor blue.
    EXPECT_EQ(img.pixelARGB(11, 11), 0xFFFFFFFFu);  // outside the rounded corner
    EXPECT_EQ(img.pixelARGB(30, 30), 0xFF0000FFu);  // inner view inside the card
    // The bar turns about its centre (75,73) to cover x 72 to 78 and y 58 to 88, so (75,62) is
    // green while (65,73), inside the unturned 60..90 by 70..76, stays white.
    EXPECT_EQ(img.pixelARGB(75, 62), 0xFF00FF00u);  // rotated bar, below its unrotated frame
    EXPECT_EQ(img.pixelARGB(65, 73), 0xFFFFFFFFu);  // where the bar would be unrotated
    auto veilPixel = img.colorAt(50, 95);
    // Black at half alpha over white leaves each channel near 0.5.
    EXPECT_NEAR(veilPixel.r, 0.5, 0.01);
}

TEST(ViewRendering, RendersAViewAtAPixelSizeKeepingItsOwnPositionOut) {
    auto canvas = std::make_shared<View>(Rect(37, 50, 100, 100));
    canvas->setBackgroundColor(gfx::Color::white());
    auto sticker = std::make_shared<View>(Rect(50, 0, 50, 50));
    sticker->setBackgroundColor(gfx::Color::red());
    canvas->addSubview(sticker);
    // The 100-point canvas fills 1200 pixels, 12 a point, with its own origin (37,50) left out;
    // the sticker covers pixels 600 to 1200 across and 0 to 600 down, so only the first probe is
    // red.
    gfx::Image img = ui::renderViewToPixels(*canvas, 1200, 1200, true);
    ASSERT_EQ(img.pixelWidth(), 1200);
    ASSERT_EQ(img.pixelHeight(), 1200);
    EXPECT_EQ(img.pixelARGB(900, 100), 0xFFFF0000u);
    EXPECT_EQ(img.pixelARGB(300, 100), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixelARGB(900, 700), 0xFFFFFFFFu);
}

}  // namespace
