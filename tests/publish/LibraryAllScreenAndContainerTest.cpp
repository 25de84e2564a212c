/*
 * Tests the picker's full-screen photo view and the multi-picture container that pairs an editor
 * list with a slide-up library overlay. The full-screen cases open the view by tapping a grid
 * cell. They check that ticking there changes the picker's own chosen list, that the nine-photo
 * limit holds, which taps close the view, how double-tap zoom works and how the picture frame is
 * worked out. The container cases confirm ticked photos into IssuePictureViewController, open the
 * overlay through the editor's add cell, then cancel or confirm it and check the chosen list, its
 * backups and the picture sizes. The container is also built by name from key-value inputs.
 */
#include "MultiPictureFixture.h"
#include "platform/media/MediaTestPictures.h"
#include "support/TestEnv.h"

#include <algorithm>

#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace publish_test {
namespace {

std::shared_ptr<LibraryAllScreenVC> fullScreen(ui::ViewController& picker) {
    // Returns null when the picker presents nothing or presents another kind of screen, so callers
    // assert on the result.
    return std::dynamic_pointer_cast<LibraryAllScreenVC>(picker.presentedViewController());
}

TEST_F(MultiPictureTest, TheFullScreenViewTicksOnTheSharedListAndThePickerRedrawsAfterwards) {
    test::UiDriver d;
    openPicker(d);
    d.tapItem(*picker->libraryCollectionView, 0, 5);
    d.advance(0.5);
    auto full = fullScreen(*picker);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->currentPage, 5);
    // Both sides hold the same shared list object, so a tick in the full-screen view changes the
    // picker's list directly.
    EXPECT_EQ(full->choseArray, picker->choseArray);
    EXPECT_EQ(full->choseLabel->text(), "0");
    EXPECT_FALSE(full->isSelectFlag);
    d.tap(*full->selectImageView);
    EXPECT_TRUE(full->isSelectFlag);
    EXPECT_EQ(full->choseLabel->text(), "1");
    // Grid position 5 shows library asset 4, since positions run one ahead of the asset index.
    EXPECT_EQ(picker->choseArray->front()->imageAsset, picker->currentLibraryAssets[4]);
    // The list has changed, but the picker's title and cells update only once the full-screen view
    // has been dismissed.
    EXPECT_EQ(confirmTitle(), "确定(0/9)");  // the picker redraws once the view has gone
    d.tap(*full->backLastBtn);
    d.advance(0.5);
    EXPECT_FALSE(picker->presentedViewController());
    EXPECT_EQ(confirmTitle(), "确定(1/9)");
    EXPECT_TRUE(cell(5)->ticked());
    // Open again on the ticked photo and untick it.
    d.tapItem(*picker->libraryCollectionView, 0, 5);
    d.advance(0.5);
    full = fullScreen(*picker);
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->isSelectFlag);
    d.tap(*full->selectImageView);
    EXPECT_EQ(full->choseLabel->text(), "0");
    d.tap(*full->backLastBtn);
    d.advance(0.5);
    EXPECT_FALSE(cell(5)->ticked());
}

TEST_F(MultiPictureTest, TheFullScreenBackArrowIsLightOnTheDarkTopBar) {
    test::UiDriver d;
    openPicker(d);
    d.tapItem(*picker->libraryCollectionView, 0, 5);
    d.advance(0.5);
    auto full = fullScreen(*picker);
    ASSERT_TRUE(full);
    const gfx::Image shot = d.screenshot(test::tempDir() / "library-full-screen.png");
    ASSERT_TRUE(shot);
    const auto& back = *full->backLastBtn;
    // The button's frame is turned into window coordinates, and the loops below double them to
    // reach screenshot pixels.
    const gfx::Rect r = back.superview()->convertRectToView(back.frame(), nullptr);
    int light = 0;
    for (int y = static_cast<int>(r.minY() * 2); y < static_cast<int>(r.maxY() * 2); ++y) {
        for (int x = static_cast<int>(r.minX() * 2); x < static_cast<int>(r.maxX() * 2); ++x) {
            const uint32_t p = shot.pixelARGB(x, y);
            // A pixel counts as light when its red, green and blue bytes, read from the ARGB word,
            // are all above 230.
            if (((p >> 16) & 0xFF) > 230 && ((p >> 8) & 0xFF) > 230 && (p & 0xFF) > 230) ++light;
        }
    }
    EXPECT_GT(light, 40);
}

