/*
 * Tests the image codecs end to end: JPEG, PNG and GIF pictures are encoded through Image, Jpeg
 * and libjpeg-turbo or giflib, then decoded back through Image::fromData, Jpeg::decode and
 * GifAnimation::decode. Helpers build deterministic pictures and byte streams, such as coloured
 * quadrants, seeded noise, hand-made EXIF APP1 segments, giflib-written animations and progressive
 * JPEGs with repeated scans. Several tests patch headers in place, for example oversized
 * dimensions with a recomputed PNG checksum, to check that the decoders refuse bad input. The last
 * tests drive Jpeg::encodeToFit's quality loop and count its encodes, step qualities and
 * fallbacks.
 */
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <turbojpeg.h>

#include <cstring>
#include <random>

#include "platform/gfx/Gif.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/Png.h"

using gfx::Image;
using gfx::Jpeg;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills each pixel with one of four opaque ARGB colours by quadrant, index (y >= h/2)*2 + (x >=
// w/2): top-left 0, top-right 1, bottom-left 2, bottom-right 3. For 64 × 48, pixel (50, 40) gets 2
// + 1 = 3.
Image codecQuadrants(int w, int h) {
    auto bitmap = gfx::Bitmap::create(w, h);
    const std::uint32_t colors[4] = {0xFFE02020u, 0xFF20C020u, 0xFF2020E0u, 0xFFF0F0F0u};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) bitmap->row(y)[x] = colors[(y >= h / 2) * 2 + (x >= w / 2)];
    }
    return Image(std::move(bitmap));
}

