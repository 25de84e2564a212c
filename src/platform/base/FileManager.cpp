/*
 * Wraps POSIX and std::filesystem file operations, reporting errors through an optional
 * error_code, and writes files atomically. writeAtomically creates a locked temporary file beside
 * the target, writes and syncs it, renames it over the target, then syncs the folder. The
 * removeStale functions delete only temporaries whose exclusive flock they can take, which a live
 * writer prevents. A test hook can stop a write before the rename, and StopPoints can record named
 * points or exit the process at the n-th pass of one.
 */
#include "platform/base/FileManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace base {
namespace fs = std::filesystem;

namespace file_detail {

std::mutex gFileHookMutex;
std::function<bool(const fs::path&)> gFileBeforeRename;

// Always returns false, so failure paths can return it directly. A null error pointer just skips
// the report.
bool fileFail(std::error_code* error, std::error_code ec) {
    if (error) *error = ec;
    return false;
}

bool fileFailErrno(std::error_code* error) { return fileFail(error, std::error_code(errno, std::generic_category())); }

void fileClear(std::error_code* error) {
    if (error) error->clear();
}

// Loops over short writes and retries on EINTR. Any other error returns false with errno left for
// the caller.
bool fileWriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool fileSyncFolder(const fs::path& folder) {
    // A path with no folder part means the current directory.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// For "/d/data.json" the prefix is ".data.json.tmp-". The leading dot hides the temporary and ties
// it to one target name.
std::string fileTemporaryPrefix(const fs::path& path) { return "." + path.filename().string() + ".tmp-"; }

constexpr std::string_view kFileTemporaryTag = ".tmp-";
constexpr size_t kFileTemporaryRandom = 6;  // the XXXXXX of mkostemp

struct StopPointState {
    std::mutex mutex;
    std::string armed;
    int pass = 0;
    int seen = 0;
    bool recording = false;
    std::vector<std::string> recorded;
};
// Lets stop() return without taking the mutex when nothing is armed or recording.
std::atomic<bool> gStopPointsActive{false};
StopPointState& stopPointState() {
    static StopPointState* state = new StopPointState();
    return *state;
}

}  // namespace file_detail

using file_detail::fileClear;
using file_detail::fileFail;
using file_detail::fileFailErrno;

bool FileManager::fileExists(const Path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool FileManager::isDirectory(const Path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileManager::removeItem(const Path& path, std::error_code* error) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as present, and a link
    // is removed itself rather than its target.
    auto status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return fileFail(error, std::make_error_code(std::errc::no_such_file_or_directory));
    fs::remove_all(path, ec);
    if (ec) return fileFail(error, ec);
    fileClear(error);
    return true;
}

bool FileManager::removeRegularFile(const Path& path, std::error_code* error) {
    std::error_code ec;
    auto status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return fileFail(error, std::make_error_code(std::errc::no_such_file_or_directory));
    // Directories, links and special files are refused with operation_not_permitted, so only a
    // plain file is unlinked here.
    if (!fs::is_regular_file(status)) return fileFail(error, std::make_error_code(std::errc::operation_not_permitted));
    if (::unlink(path.c_str()) != 0) return fileFailErrno(error);
    fileClear(error);
    return true;
}

void FileManager::removeTreeIgnoringErrors(const Path& path) {
    std::error_code ec;
    auto status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return;
    if (fs::is_directory(status)) {
        std::vector<fs::path> children;
        // All children are listed before any is removed, so deleting does not disturb the
        // iteration. Links to folders are unlinked, never followed.
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            children.push_back(it->path());
        }
        for (const auto& child : children) removeTreeIgnoringErrors(child);
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

bool FileManager::createDirectory(const Path& path, unsigned mode, std::error_code* error) {
    if (path.empty()) return fileFail(error, std::make_error_code(std::errc::invalid_argument));
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        fileClear(error);
        return true;
    }
    fs::path current;
    // Builds the path one part at a time, so "a/b/c" makes a, a/b and a/b/c. The root and the
    // empty part left by a trailing slash are skipped.
    for (const auto& part : path) {
        current /= part;
        if (part == "/" || part.empty()) continue;
        // EEXIST is accepted for every part; a file standing at the last name is caught by the
        // directory check after the loop.
        if (::mkdir(current.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return fileFailErrno(error);
    }
    if (!fs::is_directory(path, ec)) return fileFail(error, std::make_error_code(std::errc::not_a_directory));
    fileClear(error);
    return true;
}

bool FileManager::writeAtomically(const Path& path, std::string_view bytes, unsigned mode, std::error_code* error) {
    if (path.empty() || !path.has_filename()) return fileFail(error, std::make_error_code(std::errc::invalid_argument));
    fs::path folder = path.parent_path();
    std::string templ;
    int fd = -1;
    // The temporary file is claimed at once, so that a clean-up run elsewhere leaves it alone;
    // one removed before the claim is simply made again.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        templ = (folder / (file_detail::fileTemporaryPrefix(path) + "XXXXXX")).string();
        fd = ::mkostemp(templ.data(), O_CLOEXEC);
        if (fd < 0) return fileFailErrno(error);
        // The claim fails when a cleaner already holds the new file locked or has unlinked it
        // between creation and lock; a fresh name is then tried.
        if (!claimAsWriter(fd)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return fileFail(error, std::make_error_code(std::errc::resource_unavailable_try_again));
    // Used on every failure after the claim: it unlinks the temporary file and closes it, which
    // releases the lock.
    auto abandon = [&](std::error_code ec) {
        ::unlink(templ.c_str());
        ::close(fd);
        return fileFail(error, ec);
    };
    // mkostemp creates the file with mode 0600, so fchmod sets the requested mode. fsync puts the
    // bytes on disk before the rename makes them visible.
    if (!file_detail::fileWriteAll(fd, bytes) || ::fchmod(fd, static_cast<mode_t>(mode)) != 0 || ::fsync(fd) != 0) {
        return abandon(std::error_code(errno, std::generic_category()));
    }
    StopPoints::stop("atomic-write.synced");
    std::function<bool(const fs::path&)> hook;
    {
        std::lock_guard lock(file_detail::gFileHookMutex);
        hook = file_detail::gFileBeforeRename;
    }
    // A hook that returns false stops the write here.
    if (hook && !hook(fs::path(templ))) {
        ::close(fd);  // as a crash would: the temporary file stays, unclaimed
        return fileFail(error, std::make_error_code(std::errc::interrupted));
    }
    // Still claimed while it is renamed: the lock is released only once the name is gone.
    if (::rename(templ.c_str(), path.c_str()) != 0) return abandon(std::error_code(errno, std::generic_category()));
    StopPoints::stop("atomic-write.renamed");
    // The new name must reach the disk too, or a power cut can bring the old file back
    // after the caller was told the write was done. (Some file systems cannot sync a
    // folder; the file is in place all the same.)
    file_detail::fileSyncFolder(folder);
    ::close(fd);
    fileClear(error);
    return true;
}

void FileManager::removeStaleTemporaries(const Path& path) {
    std::string prefix = file_detail::fileTemporaryPrefix(path);
    removeStaleItems(path.parent_path(), [&](std::string_view name) {
        // Matches only this target's temporaries: the exact prefix followed by six characters,
        // such as ".data.json.tmp-a1B2c3".
        return name.size() == prefix.size() + file_detail::kFileTemporaryRandom && name.substr(0, prefix.size()) == prefix;
    });
}

bool FileManager::isTemporaryName(std::string_view name) {
    const auto& tag = file_detail::kFileTemporaryTag;
    const size_t random = file_detail::kFileTemporaryRandom;
    // ".<name>.tmp-XXXXXX" with a name of at least one character.
    if (name.size() < 1 + 1 + tag.size() + random || name.front() != '.') return false;
    return name.substr(name.size() - random - tag.size(), tag.size()) == tag;
}

int FileManager::removeStaleTemporariesIn(const Path& folder) {
    return removeStaleItems(folder, [](std::string_view name) { return isTemporaryName(name); });
}

bool FileManager::claimAsWriter(int fd) {
    // Non-blocking: returns false at once when another descriptor holds the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    struct stat st {};
    // A link count of 0 means a cleaner unlinked the file after mkostemp, so anything written to
    // it would be lost.
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) return false;
    return true;
}

int FileManager::removeStaleItems(const Path& folder, const std::function<bool(std::string_view name)>& matches) {
    // Names are collected first and handled after the listing, so removals do not disturb the
    // iteration.
    std::vector<fs::path> candidates;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (matches(it->path().filename().string())) candidates.push_back(it->path());
    }
    int removed = 0;
    for (const auto& item : candidates) {
        struct stat named {};
        if (::lstat(item.c_str(), &named) != 0) continue;
        // A link holds no lock to test, so it is removed directly without being followed.
        if (S_ISLNK(named.st_mode)) {
            if (::unlink(item.c_str()) == 0) ++removed;
            continue;
        }
        // O_NOFOLLOW refuses a link that replaced the item since lstat, and O_NONBLOCK keeps the
        // open from blocking.
        int fd = ::open(item.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        // A live writer holds its item locked; the name is checked again under the lock, as the
        // writer may have renamed its item away meanwhile.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(item.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            removeTreeIgnoringErrors(item);
            // Counted only if the name is really gone afterwards.
            if (!fs::exists(fs::symlink_status(item, ec))) ++removed;
        }
        ::close(fd);
    }
    return removed;
}

bool FileManager::syncDirectory(const Path& folder) { return file_detail::fileSyncFolder(folder); }

std::optional<std::string> FileManager::readFile(const Path& path, size_t maxBytes, std::error_code* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fileFailErrno(error);
        return std::nullopt;
    }
    auto failWith = [&](std::error_code ec) -> std::optional<std::string> {
        ::close(fd);
        fileFail(error, ec);
        return std::nullopt;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failWith(std::error_code(errno, std::generic_category()));
    if (S_ISDIR(st.st_mode)) return failWith(std::make_error_code(std::errc::is_a_directory));
    // The size on disk is checked first. A reported size of 0 is still read, bounded by the check
    // in the loop, which also catches a file that grows while it is read.
    if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) > maxBytes) {
        return failWith(std::make_error_code(std::errc::file_too_large));
    }
    std::string out;
    // A negative reported size is treated as 0.
    out.reserve(static_cast<size_t>(std::max<off_t>(st.st_size, 0)));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failWith(std::error_code(errno, std::generic_category()));
        }
        if (n == 0) break;
        if (out.size() + static_cast<size_t>(n) > maxBytes) return failWith(std::make_error_code(std::errc::file_too_large));
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    fileClear(error);
    return out;
}

