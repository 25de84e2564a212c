/*
 * Drives SharePicLibraryVC, the multi-photo picker, through the albums "Camera Roll" and "旅行". It
 * covers grid layout, ticking up to nine photos, switching albums, and the confirm step that
 * copies photos and pushes the editor. It also covers unreadable and oversized photos, camera
 * capture and denied library access. Most tests call openPicker, then tick and switchAlbum by grid
 * item (item 0 is the camera cell, so photos start at item 1), and confirmAndWait to reach the
 * editor's container. One plain test checks the file-name rules of SharePicLibraryVC::copyPath.
 */
#include "MultiPictureFixture.h"
#include "platform/media/AssetPictures.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace publish_test {
namespace {

// Camera Roll holds ten photos newest first, so IMG_0010 is the first photo; the grid has eleven
// items because the camera cell comes before them.
TEST_F(MultiPictureTest, ThePickerShowsTheNewestAlbumNewestFirst) {
    test::UiDriver d;
    openPicker(d);
    EXPECT_EQ(picker->selectLibraryGroupBtn->nameLabel()->text(), "Camera Roll");
    ASSERT_EQ(picker->currentLibraryAssets.size(), 10u);
    EXPECT_EQ(picker->currentLibraryAssets.front()->defaultRepresentation().filename(), "IMG_0010.jpg");
    EXPECT_EQ(picker->libraryCollectionView->numberOfItemsInSection(0), 11);
    EXPECT_TRUE(std::dynamic_pointer_cast<FirstTakePicCell>(
        picker->libraryCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0))));
    EXPECT_TRUE(d.findText("点击拍照"));
    EXPECT_EQ(confirmTitle(), "确定(0/9)");
    // The grid's thumbnails come from workers: the main thread decodes no photo.
    d.settle();
    EXPECT_TRUE(cell(1)->thumbImage->image());
    EXPECT_EQ(media::AssetPictures::decodeCounts().mainThread, 0);
}

// "点击拍照" is shown whole under the camera picture (centred on the cell as before), and a
// lone photo on the grid's last line starts it at the left edge like the lines above.
TEST_F(MultiPictureTest, TheCameraCellsWordsShowWholeAndALoneLastPhotoStartsItsLine) {
    // Two more photos make twelve; each gets its own timestamp, k hours past base, so their order
    // is fixed.
    const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(500);
    for (int k = 11; k <= 12; ++k) {
        write(root / "Camera Roll" / base::stringf("IMG_%04d.jpg", k), photo(k), base + std::chrono::hours(k));
    }
    test::UiDriver d;
    openPicker(d);
    auto grid = picker->libraryCollectionView;
    ASSERT_EQ(grid->numberOfItemsInSection(0), 13);  // the camera and twelve photos: 4, 4, 4, 1
    // Scrolls to the bottom so the last line's cells are laid out; std::max keeps the offset at 0
    // when the content is shorter than the view.
    grid->setContentOffset({0, std::max(0.0, grid->contentSize().height - grid->bounds().height())});
    d.settle();
    auto frameOf = [&](long item) { return grid->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(item, 0))->frame; };
    // Items 0–3, 4–7 and 8–11 fill three lines, so item 12 starts line four: its x is 0 and its
    // top sits half a point below item 8, the first cell of line three.
    EXPECT_EQ(frameOf(12).x(), 0);
    EXPECT_EQ(frameOf(12).y(), frameOf(8).maxY() + 0.5);
    EXPECT_EQ(frameOf(11).x(), frameOf(3).x());  // full lines as they were
    // Back at the top, so the camera cell exists again and can be fetched.
    grid->setContentOffset({0, 0});
    d.settle();
    auto camera = std::dynamic_pointer_cast<FirstTakePicCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(camera);
    auto label = camera->photoLabel;
    // The label is at least its fitted width rounded up (0.01 tolerance), so the words are not
    // cut.
    EXPECT_GE(label->frame().width() + 0.01, std::ceil(label->sizeThatFits({0, 0}).width));
    EXPECT_NEAR(label->frame().midX(), camera->bounds().width() / 2, 0.01);
}