// Seeded mt19937 noise, so a given seed always gives the same picture; it compresses badly, which
// makes JPEG size grow with quality.
Image codecNoise(int w, int h, unsigned seed) {
    auto bitmap = gfx::Bitmap::create(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        // Alpha is forced to 0xFF and only the low 24 colour bits come from the generator, so
        // every pixel is opaque.
        for (int x = 0; x < w; ++x) bitmap->row(y)[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
    }
    return Image(std::move(bitmap));
}

// Compares all four 8-bit channels, alpha included, each on its own; one channel off by more than
// `tolerance` fails the match.
bool codecColorNear(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xff), cb = static_cast<int>((b >> shift) & 0xff);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

// An APP1 "Exif" segment holding a TIFF block with one IFD0 entry.
Bytes codecExifSegment(bool little, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint16_t value,
                       std::uint32_t ifdOffset = 8, std::uint16_t entries = 1) {
    // TIFF block: byte-order mark, 42, IFD0 offset (8 means straight after the header), entry
    // count, one 12-byte entry, then a zero next-IFD offset. Changing `ifdOffset` or `entries`
    // still writes exactly one entry, which lets tests fake bad offsets and counts.
    Bytes tiff;
    auto put16 = [&](std::uint32_t v) {
        if (little) {
            tiff.push_back(v & 0xff);
            tiff.push_back((v >> 8) & 0xff);
        } else {
            tiff.push_back((v >> 8) & 0xff);
            tiff.push_back(v & 0xff);
        }
    };
    // Writes the two halves in the chosen order, so the whole 32-bit value ends up in that byte
    // order.
    auto put32 = [&](std::uint32_t v) {
        if (little) {
            put16(v & 0xffff);
            put16(v >> 16);
        } else {
            put16(v >> 16);
            put16(v & 0xffff);
        }
    };
    // "II" marks little-endian and "MM" big-endian TIFF data.
    tiff.push_back(little ? 'I' : 'M');
    tiff.push_back(little ? 'I' : 'M');
    put16(42);
    put32(ifdOffset);
    put16(entries);
    put16(tag);
    put16(type);
    put32(count);
    // The 16-bit value plus two zero bytes fill the entry's 4-byte value field.
    put16(value);
    put16(0);
    put32(0);
    // The JPEG segment length counts its own two length bytes, the six-byte identifier and the
    // TIFF block, but not the marker: 2 + 6 + 26 = 34, so the whole segment is 36 bytes.
    const std::size_t len = 2 + 6 + tiff.size();
    Bytes seg;
    seg.reserve(len + 2);
    for (int b : {0xFF, 0xE1, 0, 0, 0x45, 0x78, 0x69, 0x66, 0, 0}) seg.push_back(static_cast<std::uint8_t>(b));  // "Exif\0\0"
    for (std::uint8_t b : tiff) seg.push_back(b);
    // JPEG lengths are always big-endian, whatever byte order the TIFF block uses.
    seg[2] = static_cast<std::uint8_t>(len >> 8);
    seg[3] = static_cast<std::uint8_t>(len & 0xff);
    return seg;
}

// Inserts straight after the two-byte SOI marker, so the segment is the first one a reader meets;
// `jpeg` is taken by value and returned changed.
Bytes codecWithSegment(Bytes jpeg, const Bytes& segment) {
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// giflib's encoder writing into `out`.
GifFileType* codecOpenGifWriter(Bytes* out) {
    int err = 0;
    // The write callback appends every chunk to the vector passed as UserData and returns `n`, so
    // giflib sees each write as complete. The error code is dropped; callers only check for a null
    // handle.
    return EGifOpen(out,
                    [](GifFileType* f, const GifByteType* b, int n) {
                        auto* v = static_cast<Bytes*>(f->UserData);
                        v->insert(v->end(), b, b + n);
                        return n;
                    },
                    &err);
}

// A GIF written with giflib's encoder: 4 × 4, two frames.
//   frame 0: whole screen, rows of colours 0,1,2,0 (red, green, blue), 0.2 s
//   frame 1: 2 × 2 at (2, 2) in colour 1 except its top-left pixel, which is transparent (3)
Bytes codecTwoFrameGif(bool withFrames = true) {
    // With `withFrames` false only the screen descriptor and trailer are written, which gives a
    // GIF with zero frames.
    Bytes out;
    int err = 0;
    GifFileType* gif = codecOpenGifWriter(&out);
    if (!gif) return {};
    GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    EGifSetGifVersion(gif, true);
    // Screen 4 × 4, colour resolution 2, background index 0, global map of four entries.
    EGifPutScreenDesc(gif, 4, 4, 2, 0, map);
    if (withFrames) {
        // The delay is in hundredths of a second, so 20 is read back as frameDelay 0.2.
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 20, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        // EGifGCBToExtension packs the control block into `ext` and returns its length.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
        EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr);
        const GifPixelType rows[4] = {0, 1, 2, 0};
        for (GifPixelType r : rows) {
            GifPixelType line[4] = {r, r, r, r};
            EGifPutLine(gif, line, 4);
        }
        // Frame 1 lasts 0.3 s and treats index 3 as transparent.
        gcb = GraphicsControlBlock{DISPOSE_DO_NOT, false, 30, 3};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
        EGifPutImageDesc(gif, 2, 2, 2, 2, false, nullptr);
        // Only (2, 2) is transparent; (3, 2), (2, 3) and (3, 3) get colour 1, green.
        GifPixelType l0[2] = {3, 1}, l1[2] = {1, 1};
        EGifPutLine(gif, l0, 2);
        EGifPutLine(gif, l1, 2);
    }
    // Closing writes the trailer and frees the handle; the colour map is freed separately after
    // it.
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

// Bitwise CRC-32 with the reflected polynomial 0xEDB88320, start value all ones and a final
// inversion, as PNG uses for its chunks.
std::uint32_t codecCrc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

TEST(Codec, JpegRoundTripKeepsSizeAndColours) {
    const Image source = codecQuadrants(64, 48);
    const Bytes data = source.jpegData(0.9);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(gfx::sniffImageFormat(data), gfx::ImageFormat::Jpeg);
    const Image back = Image::fromData(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.pixelWidth(), 64);
    EXPECT_EQ(back.pixelHeight(), 48);
    EXPECT_EQ(back.orientation(), gfx::ImageOrientation::Up);
    // One point inside each quadrant of the 64 × 48 picture, away from the borders where JPEG
    // blurs colours.
    for (const auto& [x, y] : {std::pair{10, 10}, {50, 10}, {10, 40}, {50, 40}}) {
        EXPECT_TRUE(codecColorNear(back.pixelARGB(x, y), source.pixelARGB(x, y), 10)) << x << "," << y;
    }
    // Higher quality never makes a noisy picture smaller.
    const Image noise = codecNoise(64, 64, 1);
    // Strict inequalities: each quality step must make the noisy picture strictly larger.
    EXPECT_LT(noise.jpegData(0.3).size(), noise.jpegData(0.7).size());
    EXPECT_LT(noise.jpegData(0.7).size(), noise.jpegData(1.0).size());
}

TEST(Codec, JpegQualityMapsToRoundedPercent) {
    // 0.95f is slightly below 0.95, so truncating it would give 94 instead of 95. Values of 0 and
    // below clamp to 1 and values above 1 clamp to 100.
    const struct {
        double q;
        int expected;
    } cases[] = {{1.0, 100}, {0.7, 70}, {0.3, 30}, {0.95f, 95}, {0.85f, 85}, {0.005, 1}, {0.0, 1},
                 {-1.0, 1},  {2.0, 100}, {0.004, 1}, {0.015, 2}};
    for (const auto& c : cases) EXPECT_EQ(Jpeg::encoderQuality(c.q), c.expected) << c.q;
}

TEST(Codec, JpegOfATurnedPictureIsStoredUpright) {
    // No metadata is written, so the pixels themselves must be upright.
    const Image turned = codecQuadrants(40, 20).withScale(1.0, gfx::ImageOrientation::Right);
    // A 40 × 20 bitmap turned Right is 20 wide and 40 high upright, and the decoded JPEG must have
    // those pixel sizes.
    const Image back = Image::fromData(turned.jpegData(1.0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back.pixelWidth(), 20);
    EXPECT_EQ(back.pixelHeight(), 40);
    // Compared against the upright copy made by fixOrientation, with a slightly wider tolerance
    // for JPEG loss.
    EXPECT_TRUE(codecColorNear(back.pixelARGB(15, 5), turned.fixOrientation().pixelARGB(15, 5), 12));
}

TEST(Codec, PngRoundTripKeepsAlphaExactly) {
    auto bitmap = gfx::Bitmap::create(3, 1);
    bitmap->row(0)[0] = 0x00000000u;
    // Premultiplied alpha 0x80 with red 0x80 is full red once unpremultiplied, which colorAt
    // reports below as r = 1.0.
    bitmap->row(0)[1] = 0x80800000u;  // half-transparent red, premultiplied
    bitmap->row(0)[2] = 0xFF10E030u;
    const Image source(std::move(bitmap));
    const Bytes data = source.pngData();
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(gfx::sniffImageFormat(data), gfx::ImageFormat::Png);
    const Image back = Image::fromData(data);
    ASSERT_TRUE(back);
    // Exact equality: the premultiplied values must come back unchanged after PNG's straight-alpha
    // storage.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.pixelARGB(x, 0), source.pixelARGB(x, 0)) << x;
    EXPECT_NEAR(back.colorAt(1, 0).r, 1.0f, 1e-6);
    EXPECT_NEAR(back.colorAt(1, 0).a, 128.0f / 255.0f, 1e-6);
}

TEST(Codec, BrokenTruncatedOrHugeDataGivesNoPicture) {
    const Bytes jpeg = codecQuadrants(32, 32).jpegData(0.8);
    const Bytes png = codecQuadrants(32, 32).pngData();
    const Bytes gif = codecTwoFrameGif();
    // A copy of the first `n` bytes of `b`.
    auto prefix = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
    Bytes garbage(300);
    // A deterministic filler, i * 37 + 11 taken modulo 256.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
    Bytes jpegBody = jpeg;
    ASSERT_GT(jpegBody.size(), 300u);
    // Overwrites everything from byte 200 to just before the final two bytes, so the end-of-image
    // marker survives.
    std::fill(jpegBody.begin() + 200, jpegBody.end() - 2, 0xFF);  // scan data destroyed

    // A JPEG claiming 30000 × 30000 (900 megapixels) is refused before any allocation.
    Bytes hugeJpeg = jpeg;
    // Searches for the SOF0 marker. After FF C0 come a 2-byte length, 1-byte precision, then
    // big-endian height at i+5..i+6 and width at i+7..i+8.
    for (std::size_t i = 2; i + 8 < hugeJpeg.size(); ++i) {
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {  // SOF0: len(2) precision(1) height(2) width(2)
            hugeJpeg[i + 5] = 30000 >> 8;
            hugeJpeg[i + 6] = 30000 & 0xff;
            hugeJpeg[i + 7] = 30000 >> 8;
            hugeJpeg[i + 8] = 30000 & 0xff;
            break;
        }
    }
    // The same for a PNG header (with its checksum mended so only the size is wrong).
    Bytes hugePng = png;
    // PNG layout: 8-byte signature, 4-byte IHDR length, 4-byte type at 12, width at 16 and height
    // at 20, both big-endian. 20000 × 20000 is 400 megapixels.
    const std::uint32_t side = 20000;
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < 4; ++j) hugePng[16 + 4 * k + j] = static_cast<std::uint8_t>(side >> (24 - 8 * j));
    }
    // The IHDR CRC covers the 4 type bytes and 13 data bytes (17 bytes from offset 12) and is
    // stored at offset 29.
    const std::uint32_t crc = codecCrc32(hugePng.data() + 12, 17);
    for (int j = 0; j < 4; ++j) hugePng[29 + j] = static_cast<std::uint8_t>(crc >> (24 - 8 * j));

    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"garbage", garbage},
        {"jpeg signature only", prefix(jpeg, 3)},
        {"jpeg header only", prefix(jpeg, 150)},
        {"jpeg cut in half", prefix(jpeg, jpeg.size() / 2)},
        {"jpeg without end", prefix(jpeg, jpeg.size() - 40)},
        {"jpeg scan destroyed", jpegBody},
        {"jpeg 900 megapixels", hugeJpeg},
        {"png signature only", prefix(png, 8)},
        {"png cut in half", prefix(png, png.size() / 2)},
        {"png without end", prefix(png, png.size() - 13)},
        {"png 400 megapixels", hugePng},
        {"gif header only", prefix(gif, 13)},
        {"gif cut in half", prefix(gif, gif.size() / 2)},
    };
    // Every case must give an empty Image, which converts to false.
    for (const auto& c : cases) {
        EXPECT_FALSE(Image::fromData(c.data)) << c.what;
    }
    // A scaled decode to a small target is refused too, while dimensions still reports the
    // header's 30000 × 30000 without decoding.
    EXPECT_FALSE(Jpeg::decode(hugeJpeg, gfx::JpegDecodeOptions{100, 100, true}));
    EXPECT_EQ(Jpeg::dimensions(hugeJpeg), std::make_pair(30000, 30000));
}

