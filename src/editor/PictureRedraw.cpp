#include "editor/PictureRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Two pixels averaged with two more below them: each channel (a + b + c + d + 2) / 4.
inline std::uint32_t redrawAverage4(std::uint32_t p, std::uint32_t q, std::uint32_t r, std::uint32_t t) {
    // Two channels at a time in 16-bit lanes: 0x00AA00GG and 0x00RR00BB.
    const std::uint32_t hi = ((p >> 8) & 0x00FF00FFu) + ((q >> 8) & 0x00FF00FFu) + ((r >> 8) & 0x00FF00FFu) +
                             ((t >> 8) & 0x00FF00FFu) + 0x00020002u;
    const std::uint32_t lo = (p & 0x00FF00FFu) + (q & 0x00FF00FFu) + (r & 0x00FF00FFu) + (t & 0x00FF00FFu) + 0x00020002u;
    return (((hi >> 2) & 0x00FF00FFu) << 8) | ((lo >> 2) & 0x00FF00FFu);
}

// Row y of the 2 × 2 block averages of `src` (a last odd row or column is left out), w pixels.
void redrawHalvedRow(const gfx::Bitmap& src, int y, int w, std::uint32_t* to) {
    const std::uint32_t* a = src.row(2 * y);
    const std::uint32_t* b = src.row(2 * y + 1);
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    for (; x + 4 <= w; x += 4) {
        // Eight source pixels of each row: pairs side by side summed in 16-bit lanes.
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * x));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * x + 4));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * x));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * x + 4));
        auto pairs = [&](__m128i r) {  // (p0 + p1, p2 + p3) per channel, 16-bit
            const __m128i lo = _mm_unpacklo_epi8(r, zero), hi = _mm_unpackhi_epi8(r, zero);
            return _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
        };
        const __m128i s0 = _mm_add_epi16(_mm_add_epi16(pairs(a0), pairs(b0)), two);
        const __m128i s1 = _mm_add_epi16(_mm_add_epi16(pairs(a1), pairs(b1)), two);
        const __m128i out = _mm_packus_epi16(_mm_srli_epi16(s0, 2), _mm_srli_epi16(s1, 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), out);
    }
#endif
    for (; x < w; ++x) to[x] = redrawAverage4(a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]);
}

// Every 2 × 2 block averaged into one pixel (a last odd row or column is left out).
std::shared_ptr<gfx::Bitmap> redrawHalved(const gfx::Bitmap& src) {
    const int w = src.width() / 2, h = src.height() / 2;
    auto out = gfx::Bitmap::createUninitialized(w, h);
    if (!out) return nullptr;
    redrawInBands(h, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) redrawHalvedRow(src, y, w, out->row(y));
    });
    return out;
}

// One new row mixed down from `taps` source rows (their weights, 14 fraction bits, summing to
// one), each channel rounded: sw pixels.
void redrawDownRow(const std::uint32_t* const* rows, const std::uint32_t* weights, int taps, int sw, std::uint32_t* to) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(1 << 13);
    __m128i k[kRedrawMaxTaps / 2];
    for (int t = 0; t < taps; t += 2) {
        const std::uint32_t next = t + 1 < taps ? weights[t + 1] : 0;
        k[t / 2] = _mm_set1_epi32(static_cast<int>(weights[t] | (next << 16)));
    }
    for (; x + 2 <= sw; x += 2) {
        __m128i a = half, b = half;  // pixels x and x + 1
        for (int t = 0; t < taps; t += 2) {
            const __m128i p = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[t] + x)), zero);
            const __m128i q = t + 1 < taps
                                  ? _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[t + 1] + x)), zero)
                                  : zero;
            a = _mm_add_epi32(a, _mm_madd_epi16(_mm_unpacklo_epi16(p, q), k[t / 2]));
            b = _mm_add_epi32(b, _mm_madd_epi16(_mm_unpackhi_epi16(p, q), k[t / 2]));
        }
        const __m128i packed = _mm_packs_epi32(_mm_srli_epi32(a, 14), _mm_srli_epi32(b, 14));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + x), _mm_packus_epi16(packed, zero));
    }
#endif
    for (; x < sw; ++x) {
        std::uint32_t c[4] = {1u << 13, 1u << 13, 1u << 13, 1u << 13};
        for (int t = 0; t < taps; ++t) {
            for (int i = 0; i < 4; ++i) c[i] += ((rows[t][x] >> (8 * i)) & 0xFF) * weights[t];
        }
        to[x] = (c[0] >> 14) | ((c[1] >> 14) << 8) | ((c[2] >> 14) << 16) | ((c[3] >> 14) << 24);
    }
}

