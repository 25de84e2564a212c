// The square crop controller: zoom limits, the start position, taps, the crop rectangle and
// the delivery of the cut picture.
#include "CameraFlowFixture.h"

#include "platform/gfx/Color.h"

namespace camera_flow_test {
namespace {

// Records what the controller delivers; answers operation 3 and, when `both`, 4 too.
class CropRecorder : public QVTImageCropViewControllerDelegate {
public:
    // `both` decides whether the recorder claims to answer the four-argument callback. The
    // three-argument one is always answered.
    explicit CropRecorder(bool both) : both_(both) {}
    bool answersWillCropImage() const override { return true; }
    void imageCropViewControllerWillCropImage(QVTImageCropViewController&, const gfx::Image&) override {
        calls.push_back("will");
    }
    bool answersDidCropImageUsingCropRect() const override { return true; }
    void imageCropViewControllerDidCropImageUsingCropRect(QVTImageCropViewController&, const gfx::Image& image,
                                                          const gfx::Rect& rect) override {
        calls.push_back("did3");
        // Both completion callbacks store the picture and its rectangle in the same fields. Which
        // one ran is told only by the recorded name.
        picture = image;
        cropRect = rect;
    }
    bool answersDidCropImageUsingCropRectRotationAngle() const override { return both_; }
    void imageCropViewControllerDidCropImageUsingCropRectRotationAngle(QVTImageCropViewController&,
                                                                       const gfx::Image& image, const gfx::Rect& rect,
                                                                       double) override {
        calls.push_back("did4");
        picture = image;
        cropRect = rect;
    }
    std::vector<std::string> calls;
    gfx::Image picture;
    gfx::Rect cropRect;

private:
    bool both_;
};

TEST(QVTImageScrollView, ZoomLimitsAndInitialZoomForLandscapePortraitAndSmallPictures) {
    const struct {
        gfx::Size picture;
        double minimum, maximum, initial;
    } cases[] = {
        {{600, 300}, 0.5, 2, 1},  // landscape: fits at half, fills at 1
        {{300, 600}, 0.5, 2, 1},  // portrait
        {{100, 50}, 3, 6, 6},     // smaller than the window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture.width);
        // Window 300 × 300. For 600 × 300 the fit scale is 300 / 600 = 0.5, the fill scale is 300
        // / 300 = 1, and the maximum is fill × longer / window = 1 × 600 / 300 = 2. For 100 × 50
        // the fit scale is 3 and the fill scale is 6, and the maximum stays at 6.
        auto scroll = QVTImageScrollView::create({0, 0, 300, 300});
        scroll->displayImage(gfx::Image::filled(static_cast<int>(c.picture.width), static_cast<int>(c.picture.height),
                                                gfx::Color::gray()));
        EXPECT_DOUBLE_EQ(scroll->minimumZoomScale(), c.minimum);
        EXPECT_DOUBLE_EQ(scroll->maximumZoomScale(), c.maximum);
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), c.initial);
    }
}

// Holds the controller as a child whose view is the W × W square at the top, as the library
// page's drawer does.
class CropHost : public ui::ViewController {
public:
    // Takes shared ownership of the controller and adds it as a child only when the host's view
    // loads.
    explicit CropHost(std::shared_ptr<QVTImageCropViewController> crop) : crop_(std::move(crop)) {}
    void viewDidLoad() override {
        addChildViewController(crop_);
        view()->addSubview(crop_->view());
        crop_->didMoveToParentViewController(this);
    }

private:
    std::shared_ptr<QVTImageCropViewController> crop_;
};

class CropController : public CameraFlowTest {
protected:
    std::shared_ptr<QVTImageCropViewController> make(test::UiDriver& d) {
        // The crop window is the W × W square at the top of the screen. At the default 375 width
        // it is 375 × 375.
        const double W = d.screenSize().width;
        crop = QVTImageCropViewController::initWithFrame({0, 0, W, W});
        return crop;
    }
    void place(test::UiDriver& d, const std::shared_ptr<QVTImageCropViewController>& controller) {
        d.show(std::make_shared<CropHost>(controller));
        d.settle();
    }
    std::shared_ptr<QVTImageCropViewController> show(test::UiDriver& d, const gfx::Image& picture) {
        // Sets the picture before the controller is on screen. `place` then shows it and lets
        // layout run.
        make(d)->setOriginalImage(picture);
        place(d, crop);
        return crop;
    }
    std::shared_ptr<QVTImageCropViewController> crop;
};

