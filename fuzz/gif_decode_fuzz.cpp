// libFuzzer target for the GIF decoder: any bytes may arrive as a picture, a sticker or the
// splash picture. The decoder must not crash and must stay within its caps; every frame it
// gives covers the logical screen, and the still picture made from the data is the first frame.
#include <cmath>
#include <span>

#include "FuzzCheck.h"
#include "FuzzEntries.h"
#include "platform/gfx/Gif.h"
#include "platform/gfx/Image.h"

int zgbFuzzGifDecode(const std::uint8_t* data, std::size_t size) {
    constexpr const char* kTarget = "gif_decode_fuzz";
    const std::span<const std::uint8_t> bytes(data, size);
    const auto animation = gfx::GifAnimation::decode(bytes);
    if (!animation) return 0;
    const int w = animation->width(), h = animation->height();
    zgbFuzzCheck(w > 0 && h > 0 && static_cast<std::int64_t>(w) * h <= gfx::kMaxImagePixels, kTarget,
                 "a logical screen beyond the caps");
    const int frames = animation->frameCount();
    zgbFuzzCheck(frames >= 0, kTarget, "a negative frame count");
    for (int i = 0; i < frames; ++i) {
        const gfx::Image frame = animation->frame(i);
        zgbFuzzCheck(frame && frame.bitmap()->width() == w && frame.bitmap()->height() == h, kTarget,
                     "a frame that does not cover the logical screen");
        const double delay = animation->frameDelay(i);
        zgbFuzzCheck(std::isfinite(delay) && delay >= 0, kTarget, "a negative or endless frame delay");
    }
    zgbFuzzCheck(!animation->frame(-1) && !animation->frame(frames), kTarget, "a frame outside the animation");
    // Pictures are told apart by their signature; giflib itself reads any "GIF" version.
    if (frames > 0 && gfx::sniffImageFormat(bytes) == gfx::ImageFormat::Gif) {
        const gfx::Image still = gfx::Image::fromData(bytes);
        zgbFuzzCheck(still && still.bitmap()->width() == w && still.bitmap()->height() == h, kTarget,
                     "the still picture differs from the first frame");
    }
    return 0;
}
