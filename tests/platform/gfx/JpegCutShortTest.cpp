#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "platform/gfx/Jpeg.h"
#include "platform/base/SourceTree.h"

namespace {

std::vector<std::uint8_t> jpegCutShortFixture(const char* name) {
    std::ifstream in(base::sourceTreeRoot() / "fuzz" / "corpus" / "jpeg_decode" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A download that stops early must not show as a picture. A progressive file cut short makes
// the library warn about the missing end first and then fail on the scan it was reading; that
// failure once passed for a warning and gave a fully transparent picture.
TEST(JpegCutShort, GivesNoPictureWhereverTheFileEnds) {
    for (const char* name : {"ok-progressive-16x16.jpg", "ok-baseline-16x16.jpg"}) {
        const auto whole = jpegCutShortFixture(name);
        ASSERT_GT(whole.size(), 300u) << name;
        ASSERT_TRUE(gfx::Jpeg::decode(whole)) << name;
        for (std::size_t cut = 4; cut + 2 < whole.size(); ++cut) {
            const std::span<const std::uint8_t> part(whole.data(), cut);
            EXPECT_FALSE(gfx::Jpeg::decode(part)) << name << " cut at " << cut;
            gfx::JpegDecodeOptions thumb;
            thumb.minWidth = 1;
            thumb.minHeight = 1;
            EXPECT_FALSE(gfx::Jpeg::decode(part, thumb)) << name << " cut at " << cut << ", scaled";
        }
    }
}

}  // namespace
