#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace gfx {

// The pixels of a placed picture: premultiplied ARGB32 in the drawing library's layout, rows
// width × 4 bytes apart. Their memory goes back to a small pool when they are freed and serves
// the next placed pictures: pictures of about the same sizes come and go at every merge, and
// fresh memory costs the kernel a clearing of every page at its first touch.
class PlacedPixels {
public:
    // Cleared (transparent) or not; nullptr for non-positive sizes or beyond the caps.
    static std::shared_ptr<PlacedPixels> create(int width, int height, bool clear);
    ~PlacedPixels();
    PlacedPixels(const PlacedPixels&) = delete;
    PlacedPixels& operator=(const PlacedPixels&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return width_ * 4; }
    std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(pixels_); }
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(pixels_); }
    std::uint32_t* row(int y) { return pixels_ + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* row(int y) const { return pixels_ + static_cast<std::size_t>(y) * width_; }
    std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
    // Finds, once the pixels are written, the part of each row that is not fully transparent,
    // so that compositing skips the rest.
    void findSpans();
    // Row y's columns [first, end) holding every pixel that is not fully transparent (the whole
    // row until findSpans ran).
    void span(int y, int& first, int& end) const;

private:
    PlacedPixels() = default;
    std::vector<std::pair<int, int>> spans_;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t* pixels_ = nullptr;
    std::size_t capacity_ = 0;  // bytes
};

// A picture drawn once at its place among a device's pixels: its (0, 0) lies on device pixel
// (x, y). Composited there over other pixels (Context::drawPlacedPicture) it gives what
// drawing it there directly gives, so a picture that stays where it is can be drawn again
// without sampling or drawing it again.
struct PlacedPicture {
    std::shared_ptr<const PlacedPixels> pixels;
    int x = 0;
    int y = 0;
    explicit operator bool() const { return pixels != nullptr; }
    // The device pixels it covers.
    Rect deviceRect() const;
};

// `image` as Context::drawImage draws it into `rect` (user space) under `userToDevice`, into
// pixels of its own: sampled bilinearly the way the drawing library samples it (the same
// weights and pixel centres); an upright picture (at most mirrored and scaled) ends at the
// rect's edges, partial pixels by their cover; a turned one fades out over half a picture
// pixel at its edges. Only the device pixels inside `limit` (when not null) are made. No
// picture for a stretchable picture, an unusable rect or transform, a picture made smaller
// (the drawing library filters it otherwise), nothing to cover, or beyond the caps.
PlacedPicture placeImage(const Image& image, const Rect& rect, const AffineTransform& userToDevice,
                         const Rect& limit = Rect::null());

// Composites `picture` over premultiplied ARGB32 pixels (`stride` bytes a row, width × height)
// inside the device pixels [x0, x1) × [y0, y1), the way the drawing library composites a
// picture at full alpha: the over operator with its rounding, fully transparent parts skipped.
void compositePlacedPicture(const PlacedPicture& picture, std::uint8_t* pixels, int width, int height, int stride,
                            int x0, int y0, int x1, int y1);

}  // namespace gfx
