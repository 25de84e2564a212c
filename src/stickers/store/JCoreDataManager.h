#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/store/ObjectStore.h"
#include "stickers/store/JExpressionPackage.h"

// The zip-package sticker store: one object store at Documents/"JDataFile.sqlite" (packages and
// their stickers), the default context that holds downloaded and imported packages (the only
// one ever saved) and the temporary context where screens materialise the service's package
// list. Files live under Documents/"JResources".
//
// One manager per process, made on first use; everything but the file half of the built-in
// installation runs on the main thread. A store file that cannot be opened (damaged, newer)
// is left where it is: fetches then come back empty and saves fail with a log line.
class JCoreDataManager : public std::enable_shared_from_this<JCoreDataManager> {
public:
    // The built-in packages, installed by copyBundlesToCoreDataAtFirstTime in this order.
    static constexpr const char* kBuiltInPackages[] = {"pemmo", "skarvel", "zingnolla", "quibbet"};

    // Making the manager also makes Documents/"JResources", where the package download
    // writes its archives, and cleans it: an install a kill cut short is put back whole
    // (ZipArchive::recoverFolder), staging folders and partial downloads are removed.
    static std::shared_ptr<JCoreDataManager> sharedManager();
    // That cleaning alone, without making the manager or opening the store: the app runs it on
    // a worker at start-up. Any thread; it runs once (until the manager is forgotten), and a
    // sharedManager() called meanwhile waits for it, so no screen sees a package folder that
    // is still being put back.
    static void recoverFiles();
    // Forgets the manager (with its contexts); the next sharedManager() opens the store anew.
    // Test cases run it between cases, and use it to prove what reached the file.
    static void resetSharedManagerForTesting();

    JCoreDataManager(const JCoreDataManager&) = delete;
    JCoreDataManager& operator=(const JCoreDataManager&) = delete;
    ~JCoreDataManager();

    // Made on first use.
    std::shared_ptr<JManagedObjectContext> defaultManagedObjectContext();
    std::shared_ptr<JManagedObjectContext> tempManagedObjectContext();
    // The store.
    std::shared_ptr<store::ObjectStore> myPersistentStoreCoordinator();

    // As made so far (nothing before first use).
    std::shared_ptr<store::ObjectStore> coordinator() const { return coordinator_; }
    std::shared_ptr<JManagedObjectContext> defaultContext() const { return defaultContext_; }
    std::shared_ptr<JManagedObjectContext> tempContext() const { return tempContext_; }

    // "info.json" of a package is never longer than this.
    static constexpr size_t kPackageInfoMaxBytes = size_t{4} << 20;
    // A package's archive holds at most 1000 files, so no description names more stickers (or
    // has a longer list): one that does is not a package and is refused whole, never cut (its
    // import on the main thread would also cost some 40 µs a sticker).
    static constexpr size_t kMaxPackageEntries = 1000;
    // Whether `bytes` describe a package: JSON (UTF-8, nested at most 512 deep, at most
    // kPackageInfoMaxBytes) holding an object whose "entries" is a list.
    static bool isPackageInfo(std::string_view bytes);
    // That description read from `bytes`, any thread (the package download reads it on the
    // worker that unpacks the package): the object with all its entries; nothing when it is not
    // a package (logged as the import logs it), a list longer than kMaxPackageEntries included.
    static std::optional<nlohmann::json> packageInfo(std::string_view bytes);

    // Imports JResources/<folder>/"info.json" into the default context under `packageID` and
    // saves it. Called by the package download after unpacking. False when the package is not
    // in the store afterwards: the description is missing, too large, not a package, the folder
    // is not a plain name, or the store cannot be read or saved (the package is then taken out
    // of the context again). A package of that id already in the store counts as imported.
    bool copyServerDownloadedToCoreData(std::string_view folder, int64_t packageID);
    // The same with the description already read (packageInfo): the import and the save
    // alone, on the main thread.
    bool importDownloadedPackage(std::string_view folder, int64_t packageID, const nlohmann::json& info);

    // Installs the four built-in packages: their files are copied on a worker, then they are
    // imported and saved on the main thread. Whether and when to call it is the caller's
    // decision. Outstanding work for RunLoop::runUntilIdle until the save.
    void copyBundlesToCoreDataAtFirstTime();
    // Copies the resource folder "<name>.bundle" into JResources/<name>/ (items already there
    // are kept) and imports it into the default context under its "order_index". Does not save.
    void copyBundle(std::string_view name);

    // Saves the default context; logs the result.
    bool saveAll();

private:
    JCoreDataManager() = default;

    // The file half of copyBundle: any thread. The "info.json" object when it is a package.
    static std::optional<nlohmann::json> copyBundleFiles(std::string_view name);
    // Reads and checks JResources/<folder>/"info.json"; logs "copyBundle error ..." otherwise.
    static std::optional<nlohmann::json> readPackageInfo(std::string_view folder);
    bool saveDefaultContextLogging(const char* what);

    std::shared_ptr<store::ObjectStore> coordinator_;
    std::shared_ptr<JManagedObjectContext> defaultContext_;
    std::shared_ptr<JManagedObjectContext> tempContext_;
};
