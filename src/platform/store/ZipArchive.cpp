/*
 * Reads ZIP archives, from memory or from a file, through libzip, and extracts their entries under
 * count and size limits. Each read first scans the entries with zipScan, which checks declared
 * sizes and encryption and, for unpacking, entry names and file types. zipInflate then streams
 * each entry, counting the bytes that actually come out against the same limits. unpack writes
 * into a claimed staging side folder, syncs it, renames it to "ready" and swaps it in under the
 * parent folder's flock, either by an exchange or by setting the old folder aside. The side-folder
 * names let recovery restore a missing destination and remove leftovers. Two process-wide atomics
 * are shared: a main-thread byte tally and the exchange switch.
 */
#include "platform/store/ZipArchive.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <sys/file.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <system_error>

#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"

namespace fs = std::filesystem;

namespace store {

// The destructor discards the handle without writing changes. `za` is closed in the destructor
// body, before `bytes` is destroyed, so the buffer outlives every libzip read from it.
struct ZipArchive::Impl {
    ~Impl() {
        if (za) zip_discard(za);
    }
    zip_t* za = nullptr;
    std::vector<std::uint8_t> bytes;  // the buffer libzip reads from, when opened from bytes
};

namespace {

// Entry names longer than this are rejected by isSafeEntryName.
constexpr std::size_t kZipMaxNameBytes = 1024;
// Size of the buffer that each zip_fread call fills.
constexpr std::size_t kZipChunk = 64 * 1024;

// Read, seek and tell failures count as Io only when libzip reports an underlying system error;
// otherwise they count as Damaged, like every unlisted code. The message is "<context>: <libzip
// text>".
ZipError zipErrorFrom(zip_error_t* err, std::string context, std::string entry = {}) {
    int code = zip_error_code_zip(err);
    ZipErrc errc;
    switch (code) {
        case ZIP_ER_NOZIP: errc = ZipErrc::NotAnArchive; break;
        case ZIP_ER_OPEN:
        case ZIP_ER_NOENT:
        case ZIP_ER_TMPOPEN: errc = ZipErrc::Io; break;
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_TELL:
            errc = zip_error_system_type(err) == ZIP_ET_SYS ? ZipErrc::Io : ZipErrc::Damaged;
            break;
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
        case ZIP_ER_OPNOTSUPP:
        case ZIP_ER_MULTIDISK: errc = ZipErrc::Unsupported; break;
        default: errc = ZipErrc::Damaged; break;
    }
    const char* text = zip_error_strerror(err);
    return ZipError{errc, code, std::move(context) + ": " + (text ? text : "unknown error"), std::move(entry)};
}

ZipError zipArchiveError(zip_t* za, std::string context, std::string entry = {}) {
    return zipErrorFrom(zip_get_error(za), std::move(context), std::move(entry));
}

// Rejects ASCII controls and DEL, lead bytes 0x80–0xC1 and above 0xF4, truncated sequences and bad
// continuation bytes. For example, C3 A9 decodes to 0xE9 and passes, while E0 80 80 decodes to 0,
// below 0x800, and fails as overlong. Two-byte overlongs never get this far, because 0xC0 and 0xC1
// are not accepted as lead bytes.
bool zipIsValidUtf8AndPrintable(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned c = p[i];
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return false;
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;  // overlong
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;  // surrogates
        if (cp >= 0x80 && cp <= 0x9F) return false;     // C1 controls
        i += len;
    }
    return true;
}

// declaredSize means something only when sizeKnown is set, and only then does zipInflate compare
// it with the real output.
struct ZipEntryInfo {
    zip_uint64_t index = 0;
    std::string name;
    bool isDirectory = false;
    bool sizeKnown = false;
    std::uint64_t declaredSize = 0;
};

}  // namespace