TEST_F(MultiPictureTest, TheFullScreenViewKeepsTheLimit) {
    test::UiDriver d;
    openPicker(d);
    // Positions 1 to 9 fill the nine-photo limit before the tenth photo is opened full screen.
    for (long n = 1; n <= 9; ++n) tick(d, n);
    d.tapItem(*picker->libraryCollectionView, 0, 10);
    d.advance(0.5);
    auto full = fullScreen(*picker);
    ASSERT_TRUE(full);
    d.tap(*full->selectImageView);
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts().front()->message(), "你最多只能选择9张照片");
    EXPECT_EQ(full->choseLabel->text(), "9");
    // A refused tick shows exactly one alert and leaves both the count and the select flag
    // unchanged.
    EXPECT_FALSE(full->isSelectFlag);
}

TEST_F(MultiPictureTest, TheFullScreenViewClosesOnASingleTapOrDoneButNotOnTheTopBar) {
    struct Case {
        const char* what;
        bool closes;
    };
    for (const Case& c : {Case{"完成", true}, Case{"picture", true}, Case{"top bar", false}}) {
        test::UiDriver d;
        openPicker(d);
        d.tapItem(*picker->libraryCollectionView, 0, 1);
        d.advance(0.5);
        auto full = fullScreen(*picker);
        ASSERT_TRUE(full);
        const std::string what = c.what;
        // Taps the screen point 25 from the right edge and 35 from the bottom, where "完成" is
        // expected; the other two cases tap the picture's centre and the top bar at y = 30.
        if (what == "完成") d.tapAt({d.screenSize().width - 25, d.screenSize().height - 35});
        if (what == "picture") d.tapAt({d.screenSize().width / 2, d.screenSize().height / 2});
        if (what == "top bar") d.tapAt({d.screenSize().width / 2, 30});
        d.advance(1.0);
        EXPECT_EQ(picker->presentedViewController() == nullptr, c.closes) << what;
        if (!c.closes) {
            // A top-bar tap leaves the view open, so it is closed here before the picker is
            // dismissed for the next case.
            full->backLastVC();
            d.advance(0.5);
        }
        picker->dismissViewControllerAnimated(false);
        d.settle();
    }
}

TEST_F(MultiPictureTest, ADoubleTapZoomsTheFullScreenPictureAndBack) {
    test::UiDriver d;
    openPicker(d);
    d.tapItem(*picker->libraryCollectionView, 0, 1);
    d.advance(0.5);
    auto full = fullScreen(*picker);
    ASSERT_TRUE(full);
    const gfx::Point middle{d.screenSize().width / 2, d.screenSize().height / 2};
    d.doubleTapAt(middle);
    d.advance(0.5);
    // The first double tap zooms to 1.5 and the second returns to 1.0.
    EXPECT_DOUBLE_EQ(full->pageView->zoomScale(), 1.5);
    d.doubleTapAt(middle);
    d.advance(0.5);
    EXPECT_DOUBLE_EQ(full->pageView->zoomScale(), 1.0);
    // Neither double tap was taken as the single tap that would close the view, so it is still
    // presented.
    EXPECT_TRUE(picker->presentedViewController());  // no single tap was taken
}

TEST(LibraryAllScreenLayout, ThePicturePlacesByItsScaledHeight) {
    struct Case {
        gfx::Size dimensions;
        gfx::Rect frame;
    };
    const gfx::Size screen{320, 568};
    // On a 320 × 568 screen each picture is scaled to width 320: 100 × 400 becomes 1280 tall and
    // starts at the top; 400 × 300 becomes 240 tall and is centred at y = (568 − 240) / 2 = 164;
    // 320 × 568 fills the screen.
    for (const Case& c : {Case{{100, 400}, {0, 0, 320, 1280}}, Case{{400, 300}, {0, 164, 320, 240}},
                          Case{{320, 568}, {0, 0, 320, 568}}}) {
        EXPECT_EQ(LibraryAllScreenVC::pictureFrame(c.dimensions, screen), c.frame);
    }
}

// ---- the container

