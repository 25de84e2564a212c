#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"

namespace gfx {

// How hard the encoder squeezes: Fast writes larger files several times sooner (screenshots,
// pictures cached on disk).
enum class PngCompression { Default, Fast };

// What a decode did: why it gave no picture, and how much of the file it read.
struct PngDecodeReport {
    DecodeError error = DecodeError::None;
    PixelSize size;             // as the header declares it
    std::size_t bytesRead = 0;  // bytes of the file handed to the reader
    int rows = 0;               // rows (of every pass) the reader gave
};

struct PngDecodeOptions {
    PictureUse use = PictureUse::Shown;
    // Non-zero: the picture comes out scaled down to just cover this many pixels (see
    // Image::fromDataCovering); the rows are scaled as they arrive, so the picture is never
    // held at its own size (an interlaced one is, while it decodes).
    PixelSize cover;
    PngDecodeReport* report = nullptr;
};

class Png {
public:
    // Any PNG (palette, grey, 16-bit, interlaced, with or without alpha) → premultiplied
    // picture; no picture on errors, truncation, beyond the use's pixel cap or the decode budget
    // (which it waits for off the main thread). Reading stops at the last row: whatever the file
    // holds after it (more image data, text) is never read or inflated. `error`, when given,
    // says why.
    static Image decode(std::span<const std::uint8_t> data, PictureUse use = PictureUse::Shown,
                        DecodeError* error = nullptr);
    static Image decode(std::span<const std::uint8_t> data, const PngDecodeOptions& options);
    // 8-bit RGBA PNG of the upright picture, compressed once into a buffer of the format's
    // size bound; empty on failure.
    static std::vector<std::uint8_t> encode(const Image& image, PngCompression compression = PngCompression::Default);
};

}  // namespace gfx
