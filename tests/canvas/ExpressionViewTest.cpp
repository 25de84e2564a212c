#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "canvas/CanvasFixture.h"
#include "platform/gfx/Context.h"

namespace canvas_test {
namespace {

using gfx::Point;
using gfx::Rect;

void expectDirection(Point v, Point unit) {
    const double len = std::hypot(v.x, v.y);
    expectPoint({v.x / len, v.y / len}, unit, 1e-6);
}

struct Sticker : CanvasScreen {
    // Where a point of the sticker's own (untransformed) space lies on the canvas.
    static Point onCanvas(const JExpressionView& sticker, Point local) {
        return sticker.convertPointToView(local, sticker.superview().get());
    }
};

// Sizing on the default screen: 375 points wide at scale 2.
TEST_F(Sticker, IsSizedFromThePictureForTheScreen) {
    const struct {
        int w, h;
        double layerW, layerH;
    } cases[] = {
        {600, 300, 366, 216},         // 300 x 150 points, not reduced
        {1000, 500, 328.5, 197.25},   // 500 > 337.5: the longer side becomes 262.5
        {400, 800, 197.25, 328.5},    // the same, standing
        {700, 700, 416, 416},         // 350 points square: over 337.5 ...
        {674, 674, 403, 403},         // ... 337 is not
        {3, 3, 67, 67},               // a 1.5-point picture floors to 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        canvas->clearAll();
        canvas->addExpression(picture(c.w, c.h));
        auto sticker = topSticker();
        ASSERT_TRUE(sticker);
        const double expectW = c.w == 700 ? 262.5 + 66 : c.layerW;
        const double expectH = c.w == 700 ? 262.5 + 66 : c.layerH;
        EXPECT_NEAR(sticker->bounds().width(), expectW, 1e-4);
        EXPECT_NEAR(sticker->bounds().height(), expectH, 1e-4);
        expectPoint(sticker->center(), {187.5, 187.5});
        expectRect(sticker->expressionImageView()->frame(), {33, 33, expectW - 66, expectH - 66}, 1e-4);
        expectRect(sticker->zoomImageView()->frame(), {expectW - 49.5, expectH - 49.5, 33, 33}, 1e-4);
        expectRect(sticker->mirrorImageView()->frame(), {16.5, expectH - 49.5, 33, 33}, 1e-4);
        expectRect(sticker->deleteImageView()->frame(), {16.5, 16.5, 33, 33}, 1e-4);
        EXPECT_FALSE(sticker->deleteImageView()->isHidden());
    }
}

TEST_F(Sticker, BodyDragMovesIt) {
    canvas->addExpression(picture(600, 300));
    auto sticker = topSticker();
    drag({187.5, 187.5}, {207.5, 177.5});
    expectPoint(sticker->center(), {207.5, 177.5});
    EXPECT_EQ(sticker->latchType(), JExpressionView::kLatchNone);
}

TEST_F(Sticker, ZoomContinuesFromTheCurrentSizeSquaresTurnsAndStopsAt132) {
    canvas->addExpression(picture(600, 300));  // layer 366 x 216 around (187.5, 187.5)
    auto sticker = topSticker();
    const Point o{187.5, 187.5};
    const Point handle{o.x + 150, o.y + 75};
    const double r = std::hypot(150.0, 75.0);
    down(handle);
    EXPECT_EQ(sticker->latchType(), JExpressionView::kLatchZoom);
    // Same distance from the centre, straight to the right: a 366-point square turned by
    // -45°, so the handle's corner points at the finger.
    move({o.x + r, o.y});
    EXPECT_NEAR(sticker->bounds().width(), 366, 1e-3);
    EXPECT_NEAR(sticker->bounds().height(), 366, 1e-3);
    expectPoint(sticker->center(), o);
    EXPECT_NEAR(sticker->rotationAngle(), -std::numbers::pi / 4, 1e-6);
    expectDirection(onCanvas(*sticker, sticker->zoomImageView()->center()) - o, {1, 0});
    expectRect(sticker->expressionImageView()->frame(), {33, 33, 300, 300}, 1e-3);
    // Straight down, to the left: the angle follows the finger in every quadrant.
    move({o.x, o.y + r});
    EXPECT_NEAR(sticker->rotationAngle(), std::numbers::pi / 4, 1e-6);
    move({o.x - r, o.y});
    EXPECT_NEAR(sticker->rotationAngle(), -std::numbers::pi - std::numbers::pi / 4, 1e-6);
    expectDirection(onCanvas(*sticker, sticker->zoomImageView()->center()) - o, {-1, 0});
    // Right on the centre the finger has no direction: the angle stays, nothing turns NaN.
    const double before = sticker->rotationAngle();
    move(o);
    EXPECT_EQ(sticker->rotationAngle(), before);
    EXPECT_TRUE(std::isfinite(sticker->transform().a) && std::isfinite(sticker->transform().b));
    EXPECT_EQ(sticker->bounds().size, (gfx::Size{132, 132}));
    expectPoint(sticker->center(), o);
    move({o.x + 1, o.y});
    EXPECT_EQ(sticker->bounds().size, (gfx::Size{132, 132}));
    up({o.x + 1, o.y});

    // The turned sticker still answers on its handles: the delete handle, wherever the
    // turn put it, removes it.
    const Point deleteAt = onCanvas(*sticker, sticker->deleteImageView()->center());
    tap(deleteAt);
    EXPECT_EQ(sticker->superview(), nullptr);
}

gfx::Image twoColourPicture() {
    auto c = gfx::Context::create({200, 200}, 1.0);
    c->setFillColor(gfx::Color::red());
    c->fillRect({0, 0, 100, 200});
    c->setFillColor(gfx::Color::blue());
    c->fillRect({100, 0, 100, 200});
    c->setFillColor(gfx::Color::green());
    c->fillRect({0, 0, 30, 30});
    return c->makeImage();
}

bool samePixels(const gfx::Image& a, const gfx::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (a.pixelARGB(x, y) != b.pixelARGB(x, y)) return false;
    return true;
}

TEST_F(Sticker, MirrorOnReleaseOverTheLayerTwiceGivesTheOriginalPixels) {
    const gfx::Image original = twoColourPicture();
    canvas->addExpression(original);  // 100 points: layer 166 x 166 around (187.5, 187.5)
    auto sticker = topSticker();
    const Point mirror = onCanvas(*sticker, {33, 133});
    drag(mirror, {187.5, 187.5});
    const gfx::Image once = sticker->expressionImage();
    EXPECT_EQ(once.colorAt(0, 0), gfx::Color::blue());
    EXPECT_EQ(once.colorAt(199, 0), gfx::Color::green());
    EXPECT_TRUE(sticker->expressionImageView()->image().sameBitmap(once));
    EXPECT_EQ(sticker->transform(), gfx::AffineTransform::identity());

    // Released outside the layer: nothing happens.
    drag(mirror, {370, 370});
    EXPECT_TRUE(sticker->expressionImage().sameBitmap(once));

    tap(mirror);
    EXPECT_TRUE(samePixels(sticker->expressionImage(), original));
}

TEST_F(Sticker, DeleteReleaseInsideRemovesOutsideKeepsAndHiddenHandlesStillLatch) {
    canvas->addExpression(picture(200, 200));
    auto sticker = topSticker();
    const Point del = onCanvas(*sticker, {33, 33});
    drag(del, {370, 370});
    EXPECT_EQ(sticker->superview(), canvas->jEditView());

    canvas->clearAllEditMode();
    EXPECT_TRUE(sticker->deleteImageView()->isHidden());
    EXPECT_TRUE(sticker->frameLayer()->isHidden());
    down(del);
    EXPECT_EQ(sticker->latchType(), JExpressionView::kLatchDelete);
    EXPECT_FALSE(sticker->deleteImageView()->isHidden());
    EXPECT_FALSE(sticker->mirrorImageView()->isHidden());
    EXPECT_FALSE(sticker->frameLayer()->isHidden());
    move({200, 200});
    up({200, 200});
    EXPECT_EQ(sticker->superview(), nullptr);
}

TEST_F(Sticker, LatchZonesFollowTheOrderDeleteMirrorZoomBody) {
    canvas->addExpression(picture(200, 200));  // layer 166 x 166, origin (104.5, 104.5)
    auto sticker = topSticker();
    const struct {
        Point local;
        int64_t type;
    } cases[] = {
        {{16.5, 16.5}, JExpressionView::kLatchDelete},   // handle's top-left edge is inside
        {{49.5, 30}, JExpressionView::kLatchMove},       // its right edge is not
        {{20, 140}, JExpressionView::kLatchMirror},
        {{140, 140}, JExpressionView::kLatchZoom},
        {{83, 83}, JExpressionView::kLatchMove},
        {{0, 0}, JExpressionView::kLatchMove},           // the margin belongs to the layer
        {{166, 80}, JExpressionView::kLatchNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(gfx::describe(c.local));
        EXPECT_EQ(sticker->isLatchAtLocation(onCanvas(*sticker, c.local)), c.type != JExpressionView::kLatchNone);
        EXPECT_EQ(sticker->latchType(), c.type);
    }
}

}  // namespace
}  // namespace canvas_test