// Accepts only relative paths split by '/' into non-empty parts that are not "." or "..", with at
// most one trailing '/' for a folder. "a/b.txt" and "a/" pass, while "a//b", "a/../b", "/x" and
// "a\\b" fail.
bool ZipArchive::isSafeEntryName(std::string_view name) {
    if (name.empty() || name.size() > kZipMaxNameBytes) return false;
    if (!zipIsValidUtf8AndPrintable(name)) return false;
    if (name.find('\\') != std::string_view::npos) return false;
    if (name.front() == '/') return false;
    std::string_view rest = name;
    if (rest.back() == '/') rest.remove_suffix(1);  // a folder entry
    if (rest.empty()) return false;
    while (true) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

ZipArchive::ZipArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

Result<ZipArchive, ZipError> ZipArchive::open(std::vector<std::uint8_t> bytes) {
    // libzip takes no bytes for a new, empty archive; a download that came back empty is not one.
    if (bytes.empty()) return ZipError{ZipErrc::NotAnArchive, ZIP_ER_NOZIP, "the archive is empty", {}};
    auto impl = std::make_unique<Impl>();
    // The bytes move into Impl before the source is made, so the pointer handed to libzip stays
    // valid for the archive's life; freep 0 leaves ownership here.
    impl->bytes = std::move(bytes);
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(impl->bytes.empty() ? nullptr : impl->bytes.data(),
                                                 impl->bytes.size(), 0, &err);
    if (!src) {
        ZipError e = zipErrorFrom(&err, "cannot read the archive");
        zip_error_fini(&err);
        return e;
    }
    impl->za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!impl->za) {
        // On a failed open the source still belongs to the caller, so it is freed here.
        zip_source_free(src);
        ZipError e = zipErrorFrom(&err, "cannot open the archive");
        zip_error_fini(&err);
        return e;
    }
    zip_error_fini(&err);
    return ZipArchive(std::move(impl));
}

Result<ZipArchive, ZipError> ZipArchive::open(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    // If the size cannot be read, the empty check is skipped and zip_open reports the problem.
    if (!ec && size == 0) {
        return ZipError{ZipErrc::NotAnArchive, ZIP_ER_NOZIP, file.filename().string() + " is empty", {}};
    }
    int code = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        zip_error_t err;
        // zip_open reports only an integer code, which is wrapped so that zipErrorFrom can map it
        // like the other errors.
        zip_error_init_with_code(&err, code);
        ZipError e = zipErrorFrom(&err, "cannot open " + file.filename().string());
        zip_error_fini(&err);
        return e;
    }
    auto impl = std::make_unique<Impl>();
    impl->za = za;
    return ZipArchive(std::move(impl));
}

std::size_t ZipArchive::entryCount() const {
    zip_int64_t n = zip_get_num_entries(impl_->za, 0);
    // A negative count, which libzip returns on error, reads as no entries.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::vector<std::string> ZipArchive::names() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < entryCount(); ++i) {
        // Raw names are returned unchecked, and a name libzip cannot give becomes "".
        const char* name = zip_get_name(impl_->za, i, ZIP_FL_ENC_RAW);
        out.emplace_back(name ? name : "");
    }
    return out;
}

namespace {

// Lists the entries and checks what can be checked before inflating anything.
Result<std::vector<ZipEntryInfo>, ZipError> zipScan(zip_t* za, const ZipLimits& limits, bool forUnpacking) {
    zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0) return zipArchiveError(za, "cannot list the archive");
    if (static_cast<std::uint64_t>(count) > limits.maxEntries) {
        return ZipError{ZipErrc::TooManyEntries, 0, "archive has " + std::to_string(count) + " entries", {}};
    }
    std::vector<ZipEntryInfo> out;
    std::uint64_t declaredTotal = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        ZipEntryInfo info;
        info.index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(za, info.index, ZIP_FL_ENC_RAW);
        if (!raw) return zipArchiveError(za, "cannot read an entry name");
        info.name = raw;
        info.isDirectory = !info.name.empty() && info.name.back() == '/';

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, info.index, ZIP_FL_ENC_RAW, &st) != 0) {
            return zipArchiveError(za, "cannot read an entry", info.name);
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            return ZipError{ZipErrc::Unsupported, ZIP_ER_ENCRNOTSUPP, "encrypted entry", info.name};
        }
        if (st.valid & ZIP_STAT_SIZE) {
            info.sizeKnown = true;
            info.declaredSize = st.size;
            if (st.size > limits.maxEntryBytes) {
                return ZipError{ZipErrc::TooLarge, 0, "entry inflates to " + std::to_string(st.size) + " bytes", info.name};
            }
            declaredTotal += st.size;
            if (declaredTotal > limits.maxTotalBytes) {
                return ZipError{ZipErrc::TooLarge, 0, "archive inflates beyond " + std::to_string(limits.maxTotalBytes) + " bytes", info.name};
            }
        }
        if (forUnpacking) {
            if (!ZipArchive::isSafeEntryName(info.name)) {
                return ZipError{ZipErrc::UnsafeName, 0, "entry name is not a plain relative path", info.name};
            }
            zip_uint8_t opsys = 0;
            zip_uint32_t attributes = 0;
            if (zip_file_get_external_attributes(za, info.index, 0, &opsys, &attributes) == 0 &&
                (opsys == ZIP_OPSYS_UNIX || opsys == ZIP_OPSYS_OS_X)) {
                // For Unix and macOS entries, the high 16 bits of the external attributes hold
                // st_mode. A type of 0 means none was recorded and passes, while symlinks,
                // devices, FIFOs and sockets are all refused.
                unsigned type = (attributes >> 16) & S_IFMT;
                if (type == S_IFLNK) return ZipError{ZipErrc::Link, 0, "symbolic link entry", info.name};
                if (type != 0 && type != S_IFREG && type != S_IFDIR) {
                    return ZipError{ZipErrc::Link, 0, "special file entry", info.name};
                }
            }
        }
        out.push_back(std::move(info));
    }
    return out;
}

