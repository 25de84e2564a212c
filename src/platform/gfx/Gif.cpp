#include "platform/gfx/Gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {

struct GifSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

int gifReadFromMemory(GifFileType* gif, GifByteType* buf, int len) {
    auto* src = static_cast<GifSource*>(gif->UserData);
    if (len <= 0) return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(len), src->size - src->pos);
    std::memcpy(buf, src->data + src->pos, n);
    src->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

}  // namespace

std::optional<GifAnimation> GifAnimation::decode(std::span<const std::uint8_t> data) {
    if (data.size() < 13) return std::nullopt;
    GifSource source{data.data(), data.size(), 0};
    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, gifReadFromMemory, &err));
    if (!gif) return std::nullopt;
    const int sw = gif->SWidth, sh = gif->SHeight;
    if (sw <= 0 || sh <= 0 || static_cast<std::int64_t>(sw) * sh > kMaxImagePixels) return std::nullopt;

    auto frames = std::make_shared<std::vector<Frame>>();
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(sw) * sh, 0);
    std::vector<std::uint32_t> previous;
    std::vector<GifPixelType> raster;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::int64_t budget = kMaxImagePixels;

    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return std::nullopt;
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return std::nullopt;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return std::nullopt;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return std::nullopt;
        const GifImageDesc desc = gif->Image;
        if (desc.Width <= 0 || desc.Height <= 0) return std::nullopt;
        // Every frame becomes a full canvas: count them all against the cap before decoding.
        budget -= static_cast<std::int64_t>(sw) * sh;
        if (budget < 0 || static_cast<std::int64_t>(desc.Width) * desc.Height > kMaxImagePixels) return std::nullopt;
        raster.assign(static_cast<std::size_t>(desc.Width) * desc.Height, 0);
        if (desc.Interlace) {
            static const int offsets[4] = {0, 4, 2, 1};
            static const int jumps[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = offsets[pass]; y < desc.Height; y += jumps[pass]) {
                    if (DGifGetLine(gif.get(), raster.data() + static_cast<std::size_t>(y) * desc.Width, desc.Width) ==
                        GIF_ERROR) {
                        return std::nullopt;
                    }
                }
            }
        } else {
            for (int y = 0; y < desc.Height; ++y) {
                if (DGifGetLine(gif.get(), raster.data() + static_cast<std::size_t>(y) * desc.Width, desc.Width) ==
                    GIF_ERROR) {
                    return std::nullopt;
                }
            }
        }

        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) previous = canvas;
        // Paint the frame's part that lies on the canvas.
        const int x0 = std::max(0, desc.Left), y0 = std::max(0, desc.Top);
        const int x1 = std::min(sw, desc.Left + desc.Width), y1 = std::min(sh, desc.Top + desc.Height);
        for (int y = y0; y < y1; ++y) {
            const GifPixelType* src = raster.data() + static_cast<std::size_t>(y - desc.Top) * desc.Width;
            std::uint32_t* dst = canvas.data() + static_cast<std::size_t>(y) * sw;
            for (int x = x0; x < x1; ++x) {
                const int index = src[x - desc.Left];
                if (index == gcb.TransparentColor) continue;
                if (!map || index >= map->ColorCount) continue;
                const GifColorType c = map->Colors[index];
                dst[x] = 0xFF000000u | (static_cast<std::uint32_t>(c.Red) << 16) |
                         (static_cast<std::uint32_t>(c.Green) << 8) | c.Blue;
            }
        }
        auto bitmap = Bitmap::create(sw, sh);
        if (!bitmap) return std::nullopt;
        std::memcpy(bitmap->data(), canvas.data(), canvas.size() * 4);
        frames->push_back(Frame{Image(std::move(bitmap)), gcb.DelayTime / 100.0});

        // Disposal prepares the canvas for the next frame.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = y0; y < y1; ++y) {
                std::fill(canvas.begin() + static_cast<std::ptrdiff_t>(y) * sw + x0,
                          canvas.begin() + static_cast<std::ptrdiff_t>(y) * sw + x1, 0u);
            }
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS && !previous.empty()) {
            canvas = previous;
        }
        gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }

    GifAnimation animation;
    animation.frames_ = std::move(frames);
    animation.width_ = sw;
    animation.height_ = sh;
    return animation;
}

Image GifAnimation::frame(int index) const {
    if (!frames_ || index < 0 || index >= frameCount()) return {};
    return (*frames_)[static_cast<std::size_t>(index)].image;
}

double GifAnimation::frameDelay(int index) const {
    if (!frames_ || index < 0 || index >= frameCount()) return 0;
    return (*frames_)[static_cast<std::size_t>(index)].delay;
}

}  // namespace gfx
