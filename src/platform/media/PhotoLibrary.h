#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/media/MediaError.h"

namespace media {

namespace detail {
struct AssetRecord;
struct LibraryContext;
struct GroupRecord;
}  // namespace detail

// The photo library, folder-backed:
//   - every folder under Settings "libraryFolder" is an album (nested folders are albums of
//     their own, named by their path below the library, "Trips/2019"; at most four levels;
//     links and hidden folders are not followed);
//   - the library folder's own pictures (a desktop's pictures folder holds photos beside its
//     folders) are an album named as the folder, listed when it holds some;
//   - Settings "albumFolder" is the saved-photos album (the app's own "ZGB Comics" by default),
//     the one the app writes to; it is listed first, and listed even while it does not exist yet;
//   - an asset is a JPEG or PNG file directly inside an album folder. Other files, links,
//     hidden files and names that are not plain file names are skipped; pictures whose size
//     cannot be read from their header are skipped too.
//
// An asset's date is its EXIF DateTimeOriginal (else the EXIF DateTime, read as local time),
// else the file's modification time. Within an album assets are indexed oldest first, as on
// the phone: enumerate in reverse for newest first. Equal dates keep file-name order.
//
// Identity: an asset's id is a hash of its path relative to the library folder (16
// hexadecimal digits), so it is the same in every library instance and every run, and
// changes when the file is renamed or moved. Its URL is
//   assets-library://asset/asset.<EXT>?id=<id>&ext=<EXT>
// (EXT the file's extension in upper case). A URL never carries a path: look-up by URL
// searches the library's own files for the id, so no text from a URL is ever joined to a
// folder. An album's persistent id is a hash of its folder's relative path. An album folder
// outside the library folder takes the fixed key of the saved-photos album instead.
//
// Listing reads only picture headers (size, EXIF orientation and date), cached per file;
// nothing is decoded until a picture is asked for. Thumbnails are decoded at a reduced DCT
// scale and kept in a shared in-memory cache bounded by size (least recently used goes first).
// A broken, truncated or oversized picture gives no image (a null gfx::Image), never a crash.

enum class AuthorizationStatus : int {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

// Album types, as flags.
using AssetsGroupType = std::uint32_t;
inline constexpr AssetsGroupType kAssetsGroupLibrary = 1u << 0;
inline constexpr AssetsGroupType kAssetsGroupAlbum = 1u << 1;
inline constexpr AssetsGroupType kAssetsGroupSavedPhotos = 1u << 4;
inline constexpr AssetsGroupType kAssetsGroupAll = 0xFFFFFFFFu;

// Everything here is a photo; a videos-only filter counts and lists nothing.
enum class AssetsFilter { AllAssets, AllPhotos, AllVideos };

enum class EnumerationOptions { Forward, Reverse };

// The index passed with the end mark of an asset enumeration.
inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Pixel sizes of the two thumbnails (scale 1, upright).
inline constexpr int kThumbnailPixels = 150;             // square, centre cut
inline constexpr int kAspectRatioThumbnailPixels = 256;  // longer side, aspect kept
// Bytes-by-range reads return at most this many bytes per call.
inline constexpr std::size_t kMaxRangeBytes = std::size_t{64} << 20;

// The bytes and pictures of an asset.
class AssetRepresentation {
public:
    AssetRepresentation(std::shared_ptr<const detail::AssetRecord> record,
                        std::shared_ptr<const detail::LibraryContext> context);

    // The file's own name: always a plain file name (no folders, no "..", no control
    // characters), so it can be joined to a folder as it is.
    const std::string& filename() const;
    // The asset's URL (see above).
    std::string url() const;
    // "public.jpeg" or "public.png".
    std::string UTI() const;
    // Byte size of the file when the library was read.
    std::int64_t size() const;
    // Up to `length` bytes from `offset` (at most kMaxRangeBytes); fewer at the end of the
    // file. Empty with `error` set when the file is gone or the offset lies beyond its end.
    std::vector<std::uint8_t> getBytes(std::int64_t offset, std::size_t length, Error* error = nullptr) const;

