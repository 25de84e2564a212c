// The album writes of AssetsLibrary: fresh names, atomic files, completion on the main thread.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Quality passed to gfx::Jpeg::encode for pictures without transparent pixels.
constexpr double kJpegQuality = 0.9;
// The album lies among the user's own pictures: a write names its hidden temporary so that
// nothing else could be taken for it, and only such names are ever cleared up.
constexpr std::string_view kTemporaryPrefix = ".zgbcomics-album-";
// Must stay kTemporaryPrefix followed by exactly kTemporaryRandom X's: mkostemp replaces the X's
// in place, and isLeftoverOfWrite recognises a temporary only by that prefix and that many letters
// or digits after it.
constexpr const char* kTemporaryTemplate = ".zgbcomics-album-XXXXXX";
constexpr std::size_t kTemporaryRandom = 6;  // mkostemp's XXXXXX
// Bounds the name search: after this many taken names in a row the write fails and its temporary
// is removed.
constexpr int kMaxNameTries = 1000;

// Test settings shared by every write on any thread; each reader copies a field under the mutex
// and calls the copy after unlocking.
struct WriteState {
    std::mutex mutex;
    std::optional<Error> failure;  // tests
    std::function<bool(const fs::path&)> beforeNaming;  // tests
    std::function<void(const fs::path&)> nameChosen;     // tests
};

WriteState& writeState() {
    // Made once on first use and never deleted, so it stays usable during static destruction; the
    // reset hook clears all three test settings.
    static WriteState* instance = [] {
        auto* s = new WriteState;
        base::addResetHook([s] {
            std::lock_guard lock(s->mutex);
            s->failure.reset();
            s->beforeNaming = nullptr;
            s->nameChosen = nullptr;
        });
        return s;
    }();
    return *instance;
}

// Reads the alpha channel from the top byte of each 32-bit pixel; a single pixel below 0xFF makes
// the write a PNG, otherwise a JPEG.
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
        // Example: "IMG_0012.PNG" gives 12, while "IMG_" alone, "IMG_x.JPG" and "img_3.jpg" count
        // for nothing.
        if (name.size() < 5 || name.compare(0, 4, "IMG_") != 0) continue;
        int n = 0, digits = 0;
        // At most nine digits are read, so n stays below 10^9 and never overflows int;
        // "IMG_12345678901.JPG" counts as 123456789.
        for (std::size_t i = 4; i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 9; ++i, ++digits) {
            n = n * 10 + (name[i] - '0');
        }
        if (digits > 0) highest = std::max(highest, n);
    }
    return highest;
}