class ContainerTest : public MultiPictureTest {
protected:
    std::shared_ptr<IssuePictureViewController> openContainer(test::UiDriver& d, int pictures) {
        openPicker(d);
        // Ticks grid positions 1 to pictures, then confirms into the container.
        for (long n = 1; n <= pictures; ++n) tick(d, n);
        auto c = confirmAndWait(d);
        d.advance(0.5);
        return c;
    }
    void tapAddCell(test::UiDriver& d, IssuePictureViewController& c) {
        // The add cell sits right after the pictures, so its item index equals the chosen list's
        // size.
        d.tapItem(*c.editPicVC->libraryCollectionView, 0, static_cast<long>(c.editPicVC->choseArray->size()));
        d.advance(0.4);
    }
    void tickInOverlay(test::UiDriver& d, IssuePictureViewController& c, long position) {
        auto cl = std::dynamic_pointer_cast<ShareLibraryCell>(
            c.libraryVC->libraryCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(position, 0)));
        ASSERT_TRUE(cl);
        d.tap(*cl->selectButton);
        d.settle();
    }
};

TEST_F(ContainerTest, TheOverlayWaitsBelowAndSlidesUpWithTheEditorsList) {
    test::UiDriver d;
    auto c = openContainer(d, 5);
    ASSERT_TRUE(c);
    // Before use, the overlay library waits just below the screen, at y equal to the screen
    // height, and is not in root mode.
    EXPECT_EQ(c->libraryVC->view()->frame().y(), d.screenSize().height);
    EXPECT_FALSE(c->libraryVC->bShowInRoot);
    tapAddCell(d, *c);
    EXPECT_TRUE(c->overlayShown());
    EXPECT_EQ(c->libraryVC->view()->frame().y(), 0);
    EXPECT_EQ(c->libraryVC->choseArray, c->editPicVC->choseArray);
    EXPECT_EQ(c->libraryVC->confirmBtn->titleLabel()->text(), "确定(5/9)");
    // Opening the overlay keeps a backup of the five entries so that cancel can restore them.
    EXPECT_EQ(c->arrayBackup.size(), 5u);
}

TEST_F(ContainerTest, CancelRestoresTheSamePicturesAsNewCopiesWithTheirEditors) {
    test::UiDriver d;
    auto c = openContainer(d, 3);
    ASSERT_TRUE(c);
    auto& list = *c->editPicVC->choseArray;
    // Select the second picture and give it a sticker.
    d.tapItem(*c->editPicVC->libraryCollectionView, 0, 1);
    d.settle();
    auto second = std::dynamic_pointer_cast<EditPictureSubViewController>(list[1]->subVC);
    ASSERT_TRUE(second);
    second->setBackView({0, 0, 320, 240});
    // Gives the second picture a sticker, which must survive the cancel below.
    second->addExpressionToVidOra(gfx::Image::filled(10, 10, gfx::Color::black()));
    const auto before = list;
    tapAddCell(d, *c);
    tickInOverlay(d, *c, 6);
    tickInOverlay(d, *c, 7);
    // Positions 6 and 7 add two entries to the shared list, making 5.
    EXPECT_EQ(list.size(), 5u);
    d.tap(*c->libraryVC->backBtn);
    d.advance(0.4);
    EXPECT_FALSE(c->overlayShown());
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Cancel puts back new entry objects for the three pictures that keep the same sub-editor
        // and asset, with only the second still selected.
        EXPECT_NE(list[i], before[i]) << i;
        EXPECT_EQ(list[i]->subVC, before[i]->subVC) << i;
        EXPECT_EQ(list[i]->imageAsset, before[i]->imageAsset) << i;
        EXPECT_EQ(list[i]->bSelected, i == 1) << i;
    }
    // The sticker added before opening the overlay is still the single subview of the second
    // picture's editor.
    EXPECT_EQ(second->backEditView()->jEditView()->subviews().size(), 1u);
}