// Items 1–9 fill the limit and the tenth brings the alert without being kept. Once item 3 is
// unticked, item 10 can be ticked and is appended at the end of choseArray. Newest first, item 10
// is the oldest photo, IMG_0001.
TEST_F(MultiPictureTest, TicksStopAtNineWithTheLimitAlert) {
    test::UiDriver d;
    openPicker(d);
    for (long n = 1; n <= 9; ++n) tick(d, n);
    EXPECT_EQ(confirmTitle(), "确定(9/9)");
    tick(d, 10);
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts().front()->message(), "你最多只能选择9张照片");
    EXPECT_EQ(picker->choseArray->size(), 9u);
    EXPECT_EQ(confirmTitle(), "确定(9/9)");
    EXPECT_FALSE(cell(10)->ticked());
    d.tapAlertButton("我知道了");
    // Lets the alert finish going away before the next tap reaches the grid.
    d.advance(0.3);
    tick(d, 3);  // untick
    EXPECT_FALSE(cell(3)->ticked());
    tick(d, 10);
    EXPECT_TRUE(cell(10)->ticked());
    EXPECT_EQ(confirmTitle(), "确定(9/9)");
    // ticking order: 1, 2, 4 … 9, 10
    EXPECT_EQ(picker->choseArray->back()->imageAsset->defaultRepresentation().filename(), "IMG_0001.jpg");
}

// The tick on item 2 belongs to that asset, not to the grid position, so it shows again only after
// returning to Camera Roll, and the count stays 1.
TEST_F(MultiPictureTest, ATickSurvivesSwitchingAlbums) {
    test::UiDriver d;
    openPicker(d);
    tick(d, 2);
    switchAlbum(d, "旅行");
    EXPECT_EQ(picker->currentLibraryAssets.size(), 2u);
    EXPECT_FALSE(picker->groupsVC);
    EXPECT_FALSE(cell(1)->ticked());  // same file name, another picture
    switchAlbum(d, "Camera Roll");
    EXPECT_TRUE(cell(2)->ticked());
    EXPECT_EQ(confirmTitle(), "确定(1/9)");
}

// The title button uses a bold 17-point font and is centred in the 44-point bar. Tapping it opens
// groupsVC and turns the arrow; each list row is 48 points high with the group's name and photo
// count. Tapping again closes the list and returns the arrow to the identity transform.
TEST_F(MultiPictureTest, TheAlbumTitleAndListAreTheSharedAlbumPieces) {
    test::UiDriver d;
    openPicker(d);
    auto title = picker->selectLibraryGroupBtn;
    ASSERT_FALSE(title->isHidden());
    EXPECT_TRUE(title->nameLabel()->font().isBold());
    EXPECT_EQ(title->nameLabel()->font().size(), 17);
    EXPECT_FALSE(title->flagView()->image().isNull());
    // Centred in the 44-pt bar, the name and the arrow together.
    EXPECT_DOUBLE_EQ(title->frame().height(), 44);
    EXPECT_DOUBLE_EQ(title->frame().midX(), d.window().bounds().width() / 2);
    EXPECT_DOUBLE_EQ(title->frame().midY(), 22);
    d.tap(*title);
    d.advance(0.3);
    ASSERT_TRUE(picker->groupsVC);
    EXPECT_TRUE(title->flagView()->transform().nearlyEquals(gfx::AffineTransform::makeRotation(3.1590458)));
    auto rows = d.rows(picker->groupsVC->tableView().get());
    ASSERT_EQ(rows.size(), picker->listGroup.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        auto row = std::dynamic_pointer_cast<LibraryGroupCell>(rows[i].cell);
        ASSERT_TRUE(row);
        EXPECT_DOUBLE_EQ(row->frame().height(), 48);
        EXPECT_EQ(row->groupName()->text(), picker->listGroup[i]->name());
        EXPECT_EQ(row->groupAssetsNum()->text(), std::to_string(picker->listGroup[i]->numberOfAssets()));
    }
    d.tap(*title);
    d.advance(0.3);
    EXPECT_FALSE(picker->groupsVC);
    EXPECT_TRUE(title->flagView()->transform().nearlyEquals(gfx::AffineTransform()));
}

