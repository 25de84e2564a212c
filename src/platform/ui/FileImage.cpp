/*
 * Shows pictures from files on image views through a memory cache and shared worker decodes, and
 * decodes one-off pictures on demand. setImageWithFile builds a key from the file's size, write
 * time and the view's cover size, bumps the view's Binding sequence, then keeps an in-flight wait,
 * serves the cache or joins a Load in FilePictures. Only the first waiter starts a decode on a
 * two-wide concurrent queue, and the result hops to the main queue, where arrived caches it and
 * gives it to each view whose recorded sequence still matches its binding. All maps are touched on
 * the main thread; the worker only reads its Load through a weak pointer.
 */
#include "platform/ui/FileImage.h"

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/ResetHooks.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebImage.h"

namespace ui {
namespace fileimage_detail {

// bytesOf counts 4 bytes per pixel, so a 1024 × 1024 picture takes 4 MiB and four of them fill the
// budget.
constexpr std::size_t kCacheBytes = std::size_t{16} << 20;

// One decode, shared by the views that wait for it.
struct Load {
    // Atomic because the worker reads it while the main thread sets it.
    std::atomic<bool> abandoned{false};  // nobody waits any more: not started, not decoded
    // The number is the view's Binding seq at request time; arrived compares it with the current
    // one.
    std::vector<std::pair<std::weak_ptr<ImageView>, uint64_t>> waiting;  // view, its request
};

// What a view asked for last, attached to the view.
struct Binding {
    // Raised by every request and every cancel, so a delivery for an older request finds a
    // different number and is skipped.
    uint64_t seq = 0;
    std::string key;  // the load it waits for; empty when none
};

// Only its address is used, as the associated-object key.
const char gBindingKey = 0;

class FilePictures {
public:
    static FilePictures& shared() {
        // Created once and never destroyed; the reset hook empties the cache and loads instead.
        static FilePictures* pictures = [] {
            auto* made = new FilePictures();
            base::addResetHook([made] { made->clear(); });
            return made;
        }();
        return *pictures;
    }

    gfx::Image cached(const std::string& key) {
        auto it = cache_.find(key);
        if (it == cache_.end()) return {};
        // splice moves the key to the front without invalidating the iterator kept in Entry, so
        // the recency order updates in constant time.
        uses_.splice(uses_.begin(), uses_, it->second.use);
        return it->second.image;
    }

    void remember(const std::string& key, const gfx::Image& image) {
        const std::size_t size = bytesOf(image);
        // Empty pictures, pictures larger than the whole budget, and keys already held are not
        // stored; skipping duplicates keeps bytes_ and uses_ matching cache_.
        if (!image || size > kCacheBytes || cache_.contains(key)) return;
        // Drops least recently used entries from the back until the new picture fits: with 14 MiB
        // held and 4 MiB coming, entries go until at most 12 MiB remain.
        while (bytes_ + size > kCacheBytes && !uses_.empty()) {
            auto oldest = cache_.find(uses_.back());
            bytes_ -= bytesOf(oldest->second.image);
            cache_.erase(oldest);
            uses_.pop_back();
        }
        uses_.push_front(key);
        cache_.emplace(key, Entry{image, uses_.begin()});
        bytes_ += size;
    }

    // Withdraws `view`'s request from the load it waited for.
    void withdraw(const ImageView& view, Binding& binding) {
        if (binding.key.empty()) return;
        auto it = loading_.find(binding.key);
        // The binding is unbound even when its load has already finished and left loading_.
        binding.key.clear();
        if (it == loading_.end()) return;
        auto& waiting = it->second->waiting;
        // Entries of views that no longer exist are dropped at the same time.
        std::erase_if(waiting, [&](const auto& w) {
            auto v = w.first.lock();
            return !v || v.get() == &view;
        });
        // With nobody left, the load is marked so a queued decode returns without decoding, and
        // removed so a later request starts a fresh one.
        if (waiting.empty()) {
            it->second->abandoned = true;
            loading_.erase(it);
        }
    }

    // The view asks again for the load it waits for (a cell filled again): it keeps waiting.
    bool stillWaiting(const ImageView& view, const Binding& binding) {
        auto it = loading_.find(binding.key);
        if (it == loading_.end()) return false;
        for (auto& entry : it->second->waiting) {
            if (entry.first.lock().get() == &view) {
                // setImageWithFile has just raised the binding's seq, so the recorded number is
                // brought up to date; without this, arrived would skip this view.
                entry.second = binding.seq;
                return true;
            }
        }
        return false;
    }

    void wait(ImageView& view, Binding& binding, const std::string& key, const std::filesystem::path& file,
              gfx::PixelSize cover) {
        binding.key = key;
        auto& load = loading_[key];
        // Only the first waiter creates the Load and queues a decode; later ones just join its
        // list.
        const bool start = !load;
        if (start) load = std::make_shared<Load>();
        load->waiting.emplace_back(std::static_pointer_cast<ImageView>(view.shared_from_this()), binding.seq);
        if (!start) return;
        // The worker holds only a weak pointer, so removing the load from loading_ (withdraw,
        // clear) lets it die and the worker returns early.
        std::weak_ptr<Load> weakLoad = load;
        queue()->async([key, file, cover, weakLoad] {
            auto running = weakLoad.lock();
            if (!running || running->abandoned) return;
            // Decoded off the main thread; the result is handed to the main queue, where all of
            // FilePictures' maps are touched.
            gfx::Image image = gfx::Image::fromFileCovering(file, cover);
            base::DispatchQueue::mainQueue()->async(
                [key, image = std::move(image), weakLoad] { FilePictures::shared().arrived(key, image, weakLoad); });
        });
    }

