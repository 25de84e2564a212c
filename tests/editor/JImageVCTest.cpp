/*
 * Tests the framing screen (JImageVC) and the older crop screen (CameraCropPictureVC). openFraming
 * builds the framing screen through the screen registry, gives it the photo, then pushes it over a
 * plain root, so the screen's first layout already has the picture. The tests cover several
 * behaviours: uprightImage turning oriented photos upright, a portrait photo filling or fitting
 * the square, the band colour toggle, quarter turns, a photo smaller than the screen, and where
 * the back and confirm buttons lead. The crop screen test checks how the picture is sized and how
 * its turn count advances.
 */
#include "FirstGenerationFixture.h"
#include "editor/CameraCropPictureVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace {

using firstgen_test::FirstGenerationTest;
using firstgen_test::near;
using firstgen_test::quadrants;

// The framing screen pushed on [root] with `photo`.
std::shared_ptr<JImageVC> openFraming(test::UiDriver& d, const gfx::Image& photo) {
    // The plain root screen gives the navigation stack one screen to pop back to, which the
    // back-button test counts.
    auto nav = d.showInNavigation(std::make_shared<firstgen_test::PlainScreen>("root"));
    // The screen comes from the registry under the "cameraTool" group, not from a constructor. The
    // cast yields null if that entry builds another type.
    auto framing = std::dynamic_pointer_cast<JImageVC>(ui::ScreenRegistry::shared().make("cameraTool", "JImageVC"));
    framing->setImage(photo);
    nav->pushViewController(framing, false);
    // settle lets the push and layout finish before the tests read the scale, the insets or the
    // offset.
    d.settle();
    return framing;
}

TEST_F(FirstGenerationTest, FramingTurnsEveryPhotoUpright) {
    const gfx::Image upright = quadrants(40, 60);
    for (auto o : {gfx::ImageOrientation::Right, gfx::ImageOrientation::Left, gfx::ImageOrientation::Down,
                   gfx::ImageOrientation::Up}) {
        SCOPED_TRACE(static_cast<int>(o));
        // Stored pixels that read as `upright` with orientation o.
        gfx::ImageOrientation inverse = o;
        if (o == gfx::ImageOrientation::Right) inverse = gfx::ImageOrientation::Left;
        if (o == gfx::ImageOrientation::Left) inverse = gfx::ImageOrientation::Right;
        // The upright quadrants are drawn with the inverse orientation and baked by
        // fixOrientation. The bitmap is then tagged with o, so it displays upright.
        const gfx::Image stored = upright.withScale(1, inverse).fixOrientation().withScale(1, o);
        const gfx::Image out = JImageVC::uprightImage(stored);
        // uprightImage must give back the 40 × 60 upright size and an Up orientation, whatever
        // orientation the input carried.
        ASSERT_EQ(out.size(), gfx::Size(40, 60));
        EXPECT_EQ(out.orientation(), gfx::ImageOrientation::Up);
        // The four points lie 2 pixels inside each corner, one per quadrant. A turn left in the
        // wrong direction would swap their colours.
        for (const gfx::Point p : {gfx::Point{2, 2}, gfx::Point{37, 2}, gfx::Point{2, 57}, gfx::Point{37, 57}}) {
            EXPECT_TRUE(near(out.colorAt(static_cast<int>(p.x), static_cast<int>(p.y)),
                             upright.colorAt(static_cast<int>(p.x), static_cast<int>(p.y))));
        }
    }
    // A mirrored photo is used as it is.
    const gfx::Image mirrored = upright.withScale(1, gfx::ImageOrientation::LeftMirrored);
    // A mirrored orientation is not handled: the very same bitmap comes back.
    EXPECT_TRUE(JImageVC::uprightImage(mirrored).sameBitmap(mirrored));
}

