/*
 * Tests for ImageEffects' blur and named filters on small made-up pictures, with ImageEffects
 * treated as a black box. The two builders wrap an ARGB bitmap in an Image. One is a two-colour
 * picture at scale 2 and the other is a solid colour at scale 1. Each test checks that the size,
 * scale and alpha survive an effect, then probes single pixels to tell which way the colours
 * moved. An empty Image or an unknown filter name must give a falsy result.
 */
#include <gtest/gtest.h>

#include "platform/gfx/ImageEffects.h"

using gfx::Image;
using gfx::ImageEffects;

namespace {

// Builds a 40 × 20 pixel bitmap at scale 2, so it is 20 × 10 points, with opaque white on the left
// and another opaque colour on the right.
Image effectsHalfAndHalf() {
    auto bitmap = gfx::Bitmap::create(40, 20);
    for (int y = 0; y < 20; ++y) {
        // Columns 0–19 are white and columns 20–39 are coloured, so the edge lies between pixels
        // 19 and 20.
        for (int x = 0; x < 40; ++x) bitmap->row(y)[x] = x < 20 ? 0xFFFFFFFFu : 0xFFC03020u;
    }
    // Scale 2 lets the blur test check that the result keeps the source's scale and not just its
    // pixel count.
    return Image(std::move(bitmap), 2.0);
}

TEST(ImageEffects, BlurSpreadsEdgesAndTintDarkens) {
    const Image source = effectsHalfAndHalf();
    const Image blurred = ImageEffects::blur(source, 2);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred.pixelWidth(), 40);
    EXPECT_EQ(blurred.scale(), 2.0);
    // Column 0 is 19 pixels from the edge. Even a radius of 2 points (4 pixels) cannot bring the
    // other colour that far.
    EXPECT_EQ(blurred.pixelARGB(0, 10), 0xFFFFFFFFu);           // far from the edge
    EXPECT_NE(blurred.pixelARGB(19, 10), source.pixelARGB(19, 10));  // the edge softened
    // Both halves are opaque, so mixing them must leave the alpha at 0xFF.
    EXPECT_EQ(blurred.pixelARGB(19, 10) >> 24, 0xFFu);

    // The backdrop: radius 10, black at 0.6, saturation 1.
    const Image backdrop = ImageEffects::blur(source, 10, gfx::Color::black().withAlpha(0.6f), 1.0);
    // White under black at 0.6 leaves about 1 − 0.6 = 0.4 in red. The bound of 0.45 leaves room
    // for rounding.
    const gfx::Color c = backdrop.colorAt(0, 10);
    EXPECT_LT(c.r, 0.45f);
    EXPECT_EQ(c.a, 1.0f);
    // Saturation 0 leaves greys.
    const gfx::Color grey = ImageEffects::blur(source, 0, std::nullopt, 0.0).colorAt(39, 10);
    EXPECT_NEAR(grey.r, grey.g, 0.01);
    EXPECT_NEAR(grey.g, grey.b, 0.01);
    // With no pixels to blur, blur gives an empty Image.
    EXPECT_FALSE(ImageEffects::blur(Image(), 10));
}

