/*
 * Builds colours from a number's low 24 bits, one byte per channel; colorWithHex passes alpha 1.
 */
#include "kit/ColorHex.h"

gfx::Color colorWithHex(int64_t hex) { return colorWithHexAlpha(hex, 1.0f); }

gfx::Color colorWithHexAlpha(int64_t hex, float alpha) {
    const auto bits = static_cast<uint64_t>(hex);
    const auto channel = [bits](int shift) { return static_cast<float>((bits >> shift) & 0xFF) / 255.0f; };
    return gfx::Color(channel(16), channel(8), channel(0), alpha);
}
