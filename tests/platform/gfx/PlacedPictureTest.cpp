// Pictures drawn once at their place and composited there later, against drawing them there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/PlacedPicture.h"

namespace {

using gfx::AffineTransform;
using gfx::Color;
using gfx::Image;
using gfx::Rect;

// Colour fields with grain, a half-transparent stripe and a clear corner.
Image placedSource(int w, int h, unsigned seed) {
    // Builds a w × h premultiplied picture at scale 1 from a fixed seed, so every run makes the
    // same pixels.
    auto bitmap = gfx::Bitmap::create(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t a = 255;
            // Rows h/2 + 1 to h/2 + 5 are half transparent.
            if (y > h / 2 && y < h / 2 + 6) a = 128;
            // The top-left sixth is fully clear, which overrides the stripe.
            if (x < w / 6 && y < h / 6) a = 0;
            // Premultiplies the channel, so it never exceeds the alpha. For example, v = 200 and a
            // = 128 give 100.
            auto channel = [&](std::uint32_t v) { return (v & 0xff) * a / 255; };
            // Noise of up to 39 is added and then masked to a byte, so values past 255 wrap.
            const std::uint32_t r = channel(x * 255 / w + rng() % 40), g = channel(y * 255 / h + rng() % 40);
            const std::uint32_t b = channel((x + y) * 3 + rng() % 40);
            bitmap->row(y)[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return Image(std::move(bitmap));
}

// An opaque checkered ground, so over-compositing shows.
std::unique_ptr<gfx::Context> placedGround(int side) {
    // Builds an opaque 20-point checkerboard at scale 1, where points are pixels. Any stray
    // transparency in the picture would show the squares through it.
    auto c = gfx::Context::create({double(side), double(side)}, 1.0);
    for (int y = 0; y < side; y += 20) {
        for (int x = 0; x < side; x += 20) {
            c->setFillColor((x + y) / 20 % 2 ? Color::fromRGB255(30, 60, 200) : Color::fromRGB255(240, 230, 40));
            c->fillRect({double(x), double(y), 20, 20});
        }
    }
    return c;
}

// Returns the largest difference over the four 8-bit channels. For example, 0xFF102030 and
// 0xFF112030 give 1.
int placedDifference(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    }
    return most;
}

TEST(PlacedPicture, CompositedItIsThePictureDrawnThere) {
    const Image source = placedSource(90, 70, 3);
    const struct {
        const char* what;
        AffineTransform transform;  // applied before drawing into the rect
        Rect rect;
        gfx::ImageOrientation orientation;
    } cases[] = {
        {"upright, scaled up, off the pixel grid", AffineTransform::identity(), {20.3, 31.7, 151.1, 118.4},
         gfx::ImageOrientation::Up},
        {"mirrored", AffineTransform::identity(), {40.5, 40.5, 120, 100}, gfx::ImageOrientation::UpMirrored},
        {"stored turned", AffineTransform::identity(), {30.25, 20.75, 100, 130}, gfx::ImageOrientation::Right},
        {"turned a little", AffineTransform::makeRotation(0.2), {60.4, 10.2, 140, 110}, gfx::ImageOrientation::Up},
        {"turned a lot, scaled", AffineTransform::makeRotation(-2.3).scaled(1.6, 1.6), {70, 80, 90, 70},
         gfx::ImageOrientation::Up},
        {"a quarter turn", AffineTransform::makeRotation(1.5707963267948966), {40, 60, 180, 140},
         gfx::ImageOrientation::Up},
    };
    for (const auto& c : cases) {
        // Only the orientation changes between cases. The same bitmap is reused each time.
        const Image picture = source.withScale(1.0, c.orientation);
        auto direct = placedGround(260);
        auto placed = placedGround(260);
        // Both contexts get the same transform about (130, 130), so rotations turn about the
        // middle of the 260-pixel canvas.
        for (auto* context : {direct.get(), placed.get()}) {
            context->translateBy(130, 130);
            context->concat(c.transform);
            context->translateBy(-130, -130);
        }
        direct->drawImage(picture, c.rect);
        // The picture is rendered once under the context's full pixel transform and then
        // composited by drawPlacedPicture.
        const gfx::PlacedPicture once = gfx::placeImage(picture, c.rect, placed->pixelTransform());
        ASSERT_TRUE(once) << c.what;
        placed->drawPlacedPicture(once);
        // A fresh ground shows which pixels the picture actually touched.
        const Image a = direct->makeImage(), b = placed->makeImage(), ground = placedGround(260)->makeImage();
        int worst = 0, off = 0, marked = 0;
        for (int y = 0; y < 260; ++y) {
            for (int x = 0; x < 260; ++x) {
                const int d = placedDifference(a.pixelARGB(x, y), b.pixelARGB(x, y));
                worst = std::max(worst, d);
                // Counts the pixels that differ by more than one step.
                off += d > 1;
                // Counts the pixels the direct drawing changed, which is the picture's own area.
                marked += a.pixelARGB(x, y) != ground.pixelARGB(x, y);
            }
        }
        // The same samples: the same pixels but for rounding (at most 3 here), and more than
        // one step off on under one pixel in forty of the picture's.
        EXPECT_GT(marked, 10000) << c.what;
        EXPECT_LE(worst, 4) << c.what;
        // The count must be under one pixel in forty of those the picture covered.
        EXPECT_LT(off * 40, marked) << c.what;
    }
}

TEST(PlacedPicture, OnlyTheLimitIsMadeAndNothingForWhatCannotBePlaced) {
    const Image source = placedSource(40, 40, 5);
    // A picture that is rotated and moved, so its pixels land off the origin.
    const AffineTransform turned = AffineTransform::makeRotation(0.5).concat(AffineTransform::makeTranslation(100, 0));
    const gfx::PlacedPicture whole = gfx::placeImage(source, {0, 0, 80, 80}, turned);
    ASSERT_TRUE(whole);
    // The limit is in pixels, so only rows 40–59 are made.
    const gfx::PlacedPicture part = gfx::placeImage(source, {0, 0, 80, 80}, turned, {0, 40, 300, 20});
    ASSERT_TRUE(part);
    EXPECT_EQ(part.y, 40);
    EXPECT_EQ(part.pixels->height(), 20);
    // The part holds the whole picture's pixels there.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < part.pixels->width(); ++x) {
            // Maps a pixel of the part into the whole picture's pixels through their offsets.
            const int wx = part.x + x - whole.x, wy = part.y + y - whole.y;
            const std::uint32_t expected =
                wx >= 0 && wx < whole.pixels->width() && wy >= 0 && wy < whole.pixels->height() ? whole.pixels->pixel(wx, wy) : 0;
            ASSERT_EQ(part.pixels->pixel(x, y), expected) << x << "," << y;
        }
    }
    // A limit that misses the picture makes nothing.
    EXPECT_FALSE(gfx::placeImage(source, {0, 0, 80, 80}, turned, {500, 500, 10, 10}));
    EXPECT_FALSE(gfx::placeImage(Image(), {0, 0, 80, 80}, turned));
    EXPECT_FALSE(gfx::placeImage(source, {0, 0, 0, 80}, turned));
    // A picture with cap insets cannot be placed.
    EXPECT_FALSE(gfx::placeImage(source.resizable({5, 5, 5, 5}), {0, 0, 80, 80}, turned));
    // A transform that scales one axis to 0 cannot be placed.
    EXPECT_FALSE(gfx::placeImage(source, {0, 0, 80, 80}, AffineTransform::makeScale(0, 1)));
    // A rect 1e9 points wide is too large to place.
    EXPECT_FALSE(gfx::placeImage(source, {0, 0, 1e9, 80}, AffineTransform::identity()));
    // Made smaller, the drawing library filters instead of mixing four pixels: drawn, not placed.
    EXPECT_FALSE(gfx::placeImage(source, {0, 0, 30, 50}, AffineTransform::identity()));
    // 80 points × 0.4 = 32 pixels, which is under the source's 40, so this too shrinks.
    EXPECT_FALSE(gfx::placeImage(source, {0, 0, 80, 80}, AffineTransform::makeRotation(0.3).scaled(0.4, 0.4)));
}