TEST_F(MultiPictureTest, RootConfirmWithNothingTickedDoesNothing) {
    test::UiDriver d;
    openPicker(d);
    d.tap(*picker->confirmBtn);
    d.advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(picker->confirming());
}

// Ticks are made across two albums in the order items 3, 1 and 10, then 旅行 item 2, which are
// photos 8, 10, 1 and 11. Two of them share the name IMG_0001.jpg and must stay distinct.
// earlier.jpg is planted first to show that a confirm clears the copy folder.
TEST_F(MultiPictureTest, RootConfirmCopiesEachPictureAndPushesTheEditorInTickingOrder) {
    test::UiDriver d;
    openPicker(d);
    auto topicValue = topic("31");
    picker->huaTiData = topicValue;
    picker->ActivityName = "夏日";
    tick(d, 3);   // photo 8
    tick(d, 1);   // photo 10
    tick(d, 10);  // photo 1, "IMG_0001.jpg"
    switchAlbum(d, "旅行");
    tick(d, 2);   // photo 11, also "IMG_0001.jpg"
    const auto copies = base::Paths::caches() / "OriginalPhotoImages";
    writeBytes(copies / "earlier.jpg", {1, 2, 3}, std::filesystem::file_time_type::clock::now());
    auto c = confirmAndWait(d);
    ASSERT_TRUE(c);
    const auto& items = *c->editPicVC->choseArray;
    ASSERT_EQ(items.size(), 4u);
    const int expected[] = {8, 10, 1, 11};
    for (size_t i = 0; i < items.size(); ++i) {
        // Photos are matched by red channel within 4; only the first record comes out selected,
        // and none shakes.
        EXPECT_NEAR(redOf(items[i]->image), redOf(photo(expected[i])), 4) << i;  // each keeps its own picture
        EXPECT_EQ(items[i]->bSelected, i == 0) << i;
        EXPECT_FALSE(items[i]->bShowShake);
    }
    // The editor gets its own records rather than the picker's, yet the picker's records carry
    // pictures as well.
    EXPECT_NE(items[0], picker->choseArray->front());  // new records
    EXPECT_TRUE(picker->choseArray->front()->image);    // the picker's own carry pictures too
    EXPECT_TRUE(std::filesystem::exists(copies / "IMG_0008.jpg"));
    EXPECT_FALSE(std::filesystem::exists(copies / "earlier.jpg"));  // an earlier confirm's copies go
    EXPECT_EQ(c->editPicVC->huaTiData, topicValue);
    EXPECT_EQ(c->editPicVC->ActivityName, "夏日");
    EXPECT_TRUE(d.alerts().empty());
}

// One good photo from Camera Roll plus 旅行's newest, the truncated IMG_0099: the confirm keeps one
// and counts one failure in the message.
TEST_F(MultiPictureTest, AnUnreadablePictureIsLeftOutWithAMessage) {
    test::UiDriver d;
    openPicker(d);
    tick(d, 1);
    switchAlbum(d, "旅行");
    ASSERT_EQ(picker->currentLibraryAssets.front()->defaultRepresentation().filename(), "IMG_0099.jpg");
    tick(d, 1);  // the truncated file
    auto c = confirmAndWait(d);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->editPicVC->choseArray->size(), 1u);
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts().front()->message(), "有1张照片读取失败，没有加入");
}

