// The zip-package download from the service into the sticker store, the shop pictures, the
// sticker fetches and the single-comic upload.
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Json.h"
#include "platform/gfx/Color.h"
#include "platform/store/ZipArchive.h"
#include "service/JNetworkManager.h"
#include "service/ZPApiForDownloadExpUtil.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/JExpressionFetcher.h"
#include "stickers/store/JExpressionPackageFetcher.h"
#include "stickers/store/StickerPaths.h"
#include "ServiceTestFixture.h"
#include "TestZip.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Encodes an 8×8 picture of one colour as PNG and gives its bytes as a std::string, the form that
// fake replies and zip items take. The colour argument lets two served pictures differ, as the
// green thumbnail in the shop test does.
std::string stickerPng(const gfx::Color& color = gfx::Color::red()) {
    auto data = gfx::Image::filled(8, 8, color).pngData();
    return std::string(data.begin(), data.end());
}

// Same as stickerPng, but blue and encoded as JPEG at quality 1.0. The shop test serves it under a
// ".JPEG" name.
std::string stickerJpeg() {
    auto data = gfx::Image::filled(8, 8, gfx::Color::blue()).jpegData(1.0);
    return std::string(data.begin(), data.end());
}

// The entries are listed out of order, with order 2 before order 1, so the import test can see the
// stickers come back sorted by "order". Every path named here is a file that bearItems puts in the
// archive.
constexpr const char* kBearInfo = R"({"order_index": 1, "name": "小熊", "icon": "images/icon.png", "version": 3, "entries": [
    {"order": 2, "path": "images/2.png", "path_thumb": "images/2_t.png", "path_thumb_url": ""},
    {"order": 1, "path": "images/1.png", "path_thumb": "images/1_t.png", "path_thumb_url": ""}]})";

// The contents of a well-formed package archive: the description, an "images/" folder entry and
// every picture the description names, all sharing one PNG. Tests copy this list and change it,
// replacing the description or adding a large file, to build their variants.
std::vector<test_zip::Item> bearItems() {
    const std::string png = stickerPng();
    return {{"info.json", kBearInfo}, {"images/", ""},         {"images/icon.png", png}, {"images/1.png", png},
            {"images/1_t.png", png},  {"images/2.png", png},   {"images/2_t.png", png}};
}

// Builds the record that downloadPackage takes. packagePath is relative to the service's app base,
// as the replies registered at "/app/packages/..." show. The version defaults to 3, matching
// kBearInfo.
std::shared_ptr<JExpressionPackage> packageAt(int64_t id, std::string packagePath, int64_t version = 3) {
    auto package = std::make_shared<JExpressionPackage>();
    package->packageID = id;
    package->packagePath = std::move(packagePath);
    package->jVersion = version;
    return package;
}

// Fixture for the download, fetch and shop tests. Every posted notice is recorded so that
// refreshNotifications can count them once a run has ended.
class StickerTransfersTest : public ServiceTest {
protected:
    void SetUp() override {
        // The base SetUp runs first, so each test starts with the shared cookie jar emptied and
        // the settings pointing at this test's fake service.
        ServiceTest::SetUp();
        // Recording has to start before any download, or the notice a successful install posts
        // would not be counted.
        base::NotificationCenter::defaultCenter().setRecording(true);
    }

    // The folder that packages go into. The archive is written there as "<name>.zip" and unpacked
    // beside it into "<name>/", as the first test checks.
    fs::path resources() const { return StickerPaths::jResourcesDirectory(); }

    // Counts the recorded "shouldRefreshExpressionPackage" notices. A successful install posts
    // exactly one; a refused or failed download posts none.
    size_t refreshNotifications() const {
        size_t n = 0;
        for (const auto& note : base::NotificationCenter::defaultCenter().recorded()) {
            if (note.name == "shouldRefreshExpressionPackage") ++n;
        }
        return n;
    }

    // Starts the download and waits for its completion; gives how often completion ran.
    int download(const std::shared_ptr<JExpressionPackage>& package, std::vector<float>* fractions = nullptr) {
        // The counter is shared with the completion so the wait can read it. If runUntil gives up,
        // the EXPECT fails but the count is still returned, so the caller's comparison with 1
        // reports it too.
        auto completions = std::make_shared<int>(0);
        JNetworkManager::sharedManager()->downloadPackage(
            package, [completions] { ++*completions; },
            [fractions](float fraction) {
                // The progress callback is always passed to the manager; it keeps fractions only
                // when the caller asked for them.
                if (fractions) fractions->push_back(fraction);
            });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return *completions > 0; }));
        // Draining the loop after the first completion gives a second one time to run, so a
        // doubled completion shows up as 2 rather than going unseen.
        EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
        return *completions;
    }

    // The state every refused or failed download must leave: not downloading, neither
    // "download_<id>" nor "<id>_version" stored, no refresh notice, no archive file in the
    // resources folder and no package with that id in the store.
    void expectNothingInstalled(int64_t id, const std::string& archive) {
        EXPECT_FALSE(JNetworkManager::sharedManager()->isDownloadingPackage(id));
        EXPECT_FALSE(base::UserDefaults::standard().objectForKey("download_" + std::to_string(id)));
        EXPECT_FALSE(base::UserDefaults::standard().objectForKey(std::to_string(id) + "_version"));
        EXPECT_EQ(refreshNotifications(), 0u);
        EXPECT_FALSE(fs::exists(resources() / archive)) << "no archive is left behind";
        EXPECT_FALSE(JExpressionPackageFetcher::expressionPackageWithPackageID(
            id, JCoreDataManager::sharedManager()->defaultManagedObjectContext()));
    }
};

