#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"

namespace gfx {

// How hard the encoder squeezes: Fast writes larger files several times sooner (screenshots,
// pictures cached on disk).
enum class PngCompression { Default, Fast };

class Png {
public:
    // Any PNG (palette, grey, 16-bit, with or without alpha) → premultiplied picture; no
    // picture on errors, truncation, beyond the use's pixel cap or the decode budget (which it
    // waits for off the main thread). `error`, when given, says why.
    static Image decode(std::span<const std::uint8_t> data, PictureUse use = PictureUse::Shown,
                        DecodeError* error = nullptr);
    // 8-bit RGBA PNG of the upright picture, compressed once into a buffer of the format's
    // size bound; empty on failure.
    static std::vector<std::uint8_t> encode(const Image& image, PngCompression compression = PngCompression::Default);
};

}  // namespace gfx
