/*
 * Loads pictures of library assets off the main thread and hands each back on the main run loop. A
 * request goes to one of two lanes by kind, large pictures or thumbnails, and each lane caps how
 * many workers serve it at once. load queues the request and starts a worker on the global
 * dispatch queue only while the lane is under its cap. Each worker drains its lane under the one
 * shared mutex and skips requests whose handle has already been released. ready only hands back
 * cached thumbnails and never decodes.
 */
#include "platform/media/AssetPictures.h"

#include <deque>
#include <mutex>

#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/media/internal/LibraryStore.h"

namespace media {

class AssetPictureLoad {
public:
    AssetPictureLoad(AssetPtr asset, AssetPictureKind kind, AssetPictures::Completion completion)
        : asset(std::move(asset)), kind(kind), completion(std::move(completion)) {}
    const AssetPtr asset;
    const AssetPictureKind kind;
    // Only called from closures posted to the main run loop, and only while the request is still
    // alive there.
    AssetPictures::Completion completion;  // main thread only
};

namespace asset_pictures {

// Requests of one kind and the workers serving them. Workers hold requests weakly, so a
// withdrawn one is skipped and its screen is never kept alive by a decode.
struct Lane {
    const int maxWorkers;
    std::deque<std::weak_ptr<AssetPictureLoad>> pending;
    int workers = 0;
};

struct Loader {
    std::mutex mutex;
    Lane fullScreen{AssetPictures::kFullScreenWorkers};
    Lane thumbnails{AssetPictures::kThumbnailWorkers};
};

Loader& loader() {
    // Never deleted, so the mutex and lanes outlive any worker still running at exit.
    static Loader* instance = new Loader;
    return *instance;
}

gfx::Image decodePicture(const Asset& asset, AssetPictureKind kind) {
    switch (kind) {
        case AssetPictureKind::Thumbnail: return asset.thumbnail();
        case AssetPictureKind::AspectRatioThumbnail: return asset.aspectRatioThumbnail();
        case AssetPictureKind::FullScreen: return asset.defaultRepresentation().fullScreenImage();
        case AssetPictureKind::FullResolution: {
            const AssetRepresentation& rep = asset.defaultRepresentation();
            const gfx::Image stored = rep.fullResolutionImage();
            // The stored bitmap is rewrapped with the representation's scale and orientation; no
            // stored image gives an empty one.
            return stored ? gfx::Image(stored.bitmap(), rep.scale(), rep.orientation()) : gfx::Image();
        }
    }
    return {};
}

// A worker: takes the lane's live requests one after another until none is left.
void serve(Lane& lane) {
    Loader& l = loader();
    for (;;) {
        std::weak_ptr<AssetPictureLoad> weak;
        AssetPtr asset;
        AssetPictureKind kind = AssetPictureKind::Thumbnail;
        {
            std::lock_guard lock(l.mutex);
            // Pops entries until one is still alive; released requests are dropped from the queue
            // unserved.
            while (!lane.pending.empty() && !asset) {
                weak = lane.pending.front();
                lane.pending.pop_front();
                if (auto request = weak.lock()) {
                    asset = request->asset;
                    kind = request->kind;
                }
            }
            if (!asset) {
                // Done under the same lock that load takes to check the cap, so a request queued
                // after this sees the freed slot and starts a new worker.
                --lane.workers;
                return;
            }
        }
        gfx::Image picture = decodePicture(*asset, kind);
        // Only the weak handle is captured, so the decoded picture never keeps the request alive;
        // a handle released before this runs drops the result.
        base::RunLoop::main().post([weak, picture = std::move(picture)] {
            auto request = weak.lock();
            if (request && request->completion) request->completion(picture);
        });
    }
}

}  // namespace asset_pictures

using namespace asset_pictures;

gfx::Image AssetPictures::ready(const Asset& asset, AssetPictureKind kind) {
    switch (kind) {
        case AssetPictureKind::Thumbnail: return asset.cachedThumbnail();
        case AssetPictureKind::AspectRatioThumbnail: return asset.cachedAspectRatioThumbnail();
        case AssetPictureKind::FullScreen:
        // Large kinds have no cache, so they always need load.
        case AssetPictureKind::FullResolution: return {};
    }
    return {};
}

AssetPictureHandle AssetPictures::load(const AssetPtr& asset, AssetPictureKind kind, Completion completion) {
    auto request = std::make_shared<AssetPictureLoad>(asset, kind, std::move(completion));
    // A null asset still completes asynchronously on the main loop with an empty image, never
    // before load returns.
    if (!asset) {
        std::weak_ptr<AssetPictureLoad> weak = request;
        base::RunLoop::main().post([weak] {
            auto live = weak.lock();
            if (live && live->completion) live->completion(gfx::Image());
        });
        return request;
    }
    Loader& l = loader();
    const bool large = kind == AssetPictureKind::FullScreen || kind == AssetPictureKind::FullResolution;
    Lane& lane = large ? l.fullScreen : l.thumbnails;
    bool start = false;
    {
        std::lock_guard lock(l.mutex);
        lane.pending.push_back(request);
        if (lane.workers < lane.maxWorkers) {
            ++lane.workers;
            start = true;
        }
    }
    // The lane is captured by reference, which holds because the Loader holding it is never
    // destroyed.
    if (start) base::DispatchQueue::global()->async([&lane] { serve(lane); });
    return request;
}

AssetPictures::DecodeCounts AssetPictures::decodeCounts() {
    const auto counts = detail::assetDecodeCounts();
    return DecodeCounts{counts.first, counts.second};
}

}  // namespace media
