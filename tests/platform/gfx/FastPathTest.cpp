// The copy-free and fast paths: row-by-row JPEG, single-pass PNG, pictures without clearing,
// turned pictures without a clip, kept text layouts and text outside the clip.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/Png.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using gfx::Color;
using gfx::Image;
using gfx::Rect;

// Colour fields with grain and a transparent corner: a photo with something to compress.
Image fastPathPicture(int w, int h, unsigned seed) {
    // The first row-by-row test uses 203 × 117, so the sizes from this generator need not be
    // multiples of 16.
    auto bitmap = gfx::Bitmap::create(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each channel is a ramp plus 0–15 of noise, masked to a byte. At x = 202 with w = 203
            // the ramp gives 253, and noise can push this past 255 so it wraps to a small value.
            const std::uint32_t r = (x * 255 / w + rng() % 16) & 0xff, g = (y * 255 / h + rng() % 16) & 0xff;
            const std::uint32_t b = ((x + y) * 3 + rng() % 16) & 0xff;
            // The top-left fifth is set to 0, which is transparent with zero colour. For 203 × 117
            // that is x < 40 and y < 23.
            bitmap->row(y)[x] = (x < w / 5 && y < h / 5) ? 0u : (0xFF000000u | (r << 16) | (g << 8) | b);
        }
    }
    return Image(std::move(bitmap));
}

// Returns the largest absolute difference over all four 8-bit channels, alpha included. For
// example, 0xFF102030 against 0xFF102533 gives 5, from green 0x20 against 0x25.
int fastPathMaxChannelDifference(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    }
    return most;
}

TEST(FastPath, RowByRowJpegIsTheEncodersBytesWhateverTheChunks) {
    const Image picture = fastPathPicture(203, 117, 3);  // sizes off the 16-pixel blocks
    const struct {
        double quality;
        std::vector<int> chunks;  // rows per call, to the bottom
    } cases[] = {{0.7, {117}}, {0.7, {1, 15, 16, 33, 52}}, {1.0, {40, 40, 37}}, {0.05, {100, 17}}};
    for (const auto& c : cases) {
        gfx::JpegRowEncoder encoder(203, 117, c.quality);
        int y = 0;
        for (int rows : c.chunks) {
            // data() is a byte pointer, so y rows in is y × stride bytes. stride is also passed as
            // the distance between rows.
            ASSERT_TRUE(encoder.writeRows(picture.bitmap()->data() + y * picture.bitmap()->stride(),
                                          picture.bitmap()->stride(), rows));
            y += rows;
        }
        EXPECT_EQ(encoder.rowsWritten(), 117);
        // The chunked output must match the one-shot encoder byte for byte, whatever the chunk
        // sizes.
        EXPECT_EQ(encoder.finish(), gfx::Jpeg::encode(picture, c.quality)) << c.quality;
    }
    // Rows missing or one too many: no picture.
    gfx::JpegRowEncoder shortOne(10, 10, 0.7);
    ASSERT_TRUE(shortOne.writeRows(picture.bitmap()->data(), picture.bitmap()->stride(), 9));
    EXPECT_TRUE(shortOne.finish().empty());
    gfx::JpegRowEncoder longOne(10, 10, 0.7);
    // Eleven rows are refused at once, and after the refusal finish() still gives nothing.
    EXPECT_FALSE(longOne.writeRows(picture.bitmap()->data(), picture.bitmap()->stride(), 11));
    EXPECT_TRUE(longOne.finish().empty());
    EXPECT_TRUE(gfx::JpegRowEncoder(0, 10, 0.7).finish().empty());
}

// Exact ARGB equality at every pixel. A null image or a size mismatch counts as different.
bool fastPathSamePixels(const Image& a, const Image& b) {
    if (!a || !b || a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (a.pixelARGB(x, y) != b.pixelARGB(x, y)) return false;
        }
    }
    return true;
}

