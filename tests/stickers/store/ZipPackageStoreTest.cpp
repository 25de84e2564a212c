/*
 * Checks the package store behind JCoreDataManager. Unpacked folders under JResources are read
 * from their info.json into JExpressionPackage and JExpression objects in the default context,
 * which is written to JDataFile.sqlite. Server list entries are built in the temporary context and
 * never reach the file. reopen() resets the shared manager, so later fetches see only what was
 * saved. The tests cover import order and repeats, refusal of bad descriptions and paths, list
 * refreshes, version checks in UserDefaults, archive deletion, path resolution, backup exclusion,
 * built-in packages, a damaged store file and image scaling.
 */
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ObjectStore.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/JExpressionFetcher.h"
#include "stickers/store/JExpressionPackageFetcher.h"
#include "stickers/store/StickerPaths.h"
#include "stickers/store/ZPCameraUtil.h"
#include "StickerTestFiles.h"
#include "support/TestEnv.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The entries are listed in order 3, 1, 2, so tests can see the stickers sorted by "order".
// order_index 31 and version 2 are what a package takes when no id is given. The name uses
// non-ASCII text.
constexpr const char* kThreeStickers = R"({
  "order_index": 31, "name": "小熊", "icon": "images/icon.png", "version": 2,
  "entries": [
    {"order": 3, "path": "images/3.png", "path_thumb": "images/3_t.png", "path_thumb_url": "u3"},
    {"order": 1, "path": "images/1.png", "path_thumb": "images/1_t.png", "path_thumb_url": "u1"},
    {"order": 2, "path": "images/2.png", "path_thumb": "images/2_t.png", "path_thumb_url": "u2"}
  ]})";

class ZipPackageStoreTest : public ::testing::Test {
protected:
    // Looks the shared instance up on every call, so after reopen() it returns the new manager.
    static std::shared_ptr<JCoreDataManager> manager() { return JCoreDataManager::sharedManager(); }
    static std::shared_ptr<JManagedObjectContext> defaults() { return manager()->defaultManagedObjectContext(); }
    // A fresh manager over the same file: only what was written survives.
    static void reopen() { JCoreDataManager::resetSharedManagerForTesting(); }
    static fs::path storeFile() { return base::Paths::documents() / "JDataFile.sqlite"; }

    // Searches the current manager's default context, which after reopen() holds only what was
    // read from the file.
    static std::shared_ptr<JExpressionPackage> imported(int64_t id) {
        return JExpressionPackageFetcher::expressionPackageWithPackageID(id, defaults());
    }
    static std::vector<int64_t> packageIDs(const std::shared_ptr<JManagedObjectContext>& context) {
        std::vector<int64_t> ids;
        for (const auto& p : JExpressionPackageFetcher::expressionPackagesInContext(context)) ids.push_back(p->packageID);
        return ids;
    }
};

// Imports folder "x" as package 77, then reopens so the reads below come from the store file.
TEST_F(ZipPackageStoreTest, DownloadedPackageIsImportedSavedAndListsItsStickersInOrder) {
    sticker_test::writePackageFolder("x", kThreeStickers);
    manager()->copyServerDownloadedToCoreData("x", 77);
    reopen();

    auto package = imported(77);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->name, "小熊");
    EXPECT_EQ(package->iconName, "images/icon.png");
    EXPECT_EQ(package->localPath, "x");
    EXPECT_FALSE(package->fromServer);
    // The download date equals the current time because the test clock moves only when the run
    // loop is advanced.
    EXPECT_DOUBLE_EQ(package->downloadDate, base::Date::now());

    // Stickers come back sorted by orderIndex, and each takes its order as its expressionID. The
    // entry listed first with order 3 ends up at index 2 with path images/3.png. Each sticker's
    // weak ownerPackage leads back to the same package object.
    auto stickers = JExpressionFetcher::expressionsInExpressionPackage(package, defaults());
    ASSERT_EQ(stickers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stickers[i]->orderIndex, i + 1);
        EXPECT_EQ(stickers[i]->expressionID, i + 1);
        EXPECT_EQ(stickers[i]->path, "images/" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(stickers[i]->pathThumbUrl, "u" + std::to_string(i + 1));
        EXPECT_EQ(stickers[i]->localPath, "x");
        EXPECT_FALSE(stickers[i]->fromServer);
        EXPECT_EQ(stickers[i]->ownerPackage.lock(), package);
    }
}

