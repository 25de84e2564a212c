/*
 * Checks two camera views against injected frames and the main run loop's virtual clock. The
 * preview view takes its picture from a shared capture session and shows one only while that
 * session runs. The focus view shows two target images at a tapped point and hides them again on a
 * timer driven by advance.
 */
#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/ext/CaptureViews.h"
#include "platform/media/Camera.h"

namespace {

TEST(CapturePreviewView, ShowsWhatTheRunningSessionSees) {
    // A single 30 by 40 frame is injected; the preview's image takes the frame's size, not the
    // view's 100 by 100 bounds.
    media::CameraFrames::setInjectedFrames({gfx::Image::filled(30, 40, gfx::Color::red())});
    auto session = std::make_shared<media::CaptureSession>();
    ext::CapturePreviewView preview({0, 0, 100, 100});
    preview.setSession(session);
    EXPECT_FALSE(preview.image());  // not running yet
    session->startRunning();
    preview.previewViewFrameChanged();
    ASSERT_TRUE(preview.image());
    EXPECT_EQ(preview.image().size(), (gfx::Size{30, 40}));
    EXPECT_EQ(preview.contentMode(), ui::ContentMode::ScaleAspectFill);
    EXPECT_TRUE(preview.clipsToBounds());
    session->stopRunning();
    // After the session stops, refresh drops the picture instead of keeping the last frame.
    preview.refresh();
    EXPECT_FALSE(preview.image());
    // Clears the injected frames so later cases start with none.
    media::CameraFrames::setInjectedFrames({});
}

TEST(CaptureFocusView, ATapShowsBothTargetsAtThePointForASecond) {
    auto focus = ext::CaptureFocusView::create({0, 0, 300, 300});
    focus->setOutsideFocusTargetImage(gfx::Image::filled(74, 74, gfx::Color::red()));
    focus->setInsideFocusTargetImage(gfx::Image::filled(36, 36, gfx::Color::white()));
    EXPECT_TRUE(focus->outsideTarget()->isHidden());
    focus->focusAtPoint({120, 80});
    base::RunLoop::main().advance(0.3);
    // After 0.3 s both targets show at the tap point with no transform left on them.
    for (const auto& target : {focus->outsideTarget(), focus->insideTarget()}) {
        EXPECT_FALSE(target->isHidden());
        EXPECT_EQ(target->center(), (gfx::Point{120, 80}));
        EXPECT_EQ(target->transform(), gfx::AffineTransform::identity());
    }
    EXPECT_EQ(focus->outsideTarget()->bounds().size, (gfx::Size{74, 74}));
    // A second tap before the first one's time is up keeps the targets for its own second.
    base::RunLoop::main().advance(0.5);
    focus->focusAtPoint({10, 20});
    // Counting from the first tap: the second tap comes at 0.8 s. At 1.4 s, past the first tap's
    // second, the targets still show. At 1.9 s, past 1.8 s, both are hidden.
    base::RunLoop::main().advance(0.6);
    EXPECT_FALSE(focus->insideTarget()->isHidden());
    base::RunLoop::main().advance(0.5);
    EXPECT_TRUE(focus->insideTarget()->isHidden());
    EXPECT_TRUE(focus->outsideTarget()->isHidden());
    EXPECT_EQ(focus->autoresizingMask() & (ui::FlexibleWidth | ui::FlexibleHeight),
              unsigned(ui::FlexibleWidth | ui::FlexibleHeight));
}

}  // namespace
