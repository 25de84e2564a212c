/*
 * Resamples a picture's bitmap, as drawn through an affine transform, into a buffer of device
 * pixels with fixed-point bilinear sampling built to give the drawing library's own results.
 * compositePlacedPicture later blends that buffer over a 32-bit target with premultiplied
 * source-over. Upright pictures take a separable path and then scale their partial edge pixels by
 * coverage. Turned pictures are sampled pixel by pixel, with each row split into clear, edge and
 * inside runs. PlacedPixels memory comes from a shared PlacedSpare pool and returns to it, and
 * findSpans records each row's non-zero extent so compositing can skip transparent margins.
 */
#include "platform/gfx/PlacedPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gfx {

// ---------------------------------------------------------------- pixels

namespace {

// Freed placed-picture memory kept for the next pictures, at most kPlacedSpareCap bytes (the
// oldest go first); a buffer serves a request of at least half its size.
class PlacedSpare {
public:
    static PlacedSpare& shared() {
        // The pool is allocated and never deleted, so pictures destroyed during static teardown
        // can still hand their memory back.
        static PlacedSpare* spare = new PlacedSpare;  // outlives pictures freed at exit
        return *spare;
    }

    // Best fit: the smallest stored buffer whose capacity lies in [bytes, 2 × bytes]. For a 1 MB
    // request, a 1.5 MB buffer qualifies and a 3 MB one does not. capacity reports the buffer's
    // real size so it can be given back at that size.
    void* take(std::size_t bytes, std::size_t& capacity) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t best = buffers_.size();
        for (std::size_t i = 0; i < buffers_.size(); ++i) {
            const std::size_t c = buffers_[i].second;
            if (c < bytes || c > 2 * bytes) continue;
            if (best == buffers_.size() || c < buffers_[best].second) best = i;
        }
        if (best == buffers_.size()) return nullptr;
        void* memory = buffers_[best].first;
        capacity = buffers_[best].second;
        total_ -= capacity;
        buffers_.erase(buffers_.begin() + static_cast<std::ptrdiff_t>(best));
        return memory;
    }

    void give(void* memory, std::size_t capacity) {
        // A buffer larger than the whole cap is freed at once. Otherwise the oldest buffers, kept
        // at the front, are freed until the new one fits. The loop ends because emptying the list
        // brings total_ to 0.
        if (capacity > kPlacedSpareCap) {
            std::free(memory);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        while (total_ + capacity > kPlacedSpareCap) {
            total_ -= buffers_.front().second;
            std::free(buffers_.front().first);
            buffers_.erase(buffers_.begin());
        }
        buffers_.emplace_back(memory, capacity);
        total_ += capacity;
    }

private:
    // The pool holds at most 32 MiB.
    static constexpr std::size_t kPlacedSpareCap = std::size_t{32} << 20;
    std::mutex mutex_;
    std::vector<std::pair<void*, std::size_t>> buffers_;
    std::size_t total_ = 0;
};

}  // namespace

std::shared_ptr<PlacedPixels> PlacedPixels::create(int width, int height, bool clear) {
    // Checking the sides and the pixel count first keeps width × height × 4 from overflowing
    // below.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return nullptr;
    if (static_cast<std::int64_t>(width) * height > kMaxImagePixels) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    std::size_t capacity = 0;
    // Reused memory can be larger than bytes, so capacity_ records the real size. With clear
    // false, the contents are whatever the memory last held, and the caller must write every
    // pixel.
    void* memory = PlacedSpare::shared().take(bytes, capacity);
    if (!memory) {
        memory = std::malloc(bytes);
        capacity = bytes;
    }
    if (!memory) return nullptr;
    std::shared_ptr<PlacedPixels> pixels(new PlacedPixels());
    pixels->width_ = width;
    pixels->height_ = height;
    pixels->pixels_ = static_cast<std::uint32_t*>(memory);
    pixels->capacity_ = capacity;
    if (clear) std::memset(memory, 0, bytes);
    return pixels;
}

