#include <gtest/gtest.h>

#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"

namespace {

// What making one picture of width × height took: a fresh buffer, a kept one, or neither (the
// heap's, under 2 MiB). Its pixels are written to the last, so a buffer too small shows.
struct BigPixelsTaken {
    std::uint64_t made = 0;
    std::uint64_t reused = 0;
};

BigPixelsTaken bigPixelsTakenBy(int width, int height) {
    const gfx::BigPixelCounts before = gfx::bigPixelCounts();
    auto bitmap = gfx::Bitmap::createUninitialized(width, height);
    EXPECT_TRUE(bitmap);
    if (bitmap) std::fill_n(bitmap->row(0), static_cast<std::size_t>(width) * height, 0xFF204060u);
    const gfx::BigPixelCounts after = gfx::bigPixelCounts();
    return {after.made - before.made, after.reused - before.reused};
}

}  // namespace

// A camera photo's cover is decoded at a quarter (1000 × 750, 3 MB) and let go once scaled,
// decode after decode: each took a fresh mapping, whose every page the system clears at its
// first touch (a third more CPU than the decode itself).
TEST(BigPixels, APictureTakesTheBufferOfOneOfAboutItsSizeLetGo) {
    const struct {
        int width, height;
        BigPixelsTaken taken;
        const char* why;
    } cases[] = {
        {1000, 750, {0, 1}, "the same size"},
        {750, 1000, {0, 1}, "the same pixels turned"},
        {1000, 700, {0, 1}, "2.8 MB: the buffer holds a fifteenth more"},
        {1000, 600, {1, 0}, "2.4 MB: the buffer would hold a quarter more"},
        {1000, 800, {1, 0}, "3.2 MB: larger than the buffer"},
        {700, 700, {0, 0}, "1.96 MB: under 2 MiB, from the heap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        gfx::releaseSparePixels();
        (void)gfx::Bitmap::createUninitialized(1000, 750);  // made and let go at once
        EXPECT_EQ(gfx::bigPixelCounts().keptBytes, 3'002'368u);  // 3 MB in whole 4 KB pages
        const BigPixelsTaken taken = bigPixelsTakenBy(c.width, c.height);
        EXPECT_EQ(taken.made, c.taken.made);
        EXPECT_EQ(taken.reused, c.taken.reused);
    }
    gfx::releaseSparePixels();
}

TEST(BigPixels, CoversOfOnePhotoDecodedInTurnShareOneBuffer) {
    // 2000 × 1500 covering 600 × 600: decoded at a half (1000 × 750), then scaled to 800 × 600.
    const auto jpeg = gfx::Image::filled(2000, 1500, gfx::Color::fromRGB255(90, 140, 200)).jpegData(0.8);
    ASSERT_FALSE(jpeg.empty());
    gfx::releaseSparePixels();
    const gfx::BigPixelCounts start = gfx::bigPixelCounts();
    for (int i = 0; i < 3; ++i) {
        const auto cover = gfx::Image::fromDataCovering(jpeg, {600, 600});
        EXPECT_EQ(cover.pixelWidth(), 800);
        const std::uint32_t p = cover.pixelARGB(400, 300);
        EXPECT_NEAR(static_cast<int>(p >> 16 & 0xFF), 90, 2);
        EXPECT_NEAR(static_cast<int>(p >> 8 & 0xFF), 140, 2);
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 200, 2);
    }
    const gfx::BigPixelCounts end = gfx::bigPixelCounts();
    EXPECT_EQ(end.made - start.made, 1u);
    EXPECT_EQ(end.reused - start.reused, 2u);
    gfx::releaseSparePixels();
}

TEST(BigPixels, BuffersKeptStayWithin16MiBAndOneLargerIsNotKept) {
    gfx::releaseSparePixels();
    {
        std::vector<std::shared_ptr<gfx::Bitmap>> held;
        for (int i = 0; i < 8; ++i) held.push_back(gfx::Bitmap::createUninitialized(1000, 750));
    }
    // Five of the eight 3 MB buffers fit in 16 MiB; the first three let go went back.
    EXPECT_EQ(gfx::bigPixelCounts().keptBytes, 5 * 3'002'368u);
    {
        std::vector<std::shared_ptr<gfx::Bitmap>> held;
        const gfx::BigPixelCounts before = gfx::bigPixelCounts();
        for (int i = 0; i < 8; ++i) held.push_back(gfx::Bitmap::createUninitialized(1000, 750));
        EXPECT_EQ(gfx::bigPixelCounts().reused - before.reused, 5u);
        EXPECT_EQ(gfx::bigPixelCounts().made - before.made, 3u);
        EXPECT_EQ(gfx::bigPixelCounts().keptBytes, 0u);
    }
    gfx::releaseSparePixels();
    (void)gfx::Bitmap::createUninitialized(2200, 2000);  // 17.6 MB
    EXPECT_EQ(gfx::bigPixelCounts().keptBytes, 0u);
}

#if defined(__SANITIZE_ADDRESS__)
// A picture in a kept buffer larger than its pixels: a read past them is still reported, and so
// is one of a buffer kept after its picture went.
TEST(BigPixels, PastAPicturesPixelsInAKeptBufferIsOutOfBoundsUnderTheAddressSanitizer) {
    gfx::releaseSparePixels();
    (void)gfx::Bitmap::createUninitialized(1000, 750);
    const std::uint8_t* pixels = nullptr;
    {
        auto smaller = gfx::Bitmap::createUninitialized(1000, 700);
        ASSERT_EQ(gfx::bigPixelCounts().keptBytes, 0u);  // it took the kept buffer
        pixels = smaller->data();
        EXPECT_FALSE(__asan_address_is_poisoned(pixels + smaller->byteSize() - 1));
        EXPECT_TRUE(__asan_address_is_poisoned(pixels + smaller->byteSize()));
    }
    EXPECT_TRUE(__asan_address_is_poisoned(pixels));
    gfx::releaseSparePixels();
}
#endif
