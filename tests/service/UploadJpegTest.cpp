/*
 * Tests UploadJpeg::fit in two ways. A scripted encoder checks the quality chain, the stopping
 * rule and which encoding is sent. Random noise then checks that a real JPEG is stepped down under
 * kMaxBytes and keeps its size.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"
#include "service/UploadJpeg.h"

namespace {

// An encoder whose sizes a test scripts: the size for the n-th encode, and the qualities asked.
struct UploadJpegScript {
    std::vector<std::size_t> sizes;
    std::vector<float> asked;
    UploadJpeg::Encoder encoder() {
        return [this](float quality) {
            asked.push_back(quality);
            // The index is clamped to the last size, so a short script repeats its last entry. For
            // example, {900000} answers all 20 encodes with 900000 bytes, and {900000, 300000,
            // 800000} gives 800000 from the third encode on.
            const std::size_t n = sizes[std::min(asked.size() - 1, sizes.size() - 1)];
            return std::vector<std::uint8_t>(n, 0xAB);
        };
    }
};

TEST(UploadJpeg, StepsDownFromTheBoundaryAndSendsTheSmallestWhenNothingFits) {
    // The expected counts show that 205,823 bytes is the largest size that fits. A size that never
    // fits runs 20 encodes and sends the smallest one seen: in the last case that is 300000 from
    // the second encode, not the final 800000.
    struct Case {
        const char* name;
        std::vector<std::size_t> sizes;
        int encodes;
        std::size_t sent;
        bool fits;
    } cases[] = {
        {"exactly 205,823 bytes goes at 1.0", {205823}, 1, 205823, true},
        {"one byte more is encoded again", {205824, 150000}, 2, 150000, true},
        {"stops once it fits", {400000, 300000, 205823, 1000}, 3, 205823, true},
        // Twenty encodes reach 0.05; the next step would be 0, so the loop ends there.
        {"never fits: the last quality above 0", {900000}, 20, 900000, false},
        {"never fits: the smallest encoding goes", {900000, 300000, 800000}, 20, 300000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UploadJpegScript script{c.sizes, {}};
        std::vector<float> steps;
        auto result = UploadJpeg::fit(script.encoder(), [&](float q, std::size_t) { steps.push_back(q); });
        EXPECT_EQ(result.encodes, c.encodes);
        EXPECT_EQ(script.asked.size(), static_cast<std::size_t>(c.encodes));
        EXPECT_EQ(result.data.size(), c.sent);
        EXPECT_EQ(result.fits, c.fits);
        // The progress callback runs between encodes, so it fires once fewer than the encoder.
        EXPECT_EQ(steps.size(), script.asked.size() - 1);
        // The single-precision chain: 1, 0.95, 0.9, ... every quality above 0.
        float q = 1.0f;
        for (float asked : script.asked) {
            EXPECT_EQ(asked, q);
            EXPECT_GT(asked, 0.0f);
            // Each expected quality is worked out in double and then rounded back to float. fit
            // must ask for exactly these float values, because EXPECT_EQ compares floats exactly.
            q = static_cast<float>(static_cast<double>(q) - 0.05);
        }
    }
    // An encoder that returns zero bytes makes fit return empty data.
    UploadJpegScript broken{{0}, {}};
    EXPECT_TRUE(UploadJpeg::fit(broken.encoder()).data.empty());
}

TEST(UploadJpeg, ARealPictureComesUnderTheBound) {
    // Noise is the worst case for JPEG: at 1.0 it is far over the bound.
    auto bitmap = gfx::Bitmap::create(640, 640);
    // The fixed seed gives the same noise, and so the same encoded sizes, on every run.
    std::mt19937 rng(3);
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 640; ++x) bitmap->row(y)[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
    }
    const gfx::Image noise(std::move(bitmap));
    // This guard proves the picture really needs stepping down; without it the later checks could
    // pass at quality 1.0.
    ASSERT_GT(gfx::Jpeg::encode(noise, 1.0).size(), UploadJpeg::kMaxBytes);
    auto result = UploadJpeg::fit(noise);
    EXPECT_TRUE(result.fits);
    EXPECT_GT(result.encodes, 1);
    EXPECT_LT(result.quality, 1.0f);
    EXPECT_LE(result.data.size(), UploadJpeg::kMaxBytes);
    // Lowering the quality must not change the picture's 640 by 640 size.
    EXPECT_EQ(gfx::Jpeg::dimensions(result.data), (std::pair<int, int>{640, 640}));
}

}  // namespace
