// Learning an encoding's length without holding it, the longest an encoding can be, and a
// decode inside a reservation its caller holds.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"

namespace {

using gfx::Image;
using gfx::Jpeg;

// kind 0: colour fields with grain and a transparent corner; 1: noise; 2: every channel 0 or
// 255 at random; 3: a one-pixel chequerboard of black and white.
Image measurePicture(int kind, int w, int h, unsigned seed) {
    auto bitmap = gfx::Bitmap::create(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t argb = 0;
            switch (kind) {
                case 0: {
                    const std::uint32_t r = (x * 255 / w + rng() % 16) & 0xff, g = (y * 255 / h + rng() % 16) & 0xff;
                    argb = (x < w / 5 && y < h / 5) ? 0u : (0xFF000000u | (r << 16) | (g << 8) | ((x + y) & 0xff));
                    break;
                }
                case 1: argb = 0xFF000000u | (rng() & 0xFFFFFFu); break;
                case 2: argb = 0xFF000000u | (rng() % 2 ? 0xFF0000u : 0) | (rng() % 2 ? 0xFF00u : 0) | (rng() % 2 ? 0xFFu : 0); break;
                default: argb = (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; break;
            }
            bitmap->row(y)[x] = argb;
        }
    }
    return Image(std::move(bitmap));
}

TEST(JpegMeasure, ItIsTheEncodersLengthAndKeepsTheBytesOfASmallOne) {
    const struct {
        const char* name;
        Image picture;
    } pictures[] = {{"photo 203x117", measurePicture(0, 203, 117, 1)},
                    {"noise 300x200", measurePicture(1, 300, 200, 2)},
                    {"turned photo", measurePicture(0, 64, 40, 3).withScale(2, gfx::ImageOrientation::RightMirrored)},
                    {"one pixel", Image::filled(1, 1, gfx::Color::red())}};
    for (const auto& p : pictures) {
        for (double quality : {1.0, 0.7}) {
            const auto encoded = Jpeg::encode(p.picture, quality);
            ASSERT_FALSE(encoded.empty());
            const auto counted = Jpeg::measure(p.picture, quality, 0, SIZE_MAX);
            ASSERT_TRUE(counted) << p.name;
            EXPECT_EQ(counted->bytes, encoded.size()) << p.name << " " << quality;
            EXPECT_TRUE(counted->complete);
            EXPECT_TRUE(counted->data.empty());
            // Kept when it is at most keepUpTo, byte for byte; one byte more and it is not.
            const auto kept = Jpeg::measure(p.picture, quality, encoded.size(), SIZE_MAX);
            ASSERT_TRUE(kept);
            EXPECT_TRUE(kept->data == encoded) << p.name << " " << quality;
            const auto notKept = Jpeg::measure(p.picture, quality, encoded.size() - 1, SIZE_MAX);
            ASSERT_TRUE(notKept);
            EXPECT_TRUE(notKept->data.empty());
            EXPECT_EQ(notKept->bytes, encoded.size());
        }
    }
    EXPECT_FALSE(Jpeg::measure(Image(), 1.0, 0, SIZE_MAX));
    // Asked to keep any length: kept.
    const Image photo = measurePicture(0, 203, 117, 1);
    const auto all = Jpeg::measure(photo, 1.0, SIZE_MAX, SIZE_MAX);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->data == Jpeg::encode(photo, 1.0));
}

TEST(JpegMeasure, CountingStopsOncePastTheLimit) {
    const Image noise = measurePicture(1, 600, 600, 4);
    const std::size_t whole = Jpeg::encode(noise, 1.0).size();  // about 700 KB
    ASSERT_GT(whole, std::size_t{600'000});
    const auto cut = Jpeg::measure(noise, 1.0, 100'000, 200'000);
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->complete);
    EXPECT_GT(cut->bytes, 200'000u);
    EXPECT_LT(cut->bytes, 300'000u);
    EXPECT_TRUE(cut->data.empty());
    // A limit it stays within: the whole length.
    const auto within = Jpeg::measure(noise, 1.0, 0, whole);
    ASSERT_TRUE(within);
    EXPECT_TRUE(within->complete);
    EXPECT_EQ(within->bytes, whole);
}

TEST(JpegMeasure, NoEncodingIsLongerThanTheWorstCase) {
    // Six blocks of at most 1665 bits per 16 x 16 pixels, every byte possibly doubled, 1 KB of
    // headers.
    EXPECT_EQ(Jpeg::maxEncodedBytes(16, 16), 1024u + 2 * 1249);
    EXPECT_EQ(Jpeg::maxEncodedBytes(17, 16), 1024u + 2 * 2498);
    EXPECT_EQ(Jpeg::maxEncodedBytes(0, 16), 0u);
    // The pictures that cost the encoder most: noise, saturated noise, a chequerboard.
    const std::pair<int, int> sizes[] = {{1, 1}, {15, 17}, {16, 16}, {33, 65}, {200, 150}, {401, 301}};
    for (int kind = 1; kind <= 3; ++kind) {
        for (auto [w, h] : sizes) {
            const auto bytes = Jpeg::encode(measurePicture(kind, w, h, 5), 1.0).size();
            EXPECT_LE(bytes, Jpeg::maxEncodedBytes(w, h)) << kind << " " << w << "x" << h;
        }
    }
}

struct MeasureBudgetCapacity {
    explicit MeasureBudgetCapacity(std::size_t bytes) { gfx::DecodeBudget::shared().setCapacity(bytes); }
    ~MeasureBudgetCapacity() { gfx::DecodeBudget::shared().setCapacity(gfx::DecodeBudget::kDefaultCapacity); }
};

TEST(JpegMeasure, ADecodeInsideTheCallersReservationTakesNoneOfItsOwn) {
    const auto jpeg = Jpeg::encode(measurePicture(0, 640, 480, 6), 0.8);
    gfx::DecodeBudget& budget = gfx::DecodeBudget::shared();
    // 640 x 480 pixels, and the decoder's rows: 1 MiB + 256 bytes a column.
    const std::size_t need = Jpeg::decodeBytes(jpeg);
    EXPECT_EQ(need, 640u * 480 * 4 + (1u << 20) + 640 * 256);
    budget.resetHighWater();
    ASSERT_TRUE(Jpeg::decode(jpeg));
    EXPECT_EQ(budget.highWater(), need);
    EXPECT_EQ(Jpeg::decodeBytes(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0x00, 1, 2}), 0u);

    // The whole budget held by the caller: off the main thread a decode of its own would wait
    // for ever; inside the reservation it goes at once.
    MeasureBudgetCapacity capacity(need);
    auto held = budget.reserve(need);
    ASSERT_TRUE(held);
    Image picture;
    std::thread worker([&] {
        gfx::JpegDecodeOptions options;
        options.within = &held;
        picture = Jpeg::decode(jpeg, options);
    });
    worker.join();
    EXPECT_EQ(picture.pixelWidth(), 640);
    EXPECT_EQ(budget.inUse(), need);
    // One byte short: refused.
    held.release();
    auto small = budget.reserve(need - 1);
    gfx::JpegDecodeReport report;
    gfx::JpegDecodeOptions options;
    options.within = &small;
    options.report = &report;
    EXPECT_FALSE(Jpeg::decode(jpeg, options));
    EXPECT_EQ(report.error, gfx::DecodeError::TooLarge);
}

}  // namespace
