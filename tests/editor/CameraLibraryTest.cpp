// The library page with its crop drawer, and the album list with its title button.
#include "CameraFlowFixture.h"

#include "kit/TimedTextHUD.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/media/AssetPictures.h"
#include "platform/ui/TableView.h"

namespace camera_flow_test {
namespace {

// Hosts the library page as its only child and records what the page reports.
class LibraryHost : public ui::ViewController, public CameraLibraryGroupDelegate, public CameraLibraryDelegate {
public:
    // Builds the library page once the host's own view exists. The page is 94 points shorter than
    // the screen, so at 568 the grid's bottom edge sits at 474. It is added as a child controller,
    // and `didMoveToParentViewController` is called only after its view is in the hierarchy, which
    // completes the containment order.
    void viewDidLoad() override {
        const gfx::Size s = ui::Device::screenSize();
        page = CameraLibraryVC::initWithFrame({0, 0, s.width, s.height - 94});
        // The page keeps only a weak reference to its delegate. The host must therefore stay owned
        // elsewhere, here by the fixture's `host` field. The double cast first recovers the
        // `LibraryHost` from `shared_from_this` and then narrows it to the delegate interface.
        page->setDelegate(std::weak_ptr<CameraLibraryGroupDelegate>(
            std::static_pointer_cast<CameraLibraryGroupDelegate>(std::static_pointer_cast<LibraryHost>(shared_from_this()))));
        addChildViewController(page);
        view()->addSubview(page->view());
        page->didMoveToParentViewController(this);
    }
    void cameraLibrarySelectGroup(const media::AssetsGroupPtr& group) override {
        // Each delegate call is stored as a short string so a test can compare the whole sequence
        // and its order at once. A null group is recorded as "-".
        calls.push_back("group " + (group ? group->name() : std::string("-")));
    }
    // Records a delivered crop and keeps its picture, so tests can check its size and sample its
    // pixels.
    void cameracompleteCropPhoto(const gfx::Image& picture) override {
        calls.push_back("crop");
        cropped = picture;
    }
    void groupDidSelectedIndex(long index, const media::AssetsGroupPtr& group) override {
        // Reports a tapped row from the album list with its index and the album's name. Unlike the
        // group callback above, this one reads the group's name without a null check.
        calls.push_back("row " + std::to_string(index) + " " + group->name());
    }
    std::shared_ptr<CameraLibraryVC> page;
    std::vector<std::string> calls;
    gfx::Image cropped;
};

class LibraryPage : public CameraFlowTest {
protected:
    // Shows a fresh host and lets pending work finish before returning the page. After this the
    // first album is already chosen and its newest photo is in the window.
    std::shared_ptr<CameraLibraryVC> open(test::UiDriver& d) {
        host = std::make_shared<LibraryHost>();
        d.show(host);
        d.settle();
        return host->page;
    }
    // Bottom edge of the crop drawer in the page's coordinates. It is 338 when the drawer is fully
    // down on a 320-wide screen.
    double drawerBottom() const { return host->page->cropContainerView()->frame().maxY(); }
    // Top edge of the photo grid. While the drawer moves it follows 18 points above the drawer's
    // bottom, so the grid overlaps the drawer's handle strip.
    double gridTop() const { return host->page->libraryCollectionView()->frame().y(); }
    std::shared_ptr<LibraryHost> host;
};

TEST_F(LibraryPage, At320TheGridDrawerAndOpenPositionHaveTheirNumbers) {
    test::UiDriver d(gfx::Size{320, 568});
    auto page = open(d);
    // With a 320-wide screen the square crop window is 320 high, so the grid starts at 320. The
    // drawer is 18 points taller, at 338, and that extra strip is what the grid overlaps.
    EXPECT_EQ(gridTop(), 320);
    EXPECT_EQ(page->cropContainerView()->frame().height(), 338);
    page->reloadCollectionDataFromOtherVC(groupNamed(page->listGroup(), "Camera Roll")->persistentID());
    d.settle();
    auto grid = page->libraryCollectionView();
    auto fourth = grid->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(3, 0));
    auto fifth = grid->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(4, 0));
    ASSERT_TRUE(fourth && fifth);
    // Four columns with three 1-point gaps share the 320 width: (320 − 3) / 4 = 79.25.
    EXPECT_DOUBLE_EQ(fourth->frame.width(), 79.25);
    EXPECT_EQ(fourth->frame.y(), 0);  // four columns
    // The fifth item starts the second row, one cell height plus a 1-point gap down.
    EXPECT_DOUBLE_EQ(fifth->frame.y(), 79.25 + 1);
    page->firedListOpen();
    d.advance(0.25);
    // When open, the drawer's bottom rests at 50.7 and the grid top at 50.7 − 18 = 32.7. The grid
    // grows upward because its bottom edge stays fixed.
    EXPECT_NEAR(drawerBottom(), 50.7, 1e-5);
    EXPECT_NEAR(gridTop(), 32.7, 1e-5);
    EXPECT_EQ(page->libraryCollectionView()->frame().maxY(), 568 - 94);  // the bottom edge stays
}

