#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gfx {
class Image;
}

namespace sample {

enum class ArtKind { Square, Comic, Avatar, Banner, Sticker };

struct EncodedPicture {
    std::vector<std::uint8_t> bytes;
    std::string contentType;  // "image/png" or "image/jpeg"
};

// Sample pictures drawn from their name alone, so the same name always gives the same
// picture: coloured squares with shapes, comic pages of panels, round faces for avatars,
// 750 x 300 banners and sticker characters on a clear ground.
class ArtWork {
public:
    // By words in the name: "banner", "avatar"/"portrait"/"face", "sticker"/"exp"/"packages",
    // "comic"/"cartoon"/"article"/"post"/"thumb"/"pic"; anything else is a square.
    static ArtKind kindFor(std::string_view name);
    // Pixel size of a kind, or the "_<w>x<h>" suffix of the name ("post_640x480.jpg").
    static void sizeFor(std::string_view name, ArtKind kind, int& width, int& height);

    // Only stickers have a clear ground, and only when asked (a JPEG has none: white then).
    static gfx::Image draw(std::string_view name, ArtKind kind, int width, int height, bool clearGround = true);

    // PNG for ".png", JPEG for ".jpg"/".jpeg" (any case); nothing for other names. `size`
    // (width, height; 16 to 2048 a side) replaces the size the name gives.
    static std::optional<EncodedPicture> render(std::string_view name,
                                                std::optional<std::pair<int, int>> size = std::nullopt);
    static std::vector<std::uint8_t> renderPng(std::string_view name, ArtKind kind, int width, int height);

    // Ends in ".png", ".jpg" or ".jpeg", any case.
    static bool isPictureName(std::string_view name);

    // A thumbnail is a picture made smaller, never a drawing of its own: "<stem>_t.<ext>" is the
    // thumbnail of "<stem>.<ext>", whose name this gives (nothing for any other name).
    static std::optional<std::string> pictureOfThumbnail(std::string_view name);
    // `picture` cut about its middle to the proportions of `width` x `height` and scaled to
    // exactly that size: a thumbnail.
    static gfx::Image thumbnailOf(const gfx::Image& picture, int width, int height);
    // PNG for a name ending in ".png", else JPEG (quality 0.9); nothing when it cannot encode.
    static std::optional<EncodedPicture> encode(const gfx::Image& image, std::string_view name);
};

}  // namespace sample
