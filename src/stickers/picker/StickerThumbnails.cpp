/*
 * Runs the thumbnail pipeline: show turns a location and the view's cover size into a cache key,
 * then fills the view from the cache or records it as waiting and queues the key once. pump starts
 * up to kMaxLoads loads, and arrived caches the picture, fills every view still waiting for that
 * key and pumps again. The cache is bounded by an estimated byte count and evicts least recently
 * used keys, and clear bumps a generation number so loads started before it are ignored.
 */
#include "stickers/picker/StickerThumbnails.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetHooks.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebImage.h"
#include "stickers/picker/StickerTip.h"
#include "stickers/store/StickerPaths.h"

namespace {

// Stored files and addresses never collide: an address has a scheme, a stored path none.
constexpr std::string_view kStoredPrefix = "stored:";

std::optional<std::string> stickerThumbnailKey(const std::optional<std::string>& location, bool stored) {
    // No key means the caller shows nothing; an address is its own key, while a stored path must
    // name a saved file and gets the prefix.
    if (!location || location->empty()) return std::nullopt;
    if (!stored) return *location;
    if (!StickerTip::isSavedPath(location)) return std::nullopt;
    return std::string(kStoredPrefix) + *location;
}

// The cover a key was asked at, after the location: "\x1f<width>x<height>".
std::string stickerThumbnailCoverKey(gfx::PixelSize cover) {
    // start cuts the location back off at the last separator, so the same picture in cells of two
    // sizes makes two cache entries.
    return "\x1f" + std::to_string(cover.width) + "x" + std::to_string(cover.height);
}

size_t stickerThumbnailBytes(const gfx::Image& image) {
    // Estimated at four bytes per pixel: a 100 by 100 picture counts 40000 bytes.
    return static_cast<size_t>(image.pixelWidth()) * static_cast<size_t>(image.pixelHeight()) * 4;
}

}  // namespace

StickerThumbnails::StickerThumbnails() = default;

StickerThumbnails& StickerThumbnails::shared() {
    // Made once and never deleted; the reset hook empties it instead.
    static StickerThumbnails* thumbnails = [] {
        auto* made = new StickerThumbnails();
        base::addResetHook([made] { made->clear(); });
        return made;
    }();
    return *thumbnails;
}

void StickerThumbnails::clear() {
    cache_.clear();
    uses_.clear();
    bytes_ = 0;
    waiting_.clear();
    queued_.clear();
    queuedKeys_.clear();
    loading_.clear();
    covers_.clear();
    // Loads already running carry the old generation, so arrived drops them.
    ++generation_;
}

gfx::Image StickerThumbnails::cached(const std::optional<std::string>& location, bool stored,
                                     gfx::PixelSize cover) const {
    auto key = stickerThumbnailKey(location, stored);
    if (!key) return {};
    auto it = cache_.find(*key + stickerThumbnailCoverKey(cover));
    return it == cache_.end() ? gfx::Image() : it->second.image;
}

void StickerThumbnails::show(ui::ImageView& view, const std::optional<std::string>& location, bool stored) {
    // Decoded and kept at the cell's size, not the picture's own.
    const gfx::PixelSize cover = ui::pictureCoverFor(view);
    auto key = stickerThumbnailKey(location, stored);
    if (key) *key += stickerThumbnailCoverKey(cover);
    if (!key) {
        waiting_.erase(&view);
        view.setImage({});
        return;
    }
    if (auto it = cache_.find(*key); it != cache_.end()) {
        waiting_.erase(&view);
        // A cache hit moves the key to the front of the use list, away from eviction.
        uses_.splice(uses_.begin(), uses_, it->second.use);
        view.setImage(it->second.image);
        return;
    }
    // A cell reused for this thumbnail shows no other sticker's picture meanwhile.
    auto current = waiting_.find(&view);
    if (current == waiting_.end() || current->second.key != *key) view.setImage({});
    // A view has one waiting entry, so a new key replaces the old one and the earlier picture no
    // longer lands on it.
    waiting_[&view] = Waiting{std::static_pointer_cast<ui::ImageView>(view.shared_from_this()), *key};
    // A key already loading or queued is not queued again; its cover stays the one its first asker
    // measured.
    if (!loading_.contains(*key) && queuedKeys_.insert(*key).second) {
        queued_.push_back(*key);
        covers_[*key] = cover;
    }
    pump();
}

