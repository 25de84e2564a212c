/*
 * Drives the editor screen (JEditVC) from a camera shot through its layers and the screens it
 * leads to. The fixture's openEditor opens the camera, shoots, and keeps the editor that the shot
 * pushes; the other tests start from it. The fixture's nav and camera are compared against the
 * screen on top after each flow. layerTypes reads the edit view's subviews as type names, in
 * subview order, so a test can check which bubble, sticker and frame layers exist after each step.
 * The first test also checks that JEditVC::myEditVC hands back one shared instance.
 */
#include "FirstGenerationFixture.h"
#include "canvas/JTextChooseVC.h"
#include "canvas/VidOraEditView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "publish/JUploadViewController.h"
#include "support/TestEnv.h"

namespace {

using firstgen_test::FirstGenerationTest;
using firstgen_test::near;

// [root, camera, editor] through a shot.
class JEditVCTest : public FirstGenerationTest {
protected:
    // Stores the editor in the fixture so that layerTypes and later checks in the same test see
    // it; it is null if the shot did not push an editor.
    std::shared_ptr<JEditVC> openEditor(test::UiDriver& d) {
        openCamera(d);
        editor = shoot(d);
        return editor;
    }
    std::vector<std::string> layerTypes() const {
        std::vector<std::string> out;
        // Subview order is kept, so a test can compare the whole list, or look only at back() for
        // the layer added last.
        for (const auto& v : editor->editView()->subviews()) out.push_back(v->typeName());
        return out;
    }
    std::shared_ptr<JEditVC> editor;
};

TEST_F(JEditVCTest, ASquareIsScaledTo1200AndShownOverABlurredBackdrop) {
    // This local shadows the fixture's editor, and the view is not yet shown: the checks on the
    // image run before any view exists.
    auto editor = JEditVC::myEditVC();
    editor->setImage(gfx::Image::filled(2448, 2448, gfx::Color::fromRGB255(200, 60, 60)));
    // Scaled to 1200 × 1200 and through a JPEG 0.3 round trip before the view exists.
    EXPECT_EQ(editor->image().pixelWidth(), 1200);
    EXPECT_EQ(editor->image().pixelHeight(), 1200);
    EXPECT_EQ(editor->image().scale(), 1.0);
    test::UiDriver d({320, 568});
    d.showInNavigation(editor);
    EXPECT_TRUE(editor->editView()->backgroundImage().sameBitmap(editor->image()));
    EXPECT_TRUE(editor->canvasView()->backPictureImageView()->image().sameBitmap(editor->image()));
    const gfx::Image backdrop = editor->groundGlassView()->image();
    ASSERT_TRUE(backdrop);
    // The centre pixel of the 1200 picture is compared with the same point of the backdrop; the
    // backdrop's red must drop below 60 % of the picture's, so it is darkened as well as blurred.
    const gfx::Color original = editor->image().colorAt(600, 600), blurred = backdrop.colorAtPoint({600, 600});
    EXPECT_LT(blurred.r, original.r * 0.6f);
    // The same 1200 points blurred from 300 pixels across: blurring all of the picture's held
    // the main thread as the editor opened.
    EXPECT_EQ(backdrop.size(), (gfx::Size{1200, 1200}));
    // 1200 points drawn from 300 pixels gives the backdrop an image scale of 4.
    EXPECT_EQ(backdrop.pixelWidth(), 300);
    // A second call returns the same editor, so myEditVC holds one shared instance.
    EXPECT_TRUE(JEditVC::myEditVC() == editor);
}

TEST_F(JEditVCTest, TheBackButtonIsLightOnTheDarkenedBackdrop) {
    test::UiDriver d;
    openEditor(d);
    // The screenshot is also written to the temp directory, so the rendered editor can be
    // inspected when the test fails.
    const gfx::Image shot = d.screenshot(test::tempDir() / "first-generation-editor.png");
    ASSERT_TRUE(shot);
    const auto& back = *editor->backBtn();
    // The button's frame is converted to window coordinates, so it can be matched against
    // screenshot pixels.
    const gfx::Rect r = back.superview()->convertRectToView(back.frame(), nullptr);
    int light = 0;
    // The point rect is doubled to pixels, since the screenshot is read at two pixels per point.
    for (int y = static_cast<int>(r.minY() * 2); y < static_cast<int>(r.maxY() * 2); ++y) {
        for (int x = static_cast<int>(r.minX() * 2); x < static_cast<int>(r.maxX() * 2); ++x) {
            const uint32_t p = shot.pixelARGB(x, y);
            // The ARGB word holds red in bits 16–23, green in 8–15 and blue in 0–7. A pixel counts
            // as light only when all three are above 230.
            if (((p >> 16) & 0xFF) > 230 && ((p >> 8) & 0xFF) > 230 && (p & 0xFF) > 230) ++light;
        }
    }
    // The arrow: white strokes, where a dark arrow would vanish into the navy.
    EXPECT_GT(light, 40);
}

TEST_F(JEditVCTest, FramesComeFromThePickerAndLastWhileTheEditorIsOnScreen) {
    test::UiDriver d({320, 568});
    openEditor(d);
    ASSERT_TRUE(editor);
    d.tap("相框");
    auto picker = editor->rahmenVC();
    ASSERT_TRUE(picker);
    // The frame picker offers 13 items. Item 3 shows frame_11, item 0 removes the frame image, and
    // item 1 shows frame_16.
    EXPECT_EQ(picker->myBottomChooseCV()->numberOfItemsInSection(0), 13);
    d.tapItem(*picker->myBottomChooseCV(), 0, 3);
    EXPECT_TRUE(editor->myDefaultRahmenIV()->image().sameBitmap(gfx::Image::named("frame_11.png")));
    d.tapItem(*picker->myBottomChooseCV(), 0, 0);
    EXPECT_FALSE(editor->myDefaultRahmenIV()->image());
    d.tapItem(*picker->myBottomChooseCV(), 0, 1);
    EXPECT_TRUE(editor->myDefaultRahmenIV()->image().sameBitmap(gfx::Image::named("frame_16.png")));
    // A tap over the picture closes the picker.
    d.tap(*picker->myTapCancelView());
    // The picker state is cleared by the cancel view alone; the frame chosen last stays on the
    // frame layer until the sticker round trip below.
    EXPECT_FALSE(editor->myRahmenChoose());
    // A bubble, then the sticker picker and back: the frame is gone, the bubble stays.
    editor->clickNormalModelText();
    d.tap("贴纸");
    d.advance(1);
    ASSERT_TRUE(editor->myExpressionVC());
    editor->myExpressionVC()->dismissViewControllerAnimated(false);
    d.advance(1);
    EXPECT_FALSE(editor->myDefaultRahmenIV()->image());
    // After the sticker picker closes, the frame layer's ImageView follows the bubble in the
    // subview list, and it holds no image.
    EXPECT_EQ(layerTypes(), (std::vector<std::string>{"JTextFrameMode1", "ImageView"}));
}

TEST_F(JEditVCTest, TheFourBubbleButtonsAddTheirStyles) {
    test::UiDriver d({320, 568});
    openEditor(d);
    ASSERT_TRUE(editor);
    // Each case pairs an accessor for one bubble button on the text chooser with the layer type
    // that tapping it must add. Captureless lambdas convert to the plain function pointer.
    const struct {
        std::shared_ptr<ui::Button> (*button)(JTextChooseVC&);
        const char* layer;
    } cases[] = {
        {[](JTextChooseVC& c) { return c.clickNoneModel(); }, "JTextFrameModelNone"},
        {[](JTextChooseVC& c) { return c.clickNormalModel(); }, "JTextFrameMode1"},
        {[](JTextChooseVC& c) { return c.pinkCornerBtn(); }, "JTextFramePinkCornerModel"},
        {[](JTextChooseVC& c) { return c.picCornerBtn(); }, "JTextFramePicCornerModel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        d.tap("文字");
        d.advance(0.3);
        ASSERT_TRUE(editor->myShowTextChoose());
        // The text chooser is 150 points tall and sits at the bottom: 568 − 150 = 418.
        EXPECT_EQ(editor->textChooseVC()->view()->frame().y(), 568 - 150);
        d.tap(*c.button(*editor->textChooseVC()));
        EXPECT_FALSE(editor->myShowTextChoose());
        // Each tap appends a new bubble, so the loop checks only the last subview.
        EXPECT_EQ(layerTypes().back(), c.layer);
    }
}

TEST_F(JEditVCTest, ClearingLeavesAnEmptyFrameLayerAndANewBackgroundGoesToTheCamera) {
    test::UiDriver d({320, 568});
    openEditor(d);
    ASSERT_TRUE(editor);
    editor->changeRahmenInEditView("frame_16.png");
    editor->clickPinkCornerModelText();
    editor->shouldAddExpression(gfx::Image::filled(60, 60, gfx::Color::blue()));
    // Three layers: the frame, the pink-corner bubble and the blue sticker.
    EXPECT_EQ(layers(), 3u);
    d.tap("更多");
    d.tapSheetButton("清除控件");
    d.advance(1);
    // Clearing removes the bubble and the sticker. The one layer left is the frame's image view,
    // and its image is gone.
    ASSERT_EQ(layers(), 1u);
    EXPECT_EQ(editor->editView()->subviews().front(), editor->myDefaultRahmenIV());
    EXPECT_FALSE(editor->myDefaultRahmenIV()->image());

    editor->clickNoneModelText();
    d.clearNotifications();
    d.tap("更多");
    d.tapSheetButton("更换背景");
    d.advance(1);
    // Changing the background posts exactly one notification. The editor is not popped; the camera
    // comes on top with its capture view presented again.
    EXPECT_EQ(d.notificationNames(), (std::vector<std::string>{"shouldShowCameraNotification"}));
    EXPECT_EQ(nav->topViewController(), camera);
    // The camera is flagged so that its next shot goes back to this editor instead of opening a
    // new one.
    EXPECT_TRUE(camera->shouldBackToEditVC());
    EXPECT_EQ(camera->presentedViewController(), camera->cameraPicker());  // the capture view again
    // A new shot comes back to the editor with its layers.
    d.tap(*camera->cameraBtn());
    d.waitFor([&] { return nav->topViewController() == editor; });
    d.advance(1);
    // The layers added after clearing, a none-style bubble and the frame image view, survive the
    // new shot.
    EXPECT_EQ(layerTypes(), (std::vector<std::string>{"JTextFrameModelNone", "ImageView"}));
}

TEST_F(JEditVCTest, AbandoningReturnsToTheCaptureViewOrPops) {
    // profile is the screen size. fromFraming makes a JImageVC the editor's fromVC. refresh says
    // whether the camera gets no notification.
    struct Case {
        const char* name;
        gfx::Size profile;
        bool fromFraming;
        bool refresh;
    } cases[] = {
        {"480 from the camera", {320, 480}, false, true},
        {"568 from the camera", {320, 568}, false, false},
        {"480 from framing", {320, 480}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::UiDriver d(c.profile);
        openEditor(d);
        ASSERT_TRUE(editor);
        if (c.fromFraming) editor->setFromVC(std::make_shared<JImageVC>());
        d.clearNotifications();
        d.tap(*editor->backBtn());
        auto alert = d.alerts();
        ASSERT_EQ(alert.size(), 1u);
        EXPECT_EQ(alert.front()->message(), "是否放弃编辑");
        d.tapAlertButton("是");
        d.advance(1);
        EXPECT_EQ(nav->topViewController(), camera);
        // Only the 480-high screen coming straight from the camera returns without the
        // notification. The 568 screen, and a 480 screen coming from framing, both post
        // shouldShowCameraNotification.
        EXPECT_EQ(d.notificationNames(), c.refresh ? std::vector<std::string>{} : std::vector<std::string>{"shouldShowCameraNotification"});
        EXPECT_EQ(camera->presentedViewController(), camera->cameraPicker());
    }
}

TEST_F(JEditVCTest, TheMergeHoldsPhotoFrameAndStickerAt1200) {
    // The camera returns a 306 × 408 red frame, so the photo under the layers is plain red.
    media::CameraFrames::setInjectedFrames({gfx::Image::filled(306, 408, gfx::Color::red())});
    test::UiDriver d({320, 568});
    openEditor(d);
    ASSERT_TRUE(editor);
    editor->changeRahmenInEditView("frame_16.png");
    editor->shouldAddExpression(gfx::Image::filled(100, 100, gfx::Color::blue()));
    d.tap("下一步");
    d.advance(0.1);
    // 0.1 s after the tap the editor is still on top; the upload screen appears only after the
    // further 1.2 s.
    EXPECT_EQ(nav->topViewController(), editor);
    d.advance(0.2);
    d.advance(1);
    auto upload = std::dynamic_pointer_cast<JUploadViewController>(d.topScreen());
    ASSERT_TRUE(upload);
    const gfx::Image comic = upload->image();
    ASSERT_EQ(comic.pixelWidth(), 1200);
    EXPECT_EQ(comic.pixelHeight(), 1200);
    // Three samples of the 1200 merge: the centre lies under the sticker, (300, 300) under the
    // photo alone, and (30, 600) in frame_16's white border.
    EXPECT_TRUE(near(comic.colorAt(600, 600), gfx::Color::blue()));   // the sticker
    EXPECT_TRUE(near(comic.colorAt(300, 300), gfx::Color::red()));    // the photo
    EXPECT_TRUE(near(comic.colorAt(30, 600), gfx::Color::white()));   // the frame's band
    // Back from the form: a new, empty frame layer; the sticker stays.
    d.tapBarItem("返回");
    d.advance(1);
    EXPECT_EQ(nav->topViewController(), editor);
    EXPECT_FALSE(editor->myDefaultRahmenIV()->image());
    // Leaving the upload form gives the editor a new frame layer with no image; the sticker
    // remains the first layer.
    EXPECT_EQ(layerTypes(), (std::vector<std::string>{"JExpressionView", "ImageView"}));
}

}  // namespace