    // The stored pixels at full size, not turned (like the phone's bitmap): wrap them with
    // scale() and orientation() to see them upright. Null when the file cannot be decoded.
    gfx::Image fullResolutionImage() const;
    // Upright, fitted inside the screen's pixel size (Settings screen size × scale) and never
    // enlarged (a scaled decode at most 1 % larger is kept as it is: the views showing it scale
    // it); scale 1, orientation up.
    gfx::Image fullScreenImage() const;
    double scale() const { return 1.0; }
    // From the EXIF orientation (Up for PNG).
    gfx::ImageOrientation orientation() const;
    // Upright size in pixels (sides swapped for a quarter-turned picture).
    gfx::Size dimensions() const;

private:
    std::shared_ptr<const detail::AssetRecord> record_;
    std::shared_ptr<const detail::LibraryContext> context_;
};

// One picture of the library. Stays valid (its pictures readable while the file exists) as
// long as it is held, independently of the library object it came from. Safe to use from any
// thread.
class Asset {
public:
    static constexpr std::string_view kTypePhoto = "ALAssetTypePhoto";

    Asset(std::shared_ptr<const detail::AssetRecord> record, std::shared_ptr<const detail::LibraryContext> context);

    // Seconds since 1970 (see above).
    double date() const;
    std::string_view type() const { return kTypePhoto; }
    std::string assetURL() const;
    // The stable id (16 hexadecimal digits).
    const std::string& identifier() const;
    // A text naming the asset by its URL: two assets of the same file describe alike.
    std::string description() const;

    // Square, upright, kThumbnailPixels on a side (null when the file cannot be decoded).
    gfx::Image thumbnail() const;
    // Upright, aspect kept, longer side kAspectRatioThumbnailPixels (never enlarged; a scaled
    // decode at most 1 % larger is kept as it is: the views showing it scale it).
    gfx::Image aspectRatioThumbnail() const;
    // The same when the thumbnail cache holds them, else null: these never decode. (Screens
    // take the others through AssetPictures, off the main thread.)
    gfx::Image cachedThumbnail() const;
    gfx::Image cachedAspectRatioThumbnail() const;
    const AssetRepresentation& defaultRepresentation() const { return representation_; }

    // The file (for the album writer and tests).
    const std::filesystem::path& path() const;

private:
    std::shared_ptr<const detail::AssetRecord> record_;
    AssetRepresentation representation_;
};
using AssetPtr = std::shared_ptr<Asset>;

// An album: a snapshot of its folder taken when the library listed it.
class AssetsGroup {
public:
    // (asset, index, stop): set *stop to end early. After the last asset the block is called
    // once more with a null asset and kNotFound (the end mark), unless it was stopped.
    using AssetsBlock = std::function<void(const AssetPtr& result, std::size_t index, bool* stop)>;

    AssetsGroup(std::shared_ptr<const detail::GroupRecord> record, std::shared_ptr<const detail::LibraryContext> context);

    const std::string& name() const;
    // A stable id (16 hexadecimal digits); stays the same across runs.
    const std::string& persistentID() const;
    AssetsGroupType type() const;
    // assets-library://group/?id=<persistent id>
    std::string url() const;

    void setAssetsFilter(AssetsFilter filter) { filter_ = filter; }
    AssetsFilter assetsFilter() const { return filter_; }
    // Assets under the filter.
    std::size_t numberOfAssets() const;
    // The newest asset's square thumbnail; null for an empty album.
    gfx::Image posterImage() const;
    // The newest asset (whose thumbnail is the poster); null for an empty album.
    std::shared_ptr<Asset> posterAsset() const;

    // Synchronous, on the calling thread; index 0 is the oldest asset.
    void enumerateAssetsUsingBlock(const AssetsBlock& block) const;
    void enumerateAssetsWithOptions(EnumerationOptions options, const AssetsBlock& block) const;
    // The given indexes only (sorted, duplicates and indexes past the end dropped), in index
    // order or reversed.
    void enumerateAssetsAtIndexes(std::vector<std::size_t> indexes, EnumerationOptions options,
                                  const AssetsBlock& block) const;

private:
    std::shared_ptr<const detail::GroupRecord> record_;
    std::shared_ptr<const detail::LibraryContext> context_;
    AssetsFilter filter_ = AssetsFilter::AllAssets;
};
using AssetsGroupPtr = std::shared_ptr<AssetsGroup>;

// Posted on the main thread when the app's own album writes change the library. Its user
// information holds four arrays of URL texts: "updatedAssets", "updatedAssetGroups",
// "deletedAssetGroups", "insertedAssetGroups". Changes made to the folders by other programs
// are not watched.
inline constexpr std::string_view kAssetsLibraryChangedNotification = "ALAssetsLibraryChangedNotification";

// The access object. Its folders and the screen size are read from Settings when it is made.
class AssetsLibrary {
public:
    // (group, stop): one call per album, then one call with a null group (the end mark; it
    // comes even after a stop). All on the main thread, in later turns of the main loop.
    using GroupsBlock = std::function<void(const AssetsGroupPtr& group, bool* stop)>;
    using FailureBlock = std::function<void(const Error& error)>;
    // A null asset when the URL names no asset of the library.
    using AssetResultBlock = std::function<void(const AssetPtr& asset)>;
    // The new asset's URL, or an error (then the URL is empty).
    using WriteCompletion = std::function<void(const std::string& assetURL, const std::optional<Error>& error)>;

