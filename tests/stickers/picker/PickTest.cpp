/*
 * Covers what happens when a sticker in the picker is tapped: it may come from a stored file, be
 * downloaded from the fake service, fail to download, or be missing from the store. Each test
 * opens the picker on its first kind, taps a cell, and checks what the host editor got and which
 * requests were made. It also checks the rows in ExpressionDataBaseHelper and that no decoding was
 * charged to the main thread. The served picture is red and saved files are green, so the received
 * pixel shows where a picture came from.
 */
#include "PickerFixture.h"

#include <fstream>

#include "platform/gfx/DecodeBudget.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ProgressHUD.h"
#include "stickers/picker/ExpDetailCell.h"
#include "stickers/store/DirectoryLocations.h"

namespace {

// A picture file saved in the shop's download folder, as the download leaves it.
std::string savedPickerPicture(const std::string& package, const std::string& name, const gfx::Color& color) {
    // Writes an 8×8 PNG into the package's download folder and returns its path as
    // ExpDownload/<package>/<name>, the form the test stores in exp_local_path.
    auto folder = DirectoryLocations::applicationExpDownloadDirectory(package);
    const auto bytes = gfx::Png::encode(gfx::Image::filled(8, 8, color));
    std::ofstream(*folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    return "ExpDownload/" + package + "/" + name;
}

class PickTest : public PickerTest {
protected:
    // The picker on the first service kind, page 1 loaded.
    std::shared_ptr<ExpressionVC> openOnFirstKind(test::UiDriver& d) {
        tipSeen();
        auto picker = present(d);
        d.advance(ExpressionVC::kFirstKindDelay);
        d.settle();
        return picker;
    }
    // A missing cell fails the test and skips the tap.
    void tapSticker(test::UiDriver& d, ExpDetailVC& page, long section, long item) {
        auto cell = page.mainCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, section));
        ASSERT_TRUE(cell);
        d.tap(*cell);
    }
    // Counts fetches of the full-size picture; thumbnails use another path and are not counted.
    size_t pictureFetches() const {
        size_t n = 0;
        for (const auto& r : service.requests()) n += r.path == "/pics/full.png" ? 1 : 0;
        return n;
    }
};

TEST_F(PickTest, AStoredStickerIsUsedWithoutADownload) {
    struct Case {
        const char* name;
        bool historyPage;
    };
    for (const Case c : {Case{"stored by its address", false}, Case{"a history entry by its local path", true}}) {
        SCOPED_TRACE(c.name);
        script(1, {{12, "小熊"}}, 2);
        auto db = ExpressionDataBaseHelper::initWithCreateTable();
        auto stored = std::make_shared<ExpItemsInfo>();
        stored->exp_cat_id = 12;
        stored->exp_id = 1201;
        // The address matches the one stickersReply gives sticker 1201, tying the stored row to
        // the scripted sticker.
        stored->exp_path = service.url("/pics/full.png") + "?s=1201";
        stored->exp_local_path = savedPickerPicture("12", "1201.png", gfx::Color::green());
        stored->exp_local_path_t = stored->exp_local_path;
        db->addEntireExpCatAndItems(std::nullopt, {stored});
        if (c.historyPage) db->addExpUsedHistory({12, 1201, std::nullopt});
        host->got.clear();
        test::UiDriver d;
        auto picker = openOnFirstKind(d);
        auto& page = *picker->expVCList()[c.historyPage ? 0 : 1];
        // The history case taps the sticker through its used-history entry on page 0.
        if (c.historyPage) picker->didChangeExpDetailContentOffSet(0);
        d.advance(0.2);
        const auto onMain = gfx::DecodeBudget::bytesAskedOnMainThread();
        tapSticker(d, page, 0, 0);
        d.advance(ui::ViewController::kPresentDuration);
        // The stored file is decoded on a worker.
        EXPECT_EQ(gfx::DecodeBudget::bytesAskedOnMainThread(), onMain);
        ASSERT_EQ(host->got.size(), 1u);
        // Green at the centre pixel shows that the stored file was used, not the red served
        // picture.
        EXPECT_EQ(host->got.front().pixelARGB(4, 4), gfx::Color::green().argb32());
        EXPECT_EQ(pictureFetches(), 0u);
        EXPECT_FALSE(host->presentedViewController());
        EXPECT_EQ(db->queryExpUsed().front()->exp_id, 1201);
        service.clearRequests();
    }
}

TEST_F(PickTest, ANewStickerIsDownloadedStoredRecordedAndHandedUpOnce) {
    script(1, {{12, "小熊"}}, 2);
    test::UiDriver d;
    auto picker = openOnFirstKind(d);
    auto& page = *picker->expVCList()[1];
    const auto onMain = gfx::DecodeBudget::bytesAskedOnMainThread();
    // Item 1 is sticker 1202 (package 12 × 100 + 2), which was not stored before the tap.
    tapSticker(d, page, 0, 1);
    d.settle();
    d.advance(ui::ProgressHUD::kAnimationDuration + ui::ViewController::kPresentDuration);
    EXPECT_EQ(gfx::DecodeBudget::bytesAskedOnMainThread(), onMain);
    ASSERT_EQ(host->got.size(), 1u);
    EXPECT_EQ(host->got.front().pixelARGB(4, 4), gfx::Color::red().argb32());
    auto db = ExpressionDataBaseHelper::initWithCreateTable();
    auto row = db->queryExpItemByCatId(12, 1202);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->exp_path, service.url("/pics/full.png") + "?s=1202");
    EXPECT_EQ(db->queryExpUsed().front()->exp_id, 1202);
    EXPECT_FALSE(page.downloadHUD() && page.downloadHUD()->isShown());
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(PickTest, AFailedDownloadIsNotStoredAndHandsUpNoPicture) {
    script(1, {{12, "小熊"}}, 1);
    service.replyAt("/pics/full.png", test::FakeReply::text("gone", "text/plain", 404));
    test::UiDriver d;
    auto picker = openOnFirstKind(d);
    tapSticker(d, *picker->expVCList()[1], 0, 0);
    d.settle();
    d.advance(1);
    ASSERT_EQ(host->got.size(), 1u);
    // The host is still called once, but with an empty image.
    EXPECT_FALSE(host->got.front());
    auto db = ExpressionDataBaseHelper::initWithCreateTable();
    EXPECT_FALSE(db->queryExpItemByCatId(12, 1201));
    EXPECT_TRUE(db->queryExpUsed().empty());
}

TEST_F(PickTest, AHistoryEntryWithoutItsStickerStartsNoDownload) {
    script(1, {{12, "小熊"}}, 1);
    auto db = ExpressionDataBaseHelper::initWithCreateTable();
    db->addExpUsedHistory({77, 7701, std::nullopt});  // its sticker row was never stored
    test::UiDriver d;
    auto picker = openOnFirstKind(d);
    picker->didChangeExpDetailContentOffSet(0);
    d.advance(0.2);
    auto& history = *picker->expVCList()[0];
    // The history page still lists the entry, so there is a cell to tap.
    ASSERT_EQ(history.stickersInSection(0).size(), 1u);
    const size_t before = service.requestCount();
    tapSticker(d, history, 0, 0);
    d.advance(1);
    ASSERT_EQ(host->got.size(), 1u);
    EXPECT_FALSE(host->got.front());
    // No request was made at all, not only no picture fetch.
    EXPECT_EQ(service.requestCount(), before);
}

}  // namespace
