#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gfx/Image.h"

namespace ui {
class ImageView;
}

// The picker's sticker thumbnails (the small "_t" pictures), from the service or from the
// shop's stored files. Each is decoded once, at the device pixels its cell shows it over (a
// stored or served "thumbnail" may be a picture of 16 MP), and kept in a bounded cache for the
// whole run, so a grid opened again is filled at once. Loads run off the main thread, the grid's image views
// are filled as their pictures arrive, and at most kMaxLoads run at a time: a page asks for
// dozens at once, and opening a connection for each (the picture loader does) leaves most of
// them queued behind a service's busy workers, where a few kept-alive connections serve them
// one after another without waiting. Main thread only.
class StickerThumbnails {
public:
    static constexpr size_t kMaxLoads = 4;
    static constexpr size_t kCacheBytes = size_t{24} << 20;

    static StickerThumbnails& shared();

    // Puts the thumbnail on `view`: at once when it is in the cache, else no picture now and
    // the picture when it arrives, unless the view was given another thumbnail (or none) in
    // between. `location` is a picture address, or with `stored` a path kept by the shop
    // database (relative to Documents; "save_failed" and escaping paths show nothing). No
    // location: no picture. The view must be owned by a std::shared_ptr.
    void show(ui::ImageView& view, const std::optional<std::string>& location, bool stored);
    // The cached picture kept for `cover` device pixels, or none.
    gfx::Image cached(const std::optional<std::string>& location, bool stored, gfx::PixelSize cover) const;
    size_t cachedBytes() const { return bytes_; }
    // Empties the cache and forgets every waiting view (loads already running land nowhere).
    void clear();

private:
    StickerThumbnails();
    struct Waiting {
        std::weak_ptr<ui::ImageView> view;
        std::string key;
    };
    struct Entry {
        gfx::Image image;
        std::list<std::string>::iterator use;
    };
    void pump();
    void start(const std::string& key);
    void arrived(const std::string& key, const gfx::Image& image, uint64_t generation);
    bool stillWanted(const std::string& key) const;
    void remember(const std::string& key, const gfx::Image& image);

    std::unordered_map<std::string, Entry> cache_;
    std::list<std::string> uses_;  // most recent first
    size_t bytes_ = 0;
    std::unordered_map<const ui::ImageView*, Waiting> waiting_;
    std::deque<std::string> queued_;
    std::unordered_set<std::string> queuedKeys_;
    std::unordered_set<std::string> loading_;
    std::unordered_map<std::string, gfx::PixelSize> covers_;  // of the keys asked for and not arrived
    uint64_t generation_ = 0;
};