bool isDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True for an empty text; callers check the length first, so this only ever sees the six random
// characters.
bool isAlnum(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// Gives `temp` a free "IMG_<n>.<ext>" name, never replacing a file: renameat2 refuses a taken
// name, and where the file system has no such rename a hard link refuses it just the same.
std::optional<fs::path> nameNewFile(const fs::path& folder, const std::string& temp, const char* extension, int& err) {
    // With IMG_0007.JPG and IMG_0012.PNG in the folder the first try is 13, formatted
    // "IMG_0013.JPG".
    int n = highestNumber(folder) + 1;
    for (int tries = 0; tries < kMaxNameTries; ++tries, ++n) {
        fs::path target = folder / base::stringf("IMG_%04d.%s", n, extension);
        std::function<void(const fs::path&)> chosen;
        {
            WriteState& s = writeState();
            std::lock_guard lock(s.mutex);
            // The test hook is copied out so it runs without the lock held; it runs before every
            // try, taken names included.
            chosen = s.nameChosen;
        }
        if (chosen) chosen(target);
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
        // The name appeared meanwhile: try the next number.
        if (errno == EEXIST) continue;
        // Only "rename without replacing is unsupported here" falls back to a hard link; any other
        // failure ends the search.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) break;
        // link also fails with EEXIST on a taken name; on success the temporary's name is removed,
        // leaving the picture under its new name only.
        if (::link(temp.c_str(), target.c_str()) == 0) {
            ::unlink(temp.c_str());
            return target;
        }
        if (errno != EEXIST) break;
    }
    // errno from the last failed call; abandon in saveNewFile turns it into the error code.
    err = errno;
    return std::nullopt;
}

// Writes `bytes` as a new file of `folder`: a hidden temporary (claimed while this runs, so a
// start-up clean-up of another run leaves it alone), synced, then named; the folder synced.
std::optional<fs::path> saveNewFile(const fs::path& folder, std::string_view bytes, const char* extension,
                                    std::error_code& ec) {
    std::string temp;
    int fd = -1;
    // mkostemp rewrites the template in place, so it is rebuilt on every attempt; a temporary that
    // cannot be claimed is closed and a new one is tried, up to eight times.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = (folder / kTemporaryTemplate).string();
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        // A failure to create the temporary ends the write at once.
        if (fd < 0) {
            ec = std::error_code(errno, std::generic_category());
            return std::nullopt;
        }
        if (!base::FileManager::claimAsWriter(fd)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        ec = std::make_error_code(std::errc::resource_unavailable_try_again);
        return std::nullopt;
    }
    // Every failure after creation removes the temporary, since nothing else would clear it up
    // while it is still claimed.
    auto abandon = [&](int err) -> std::optional<fs::path> {
        ::unlink(temp.c_str());
        ::close(fd);
        ec = std::error_code(err, std::generic_category());
        return std::nullopt;
    };
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // Loops over partial writes and retries on EINTR; a zero-byte write counts as EIO so the
        // loop cannot spin.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return abandon(n < 0 ? errno : EIO);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // mkostemp creates the file readable by its owner only; 0644 lets it be read like the pictures
    // around it. The sync comes before naming, so the picture's name never points at unwritten
    // bytes.
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) return abandon(errno);
    base::StopPoints::stop("album-write.synced");
    std::function<bool(const fs::path&)> hook;
    {
        WriteState& s = writeState();
        std::lock_guard lock(s.mutex);
        hook = s.beforeNaming;
    }
    // A hook answering false leaves the temporary on disk and closes its descriptor without
    // removing it.
    if (hook && !hook(fs::path(temp))) {
        ::close(fd);  // as a kill would: the temporary stays, no longer claimed
        ec = std::make_error_code(std::errc::interrupted);
        return std::nullopt;
    }
    int err = 0;
    auto path = nameNewFile(folder, temp, extension, err);
    if (!path) return abandon(err);
    base::StopPoints::stop("album-write.named");
    // Syncing the folder keeps the new name after a crash; the descriptor is closed only after
    // that, so the temporary stays claimed until it is named.
    base::FileManager::syncDirectory(folder);
    ::close(fd);
    return path;
}