// Each case must be refused: no info.json, a top-level array, entries given as a string, a file
// larger than 4 MiB (the pad alone is (4 << 20) + 1 = 4,194,305 bytes), and bytes that are not
// valid UTF-8. All use the same id 40, so a wrong import would show up as imported(40).
TEST_F(ZipPackageStoreTest, ADownloadedFolderWithoutAPackageDescriptionIsNotImported) {
    struct Case {
        const char* folder;
        std::optional<std::string> info;  // nothing: no "info.json" at all
    } cases[] = {
        {"missing", std::nullopt},
        {"list", std::string(R"([{"entries": []}])")},
        {"entries", std::string(R"({"entries": "images/1.png"})")},
        {"big", R"({"entries": [], "pad": ")" + std::string((4u << 20) + 1, 'a') + "\"}"},
        {"latin1", std::string("{\"name\": \"\xE9t\xE9\", \"entries\": []}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto dir = StickerPaths::jResourcesDirectory() / c.folder;
        fs::create_directories(dir / "images");
        if (c.info) base::FileManager::writeAtomically(dir / "info.json", *c.info);
        EXPECT_FALSE(manager()->copyServerDownloadedToCoreData(c.folder, 40));
        EXPECT_FALSE(imported(40));
    }
    // Here info.json exists but is a folder, not a file.
    const auto folder = StickerPaths::jResourcesDirectory() / "folder";
    fs::create_directories(folder / "info.json");
    EXPECT_FALSE(manager()->copyServerDownloadedToCoreData("folder", 40));
    // Names that are empty or made only of dots are refused before any folder is looked at.
    for (const char* hostile : {"", ".", "..", "..."}) EXPECT_FALSE(manager()->copyServerDownloadedToCoreData(hostile, 40));

    sticker_test::writePackageFolder("x", kThreeStickers);
    EXPECT_TRUE(manager()->copyServerDownloadedToCoreData("x", 40));
    // Importing the same folder under an id that already exists still returns true. The reopen
    // below shows it did not add a second package.
    EXPECT_TRUE(manager()->copyServerDownloadedToCoreData("x", 40)) << "already there counts as imported";
    reopen();
    EXPECT_EQ(packageIDs(defaults()), std::vector<int64_t>{40});
}

// Two imports of id 77 leave one package with three stickers. Building the package directly from
// the same description then returns null and logs that it already exists.
TEST_F(ZipPackageStoreTest, ImportingTheSameIdTwiceKeepsOnePackageAndTheSecondGivesNothing) {
    sticker_test::writePackageFolder("x", kThreeStickers);
    manager()->copyServerDownloadedToCoreData("x", 77);
    manager()->copyServerDownloadedToCoreData("x", 77);

    base::LogCapture log;
    auto info = json::parse(kThreeStickers);
    EXPECT_FALSE(JExpressionPackageFetcher::expressionPackageInLocalWithDictionary(info, "x", 77, defaults()));
    EXPECT_TRUE(log.contains("expressionPackageInLocalWithDictionary exists"));

    reopen();
    EXPECT_EQ(packageIDs(defaults()), std::vector<int64_t>{77});
    EXPECT_EQ(JExpressionFetcher::expressionsInExpressionPackage(imported(77), defaults()).size(), 3u);
}

// With no id, packageID comes from "order_index" (31) and the version from "version" (2).
TEST_F(ZipPackageStoreTest, WithoutAnIdThePackageTakesItsOrderIndex) {
    auto package = JExpressionPackageFetcher::expressionPackageInLocalWithDictionary(json::parse(kThreeStickers), "x",
                                                                                    std::nullopt, defaults());
    ASSERT_TRUE(package);
    EXPECT_EQ(package->packageID, 31);
    EXPECT_EQ(jVersionIntegerValue(package->jVersion), 2);
}

// Two entries share order 1. The one listed later, c.png, takes that place, and the package ends
// up with two stickers, not three.
TEST_F(ZipPackageStoreTest, EntriesRepeatingAnOrderMakeOneSticker) {
    auto info = json::parse(R"({"entries": [
        {"order": 1, "path": "images/a.png", "path_thumb": "images/a_t.png"},
        {"order": 2, "path": "images/b.png", "path_thumb": "images/b_t.png"},
        {"order": 1, "path": "images/c.png", "path_thumb": "images/c_t.png"}]})");
    auto package = JExpressionPackageFetcher::expressionPackageInLocalWithDictionary(info, "x", 5, defaults());
    ASSERT_TRUE(package);
    auto stickers = JExpressionFetcher::expressionsInExpressionPackage(package, defaults());
    ASSERT_EQ(stickers.size(), 2u);
    EXPECT_EQ(stickers[0]->path, "images/c.png");
    EXPECT_EQ(package->expressions.size(), 2u);
}

