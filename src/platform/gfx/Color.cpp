/*
 * Builds colours from 0–255 integers, packed 0xRRGGBB numbers and six-digit hex text, and derives
 * a pattern colour whose components are an image's sampled mean colour. fromHexString strips an
 * optional prefix, parses the digits into a number and passes it to fromHex, which splits out the
 * bytes and goes through fromRGB255. Equality and argb32 treat the components and the pattern
 * bitmap as the colour's identity.
 */
#include "platform/gfx/Color.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Image.h"

namespace gfx {

namespace {
// Value of one hex digit in either case, or -1 for any other character, which fromHexString takes
// as a parse failure.
int colorHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Color Color::fromRGB255(int r, int g, int b, float a) {
    return Color(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, a);
}

Color Color::fromHex(std::uint32_t rgb, float alpha) {
    return fromRGB255(static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                      static_cast<int>(rgb & 0xff), alpha);
}

std::optional<Color> Color::fromHexString(std::string_view text) {
    // "#" is tried first; "0x" is stripped only when more than two characters remain, so "0x"
    // alone stays two characters long and fails the length test.
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    if (text.size() != 6) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        const int d = colorHexDigit(c);
        if (d < 0) return std::nullopt;
        // Six digits of at most 15 fit in 24 bits, so the value cannot overflow; "403e43" gives
        // 0x403e43.
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return fromHex(value);
}

Color Color::pattern(const Image& image) {
    Color c = Color::white();
    if (!image) return c;
    // What a consumer that cannot tile (text, tinted pictures) shows: the picture's mean
    // colour, so a coral pattern writes coral text rather than white.
    const Bitmap& bitmap = *image.bitmap();
    const int w = bitmap.width(), h = bitmap.height();
    // The step keeps the sample count near 65536 at most: a 1024×1024 bitmap gives sqrt(1048576 /
    // 65536) = 4, so every fourth pixel of every fourth row is read.
    const int step = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(w) * h / 65536.0)));
    double sa = 0, sr = 0, sg = 0, sb = 0, n = 0;
    for (int y = 0; y < h; y += step) {
        const std::uint32_t* row = bitmap.row(y);
        for (int x = 0; x < w; x += step) {
            const std::uint32_t p = row[x];  // premultiplied ARGB
            sa += (p >> 24) & 0xff, sr += (p >> 16) & 0xff, sg += (p >> 8) & 0xff, sb += p & 0xff, n += 1;
        }
    }
    // Pixels are premultiplied, so dividing the colour sums by the alpha sum gives the straight
    // mean colour weighted by coverage. The alpha is the mean over all samples. A fully
    // transparent picture keeps white.
    if (n > 0 && sa > 0) {
        c = Color(static_cast<float>(sr / sa), static_cast<float>(sg / sa), static_cast<float>(sb / sa),
                  static_cast<float>(sa / (255.0 * n)));
    }
    c.pattern_ = std::make_shared<const Image>(image);
    return c;
}

Color Color::withAlpha(float alpha) const {
    Color c = *this;
    c.a = alpha;
    return c;
}

bool Color::operator==(const Color& o) const {
    if (r != o.r || g != o.g || b != o.b || a != o.a) return false;
    // Without a pattern on one side, the colours are equal only if neither has one.
    if (!pattern_ || !o.pattern_) return !pattern_ && !o.pattern_;
    return pattern_->sameBitmap(*o.pattern_);
}

std::uint32_t Color::argb32() const {
    auto byte = [](float v) {
        // Clamped to 0…1, then rounded half away from zero: 0.5 gives 127.5, stored as 128.
        const float c = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<std::uint32_t>(std::lround(c * 255.0f));
    };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

}  // namespace gfx
