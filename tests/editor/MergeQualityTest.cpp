// The comics the editors hand on are JPEGs of quality 0.7: read back from the bytes' own
// quantisation tables, against the tables the JPEG standard's example tables give at quality 70.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "canvas/VidOraEditView.h"
#include "editor/CameraEditPictureVC.h"
#include "editor/EditPictureSubViewController.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Jpeg.h"

namespace {

using Table = std::array<int, 64>;  // natural (row by row) order

// The example tables of the JPEG standard (Annex K), which libjpeg scales by quality.
constexpr Table kLuminance = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                              14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                              18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                              49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr Table kChrominance = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
                                99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Where the k-th value of a table in the file (zig-zag order) sits in natural order.
constexpr std::array<int, 64> kZigZag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// A standard table at a quality of 1…100, as the IJG scaling does it.
Table scaled(const Table& base, int quality) {
    const int factor = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    Table out{};
    for (int i = 0; i < 64; ++i) out[static_cast<size_t>(i)] = std::clamp((base[static_cast<size_t>(i)] * factor + 50) / 100, 1, 255);
    return out;
}

// The quantisation tables a JPEG file defines, by table number, in natural order; nothing when
// the file cannot be read that far.
std::optional<std::vector<std::pair<int, Table>>> quantisationTables(const std::vector<std::uint8_t>& jpeg) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
    std::vector<std::pair<int, Table>> tables;
    size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        if (jpeg[at] != 0xFF) return std::nullopt;
        const int marker = jpeg[at + 1];
        const size_t length = static_cast<size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (marker == 0xDA) break;  // the scan: every table is defined by now
        if (length < 2 || at + 2 + length > jpeg.size()) return std::nullopt;
        if (marker == 0xDB) {
            size_t p = at + 4;
            while (p < at + 2 + length) {
                const int precision = jpeg[p] >> 4, id = jpeg[p] & 15;
                if (precision != 0 || p + 65 > at + 2 + length) return std::nullopt;  // 8-bit tables only
                Table t{};
                for (int k = 0; k < 64; ++k) t[static_cast<size_t>(kZigZag[static_cast<size_t>(k)])] = jpeg[p + 1 + static_cast<size_t>(k)];
                tables.emplace_back(id, t);
                p += 65;
            }
        }
        at += 2 + length;
    }
    return tables;
}

// Whether the file is a colour JPEG of exactly that quality (both tables).
void expectQuality(const std::vector<std::uint8_t>& jpeg, int quality) {
    const auto tables = quantisationTables(jpeg);
    ASSERT_TRUE(tables);
    ASSERT_EQ(tables->size(), 2u);
    EXPECT_EQ((*tables)[0].first, 0);
    EXPECT_EQ((*tables)[0].second, scaled(kLuminance, quality));
    EXPECT_EQ((*tables)[1].first, 1);
    EXPECT_EQ((*tables)[1].second, scaled(kChrominance, quality));
}

// A photo with something in it: a gradient and a block.
gfx::Image photo(int side) {
    auto c = gfx::Context::create({double(side), double(side)}, 1.0);
    for (int i = 0; i < 8; ++i) {
        c->setFillColor(gfx::Color::fromRGB255(30 * i, 200 - 20 * i, 90));
        c->fillRect({0, side * i / 8.0, double(side), side / 8.0});
    }
    c->setFillColor(gfx::Color::white());
    c->fillRect({side * 0.25, side * 0.25, side * 0.2, side * 0.2});
    return c->makeImage();
}

TEST(MergeQuality, TheReferenceReadsAPlainEncodeAtEachQuality) {
    // Quality 50 is the standard's table itself; the reading tells 69, 70 and 71 apart.
    for (int quality : {50, 69, 70, 71}) {
        SCOPED_TRACE(quality);
        expectQuality(gfx::Jpeg::encode(photo(64), quality / 100.0), quality);
    }
    EXPECT_EQ(scaled(kLuminance, 50), kLuminance);
    EXPECT_NE(scaled(kLuminance, 69), scaled(kLuminance, 70));
    EXPECT_NE(scaled(kLuminance, 71), scaled(kLuminance, 70));
}

TEST(MergeQuality, BothEditorsHandOnTheirComicAtQualitySeventy) {
    test::UiDriver d;
    // The single-picture editor's comic: the canvas merged at 1200 × 1200 (encoded in bands).
    auto canvas = std::make_shared<VidOraEditView>(gfx::Rect(0, 0, 375, 375));
    canvas->setPictureImage(photo(600));
    canvas->addTextDialog(1);
    {
        SCOPED_TRACE("single picture");
        expectQuality(CameraEditPictureVC::comicJpeg(*canvas), 70);
    }
    // The per-picture editor of a multi-picture post: its drawn merge, encoded on a worker.
    {
        SCOPED_TRACE("per picture");
        expectQuality(EditPictureSubViewController::mergedJpeg(photo(300)), 70);
    }
}

}  // namespace