TEST_F(LibraryPage, SettlingOpensOrClosesByGridTopAndSpeed) {
    const struct {
        double gridTop, velocity;
        bool open;
    } cases[] = {
        {338, 0, false},   // at or below the lowest edge: down
        {100, 101, false}, // a downward speed over 100: down
        {300, -1, true},   // any upward speed: up
        {60, 0, true},     // at rest above 0.2 × 338 = 67.6: up
        {68, 0, false},    // at rest below it: down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gridTop);
        test::UiDriver d(gfx::Size{320, 568});
        auto page = open(d);
        const gfx::Rect f = page->libraryCollectionView()->frame();
        // The grid's bottom edge is kept and only its top moves, mimicking a drag that has left
        // the grid at that height.
        page->libraryCollectionView()->setFrame({f.x(), c.gridTop, f.width(), f.maxY() - c.gridTop});
        page->startTransitionWithVelocity({0, c.velocity});
        d.advance(0.3);
        if (c.open) {
            EXPECT_NEAR(drawerBottom(), page->sliderMinVertical(), 1e-9);
        } else {
            EXPECT_EQ(page->cropContainerView()->frame().y(), 0);
        }
    }
}

TEST_F(LibraryPage, TheHandleDragClampsAndTheGridFollowsTheDrawer) {
    test::UiDriver d(gfx::Size{320, 568});
    auto page = open(d);
    // The handle strip is the drawer's last 48 points: 290…338.
    d.touchDown({160, 320});
    for (double y = 310; y >= 120; y -= 10) d.touchMove({160, y});
    EXPECT_NEAR(drawerBottom(), 338 - 200, 1e-9);
    EXPECT_NEAR(gridTop(), drawerBottom() - 18, 1e-9);
    // These moves go far past the top. The drawer must stop at `sliderMinVertical` rather than
    // follow the finger off screen.
    for (double y = 110; y >= -200; y -= 20) d.touchMove({160, y});
    EXPECT_NEAR(drawerBottom(), page->sliderMinVertical(), 1e-9);  // held at its highest
    EXPECT_NEAR(gridTop(), page->sliderMinVertical() - 18, 1e-9);
    // Waiting 0.2 seconds before release makes the finger's speed at rest, so the position rule
    // decides the direction rather than a fling.
    d.advance(0.2);
    d.touchUp({160, -200});  // released at rest near the top: up
    d.advance(0.3);
    EXPECT_NEAR(drawerBottom(), page->sliderMinVertical(), 1e-9);
    // Pulled below its lowest place the drawer stays fully down.
    page->firedListClose();
    d.advance(0.3);
    d.touchDown({160, 320});
    // Dragging downward from the closed position must not push the drawer below y 0.
    for (double y = 330; y <= 420; y += 10) d.touchMove({160, y});
    EXPECT_EQ(page->cropContainerView()->frame().y(), 0);
    d.touchUp({160, 420});
    d.advance(0.3);
}

TEST_F(LibraryPage, TheAlbumWithTheNewestPhotoIsShownItsNewestPhotoSelected) {
    test::UiDriver d;
    auto page = open(d);
    ASSERT_TRUE(page->currentLibraryGroup());
    // The opening album is the one holding the newest photo. In the fixture's library that is 旅行,
    // not the first listed album.
    EXPECT_EQ(page->currentLibraryGroup()->name(), "旅行");
    EXPECT_EQ(host->calls, (std::vector<std::string>{"group 旅行"}));
    // Index 0 is the newest photo, because each album lists its photos newest first.
    EXPECT_EQ(page->selectedPictureIndex(), 0);
    EXPECT_TRUE(page->currentHasPhotoFlag());
    ASSERT_TRUE(page->cropPictureVC()->selectAsset());
    EXPECT_EQ(page->cropPictureVC()->selectAsset()->path().filename(), "TRIP_1.jpg");
    // Newest first within an album.
    const auto& roll = page->allGroupPictures().at(groupNamed(page->listGroup(), "Camera Roll")->persistentID());
    EXPECT_EQ(roll.front()->path().filename(), "IMG_3.jpg");
}

