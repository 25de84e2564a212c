#pragma once
// Small pictures whose every pixel can be named, for orientation and drawing checks.
#include <string>

#include "platform/gfx/Image.h"

namespace gfxtest {

// Opaque colours for the letters a…f (well apart, so scaling or rounding cannot confuse them).
inline std::uint32_t letterColor(char letter) {
    switch (letter) {
        case 'a': return 0xFFFF0000u;
        case 'b': return 0xFF00FF00u;
        case 'c': return 0xFF0000FFu;
        case 'd': return 0xFFFFFF00u;
        case 'e': return 0xFF00FFFFu;
        case 'f': return 0xFFFF00FFu;
        default: return 0xFF000000u;
    }
}

inline char letterOf(std::uint32_t argb) {
    for (char c = 'a'; c <= 'f'; ++c) {
        if (letterColor(c) == argb) return c;
    }
    return '?';
}

// Stored pixels, 3 wide and 2 high:
//   a b c
//   d e f
inline gfx::Image letterGrid(gfx::ImageOrientation orientation = gfx::ImageOrientation::Up, double scale = 1.0) {
    auto bitmap = gfx::Bitmap::create(3, 2);
    const char* letters = "abcdef";
    for (int i = 0; i < 6; ++i) bitmap->row(i / 3)[i % 3] = letterColor(letters[i]);
    return gfx::Image(std::move(bitmap), scale, orientation);
}

// The stored pixels of an image as letters, rows separated by "/".
inline std::string lettersOf(const gfx::Image& image) {
    std::string out;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        if (y) out += '/';
        for (int x = 0; x < image.pixelWidth(); ++x) out += letterOf(image.pixelARGB(x, y));
    }
    return out;
}

}  // namespace gfxtest