TEST(FastPath, BandedJpegDecodesToTheEncodersPixelsWithARestartBetweenBands) {
    const struct {
        int width, height, bandHeight;
        double quality;
    } cases[] = {{203, 117, 16, 0.7}, {203, 117, 48, 0.7}, {160, 160, 80, 1.0}, {37, 300, 32, 0.05}, {64, 40, 64, 0.7}};
    for (const auto& c : cases) {
        const Image picture = fastPathPicture(c.width, c.height, 5);
        gfx::JpegBandEncoder encoder(c.width, c.height, c.bandHeight, c.quality);
        // This is ceiling division, so a short last band counts. For example, 117 rows in bands of
        // 48 give 3 bands, and 40 rows in a band of 64 give 1.
        const int bands = (c.height + c.bandHeight - 1) / c.bandHeight;
        ASSERT_EQ(encoder.bandCount(), bands);
        // Bottom band first, the way threads may finish them.
        for (int band = bands - 1; band >= 0; --band) {
            ASSERT_TRUE(encoder.writeBand(band, picture.bitmap()->data() + band * c.bandHeight * picture.bitmap()->stride(),
                                          picture.bitmap()->stride()));
        }
        const Bytes banded = encoder.finish();
        // Restart markers change the bytes, so the check compares decoded pixels with the decoded
        // one-shot encoding, not the encoded bytes.
        const Image decoded = gfx::Jpeg::decode(banded);
        EXPECT_TRUE(fastPathSamePixels(decoded, gfx::Jpeg::decode(gfx::Jpeg::encode(picture, c.quality))))
            << c.width << "x" << c.height << " in bands of " << c.bandHeight;
        EXPECT_EQ(gfx::Jpeg::dimensions(banded), std::make_pair(c.width, c.height));
        // One restart marker between each two bands, and the interval (DRI) one band's blocks.
        int restarts = 0;
        // RST0–RST7 are 0xFF followed by 0xD0–0xD7, matched by masking with 0xF8. Entropy-coded
        // 0xFF bytes are followed by 0x00, so they do not match.
        for (std::size_t i = 0; i + 1 < banded.size(); ++i) restarts += banded[i] == 0xFF && (banded[i + 1] & 0xF8) == 0xD0;
        EXPECT_EQ(restarts, bands - 1);
        // The DRI marker has a length field of 4. The two bytes after it hold the restart
        // interval.
        const Bytes dri = {0xFF, 0xDD, 0x00, 0x04};
        const auto at = std::search(banded.begin(), banded.end(), dri.begin(), dri.end());
        ASSERT_NE(at, banded.end());
        // The interval is the number of 16-pixel blocks across times the block rows per band. For
        // 203 wide in bands of 48, that is 13 × 3 = 39.
        EXPECT_EQ(at[4] << 8 | at[5], (c.width + 15) / 16 * (c.bandHeight / 16));
    }
}

