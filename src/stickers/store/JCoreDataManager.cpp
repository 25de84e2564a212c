#include "stickers/store/JCoreDataManager.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Download.h"
#include "platform/store/ZipArchive.h"
#include "stickers/store/JExpressionPackageFetcher.h"
#include "stickers/store/StickerPaths.h"

namespace {

std::mutex gJCoreDataManagerMutex;
std::shared_ptr<JCoreDataManager> gJCoreDataManager;
bool gJCoreFilesRecovered = false;  // under the mutex; forgotten with the manager

void jcoreRegisterReset() {
    static std::once_flag registered;
    std::call_once(registered, [] { base::addResetHook([] { JCoreDataManager::resetSharedManagerForTesting(); }); });
}

// Holding the manager's mutex, so a sharedManager() meanwhile waits until it is done.
void jcoreRecoverFilesLocked() {
    if (gJCoreFilesRecovered) return;
    gJCoreFilesRecovered = true;
    // The package download writes its archive into JResources without making the folder.
    std::error_code ec;
    const auto resources = StickerPaths::jResourcesDirectory();
    if (!base::FileManager::createDirectory(resources, 0700, &ec)) {
        base::Log::line("JResources: " + ec.message());
    }
    // What a kill or a power cut left of installs and downloads: a package swap cut between
    // its steps is put back whole, staging folders and partial archives go.
    store::ZipArchive::recoverFolder(resources);
    net::removeStalePartialDownloads(resources.string());
}

}  // namespace

std::shared_ptr<JCoreDataManager> JCoreDataManager::sharedManager() {
    jcoreRegisterReset();
    std::lock_guard lock(gJCoreDataManagerMutex);
    if (!gJCoreDataManager) gJCoreDataManager.reset(new JCoreDataManager());
    jcoreRecoverFilesLocked();
    return gJCoreDataManager;
}

void JCoreDataManager::recoverFiles() {
    jcoreRegisterReset();
    std::lock_guard lock(gJCoreDataManagerMutex);
    jcoreRecoverFilesLocked();
}

void JCoreDataManager::resetSharedManagerForTesting() {
    std::shared_ptr<JCoreDataManager> old;
    {
        std::lock_guard lock(gJCoreDataManagerMutex);
        old.swap(gJCoreDataManager);
        gJCoreFilesRecovered = false;
    }
}

JCoreDataManager::~JCoreDataManager() = default;

std::shared_ptr<store::ObjectStore> JCoreDataManager::myPersistentStoreCoordinator() {
    if (coordinator_) return coordinator_;
    const auto path = base::Paths::documents() / "JDataFile.sqlite";
    base::Log::line("=============12323=======" + path.string());
    // A damaged file stays where it is: the packages fail to list rather than vanish.
    coordinator_ = store::ObjectStore::open(path, store::OnDamage::Fail);
    return coordinator_;
}

std::shared_ptr<JManagedObjectContext> JCoreDataManager::defaultManagedObjectContext() {
    if (!defaultContext_) defaultContext_ = myPersistentStoreCoordinator()->newContext(JManagedObjectContext::Kind::Persisted);
    return defaultContext_;
}

std::shared_ptr<JManagedObjectContext> JCoreDataManager::tempManagedObjectContext() {
    if (!tempContext_) tempContext_ = myPersistentStoreCoordinator()->newContext(JManagedObjectContext::Kind::Temporary);
    return tempContext_;
}

namespace {

// "info.json" of a sticker package is a few kilobytes; anything near the cap is not one. It
// comes from outside, so it is read within the caps of a reply, its entries whole: a package is
// installed with every sticker it describes, or not at all - a description with a list longer
// than a package has files is none.
std::optional<nlohmann::json> jcoreParsePackageInfo(std::string_view bytes, bool logs) {
    std::optional<nlohmann::json> info;
    if (bytes.size() <= JCoreDataManager::kPackageInfoMaxBytes) {
        base::JsonReadLimits limits;
        limits.maxListElements = JCoreDataManager::kMaxPackageEntries;
        auto read = base::readJsonCapped(bytes, limits, base::JsonTopLevel::Any);
        if (read.value && read.leftOut > 0) {
            if (logs) {
                base::Log::linef("info.json: a list of more than %zu entries, more than a package holds files: not a package",
                                 JCoreDataManager::kMaxPackageEntries);
            }
            return std::nullopt;
        }
        info = std::move(read.value);
    }
    if (!info || !info->is_object()) {
        if (logs) base::Log::line("copyBundle error dic");
        return std::nullopt;
    }
    if (!base::isList(base::valueForKey(*info, "entries"))) {
        if (logs) base::Log::line("copyBundle error array");
        return std::nullopt;
    }
    return info;
}

}  // namespace

