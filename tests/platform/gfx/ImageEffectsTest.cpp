#include <gtest/gtest.h>

#include "platform/gfx/ImageEffects.h"

using gfx::Image;
using gfx::ImageEffects;

namespace {

Image effectsHalfAndHalf() {
    auto bitmap = gfx::Bitmap::create(40, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) bitmap->row(y)[x] = x < 20 ? 0xFFFFFFFFu : 0xFFC03020u;
    }
    return Image(std::move(bitmap), 2.0);
}

TEST(ImageEffects, BlurSpreadsEdgesAndTintDarkens) {
    const Image source = effectsHalfAndHalf();
    const Image blurred = ImageEffects::blur(source, 2);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred.pixelWidth(), 40);
    EXPECT_EQ(blurred.scale(), 2.0);
    EXPECT_EQ(blurred.pixelARGB(0, 10), 0xFFFFFFFFu);           // far from the edge
    EXPECT_NE(blurred.pixelARGB(19, 10), source.pixelARGB(19, 10));  // the edge softened
    EXPECT_EQ(blurred.pixelARGB(19, 10) >> 24, 0xFFu);

    // The backdrop: radius 10, black at 0.6, saturation 1.
    const Image backdrop = ImageEffects::blur(source, 10, gfx::Color::black().withAlpha(0.6f), 1.0);
    const gfx::Color c = backdrop.colorAt(0, 10);
    EXPECT_LT(c.r, 0.45f);
    EXPECT_EQ(c.a, 1.0f);
    // Saturation 0 leaves greys.
    const gfx::Color grey = ImageEffects::blur(source, 0, std::nullopt, 0.0).colorAt(39, 10);
    EXPECT_NEAR(grey.r, grey.g, 0.01);
    EXPECT_NEAR(grey.g, grey.b, 0.01);
    EXPECT_FALSE(ImageEffects::blur(Image(), 10));
}

TEST(ImageEffects, NineNamedFiltersKeepTheSize) {
    const Image source = effectsHalfAndHalf().withScale(2.0, gfx::ImageOrientation::Right);
    ASSERT_EQ(ImageEffects::filterNames().size(), 9u);
    for (const std::string& name : ImageEffects::filterNames()) {
        const Image out = ImageEffects::applyFilter(source, name);
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(out.size(), source.size()) << name;
        EXPECT_EQ(out.orientation(), gfx::ImageOrientation::Up) << name;
        EXPECT_NE(out.pixelARGB(10, 30), source.fixOrientation().pixelARGB(10, 30)) << name;  // the red half
    }
    const gfx::Color mono = ImageEffects::applyFilter(effectsHalfAndHalf(), "mono").colorAt(30, 5);
    EXPECT_NEAR(mono.r, mono.g, 0.01);
    EXPECT_NEAR(mono.r, mono.b, 0.01);
    const gfx::Color sepia = ImageEffects::applyFilter(effectsHalfAndHalf(), "sepia").colorAt(30, 5);
    EXPECT_GT(sepia.r, sepia.b);
    EXPECT_FALSE(ImageEffects::applyFilter(effectsHalfAndHalf(), "unknown"));
}

}  // namespace