TEST_F(MultiPictureTest, APhotoOverTheLibraryCapIsLeftOutAsTooLarge) {
    // A photo whose header declares 8200 x 6200 (51 megapixels, over the 50 a library photo may
    // have), beside the truncated one: each is named for what it is.
    auto big = gfx::Jpeg::encode(gfx::Image::filled(16, 16, photoColor(13)), 0.9);
    // Starting at 2 skips the two-byte start-of-image marker; i + 8 < size keeps the four writes
    // inside the buffer.
    for (std::size_t i = 2; i + 8 < big.size(); ++i) {
        // 0xFF 0xC0 is the JPEG baseline start-of-frame marker. After it come a two-byte length, a
        // precision byte, then height and width as two big-endian bytes each, so only the declared
        // size changes while the pixels stay 16 x 16.
        if (big[i] == 0xFF && big[i + 1] == 0xC0) {
            big[i + 5] = 6200 >> 8;
            big[i + 6] = 6200 & 0xFF;
            big[i + 7] = 8200 >> 8;
            big[i + 8] = 8200 & 0xFF;
            break;
        }
    }
    // Given the newest time, so it sorts first in 旅行.
    writeBytes(root / "旅行" / "IMG_0100.jpg", big, std::filesystem::file_time_type::clock::now());
    struct Case {
        const char* what;
        std::vector<long> ticks;  // in the album, newest first: the large photo, the cut one, photo 11
        const char* message;
        size_t kept;
    } cases[] = {
        {"the large one with a good one", {0, 2}, "有1张照片太大，没有加入", 1},
        {"both failures with a good one", {0, 1, 2}, "有1张照片太大，没有加入；有1张照片读取失败，没有加入", 1},
        {"the large one alone", {0}, "照片太大了，请换几张试试", 0},
    };
    // Each case gets a new driver and a newly opened picker, and its alert is dismissed so the
    // next case starts without one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::UiDriver d;
        openPicker(d);
        switchAlbum(d, "旅行");
        ASSERT_EQ(picker->currentLibraryAssets.front()->defaultRepresentation().filename(), "IMG_0100.jpg");
        for (long position : c.ticks) tick(d, position + 1);  // position 0 is the camera cell
        auto container = confirmAndWait(d);
        // The container may be null when nothing is kept ("the large one alone"); that reads as 0
        // kept.
        EXPECT_EQ(container ? container->editPicVC->choseArray->size() : 0u, c.kept);
        ASSERT_EQ(d.alerts().size(), 1u);
        EXPECT_EQ(d.alerts().front()->message(), c.message);
        d.tapAlertButton("我知道了");
        d.settle();
    }
}

// 旅行 item 1 is the truncated photo alone: with nothing readable, no editor is pushed and the
// picker stays with the read-failure alert.
TEST_F(MultiPictureTest, NothingReadableStaysOnThePicker) {
    test::UiDriver d;
    openPicker(d);
    switchAlbum(d, "旅行");
    tick(d, 1);
    auto c = confirmAndWait(d);
    EXPECT_FALSE(c);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts().front()->message(), "照片读取失败，请换几张试试");
}

// copyPath keeps a plain name as it is. It swaps in the fallback for a name with a "/" or "\"
// separator, "..", or an empty name. When the fallback is not plain either, it returns an empty
// optional.
TEST(SharePicLibraryCopy, OnlyPlainNamesStayInTheCopyFolder) {
    const std::filesystem::path folder = test::tempDir() / "copies";
    std::filesystem::create_directories(folder);
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"IMG_0001.JPG", "IMG_0001.JPG"}, {"../evil.jpg", "0123abcd.jpg"}, {"a/b.jpg", "0123abcd.jpg"},
        {"..", "0123abcd.jpg"},           {"", "0123abcd.jpg"},              {"x\\y.jpg", "0123abcd.jpg"},
    };
    for (const Case& c : cases) {
        const auto path = SharePicLibraryVC::copyPath(folder, c.name, "0123abcd.jpg");
        ASSERT_TRUE(path) << c.name;
        EXPECT_EQ(*path, folder / c.expected) << c.name;
    }
    EXPECT_FALSE(SharePicLibraryVC::copyPath(folder, "../a.jpg", "../b.jpg"));
}

// With nothing ticked, the captured photo is ticked and becomes item 1, named IMG_0001.JPG. With
// nine already ticked, it still joins the album but is not ticked, and the limit alert shows. The
// wait for eleven assets is Camera Roll's ten plus the capture.
TEST_F(MultiPictureTest, ACaptureTicksTheCapturedPhoto) {
    struct Case {
        int alreadyTicked;
        bool ticked;
        bool alert;
    };
    for (const Case& c : {Case{0, true, false}, Case{9, false, true}}) {
        test::UiDriver d;
        // The fixture's SetUp runs again for each case, so the second case starts anew like the
        // first.
        SetUp();
        openPicker(d);
        switchAlbum(d, "旅行");  // the capture lands in the saved-photos album all the same
        switchAlbum(d, "Camera Roll");
        for (long n = 1; n <= c.alreadyTicked; ++n) tick(d, n);
        // The queued picture is what the camera returns when item 0, the camera cell, is tapped.
        editor->queueCameraPicture(photo(13));
        d.tapItem(*picker->libraryCollectionView, 0, 0);
        d.settle();
        d.advance(0.3);
        d.waitFor([&] { return picker->currentLibraryAssets.size() == 11; });
        d.settle();
        EXPECT_EQ(picker->choseArray->size(), c.ticked ? 1u : 9u);
        if (c.ticked) {
            EXPECT_EQ(picker->choseArray->front()->imageAsset->defaultRepresentation().filename(), "IMG_0001.JPG");
            EXPECT_TRUE(cell(1)->ticked());
        }
        EXPECT_EQ(d.alerts().size(), c.alert ? 1u : 0u);
        picker->dismissViewControllerAnimated(false);
        d.settle();
    }
}

