#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gfx/Context.h"
#include "platform/gfx/GfxTestImages.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/ScaledPicture.h"

using gfx::Color;
using gfx::Context;
using gfx::Image;
using gfx::Path;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

// Colour of the pixel under point p (in the context's points) of a rendered picture.
std::uint32_t ctxPixel(const Image& image, double x, double y) {
    return image.pixelARGB(static_cast<int>(std::floor(x * image.scale())), static_cast<int>(std::floor(y * image.scale())));
}

bool ctxNear(std::uint32_t a, std::uint32_t b, int tolerance = 3) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > tolerance) {
            return false;
        }
    }
    return true;
}

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

TEST(Context, SmallDrawingHasTheExpectedColoursAtChosenPoints) {
    auto ctx = Context::create(Size{100, 100}, 2.0);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->pixelWidth(), 200);
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(0, 0, 100, 100));

    // A red card with 20-pt rounded corners, clipped.
    ctx->save();
    ctx->clipToRoundedRect(Rect(10, 10, 80, 80), 20);
    ctx->setFillColor(Color::red());
    ctx->fillRect(Rect(0, 0, 100, 100));
    ctx->restore();

    // A blue square turned 45° about the centre: a diamond.
    ctx->save();
    ctx->translateBy(50, 50);
    ctx->rotateBy(M_PI / 4);
    ctx->setFillColor(Color::blue());
    ctx->fillRect(Rect(-10, -10, 20, 20));
    ctx->restore();

    // Half-transparent black over the white margin.
    ctx->setAlpha(0.5);
    ctx->setFillColor(Color::black());
    ctx->fillRect(Rect(0, 95, 100, 5));
    ctx->setAlpha(1);

    const Image img = ctx->makeImage();
    EXPECT_EQ(img.scale(), 2.0);
    const struct {
        const char* what;
        Point p;
        std::uint32_t color;
    } cases[] = {
        {"background", {5, 5}, kWhite},
        {"clipped corner", {12, 12}, kWhite},
        {"card edge beside the corner", {11, 50}, kRed},
        {"card", {30, 30}, kRed},
        {"card bottom-right corner cut", {88, 88}, kWhite},
        {"diamond centre", {50, 50}, kBlue},
        {"diamond top tip", {50, 37}, kBlue},
        {"inside the square but outside the diamond", {41.5, 41.5}, kRed},
        {"half black over white", {50, 97}, 0xFF808080u},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ctxNear(ctxPixel(img, c.p.x, c.p.y), c.color))
            << c.what << ": " << std::hex << ctxPixel(img, c.p.x, c.p.y);
    }
}

TEST(Context, TransparencyGroupMakesOverlapsOneSheet) {
    auto ctx = Context::create(Size{30, 10}, 1.0);
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(0, 0, 30, 10));
    ctx->setFillColor(Color::red());
    // Group at 0.5: overlap looks like the rest.
    ctx->beginTransparencyGroup();
    ctx->fillRect(Rect(0, 0, 10, 10));
    ctx->fillRect(Rect(5, 0, 10, 10));
    ctx->endTransparencyGroup(0.5);
    // Per-shape alpha 0.5: the overlap is darker.
    ctx->setAlpha(0.5);
    ctx->fillRect(Rect(15, 0, 10, 10));
    ctx->fillRect(Rect(20, 0, 10, 10));
    ctx->setAlpha(1);
    const Image img = ctx->makeImage();
    EXPECT_EQ(img.pixelARGB(2, 5), img.pixelARGB(7, 5));
    EXPECT_TRUE(ctxNear(img.pixelARGB(2, 5), 0xFFFF8080u));
    EXPECT_NE(img.pixelARGB(17, 5), img.pixelARGB(22, 5));
    EXPECT_TRUE(ctxNear(img.pixelARGB(22, 5), 0xFFFF4040u));
    // Unmatched restores and group ends are ignored; drawing still works afterwards.
    ctx->restore();
    ctx->endTransparencyGroup();
    ctx->setFillColor(Color::blue());
    ctx->fillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(ctx->makeImage().pixelARGB(0, 0), kBlue);
}