// The clock moves 60 seconds after each import. The list is sorted by download date, newest first,
// so it reads 3, 2, 1.
TEST_F(ZipPackageStoreTest, PackagesAreListedNewestDownloadFirst) {
    for (int64_t id : {1, 2, 3}) {
        sticker_test::writePackageFolder("p" + std::to_string(id), kThreeStickers);
        manager()->copyServerDownloadedToCoreData("p" + std::to_string(id), id);
        base::RunLoop::main().advance(60);
    }
    reopen();
    EXPECT_EQ(packageIDs(defaults()), (std::vector<int64_t>{3, 2, 1}));
}

// A server entry for id 77 is applied in the temporary context an hour after the import. The
// returned object takes the list's name, path, status and version ("4" given as text reads as 4),
// and is marked fromServer. It keeps the download date the import set. The saved record must stay
// as the import left it.
TEST_F(ZipPackageStoreTest, ListRefreshInTheTemporaryContextKeepsDateAndLeavesTheSavedRecord) {
    sticker_test::writePackageFolder("x", kThreeStickers);
    manager()->copyServerDownloadedToCoreData("x", 77);
    const double downloaded = imported(77)->downloadDate;
    base::RunLoop::main().advance(3600);

    auto temp = manager()->tempManagedObjectContext();
    json entry = {{"id", 77},          {"name", "新名字"},   {"package_path", "packages/x.zip"}, {"icon_path", "i.png"},
                  {"thumb_path", "t.png"}, {"description", "d"}, {"status", 2},                   {"version", "4"}};
    auto refreshed = JExpressionPackageFetcher::expressionPackageWithDictionary(entry, temp);
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->name, "新名字");
    EXPECT_EQ(refreshed->packagePath, "packages/x.zip");
    EXPECT_EQ(refreshed->expPackState, 2);
    EXPECT_TRUE(refreshed->fromServer);
    // The clock moved 3600 seconds, yet the date is still the import's, not the time of this
    // refresh.
    EXPECT_DOUBLE_EQ(refreshed->downloadDate, downloaded);
    EXPECT_EQ(jVersionIntegerValue(refreshed->jVersion), 4);
    // A second visit refreshes the same object.
    EXPECT_EQ(JExpressionPackageFetcher::expressionPackageWithDictionary(entry, temp), refreshed);

    // After reopening, the saved package has its imported name, fromServer false and no package
    // path. The temporary context's changes never reached the file.
    reopen();
    auto stored = imported(77);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "小熊");
    EXPECT_FALSE(stored->fromServer);
    EXPECT_TRUE(stored->packagePath.empty());
}

// A new list entry is dated now and can be found by id in the temporary context. Nothing of it is
// saved.
TEST_F(ZipPackageStoreTest, NewListEntriesAreDatedNowAndStayInMemory) {
    auto temp = manager()->tempManagedObjectContext();
    auto made = JExpressionPackageFetcher::expressionPackageWithDictionary(json{{"id", 8}, {"name", "n"}}, temp);
    ASSERT_TRUE(made);
    EXPECT_DOUBLE_EQ(made->downloadDate, base::Date::now());
    EXPECT_EQ(JExpressionPackageFetcher::expressionPackageWithPackageID(8, temp), made);
    // A JSON array is not an entry, so no object is made from it.
    EXPECT_FALSE(JExpressionPackageFetcher::expressionPackageWithDictionary(json::array({1}), temp));
    reopen();
    EXPECT_TRUE(packageIDs(defaults()).empty());
}

