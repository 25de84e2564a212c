// The editor's 1200 redraw: averaged pixels for large pictures, upright, exact on flat colour.
#include "CameraFlowFixture.h"

#include <cmath>
#include <random>
#include <tuple>

#include "editor/PictureRedraw.h"

namespace camera_flow_test {
namespace {

// The picture is 3024 pixels square, more than twice 1200, so it is halved before the last step
// down.
TEST(PictureRedraw, FlatColourStaysExactAndHalvesKeepTheirSides) {
    const gfx::Image flat = gfx::Image::filled(3024, 3024, gfx::Color::fromRGB255(30, 120, 200));
    const gfx::Image once = editor::redrawSquare(flat, 1200);
    ASSERT_EQ(once.pixelWidth(), 1200);
    ASSERT_EQ(once.pixelHeight(), 1200);
    for (auto [x, y] : {std::pair{0, 0}, {1199, 1199}, {600, 17}, {3, 1100}}) {
        // 0xFF1E78C8 is alpha 255 with red 0x1E = 30, green 0x78 = 120 and blue 0xC8 = 200. Every
        // sampled pixel must match the source colour exactly, with no rounding drift.
        EXPECT_EQ(once.pixelARGB(x, y), 0xFF1E78C8u) << x << "," << y;
    }
    // Left half red, right half blue, 2400 wide: 600 red columns, then 600 blue.
    auto bitmap = gfx::Bitmap::create(2400, 2400);
    for (int y = 0; y < 2400; ++y) {
        for (int x = 0; x < 2400; ++x) bitmap->row(y)[x] = x < 1200 ? 0xFFFF0000u : 0xFF0000FFu;
    }
    // 2400 is exactly twice 1200, so each new pixel covers one 2 × 2 block. Source columns 0–1199
    // map to new columns 0–599, and no column mixes the two colours.
    const gfx::Image halves = editor::redrawSquare(gfx::Image(std::move(bitmap)), 1200);
    EXPECT_EQ(halves.pixelARGB(599, 300), 0xFFFF0000u);
    EXPECT_EQ(halves.pixelARGB(600, 300), 0xFF0000FFu);
}

TEST(PictureRedraw, ATurnedPictureComesOutUprightAndASmallOneIsDrawnLarger) {
    using O = gfx::ImageOrientation;
    // Stored so that Right shows the quadrants upright.
    const gfx::Image stored = mediatest::quadrants(1300, 1300).withScale(1, O::Left).fixOrientation();
    // A scale of 1300/1200 makes the image 1200 points across, although the bitmap has 1300
    // pixels.
    const gfx::Image turned = editor::redrawSquare(stored.withScale(1300.0 / 1200, O::Right), 1200);
    ASSERT_EQ(turned.pixelWidth(), 1200);
    EXPECT_EQ(turned.orientation(), O::Up);
    // The turned input must read at its corners the same as a plain upright quadrants image.
    EXPECT_EQ(mediatest::cornersSeen(turned), "rgby");
    // A 100-pixel picture is drawn up to the full 1200 side, not left at its own size.
    const gfx::Image small = editor::redrawSquare(mediatest::quadrants(100, 100), 1200);
    ASSERT_EQ(small.pixelWidth(), 1200);
    EXPECT_EQ(mediatest::cornersSeen(small), "rgby");
    // An empty image gives an empty result.
    EXPECT_FALSE(editor::redrawSquare(gfx::Image(), 1200));
}

// Each new pixel is the average of the source pixels it covers (after the whole halvings, a
// last odd row or column left out), whether the last halving is kept or made row by row.
TEST(PictureRedraw, ANewPixelIsTheAverageOfThePixelsItCovers) {
    // In the first case both sides are at least 2000, so the picture is halved to 1206 × 1300
    // before it is scaled to 1000. In the second, 1900 is under 2400, so there is no halving
    // before the 1200 redraw.
    for (auto [w, h, side] : {std::tuple{2413, 2601, 1000}, {1900, 2100, 1200}}) {
        auto bitmap = gfx::Bitmap::create(w, h);
        // A fixed seed keeps the random picture the same on every run. The alpha byte is forced to
        // 0xFF.
        std::mt19937 rng(5);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) bitmap->row(y)[x] = rng() | 0xFF000000u;
        }
        const gfx::Image source(std::move(bitmap));
        const gfx::Image redrawn = editor::redrawSquare(source, side);
        ASSERT_EQ(redrawn.pixelWidth(), side);
        const int k = w >= 2 * side && h >= 2 * side ? 2 : 1;  // pixels per halved pixel
        // Integer division drops a last odd column: 2413 / 2 = 1206.
        const int sw = w / k, sh = h / k;
        // Returns the area-weighted mean of a channel over a fractional rectangle of the halved
        // grid. Each halved pixel is the plain average of its k × k source block.
        auto covered = [&](int channel, double x0, double x1, double y0, double y1) {
            double sum = 0;
            for (int y = static_cast<int>(y0); y < std::ceil(y1); ++y) {
                // cy is how much of row y lies inside [y0, y1]. Likewise cx for the column.
                const double cy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
                for (int x = static_cast<int>(x0); x < std::ceil(x1); ++x) {
                    const double cx = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
                    double v = 0;
                    for (int j = 0; j < k; ++j) {
                        for (int i = 0; i < k; ++i) v += (source.pixelARGB(k * x + i, k * y + j) >> (8 * channel)) & 0xFF;
                    }
                    sum += cx * cy * v / (k * k);
                }
            }
            return sum / ((x1 - x0) * (y1 - y0));
        };
        int worst = 0;
        // Stepping 37 rows and 41 columns samples a spread of pixels without covering the whole
        // output.
        for (int y = 0; y < side; y += 37) {
            for (int x = 0; x < side; x += 41) {
                // For the first case, fx = 1206 / 1000 = 1.206 halved pixels per new pixel.
                const double fx = double(sw) / side, fy = double(sh) / side;
                for (int c = 0; c < 4; ++c) {
                    const double expected = covered(c, x * fx, (x + 1) * fx, y * fy, (y + 1) * fy);
                    const int got = static_cast<int>((redrawn.pixelARGB(x, y) >> (8 * c)) & 0xFF);
                    // Adding 0.49 before rounding moves most fractional errors up. An error of
                    // 1.02 counts as 2.
                    worst = std::max(worst, static_cast<int>(std::lround(std::fabs(got - expected) + 0.49)));
                }
            }
        }
        // Every sampled channel must lie within 2 levels of the exact average.
        EXPECT_LE(worst, 2) << w << " x " << h;
    }
}

}  // namespace
}  // namespace camera_flow_test
