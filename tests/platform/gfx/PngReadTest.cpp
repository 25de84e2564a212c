// The PNG reader: the pixels libpng's own reader gives, reading that ends at the last row, and
// pictures scaled while their rows arrive.
#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Png.h"
#include "platform/gfx/ScaledPicture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using gfx::Image;

std::uint32_t pngReadCrc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void pngReadPut32(Bytes& b, std::uint32_t v) {
    for (int j = 0; j < 4; ++j) b.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * j)));
}

void pngReadChunk(Bytes& b, const char* kind, const Bytes& body) {
    pngReadPut32(b, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = b.size();
    b.insert(b.end(), kind, kind + 4);
    b.insert(b.end(), body.begin(), body.end());
    pngReadPut32(b, pngReadCrc(b.data() + start, b.size() - start));
}

// Uncompressed deflate blocks (not final) carrying `data`.
void pngReadStored(Bytes& out, const Bytes& data) {
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, data.size() - at);
        out.push_back(0x00);
        out.push_back(static_cast<std::uint8_t>(n & 0xFF));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        out.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
        at += n;
    } while (at < data.size());
}

// An 8-bit RGBA PNG of w × h whose rows (every pass's, when interlaced) fill its first IDAT,
// while its compressed stream goes on: `extra` more bytes of image data in further IDATs of 1 KiB
// before the stream ends. A reader that finishes the stream after the last row reads and
// inflates all of them.
Bytes pngReadWithDataPastTheRows(int w, int h, bool interlaced, std::size_t extra) {
    Bytes raw;
    auto pixel = [](int x, int y) { return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16), 200, 255}; };
    auto row = [&](int y, int x0, int dx) {
        raw.push_back(0);  // no filter
        for (int x = x0; x < w; x += dx) {
            const auto p = pixel(x, y);
            raw.insert(raw.end(), p.begin(), p.end());
        }
    };
    if (interlaced) {
        const int start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};  // x, y
        const int step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
        for (int pass = 0; pass < 7; ++pass) {
            if (start[pass][0] >= w || start[pass][1] >= h) continue;
            for (int y = start[pass][1]; y < h; y += step[pass][1]) row(y, start[pass][0], step[pass][0]);
        }
    } else {
        for (int y = 0; y < h; ++y) row(y, 0, 1);
    }
    Bytes rows = {0x78, 0x01};
    pngReadStored(rows, raw);
    Bytes after;
    if (extra > 0) pngReadStored(after, Bytes(extra, 0));
    after.insert(after.end(), {0x01, 0x00, 0x00, 0xFF, 0xFF});  // the final block, empty
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    for (std::size_t i = 0; i < extra; ++i) b = (b + a) % 65521;
    pngReadPut32(after, (b << 16) | a);

    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    pngReadPut32(ihdr, static_cast<std::uint32_t>(w));
    pngReadPut32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)});
    pngReadChunk(png, "IHDR", ihdr);
    pngReadChunk(png, "IDAT", rows);
    for (std::size_t at = 0; at < after.size(); at += 1024) {
        pngReadChunk(png, "IDAT", Bytes(after.begin() + static_cast<long>(at),
                                        after.begin() + static_cast<long>(std::min(after.size(), at + 1024))));
    }
    pngReadChunk(png, "IEND", {});
    return png;
}

TEST(PngRead, ReadingEndsAtTheLastRow) {
    // 16 x 16, its rows in the first kilobyte or so, then 64 KiB or 1 MiB more image data in
    // chunks of 1 KiB. The reader takes the file in 4 KiB slices: it reads one, and the rest of
    // the chunk the slice ends in (to check its checksum), whatever follows.
    const struct Case {
        const char* what;
        bool interlaced;
        std::size_t extra;
    } cases[] = {
        {"nothing past the rows", false, 0},
        {"64 KiB past the rows", false, 64 << 10},
        {"1 MiB past the rows", false, 1 << 20},
        {"interlaced, 1 MiB past the rows", true, 1 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes png = pngReadWithDataPastTheRows(16, 16, c.interlaced, c.extra);
        gfx::PngDecodeReport report;
        gfx::PngDecodeOptions options;
        options.report = &report;
        const Image picture = gfx::Png::decode(png, options);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture.pixelWidth(), 16);
        EXPECT_EQ(picture.pixelARGB(15, 15), 0xFFF0F0C8u);
        EXPECT_EQ(picture.pixelARGB(3, 12), 0xFF30C0C8u);
        EXPECT_LE(report.bytesRead, 4096u + 1024 + 12);
        // Passes of 16 x 16: 2, 2, 2, 4, 4, 8 and 8 rows.
        EXPECT_EQ(report.rows, c.interlaced ? 30 : 16);
    }
    // Cut short before its last row it is no picture.
    const Bytes whole = pngReadWithDataPastTheRows(16, 16, false, 0);
    const Bytes cut(whole.begin(), whole.begin() + 600);
    gfx::DecodeError why = gfx::DecodeError::None;
    EXPECT_FALSE(gfx::Png::decode(cut, gfx::PictureUse::Shown, &why));
    EXPECT_EQ(why, gfx::DecodeError::NotAPicture);
}

