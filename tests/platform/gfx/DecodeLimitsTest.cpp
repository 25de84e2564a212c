// Pictures from outside: pixel caps by use, the decode budget shared by every decode in
// flight, the work a progressive file may ask for, and CMYK JPEGs.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <jpeglib.h>

#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Gif.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/Png.h"
#include "support/TestEnv.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using gfx::DecodeError;
using gfx::Image;
using gfx::PictureUse;

std::uint32_t limitsCrc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void limitsPut32(Bytes& b, std::uint32_t v) {
    for (int j = 0; j < 4; ++j) b.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * j)));
}

// A PNG that declares w × h (8-bit RGB) and holds a few bytes of pixel data: a decoder that
// takes the size goes on to read the rows and finds them missing.
Bytes limitsPngDeclaring(std::uint32_t w, std::uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&b](const char* kind, const Bytes& body) {
        limitsPut32(b, static_cast<std::uint32_t>(body.size()));
        const std::size_t start = b.size();
        b.insert(b.end(), kind, kind + 4);
        b.insert(b.end(), body.begin(), body.end());
        limitsPut32(b, limitsCrc32(b.data() + start, b.size() - start));
    };
    Bytes ihdr;
    limitsPut32(ihdr, w);
    limitsPut32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00});  // a zlib stream cut short
    chunk("IEND", {});
    return b;
}

Bytes limitsJpeg(const Image& image, int quality, int flags = 0, int subsampling = TJSAMP_420) {
    tjhandle h = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(h, image.bitmap()->data(), image.pixelWidth(), image.bitmap()->stride(),
                               image.pixelHeight(), TJPF_BGRA, &jpeg, &size, subsampling, quality, flags);
    Bytes out;
    if (rc == 0) out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(h);
    return out;
}

// A small JPEG whose frame header is made to declare w × h and whose end is cut off: its scan
// covers the first blocks only, so a decoder that takes the size finds the file cut short.
Bytes limitsJpegDeclaring(int w, int h) {
    Bytes jpeg = limitsJpeg(Image::filled(16, 16, gfx::Color::red()), 80);
    jpeg.resize(jpeg.size() - 2);
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // SOF0: length(2) precision(1) height(2) width(2)
            jpeg[i + 5] = static_cast<std::uint8_t>(h >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(h & 0xFF);
            jpeg[i + 7] = static_cast<std::uint8_t>(w >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(w & 0xFF);
            break;
        }
    }
    return jpeg;
}

// A GIF whose logical screen is w × h with no frame.
Bytes limitsGifDeclaring(int w, int h) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    b.push_back(static_cast<std::uint8_t>(w & 0xFF));
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(h & 0xFF));
    b.push_back(static_cast<std::uint8_t>(h >> 8));
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3B});  // two-colour table, trailer
    return b;
}

Image limitsQuadrants(int w, int h) {
    auto bitmap = gfx::Bitmap::create(w, h);
    const std::uint32_t colors[4] = {0xFFE02020u, 0xFF20C020u, 0xFF2020E0u, 0xFFF0F0F0u};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) bitmap->row(y)[x] = colors[(y >= h / 2) * 2 + (x >= w / 2)];
    }
    return Image(std::move(bitmap));
}

struct LimitsBudgetCapacity {
    explicit LimitsBudgetCapacity(std::size_t bytes) { gfx::DecodeBudget::shared().setCapacity(bytes); }
    ~LimitsBudgetCapacity() { gfx::DecodeBudget::shared().setCapacity(gfx::DecodeBudget::kDefaultCapacity); }
};

