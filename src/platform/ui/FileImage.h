#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/gfx/Image.h"

namespace ui {

class ImageView;

// Pictures from files (a sticker package's pictures, stored sticker files), read and decoded on
// a worker, never on the main thread: a package may point every entry at one 16-MP picture.
//
// On an image view a picture is decoded at the device pixels the view shows it over (as
// setImageWithURL covers them) and kept in a memory cache for the run (by file, its size and
// time, and the cover; 16 MiB, least recently used dropped). The view shows the cached picture
// at once, else `placeholder` until the picture comes; a missing, broken or refused file leaves
// the placeholder. The view's next request, cancelFileImageLoad or the view's end withdraws the
// earlier one, so a reused cell never shows an earlier file, and a decode nobody waits for any
// more is skipped. Views asking for one file at one size share one decode. Main thread; the view
// must be owned by a std::shared_ptr.
void setImageWithFile(ImageView& view, const std::filesystem::path& file, const gfx::Image& placeholder = {});
void cancelFileImageLoad(ImageView& view);

// A file's picture for a one-off use (a sticker put on the canvas): decoded on a worker at its
// own size within PictureUse::Shown, `completion` on the main thread in a later turn (no
// picture for a missing or broken file).
void loadFilePicture(const std::filesystem::path& file, std::function<void(const gfx::Image&)> completion);

// Pictures the cache holds, and their bytes.
std::size_t cachedFilePictures();
std::size_t cachedFilePictureBytes();
// Empties the cache (tests; a package removed).
void clearFilePictures();

}  // namespace ui
