/*
 * Scales pictures to a given pixel size and keeps the results for drawing again. Each axis gets a
 * table of fixed-point weights: bilinear when shrinking by less than 4/3 or enlarging, a mean over
 * the covered span otherwise. Rows are filtered along y into a 16-bit middle row, then along x
 * into pixels. scaleInto does this for a whole picture, and RowScaler does it for rows as a
 * decoder delivers them, using a ring of the last few source rows. ScaledPictures keeps scaled
 * copies in one locked, size-capped store, and drawImageScaledOnce draws from it while a
 * KeptPicturesScope is active on the thread.
 */
#include "platform/gfx/ScaledPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/Context.h"
#include "platform/gfx/internal/RowScaler.h"

namespace gfx {

// Named, not anonymous: the row scaler's axes hold them.
namespace scaled_axes {

// Weights are 14-bit fixed point; the pass between the two axes keeps 7 bits below the level.
constexpr int kScaleWeightBits = 14;
// The weights of one new pixel always add up to exactly this value.
constexpr int kScaleWeightOne = 1 << kScaleWeightBits;
// A middle value is a byte times weights summing to 16384, shifted right by 7, so it reaches at
// most 255 × 128 = 32640 and fits an int16.
constexpr int kScaleMidBits = 7;

// Where one new pixel along an axis takes its value: `taps` source pixels from `first`, an
// even count (a zero weight pads an odd one), clamped to the picture's edge.
struct ScaleTaps {
    int first = 0;
    // Weights in units of 1/16384.
    std::vector<std::int16_t> weights;
};

// A flat table. New pixel i reads `taps` source pixels from first[i], with weights at [i·taps,
// (i+1)·taps). Shorter weight lists are padded with zeros to the largest count along the axis.
struct ScaleAxis {
    int taps = 0;  // per new pixel, even
    std::vector<int> first;
    std::vector<std::int16_t> weights;  // taps per new pixel
};

// Worked example for a bilinear axis, from 2 to 4: step 0.5, so pixel 0 has u = −0.25, first −1
// and weights 0.25 and 0.75. Both taps clamp to pixel 0 and fold into slot 0, giving 16384. For a
// mean, from 4 to 2: step 2, and pixel 0 takes pixels 0 and 1 at 8192 each.
ScaleAxis scaleAxis(int from, int to) {
    ScaleAxis axis;
    const double step = static_cast<double>(from) / to;
    std::vector<ScaleTaps> all(static_cast<std::size_t>(to));
    std::vector<double> w;
    for (int i = 0; i < to; ++i) {
        ScaleTaps& t = all[static_cast<std::size_t>(i)];
        w.clear();
        if (step < 4.0 / 3.0) {
            // Bilinear between the two nearest pixel centres.
            const double u = (i + 0.5) * step - 0.5;
            const double f = std::floor(u);
            t.first = static_cast<int>(f);
            w = {1.0 - (u - f), u - f};
        } else {
            // The mean over the span [i·step, (i+1)·step), partial pixels by their share.
            const double a = i * step, b = (i + 1) * step;
            t.first = static_cast<int>(std::floor(a));
            // Each weight is the overlap of [p, p+1) with [a, b) divided by step, so the weights
            // add to one. From 3 to 2, pixel 0 gets 2/3 and 1/3.
            for (int p = t.first; p < b; ++p) w.push_back((std::min<double>(p + 1, b) - std::max<double>(p, a)) / step);
        }
        // Keeps the count even, because the SSE loops take taps two at a time.
        if (w.size() % 2) w.push_back(0);
        // Whole weights that add up to exactly one.
        int sum = 0, biggest = 0;
        t.weights.resize(w.size());
        for (std::size_t k = 0; k < w.size(); ++k) {
            t.weights[k] = static_cast<std::int16_t>(std::lround(w[k] * kScaleWeightOne));
            sum += t.weights[k];
            if (t.weights[k] > t.weights[static_cast<std::size_t>(biggest)]) biggest = static_cast<int>(k);
        }
        t.weights[static_cast<std::size_t>(biggest)] =
            static_cast<std::int16_t>(t.weights[static_cast<std::size_t>(biggest)] + kScaleWeightOne - sum);
        axis.taps = std::max(axis.taps, static_cast<int>(t.weights.size()));
    }
    axis.first.resize(static_cast<std::size_t>(to));
    axis.weights.assign(static_cast<std::size_t>(to) * axis.taps, 0);
    for (int i = 0; i < to; ++i) {
        const ScaleTaps& t = all[static_cast<std::size_t>(i)];
        // Taps past the picture's edge repeat the edge pixel: move the window inside and fold
        // the weights that fell outside onto the edge.
        int first = t.first;
        std::vector<int> acc(static_cast<std::size_t>(axis.taps), 0);
        // The window is moved to start at or after 0 and to end at or before the last pixel when
        // the picture has at least `taps` pixels.
        first = std::clamp(first, 0, std::max(0, from - axis.taps));
        for (std::size_t k = 0; k < t.weights.size(); ++k) {
            // Each tap's pixel is clamped to the picture and its weight added to that pixel's
            // slot, so weights past an edge land on the edge pixel.
            const int p = std::clamp(t.first + static_cast<int>(k), 0, from - 1);
            const int slot = std::clamp(p - first, 0, axis.taps - 1);
            acc[static_cast<std::size_t>(slot)] += t.weights[k];
        }
        axis.first[static_cast<std::size_t>(i)] = first;
        for (int k = 0; k < axis.taps; ++k) {
            axis.weights[static_cast<std::size_t>(i) * axis.taps + k] = static_cast<std::int16_t>(acc[static_cast<std::size_t>(k)]);
        }
    }
    return axis;
}

// Two neighbouring weights in one 32-bit value, w[0] low. _mm_madd_epi16 on interleaved pairs (a,
// b) then yields a·w[0] + b·w[1] per lane.
inline int scalePackedPair(const std::int16_t* w) {
    return static_cast<int>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(w[1])) << 16) |
                            static_cast<std::uint16_t>(w[0]));
}