TEST(FastPath, BandedJpegRefusesBandsOffTheBlockRowsAndMissingOrRepeatedBands) {
    const Image picture = fastPathPicture(40, 40, 6);
    const auto* rows = picture.bitmap()->data();
    const int stride = picture.bitmap()->stride();
    // 24 is not a multiple of 16, so it is refused, as are a zero band height and a zero width.
    EXPECT_FALSE(gfx::JpegBandEncoder::supports(40, 40, 24));
    EXPECT_FALSE(gfx::JpegBandEncoder::supports(40, 40, 0));
    EXPECT_FALSE(gfx::JpegBandEncoder::supports(0, 40, 16));
    EXPECT_FALSE(gfx::JpegBandEncoder::supports(32767, 32000, 16 * 40));  // 80 blocks' rows: past 65535 blocks
    // 32767 pixels is 2048 blocks across. Forty block rows per band make 81920, too many for the
    // 16-bit interval, while one block row makes 2048.
    EXPECT_TRUE(gfx::JpegBandEncoder::supports(32767, 3000, 16));
    // An encoder with an unsupported band height can still be built, but it refuses every band and
    // yields nothing.
    gfx::JpegBandEncoder offBlocks(40, 40, 24, 0.7);
    EXPECT_FALSE(offBlocks.writeBand(0, rows, stride));
    EXPECT_TRUE(offBlocks.finish().empty());

    // 40 rows in bands of 16 make bands 0, 1 and 2, with the last band only 8 rows. Band 1 is
    // never written, so finish() is empty.
    gfx::JpegBandEncoder missing(40, 40, 16, 0.7);
    ASSERT_TRUE(missing.writeBand(0, rows, stride));
    ASSERT_TRUE(missing.writeBand(2, rows + 32 * stride, stride));
    EXPECT_TRUE(missing.finish().empty());

    gfx::JpegBandEncoder twice(40, 40, 16, 0.7);
    ASSERT_TRUE(twice.writeBand(0, rows, stride));
    // A band written twice is refused, and so is band 3, which is past the last band.
    EXPECT_FALSE(twice.writeBand(0, rows, stride));
    EXPECT_FALSE(twice.writeBand(3, rows, stride));
}

// The bytes libpng's own writer gives, learning the size first, then writing.
Bytes fastPathTwoPassPng(const Image& opaque) {
    const gfx::Bitmap& src = *opaque.bitmap();
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(src.width());
    img.height = static_cast<png_uint_32>(src.height());
    img.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The first call has no buffer, so libpng only reports the size it needs. The second call
    // writes into a buffer of that size.
    png_image_write_to_memory(&img, nullptr, &size, 0, src.data(), src.stride(), nullptr);
    Bytes out(size);
    png_image_write_to_memory(&img, out.data(), &size, 0, src.data(), src.stride(), nullptr);
    png_image_free(&img);
    // The second call stores the bytes it actually wrote, and the result is cut to that length.
    out.resize(size);
    return out;
}

TEST(FastPath, PngIsWrittenOnceWithTheSameBytesAndFastKeepsEveryPixel) {
    auto bitmap = gfx::Bitmap::create(120, 90);
    std::mt19937 rng(5);
    for (int y = 0; y < 90; ++y) {
        // Red is at most 238, green at most 178 and blue 0–7, so every channel stays within a byte
        // and alpha is opaque.
        for (int x = 0; x < 120; ++x) bitmap->row(y)[x] = 0xFF000000u | ((x * 2) << 16) | ((y * 2) << 8) | (rng() % 8);
    }
    const Image opaque(std::move(bitmap));
    // The default encoder must give exactly the bytes of the measure-then-write libpng path.
    EXPECT_EQ(gfx::Png::encode(opaque), fastPathTwoPassPng(opaque));

    const Image mixed = fastPathPicture(64, 48, 9);
    // Fast compression must still be lossless. It must also keep the all-zero transparent corner,
    // not just its alpha.
    const Bytes fast = gfx::Png::encode(mixed, gfx::PngCompression::Fast);
    ASSERT_FALSE(fast.empty());
    const Image back = gfx::Png::decode(fast);
    ASSERT_TRUE(back);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) ASSERT_EQ(back.pixelARGB(x, y), mixed.pixelARGB(x, y)) << x << "," << y;
    }
}

