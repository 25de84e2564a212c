/*
 * Turns folders of JPEG and PNG files into albums of asset records, and serves the pixels and
 * thumbnails of those assets. albumFolders walks the library folder and the saved-photos folder
 * into keyed album folders. scanGroups then lists each folder's picture files through
 * recordForFile, which reads headers with readPictureHeader, and enters each listed record in an
 * id index so findAsset can find it later by the hash of its key. decodeAsset reads and decodes a
 * file. cachedThumbnail crops and scales those decodes and keeps small results in a byte-bounded
 * LRU. All caches live in one mutex-guarded Caches object that a reset hook empties.
 */
#include "platform/media/internal/LibraryStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>
#include <unordered_map>

#include "platform/base/FileManager.h"
#include "platform/base/Paths.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/Png.h"
#include "platform/media/internal/PictureHeader.h"

namespace fs = std::filesystem;

namespace media::detail {
namespace library_store {

// Depth is 0 for the library folder's children, and collectAlbums recurses while depth + 1 is
// below this limit, so folders up to four levels below the library become albums.
constexpr int kMaxAlbumDepth = 4;                          // levels of folders below the library
// Checked before each push; once it is reached, every pending level of the recursion returns.
constexpr std::size_t kMaxAlbums = 2000;                   // a pathological tree stops there
// When either index reaches its limit it is emptied whole rather than trimmed, so later lookups
// miss and refill it.
constexpr std::size_t kMaxHeaderCacheEntries = 200'000;
constexpr std::size_t kMaxIdIndexEntries = 200'000;
// 48 MiB for all kept Square and AspectRatio thumbnails together; cachedThumbnail returns any
// single image above a quarter of this (12 MiB) without keeping it.
constexpr std::size_t kThumbnailCacheBudget = std::size_t{48} << 20;
// Passed as the size limit to base::FileManager::readFile when a picture is read for decoding.
constexpr std::size_t kMaxPictureFileBytes = std::size_t{64} << 20;

// Header cache: one entry per file, valid while its time and size are unchanged.
struct HeaderEntry {
    // File modification time in nanoseconds and byte size; a lookup uses the entry only when both
    // equal the current lstat values.
    std::int64_t modifiedNs = 0;
    std::int64_t size = 0;
    // nullopt is cached too, so a file that does not parse as a picture is not parsed again until
    // its time or size changes.
    std::optional<PictureHeader> header;
};

struct Caches {
    // This one mutex guards every map, the list and thumbnailBytes; reading headers and decoding
    // happen outside it.
    std::mutex mutex;
    std::unordered_map<std::string, HeaderEntry> headers;
    // Id index: maps the numeric form of AssetRecord::id to the last record remembered under it.
    std::unordered_map<std::uint64_t, std::shared_ptr<const AssetRecord>> ids;
    // Thumbnails, most recently used at the front.
    std::list<std::pair<std::string, gfx::Image>> lru;
    // Maps each key to its node in lru, so lookup and move-to-front need no list search; std::list
    // iterators stay valid across splice and across erasure of other nodes.
    std::unordered_map<std::string, std::list<std::pair<std::string, gfx::Image>>::iterator> lruIndex;
    // Sum of imageBytes over the entries in lru.
    std::size_t thumbnailBytes = 0;