PlacedPixels::~PlacedPixels() {
    // The full capacity goes back to the pool, not width × height × 4.
    if (pixels_) PlacedSpare::shared().give(pixels_, capacity_);
}

// Call this after the pixels are final: compositing reads only the recorded span, so later writes
// outside it are never drawn.
void PlacedPixels::findSpans() {
    spans_.assign(static_cast<std::size_t>(height_), {0, 0});
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* r = row(y);
        int first = 0, end = width_;
        while (first < end && r[first] == 0) ++first;
        while (end > first && r[end - 1] == 0) --end;
        // An all-zero row gets {width, width}: first advances to width and end cannot move below
        // it, which leaves an empty span.
        spans_[static_cast<std::size_t>(y)] = {first, end};
    }
}

void PlacedPixels::span(int y, int& first, int& end) const {
    // Before findSpans runs, every row spans its full width.
    if (spans_.empty()) {
        first = 0;
        end = width_;
        return;
    }
    first = spans_[static_cast<std::size_t>(y)].first;
    end = spans_[static_cast<std::size_t>(y)].second;
}

Rect PlacedPicture::deviceRect() const {
    if (!pixels) return Rect::null();
    return Rect(x, y, pixels->width(), pixels->height());
}

// ---------------------------------------------------------------- sampling

