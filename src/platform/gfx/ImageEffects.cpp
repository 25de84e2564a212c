/*
 * Builds new upright pictures from an Image: a blur with an optional saturation change and tint,
 * and named colour filters that are either a 3×4 colour matrix or a vignette. Each entry point
 * first makes the picture upright with fixOrientation, copies its pixels into a fresh bitmap,
 * changes that copy in place and wraps it in a new Image at the upright picture's scale, so the
 * shared read-only source bitmap is never written. Any failure (no picture, a bitmap create
 * refuses, an unknown filter name) returns a null Image.
 */
#include "platform/gfx/ImageEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/gfx/internal/Blur.h"

namespace gfx {

namespace {

// Rows R, G, B; columns r, g, b, offset. Applied to straight colour.
using EffectMatrix = std::array<std::array<float, 4>, 3>;

// Weights are the Rec. 709 luma coefficients. Every row sums to 1 for any s, so greys stay grey; s
// = 0 gives three identical rows (full desaturation), s = 1 the identity, s > 1 pushes colours
// away from their grey.
EffectMatrix effectSaturation(float s) {
    const float lr = 0.2126f, lg = 0.7152f, lb = 0.0722f;
    return {{{lr * (1 - s) + s, lg * (1 - s), lb * (1 - s), 0},
             {lr * (1 - s), lg * (1 - s) + s, lb * (1 - s), 0},
             {lr * (1 - s), lg * (1 - s), lb * (1 - s) + s, 0}}};
}

// contrast k around mid-grey, then add per-channel lifts.
EffectMatrix effectContrast(EffectMatrix m, float k, float liftR = 0, float liftG = 0, float liftB = 0) {
    // Offsets are in straight 0…1 units of a full channel.
    const float lifts[3] = {liftR, liftG, liftB};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) m[row][col] *= k;
        // Scaling the whole row, offset included, then adding 0.5(1 − k) keeps mid-grey fixed:
        // with k = 1.4 the offset becomes −0.2, and 0.5 maps to 0.7 − 0.2 = 0.5.
        m[row][3] += 0.5f * (1 - k) + lifts[row];
    }
    return m;
}

// Built once on first use. The std::less<> comparator lets find take a string_view without making
// a std::string.
const std::map<std::string, EffectMatrix, std::less<>>& effectFilters() {
    static const std::map<std::string, EffectMatrix, std::less<>> filters = [] {
        std::map<std::string, EffectMatrix, std::less<>> f;
        f["mono"] = effectSaturation(0);
        f["noir"] = effectContrast(effectSaturation(0), 1.4f);
        // Sepia rows sum to more than 1 (the red row to 1.351), so light colours saturate at the
        // clamp in effectApplyMatrix.
        f["sepia"] = EffectMatrix{{{0.393f, 0.769f, 0.189f, 0}, {0.349f, 0.686f, 0.168f, 0}, {0.272f, 0.534f, 0.131f, 0}}};
        f["warm"] = EffectMatrix{{{1.10f, 0, 0, 0.02f}, {0, 1.02f, 0, 0.01f}, {0, 0, 0.85f, 0}}};
        f["cool"] = EffectMatrix{{{0.88f, 0, 0, 0}, {0, 1.0f, 0, 0.01f}, {0, 0, 1.12f, 0.03f}}};
        f["vivid"] = effectSaturation(1.5f);
        f["fade"] = effectContrast(effectSaturation(0.8f), 0.8f, 0.04f, 0.04f, 0.04f);
        f["chrome"] = effectContrast(effectSaturation(1.2f), 1.1f);
        f["instant"] = effectContrast(effectSaturation(0.9f), 0.9f, 0.05f, 0.04f, -0.02f);
        // Every channel scaled alike and lifted alike: lighter, hue kept.
        f["bright"] = EffectMatrix{{{1.15f, 0, 0, 0.06f}, {0, 1.15f, 0, 0.06f}, {0, 0, 1.15f, 0.06f}}};
        return f;
    }();
    return filters;
}

// Applies the matrix to premultiplied pixels: offsets scale with alpha.
void effectApplyMatrix(Bitmap& bitmap, const EffectMatrix& m) {
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint32_t* row = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            const std::uint32_t px = row[x];
            const std::uint32_t a = px >> 24;
            // A fully transparent pixel is all zero when premultiplied and stays so.
            if (a == 0) continue;
            const float af = static_cast<float>(a);
            const float c[3] = {static_cast<float>((px >> 16) & 0xff), static_cast<float>((px >> 8) & 0xff),
                                static_cast<float>(px & 0xff)};
            std::uint32_t out = a << 24;
            for (int i = 0; i < 3; ++i) {
                // The offset is multiplied by alpha because the channels are premultiplied: an
                // offset of 0.06 adds 15.3 to an opaque pixel but only 7.68 to one with alpha 128.
                const float v = m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2] + m[i][3] * af;
                // Clamping to alpha rather than 255 keeps each channel no larger than alpha, as
                // premultiplied pixels require.
                const auto q = static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, af)));
                // i = 0, 1, 2 write red at bit 16, green at 8, blue at 0.
                out |= q << (16 - 8 * i);
            }
            row[x] = out;
        }
    }
}

