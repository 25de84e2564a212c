#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/media/PhotoLibrary.h"

namespace media::detail {

// The folders (and the screen) a library object was made with.
struct LibraryContext {
    std::filesystem::path libraryFolder;
    std::filesystem::path albumFolder;
    int screenPixelWidth = 750;
    int screenPixelHeight = 1334;
};

struct AssetRecord {
    std::filesystem::path path;    // the file
    std::string key;               // its path relative to the library (see assetKey)
    std::string id;                // hashText(stableHash(key))
    std::string filename;          // plain file name
    std::string extension;         // upper case: "JPG", "JPEG", "PNG"
    gfx::ImageFormat format = gfx::ImageFormat::Unknown;
    std::int64_t byteSize = 0;
    std::int64_t modifiedNs = 0;   // file time, for the caches
    double date = 0;               // EXIF date or the file time, seconds since 1970
    int storedWidth = 0;
    int storedHeight = 0;
    gfx::ImageOrientation orientation = gfx::ImageOrientation::Up;
};

struct GroupRecord {
    std::string name;
    std::string key;
    std::string persistentID;
    AssetsGroupType type = kAssetsGroupAlbum;
    std::filesystem::path folder;
    std::vector<std::shared_ptr<const AssetRecord>> assets;  // oldest first
};

// The key of the saved-photos album when its folder lies outside the library folder.
inline constexpr std::string_view kOutsideSavedPhotosKey = "\x01saved-photos";

// Where an album folder sits: its relative path below the library ("" for the library folder
// itself), or the saved-photos key for the album folder outside it. nullopt for a folder that
// is neither.
std::optional<std::string> groupKeyFor(const LibraryContext& context, const std::filesystem::path& folder);

// The record of one file of an album folder (header read, cached by file time and size);
// nullopt for anything that is not a listable picture.
std::shared_ptr<const AssetRecord> recordForFile(const std::filesystem::path& folder, std::string_view groupKey,
                                                 const std::string& filename);

// Albums of the given types, with their assets.
std::vector<std::shared_ptr<GroupRecord>> scanGroups(const LibraryContext& context, AssetsGroupType types);

// The asset with this id, or null; looks in the id index first, then walks the album folders
// comparing hashes of file names (no header is read until the id matches).
std::shared_ptr<const AssetRecord> findAsset(const LibraryContext& context, std::uint64_t id);

// Remembers where an id lives (listing and writing fill it).
void rememberAsset(const std::shared_ptr<const AssetRecord>& record);

std::string assetURLFor(const AssetRecord& record);
// The id from an asset URL, or nullopt.
std::optional<std::uint64_t> idFromAssetURL(std::string_view url);

// Decoding. `minWidth` / `minHeight` ask a JPEG for a reduced DCT scale (upright sizes).
// The result keeps the picture's orientation (not turned).
gfx::Image decodeAsset(const AssetRecord& record, int minWidth = 0, int minHeight = 0);

enum class ThumbnailKind { Square, AspectRatio, FullScreen };
// Upright thumbnails from the shared cache, decoded on a miss (full-screen pictures are not
// cached).
gfx::Image cachedThumbnail(const AssetRecord& record, ThumbnailKind kind, const LibraryContext& context);
// The thumbnail when the cache holds it, else null: never decodes.
gfx::Image thumbnailIfCached(const AssetRecord& record, ThumbnailKind kind);
// Decodes of library files so far: (on the main thread, on other threads).
std::pair<int, int> assetDecodeCounts();

// Access: resolves a not-yet-determined status with the prompt answer and returns the status;
// the error that a status without access gives.
AuthorizationStatus askForAccess();
std::optional<Error> accessError(AuthorizationStatus status);

// The caches' bounds (entries / bytes) and a way to empty them.
void clearLibraryCaches();
std::size_t thumbnailCacheBytes();

}  // namespace media::detail