// A library photo may be 50 megapixels (seconds of decoding even when scaled down): the crop
// window's picture and the grid's thumbnails are decoded on workers, never on the main thread,
// and show when they are ready; the window is empty meanwhile, and a crop asked for then runs
// once the picture is there.
TEST_F(LibraryPage, PhotosAreDecodedOffTheMainThreadAndShownWhenReady) {
    test::UiDriver d;
    auto page = open(d);
    EXPECT_TRUE(page->cropPictureVC()->originalImage()) << "the newest photo in the window";
    page->reloadCollectionDataFromOtherVC(groupNamed(page->listGroup(), "Camera Roll")->persistentID());
    d.settle();
    const auto& assets = page->currentLibraryAssets();
    auto cells = page->libraryCollectionView()->visibleCells();
    // Every asset has a visible cell, so counting thumbnails below covers the whole album.
    ASSERT_EQ(cells.size(), assets.size());
    int shown = 0;
    for (const auto& cell : cells) shown += static_cast<bool>(std::static_pointer_cast<LibraryThumbCell>(cell)->thumbImage()->image());
    // Thumbnails decode on workers and `d.settle()` has let them finish. Only the photo that
    // cannot be decoded is left without an image.
    EXPECT_EQ(shown, static_cast<int>(assets.size()) - 1) << "every thumbnail but the broken photo's";

    // IMG_1.jpg, blue: chosen, the window is empty until its picture comes.
    const auto blue = std::find_if(assets.begin(), assets.end(),
                                   [](const media::AssetPtr& a) { return a->path().filename() == "IMG_1.jpg"; });
    ASSERT_NE(blue, assets.end());
    host->calls.clear();
    // Choosing IMG_1.jpg starts its decode. Until it finishes the scroll view is hidden, yet the
    // page already counts as having a photo, so a crop request is accepted and deferred.
    page->didSelectItemAtIndexPath(*page->libraryCollectionView(),
                                   ui::IndexPath::forItem(static_cast<long>(blue - assets.begin()), 0));
    EXPECT_TRUE(page->cropPictureVC()->isLoadingPicture());
    EXPECT_TRUE(page->cropPictureVC()->imageScrollView()->isHidden());
    EXPECT_TRUE(page->currentHasPhotoFlag());
    page->cropPictureEvent();
    // Both taps arrive before the decode ends. The host must later see exactly one "crop", not
    // two.
    page->cropPictureEvent();  // tapped twice while it decodes: one crop
    EXPECT_TRUE(host->calls.empty());
    d.settle();
    d.advance(0.5);
    EXPECT_TRUE(d.huds().empty());
    EXPECT_FALSE(page->cropPictureVC()->imageScrollView()->isHidden());
    EXPECT_EQ(page->cropPictureVC()->originalImage().pixelWidth(), 750) << "fitted to the screen's pixels";
    // The crop is delivered before the album is named, matching the order checked in
    // `ACropHandsTheSquareOnThenNamesTheAlbum`.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"crop", "group Camera Roll"}));
    const gfx::Color middle = host->cropped.colorAt(host->cropped.pixelWidth() / 2, host->cropped.pixelHeight() / 2);
    // Samples the centre of the cut. The blue photo must give a mostly blue pixel with little red,
    // proving the crop used the newly chosen picture and not the previous one.
    EXPECT_GT(middle.b, 0.7f) << "the blue photo was cut";
    EXPECT_LT(middle.r, 0.25f);

    const auto counts = media::AssetPictures::decodeCounts();
    EXPECT_EQ(counts.mainThread, 0);
    // At least one worker decode per asset's thumbnail, plus one for the crop window's picture.
    // None may have run on the main thread.
    EXPECT_GE(counts.elsewhere, static_cast<int>(assets.size()) + 1);
}