// Source rows (pixels as bytes) along y into one row of the middle format: the same four
// channels a pixel, 16 bits each with kScaleMidBits below the level. Going along y first
// leaves x only the new rows to go through.
void scaleRowsY(const std::uint8_t* const* rows, const std::int16_t* w, int taps, int values, std::int16_t* mid) {
    // Goes from 14 weight bits down to the middle format's 7.
    constexpr int shift = kScaleWeightBits - kScaleMidBits;
    int v = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1 << (shift - 1));
    // Eight bytes a step, the channels of two pixels. The scalar loop below finishes the rest.
    for (; v + 8 <= values; v += 8) {
        __m128i lo = zero, hi = zero;
        for (int k = 0; k < taps; k += 2) {
            const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[k] + v)), zero);
            const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[k + 1] + v)), zero);
            const __m128i wk = _mm_set1_epi32(scalePackedPair(w + k));
            // Interleaving rows k and k+1 lets one madd weight both rows and add them into 32-bit
            // sums.
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), wk));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), wk));
        }
        lo = _mm_srai_epi32(_mm_add_epi32(lo, round), shift);
        hi = _mm_srai_epi32(_mm_add_epi32(hi, round), shift);
        // Values stay within int16, as the range above shows, so the saturating pack changes none
        // of them.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mid + v), _mm_packs_epi32(lo, hi));
    }
#endif
    for (; v < values; ++v) {
        int acc = 0;
        for (int k = 0; k < taps; ++k) acc += rows[k][v] * w[k];
        mid[v] = static_cast<std::int16_t>((acc + (1 << (shift - 1))) >> shift);
    }
}

