/*
 * Reads a picture's format, pixel size and, for JPEG, its EXIF orientation and date from the first
 * bytes of the file, without decoding pixels. parse sniffs the signature and passes a ReadAt
 * callback to parsePng or parseJpeg. readPictureHeader backs that callback with pread on an open
 * file, and parsePictureHeader backs it with a byte span, so both share the same bounds-checked
 * parsing. parseJpeg walks marker segments, hands the first Exif APP1 to parseTiff, and stops at
 * the frame header. The stable hash and the 16-digit hex text used for asset and group ids are
 * here too.
 */
#include "platform/media/internal/PictureHeader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/base/Date.h"

namespace media::detail {
namespace picture_header {

// Reads up to `length` bytes at `offset`; returns how many were read.
using ReadAt = std::function<std::size_t(std::uint64_t offset, std::uint8_t* into, std::size_t length)>;

// parseJpeg gives up with no header after this many markers.
constexpr int kMaxSegments = 256;         // a header with more is not one we need to read
constexpr std::uint32_t kMaxIfdEntries = 1024;

// Bytes 12 34 read as 0x3412 little-endian and 0x1234 big-endian.
std::uint32_t read16(const std::uint8_t* p, bool little) {
    return little ? (p[0] | (p[1] << 8)) : ((p[0] << 8) | p[1]);
}

std::uint32_t read32(const std::uint8_t* p, bool little) {
    return little ? (std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                     (std::uint32_t(p[3]) << 24))
                  : ((std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
                     std::uint32_t(p[3]));
}

// An ASCII value of an IFD entry (inline when it fits four bytes), without its NUL.
std::optional<std::string> asciiValue(std::span<const std::uint8_t> tiff, const std::uint8_t* entry, bool little) {
    // Accepts only type-2 entries of 1 to 256 bytes. Up to four bytes sit in the entry's value
    // field; longer values lie at an offset from the TIFF start, checked as offset, then count
    // against the remaining size, so the sum cannot overflow.
    if (read16(entry + 2, little) != 2) return std::nullopt;
    const std::uint32_t count = read32(entry + 4, little);
    if (count == 0 || count > 256) return std::nullopt;
    const std::uint8_t* data = entry + 8;
    if (count > 4) {
        const std::uint32_t offset = read32(entry + 8, little);
        if (offset > tiff.size() || count > tiff.size() - offset) return std::nullopt;
        data = tiff.data() + offset;
    }
    std::string text(reinterpret_cast<const char*>(data), count);
    // Cut at the first NUL, so the result is the text before its terminator.
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

// Orientation and date from the TIFF structure inside an "Exif\0\0" APP1 segment.
void parseTiff(std::span<const std::uint8_t> tiff, PictureHeader& header) {
    // II or MM picks the byte order, and 42 must follow in that order; anything else leaves header
    // untouched.
    if (tiff.size() < 8) return;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I') little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M') little = false;
    else return;
    if (read16(tiff.data() + 2, little) != 42) return;

    // Each IFD: a count, then 12-byte entries; everything bounds-checked against the segment.
    auto forEachEntry = [&](std::uint32_t ifd, const std::function<void(std::uint32_t tag, const std::uint8_t*)>& f) {
        // An IFD must start past the 8-byte header and leave room for its 2-byte count. An entry
        // that runs past the end stops the walk, while the entries before it are kept.
        if (ifd < 8 || ifd > tiff.size() - 2) return;
        const std::uint32_t count = read16(tiff.data() + ifd, little);
        if (count > kMaxIfdEntries) return;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = ifd + 2 + std::size_t(i) * 12;
            if (at + 12 > tiff.size()) return;
            const std::uint8_t* e = tiff.data() + at;
            f(read16(e, little), e);
        }
    };

    std::uint32_t exifIfd = 0;
    std::optional<std::string> dateTime, dateTimeOriginal;
    // The first IFD's offset sits at bytes 4 to 7.
    forEachEntry(read32(tiff.data() + 4, little), [&](std::uint32_t tag, const std::uint8_t* e) {
        // Orientation counts only as a single type-3 value from 1 to 8, read from the first two
        // bytes of the value field.
        if (tag == 0x0112 && read16(e + 2, little) == 3 && read32(e + 4, little) == 1) {
            const std::uint32_t v = read16(e + 8, little);
            if (v >= 1 && v <= 8) header.exifOrientation = static_cast<int>(v);
        } else if (tag == 0x8769 && read16(e + 2, little) == 4) {
            exifIfd = read32(e + 8, little);
        } else if (tag == 0x0132) {
            dateTime = asciiValue(tiff, e, little);
        }
    });
    // With no Exif pointer, exifIfd stays 0, which forEachEntry rejects at once.
    forEachEntry(exifIfd, [&](std::uint32_t tag, const std::uint8_t* e) {
        if (tag == 0x9003) dateTimeOriginal = asciiValue(tiff, e, little);
    });
    // The original date wins; the first IFD's date is used only when the original is missing or
    // fails to parse.
    if (dateTimeOriginal) header.exifDate = parseExifDate(*dateTimeOriginal);
    if (!header.exifDate && dateTime) header.exifDate = parseExifDate(*dateTime);
}

std::optional<PictureHeader> parsePng(const ReadAt& readAt) {
    // Signature, then the IHDR chunk: length, type, width, height.
    std::array<std::uint8_t, 24> b{};
    // The 24 bytes are the 8 signature bytes, then IHDR's 4-byte length, 4-byte type, 4-byte width
    // and 4-byte height, all big-endian; a shorter file gives nullopt.
    if (readAt(0, b.data(), b.size()) != b.size()) return std::nullopt;
    if (std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    PictureHeader header;
    header.format = gfx::ImageFormat::Png;
    const std::uint32_t w = read32(b.data() + 16, false), h = read32(b.data() + 20, false);
    // Zero sizes and sizes beyond int range are rejected.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
    header.width = static_cast<int>(w);
    header.height = static_cast<int>(h);
    return header;
}

std::optional<PictureHeader> parseJpeg(const ReadAt& readAt) {
    PictureHeader header;
    header.format = gfx::ImageFormat::Jpeg;
    bool sawExif = false;
    // Starts after the 2-byte start marker that parse has already checked.
    std::uint64_t pos = 2;
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        std::array<std::uint8_t, 4> m{};
        if (readAt(pos, m.data(), 2) != 2 || m[0] != 0xFF) return std::nullopt;
        if (m[1] == 0xFF) {  // fill byte
            pos += 1;
            continue;
        }
        const std::uint8_t marker = m[1];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            pos += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // image data or end: no size seen
        if (readAt(pos + 2, m.data() + 2, 2) != 2) return std::nullopt;
        // The length counts its own two bytes but not the marker, so the next marker sits at pos +
        // 2 + length; at pos 2 with length 100 it is at 104.
        const std::uint32_t length = read16(m.data() + 2, false);
        if (length < 2) return std::nullopt;
        // Frame-header markers; C4, C8 and CC share the range but are not frames.
        const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            std::array<std::uint8_t, 5> f{};
            // The frame body is one precision byte, then a 16-bit height and a 16-bit width.
            if (length < 7 || readAt(pos + 4, f.data(), f.size()) != f.size()) return std::nullopt;
            header.height = static_cast<int>(read16(f.data() + 1, false));
            header.width = static_cast<int>(read16(f.data() + 3, false));
            if (header.width <= 0 || header.height <= 0) return std::nullopt;
            return header;  // EXIF comes before the frame header
        }
        // Only the first Exif APP1 is parsed. 16 is the least length that holds the length field,
        // the 6-byte tag and an 8-byte TIFF header. The whole body, at most 65533 bytes, is read
        // into memory.
        if (marker == 0xE1 && !sawExif && length >= 2 + 6 + 8) {
            std::vector<std::uint8_t> body(length - 2);
            if (readAt(pos + 4, body.data(), body.size()) != body.size()) return std::nullopt;
            if (std::memcmp(body.data(), "Exif\0\0", 6) == 0) {
                sawExif = true;
                parseTiff(std::span<const std::uint8_t>(body).subspan(6), header);
            }
        }
        pos += 2 + length;
    }
    // Reached after too many segments without a frame header.
    return std::nullopt;
}

std::optional<PictureHeader> parse(const ReadAt& readAt) {
    std::array<std::uint8_t, 8> sig{};
    const std::size_t n = readAt(0, sig.data(), sig.size());
    // JPEG needs only three signature bytes, while PNG needs all eight.
    if (n >= 3 && sig[0] == 0xFF && sig[1] == 0xD8 && sig[2] == 0xFF) return parseJpeg(readAt);
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n == 8 && std::memcmp(sig.data(), kPng, 8) == 0) return parsePng(readAt);
    return std::nullopt;
}