// A single capture writes one debug line that reports the picture's size, 30 x 20, and a null
// error.
TEST_F(MultiPictureTest, TheComponentsResultGoesToItsDebugLog) {
    test::UiDriver d;
    openPicker(d);
    editor->queueCameraPicture(gfx::Image::filled(30, 20, gfx::Color::red()));
    d.tapItem(*picker->libraryCollectionView, 0, 0);
    d.settle();
    d.advance(0.3);
    d.settle();
    EXPECT_EQ(editor->debugLog(),
              std::vector<std::string>{"onComponent: controller - PhotoCamera, result - picture 30 x 20, error - (null)"});
}

// With the camera not allowed, tapping the camera cell only writes one error line and leaves
// picker->camera unset.
TEST_F(MultiPictureTest, ACameraThatMayNotBeUsedOnlyLogs) {
    test::UiDriver d;
    openPicker(d);
    editor->setCameraAllowed(false);
    d.tapItem(*picker->libraryCollectionView, 0, 0);
    d.advance(0.5);
    EXPECT_EQ(editor->errorLog(), std::vector<std::string>{"Can not open camera"});
    EXPECT_FALSE(picker->camera);
}

// Access is denied before the picker is built, so the picker is made directly in root mode and
// presented. It shows the access alert and a grid holding only the camera cell.
TEST_F(MultiPictureTest, WithoutLibraryAccessThePickerSaysSo) {
    media::AssetsLibrary::setAuthorizationStatus(media::AuthorizationStatus::Denied);
    test::UiDriver d;
    picker = std::make_shared<SharePicLibraryVC>();
    picker->bShowInRoot = true;
    nav = present(d, picker);
    d.advance(0.3);
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts().front()->title(), "无法访问照片");
    EXPECT_EQ(d.alerts().front()->message(), "请在设备的\"设置-隐私-照片\"选项中，允许ZGBComics访问你的手机相册");
    EXPECT_EQ(picker->libraryCollectionView->numberOfItemsInSection(0), 1);
}

// In root mode the back button dismisses the whole presented navigation controller, leaving the
// opener with nothing presented.
TEST_F(MultiPictureTest, CancelInRootModeEndsTheFlow) {
    test::UiDriver d;
    openPicker(d);
    d.tap(*picker->backBtn);
    d.advance(0.5);
    EXPECT_FALSE(opener->presentedViewController());
}

// The registry builds the picker in root mode; the key-value setters take huaTiData as a
// HuaTiShouYeCellData value in std::any and ActivityName as a std::string, and both are readable
// afterwards.
TEST_F(MultiPictureTest, ThePickerOpensByNameWithItsInputs) {
    auto screen = ui::ScreenRegistry::shared().make("Main", "SharePicLibraryVC");
    auto p = std::dynamic_pointer_cast<SharePicLibraryVC>(screen);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->bShowInRoot);
    HuaTiShouYeCellData value;
    value.strID = "31";
    EXPECT_TRUE(ui::setValueForKey(p.get(), "huaTiData", std::any{value}));
    EXPECT_TRUE(ui::setValueForKey(p.get(), "ActivityName", std::any{std::string("夏日")}));
    ASSERT_TRUE(p->huaTiData);
    EXPECT_EQ(p->huaTiData->strID, "31");
    EXPECT_EQ(p->ActivityName, "夏日");
}

}  // namespace
}  // namespace publish_test