std::shared_ptr<Bitmap> effectCopy(const Image& upright) {
    auto out = Bitmap::create(upright.pixelWidth(), upright.pixelHeight());
    // The stride is width × 4 and byteSize is width × height × 4, so one memcpy covers every row.
    if (out) std::memcpy(out->data(), upright.bitmap()->data(), out->byteSize());
    return out;
}

// Darkens towards the corners: full colour inside 40 % of the half-diagonal, then falling
// smoothly to 35 % at the corners. Premultiplied channels scale like straight ones.
void effectVignette(Bitmap& bitmap) {
    const double cx = bitmap.width() / 2.0, cy = bitmap.height() / 2.0;
    const double reach = std::sqrt(cx * cx + cy * cy);
    if (reach <= 0) return;
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint32_t* row = bitmap.row(y);
        const double dy = (y + 0.5 - cy) / reach;
        for (int x = 0; x < bitmap.width(); ++x) {
            const double dx = (x + 0.5 - cx) / reach;
            // The distance is measured in half-diagonals, so a corner is about 1. t runs from 0 at
            // 0.4 to 1 at 1.0, and smoothstep eases it: at 0.7, t = 0.5, smoothstep 0.5, keep 1 −
            // 0.325 = 0.675.
            const double t = std::clamp((std::sqrt(dx * dx + dy * dy) - 0.4) / 0.6, 0.0, 1.0);
            const double keep = 1.0 - 0.65 * t * t * (3 - 2 * t);
            // Pixels inside the 40 % circle are left untouched.
            if (keep >= 1.0) continue;
            const std::uint32_t px = row[x];
            std::uint32_t out = px & 0xFF000000u;
            for (int shift = 16; shift >= 0; shift -= 8) {
                const auto c = static_cast<double>((px >> shift) & 0xff);
                out |= static_cast<std::uint32_t>(std::lround(c * keep)) << shift;
            }
            row[x] = out;
        }
    }
}

}  // namespace

Image ImageEffects::blur(const Image& image, double radius, std::optional<Color> tint, double saturation) {
    const Image up = image.fixOrientation();
    if (!up) return {};
    auto bitmap = effectCopy(up);
    if (!bitmap) return {};
    // The radius is in points; multiplying by the scale gives a pixel sigma for the box size.
    const int box = detail::boxSizeForSigma(radius * up.scale());
    detail::boxBlurARGB(bitmap->row(0), bitmap->width(), bitmap->height(), box);
    // Skipped for non-finite values and for values within 1e-4 of 1, where the matrix would be the
    // identity.
    if (std::isfinite(saturation) && std::fabs(saturation - 1.0) > 1e-4) {
        effectApplyMatrix(*bitmap, effectSaturation(static_cast<float>(saturation)));
    }
    // The tint is laid over each pixel as source-over with a uniform colour: each premultiplied
    // channel, alpha included, becomes tint × ta × 255 + channel × (1 − ta). With ta = 0.3 and a
    // white tint, opaque red gives alpha 255, red 255, and green 76.5, which rounds to 77.
    if (tint && tint->a > 0) {
        const float ta = std::clamp(tint->a, 0.0f, 1.0f);
        const float tc[3] = {std::clamp(tint->r, 0.0f, 1.0f) * ta * 255.0f, std::clamp(tint->g, 0.0f, 1.0f) * ta * 255.0f,
                             std::clamp(tint->b, 0.0f, 1.0f) * ta * 255.0f};
        const float keep = 1.0f - ta;
        for (int y = 0; y < bitmap->height(); ++y) {
            std::uint32_t* row = bitmap->row(y);
            for (int x = 0; x < bitmap->width(); ++x) {
                const std::uint32_t px = row[x];
                auto over = [&](int shift, float add) {
                    const float v = add + static_cast<float>((px >> shift) & 0xff) * keep;
                    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 255.0f))) << shift;
                };
                row[x] = over(24, ta * 255.0f) | over(16, tc[0]) | over(8, tc[1]) | over(0, tc[2]);
            }
        }
    }
    return Image(std::move(bitmap), up.scale());
}

// Holds the ten matrix names plus "vignette", which applyFilter handles apart from the map.
const std::vector<std::string>& ImageEffects::filterNames() {
    static const std::vector<std::string> names = {"mono", "noir",    "sepia",  "warm",    "cool",    "vivid",
                                                   "fade", "chrome", "instant", "bright", "vignette"};
    return names;
}

Image ImageEffects::applyFilter(const Image& image, std::string_view name) {
    // The vignette is checked first because it is not a matrix and has no entry in effectFilters.
    if (name == "vignette") {
        const Image up = image.fixOrientation();
        if (!up) return {};
        auto bitmap = effectCopy(up);
        if (!bitmap) return {};
        effectVignette(*bitmap);
        return Image(std::move(bitmap), up.scale());
    }
    const auto& filters = effectFilters();
    const auto it = filters.find(name);
    // An unknown name returns before any upright copy is made.
    if (it == filters.end()) return {};
    const Image up = image.fixOrientation();
    if (!up) return {};
    auto bitmap = effectCopy(up);
    if (!bitmap) return {};
    effectApplyMatrix(*bitmap, it->second);
    return Image(std::move(bitmap), up.scale());
}

}  // namespace gfx
