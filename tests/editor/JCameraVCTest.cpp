/*
 * Tests of the JCameraVC camera screen through the fixture: which topic keys it writes to user
 * defaults, when its capture view is presented and how its overlay and mask sit, the flash cycle,
 * the cut of a shot to the window square for both screen heights and all orientations, keeping
 * image work off the main thread, the two paths of the back button, the shutter halves by system
 * version, and the album paths for cancel, a broken file and a good pick. Most tests open the
 * camera with openCamera and reach the editor with shoot.
 */
#include "FirstGenerationFixture.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/base/FileManager.h"
#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Jpeg.h"

namespace {

using firstgen_test::FirstGenerationTest;
using firstgen_test::quadrants;

TEST_F(FirstGenerationTest, CameraWritesOnlyTheTopicItWasOpenedFor) {
    struct Case {
        const char* name;
        std::optional<std::string> title;
        std::optional<int64_t> id, package;
        std::optional<std::string> wantTitle;
        std::optional<int64_t> wantTheme;
        int64_t wantPackage;
    } cases[] = {
        {"from the tab", {}, {}, {}, {}, {}, 5},
        {"title and id", "猫片", 31, {}, "猫片", 31, 5},
        {"title, id and package", "猫片", 31, 8, "猫片", 31, 8},
        {"id without a title", {}, 31, 8, {}, {}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers of an earlier visit that never reached its end.
        defaults().setString("udTopicTitle", "旧话题");
        defaults().setInteger("udTopicTheme", 99);
        defaults().setInteger("package", 5);
        // A new driver for each case gives each visit its own window and stack.
        test::UiDriver d({320, 568});
        openCamera(d, c.title, c.id, c.package);
        EXPECT_EQ(defaults().stringForKey("udTopicTitle"), c.wantTitle);
        EXPECT_EQ(defaults().objectForKey("udTopicTheme").has_value(), c.wantTheme.has_value());
        if (c.wantTheme) {
            EXPECT_EQ(defaults().integerForKey("udTopicTheme"), *c.wantTheme);
        }
        EXPECT_EQ(defaults().integerForKey("package"), c.wantPackage);
    }
}

TEST_F(FirstGenerationTest, TheCaptureViewComesUpOnceTheCameraIsOnScreen) {
    test::UiDriver d({320, 568});
    root = std::make_shared<firstgen_test::PlainScreen>("root");
    nav = d.showInNavigation(root);
    camera = std::dynamic_pointer_cast<JCameraVC>(ui::ScreenRegistry::shared().make("cameraTool", "JCameraVC"));
    nav->pushViewController(camera, false);
    (void)camera->view();
    EXPECT_EQ(camera->presentedViewController(), nullptr);
    d.settle();
    EXPECT_EQ(camera->presentedViewController(), camera->cameraPicker());
    // The overlay lies over the live frame, the picker's own controls hidden.
    EXPECT_EQ(camera->overlayView()->superview().get(), camera->cameraPicker()->topViewController()->view().get());
    EXPECT_FALSE(camera->cameraPicker()->picker()->showsCameraControls());
    EXPECT_FALSE(camera->cameraBtn()->isHidden());
    EXPECT_TRUE(camera->retakeBtn()->isHidden());
    // The window is a 320 × 320 square 64 points from the top, the full screen width.
    EXPECT_EQ(camera->maskRect(), gfx::Rect(0, 64, 320, 320));
    // The mask: white around the window, clear inside it.
    const gfx::Image mask = camera->maskView()->image();
    // Point (10, 30) lies above the window, so the mask is opaque there; (160, 200) is inside it
    // and clear.
    EXPECT_EQ(mask.colorAt(10, 30).a, 1.0f);
    EXPECT_EQ(mask.colorAt(160, 200).a, 0.0f);
}

TEST_F(FirstGenerationTest, FlashGoesOnOffAutoFromAuto) {
    test::UiDriver d({320, 568});
    openCamera(d);
    // 0 is auto. Each tap moves auto to on (1), on to off (−1) and off back to auto (0), and the
    // picker and the button picture follow the same value.
    EXPECT_EQ(camera->cameraFlashMode(), 0);
    const struct {
        int mode;
        const char* picture;
    } steps[] = {{1, "JflashOpenBtn"}, {-1, "JflashCloseBtn"}, {0, "JflashAutoBtn"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.picture);
        d.tap(*camera->flashBtn());
        EXPECT_EQ(camera->cameraFlashMode(), s.mode);
        EXPECT_EQ(static_cast<int>(camera->cameraPicker()->picker()->cameraFlashMode()), s.mode);
        EXPECT_TRUE(camera->flashBtn()->imageForState(ui::ControlStateNormal).sameBitmap(gfx::Image::named(s.picture)));
    }
}

TEST_F(FirstGenerationTest, ShotsAreCutToTheWindowSquare) {
    struct Case {
        const char* name;
        double height;
        gfx::Rect cut;
    } cases[] = {
        {"568 high", 568, {0, 489.6, 2448, 2448}},
        {"480 high", 480, {136, 435.2, 2176, 2176}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At 568 the shot is mapped at 2448 / 320 = 7.65 pixels per point, so the window starts at
        // 64 × 7.65 = 489.6 and is 2448 wide. At 480 the mapping is 3264 / 480 = 6.8, so the side
        // is 320 × 6.8 = 2176, the top 64 × 6.8 = 435.2 and the square is centred in width: (2448
        // − 2176) / 2 = 136.
        const gfx::Rect r = JCameraVC::cutRect({2448, 3264}, 320, {0, 64, 320, 320}, c.height);
        EXPECT_NEAR(r.x(), c.cut.x(), 1e-6);
        EXPECT_NEAR(r.y(), c.cut.y(), 1e-6);
        EXPECT_NEAR(r.width(), c.cut.width(), 1e-6);
        EXPECT_NEAR(r.height(), c.cut.height(), 1e-6);
    }
}

// The shot is turned, cut and taken in by the editor (its JPEG round trip and blurred backdrop)
// on the capture view's worker: the main thread decodes nothing of it and only shows it.
TEST_F(FirstGenerationTest, APortraitShotReachesTheEditorAsASquareMadeOffTheMainThread) {
    media::CameraFrames::setInjectedFrames({quadrants(2448, 3264)});
    test::UiDriver d({320, 568});
    openCamera(d);
    (void)JEditVC::myEditVC()->view();  // the editor's own artwork, loaded once
    d.settle();
    // Both counters are global totals, so the test compares differences around the shot instead of
    // absolute values.
    const auto askedOnMainThread = gfx::DecodeBudget::bytesAskedOnMainThread();
    const auto encodedOnMainThread = gfx::Jpeg::pixelsEncodedOnMainThread();
    auto editor = shoot(d);
    ASSERT_TRUE(editor);
    EXPECT_EQ(gfx::DecodeBudget::bytesAskedOnMainThread() - askedOnMainThread, 0u);
    EXPECT_EQ(gfx::Jpeg::pixelsEncodedOnMainThread() - encodedOnMainThread, 0u);
    // The blurred backdrop is 300 pixels wide and the editor's picture 1200 square, both made from
    // the 2448 square cut of the 2448 × 3264 frame.
    EXPECT_EQ(editor->groundGlassView()->image().pixelWidth(), 300);
    EXPECT_EQ(d.stack(), (std::vector<std::shared_ptr<ui::ViewController>>{root, camera, editor}));
    // The capture view has been dismissed before the editor is pushed, so the editor is the top of
    // the stack.
    EXPECT_FALSE(camera->presentedViewController());
    EXPECT_EQ(camera->finalImage().pixelWidth(), 2448);
    EXPECT_EQ(camera->finalImage().pixelHeight(), 2448);
    EXPECT_EQ(editor->image().pixelWidth(), 1200);
    EXPECT_EQ(editor->image().pixelHeight(), 1200);
    EXPECT_EQ(editor->fromVC(), camera);
}

TEST_F(FirstGenerationTest, ShotsHeldAnyWayAreTurnedUprightBeforeTheCut) {
    test::UiDriver d({320, 568});
    openCamera(d);
    const gfx::Image upright = quadrants(306, 408);
    for (auto o : {gfx::ImageOrientation::Right, gfx::ImageOrientation::Left, gfx::ImageOrientation::Down}) {
        SCOPED_TRACE(static_cast<int>(o));
        // The stored pixels that show `upright` when read with orientation o.
        gfx::Image stored = upright;
        // The stored pixels are made with the inverse turn (Right with Left, Left with Right, Down
        // with Down), so reading them with o shows the upright quadrants again; a wrong turn
        // before the cut would move red and blue away from the left side.
        if (o == gfx::ImageOrientation::Right) stored = upright.withScale(1, gfx::ImageOrientation::Left).fixOrientation();
        if (o == gfx::ImageOrientation::Left) stored = upright.withScale(1, gfx::ImageOrientation::Right).fixOrientation();
        if (o == gfx::ImageOrientation::Down) stored = upright.withScale(1, gfx::ImageOrientation::Down).fixOrientation();
        camera->showCameraImage(stored.withScale(1, o));
        const gfx::Image square = camera->finalImage();
        ASSERT_EQ(square.pixelWidth(), 306);
        EXPECT_EQ(square.pixelHeight(), 306);
        // The window starts 51 pixels down the upright shot (64 / 320 × 255): red over blue.
        EXPECT_TRUE(firstgen_test::near(square.colorAt(5, 5), gfx::Color::red()));
        // Square row 300 is shot row 351, below the 204 midline, so it is blue; row 5 is above it,
        // so it is red.
        EXPECT_TRUE(firstgen_test::near(square.colorAt(5, 300), gfx::Color::blue()));
        d.advance(1);
        // Each showCameraImage pushes the editor, so the stack is returned to the camera before
        // the next orientation is tried.
        nav->popToViewController(camera.get(), false);
        d.settle();
    }
}

TEST_F(FirstGenerationTest, ALandscapeShotGivesTheLargestSquareInsideIt) {
    test::UiDriver d({320, 568});
    openCamera(d);
    // 400 × 300 upright: the window's cut (0, 136.5, 400, 400) runs past the bottom.
    camera->showCameraImage(quadrants(400, 300));
    // The cut is clamped to the shot: 300 × 300 is the largest square that fits a 400 × 300
    // picture.
    EXPECT_EQ(camera->finalImage().size(), gfx::Size(300, 300));
    // Centred on the cut: columns 50 to 349, so both halves of the shot show.
    EXPECT_TRUE(firstgen_test::near(camera->finalImage().colorAt(5, 5), gfx::Color::red()));
    // Column 295 of the square is column 345 of the shot, past the 200 midline, so it is green;
    // column 5 is column 55, so it is red.
    EXPECT_TRUE(firstgen_test::near(camera->finalImage().colorAt(295, 5), gfx::Color::green()));
    d.advance(1);
}

TEST_F(FirstGenerationTest, BackLeavesTheFlowOrReturnsToTheEditor) {
    test::UiDriver d({320, 568});
    openCamera(d, std::string("猫片"), 31);
    auto editor = shoot(d);
    ASSERT_TRUE(editor);
    // "更换背景" came back here: the back button returns to the editor with the same square.
    const gfx::Image square = camera->finalImage();
    // With this set, back must pop to the existing editor instead of leaving the flow, and keep
    // the last square and topic.
    camera->setShouldBackToEditVC(true);
    nav->popToViewController(camera.get(), false);
    d.settle();
    d.clearNotifications();
    camera->backBtnPressed();
    d.advance(1);
    EXPECT_EQ(nav->topViewController(), editor);
    EXPECT_TRUE(camera->finalImage().sameBitmap(square));
    EXPECT_EQ(defaults().stringForKey("udTopicTitle"), "猫片");
    EXPECT_FALSE(defaults().boolForKey("backFromCamera"));
    // Without the request the flow is left.
    nav->popToViewController(camera.get(), false);
    d.settle();
    d.clearNotifications();
    camera->backBtnPressed();
    d.advance(1);
    EXPECT_EQ(d.stack(), (std::vector<std::shared_ptr<ui::ViewController>>{root}));
    // Leaving sends exactly one notification so the editor drops its state; clearNotifications
    // before the tap makes this list exact.
    EXPECT_EQ(d.notificationNames(), (std::vector<std::string>{"shouldClearAllStateInEditVC"}));
    EXPECT_FALSE(defaults().objectForKey("udTopicTitle"));
    EXPECT_FALSE(defaults().objectForKey("udTopicTheme"));
    // The flag tells the screen under the camera, such as the topic bridge, that the user backed
    // out.
    EXPECT_TRUE(defaults().boolForKey("backFromCamera"));
}

TEST_F(FirstGenerationTest, ShutterHalvesOnlyFromSystemEight) {
    for (const char* version : {"7.1", "8.0"}) {
        SCOPED_TRACE(version);
        base::Settings::shared().setString("systemVersion", version);
        test::UiDriver d({320, 568});
        openCamera(d);
        d.advance(0.5);
        // Only version 8.0 gets the shutter halves. The top half starts 200 points above the
        // window's parent and the bottom one 320 points down it.
        const bool halves = std::string(version) == "8.0";
        EXPECT_EQ(camera->camTopView() != nullptr, halves);
        if (!halves) continue;
        EXPECT_EQ(camera->camTopView()->superview(), camera->camFatherView());
        EXPECT_EQ(camera->camTopView()->frame(), gfx::Rect(0, -200, 320, 200));
        EXPECT_EQ(camera->camBottomView()->frame(), gfx::Rect(0, 320, 320, 160));
    }
}

TEST_F(FirstGenerationTest, CancellingTheAlbumBringsTheCameraBack) {
    test::UiDriver d({320, 568});
    openCamera(d);
    d.tap(*camera->albumBtn());
    d.advance(1);
    EXPECT_EQ(camera->presentedViewController(), camera->albumPicker());
    // Cancelling the album must present the capture view again, so the user is never left on a
    // bare camera screen.
    camera->albumPicker()->cancel();
    d.advance(1);
    EXPECT_EQ(camera->presentedViewController(), camera->cameraPicker());
}

TEST_F(FirstGenerationTest, AnUnreadableAlbumPhotoSaysSoAndTheCameraComesBack) {
    const auto file = test::tempDir() / "broken.jpg";
    // The file's content can't be decoded as a picture, which takes the error path.
    ASSERT_TRUE(base::FileManager::writeAtomically(file, "\xFF\xD8\xFF\xE0 not a picture"));
    test::UiDriver d({320, 568});
    openCamera(d);
    d.tap(*camera->albumBtn());
    d.advance(1);
    camera->albumPicker()->picker()->pickFile(file);
    d.waitFor([&] { return !d.alerts().empty(); });
    d.advance(1);
    EXPECT_EQ(d.alerts().front()->message(), "这张照片太大或已损坏，换一张试试吧");
    EXPECT_EQ(nav->topViewController(), camera);
    EXPECT_EQ(camera->presentedViewController(), camera->cameraPicker());
    // No framing screen is made for a picture that failed to load.
    EXPECT_FALSE(camera->imageVC());
}

TEST_F(FirstGenerationTest, ThePickedAlbumPhotoIsFramedNext) {
    const auto file = test::tempDir() / "pick.jpg";
    const auto jpeg = quadrants(300, 400).jpegData(0.9);
    ASSERT_TRUE(base::FileManager::writeAtomically(file, {reinterpret_cast<const char*>(jpeg.data()), jpeg.size()}));
    test::UiDriver d({320, 568});
    openCamera(d);
    d.tap(*camera->albumBtn());
    d.advance(1);
    camera->albumPicker()->picker()->pickFile(file);
    d.waitFor([&] { return std::dynamic_pointer_cast<JImageVC>(d.topScreen()) != nullptr; });
    d.advance(1);
    auto framing = std::dynamic_pointer_cast<JImageVC>(d.topScreen());
    ASSERT_TRUE(framing);
    EXPECT_EQ(framing, camera->imageVC());
    // An album picture reaches the framing screen at its full 300 × 400 size, not cut to a square
    // as a camera shot is.
    EXPECT_EQ(framing->image().size(), gfx::Size(300, 400));
    EXPECT_FALSE(camera->presentedViewController());
    // Back: the camera's capture view comes again.
    d.tap(*framing->backBtn());
    d.advance(1);
    EXPECT_EQ(nav->topViewController(), camera);
    // The framing screen's back returns to the camera, which presents the capture view again.
    EXPECT_EQ(camera->presentedViewController(), camera->cameraPicker());
}

}  // namespace