// A running tally read by bytesInflatedOnMainThread. Relaxed order suffices because no other data
// is published through it.
std::atomic<std::uint64_t> gZipMainThreadBytes{0};

// Inflates one entry into `sink`, counting the bytes that actually come out.
Result<void, ZipError> zipInflate(zip_t* za, const ZipEntryInfo& info, const ZipLimits& limits,
                                  std::uint64_t& total, const std::function<bool(const std::uint8_t*, std::size_t)>& sink) {
    zip_file_t* zf = zip_fopen_index(za, info.index, 0);
    if (!zf) return zipArchiveError(za, "cannot open the entry", info.name);
    std::vector<std::uint8_t> buffer(kZipChunk);
    std::uint64_t count = 0;
    for (;;) {
        zip_int64_t n = zip_fread(zf, buffer.data(), buffer.size());
        if (n < 0) {
            ZipError e = zipErrorFrom(zip_file_get_error(zf), "cannot inflate the entry", info.name);
            zip_fclose(zf);
            return e;
        }
        if (n == 0) break;
        count += static_cast<std::uint64_t>(n);
        total += static_cast<std::uint64_t>(n);
        if (base::RunLoop::isMainThread()) gZipMainThreadBytes.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
        if (count > limits.maxEntryBytes || total > limits.maxTotalBytes) {
            zip_fclose(zf);
            return ZipError{ZipErrc::TooLarge, 0, "entry inflates beyond the limit", info.name};
        }
        if (!sink(buffer.data(), static_cast<std::size_t>(n))) {
            zip_fclose(zf);
            return ZipError{ZipErrc::WriteFailed, 0, std::string("cannot write the entry: ") + std::strerror(errno), info.name};
        }
    }
    int closed = zip_fclose(zf);
    if (closed != 0) {
        zip_error_t err;
        zip_error_init_with_code(&err, closed);
        ZipError e = zipErrorFrom(&err, "cannot inflate the entry", info.name);
        zip_error_fini(&err);
        return e;
    }
    // Example: an entry declaring 10 bytes that inflates to 12 is reported as Damaged even when
    // both sizes are within limits.
    if (info.sizeKnown && count != info.declaredSize) {
        return ZipError{ZipErrc::Damaged, 0, "entry inflates to " + std::to_string(count) + " bytes, not the " +
                                                 std::to_string(info.declaredSize) + " declared", info.name};
    }
    return {};
}

// Loops because write may write only part of the data, and retries on EINTR. On other errors it
// returns false, leaving errno for the caller's message.
bool zipWriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The folders beside a destination "<parent>/<base>" that unpacking makes, each
// ".<base>.<kind>-XXXXXX":
// - "unpack": being written, or being thrown away; never put back;
// - "ready": every file written and synced, waiting to be swapped in;
// - "old": the installed folder set aside whole during a swap without an exchange.
constexpr const char* kZipStaging = "unpack";
constexpr const char* kZipReady = "ready";
constexpr const char* kZipOld = "old";
// The number of X characters mkdtemp replaces, and the length of the suffix that zipSideKind
// expects.
constexpr std::size_t kZipRandom = 6;
// When true, unpack first tries an atomic RENAME_EXCHANGE; useExchangeForTesting can force the
// two-rename path instead.
std::atomic<bool> gZipExchange{true};

