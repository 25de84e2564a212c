// Kept out of unity batches: glib.h defines short macros (MIN, MAX, TRUE...) that must not
// leak into the files batched after it.
#include "platform/net/ImageCache.h"

#include <glib.h>

#include <algorithm>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

namespace net {

// Any key, whatever its characters or length, maps to a flat file name: the lowercase hex SHA-256,
// 64 characters. A null checksum gives an empty name.
std::string imageCacheFileName(std::string_view key) {
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(key.data()),
                                             key.size());
    std::string name = hex ? hex : "";
    g_free(hex);
    return name;
}

ImageCache::ImageCache(std::filesystem::path folder, size_t memoryLimitBytes)
    : folder_(std::move(folder)),
      memoryLimit_(memoryLimitBytes),
      ioQueue_(base::DispatchQueue::createSerial("ImageCache.io")) {
    // Temporary files of writes a kill cut short: first in the queue, before any new write.
    ioQueue_->async([folder = folder_] { base::FileManager::removeStaleTemporariesIn(folder); });
}

bool isImageCacheFileName(std::string_view name) {
    // This accepts the names that imageCacheFileName produces, and getSize counts only files that
    // pass it.
    return name.size() == 64 &&
           std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

ImageCache::~ImageCache() = default;

std::filesystem::path ImageCache::pathForKey(std::string_view key) const {
    return folder_ / imageCacheFileName(key);
}

gfx::Image ImageCache::imageFromMemory(const std::string& key) {
    std::lock_guard lock(memoryMutex_);
    auto it = memory_.find(key);
    if (it == memory_.end()) return {};
    // splice moves the key to the front (most recent) without invalidating the list iterator
    // stored in its Entry.
    lru_.splice(lru_.begin(), lru_, it->second.order);
    return it->second.image;
}

void ImageCache::storeInMemory(const std::string& key, const gfx::Image& image) {
    if (image.isNull()) return;
    const size_t cost = image.bitmap()->byteSize();
    std::lock_guard lock(memoryMutex_);
    // A key that is already stored is removed first, so storing it again does not count its cost
    // twice.
    if (auto it = memory_.find(key); it != memory_.end()) {
        memoryCost_ -= it->second.cost;
        lru_.erase(it->second.order);
        memory_.erase(it);
    }
    // An image costing more than the whole limit is not kept, and any older entry for its key is
    // already gone by this point.
    if (cost > memoryLimit_) return;
    // Entries are evicted from the back, least recent first. With a 10 MB limit, 8 MB held and a 4
    // MB image, entries go until at most 6 MB remain.
    while (memoryCost_ + cost > memoryLimit_ && !lru_.empty()) {
        auto victim = memory_.find(lru_.back());
        memoryCost_ -= victim->second.cost;
        memory_.erase(victim);
        lru_.pop_back();
    }
    lru_.push_front(key);
    memory_.emplace(key, Entry{image, cost, lru_.begin()});
    memoryCost_ += cost;
}

void ImageCache::removeFromMemory(const std::string& address) {
    std::lock_guard lock(memoryMutex_);
    for (auto it = memory_.begin(); it != memory_.end();) {
        const std::string& key = it->first;
        // Besides the exact key, this removes every key made of the address, the byte '\x01' and
        // further text.
        const bool variant = key.size() > address.size() && key[address.size()] == '\x01' &&
                             key.compare(0, address.size(), address) == 0;
        if (key == address || variant) {
            memoryCost_ -= it->second.cost;
            lru_.erase(it->second.order);
            it = memory_.erase(it);
        } else {
            ++it;
        }
    }
}

void ImageCache::clearMemory() {
    std::lock_guard lock(memoryMutex_);
    memory_.clear();
    lru_.clear();
    memoryCost_ = 0;
}

size_t ImageCache::memoryCost() const {
    std::lock_guard lock(memoryMutex_);
    return memoryCost_;
}

void ImageCache::readFromDisk(std::string key, std::function<void(std::optional<std::string>)> done) {
    ioQueue_->async([path = pathForKey(key), done = std::move(done)] {
        // done runs on the io queue's thread, not the main thread, and the read is capped at
        // kMaxFileBytes.
        done(base::FileManager::readFile(path, kMaxFileBytes));
    });
}

void ImageCache::storeOnDisk(std::string key, std::string bytes) {
    ioQueue_->async([folder = folder_, path = pathForKey(key), bytes = std::move(bytes)] {
        std::error_code error;
        // The folder is created on demand (0700) and the file is written atomically (0600); a
        // failure is only logged.
        if (!base::FileManager::createDirectory(folder, 0700, &error) ||
            !base::FileManager::writeAtomically(path, bytes, 0600, &error)) {
            base::Log::linef("image cache: could not store a picture (%s)", error.message().c_str());
        }
    });
}

void ImageCache::removeFromDisk(std::string key) {
    ioQueue_->async([path = pathForKey(key)] { base::FileManager::removeRegularFile(path); });
}

uint64_t ImageCache::getSize() {
    uint64_t size = 0;
    // sync blocks the caller until the earlier queued writes and removals have run, so the total
    // includes them.
    ioQueue_->sync([&] {
        for (const auto& item : base::FileManager::walk(folder_)) {
            if (!item.isDirectory && isImageCacheFileName(item.path.filename().string())) size += item.size;
        }
    });
    return size;
}

void ImageCache::clearDisk(std::function<void()> completion) {
    ioQueue_->async([folder = folder_, completion = std::move(completion)]() mutable {
        // The folder is removed and created again, and the completion is posted to the main run
        // loop.
        base::FileManager::removeTreeIgnoringErrors(folder);
        base::FileManager::createDirectory(folder);
        if (completion) base::RunLoop::main().post(std::move(completion));
    });
}

}  // namespace net
