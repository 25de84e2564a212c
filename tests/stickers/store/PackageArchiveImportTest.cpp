// A package archive served over HTTP, downloaded to JResources, unpacked next to it and imported:
// the path a package takes from the service into the zip-package store.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include <zip.h>

#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Download.h"
#include "platform/net/HttpClient.h"
#include "platform/store/ZipArchive.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/JExpressionFetcher.h"
#include "stickers/store/JExpressionPackageFetcher.h"
#include "StickerTestFiles.h"
#include "support/FakeService.h"
#include "support/TestEnv.h"

namespace {

namespace fs = std::filesystem;

// When symlink is set, the entry is marked as a Unix symbolic link, and bytes becomes its target
// path.
struct ZipItem {
    std::string name;
    std::string bytes;
    bool symlink = false;
};

// A real archive, made with libzip as a packer would.
std::string makeZip(const std::vector<ZipItem>& items) {
    const fs::path file = test::tempDir() / "made.zip";
    int error = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(za);
    if (!za) return {};
    for (const auto& item : items) {
        // An entry whose name ends in "/" and that has no bytes becomes a directory. Every other
        // entry is a file, including an empty one whose name has no trailing slash.
        if (!item.bytes.empty() || !item.name.ends_with("/")) {
            zip_source_t* source = zip_source_buffer(za, item.bytes.data(), item.bytes.size(), 0);
            zip_int64_t index = zip_file_add(za, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            EXPECT_GE(index, 0) << item.name;
            if (item.symlink && index >= 0) {
                // The high 16 bits of the external attributes carry the Unix mode. S_IFLNK | 0777
                // makes unpackers treat the entry as a link to its bytes.
                zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                 static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
            }
        } else {
            EXPECT_GE(zip_dir_add(za, item.name.c_str(), ZIP_FL_ENC_UTF_8), 0);
        }
    }
    EXPECT_EQ(zip_close(za), 0);
    return base::FileManager::readFile(file).value_or("");
}

// The entries are listed with order 2 before order 1, so the import test can check that stickers
// come back sorted.
constexpr const char* kInfo = R"({"order_index": 1, "name": "小熊", "icon": "images/icon.png", "version": 3, "entries": [
    {"order": 2, "path": "images/2.png", "path_thumb": "images/2_t.png", "path_thumb_url": ""},
    {"order": 1, "path": "images/1.png", "path_thumb": "images/1_t.png", "path_thumb_url": ""}]})";

class PackageArchiveImportTest : public ::testing::Test {
protected:
    // Downloads <service>/packages/<name> into JResources/<name> and unpacks it into
    // JResources/<name without extension>; gives whether both steps succeeded.
    bool downloadAndUnpack(const std::string& archiveName) {
        // For example, bear.zip is saved as JResources/bear.zip and unpacked into JResources/bear.
        const fs::path archive = StickerPaths::jResourcesDirectory() / archiveName;
        net::HttpClient client;
        std::optional<net::DownloadResult> result;
        net::downloadToFile(client, service.url("/packages/" + archiveName), archive.string(), nullptr,
                            [&](const net::DownloadResult& r) { result = r; });
        // The main loop runs until the download callback fires; if it never arrives, the
        // expectation fails.
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return result.has_value(); }));
        if (!result || !result->succeeded) return false;
        auto zip = store::ZipArchive::open(archive);
        if (!zip.ok()) return false;
        return zip.value().unpack(StickerPaths::jResourcesDirectory() / fs::path(archiveName).stem()).ok();
    }

    test::FakeService service;
};