TEST_F(FirstGenerationTest, APortraitPhotoFillsOrFitsTheSquare) {
    test::UiDriver d({320, 568});
    auto framing = openFraming(d, gfx::Image::filled(2448, 3264, gfx::Color::red()));
    // In custom mode the 2448 width fills the 320-point screen, which is the starting zoom.
    // minScale fits the 3264 height into 320.
    EXPECT_DOUBLE_EQ(framing->curScale(), 320.0 / 2448);
    EXPECT_DOUBLE_EQ(framing->minScale(), 320.0 / 3264);
    EXPECT_EQ(framing->insets(), (gfx::Insets{320, 320, 568, 320}));
    EXPECT_FALSE(framing->isViewModeAuto());
    EXPECT_TRUE(framing->viewModeBtn()->imageForState(ui::ControlStateNormal).sameBitmap(gfx::Image::named("JviewModeCustomBtn")));
    EXPECT_EQ(framing->mScrollView()->contentOffset(), gfx::Point(0, 0));
    gfx::Image square = framing->squareImage();
    EXPECT_EQ(square.size(), gfx::Size(2448, 2448));
    EXPECT_TRUE(near(square.colorAt(5, 1224), gfx::Color::red()));

    d.tap(*framing->viewModeBtn());
    EXPECT_TRUE(framing->isViewModeAuto());
    EXPECT_TRUE(framing->viewModeBtn()->imageForState(ui::ControlStateNormal).sameBitmap(gfx::Image::named("JviewModeAutoBtn")));
    // At minScale the photo is 2448 × 320 / 3264 = 240 points wide. That leaves (320 − 240) / 2 =
    // 40 points on each side, hence the offset of −40.
    EXPECT_EQ(framing->mScrollView()->contentOffset(), gfx::Point(-40, 0));
    square = framing->squareImage();
    EXPECT_EQ(square.size(), gfx::Size(2448, 2448));
    // Bands of 40 × 2448 / 320 = 306 pixels on both sides in the fill colour (black).
    for (const int x : {300, 2448 - 301}) EXPECT_TRUE(near(square.colorAt(x, 1224), gfx::Color::black()));
    for (const int x : {312, 2448 - 313}) EXPECT_TRUE(near(square.colorAt(x, 1224), gfx::Color::red()));

    // A tap beside the photo (in the band) toggles the fill; a tap on the photo does not.
    d.tapAt({20, 64 + 160});
    EXPECT_FALSE(framing->isFillColorBlack());
    d.tapAt({160, 64 + 160});
    EXPECT_FALSE(framing->isFillColorBlack());
    // After the toggle, the band pixels of the square come out white.
    EXPECT_TRUE(near(framing->squareImage().colorAt(300, 1224), gfx::Color::white()));
    d.tapAt({300, 64 + 160});
    // A tap in the right band toggles the fill back to black.
    EXPECT_TRUE(framing->isFillColorBlack());
}

TEST_F(FirstGenerationTest, FourQuarterTurnsRestoreThePhoto) {
    test::UiDriver d({320, 568});
    const gfx::Image photo = quadrants(40, 60);
    auto framing = openFraming(d, photo);
    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE(turn);
        d.tap(*framing->viewModeBtn());  // auto; the turn sets custom again
        d.tap(*framing->rotateBtn());
        EXPECT_FALSE(framing->isViewModeAuto());
        // Odd turns swap the sides, 40 × 60 to 60 × 40. Even turns restore them.
        EXPECT_EQ(framing->image().size(), turn % 2 ? gfx::Size(60, 40) : gfx::Size(40, 60));
    }
    // A quarter turn clockwise puts the bottom-left corner at the top-left; four bring it back.
    for (const gfx::Point p : {gfx::Point{2, 2}, gfx::Point{37, 2}, gfx::Point{2, 57}, gfx::Point{37, 57}}) {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        EXPECT_TRUE(near(framing->image().colorAt(x, y), photo.colorAt(x, y)));
    }
    // One 90° turn moves the bottom-left quadrant, blue, to the top-left.
    EXPECT_TRUE(near(JImageVC::imageRotatedByDegrees(photo, 90).colorAt(2, 2), gfx::Color::blue()));
}