TEST(DecodeLimits, EachUseHasItsPixelCapCheckedBeforeAnythingIsRead) {
    // Files that declare a size and then break off: within the cap the decoder reads on and
    // finds the data missing; beyond it the header alone refuses the picture.
    const struct Case {
        const char* what;
        Bytes data;
        PictureUse use;
        DecodeError expected;
    } cases[] = {
        {"png 10000 x 10000 shown", limitsPngDeclaring(10000, 10000), PictureUse::Shown, DecodeError::TooLarge},
        {"png 10000 x 10000 as a library photo", limitsPngDeclaring(10000, 10000), PictureUse::LibraryPhoto,
         DecodeError::TooLarge},
        {"png 4096 x 4096 shown", limitsPngDeclaring(4096, 4096), PictureUse::Shown, DecodeError::NotAPicture},
        {"png 4097 x 4096 shown", limitsPngDeclaring(4097, 4096), PictureUse::Shown, DecodeError::TooLarge},
        {"png 4097 x 4096 as a library photo", limitsPngDeclaring(4097, 4096), PictureUse::LibraryPhoto,
         DecodeError::NotAPicture},
        {"png 8160 x 6120 as a library photo", limitsPngDeclaring(8160, 6120), PictureUse::LibraryPhoto,
         DecodeError::NotAPicture},
        {"png 8200 x 6120 as a library photo", limitsPngDeclaring(8200, 6120), PictureUse::LibraryPhoto,
         DecodeError::TooLarge},
        {"png 4096 x 2048 splash", limitsPngDeclaring(4096, 2048), PictureUse::Splash, DecodeError::NotAPicture},
        {"png 4096 x 2049 splash", limitsPngDeclaring(4096, 2049), PictureUse::Splash, DecodeError::TooLarge},
        {"jpeg 4097 x 4096 shown", limitsJpegDeclaring(4097, 4096), PictureUse::Shown, DecodeError::TooLarge},
        {"jpeg 2048 x 2048 shown", limitsJpegDeclaring(2048, 2048), PictureUse::Shown, DecodeError::NotAPicture},
        {"jpeg 4096 x 2049 splash", limitsJpegDeclaring(4096, 2049), PictureUse::Splash, DecodeError::TooLarge},
        {"gif 4097 x 4096 shown", limitsGifDeclaring(4097, 4096), PictureUse::Shown, DecodeError::TooLarge},
        {"gif 4000 x 4000 shown", limitsGifDeclaring(4000, 4000), PictureUse::Shown, DecodeError::NotAPicture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DecodeError why = DecodeError::None;
        EXPECT_FALSE(Image::fromData(c.data, 1.0, c.use, &why));
        EXPECT_EQ(why, c.expected);
    }
    // Without a use, a picture is one to be shown.
    DecodeError why = DecodeError::None;
    EXPECT_FALSE(Image::fromData(limitsPngDeclaring(4097, 4096), 1.0, PictureUse::Shown, &why));
    EXPECT_EQ(why, DecodeError::TooLarge);
    EXPECT_FALSE(gfx::Png::decode(limitsPngDeclaring(4097, 4096)));
    gfx::JpegDecodeReport report;
    gfx::JpegDecodeOptions options;
    options.report = &report;
    EXPECT_FALSE(gfx::Jpeg::decode(limitsJpegDeclaring(4097, 4096), options));
    EXPECT_EQ(report.error, DecodeError::TooLarge);
    EXPECT_FALSE(gfx::GifAnimation::decode(limitsGifDeclaring(4097, 4096)));
}

TEST(DecodeLimits, AWholePictureWithinItsCapDecodesAndOneLargerIsRefused) {
    // A real picture just over the shown cap: a library photo of this size is fine.
    const Bytes jpeg = limitsJpeg(Image::filled(4100, 4100, gfx::Color::blue()), 50, 0, TJSAMP_GRAY);
    ASSERT_FALSE(jpeg.empty());
    DecodeError why = DecodeError::None;
    EXPECT_FALSE(Image::fromData(jpeg, 1.0, PictureUse::Shown, &why));
    EXPECT_EQ(why, DecodeError::TooLarge);
    const Image photo = Image::fromData(jpeg, 1.0, PictureUse::LibraryPhoto, &why);
    ASSERT_TRUE(photo);
    EXPECT_EQ(why, DecodeError::None);
    EXPECT_EQ(photo.pixelWidth(), 4100);
}

TEST(DecodeLimits, DecodesShareOneBudgetAndTheMainThreadNeverWaitsForIt) {
    LimitsBudgetCapacity capacity(std::size_t{8} << 20);
    gfx::DecodeBudget& budget = gfx::DecodeBudget::shared();
    const Bytes png = limitsQuadrants(512, 512).pngData();  // 1 MiB of pixels
    const Bytes jpeg = limitsJpeg(limitsQuadrants(512, 512), 80);

    // Most of the budget held elsewhere: on the main thread the decode is refused at once.
    {
        auto held = budget.tryReserve(std::size_t{7} << 20);
        ASSERT_TRUE(held);
        DecodeError why = DecodeError::None;
        EXPECT_FALSE(Image::fromData(png, 1.0, PictureUse::Shown, &why));
        EXPECT_EQ(why, DecodeError::TooLarge);
        EXPECT_FALSE(Image::fromData(jpeg));
    }
    EXPECT_EQ(budget.inUse(), 0u);
    EXPECT_TRUE(Image::fromData(png));
    EXPECT_TRUE(Image::fromData(jpeg));

    // Off the main thread a decode waits until the budget has room, then goes on.
    auto held = budget.tryReserve(std::size_t{7} << 20);
    ASSERT_TRUE(held);
    Image waited;
    std::thread worker([&] { waited = Image::fromData(png); });
    held.release();
    worker.join();
    EXPECT_TRUE(waited);

    // A picture that needs more than the whole budget is refused there too, without waiting.
    LimitsBudgetCapacity small(std::size_t{1} << 20);
    DecodeError why = DecodeError::None;
    std::thread refused([&] { waited = Image::fromData(png, 1.0, PictureUse::Shown, &why); });
    refused.join();
    EXPECT_FALSE(waited);
    EXPECT_EQ(why, DecodeError::TooLarge);
}

// Every decode on the main thread is counted, and apart from the rest those of pictures from
// outside (a reply's, a page's, a package's): the app's own artwork and the user's photos
// are not, and nothing a worker decodes is.
TEST(DecodeLimits, TheMainThreadsDecodesOfPicturesFromOutsideAreCountedApart) {
    const Bytes png = limitsQuadrants(64, 64).pngData();
    const auto root = test::tempDir() / "artwork";
    std::filesystem::create_directories(root);
    std::ofstream(root / "badge.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const auto previous = Image::resourcesRoot();
    Image::setResourcesRoot(root);
    struct Case {
        const char* what;
        std::function<Image()> decode;
        bool onMain, outside;
    };
    const Case cases[] = {
        {"a picture a reply brought", [&] { return Image::fromData(png); }, true, true},
        {"a page's picture from a file", [&] { return Image::fromFile(root / "badge.png"); }, true, true},
        {"the user's photo", [&] { return Image::fromData(png, 1.0, PictureUse::LibraryPhoto); }, true, false},
        {"the app's artwork", [] { return Image::named("badge"); }, true, false},
        {"a picture a reply brought, on a worker",
         [&] {
             Image image;
             std::thread worker([&] { image = Image::fromData(png); });
             worker.join();
             return image;
         },
         false, false},
    };
    for (const auto& c : cases) {
        const auto all = gfx::DecodeBudget::bytesAskedOnMainThread();
        const auto outside = gfx::DecodeBudget::outsideBytesAskedOnMainThread();
        EXPECT_EQ(c.decode().pixelWidth(), 64) << c.what;
        EXPECT_EQ(gfx::DecodeBudget::bytesAskedOnMainThread() > all, c.onMain) << c.what;
        EXPECT_EQ(gfx::DecodeBudget::outsideBytesAskedOnMainThread() > outside, c.outside) << c.what;
    }
    Image::setResourcesRoot(previous);
}

TEST(DecodeLimits, EightDecodesAtOnceStayWithinTheBudget) {
    // Room for two or three of these decodes at a time (each: 4 MiB of pixels, the decoder's
    // rows and, for the progressive file, its 3 MiB of coefficients).
    LimitsBudgetCapacity capacity(std::size_t{16} << 20);
    gfx::DecodeBudget& budget = gfx::DecodeBudget::shared();
    budget.resetHighWater();
    const Bytes png = limitsQuadrants(1024, 1024).pngData();
    const Bytes jpeg = limitsJpeg(limitsQuadrants(1024, 1024), 80, TJFLAG_PROGRESSIVE);
    std::vector<Image> pictures(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        threads.emplace_back([&, i] { pictures[i] = Image::fromData(i % 2 ? png : jpeg); });
    }
    for (auto& t : threads) t.join();
    for (const auto& picture : pictures) {
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture.pixelARGB(1023, 1023), 0xFFF0F0F0u);
    }
    EXPECT_GE(budget.highWater(), std::size_t{5} << 20);
    EXPECT_LE(budget.highWater(), std::size_t{16} << 20);
    EXPECT_EQ(budget.inUse(), 0u);
}

TEST(DecodeLimits, PicturesFromOutsideCannotTakeTheRoomOfTheUsersPhotos) {
    // Web and feed pictures take all the room they are given, 64 MiB (a 4096 x 4096 picture) at
    // a time: they get 128 MiB of their 176 MiB share, and a 48-MP photo (183 MiB of pixels and
    // the decoder's rows) still starts at once, even on the main thread, which never waits.
    gfx::DecodeBudget& budget = gfx::DecodeBudget::shared();
    std::vector<gfx::DecodeBudget::Reservation> outside;
    while (auto r = budget.tryReserve(std::size_t{64} << 20, PictureUse::Shown)) outside.push_back(std::move(r));
    EXPECT_EQ(outside.size(), 2u);
    EXPECT_EQ(budget.outsideInUse(), std::size_t{128} << 20);
    auto photo = budget.tryReserve(std::size_t{190} << 20, PictureUse::LibraryPhoto);
    EXPECT_TRUE(photo);
    // The user's photos may use the whole budget, outside pictures only their share.
    photo.release();
    outside.clear();
    EXPECT_TRUE(budget.tryReserve(std::size_t{380} << 20, PictureUse::LibraryPhoto));
    EXPECT_FALSE(budget.tryReserve(std::size_t{180} << 20, PictureUse::Shown));
    EXPECT_TRUE(budget.tryReserve(std::size_t{170} << 20, PictureUse::Splash));

    // The same through decodes: with a small budget, pictures from outside decoding on workers
    // hold all of their share, and the user's photo still decodes on the main thread.
    LimitsBudgetCapacity capacity(std::size_t{12} << 20);
    budget.setOutsideShare(std::size_t{6} << 20);
    auto web = budget.tryReserve(std::size_t{6} << 20, PictureUse::Shown);
    ASSERT_TRUE(web);
    const Bytes png = limitsQuadrants(1024, 1024).pngData();  // 4 MiB of pixels
    DecodeError why = DecodeError::None;
    EXPECT_FALSE(Image::fromData(png, 1.0, PictureUse::Shown, &why));
    EXPECT_EQ(why, DecodeError::TooLarge);
    const Image own = Image::fromData(png, 1.0, PictureUse::LibraryPhoto, &why);
    EXPECT_TRUE(own);
    EXPECT_EQ(why, DecodeError::None);
}

TEST(DecodeLimits, APhotoWaitingForRoomGoesBeforeNewPicturesFromOutside) {
    LimitsBudgetCapacity capacity(std::size_t{16} << 20);
    gfx::DecodeBudget& budget = gfx::DecodeBudget::shared();
    budget.setOutsideShare(std::size_t{12} << 20);
    auto web = budget.tryReserve(std::size_t{10} << 20, PictureUse::Shown);
    ASSERT_TRUE(web);
    // A photo that needs more than is free waits on a worker...
    gfx::DecodeBudget::Reservation photo;
    std::thread worker([&] { photo = budget.reserve(std::size_t{12} << 20, PictureUse::LibraryPhoto); });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(test::kHangSeconds);
    while (budget.waiting() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    ASSERT_EQ(budget.waiting(), 1) << "hang: no photo waited for room within " << test::kHangSeconds << " s";
    // ...and while it waits no new outside picture starts, though there would be room for one;
    // another photo that fits takes the room there is.
    EXPECT_FALSE(budget.tryReserve(std::size_t{1} << 20, PictureUse::Shown));
    EXPECT_TRUE(budget.tryReserve(std::size_t{1} << 20, PictureUse::LibraryPhoto));
    // The outside decode ends: the photo goes on, and outside pictures take what is left.
    web.release();
    worker.join();
    ASSERT_TRUE(photo);
    EXPECT_EQ(budget.waiting(), 0);
    EXPECT_TRUE(budget.tryReserve(std::size_t{4} << 20, PictureUse::Shown));
    EXPECT_FALSE(budget.tryReserve(std::size_t{5} << 20, PictureUse::Shown));
}

// A progressive JPEG of `image` whose last scan is sent `repeats` more times.
Bytes limitsRepeatedLastScan(const Image& image, int repeats) {
    Bytes out = limitsJpeg(image, 90, TJFLAG_PROGRESSIVE);
    if (out.size() < 4) return {};
    std::size_t sos = out.size() - 2;
    while (sos > 0 && !(out[sos] == 0xFF && out[sos + 1] == 0xDA)) --sos;
    if (sos == 0) return {};
    out.erase(out.end() - 2, out.end());
    const Bytes scan(out.begin() + static_cast<long>(sos), out.end());
    for (int i = 0; i < repeats; ++i) out.insert(out.end(), scan.begin(), scan.end());
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

TEST(DecodeLimits, AProgressiveFileGetsScanWorkForItsPictureAndItsBytesOnly) {
    // 512 x 512 at 4:2:0: 4096 luma blocks and 1024 of each chroma, 6144 in all. A scan costs
    // 8 per block walked plus one per coefficient of its band; a file may ask for six times
    // 6144 blocks x 72, plus 64 per byte.
    const Image source = limitsQuadrants(512, 512);
    const std::uint64_t coverage = 6ull * 6144 * 72;
    struct Case {
        int repeats;
        bool picture;
    } cases[] = {{0, true}, {4, true}, {100, false}, {400, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeats);
        const Bytes data = limitsRepeatedLastScan(source, c.repeats);
        ASSERT_FALSE(data.empty());
        gfx::JpegDecodeReport report;
        gfx::JpegDecodeOptions options;
        options.report = &report;
        const Image decoded = gfx::Jpeg::decode(data, options);
        EXPECT_EQ(static_cast<bool>(decoded), c.picture);
        EXPECT_EQ(report.workLimit, coverage + 64 * data.size());
        EXPECT_LE(report.work, report.workLimit + 4096 * 71);  // at most the refused scan beyond it
        if (c.picture) {
            EXPECT_EQ(decoded.pixelARGB(511, 511), 0xFFF0F0F0u);
            EXPECT_EQ(report.scans, 10 + c.repeats);
        } else {
            EXPECT_EQ(report.error, DecodeError::NotAPicture);
            // Stopped long before the scans ran out: the work follows the bytes, not the scans.
            EXPECT_LT(report.scans, 40);
        }
    }
}

// A CMYK (or YCCK) JPEG written with libjpeg. `adobe`: with Adobe's marker, the inks stored
// inverted as Adobe's programs store them.
Bytes limitsCmykJpeg(int w, int h, J_COLOR_SPACE stored, bool adobe,
                     const std::function<std::array<std::uint8_t, 4>(int x, int y)>& ink) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, stored);
    info.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * 4);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < w; ++x) {
            auto v = ink(x, y);
            for (int k = 0; k < 4; ++k) row[static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(k)] =
                                            static_cast<JSAMPLE>(adobe ? 255 - v[static_cast<std::size_t>(k)]
                                                                       : v[static_cast<std::size_t>(k)]);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

bool limitsNear(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}

TEST(DecodeLimits, CmykJpegsDecodeToTheirColours) {
    // Quadrants of ink (cyan, magenta, yellow, black at half), each seen as its colour.
    auto ink = [](int x, int y) -> std::array<std::uint8_t, 4> {
        switch ((y >= 16) * 2 + (x >= 16)) {
            case 0: return {255, 0, 0, 0};    // cyan
            case 1: return {0, 255, 0, 0};    // magenta
            case 2: return {0, 0, 255, 0};    // yellow
            default: return {0, 0, 0, 128};   // half black
        }
    };
    const std::uint32_t seen[4] = {0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFF00u, 0xFF7F7F7Fu};
    const struct Case {
        const char* what;
        J_COLOR_SPACE stored;
        bool adobe;
    } cases[] = {
        {"Adobe CMYK, inverted", JCS_CMYK, true},
        {"Adobe YCCK, inverted", JCS_YCCK, true},
        {"plain CMYK", JCS_CMYK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes data = limitsCmykJpeg(32, 32, c.stored, c.adobe, ink);
        ASSERT_FALSE(data.empty());
        const Image picture = Image::fromData(data);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture.pixelWidth(), 32);
        const int at[4][2] = {{4, 4}, {27, 4}, {4, 27}, {27, 27}};
        for (int q = 0; q < 4; ++q) {
            EXPECT_PRED3(limitsNear, picture.pixelARGB(at[q][0], at[q][1]), seen[q], 6) << q;
        }
        // Scaled down as thumbnails are, the colours stay.
        gfx::JpegDecodeOptions thumb;
        thumb.minWidth = 8;
        thumb.minHeight = 8;
        const Image small = gfx::Jpeg::decode(data, thumb);
        ASSERT_TRUE(small);
        EXPECT_EQ(small.pixelWidth(), 8);
        EXPECT_PRED3(limitsNear, small.pixelARGB(1, 1), seen[0], 10);
    }
}

}  // namespace