// Chosen one after the other faster than they decode, only the last photo reaches the window.
TEST_F(LibraryPage, OnlyTheLastChosenPhotoReachesTheWindow) {
    test::UiDriver d;
    auto page = open(d);
    page->reloadCollectionDataFromOtherVC(groupNamed(page->listGroup(), "Camera Roll")->persistentID());
    d.settle();
    const auto& assets = page->currentLibraryAssets();
    ASSERT_GE(assets.size(), 3u);
    // Three selections are made back to back with no settling in between, so their decodes
    // overlap. Only the last chosen item, index 0, may end up in the window.
    for (long item : {1L, 2L, 0L}) page->didSelectItemAtIndexPath(*page->libraryCollectionView(), ui::IndexPath::forItem(item, 0));
    d.settle();
    EXPECT_EQ(page->cropPictureVC()->selectAsset(), assets[0]);
    const auto expected = assets[0]->defaultRepresentation().fullScreenImage();
    // Compares pixel sizes with a fresh full-screen decode of the same asset. This confirms the
    // window shows the last asset's picture rather than an earlier one that finished later.
    EXPECT_EQ(page->cropPictureVC()->originalImage().pixelWidth(), expected.pixelWidth());
    EXPECT_EQ(page->cropPictureVC()->originalImage().pixelHeight(), expected.pixelHeight());
}

TEST_F(LibraryPage, EqualNewestDatesKeepTheEarlierAlbum) {
    // Adds a Camera Roll photo with the same EXIF date as 旅行's newest. With equal newest dates the
    // album listed first wins.
    mediatest::writeFile(root / "Camera Roll" / "IMG_9.jpg",
                         mediatest::jpegWithExif(mediatest::quadrants(60, 60), 1, "2021:05:05 10:00:00"));
    test::UiDriver d;
    auto page = open(d);
    EXPECT_EQ(page->currentLibraryGroup()->name(), "Camera Roll");  // listed before 旅行
}

TEST_F(LibraryPage, ATapPutsThePhotoIntoTheWindowAndBringsTheDrawerDownRetappingDoesNothing) {
    test::UiDriver d;
    auto page = open(d);
    page->reloadCollectionDataFromOtherVC(groupNamed(page->listGroup(), "Camera Roll")->persistentID());
    d.settle();
    page->firedListOpen();
    d.advance(0.3);
    // Item 0 is already selected. Tapping it again must leave the open drawer where it is.
    d.tapItem(*page->libraryCollectionView(), 0, 0);  // the selected one
    d.advance(0.3);
    EXPECT_LT(page->cropContainerView()->frame().y(), 0);  // still up
    const auto first = page->cropPictureVC()->selectAsset();
    // Tapping a different item selects it, loads it into the window and brings the drawer down to
    // y 0.
    d.tapItem(*page->libraryCollectionView(), 0, 1);
    d.advance(0.3);
    EXPECT_EQ(page->selectedPictureIndex(), 1);
    EXPECT_EQ(page->cropContainerView()->frame().y(), 0);
    EXPECT_NE(page->cropPictureVC()->selectAsset(), first);
    EXPECT_EQ(page->cropPictureVC()->selectAsset()->path().filename(), "IMG_2.jpg");
}

TEST_F(LibraryPage, AnEmptyAlbumOrUnknownIdShowsNoPhotoForOneSecondAndCropsNothing) {
    for (const std::string album : {"空", "unknown"}) {
        SCOPED_TRACE(album);
        test::UiDriver d;
        auto page = open(d);
        const auto group = groupNamed(page->listGroup(), album);
        // `groupNamed` returns null for "unknown", so an id that matches no album is passed
        // instead. Both an empty album and an unmatched id must leave nothing selected (index −1)
        // and the window hidden.
        page->reloadCollectionDataFromOtherVC(group ? group->persistentID() : "0123456789abcdef");
        d.settle();
        EXPECT_EQ(page->selectedPictureIndex(), -1);
        EXPECT_TRUE(page->cropPictureVC()->imageScrollView()->isHidden());
        page->cropPictureEvent();
        // The no-photo HUD appears at once, without waiting for any worker.
        EXPECT_EQ(d.hudText(), "没有照片");
        d.settle();
        // After 1.5 seconds the one-second HUD must be gone, and no crop may have been delivered.
        d.advance(1.5);
        EXPECT_TRUE(d.huds().empty());
        EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "crop"), 0);
    }
}

TEST_F(LibraryPage, ACropHandsTheSquareOnThenNamesTheAlbum) {
    test::UiDriver d;
    auto page = open(d);
    host->calls.clear();
    page->cropPictureEvent();
    d.settle();
    d.advance(0.5);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"crop", "group 旅行"}));
    // The delivered cut is square whatever the shape of the photo.
    EXPECT_EQ(host->cropped.pixelWidth(), host->cropped.pixelHeight());
}