TEST(Codec, ExifOrientationIsReadFromTheApp1Segment) {
    const Bytes plain = codecQuadrants(16, 8).jpegData(0.8);
    // Length 8 covers only the length bytes and the "Exif" identifier with its two zero bytes,
    // with no TIFF data.
    Bytes shortSegment = {0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0};
    Bytes overlong = codecExifSegment(true, 0x0112, 3, 1, 6);
    // A high length byte of 0x7F makes the segment claim at least 32512 bytes.
    overlong[2] = 0x7F;  // segment length beyond the file
    const struct {
        const char* what;
        Bytes segment;
        int expected;
    } cases[] = {
        {"none", {}, 1},
        {"intel 6", codecExifSegment(true, 0x0112, 3, 1, 6), 6},
        {"motorola 3", codecExifSegment(false, 0x0112, 3, 1, 3), 3},
        {"motorola 8", codecExifSegment(false, 0x0112, 3, 1, 8), 8},
        {"value out of range", codecExifSegment(true, 0x0112, 3, 1, 9), 1},
        {"value zero", codecExifSegment(true, 0x0112, 3, 1, 0), 1},
        {"other tag", codecExifSegment(true, 0x0110, 3, 1, 6), 1},
        {"wrong type", codecExifSegment(true, 0x0112, 4, 1, 6), 1},
        {"IFD beyond the block", codecExifSegment(true, 0x0112, 3, 1, 6, 0xFFFFFFF0u), 1},
        {"entry count beyond the block", codecExifSegment(true, 0x0112, 3, 1, 6, 8, 0xFFFF), 6},
        {"segment too short", shortSegment, 1},
        {"segment length beyond the file", overlong, 1},
    };
    // Tag 0x0112 with type 3 (SHORT) and count 1 is the only accepted form. Values outside 1–8
    // fall back to 1, while the single real entry is still read when the count claims 0xFFFF.
    for (const auto& c : cases) {
        const Bytes data = c.segment.empty() ? plain : codecWithSegment(plain, c.segment);
        EXPECT_EQ(Jpeg::exifOrientation(data), c.expected) << c.what;
        const Image image = Image::fromData(data);
        // For this case only the parsed orientation is checked, because whole-picture decoding may
        // fail.
        if (std::string(c.what) == "segment length beyond the file") continue;  // the decoder may refuse it
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image.orientation(), gfx::orientationFromExif(c.expected)) << c.what;
    }
    // A photo stored sideways reports its upright size.
    const Image turned = Image::fromData(codecWithSegment(plain, codecExifSegment(true, 0x0112, 3, 1, 6)));
    EXPECT_EQ(turned.size(), (gfx::Size{8, 16}));
    // With the last decode option false, the EXIF segment is not applied and the orientation stays
    // Up.
    const Image ignored = Jpeg::decode(codecWithSegment(plain, codecExifSegment(true, 0x0112, 3, 1, 6)),
                                       gfx::JpegDecodeOptions{0, 0, false});
    EXPECT_EQ(ignored.orientation(), gfx::ImageOrientation::Up);
    // Hostile bytes after the SOI never read outside the data.
    for (std::size_t cut = 2; cut < 40; ++cut) {
        const Bytes data = codecWithSegment(plain, codecExifSegment(true, 0x0112, 3, 1, 6));
        EXPECT_GE(Jpeg::exifOrientation(Bytes(data.begin(), data.begin() + static_cast<long>(cut))), 1);
    }
}

