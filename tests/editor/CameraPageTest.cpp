// The capture page: the square cut of a still, flash, permission, lens cap and failures.
#include "CameraFlowFixture.h"

#include "platform/ui/Button.h"

namespace camera_flow_test {
namespace {

using O = gfx::ImageOrientation;

class PhotoRecorder : public cameraCompleteTakingPhotoDelegate {
public:
    // Stores each delivered picture together with whether the call came on the main thread, so a
    // test can require main-thread delivery.
    void cameraTakePhoto(const gfx::Image& picture) override {
        pictures.push_back(picture);
        onMain.push_back(base::RunLoop::isMainThread());
    }
    std::vector<gfx::Image> pictures;
    std::vector<bool> onMain;
};

// A stored bitmap with one marked pixel at (mx, my).
gfx::Image marked(int w, int h, int mx, int my, O orientation) {
    // Sets the pixel at (mx, my) to opaque red in ARGB. The bitmap is wrapped at scale 1 with the
    // given orientation, so the test can see where a cut begins in the stored, unrotated pixels.
    auto bitmap = gfx::Bitmap::create(w, h);
    bitmap->row(my)[mx] = 0xFFFF0000u;
    return gfx::Image(std::move(bitmap), 1.0, orientation);
}

TEST(CameraSquare, TheCentredSquareOfTheBitmapAt1200Points) {
    const struct {
        int w, h;
        O orientation;
        bool front;
        int x, y, side;
        O result;
        double scale;
    } cases[] = {
        {4032, 3024, O::Right, false, 504, 0, 3024, O::Right, 2.52},         // portrait
        {4032, 3024, O::Right, true, 504, 0, 3024, O::LeftMirrored, 2.52},   // portrait, front
        {4032, 3024, O::Up, false, 504, 0, 3024, O::Up, 2.52},               // landscape
        {4032, 3024, O::Down, false, 504, 0, 3024, O::Down, 2.52},           // landscape, upside down
        {3024, 4032, O::Up, false, 0, 504, 3024, O::Up, 2.52},               // a portrait bitmap as seen
        {2400, 1800, O::Left, true, 300, 0, 1800, O::RightMirrored, 1.5},    // upside-down portrait, front
        {1200, 900, O::Up, true, 150, 0, 900, O::UpMirrored, 0.75},
        {1200, 900, O::Down, true, 150, 0, 900, O::DownMirrored, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + std::to_string(static_cast<int>(c.orientation)));
        const gfx::Image square = CameraVC::squarePicture(marked(c.w, c.h, c.x, c.y, c.orientation), c.front);
        ASSERT_TRUE(square);
        EXPECT_EQ(square.pixelWidth(), c.side);
        EXPECT_EQ(square.pixelHeight(), c.side);
        // The marked pixel was placed at the expected cut origin, so finding it at (0, 0) proves
        // the square was taken from the centre.
        EXPECT_EQ(square.pixelARGB(0, 0), 0xFFFF0000u);  // the cut starts at the marked pixel
        EXPECT_DOUBLE_EQ(square.scale(), c.scale);
        EXPECT_EQ(square.size(), (gfx::Size{1200, 1200}));
        EXPECT_EQ(square.orientation(), c.result);
    }
    // An empty image gives an empty result instead of a square.
    EXPECT_FALSE(CameraVC::squarePicture(gfx::Image(), false));
}

class CameraPage : public CameraFlowTest {
protected:
    void SetUp() override {
        CameraFlowTest::SetUp();
        // Every camera test starts with a 300 × 400 injected frame.
        media::CameraFrames::setInjectedFrames({mediatest::quadrants(300, 400)});
    }
    std::shared_ptr<CameraVC> open(test::UiDriver& d) {
        const gfx::Size s = d.screenSize();
        // The camera page, like the library page, is 94 points shorter than the screen. The
        // recorder is kept by the fixture so it outlives the page.
        page = CameraVC::initWithFrame({0, 0, s.width, s.height - 94});
        recorder = std::make_shared<PhotoRecorder>();
        page->setCompleteDelegate(recorder);
        d.show(page);
        d.settle();
        return page;
    }
    std::shared_ptr<CameraVC> page;
    std::shared_ptr<PhotoRecorder> recorder;
};

TEST_F(CameraPage, WithPermissionTheCameraRunsAndTheLensOpensAfter03Seconds) {
    // Both an undecided and a granted status must start the photo session with a recording target
    // and a preview image.
    for (auto status : {media::AuthorizationStatus::NotDetermined, media::AuthorizationStatus::Authorized}) {
        media::CaptureDevice::setAuthorizationStatusForVideo(status);
        test::UiDriver d;
        open(d);
        EXPECT_TRUE(page->recorder()->isRunning());
        EXPECT_TRUE(page->recorder()->hasRecordingTarget());
        EXPECT_EQ(page->recorder()->sessionPreset(), "AVCaptureSessionPresetPhoto");
        EXPECT_TRUE(page->previewView()->image());
        // The shutter stays disabled until the lens mask has opened, about 0.3 seconds later. Then
        // the top mask is moved up by its own height.
        EXPECT_FALSE(page->cameraTakePictureBtn()->isUserInteractionEnabled());
        d.advance(0.31);
        EXPECT_TRUE(page->cameraTakePictureBtn()->isUserInteractionEnabled());
        EXPECT_EQ(page->maskTopView()->transform().ty, -page->maskTopView()->bounds().height());
        EXPECT_TRUE(d.alerts().empty());
    }
}

TEST_F(CameraPage, WithoutPermissionAnAlertNamesTheAppAndTheLensStaysClosed) {
    for (auto status : {media::AuthorizationStatus::Restricted, media::AuthorizationStatus::Denied}) {
        media::CaptureDevice::setAuthorizationStatusForVideo(status);
        test::UiDriver d;
        open(d);
        ASSERT_EQ(d.alerts().size(), 1u);
        EXPECT_EQ(d.alerts()[0]->title(), "无法访问相机");
        EXPECT_EQ(d.alerts()[0]->message(),
                  "请在设备的\"设置-隐私-相机\"选项中，允许" + ui::Device::bundleDisplayName() + "访问你的手机相机");
        // With access refused the session never runs, and the shutter stays disabled even after
        // the 0.3-second delay.
        EXPECT_FALSE(page->recorder()->isRunning());
        d.advance(0.5);
        EXPECT_FALSE(page->cameraTakePictureBtn()->isUserInteractionEnabled());
        d.tapAlertButton("好的");
    }
}

TEST_F(CameraPage, FlashCyclesOffOnAutoOffAndTheFrontCameraHasNone) {
    test::UiDriver d;
    open(d);
    // From Off, each tap steps the flash On, Auto, then Off again.
    const std::vector<media::CaptureFlashMode> cycle{media::CaptureFlashMode::On, media::CaptureFlashMode::Auto,
                                                     media::CaptureFlashMode::Off};
    EXPECT_EQ(page->recorder()->flashMode(), media::CaptureFlashMode::Off);
    for (auto mode : cycle) {
        d.tap(*page->cameraFlashBtn());
        EXPECT_EQ(page->recorder()->flashMode(), mode);
    }
    d.tap(*page->cameraFlashBtn());  // on
    d.tap(*page->cameraSwitchBtn());
    EXPECT_EQ(page->recorder()->devicePosition(), media::CaptureDevicePosition::Front);
    // The front lens has no flash: the mode drops to Off and the button is disabled. Switching
    // back re-enables the button but leaves the mode Off rather than restoring On.
    EXPECT_EQ(page->recorder()->flashMode(), media::CaptureFlashMode::Off);
    EXPECT_FALSE(page->cameraFlashBtn()->isEnabled());
    d.tap(*page->cameraSwitchBtn());
    EXPECT_TRUE(page->cameraFlashBtn()->isEnabled());
    EXPECT_EQ(page->recorder()->flashMode(), media::CaptureFlashMode::Off);
}

TEST_F(CameraPage, AShotIsHandedOnAs1200PointsOnTheMainThreadForEachHolding) {
    const struct {
        media::CameraHolding holding;
        bool front;
        O orientation;
    } cases[] = {
        {media::CameraHolding::Portrait, false, O::Right},
        {media::CameraHolding::Portrait, true, O::LeftMirrored},
        {media::CameraHolding::LandscapeLeft, false, O::Up},
        {media::CameraHolding::LandscapeRight, false, O::Down},
        {media::CameraHolding::PortraitUpsideDown, false, O::Left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.holding));
        media::CameraFrames::setHoldingForTesting(c.holding);
        // The camera sees a portrait scene, or a landscape one when held sideways.
        const bool sideways =
            c.holding == media::CameraHolding::LandscapeLeft || c.holding == media::CameraHolding::LandscapeRight;
        // A sideways hold sees a 400 × 300 scene. Every other hold sees 300 × 400.
        media::CameraFrames::setInjectedFrames({sideways ? mediatest::quadrants(400, 300) : mediatest::quadrants(300, 400)});
        test::UiDriver d;
        open(d);
        if (c.front) d.tap(*page->cameraSwitchBtn());
        d.advance(0.31);
        d.tap(*page->cameraTakePictureBtn());
        // The shutter is disabled as soon as it is tapped, so a second shot cannot start before
        // the first is delivered.
        EXPECT_FALSE(page->cameraTakePictureBtn()->isUserInteractionEnabled());
        d.settle();
        ASSERT_EQ(recorder->pictures.size(), 1u);
        const gfx::Image& picture = recorder->pictures[0];
        EXPECT_EQ(recorder->onMain, (std::vector<bool>{true}));
        EXPECT_EQ(picture.size(), (gfx::Size{1200, 1200}));
        // The scene's shorter side is 300 pixels. Stretched to 1200 points, the square has scale
        // 0.25.
        EXPECT_EQ(picture.pixelWidth(), 300);
        EXPECT_EQ(picture.orientation(), c.orientation);
        // Upright, the square shows the middle of the scene: the four quadrant colours (front: mirrored).
        EXPECT_EQ(mediatest::cornersSeen(picture), c.front ? "gryb" : "rgby");
        // Restores the normal holding so the next case and the next test are unaffected.
        media::CameraFrames::setHoldingForTesting(std::nullopt);
    }
}

TEST_F(CameraPage, AFailedShotShowsTheErrorAndTheShutterWorksAgain) {
    // Points the camera folder at a directory that does not exist.
    base::Settings::shared().setString("cameraFolder", (test::tempDir() / "no-camera").string());
    test::UiDriver d;
    open(d);
    d.advance(0.31);
    // The camera goes away while the page is up (a test's frames withdrawn).
    media::CameraFrames::setInjectedFrames({});
    d.tap(*page->cameraTakePictureBtn());
    d.settle();
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts()[0]->title(), "拍照失败");
    EXPECT_NE(d.alerts()[0]->message().find("No camera picture source"), std::string::npos);
    EXPECT_TRUE(page->cameraTakePictureBtn()->isUserInteractionEnabled());
    EXPECT_EQ(page->maskTopView()->transform(), gfx::AffineTransform::identity());  // lens still closed
    EXPECT_TRUE(recorder->pictures.empty());
    d.tapAlertButton("OK");
}

}  // namespace
}  // namespace camera_flow_test
