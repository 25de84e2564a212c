#include "editor/PictureRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "editor/QVTImageCropper.h"
#include "platform/gfx/Context.h"

namespace editor {

namespace {

// The source pixels one new pixel covers along an axis, with 14-bit weights summing to 1.
struct RedrawTaps {
    int first = 0;
    std::vector<std::uint32_t> weights;
};

std::vector<RedrawTaps> redrawTaps(int from, int to) {
    std::vector<RedrawTaps> out(static_cast<std::size_t>(to));
    const double k = static_cast<double>(from) / to;
    constexpr std::uint32_t kOne = 1u << 14;
    for (int i = 0; i < to; ++i) {
        const double a = i * k, b = std::min<double>(from, (i + 1) * k);
        const int first = static_cast<int>(std::floor(a));
        const int last = std::min(from - 1, static_cast<int>(std::ceil(b)) - 1);
        RedrawTaps& t = out[static_cast<std::size_t>(i)];
        t.first = first;
        std::uint32_t sum = 0;
        for (int s = first; s <= last; ++s) {
            const double cover = std::min<double>(s + 1, b) - std::max<double>(s, a);
            const auto w = static_cast<std::uint32_t>(std::lround(std::max(0.0, cover) / k * kOne));
            t.weights.push_back(w);
            sum += w;
        }
        if (t.weights.empty()) t.weights.push_back(0);
        // Rounding leftovers go to the largest tap, so flat colours stay exact.
        auto biggest = std::max_element(t.weights.begin(), t.weights.end());
        *biggest = *biggest + kOne - sum;
    }
    return out;
}

inline std::uint32_t redrawBlend(const std::uint32_t* px, std::ptrdiff_t step, const RedrawTaps& t) {
    std::uint32_t a = 0, r = 0, g = 0, b = 0;
    const std::uint32_t* p = px + t.first * step;
    for (std::uint32_t w : t.weights) {
        const std::uint32_t v = *p;
        a += (v >> 24) * w;
        r += ((v >> 16) & 0xFF) * w;
        g += ((v >> 8) & 0xFF) * w;
        b += (v & 0xFF) * w;
        p += step;
    }
    constexpr std::uint32_t kHalf = 1u << 13;
    return (((a + kHalf) >> 14) << 24) | (((r + kHalf) >> 14) << 16) | (((g + kHalf) >> 14) << 8) | ((b + kHalf) >> 14);
}

// Runs fn(begin, end) over [0, count) in up to four bands at once.
template <class F>
void redrawInBands(int count, const F& fn) {
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    if (threads == 1 || count < 64) return fn(0, count);
    std::vector<std::thread> pool;
    const int band = (count + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int begin = t * band, end = std::min(count, begin + band);
        if (begin < end) pool.emplace_back([&fn, begin, end] { fn(begin, end); });
    }
    fn(0, std::min(count, band));
    for (auto& th : pool) th.join();
}

}  // namespace

gfx::Image redrawSquare(const gfx::Image& image, int side) {
    if (!image || side <= 0) return {};
    const bool swap = gfx::orientationSwapsSides(image.orientation());
    const int uw = swap ? image.pixelHeight() : image.pixelWidth();
    const int uh = swap ? image.pixelWidth() : image.pixelHeight();
    if (uw < side || uh < side) {
        auto context = gfx::Context::create({static_cast<double>(side), static_cast<double>(side)}, 1.0);
        if (!context) return {};
        context->drawImage(image, gfx::Rect(0, 0, side, side));
        return context->makeImage();
    }
    const gfx::Image upright = image.orientation() == gfx::ImageOrientation::Up
                                   ? image
                                   : qvt_cropper::cutUpright(image, gfx::Rect(0, 0, image.pixelWidth(), image.pixelHeight()));
    if (!upright) return {};
    const gfx::Bitmap& src = *upright.bitmap();
    auto across = gfx::Bitmap::createUninitialized(side, uh);
    auto out = gfx::Bitmap::createUninitialized(side, side);
    if (!across || !out) return {};
    const std::vector<RedrawTaps> xs = redrawTaps(uw, side), ys = redrawTaps(uh, side);
    redrawInBands(uh, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const std::uint32_t* row = src.row(y);
            std::uint32_t* to = across->row(y);
            for (int x = 0; x < side; ++x) to[x] = redrawBlend(row, 1, xs[static_cast<std::size_t>(x)]);
        }
    });
    const gfx::Bitmap& mid = *across;
    redrawInBands(side, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint32_t* to = out->row(y);
            const RedrawTaps& t = ys[static_cast<std::size_t>(y)];
            for (int x = 0; x < side; ++x) to[x] = redrawBlend(mid.row(0) + x, side, t);
        }
    });
    return gfx::Image(std::move(out), 1.0, gfx::ImageOrientation::Up);
}

}  // namespace editor