TEST_F(PackageArchiveImportTest, ServedArchiveIsInstalledWithSortedStickersAndKept) {
    const std::string png = sticker_test::pngBytes(8, gfx::Color::red());
    service.replyAt("/packages/bear.zip",
                    test::FakeReply::text(makeZip({{"info.json", kInfo},
                                                   {"images/", ""},
                                                   {"images/icon.png", png},
                                                   {"images/1.png", png},
                                                   {"images/1_t.png", png},
                                                   {"images/2.png", png},
                                                   {"images/2_t.png", png}}),
                                          "application/zip"));
    JCoreDataManager::sharedManager();  // the store makes JResources for the download
    ASSERT_TRUE(downloadAndUnpack("bear.zip"));
    // The unpacked folder "bear" is imported as package 31.
    JCoreDataManager::sharedManager()->copyServerDownloadedToCoreData("bear", 31);

    // A new shared manager is made, so the reads that follow do not come from the manager that did
    // the import.
    JCoreDataManager::resetSharedManagerForTesting();
    auto context = JCoreDataManager::sharedManager()->defaultManagedObjectContext();
    auto package = JExpressionPackageFetcher::expressionPackageWithPackageID(31, context);
    ASSERT_TRUE(package);
    auto stickers = JExpressionFetcher::expressionsInExpressionPackage(package, context);
    ASSERT_EQ(stickers.size(), 2u);
    // The stickers come back ordered by orderIndex, not in info.json's order.
    EXPECT_EQ(stickers[0]->orderIndex, 1);
    EXPECT_EQ(stickers[1]->orderIndex, 2);
    for (const auto& sticker : stickers) {
        // Each thumbnail must resolve inside the package's folder and decode to a picture.
        auto file = StickerPaths::resolvePackageFile(package->localPath, sticker->pathThumb);
        ASSERT_TRUE(file);
        EXPECT_FALSE(gfx::Image::fromFile(*file).isNull());
    }
    // The downloaded archive stays in JResources after unpacking.
    EXPECT_TRUE(fs::is_regular_file(StickerPaths::jResourcesDirectory() / "bear.zip"));
}

TEST_F(PackageArchiveImportTest, HostileArchiveWritesNothingOutsideItsFolderAndImportsNothing) {
    // Each archive has a valid info.json plus one entry that tries to leave its folder: a parent
    // path, an absolute path, a symlink pointing up, or a path that climbs after a subfolder.
    const std::vector<std::vector<ZipItem>> archives = {
        {{"info.json", kInfo}, {"../escaped.txt", "x"}},
        {{"info.json", kInfo}, {"/tmp/absolute-sticker-test.txt", "x"}},
        {{"info.json", kInfo}, {"images/link.png", "../../../../escaped-link", true}},
        {{"info.json", kInfo}, {"images/../../escaped2.txt", "x"}},
    };
    JCoreDataManager::sharedManager();
    int n = 0;
    for (const auto& items : archives) {
        const std::string name = "hostile" + std::to_string(n++) + ".zip";
        service.replyAt("/packages/" + name, test::FakeReply::text(makeZip(items), "application/zip"));
        // The download itself succeeds, so false here means the unpack was refused.
        EXPECT_FALSE(downloadAndUnpack(name)) << name;
        // The import is still tried, with id n (1 to 4, since n has already been incremented), and
        // it must add no package.
        JCoreDataManager::sharedManager()->copyServerDownloadedToCoreData(fs::path(name).stem().string(), n);
    }
    EXPECT_FALSE(fs::exists(base::Paths::documents() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(base::Paths::documents() / "escaped2.txt"));
    EXPECT_FALSE(fs::exists(StickerPaths::jResourcesDirectory() / "escaped.txt"));
    EXPECT_FALSE(fs::exists("/tmp/absolute-sticker-test.txt"));
    // Only the downloaded archives are in JResources: no package folder was made.
    for (const auto& entry : fs::directory_iterator(StickerPaths::jResourcesDirectory())) {
        // Only .zip entries may be present, so no unpacked folder was left behind.
        EXPECT_EQ(entry.path().extension(), ".zip") << entry.path();
    }
    EXPECT_TRUE(JExpressionPackageFetcher::expressionPackagesInContext(
                    JCoreDataManager::sharedManager()->defaultManagedObjectContext())
                    .empty());
}

}  // namespace