// One new row mixed across from a row mixed down: new pixel x from `taps` neighbours starting
// at first[x], with their weights.
void redrawAcrossRow(const std::uint32_t* down, const RedrawTaps& xs, int side, std::uint32_t* to) {
    for (int x = 0; x < side; ++x) {
        const std::uint32_t* p = down + xs.first[static_cast<std::size_t>(x)];
        const std::uint32_t* w = &xs.weights[static_cast<std::size_t>(x) * kRedrawMaxTaps];
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        __m128i sum = _mm_set1_epi32(1 << 13);
        int t = 0;
        for (; t + 2 <= xs.taps; t += 2) {
            // Two neighbours' channels interleaved against their two weights.
            const __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + t)), zero);
            const __m128i k = _mm_set1_epi32(static_cast<int>(w[t] | (w[t + 1] << 16)));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(v, _mm_srli_si128(v, 8)), k));
        }
        if (t < xs.taps) {
            const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p[t])), zero);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(v, zero), _mm_set1_epi32(static_cast<int>(w[t]))));
        }
        const __m128i v = _mm_srli_epi32(sum, 14);
        to[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, zero), zero)));
#else
        std::uint32_t c[4] = {1u << 13, 1u << 13, 1u << 13, 1u << 13};
        for (int t = 0; t < xs.taps; ++t) {
            for (int i = 0; i < 4; ++i) c[i] += ((p[t] >> (8 * i)) & 0xFF) * w[t];
        }
        to[x] = (c[0] >> 14) | ((c[1] >> 14) << 8) | ((c[2] >> 14) << 16) | ((c[3] >> 14) << 24);
#endif
    }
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
    // averages), then the exact cover averages for the rest. The last halving is not kept:
    // each thread halves the rows it needs as it goes (a camera cut's halved copy is 9 MB
    // written and read again).
    std::shared_ptr<const gfx::Bitmap> source = upright.bitmap();
    while (source->width() >= 4 * side && source->height() >= 4 * side) {
        auto halved = redrawHalved(*source);
        if (!halved) return {};
        source = std::move(halved);
    }
    const bool halve = source->width() >= 2 * side && source->height() >= 2 * side;
    const gfx::Bitmap& src = *source;
    const int sw = halve ? src.width() / 2 : src.width(), sh = halve ? src.height() / 2 : src.height();
    auto out = gfx::Bitmap::createUninitialized(side, side);
    if (!out) return {};
    const RedrawTaps xs = redrawTaps(sw, side), ys = redrawTaps(sh, side);
    // Down first (whole rows of the source, rounded to pixels), then across, row by row.
    redrawInBands(side, [&](int begin, int end) {
        // The last source rows used, halved when halving (a new pixel's rows overlap the next one's).
        const int kept = ys.taps + 1;
        std::vector<std::uint32_t> rowsMemory(halve ? static_cast<std::size_t>(kept) * sw : 0);
        std::vector<int> keptRow(static_cast<std::size_t>(kept), -1);
        auto sourceRow = [&](int r) -> const std::uint32_t* {
            if (!halve) return src.row(r);
            std::uint32_t* slot = &rowsMemory[static_cast<std::size_t>(r % kept) * sw];
            if (keptRow[static_cast<std::size_t>(r % kept)] != r) {
                redrawHalvedRow(src, r, sw, slot);
                keptRow[static_cast<std::size_t>(r % kept)] = r;
            }
            return slot;
        };
        std::vector<std::uint32_t> down(static_cast<std::size_t>(sw));
        std::vector<const std::uint32_t*> rows(static_cast<std::size_t>(ys.taps));
        for (int y = begin; y < end; ++y) {
            const int first = ys.first[static_cast<std::size_t>(y)];
            for (int t = 0; t < ys.taps; ++t) rows[static_cast<std::size_t>(t)] = sourceRow(first + t);
            redrawDownRow(rows.data(), &ys.weights[static_cast<std::size_t>(y) * kRedrawMaxTaps], ys.taps, sw, down.data());
            redrawAcrossRow(down.data(), xs, side, out->row(y));
        }
    });
    return gfx::Image(std::move(out), 1.0, gfx::ImageOrientation::Up);
}

}  // namespace editor