void finish(AssetsLibrary::WriteCompletion completion, std::string url, std::optional<Error> error) {
    // Every completion, failures included, reaches the caller on the main thread; an empty
    // completion is allowed.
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
        // A test failure is reported without touching the disk; finish only posts, so calling it
        // under the lock is brief.
        if (s.failure) {
            base::Log::linef("Album write refused: %s", s.failure->description.c_str());
            finish(std::move(completion), {}, s.failure);
            return;
        }
    }
    const fs::path folder = context->albumFolder;
    // Checked before the folder is created, so the notification can list the album as inserted
    // rather than updated.
    const bool folderIsNew = !base::FileManager::isDirectory(folder);
    std::error_code ec;
    // Readable like the pictures around it (the user's umask decides).
    if (!base::FileManager::createDirectory(folder, 0755, &ec)) {
        base::Log::linef("Album write failed: cannot create the album folder (%s)", ec.message().c_str());
        finish(std::move(completion), {}, Error{kErrorWriteFailed, "The album cannot be written"});
        return;
    }
    const auto saved = saveNewFile(folder, bytes, extension, ec);
    if (!saved) {
        base::Log::linef("Album write failed: %s", ec.message().c_str());
        finish(std::move(completion), {}, Error{kErrorWriteFailed, "The picture could not be saved to the album"});
        return;
    }
    const fs::path path = *saved;

    std::string url, groupURL;
    // Without a group key neither URL is set, yet the completion still gets no error; the same
    // holds, with an empty URL, when the new file's record cannot be read.
    if (auto key = detail::groupKeyFor(*context, folder)) {
        if (auto record = detail::recordForFile(folder, *key, path.filename().string())) {
            // The new asset is remembered so that a look-up by its URL can find it.
            detail::rememberAsset(record);
            url = detail::assetURLFor(*record);
        }
        groupURL = "assets-library://group/?id=" + detail::hashText(detail::stableHash("group:" + *key));
    }
    base::RunLoop::main().post([completion = std::move(completion), url, groupURL, folderIsNew] {
        // The completion runs before the change notification, within the same turn of the main
        // loop.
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

void AssetsLibrary::setBeforeNamingHookForTesting(std::function<bool(const fs::path& temporary)> hook) {
    WriteState& s = writeState();
    std::lock_guard lock(s.mutex);
    s.beforeNaming = std::move(hook);
}

void AssetsLibrary::setNameChosenHookForTesting(std::function<void(const fs::path& name)> hook) {
    WriteState& s = writeState();
    std::lock_guard lock(s.mutex);
    s.nameChosen = std::move(hook);
}

bool AssetsLibrary::isLeftoverOfWrite(std::string_view name) {
    // Example: ".zgbcomics-album-a1B2c3" has 17 + 6 = 23 characters and matches; a dot or dash
    // among the last six does not.
    if (name.size() == kTemporaryPrefix.size() + kTemporaryRandom && name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix) {
        return isAlnum(name.substr(kTemporaryPrefix.size()));
    }
    // Earlier versions wrote ".IMG_<n>.JPG.tmp-XXXXXX" (or .PNG) there.
    constexpr std::string_view kOld = ".IMG_";
    constexpr std::string_view kTag = ".tmp-";
    // Shortest old name: ".IMG_" + one digit + ".JPG" + ".tmp-" + six characters, 21 in all.
    if (name.size() < kOld.size() + 1 + 4 + kTag.size() + kTemporaryRandom || name.substr(0, kOld.size()) != kOld) return false;
    std::string_view rest = name.substr(kOld.size());
    const auto dot = rest.find('.');
    // Example: ".IMG_0003.JPG.tmp-Ab12Cd" leaves "0003" before the first dot, then "JPG", then
    // ".tmp-Ab12Cd", which is 5 + 6 characters long.
    if (dot == std::string_view::npos || !isDigits(rest.substr(0, dot))) return false;
    rest = rest.substr(dot + 1);
    if (rest.substr(0, 3) != "JPG" && rest.substr(0, 3) != "PNG") return false;
    rest = rest.substr(3);
    return rest.size() == kTag.size() + kTemporaryRandom && rest.substr(0, kTag.size()) == kTag &&
           isAlnum(rest.substr(kTag.size()));
}

int AssetsLibrary::removeLeftoversOfWrites(const fs::path& albumFolder) {
    return base::FileManager::removeStaleItems(albumFolder, [&albumFolder](std::string_view name) {
        if (!isLeftoverOfWrite(name)) return false;
        // Files only: a folder or a link of that name is not ours.
        struct stat st {};
        // lstat does not follow links, so a link named like a temporary is kept even when it
        // points at a regular file.
        return ::lstat((albumFolder / std::string(name)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    });
}

void AssetsLibrary::setWriteFailureForTesting(std::optional<Error> failure) {
    WriteState& s = writeState();
    std::lock_guard lock(s.mutex);
    s.failure = std::move(failure);
}

void AssetsLibrary::writeImageToSavedPhotosAlbum(const gfx::Image& image, WriteCompletion completion) const {
    // Access is checked on the calling thread; a refusal reaches the completion on the main
    // thread, like every other result.
    if (auto error = detail::accessError(detail::askForAccess())) return finish(std::move(completion), {}, error);
    // A null picture fails at once, before any background work.
    if (!image) return finish(std::move(completion), {}, Error{kErrorInvalidData, "No picture to save"});
    auto context = context_;
    // The context is copied into the task, so the write goes on even when this library object is
    // destroyed.
    base::DispatchQueue::global()->async([context, image, completion = std::move(completion)]() mutable {
        const bool png = hasTransparency(image);
        const std::vector<std::uint8_t> data = png ? gfx::Png::encode(image) : gfx::Jpeg::encode(image, kJpegQuality);
        if (data.empty()) {
            return finish(std::move(completion), {}, Error{kErrorInvalidData, "The picture could not be encoded"});
        }
        // Encoding also happens on the background thread, before the shared write path.
        writeFile(context, std::string(data.begin(), data.end()), png ? "PNG" : "JPG", std::move(completion));
    });
}

void AssetsLibrary::writeImageDataToSavedPhotosAlbum(std::vector<std::uint8_t> data, WriteCompletion completion) const {
    if (auto error = detail::accessError(detail::askForAccess())) return finish(std::move(completion), {}, error);
    // Only the header is parsed: a PNG header gives "PNG", any other accepted header gives "JPG",
    // and the bytes are written unchanged.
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
    // A temporary library made from Settings; its context lives on in the background task, and the
    // asset URL is dropped.
    AssetsLibrary().writeImageToSavedPhotosAlbum(
        image, [completion = std::move(completion)](const std::string&, const std::optional<Error>& error) {
            if (completion) completion(error);
        });
}

}  // namespace media
