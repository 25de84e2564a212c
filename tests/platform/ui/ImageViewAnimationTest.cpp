/*
 * Checks an image view's frame animation against the main run loop's clock. Starting with no
 * animation images does nothing. Three frames over 0.6 s, repeated twice, show each frame for 0.2
 * s and then go back to the still picture. A repeat count of zero keeps running until the frames
 * are cleared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/ImageView.h"

namespace imageview_animation_test {

TEST(ImageViewAnimation, ShowsFramesInTurnOnTheClockAndStopsAfterItsRepeats) {
    const gfx::Image still = gfx::Image::filled(2, 2, gfx::Color::white());
    const std::vector<gfx::Image> frames = {gfx::Image::filled(2, 2, gfx::Color::red()),
                                            gfx::Image::filled(2, 2, gfx::Color::green()),
                                            gfx::Image::filled(2, 2, gfx::Color::blue())};
    auto view = std::make_shared<ui::ImageView>(still);
    view->startAnimating();  // no pictures: nothing runs
    EXPECT_FALSE(view->isAnimating());

    view->setAnimationImages(frames);
    // 0.6 s over three frames gives 0.2 s a frame, and a repeat count of 2 gives the six steps in
    // `expected`.
    view->setAnimationDuration(0.6);
    view->setAnimationRepeatCount(2);
    view->startAnimating();
    auto& loop = base::RunLoop::main();
    // 0.2 s a frame: r g b r g b, then the still picture again.
    const size_t expected[] = {0, 1, 2, 0, 1, 2};
    for (size_t step = 0; step < std::size(expected); ++step) {
        ASSERT_TRUE(view->isAnimating()) << step;
        EXPECT_TRUE(view->displayedImage().sameBitmap(frames[expected[step]])) << step;
        // Each 0.2 s advance moves one frame on, so the sixth advance (1.2 s in all) ends the
        // animation.
        loop.advance(0.2);
    }
    EXPECT_FALSE(view->isAnimating());
    EXPECT_TRUE(view->displayedImage().sameBitmap(still));

    view->setAnimationRepeatCount(0);  // for ever
    view->startAnimating();
    loop.advance(60);
    EXPECT_TRUE(view->isAnimating());
    // Clearing the frames stops even an endless animation and puts the still picture back.
    view->setAnimationImages({});
    EXPECT_FALSE(view->isAnimating());
    EXPECT_TRUE(view->displayedImage().sameBitmap(still));
}

}  // namespace imageview_animation_test