// The whole successful path: one completion, the flag and the version taken from the package
// record, one notice, the archive kept next to its unpacked folder, progress ending at 1, and the
// stickers stored in description order.
TEST_F(StickerTransfersTest, AServedPackageIsUnpackedImportedFlaggedAnnouncedOnceAndKept) {
    service.replyAt("/app/packages/bear.zip", test::FakeReply::text(test_zip::make(bearItems()), "application/zip"));
    auto package = packageAt(31, "packages/bear.zip", 3);
    std::vector<float> fractions;
    auto completions = std::make_shared<int>(0);
    JNetworkManager::sharedManager()->downloadPackage(
        package, [completions] { ++*completions; }, [&fractions](float f) { fractions.push_back(f); });
    // The downloading state is set by downloadPackage itself, before the loop has run at all.
    EXPECT_TRUE(JNetworkManager::sharedManager()->isDownloadingPackage(31));
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return *completions > 0; }));
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle());
    EXPECT_EQ(*completions, 1);

    EXPECT_FALSE(JNetworkManager::sharedManager()->isDownloadingPackage(31));
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("download_31"));
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("31_version"), 3);
    EXPECT_EQ(refreshNotifications(), 1u);
    EXPECT_TRUE(fs::is_regular_file(resources() / "bear.zip"));
    EXPECT_TRUE(fs::is_regular_file(resources() / "bear" / "info.json"));
    EXPECT_TRUE(fs::is_directory(resources() / "bear" / "images"));
    EXPECT_TRUE(fs::is_regular_file(resources() / "bear" / "images" / "2_t.png"));
    ASSERT_FALSE(fractions.empty());
    // Whatever steps came before, the last fraction is the whole archive, and downloadProgress
    // keeps that value after the download has ended.
    EXPECT_FLOAT_EQ(fractions.back(), 1.0f);
    EXPECT_FLOAT_EQ(*JNetworkManager::sharedManager()->downloadProgress(31), 1.0f);
    for (float f : fractions) EXPECT_TRUE(f >= 0 && f <= 1) << f;

    // The store file holds the package with its stickers in order.
    JCoreDataManager::resetSharedManagerForTesting();
    // The shared manager was reset, so this fresh context reads from the store file. The package
    // must have been saved there, not only held in memory.
    auto context = JCoreDataManager::sharedManager()->defaultManagedObjectContext();
    auto stored = JExpressionPackageFetcher::expressionPackageWithPackageID(31, context);
    ASSERT_TRUE(stored);
    auto stickers = JExpressionFetcher::expressionsInExpressionPackage(stored, context);
    ASSERT_EQ(stickers.size(), 2u);
    // The entry with "order": 1 comes second in kBearInfo yet is first here, so the fetcher
    // returns stickers sorted by order index.
    EXPECT_EQ(stickers[0]->orderIndex, 1);
    // The thumbnail path from the description, resolved against the package's local folder, must
    // name a file that decodes as a picture.
    auto file = StickerPaths::resolvePackageFile(stored->localPath, stickers[0]->pathThumb);
    ASSERT_TRUE(file);
    EXPECT_FALSE(gfx::Image::fromFile(*file).isNull());
}

TEST_F(StickerTransfersTest, APackageIsUnpackedAndDescribedOffTheMainThreadWithEveryStickerItDescribes) {
    // 1,000 entries (as many as a package holds files; sharing their pictures) in a 100 KB
    // description, and 512 KiB of pictures: the main thread inflates none of it and reads none
    // of the description, and the package has every sticker its description names.
    std::string info = R"({"order_index": 1, "name": "小熊", "version": 3, "entries": [)";
    // Builds 1000 entries of about 100 bytes each, which makes the description about 100 KB. All
    // entries share the same two pictures, but each has its own thumbnail URL.
    for (int i = 1; i <= 1000; ++i) {
        info += (i > 1 ? "," : "") + std::string(R"({"order": )") + std::to_string(i) +
                R"(, "path": "images/1.png", "path_thumb": "images/1_t.png", "path_thumb_url": "http://pictures.example/)" +
                std::to_string(i) + R"(.png"})";
    }
    info += "]}";
    auto items = bearItems();
    // The first item of bearItems is info.json, so this swaps in the large description and keeps
    // all the pictures.
    items.front().bytes = info;
    // 512 << 10 is 524288 bytes. Once this file exists, the completion knows that unpacking
    // finished before it ran.
    items.push_back({"images/large.png", std::string(512 << 10, 'p')});
    service.replyAt("/app/packages/bear.zip", test::FakeReply::text(test_zip::make(items), "application/zip"));

    base::LogCapture log;
    // Both counters are running totals for the whole process, so the test compares their growth
    // across this download, not their values.
    const auto inflatedBefore = store::ZipArchive::bytesInflatedOnMainThread();
    const auto jsonBefore = base::jsonBytesReadOnMainThread();
    auto completions = std::make_shared<int>(0);
    bool filesInPlaceAtCompletion = false;
    JNetworkManager::sharedManager()->downloadPackage(
        packageAt(31, "packages/bear.zip"),
        [&, completions] {
            // The completion records the file, the flag and the notice count at the moment it
            // runs. Checking them afterwards could not show that completion came too early.
            ++*completions;
            filesInPlaceAtCompletion = fs::is_regular_file(resources() / "bear" / "images" / "large.png") &&
                                       base::UserDefaults::standard().boolForKey("download_31") &&
                                       refreshNotifications() == 1;
        },
        nullptr);
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return *completions > 0; }));
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle());
    // Zero growth means that neither inflating the archive nor reading the description happened on
    // the main thread.
    EXPECT_EQ(store::ZipArchive::bytesInflatedOnMainThread() - inflatedBefore, 0u);
    EXPECT_EQ(base::jsonBytesReadOnMainThread() - jsonBefore, 0u);
    EXPECT_TRUE(filesInPlaceAtCompletion) << "completion comes once the files, the key and the notice are there";
    EXPECT_FALSE(JNetworkManager::sharedManager()->isDownloadingPackage(31));

    auto context = JCoreDataManager::sharedManager()->defaultManagedObjectContext();
    auto stored = JExpressionPackageFetcher::expressionPackageWithPackageID(31, context);
    ASSERT_TRUE(stored);
    auto stickers = JExpressionFetcher::expressionsInExpressionPackage(stored, context);
    // All 1000 described stickers are imported, with none dropped. The first has order 1, the last
    // has order 1000, and nothing is logged as "left out".
    ASSERT_EQ(stickers.size(), 1000u);
    EXPECT_EQ(stickers.front()->orderIndex, 1);
    EXPECT_EQ(stickers.back()->orderIndex, 1000);
    EXPECT_FALSE(log.contains("left out"));
}