TEST(Context, PathsFillRulesAndStrokeOrder) {
    auto ctx = Context::create(Size{120, 40}, 1.0);
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(0, 0, 120, 40));

    // Even-odd: a ring; winding: a full square (both sub-paths run the same way).
    Path ring = Path::rect(Rect(0, 0, 40, 40));
    ring.addRect(Rect(10, 10, 20, 20));
    ctx->setFillColor(Color::black());
    ctx->fillPath(ring, gfx::FillRule::EvenOdd);
    ctx->save();
    ctx->translateBy(40, 0);
    ctx->fillPath(ring, gfx::FillRule::Winding);
    ctx->restore();

    // Fill then stroke: the whole 10-pt stroke shows. Stroke then fill: the fill hides its inner half.
    ctx->setLineWidth(10);
    ctx->setStrokeColor(Color::red());
    ctx->setFillColor(Color::blue());
    ctx->drawPath(Path::rect(Rect(85, 10, 10, 20)), gfx::DrawMode::FillStroke);
    ctx->strokePath(Path::rect(Rect(105, 10, 10, 20)));
    ctx->fillPath(Path::rect(Rect(105, 10, 10, 20)));

    const Image img = ctx->makeImage();
    EXPECT_EQ(img.pixelARGB(20, 20), kWhite);  // ring hole
    EXPECT_EQ(img.pixelARGB(5, 20), kBlack);
    EXPECT_EQ(img.pixelARGB(60, 20), kBlack);  // winding: no hole
    EXPECT_EQ(img.pixelARGB(87, 20), kRed);    // inner half of the stroke, over the fill
    EXPECT_EQ(img.pixelARGB(107, 20), kBlue);  // inner half covered by the later fill
    EXPECT_EQ(img.pixelARGB(103, 20), kRed);   // outer half stays
}

TEST(Context, ArcToPointRoundsOnlyTheChosenCorners) {
    // The 50 × 21 badge: only the top-left and bottom-right corners rounded with r 10.
    auto ctx = Context::create(Size{50, 21}, 2.0);
    ctx->beginPath();
    ctx->moveTo(0, 10);
    ctx->addArcToPoint(0, 0, 10, 0, 10);
    ctx->addLineTo(50, 0);
    ctx->addArcToPoint(50, 21, 40, 21, 10);
    ctx->addLineTo(0, 21);
    ctx->closePath();
    ctx->setFillColor(Color::darkGray());
    ctx->setStrokeColor(Color::darkGray());
    ctx->drawPath(gfx::DrawMode::FillStroke);
    const Image img = ctx->makeImage();
    EXPECT_EQ(ctxPixel(img, 0.5, 0.5) >> 24, 0u);     // top-left rounded away
    EXPECT_EQ(ctxPixel(img, 49.5, 20.5) >> 24, 0u);   // bottom-right rounded away
    EXPECT_EQ(ctxPixel(img, 49.5, 0.5), 0xFF555555u);  // square corners
    EXPECT_EQ(ctxPixel(img, 0.5, 20.5), 0xFF555555u);

    // The same corners through Path.
    const Path badge = Path::roundedRect(Rect(0, 0, 50, 21), 10, gfx::RectCornerTopLeft | gfx::RectCornerBottomRight);
    EXPECT_FALSE(badge.contains(Point{0.5, 0.5}));
    EXPECT_TRUE(badge.contains(Point{49.5, 0.5}));
    EXPECT_FALSE(badge.contains(Point{49.5, 20.5}));
    EXPECT_TRUE(badge.contains(Point{25, 10}));
    const Rect box = badge.boundingBox();
    EXPECT_NEAR(box.x(), 0, 1e-9);
    EXPECT_NEAR(box.y(), 0, 1e-9);
    EXPECT_NEAR(box.maxX(), 50, 1e-9);
    EXPECT_NEAR(box.maxY(), 21, 1e-9);
}

TEST(Context, RawBitmapLandsUpsideDownSoTheQuarterTurnRecipeComesOutUpright) {
    // The camera redraw for a photo stored sideways (orientation 3): translate (0, h),
    // rotate +π/2, translate (−h, 0), scale (1, −1), raw bitmap into (0, 0, h, w).
    const Image photo = gfxtest::letterGrid(gfx::ImageOrientation::Right);
    const double w = photo.size().width, h = photo.size().height;  // 2 × 3
    auto ctx = Context::create(Size{w, h}, 1.0);
    ctx->translateBy(0, h);
    ctx->rotateBy(M_PI / 2);
    ctx->translateBy(-h, 0);
    ctx->scaleBy(1, -1);
    ctx->drawRawBitmap(photo, Rect(0, 0, h, w));
    EXPECT_EQ(gfxtest::lettersOf(ctx->makeImage()), gfxtest::lettersOf(photo.fixOrientation()));

    // Plainly drawn, the first stored row is at the bottom.
    auto plain = Context::create(Size{3, 2}, 1.0);
    plain->drawRawBitmap(gfxtest::letterGrid(), Rect(0, 0, 3, 2));
    EXPECT_EQ(gfxtest::lettersOf(plain->makeImage()), "def/abc");
}

