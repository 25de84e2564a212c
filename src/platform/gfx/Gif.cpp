/*
 * Decodes GIF data held in memory through giflib, reading frames one at a time and composing them
 * onto a single ARGB canvas. A GifCursor holds the reader, the canvas, the pending graphics
 * control block and the pixel budget. gifOpen must run first and resets everything; each gifStep
 * then skips extension records to the next image, paints it and applies its disposal.
 * GifAnimation::decode walks the whole file without composing to collect the delays, firstFrame
 * composes frame 0 alone, and frame reuses one shared cursor under a mutex, reopening it from the
 * start when an earlier frame is asked for.
 */
#include "platform/gfx/Gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace gfx {

namespace gif_detail {

// Borrowed bytes; pos is the next unread byte and never passes size.
struct GifSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

int gifReadFromMemory(GifFileType* gif, GifByteType* buf, int len) {
    auto* src = static_cast<GifSource*>(gif->UserData);
    if (len <= 0) return 0;
    // Near the end this reads short: with size 100, pos 95 and len 10, five bytes are copied, and
    // at the end none.
    const std::size_t n = std::min(static_cast<std::size_t>(len), src->size - src->pos);
    std::memcpy(buf, src->data + src->pos, n);
    src->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int err = 0;
        // The close error is read into a local and dropped.
        DGifCloseFile(gif, &err);
    }
};

// One pass over the file, frame by frame, composing onto one canvas.
struct GifCursor {
    // The reader's UserData points at this field, so a cursor must stay where it is while gif is
    // open.
    GifSource source{nullptr, 0, 0};
    std::unique_ptr<GifFileType, GifCloser> gif;
    int width = 0;
    int height = 0;
    // Screen-sized ARGB pixels, allocated on the first composing step.
    std::vector<std::uint32_t> canvas;
    // The canvas as it stood before a frame whose disposal restores the previous picture.
    std::vector<std::uint32_t> previous;
    bool noFrameAfter = false;  // only this frame is wanted: no disposal to prepare for a next
    std::vector<GifPixelType> line;
    // Set by the latest graphics control extension and reset after every image, so it applies to
    // one frame only.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    // Pixels still allowed; each frame read takes a whole screen's area.
    std::int64_t budget = kMaxImagePixels;
    int next = 0;  // the index of the frame the next step reads
};

enum class GifStep { Frame, End, Broken };

// Only the size check sets `why`; other failures leave it as the caller set it.
bool gifOpen(GifCursor& cursor, std::span<const std::uint8_t> data, std::int64_t maxPixels = kMaxImagePixels,
             DecodeError* why = nullptr) {
    // Assigning a fresh cursor closes any open reader before source is repointed.
    cursor = GifCursor{};
    cursor.source = GifSource{data.data(), data.size(), 0};
    int err = 0;
    cursor.gif.reset(DGifOpen(&cursor.source, gifReadFromMemory, &err));
    if (!cursor.gif) return false;
    cursor.width = cursor.gif->SWidth;
    cursor.height = cursor.gif->SHeight;
    // Within what a bitmap can hold, so that every frame read here can also be composed.
    if (cursor.width <= 0 || cursor.height <= 0) return false;
    if (cursor.width > kMaxImageSide || cursor.height > kMaxImageSide ||
        static_cast<std::int64_t>(cursor.width) * cursor.height > std::min(kMaxImagePixels, maxPixels)) {
        if (why) *why = DecodeError::TooLarge;
        return false;
    }
    return true;
}