std::vector<std::string> FileManager::contentsOfDirectory(const Path& folder, std::error_code* error) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    if (ec) {
        fileFail(error, ec);
        return {};
    }
    // Sorted by byte order, giving callers a stable order. A listing error returns an empty list
    // rather than the names read so far.
    std::sort(names.begin(), names.end());
    fileClear(error);
    return names;
}

bool FileManager::copyItem(const Path& from, const Path& to, std::error_code* error) {
    std::error_code ec;
    // An existing destination, even a dangling link, is refused with file_exists, so nothing is
    // overwritten.
    if (fs::exists(fs::symlink_status(to, ec))) return fileFail(error, std::make_error_code(std::errc::file_exists));
    auto status = fs::symlink_status(from, ec);
    if (ec || !fs::exists(status)) return fileFail(error, std::make_error_code(std::errc::no_such_file_or_directory));
    if (fs::is_symlink(status)) {
        fs::copy_symlink(from, to, ec);
    } else if (fs::is_directory(status)) {
        // Links inside a copied folder stay links.
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    } else {
        fs::copy_file(from, to, fs::copy_options::none, ec);
    }
    if (ec) return fileFail(error, ec);
    fileClear(error);
    return true;
}

int FileManager::copyItems(const Path& fromFolder, const Path& toFolder) {
    // Each item is copied on its own: failures are skipped and only successes are counted.
    if (!createDirectory(toFolder)) return 0;
    int copied = 0;
    for (const auto& name : contentsOfDirectory(fromFolder)) {
        if (copyItem(fromFolder / name, toFolder / name)) ++copied;
    }
    return copied;
}