// Example: base "pkg", kind kZipReady and random "Ab12Cd" give ".pkg.ready-Ab12Cd".
std::string zipSideName(const std::string& base, const char* kind, const std::string& random) {
    return "." + base + "." + kind + "-" + random;
}

// The kind of a side folder of `base`, or nullptr.
const char* zipSideKind(std::string_view name, const std::string& base) {
    // Returns one of the three constants themselves, so callers compare the result by pointer. The
    // suffix must be exactly kZipRandom characters long.
    for (const char* kind : {kZipStaging, kZipReady, kZipOld}) {
        std::string prefix = "." + base + "." + kind + "-";
        if (name.size() == prefix.size() + kZipRandom && name.substr(0, prefix.size()) == prefix) return kind;
    }
    return nullptr;
}

// A renameat2 that says whether the kernel and the file system have it.
int zipRename2(const fs::path& from, const fs::path& to, unsigned flags) {
    // Returns -1 with errno set on failure; unpack reads EINVAL, ENOSYS and ENOTSUP as meaning the
    // exchange is unavailable.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}

// An open folder, closed (and its lock released) on scope exit.
struct ZipFolderHandle {
    // O_NOFOLLOW keeps a symlink at the path from being opened; on any failure fd is negative, and
    // every user checks for that.
    explicit ZipFolderHandle(const fs::path& folder) : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {}
    ~ZipFolderHandle() {
        if (fd >= 0) ::close(fd);
    }
    ZipFolderHandle(const ZipFolderHandle&) = delete;
    ZipFolderHandle& operator=(const ZipFolderHandle&) = delete;
    int fd;
};

// Swaps into a folder, and the recovery of an interrupted swap, hold the parent folder's lock:
// one process at a time between the two names.
struct ZipParentLock {
    explicit ZipParentLock(const fs::path& parent) : folder(parent) {
        if (folder.fd >= 0) {
            // Blocks until the exclusive lock is held, retrying when a signal interrupts. If the
            // folder could not be opened, no lock is taken.
            while (::flock(folder.fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ZipFolderHandle folder;
};

// Removes a folder whose name says it is being thrown away; a kill part-way leaves it for
// the next clean-up.
void zipDiscard(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> children;
    // Removes one child, then passes the stop point, then removes everything else along with the
    // folder.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
    if (!children.empty()) {
        base::FileManager::removeTreeIgnoringErrors(children.front());
        base::StopPoints::stop("unpack.discarding");
    }
    base::FileManager::removeTreeIgnoringErrors(folder);
}

// Puts back the folder of `base` in `parent` when an interrupted swap left it missing, and
// removes the side folders no live writer holds. The caller holds the parent lock.
void zipRecoverLocked(const fs::path& parent, const std::string& base) {
    const fs::path target = parent / base;
    std::error_code ec;
    // symlink_status is used so that a dangling symlink at the target counts as present and
    // nothing is renamed over it.
    if (!fs::exists(fs::symlink_status(target, ec))) {
        // The old folder first: the records still describe it. A "ready" folder is complete.
        std::vector<fs::path> old, ready;
        for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
            const char* kind = zipSideKind(it->path().filename().string(), base);
            if (kind == kZipOld) old.push_back(it->path());
            if (kind == kZipReady) ready.push_back(it->path());
        }
        old.insert(old.end(), ready.begin(), ready.end());
        for (const auto& candidate : old) {
            ZipFolderHandle held(candidate);
            // A candidate that cannot be opened or claimed with claimAsWriter is skipped, and the
            // first rename that succeeds ends the search.
            if (held.fd < 0 || !base::FileManager::claimAsWriter(held.fd)) continue;
            if (::rename(candidate.c_str(), target.c_str()) == 0) {
                base::FileManager::syncDirectory(parent);
                base::Log::linef("store: put back %s from %s after an interrupted install", base.c_str(),
                                 candidate.filename().string().c_str());
                break;
            }
        }
    }
    // Runs whether or not anything was put back, limited to names that match one of this base's
    // side-folder patterns.
    base::FileManager::removeStaleItems(parent, [&](std::string_view name) { return zipSideKind(name, base) != nullptr; });
}

// Flushes every written file's folder, deepest first, then the staging folder itself.
bool zipSyncTree(const fs::path& staging, const std::vector<std::string>& written) {
    std::vector<fs::path> folders;
    for (const auto& name : written) {
        for (fs::path up = fs::path(name).parent_path(); !up.empty(); up = up.parent_path()) folders.push_back(staging / up);
    }
    std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
        auto depth = [](const fs::path& p) { return std::distance(p.begin(), p.end()); };
        return depth(a) != depth(b) ? depth(a) > depth(b) : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    folders.push_back(staging);
    for (const auto& folder : folders) {
        if (!base::FileManager::syncDirectory(folder)) return false;
    }
    return true;
}

// The destination as given, before anything is resolved: a plain path whose last component
// names a folder, and which holds neither its parent, the data root nor Documents.
std::optional<std::string> zipDestinationProblem(const fs::path& destination) {
    if (destination.empty() || !destination.has_filename()) return "no folder name";
    for (const auto& part : destination) {
        if (part == "." || part == "..") return "a \".\" or \"..\" component";
    }
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(destination, ec), ec);
    if (ec) return "cannot resolve it: " + ec.message();
    fs::path parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    auto contains = [&](const fs::path& other) {
        std::error_code e;
        fs::path resolved = fs::weakly_canonical(fs::absolute(other, e), e);
        if (e) return false;
        auto [mine, theirs] = std::mismatch(canonical.begin(), canonical.end(), resolved.begin(), resolved.end());
        return mine == canonical.end();  // `other` is the destination or below it
    };
    if (contains(parent)) return "it holds its own parent";
    fs::path dataRoot = base::Settings::shared().dataRoot();
    if (!dataRoot.empty() && (contains(dataRoot) || contains(dataRoot / "Documents"))) {
        return "it holds the data root or Documents";
    }
    return std::nullopt;
}

}  // namespace

void ZipArchive::useExchangeForTesting(bool use) { gZipExchange = use; }

void ZipArchive::recover(const fs::path& destination) {
    // A destination that fails the check, or whose parent cannot be opened for the lock, is left
    // untouched.
    if (zipDestinationProblem(destination)) return;
    fs::path parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    ZipParentLock lock(parent);
    if (lock.folder.fd < 0) return;
    zipRecoverLocked(parent, destination.filename().string());
}

// Base names are recovered by parsing ".<base>.<kind>-XXXXXX". Example: ".pkg.ready-Ab12Cd" has
// size 17 and tag ".ready-" has size 7, so at = 17 - 6 - 7 = 4 and base = substr(1, 3) = "pkg".
// The length test guarantees a base of at least one character. The scan runs before the lock is
// taken, and the return value is the number of distinct bases found, not the number put back.
int ZipArchive::recoverFolder(const fs::path& folder) {
    // The package names that have side folders here.
    std::set<std::string> bases;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() < 2 + kZipRandom || name.front() != '.') continue;
        for (const char* kind : {kZipStaging, kZipReady, kZipOld}) {
            std::string tag = std::string(".") + kind + "-";
            std::size_t at = name.size() - kZipRandom - tag.size();
            if (name.size() > tag.size() + kZipRandom + 1 && name.compare(at, tag.size(), tag) == 0) {
                bases.insert(name.substr(1, at - 1));
            }
        }
    }
    ZipParentLock lock(folder);
    if (lock.folder.fd < 0) return 0;
    for (const auto& base : bases) {
        if (!base.empty()) zipRecoverLocked(folder, base);
    }
    return static_cast<int>(bases.size());
}