// Each archive below is served in turn while an earlier install of "bear" is in place. Every one
// must be refused as a whole, the earlier info.json must keep its text, and no file may appear
// beside the package folder.
TEST_F(StickerTransfersTest, HostileArchivesAreRefusedWholeAndTheInstalledPackageStays) {
    const std::string png = stickerPng();
    struct Case {
        const char* name;
        std::vector<test_zip::Item> items;
    } cases[] = {
        {"parent", {{"info.json", kBearInfo}, {"../escaped.txt", "x"}}},
        {"nested parent", {{"info.json", kBearInfo}, {"images/../../escaped2.txt", "x"}}},
        {"absolute", {{"info.json", kBearInfo}, {"/tmp/zgb-absolute-sticker.txt", "x"}}},
        {"backslash", {{"info.json", kBearInfo}, {"images\\..\\..\\escaped3.txt", "x"}}},
        {"link", {{"info.json", kBearInfo}, {"images/link.png", "../../../../escaped-link", true}}},
        {"too many entries", {}},
        {"too large", {{"info.json", kBearInfo}, {"images/big.png", std::string(9u << 20, '\0')}}},
        {"not a zip", {}},
    };
    // Case 5 gets 1001 pictures, one more than the 1000 entries a package may hold.
    for (int i = 0; i < 1001; ++i) cases[5].items.push_back({"images/" + std::to_string(i) + ".png", "x"});

    // An earlier version of the package is installed.
    const fs::path installed = resources() / "bear";
    fs::create_directories(installed / "images");
    base::FileManager::writeAtomically(installed / "info.json", "earlier");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "not a zip" sends an HTML page under a zip content type, so the refusal must come from
        // the bytes and not from the header.
        std::string body = std::string(c.name) == "not a zip" ? std::string("<html>not found</html>") : test_zip::make(c.items);
        service.replyAt("/app/packages/bear.zip", test::FakeReply::text(body, "application/zip"));
        EXPECT_EQ(download(packageAt(31, "packages/bear.zip")), 1);
        expectNothingInstalled(31, "bear.zip");
        EXPECT_EQ(base::FileManager::readFile(installed / "info.json"), "earlier");
        // After each refusal, the resources folder holds only the earlier "bear" folder: no
        // archive, no escaped file and no second folder.
        for (const auto& entry : fs::directory_iterator(resources())) {
            EXPECT_EQ(entry.path().filename(), "bear") << entry.path();
        }
    }
    // These checks run once, after all cases, and look for each escaped file at a place its entry
    // name could reach outside the package folder.
    EXPECT_FALSE(fs::exists(base::Paths::documents() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(base::Paths::documents() / "escaped2.txt"));
    EXPECT_FALSE(fs::exists(resources() / "escaped3.txt"));
    EXPECT_FALSE(fs::exists("/tmp/zgb-absolute-sticker.txt"));
}