// Preview stickers are keyed by id and package within the temporary context. A second call with
// the same id and package returns the existing object and updates its thumbnail path. A null
// package gives no sticker.
TEST_F(ZipPackageStoreTest, PreviewStickersAreMadeOncePerIdAndPackage) {
    auto temp = manager()->tempManagedObjectContext();
    auto package = JExpressionPackageFetcher::expressionPackageWithDictionary(json{{"id", 8}}, temp);
    json item = {{"id", 501}, {"description", "d"}, {"path_thumb", "pictures/501.png"}, {"order_index", 4}};
    auto first = JExpressionFetcher::expressionWithDictionary(item, package, temp);
    ASSERT_TRUE(first);
    JManagedObjectContext::relate(package, first);
    EXPECT_TRUE(first->fromServer);
    EXPECT_EQ(first->orderIndex, 4);
    item["path_thumb"] = "pictures/501b.png";
    auto again = JExpressionFetcher::expressionWithDictionary(item, package, temp);
    // Same id 501 and the same package, so the object made first is returned, now holding the new
    // thumbnail path.
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->pathThumb, "pictures/501b.png");
    EXPECT_FALSE(JExpressionFetcher::expressionWithDictionary(item, nullptr, temp));
}

// The stored version is read from the UserDefaults key "<packageID>_version", here "12_version".
// An update is needed only when the latest version is above the stored one: 4, "4" and 4.0 over 3
// are, while 2, 3 and "3" are not. With nothing stored, latest 1 needs an update and latest 0 does
// not. An empty latest never does.
TEST_F(ZipPackageStoreTest, CheckNeedUpdateComparesTheStoredVersion) {
    struct Case {
        std::optional<int64_t> stored;
        store::TransientValue latest;
        bool needed;
    };
    const Case cases[] = {
        {3, int64_t{2}, false}, {3, int64_t{3}, false}, {3, std::string("3"), false}, {3, int64_t{4}, true},
        {3, std::string("4"), true}, {3, 4.0, true},    {std::nullopt, int64_t{1}, true}, {std::nullopt, int64_t{0}, false},
        {3, std::monostate{}, false},
    };
    auto& defaults = base::UserDefaults::standard();
    for (const auto& c : cases) {
        auto package = std::make_shared<JExpressionPackage>();
        package->packageID = 12;
        package->jVersion = c.latest;
        // Each case sets or clears the key, so no case sees a value left by the one before it.
        if (c.stored) {
            defaults.setInteger("12_version", *c.stored);
        } else {
            defaults.removeObjectForKey("12_version");
        }
        EXPECT_EQ(ZPCameraUtil::checkNeedUpdate(package), c.needed) << (c.stored ? *c.stored : -1);
    }
}

// The package passed to delete is the copy listed in the temporary context, as the download
// screens use. The archive JResources/x.zip, named by packagePath "packages/x.zip", is removed,
// while the unpacked folder stays. After reopening, the package no longer loads from the file.
TEST_F(ZipPackageStoreTest, DeleteRemovesTheArchiveKeepsTheFolderAndOutlivesARestart) {
    sticker_test::writePackageFolder("x", kThreeStickers);
    sticker_test::writeFile(StickerPaths::jResourcesDirectory() / "x.zip", "zip");
    manager()->copyServerDownloadedToCoreData("x", 77);

    // The download screens pass the package they listed in the temporary context.
    auto listed = JExpressionPackageFetcher::expressionPackageWithDictionary(
        json{{"id", 77}, {"package_path", "packages/x.zip"}}, manager()->tempManagedObjectContext());
    JExpressionPackageFetcher::deleteExpressionPackage(listed, defaults());

    EXPECT_FALSE(fs::exists(StickerPaths::jResourcesDirectory() / "x.zip"));
    EXPECT_TRUE(fs::exists(StickerPaths::jResourcesDirectory() / "x" / "info.json"));
    reopen();
    EXPECT_FALSE(imported(77));
    // The stickers went with their package.
    auto raw = store::ObjectStore::open(storeFile())->newContext(JManagedObjectContext::Kind::Persisted);
    // Opens the store file directly, not through the manager, so stickers that lost their package
    // would still show here.
    EXPECT_TRUE(raw->fetchExpressions().value().empty());
}

