// Pictures decoded to cover a view's pixels: as few pixels as cover it, the picture's own size
// in points, upright, and no more memory while decoding than the kept picture needs.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <vector>

#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using gfx::Image;

Image coverPattern(int w, int h) {
    auto bitmap = gfx::Bitmap::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Left half red, right half blue; a green band along the top tenth.
            bitmap->row(y)[x] = y < h / 10 ? 0xFF00C000u : (x < w / 2 ? 0xFFE00000u : 0xFF0000E0u);
        }
    }
    return Image(std::move(bitmap));
}

Bytes coverJpeg(const Image& image) {
    tjhandle h = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(h, image.bitmap()->data(), image.pixelWidth(), image.bitmap()->stride(),
                               image.pixelHeight(), TJPF_BGRA, &jpeg, &size, TJSAMP_444, 95, 0);
    Bytes out;
    if (rc == 0) out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(h);
    return out;
}

// The JPEG with an EXIF orientation (big-endian TIFF, one IFD0 entry) right after its SOI.
Bytes coverWithOrientation(Bytes jpeg, std::uint16_t orientation) {
    const Bytes app1 = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                        'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,  // TIFF header, IFD0 at 8
                        0x00, 0x01,                                    // one entry
                        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,  // orientation, SHORT, 1
                        0x00, static_cast<std::uint8_t>(orientation), 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00};  // no next IFD
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

TEST(CoveringDecode, KeepsJustTheCoveringPixelsAndThePicturesSizeInPoints) {
    const Image wide = coverPattern(1600, 800);
    const struct Case {
        const char* what;
        Bytes data;
        gfx::PixelSize cover;
        int width, height;  // kept pixels, upright
        double pointsW, pointsH;
        double greenX, greenY;  // where the green band shows, as parts of the upright picture
    } cases[] = {
        {"png, the height decides", wide.pngData(), {100, 100}, 200, 100, 1600, 800, 0.5, 0.02},
        {"png, the width decides", wide.pngData(), {400, 40}, 400, 200, 1600, 800, 0.5, 0.02},
        {"png, too little to gain", wide.pngData(), {1200, 600}, 1600, 800, 1600, 800, 0.5, 0.02},
        {"png, never enlarged", wide.pngData(), {4000, 4000}, 1600, 800, 1600, 800, 0.5, 0.02},
        {"jpeg", coverJpeg(wide), {100, 100}, 200, 100, 1600, 800, 0.5, 0.02},
        // To keep 199 x 100: the 1/8 decode, 200 x 100, is within 1 % and kept as it is.
        {"jpeg, its scaled decode within 1 %", coverJpeg(wide), {199, 99}, 200, 100, 1600, 800, 0.5, 0.02},
        {"jpeg, its scaled decode 2 % over", coverJpeg(wide), {196, 98}, 196, 98, 1600, 800, 0.5, 0.02},
        // Stored 1600 x 800 and shown turned clockwise: upright 800 x 1600, the band on the right.
        {"jpeg turned by its EXIF", coverWithOrientation(coverJpeg(wide), 6), {100, 100}, 100, 200, 800, 1600, 0.98, 0.5},
        {"no cover: as fromData", wide.pngData(), {0, 0}, 1600, 800, 1600, 800, 0.5, 0.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.data.empty());
        gfx::DecodeError why = gfx::DecodeError::NotAPicture;
        const Image picture = Image::fromDataCovering(c.data, c.cover, 1.0, gfx::PictureUse::Shown, &why);
        ASSERT_TRUE(picture);
        EXPECT_EQ(why, gfx::DecodeError::None);
        const gfx::Size shown = picture.size();
        EXPECT_NEAR(shown.width, c.pointsW, 0.5);
        EXPECT_NEAR(shown.height, c.pointsH, 1.0);
        // The band where it is seen, whatever the pixels kept.
        const gfx::Color band = picture.colorAtPoint({shown.width * c.greenX, shown.height * c.greenY});
        EXPECT_GT(band.g, 0.6f);
        EXPECT_LT(band.r, 0.2f);
        if (c.width == c.pointsW && c.height == c.pointsH) continue;  // kept as decoded
        EXPECT_EQ(picture.orientation(), gfx::ImageOrientation::Up);
        EXPECT_EQ(picture.pixelWidth(), c.width);
        EXPECT_EQ(picture.pixelHeight(), c.height);
    }
}

TEST(CoveringDecode, AJpegIsDecodedAtTheSmallestScaleThatCovers) {
    // 1600 x 800 to cover 100 x 100: a decode at 1/8 (200 x 100), not the 5 MB of the whole.
    const Bytes jpeg = coverJpeg(coverPattern(1600, 800));
    gfx::DecodeBudget& budget = gfx::DecodeBudget::shared();
    budget.resetHighWater();
    ASSERT_TRUE(Image::fromDataCovering(jpeg, {100, 100}));
    EXPECT_LT(budget.highWater(), std::size_t{2} << 20);
    budget.resetHighWater();
    ASSERT_TRUE(Image::fromData(jpeg));
    EXPECT_GT(budget.highWater(), std::size_t{5} << 20);
}

}  // namespace
