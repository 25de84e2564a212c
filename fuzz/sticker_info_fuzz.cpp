// libFuzzer target for the import of a sticker package's "info.json": the file arrives inside
// a downloaded archive, so any bytes may be in it. The import must not crash, must write
// nothing but the store file, and a package it keeps holds only stickers named inside its
// folder, no more of them than the file lists.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "FuzzEntries.h"
#include "platform/base/FileManager.h"
#include "platform/base/Json.h"
#include "platform/base/Paths.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/JExpressionFetcher.h"
#include "stickers/store/JExpressionPackageFetcher.h"
#include "stickers/store/StickerPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStickerFuzzTarget = "sticker_info_fuzz";

// Everything under the data root but the store's own files and the package folder.
std::set<std::string> stickerFuzzOtherFiles(const fs::path& root, const fs::path& package) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& path = it->path();
        if (path == package) {
            it.disable_recursion_pending();
            continue;
        }
        if (path.parent_path() == base::Paths::documents() && path.filename().string().starts_with("JDataFile.sqlite")) {
            continue;
        }
        names.insert(path.string());
    }
    return names;
}

bool stickerFuzzNameInside(const std::string& name) { return name.empty() || StickerPaths::isSafeRelativePath(name); }

}  // namespace

int zgbFuzzStickerInfoImport(const std::uint8_t* data, std::size_t size) {
    constexpr std::int64_t kPackageID = 7;
    JCoreDataManager::resetSharedManagerForTesting();
    const fs::path documents = base::Paths::documents();
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(documents / ("JDataFile.sqlite" + std::string(suffix)), ec);
    const fs::path package = StickerPaths::jResourcesDirectory() / "fuzzpkg";
    fs::remove_all(package, ec);
    fs::create_directories(package / "images", ec);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zgbFuzzCheck(base::FileManager::writeAtomically(package / "info.json", bytes), kStickerFuzzTarget,
                 "the package folder cannot be written");

    auto manager = JCoreDataManager::sharedManager();
    const auto before = stickerFuzzOtherFiles(base::Paths::dataRoot(), package);
    manager->copyServerDownloadedToCoreData("fuzzpkg", kPackageID);
    zgbFuzzCheck(stickerFuzzOtherFiles(base::Paths::dataRoot(), package) == before, kStickerFuzzTarget,
                 "the import changed files outside the store and its package folder");

    // What reached the file, read by a manager of its own.
    JCoreDataManager::resetSharedManagerForTesting();
    auto context = JCoreDataManager::sharedManager()->defaultManagedObjectContext();
    const auto kept = JExpressionPackageFetcher::expressionPackageWithPackageID(kPackageID, context);
    if (!kept) return 0;
    const auto info = base::parseJson(bytes, nullptr, base::JsonTopLevel::Any);
    zgbFuzzCheck(info && info->is_object() && info->contains("entries") && info->at("entries").is_array(),
                 kStickerFuzzTarget, "a package kept from a file that does not describe one");
    zgbFuzzCheck(kept->localPath == "fuzzpkg", kStickerFuzzTarget, "a package kept under another folder");
    zgbFuzzCheck(stickerFuzzNameInside(kept->iconName), kStickerFuzzTarget, "an icon named outside the package");
    const auto stickers = JExpressionFetcher::expressionsInExpressionPackage(kept, context);
    zgbFuzzCheck(stickers.size() <= info->at("entries").size(), kStickerFuzzTarget, "more stickers than entries");
    for (const auto& sticker : stickers) {
        zgbFuzzCheck(stickerFuzzNameInside(sticker->path) && stickerFuzzNameInside(sticker->pathThumb), kStickerFuzzTarget,
                     "a sticker named outside the package");
        zgbFuzzCheck(sticker->localPath == "fuzzpkg", kStickerFuzzTarget, "a sticker kept under another folder");
    }
    return 0;
}