// Deletion must refuse everything here: a folder named .zip with or without a trailing slash, a
// link to a file outside JResources, and paths that are empty or climb with "..". The link itself
// and both outside files must survive.
TEST_F(ZipPackageStoreTest, DeleteRemovesOnlyAPlainRegularArchive) {
    const auto resources = StickerPaths::jResourcesDirectory();
    fs::create_directories(resources / "folder.zip" / "inner");
    sticker_test::writeFile(test::tempDir() / "outside.zip", "keep");
    fs::create_symlink(test::tempDir() / "outside.zip", resources / "link.zip");
    sticker_test::writeFile(test::tempDir() / "data" / "Documents" / "up.zip", "keep");

    // Each path goes in a package with id 1, passed to the default context's delete.
    for (const char* packagePath : {"packages/folder.zip", "packages/folder.zip/", "packages/link.zip", "..", "", "a/../..",
                                    "packages/.."}) {
        auto package = std::make_shared<JExpressionPackage>();
        package->packageID = 1;
        package->packagePath = packagePath;
        JExpressionPackageFetcher::deleteExpressionPackage(package, defaults());
    }
    EXPECT_TRUE(fs::is_directory(resources / "folder.zip" / "inner"));
    EXPECT_TRUE(fs::is_symlink(resources / "link.zip"));
    EXPECT_TRUE(fs::exists(test::tempDir() / "outside.zip"));
    EXPECT_TRUE(fs::exists(test::tempDir() / "data" / "Documents" / "up.zip"));
}

// Each bad description writes a log line naming where it failed. A missing file, unreadable text,
// or a value that is not an object gives "copyBundle error dic". Entries that are missing or not a
// list give "copyBundle error array". After reopening, nothing was saved.
TEST_F(ZipPackageStoreTest, BadPackageDescriptionsImportNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> info;  // nothing: no file at all
        const char* logged;
    };
    const Case cases[] = {
        {"array", std::string(R"([{"entries": []}])"), "copyBundle error dic"},
        {"entries object", std::string(R"({"entries": {"order": 1}})"), "copyBundle error array"},
        {"entries missing", std::string(R"({"name": "n"})"), "copyBundle error array"},
        {"truncated", std::string(R"({"name": "n", "entries": [{"order": 1)"), "copyBundle error dic"},
        {"number", std::string("12"), "copyBundle error dic"},
        {"not json", std::string("\x89PNG"), "copyBundle error dic"},
        {"missing", std::nullopt, "copyBundle error dic"},
    };
    // Each case gets its own folder and id: bad1 with id 1, bad2 with id 2, and so on.
    int64_t id = 1;
    for (const auto& c : cases) {
        const std::string folder = "bad" + std::to_string(id);
        if (c.info) {
            sticker_test::writePackageFolder(folder, *c.info);
        }
        base::LogCapture log;
        manager()->copyServerDownloadedToCoreData(folder, id++);
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
    }
    reopen();
    EXPECT_TRUE(packageIDs(defaults()).empty());
}

