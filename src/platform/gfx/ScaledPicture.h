#pragma once
#include <cstddef>
#include <memory>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/PlacedPicture.h"

namespace gfx {

class Context;

// The upright picture scaled to exactly width × height pixels (scale 1): each axis bilinearly
// between pixel centres when it shrinks to no less than three quarters, else by the mean of
// the pixels each new pixel covers — the way the drawing library filters a picture drawn at
// that size, within a few levels. No picture for sizes beyond the caps.
Image scalePicture(const Image& image, int width, int height);

// Pictures scaled once to the pixel size they are shown at and kept, so that a list scrolled
// past them composites them instead of filtering them again every frame. Keyed by the
// picture's pixels (identity, not contents), its orientation and the shown size; the least
// recently drawn go past the capacity, and the copies of pixels that are gone go as the next
// copy is made (or when counted). Thread-safe.
class ScaledPictures {
public:
    static ScaledPictures& shared();
    // The kept copy, made now when there is none; nullptr when the copy would take more than
    // an eighth of the capacity (it is then not worth keeping).
    std::shared_ptr<const PlacedPixels> scaled(const Image& image, int width, int height);
    // Drops the copies of pixels about to be drawn over (a frame's memory used again).
    void forget(const Bitmap* pixels);
    std::size_t capacity() const;
    // 0 keeps nothing.
    void setCapacity(std::size_t bytes);
    std::size_t byteSize() const;
    std::size_t count() const;
    void removeAll();
    // Copies made by scaled() on the calling thread so far (tests: what a frame scaled itself).
    static std::size_t madeOnThisThread();

private:
    ScaledPictures() = default;
};

// While one lives on a thread, pictures drawn there through drawImageScaledOnce go through
// kept copies: frames of the screen set one. Pictures made to be kept or sent (a merge, a
// watermark) are drawn without, exactly as the drawing library draws them.
class KeptPicturesScope {
public:
    KeptPicturesScope();
    ~KeptPicturesScope();
    KeptPicturesScope(const KeptPicturesScope&) = delete;
    KeptPicturesScope& operator=(const KeptPicturesScope&) = delete;
    static bool active();

private:
    bool previous_;
};

// Draws `image` into `rect` like Context::drawImage, but when the rect lands upright on the
// device pixels (moved and scaled, not turned), through a copy scaled once to the whole device
// pixels it covers (its edges rounded to the nearest pixel) and kept in ScaledPictures. False,
// with nothing drawn, when that does not apply (no KeptPicturesScope on this thread, turned,
// stretchable, too large to keep).
bool drawImageScaledOnce(Context& context, const Image& image, const Rect& rect);

}  // namespace gfx