TEST_F(ContainerTest, ConfirmInTheOverlayLoadsOnlyNewPicturesAndReloadsTheEditor) {
    test::UiDriver d;
    auto c = openContainer(d, 3);
    ASSERT_TRUE(c);
    auto& list = *c->editPicVC->choseArray;
    const auto firstImage = list[0]->image;
    tapAddCell(d, *c);
    // Unticks position 1, the first picture, and ticks position 8, so the list stays at three with
    // one new entry.
    tickInOverlay(d, *c, 1);  // untick the first picture
    tickInOverlay(d, *c, 8);
    d.tap(*c->libraryVC->confirmBtn);
    d.advance(0.3);
    // After 0.3 s the overlay is still shown; it closes within the next 0.7 s.
    EXPECT_TRUE(c->overlayShown());  // blkComplete comes after 0.5 s
    d.advance(0.3);
    d.advance(0.4);
    EXPECT_FALSE(c->overlayShown());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[2]->image);
    EXPECT_EQ(redOf(list[2]->image) >= 0, true);
    // Position 8 shows asset 7, which is photo 3 (red 60); the tolerance of 4 allows for JPEG
    // loss.
    EXPECT_NEAR(redOf(list[2]->image), redOf(photo(3)), 4);
    EXPECT_NE(list[0]->image.bitmap(), firstImage.bitmap());  // the first was unticked
    // Three pictures plus the add cell give four items.
    EXPECT_EQ(c->editPicVC->libraryCollectionView->numberOfItemsInSection(0), 4);
}

TEST_F(ContainerTest, BothConfirmsGiveUprightPicturesForTurnedPhotos) {
    // Stored 40 × 30 with EXIF orientation 6: upright it is 30 × 40.
    const auto turned = mediatest::jpegWithExif(gfx::Image::filled(40, 30, photoColor(5)), 6, "");
    // The write time is now, so this file is newer than every fixture photo and comes first in the
    // grid.
    writeBytes(root / "Camera Roll" / "IMG_0050.jpg", turned, std::filesystem::file_time_type::clock::now());
    test::UiDriver d;
    openPicker(d);
    ASSERT_EQ(picker->currentLibraryAssets.front()->defaultRepresentation().filename(), "IMG_0050.jpg");
    tick(d, 1);
    tick(d, 2);
    auto c = confirmAndWait(d);  // through the copy
    ASSERT_TRUE(c);
    d.advance(0.5);
    auto& list = *c->editPicVC->choseArray;
    ASSERT_EQ(list.size(), 2u);
    // The first confirm path, from the picker, must apply the orientation: 40 × 30 stored becomes
    // 30 × 40.
    EXPECT_EQ(list[0]->image.size(), gfx::Size(30, 40));
    tapAddCell(d, *c);
    tickInOverlay(d, *c, 1);  // untick, then tick again: a new item without a picture
    tickInOverlay(d, *c, 1);
    d.tap(*c->libraryVC->confirmBtn);
    d.advance(1.0);
    ASSERT_EQ(list.size(), 2u);
    // The overlay path rebuilds the re-ticked entry from the library's full picture, and it must
    // come out upright as well.
    EXPECT_EQ(list[1]->image.size(), gfx::Size(30, 40));  // from the library's full picture
}

TEST_F(ContainerTest, TheContainerOpensByNameWithPictures) {
    auto screen = ui::ScreenRegistry::shared().make("Main", "IssuePictureViewController");
    auto c = std::dynamic_pointer_cast<IssuePictureViewController>(screen);
    ASSERT_TRUE(c);
    EXPECT_TRUE(ui::setValueForKey(c.get(), "pictureImage", std::any{photo(1)}));
    // Setting pictureImage twice adds two pictures, and only the first is selected.
    EXPECT_TRUE(ui::setValueForKey(c.get(), "pictureImage", std::any{photo(2)}));
    HuaTiShouYeCellData value;
    value.strID = "31";
    EXPECT_TRUE(ui::setValueForKey(c.get(), "huaTiData", std::any{value}));
    EXPECT_TRUE(ui::setValueForKey(c.get(), "ActivityName", std::any{std::string("夏日")}));
    ASSERT_EQ(c->editPicVC->choseArray->size(), 2u);
    EXPECT_TRUE(c->editPicVC->choseArray->front()->bSelected);
    EXPECT_FALSE(c->editPicVC->choseArray->back()->bSelected);
    // The topic data and activity name set on the container are passed on to its editor list.
    EXPECT_EQ(c->editPicVC->huaTiData->strID, "31");
    EXPECT_EQ(c->editPicVC->ActivityName, "夏日");
}

}  // namespace
}  // namespace publish_test