    AssetsLibrary();
    AssetsLibrary(std::filesystem::path libraryFolder, std::filesystem::path albumFolder);

    // Access to the library. The status starts from Settings "photoLibraryAuthorization"
    // (0–3; authorised when unset) until set here or answered; tests set it.
    static AuthorizationStatus authorizationStatus();
    static void setAuthorizationStatus(AuthorizationStatus status);
    // When not yet determined, the stand-in asks no one: the status becomes the prompt answer
    // (authorised unless a test chose otherwise). The answer arrives on the main thread.
    static void requestAuthorization(std::function<void(AuthorizationStatus)> handler);
    static void setAuthorizationPromptAnswerForTesting(AuthorizationStatus answer);

    // Lists the albums of the given types in the background and reports them on the main
    // thread: the saved-photos album first, then the other folders in name order. Without
    // access (restricted, denied, or a prompt answered no) `failure` gets the error instead.
    void enumerateGroupsWithTypes(AssetsGroupType types, GroupsBlock block, FailureBlock failure) const;

    // Finds an asset by its URL. Both blocks run on a background thread, never on the main
    // thread (a caller on the main thread may wait for it); callers move to the main thread
    // themselves. Exactly one block runs: malformed URLs and unknown ids give a null asset,
    // and so does a missing access when no failure block is given.
    void assetForURL(std::string_view url, AssetResultBlock result, FailureBlock failure) const;

    // Writes into the saved-photos album with a fresh file name ("IMG_0001.JPG", ... after the
    // highest number there, the next free one when taken meanwhile): a
    // picture as JPEG (quality 0.9, upright) or, when it has transparent pixels, as PNG; data
    // as it is when it is a JPEG or PNG. The write happens in the background, atomically, and
    // the completion runs on the main thread; the change notification follows a success.
    void writeImageToSavedPhotosAlbum(const gfx::Image& image, WriteCompletion completion) const;
    void writeImageDataToSavedPhotosAlbum(std::vector<std::uint8_t> data, WriteCompletion completion) const;
    // Tests: every following write fails with this error (nullopt: writes work again).
    static void setWriteFailureForTesting(std::optional<Error> failure);
    // Tests: runs after a write's temporary is complete, before it is named; false ends the
    // write there as a kill would (the temporary stays behind, unclaimed).
    static void setBeforeNamingHookForTesting(std::function<bool(const std::filesystem::path& temporary)> hook);
    // Tests: runs each time a write has chosen a free name, just before it takes it.
    static void setNameChosenHookForTesting(std::function<void(const std::filesystem::path& name)> hook);
    // A write goes through a hidden temporary of the album's own naming
    // (".zgbcomics-album-XXXXXX") that it names only where no file has the name, so nothing in
    // the album is ever replaced. Start-up removes what a kill left of one: the regular files of
    // `albumFolder` with that naming (or the ".IMG_<n>.JPG.tmp-XXXXXX" of earlier versions) that
    // no live write holds; no other file. Gives the number removed.
    static int removeLeftoversOfWrites(const std::filesystem::path& albumFolder);
    static bool isLeftoverOfWrite(std::string_view name);

    const std::filesystem::path& libraryFolder() const;
    const std::filesystem::path& albumFolder() const;

private:
    std::shared_ptr<const detail::LibraryContext> context_;
};

// The plain album write (a picture and a completion with the error, or none when saved), on
// the main thread.
void imageWriteToSavedPhotosAlbum(const gfx::Image& image, std::function<void(const std::optional<Error>&)> completion);

}  // namespace media
