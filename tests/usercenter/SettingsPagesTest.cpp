/*
 * Tests the push-settings screen and the cache-clearing screen. A push client with two
 * deliberately different readings shows which reading the status text uses for each system
 * version, and a second test checks the label on the real screen. The cache tests build a
 * documents folder holding downloaded stickers, a database, other data files and a symlink to an
 * outside folder. They then check the measured sticker size, what a confirmed clear removes and
 * keeps, that declining keeps every file, and that the image row empties the on-disk image cache.
 * Sizes are turned into text via megabytes followed by sizeText, in tenths of a megabyte.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "PersonCenterTestSupport.h"
#include "platform/base/FileManager.h"
#include "platform/ext/PushClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageLoader.h"
#include "stickers/store/DirectoryLocations.h"
#include "usercenter/screens/ClearCacheVC.h"
#include "usercenter/screens/ZPAppSetTVC.h"

namespace usercenter_test {
namespace {

// A push client whose two readings differ, so a test sees which one a screen used.
class TwoReadingsPush : public ext::StandInPushClient {
public:
    // Stores the value each override will return, so a result of "on" or "off" identifies which
    // reading was consulted.
    TwoReadingsPush(unsigned older, unsigned newer) : older_(older), newer_(newer) {}
    unsigned enabledRemoteNotificationTypes() override { return older_; }
    unsigned currentUserNotificationSettingsTypes() override { return newer_; }

private:
    unsigned older_;
    unsigned newer_;
};

// Below version 8 the older reading decides and from 8 on the newer one does, any nonzero type set
// reading as on. For example, 8.0 with Alert as the older reading and None as the newer gives off.
// The 10.0 cases would fail under a textual comparison, where "10.0" sorts before "8.0".
TEST(PushStatus, ReadsTheOlderKindsBeforeEightAndTheNewerFromEightOn) {
    struct Case {
        std::string version;
        unsigned older;
        unsigned newer;
        std::string text;
    } cases[] = {
        {"7.1.2", ext::PushTypeAlert, ext::PushTypeNone, "已开启"},
        {"7.1.2", ext::PushTypeNone, ext::PushTypeAlert, "未开启"},
        {"8.0", ext::PushTypeAlert, ext::PushTypeNone, "未开启"},
        {"8.0", ext::PushTypeNone, ext::PushTypeBadge, "已开启"},
        {"10.0", ext::PushTypeNone, ext::PushTypeSound | ext::PushTypeAlert, "已开启"},
        {"10.0", ext::PushTypeAlert, ext::PushTypeNone, "未开启"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TwoReadingsPush client(c.older, c.newer);
        EXPECT_EQ(ZPAppSetTVC::pushStatusText(c.version, client), c.text);
    }
}

TEST(PushStatus, TheScreenShowsTheStatusAndItsRowOpensNothing) {
    // Each test here builds its own driver, since it uses no fixture.
    test::UiDriver driver{test::UiDriver::kSmallScreen};
    // An empty type set and a nonempty one, giving the off and on texts in turn.
    for (unsigned types : {unsigned{ext::PushTypeNone}, unsigned{ext::PushTypeBadge}}) {
        auto client = std::make_shared<ext::StandInPushClient>();
        client->setAllowedTypes(types);
        // Installing the client before building the screen makes the new screen read this one.
        ext::PushClient::install(client);
        auto screen = std::make_shared<ZPAppSetTVC>();
        driver.showInNavigation(screen);
        driver.settle();
        EXPECT_EQ(screen->mySetPushLab->text(), types ? "已开启" : "未开启");
        driver.tapRow({0, 0});
        driver.advance(ui::ViewController::kPushDuration);
        // Tapping the push row pushes nothing, so only the shown screen remains.
        EXPECT_EQ(driver.stack().size(), 1u);
        // The tapped cell does not stay highlighted after the tap.
        EXPECT_FALSE(driver.rows().front().cell->isHighlighted());
    }
}

TEST(CacheSizes, BytesReadAsTenthsOfMegabytes) {
    struct Case {
        uint64_t bytes;
        std::string text;
    } cases[] = {{0, "0.0M"}, {1572864, "1.5M"}, {52428, "0.0M"}, {52429, "0.1M"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ClearCacheVC::sizeText(ClearCacheVC::megabytes(c.bytes)), c.text) << c.bytes;
    }
}

class ClearCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        documents = *DirectoryLocations::applicationDocumentsDirectory();
        // 1.5 MiB of stickers; the linked folder outside holds 1 MiB that must not count.
        writeFile(documents / "ExpDownload" / "pack1" / "a.png", 1048576);
        // The nested file makes the measurement recurse; 1048576 plus 524288 gives the 1572864
        // bytes counted as stickers.
        writeFile(documents / "ExpDownload" / "pack1" / "deep" / "b.gif", 524288);
        // Files outside ExpDownload that measuring must ignore; on clearing, DataBase is removed
        // while JDataFile.sqlite and JResources are kept.
        writeFile(documents / "DataBase" / "ExpressionDb.sqlite", 3000);
        writeFile(documents / "JDataFile.sqlite", 4000);
        writeFile(documents / "JResources" / "zip1.zip", 5000);
        writeFile(test::tempDir() / "outside" / "kept.png", 1048576);
        // Links the outside folder into ExpDownload; following it while measuring would add 1 MiB,
        // and following it while deleting would remove kept.png.
        std::filesystem::create_directory_symlink(test::tempDir() / "outside",
                                                  documents / "ExpDownload" / "linked");
    }
    static void writeFile(const std::filesystem::path& path, size_t bytes) {
        std::filesystem::create_directories(path.parent_path());
        // Writing bytes copies of one character gives each file an exact size.
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    }
    std::shared_ptr<ClearCacheVC> open() {
        auto screen = std::make_shared<ClearCacheVC>();
        driver.showInNavigation(screen);
        // Sizes are filled in asynchronously, so the test waits until the sticker label exists and
        // has left its zero text; SetUp always writes stickers, so it does.
        driver.waitFor([&] { return screen->expSizeLabel && screen->expSizeLabel->text() != "0.0M"; });
        driver.settle();
        return screen;
    }
    std::filesystem::path documents;
    test::UiDriver driver{test::UiDriver::kSmallScreen};
};

TEST_F(ClearCacheTest, MeasuresOnlyTheDownloadedStickersWithoutFollowingLinks) {
    // The two files and at most the three folders' own entries: neither DataBase nor the
    // link's target.
    EXPECT_GE(ClearCacheVC::getExpSize(), 1572864u);
    // The 4 × 4096 slack covers directory entries a filesystem may report, far below the 1 MiB the
    // link target would add.
    EXPECT_LT(ClearCacheVC::getExpSize(), 1572864u + 4 * 4096u);
    auto screen = open();
    // The 1572864 measured bytes show as 1.5M.
    EXPECT_EQ(screen->expSizeLabel->text(), "1.5M");
    EXPECT_TRUE(driver.findText("清除已下载的表情，但不会清除下载记录"));
    EXPECT_TRUE(driver.findText("清除浏览图片时产生的缓存"));
}

TEST_F(ClearCacheTest, ConfirmingRemovesTheStickerFoldersAndShowsTheNewSizeLater) {
    auto screen = open();
    // Overwriting the label lets the test see exactly when the screen rewrites it after clearing.
    screen->expSizeLabel->setText("seen");
    driver.tap("清除已下载的表情");
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(driver.alerts().front()->title(), "确定清除");
    driver.tapAlertButton("确定");
    // Clearing runs asynchronously, so the test waits for DataBase to vanish before checking the
    // rest.
    driver.waitFor([&] { return !std::filesystem::exists(documents / "DataBase"); });
    driver.settle();
    EXPECT_FALSE(std::filesystem::exists(documents / "ExpDownload"));
    EXPECT_TRUE(std::filesystem::exists(documents / "JDataFile.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(documents / "JResources" / "zip1.zip"));
    // The link target survives, so the removal did not follow the symlink.
    EXPECT_TRUE(std::filesystem::exists(test::tempDir() / "outside" / "kept.png"));
    EXPECT_FALSE(driver.huds().empty());
    driver.advance(0.4);
    // At 0.4 s after the files are gone the label is untouched; after a further 0.2 s the new size
    // is written.
    EXPECT_EQ(screen->expSizeLabel->text(), "seen");
    driver.advance(0.2);
    driver.waitFor([&] { return screen->expSizeLabel->text() == "0.0M"; });
    driver.advance(0.3);
    driver.settle();
    // The progress HUD shown during clearing is gone once the new size is displayed.
    EXPECT_TRUE(driver.huds().empty());
}

TEST_F(ClearCacheTest, WaitKeepsEveryFileAndTheImageRowClearsWithoutAsking) {
    auto screen = open();
    driver.tap("清除已下载的表情");
    // Choosing the other alert button closes the alert without removing anything.
    driver.tapAlertButton("等等");
    driver.advance(ui::AlertView::kDismissDuration);
    EXPECT_TRUE(std::filesystem::exists(documents / "ExpDownload" / "pack1" / "a.png"));
    EXPECT_TRUE(std::filesystem::exists(documents / "DataBase" / "ExpressionDb.sqlite"));

    driver.tap(*screen->cacheSizeLabel);  // the row's caption reads like the title
    EXPECT_TRUE(driver.alerts().empty());
    // The image row shows its HUD at once, with no confirmation alert.
    EXPECT_FALSE(driver.huds().empty());
    driver.waitFor([&] {
        // Advancing time inside the predicate gives the delayed HUD dismissal a chance to fire
        // while waiting.
        driver.advance(0.1);
        return driver.huds().empty();
    });
    EXPECT_TRUE(std::filesystem::exists(documents / "ExpDownload" / "pack1" / "a.png"));
}

TEST_F(ClearCacheTest, TheImageRowEmptiesThePictureCacheOnDisk) {
    auto& cache = net::ImageLoader::shared().cache();
    const std::string address = "http://127.0.0.1:9/pictures/seen.png";
    // 2621440 bytes is 2.5 × 1048576, so the label should read 2.5M.
    cache.storeOnDisk(address, std::string(2621440, 'p'));  // 2.5 MiB
    const auto file = cache.pathForKey(address);
    EXPECT_EQ(cache.getSize(), 2621440u);  // after the write, on the cache's queue
    ASSERT_TRUE(std::filesystem::exists(file));
    auto screen = open();
    EXPECT_EQ(screen->cacheSizeLabel->text(), "2.5M");

    driver.tap(*screen->cacheSizeLabel);
    // The deletion is asynchronous; the file vanishing comes before the label update awaited next.
    driver.waitFor([&] { return !std::filesystem::exists(file); });
    driver.waitFor([&] {
        driver.advance(0.1);
        return screen->cacheSizeLabel->text() == "0.0M";
    });
    // The cache folder may either be removed or left empty; both count as emptied.
    EXPECT_TRUE(!std::filesystem::exists(cache.folder()) || std::filesystem::is_empty(cache.folder()));
    // The stickers are another row's.
    EXPECT_TRUE(std::filesystem::exists(documents / "ExpDownload" / "pack1" / "a.png"));
}

}  // namespace
}  // namespace usercenter_test
