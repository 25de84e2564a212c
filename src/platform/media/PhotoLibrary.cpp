/*
 * Keeps the photo-library permission in a shared, reset-hooked Authorization, and wraps shared,
 * read-only asset and group records with a LibraryContext of folders and screen pixel size. Asset,
 * AssetRepresentation and AssetsGroup are thin views over those records that delegate decoding and
 * thumbnails to detail helpers. AssetsLibrary checks access first, which may record the prompt
 * answer. It then scans groups on a global-queue worker and reports them on the main thread, or
 * looks up a URL and answers on the worker.
 */
#include "platform/media/PhotoLibrary.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "platform/base/DispatchQueue.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/media/internal/LibraryStore.h"
#include "platform/media/internal/PictureHeader.h"

namespace fs = std::filesystem;

namespace media {
namespace photo_library {

// `status` overrides Settings once set. `promptAnswer` is what a simulated prompt answers and is
// recorded in `status` by askForAccess.
struct Authorization {
    std::mutex mutex;
    std::optional<AuthorizationStatus> status;  // set by code or by an answered prompt
    AuthorizationStatus promptAnswer = AuthorizationStatus::Authorized;
};

Authorization& authorization() {
    // Allocated once and never freed; the reset hook clears the override and restores the
    // Authorized prompt answer.
    static Authorization* instance = [] {
        auto* a = new Authorization;
        base::addResetHook([a] {
            std::lock_guard lock(a->mutex);
            a->status.reset();
            a->promptAnswer = AuthorizationStatus::Authorized;
        });
        return a;
    }();
    return *instance;
}

}  // namespace photo_library

AuthorizationStatus detail::askForAccess() {
    using namespace photo_library;
    // Read before taking the mutex: authorizationStatus locks the same non-recursive mutex, so
    // holding it here would deadlock.
    const AuthorizationStatus now = AssetsLibrary::authorizationStatus();
    if (now != AuthorizationStatus::NotDetermined) return now;
    Authorization& a = authorization();
    std::lock_guard lock(a.mutex);
    // Recording the answer means only the first call with an undetermined status "prompts"; later
    // calls return the stored status.
    a.status = a.promptAnswer;
    return a.promptAnswer;
}

std::optional<Error> detail::accessError(AuthorizationStatus status) {
    switch (status) {
        case AuthorizationStatus::Restricted:
            return Error{kErrorAccessRestricted, "Access to the photo library is restricted"};
        case AuthorizationStatus::Denied:
            return Error{kErrorAccessUserDenied, "User denied access to the photo library"};
        default:
            // NotDetermined and Authorized give no error.
            return std::nullopt;
    }
}

namespace photo_library {

std::shared_ptr<const detail::LibraryContext> makeContext(fs::path libraryFolder, fs::path albumFolder) {
    auto context = std::make_shared<detail::LibraryContext>();
    context->libraryFolder = std::move(libraryFolder);
    context->albumFolder = std::move(albumFolder);
    const base::Settings::Screen screen = base::Settings::shared().screen();
    // Points times scale, rounded: a width of 375 at scale 2 gives 750 pixels.
    context->screenPixelWidth = static_cast<int>(std::lround(screen.width * screen.scale));
    context->screenPixelHeight = static_cast<int>(std::lround(screen.height * screen.scale));
    return context;
}

}  // namespace photo_library

using namespace photo_library;

// ---- AssetRepresentation

AssetRepresentation::AssetRepresentation(std::shared_ptr<const detail::AssetRecord> record,
                                         std::shared_ptr<const detail::LibraryContext> context)
    : record_(std::move(record)), context_(std::move(context)) {}

const std::string& AssetRepresentation::filename() const { return record_->filename; }

std::string AssetRepresentation::url() const { return detail::assetURLFor(*record_); }

std::string AssetRepresentation::UTI() const {
    // Every format other than PNG reports JPEG.
    return record_->format == gfx::ImageFormat::Png ? "public.png" : "public.jpeg";
}

std::int64_t AssetRepresentation::size() const { return record_->byteSize; }

std::vector<std::uint8_t> AssetRepresentation::getBytes(std::int64_t offset, std::size_t length, Error* error) const {
    std::vector<std::uint8_t> out;
    auto fail = [&](std::string text) {
        if (error) *error = Error{kErrorDataUnavailable, std::move(text)};
        return std::vector<std::uint8_t>{};
    };
    if (offset < 0) return fail("Offset out of range");
    // O_NOFOLLOW makes the open fail on a symbolic link, which is reported as unavailable.
    const int fd = ::open(record_->path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail("The picture is no longer available");
    const off_t end = ::lseek(fd, 0, SEEK_END);
    // An offset equal to the file size passes and yields an empty result with no error.
    if (end < 0 || offset > end) {
        ::close(fd);
        return fail("Offset out of range");
    }
    const std::size_t available = static_cast<std::size_t>(end - offset);
    // Example: a 1000-byte file, offset 900 and length 500 give at most 100 bytes, also capped by
    // kMaxRangeBytes.
    out.resize(std::min({length, available, kMaxRangeBytes}));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t r = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset) + done);
        // Stops at end of file or a read error and returns what was read so far, so a short result
        // is not an error.
        if (r <= 0) break;
        done += static_cast<std::size_t>(r);
    }
    ::close(fd);
    out.resize(done);
    // A success clears any earlier error to a default Error.
    if (error) *error = Error{};
    return out;
}

