// The picture decoders' fuzz entry points, run over their committed seeds and corruptions of
// them in the normal build: each entry aborts on a broken invariant.
#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSeeds.h"
#include "platform/gfx/Gif.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/Png.h"

namespace {

struct DecoderFuzzCase {
    const char* target;
    int (*entry)(const std::uint8_t*, std::size_t);
    std::function<bool(std::span<const std::uint8_t>)> decodes;
};

const std::vector<DecoderFuzzCase>& decoderFuzzCases() {
    static const std::vector<DecoderFuzzCase> cases = {
        {"jpeg_decode", zgbFuzzJpegDecode, [](auto bytes) { return static_cast<bool>(gfx::Jpeg::decode(bytes)); }},
        {"png_decode", zgbFuzzPngDecode, [](auto bytes) { return static_cast<bool>(gfx::Png::decode(bytes)); }},
        {"gif_decode", zgbFuzzGifDecode, [](auto bytes) { return gfx::GifAnimation::decode(bytes).has_value(); }},
    };
    return cases;
}

// The seeds reach the decoders' paths: the well-formed ones decode, the broken ones give nothing.
TEST(DecoderFuzzEntries, WellFormedSeedsDecodeAndBrokenOnesGiveNothing) {
    for (const auto& c : decoderFuzzCases()) {
        const auto seeds = fuzzseeds::read(c.target);
        ASSERT_GE(seeds.size(), 10u) << c.target;
        for (const auto& seed : seeds) {
            const bool wellFormed = seed.name.starts_with("ok-");
            ASSERT_TRUE(wellFormed || seed.name.starts_with("bad-")) << seed.name;
            EXPECT_EQ(c.decodes(seed.bytes), wellFormed) << c.target << "/" << seed.name;
        }
    }
}

TEST(DecoderFuzzEntries, HoldTheirInvariantsOverSeedsAndCorruptions) {
    for (const auto& c : decoderFuzzCases()) {
        const auto seeds = fuzzseeds::read(c.target);
        for (const auto& seed : seeds) EXPECT_EQ(c.entry(seed.bytes.data(), seed.bytes.size()), 0) << seed.name;
        for (const auto& input : fuzzseeds::corruptions(seeds, 25)) EXPECT_EQ(c.entry(input.data(), input.size()), 0);
        EXPECT_EQ(c.entry(nullptr, 0), 0);
    }
}

}  // namespace