// ---- the pixels libpng's simplified reader gives

struct PngReadSink {
    Bytes bytes;
};

void pngReadWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngReadSink*>(png_get_io_ptr(png));
    sink->bytes.insert(sink->bytes.end(), data, data + length);
}

void pngReadFlush(png_structp) {}

struct PngReadFormat {
    const char* what;
    int colorType;
    int depth;
    bool interlaced;
    bool transparentEntry;  // tRNS: a palette entry, a grey level or a colour see-through
    double gamma;           // 0: no gAMA
};

// A 13 x 11 picture of the format, its samples from a formula that reaches every level.
Bytes pngReadMade(const PngReadFormat& f) {
    const int w = 13, h = 11;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngReadSink sink;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &sink, pngReadWrite, pngReadFlush);
    png_set_IHDR(png, info, w, h, f.depth, f.colorType, f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const int levels = 1 << f.depth;
    if (f.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(static_cast<std::size_t>(levels));
        for (int i = 0; i < levels; ++i) {
            palette[static_cast<std::size_t>(i)] = {static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11),
                                                    static_cast<png_byte>(i * 91)};
        }
        png_set_PLTE(png, info, palette.data(), levels);
        if (f.transparentEntry) {
            std::vector<png_byte> alpha(static_cast<std::size_t>(levels));
            for (int i = 0; i < levels; ++i) alpha[static_cast<std::size_t>(i)] = static_cast<png_byte>(i * 255 / (levels - 1));
            png_set_tRNS(png, info, alpha.data(), levels, nullptr);
        }
    } else if (f.transparentEntry) {
        png_color_16 see{};
        see.gray = static_cast<png_uint_16>(levels - 1);
        see.red = see.green = see.blue = static_cast<png_uint_16>(levels - 1);
        png_set_tRNS(png, info, nullptr, 0, &see);
    }
    if (f.gamma > 0) png_set_gAMA(png, info, f.gamma);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<Bytes> rows(h, Bytes(rowBytes, 0));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                const int level = ((x * 7 + y * 13 + c * 29) * 97 + x * y) % levels;
                if (f.depth == 16) {
                    const int v = level;
                    rows[y][(x * channels + c) * 2] = static_cast<std::uint8_t>(v >> 8);
                    rows[y][(x * channels + c) * 2 + 1] = static_cast<std::uint8_t>(v & 0xFF);
                } else if (f.depth == 8) {
                    rows[y][x * channels + c] = static_cast<std::uint8_t>(level);
                } else {
                    const int bit = (x * channels + c) * f.depth;
                    rows[y][static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(level << (8 - f.depth - bit % 8));
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return sink.bytes;
}

// libpng's simplified reader, premultiplied as pictures are kept.
std::vector<std::uint32_t> pngReadBySimplifiedReader(const Bytes& data, int& w, int& h) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data.data(), data.size())) return {};
    img.format = PNG_FORMAT_BGRA;
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    if (!png_image_finish_read(&img, nullptr, px.data(), w * 4, nullptr)) return {};
    for (auto& p : px) {
        const std::uint32_t a = p >> 24;
        auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        p = a == 0 ? 0 : (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
    }
    return px;
}

TEST(PngRead, EveryFormatGivesThePixelsOfLibpngsOwnReader) {
    const PngReadFormat formats[] = {
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false, 0},
        {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false, false, 0},
        {"grey 4 interlaced", PNG_COLOR_TYPE_GRAY, 4, true, false, 0},
        {"grey 8 see-through level", PNG_COLOR_TYPE_GRAY, 8, false, true, 0},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false, 0},
        {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, 0},
        {"grey alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false, 0},
        {"grey alpha 16 interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false, 0},
        {"rgba 16 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false, 0},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, false, 0},
        {"rgb 8 gamma 1/1.8", PNG_COLOR_TYPE_RGB, 8, false, false, 1 / 1.8},
        {"rgb 8 see-through colour interlaced", PNG_COLOR_TYPE_RGB, 8, true, true, 0},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, false, 0},
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 0},
        {"rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, 0},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, 0},
        {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false, false, 0},
        {"palette 4 with alpha", PNG_COLOR_TYPE_PALETTE, 4, false, true, 0},
        {"palette 8 with alpha interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true, 0},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.what);
        const Bytes data = pngReadMade(f);
        ASSERT_FALSE(data.empty());
        // The reference reads the same picture stored without interlacing: libpng's simplified
        // reader gets interlaced 16-bit pictures with alpha wrong (it treats their alpha as
        // colour and moves it by the gamma curve).
        PngReadFormat plain = f;
        plain.interlaced = false;
        int w = 0, h = 0;
        const auto expected = pngReadBySimplifiedReader(pngReadMade(plain), w, h);
        ASSERT_EQ(expected.size(), 13u * 11u);
        const Image picture = gfx::Png::decode(data);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture.pixelWidth(), w);
        ASSERT_EQ(picture.pixelHeight(), h);
        int differing = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) differing += picture.pixelARGB(x, y) != expected[static_cast<std::size_t>(y * w + x)];
        }
        EXPECT_EQ(differing, 0);
    }
}

