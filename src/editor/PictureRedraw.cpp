#include "editor/PictureRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "editor/QVTImageCropper.h"
#include "platform/gfx/Context.h"

namespace editor {

namespace {

// The source pixels each new pixel covers along an axis: its first source pixel and
// `taps` 14-bit weights summing to 1, in one flat table (kRedrawMaxTaps per new pixel).
constexpr int kRedrawMaxTaps = 8;

struct RedrawTaps {
    std::vector<int> first;
    std::vector<std::uint32_t> weights;
    int taps = 1;
};

RedrawTaps redrawTaps(int from, int to) {
    RedrawTaps out;
    out.first.resize(static_cast<std::size_t>(to));
    out.weights.assign(static_cast<std::size_t>(to) * kRedrawMaxTaps, 0);
    const double k = static_cast<double>(from) / to;
    constexpr std::uint32_t kOne = 1u << 14;
    for (int i = 0; i < to; ++i) {
        const double a = i * k, b = std::min<double>(from, (i + 1) * k);
        const int first = static_cast<int>(std::floor(a));
        const int last = std::min({from - 1, static_cast<int>(std::ceil(b)) - 1, first + kRedrawMaxTaps - 1});
        std::uint32_t* w = &out.weights[static_cast<std::size_t>(i) * kRedrawMaxTaps];
        std::uint32_t sum = 0;
        int biggest = 0;
        for (int s = first; s <= last; ++s) {
            const double cover = std::min<double>(s + 1, b) - std::max<double>(s, a);
            w[s - first] = static_cast<std::uint32_t>(std::lround(std::max(0.0, cover) / k * kOne));
            sum += w[s - first];
            if (w[s - first] > w[biggest]) biggest = s - first;
        }
        // Rounding leftovers go to the largest tap, so flat colours stay exact.
        w[biggest] = w[biggest] + kOne - sum;
        out.first[static_cast<std::size_t>(i)] = first;
        out.taps = std::max(out.taps, last - first + 1);
    }
    // Every new pixel reads `taps` source pixels: near the end the window moves back and the
    // weights with it, so no read passes the last source pixel.
    for (int i = 0; i < to; ++i) {
        int& first = out.first[static_cast<std::size_t>(i)];
        const int shift = first + out.taps - from;
        if (shift <= 0) continue;
        std::uint32_t* w = &out.weights[static_cast<std::size_t>(i) * kRedrawMaxTaps];
        for (int t = out.taps - 1; t >= 0; --t) w[t] = t >= shift ? w[t - shift] : 0;
        first -= shift;
    }
    return out;
}

// Runs fn(begin, end) over [0, count) in up to four bands at once.
template <class F>
void redrawInBands(int count, const F& fn);

// Every 2 × 2 block averaged into one pixel (a last odd row or column is left out).
std::shared_ptr<gfx::Bitmap> redrawHalved(const gfx::Bitmap& src) {
    const int w = src.width() / 2, h = src.height() / 2;
    auto out = gfx::Bitmap::createUninitialized(w, h);
    if (!out) return nullptr;
    redrawInBands(h, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const std::uint32_t* a = src.row(2 * y);
            const std::uint32_t* b = src.row(2 * y + 1);
            std::uint32_t* to = out->row(y);
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = a[2 * x], q = a[2 * x + 1], r = b[2 * x], t = b[2 * x + 1];
                // Two channels at a time in 16-bit lanes: 0x00AA00GG and 0x00RR00BB.
                const std::uint32_t hi = ((p >> 8) & 0x00FF00FFu) + ((q >> 8) & 0x00FF00FFu) + ((r >> 8) & 0x00FF00FFu) +
                                         ((t >> 8) & 0x00FF00FFu) + 0x00020002u;
                const std::uint32_t lo = (p & 0x00FF00FFu) + (q & 0x00FF00FFu) + (r & 0x00FF00FFu) + (t & 0x00FF00FFu) +
                                         0x00020002u;
                to[x] = (((hi >> 2) & 0x00FF00FFu) << 8) | ((lo >> 2) & 0x00FF00FFu);
            }
        }
    });
    return out;
}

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
    // Whole halvings first while the picture stays at least twice the side (cheap block
    // averages), then the exact cover averages for the rest.
    std::shared_ptr<const gfx::Bitmap> source = upright.bitmap();
    while (source->width() >= 2 * side && source->height() >= 2 * side) {
        auto halved = redrawHalved(*source);
        if (!halved) return {};
        source = std::move(halved);
    }
    const gfx::Bitmap& src = *source;
    const int sw = src.width(), sh = src.height();
    // Down first (whole rows at a time, which vectorises), then across the fewer rows left.
    auto down = gfx::Bitmap::createUninitialized(sw, side);
    auto out = gfx::Bitmap::createUninitialized(side, side);
    if (!down || !out) return {};
    const RedrawTaps xs = redrawTaps(sw, side), ys = redrawTaps(sh, side);
    constexpr std::uint32_t kHalf = 1u << 13;
    redrawInBands(side, [&](int begin, int end) {
        std::vector<std::uint32_t> acc(static_cast<std::size_t>(sw) * 4);
        for (int y = begin; y < end; ++y) {
            std::fill(acc.begin(), acc.end(), kHalf);
            const int first = ys.first[static_cast<std::size_t>(y)];
            const std::uint32_t* w = &ys.weights[static_cast<std::size_t>(y) * kRedrawMaxTaps];
            for (int t = 0; t < ys.taps; ++t) {
                const std::uint32_t k = w[t];
                if (k == 0) continue;
                const std::uint32_t* row = src.row(first + t);
                std::uint32_t* c = acc.data();
                for (int x = 0; x < sw; ++x, c += 4) {
                    const std::uint32_t v = row[x];
                    c[0] += (v >> 24) * k;
                    c[1] += ((v >> 16) & 0xFF) * k;
                    c[2] += ((v >> 8) & 0xFF) * k;
                    c[3] += (v & 0xFF) * k;
                }
            }
            std::uint32_t* to = down->row(y);
            const std::uint32_t* c = acc.data();
            for (int x = 0; x < sw; ++x, c += 4) {
                to[x] = ((c[0] >> 14) << 24) | ((c[1] >> 14) << 16) | ((c[2] >> 14) << 8) | (c[3] >> 14);
            }
        }
    });
    const gfx::Bitmap& mid = *down;
    redrawInBands(side, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const std::uint32_t* row = mid.row(y);
            std::uint32_t* to = out->row(y);
            for (int x = 0; x < side; ++x) {
                const std::uint32_t* p = row + xs.first[static_cast<std::size_t>(x)];
                const std::uint32_t* w = &xs.weights[static_cast<std::size_t>(x) * kRedrawMaxTaps];
                std::uint32_t a = kHalf, r = kHalf, g = kHalf, b = kHalf;
                for (int t = 0; t < xs.taps; ++t) {
                    const std::uint32_t v = p[t], k = w[t];
                    a += (v >> 24) * k;
                    r += ((v >> 16) & 0xFF) * k;
                    g += ((v >> 8) & 0xFF) * k;
                    b += (v & 0xFF) * k;
                }
                to[x] = ((a >> 14) << 24) | ((r >> 14) << 16) | ((g >> 14) << 8) | (b >> 14);
            }
        }
    });
    return gfx::Image(std::move(out), 1.0, gfx::ImageOrientation::Up);
}

}  // namespace editor
