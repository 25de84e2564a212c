// libFuzzer target for the PNG decoder: any bytes may arrive as a picture. The decoder must not
// crash and must stay within its caps; a picture it gives is premultiplied and survives being
// written and read again with the same size and alpha.
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzEntries.h"
#include "platform/gfx/Png.h"

namespace {

constexpr const char* kPngFuzzTarget = "png_decode_fuzz";

std::uint32_t pngFuzzCrc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The same bytes with every whole chunk's checksum made right, or nothing when none was wrong.
std::vector<std::uint8_t> pngFuzzWithRightChecksums(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> fixed(data, data + size);
    bool changed = false;
    for (std::size_t at = 8; at + 12 <= size;) {
        const std::size_t length = (std::size_t{data[at]} << 24) | (std::size_t{data[at + 1]} << 16) |
                                   (std::size_t{data[at + 2]} << 8) | data[at + 3];
        if (length > size - at - 12) break;
        const std::uint32_t crc = pngFuzzCrc(data + at + 4, length + 4);
        for (int k = 0; k < 4; ++k) {
            const auto byte = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
            changed |= fixed[at + 8 + length + k] != byte;
            fixed[at + 8 + length + k] = byte;
        }
        at += length + 12;
    }
    if (!changed) fixed.clear();
    return fixed;
}

void pngFuzzDecode(std::span<const std::uint8_t> bytes) {
    constexpr const char* kTarget = kPngFuzzTarget;
    const gfx::Image picture = gfx::Png::decode(bytes);
    if (!picture) return;
    const auto& bitmap = *picture.bitmap();
    zgbFuzzCheck(bitmap.width() > 0 && bitmap.height() > 0 && bitmap.width() <= gfx::kMaxImageSide &&
                     bitmap.height() <= gfx::kMaxImageSide &&
                     static_cast<std::int64_t>(bitmap.width()) * bitmap.height() <= gfx::kMaxImagePixels,
                 kTarget, "a picture beyond the caps");
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint32_t* row = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            const std::uint32_t a = row[x] >> 24;
            zgbFuzzCheck(((row[x] >> 16) & 0xFF) <= a && ((row[x] >> 8) & 0xFF) <= a && (row[x] & 0xFF) <= a, kTarget,
                         "a colour brighter than its alpha (not premultiplied)");
        }
    }
    // Writing and reading again is only worth its time on small pictures.
    if (static_cast<std::int64_t>(bitmap.width()) * bitmap.height() > 4096) return;
    const auto encoded = gfx::Png::encode(picture);
    zgbFuzzCheck(!encoded.empty(), kTarget, "a decoded picture that does not encode");
    const gfx::Image again = gfx::Png::decode(encoded);
    zgbFuzzCheck(again && again.bitmap()->width() == bitmap.width() && again.bitmap()->height() == bitmap.height(),
                 kTarget, "a written picture that reads back at another size");
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            zgbFuzzCheck(again.bitmap()->pixel(x, y) >> 24 == bitmap.pixel(x, y) >> 24, kTarget,
                         "alpha changed by writing and reading again");
        }
    }
}

}  // namespace

int zgbFuzzPngDecode(const std::uint8_t* data, std::size_t size) {
    pngFuzzDecode(std::span<const std::uint8_t>(data, size));
    // Changed bytes seldom keep their chunk's checksum: without this second pass the fuzzer
    // would hardly get past the checksum test to the decoding behind it.
    const auto fixed = pngFuzzWithRightChecksums(data, size);
    if (!fixed.empty()) pngFuzzDecode(fixed);
    return 0;
}