TEST(Context, StretchableImagesKeepTheirCapsAndPatternsTile) {
    // 5 × 1: two red, one green, two blue columns; caps of two points each side.
    auto bitmap = gfx::Bitmap::create(5, 1);
    const std::uint32_t cols[5] = {kRed, kRed, 0xFF00FF00u, kBlue, kBlue};
    for (int x = 0; x < 5; ++x) bitmap->row(0)[x] = cols[x];
    const Image bar = Image(std::move(bitmap)).resizable(gfx::Insets{0, 2, 0, 2});
    auto ctx = Context::create(Size{40, 4}, 1.0);
    ctx->drawImage(bar, Rect(0, 0, 40, 4));
    Image img = ctx->makeImage();
    EXPECT_EQ(img.pixelARGB(0, 2), kRed);
    EXPECT_EQ(img.pixelARGB(1, 2), kRed);
    EXPECT_EQ(img.pixelARGB(20, 2), 0xFF00FF00u);
    EXPECT_EQ(img.pixelARGB(38, 2), kBlue);
    EXPECT_EQ(img.pixelARGB(39, 2), kBlue);

    // A 2 × 2 checker pattern repeats from the origin.
    auto checker = gfx::Bitmap::create(2, 2);
    checker->row(0)[0] = kRed;
    checker->row(0)[1] = kBlue;
    checker->row(1)[0] = kBlue;
    checker->row(1)[1] = kRed;
    auto tiled = Context::create(Size{6, 6}, 1.0);
    tiled->setFillColor(Color::pattern(Image(std::move(checker))));
    tiled->fillRect(Rect(0, 0, 6, 6));
    img = tiled->makeImage();
    EXPECT_EQ(img.pixelARGB(4, 2), kRed);
    EXPECT_EQ(img.pixelARGB(5, 2), kBlue);
    EXPECT_EQ(img.pixelARGB(3, 5), kRed);
}