// One row of the middle format along x into pixels.
void scaleRowX(const std::int16_t* mid, int srcWidth, const ScaleAxis& ax, std::uint32_t* out, int width) {
    // Removes the 14 weight bits and the 7 middle bits together, back to bytes.
    constexpr int shift = kScaleWeightBits + kScaleMidBits;
    for (int x = 0; x < width; ++x) {
        const int first = ax.first[static_cast<std::size_t>(x)];
        const std::int16_t* w = &ax.weights[static_cast<std::size_t>(x) * ax.taps];
#if defined(__SSE2__)
        // Starting at half the divisor makes the shift round to nearest.
        __m128i acc = _mm_set1_epi32(1 << (shift - 1));
        for (int k = 0; k < ax.taps; k += 2) {
            // Window slots past the last column, possible when the picture is narrower than
            // `taps`, read the last column.
            const int p0 = std::min(first + k, srcWidth - 1), p1 = std::min(first + k + 1, srcWidth - 1);
            // Four int16 values: one pixel's channels.
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mid + 4 * p0));
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mid + 4 * p1));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), _mm_set1_epi32(scalePackedPair(w + k))));
        }
        acc = _mm_srai_epi32(acc, shift);
        // Saturating packs to words, then to unsigned bytes, clamp each channel to 0–255.
        const __m128i words = _mm_packs_epi32(acc, acc);
        out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
        std::uint32_t px = 0;
        for (int c = 0; c < 4; ++c) {
            int acc = 1 << (shift - 1);
            for (int k = 0; k < ax.taps; ++k) acc += mid[4 * std::min(first + k, srcWidth - 1) + c] * w[k];
            px |= static_cast<std::uint32_t>(std::clamp(acc >> shift, 0, 255)) << (8 * c);
        }
        out[x] = px;
#endif
    }
}

}  // namespace scaled_axes

using namespace scaled_axes;

namespace {

// The address alone can be reused by new pixels after the old ones are freed. Entries therefore
// also hold a weak_ptr, which scaledSameOwner checks.
struct ScaledKey {
    const Bitmap* bitmap = nullptr;
    ImageOrientation orientation = ImageOrientation::Up;
    int width = 0;
    int height = 0;
    bool operator==(const ScaledKey&) const = default;
};

// The address hash XORed with the sizes and orientation shifted into different bits.
struct ScaledKeyHash {
    std::size_t operator()(const ScaledKey& k) const {
        std::size_t h = std::hash<const void*>()(k.bitmap);
        h ^= (static_cast<std::size_t>(k.width) << 1) ^ (static_cast<std::size_t>(k.height) << 17) ^
             (static_cast<std::size_t>(k.orientation) << 33);
        return h;
    }
};

struct ScaledEntry {
    ScaledKey key;
    std::weak_ptr<const Bitmap> source;  // the key's pixels while they live
    std::shared_ptr<const PlacedPixels> copy;
    // Entries are stored only with a copy, so `copy` is never null here.
    std::size_t bytes() const { return static_cast<std::size_t>(copy->width()) * copy->height() * 4; }
};

using ScaledList = std::list<ScaledEntry>;

// An LRU list with a hash index into it. `bytes` is the sum of the entries' bytes(); `capacity`
// defaults to 32 MiB.
struct ScaledStore {
    std::mutex mutex;
    std::size_t capacity = std::size_t{32} << 20;
    std::size_t bytes = 0;
    ScaledList entries;  // most recently drawn first
    std::unordered_map<ScaledKey, ScaledList::iterator, ScaledKeyHash> index;

