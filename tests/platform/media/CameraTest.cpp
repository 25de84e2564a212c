/*
 * Tests the camera capture session, the rules by which a still is stored and tagged, and the image
 * picker, using frames injected through CameraFrames, a camera folder named in Settings, or sample
 * photos. Before each test the fixture points the shared "cameraFolder" setting at an empty
 * folder. Its capture helper asks a session for a still and spins the main run loop until the
 * callback has filled a Shot under that Shot's mutex. Stills are expected off the main thread.
 * Picker reports are expected on a later turn, with the delegate's preparation run on a worker.
 * Settings and the CameraFrames test hooks are process-wide, so some tests reset them when done.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <semaphore>

#include "MediaTestPictures.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Png.h"
#include "platform/media/Camera.h"
#include "platform/media/ImagePicker.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using namespace mediatest;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty camera folder: no frames unless a test injects or writes some.
        cameraFolder = test::tempDir() / "camera";
        fs::create_directories(cameraFolder);
        // When no frames are injected, capture reads the folder named by this shared setting;
        // other tests write files into it or point it elsewhere.
        base::Settings::shared().setString("cameraFolder", cameraFolder.string());
    }

    // A Shot is written by the capture callback on whatever thread it runs on and read on the main
    // thread, so every field is touched only under mutex. onMain means something only once done is
    // true.
    struct Shot {
        std::mutex mutex;
        bool done = false;
        bool onMain = true;
        gfx::Image picture;
        std::optional<media::Error> error;
    };

    // The callback holds shot by reference, so the Shot must outlive it; waiting here until done
    // keeps that true. Failures come through the same callback, so failure tests wait the same
    // way.
    void capture(media::CaptureSession& session, Shot& shot) {
        session.captureStillImage([&shot](const gfx::Image& picture, const std::optional<media::Error>& error) {
            std::lock_guard lock(shot.mutex);
            shot.onMain = base::RunLoop::isMainThread();
            shot.picture = picture;
            shot.error = error;
            shot.done = true;
        });
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] {
            // done is read under the lock because the callback runs off the main thread.
            std::lock_guard lock(shot.mutex);
            return shot.done;
        }));
    }

    fs::path cameraFolder;
};

TEST_F(CameraTest, StillsAreTakenFromTheFramesLikePortraitPhonePhotos) {
    // Captures take these frames in turn: 60 by 80, then 40 by 40, then back to the first.
    media::CameraFrames::setInjectedFrames({quadrants(60, 80), quadrants(40, 40)});
    media::CaptureSession session;
    session.setSessionPreset(std::string(media::CaptureSession::kPresetPhoto));
    session.startRunning();
    EXPECT_EQ(cornersSeen(session.previewImage()), "rgby");

    Shot first, second, front;
    capture(session, first);
    EXPECT_FALSE(first.onMain) << "stills arrive off the main thread";
    ASSERT_FALSE(first.error);
    const gfx::Image& p = first.picture;
    // A portrait frame is stored rotated, 80 by 60, and tagged Right. Its seen size is therefore
    // the frame's own 60 by 80, and its corners read as the frame's.
    EXPECT_EQ(p.pixelWidth(), 80);  // stored landscape
    EXPECT_EQ(p.pixelHeight(), 60);
    EXPECT_EQ(p.orientation(), gfx::ImageOrientation::Right);
    EXPECT_EQ(p.scale(), 1.0);
    EXPECT_EQ(p.size(), (gfx::Size{60, 80}));
    EXPECT_EQ(cornersSeen(p), "rgby");

    capture(session, second);  // the next frame
    EXPECT_EQ(second.picture.size(), (gfx::Size{40, 40}));

    // The session moves to the other camera; the frame sequence keeps going across the switch.
    session.switchCaptureDevices();
    EXPECT_EQ(static_cast<int>(session.devicePosition()), 2);
    // Only two frames were injected, so the third capture wraps round to the 60 by 80 one.
    capture(session, front);  // wrapped round to the first frame
    EXPECT_EQ(front.picture.orientation(), gfx::ImageOrientation::Right);
    EXPECT_EQ(front.picture.size(), (gfx::Size{60, 80}));
}

TEST_F(CameraTest, TheHoldingSetsHowAStillIsStoredAndTagged) {
    struct Case {
        const char* setting;  // nullptr: unset
        int storedWidth, storedHeight;
        gfx::ImageOrientation orientation;
    };
    // Unset and unknown values ("sideways") behave like "portrait": stored 80 by 60 and tagged
    // Right. Upside down is tagged Left. Both landscape holdings keep the frame's 60 by 80 pixels,
    // tagged Up or Down. In every case the seen size and corners match the frame.
    const Case cases[] = {
        {nullptr, 80, 60, gfx::ImageOrientation::Right},
        {"portrait", 80, 60, gfx::ImageOrientation::Right},
        {"portraitUpsideDown", 80, 60, gfx::ImageOrientation::Left},
        {"landscapeLeft", 60, 80, gfx::ImageOrientation::Up},
        {"landscapeRight", 60, 80, gfx::ImageOrientation::Down},
        {"sideways", 80, 60, gfx::ImageOrientation::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "unset");
        if (c.setting) {
            base::Settings::shared().setString("cameraOrientation", c.setting);
        } else {
            base::Settings::shared().unset("cameraOrientation");
        }
        const gfx::Image still = media::CameraFrames::stillFromFrame(quadrants(60, 80));
        EXPECT_EQ(still.pixelWidth(), c.storedWidth);
        EXPECT_EQ(still.pixelHeight(), c.storedHeight);
        EXPECT_EQ(still.orientation(), c.orientation);
        EXPECT_EQ(still.size(), (gfx::Size{60, 80})) << "shown as the frame was seen";
        EXPECT_EQ(cornersSeen(still), "rgby");
    }
    // Left unset so later tests see the default holding.
    base::Settings::shared().unset("cameraOrientation");
}

TEST_F(CameraTest, ATestHoldingOverridesTheSettingUntilCleared) {
    base::Settings::shared().setString("cameraOrientation", "portraitUpsideDown");
    // The test holding wins over the "portraitUpsideDown" setting while set. Clearing it with
    // nullopt makes holding() read the setting again.
    media::CameraFrames::setHoldingForTesting(media::CameraHolding::LandscapeLeft);
    EXPECT_EQ(media::CameraFrames::holding(), media::CameraHolding::LandscapeLeft);
    // Held landscape-left, an 80 by 60 frame is kept as stored, 80 wide and tagged Up.
    const gfx::Image still = media::CameraFrames::stillFromFrame(quadrants(80, 60));
    EXPECT_EQ(still.orientation(), gfx::ImageOrientation::Up);
    EXPECT_EQ(still.pixelWidth(), 80);
    EXPECT_EQ(cornersSeen(still), "rgby");
    media::CameraFrames::setHoldingForTesting(std::nullopt);
    EXPECT_EQ(media::CameraFrames::holding(), media::CameraHolding::PortraitUpsideDown);
    base::Settings::shared().unset("cameraOrientation");
}

TEST_F(CameraTest, TheSamplePhotosAreUprightFramesInEveryOrientation) {
    // The run's camera holds the sample photos; their EXIF orientations (1, 3, 6, 8) are honoured.
    base::Settings::shared().setString("cameraFolder",
                                       (base::Settings::shared().resourcesRoot() / "sample-photos" / "旅行").string());
    // Nothing is injected, so takeFrame reads the sample folder's files in turn. Each comes back
    // upright (tagged Up) at the size it is seen, in this order.
    const gfx::Size seen[] = {{960, 640}, {640, 960}, {960, 720}, {800, 800}};
    for (const auto& size : seen) {
        const gfx::Image frame = media::CameraFrames::takeFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame.orientation(), gfx::ImageOrientation::Up);
        EXPECT_EQ(frame.size(), size);
    }
}

TEST_F(CameraTest, CapturesWithoutAPictureFailCleanly) {
    struct Case {
        const char* what;
        bool frame;
        bool running;
        media::AuthorizationStatus access;
        int code;
    };
    using S = media::AuthorizationStatus;
    // Each failure delivers a null picture and an error with its code and a non-empty description.
    // Denied and restricted access both give kErrorAccessUserDenied. The "no frame source" case
    // relies on the fixture's empty camera folder as well as on empty injected frames.
    const std::vector<Case> cases = {
        {"no frame source", false, true, S::Authorized, media::kErrorCaptureNoSource},
        {"not running", true, false, S::Authorized, media::kErrorCaptureNotRunning},
        {"camera denied", true, true, S::Denied, media::kErrorAccessUserDenied},
        {"camera restricted", true, true, S::Restricted, media::kErrorAccessUserDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        media::CameraFrames::setInjectedFrames(c.frame ? std::vector{quadrants(8, 8)} : std::vector<gfx::Image>{});
        media::CaptureDevice::setAuthorizationStatusForVideo(c.access);
        media::CaptureSession session;
        if (c.running) session.startRunning();
        Shot shot;
        capture(session, shot);
        EXPECT_FALSE(shot.picture);
        ASSERT_TRUE(shot.error);
        EXPECT_EQ(shot.error->code, c.code);
        EXPECT_FALSE(shot.error->description.empty());
    }
    // Afterwards nothing is injected, the camera folder is empty and video access was last set to
    // Restricted; with these the picker reports the camera source unavailable.
    media::CameraFrames::setInjectedFrames({});
    EXPECT_FALSE(media::ImagePicker::isSourceTypeAvailable(media::ImagePickerSourceType::Camera));
}

TEST_F(CameraTest, FramesComeFromTheCameraFolderInNameOrder) {
    writeFile(cameraFolder / "a.jpg", jpegWithExif(quadrants(30, 20), 0, ""));
    // a.jpg sorts before b.png, and readme.txt is not taken as a frame. A third capture wraps
    // round to a.jpg, giving 30 by 20, 10 by 10, 30 by 20.
    writeFile(cameraFolder / "b.png", gfx::Png::encode(quadrants(10, 10)));
    writeText(cameraFolder / "readme.txt", "not a frame");
    media::CaptureSession session;
    session.startRunning();
    std::vector<gfx::Size> sizes;
    for (int i = 0; i < 3; ++i) {
        Shot shot;
        capture(session, shot);
        ASSERT_FALSE(shot.error);
        sizes.push_back(shot.picture.size());
    }
    EXPECT_EQ(sizes, (std::vector<gfx::Size>{{30, 20}, {10, 10}, {30, 20}}));
}

TEST_F(CameraTest, FlashFollowsTheCamera) {
    media::CameraFrames::setInjectedFrames({quadrants(8, 8)});
    media::CaptureSession session;
    // The session starts on a camera with a flash, so On is accepted.
    ASSERT_TRUE(session.hasFlash());
    session.setFlashMode(media::CaptureFlashMode::On);
    EXPECT_EQ(session.flashMode(), media::CaptureFlashMode::On);
    // On the camera without a flash the mode drops to Off and Auto is refused. Switching back does
    // not restore the earlier On.
    session.switchCaptureDevices();  // the front camera has no flash
    EXPECT_FALSE(session.hasFlash());
    EXPECT_EQ(session.flashMode(), media::CaptureFlashMode::Off);
    session.setFlashMode(media::CaptureFlashMode::Auto);
    EXPECT_EQ(session.flashMode(), media::CaptureFlashMode::Off);
    session.switchCaptureDevices();
    EXPECT_TRUE(session.hasFlash());
    EXPECT_EQ(session.flashMode(), media::CaptureFlashMode::Off);

    // With the front camera marked unavailable, switching leaves the session on Back.
    media::CaptureDevice::setAvailableForTesting(media::CaptureDevicePosition::Front, false);
    session.switchCaptureDevices();
    EXPECT_EQ(session.devicePosition(), media::CaptureDevicePosition::Back);
}

// Keeps the last pick or cancel and counts every delegate call, so a test can check that each pick
// is reported exactly once.
class PickerDelegate : public media::ImagePickerDelegate {
public:
    void imagePickerControllerDidFinishPickingMediaWithInfo(media::ImagePicker&, const media::PickedMedia& info) override {
        picked = info;
        ++calls;
    }
    void imagePickerControllerDidCancel(media::ImagePicker&) override {
        cancelled = true;
        ++calls;
    }
    std::optional<media::PickedMedia> picked;
    bool cancelled = false;
    int calls = 0;
};

// What the delegate wants made of a pick (here: the size of the picture it will use) is made
// on the worker that read the picture and comes with the one call that reports the pick;
// nothing is prepared for a cancel or an unreadable file.
TEST_F(CameraTest, PickerReturnsTheChosenPictureSquareWhenEditingPreparedOffTheMainThread) {
    // takePicture in the camera cases uses this 60 by 80 frame.
    media::CameraFrames::setInjectedFrames({quadrants(60, 80)});
    const fs::path file = test::tempDir() / "chosen.jpg";
    writeFile(file, jpegWithExif(quadrants(100, 50), 0, ""));
    writeText(test::tempDir() / "chosen.txt", "not a picture");

    struct Case {
        const char* what;
        media::ImagePickerSourceType source;
        bool editing;
        std::function<void(media::ImagePicker&)> act;
        gfx::Size original;  // zero: cancelled
        gfx::Size edited;
    };
    // Editing crops to a square of the shorter side: 60 by 80 gives 60 by 60, and 100 by 50 gives
    // 50 by 50. Without editing the edited image is empty. An unreadable file is reported as a
    // cancel, like an explicit cancel, with nothing prepared.
    const std::vector<Case> cases = {
        {"camera, editing", media::ImagePickerSourceType::Camera, true, [](auto& p) { p.takePicture(); }, {60, 80},
         {60, 60}},
        {"camera, no editing", media::ImagePickerSourceType::Camera, false, [](auto& p) { p.takePicture(); },
         {60, 80}, {0, 0}},
        {"library file, editing", media::ImagePickerSourceType::PhotoLibrary, true,
         [&](auto& p) { p.pickFile(file); }, {100, 50}, {50, 50}},
        {"not a picture", media::ImagePickerSourceType::PhotoLibrary, true,
         [&](auto& p) { p.pickFile(test::tempDir() / "chosen.txt"); }, {0, 0}, {0, 0}},
        {"cancel", media::ImagePickerSourceType::PhotoLibrary, true, [](auto& p) { p.cancel(); }, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto delegate = std::make_shared<PickerDelegate>();
        auto picker = media::ImagePicker::create();
        picker->setSourceType(c.source);
        picker->setAllowsEditing(c.editing);
        picker->setDelegate(delegate);
        std::atomic<int> preparations{0}, onMainThread{0};
        // Counts runs and main-thread runs. It returns the size the delegate would use, the edited
        // picture's if there is one, else the original's. The result reaches the delegate as
        // picked->prepared in a std::any.
        picker->setPreparation([&](const media::PickedMedia& pick) -> std::any {
            ++preparations;
            if (base::RunLoop::isMainThread()) ++onMainThread;
            return pick.editedImage ? pick.editedImage.size() : pick.originalImage.size();
        });
        c.act(*picker);
        // Nothing may be reported inside the call that made the pick or cancel.
        EXPECT_EQ(delegate->calls, 0) << "reported in a later turn";
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return delegate->calls > 0; }));
        // Runs the loop once more after the first report so a second report, if any, would be
        // counted.
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(delegate->calls, 1);
        // A zero original width in a case marks an expected cancel.
        const bool expectPick = c.original.width > 0;
        EXPECT_EQ(delegate->cancelled, !expectPick);
        EXPECT_EQ(preparations.load(), expectPick ? 1 : 0);
        EXPECT_EQ(onMainThread.load(), 0);
        if (!expectPick) continue;
        ASSERT_TRUE(delegate->picked);
        EXPECT_EQ(delegate->picked->originalImage.size(), c.original);
        EXPECT_EQ(delegate->picked->editedImage.size(), c.edited);
        EXPECT_EQ(cornersSeen(delegate->picked->originalImage), "rgby");
        // any_cast on a pointer yields null if prepared holds anything but a gfx::Size.
        const auto* prepared = std::any_cast<gfx::Size>(&delegate->picked->prepared);
        ASSERT_TRUE(prepared);
        EXPECT_EQ(*prepared, c.edited.width > 0 ? c.edited : c.original);
    }
}

// A pick cancelled or closed while its worker still prepares it reaches nobody: a cancel is the
// one call the delegate gets, a close none. The picker shown again delivers what is picked then.
TEST_F(CameraTest, APickCancelledOrClosedWhileItIsPreparedIsNeverDelivered) {
    const fs::path file = test::tempDir() / "chosen.jpg";
    writeFile(file, jpegWithExif(quadrants(100, 50), 0, ""));
    struct Case {
        const char* what;
        std::function<void(media::ImagePicker&)> leave;
        bool cancelled;
    };
    const Case cases[] = {
        {"cancelled", [](auto& p) { p.cancel(); }, true},
        {"closed", [](auto& p) { p.close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto delegate = std::make_shared<PickerDelegate>();
        auto picker = media::ImagePicker::create();
        picker->setAllowsEditing(true);
        picker->setDelegate(delegate);
        // The preparation blocks on the semaphore, which starts at zero, so the cancel or close
        // happens while the worker is still inside it.
        std::atomic<int> started{0};
        std::binary_semaphore release{0};
        picker->setPreparation([&](const media::PickedMedia&) -> std::any {
            ++started;
            release.acquire();
            return 1;
        });
        picker->pickFile(file);
        // Waits until the worker has really started preparing before leaving the picker.
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return started.load() == 1; }));
        c.leave(*picker);
        // Lets the held preparation finish after the picker was left; its result must reach
        // nobody.
        release.release();
        base::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(delegate->picked);
        EXPECT_EQ(delegate->cancelled, c.cancelled);
        EXPECT_EQ(delegate->calls, c.cancelled ? 1 : 0);

        // This one-count semaphore lets the next pick's acquire pass at once.
        release.release();  // the next pick is not held
        picker->pickFile(file);
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return delegate->picked.has_value(); }));
        base::RunLoop::main().runUntilIdle();
        // Cancel then pick makes two calls; close then pick makes only the pick's one.
        EXPECT_EQ(delegate->calls, c.cancelled ? 2 : 1);
        // The reopened picker still edits to a square: 100 by 50 becomes 50 by 50.
        EXPECT_EQ(delegate->picked->editedImage.size(), gfx::Size(50, 50));
    }
}

}  // namespace