// Reads the next frame. With `compose`, paints it onto the canvas and, with `out`, gives the
// composed picture; the frame's disposal then prepares the canvas for the one after.
GifStep gifStep(GifCursor& c, bool compose, Image* out, double* delay) {
    GifFileType* gif = c.gif.get();
    const int sw = c.width, sh = c.height;
    // Records other than extensions and images are skipped until an image or the end.
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return GifStep::Broken;
        if (type == TERMINATE_RECORD_TYPE) return GifStep::End;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return GifStep::Broken;
            // ext[0] is the block length; a graphics control block needs four bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) DGifExtensionToGCB(ext[0], ext + 1, &c.gcb);
            // Remaining sub-blocks must be read off before the next record.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return GifStep::Broken;
            }
            continue;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) break;
    }

    if (DGifGetImageDesc(gif) == GIF_ERROR) return GifStep::Broken;
    const GifImageDesc desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0) return GifStep::Broken;
    // Every frame is shown as a full canvas: count them all against the cap.
    c.budget -= static_cast<std::int64_t>(sw) * sh;
    // A 1000 × 1000 screen takes 1,000,000 per frame, so a file is refused once frames × screen
    // area passes kMaxImagePixels.
    if (c.budget < 0 || static_cast<std::int64_t>(desc.Width) * desc.Height > kMaxImagePixels) return GifStep::Broken;

    // The frame's rectangle clipped to the screen; empty when it lies wholly outside.
    const std::int64_t left = desc.Left, top = desc.Top;
    // 64-bit sums keep Left + Width from overflowing int. On a 100-wide screen, left 90 and width
    // 20 give 90…100, and left 150 gives 100…100, which is not visible.
    const int x0 = static_cast<int>(std::min<std::int64_t>(left, sw));
    const int y0 = static_cast<int>(std::min<std::int64_t>(top, sh));
    const int x1 = static_cast<int>(std::min<std::int64_t>(left + desc.Width, sw));
    const int y1 = static_cast<int>(std::min<std::int64_t>(top + desc.Height, sh));
    const bool visible = x0 < x1 && y0 < y1;

    // A local colour map wins over the global one; with neither, paintLine skips every pixel.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (compose && c.canvas.empty()) c.canvas.assign(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh), 0);
    // The snapshot is taken before painting, so restoring returns the canvas without this frame.
    if (compose && c.gcb.DisposalMode == DISPOSE_PREVIOUS && !c.noFrameAfter) c.previous = c.canvas;
    // One row of colour indices, reused for each row read.
    c.line.assign(static_cast<std::size_t>(desc.Width), 0);
    auto paintLine = [&](int row) {
        const int y = desc.Top + row;
        if (!compose || !visible || y < y0 || y >= y1) return;
        std::uint32_t* dst = c.canvas.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(sw);
        for (int x = x0; x < x1; ++x) {
            const std::size_t at = static_cast<std::size_t>(x - desc.Left);
            if (at >= c.line.size()) break;
            const int index = c.line[at];
            // Transparent pixels leave the canvas as it was, so earlier frames show through.
            if (index == c.gcb.TransparentColor) continue;
            if (!map || !map->Colors || index < 0 || index >= map->ColorCount) continue;
            const GifColorType color = map->Colors[index];
            // Opaque ARGB.
            dst[x] = 0xFF000000u | (static_cast<std::uint32_t>(color.Red) << 16) |
                     (static_cast<std::uint32_t>(color.Green) << 8) | color.Blue;
        }
    };
    if (desc.Interlace) {
        // Interlaced rows arrive in four passes and are painted at their real rows; for a height
        // of 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        static const int offsets[4] = {0, 4, 2, 1};
        static const int jumps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int row = offsets[pass]; row < desc.Height; row += jumps[pass]) {
                if (DGifGetLine(gif, c.line.data(), desc.Width) == GIF_ERROR) return GifStep::Broken;
                paintLine(row);
            }
        }
    } else {
        for (int row = 0; row < desc.Height; ++row) {
            if (DGifGetLine(gif, c.line.data(), desc.Width) == GIF_ERROR) return GifStep::Broken;
            paintLine(row);
        }
    }

    // Hundredths of a second: 10 gives 0.1.
    if (delay) *delay = c.gcb.DelayTime / 100.0;
    if (compose && out) {
        auto bitmap = Bitmap::create(sw, sh);
        if (!bitmap) return GifStep::Broken;
        // Four bytes per pixel; the bitmap has the canvas's size.
        std::memcpy(bitmap->data(), c.canvas.data(), c.canvas.size() * 4);
        *out = Image(std::move(bitmap));
    }
    // Disposal prepares the canvas for the next frame.
    if (compose && visible && c.gcb.DisposalMode == DISPOSE_BACKGROUND) {
        for (int y = y0; y < y1; ++y) {
            const auto row = c.canvas.begin() + static_cast<std::ptrdiff_t>(y) * sw;
            std::fill(row + x0, row + x1, 0u);
        }
    } else if (compose && c.gcb.DisposalMode == DISPOSE_PREVIOUS && !c.previous.empty()) {
        // Applies only when a snapshot was taken, which a cursor with noFrameAfter never does.
        c.canvas = c.previous;
    }
    // Each image has its own control block; one is not carried over to the next.
    c.gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    ++c.next;
    return GifStep::Frame;
}

}  // namespace gif_detail