std::vector<FileManager::Item> FileManager::walk(const Path& folder) {
    std::vector<Item> items;
    std::error_code ec;
    // Unreadable folders are skipped; any other iteration error ends the walk with what has been
    // gathered so far.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        // lstat reports a link's own size, and links to folders are not entered.
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        Item item;
        item.path = it->path();
        item.size = static_cast<uint64_t>(std::max<off_t>(st.st_size, 0));
        item.isDirectory = S_ISDIR(st.st_mode);
        items.push_back(std::move(item));
    }
    return items;
}

uint64_t FileManager::folderSize(const Path& folder) {
    uint64_t total = 0;
    // Directory entries add their own st_size to the total as well as the files.
    for (const auto& item : walk(folder)) total += item.size;
    return total;
}

void FileManager::setBeforeRenameHookForTesting(std::function<bool(const Path&)> hook) {
    std::lock_guard lock(file_detail::gFileHookMutex);
    file_detail::gFileBeforeRename = std::move(hook);
}

void StopPoints::stop(const char* name) {
    if (!file_detail::gStopPointsActive.load(std::memory_order_relaxed)) return;
    auto& state = file_detail::stopPointState();
    std::lock_guard lock(state.mutex);
    if (state.recording) state.recorded.emplace_back(name);
    // After arm(name, 2), the process exits the second time that name is reached. _exit skips
    // destructors and buffered output flushes, as a crash would.
    if (!state.armed.empty() && state.armed == name && ++state.seen == state.pass) ::_exit(kExitCode);
}

void StopPoints::arm(std::string name, int pass) {
    auto& state = file_detail::stopPointState();
    std::lock_guard lock(state.mutex);
    state.armed = std::move(name);
    state.pass = pass;
    // Re-arming restarts the pass count.
    state.seen = 0;
    // An empty name disarms; the fast flag then stays on only while recording.
    file_detail::gStopPointsActive = state.recording || !state.armed.empty();
}

void StopPoints::record(bool on) {
    auto& state = file_detail::stopPointState();
    std::lock_guard lock(state.mutex);
    state.recording = on;
    // Turning recording on discards the previous list.
    if (on) state.recorded.clear();
    file_detail::gStopPointsActive = state.recording || !state.armed.empty();
}

std::vector<std::string> StopPoints::recorded() {
    auto& state = file_detail::stopPointState();
    std::lock_guard lock(state.mutex);
    return state.recorded;
}

bool FileManager::excludeFromBackup(const Path& path, std::error_code* error) {
    static constexpr char kNo[] = "false";
    // Sets the attribute on the link itself rather than its target, to the five bytes "false" with
    // no terminator.
    if (::lsetxattr(path.c_str(), kBackupAttribute, kNo, sizeof(kNo) - 1, 0) == 0) return true;
    if (error) *error = std::error_code(errno, std::generic_category());
    return false;
}

}  // namespace base