// Only a single plain folder name is accepted. Within an accepted package, an entry is dropped if
// its path or thumbnail leaves the package, is absolute, uses backslashes, or contains "./".
// Entries that are not objects are dropped as well, and an icon path that leaves the package is
// cleared.
TEST_F(ZipPackageStoreTest, HostilePathsAreRefused) {
    // A folder name that is not plain never reaches the store or the file system.
    sticker_test::writePackageFolder("x", kThreeStickers);
    // "x" exists on disk, so only the form of these names can cause the refusals.
    for (const char* folder : {"../x", "x/..", "/x", "", ".", "..", "x/../x"}) {
        manager()->copyServerDownloadedToCoreData(folder, 9);
    }
    EXPECT_TRUE(packageIDs(defaults()).empty());

    // Entries that name files outside their package are left out; a bad icon is dropped.
    auto info = json::parse(R"({"icon": "../../secret.png", "entries": [
        {"order": 1, "path": "images/1.png", "path_thumb": "images/1_t.png"},
        {"order": 2, "path": "../../../etc/passwd", "path_thumb": "images/2_t.png"},
        {"order": 3, "path": "images/3.png", "path_thumb": "/etc/passwd"},
        {"order": 4, "path": "images\\..\\..\\x.png", "path_thumb": "images/4_t.png"},
        {"order": 5, "path": "images/./5.png", "path_thumb": "images/5_t.png"},
        "not an entry", 7, null,
        {"order": 6, "path": "", "path_thumb": "images/6_t.png"}]})");
    auto package = JExpressionPackageFetcher::expressionPackageInLocalWithDictionary(info, "x", 9, defaults());
    ASSERT_TRUE(package);
    EXPECT_TRUE(package->iconName.empty());
    std::vector<int64_t> kept;
    for (const auto& e : JExpressionFetcher::expressionsInExpressionPackage(package, defaults())) kept.push_back(e->orderIndex);
    // Of the entries that are objects, only order 1 and order 6 are kept.
    EXPECT_EQ(kept, (std::vector<int64_t>{1, 6}));

    EXPECT_FALSE(JExpressionPackageFetcher::expressionPackageInLocalWithDictionary(json::parse(kThreeStickers), "a/b", 10,
                                                                                  defaults()));
}

// resolveStoredPath resolves a relative path under Documents, and resolvePackageFile resolves
// under JResources/<folder>. Both refuse empty, absolute and climbing paths, backslashes, a
// trailing slash and an empty segment. The folder must be a single plain name.
TEST_F(ZipPackageStoreTest, StoredPathsResolveOnlyInsideTheirFolders) {
    const auto docs = base::Paths::documents();
    EXPECT_EQ(StickerPaths::resolveStoredPath("ExpDownload/7/a.png"), docs / "ExpDownload/7/a.png");
    EXPECT_EQ(StickerPaths::resolvePackageFile("x", "images/1.png"), StickerPaths::jResourcesDirectory() / "x/images/1.png");
    for (const char* bad : {"", "/etc/passwd", "../a.png", "a/../../b.png", "a\\b.png", "a/", "a//b.png"}) {
        EXPECT_FALSE(StickerPaths::resolveStoredPath(bad)) << bad;
        EXPECT_FALSE(StickerPaths::resolvePackageFile("x", bad)) << bad;
    }
    for (const char* folder : {"", ".", "..", "a/b", "../x"}) EXPECT_FALSE(StickerPaths::resolvePackageFile(folder, "info.json"));

    // A link inside the package that leads out does not resolve.
    sticker_test::writePackageFolder("x", kThreeStickers);
    // The link inside package x points at the temp folder outside JResources, so a path through it
    // must not resolve.
    fs::create_symlink(test::tempDir(), StickerPaths::jResourcesDirectory() / "x" / "out");
    EXPECT_FALSE(StickerPaths::resolvePackageFile("x", "out/secret.png"));
}