    void clear() {
        std::lock_guard lock(mutex);
        headers.clear();
        ids.clear();
        lru.clear();
        lruIndex.clear();
        thumbnailBytes = 0;
    }
};

// Decodes by thread, so tests can hold screens to decoding nothing on the main thread.
std::atomic<int> gMainThreadDecodes{0};
std::atomic<int> gOtherDecodes{0};

// Built on the first call, since function-local static initialisation runs once even across
// threads, and never deleted, so it survives static destruction at exit. That first call also
// registers the reset hook that empties the caches and zeroes both decode counts.
Caches& caches() {
    static Caches* instance = [] {
        auto* c = new Caches;
        base::addResetHook([c] {
            c->clear();
            gMainThreadDecodes = 0;
            gOtherDecodes = 0;
        });
        return c;
    }();
    return *instance;
}

// Needs a non-empty, non-hidden name that base::isPlainFileName accepts with one of these
// extensions.
bool isListableName(std::string_view name) {
    return !name.empty() && name[0] != '.' && base::isPlainFileName(name, {"jpg", "jpeg", "png"});
}

bool isAlbumFolderName(std::string_view name) {
    return !name.empty() && name[0] != '.' && base::isPlainFileName(name);
}

// Only a-z change and every other byte passes through, so "jpeg" gives "JPEG".
std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Joins the group key, a slash and the file name, so ("Trips/Rome", "a.jpg") gives
// "Trips/Rome/a.jpg". For the library folder's own pictures the key is empty, so the result starts
// with "/".
std::string assetKey(std::string_view groupKey, std::string_view filename) {
    std::string key(groupKey);
    key += '/';
    key += filename;
    return key;
}

// Sub-folders (not links, not hidden) in name order.
std::vector<std::string> subfolders(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // An iteration error ends the listing quietly, so an unreadable folder yields the names
    // gathered so far, possibly none.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isAlbumFolderName(name)) continue;
        std::error_code sec;
        // symlink_status does not follow links, so a link to a folder is left out; a failed status
        // has no directory type and is skipped too.
        if (it->symlink_status(sec).type() == fs::file_type::directory) names.push_back(name);
    }
    // Byte-order sorting makes album order, and the name order that scanGroups keeps for equal
    // dates, the same on every scan.
    std::sort(names.begin(), names.end());
    return names;
}

// Regular files with picture names (not links, not hidden).
std::vector<std::string> pictureNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isListableName(name)) continue;
        std::error_code sec;
        // Only regular files count; links, even links to pictures, and other file types are left
        // out.
        if (it->symlink_status(sec).type() == fs::file_type::regular) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Makes the path absolute and lexically normalised so paths compare with ==; if fs::absolute
// fails, the given path is normalised as it is. Links are not resolved.
fs::path normalised(const fs::path& p) {
    std::error_code ec;
    fs::path absolute = fs::absolute(p, ec);
    return (ec ? p : absolute).lexically_normal();
}

// The album folders of a library: (folder, key, type), saved photos first.
struct AlbumFolder {
    fs::path folder;
    std::string key;
    std::string name;
    AssetsGroupType type;
};

// Appends the sub-folders of folder depth-first, each one before its own children. The folder
// equal to skip (the saved-photos folder) is not listed as an album, but its children still are.
// An album's name is its whole relative key, such as "Trips/Rome".
void collectAlbums(const fs::path& folder, const std::string& key, int depth, const fs::path& skip,
                   std::vector<AlbumFolder>& out) {
    for (const std::string& name : subfolders(folder)) {
        if (out.size() >= kMaxAlbums) return;
        const fs::path child = folder / name;
        const std::string childKey = key.empty() ? name : key + "/" + name;
        if (normalised(child) != skip) out.push_back({child, childKey, childKey, kAssetsGroupAlbum});
        if (depth + 1 < kMaxAlbumDepth) collectAlbums(child, childKey, depth + 1, skip, out);
    }
}

// Saved photos come first, and only when groupKeyFor places their folder, either inside the
// library or as the outside saved-photos folder. The library folder itself becomes an album, keyed
// by the empty string, only when it differs from the saved folder and holds pictures.
std::vector<AlbumFolder> albumFolders(const LibraryContext& context, AssetsGroupType types) {
    std::vector<AlbumFolder> out;
    const fs::path saved = normalised(context.albumFolder);
    if (types & kAssetsGroupSavedPhotos) {
        if (auto key = groupKeyFor(context, context.albumFolder)) {
            std::string name = saved.filename().string();
            // A root path such as "/" has an empty filename, so a fixed name stands in.
            if (name.empty()) name = "Camera Roll";
            out.push_back({context.albumFolder, *key, name, kAssetsGroupSavedPhotos});
        }
    }
    if (types & kAssetsGroupAlbum) {
        // A desktop's pictures folder holds photos of its own beside its folders of photos:
        // they make an album named as the folder, listed when there are some.
        const fs::path library = normalised(context.libraryFolder);
        if (library != saved && !pictureNames(context.libraryFolder).empty()) {
            std::string name = library.filename().string();
            if (name.empty()) name = "Pictures";
            out.push_back({context.libraryFolder, "", name, kAssetsGroupAlbum});
        }
        collectAlbums(context.libraryFolder, "", 0, saved, out);
    }
    return out;
}