    // Entries go into `gone`, freed by the caller outside the lock.
    void drop(ScaledList::iterator it, ScaledList& gone) {
        bytes -= it->bytes();
        index.erase(it->key);
        gone.splice(gone.end(), entries, it);
    }
    // The copies of pixels that are gone, then the least recently drawn past the capacity.
    void trim(ScaledList& gone) {
        for (auto it = entries.begin(); it != entries.end();) {
            auto next = std::next(it);
            if (it->source.expired()) drop(it, gone);
            it = next;
        }
        while (bytes > capacity && !entries.empty()) drop(std::prev(entries.end()), gone);
    }
};

ScaledStore& scaledStore() {
    static ScaledStore* store = new ScaledStore();  // outlives every picture
    return *store;
}

// Equal owners under owner_before means the same control block, so pixels allocated later at the
// same address do not match.
bool scaledSameOwner(const std::weak_ptr<const Bitmap>& a, const std::shared_ptr<const Bitmap>& b) {
    return !a.expired() && !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

namespace {

bool scaleSizeUsable(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           static_cast<std::int64_t>(width) * height <= kMaxImagePixels;
}

// Writes the upright picture scaled to width × height into rows `rowWords` words apart.
bool scaleInto(const Image& image, int width, int height, std::uint32_t* out, std::size_t rowWords) {
    const Image upright = image.fixOrientation();
    if (!upright) return false;
    const Bitmap& src = *upright.bitmap();
    const int sw = src.width(), sh = src.height();
    const ScaleAxis ax = scaleAxis(sw, width), ay = scaleAxis(sh, height);
    std::vector<std::int16_t> mid(static_cast<std::size_t>(sw) * 4);
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(ay.taps));
    for (int y = 0; y < height; ++y) {
        const int first = ay.first[static_cast<std::size_t>(y)];
        for (int k = 0; k < ay.taps; ++k) {
            rows[static_cast<std::size_t>(k)] = reinterpret_cast<const std::uint8_t*>(src.row(std::min(first + k, sh - 1)));
        }
        scaleRowsY(rows.data(), &ay.weights[static_cast<std::size_t>(y) * ay.taps], ay.taps, sw * 4, mid.data());
        scaleRowX(mid.data(), sw, ax, out + rowWords * static_cast<std::size_t>(y), width);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- rows as they arrive

struct detail::RowScaler::Axes {
    ScaleAxis x;
    ScaleAxis y;
};

// Meant to match create: a ring of `taps` source rows (4 bytes a pixel), a middle row (8 bytes a
// pixel) and the axis tables. It leaves out the scaled bitmap, which Png counts itself. Example,
// 1000×1000 to 250×250: step 4, taps 6, so 24000 + 8000 + 500·20 = 42000 bytes.
std::size_t detail::RowScaler::workBytes(int sourceWidth, int sourceHeight, int width, int height) {
    if (!scaleSizeUsable(sourceWidth, sourceHeight) || !scaleSizeUsable(width, height)) return 0;
    // A mean over a span of `step` rows touches at most ceil(step) + 1 of them, made even.
    const double step = static_cast<double>(sourceHeight) / height;
    const std::size_t taps = step < 4.0 / 3.0 ? 2 : static_cast<std::size_t>(std::ceil(step)) + 2;
    const std::size_t w = static_cast<std::size_t>(sourceWidth);
    return taps * w * 4 + w * 8 + (static_cast<std::size_t>(width) + height) * (taps * 2 + 8);
}

// The ring holds `taps` source rows, with source row r in slot r mod taps.
std::unique_ptr<detail::RowScaler> detail::RowScaler::create(int sourceWidth, int sourceHeight, int width, int height) {
    if (!scaleSizeUsable(sourceWidth, sourceHeight) || !scaleSizeUsable(width, height)) return nullptr;
    std::unique_ptr<RowScaler> scaler(new RowScaler());
    scaler->sourceWidth_ = sourceWidth;
    scaler->sourceHeight_ = sourceHeight;
    scaler->axes_ = std::make_unique<Axes>(Axes{scaleAxis(sourceWidth, width), scaleAxis(sourceHeight, height)});
    scaler->out_ = Bitmap::createUninitialized(width, height);
    if (!scaler->out_) return nullptr;
    scaler->ring_.resize(static_cast<std::size_t>(scaler->axes_->y.taps) * static_cast<std::size_t>(sourceWidth));
    scaler->mid_.resize(static_cast<std::size_t>(sourceWidth) * 4);
    return scaler;
}

detail::RowScaler::~RowScaler() = default;

// The slot for the next source row, which overwrites the row taken `taps` rows earlier. The caller
// fills sourceWidth_ pixels there and then calls rowDone.
std::uint32_t* detail::RowScaler::nextRow() {
    const std::size_t slot = static_cast<std::size_t>(taken_ % axes_->y.taps);
    return ring_.data() + slot * static_cast<std::size_t>(sourceWidth_);
}

// Source rows beyond the declared height are ignored.
void detail::RowScaler::rowDone() {
    if (taken_ >= sourceHeight_) return;
    const int last = taken_++;
    const ScaleAxis& ay = axes_->y;
    const int taps = ay.taps;
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(taps));
    // Every new row whose source rows are all in: they are among the last `taps` taken, since
    // the first row a new row needs only moves down.
    while (nextOut_ < out_->height()) {
        const int first = ay.first[static_cast<std::size_t>(nextOut_)];
        // A new row is made once its last needed source row, clamped to the bottom, has been
        // taken. Example, 4 rows to 2 with taps 2: new row 0 needs rows 0–1 and is made when row 1
        // arrives; new row 1 is made when row 3 arrives.
        if (std::min(first + taps - 1, sourceHeight_ - 1) > last) break;
        for (int k = 0; k < taps; ++k) {
            const int source = std::min(first + k, sourceHeight_ - 1);
            rows[static_cast<std::size_t>(k)] = reinterpret_cast<const std::uint8_t*>(
                ring_.data() + static_cast<std::size_t>(source % taps) * static_cast<std::size_t>(sourceWidth_));
        }
        scaleRowsY(rows.data(), &ay.weights[static_cast<std::size_t>(nextOut_) * taps], taps, sourceWidth_ * 4,
                   mid_.data());
        scaleRowX(mid_.data(), sourceWidth_, axes_->x, out_->row(nextOut_), out_->width());
        ++nextOut_;
    }
}

// Null unless every source row was taken and every new row made. The ring's memory is released,
// and the scaler no longer holds the bitmap.
std::shared_ptr<Bitmap> detail::RowScaler::finish() {
    if (taken_ < sourceHeight_ || nextOut_ < out_->height()) return nullptr;
    ring_ = {};
    return std::move(out_);
}

// The new bitmap's rows are packed, `width` words apart.
Image scalePicture(const Image& image, int width, int height) {
    if (!image || !scaleSizeUsable(width, height)) return {};
    auto out = Bitmap::createUninitialized(width, height);
    if (!out || !scaleInto(image, width, height, out->row(0), static_cast<std::size_t>(width))) return {};
    return Image(std::move(out));
}

// ---------------------------------------------------------------- kept copies

namespace {
// Counts only copies actually scaled on this thread; hits in the store are not counted.
thread_local std::size_t tScaledCopiesMade = 0;
}  // namespace

std::size_t ScaledPictures::madeOnThisThread() { return tScaledCopiesMade; }

ScaledPictures& ScaledPictures::shared() {
    static ScaledPictures pictures;
    return pictures;
}

// The lookup and the insertion are separate locked steps. Scaling happens between them, unlocked,
// so a second thread may make the same copy; the recheck then returns the stored one.
std::shared_ptr<const PlacedPixels> ScaledPictures::scaled(const Image& image, int width, int height) {
    if (!image || !scaleSizeUsable(width, height)) return nullptr;
    ScaledStore& s = scaledStore();
    const ScaledKey key{image.bitmap().get(), image.orientation(), width, height};
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    ScaledList gone;
    {
        std::lock_guard lock(s.mutex);
        // Copies over an eighth of the capacity are neither kept nor made here. At the default 32
        // MiB the limit is 4 MiB, so 1024×1024 is allowed and 1025×1024 returns null.
        if (bytes > s.capacity / 8) return nullptr;
        if (auto it = s.index.find(key); it != s.index.end()) {
            if (scaledSameOwner(it->second->source, image.bitmap())) {
                s.entries.splice(s.entries.begin(), s.entries, it->second);
                return it->second->copy;
            }
            s.drop(it->second, gone);  // other pixels at the same address: those went long ago
        }
    }
    auto made = PlacedPixels::create(width, height, false);
    if (!made || !scaleInto(image, width, height, made->row(0), static_cast<std::size_t>(width))) return nullptr;
    ++tScaledCopiesMade;
    // Spans are found before the copy becomes const and shared.
    made->findSpans();
    std::shared_ptr<const PlacedPixels> copy = std::move(made);
    {
        std::lock_guard lock(s.mutex);
        if (auto it = s.index.find(key); it != s.index.end() && scaledSameOwner(it->second->source, image.bitmap())) {
            return it->second->copy;  // made meanwhile on another thread
        }
        if (auto it = s.index.find(key); it != s.index.end()) s.drop(it->second, gone);
        // The capacity may have shrunk since the first check. The copy is still returned, just not
        // kept.
        if (bytes > s.capacity / 8) return copy;
        s.entries.push_front({key, image.bitmap(), copy});
        s.index[key] = s.entries.begin();
        s.bytes += bytes;
        s.trim(gone);
    }
    return copy;
}

// Drops every entry for that address, whatever its orientation or size.
void ScaledPictures::forget(const Bitmap* pixels) {
    ScaledStore& s = scaledStore();
    ScaledList gone;
    std::lock_guard lock(s.mutex);
    for (auto it = s.entries.begin(); it != s.entries.end();) {
        auto next = std::next(it);
        if (it->key.bitmap == pixels) s.drop(it, gone);
        it = next;
    }
}

std::size_t ScaledPictures::capacity() const {
    ScaledStore& s = scaledStore();
    std::lock_guard lock(s.mutex);
    return s.capacity;
}

void ScaledPictures::setCapacity(std::size_t bytes) {
    ScaledStore& s = scaledStore();
    ScaledList gone;
    std::lock_guard lock(s.mutex);
    s.capacity = bytes;
    s.trim(gone);
}

// Entries whose sources are gone are trimmed first, so they are never counted.
std::size_t ScaledPictures::byteSize() const {
    ScaledStore& s = scaledStore();
    ScaledList gone;
    std::lock_guard lock(s.mutex);
    s.trim(gone);
    return s.bytes;
}

std::size_t ScaledPictures::count() const {
    ScaledStore& s = scaledStore();
    ScaledList gone;
    std::lock_guard lock(s.mutex);
    s.trim(gone);
    return s.entries.size();
}

// The old entries are freed when `gone` is destroyed, after the lock is released.
void ScaledPictures::removeAll() {
    ScaledStore& s = scaledStore();
    ScaledList gone;
    std::lock_guard lock(s.mutex);
    gone.swap(s.entries);
    s.index.clear();
    s.bytes = 0;
}

// ---------------------------------------------------------------- drawing

namespace {
// Per thread. Each scope saves the previous value and restores it, so nested scopes work.
thread_local bool tKeptPictures = false;
}  // namespace

KeptPicturesScope::KeptPicturesScope() : previous_(tKeptPictures) { tKeptPictures = true; }
KeptPicturesScope::~KeptPicturesScope() { tKeptPictures = previous_; }
bool KeptPicturesScope::active() { return tKeptPictures; }

bool drawImageScaledOnce(Context& context, const Image& image, const Rect& rect) {
    if (!tKeptPictures || !image || image.isStretchable() || rect.isNull() || !std::isfinite(rect.x()) || !std::isfinite(rect.y()) ||
        !std::isfinite(rect.width()) || !std::isfinite(rect.height())) {
        return false;
    }
    const AffineTransform t = context.pixelTransform();
    if (!(t.a > 0) || !(t.d > 0) || t.b != 0 || t.c != 0) return false;
    const Rect r = rect.standardized();
    const double x0 = std::round(t.a * r.minX() + t.tx), x1 = std::round(t.a * r.maxX() + t.tx);
    const double y0 = std::round(t.d * r.minY() + t.ty), y1 = std::round(t.d * r.maxY() + t.ty);
    if (!(x1 - x0 >= 1) || !(y1 - y0 >= 1) || x1 - x0 > kMaxImageSide || y1 - y0 > kMaxImageSide ||
        std::fabs(x0) > 1e9 || std::fabs(y0) > 1e9) {
        return false;
    }
    // Out of the clip altogether: nothing to draw, and nothing worth scaling.
    if (!context.clipBoundingBox().intersects(r)) return true;
    const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    auto kept = ScaledPictures::shared().scaled(image, w, h);
    if (!kept) return false;
    // Placed at the rounded device corner, so the copy covers exactly the rounded rectangle.
    context.drawPlacedPicture(PlacedPicture{std::move(kept), static_cast<int>(x0), static_cast<int>(y0)});
    return true;
}

}  // namespace gfx