std::uint64_t ZipArchive::bytesInflatedOnMainThread() { return gZipMainThreadBytes.load(std::memory_order_relaxed); }

Result<std::vector<ZipEntry>, ZipError> ZipArchive::entries(const ZipLimits& limits) {
    // Unpacking checks are off, so names and file types are not examined; every entry, folders
    // included, is inflated into memory against one shared total.
    auto scanned = zipScan(impl_->za, limits, false);
    if (!scanned.ok()) return scanned.error();
    std::vector<ZipEntry> out;
    std::uint64_t total = 0;
    for (const auto& info : scanned.value()) {
        ZipEntry entry{info.name, info.isDirectory, {}};
        auto r = zipInflate(impl_->za, info, limits, total, [&](const std::uint8_t* d, std::size_t n) {
            entry.data.insert(entry.data.end(), d, d + n);
            return true;
        });
        if (!r.ok()) return r.error();
        out.push_back(std::move(entry));
    }
    return out;
}

Result<std::vector<std::uint8_t>, ZipError> ZipArchive::read(std::string_view name, const ZipLimits& limits) {
    // The entry is looked up by its raw name and gets only the per-entry checks, not the count or
    // name checks. `total` starts at 0, so maxTotalBytes also bounds this single entry.
    zip_int64_t index = zip_name_locate(impl_->za, std::string(name).c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) return ZipError{ZipErrc::NotFound, ZIP_ER_NOENT, "no such entry", std::string(name)};
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(impl_->za, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &st) != 0) {
        return zipArchiveError(impl_->za, "cannot read an entry", std::string(name));
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        return ZipError{ZipErrc::Unsupported, ZIP_ER_ENCRNOTSUPP, "encrypted entry", std::string(name)};
    }
    ZipEntryInfo info;
    info.index = static_cast<zip_uint64_t>(index);
    info.name = std::string(name);
    if (st.valid & ZIP_STAT_SIZE) {
        info.sizeKnown = true;
        info.declaredSize = st.size;
        if (st.size > limits.maxEntryBytes) {
            return ZipError{ZipErrc::TooLarge, 0, "entry inflates to " + std::to_string(st.size) + " bytes", info.name};
        }
    }
    std::vector<std::uint8_t> data;
    std::uint64_t total = 0;
    auto r = zipInflate(impl_->za, info, limits, total, [&](const std::uint8_t* d, std::size_t n) {
        data.insert(data.end(), d, d + n);
        return true;
    });
    if (!r.ok()) return r.error();
    return data;
}