// Joins path, file time, byte size and kind with newlines, so a file changed in time or size
// misses the cache instead of showing its old pixels.
std::string thumbnailKey(const AssetRecord& record, ThumbnailKind kind) {
    return record.path.string() + '\n' + std::to_string(record.modifiedNs) + '\n' + std::to_string(record.byteSize) +
           '\n' + std::to_string(static_cast<int>(kind));
}

std::size_t imageBytes(const gfx::Image& image) {
    // A null image counts as zero bytes.
    return image ? image.bitmap()->byteSize() : 0;
}

// `exact`: the caller needs that very size (a square cell); else a scaled decode within 1 % of
// it is kept as it is (gfx::keepsDecodedSize), since the view showing it scales it anyway.
gfx::Image scaledTo(const gfx::Image& upright, int width, int height, bool exact) {
    // Sizes are clamped to at least 1. The image comes back unchanged when it already has the
    // asked size at scale 1, or, unless exact, when keepsDecodedSize accepts its size.
    if (!upright) return {};
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (upright.pixelWidth() == width && upright.pixelHeight() == height && upright.scale() == 1.0) return upright;
    if (!exact && upright.scale() == 1.0 &&
        gfx::keepsDecodedSize({upright.pixelWidth(), upright.pixelHeight()}, {width, height})) {
        return upright;
    }
    return upright.scaledToSize(gfx::Size{double(width), double(height)}, 1.0);
}

gfx::Image makeThumbnail(const AssetRecord& record, ThumbnailKind kind, const LibraryContext& context) {
    // uw and uh are the stored sizes turned upright; they swap when the orientation turns the
    // picture a quarter turn.
    const bool swap = gfx::orientationSwapsSides(record.orientation);
    const int uw = swap ? record.storedHeight : record.storedWidth;
    const int uh = swap ? record.storedWidth : record.storedHeight;
    switch (kind) {
        case ThumbnailKind::Square: {
            const int side = kThumbnailPixels;
            const gfx::Image upright =
                decodeAsset(record, uw <= uh ? side : 0, uw <= uh ? 0 : side).fixOrientation();
            if (!upright) return {};
            const int w = upright.pixelWidth(), h = upright.pixelHeight(), s = std::min(w, h);
            // Cuts a centred square: a 400x300 upright image gives s = 300 and a square starting
            // at (50, 0).
            const gfx::Image square = upright.cropped(gfx::Rect((w - s) / 2, (h - s) / 2, s, s));
            return scaledTo(square, side, side, true);
        }
        case ThumbnailKind::AspectRatio: {
            // The decode minimum goes on the longer upright side, capped at that side's own size
            // so a small picture is not asked to grow.
            const int longest = kAspectRatioThumbnailPixels;
            const gfx::Image upright =
                decodeAsset(record, uw >= uh ? std::min(longest, uw) : 0, uw >= uh ? 0 : std::min(longest, uh))
                    .fixOrientation();
            if (!upright) return {};
            const int w = upright.pixelWidth(), h = upright.pixelHeight();
            // k scales the longer side down to longest and never up; with a limit of 600, a
            // 1200x800 decode gives k = 0.5 and 600x400.
            const double k = std::min(1.0, double(longest) / std::max(w, h));
            return scaledTo(upright, int(std::lround(w * k)), int(std::lround(h * k)), false);
        }
        case ThumbnailKind::FullScreen: {
            // Fits the picture inside the screen without enlarging it. With the 750x1334 default
            // and a 3000x4000 upright picture, k = min(1, 0.25, 0.3335) = 0.25, so the decode asks
            // for 750x1000.
            const int sw = std::max(context.screenPixelWidth, 1), sh = std::max(context.screenPixelHeight, 1);
            auto fit = [sw, sh](int w, int h) {
                const double k = std::min({1.0, double(sw) / std::max(w, 1), double(sh) / std::max(h, 1)});
                return std::pair{int(std::lround(w * k)), int(std::lround(h * k))};
            };
            const auto [tw, th] = fit(uw, uh);
            const gfx::Image upright = decodeAsset(record, tw, th).fixOrientation();
            if (!upright) return {};
            // Fitted again because the decode can be larger than the minimum asked; a 1500x2000
            // result fits back to 750x1000.
            const auto [fw, fh] = fit(upright.pixelWidth(), upright.pixelHeight());
            return scaledTo(upright, fw, fh, false);
        }
    }
    return {};
}

}  // namespace library_store