namespace {

// Coordinates in picture pixels with 16 fraction bits, as the drawing library's sampler
// keeps them; its bilinear weights are the top 7 of those bits.
constexpr std::int64_t kFixedOne = 1 << 16;
constexpr std::int64_t kFixedHalf = 1 << 15;

// Bits 9–15 are the top 7 fraction bits, so the weight runs 0–127. A fraction of 0.5 (0x8000)
// gives 64.
inline int placedWeight(std::int64_t fixed) { return static_cast<int>((fixed >> 9) & 0x7F); }

// The sampler's bilinear mix (weights 0–127 across and down), truncated like its own.
inline std::uint32_t placedMix(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br, int wx,
                               int wy) {
    // The doubled weights run 0–254 out of 256, so the four products always sum to 65536, and
    // shifting by 16 divides by that total, truncating.
    const std::uint64_t dx = static_cast<std::uint64_t>(wx) << 1, dy = static_cast<std::uint64_t>(wy) << 1;
    const std::uint64_t wbr = dx * dy, wtr = dx * (256 - dy), wbl = (256 - dx) * dy, wtl = (256 - dx) * (256 - dy);
    // Alpha and blue in one word, red and green in another.
    std::uint64_t f = (tl & 0xFF0000FFull) * wtl + (tr & 0xFF0000FFull) * wtr + (bl & 0xFF0000FFull) * wbl +
                      (br & 0xFF0000FFull) * wbr;
    // Each channel's weighted sum sits 16 bits above its final place. Here blue's integer part is
    // in bits 16–23 and alpha's in bits 40–47, and the final shift moves them into bytes 0 and 3.
    std::uint64_t r = f & 0x0000FF0000FF0000ull;
    // spread moves red from bits 16–23 to bits 32–39 and leaves green in bits 8–15, so their sums
    // do not overlap in the second word.
    auto spread = [](std::uint64_t p) { return ((p << 16) & 0x000000FF00000000ull) | (p & 0x0000FF00ull); };
    f = spread(tl) * wtl + spread(tr) * wtr + spread(bl) * wbl + spread(br) * wbr;
    r |= ((f >> 16) & 0x000000FF00000000ull) | (f & 0xFF000000ull);
    return static_cast<std::uint32_t>(r >> 16);
}

// p × k / 255 per channel, rounded like the compositor's own multiply.
inline std::uint32_t placedScale(std::uint32_t p, std::uint32_t k) {
    // Red and blue are handled in one word, alpha and green in another. Adding 0x80 and then
    // adding x >> 8 before shifting is a rounded divide by 255. With channel 255 and k 128, 32768
    // + 128 = 32896, which gives 128.
    std::uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((p >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    // Alpha and green are masked in their high-byte places rather than shifted down and back.
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return ag | rb;
}

struct PlacedSource {
    const std::uint32_t* pixels;
    int width;
    int height;
    // Stride is in pixels, so row(y) indexes the 32-bit array directly.
    int stride;  // in pixels
    const std::uint32_t* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
};

// A tap outside the picture: transparent for a turned picture, the nearest edge pixel for an
// upright one.
inline std::uint32_t placedTap(const PlacedSource& s, int x, int y, bool pad) {
    // With pad, an outside tap takes the nearest edge pixel. Without it, an outside tap is 0,
    // which is transparent.
    if (pad) return s.row(std::clamp(y, 0, s.height - 1))[std::clamp(x, 0, s.width - 1)];
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    return s.row(y)[x];
}

// The X of [0, n) for which lo <= start + X * step < hi: [a, b), empty when a >= b.
void placedSpan(std::int64_t start, std::int64_t step, std::int64_t lo, std::int64_t hi, int n, int& a, int& b) {
    // For example, start 0, step 2, lo 3, hi 9 and n 10 give a = ceil(3/2) = 2 and b = ceil(9/2) =
    // 5, so X is 2, 3, 4, hitting 4, 6 and 8.
    a = 0;
    b = n;
    // With a zero step the coordinate never changes, so either every X qualifies or none does.
    if (step == 0) {
        if (start < lo || start >= hi) b = 0;
        return;
    }
    auto ceilDiv = [](std::int64_t p, std::int64_t q) {  // q > 0
        // Integer division truncates toward zero, so for a negative p, −((−p)/q) is already the
        // ceiling. For p = −5 and q = 2 the result is −2.
        return p >= 0 ? (p + q - 1) / q : -((-p) / q);
    };
    std::int64_t from, to;
    if (step > 0) {
        from = ceilDiv(lo - start, step);
        to = ceilDiv(hi - start, step);
    } else {
        // For a negative step the bounds swap, and the + 1 turns the strict and inclusive limits
        // into ceilings. Start 10, step −2, lo 3 and hi 9 give a = 1 and b = 4, so X is 1, 2, 3,
        // hitting 8, 6 and 4.
        from = ceilDiv(start - hi + 1, -step);
        to = ceilDiv(start - lo + 1, -step);
    }
    // Clamping to [0, n] keeps the run inside the row even when the solved range lies partly or
    // wholly outside it.
    a = static_cast<int>(std::clamp<std::int64_t>(from, 0, n));
    b = static_cast<int>(std::clamp<std::int64_t>(to, 0, n));
}

#if defined(__SSE2__)
// The four channels of two neighbours in 16-bit lanes, mixed down: top × (128 − wy) +
// bottom × wy, as t × 128 + (b − t) × wy (every lane stays within 16 bits).
inline __m128i placedDown(__m128i top, __m128i bottom, int wy) {
    const __m128i zero = _mm_setzero_si128();
    // Only the low 8 bytes of each input are used: two neighbouring pixels, widened to 16-bit
    // lanes.
    const __m128i t = _mm_unpacklo_epi8(top, zero), b = _mm_unpacklo_epi8(bottom, zero);
    return _mm_add_epi16(_mm_slli_epi16(t, 7),
                         _mm_mullo_epi16(_mm_sub_epi16(b, t), _mm_set1_epi16(static_cast<short>(wy))));
}

// Left and right (lanes 0–3, 4–7) mixed across: four 32-bit channels.
inline __m128i placedAcross(__m128i down, int wx) {
    // Left lane i is paired with right lane i + 4, so madd computes left × (128 − wx) + right × wx
    // for each channel. The >> 14 divides by 128 × 128, truncating.
    const __m128i pairs = _mm_unpacklo_epi16(down, _mm_srli_si128(down, 8));
    return _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32((128 - wx) | (wx << 16))), 14);
}

inline __m128i placedInside(const PlacedSource& s, std::int64_t u, std::int64_t v) {
    // Pixel centres lie at half coordinates, so subtracting a half makes the integer part name the
    // top-left neighbour. At u = 2.5, fu is 2.0, so x1 is 2 with weight 0, which samples pixel 2
    // exactly.
    const std::int64_t fu = u - kFixedHalf, fv = v - kFixedHalf;
    // Two adjacent pixels are read from this row and two from the row below, so x1 + 1 and y1 + 1
    // must lie inside the picture. Only the inside run calls this.
    const std::uint32_t* top = s.row(static_cast<int>(fv >> 16)) + static_cast<int>(fu >> 16);
    const __m128i down = placedDown(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)),
                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + s.stride)), placedWeight(fv));
    return placedAcross(down, placedWeight(fu));
}