bool JCoreDataManager::isPackageInfo(std::string_view bytes) { return jcoreParsePackageInfo(bytes, false).has_value(); }

std::optional<nlohmann::json> JCoreDataManager::packageInfo(std::string_view bytes) { return jcoreParsePackageInfo(bytes, true); }

std::optional<nlohmann::json> JCoreDataManager::readPackageInfo(std::string_view folder) {
    std::optional<std::string> bytes;
    auto file = StickerPaths::resolvePackageFile(folder, "info.json");
    if (file) bytes = base::FileManager::readFile(*file, kPackageInfoMaxBytes);
    if (!bytes) {
        base::Log::line("copyBundle error dic");
        return std::nullopt;
    }
    return jcoreParsePackageInfo(*bytes, true);
}

bool JCoreDataManager::saveDefaultContextLogging(const char* what) {
    auto saved = defaultManagedObjectContext()->save();
    base::Log::linef("%s:%d, %s", what, saved.ok() ? 1 : 0, saved.ok() ? "(null)" : saved.error().message.c_str());
    return saved.ok();
}

bool JCoreDataManager::copyServerDownloadedToCoreData(std::string_view folder, int64_t packageID) {
    auto info = readPackageInfo(folder);
    if (!info) return false;
    return importDownloadedPackage(folder, packageID, *info);
}

bool JCoreDataManager::importDownloadedPackage(std::string_view folder, int64_t packageID, const nlohmann::json& info) {
    auto context = defaultManagedObjectContext();
    auto inserted = JExpressionPackageFetcher::expressionPackageInLocalWithDictionary(info, folder, packageID, context);
    const bool saved = saveDefaultContextLogging("写入上下文结果:copyServerDownloadedToCoreData");
    if (inserted && !saved) {
        // Not in the file: the screens must not show a package whose folder is going away.
        if (auto dropped = context->deleteObject(inserted); !dropped.ok()) base::Log::line(dropped.error().message);
        return false;
    }
    return saved && JExpressionPackageFetcher::expressionPackageWithPackageID(packageID, context) != nullptr;
}

std::optional<nlohmann::json> JCoreDataManager::copyBundleFiles(std::string_view name) {
    auto target = StickerPaths::packageDirectory(name);
    auto source = base::isPlainFileName(name) ? base::Paths::bundleResource(name, "bundle") : std::nullopt;
    if (!target || !source) {
        base::Log::line("copyBundle: no bundle " + std::string(name));
        return std::nullopt;
    }
    base::Log::line("contentURL:" + target->string());
    // Items already there (an earlier install) are skipped, as the phone's copy does.
    base::FileManager::copyItems(*source, *target);
    return readPackageInfo(name);
}

void JCoreDataManager::copyBundle(std::string_view name) {
    auto info = copyBundleFiles(name);
    if (!info) return;
    (void)JExpressionPackageFetcher::expressionPackageInLocalWithDictionary(*info, name, std::nullopt,
                                                                           defaultManagedObjectContext());
}

void JCoreDataManager::copyBundlesToCoreDataAtFirstTime() {
    // The files are copied on a worker; the default context belongs to the main thread, so the
    // imports and the save wait for it there.
    std::weak_ptr<JCoreDataManager> weakSelf = weak_from_this();
    base::DispatchQueue::global(base::DispatchQueue::Priority::High)->async([weakSelf] {
        std::vector<std::pair<std::string, nlohmann::json>> packages;
        for (const char* name : kBuiltInPackages) {
            if (auto info = copyBundleFiles(name)) packages.emplace_back(name, std::move(*info));
        }
        const auto resources = StickerPaths::jResourcesDirectory();
        base::Log::line("toURL:" + resources.string());
        std::error_code excluded;
        if (!base::FileManager::excludeFromBackup(resources, &excluded)) {
            base::Log::linef("Error excluding %s from backup %s", resources.filename().c_str(), excluded.message().c_str());
        }
        base::DispatchQueue::mainQueue()->async([weakSelf, packages = std::move(packages)] {
            auto self = weakSelf.lock();
            if (!self) return;
            for (const auto& [name, info] : packages) {
                (void)JExpressionPackageFetcher::expressionPackageInLocalWithDictionary(
                    info, name, std::nullopt, self->defaultManagedObjectContext());
            }
            self->saveDefaultContextLogging("写入上下文结果:copyServerDownloadedToCoreData");
            base::Log::line("savedabc");
        });
    });
}

bool JCoreDataManager::saveAll() { return saveDefaultContextLogging("saveAll"); }
