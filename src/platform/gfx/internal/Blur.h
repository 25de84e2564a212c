#pragma once
// Separable box blur on 8-bit planes; three passes approximate a gaussian.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace gfx::detail {

// Box width (odd) whose three passes approximate a gaussian of `sigma` pixels.
inline int boxSizeForSigma(double sigma) {
    if (!(sigma > 0) || !std::isfinite(sigma)) return 0;
    int d = static_cast<int>(std::floor(sigma * 3.0 * std::sqrt(2.0 * M_PI) / 4.0 + 0.5));
    if (d % 2 == 0) d += 1;
    return d < 3 ? 0 : std::min(d, 2001);
}

// One pass along rows (step 1, count w per line) or columns (step = stride); edges clamp.
inline void boxBlurLines(std::uint8_t* data, int lines, int length, int lineStep, int step, int box,
                         std::vector<std::uint8_t>& scratch) {
    const int r = box / 2;
    scratch.resize(static_cast<std::size_t>(length));
    for (int line = 0; line < lines; ++line) {
        std::uint8_t* p = data + static_cast<std::ptrdiff_t>(line) * lineStep;
        auto at = [&](int i) { return static_cast<int>(p[static_cast<std::ptrdiff_t>(std::clamp(i, 0, length - 1)) * step]); };
        int sum = 0;
        for (int i = -r; i <= r; ++i) sum += at(i);
        for (int i = 0; i < length; ++i) {
            scratch[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((sum + box / 2) / box);
            sum += at(i + r + 1) - at(i - r);
        }
        for (int i = 0; i < length; ++i) p[static_cast<std::ptrdiff_t>(i) * step] = scratch[static_cast<std::size_t>(i)];
    }
}

// Blurs a plane of w × h bytes (rows `stride` apart) in place.
inline void boxBlurPlane(std::uint8_t* data, int w, int h, int stride, int box, int passes = 3) {
    if (box < 3 || w <= 0 || h <= 0) return;
    std::vector<std::uint8_t> scratch;
    for (int pass = 0; pass < passes; ++pass) {
        boxBlurLines(data, h, w, stride, 1, box, scratch);
        boxBlurLines(data, w, h, 1, stride, box, scratch);
    }
}

// Blurs premultiplied ARGB32 pixels (w × h, packed rows) channel by channel.
inline void boxBlurARGB(std::uint32_t* px, int w, int h, int box) {
    if (box < 3 || w <= 0 || h <= 0) return;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    std::vector<std::uint8_t> plane(n);
    for (int shift = 0; shift < 32; shift += 8) {
        for (std::size_t i = 0; i < n; ++i) plane[i] = static_cast<std::uint8_t>(px[i] >> shift);
        boxBlurPlane(plane.data(), w, h, w, box);
        const std::uint32_t mask = ~(0xFFu << shift);
        for (std::size_t i = 0; i < n; ++i) px[i] = (px[i] & mask) | (static_cast<std::uint32_t>(plane[i]) << shift);
    }
}

}  // namespace gfx::detail
