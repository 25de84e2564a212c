#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace gfx {

class Image;

// A colour: straight (not premultiplied) RGBA components in 0…1, single precision as the
// phone platform keeps them, or a pattern that tiles an image from the origin of the space
// it is drawn in (then the components are what plain consumers fall back to).
class Color {
public:
    float r = 0, g = 0, b = 0, a = 0;

    Color() = default;  // clear
    Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

    // 0–255 components.
    static Color fromRGB255(int r, int g, int b, float a = 1.0f);
    // 0xRRGGBB; bits above 23 are ignored. Each component is divided by 255 in single precision.
    static Color fromHex(std::uint32_t rgb, float alpha = 1.0f);
    // Six hex digits, optionally after "#" or "0x" ("ff0808", "#403e43"); anything else → nullopt.
    static std::optional<Color> fromHexString(std::string_view text);
    // Grey of brightness `white` (the platform's colorWithWhite:alpha:).
    static Color withWhite(float white, float alpha = 1.0f) { return Color(white, white, white, alpha); }
    // Tiles `image` (at its point size) when used to fill; consumers that cannot tile (text,
    // tinted pictures) use the components, the picture's mean colour.
    static Color pattern(const Image& image);

    static Color clear() { return Color(); }
    static Color black() { return withWhite(0); }
    static Color white() { return withWhite(1); }
    static Color gray() { return withWhite(0.5f); }
    static Color lightGray() { return withWhite(2.0f / 3.0f); }
    static Color darkGray() { return withWhite(1.0f / 3.0f); }
    static Color red() { return Color(1, 0, 0); }
    static Color green() { return Color(0, 1, 0); }
    static Color blue() { return Color(0, 0, 1); }
    static Color yellow() { return Color(1, 1, 0); }
    static Color orange() { return Color(1, 0.5f, 0); }
    static Color groupTableViewBackground() { return Color(239 / 255.0f, 239 / 255.0f, 244 / 255.0f); }

    Color withAlpha(float alpha) const;
    bool isPattern() const { return static_cast<bool>(pattern_); }
    // The tiled image, or nullptr.
    const Image* patternImage() const { return pattern_.get(); }
    // Alpha 0 and no pattern.
    bool isClear() const { return !pattern_ && a <= 0.0f; }

    // Same components and the same pattern bitmap.
    bool operator==(const Color& o) const;
    bool operator!=(const Color& o) const { return !(*this == o); }

    // 0xAARRGGBB, straight alpha, rounded: handy for tests and keys.
    std::uint32_t argb32() const;

private:
    std::shared_ptr<const Image> pattern_;
};

}  // namespace gfx
