// Pictures scaled once to their shown size and kept, against drawing them scaled every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ScaledPicture.h"

namespace {

using gfx::Image;
using gfx::Rect;
using gfx::ScaledPictures;

// A photo-like picture: smooth colour fields, fine grain, a hard-edged block and a thin line.
Image scaledSource(int w, int h, unsigned seed) {
    auto bitmap = gfx::Bitmap::create(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t r = static_cast<std::uint32_t>(x * 255 / w), g = static_cast<std::uint32_t>(y * 255 / h);
            std::uint32_t b = static_cast<std::uint32_t>((x + 2 * y) % 256);
            r = std::min<std::uint32_t>(255, r + rng() % 24);
            if (x > w / 3 && x < w / 2 && y > h / 4 && y < h / 2) r = g = b = 20;
            if (y == h * 3 / 4) r = g = b = 250;
            bitmap->row(y)[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return Image(std::move(bitmap));
}

struct PixelDiff {
    double mean = 0;
    int max = 0;
};

// Channel differences over the pixels at least `margin` inside the picture's edges.
PixelDiff diffPixels(const Image& a, const Image& b, int x0, int y0, int w, int h, int margin) {
    PixelDiff d;
    long n = 0;
    double sum = 0;
    for (int y = y0 + margin; y < y0 + h - margin; ++y) {
        for (int x = x0 + margin; x < x0 + w - margin; ++x) {
            const std::uint32_t p = a.pixelARGB(x, y), q = b.pixelARGB(x, y);
            for (int c = 0; c < 32; c += 8) {
                const int e = std::abs(static_cast<int>((p >> c) & 0xff) - static_cast<int>((q >> c) & 0xff));
                d.max = std::max(d.max, e);
                sum += e;
                ++n;
            }
        }
    }
    d.mean = n ? sum / n : 0;
    return d;
}

// What drawing the picture into `rect` gives today, on a white ground of `side` pixels.
Image drawnDirectly(const Image& picture, const Rect& rect, int side, double scale) {
    auto c = gfx::Context::create({side / scale, side / scale}, scale, true);
    c->setFillColor(gfx::Color::white());
    c->fillRect({0, 0, side / scale, side / scale});
    c->drawImage(picture, rect);
    return c->makeImage();
}

Image drawnOnce(const Image& picture, const Rect& rect, int side, double scale) {
    gfx::KeptPicturesScope kept;
    auto c = gfx::Context::create({side / scale, side / scale}, scale, true);
    c->setFillColor(gfx::Color::white());
    c->fillRect({0, 0, side / scale, side / scale});
    EXPECT_TRUE(gfx::drawImageScaledOnce(*c, picture, rect));
    return c->makeImage();
}

TEST(ScaledPicture, DrawsWithinAFewLevelsOfDrawingItScaledEveryTime) {
    ScaledPictures::shared().removeAll();
    const Image source = scaledSource(300, 240, 7);
    struct Case {
        const char* what;
        Rect rect;  // points, at scale 2; whole pixels
    };
    const Case cases[] = {
        {"enlarged", {5, 5, 345, 276}},
        {"a little smaller", {10, 10, 120, 96}},
        {"a grid thumbnail from a larger picture", {10.5, 20, 50.5, 40}},
        {"squeezed one way, stretched the other", {4, 6, 60, 200}},
        {"at its own size", {7.5, 3, 150, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image direct = drawnDirectly(source, c.rect, 720, 2);
        const Image once = drawnOnce(source, c.rect, 720, 2);
        const int x0 = static_cast<int>(c.rect.x() * 2), y0 = static_cast<int>(c.rect.y() * 2);
        const PixelDiff d = diffPixels(direct, once, x0, y0, static_cast<int>(c.rect.width() * 2),
                                       static_cast<int>(c.rect.height() * 2), 1);
        EXPECT_LT(d.mean, 1.5);
        EXPECT_LE(d.max, 40);  // only at the block's hard edges
        // The picture really is there: its dark block, not the white ground.
        const int bx = x0 + static_cast<int>(c.rect.width() * 2 * 5 / 12);
        const int by = y0 + static_cast<int>(c.rect.height() * 2 * 3 / 8);
        EXPECT_LT(once.pixelARGB(bx, by) & 0xff, 60u);
    }
}

TEST(ScaledPicture, AFractionalPlaceLandsOnTheNearestWholePixels) {
    ScaledPictures::shared().removeAll();
    const Image source = scaledSource(600, 600, 3);
    // A grid thumbnail as a feed row places it: 100.33 points at x 122.33, scale 2.
    const Rect rect(122.333, 40.25, 100.333, 100.333);
    const Image direct = drawnDirectly(source, rect, 500, 2);
    const Image once = drawnOnce(source, rect, 500, 2);
    const PixelDiff d = diffPixels(direct, once, 245, 81, 200, 200, 2);
    EXPECT_LT(d.mean, 4.0);
    // Edges on whole pixels: 122.333 × 2 = 244.67 → column 245 is the first one drawn.
    EXPECT_EQ(once.pixelARGB(244, 150), 0xFFFFFFFFu);
    EXPECT_NE(once.pixelARGB(245, 150), 0xFFFFFFFFu);
    EXPECT_EQ(ScaledPictures::shared().count(), 1u);
    // Without a screen frame being drawn (a merge, a picture made to be sent) nothing goes
    // through a kept copy.
    auto c = gfx::Context::create({250, 250}, 2, true);
    EXPECT_FALSE(gfx::drawImageScaledOnce(*c, source, Rect(10, 10, 50, 50)));
    EXPECT_EQ(ScaledPictures::shared().count(), 1u);
}

TEST(ScaledPicture, KeptByPictureAndSizeBoundedAndGoneWithThePicture) {
    ScaledPictures& kept = ScaledPictures::shared();
    kept.removeAll();
    const std::size_t capacity = kept.capacity();
    {
        Image a = scaledSource(200, 200, 1);
        const auto a1 = kept.scaled(a, 50, 50);
        ASSERT_TRUE(a1);
        EXPECT_EQ(a1->width(), 50);
        EXPECT_EQ(a1->height(), 50);
        // The same picture at the same size: the same copy; another size: another copy.
        EXPECT_TRUE(kept.scaled(a, 50, 50) == a1);
        EXPECT_TRUE(kept.scaled(Image(a).withScale(2, gfx::ImageOrientation::Up), 50, 50) == a1);
        EXPECT_FALSE(kept.scaled(a, 60, 50) == a1);
        // Another picture with the same pixels is another picture.
        const Image b = scaledSource(200, 200, 1);
        EXPECT_FALSE(kept.scaled(b, 50, 50) == a1);
        EXPECT_EQ(kept.count(), 3u);
        EXPECT_EQ(kept.byteSize(), 50u * 50 * 4 * 2 + 60u * 50 * 4);
    }
    // Both pictures went: so did their copies.
    EXPECT_EQ(kept.count(), 0u);
    EXPECT_EQ(kept.byteSize(), 0u);

    // Bounded: the least recently drawn go first.
    kept.setCapacity(8 * 40'000);  // one copy may take an eighth: 100 × 100 pixels
    const Image p = scaledSource(300, 300, 2), q = scaledSource(300, 300, 4);
    std::shared_ptr<const gfx::PlacedPixels> second;
    for (int side = 91; side <= 96; ++side) {
        const auto made = kept.scaled(p, side, side);
        ASSERT_TRUE(made);
        if (side == 92) second = made;  // never drawn again: among the oldest
    }
    const auto first = kept.scaled(p, 91, 91);  // drawn again: now the most recent
    for (int side = 91; side <= 95; ++side) ASSERT_TRUE(kept.scaled(q, side, side));
    EXPECT_LE(kept.byteSize(), 8u * 40'000);
    EXPECT_LT(kept.count(), 11u);
    EXPECT_TRUE(kept.scaled(p, 91, 91) == first);
    EXPECT_FALSE(kept.scaled(p, 92, 92) == second);
    // Too large to be worth keeping: not kept.
    EXPECT_FALSE(kept.scaled(p, 101, 101));
    kept.setCapacity(capacity);
    kept.removeAll();
}

}  // namespace