TEST_F(LibraryPage, APhotoWhoseBitmapIsGoneByTheCropShowsNoPhotoAndHandsNothingOn) {
    test::UiDriver d;
    auto page = open(d);
    host->calls.clear();
    // Deletes the selected photo's file before the crop. The crop then has no bitmap to cut, must
    // show the no-photo HUD and must make no delegate call, not even the album name.
    fs::remove(page->cropPictureVC()->selectAsset()->path());
    page->cropPictureEvent();
    d.settle();
    d.advance(0.5);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(d.hudText(), "没有照片");
}

TEST_F(LibraryPage, ABrokenPhotoCannotBeCropped) {
    test::UiDriver d;
    auto page = open(d);
    page->reloadCollectionDataFromOtherVC(groupNamed(page->listGroup(), "Camera Roll")->persistentID());
    d.settle();
    const auto& assets = page->currentLibraryAssets();
    const auto broken = std::find_if(assets.begin(), assets.end(),
                                     [](const media::AssetPtr& a) { return a->path().filename() == "broken.jpg"; });
    // Whether a file with an unreadable header is listed depends on the library. Without it there
    // is nothing to tap, so the test is skipped rather than failed.
    if (broken == assets.end()) GTEST_SKIP() << "the library does not list a picture without a readable header";
    d.tapItem(*page->libraryCollectionView(), 0, static_cast<long>(broken - assets.begin()));
    d.advance(0.3);
    // Choosing the broken photo clears the has-photo flag, so a crop is refused at once with the
    // no-photo HUD.
    EXPECT_FALSE(page->currentHasPhotoFlag());
    page->cropPictureEvent();
    EXPECT_EQ(d.hudText(), "没有照片");
}

TEST_F(LibraryPage, APhotoOverTheLibraryPhotoCapSaysItIsTooLarge) {
    // Headers declaring 8200 x 6200 (51 megapixels, over the 50 a library photo may have) and
    // 8000 x 6000 (within it, its data cut short): the first is named too large, the other is
    // not (what its short data gives depends on the path the cut takes).
    auto declaring = [](int w, int h) {
        // Starts from a real 16 × 16 JPEG and rewrites only the size stored in its frame header.
        // The file keeps its tiny data but declares a large picture.
        auto jpeg = gfx::Jpeg::encode(gfx::Image::filled(16, 16, gfx::Color::red()), 0.9);
        // The search starts at 2 to skip the 2-byte start-of-image marker. The bound keeps index i
        // + 8 inside the buffer.
        for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
            // FF C0 is the baseline start-of-frame marker. It is followed by a 2-byte length and a
            // 1-byte precision, then the height at +5/+6 and the width at +7/+8, each big-endian.
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
                jpeg[i + 5] = static_cast<std::uint8_t>(h >> 8);
                jpeg[i + 6] = static_cast<std::uint8_t>(h & 0xFF);
                jpeg[i + 7] = static_cast<std::uint8_t>(w >> 8);
                jpeg[i + 8] = static_cast<std::uint8_t>(w & 0xFF);
                break;
            }
        }
        return jpeg;
    };
    const struct {
        int w, h;
        const char* text;
    } cases[] = {{8200, 6200, "照片太大"}, {8000, 6000, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The "空" album is rebuilt on each pass so it holds only the one crafted file.
        fs::remove_all(root / "空");
        mediatest::writeFile(root / "空" / "BIG.jpg", declaring(c.w, c.h));
        test::UiDriver d;
        auto page = open(d);
        host->calls.clear();
        page->reloadCollectionDataFromOtherVC(groupNamed(page->listGroup(), "空")->persistentID());
        d.settle();
        ASSERT_EQ(page->currentLibraryAssets().size(), 1u);
        page->cropPictureEvent();
        if (!c.text) {
            d.settle();
            EXPECT_NE(d.hudText(), "照片太大");
            EXPECT_FALSE(d.findText("照片太大"));
            continue;
        }
        // The too-large message must be showing right after the crop request, before any settling,
        // and no crop may be delivered afterwards.
        EXPECT_EQ(d.hudText(), c.text);
        EXPECT_TRUE(d.findText(c.text));
        d.settle();
        d.advance(0.5);
        EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "crop"), 0);
    }
}