TEST(FastPath, UninitialisedBitmapsKeepTheCapsAndCopiesKeepEveryPixel) {
    // Zero width, a width of 40000 and a 20000 × 20000 area are all over the allocation caps and
    // give null.
    EXPECT_EQ(gfx::Bitmap::createUninitialized(0, 5), nullptr);
    EXPECT_EQ(gfx::Bitmap::createUninitialized(40000, 1), nullptr);
    EXPECT_EQ(gfx::Bitmap::createUninitialized(20000, 20000), nullptr);
    auto made = gfx::Bitmap::createUninitialized(7, 3);
    ASSERT_NE(made, nullptr);
    // At 7 × 3 the buffer is exactly 4 bytes per pixel, with no row padding.
    EXPECT_EQ(made->byteSize(), 7u * 3 * 4);
    auto zero = gfx::Bitmap::create(7, 3);
    // Unlike createUninitialized, create gives zeroed pixels.
    for (int x = 0; x < 7; ++x) EXPECT_EQ(zero->pixel(x, 2), 0u);

    const Image picture = fastPathPicture(30, 20, 4);
    // Turned Right, the 30 × 20 picture becomes 20 × 30. Its top-left pixel goes to the top-right
    // (19, 0) and its bottom-right to the bottom-left (0, 29).
    const Image turned = picture.withScale(1.0, gfx::ImageOrientation::Right).fixOrientation();
    EXPECT_EQ(turned.pixelARGB(19, 0), picture.pixelARGB(0, 0));
    EXPECT_EQ(turned.pixelARGB(0, 29), picture.pixelARGB(29, 19));
    const Image part = picture.cropped(Rect(5, 4, 10, 6));
    // The crop starts at (5, 4), so its last pixel (9, 5) is source pixel (14, 9).
    EXPECT_EQ(part.pixelARGB(9, 5), picture.pixelARGB(14, 9));
    const Image decoded = Image::fromData(picture.pngData());
    EXPECT_EQ(decoded.pixelARGB(29, 19), picture.pixelARGB(29, 19));
    EXPECT_EQ(Image::filled(3, 2, Color::red()).pixelARGB(2, 1), 0xFFFF0000u);
}

TEST(FastPath, ABigBufferGivenBackServesTheNextPictureOfItsSizeAndStillComesClear) {
    std::uint8_t* first = nullptr;
    {
        auto merged = gfx::Bitmap::createUninitialized(1200, 1200);
        ASSERT_NE(merged, nullptr);
        // The memory is filled with 0xAB so that reused memory that was not cleared would show up
        // below.
        std::memset(merged->data(), 0xAB, merged->byteSize());
        first = merged->data();
    }
    auto again = gfx::Bitmap::create(1200, 1200);
    ASSERT_NE(again, nullptr);
    // The bitmap leaves scope above, and a same-size request gets its memory back. The checks
    // below show create still zeroes it, from the first pixel to the last.
    EXPECT_EQ(again->data(), first);  // the same memory, no fresh pages to clear
    EXPECT_EQ(again->pixel(0, 0), 0u);
    EXPECT_EQ(again->pixel(1199, 1199), 0u);
    // Another size takes memory of its own while the first is in use.
    auto other = gfx::Bitmap::createUninitialized(1300, 1200);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->data(), again->data());
}

// A turned opaque picture is drawn without a clip: inside and outside it every pixel is what
// the clipped drawing gave (a filled shape of its colour); only pixels on its edge differ, a little.
TEST(FastPath, TurnedPicturesLookTheSameExceptAtTheirEdges) {
    const Color teal = Color::fromRGB255(20, 150, 140);
    const Image sticker = Image::filled(40, 40, teal);
    auto draw = [&](bool asPicture) {
        // 100 × 100 points at scale 2 give a 200 × 200 pixel canvas.
        auto c = gfx::Context::create({100, 100}, 2.0);
        c->setFillColor(Color::white());
        c->fillRect({0, 0, 100, 100});
        c->translateBy(50, 50);
        // The picture, or the plain shape, is turned 0.5 radians about the canvas centre (50, 50).
        c->rotateBy(0.5);
        if (asPicture) {
            c->drawImage(sticker, Rect(-20, -20, 40, 40));
        } else {
            c->setFillColor(teal);
            c->fillRect(Rect(-20, -20, 40, 40));
        }
        return c->makeImage();
    };
    const Image picture = draw(true), shape = draw(false);
    const struct {
        double x, y;  // points
        int most;     // largest channel difference allowed
    } probes[] = {
        {50, 50, 0}, {60, 40, 0}, {40, 62, 0},  // inside
        {5, 5, 0},   {95, 95, 0}, {50, 85, 0},  // outside
    };
    // Inside probes are within 20 points of the centre, so in the inscribed circle of the turned
    // square. For example, (40, 62) is about 15.6 away. Outside probes are beyond 28.3, the
    // half-diagonal, such as (50, 85) at 35.
    for (const auto& p : probes) {
        const int x = static_cast<int>(p.x * 2), y = static_cast<int>(p.y * 2);
        EXPECT_LE(fastPathMaxChannelDifference(picture.pixelARGB(x, y), shape.pixelARGB(x, y)), p.most) << p.x << "," << p.y;
    }
    int differing = 0, worst = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const int d = fastPathMaxChannelDifference(picture.pixelARGB(x, y), shape.pixelARGB(x, y));
            // Differences up to 2 are treated as rounding. Only larger ones count as edge pixels.
            if (d > 2) ++differing;
            worst = std::max(worst, d);
        }
    }
    // The edge is 4 × 80 pixels long; a band two pixels wide at most differs.
    EXPECT_LT(differing, 2 * 4 * 80);
    EXPECT_LT(worst, 100);
}