inline std::uint32_t placedPack(__m128i mixed) {
    const __m128i zero = _mm_setzero_si128();
    // Lanes are narrowed from 32 to 16 to 8 bits with saturation, and the first packed pixel is
    // returned.
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(mixed, zero), zero)));
}
#endif

// Pixels [from, until) of a row whose four neighbours all lie inside the picture.
void placedRowInside(const PlacedSource& s, std::uint32_t* to, int from, int until, std::int64_t u, std::int64_t v,
                     std::int64_t du, std::int64_t dv) {
    int i = from;
#if defined(__SSE2__)
    // Two pixels are done per step and stored as one 8-byte write, and a single leftover pixel is
    // finished below.
    for (; i + 2 <= until; i += 2, u += 2 * du, v += 2 * dv) {
        const __m128i a = placedInside(s, u, v), b = placedInside(s, u + du, v + dv);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128()));
    }
    for (; i < until; ++i, u += du, v += dv) to[i] = placedPack(placedInside(s, u, v));
#else
    for (; i < until; ++i, u += du, v += dv) {
        const std::int64_t fu = u - kFixedHalf, fv = v - kFixedHalf;
        const std::uint32_t* top = s.row(static_cast<int>(fv >> 16)) + static_cast<int>(fu >> 16);
        to[i] = placedMix(top[0], top[1], top[s.stride], top[s.stride + 1], placedWeight(fu), placedWeight(fv));
    }
#endif
}

// Pixels [from, until) of a row near or past the picture's edges.
void placedRowEdge(const PlacedSource& s, std::uint32_t* to, int from, int until, std::int64_t u, std::int64_t v,
                   std::int64_t du, std::int64_t dv, bool pad) {
    for (int i = from; i < until; ++i, u += du, v += dv) {
        const std::int64_t fu = u - kFixedHalf, fv = v - kFixedHalf;
        const int x1 = static_cast<int>(fu >> 16), y1 = static_cast<int>(fv >> 16);
        // Each of the four taps goes through placedTap, so neighbours outside the picture are
        // handled one by one.
        to[i] = placedMix(placedTap(s, x1, y1, pad), placedTap(s, x1 + 1, y1, pad), placedTap(s, x1, y1 + 1, pad),
                          placedTap(s, x1 + 1, y1 + 1, pad), placedWeight(fu), placedWeight(fv));
    }
}

