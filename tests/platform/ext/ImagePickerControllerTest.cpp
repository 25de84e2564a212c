/*
 * Drives ext::ImagePickerController through a test::UiDriver on a 320 by 568 screen. Camera frames
 * are injected through media::CameraFrames, and a photo library is built on disk under a temporary
 * Pictures folder. Each test presents the picker from a white Presenter and lets the run loop
 * settle. It then inspects the page's views, or the ordered strings a PickRecorder collected from
 * delegate callbacks. Before each test the fixture points the libraryFolder setting at the
 * temporary folder and injects a 30 by 40 red frame. After each test it clears the frames and
 * drains the main run loop.
 */
#include <atomic>
#include <functional>
#include <memory>
#include <semaphore>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/FileManager.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/ImagePickerController.h"
#include "platform/gfx/Color.h"
#include "platform/media/AssetPictures.h"
#include "platform/media/Camera.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"

namespace {

// Records what the picker reports.
class PickRecorder : public media::ImagePickerDelegate {
public:
    // Logs the picked image's pixel width, so a test can tell which frame or file was delivered
    // and, for camera stills, which way it lies: 30 by 40 frames come back 40 wide.
    void imagePickerControllerDidFinishPickingMediaWithInfo(media::ImagePicker&, const media::PickedMedia& info) override {
        calls.push_back("picked " + std::to_string(info.originalImage.pixelWidth()));
    }
    // Cancel gets its own entry in the same ordered list, so a test can count cancels and picks
    // together.
    void imagePickerControllerDidCancel(media::ImagePicker&) override { calls.push_back("cancel"); }
    std::vector<std::string> calls;
};

// Only gives the presenting screen a white background; every test presents the picker from it, and
// some dismiss through it.
class Presenter : public ui::ViewController {
public:
    void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::white()); }
};

class ImagePickerControllerTest : public ::testing::Test {
protected:
    // The library test writes its albums under this folder and expects the picker to list them, so
    // the setting must point there before any picker is created; the red frame is what camera
    // tests photograph unless a case injects its own.
    void SetUp() override {
        base::Settings::shared().setString("libraryFolder", (test::tempDir() / "Pictures").string());
        media::CameraFrames::setInjectedFrames({gfx::Image::filled(30, 40, gfx::Color::red())});
    }
    // Frames are cleared so the next test starts without them, and the main run loop is drained so
    // callbacks still queued by this test run now rather than during the next one.
    void TearDown() override {
        media::CameraFrames::setInjectedFrames({});
        base::RunLoop::main().runUntilIdle();
    }
    // Held by shared_ptr because setDelegate takes one; tests read calls only after waiting on the
    // driver, since delivery is asynchronous.
    std::shared_ptr<PickRecorder> recorder = std::make_shared<PickRecorder>();
};

// With camera controls hidden, the caller's overlay must sit in the top page's view and fill the
// whole 320 by 568 screen, while the page's first subview is the preview image.
TEST_F(ImagePickerControllerTest, TheCameraShowsTheFrameUnderTheCallersOverlay) {
    test::UiDriver d({320, 568});
    auto presenter = std::make_shared<Presenter>();
    d.show(presenter);
    auto picker = ext::ImagePickerController::create(media::ImagePickerSourceType::Camera);
    picker->setDelegate(recorder);
    auto overlay = std::make_shared<ui::View>();
    picker->setCameraOverlayView(overlay);
    picker->setShowsCameraControls(false);
    presenter->presentViewController(picker, false);
    d.settle();
    auto page = picker->topViewController();
    ASSERT_TRUE(page);
    EXPECT_EQ(overlay->superview(), page->view());
    EXPECT_EQ(overlay->frame(), gfx::Rect(0, 0, 320, 568));
    // The frame at the screen's width from the top, as the phone's camera view shows it.
    auto preview = std::dynamic_pointer_cast<ui::ImageView>(page->view()->subviews().front());
    ASSERT_TRUE(preview);
    // A 30 by 40 frame scaled to the 320-point width is 320 × 40 / 30 ≈ 426.7 points high.
    EXPECT_EQ(preview->frame(), gfx::Rect(0, 0, 320, 320.0 * 40 / 30));
    // Hiding the controls also removes the cancel item, so no text with that label may be on
    // screen.
    EXPECT_TRUE(d.findAllText("取消").empty());
    picker->takePicture();
    // takePicture delivers on a later turn; waitFor spins the driver until the recorder hears
    // something.
    d.waitFor([&] { return !recorder->calls.empty(); });
    // The still lies on its side (orientation Right): 40 stored pixels across.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"picked 40"}));
}

