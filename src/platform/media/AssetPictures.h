#pragma once
#include <functional>
#include <memory>

#include "platform/gfx/Image.h"
#include "platform/media/PhotoLibrary.h"

namespace media {

// The pictures screens show of library photos, decoded on workers: a 48-megapixel progressive
// photo takes seconds to decode even at an eighth of its size, so no screen decodes one on the
// main thread. A screen shows a placeholder, asks here, and gets the picture on the main
// thread once it is ready.
enum class AssetPictureKind {
    Thumbnail,             // Asset::thumbnail()
    AspectRatioThumbnail,  // Asset::aspectRatioThumbnail()
    FullScreen,            // AssetRepresentation::fullScreenImage()
    FullResolution,        // the stored bitmap with the photo's orientation (drawn upright)
};

// A picture asked for. Dropping the last handle withdraws the request: its completion never
// runs, and a decode not started yet is skipped (a grid scrolled past its cells).
class AssetPictureLoad;
using AssetPictureHandle = std::shared_ptr<AssetPictureLoad>;

class AssetPictures {
public:
    using Completion = std::function<void(const gfx::Image& picture)>;

    // Decodes at a time: one full-screen or full-resolution picture (what the person just
    // chose goes first) and two thumbnails beside it; more would mostly wait on the decode
    // budget.
    static constexpr int kFullScreenWorkers = 1;
    static constexpr int kThumbnailWorkers = 2;

    // The picture when it is ready without decoding (a cached thumbnail), else null. Any thread.
    static gfx::Image ready(const Asset& asset, AssetPictureKind kind);
    // Main thread. Decodes on a worker and calls `completion` on the main thread in a later
    // turn, with a null picture when the file cannot be read or decoded. Requests of a kind
    // are served oldest first.
    static AssetPictureHandle load(const AssetPtr& asset, AssetPictureKind kind, Completion completion);

    // Decodes of library files so far, by the thread they ran on.
    struct DecodeCounts {
        int mainThread = 0;
        int elsewhere = 0;
    };
    static DecodeCounts decodeCounts();
};

}  // namespace media
