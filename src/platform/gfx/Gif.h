#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"

namespace gfx {

// A decoded GIF: every frame composed onto the logical screen the way a viewer shows it
// (transparency, disposal to background or to the previous frame), as full-size pictures.
// Frames are composed on demand: the animation keeps the file and one composing canvas, never
// every frame at once, so asking for the frames in order costs one frame each (asking for an
// earlier one starts again from the first). Copies share that state; it is safe across threads.
class GifAnimation {
public:
    // nullopt for data that is not a readable GIF or beyond the size caps: the logical screen
    // at most the use's pixel cap, every frame at most kMaxImagePixels, and all frames
    // together, each counted at the screen's size, at most kMaxImagePixels. Every frame is
    // read once here, so a file that decodes gives every frame later. A GIF without frames
    // decodes with frameCount 0. Parts of a frame outside the logical screen are not drawn.
    // Frames are composed later on the one canvas the animation keeps for its life, outside
    // the decode budget.
    static std::optional<GifAnimation> decode(std::span<const std::uint8_t> data, PictureUse use = PictureUse::Shown);

    // The first frame alone, as a still picture shows it; later frames are not read. No
    // picture when the data is not a GIF, has no frames or its first frame is broken, beyond the
    // use's pixel cap or the decode budget. `error`, when given, says why.
    static Image firstFrame(std::span<const std::uint8_t> data, PictureUse use = PictureUse::Shown,
                            DecodeError* error = nullptr);

    int frameCount() const;
    // No picture outside 0…frameCount − 1.
    Image frame(int index) const;
    // Delay after the frame in seconds (0 when the file gives none).
    double frameDelay(int index) const;
    int width() const { return width_; }
    int height() const { return height_; }

    struct State;

private:
    std::shared_ptr<State> state_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace gfx