TEST_F(LibraryPage, WithoutAccessAnAlertNamesTheAppAndNothingLoads) {
    // Denies photo-library access before the page opens. The page must raise exactly one alert and
    // list no albums.
    media::AssetsLibrary::setAuthorizationStatus(media::AuthorizationStatus::Denied);
    test::UiDriver d;
    auto page = open(d);
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts()[0]->title(), "无法访问照片");
    // The alert message embeds the app's display name, taken from `ui::Device::bundleDisplayName`.
    EXPECT_EQ(d.alerts()[0]->message(),
              "请在设备的\"设置-隐私-照片\"选项中，允许" + ui::Device::bundleDisplayName() + "访问你的手机相册");
    EXPECT_TRUE(page->listGroup().empty());
    d.tapAlertButton("好的");
}

// ---- album title and list

TEST(SelectLibraryGroupView, TheTitleWidensAroundTheNameAndStaysCentred) {
    test::UiDriver d;
    auto title = SelectLibraryGroupView::initWithCenter({187.5, 25}, 50);
    // Before any name is set the title view has zero size, even though it was given a centre and a
    // height.
    EXPECT_EQ(title->frame().size, (gfx::Size{0, 0}));
    for (const std::string name : {"旅行", "A much longer album name"}) {
        title->setGroupName(name);
        const double measured = gfx::TextMeasurer::current()->singleLineSize(name, gfx::Font::boldSystem(17)).width;
        // Width is the bold 17-point text width, plus 5 + 2 points of spacing, plus a third of the
        // height (50 / 3) for the arrow. It is recomputed for each name while the centre stays at
        // (187.5, 25).
        EXPECT_DOUBLE_EQ(title->frame().width(), measured + 5 + 2 + 50.0 / 3);
        EXPECT_EQ(title->frame().height(), 50);
        EXPECT_EQ(title->center(), (gfx::Point{187.5, 25}));
        // The arrow's view starts right after the text and its 7-point gap.
        EXPECT_EQ(title->flagView()->frame().x(), measured + 5 + 2);
    }
}

TEST(SelectLibraryGroupView, TheArrowTurns181DegreesOpenAndBackFromHalfATurn) {
    test::UiDriver d;
    auto title = SelectLibraryGroupView::initWithCenter({187.5, 25}, 50);
    title->beginOpenLibraryAnimation();
    d.advance(0.3);
    const gfx::AffineTransform open = title->flagView()->transform();
    // `atan2` returns angles in (−π, π]. A turn of 181° therefore reads back as 181° − 360° =
    // −179°.
    EXPECT_NEAR(std::atan2(open.b, open.a), 181.0 * M_PI / 180 - 2 * M_PI, 1e-6);
    title->beginCloseLibraryAnimation();
    d.advance(0.3);
    // Closing brings the arrow back to the identity transform rather than adding another turn.
    EXPECT_EQ(title->flagView()->transform(), gfx::AffineTransform::identity());
}

TEST_F(LibraryPage, TheAlbumListShowsNameCountPosterAndReportsATappedRow) {
    test::UiDriver d;
    auto groups = loadGroups(d);
    host = std::make_shared<LibraryHost>();
    auto list = CameraLibraryGroupsVC::initWithFrame({0, 50, 375, 617}, groups);
    // The list holds its delegate weakly. The fixture's `host` keeps it alive for the test.
    list->setDelegate(std::weak_ptr<CameraLibraryDelegate>(std::static_pointer_cast<CameraLibraryDelegate>(host)));
    d.show(list);
    d.settle();
    const auto rows = d.rows();
    ASSERT_EQ(rows.size(), 3u);
    // Every JPEG and PNG whose header reads counts, the truncated one too.
    EXPECT_EQ(rows[0].texts, (std::vector<std::string>{"Camera Roll", "5"}));
    EXPECT_EQ(rows[1].texts, (std::vector<std::string>{"旅行", "1"}));
    EXPECT_EQ(rows[2].texts, (std::vector<std::string>{"空", "0"}));
    // Section 0, row 1 is 旅行. The host records it as "row 1 旅行".
    d.tapRow({0, 1});
    EXPECT_EQ(host->calls, (std::vector<std::string>{"row 1 旅行"}));
    // Posters are the albums' newest photos, decoded on workers.
    auto cell = std::dynamic_pointer_cast<LibraryGroupCell>(
        list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    // The first row's poster image is already present after settling, and no decode has run on the
    // main thread.
    EXPECT_TRUE(cell->groupPostImage()->image());
    EXPECT_EQ(media::AssetPictures::decodeCounts().mainThread, 0);
}

}  // namespace
}  // namespace camera_flow_test