bool StickerThumbnails::stillWanted(const std::string& key) const {
    for (const auto& [view, waiting] : waiting_) {
        if (waiting.key == key && !waiting.view.expired()) return true;
    }
    return false;
}

void StickerThumbnails::pump() {
    while (loading_.size() < kMaxLoads && !queued_.empty()) {
        std::string key = std::move(queued_.front());
        queued_.pop_front();
        queuedKeys_.erase(key);
        // Cells scrolled away or reused since: nobody to show it to.
        if (!stillWanted(key)) {
            // The key's remaining entries hold only expired views, so they go with its cover.
            std::erase_if(waiting_, [&](const auto& entry) { return entry.second.key == key; });
            covers_.erase(key);
            continue;
        }
        loading_.insert(key);
        start(key);
    }
}

void StickerThumbnails::start(const std::string& key) {
    const uint64_t generation = generation_;
    auto land = [key, generation](const gfx::Image& image) {
        StickerThumbnails::shared().arrived(key, image, generation);
    };
    const gfx::PixelSize cover = covers_[key];
    const std::string location = key.substr(0, key.rfind('\x1f'));
    if (location.starts_with(kStoredPrefix)) {
        const std::string relative = location.substr(kStoredPrefix.size());
        // A stored file is resolved and decoded on a global queue and the result posted to the
        // main queue; a path that does not resolve yields an empty picture.
        base::DispatchQueue::global()->async([relative, cover, land] {
            gfx::Image image;
            if (auto file = StickerPaths::resolveStoredPath(relative)) image = gfx::Image::fromFileCovering(*file, cover);
            base::DispatchQueue::mainQueue()->async([land, image = std::move(image)] { land(image); });
        });
        return;
    }
    // The loader decodes on a pool queue and answers on the main thread.
    net::ImageOptions options;
    options.cover = cover;
    // Errors are ignored: a failed load lands as an empty picture.
    net::ImageLoader::shared().load(location, options,
                                    [land](const gfx::Image& image, const std::optional<net::ImageError>&,
                                           net::ImageSource) { land(image); });
}

void StickerThumbnails::arrived(const std::string& key, const gfx::Image& image, uint64_t generation) {
    if (generation != generation_) return;
    loading_.erase(key);
    covers_.erase(key);
    // Only a real picture is cached; every waiting view of the key is released either way.
    if (image) remember(key, image);
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->second.key != key) {
            ++it;
            continue;
        }
        // A failure leaves the grey disc; the next showing of the cell tries again.
        if (auto view = it->second.view.lock(); view && image) view->setImage(image);
        it = waiting_.erase(it);
    }
    pump();
}

void StickerThumbnails::remember(const std::string& key, const gfx::Image& image) {
    const size_t size = stickerThumbnailBytes(image);
    // A picture larger than the whole budget is not cached, though waiting views still get it.
    if (size > kCacheBytes) return;
    if (auto old = cache_.find(key); old != cache_.end()) {
        bytes_ -= stickerThumbnailBytes(old->second.image);
        uses_.erase(old->second.use);
        cache_.erase(old);
    }
    // Evicts from the back of the use list until the new picture fits: with 24 MiB - 10000 bytes
    // held and a 40000-byte picture, the oldest entries go until at most 24 MiB - 40000 remain.
    while (bytes_ + size > kCacheBytes && !uses_.empty()) {
        auto oldest = cache_.find(uses_.back());
        bytes_ -= stickerThumbnailBytes(oldest->second.image);
        cache_.erase(oldest);
        uses_.pop_back();
    }
    uses_.push_front(key);
    cache_.emplace(key, Entry{image, uses_.begin()});
    bytes_ += size;
}