// Two ways unpacking can fail on the file system. In each, the log must name what could not be
// made, and nothing may be installed.
TEST_F(StickerTransfersTest, AFolderOrFileThatCannotBeMadeIsLoggedByItsKind) {
    const std::string png = stickerPng();
    struct Case {
        const char* name;
        std::vector<test_zip::Item> items;
        bool fileWhereThePackageGoes;
        std::vector<std::string> logged;
    } cases[] = {
        // A file "images" leaves no folder for "images/1.png".
        {"a file that cannot be written",
         {{"info.json", kBearInfo}, {"images", "x"}, {"images/1.png", png}},
         false,
         {"fileName:images/1.png", "no success:cannot make a folder"}},
        {"the package folder", bearItems(), true, {"create root error :destination exists and is not a folder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain file at resources/bear blocks the package folder itself from being made; only
        // the second case needs it.
        if (c.fileWhereThePackageGoes) base::FileManager::writeAtomically(resources() / "bear", "in the way");
        service.replyAt("/app/packages/bear.zip", test::FakeReply::text(test_zip::make(c.items), "application/zip"));
        base::LogCapture log;
        EXPECT_EQ(download(packageAt(31, "packages/bear.zip")), 1);
        // Each expected line must appear somewhere in the captured log; other lines may be there
        // too.
        for (const auto& line : c.logged) EXPECT_TRUE(log.contains(line)) << line;
        expectNothingInstalled(31, "bear.zip");
        // Removes the blocking file or any partial folder, so the next case starts with nothing
        // under that name.
        fs::remove_all(resources() / "bear");
    }
}

// The names below have no plain "<name>.zip" last part, or they hold a backslash or dot segments.
// Each ends at once: the completion still runs once and no request is sent.
TEST_F(StickerTransfersTest, ArchiveNamesThatAreNotPlainZipFilesAreRefusedBeforeAnyRequest) {
    // Makes the resources folder exist, so a keep file can be written into it.
    JCoreDataManager::sharedManager();  // makes JResources
    // The keep files in Documents and in resources show that a path resolving to either folder
    // ("", "..", ".") deletes or overwrites nothing.
    base::FileManager::writeAtomically(base::Paths::documents() / "keep.txt", "k");
    base::FileManager::writeAtomically(resources() / "keep.txt", "k");
    for (const char* path : {"", "packages/", "packages/..", "..", ".", "packages/.zip", "packages/bear.png",
                             "packages/a\\b.zip", "packages/bear.zip/.."}) {
        SCOPED_TRACE(path);
        // Completion runs exactly once even though nothing is fetched, so a caller waiting on it
        // is never left waiting.
        EXPECT_EQ(download(packageAt(7, path)), 1);
        expectNothingInstalled(7, "bear.zip");
    }
    // Checked after all nine paths: each refusal came before any network request.
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_TRUE(fs::is_regular_file(base::Paths::documents() / "keep.txt"));
    EXPECT_TRUE(fs::is_regular_file(resources() / "keep.txt"));
}

// A 404 and a connection dropped after 1000 of 4096 bytes must both end the downloading state, run
// the completion once, and leave neither an archive nor an unpacked "cat" folder.
TEST_F(StickerTransfersTest, AFailedDownloadEndsTheDownloadingStateAndLeavesNothing) {
    struct Case {
        const char* name;
        test::FakeReply reply;
    } cases[] = {
        {"missing", test::FakeReply::text("no", "text/html", 404)},
        {"dropped half way", [] {
             auto r = test::FakeReply::text(std::string(4096, 'z'), "application/zip");
             r.dropAfter = 1000;
             return r;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.replyAt("/app/packages/cat.zip", c.reply);
        EXPECT_EQ(download(packageAt(9, "packages/cat.zip")), 1);
        expectNothingInstalled(9, "cat.zip");
        EXPECT_FALSE(fs::exists(resources() / "cat"));
    }
}

// A package holds at most 64 MiB of files in at most 1000 entries: its archive is at most
// 64 MiB + 1000 KiB. A longer one is refused at its headers, not after hours of trickle.
TEST_F(StickerTransfersTest, AnArchiveDeclaringMoreThanAPackageMayHoldIsRefusedAtOnce) {
    // 1073741824 is 1 GiB. 68132865 is one byte over the cap in the comment above: 67108864 +
    // 1024000 = 68132864. So a length exactly one over the limit is refused.
    for (const char* length : {"1073741824", "68132865"}) {
        SCOPED_TRACE(length);
        const std::string head =
            std::string("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: ") + length + "\r\n\r\n";
        // The body then comes a byte a second: only a refusal at the headers completes within
        // the wait's limit.
        service.replyAt("/app/packages/big.zip",
                        test::FakeReply{.raw = head + std::string(64, 'z'), .trickle = 1.0, .trickleFrom = head.size()});
        service.clearRequests();
        EXPECT_EQ(download(packageAt(12, "packages/big.zip")), 1);
        // One request and no more: the refusal is not retried.
        EXPECT_EQ(service.requestCount(), 1u);
        expectNothingInstalled(12, "big.zip");
        // The resources folder is empty, so no partial archive from the refused transfer stays.
        EXPECT_TRUE(base::FileManager::contentsOfDirectory(resources()).empty()) << "no partial file stays";
    }
}

// When "bear.zip" is already in the resources folder, the call removes it, runs neither callback
// and sends no request. Only the next call downloads and installs.
TEST_F(StickerTransfersTest, AnArchiveStillThereIsRemovedAndOnlyTheNextRequestDownloads) {
    service.replyAt("/app/packages/bear.zip", test::FakeReply::text(test_zip::make(bearItems()), "application/zip"));
    JCoreDataManager::sharedManager();
    base::FileManager::writeAtomically(resources() / "bear.zip", "stale");
    auto calls = std::make_shared<int>(0);
    JNetworkManager::sharedManager()->downloadPackage(packageAt(31, "packages/bear.zip"), [calls] { ++*calls; },
                                                      [calls](float) { ++*calls; });
    EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
    // Neither completion nor progress ran. In the other refused cases, the completion still runs
    // once.
    EXPECT_EQ(*calls, 0);
    EXPECT_FALSE(fs::exists(resources() / "bear.zip"));
    EXPECT_FALSE(JNetworkManager::sharedManager()->isDownloadingPackage(31));
    EXPECT_EQ(service.requestCount(), 0u);

    // With the stale file gone, a new call fetches and installs the package normally.
    EXPECT_EQ(download(packageAt(31, "packages/bear.zip")), 1);
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("download_31"));
}

// Every file under Documents with its size, the store file included.
std::map<std::string, std::uintmax_t> documentsTree() {
    // Keys are paths relative to Documents. Folders map to 0, so a new empty folder still changes
    // the tree and is caught by the comparison.
    std::map<std::string, std::uintmax_t> tree;
    const fs::path documents = base::Paths::documents();
    for (const auto& entry : fs::recursive_directory_iterator(documents)) {
        const std::string name = fs::relative(entry.path(), documents).string();
        // Skips the store file and every name that begins with it, since importing may change
        // their sizes.
        if (name.find("JDataFile.sqlite") == 0) continue;  // compared by its contents below
        tree[name] = entry.is_regular_file() ? entry.file_size() : 0;
    }
    return tree;
}

TEST_F(StickerTransfersTest, PackageNamesMadeOfDotsAreRefusedAndTouchNothingOutsideThePackage) {
    // An installed package and the user's other files.
    service.replyAt("/app/packages/bear.zip", test::FakeReply::text(test_zip::make(bearItems()), "application/zip"));
    ASSERT_EQ(download(packageAt(31, "packages/bear.zip")), 1);
    ASSERT_TRUE(base::UserDefaults::standard().boolForKey("download_31"));
    // Clears the notices from the setup download, so the zero count in expectNothingInstalled
    // applies to the dotted names alone.
    base::NotificationCenter::defaultCenter().clearRecorded();
    base::FileManager::writeAtomically(base::Paths::documents() / "keep.txt", "k");
    const auto before = documentsTree();
    ASSERT_TRUE(before.count("JResources/bear/info.json"));

    // Names made only of dots and blanks before ".zip". Each has a reply registered, so a request
    // would succeed if one were sent.
    for (const char* name : {"...zip", "..zip", ".zip", " .zip", "....zip", ". .zip", "... .zip"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("packages/") + name;
        service.replyAt("/app/" + path, test::FakeReply::text(test_zip::make(bearItems()), "application/zip"));
        EXPECT_EQ(download(packageAt(8, path)), 1);
        // The archive name checked is the whole dotted name, e.g. "...zip", the file a download
        // would have written into resources.
        expectNothingInstalled(8, name);
        // Every file in Documents keeps its size and no path appears or vanishes, so the refused
        // names touched nothing, the installed package included.
        EXPECT_EQ(documentsTree(), before);
    }
    // The one request is the setup download; none of the seven dotted names reached the service.
    EXPECT_EQ(service.requestCount(), 1u) << "only the installed package was fetched";

    // The store file survives with the installed package in it.
    JCoreDataManager::resetSharedManagerForTesting();
    // After a reset, the store file is still there, and the installed package can be read back
    // from it.
    EXPECT_TRUE(fs::is_regular_file(base::Paths::documents() / "JDataFile.sqlite"));
    EXPECT_TRUE(JExpressionPackageFetcher::expressionPackageWithPackageID(
        31, JCoreDataManager::sharedManager()->defaultManagedObjectContext()));
}

TEST_F(StickerTransfersTest, APackageWhoseDescriptionCannotBeImportedIsNotInstalled) {
    const std::string png = stickerPng();
    // 600 nested empty lists under "x" give a description that is valid JSON but nested 600 levels
    // deep.
    std::string deep = R"({"entries": [], "x": )";
    for (int i = 0; i < 600; ++i) deep += "[";
    for (int i = 0; i < 600; ++i) deep += "]";
    deep += "}";
    // More stickers than a package holds files: not a package, never one cut to its first ones.
    std::string crowded = R"({"name": "x", "entries": [)";
    // 1001 entries, numbered 1 to 1001, each with only an "order". That is one more than the 1000
    // a package may hold.
    for (int i = 1; i <= 1001; ++i) crowded += (i > 1 ? "," : "") + std::string(R"({"order": )") + std::to_string(i) + "}";
    crowded += "]}";
    struct Case {
        const char* name;
        std::vector<test_zip::Item> items;
    } cases[] = {
        {"more entries than a package holds files", {{"info.json", crowded}, {"images/1.png", png}}},
        {"missing", {{"images/1.png", png}}},
        {"not an object", {{"info.json", R"([{"entries": []}])"}, {"images/1.png", png}}},
        {"entries not a list", {{"info.json", R"({"name": "x", "entries": {"order": 1}})"}, {"images/1.png", png}}},
        {"not JSON", {{"info.json", "entries"}, {"images/1.png", png}}},
        {"over the size cap",
         {{"info.json", R"({"entries": [], "pad": ")" + std::string((4u << 20) + 1, 'a') + "\"}"}, {"images/1.png", png}}},
        {"too deeply nested", {{"info.json", deep}, {"images/1.png", png}}},
        {"not UTF-8", {{"info.json", "{\"name\": \"\xC3\x28\", \"entries\": []}"}, {"images/1.png", png}}},
        {"a folder", {{"info.json/", ""}, {"info.json/entries", "[]"}, {"images/1.png", png}}},
    };

    // An earlier version of the package is installed and stays as it was.
    const fs::path installed = resources() / "bear";
    fs::create_directories(installed / "images");
    base::FileManager::writeAtomically(installed / "info.json", "earlier");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.replyAt("/app/packages/bear.zip", test::FakeReply::text(test_zip::make(c.items), "application/zip"));
        // A refused description still ends the download with exactly one completion.
        EXPECT_EQ(download(packageAt(31, "packages/bear.zip")), 1) << "the caller hears of the end";
        expectNothingInstalled(31, "bear.zip");
        EXPECT_EQ(base::FileManager::readFile(installed / "info.json"), "earlier");
        // The new archive's picture must not appear inside the earlier install, so a refused
        // package adds no file to the existing folder.
        EXPECT_FALSE(fs::exists(installed / "images" / "1.png"));
        for (const auto& entry : fs::directory_iterator(resources())) {
            EXPECT_EQ(entry.path().filename(), "bear") << entry.path();
        }
    }
}

// A 4096-byte file of 'x' stands where the store file goes, so the import fails. The unpacked
// folder is removed again, and the store file keeps exactly the bytes written here.
TEST_F(StickerTransfersTest, APackageTheStoreCannotTakeIsRemovedAgain) {
    // A damaged store file is left alone; the package cannot be imported into it.
    base::FileManager::writeAtomically(base::Paths::documents() / "JDataFile.sqlite", std::string(4096, 'x'));
    service.replyAt("/app/packages/bear.zip", test::FakeReply::text(test_zip::make(bearItems()), "application/zip"));
    EXPECT_EQ(download(packageAt(31, "packages/bear.zip")), 1);
    expectNothingInstalled(31, "bear.zip");
    EXPECT_FALSE(fs::exists(resources() / "bear"));
    EXPECT_EQ(base::FileManager::readFile(base::Paths::documents() / "JDataFile.sqlite"), std::string(4096, 'x'));
}

// Without a Content-Length, no total is known. No fraction is reported and downloadProgress has no
// value, yet the package still installs and is flagged.
TEST_F(StickerTransfersTest, WithoutALengthNoFractionIsReported) {
    auto reply = test::FakeReply::text(test_zip::make(bearItems()), "application/zip");
    reply.noLength = true;
    service.replyAt("/app/packages/bear.zip", reply);
    std::vector<float> fractions;
    EXPECT_EQ(download(packageAt(31, "packages/bear.zip"), &fractions), 1);
    EXPECT_TRUE(fractions.empty());
    EXPECT_FALSE(JNetworkManager::sharedManager()->downloadProgress(31));
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("download_31"));
}

TEST_F(StickerTransfersTest, FetchesSendTheirValuesAndHandOverWhatTheRepliesSay) {
    // A signed-in cookie is set, so the test can show that these fetches still send no Cookie
    // header of their own.
    signIn("sid=1");  // no Cookie header of their own
    // Each fetch's records as a line, and what a reply that is not JSON gives.
    using Fetch = std::function<void(std::function<void(std::string)>)>;
    // Renders a package list as one line: "nothing" without a list, ", no list" when the version
    // came without packages, otherwise each package's id and name.
    auto packages = [](std::optional<JNetworkManager::PackageList> list) {
        if (!list) return std::string("nothing");
        std::string text = "version " + std::to_string(list->version);
        if (!list->packages) return text + ", no list";
        for (const auto& p : *list->packages) text += ", " + std::to_string(p.id) + " " + p.name;
        return text;
    };
    // Renders a preview: "nothing" without one, otherwise the result's "name" field followed by
    // each item's id, description, thumbnail path and order index.
    auto previews = [](std::optional<JNetworkManager::PackagePreview> preview) {
        if (!preview) return std::string("nothing");
        std::string text = "result " + preview->result->value("name", std::string());
        for (const auto& p : preview->previews.value_or(std::vector<JExpressionFetcher::PreviewItem>{})) {
            text += ", " + std::to_string(p.id) + " " + p.description + " " + p.pathThumb + " " + std::to_string(p.orderIndex);
        }
        return text;
    };
    // Renders a banner fetch: whether the reply was a JSON object and, if so, the first banner's
    // JSON or "no banner".
    auto banner = [](JNetworkManager::BannerFetched b) {
        if (!b.isObject) return std::string("not an object");
        return b.first ? "first " + b.first->dump() : std::string("no banner");
    };
    struct Row {
        const char* action;
        Fetch fetch;
        std::optional<json> value;
        const char* body;
        const char* said;
        const char* saidOfText;
    } rows[] = {
        {"get_exp_list",
         [packages](auto done) {
             // The list is read even with status false. The bare 7 is skipped, and {"id":6} is
             // kept with an empty name, so the line ends in "6 " with a trailing blank.
             JNetworkManager::sharedManager()->fetchExpressionListFromServer([done, packages](auto list) { done(packages(list)); });
         },
         json{{"user_exp", 1}}, R"({"status":false,"version":3,"result":[{"id":5,"name":"熊"},7,{"id":6}]})",
         "version 3, 5 熊, 6 ", "nothing"},
        {"preview_exp",
         [previews](auto done) {
             // The request carries category 12 and a count of 999. The null preview item is
             // dropped, and status false again does not stop the result being used.
             JNetworkManager::sharedManager()->fetchExpression(12, [done, previews](auto preview) { done(previews(preview)); });
         },
         json{{"exp_cat_id", 12}, {"count", 999}},
         R"({"status":false,"result":{"name":"熊","preview":[{"id":41,"description":"笑","path_thumb":"t.png","order_index":2},null]}})",
         "result 熊, 41 笑 t.png 2", "nothing"},
        {"list_exp_cat_banner",
         [banner](auto done) {
             // The banner fetch sends no query. Only the first banner object is handed over, and
             // an HTML reply gives "not an object" rather than no callback.
             JNetworkManager::sharedManager()->fetchBannerFromServer([done, banner](auto b) { done(banner(b)); });
         },
         std::nullopt, R"({"status":false,"result":[{"banner_path":"b.png","exp_cat_id":12},{"exp_cat_id":13}]})",
         R"(first {"banner_path":"b.png","exp_cat_id":12})", "not an object"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        struct Reply {
            test::FakeReply reply;
            std::optional<std::string> said;  // nothing: no callback
        } replies[] = {
            {test::FakeReply::json(row.body), std::string(row.said)},
            {test::FakeReply::text("<html>"), std::string(row.saidOfText)},
            {[] {
                 test::FakeReply r;
                 r.drop = true;
                 return r;
             }(),
             std::nullopt},
        };
        for (const auto& reply : replies) {
            service.clearRequests();
            service.reply(row.action, reply.reply);
            auto calls = std::make_shared<int>(0);
            auto got = std::make_shared<std::string>();
            row.fetch([calls, got](std::string said) { ++*calls, *got = std::move(said); });
            // The test waits for the request rather than for a call, which covers the dropped case
            // where no call comes. Draining the loop then lets any due callback run before the
            // count is read.
            ASSERT_TRUE(service.waitForRequests(1));
            EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
            EXPECT_EQ(*calls, reply.said ? 1 : 0);
            if (reply.said) {
                EXPECT_EQ(*got, *reply.said);
            }
            auto sent = service.lastRequest();
            EXPECT_EQ(sent.method, "GET");
            // No Cookie header is sent by the fetch itself, even though signIn stored a cookie for
            // the user.
            EXPECT_EQ(sent.cookie, test::CookieHeader::Absent);
            if (row.value) {
                EXPECT_EQ(sent.value(), *row.value);
            } else {
                EXPECT_TRUE(sent.query.empty());
            }
        }
    }
}

// ---- the single-comic upload

struct UploadOutcome {
    // Upload sets at most one of these, result from success or error from failure, and checks that
    // exactly one callback ran.
    std::optional<JNetworkManager::UploadResult> result;
    std::optional<base::Error> error;
};

class UploadTest : public StickerTransfersTest {
protected:
    // Uploads a 40×40 red picture. When themeID is nothing, "theme_id" is left out of the data
    // part, as the form test shows.
    UploadOutcome upload(std::optional<int64_t> themeID = 31, const std::string& description = "d",
                         const std::string& title = "t") {
        auto out = std::make_shared<UploadOutcome>();
        auto calls = std::make_shared<int>(0);
        JNetworkManager::sharedManager()->uploadImage(
            gfx::Image::filled(40, 40, gfx::Color::red()), title, description, {}, themeID,
            [out, calls](const JNetworkManager::UploadResult& r) { ++*calls, out->result = r; },
            [out, calls](const base::Error& e) { ++*calls, out->error = e; });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return *calls > 0; }));
        EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
        // Success and failure together must run exactly once; a second call of either fails here.
        EXPECT_EQ(*calls, 1);
        return *out;
    }
};

