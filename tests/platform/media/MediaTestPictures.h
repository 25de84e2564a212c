#pragma once
// Pictures made in the tests: quadrant pictures whose corners can be told apart after JPEG
// coding, and JPEG files with an EXIF block (orientation, DateTimeOriginal) written here.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"

namespace mediatest {

inline constexpr std::uint32_t kRed = 0xFFFF0000u;
inline constexpr std::uint32_t kGreen = 0xFF00FF00u;
inline constexpr std::uint32_t kBlue = 0xFF0000FFu;
inline constexpr std::uint32_t kYellow = 0xFFFFFF00u;

// Upright corners: red top-left, green top-right, blue bottom-left, yellow bottom-right.
inline gfx::Image quadrants(int width, int height, std::uint32_t alpha = 0xFF) {
    auto bitmap = gfx::Bitmap::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            std::uint32_t c = bottom ? (right ? kYellow : kBlue) : (right ? kGreen : kRed);
            if (alpha != 0xFF) {
                // premultiplied
                auto ch = [&](int shift) { return (((c >> shift) & 0xFF) * alpha / 255) << shift; };
                c = (alpha << 24) | ch(16) | ch(8) | ch(0);
            }
            bitmap->row(y)[x] = c;
        }
    }
    return gfx::Image(std::move(bitmap));
}

// Which corner colour a pixel is closest to ('r', 'g', 'b', 'y'; '?' when none is near).
inline char colourName(const gfx::Color& c) {
    auto near = [](double v, double target) { return std::abs(v - target) < 0.25; };
    if (near(c.r, 1) && near(c.g, 0) && near(c.b, 0)) return 'r';
    if (near(c.r, 0) && near(c.g, 1) && near(c.b, 0)) return 'g';
    if (near(c.r, 0) && near(c.g, 0) && near(c.b, 1)) return 'b';
    if (near(c.r, 1) && near(c.g, 1) && near(c.b, 0)) return 'y';
    return '?';
}

// Corners of the picture as seen (orientation applied), top-left, top-right, bottom-left,
// bottom-right, sampled a quarter of the way in.
inline std::string cornersSeen(const gfx::Image& image) {
    const gfx::Size s = image.size();
    std::string out;
    for (auto [fx, fy] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
        out += colourName(image.colorAtPoint(gfx::Point{s.width * fx, s.height * fy}));
    }
    return out;
}

// An "Exif\0\0" APP1 segment with the orientation (0: none) and DateTimeOriginal (empty: none).
inline std::vector<std::uint8_t> exifSegment(int orientation, std::string_view dateTimeOriginal) {
    std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](std::uint32_t v) {
        tiff.push_back(v & 0xFF);
        tiff.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const bool hasDate = !dateTimeOriginal.empty();
    const std::uint32_t entries = (orientation ? 1 : 0) + (hasDate ? 1 : 0);
    const std::uint32_t exifIfd = 8 + 2 + entries * 12 + 4;
    put16(entries);
    if (orientation) {
        put16(0x0112), put16(3), put32(1), put16(static_cast<std::uint32_t>(orientation)), put16(0);
    }
    if (hasDate) put16(0x8769), put16(4), put32(1), put32(exifIfd);
    put32(0);
    if (hasDate) {
        const std::uint32_t dataAt = exifIfd + 2 + 12 + 4;
        put16(1);
        put16(0x9003), put16(2), put32(static_cast<std::uint32_t>(dateTimeOriginal.size() + 1)), put32(dataAt);
        put32(0);
        tiff.insert(tiff.end(), dateTimeOriginal.begin(), dateTimeOriginal.end());
        tiff.push_back(0);
    }
    static constexpr std::uint8_t kHead[10] = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    std::vector<std::uint8_t> segment(sizeof kHead + tiff.size());
    std::copy(std::begin(kHead), std::end(kHead), segment.begin());
    std::copy(tiff.begin(), tiff.end(), segment.begin() + sizeof kHead);
    const std::size_t length = segment.size() - 2;
    segment[2] = static_cast<std::uint8_t>(length >> 8);
    segment[3] = static_cast<std::uint8_t>(length & 0xFF);
    return segment;
}

// JPEG of the picture's stored pixels, with an EXIF block right after the start marker.
inline std::vector<std::uint8_t> jpegWithExif(const gfx::Image& stored, int orientation,
                                              std::string_view dateTimeOriginal) {
    std::vector<std::uint8_t> jpeg = gfx::Jpeg::encode(stored, 0.95);
    if (orientation == 0 && dateTimeOriginal.empty()) return jpeg;
    const std::vector<std::uint8_t> app1 = exifSegment(orientation, dateTimeOriginal);
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::filesystem::path& path, std::string_view text) {
    writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Sets a file's modification time (seconds since 1970).
inline void setFileTime(const std::filesystem::path& path, double seconds) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace mediatest
