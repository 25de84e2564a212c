// libFuzzer target for the PNG decoder: any bytes may arrive as a picture. The decoder must not
// crash and must stay within its caps; a picture it gives is premultiplied and survives being
// written and read again with the same size and alpha.
#include <span>

#include "FuzzCheck.h"
#include "FuzzEntries.h"
#include "platform/gfx/Png.h"

int zgbFuzzPngDecode(const std::uint8_t* data, std::size_t size) {
    constexpr const char* kTarget = "png_decode_fuzz";
    const gfx::Image picture = gfx::Png::decode(std::span<const std::uint8_t>(data, size));
    if (!picture) return 0;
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
    if (static_cast<std::int64_t>(bitmap.width()) * bitmap.height() > 4096) return 0;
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
    return 0;
}