// An upright picture: across is the same for every row and down the same along a row, so each
// row mixes its two picture rows down once (16 bits a channel, edge pixels repeated one
// further on each side) and every pixel then mixes two neighbours of that across.
void placedUpright(const PlacedSource& s, PlacedPixels& out, std::int64_t u0, std::int64_t du, std::int64_t v0,
                   std::int64_t dv) {
    const int w = out.width(), h = out.height();
    std::vector<int> xs(static_cast<std::size_t>(w)), wxs(static_cast<std::size_t>(w));
    int first = s.width, last = -1;
    std::int64_t u = u0;
    for (int i = 0; i < w; ++i, u += du) {
        const std::int64_t fu = u - kFixedHalf;
        // Beyond the edges both neighbours are the edge pixel whatever the weight.
        const int x1 = static_cast<int>(std::clamp<std::int64_t>(fu >> 16, -1, s.width - 1));
        xs[static_cast<std::size_t>(i)] = x1;
        wxs[static_cast<std::size_t>(i)] = placedWeight(fu);
        first = std::min(first, x1);
        last = std::max(last, x1 + 1);
    }
    // Down-mixed picture row, index x + 1 for picture column x (−1 … width).
    std::vector<std::uint16_t> down(static_cast<std::size_t>(s.width + 2) * 4 + 8);
    std::int64_t v = v0;
    for (int j = 0; j < h; ++j, v += dv) {
        const std::int64_t fv = v - kFixedHalf;
        const int y1 = static_cast<int>(fv >> 16), wy = placedWeight(fv);
        // Clamping the rows repeats the top or bottom picture row above and below the picture.
        const std::uint32_t* top = s.row(std::clamp(y1, 0, s.height - 1));
        const std::uint32_t* bottom = s.row(std::clamp(y1 + 1, 0, s.height - 1));
        // Only the columns the output reaches, first through last, are mixed down, capped at the
        // picture's last column.
        const int c0 = std::max(first, 0), c1 = std::min(last, s.width - 1);
        int x = c0;
#if defined(__SSE2__)
        for (; x + 2 <= c1 + 1; x += 2) {
            const __m128i mixed = placedDown(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + x)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + x)), wy);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&down[static_cast<std::size_t>(x + 1) * 4]), mixed);
        }
#endif
        for (; x <= c1; ++x) {
            const std::uint32_t t = top[x], b = bottom[x];
            std::uint16_t* d = &down[static_cast<std::size_t>(x + 1) * 4];
            for (int c = 0; c < 4; ++c) {
                const int tc = static_cast<int>((t >> (8 * c)) & 0xFF), bc = static_cast<int>((b >> (8 * c)) & 0xFF);
                // This is the same t × 128 + (b − t) × wy as the SSE path, so both builds give the
                // same values.
                d[c] = static_cast<std::uint16_t>(tc * 128 + (bc - tc) * wy);
            }
        }
        // Copies column 0 into pad slot −1 and column width − 1 into slot width, so clamped reads
        // at either edge return the edge pixel.
        for (int c = 0; c < 4; ++c) {
            down[static_cast<std::size_t>(c)] = down[4 + static_cast<std::size_t>(c)];
            down[static_cast<std::size_t>(s.width + 1) * 4 + static_cast<std::size_t>(c)] =
                down[static_cast<std::size_t>(s.width) * 4 + static_cast<std::size_t>(c)];
        }
        std::uint32_t* to = out.row(j);
        int i = 0;
#if defined(__SSE2__)
        auto one = [&](int k) {
            // Eight 16-bit values are loaded: the down-mixed columns x1 and x1 + 1 side by side,
            // which is the layout placedAcross expects.
            const __m128i pair =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(&down[static_cast<std::size_t>(xs[static_cast<std::size_t>(k)] + 1) * 4]));
            return placedAcross(pair, wxs[static_cast<std::size_t>(k)]);
        };
        for (; i + 2 <= w; i += 2) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i),
                             _mm_packus_epi16(_mm_packs_epi32(one(i), one(i + 1)), _mm_setzero_si128()));
        }
        for (; i < w; ++i) to[i] = placedPack(one(i));
#else
        for (; i < w; ++i) {
            const std::uint16_t* d = &down[static_cast<std::size_t>(xs[static_cast<std::size_t>(i)] + 1) * 4];
            const std::uint32_t wx = static_cast<std::uint32_t>(wxs[static_cast<std::size_t>(i)]);
            std::uint32_t p = 0;
            for (int c = 0; c < 4; ++c) {
                // The >> 14 truncates the same way as the SSE placedAcross.
                p |= (((d[c] * (128 - wx) + d[4 + c] * wx) >> 14) & 0xFF) << (8 * c);
            }
            to[i] = p;
        }
#endif
    }
}

}  // namespace

