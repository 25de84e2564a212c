// libFuzzer target for the JPEG decoder: any bytes may arrive as a picture address's reply,
// a sticker thumbnail or the splash picture. The decoder must not crash, must stay within its
// pixel cap, and a picture it gives must match what the header says.
#include <span>

#include "FuzzCheck.h"
#include "FuzzEntries.h"
#include "platform/gfx/Jpeg.h"

int zgbFuzzJpegDecode(const std::uint8_t* data, std::size_t size) {
    constexpr const char* kTarget = "jpeg_decode_fuzz";
    const std::span<const std::uint8_t> bytes(data, size);
    const int exif = gfx::Jpeg::exifOrientation(bytes);
    zgbFuzzCheck(exif >= 1 && exif <= 8, kTarget, "an EXIF orientation outside 1...8");
    const auto header = gfx::Jpeg::dimensions(bytes);

    const gfx::Image full = gfx::Jpeg::decode(bytes);
    if (full) {
        const auto& bitmap = *full.bitmap();
        zgbFuzzCheck(header.has_value(), kTarget, "a picture from data whose header does not read");
        zgbFuzzCheck(header && bitmap.width() == header->first && bitmap.height() == header->second, kTarget,
                     "a picture of another size than the header's");
        zgbFuzzCheck(static_cast<std::int64_t>(bitmap.width()) * bitmap.height() <= gfx::kMaxImagePixels, kTarget,
                     "a picture beyond the pixel cap");
        zgbFuzzCheck(full.orientation() == gfx::orientationFromExif(exif), kTarget,
                     "an orientation other than the EXIF tag's");
        for (int y = 0; y < bitmap.height(); ++y) {
            const std::uint32_t* row = bitmap.row(y);
            for (int x = 0; x < bitmap.width(); ++x) zgbFuzzCheck(row[x] >> 24 == 0xFF, kTarget, "a pixel that is not opaque");
        }
    }

    // The smallest scale, as thumbnails ask for it, without the orientation.
    gfx::JpegDecodeOptions thumb;
    thumb.minWidth = 1;
    thumb.minHeight = 1;
    thumb.applyExifOrientation = false;
    const gfx::Image scaled = gfx::Jpeg::decode(bytes, thumb);
    if (scaled) {
        const auto& bitmap = *scaled.bitmap();
        zgbFuzzCheck(header && bitmap.width() <= header->first && bitmap.height() <= header->second, kTarget,
                     "a scaled picture larger than the header's size");
        zgbFuzzCheck(scaled.orientation() == gfx::ImageOrientation::Up, kTarget, "an orientation that was not asked for");
    }
    return 0;
}