TEST(Codec, ScaledDecodePicksTheSmallestScaleThatStillCoversTheTarget) {
    const Bytes data = codecQuadrants(800, 600).jpegData(0.8);
    // Scaled sizes are 800 × 600 times n/8: a target width of 200 gives 2/8 → 200 × 150, 201 needs
    // 3/8 → 300 × 225, and a target height of 450 gives 6/8 → 600 × 450.
    const struct {
        int minWidth, minHeight;
        int w, h;
    } cases[] = {
        {0, 0, 800, 600}, {200, 0, 200, 150}, {201, 0, 300, 225}, {0, 450, 600, 450}, {800, 0, 800, 600},
        {900, 0, 800, 600},  // never scaled up
    };
    for (const auto& c : cases) {
        const Image image = Jpeg::decode(data, gfx::JpegDecodeOptions{c.minWidth, c.minHeight, true});
        ASSERT_TRUE(image);
        EXPECT_EQ(image.pixelWidth(), c.w) << c.minWidth << "/" << c.minHeight;
        EXPECT_EQ(image.pixelHeight(), c.h) << c.minWidth << "/" << c.minHeight;
    }
    // The target is an upright size: a sideways photo compares its stored height.
    const Bytes sideways = codecWithSegment(data, codecExifSegment(true, 0x0112, 3, 1, 6));
    const Image turned = Jpeg::decode(sideways, gfx::JpegDecodeOptions{225, 0, true});
    EXPECT_EQ(turned.pixelWidth(), 300);
    EXPECT_EQ(turned.size(), (gfx::Size{225, 300}));
}