PlacedPicture placeImage(const Image& image, const Rect& rect, const AffineTransform& userToDevice, const Rect& limit) {
    // Every case this sampler does not take on returns an empty PlacedPicture.
    if (!image || image.isStretchable()) return {};
    if (rect.isNull() || !std::isfinite(rect.width()) || !std::isfinite(rect.height()) || rect.width() == 0 ||
        rect.height() == 0) {
        return {};
    }
    const Size size = image.size();
    if (size.width <= 0 || size.height <= 0) return {};
    const double sw = image.pixelWidth(), sh = image.pixelHeight();
    // stored px → upright px → upright points → rect → device, as the context draws a picture
    const AffineTransform storedToDevice =
        orientationTransform(image.orientation(), sw, sh)
            .concat(AffineTransform::makeScale(1.0 / image.scale(), 1.0 / image.scale()))
            .concat(AffineTransform::makeScale(rect.width() / size.width, rect.height() / size.height))
            .concat(AffineTransform::makeTranslation(rect.x(), rect.y()))
            .concat(userToDevice);
    // Any non-finite coefficient also gives up, since it would poison the fixed-point coordinates
    // below.
    if (!storedToDevice.isInvertible() || !std::isfinite(storedToDevice.a) || !std::isfinite(storedToDevice.b) ||
        !std::isfinite(storedToDevice.c) || !std::isfinite(storedToDevice.d) || !std::isfinite(storedToDevice.tx) ||
        !std::isfinite(storedToDevice.ty)) {
        return {};
    }
    const AffineTransform inv = storedToDevice.inverted();
    // Made smaller along either axis, the drawing library filters over more than four
    // pixels; only pictures kept at their size or enlarged are sampled here.
    if (std::hypot(inv.a, inv.c) > 1 + 1e-9 || std::hypot(inv.b, inv.d) > 1 + 1e-9) return {};
    // Flips and mirrors keep b and c at 0, so they count as upright.
    const bool turned = std::fabs(storedToDevice.b) > 1e-9 || std::fabs(storedToDevice.c) > 1e-9;
    // What the drawing covers: a turned picture with the half pixel it fades over, an upright
    // one exactly its rect (partial pixels at the edges).
    const Rect covered = turned ? storedToDevice.apply(Rect(-0.5, -0.5, sw + 1, sh + 1))
                                : userToDevice.apply(rect.standardized());
    Rect area = covered;
    // A null limit means the area is not clipped.
    if (!limit.isNull()) area = area.intersection(limit.standardized());
    if (area.isNull() || area.isEmpty()) return {};
    // The area is widened outward to whole device pixels, and its top-left corner becomes the
    // buffer origin.
    const double bx0 = std::floor(area.minX()), by0 = std::floor(area.minY());
    const double bx1 = std::ceil(area.maxX()), by1 = std::ceil(area.maxY());
    // The negated comparisons also reject NaN. The 1e6 bound keeps the int conversions of the
    // origin in range.
    if (!(bx1 - bx0 >= 1) || !(by1 - by0 >= 1) || bx1 - bx0 > kMaxImageSide || by1 - by0 > kMaxImageSide ||
        std::fabs(bx0) > 1e6 || std::fabs(by0) > 1e6) {
        return {};
    }
    const int ox = static_cast<int>(bx0), oy = static_cast<int>(by0);
    const int w = static_cast<int>(bx1 - bx0), h = static_cast<int>(by1 - by0);
    // The buffer is not cleared because every pixel is written below: placedUpright fills all of
    // it, and the turned path clears or samples each pixel.
    auto out = PlacedPixels::create(w, h, false);
    if (!out) return {};

    const Bitmap& bitmap = *image.bitmap();
    const PlacedSource src{reinterpret_cast<const std::uint32_t*>(bitmap.data()), bitmap.width(), bitmap.height(),
                           bitmap.stride() / 4};
    // du and dv are the change in stored coordinates per device column, in 16.16 fixed point.
    const std::int64_t du = std::llround(inv.a * kFixedOne), dv = std::llround(inv.b * kFixedOne);
    // Stored coordinates of the centre of row j's first device pixel, (ox + 0.5, oy + j + 0.5).
    auto rowStart = [&](int j, std::int64_t& u, std::int64_t& v) {
        const double cx = ox + 0.5, cy = oy + j + 0.5;
        u = std::llround((inv.a * cx + inv.c * cy + inv.tx) * kFixedOne);
        v = std::llround((inv.b * cx + inv.d * cy + inv.ty) * kFixedOne);
    };

    if (!turned) {
        // Down depends on the row only, across on the column only.
        std::int64_t u0, v0, u1, v1;
        rowStart(0, u0, v0);
        rowStart(1, u1, v1);
        // The row step is the difference between rows 0 and 1, so it carries the same rounding as
        // rowStart.
        placedUpright(src, *out, u0, du, v0, v1 - v0);
        // Partial pixels at the rect's edges: their cover, 0–255.
        auto cover = [](double from, double to, int first, int count) {
            std::vector<std::uint8_t> c(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                const double p = first + i;
                const double part = std::clamp(std::min(p + 1, to) - std::max(p, from), 0.0, 1.0);
                c[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(part * 255));
            }
            return c;
        };
        const std::vector<std::uint8_t> coverX = cover(covered.minX(), covered.maxX(), ox, w);
        const std::vector<std::uint8_t> coverY = cover(covered.minY(), covered.maxY(), oy, h);
        for (int j = 0; j < h; ++j) {
            std::uint32_t* to = out->row(j);
            const std::uint32_t ky = coverY[static_cast<std::size_t>(j)];
            if (ky == 255) {
                // Only the first and last columns can be partial.
                for (int i = 0; i < w; i = i == 0 && w > 1 ? w - 1 : w) {
                    const std::uint32_t k = coverX[static_cast<std::size_t>(i)];
                    if (k != 255) to[i] = placedScale(to[i], k);
                }
                continue;
            }
            for (int i = 0; i < w; ++i) {
                // The two covers are multiplied and scaled back with a rounded divide by 255. 128
                // × 128 gives (16384 + 127) / 255 = 64.
                const std::uint32_t k = (coverX[static_cast<std::size_t>(i)] * ky + 127) / 255;
                if (k != 255) to[i] = placedScale(to[i], k);
            }
        }
        // Pixels scaled to zero cover are now 0, so the spans leave them out.
        out->findSpans();
        return PlacedPicture{std::move(out), ox, oy};
    }

    // A turned picture: every pixel on its own. Pixels whose four neighbours lie inside take
    // the fast path; those none of whose neighbours does stay clear.
    const std::int64_t insideLoX = kFixedHalf, insideHiX = static_cast<std::int64_t>(src.width - 1) * kFixedOne + kFixedHalf;
    const std::int64_t insideLoY = kFixedHalf, insideHiY = static_cast<std::int64_t>(src.height - 1) * kFixedOne + kFixedHalf;
    const std::int64_t touchLoX = kFixedHalf - kFixedOne, touchHiX = static_cast<std::int64_t>(src.width) * kFixedOne + kFixedHalf;
    const std::int64_t touchLoY = kFixedHalf - kFixedOne, touchHiY = static_cast<std::int64_t>(src.height) * kFixedOne + kFixedHalf;
    for (int j = 0; j < h; ++j) {
        std::uint32_t* to = out->row(j);
        std::int64_t u0, v0;
        rowStart(j, u0, v0);
        int from, until, a, b;
        placedSpan(u0, du, touchLoX, touchHiX, w, from, until);
        // A pixel is touched only where the u run and the v run overlap, so the two spans are
        // intersected.
        placedSpan(v0, dv, touchLoY, touchHiY, w, a, b);
        from = std::max(from, a);
        until = std::min(until, b);
        if (from >= until) {
            std::memset(to, 0, static_cast<std::size_t>(w) * 4);
            continue;
        }
        std::memset(to, 0, static_cast<std::size_t>(from) * 4);
        std::memset(to + until, 0, static_cast<std::size_t>(w - until) * 4);
        int inFrom, inUntil;
        placedSpan(u0, du, insideLoX, insideHiX, w, inFrom, inUntil);
        placedSpan(v0, dv, insideLoY, insideHiY, w, a, b);
        // The inside run is clamped into the touched run, so the runs from…inFrom, inFrom…inUntil
        // and inUntil…until tile it in order.
        inFrom = std::clamp(std::max(inFrom, a), from, until);
        inUntil = std::clamp(std::min(inUntil, b), inFrom, until);
        // With pad false, taps past the edge are transparent, so the turned edge fades over its
        // half pixel.
        placedRowEdge(src, to, from, inFrom, u0 + du * from, v0 + dv * from, du, dv, false);
        placedRowInside(src, to, inFrom, inUntil, u0 + du * inFrom, v0 + dv * inFrom, du, dv);
        placedRowEdge(src, to, inUntil, until, u0 + du * inUntil, v0 + dv * inUntil, du, dv, false);
    }
    out->findSpans();
    return PlacedPicture{std::move(out), ox, oy};
}