TEST(ImageEffects, NamedFiltersKeepTheSize) {
    // With orientation Right, the stored 40 × 20 shows upright as 20 × 40 pixels. Upright row y
    // comes from stored column y.
    const Image source = effectsHalfAndHalf().withScale(2.0, gfx::ImageOrientation::Right);
    // The list must hold exactly 11 names, so adding a filter means updating this count.
    ASSERT_EQ(ImageEffects::filterNames().size(), 11u);
    for (const std::string& name : ImageEffects::filterNames()) {
        const Image out = ImageEffects::applyFilter(source, name);
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(out.size(), source.size()) << name;
        // Every filter returns upright pixels, so the comparison below is made against the fixed
        // source.
        EXPECT_EQ(out.orientation(), gfx::ImageOrientation::Up) << name;
        // Upright row 30 comes from stored column 30, which is in the coloured half. Every filter
        // must change it.
        EXPECT_NE(out.pixelARGB(10, 30), source.fixOrientation().pixelARGB(10, 30)) << name;  // the red half
    }
    // Pixel (30, 5) is in the coloured half, where grey output shows as equal channels.
    const gfx::Color mono = ImageEffects::applyFilter(effectsHalfAndHalf(), "mono").colorAt(30, 5);
    EXPECT_NEAR(mono.r, mono.g, 0.01);
    EXPECT_NEAR(mono.r, mono.b, 0.01);
    const gfx::Color sepia = ImageEffects::applyFilter(effectsHalfAndHalf(), "sepia").colorAt(30, 5);
    EXPECT_GT(sepia.r, sepia.b);
    // An unrecognised name gives an empty Image, not the unchanged source.
    EXPECT_FALSE(ImageEffects::applyFilter(effectsHalfAndHalf(), "unknown"));
}

// Fills a w × h bitmap at scale 1 with a single ARGB value.
Image effectsSolid(int w, int h, std::uint32_t argb) {
    auto bitmap = gfx::Bitmap::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) bitmap->row(y)[x] = argb;
    }
    return Image(std::move(bitmap), 1.0);
}

TEST(ImageEffects, BrightLightensAndKeepsTheHue) {
    const Image source = effectsSolid(8, 8, 0xFF804020u);
    const Image out = ImageEffects::applyFilter(source, "bright");
    ASSERT_TRUE(out);
    EXPECT_EQ(out.size(), source.size());
    const gfx::Color before = source.colorAt(4, 4), after = out.colorAt(4, 4);
    EXPECT_GT(after.r, before.r);
    EXPECT_GT(after.g, before.g);
    EXPECT_GT(after.b, before.b);
    // The source channels run 0x80 > 0x40 > 0x20. Brightening must keep that strict order.
    EXPECT_GT(after.r, after.g);  // the order of the channels (the hue) stays
    EXPECT_GT(after.g, after.b);
    // A white pixel stays exactly white, so brightening clamps at full rather than overflowing.
    EXPECT_EQ(ImageEffects::applyFilter(effectsSolid(2, 2, 0xFFFFFFFFu), "bright").pixelARGB(1, 1), 0xFFFFFFFFu);
}

TEST(ImageEffects, VignetteDarkensTheCornersOnly) {
    const Image source = effectsSolid(100, 60, 0xFFC0C0C0u);
    const Image out = ImageEffects::applyFilter(source, "vignette");
    ASSERT_TRUE(out);
    EXPECT_EQ(out.size(), source.size());
    struct Probe {
        int x, y;
        bool darker;
    };
    // Two probes sit at or near the centre of the 100 × 60 picture and must stay unchanged. The
    // corners and the middle of the left edge must darken.
    for (const Probe& p : {Probe{50, 30, false}, Probe{55, 28, false}, Probe{0, 0, true}, Probe{99, 59, true},
                           Probe{0, 30, true}}) {
        const gfx::Color c = out.colorAt(p.x, p.y);
        if (p.darker) {
            EXPECT_LT(c.r, 0.6f) << p.x << "," << p.y;
        } else {
            // The source grey 0xC0 is 0xC0 / 255 ≈ 0.753.
            EXPECT_NEAR(c.r, 0xC0 / 255.0f, 0.01) << p.x << "," << p.y;
        }
        EXPECT_EQ(c.a, 1.0f);
    }
    const gfx::Color corner = out.colorAt(0, 0);
    // The source has r = g = b, so equal channels in the corner mean the vignette only darkened
    // it.
    EXPECT_NEAR(corner.r, corner.b, 0.01);  // darker, not tinted
    EXPECT_FALSE(ImageEffects::applyFilter(Image(), "vignette"));
}

}  // namespace