// The first-time copy marks JResources to be left out of backups using the extended attribute
// kBackupAttribute. Where the file system does not support attributes, the failure must be logged
// instead. Otherwise the attribute must read "false" and nothing is logged. The second half
// replaces the folder with a link to nowhere, so marking it fails and the failure is logged.
TEST_F(ZipPackageStoreTest, TheStickerFolderIsKeptOutOfBackupsOrTheFailureLogged) {
    const fs::path resources = StickerPaths::jResourcesDirectory();
    {
        base::LogCapture log;
        manager()->copyBundlesToCoreDataAtFirstTime();
        ASSERT_TRUE(base::RunLoop::main().runUntilIdle());
        EXPECT_TRUE(log.contains("toURL:" + resources.string()));
        char value[16] = {};
        // getxattr returns the byte count, or -1 with errno set. std::max with 0 keeps the string
        // length from going negative when it fails.
        const ssize_t n = ::getxattr(resources.c_str(), base::FileManager::kBackupAttribute, value, sizeof(value));
        if (n < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) {
            EXPECT_TRUE(log.contains("Error excluding JResources from backup "));
        } else {
            EXPECT_EQ(std::string(value, std::max<ssize_t>(n, 0)), "false");
            EXPECT_FALSE(log.contains("Error excluding"));
        }
    }
    // A folder that is not there (a link to nowhere stands in its place): the line names it and the error.
    fs::remove_all(resources);
    // Because the link leads to a missing target, the folder cannot be marked. The link is removed
    // at the end of the test.
    fs::create_symlink(test::tempDir() / "nowhere", resources);
    base::LogCapture log;
    manager()->copyBundlesToCoreDataAtFirstTime();
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle());
    EXPECT_TRUE(log.contains("Error excluding JResources from backup "));
    fs::remove(resources);
}

// The built-in copy runs through the run loop, so each call is drained before the next. Running it
// twice must still leave each built-in package only once. Every sticker file and icon must
// resolve, and every sticker file must decode.
TEST_F(ZipPackageStoreTest, BuiltInPackagesAreCopiedAndImportedOnce) {
    manager()->copyBundlesToCoreDataAtFirstTime();
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle());
    manager()->copyBundlesToCoreDataAtFirstTime();
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle());

    reopen();
    auto packages = JExpressionPackageFetcher::expressionPackagesInContext(defaults());
    // Exactly four packages are read back after two copies, so the second call added none.
    ASSERT_EQ(packages.size(), 4u);
    for (const char* name : JCoreDataManager::kBuiltInPackages) {
        auto it = std::find_if(packages.begin(), packages.end(), [&](const auto& p) { return p->localPath == name; });
        ASSERT_NE(it, packages.end()) << name;
        auto stickers = JExpressionFetcher::expressionsInExpressionPackage(*it, defaults());
        ASSERT_FALSE(stickers.empty()) << name;
        for (const auto& sticker : stickers) {
            auto file = StickerPaths::resolvePackageFile(name, sticker->path);
            ASSERT_TRUE(file);
            EXPECT_FALSE(gfx::Image::fromFile(*file).isNull()) << *file;
        }
        EXPECT_TRUE(StickerPaths::resolvePackageFile(name, (*it)->iconName));
    }
}

// The store file is 4096 bytes that are not a database. Importing imports nothing, saveAll returns
// false and "unavailable" is logged. The file is left exactly as it was.
TEST_F(ZipPackageStoreTest, ADamagedStoreFileGivesEmptyResultsAndIsKept) {
    const std::string garbage(4096, 'x');
    sticker_test::writeFile(storeFile(), garbage);
    sticker_test::writePackageFolder("x", kThreeStickers);

    base::LogCapture log;
    manager()->copyServerDownloadedToCoreData("x", 77);
    EXPECT_TRUE(packageIDs(defaults()).empty());
    EXPECT_FALSE(imported(77));
    EXPECT_FALSE(manager()->saveAll());
    EXPECT_TRUE(log.contains("unavailable"));
    EXPECT_EQ(base::FileManager::readFile(storeFile()), garbage);
}

// The source is 10 by 20 points at scale 2.0. The result must be 33 by 7 in pixels, at scale 1.0.
// An empty image gives an empty result.
TEST_F(ZipPackageStoreTest, ScaledImageHasExactlyTheAskedSize) {
    auto scaled = ZPCameraUtil::imageWithImage(gfx::Image::filled(10, 20, gfx::Color::red(), 2.0), {33, 7});
    EXPECT_EQ(scaled.pixelWidth(), 33);
    EXPECT_EQ(scaled.pixelHeight(), 7);
    EXPECT_DOUBLE_EQ(scaled.scale(), 1.0);
    EXPECT_TRUE(ZPCameraUtil::imageWithImage({}, {3, 3}).isNull());
}

}  // namespace