    void clear() {
        cache_.clear();
        uses_.clear();
        bytes_ = 0;
        // Queued decodes see the flag and skip; a decode already running still reaches arrived,
        // which finds no matching load and drops it.
        for (auto& [key, load] : loading_) load->abandoned = true;
        loading_.clear();
    }

    std::size_t count() const { return cache_.size(); }
    std::size_t bytes() const { return bytes_; }

    static std::shared_ptr<base::DispatchQueue> queue() {
        // Two at a time: a grid asks for dozens, and each may be a large picture.
        static auto q = base::DispatchQueue::createConcurrent("ZGBComics.filePictures", 2);
        return q;
    }

private:
    struct Entry {
        gfx::Image image;
        std::list<std::string>::iterator use;
    };
    static std::size_t bytesOf(const gfx::Image& image) {
        return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
    }

    void arrived(const std::string& key, const gfx::Image& image, const std::weak_ptr<Load>& weakLoad) {
        auto load = weakLoad.lock();
        auto it = loading_.find(key);
        // The key may now name a newer Load (cleared and asked again); comparing pointers keeps a
        // stale decode from finishing it.
        if (!load || it == loading_.end() || it->second != load) return;
        loading_.erase(it);
        // Cached even when no waiter still wants it, so a later request hits the cache.
        remember(key, image);
        for (const auto& [weakView, seq] : load->waiting) {
            auto view = weakView.lock();
            if (!view) continue;
            auto binding = std::static_pointer_cast<Binding>(view->associatedObject(&gBindingKey));
            // A view that asked for something else since has a different seq and is left alone.
            if (!binding || binding->seq != seq) continue;
            binding->key.clear();
            // A failed decode leaves the placeholder in place.
            if (image) view->setImage(image);
        }
    }

    std::unordered_map<std::string, Entry> cache_;
    std::list<std::string> uses_;  // most recent first
    std::size_t bytes_ = 0;
    std::unordered_map<std::string, std::shared_ptr<Load>> loading_;
};

// The cache's key: the file as it is now (a package updated in place has new files under the
// same names) and the size it is kept at. Empty when the file cannot be read.
std::string keyFor(const std::filesystem::path& file, gfx::PixelSize cover) {
    // A file whose size or write time cannot be read gets an empty key, which callers treat as no
    // picture to load.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return {};
    const auto time = std::filesystem::last_write_time(file, ec);
    if (ec) return {};
    // Parts are joined with a control character, so a path ending in digits cannot run into the
    // size; the time is the file clock's tick count.
    return file.string() + '\x1f' + std::to_string(size) + '\x1f' +
           std::to_string(time.time_since_epoch().count()) + '\x1f' + std::to_string(cover.width) + 'x' +
           std::to_string(cover.height);
}

std::shared_ptr<Binding> bindingOf(ImageView& view) {
    auto binding = std::static_pointer_cast<Binding>(view.associatedObject(&gBindingKey));
    // The Binding is created and attached on the view's first request.
    if (!binding) {
        binding = std::make_shared<Binding>();
        view.setAssociatedObject(&gBindingKey, binding);
    }
    return binding;
}

}  // namespace fileimage_detail

namespace fid = fileimage_detail;

void setImageWithFile(ImageView& view, const std::filesystem::path& file, const gfx::Image& placeholder) {
    auto& pictures = fid::FilePictures::shared();
    auto binding = fid::bindingOf(view);
    // The cover is part of the key, so one file shown at two view sizes is decoded and cached
    // twice.
    const gfx::PixelSize cover = pictureCoverFor(view);
    const std::string key = fid::keyFor(file, cover);
    // Raised before anything else, so a delivery for this view's earlier request no longer
    // matches.
    ++binding->seq;
    // The same file at the same size is still being decoded for this view: it keeps waiting and
    // shows the placeholder meanwhile.
    if (!key.empty() && key == binding->key && pictures.stillWaiting(view, *binding)) {
        view.setImage(placeholder);
        return;
    }
    pictures.withdraw(view, *binding);
    // An empty key skips the cache lookup and ends after the placeholder.
    if (const gfx::Image hit = key.empty() ? gfx::Image() : pictures.cached(key)) {
        view.setImage(hit);
        return;
    }
    view.setImage(placeholder);
    if (key.empty()) return;
    // wait takes shared_from_this to hold the view weakly, which needs a shared owner, so without
    // one only the placeholder stays.
    if (view.weak_from_this().expired()) {
        base::Log::line("file image: the view is not owned by a shared pointer; only the placeholder is shown");
        return;
    }
    pictures.wait(view, *binding, key, file, cover);
}

void cancelFileImageLoad(ImageView& view) {
    auto binding = std::static_pointer_cast<fid::Binding>(view.associatedObject(&fid::gBindingKey));
    if (!binding) return;
    fid::FilePictures::shared().withdraw(view, *binding);
    // Raised after withdrawing so a delivery already on its way does not set the picture.
    ++binding->seq;
}

void loadFilePicture(const std::filesystem::path& file, std::function<void(const gfx::Image&)> completion) {
    // Not cached and not cancellable; the completion runs on the main queue even for a missing
    // file, with an empty picture.
    fid::FilePictures::queue()->async([file, completion = std::move(completion)]() mutable {
        gfx::Image image = gfx::Image::fromFile(file);
        base::DispatchQueue::mainQueue()->async([image = std::move(image), completion = std::move(completion)] {
            if (completion) completion(image);
        });
    });
}

std::size_t cachedFilePictures() { return fid::FilePictures::shared().count(); }
std::size_t cachedFilePictureBytes() { return fid::FilePictures::shared().bytes(); }
void clearFilePictures() { fid::FilePictures::shared().clear(); }

}  // namespace ui