gfx::Image AssetRepresentation::fullResolutionImage() const {
    const gfx::Image decoded = detail::decodeAsset(*record_);
    // The picture's orientation is dropped here; orientation() gives it back to callers such as
    // ImagePicker::pickAsset.
    return decoded ? gfx::Image(decoded.bitmap(), 1.0, gfx::ImageOrientation::Up) : gfx::Image();
}

gfx::Image AssetRepresentation::fullScreenImage() const {
    return detail::cachedThumbnail(*record_, detail::ThumbnailKind::FullScreen, *context_);
}

gfx::ImageOrientation AssetRepresentation::orientation() const { return record_->orientation; }

gfx::Size AssetRepresentation::dimensions() const {
    // When orientationSwapsSides holds, a stored 4000 × 3000 picture reports 3000 × 4000, its
    // upright size.
    const bool swap = gfx::orientationSwapsSides(record_->orientation);
    return gfx::Size{double(swap ? record_->storedHeight : record_->storedWidth),
                     double(swap ? record_->storedWidth : record_->storedHeight)};
}

// ---- Asset

Asset::Asset(std::shared_ptr<const detail::AssetRecord> record, std::shared_ptr<const detail::LibraryContext> context)
    : record_(record), representation_(record, std::move(context)) {}

double Asset::date() const { return record_->date; }

std::string Asset::assetURL() const { return detail::assetURLFor(*record_); }

const std::string& Asset::identifier() const { return record_->id; }

std::string Asset::description() const { return "ALAsset - Type:Photo, URLs:" + assetURL(); }

gfx::Image Asset::thumbnail() const {
    return detail::cachedThumbnail(*record_, detail::ThumbnailKind::Square, detail::LibraryContext{});
}

gfx::Image Asset::aspectRatioThumbnail() const {
    return detail::cachedThumbnail(*record_, detail::ThumbnailKind::AspectRatio, detail::LibraryContext{});
}

gfx::Image Asset::cachedThumbnail() const {
    return detail::thumbnailIfCached(*record_, detail::ThumbnailKind::Square);
}

gfx::Image Asset::cachedAspectRatioThumbnail() const {
    return detail::thumbnailIfCached(*record_, detail::ThumbnailKind::AspectRatio);
}

const fs::path& Asset::path() const { return record_->path; }

// ---- AssetsGroup

AssetsGroup::AssetsGroup(std::shared_ptr<const detail::GroupRecord> record,
                         std::shared_ptr<const detail::LibraryContext> context)
    : record_(std::move(record)), context_(std::move(context)) {}

const std::string& AssetsGroup::name() const { return record_->name; }

const std::string& AssetsGroup::persistentID() const { return record_->persistentID; }

AssetsGroupType AssetsGroup::type() const { return record_->type; }

std::string AssetsGroup::url() const { return "assets-library://group/?id=" + record_->persistentID; }

std::size_t AssetsGroup::numberOfAssets() const {
    // The AllVideos filter shows no assets, and this count bounds the poster and every
    // enumeration.
    return filter_ == AssetsFilter::AllVideos ? 0 : record_->assets.size();
}

gfx::Image AssetsGroup::posterImage() const {
    if (numberOfAssets() == 0) return {};
    // The poster is the group's last asset.
    return detail::cachedThumbnail(*record_->assets.back(), detail::ThumbnailKind::Square, *context_);
}

AssetPtr AssetsGroup::posterAsset() const {
    if (numberOfAssets() == 0) return nullptr;
    return std::make_shared<Asset>(record_->assets.back(), context_);
}

void AssetsGroup::enumerateAssetsUsingBlock(const AssetsBlock& block) const {
    enumerateAssetsWithOptions(EnumerationOptions::Forward, block);
}

void AssetsGroup::enumerateAssetsWithOptions(EnumerationOptions options, const AssetsBlock& block) const {
    std::vector<std::size_t> all(numberOfAssets());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    enumerateAssetsAtIndexes(std::move(all), options, block);
}

