// The album writes of AssetsLibrary: fresh names, atomic files, completion on the main thread.
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/Png.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/internal/LibraryStore.h"
#include "platform/media/internal/PictureHeader.h"

namespace fs = std::filesystem;

namespace media {
namespace saved_photos {

constexpr double kJpegQuality = 0.9;

struct WriteState {
    std::mutex mutex;
    std::optional<Error> failure;     // tests
    std::set<std::string> reserved;   // names being written right now (full paths)
};

WriteState& writeState() {
    static WriteState* instance = [] {
        auto* s = new WriteState;
        base::addResetHook([s] {
            std::lock_guard lock(s->mutex);
            s->failure.reset();
        });
        return s;
    }();
    return *instance;
}

bool hasTransparency(const gfx::Image& image) {
    const gfx::Bitmap& bitmap = *image.bitmap();
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint32_t* row = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            if ((row[x] >> 24) != 0xFF) return true;
        }
    }
    return false;
}

// "IMG_<n>" numbers in use, so a new name follows the highest.
int highestNumber(const fs::path& folder) {
    int highest = 0;
    for (const std::string& name : base::FileManager::contentsOfDirectory(folder)) {
        if (name.size() < 5 || name.compare(0, 4, "IMG_") != 0) continue;
        int n = 0, digits = 0;
        for (std::size_t i = 4; i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 9; ++i, ++digits) {
            n = n * 10 + (name[i] - '0');
        }
        if (digits > 0) highest = std::max(highest, n);
    }
    return highest;
}

// A name no file has and no write in progress holds; released by the caller.
fs::path reserveName(const fs::path& folder, const char* extension) {
    WriteState& s = writeState();
    std::lock_guard lock(s.mutex);
    for (int n = highestNumber(folder) + 1;; ++n) {
        fs::path path = folder / base::stringf("IMG_%04d.%s", n, extension);
        if (s.reserved.count(path.string()) || base::FileManager::fileExists(path)) continue;
        std::error_code ec;
        if (fs::is_symlink(path, ec)) continue;  // a dangling link is taken too
        s.reserved.insert(path.string());
        return path;
    }
}

void release(const fs::path& path) {
    WriteState& s = writeState();
    std::lock_guard lock(s.mutex);
    s.reserved.erase(path.string());
}

void finish(AssetsLibrary::WriteCompletion completion, std::string url, std::optional<Error> error) {
    base::RunLoop::main().post([completion = std::move(completion), url = std::move(url), error = std::move(error)] {
        if (completion) completion(url, error);
    });
}

// Background thread: writes `bytes` as a new file of the album and reports.
void writeFile(const std::shared_ptr<const detail::LibraryContext>& context, const std::string& bytes,
               const char* extension, AssetsLibrary::WriteCompletion completion) {
    {
        WriteState& s = writeState();
        std::lock_guard lock(s.mutex);
        if (s.failure) {
            base::Log::linef("Album write refused: %s", s.failure->description.c_str());
            finish(std::move(completion), {}, s.failure);
            return;
        }
    }
    const fs::path folder = context->albumFolder;
    const bool folderIsNew = !base::FileManager::isDirectory(folder);
    std::error_code ec;
    if (!base::FileManager::createDirectory(folder, 0700, &ec)) {
        base::Log::linef("Album write failed: cannot create the album folder (%s)", ec.message().c_str());
        finish(std::move(completion), {}, Error{kErrorWriteFailed, "The album cannot be written"});
        return;
    }
    const fs::path path = reserveName(folder, extension);
    const bool written = base::FileManager::writeAtomically(path, bytes, 0644, &ec);
    release(path);
    if (!written) {
        base::Log::linef("Album write failed: %s", ec.message().c_str());
        finish(std::move(completion), {}, Error{kErrorWriteFailed, "The picture could not be saved to the album"});
        return;
    }

    std::string url, groupURL;
    if (auto key = detail::groupKeyFor(*context, folder)) {
        if (auto record = detail::recordForFile(folder, *key, path.filename().string())) {
            detail::rememberAsset(record);
            url = detail::assetURLFor(*record);
        }
        groupURL = "assets-library://group/?id=" + detail::hashText(detail::stableHash("group:" + *key));
    }
    base::RunLoop::main().post([completion = std::move(completion), url, groupURL, folderIsNew] {
        if (completion) completion(url, std::nullopt);
        nlohmann::json info = {{"updatedAssets", nlohmann::json::array()},
                               {"updatedAssetGroups", nlohmann::json::array()},
                               {"deletedAssetGroups", nlohmann::json::array()},
                               {"insertedAssetGroups", nlohmann::json::array()}};
        if (!url.empty()) info["updatedAssets"].push_back(url);
        if (!groupURL.empty()) info[folderIsNew ? "insertedAssetGroups" : "updatedAssetGroups"].push_back(groupURL);
        base::NotificationCenter::defaultCenter().post(std::string(kAssetsLibraryChangedNotification), nullptr,
                                                       std::move(info));
    });
}

}  // namespace saved_photos

using namespace saved_photos;

void AssetsLibrary::setWriteFailureForTesting(std::optional<Error> failure) {
    WriteState& s = writeState();
    std::lock_guard lock(s.mutex);
    s.failure = std::move(failure);
}

void AssetsLibrary::writeImageToSavedPhotosAlbum(const gfx::Image& image, WriteCompletion completion) const {
    if (auto error = detail::accessError(detail::askForAccess())) return finish(std::move(completion), {}, error);
    if (!image) return finish(std::move(completion), {}, Error{kErrorInvalidData, "No picture to save"});
    auto context = context_;
    base::DispatchQueue::global()->async([context, image, completion = std::move(completion)]() mutable {
        const bool png = hasTransparency(image);
        const std::vector<std::uint8_t> data = png ? gfx::Png::encode(image) : gfx::Jpeg::encode(image, kJpegQuality);
        if (data.empty()) {
            return finish(std::move(completion), {}, Error{kErrorInvalidData, "The picture could not be encoded"});
        }
        writeFile(context, std::string(data.begin(), data.end()), png ? "PNG" : "JPG", std::move(completion));
    });
}

void AssetsLibrary::writeImageDataToSavedPhotosAlbum(std::vector<std::uint8_t> data, WriteCompletion completion) const {
    if (auto error = detail::accessError(detail::askForAccess())) return finish(std::move(completion), {}, error);
    const auto header = detail::parsePictureHeader(data);
    if (!header) return finish(std::move(completion), {}, Error{kErrorInvalidData, "The data is not a picture"});
    const char* extension = header->format == gfx::ImageFormat::Png ? "PNG" : "JPG";
    auto context = context_;
    base::DispatchQueue::global()->async(
        [context, data = std::move(data), extension, completion = std::move(completion)]() mutable {
            writeFile(context, std::string(data.begin(), data.end()), extension, std::move(completion));
        });
}

void imageWriteToSavedPhotosAlbum(const gfx::Image& image, std::function<void(const std::optional<Error>&)> completion) {
    AssetsLibrary().writeImageToSavedPhotosAlbum(
        image, [completion = std::move(completion)](const std::string&, const std::optional<Error>& error) {
            if (completion) completion(error);
        });
}

}  // namespace media