TEST_F(UploadTest, TheJpegShrinksInStepsUntilItIsUnder201KiBAndTheLoopEnds) {
    // The reply is reached only when the JPEG fits. 201 KiB is 201 × 1024 = 205824 bytes, so
    // 205823 is the largest size that is sent.
    service.reply("post_singlepic2", test::FakeReply::text(R"({"status":true})"));
    struct Case {
        std::vector<size_t> sizes;  // what the encoder gives at 1.0, 0.95, ...
        // How many times the encoder is asked, counting the call that finally fits.
        size_t encodes;
        // Whether the upload reaches the service at all. It is false when every quality gives a
        // picture that is too large.
        bool sent;
    } cases[] = {
        {{205823}, 1, true},
        {{205824, 205823}, 2, true},
        {{300000, 250000, 210000, 100}, 4, true},
        {std::vector<size_t>(21, 205824), 21, false},
    };
    // The qualities are single-precision steps of 0.05 from 1.0, never below 0.
    auto qualitiesFor = [](size_t encodes) {
        std::vector<float> qualities{1.0f};
        while (qualities.size() < encodes) {
            // Each step is taken in double and rounded back to float, so the expected list carries
            // the same rounding as float steps. Near the end the clamp keeps the value from
            // dropping below 0.
            qualities.push_back(std::max(0.0f, static_cast<float>(double(qualities.back()) - 0.05)));
        }
        return qualities;
    };
    for (const auto& c : cases) {
        std::vector<float> asked;
        JNetworkManager::setUploadEncoderForTesting([&](const gfx::Image&, float quality) {
            // Answers each call with the next listed size and repeats the last size once the list
            // runs out. The bytes are filled with the call number.
            const size_t size = c.sizes[std::min(asked.size(), c.sizes.size() - 1)];
            asked.push_back(quality);
            return std::vector<std::uint8_t>(size, static_cast<std::uint8_t>(asked.size()));
        });
        service.clearRequests();
        auto out = upload();
        // For sizes {205824, 205823}, the asks are {1.0, 0.95}: the first picture is exactly 201
        // KiB, not under, so one more step is taken.
        EXPECT_EQ(asked, qualitiesFor(c.encodes));
        if (!c.sent) {
            // Twenty steps reach quality 0 and stop there: too large is a failure, nothing goes out.
            EXPECT_GE(asked.back(), 0.0f);
            // After 21 encodes (1.0 plus 20 steps), the last quality is within 0.01 of zero.
            EXPECT_LT(asked.back(), 0.01f);
            ASSERT_TRUE(out.error);
            EXPECT_EQ(out.error->domain(), JNetworkManager::kErrorDomain);
            EXPECT_EQ(service.requestCount(), 0u);
            continue;
        }
        ASSERT_EQ(service.requestCount(), 1u);
        auto parts = service.lastRequest().parts;
        ASSERT_EQ(parts.size(), 2u);
        // The picture part holds the bytes of the last encode, the first one that came in under
        // the limit.
        EXPECT_EQ(parts[1].bytes.size(), c.sizes[c.encodes - 1]);
    }
}