bool allDigits(std::string_view s) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace picture_header

std::optional<PictureHeader> readPictureHeader(const std::filesystem::path& path) {
    // O_NOFOLLOW refuses a link as the last path component, and O_NONBLOCK keeps a FIFO from
    // blocking the open; fstat then admits only a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<PictureHeader> result;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
        // Loops over short pread results and stops on an error or at end of file, returning the
        // count done; the parsers treat a short count as failure.
        result = picture_header::parse([fd, size](std::uint64_t offset, std::uint8_t* into, std::size_t length) {
            if (offset >= size) return std::size_t{0};
            std::size_t done = 0;
            while (done < length) {
                const ssize_t r = ::pread(fd, into + done, length - done, static_cast<off_t>(offset + done));
                if (r <= 0) break;
                done += static_cast<std::size_t>(r);
            }
            return done;
        });
    }
    ::close(fd);
    return result;
}

std::optional<PictureHeader> parsePictureHeader(std::span<const std::uint8_t> bytes) {
    return picture_header::parse([bytes](std::uint64_t offset, std::uint8_t* into, std::size_t length) {
        // Copies what remains, so a read past the end returns fewer bytes, or 0 when the offset is
        // at or beyond the end.
        if (offset >= bytes.size()) return std::size_t{0};
        const std::size_t n = std::min<std::size_t>(length, bytes.size() - offset);
        std::memcpy(into, bytes.data() + offset, n);
        return n;
    });
}

