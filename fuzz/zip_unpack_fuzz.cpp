// libFuzzer target for the package unpacker: any bytes may arrive as a downloaded archive.
// Whatever happens, the unpacker must not crash, must write nothing outside the destination
// folder, must leave no staging folder behind, and everything it writes must be a plain file
// or folder under a safe name. A broken invariant aborts, which libFuzzer reports.
//
// Also compiled into test_platform_store, which calls LLVMFuzzerTestOneInput over seed archives.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/store/ZipArchive.h"

namespace fs = std::filesystem;

namespace {

// Never destroyed, so the exit handler can still read it.
const fs::path& zipFuzzRoot() {
    static const fs::path* root = [] {
        std::string pattern = (fs::temp_directory_path() / "zgb-zip-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return new fs::path(pattern);
    }();
    static const bool cleanupRegistered = [] {
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(zipFuzzRoot(), ec);
        });
        return true;
    }();
    (void)cleanupRegistered;
    return *root;
}

void zipFuzzCheck(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "zip_unpack_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& root = zipFuzzRoot();
    const fs::path destination = root / "pkg";
    std::error_code ec;

    store::ZipLimits limits;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    limits.maxEntries = 512;

    auto zip = store::ZipArchive::open(std::vector<std::uint8_t>(data, data + size));
    if (!zip.ok()) {
        zipFuzzCheck(!zip.error().message.empty(), "an open failure without a description");
        return 0;
    }
    (void)zip->entries(limits);
    auto written = zip->unpack(destination, limits);

    std::size_t files = 0;
    for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        zipFuzzCheck(it->path() == destination, "something was written beside the destination");
    }
    if (written.ok()) {
        zipFuzzCheck(fs::is_directory(fs::symlink_status(destination, ec)), "no destination folder");
        for (auto it = fs::recursive_directory_iterator(destination, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            auto status = fs::symlink_status(it->path(), ec);
            zipFuzzCheck(fs::is_regular_file(status) || fs::is_directory(status), "a link or special file was written");
            if (fs::is_regular_file(status)) ++files;
        }
        zipFuzzCheck(files == written->size(), "the files on disk differ from the names reported");
        for (const auto& name : written.value()) {
            zipFuzzCheck(store::ZipArchive::isSafeEntryName(name), "an unsafe name was written");
        }
    } else {
        zipFuzzCheck(!written.error().message.empty(), "an unpack failure without a description");
        zipFuzzCheck(!fs::exists(fs::symlink_status(destination, ec)), "a failed unpack left a destination");
    }
    fs::remove_all(destination, ec);
    return 0;
}