TEST_F(UploadTest, TheFormCarriesDataFirstWrittenAsJsonThenThePicture) {
    service.reply("post_singlepic2", test::FakeReply::text(R"({"status":true})"));
    // The description holds quotes, a newline and a text shaped like an extra ,"theme_id" field.
    // It must arrive as one escaped JSON string, and theme_id stays 31.
    upload(31, "一只\"猫\"\n\",\"theme_id\":1", "标题");
    auto sent = service.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.action, "post_singlepic2");
    EXPECT_EQ(sent.cookie, test::CookieHeader::Absent);
    ASSERT_EQ(sent.parts.size(), 2u);
    EXPECT_EQ(sent.parts[0].name, "data");
    // Keys come in a fixed order: description, title, keyword_id_list, then theme_id.
    EXPECT_EQ(sent.parts[0].bytes,
              R"({"description":"一只\"猫\"\n\",\"theme_id\":1","title":"标题","keyword_id_list":[0,1],"theme_id":31})");
    EXPECT_EQ(sent.parts[1].name, "uploadfile");
    EXPECT_EQ(sent.parts[1].filename, "uploadfile.jpeg");
    // The picture part's content type is the literal "file", and its bytes decode as a picture.
    EXPECT_EQ(sent.parts[1].contentType, "file");
    EXPECT_FALSE(gfx::Image::fromData(sent.parts[1].bytes).isNull());

    upload(std::nullopt, "", "");
    // Without a theme, the data part ends after keyword_id_list, and empty texts are still sent as
    // "".
    EXPECT_EQ(service.lastRequest().parts[0].bytes, R"({"description":"","title":"","keyword_id_list":[0,1]})");
}