TEST(PlacedPicture, InkIsMeasuredWithoutDrawing) {
    const AffineTransform twice = AffineTransform::makeScale(2, 2);
    // Doubled, the fill {10, 20, 30, 5} covers 20–80 in x and 40–50 in y.
    const Rect fill = gfx::Context::measureInk(twice, [](gfx::Context& c) {
        c.setFillColor(Color::red());
        c.fillRect({10, 20, 30, 5});
    });
    EXPECT_LE(fill.x(), 20);
    EXPECT_LE(fill.y(), 40);
    EXPECT_GE(fill.maxX(), 80);
    EXPECT_GE(fill.maxY(), 50);
    // The bounds may pad the ink, but by no more than 4 over the 60-pixel width.
    EXPECT_LE(fill.width(), 64);
    // A stroke reaches half its width further.
    const Rect stroke = gfx::Context::measureInk(twice, [](gfx::Context& c) {
        c.setStrokeColor(Color::red());
        c.setLineWidth(10);
        // A width of 10 reaches 5 points past each side, which is 10 pixels when doubled. That
        // puts x at 10 and maxX at 90.
        c.strokeRect({10, 20, 30, 5});
    });
    EXPECT_LE(stroke.x(), 10);
    EXPECT_GE(stroke.maxX(), 90);
    // A drawing block that draws nothing gives a null rect.
    EXPECT_TRUE(gfx::Context::measureInk(twice, [](gfx::Context&) {}).isNull());
}

}  // namespace