// A picture tiled over an area is one fill of a repeating pattern, whatever the number of tiles,
// through a copy scaled once to the tile's device pixels: along x, y or both from the tile's
// place, only inside the area; a tile thinner than a device pixel shows the picture's mean.
TEST(Context, TiledPicturesAreOneFillOfTheirCopyAtTheTilesPixels) {
    gfx::ScaledPictures::shared().removeAll();
    // 4 × 4: the top-left 2 × 2 red, the rest blue.
    auto bitmap = gfx::Bitmap::create(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) bitmap->row(y)[x] = x < 2 && y < 2 ? kRed : kBlue;
    }
    const Image quarter(std::move(bitmap));
    struct Case {
        const char* name;
        Rect tile;
        bool repeatX, repeatY;
        std::vector<std::pair<Point, std::uint32_t>> pixels;  // points of a 40 × 40 context at 2 pixels a point
    };
    const Rect area(4, 4, 30, 30);
    const Case cases[] = {
        // 2 points a tile = the picture's own 4 pixels: red from (10, 10) every 2 points, both ways.
        {"both ways", Rect(10, 10, 2, 2), true, true,
         {{{10.2, 10.2}, kRed}, {{11.2, 10.2}, kBlue}, {{4.2, 4.2}, kRed}, {{32.2, 32.2}, kRed}, {{33.2, 32.2}, kBlue},
          {{3.5, 10.2}, kWhite}, {{34.5, 10.2}, kWhite}}},
        {"along x", Rect(10, 10, 2, 2), true, false,
         {{{4.2, 10.2}, kRed}, {{30.2, 10.2}, kRed}, {{30.2, 11.2}, kBlue}, {{10.2, 12.2}, kWhite}, {{10.2, 8.2}, kWhite}}},
        {"along y", Rect(10, 10, 2, 2), false, true,
         {{{10.2, 4.2}, kRed}, {{10.2, 30.2}, kRed}, {{11.2, 30.2}, kBlue}, {{12.2, 10.2}, kWhite}, {{8.2, 10.2}, kWhite}}},
        {"once", Rect(10, 10, 2, 2), false, false,
         {{{10.2, 10.2}, kRed}, {{11.2, 11.2}, kBlue}, {{12.2, 10.2}, kWhite}, {{10.2, 12.2}, kWhite}, {{8.2, 8.2}, kWhite}}},
        // Tiles from far away: only where they meet the area, from the same grid.
        {"from far away", Rect(-100000, -100000, 2, 2), true, true, {{{10.2, 10.2}, kRed}, {{11.2, 11.2}, kBlue}}},
        // A quarter of a device pixel: the picture's mean, a quarter red.
        {"thinner than a pixel", Rect(0, 0, 0.125, 0.125), true, true, {{{20, 20}, 0xFF4000BFu}, {{2, 2}, kWhite}}},
    };
    for (const auto& c : cases) {
        auto ctx = Context::create(Size{40, 40}, 2.0);
        ctx->setFillColor(Color::white());
        ctx->fillRect(Rect(0, 0, 40, 40));
        const std::uint64_t before = Context::picturesPainted();
        ctx->drawTiledImage(quarter, c.tile, area, c.repeatX, c.repeatY);
        EXPECT_EQ(Context::picturesPainted() - before, 1u) << c.name;
        const Image img = ctx->makeImage();
        for (const auto& [at, colour] : c.pixels) {
            EXPECT_TRUE(ctxNear(ctxPixel(img, at.x, at.y), colour, 2))
                << c.name << " at " << at.x << ", " << at.y << ": " << std::hex << ctxPixel(img, at.x, at.y);
        }
    }

    // The copy at the tile's pixels is made once and kept; a tile larger than the picture is
    // enlarged as it is drawn, and one larger than the area drawn filtered as it is drawn, with
    // no copy of their size.
    gfx::ScaledPictures::shared().removeAll();
    auto checks = gfx::Bitmap::create(100, 100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) checks->row(y)[x] = (x + y) % 2 ? kRed : kWhite;
    }
    const Image fine(std::move(checks));
    auto ctx = Context::create(Size{40, 40}, 2.0);
    for (int i = 0; i < 3; ++i) ctx->drawTiledImage(fine, Rect(0, 0, 1, 1), Rect(0, 0, 40, 40), true, true);
    EXPECT_EQ(gfx::ScaledPictures::shared().count(), 1u);
    EXPECT_TRUE(ctxNear(ctxPixel(ctx->makeImage(), 20.2, 20.2), 0xFFFF8080u, 3));  // half red, half white
    ctx->drawTiledImage(fine, Rect(0, 0, 5000, 5000), Rect(0, 0, 40, 40), true, true);
    ctx->drawTiledImage(fine, Rect(0, 0, 30, 30), Rect(0, 0, 10, 10), true, true);
    EXPECT_EQ(gfx::ScaledPictures::shared().count(), 1u);
    EXPECT_EQ(gfx::ScaledPictures::shared().byteSize(), 2u * 2 * 4);
    gfx::ScaledPictures::shared().removeAll();
}

TEST(Context, TextInAPatternColourTakesThePicturesMeanColour) {
    // Half coral (247, 114, 110), half a darker coral (231, 98, 94): text cannot tile, so it
    // is written in the mean (239, 106, 102), never the white of "no colour".
    auto stripes = gfx::Bitmap::create(1, 2);
    stripes->row(0)[0] = 0xFFF7726Eu;
    stripes->row(1)[0] = 0xFFE7625Eu;
    const Color coral = Color::pattern(Image(std::move(stripes)));
    EXPECT_TRUE(coral.isPattern());
    EXPECT_NEAR(coral.r * 255, 239, 0.01);
    EXPECT_NEAR(coral.g * 255, 106, 0.01);
    EXPECT_NEAR(coral.b * 255, 102, 0.01);
    EXPECT_FLOAT_EQ(coral.a, 1);
    auto ctx = Context::create(Size{40, 20}, 1.0);
    ctx->drawText("ABC", Point{2, 2}, gfx::Font::system(16), coral);
    const Image img = ctx->makeImage();
    int red = 0, white = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            const Color c = img.colorAt(x, y);
            if (c.a < 0.9f) continue;
            red += c.r > 0.8f && c.g < 0.5f;
            white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
        }
    }
    EXPECT_GT(red, 10);
    EXPECT_EQ(white, 0);
}

