#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace base {

// File and folder operations on plain paths. Each reports failure through its result and,
// when given, an error code; none throws.
class FileManager {
public:
    using Path = std::filesystem::path;

    // Whole-file reads are capped: a file larger than this is refused with file_too_large.
    static constexpr size_t kDefaultReadCap = size_t(64) << 20;

    // A file or a folder (symbolic links followed; a dangling link does not exist).
    static bool fileExists(const Path& path);
    static bool isDirectory(const Path& path);

    // Removes a file, a link (not its target) or a whole folder.
    static bool removeItem(const Path& path, std::error_code* error = nullptr);
    // Removes `path` only when it is a regular file: never a folder, never through a link.
    static bool removeRegularFile(const Path& path, std::error_code* error = nullptr);
    // Removes what can be removed below and at `path`, ignoring failures.
    static void removeTreeIgnoringErrors(const Path& path);

    // Creates the folder and any missing parents with `mode`; an existing folder is success.
    static bool createDirectory(const Path& path, unsigned mode = 0700, std::error_code* error = nullptr);

    // Writes a temporary file next to `path` (claimed, see claimAsWriter), gives it `mode`,
    // flushes it to disk, renames it over `path` and flushes the folder, so readers see the
    // old content or the new, never a mixture, and a power cut after the return keeps the new.
    // The folder must exist. On failure the old file is untouched and the temporary file
    // removed.
    static bool writeAtomically(const Path& path, std::string_view bytes, unsigned mode = 0644,
                                std::error_code* error = nullptr);
    // Temporary files of writeAtomically are named ".<name>.tmp-XXXXXX"; a crash can leave
    // one behind. Removes those of `path` that no live writer holds.
    static void removeStaleTemporaries(const Path& path);
    // The same for every file of `folder` (a cache of many files); gives the number removed.
    static int removeStaleTemporariesIn(const Path& folder);
    // Whether `name` is one of writeAtomically's temporary names.
    static bool isTemporaryName(std::string_view name);

    // Staging items (temporary files, unpack folders, partial downloads) belong to the writer
    // that made them for as long as it holds an exclusive flock on them; the lock dies with
    // the process. claimAsWriter takes it on an open item: false when another writer has it or
    // a clean-up removed the item before the claim (make a new one then).
    static bool claimAsWriter(int fd);
    // Removes the items of `folder` whose names `matches` accepts and that no live writer
    // holds: files, and folders with what they hold. Gives the number removed.
    static int removeStaleItems(const Path& folder, const std::function<bool(std::string_view name)>& matches);
    // Flushes a folder's entries (new, renamed or removed names) to disk.
    static bool syncDirectory(const Path& folder);

    // The whole file, or nullopt (missing, a folder, unreadable, larger than `maxBytes`).
    static std::optional<std::string> readFile(const Path& path, size_t maxBytes = kDefaultReadCap,
                                               std::error_code* error = nullptr);

    // Names of the folder's items, sorted; empty with an error when it cannot be read.
    static std::vector<std::string> contentsOfDirectory(const Path& folder, std::error_code* error = nullptr);

    // Copies a file or a folder tree to `to`, which must not exist yet. Links are copied as
    // links.
    static bool copyItem(const Path& from, const Path& to, std::error_code* error = nullptr);
    // Copies each item of `fromFolder` into `toFolder` (created when missing); an item that
    // cannot be copied (it exists already, say) is skipped. Returns the number copied.
    static int copyItems(const Path& fromFolder, const Path& toFolder);

    struct Item {
        Path path;              // below the walked folder
        uint64_t size = 0;      // the item's own size attribute; a folder counts its own entry size
        bool isDirectory = false;
    };
    // Every item below `folder` (not the folder itself), depth first, links not followed.
    static std::vector<Item> walk(const Path& folder);
    // Sum of walk()'s sizes.
    static uint64_t folderSize(const Path& folder);

    // Keeps an item out of backups, as the phone's backup exclusion did: the common extended
    // attribute "user.xdg.robots.backup" = "false", which desktop backup tools read. Set on the
    // item itself, never through a link. False (with the reason) when the item is missing, is a
    // link, or its file system keeps no user attributes.
    static constexpr const char* kBackupAttribute = "user.xdg.robots.backup";
    static bool excludeFromBackup(const Path& path, std::error_code* error = nullptr);

    // Tests: called after the temporary file is complete and before the rename; returning
    // false abandons the write there, as a crash would (the temporary file is left behind).
    static void setBeforeRenameHookForTesting(std::function<bool(const Path& temporary)> hook);
};

// Durability tests: writers name the points between their steps (stop("swap.exchanged")). A
// test process arms one point and which of its passes; reaching it ends the process at once
// with kExitCode, as a kill would there. With recording on, the points passed are kept, so a
// test learns every point of a writer by running it once. Unarmed it costs one atomic load.
class StopPoints {
public:
    static constexpr int kExitCode = 86;
    static void stop(const char* name);
    static void arm(std::string name, int pass = 1);
    static void record(bool on);
    // The points passed while recording, in order, repeats included.
    static std::vector<std::string> recorded();
};

}  // namespace base