void AssetsGroup::enumerateAssetsAtIndexes(std::vector<std::size_t> indexes, EnumerationOptions options,
                                           const AssetsBlock& block) const {
    // Runs synchronously on the caller's thread and calls `block` with the surviving indexes only.
    if (!block) return;
    const std::size_t count = numberOfAssets();
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // Example: indexes [5, 1, 1, 9] with 6 assets become [1, 5], or [5, 1] when reversed.
    indexes.erase(std::lower_bound(indexes.begin(), indexes.end(), count), indexes.end());
    if (options == EnumerationOptions::Reverse) std::reverse(indexes.begin(), indexes.end());
    bool stop = false;
    for (std::size_t index : indexes) {
        auto asset = std::make_shared<Asset>(record_->assets[index], context_);
        block(asset, index, &stop);
        // A stop returns at once, so the closing nullptr call is skipped.
        if (stop) return;
    }
    // The closing call with a null asset and kNotFound tells the block the enumeration is over.
    block(nullptr, kNotFound, &stop);
}

// ---- AssetsLibrary

AssetsLibrary::AssetsLibrary()
    : context_(makeContext(base::Settings::shared().libraryFolder(), base::Settings::shared().albumFolder())) {}

AssetsLibrary::AssetsLibrary(fs::path libraryFolder, fs::path albumFolder)
    : context_(makeContext(std::move(libraryFolder), std::move(albumFolder))) {}

const fs::path& AssetsLibrary::libraryFolder() const { return context_->libraryFolder; }

const fs::path& AssetsLibrary::albumFolder() const { return context_->albumFolder; }

AuthorizationStatus AssetsLibrary::authorizationStatus() {
    Authorization& a = authorization();
    {
        std::lock_guard lock(a.mutex);
        if (a.status) return *a.status;
    }
    const auto value = base::Settings::shared().integer("photoLibraryAuthorization", 3);
    return value >= 0 && value <= 3 ? static_cast<AuthorizationStatus>(value) : AuthorizationStatus::Authorized;
}

void AssetsLibrary::setAuthorizationStatus(AuthorizationStatus status) {
    Authorization& a = authorization();
    std::lock_guard lock(a.mutex);
    a.status = status;
}

void AssetsLibrary::setAuthorizationPromptAnswerForTesting(AuthorizationStatus answer) {
    Authorization& a = authorization();
    std::lock_guard lock(a.mutex);
    a.promptAnswer = answer;
}

void AssetsLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> handler) {
    base::RunLoop::main().post([handler = std::move(handler)] {
        const AuthorizationStatus status = detail::askForAccess();
        if (handler) handler(status);
    });
}

void AssetsLibrary::enumerateGroupsWithTypes(AssetsGroupType types, GroupsBlock block, FailureBlock failure) const {
    // Access is settled on the calling thread, which may record the prompt answer. A failure is
    // posted to the main thread and the scan never starts.
    if (auto error = detail::accessError(detail::askForAccess())) {
        base::RunLoop::main().post([failure = std::move(failure), error = *error] {
            if (failure) failure(error);
        });
        return;
    }
    // The context is copied into the tasks, so they keep working after this library object is
    // gone.
    auto context = context_;
    base::DispatchQueue::global()->async([context, types, block = std::move(block)]() mutable {
        auto records = detail::scanGroups(*context, types);
        base::RunLoop::main().post([context, records = std::move(records), block = std::move(block)] {
            if (!block) return;
            bool stop = false;
            for (const auto& record : records) {
                block(std::make_shared<AssetsGroup>(record, context), &stop);
                if (stop) break;
            }
            // Unlike enumerateAssetsAtIndexes, the closing nullptr call is made even after the
            // block asked to stop.
            block(nullptr, &stop);
        });
    });
}

void AssetsLibrary::assetForURL(std::string_view url, AssetResultBlock result, FailureBlock failure) const {
    auto context = context_;
    // Access is settled on the calling thread; the answer arrives on a worker thread, not the main
    // thread.
    const auto error = detail::accessError(detail::askForAccess());
    base::DispatchQueue::global()->async(
        [context, error, url = std::string(url), result = std::move(result), failure = std::move(failure)] {
            // Exactly one block answers, so a caller waiting for the answer never hangs.
            if (error && failure) return failure(*error);
            AssetPtr asset;
            // With an access error and no failure block, or a URL without an id, or an id not
            // found, `result` gets a null asset.
            if (auto id = error ? std::nullopt : detail::idFromAssetURL(url)) {
                if (auto record = detail::findAsset(*context, *id)) asset = std::make_shared<Asset>(record, context);
            }
            if (result) result(asset);
        });
}

}  // namespace media
