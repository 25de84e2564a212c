#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/gfx/Image.h"

namespace gfx {

// A decoded GIF: every frame composed onto the logical screen the way a viewer shows it
// (transparency, disposal to background or to the previous frame), as full-size pictures.
class GifAnimation {
public:
    // nullopt for data that is not a readable GIF or beyond the size caps (all frames
    // together count against kMaxImagePixels). A GIF without frames decodes with frameCount 0.
    static std::optional<GifAnimation> decode(std::span<const std::uint8_t> data);

    int frameCount() const { return frames_ ? static_cast<int>(frames_->size()) : 0; }
    // No picture outside 0…frameCount − 1.
    Image frame(int index) const;
    // Delay after the frame in seconds (0 when the file gives none).
    double frameDelay(int index) const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Frame {
        Image image;
        double delay = 0;
    };
    std::shared_ptr<const std::vector<Frame>> frames_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace gfx
