#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gfx/Image.h"

namespace base {
class DispatchQueue;
}

namespace net {

// The file name a key is stored under: the lower-case hex SHA-256 of the key. Addresses
// never become file names themselves: they may hold "/", "..", or be longer than a name
// may be.
std::string imageCacheFileName(std::string_view key);
// Whether a file of the cache folder is an entry (a name imageCacheFileName gives).
bool isImageCacheFileName(std::string_view name);

// The web-picture cache: decoded pictures in memory (least recently used dropped first once
// their pixel bytes pass the limit) and the fetched bytes on disk, one file per address in
// one flat folder. Disk work runs in order on the cache's own serial queue; its first task
// removes the temporary files that writes cut short by a kill left behind.
class ImageCache {
public:
    static constexpr size_t kDefaultMemoryLimit = size_t{64} << 20;
    // Files larger than this are not read back (the fetch cap is the same).
    static constexpr size_t kMaxFileBytes = size_t{20} << 20;

    explicit ImageCache(std::filesystem::path folder, size_t memoryLimitBytes = kDefaultMemoryLimit);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path pathForKey(std::string_view key) const;

    // Memory; any thread.
    gfx::Image imageFromMemory(const std::string& key);
    // A picture larger than the whole limit is not kept.
    void storeInMemory(const std::string& key, const gfx::Image& image);
    // Drops the picture of `address` kept in memory, and its copies kept at other sizes (keys
    // that are the address, a \x01 and more: ImageLoader::memoryKey).
    void removeFromMemory(const std::string& address);
    void clearMemory();
    size_t memoryCost() const;
    size_t memoryLimit() const { return memoryLimit_; }

    // Disk. `done` runs on the cache's queue with the file's bytes, or nothing when the file
    // is missing, unreadable or too large.
    void readFromDisk(std::string key, std::function<void(std::optional<std::string>)> done);
    // Written atomically, so a crash never leaves half a picture under the final name.
    void storeOnDisk(std::string key, std::string bytes);
    void removeFromDisk(std::string key);
    // Bytes taken by the cache's entries (files named as imageCacheFileName names them; not
    // temporary files), measured synchronously on the cache's queue (so it counts every write
    // and clear asked for before). Main thread or worker.
    uint64_t getSize();
    // Empties the folder in the background; the memory cache is left alone. `completion` runs
    // on the main thread in a later turn.
    void clearDisk(std::function<void()> completion);

private:
    struct Entry {
        gfx::Image image;
        size_t cost = 0;
        std::list<std::string>::iterator order;
    };

    std::filesystem::path folder_;
    size_t memoryLimit_;
    std::shared_ptr<base::DispatchQueue> ioQueue_;

    mutable std::mutex memoryMutex_;
    std::list<std::string> lru_;  // most recently used first
    std::unordered_map<std::string, Entry> memory_;
    size_t memoryCost_ = 0;
};

}  // namespace net