std::optional<double> parseExifDate(std::string_view text) {
    // "2020:01:02 10:00:00"
    if (text.size() < 19) return std::nullopt;
    // Anything after the first 19 characters, such as a subsecond part, is ignored.
    text = text.substr(0, 19);
    if (text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
    // Only the year is checked for digits, and an all-zero year is refused; the rest is left to
    // base::Date::parse.
    if (!picture_header::allDigits(text.substr(0, 4)) || text.substr(0, 4) == "0000") return std::nullopt;
    // The date's colons become hyphens while the time keeps its own, giving the form passed to
    // base::Date::parse.
    std::string iso(text);
    iso[4] = '-';
    iso[7] = '-';
    return base::Date::parse(iso);
}

// XORs each byte in, then multiplies, wrapping mod 2^64. The result depends only on the bytes, so
// ids match across runs and machines, which std::hash does not promise.
std::uint64_t stableHash(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Writes sixteen uppercase hex digits, most significant first and zero-padded, so 0x1F gives
// 000000000000001F.
std::string hashText(std::uint64_t hash) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
        hash >>= 4;
    }
    return out;
}

// Inverse of hashText: exactly 16 digits in either case, else nullopt.
std::optional<std::uint64_t> parseHashText(std::string_view text) {
    if (text.size() != 16) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace media::detail
