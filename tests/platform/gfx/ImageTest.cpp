/*
 * Tests Image's orientation, size in points, cropping, flips, scaling, square padding, stretch
 * caps and lookup of named pictures in a resources folder. Most cases use the gfxtest letter grid,
 * which stores "abc/def", and compare letter strings against kImageOrientationCases. Lookup tests
 * point Image at a temporary resources root and restore the previous root at the end. The last
 * test fills the shared DecodeBudget from a worker. It then checks that a cached lookup still
 * answers while a decode waits for room.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "platform/gfx/Context.h"
#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/GfxTestImages.h"
#include "support/TestEnv.h"

using gfx::Image;
using gfx::ImageOrientation;
using gfx::Rect;
using gfx::Size;

namespace {

// Upright pictures of the stored grid
//   a b c
//   d e f
// under each orientation, written out by hand from the EXIF definitions.
const struct {
    // The orientation under test, applied to the stored grid.
    ImageOrientation orientation;
    // The expected upright letters, with rows separated by '/', in the format lettersOf produces.
    const char* upright;
} kImageOrientationCases[] = {
    {ImageOrientation::Up, "abc/def"},          {ImageOrientation::Down, "fed/cba"},
    {ImageOrientation::Left, "cf/be/ad"},       {ImageOrientation::Right, "da/eb/fc"},
    {ImageOrientation::UpMirrored, "cba/fed"},  {ImageOrientation::DownMirrored, "def/abc"},
    {ImageOrientation::LeftMirrored, "ad/be/cf"}, {ImageOrientation::RightMirrored, "fc/eb/da"},
};

TEST(Image, OrientationTurnsTheStoredPixelsUprightWhenFixedOrDrawn) {
    for (const auto& c : kImageOrientationCases) {
        const Image image = gfxtest::letterGrid(c.orientation);
        // The orientation is kept as an int only to label failing cases.
        const int o = static_cast<int>(c.orientation);
        EXPECT_EQ(gfxtest::lettersOf(image.fixOrientation()), c.upright) << "fixOrientation " << o;
        EXPECT_EQ(image.fixOrientation().orientation(), ImageOrientation::Up);

        // Drawing honours the orientation the same way.
        const Size s = image.size();
        // The context matches the image's oriented size, so drawing fills it exactly and the
        // result can be read as letters.
        auto ctx = gfx::Context::create(s, 1.0);
        ASSERT_TRUE(ctx);
        ctx->drawImage(image, Rect(0, 0, s.width, s.height));
        EXPECT_EQ(gfxtest::lettersOf(ctx->makeImage()), c.upright) << "drawImage " << o;

        // EXIF numbering round trip.
        EXPECT_EQ(gfx::orientationFromExif(gfx::exifFromOrientation(c.orientation)), c.orientation);
    }
    // EXIF value 6 maps to Right.
    EXPECT_EQ(gfx::orientationFromExif(6), ImageOrientation::Right);
    // The values 0 and 9 lie outside the eight EXIF orientations and fall back to Up.
    EXPECT_EQ(gfx::orientationFromExif(0), ImageOrientation::Up);
    EXPECT_EQ(gfx::orientationFromExif(9), ImageOrientation::Up);
}

TEST(Image, SizeInPointsIsTheOrientedPixelSizeOverTheScale) {
    const Image grid = gfxtest::letterGrid();
    // The grid is 3 × 2 pixels at scale 1, so it is 3 × 2 points.
    EXPECT_EQ(grid.size(), (Size{3, 2}));
    // Re-wrapping shares the pixels and changes only how they are shown.
    const Image turned = grid.withScale(2.0, ImageOrientation::Right);
    // The re-wrapped image shares the grid's pixels rather than copying them.
    EXPECT_TRUE(turned.sameBitmap(grid));
    EXPECT_EQ(turned.size(), (Size{1, 1.5}));
    EXPECT_EQ(turned.fixOrientation().scale(), 2.0);
    EXPECT_EQ(Image().size(), (Size{0, 0}));
    EXPECT_FALSE(Image().fixOrientation());
    // A point on the upright picture finds its stored pixel.
    EXPECT_EQ(turned.colorAtPoint({0.25, 0.25}).argb32(), gfxtest::letterColor('d'));
    // Point (0.75, 1.25) is upright pixel (1, 2). The third upright row is "fc", so the letter is
    // 'c'.
    EXPECT_EQ(turned.colorAtPoint({0.75, 1.25}).argb32(), gfxtest::letterColor('c'));
}

TEST(Image, CropCutsTheStoredBitmapClippedToIt) {
    const Image grid = gfxtest::letterGrid(ImageOrientation::Right, 2.0);
    // The rect is in stored pixels, not points. Columns 1–5 clip to columns 1–2 of the 3 × 2
    // bitmap, giving "bc/ef".
    const Image cut = grid.cropped(Rect(1, 0, 5, 5));
    EXPECT_EQ(gfxtest::lettersOf(cut), "bc/ef");
    EXPECT_EQ(cut.orientation(), ImageOrientation::Right);
    EXPECT_EQ(cut.scale(), 2.0);
    // The span 0.5–1.5 grows to whole pixels 0 and 1 on both axes.
    EXPECT_EQ(gfxtest::lettersOf(grid.cropped(Rect(0.5, 0.5, 1, 1))), "ab/de");  // grown to whole pixels
    // A rect that starts at x = 3 lies wholly past the 3-pixel width, so nothing remains.
    EXPECT_FALSE(grid.cropped(Rect(3, 0, 2, 2)));
    EXPECT_FALSE(grid.cropped(Rect(-5, -5, 2, 2)));
    EXPECT_FALSE(grid.cropped(Rect::null()));
}

TEST(Image, CuttingAMappedRectFromATurnedPhotoGivesWhatTheUserSaw) {
    // A window on the upright picture maps into the stored bitmap by orientation; cut, wrap
    // and fix must equal cutting the upright picture directly.
    auto bitmap = gfx::Bitmap::create(40, 30);
    for (int y = 0; y < 30; ++y) {
        // Green holds x and blue holds y, so each pixel names its own position. Both values fit in
        // a byte because 40 and 30 are under 256.
        for (int x = 0; x < 40; ++x) bitmap->row(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(x << 8 | y);
    }
    const Image photo(std::move(bitmap), 1.0, ImageOrientation::Right);  // upright 30 × 40
    const Image upright = photo.fixOrientation();
    // W is the upright width in points, which is 30 at scale 1.
    const double W = photo.size().width;
    const Rect window(5, 7, 12, 9);
    // For Right, upright (u, v) is stored (v, W − 1 − u). The window (5, 7, 12, 9) becomes the
    // stored rect (7, 30 − 5 − 12 = 13, 9, 12).
    const Rect stored(window.y(), W - window.x() - window.width(), window.height(), window.width());
    const Image viaStored = photo.cropped(stored).fixOrientation();
    const Image direct = upright.cropped(window);
    // The stored cut is 9 × 12. Turning it upright swaps it back to 12 × 9, the window's size.
    ASSERT_EQ(viaStored.pixelWidth(), 12);
    ASSERT_EQ(viaStored.pixelHeight(), 9);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) ASSERT_EQ(viaStored.pixelARGB(x, y), direct.pixelARGB(x, y)) << x << "," << y;
    }
}

TEST(Image, FlipsScalingAndSquarePadding) {
    const Image grid = gfxtest::letterGrid();
    EXPECT_EQ(gfxtest::lettersOf(grid.flippedVertically()), "def/abc");
    EXPECT_EQ(gfxtest::lettersOf(grid.flippedHorizontally()), "cba/fed");
    // Down shows "fed/cba", and flipping that horizontally gives "def/abc". The flip works on the
    // upright picture.
    EXPECT_EQ(gfxtest::lettersOf(gfxtest::letterGrid(ImageOrientation::Down).flippedHorizontally()), "def/abc");

    // A size of 2 × 3 points at scale 2 needs 4 × 6 pixels.
    const Image scaled = Image::filled(4, 4, gfx::Color::red()).scaledToSize(Size{2, 3}, 2.0);
    EXPECT_EQ(scaled.pixelWidth(), 4);
    EXPECT_EQ(scaled.pixelHeight(), 6);
    EXPECT_EQ(scaled.size(), (Size{2, 3}));
    // The far corner is still solid red, so scaling leaves no transparent edge.
    EXPECT_EQ(scaled.pixelARGB(3, 5), 0xFFFF0000u);

    const struct {
        int w, h;
        gfx::Color background;
        // A maxSide of 0 leaves the square uncapped. A positive value limits the side and shrinks
        // the picture to fit it.
        int maxSide;
        int side;
        gfx::Point photoPixel, bandPixel;
    } cases[] = {
        {4, 2, gfx::Color::white(), 0, 4, {0, 1}, {0, 0}},
        {2, 6, gfx::Color::black(), 0, 6, {2, 5}, {0, 0}},
        {3, 1, gfx::Color::white(), 0, 3, {2, 1}, {1, 0}},
        {8, 2, gfx::Color::black(), 4, 4, {3, 1}, {3, 3}},
    };
    for (const auto& c : cases) {
        const Image padded = Image::filled(c.w, c.h, gfx::Color::red()).paddedToSquare(c.background, c.maxSide);
        EXPECT_EQ(padded.pixelWidth(), c.side) << c.w << "x" << c.h;
        EXPECT_EQ(padded.pixelHeight(), c.side);
        EXPECT_EQ(padded.pixelARGB(static_cast<int>(c.photoPixel.x), static_cast<int>(c.photoPixel.y)), 0xFFFF0000u);
        EXPECT_EQ(padded.pixelARGB(static_cast<int>(c.bandPixel.x), static_cast<int>(c.bandPixel.y)),
                  c.background.argb32());
    }
    const Image square = Image::filled(5, 5, gfx::Color::red());
    // An image that is already square comes back with its own bitmap.
    EXPECT_TRUE(square.paddedToSquare(gfx::Color::white()).sameBitmap(square));
}

TEST(Image, StretchCapsFollowThePlatformRules) {
    const Image image = Image::filled(10, 6, gfx::Color::red(), 2.0);  // 5 × 3 points
    // Insets are given as top, left, bottom, right. The far caps are side − cap − 1: right is 5 −
    // 2 − 1 = 2 and bottom is 3 − 1 − 1 = 1.
    const Image stretchy = image.stretchable(2, 1);
    EXPECT_EQ(stretchy.capInsets(), (gfx::Insets{1, 2, 1, 2}));
    EXPECT_TRUE(stretchy.isStretchable());
    // A top cap of 0 gives no vertical insets at all, not 3 − 0 − 1.
    EXPECT_EQ(image.stretchable(2, 0).capInsets(), (gfx::Insets{0, 2, 0, 2}));
    // stretchable returns a new Image and leaves the source without caps.
    EXPECT_FALSE(image.isStretchable());
}

TEST(Image, NamedPicturesComeFromTheResourcesFolder) {
    // The test keeps the current root so it can restore it at the end.
    const auto previous = Image::resourcesRoot();
    const auto root = test::tempDir() / "resources";
    std::filesystem::create_directories(root / "frames");
    auto write = [](const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    };
    write(root / "tab_home@2x.png", Image::filled(4, 4, gfx::Color::red()).pngData());
    write(root / "tab_home.png", Image::filled(2, 2, gfx::Color::blue()).pngData());
    write(root / "frames" / "frame_16.png", Image::filled(3, 3, gfx::Color::green()).pngData());
    write(root / "water.jpg", Image::filled(8, 8, gfx::Color::white()).jpegData(0.9));
    std::filesystem::create_directories(test::tempDir() / "outside");
    // This file really exists, so refusing the path below means escape from the root is blocked,
    // not that the file is missing.
    write(test::tempDir() / "outside" / "secret.png", Image::filled(1, 1, gfx::Color::red()).pngData());
    Image::setResourcesRoot(root);

    // The @2x file wins over the plain one. Its 4 × 4 pixels at scale 2 give 2 × 2 points.
    const Image home = Image::named("tab_home");
    EXPECT_EQ(home.scale(), 2.0);
    EXPECT_EQ(home.size(), (Size{2, 2}));
    EXPECT_TRUE(Image::named("tab_home").sameBitmap(home));  // cached
    // A name that includes the extension still picks the @2x variant.
    EXPECT_EQ(Image::named("tab_home.png").scale(), 2.0);
    // The bare name is found inside the frames subfolder.
    EXPECT_EQ(Image::named("frame_16").size(), (Size{3, 3}));
    EXPECT_EQ(Image::named("water").pixelWidth(), 8);
    EXPECT_FALSE(Image::named("missing"));
    EXPECT_FALSE(Image::named("../outside/secret.png"));
    EXPECT_FALSE(Image::named(""));
    Image::setResourcesRoot(previous);
}

// A named picture read on a worker while the decode budget has no room waits for room; every
// other lookup (a cached picture on the main thread) goes on meanwhile.
TEST(Image, ANamedPictureWaitingForRoomHoldsUpNoOtherLookup) {
    const auto previous = Image::resourcesRoot();
    const auto root = test::tempDir() / "named-wait";
    std::filesystem::create_directories(root);
    auto write = [](const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    };
    write(root / "kept.png", Image::filled(4, 4, gfx::Color::red()).pngData());
    write(root / "waiting.png", Image::filled(6, 6, gfx::Color::blue()).pngData());
    Image::setResourcesRoot(root);
    // Loading "kept" now puts it in the cache before the budget is filled, so the later lookup
    // needs no decode.
    ASSERT_TRUE(Image::named("kept"));

    gfx::DecodeBudget& budget = gfx::DecodeBudget::shared();
    // Reserving everything left makes the next decode wait. The handle holds the room until it is
    // released below.
    auto full = budget.tryReserve(budget.capacity() - budget.inUse(), gfx::PictureUse::LibraryPhoto);
    ASSERT_TRUE(full);
    // This reader must block inside the decode until the reservation is released.
    std::thread reader([] { EXPECT_EQ(Image::named("waiting").pixelWidth(), 6); });
    while (budget.waiting() == 0) std::this_thread::yield();
    // The lookup runs on its own thread, so a hang shows as a timeout instead of stalling the
    // test.
    auto lookup = std::async(std::launch::async, [] { return Image::named("kept").pixelWidth(); });
    const bool answered =
        lookup.wait_for(std::chrono::duration<double>(test::kHangSeconds)) == std::future_status::ready;
    // The release must come before the join. Otherwise the reader waits for ever and the join
    // never returns.
    full.release();
    reader.join();
    EXPECT_TRUE(answered) << "hang: the look-up waited " << test::kHangSeconds << " s behind the decode";
    // The cached picture is 4 × 4 pixels.
    EXPECT_EQ(lookup.get(), 4);
    Image::setResourcesRoot(previous);
}

}  // namespace