Result<std::vector<std::string>, ZipError> ZipArchive::unpack(const fs::path& destination, const ZipLimits& limits) {
    // Checked as given, before anything is resolved: "JResources/.." must never become
    // "Documents" and then be swapped out.
    if (auto problem = zipDestinationProblem(destination)) {
        return ZipError{ZipErrc::WriteFailed, 0, "not a folder to unpack into: " + destination.string() + " (" + *problem + ")", {}};
    }
    // The whole archive passes the unpacking checks before anything is created on disk.
    auto scanned = zipScan(impl_->za, limits, true);
    if (!scanned.ok()) return scanned.error();

    std::error_code ec;
    const fs::path target = destination;
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string base = target.filename().string();
    fs::create_directories(parent, ec);
    {
        // Recovery runs under the lock, which is released before the long writes; it is taken
        // again only for the swap.
        ZipParentLock lock(parent);
        zipRecoverLocked(parent, base);
    }
    // symlink_status makes a symlink at the target count as "not a folder", so it is never
    // replaced.
    auto existing = fs::symlink_status(target, ec);
    if (fs::exists(existing) && !fs::is_directory(existing)) {
        return ZipError{ZipErrc::WriteFailed, 0, "destination exists and is not a folder: " + target.string(), {}};
    }

    // The staging folder is claimed at once; a clean-up elsewhere that removed it first makes
    // us take another.
    fs::path staging;
    std::unique_ptr<ZipFolderHandle> claim;
    // mkdtemp failing ends the attempts at once, while a folder that cannot be opened or claimed
    // leads to a fresh name, for up to 8 tries.
    for (int attempt = 0; attempt < 8 && !claim; ++attempt) {
        std::string pattern = (parent / zipSideName(base, kZipStaging, "XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            return ZipError{ZipErrc::WriteFailed, 0, "cannot make a folder next to " + target.string() + ": " + std::strerror(errno), {}};
        }
        claim = std::make_unique<ZipFolderHandle>(fs::path(pattern));
        if (claim->fd < 0 || !base::FileManager::claimAsWriter(claim->fd)) {
            claim.reset();
            continue;
        }
        staging = pattern;
    }
    if (!claim) return ZipError{ZipErrc::WriteFailed, 0, "cannot claim a folder next to " + target.string(), {}};
    // The six random characters are reused so that the ready and old names pair with this staging
    // folder.
    const std::string random = staging.filename().string().substr(staging.filename().string().size() - kZipRandom);
    const fs::path ready = parent / zipSideName(base, kZipReady, random);
    const fs::path old = parent / zipSideName(base, kZipOld, random);
    fs::path current = staging;
    // Discards whatever `current` names at the moment of failure, which is the staging folder,
    // then the ready one, then the set-aside one.
    auto fail = [&](ZipError e) {
        zipDiscard(current);
        return e;
    };

    std::vector<std::string> written;
    std::uint64_t total = 0;
    for (const auto& info : scanned.value()) {
        // Folder entries are skipped, so folders appear only as parents of files, and an empty
        // folder entry produces nothing.
        if (info.isDirectory) continue;
        fs::path file = staging / fs::path(info.name);
        fs::create_directories(file.parent_path(), ec);
        if (ec) return fail(ZipError{ZipErrc::WriteFailed, 0, "cannot make a folder: " + ec.message(), info.name});
        // O_EXCL makes a name that appears twice fail with EEXIST instead of overwriting the first
        // copy; O_NOFOLLOW refuses to write through a symlink.
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::string why = errno == EEXIST ? "entry appears twice" : std::strerror(errno);
            return fail(ZipError{ZipErrc::WriteFailed, 0, "cannot write the entry: " + why, info.name});
        }
        auto r = zipInflate(impl_->za, info, limits, total,
                            [&](const std::uint8_t* d, std::size_t n) { return zipWriteAll(fd, d, n); });
        // Each file reaches the disk before the folder can be swapped in: a power cut must
        // not leave an installed package of empty files.
        bool synced = r.ok() && ::fsync(fd) == 0;
        bool closed = ::close(fd) == 0;
        if (!r.ok()) return fail(r.error());
        if (!synced || !closed) {
            return fail(ZipError{ZipErrc::WriteFailed, 0, std::string("cannot write the entry: ") + std::strerror(errno), info.name});
        }
        written.push_back(info.name);
        base::StopPoints::stop("unpack.file-written");
    }
    // mkdtemp makes the folder owner-only, so it is opened to 0755 before it is installed.
    fs::permissions(staging, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec, ec);
    if (!zipSyncTree(staging, written)) {
        return fail(ZipError{ZipErrc::WriteFailed, 0, std::string("cannot flush the unpacked files: ") + std::strerror(errno), {}});
    }
    // Complete: the new name says so, and it is on disk before anything is swapped.
    if (::rename(staging.c_str(), ready.c_str()) != 0) {
        return fail(ZipError{ZipErrc::WriteFailed, 0, std::string("cannot finish the unpacked folder: ") + std::strerror(errno), {}});
    }
    current = ready;
    base::FileManager::syncDirectory(parent);
    base::StopPoints::stop("unpack.ready");

    // This lock is held until return, covering the swap and the discard.
    ZipParentLock lock(parent);
    bool replacing = fs::exists(fs::symlink_status(target, ec));
    if (!replacing) {
        if (::rename(ready.c_str(), target.c_str()) != 0) {
            return fail(ZipError{ZipErrc::WriteFailed, 0, std::string("cannot move the unpacked folder into place: ") + std::strerror(errno), {}});
        }
        base::StopPoints::stop("unpack.moved");
        base::FileManager::syncDirectory(parent);
        return written;
    }
    // One step where the file system has it: the names trade places, so the package is whole
    // old or whole new at every instant.
    const bool exchange = gZipExchange.load();
    // After an exchange, the ready name holds the previous contents.
    if (exchange && zipRename2(ready, target, RENAME_EXCHANGE) == 0) {
        base::StopPoints::stop("swap.exchanged");
        current = ready;  // now the old folder
    } else if (!exchange || errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        // Without an exchange: the old folder steps aside whole under a name the recovery
        // puts back, then the new one takes the place.
        if (fs::exists(fs::symlink_status(old, ec)) || ::rename(target.c_str(), old.c_str()) != 0) {
            return fail(ZipError{ZipErrc::WriteFailed, 0, "cannot set the old folder aside", {}});
        }
        base::StopPoints::stop("swap.after-first-rename");
        if (::rename(ready.c_str(), target.c_str()) != 0) {
            int why = errno;
            ::rename(old.c_str(), target.c_str());
            return fail(ZipError{ZipErrc::WriteFailed, 0, std::string("cannot move the unpacked folder into place: ") + std::strerror(why), {}});
        }
        base::StopPoints::stop("swap.after-second-rename");
        current = old;
    } else {
        return fail(ZipError{ZipErrc::WriteFailed, 0, std::string("cannot swap the unpacked folder in: ") + std::strerror(errno), {}});
    }
    // The old folder is renamed to be thrown away, so that nothing puts back what a kill
    // leaves of it half removed.
    if (::rename(current.c_str(), staging.c_str()) == 0) current = staging;
    base::FileManager::syncDirectory(parent);
    base::StopPoints::stop("swap.synced");
    zipDiscard(current);
    return written;
}

}  // namespace store