TEST(Context, MasksBordersShadowsAndOpaqueContexts) {
    // The crop screen's mask: black at 0.55 with the window cleared.
    auto mask = Context::create(Size{20, 20}, 2.0);
    mask->setFillColor(Color::black().withAlpha(0.55f));
    mask->fillRect(Rect(0, 0, 20, 20));
    mask->clearRect(Rect(5, 5, 10, 10));
    Image img = mask->makeImage();
    EXPECT_EQ(ctxPixel(img, 10, 10), 0u);
    EXPECT_EQ(ctxPixel(img, 2, 2) >> 24, 140u);

    // An opaque context shows black where it was cleared.
    auto opaque = Context::create(Size{4, 4}, 1.0, true);
    opaque->setFillColor(Color::white());
    opaque->fillRect(Rect(0, 0, 4, 4));
    opaque->clearRect(Rect(0, 0, 2, 2));
    img = opaque->makeImage();
    EXPECT_EQ(img.pixelARGB(0, 0), kBlack);
    EXPECT_EQ(img.pixelARGB(3, 3), kWhite);

    // Borders lie inside the bounds.
    auto border = Context::create(Size{20, 20}, 1.0);
    border->drawBorder(Rect(0, 0, 20, 20), 2, Color::red());
    border->drawBorder(Rect(0, 0, 20, 20), 1, Color::blue(), 6);  // a rounded one on top
    img = border->makeImage();
    EXPECT_EQ(img.pixelARGB(1, 10), kRed);
    EXPECT_EQ(img.pixelARGB(0, 10), kBlue);
    EXPECT_EQ(img.pixelARGB(2, 10), 0u);
    EXPECT_EQ(img.pixelARGB(0, 0), kRed);  // the rounded border leaves the corner alone

    // A shadow shows outside its shape, moved by the offset.
    auto shadow = Context::create(Size{40, 40}, 1.0);
    shadow->drawShadow(Path::rect(Rect(10, 10, 20, 20)), Color::black().withAlpha(0.5f), Size{0, 5}, 3);
    img = shadow->makeImage();
    EXPECT_GT(img.pixelARGB(20, 33) >> 24, 20u);
    EXPECT_EQ(img.pixelARGB(20, 2) >> 24, 0u);
    EXPECT_NEAR(static_cast<double>(img.pixelARGB(20, 20) >> 24), 128, 3);
}

TEST(Context, CreationLimitsAndTheCurrentTransform) {
    EXPECT_FALSE(Context::create(Size{0, 10}, 1.0));
    EXPECT_FALSE(Context::create(Size{10, 10}, 0.0));
    EXPECT_FALSE(Context::create(Size{40000, 10}, 1.0));
    EXPECT_FALSE(Context::create(Size{20000, 20000}, 1.0));  // 400 megapixels
    EXPECT_FALSE(Context::create(Size{NAN, 10}, 1.0));
    auto ctx = Context::create(Size{375, 667}, 2.0);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->pixelHeight(), 1334);
    EXPECT_TRUE(ctx->ctm().isIdentity());
    ctx->translateBy(10, 20);
    ctx->scaleBy(2, 2);
    EXPECT_EQ(ctx->ctm().apply(Point{1, 1}), (Point{12, 22}));
    ctx->clipToRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(ctx->clipBoundingBox(), Rect(0, 0, 5, 5));

    // Degenerate transforms from outside numbers never break the context for later drawing.
    auto sturdy = Context::create(Size{4, 4}, 1.0);
    sturdy->save();
    sturdy->translateBy(NAN, 1);
    sturdy->rotateBy(INFINITY);
    sturdy->concat(gfx::AffineTransform{NAN, 0, 0, 1, 0, 0});
    sturdy->scaleBy(0, 0);
    sturdy->concat(gfx::AffineTransform::makeScale(0, 1));
    sturdy->fillRect(Rect(0, 0, 4, 4));
    sturdy->restore();
    sturdy->setLineDash(0, {0, 0});
    sturdy->setFillColor(Color::red());
    sturdy->fillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(sturdy->makeImage().pixelARGB(2, 2), kRed);

    std::vector<std::uint32_t> pixels(4 * 3, 0);
    auto wrapped = Context::wrapPixels(reinterpret_cast<std::uint8_t*>(pixels.data()), 4, 3, 16, 2.0);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->size(), (Size{2, 1.5}));
    wrapped->setFillColor(Color::red());
    wrapped->fillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(pixels[0], kRed);
    EXPECT_EQ(pixels[5], kRed);
    EXPECT_EQ(pixels[2], 0u);
    EXPECT_FALSE(Context::wrapPixels(reinterpret_cast<std::uint8_t*>(pixels.data()), 4, 3, 8, 1.0));
}

}  // namespace