// Shared by every copy of an animation. data is owned, so the cursor's borrowed bytes stay valid
// for its life.
struct GifAnimation::State {
    std::vector<std::uint8_t> data;
    std::vector<double> delays;
    std::mutex mutex;
    gif_detail::GifCursor cursor;  // guarded by mutex
    bool cursorOpen = false;
    int lastIndex = -1;  // the frame in `last`
    Image last;
};

std::optional<GifAnimation> GifAnimation::decode(std::span<const std::uint8_t> data, PictureUse use) {
    // Thirteen bytes is a GIF header: a 6-byte signature and a 7-byte logical screen descriptor.
    if (data.size() < 13) return std::nullopt;
    auto state = std::make_shared<State>();
    state->data.assign(data.begin(), data.end());
    // Read every frame once (nothing is composed) so that a broken file is refused here.
    gif_detail::GifCursor check;
    // The use's cap applies to the screen here; later reopens in frame use only kMaxImagePixels.
    if (!gif_detail::gifOpen(check, state->data, maxPixelsFor(use))) return std::nullopt;
    for (;;) {
        double delay = 0;
        const gif_detail::GifStep step = gif_detail::gifStep(check, false, nullptr, &delay);
        if (step == gif_detail::GifStep::Broken) return std::nullopt;
        if (step == gif_detail::GifStep::End) break;
        // One delay per frame, so delays.size() is the frame count.
        state->delays.push_back(delay);
    }
    GifAnimation animation;
    animation.width_ = check.width;
    animation.height_ = check.height;
    animation.state_ = std::move(state);
    return animation;
}

Image GifAnimation::firstFrame(std::span<const std::uint8_t> data, PictureUse use, DecodeError* error) {
    DecodeError scratch;
    DecodeError& why = error ? *error : scratch;
    why = DecodeError::NotAPicture;
    if (data.size() < 13) return {};
    gif_detail::GifCursor cursor;
    // `why` stays NotAPicture unless gifOpen reports TooLarge.
    if (!gif_detail::gifOpen(cursor, data, maxPixelsFor(use), &why)) return {};
    // The composing canvas and the picture (no frame follows, so no copy for a "restore
    // previous" disposal).
    cursor.noFrameAfter = true;
    const std::size_t canvas = static_cast<std::size_t>(cursor.width) * static_cast<std::size_t>(cursor.height) * 4;
    // This reserves the canvas and the bitmap copy plus 64 KiB. A 500 × 400 screen takes 800,000
    // bytes each, so 1,665,536 in all.
    DecodeBudget::Reservation reservation = DecodeBudget::shared().reserve(2 * canvas + (std::size_t{1} << 16), use);
    if (!reservation) {
        why = DecodeError::TooLarge;
        return {};
    }
    Image image;
    // A file with no image ends at once and gives no picture, with `why` left as NotAPicture.
    if (gif_detail::gifStep(cursor, true, &image, nullptr) != gif_detail::GifStep::Frame) return {};
    why = DecodeError::None;
    return image;
}

int GifAnimation::frameCount() const { return state_ ? static_cast<int>(state_->delays.size()) : 0; }

Image GifAnimation::frame(int index) const {
    if (!state_ || index < 0 || index >= frameCount()) return {};
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    // Repeating a request returns the kept picture without reading.
    if (index == s.lastIndex) return s.last;
    // The reader only moves forward, so an earlier frame means reopening, which also clears the
    // canvas and the budget.
    if (!s.cursorOpen || s.cursor.next > index) {
        s.cursorOpen = gif_detail::gifOpen(s.cursor, s.data);
        if (!s.cursorOpen) return {};
    }
    Image image;
    while (s.cursor.next <= index) {
        // Frames before the one wanted are still composed, so their disposals shape the canvas.
        // With next 2 and index 5, frames 2 to 4 are painted and 5 is returned.
        const bool wanted = s.cursor.next == index;
        if (gif_detail::gifStep(s.cursor, true, wanted ? &image : nullptr, nullptr) != gif_detail::GifStep::Frame) {
            // The next call reopens from the first frame.
            s.cursorOpen = false;
            return {};
        }
    }
    s.lastIndex = index;
    s.last = image;
    return image;
}

double GifAnimation::frameDelay(int index) const {
    if (!state_ || index < 0 || index >= frameCount()) return 0;
    return state_->delays[static_cast<std::size_t>(index)];
}

}  // namespace gfx