TEST_F(CropController, ALandscapePictureStartsWithItsWidthFillingTheWindowAndBandsAboveAndBelow) {
    test::UiDriver d;
    show(d, gfx::Image::filled(750, 375, gfx::Color::gray()));
    // 750 × 375 at zoom 0.5 is 375 × 187.5. Its width fills the window and it is centred with
    // 93.75-point bands above and below.
    EXPECT_DOUBLE_EQ(crop->zoomScale(), 0.5);
    EXPECT_EQ(crop->imageScrollView()->zoomView()->frame(), (gfx::Rect{0, 93.75, 375, 187.5}));
    // The crop rectangle is the window mapped back to picture pixels: 375 / 0.5 = 750 on each side
    // from the origin. It reaches past the picture's 375 rows into the bands.
    EXPECT_EQ(crop->cropRect(), (gfx::Rect{0, 0, 750, 750}));
    // Zooming out stops where the whole picture fits; in, at the fill scale × longer side ÷ window.
    EXPECT_DOUBLE_EQ(crop->imageScrollView()->minimumZoomScale(), 0.5);
    EXPECT_DOUBLE_EQ(crop->imageScrollView()->maximumZoomScale(), 2);
}

TEST_F(CropController, Zoom05WithOffset1025StartsAt21AndIsTwiceTheWindow) {
    test::UiDriver d;
    show(d, gfx::Image::filled(1500, 1500, gfx::Color::gray()));
    crop->imageScrollView()->setZoomScale(0.5);
    crop->imageScrollView()->setContentOffset({10.25, 0});
    // Offset 10.25 at zoom 0.5 is 20.5 picture pixels, given as 21. The side is 375 / 0.5 = 750,
    // twice the window.
    EXPECT_EQ(crop->cropRect(), (gfx::Rect{21, 0, 750, 750}));
}

TEST_F(CropController, SingleTapTogglesWhiteAndBlackDoubleTapResetsIn04Seconds) {
    test::UiDriver d;
    show(d, gfx::Image::filled(1500, 1000, gfx::Color::gray()));
    const gfx::Point middle{187, 187};
    EXPECT_EQ(crop->imageScrollView()->backgroundColor(), gfx::Color::black());
    d.tapAt(middle);
    d.advance(0.5);
    // One tap switches the background to white (index 1) and a second switches it back to black.
    // The 0.5-second waits let each tap be told apart from a double tap.
    EXPECT_EQ(crop->selectBackColor(), 1);
    EXPECT_EQ(crop->imageScrollView()->backgroundColor(), gfx::Color::white());
    d.tapAt(middle);
    d.advance(0.5);
    EXPECT_EQ(crop->imageScrollView()->backgroundColor(), gfx::Color::black());

    const double start = crop->zoomScale();
    const gfx::Point startOffset = crop->imageScrollView()->contentOffset();
    // Zooms and pans away from the start, so the double tap has something to undo.
    crop->imageScrollView()->setZoomScale(start * 2);
    crop->imageScrollView()->setContentOffset({40, 30});
    d.doubleTapAt(middle);
    d.advance(0.4);
    EXPECT_DOUBLE_EQ(crop->zoomScale(), start);
    EXPECT_EQ(crop->imageScrollView()->contentOffset(), startOffset);
    // The double tap returns zoom and offset to their starting values within 0.4 seconds and does
    // not toggle the background.
    EXPECT_EQ(crop->selectBackColor(), 0);  // the double tap is no single tap
}

TEST_F(CropController, TheSamePictureIsNotRedisplayedAndOneSetOffScreenShowsAtTheNextLayout) {
    test::UiDriver d;
    const gfx::Image first = gfx::Image::filled(800, 800, gfx::Color::gray());
    show(d, first);
    const auto zoomView = crop->imageScrollView()->zoomView();
    // Setting the same picture again keeps the existing zoom view, so the current zoom and offset
    // are not reset.
    crop->setOriginalImage(first);
    EXPECT_EQ(crop->imageScrollView()->zoomView(), zoomView);

    auto offScreen = QVTImageCropViewController::initWithFrame({0, 0, 375, 375});
    (void)offScreen->view();
    const gfx::Image second = gfx::Image::filled(600, 300, gfx::Color::red());
    offScreen->setOriginalImage(second);
    EXPECT_FALSE(offScreen->imageScrollView()->zoomView());
    place(d, offScreen);
    ASSERT_TRUE(offScreen->imageScrollView()->zoomView());
    // Once placed, the zoom view shows the very bitmap that was set off screen.
    EXPECT_TRUE(offScreen->imageScrollView()->zoomView()->image().sameBitmap(second));
}