using namespace library_store;

// Keys come from the normalised path taken relative to the normalised library folder. For library
// /p, folder /p/a/b gives "a/b" and /p gives "". A folder outside, whose relative path is empty or
// starts with "..", gets the saved-photos key only when it is the album folder itself, so a saved
// folder inside the library gets its relative key.
std::optional<std::string> groupKeyFor(const LibraryContext& context, const fs::path& folder) {
    const fs::path target = normalised(folder);
    const fs::path library = normalised(context.libraryFolder);
    const fs::path relative = target.lexically_relative(library);
    const std::string text = relative.generic_string();
    if (text == ".") return std::string();  // the library folder's own pictures
    const bool inside = !relative.empty() && text.rfind("..", 0) != 0;
    if (inside) return text;
    if (target == normalised(context.albumFolder)) return std::string(kOutsideSavedPhotosKey);
    return std::nullopt;
}

std::shared_ptr<const AssetRecord> recordForFile(const fs::path& folder, std::string_view groupKey,
                                                 const std::string& filename) {
    // A name that fails the listable check gives null before any file access.
    if (!isListableName(filename)) return nullptr;
    const fs::path path = folder / filename;
    struct stat st {};
    // lstat does not follow links, so a link, a non-regular file or an empty file gives null.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
    // Seconds and nanoseconds combine into one nanosecond count, used as the cache stamp and as
    // the fallback date.
    const std::int64_t modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    const std::int64_t size = st.st_size;

    std::optional<PictureHeader> header;
    bool cached = false;
    {
        Caches& c = caches();
        std::lock_guard lock(c.mutex);
        if (auto it = c.headers.find(path.string()); it != c.headers.end() && it->second.modifiedNs == modifiedNs &&
                                                    it->second.size == size) {
            header = it->second.header;
            cached = true;
        }
    }
    if (!cached) {
        header = readPictureHeader(path);
        Caches& c = caches();
        std::lock_guard lock(c.mutex);
        if (c.headers.size() >= kMaxHeaderCacheEntries) c.headers.clear();
        c.headers[path.string()] = HeaderEntry{modifiedNs, size, header};
    }
    if (!header) return nullptr;

    auto record = std::make_shared<AssetRecord>();
    record->path = path;
    record->key = assetKey(groupKey, filename);
    // The id is stableHash of the key as 16 uppercase hex digits, so it depends only on the file's
    // folder key and name and stays the same across rescans.
    record->id = hashText(stableHash(record->key));
    record->filename = filename;
    record->extension = upperAscii(base::pathExtension(filename));
    record->format = header->format;
    record->byteSize = size;
    record->modifiedNs = modifiedNs;
    // Uses the EXIF date when present, else the file time, both in seconds since 1970.
    record->date = header->exifDate ? *header->exifDate : double(modifiedNs) / 1e9;
    record->storedWidth = header->width;
    record->storedHeight = header->height;
    // Only JPEG headers supply an orientation here; PNGs are taken as upright.
    record->orientation = header->format == gfx::ImageFormat::Jpeg ? gfx::orientationFromExif(header->exifOrientation)
                                                                   : gfx::ImageOrientation::Up;
    return record;
}

