// The editor's 1200 redraw: averaged pixels for large pictures, upright, exact on flat colour.
#include "CameraFlowFixture.h"

#include "editor/PictureRedraw.h"

namespace camera_flow_test {
namespace {

TEST(PictureRedraw, FlatColourStaysExactAndHalvesKeepTheirSides) {
    const gfx::Image flat = gfx::Image::filled(3024, 3024, gfx::Color::fromRGB255(30, 120, 200));
    const gfx::Image once = editor::redrawSquare(flat, 1200);
    ASSERT_EQ(once.pixelWidth(), 1200);
    ASSERT_EQ(once.pixelHeight(), 1200);
    for (auto [x, y] : {std::pair{0, 0}, {1199, 1199}, {600, 17}, {3, 1100}}) {
        EXPECT_EQ(once.pixelARGB(x, y), 0xFF1E78C8u) << x << "," << y;
    }
    // Left half red, right half blue, 2400 wide: 600 red columns, then 600 blue.
    auto bitmap = gfx::Bitmap::create(2400, 2400);
    for (int y = 0; y < 2400; ++y) {
        for (int x = 0; x < 2400; ++x) bitmap->row(y)[x] = x < 1200 ? 0xFFFF0000u : 0xFF0000FFu;
    }
    const gfx::Image halves = editor::redrawSquare(gfx::Image(std::move(bitmap)), 1200);
    EXPECT_EQ(halves.pixelARGB(599, 300), 0xFFFF0000u);
    EXPECT_EQ(halves.pixelARGB(600, 300), 0xFF0000FFu);
}

TEST(PictureRedraw, ATurnedPictureComesOutUprightAndASmallOneIsDrawnLarger) {
    using O = gfx::ImageOrientation;
    // Stored so that Right shows the quadrants upright.
    const gfx::Image stored = mediatest::quadrants(1300, 1300).withScale(1, O::Left).fixOrientation();
    const gfx::Image turned = editor::redrawSquare(stored.withScale(1300.0 / 1200, O::Right), 1200);
    ASSERT_EQ(turned.pixelWidth(), 1200);
    EXPECT_EQ(turned.orientation(), O::Up);
    EXPECT_EQ(mediatest::cornersSeen(turned), "rgby");
    const gfx::Image small = editor::redrawSquare(mediatest::quadrants(100, 100), 1200);
    ASSERT_EQ(small.pixelWidth(), 1200);
    EXPECT_EQ(mediatest::cornersSeen(small), "rgby");
    EXPECT_FALSE(editor::redrawSquare(gfx::Image(), 1200));
}

}  // namespace
}  // namespace camera_flow_test