TEST(FastPath, TextDrawnAgainOrThroughABandClipGivesTheSamePixels) {
    const gfx::TextStyle style{gfx::Font::named("FZKaTong-M19S", 19), Color::black()};
    const Rect box(10, 10, 124, 60);
    auto fresh = [&](double clipTop, double clipHeight, int times) {
        // 150 × 90 points at scale 3.2 give a 480 × 288 pixel canvas.
        auto c = gfx::Context::create({150, 90}, 3.2);
        c->setFillColor(Color::white());
        c->fillRect({0, 0, 150, 90});
        // A clip height of 0 means no clip.
        if (clipHeight > 0) c->clipToRect({0, clipTop, 150, clipHeight});
        for (int i = 0; i < times; ++i) {
            c->save();
            c->drawText("今天天气真好我们去公园玩", box, style);
            c->restore();
            // After the first drawing the canvas is painted white again, so the second drawing
            // alone must give the one-drawing pixels.
            if (i == 0 && times > 1) {
                c->setFillColor(Color::white());
                c->fillRect({0, 0, 150, 90});
            }
        }
        return c->makeImage();
    };
    const Image once = fresh(0, 0, 1);
    const Image again = fresh(0, 0, 2);  // the second drawing reuses the first one's layout
    const Image band = fresh(25, 20, 1);
    const Image away = fresh(80, 10, 1);  // far below the text: nothing of it shows
    bool anyInk = false;
    for (int y = 0; y < once.pixelHeight(); ++y) {
        for (int x = 0; x < once.pixelWidth(); ++x) {
            ASSERT_EQ(again.pixelARGB(x, y), once.pixelARGB(x, y)) << x << "," << y;
            const double py = y / 3.2;
            // Only pixel rows lying wholly inside the 25–45 point band are compared, and each row
            // is 1/3.2 point high. Row 80 starts at 25.0 and is compared. Row 144 starts at 45.0
            // but ends past 45, so it is skipped.
            if (py >= 25 && py + 1 / 3.2 <= 45) {
                ASSERT_EQ(band.pixelARGB(x, y), once.pixelARGB(x, y)) << x << "," << y;
            }
            // The text box ends at 70 points. With the clip at 80–90 nothing is drawn there, so
            // the white fill shows.
            if (py >= 80) {
                ASSERT_EQ(away.pixelARGB(x, y), 0xFFFFFFFFu);
            }
            // If no text pixel were ever drawn, the equality checks above would pass without
            // testing anything, so this requires at least one.
            anyInk = anyInk || once.pixelARGB(x, y) != 0xFFFFFFFFu;
        }
    }
    EXPECT_TRUE(anyInk);
}

}  // namespace