// Builds one group per album folder, in albumFolders order.
std::vector<std::shared_ptr<GroupRecord>> scanGroups(const LibraryContext& context, AssetsGroupType types) {
    std::vector<std::shared_ptr<GroupRecord>> groups;
    for (const AlbumFolder& album : albumFolders(context, types)) {
        auto group = std::make_shared<GroupRecord>();
        group->name = album.name;
        group->key = album.key;
        // The group id hashes the key with a "group:" prefix, so it stays the same across scans.
        group->persistentID = hashText(stableHash("group:" + album.key));
        group->type = album.type;
        group->folder = album.folder;
        for (const std::string& name : pictureNames(album.folder)) {
            // Files that give no record are left out; each record that is listed enters the id
            // index.
            if (auto record = recordForFile(album.folder, album.key, name)) {
                rememberAsset(record);
                group->assets.push_back(std::move(record));
            }
        }
        // stable_sort keeps name order among equal dates, so files with the same date stay
        // alphabetical.
        std::stable_sort(group->assets.begin(), group->assets.end(), [](const auto& a, const auto& b) {
            return a->date < b->date;  // names were sorted already
        });
        groups.push_back(std::move(group));
    }
    return groups;
}

void rememberAsset(const std::shared_ptr<const AssetRecord>& record) {
    // An id that is not 16 hex digits is not indexed.
    auto id = parseHashText(record->id);
    if (!id) return;
    Caches& c = caches();
    std::lock_guard lock(c.mutex);
    if (c.ids.size() >= kMaxIdIndexEntries) c.ids.clear();
    c.ids[*id] = record;
}

std::shared_ptr<const AssetRecord> findAsset(const LibraryContext& context, std::uint64_t id) {
    std::shared_ptr<const AssetRecord> known;
    {
        Caches& c = caches();
        std::lock_guard lock(c.mutex);
        if (auto it = c.ids.find(id); it != c.ids.end()) known = it->second;
    }
    // A remembered place counts only when it still belongs to this library under the same key.
    if (known) {
        // Rebuilds the remembered record from disk. Its folder must still map to a key under this
        // context, and the rebuilt id must equal the old one, which holds only when the key and
        // the file name are unchanged. A changed header is picked up on the way.
        const fs::path folder = known->path.parent_path();
        if (auto key = groupKeyFor(context, folder)) {
            auto fresh = recordForFile(folder, *key, known->filename);
            if (fresh && fresh->id == known->id) return fresh;
        }
    }
    // Slow path: hashes each listed name's key and reads a header only for the first match; that
    // result is returned even when it is null.
    for (const AlbumFolder& album : albumFolders(context, kAssetsGroupAll)) {
        for (const std::string& name : pictureNames(album.folder)) {
            if (stableHash(assetKey(album.key, name)) != id) continue;
            auto record = recordForFile(album.folder, album.key, name);
            if (record) rememberAsset(record);
            return record;
        }
    }
    return nullptr;
}

std::string assetURLFor(const AssetRecord& record) {
    // Builds the fixed prefix, then the extension, then the query, as in asset.JPG?id=<16 hex
    // digits>&ext=JPG.
    return "assets-library://asset/asset." + record.extension + "?id=" + record.id + "&ext=" + record.extension;
}