// Each case injects its own frame before creating the driver, so the camera page built for that
// case shows it; the picker is dismissed at the end of each pass so the next pass starts from a
// bare presenter.
TEST_F(ImagePickerControllerTest, TheCameraViewIsFilledWhateverWayTheFrameLies) {
    const struct {
        int width, height;
        double previewHeight;
    } cases[] = {{30, 60, 640}, {40, 30, 320.0 * 4 / 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        media::CameraFrames::setInjectedFrames({gfx::Image::filled(c.width, c.height, gfx::Color::red())});
        test::UiDriver d({320, 568});
        auto presenter = std::make_shared<Presenter>();
        d.show(presenter);
        auto picker = ext::ImagePickerController::create(media::ImagePickerSourceType::Camera);
        picker->setShowsCameraControls(false);
        presenter->presentViewController(picker, false);
        d.settle();
        auto preview = std::dynamic_pointer_cast<ui::ImageView>(picker->topViewController()->view()->subviews().front());
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->frame(), gfx::Rect(0, 0, 320, c.previewHeight));
        // Down to 4/3 of the width the camera view shows the frame, not black.
        const gfx::Image shot = d.screenshot(test::tempDir() / "camera-view.png");
        ASSERT_TRUE(shot);
        // The row doubles the point height, as for a screenshot at two pixels per point: 2 × 426.7
        // = 853.3, less 4 gives row 849, just inside the bottom of the shortest expected preview.
        const uint32_t pixel = shot.pixelARGB(20, static_cast<int>(2 * 320.0 * 4 / 3) - 4);
        // In an ARGB word bits 16 to 23 are red and the low byte is blue: the sample must be
        // strongly red and nearly free of blue, that is the injected frame and not a gap.
        EXPECT_GT((pixel >> 16) & 0xFFu, 0xC0u);
        EXPECT_LT(pixel & 0xFFu, 0x40u);
        presenter->dismissViewControllerAnimated(false);
        d.settle();
    }
}

// Builds two albums on disk, Camera Roll with a 20- and a 24-pixel JPEG and a second album with
// one 30-pixel JPEG, then walks the picker from the album list into the grid and out again through
// cancel.
TEST_F(ImagePickerControllerTest, TheLibraryListsAlbumsThenPhotosNewestFirstAndAnUnreadablePickIsACancelByDefault) {
    const auto album = test::tempDir() / "Pictures" / "Camera Roll";
    std::filesystem::create_directories(album);
    std::filesystem::create_directories(test::tempDir() / "Pictures" / "旅行");
    for (const auto& [name, side] : {std::pair{"Camera Roll/IMG_0001.JPG", 20}, std::pair{"Camera Roll/IMG_0002.JPG", 24},
                                     std::pair{"旅行/TRIP_0001.JPG", 30}}) {
        // Square images make the side equal the pixel width the recorder reports, so each pick
        // names its file.
        const auto jpeg = gfx::Image::filled(side, side, gfx::Color::blue()).jpegData(0.9);
        ASSERT_TRUE(base::FileManager::writeAtomically(test::tempDir() / "Pictures" / name,
                                                       {reinterpret_cast<const char*>(jpeg.data()), jpeg.size()}));
    }
    test::UiDriver d({320, 568});
    auto presenter = std::make_shared<Presenter>();
    d.show(presenter);
    auto picker = ext::ImagePickerController::create(media::ImagePickerSourceType::PhotoLibrary);
    picker->setDelegate(recorder);
    presenter->presentViewController(picker, false);
    // The library is read asynchronously; all three files must be in assets() before any row is
    // checked.
    d.waitFor([&] { return picker->assets().size() == 3; });
    d.settle();
    // One row per album: its name and its number of photos beside its newest photo.
    auto rows = d.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(d.findText("Camera Roll"));
    EXPECT_TRUE(d.findText("旅行"));
    // These are the photo counts shown on the two album rows.
    EXPECT_TRUE(d.findText("2"));
    EXPECT_TRUE(d.findText("1"));
    d.tap("Camera Roll");
    // Running the push animation to its end puts the grid on screen before it is looked up.
    d.advance(ui::ViewController::kPushDuration);
    auto grid = d.find<ui::CollectionView>();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->numberOfItemsInSection(0), 2);
    // Posters and thumbnails come from workers: the main thread decodes no photo.
    d.settle();
    for (const auto& cell : grid->visibleCells()) {
        auto thumb = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->subviews().at(0));
        ASSERT_TRUE(thumb);
        EXPECT_TRUE(thumb->image());
    }
    EXPECT_EQ(media::AssetPictures::decodeCounts().mainThread, 0);
    // Item 0 holds IMG_0002, the 24-pixel photo written after IMG_0001, matching the newest-first
    // order.
    d.tapItem(*grid, 0, 0);
    d.waitFor([&] { return !recorder->calls.empty(); });
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"picked 24"}));
    // A file that gives no picture: the default delegate hears a cancel.
    const auto broken = test::tempDir() / "broken.jpg";
    ASSERT_TRUE(base::FileManager::writeAtomically(broken, "not a picture"));
    // pickFile skips the grid; a file that decodes to nothing must still end in exactly one
    // callback.
    picker->picker()->pickFile(broken);
    d.waitFor([&] { return recorder->calls.size() == 2; });
    EXPECT_EQ(recorder->calls.back(), "cancel");
    // Tapping the cancel bar item adds a third entry, so the second entry came from the unreadable
    // file and not from leaving the picker.
    d.tapBarItem("取消");
    d.settle();
    EXPECT_EQ(recorder->calls.back(), "cancel");
    EXPECT_EQ(recorder->calls.size(), 3u);
}