TEST_F(CropController, OperationFourIsSentRatherThanThreeWhenTheDelegateAnswersBoth) {
    for (bool both : {true, false}) {
        test::UiDriver d;
        show(d, gfx::Image::filled(800, 800, gfx::Color::gray()));
        auto recorder = std::make_shared<CropRecorder>(both);
        crop->setDelegate(recorder);
        crop->cropImage();
        // One HUD covers the window while the crop runs and is gone once it has been delivered.
        EXPECT_EQ(d.huds().size(), 1u);  // the overlay while the crop runs
        d.settle();
        d.advance(0.5);
        // "will" always comes first. Then exactly one completion follows: the four-argument one
        // when the delegate answers it, otherwise the three-argument one.
        EXPECT_EQ(recorder->calls, (std::vector<std::string>{"will", both ? "did4" : "did3"}));
        EXPECT_TRUE(d.huds().empty());
    }
}

TEST_F(CropController, TheSourceFollowsTheDeviceModel) {
    const struct {
        const char* machine;
        int side;
    } cases[] = {{"iPhone4,1", 750}, {"iPhone5,2", 1500}, {"x86_64", 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        base::Settings::shared().setString("machine", c.machine);
        test::UiDriver d;
        media::AssetPtr asset;
        for (const auto& a : assetsOf(groupNamed(loadGroups(d), "Camera Roll"))) {
            if (a->path().filename() == "IMG_1.jpg") asset = a;  // 1500 × 1000
        }
        ASSERT_TRUE(asset);
        place(d, make(d));
        // Preparing from an asset decodes asynchronously, so the test settles before cropping.
        ASSERT_TRUE(crop->setPrepareToCropAsset(asset));
        d.settle();
        auto recorder = std::make_shared<CropRecorder>(true);
        crop->setDelegate(recorder);
        crop->cropImage();
        d.settle();
        d.advance(0.5);
        // The window at the start: the picture's whole width, padded to a square.
        EXPECT_EQ(recorder->picture.pixelWidth(), c.side);
        EXPECT_EQ(recorder->picture.pixelHeight(), c.side);
    }
}

TEST_F(CropController, ALandscapePhotoAtItsStartWithWhiteGivesAWhiteBandedSquareOfItsFullWidth) {
    test::UiDriver d;
    const auto asset = assetsOf(groupNamed(loadGroups(d), "旅行")).front();  // 1200 × 600 quadrants
    const double W = d.screenSize().width;
    place(d, make(d));
    ASSERT_TRUE(crop->setPrepareToCropAsset(asset));
    d.settle();
    // A tap in the middle of the window switches the padding to white before the crop.
    d.tapAt({W / 2, W / 2});
    d.advance(0.5);
    auto recorder = std::make_shared<CropRecorder>(true);
    crop->setDelegate(recorder);
    crop->cropImage();
    d.settle();
    d.advance(0.5);
    const gfx::Image& square = recorder->picture;
    ASSERT_EQ(square.pixelWidth(), 1200);
    ASSERT_EQ(square.pixelHeight(), 1200);
    // A 1200 × 600 picture cropped at its start gives the full-width square, 0,0 to 1200,1200. The
    // picture fills rows 300 to 900 and the white bands fill the rest.
    EXPECT_EQ(recorder->cropRect, (gfx::Rect{0, 0, 1200, 1200}));
    // White is not one of the quadrant colours, so its name is '?'. The exact colour is checked on
    // the next line.
    EXPECT_EQ(mediatest::colourName(square.colorAt(600, 100)), '?');
    EXPECT_EQ(square.colorAt(600, 100), gfx::Color::white());
    EXPECT_EQ(square.colorAt(600, 1100), gfx::Color::white());
    // (300, 450) lies in the red top-left quadrant. (900, 750) lies in the yellow bottom-right
    // quadrant.
    EXPECT_EQ(mediatest::colourName(square.colorAt(300, 450)), 'r');
    EXPECT_EQ(mediatest::colourName(square.colorAt(900, 750)), 'y');
}

TEST_F(CropController, NoAssetShowsTheNoPhotoLabel) {
    test::UiDriver d;
    show(d, gfx::Image());
    // A null asset is refused. The window is hidden and the no-photo label is shown.
    EXPECT_FALSE(crop->setPrepareToCropAsset(nullptr));
    EXPECT_TRUE(crop->imageScrollView()->isHidden());
    EXPECT_TRUE(d.findText("没有照片"));
}

}  // namespace
}  // namespace camera_flow_test