// Needs the fixed prefix and a query. The first parameter that starts with "id=" decides, and its
// value must be 16 hex digits; other parameters, ext included, are ignored.
std::optional<std::uint64_t> idFromAssetURL(std::string_view url) {
    constexpr std::string_view kPrefix = "assets-library://asset/asset.";
    if (url.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    const auto query = url.find('?');
    if (query == std::string_view::npos) return std::nullopt;
    std::string_view rest = url.substr(query + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view param = rest.substr(0, amp);
        if (param.substr(0, 3) == "id=") return parseHashText(param.substr(3));
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
    return std::nullopt;
}

gfx::Image decodeAsset(const AssetRecord& record, int minWidth, int minHeight) {
    caches();  // its reset hook zeroes the counts
    ++(base::RunLoop::isMainThread() ? gMainThreadDecodes : gOtherDecodes);
    // The file is opened only through its recorded path, which was listed from an album folder.
    auto data = base::FileManager::readFile(record.path, kMaxPictureFileBytes);
    if (!data) return {};
    // The format is sniffed from the bytes, not taken from the extension or from record.format.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data->data()), data->size());
    switch (gfx::sniffImageFormat(bytes)) {
        case gfx::ImageFormat::Jpeg: {
            gfx::JpegDecodeOptions options;
            options.minWidth = std::max(minWidth, 0);
            options.minHeight = std::max(minHeight, 0);
            options.use = gfx::PictureUse::LibraryPhoto;
            return gfx::Jpeg::decode(bytes, options);
        }
        case gfx::ImageFormat::Png:
            // PNG decodes take no size minimums.
            return gfx::Png::decode(bytes, gfx::PictureUse::LibraryPhoto);
        default:
            return {};
    }
}

// Decoding happens without the lock, so concurrent misses on one key may each decode; only the
// first thread to take the lock inserts its result.
gfx::Image cachedThumbnail(const AssetRecord& record, ThumbnailKind kind, const LibraryContext& context) {
    // Full-screen pictures are large and follow the screen size: made afresh each time.
    if (kind == ThumbnailKind::FullScreen) return makeThumbnail(record, kind, context);
    if (gfx::Image kept = thumbnailIfCached(record, kind)) return kept;
    const std::string key = thumbnailKey(record, kind);
    Caches& c = caches();
    gfx::Image image = makeThumbnail(record, kind, context);
    if (!image) return image;
    const std::size_t bytes = imageBytes(image);
    // With the 48 MiB budget, anything above 12 MiB is returned without being cached, and this
    // bound also keeps a new entry from being evicted by its own insertion.
    if (bytes > kThumbnailCacheBudget / 4) return image;  // too big to be worth keeping
    std::lock_guard lock(c.mutex);
    if (c.lruIndex.count(key)) return image;  // another thread made it meanwhile
    c.lru.emplace_front(key, image);
    c.lruIndex[key] = c.lru.begin();
    c.thumbnailBytes += bytes;
    // Evicts least recently used entries from the back until the total fits the budget.
    while (c.thumbnailBytes > kThumbnailCacheBudget && !c.lru.empty()) {
        c.thumbnailBytes -= imageBytes(c.lru.back().second);
        c.lruIndex.erase(c.lru.back().first);
        c.lru.pop_back();
    }
    return image;
}

gfx::Image thumbnailIfCached(const AssetRecord& record, ThumbnailKind kind) {
    if (kind == ThumbnailKind::FullScreen) return {};
    const std::string key = thumbnailKey(record, kind);
    Caches& c = caches();
    std::lock_guard lock(c.mutex);
    if (auto it = c.lruIndex.find(key); it != c.lruIndex.end()) {
        // splice moves the node to the front without invalidating the iterator stored in lruIndex.
        c.lru.splice(c.lru.begin(), c.lru, it->second);
        return it->second->second;
    }
    return {};
}

// Each count is an atomic read on its own, so the pair is not read as one snapshot.
std::pair<int, int> assetDecodeCounts() { return {gMainThreadDecodes.load(), gOtherDecodes.load()}; }

void clearLibraryCaches() { caches().clear(); }

std::size_t thumbnailCacheBytes() {
    Caches& c = caches();
    std::lock_guard lock(c.mutex);
    return c.thumbnailBytes;
}

}  // namespace media::detail