TEST_F(FirstGenerationTest, ASmallPhotoShowsAtItsOwnSize) {
    test::UiDriver d({320, 568});
    auto framing = openFraming(d, quadrants(100, 80));
    // A 100 × 80 photo is smaller than the 320-point square, so it is not enlarged. Both zoom
    // limits and the current zoom are pinned at 1.
    EXPECT_EQ(framing->minScale(), 1.0);
    EXPECT_EQ(framing->mScrollView()->minimumZoomScale(), 1.0);
    EXPECT_EQ(framing->mScrollView()->maximumZoomScale(), 1.0);
    EXPECT_EQ(framing->mScrollView()->zoomScale(), 1.0);
    const gfx::Image square = framing->squareImage();
    // The square's side is the photo's shorter side, 80.
    EXPECT_EQ(square.size(), gfx::Size(80, 80));
}

TEST_F(FirstGenerationTest, FramingBackAsksForTheCameraAndConfirmHandsTheSquareOn) {
    test::UiDriver d({320, 568});
    auto framing = openFraming(d, quadrants(300, 400));
    d.clearNotifications();
    // Confirm pushes the shared editor with the framing screen as its fromVC. The square is scaled
    // to 1200 on the way.
    d.tap(*framing->sureBtn());
    d.advance(1);
    auto editor = std::dynamic_pointer_cast<JEditVC>(d.topScreen());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor, JEditVC::myEditVC());
    EXPECT_EQ(editor->fromVC(), framing);
    EXPECT_EQ(editor->image().size(), gfx::Size(1200, 1200));
    // The stack is popped back to the framing screen, so its back button can be tested from its
    // usual state.
    d.navigation()->popToViewController(framing.get(), false);
    d.settle();
    d.tap(*framing->backBtn());
    d.advance(1);
    // Back pops framing, leaving only the root, and asks for the camera through one notification.
    EXPECT_EQ(d.stack().size(), 1u);
    EXPECT_EQ(d.notificationNames(), (std::vector<std::string>{"shouldShowCameraNotification"}));
}

TEST_F(FirstGenerationTest, TheEarlierCropScreenSizesAndTurnsItsPicture) {
    test::UiDriver d({320, 568});
    // The crop area is 320 × 320 points.
    auto crop = std::make_shared<CameraCropPictureVC>(gfx::Rect(0, 0, 320, 320));
    d.show(crop);
    crop->setImageForCrop(gfx::Image::filled(200, 100, gfx::Color::red()));
    // A 200 × 100 picture keeps its size. The scrollable content is twice the crop side either
    // way, 640 × 640.
    EXPECT_EQ(crop->showPictureView()->frame(), gfx::Rect(0, 0, 200, 100));
    EXPECT_EQ(crop->containScrollView()->contentSize(), gfx::Size(640, 640));
    crop->setImageForCrop(gfx::Image::filled(2000, 1000, gfx::Color::red()));
    // A 2000 × 1000 picture is scaled to 640 points wide, 640 × 320, and the content size follows
    // the picture.
    EXPECT_EQ(crop->showPictureView()->frame(), gfx::Rect(0, 0, 640, 320));
    EXPECT_EQ(crop->containScrollView()->contentSize(), gfx::Size(640, 320));
    for (int turn = 1; turn <= 4; ++turn) {
        crop->rotate();
        d.advance(0.3);
        // photoDirection counts quarter turns modulo 4: 1, 2, 3, then 0.
        EXPECT_EQ(crop->photoDirection(), turn % 4);
    }
    const gfx::AffineTransform t = crop->containScrollView()->transform();
    // After four turns the scroll view's transform again has a = 1 and b = 0, as with no rotation.
    EXPECT_NEAR(t.a, 1, 1e-9);
    EXPECT_NEAR(t.b, 0, 1e-9);
    // The crop is not computed: the bundle's "avatar_22.jpg" whatever the view shows.
    EXPECT_TRUE(crop->getCroppedImage().sameBitmap(gfx::Image::named("avatar_22.jpg")));
}

}  // namespace