// ---- scaled as the rows arrive

Image pngReadPattern(int w, int h) {
    auto bitmap = gfx::Bitmap::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = (x / 16 + y / 16) % 3 == 0 ? 0x80 : 0xFF;
            const std::uint32_t r = (x * 255 / w) * a / 255, g = (y * 255 / h) * a / 255, b = ((x ^ y) & 0xFF) * a / 255;
            bitmap->row(y)[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return Image(std::move(bitmap));
}

struct PngReadRows {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<Bytes> rows;
};

// The rows written as an interlaced 8-bit RGBA PNG.
Bytes pngReadInterlacedFile(PngReadRows& picture) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngReadSink sink;
    std::vector<png_bytep> pointers;
    for (auto& r : picture.rows) pointers.push_back(r.data());
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &sink, pngReadWrite, pngReadFlush);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return sink.bytes;
}

// The picture as an interlaced PNG (straight alpha, as files hold it).
Bytes pngReadInterlaced(const Image& picture) {
    PngReadRows out;
    out.width = static_cast<png_uint_32>(picture.pixelWidth());
    out.height = static_cast<png_uint_32>(picture.pixelHeight());
    out.rows.assign(out.height, Bytes(out.width * 4));
    for (int y = 0; y < picture.pixelHeight(); ++y) {
        for (int x = 0; x < picture.pixelWidth(); ++x) {
            const std::uint32_t p = picture.pixelARGB(x, y), a = p >> 24;
            auto straight = [a](std::uint32_t c) { return a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0u; };
            std::uint8_t* px = &out.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x) * 4];
            px[0] = static_cast<std::uint8_t>(straight((p >> 16) & 0xFF));
            px[1] = static_cast<std::uint8_t>(straight((p >> 8) & 0xFF));
            px[2] = static_cast<std::uint8_t>(straight(p & 0xFF));
            px[3] = static_cast<std::uint8_t>(a);
        }
    }
    return pngReadInterlacedFile(out);
}

TEST(PngRead, ACoveredPictureIsScaledAsItsRowsArriveAndNeverHeldWhole) {
    // 1024 x 768 (3 MiB of pixels) to cover 200 x 100: kept at 200 x 150, exactly the pixels
    // scalePicture gives for the whole picture. Rows in order are scaled as they arrive, so the
    // decode reserves about a megabyte (the reader's rows and a few source rows); an interlaced
    // file needs the whole picture before it can be scaled.
    const Image source = pngReadPattern(1024, 768);
    gfx::DecodeBudget& budget = gfx::DecodeBudget::shared();
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "rows in order");
        const Bytes png = interlaced ? pngReadInterlaced(source) : source.pngData();
        ASSERT_FALSE(png.empty());
        const Image whole = gfx::Png::decode(png);
        ASSERT_TRUE(whole);
        const Image expected = gfx::scalePicture(whole, 200, 150);

        budget.resetHighWater();
        gfx::PngDecodeReport report;
        gfx::PngDecodeOptions options;
        options.cover = {200, 100};
        options.report = &report;
        const Image kept = gfx::Png::decode(png, options);
        ASSERT_TRUE(kept);
        EXPECT_EQ(report.size, (gfx::PixelSize{1024, 768}));
        ASSERT_EQ(kept.pixelWidth(), 200);
        ASSERT_EQ(kept.pixelHeight(), 150);
        int differing = 0;
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 200; ++x) differing += kept.pixelARGB(x, y) != expected.pixelARGB(x, y);
        }
        EXPECT_EQ(differing, 0);
        if (interlaced) {
            EXPECT_GE(budget.highWater(), std::size_t{3} << 20);
        } else {
            EXPECT_LT(budget.highWater(), std::size_t{3} << 19);
        }
    }
}

}  // namespace