TEST(Codec, GifFramesAreComposedInOrder) {
    const Bytes data = codecTwoFrameGif();
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(gfx::sniffImageFormat(data), gfx::ImageFormat::Gif);
    const auto gif = gfx::GifAnimation::decode(data);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frameCount(), 2);
    EXPECT_EQ(gif->width(), 4);
    const Image first = gif->frame(0);
    // Frame 0 rows run red, green, blue, red, so (3, 1) is green and (2, 2) is blue.
    EXPECT_EQ(first.pixelARGB(0, 0), 0xFFFF0000u);
    EXPECT_EQ(first.pixelARGB(3, 1), 0xFF00FF00u);
    EXPECT_EQ(first.pixelARGB(2, 2), 0xFF0000FFu);
    const Image second = gif->frame(1);
    EXPECT_EQ(second.pixelWidth(), 4);
    EXPECT_EQ(second.pixelARGB(0, 0), 0xFFFF0000u);  // untouched by the second frame
    EXPECT_EQ(second.pixelARGB(2, 2), 0xFF0000FFu);  // transparent pixel shows the frame below
    EXPECT_EQ(second.pixelARGB(3, 2), 0xFF00FF00u);
    EXPECT_EQ(second.pixelARGB(2, 3), 0xFF00FF00u);
    EXPECT_DOUBLE_EQ(gif->frameDelay(0), 0.2);
    EXPECT_DOUBLE_EQ(gif->frameDelay(1), 0.3);
    // Indices outside 0..frameCount-1 give an empty Image.
    EXPECT_FALSE(gif->frame(2));
    EXPECT_FALSE(gif->frame(-1));
    // fromData keeps frame 0, whose row 3 is red.
    EXPECT_EQ(Image::fromData(data).pixelARGB(0, 3), 0xFFFF0000u);  // the first frame

    // A GIF with zero frames still decodes as an animation, but as a still picture it is refused.
    const auto empty = gfx::GifAnimation::decode(codecTwoFrameGif(false));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->frameCount(), 0);
    EXPECT_FALSE(empty->frame(0));
    EXPECT_FALSE(Image::fromData(codecTwoFrameGif(false)));
}

// One frame of codecGifOfFrames: its rectangle on the screen, the colour index filling all of it,
// and a giflib disposal mode.
struct CodecGifFrame {
    int left, top, width, height;
    GifPixelType index;
    int disposal;
};