// ---------------------------------------------------------------- compositing

namespace {

// d × (255 − a) / 255 + s per channel, the compositor's over with its rounding.
inline std::uint32_t placedOver(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    // An opaque source replaces the destination, and an all-zero source leaves it unchanged.
    if (a == 255) return s;
    if (s == 0) return d;
    const std::uint32_t k = 255 - a;
    // The destination is scaled by 255 − a with the same rounded divide by 255 as placedScale.
    std::uint32_t rb = (d & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((d >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    // Saturating per-channel add of s.
    std::uint32_t out = 0;
    const std::uint32_t m = (ag << 8) | rb;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t c = ((m >> shift) & 0xFF) + ((s >> shift) & 0xFF);
        // Each channel sum is clamped at 255.
        out |= std::min<std::uint32_t>(c, 255) << shift;
    }
    return out;
}

void placedOverRow(const std::uint32_t* src, std::uint32_t* dst, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), k257 = _mm_set1_epi16(0x101);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i sa = _mm_and_si128(s, alphaMask);
        // When four pixels are all zero, they are skipped. When all four are opaque, they are
        // copied straight over.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;  // all clear
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaMask)) == 0xFFFF) {   // all opaque
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // 255 − alpha in every channel of each pixel.
        __m128i ia = _mm_srli_epi32(_mm_xor_si128(s, alphaMask), 24);
        ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 8));
        ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
        auto times = [&](__m128i x, __m128i y) {
            // Computes (x × y + 128) × 257 >> 16, a rounded divide by 255. 255 × 255 still fits in
            // 16 bits.
            return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(x, y), half), k257);
        };
        const __m128i lo = times(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(ia, zero));
        const __m128i hi = times(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(ia, zero));
        // Adding the source uses a saturating byte add, which matches the scalar clamp at 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(_mm_packus_epi16(lo, hi), s));
    }
