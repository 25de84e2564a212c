#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Result.h"

namespace store {

enum class ZipErrc {
    NotAnArchive = 1,  // not a zip file at all
    Damaged,           // truncated, inconsistent, bad checksum, sizes that do not match
    Unsupported,       // encrypted, or a compression method we cannot inflate
    Io,                // the archive file could not be read
    UnsafeName,        // absolute, "..", backslash, control characters, not UTF-8, too long
    Link,              // a symbolic link or another special file
    TooLarge,          // an entry or the whole archive inflates beyond the limits
    TooManyEntries,
    WriteFailed,       // the destination could not be written
    NotFound,          // read(): no entry of that name
};

struct ZipError {
    ZipErrc code = ZipErrc::Damaged;
    int libzipCode = 0;  // libzip's ZIP_ER_* when it reported the failure, else 0
    std::string message;
    std::string entry;   // the entry concerned, when there is one
};

// Limits on what an archive may inflate to. The inflated bytes are counted as they come, so an
// entry that declares a small size and inflates to more is stopped too.
struct ZipLimits {
    std::uint64_t maxEntryBytes = 32ull << 20;
    std::uint64_t maxTotalBytes = 256ull << 20;
    std::size_t maxEntries = 10000;
};

struct ZipEntry {
    std::string name;  // as stored, "/" separated
    bool isDirectory = false;
    std::vector<std::uint8_t> data;
};

// Reads a zip archive (libzip). Archives come from outside: every failure is a ZipError and
// nothing throws. One thread at a time per archive.
class ZipArchive {
public:
    static Result<ZipArchive, ZipError> open(std::vector<std::uint8_t> bytes);
    static Result<ZipArchive, ZipError> open(const std::filesystem::path& file);

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    std::size_t entryCount() const;
    // Entry names in archive order, as stored.
    std::vector<std::string> names() const;

    // Every entry in archive order with its inflated bytes (directories with none).
    Result<std::vector<ZipEntry>, ZipError> entries(const ZipLimits& limits = {});
    // The inflated bytes of one entry ("info.json").
    Result<std::vector<std::uint8_t>, ZipError> read(std::string_view name, const ZipLimits& limits = {});

    // Unpacks every file entry under `destination` (directory entries are skipped; folders are
    // made as the names need). The destination is checked as given: it must end in a folder
    // name, have no "." or ".." component, and hold neither its own parent, the data root nor
    // Documents. All names are checked first: the archive is refused whole when one is
    // absolute, has a ".." or empty component, a backslash, control characters or invalid
    // UTF-8, or is a link. Entries are written and synced into a fresh folder next to the
    // destination, which replaces the destination in one step (an exchange of the two names
    // where the file system has it) only once every entry is on disk; the parent folder is
    // synced before this returns. On any failure that folder is removed and the destination
    // is as it was. The archive is not touched. Gives the names written.
    Result<std::vector<std::string>, ZipError> unpack(const std::filesystem::path& destination,
                                                      const ZipLimits& limits = {});

    // After a kill or a power cut: when `destination` is missing and a complete folder of an
    // interrupted unpack lies beside it (the old one set aside, or the new one ready), puts it
    // back; then removes the staging folders of `destination` that no live unpack holds.
    // unpack() does this first by itself.
    static void recover(const std::filesystem::path& destination);
    // recover() for every destination in `folder` that has such folders beside it (the store
    // that keeps the packages runs it when it opens). Gives the number of destinations seen.
    static int recoverFolder(const std::filesystem::path& folder);
    // Tests: swap as on a file system without the exchange (two renames).
    static void useExchangeForTesting(bool use);

    // A relative "/"-separated name that stays inside the folder it is resolved against.
    static bool isSafeEntryName(std::string_view name);

    // Bytes inflated on the main thread since the process started (tests and the headless run
    // read it: packages are unpacked on a worker, never where the screens are drawn).
    static std::uint64_t bytesInflatedOnMainThread();

    struct Impl;

private:
    explicit ZipArchive(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace store
