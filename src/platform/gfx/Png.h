#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/Image.h"

namespace gfx {

class Png {
public:
    // Any PNG (palette, grey, 16-bit, with or without alpha) → premultiplied picture; no
    // picture on errors, truncation or beyond the size caps.
    static Image decode(std::span<const std::uint8_t> data);
    // 8-bit RGBA PNG of the upright picture; empty on failure.
    static std::vector<std::uint8_t> encode(const Image& image);
};

}  // namespace gfx