#endif
    // This finishes the pixels left over from the SSE loop, or every pixel when SSE2 is not
    // available.
    for (; i < n; ++i) dst[i] = placedOver(src[i], dst[i]);
}

}  // namespace

void compositePlacedPicture(const PlacedPicture& picture, std::uint8_t* pixels, int width, int height, int stride,
                            int x0, int y0, int x1, int y1) {
    if (!picture || !pixels) return;
    const PlacedPixels& p = *picture.pixels;
    // The rows are clipped to the request, the target and the picture at once, and the columns the
    // same way.
    const int top = std::max({y0, 0, picture.y}), bottom = std::min({y1, height, picture.y + p.height()});
    const int left = std::max({x0, 0, picture.x}), right = std::min({x1, width, picture.x + p.width()});
    for (int y = top; y < bottom; ++y) {
        int first, end;
        p.span(y - picture.y, first, end);
        // Each row is narrowed further to its recorded non-zero span, so transparent margins are
        // never read or written.
        const int from = std::max(left, picture.x + first), until = std::min(right, picture.x + end);
        if (from >= until) continue;
        // stride is in bytes, so the row address is found in bytes before it is read as 32-bit
        // pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
        placedOverRow(p.row(y - picture.y) + (from - picture.x), row + from, until - from);
    }
}

}  // namespace gfx