TEST_F(UploadTest, RepliesReachSuccessAsCheckInStateNothingOrErrorRecord) {
    base::Settings::shared().setString("serviceBaseAddress", service.appBase());
    struct Case {
        const char* name;
        test::FakeReply reply;
        // State is a check-in record decoded from "info". Nothing is success without usable info.
        // Record is a refusal handed to success as an error value. Failure is the failure
        // callback.
        enum { State, Nothing, Record, Failure } expect;
        // The errno expected in a Record case; it is 0 when the refusal has none.
        int64_t code = 0;
    } cases[] = {
        {"check-in", test::FakeReply::text(R"({"status":true,"info":"{\"join\":1,\"user_times\":3,\"need_times\":7}"})"),
         Case::State},
        {"info missing", test::FakeReply::text(R"({"status":true})"), Case::Nothing},
        {"info not json", test::FakeReply::text(R"({"status":true,"info":"{oops"})"), Case::Nothing},
        {"refused", test::FakeReply::text(R"({"status":false,"error":{"errno":77,"message":"不行"}})"), Case::Record, 77},
        {"refused without errno", test::FakeReply::text(R"({"status":false,"error":null})"), Case::Record, 0},
        {"json typed", test::FakeReply::json(R"({"status":true})"), Case::Failure},
        {"not json", test::FakeReply::text("<html>busy</html>"), Case::Failure},
        {"server error", test::FakeReply::text(R"({"status":true})", "text/html", 500), Case::Failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("post_singlepic2", c.reply);
        auto out = upload();
        switch (c.expect) {
            case Case::State: {
                ASSERT_TRUE(out.result);
                // "info" is itself a JSON string; its decoded user_times and need_times arrive in
                // the check-in state.
                auto* state = std::get_if<std::shared_ptr<ZPMarkUploadReturn>>(&*out.result);
                ASSERT_TRUE(state && *state);
                EXPECT_EQ((*state)->user_times, 3);
                EXPECT_EQ((*state)->need_times, 7);
                break;
            }
            case Case::Nothing:
                ASSERT_TRUE(out.result);
                // A success reply whose info is missing or is not JSON still reaches success,
                // carrying an empty state.
                EXPECT_TRUE(std::holds_alternative<std::monostate>(*out.result));
                break;
            case Case::Record: {
                ASSERT_TRUE(out.result);
                // A refusal is not a failure. It reaches the success callback as an error whose
                // domain is the service address and whose code is the errno.
                auto* record = std::get_if<base::Error>(&*out.result);
                ASSERT_TRUE(record);
                EXPECT_EQ(record->code(), c.code);
                EXPECT_EQ(record->domain(), service.appBase());
                break;
            }
            case Case::Failure:
                // A JSON content type, an HTML body or a 500 status all go to failure. The "json
                // typed" case has the same body as "info missing" and differs only in content
                // type.
                EXPECT_FALSE(out.result);
                EXPECT_TRUE(out.error);
                break;
        }
    }
}

// ---- shop pictures

TEST_F(StickerTransfersTest, ShopPicturesAreSavedInOrderWithProgressBeforeCompletionAndRecorded) {
    // One picture for each rule: a PNG, a ".JPEG" name, PNG bytes served as a GIF, an HTML page
    // with a .png name, and, through "missing.png", a path with nothing registered.
    service.replyAt("/pics/a.png", test::FakeReply::text(stickerPng(), "image/png"));
    service.replyAt("/pics/a_t.png", test::FakeReply::text(stickerPng(gfx::Color::green()), "image/png"));
    service.replyAt("/pics/b.JPEG", test::FakeReply::text(stickerJpeg(), "image/jpeg"));
    service.replyAt("/pics/c.gif", test::FakeReply::text(stickerPng(), "image/gif"));
    service.replyAt("/pics/not-a-picture.png", test::FakeReply::text("<html>", "text/html"));
    // Builds a shop sticker in category 7. The local paths set on it are relative to Documents,
    // under "ExpDownload/<category>/".
    auto sticker = [](int64_t id, std::optional<std::string> path, std::optional<std::string> thumb) {
        auto item = std::make_shared<ExpItemsInfo>();
        item->exp_id = id;
        item->exp_cat_id = 7;
        item->exp_path = std::move(path);
        item->exp_path_t = std::move(thumb);
        return item;
    };
    ZPApiForDownloadExpUtil::Stickers stickers = {
        sticker(1, service.url("/pics/a.png"), service.url("/pics/a_t.png")),
        sticker(2, service.url("/pics/b.JPEG"), service.url("/pics/missing.png")),
        sticker(3, service.url("/pics/c.gif"), service.url("/pics/not-a-picture.png")),
        sticker(4, "file:///etc/passwd", service.url("/pics/../a.png")),
    };
    std::vector<std::string> events;
    ZPApiForDownloadExpUtil::downloadExpImage(
        stickers,
        [&](size_t done, size_t total) {
            // Progress must run on the main thread, once for each sticker in list order, and all
            // of it before completion.
            EXPECT_TRUE(base::RunLoop::isMainThread());
            events.push_back(std::to_string(done) + "/" + std::to_string(total));
        },
        [&](const ZPApiForDownloadExpUtil::Stickers& list) {
            EXPECT_EQ(list.size(), 4u);
            events.push_back("done");
        });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return !events.empty() && events.back() == "done"; }));
    EXPECT_EQ(events, (std::vector<std::string>{"1/4", "2/4", "3/4", "4/4", "done"}));
    EXPECT_EQ(stickers[0]->exp_local_path, "ExpDownload/7/a.png");
    EXPECT_EQ(stickers[0]->exp_local_path_t, "ExpDownload/7/a_t.png");
    // The ".JPEG" name is saved with a ".jpg" extension, and the file exists under Documents.
    EXPECT_EQ(stickers[1]->exp_local_path, "ExpDownload/7/b.jpg");
    // A failed picture is marked with the literal "save_failed", and one failure does not stop the
    // others from being saved.
    EXPECT_EQ(stickers[1]->exp_local_path_t, "save_failed");
    EXPECT_EQ(stickers[2]->exp_local_path, "save_failed");
    EXPECT_EQ(stickers[2]->exp_local_path_t, "save_failed");
    EXPECT_EQ(stickers[3]->exp_local_path, "save_failed");
    EXPECT_TRUE(fs::is_regular_file(base::Paths::documents() / "ExpDownload" / "7" / "b.jpg"));

    // The download is recorded with the service once, for the first sticker's package.
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] {
        // The record request may come after completion, so the loop runs until one is seen.
        for (const auto& r : service.requests()) {
            if (r.action == "post_sticker_record") return true;
        }
        return false;
    }));
    // Draining after the first record lets any duplicate arrive, so the count below would catch
    // it.
    EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
    size_t records = 0;
    for (const auto& r : service.requests()) {
        if (r.action != "post_sticker_record") continue;
        ++records;
        EXPECT_EQ(r.method, "POST");
        // One record for the package: exp_cat_id_arr holds 7 once, and article_id and ostype are
        // sent as strings.
        EXPECT_EQ(r.value(), (json{{"article_id", "0"}, {"ostype", "1"}, {"exp_cat_id_arr", {7}}}));
    }
    EXPECT_EQ(records, 1u);
}

// An empty list still completes, with an empty list, reports no progress and sends no record.
TEST_F(StickerTransfersTest, AnEmptyShopListCompletesAndRecordsNothing) {
    bool done = false;
    ZPApiForDownloadExpUtil::downloadExpImage(
        {}, [](size_t, size_t) { ADD_FAILURE() << "no progress for an empty list"; },
        [&](const ZPApiForDownloadExpUtil::Stickers& list) {
            EXPECT_TRUE(list.empty());
            done = true;
        });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }));
    EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
    // Draining before counting gives any late record request time to show up.
    EXPECT_EQ(service.requestCount(), 0u);
}

}  // namespace