// A GIF of one-colour frames on a screen of `w` × `h` with the colours red, green, blue, black.
Bytes codecGifOfFrames(int w, int h, const std::vector<CodecGifFrame>& frames) {
    Bytes out;
    int err = 0;
    GifFileType* gif = codecOpenGifWriter(&out);
    if (!gif) return {};
    GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, w, h, 2, 0, map);
    for (const auto& f : frames) {
        // Each frame lasts 10 hundredths of a second and has no transparent colour.
        GraphicsControlBlock gcb{f.disposal, false, 10, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
        std::vector<GifPixelType> line(static_cast<std::size_t>(f.width), f.index);
        for (int y = 0; y < f.height; ++y) EGifPutLine(gif, line.data(), f.width);
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

TEST(Codec, GifFrameOutsideTheScreenWithBackgroundDisposalDecodesToNothingDrawn) {
    // 2 × 2 screen, two colours; one 1 × 1 frame at x = 10 that is restored to the background.
    const Bytes data = {
        'G', 'I', 'F', '8', '9', 'a', 0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00,  // screen, 2 colours
        0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00,                                      // red, green
        0x21, 0xF9, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00,                          // restore to background
        0x2C, 0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,              // frame at (10, 0), 1 × 1
        0x02, 0x02, 0x44, 0x01, 0x00,                                            // one pixel of colour 0
        0x3B,
    };
    // Guards the hand-written byte table against accidental edits.
    ASSERT_EQ(data.size(), 43u);
    const auto gif = gfx::GifAnimation::decode(data);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frameCount(), 1);
    const Image first = gif->frame(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.pixelWidth(), 2);
    for (int y = 0; y < 2; ++y) {
        // Zero is fully transparent: the frame draws nothing on screen, and restoring it to the
        // background leaves the canvas clear, not in colour 0.
        for (int x = 0; x < 2; ++x) EXPECT_EQ(first.pixelARGB(x, y), 0u) << x << "," << y;
    }
    EXPECT_TRUE(Image::fromData(data));
}

TEST(Codec, GifFramesAreClippedToTheScreen) {
    constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kNone = 0u;
    struct Case {
        const char* name;
        CodecGifFrame frame;  // then a 1 × 1 green frame at (0, 0)
        // frame 0 at (3, 3) and (0, 0); frame 1 at (3, 3)
        std::uint32_t firstCorner, firstOrigin, secondCorner;
    } cases[] = {
        {"right of the screen", {10, 0, 2, 2, 0, DISPOSE_BACKGROUND}, kNone, kNone, kNone},
        {"below the screen", {0, 10, 2, 2, 0, DISPOSE_BACKGROUND}, kNone, kNone, kNone},
        {"far corner", {60000, 60000, 3, 3, 0, DISPOSE_BACKGROUND}, kNone, kNone, kNone},
        {"over the right and bottom edges", {3, 3, 5, 5, 0, DISPOSE_BACKGROUND}, kRed, kNone, kNone},
        {"larger than the screen", {0, 0, 9, 9, 0, DISPOSE_BACKGROUND}, kRed, kRed, kNone},
        {"larger, kept", {0, 0, 9, 9, 0, DISPOSE_DO_NOT}, kRed, kRed, kRed},
        {"outside, back to the previous", {7, 7, 2, 2, 0, DISPOSE_PREVIOUS}, kNone, kNone, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case adds a 1 × 1 green frame at the origin, so frame 1 shows what frame 0's
        // disposal left behind.
        const Bytes data = codecGifOfFrames(4, 4, {c.frame, {0, 0, 1, 1, 1, DISPOSE_DO_NOT}});
        ASSERT_FALSE(data.empty());
        const auto gif = gfx::GifAnimation::decode(data);
        ASSERT_TRUE(gif);
        ASSERT_EQ(gif->frameCount(), 2);
        const Image first = gif->frame(0), second = gif->frame(1);
        ASSERT_TRUE(first);
        ASSERT_TRUE(second);
        // Background disposal clears frame 0's red before frame 1 is drawn, so the corner is empty
        // in frame 1 unless the disposal is DISPOSE_DO_NOT.
        EXPECT_EQ(first.pixelARGB(3, 3), c.firstCorner);
        EXPECT_EQ(first.pixelARGB(0, 0), c.firstOrigin);
        EXPECT_EQ(second.pixelARGB(3, 3), c.secondCorner);
        EXPECT_EQ(second.pixelARGB(0, 0), kGreen);
    }
}

TEST(Codec, GifFramesComeOnDemandInAnyOrder) {
    // Each frame paints one more column; the last one is restored to the previous picture.
    std::vector<CodecGifFrame> frames;
    // Frames 0–3 each paint one full column x in colour x % 3: red, green, blue, red.
    for (int x = 0; x < 4; ++x) frames.push_back({x, 0, 1, 4, static_cast<GifPixelType>(x % 3), DISPOSE_DO_NOT});
    // Frame 4 covers the screen in black and is restored to the previous picture, so frame 5 draws
    // over the four coloured columns.
    frames.push_back({0, 0, 4, 4, 3, DISPOSE_PREVIOUS});
    frames.push_back({0, 0, 1, 1, 2, DISPOSE_DO_NOT});
    const auto gif = gfx::GifAnimation::decode(codecGifOfFrames(4, 4, frames));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frameCount(), 6);
    const std::uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    auto columnsShown = [&](const Image& image) {
        int n = 0;
        while (n < 4 && image.pixelARGB(n, 2) == colours[n % 3]) ++n;
        return n;
    };
    const auto copy = *gif;  // copies share the file
    // The order jumps back and forth and repeats frame 5, so each frame must be composed the same
    // way whatever was asked before it.
    for (int index : {3, 1, 4, 0, 5, 5, 2}) {
        SCOPED_TRACE(index);
        const Image image = copy.frame(index);
        ASSERT_TRUE(image);
        // Frame 4's black covers row 2, so its columns are not counted.
        if (index == 4) {
            EXPECT_EQ(image.pixelARGB(2, 2), 0xFF000000u);
        } else {
            EXPECT_EQ(columnsShown(image), std::min(index + 1, 4));
        }
        if (index == 5) {
            EXPECT_EQ(image.pixelARGB(0, 0), 0xFF0000FFu);
        }
    }
    // Delay 10 gives 0.1 s.
    EXPECT_DOUBLE_EQ(gif->frameDelay(5), 0.1);
}

TEST(Codec, AStillGifPictureReadsOnlyTheFirstFrame) {
    const Bytes whole = codecTwoFrameGif();
    // Dropping 6 bytes cuts the second frame, so the animation decoder refuses the data while the
    // still decoder needs only frame 0.
    const Bytes cut(whole.begin(), whole.end() - 6);  // the second frame is cut short
    EXPECT_FALSE(gfx::GifAnimation::decode(cut));
    const Image still = Image::fromData(cut);
    ASSERT_TRUE(still);
    EXPECT_EQ(still.pixelARGB(0, 0), 0xFFFF0000u);
    EXPECT_EQ(still.pixelARGB(2, 2), 0xFF0000FFu);
    // 30 bytes end before the first image: 13 header bytes plus a 12-byte colour map take 25, and
    // the 8-byte control extension runs to 33.
    EXPECT_FALSE(Image::fromData(Bytes(whole.begin(), whole.begin() + 30)));
}

// A progressive JPEG of `image` whose last scan is sent `repeats` more times.
Bytes codecProgressiveWithRepeatedScan(const Image& image, int repeats) {
    tjhandle h = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // libjpeg-turbo reads the bitmap's memory as BGRA rows at the bitmap's stride, with 4:2:0
    // subsampling, quality 90 and progressive scans.
    const int rc = tjCompress2(h, image.bitmap()->data(), image.pixelWidth(), image.bitmap()->stride(),
                               image.pixelHeight(), TJPF_BGRA, &jpeg, &size, TJSAMP_420, 90, TJFLAG_PROGRESSIVE);
    Bytes out;
    if (rc == 0) out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(h);
    if (out.size() < 4) return {};
    // Markers never occur inside entropy-coded data (0xFF is stuffed), so the last SOS found
    // from the end starts the last scan, which runs to the end-of-image marker.
    std::size_t sos = out.size() - 2;
    while (sos > 0 && !(out[sos] == 0xFF && out[sos + 1] == 0xDA)) --sos;
    // Zero means no SOS marker was found.
    if (sos == 0) return {};
    // The EOI marker is removed first, so the repeated scans come before a single EOI added at the
    // end.
    out.erase(out.end() - 2, out.end());  // the end-of-image marker
    // The copy runs from the SOS header through the scan's entropy data.
    const Bytes scan(out.begin() + static_cast<long>(sos), out.end());
    for (int i = 0; i < repeats; ++i) out.insert(out.end(), scan.begin(), scan.end());
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

TEST(Codec, AProgressiveJpegThatRepeatsItsScansWithoutEndIsNoPicture) {
    const Image source = codecQuadrants(32, 32);
    struct Case {
        int repeats;
        bool picture;
    } cases[] = {{0, true}, {20, true}, {600, false}, {5000, false}};
    // Zero or 20 extra scans still decode, while 600 or 5000 are refused by both Jpeg::decode and
    // Image::fromData.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeats);
        const Bytes data = codecProgressiveWithRepeatedScan(source, c.repeats);
        ASSERT_FALSE(data.empty());
        const Image decoded = Jpeg::decode(data);
        EXPECT_EQ(static_cast<bool>(decoded), c.picture);
        EXPECT_EQ(static_cast<bool>(Image::fromData(data)), c.picture);
        if (decoded) {
            EXPECT_EQ(decoded.pixelWidth(), 32);
        }
    }
}

TEST(Codec, QualityLoopStepsDownUntilTheBoundAndStopsAtTheFloor) {
    const Image noise = codecNoise(96, 96, 7);
    // The size at quality 1.0 is the reference bound for the cases below.
    const std::size_t atFull = noise.jpegData(1.0).size();

    // Exactly at the bound: sent at 1.0; one byte less starts the steps.
    auto first = Jpeg::encodeToFit(noise, gfx::JpegFitOptions{atFull});
    // A bound equal to the full-quality size fits on the first encode.
    EXPECT_TRUE(first.fits);
    EXPECT_EQ(first.encodes, 1);
    EXPECT_EQ(first.quality, 1.0f);
    gfx::JpegFitOptions oneLess;
    oneLess.maxBytes = atFull - 1;
    std::vector<float> steps;
    oneLess.onStep = [&](float q, std::size_t) { steps.push_back(q); };
    auto second = Jpeg::encodeToFit(noise, oneLess);
    EXPECT_TRUE(second.fits);
    EXPECT_LE(second.data.size(), atFull - 1);
    ASSERT_FALSE(steps.empty());
    // The first step down is 0.95, and the returned quality is the last step taken.
    EXPECT_EQ(steps.front(), 0.95f);
    EXPECT_EQ(second.quality, steps.back());

    // A bound reached part way: the qualities are the single-precision steps.
    const std::size_t atHalf = noise.jpegData(0.5).size();
    steps.clear();
    gfx::JpegFitOptions half;
    half.maxBytes = atHalf;
    half.onStep = [&](float q, std::size_t) { steps.push_back(q); };
    auto mid = Jpeg::encodeToFit(noise, half);
    EXPECT_TRUE(mid.fits);
    EXPECT_LE(mid.data.size(), atHalf);
    float q = 1.0f;
    for (float step : steps) {
        // Each step subtracts 0.05 in double and rounds back to float, so the qualities must match
        // this float sequence exactly.
        q = static_cast<float>(static_cast<double>(q) - 0.05);
        EXPECT_EQ(step, q);
    }
    EXPECT_NEAR(mid.quality, 0.5f, 0.051f);

    // An unreachable bound ends at the floor, reported as not fitting.
    gfx::JpegFitOptions floor;
    floor.maxBytes = 100;
    floor.floorQuality = 0.3f;
    auto atFloor = Jpeg::encodeToFit(noise, floor);
    EXPECT_FALSE(atFloor.fits);
    EXPECT_NEAR(atFloor.quality, 0.3f, 1e-4);
    // Starting at 1.0, fourteen steps of 0.05 reach the 0.3 floor, so the loop makes 1 + 14 = 15
    // encodes.
    EXPECT_EQ(atFloor.encodes, 15);
    EXPECT_FALSE(atFloor.data.empty());

    // Without a floor the loop still ends, at quality 0 after twenty steps.
    gfx::JpegFitOptions zero;
    zero.maxBytes = 100;
    auto atZero = Jpeg::encodeToFit(noise, zero);
    EXPECT_FALSE(atZero.fits);
    // Without a floor, twenty steps reach 0, for 21 encodes in all.
    EXPECT_EQ(atZero.encodes, 21);
    EXPECT_GE(atZero.quality, 0.0f);

    // Past the floor the picture may shrink instead.
    gfx::JpegFitOptions shrink;
    // Above a 0.9 floor the bound of an eighth of the full size cannot be met, so the picture is
    // scaled down, with neither side going below 8.
    shrink.maxBytes = atFull / 8;
    shrink.floorQuality = 0.9f;
    shrink.scaleDownPastFloor = true;
    shrink.minSide = 8;
    auto smaller = Jpeg::encodeToFit(noise, shrink);
    EXPECT_TRUE(smaller.fits);
    EXPECT_LT(smaller.scale, 1.0);
    EXPECT_LE(smaller.data.size(), atFull / 8);
    EXPECT_LT(Image::fromData(smaller.data).pixelWidth(), 96);

    // A size-class bound through the predicate.
    gfx::JpegFitOptions byClass;
    // Only the predicate is set, with no maxBytes: it compares sizes in whole kibibytes.
    byClass.fits = [&](std::size_t bytes) { return bytes / 1024 <= atHalf / 1024; };
    EXPECT_TRUE(Jpeg::encodeToFit(noise, byClass).fits);
}

TEST(Codec, QualityLoopUsesTheGivenEncoder) {
    const Image picture = Image::filled(4, 4, gfx::Color::red());
    std::vector<float> asked;
    gfx::JpegFitOptions options;
    options.maxBytes = 300;
    // 1000 bytes at 1.0, 100 fewer per step: 0.95 gives 900 ... 0.65 gives 300.
    options.encoder = [&](const Image&, float quality) {
        asked.push_back(quality);
        // A fake encoder returning 1000 bytes on the first call and 100 fewer on each later call.
        // The eighth call, at 0.65, gives 300 bytes and meets the bound.
        return std::vector<std::uint8_t>(std::size_t(1000 - 100 * (asked.size() - 1)), 0);
    };
    auto fitted = Jpeg::encodeToFit(picture, options);
    EXPECT_TRUE(fitted.fits);
    EXPECT_EQ(fitted.data.size(), 300u);
    // Eight encodes: qualities 1.0 and then 0.95 down to 0.65.
    ASSERT_EQ(asked.size(), 8u);
    EXPECT_EQ(asked.front(), 1.0f);
    EXPECT_EQ(fitted.quality, asked.back());
}

}  // namespace