// A shot still being prepared when the picker is cancelled or dismissed reaches nobody (the
// delegate hears the cancel alone); shown again, the picker delivers the next shot.
TEST_F(ImagePickerControllerTest, AShotPreparedWhileThePickerIsCancelledOrDismissedIsNeverDelivered) {
    // leave is how the picker goes away while the worker is held; heard is the whole list the
    // recorder must hold afterwards.
    struct Case {
        const char* what;
        std::function<void(ext::ImagePickerController&, Presenter&)> leave;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        // What "取消" runs (a tap would wait for the held worker).
        {"cancelled", [](ext::ImagePickerController& picker, Presenter&) { picker.cancel(); }, {"cancel"}},
        {"dismissed by the presenter",
         [](ext::ImagePickerController&, Presenter& p) { p.dismissViewControllerAnimated(true); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->calls.clear();
        test::UiDriver d({320, 568});
        auto presenter = std::make_shared<Presenter>();
        d.show(presenter);
        auto picker = ext::ImagePickerController::create(media::ImagePickerSourceType::Camera);
        picker->setDelegate(recorder);
        // started tells the test the worker has entered preparation; release starts at zero so the
        // preparation blocks in acquire until the test lets it go.
        std::atomic<int> started{0};
        std::binary_semaphore release{0};
        // The preparation runs once per shot on a worker; its return value is not checked here.
        picker->picker()->setPreparation([&](const media::PickedMedia&) -> std::any {
            ++started;
            release.acquire();
            return 1;
        });
        presenter->presentViewController(picker, false);
        d.settle();
        picker->takePicture();
        // Waiting for started makes sure the shot is mid-preparation when the picker is left,
        // which is the race under test.
        d.waitFor([&] { return started.load() == 1; });
        c.leave(*picker, *presenter);
        // The worker is let go only after the picker was left; settling and advancing by the
        // present duration then let any late delivery and the dismissal animation finish before
        // the calls are checked.
        release.release();
        d.settle();
        d.advance(ui::ViewController::kPresentDuration);
        EXPECT_EQ(recorder->calls, c.heard);
        // The cancel case ends here; only the dismissed picker is shown again.
        if (!c.heard.empty()) continue;

        // The held shot used up the first release; this one leaves the semaphore at one, so the
        // next preparation's acquire returns at once.
        release.release();  // the next shot is not held
        // Presenting the same picker object again checks that leaving it mid-shot does not stop it
        // delivering later shots.
        presenter->presentViewController(picker, false);
        d.settle();
        picker->takePicture();
        d.waitFor([&] { return !recorder->calls.empty(); });
        EXPECT_EQ(recorder->calls, (std::vector<std::string>{"picked 40"}));  // stills lie landscape
    }
}

}  // namespace
