// Frames drawn into reused pixels, and pictures in image views scaled once and kept.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/Context.h"
#include "platform/gfx/ScaledPicture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace frame_render_test {

using gfx::Color;
using gfx::Rect;

// Gradient with a dark block: scaling shows in it, and so does a picture missing.
gfx::Image frameTestPicture(int w, int h) {
    auto bitmap = gfx::Bitmap::create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t r = static_cast<std::uint32_t>(x * 255 / w), g = static_cast<std::uint32_t>(y * 255 / h), b = 128;
            if (x > w / 3 && x < w / 2 && y > h / 3 && y < h / 2) r = g = b = 10;
            bitmap->row(y)[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return gfx::Image(std::move(bitmap));
}

// A screen's worth of what rows hold: grounds, a half-transparent view, text, a picture with
// rounded corners, a cleared-looking transparent view.
std::shared_ptr<ui::View> frameScene(const Color& ground) {
    auto root = std::make_shared<ui::View>(Rect(0, 0, 160, 120));
    root->setBackgroundColor(ground);
    auto label = std::make_shared<ui::Label>(Rect(8, 6, 140, 20));
    label->setText("今天画了一格漫画 42");
    root->addSubview(label);
    auto veil = std::make_shared<ui::View>(Rect(20, 30, 60, 40));
    veil->setBackgroundColor(Color::fromHex(0x3366CC));
    veil->setAlpha(0.5);
    root->addSubview(veil);
    auto picture = std::make_shared<ui::ImageView>(Rect(70.25, 40.5, 50.5, 50.5));
    picture->setImage(frameTestPicture(300, 200));
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->layer()->setCornerRadius(6);
    root->addSubview(picture);
    auto clear = std::make_shared<ui::View>(Rect(130, 90, 20, 20));
    clear->setBackgroundColor(Color::clear());
    root->addSubview(clear);
    return root;
}

TEST(FrameRender, AFrameInReusedPixelsEqualsAFreshOne) {
    for (bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "opaque" : "with transparency");
        const auto other = frameScene(Color::fromHex(0xFF3300));
        const auto scene = frameScene(opaque ? Color::white() : Color::clear());
        const std::uint8_t* earlier = nullptr;
        {
            const gfx::Image first = ui::renderView(*other, 2, opaque);
            ASSERT_TRUE(first);
            earlier = first.bitmap()->data();
        }  // nobody holds it: its pixels serve the next frame
        const gfx::Image reused = ui::renderView(*scene, 2, opaque);
        ASSERT_TRUE(reused);
        EXPECT_EQ(reused.bitmap()->data(), earlier);
        // Held: the next frame gets fresh pixels and leaves this one alone.
        const gfx::Image fresh = ui::renderView(*scene, 2, opaque);
        ASSERT_TRUE(fresh);
        EXPECT_NE(fresh.bitmap()->data(), reused.bitmap()->data());
        ASSERT_EQ(reused.pixelWidth(), 320);
        ASSERT_EQ(reused.pixelHeight(), 240);
        int differing = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) differing += reused.pixelARGB(x, y) != fresh.pixelARGB(x, y);
        }
        EXPECT_EQ(differing, 0);
        // Nothing of the red frame before shows through.
        EXPECT_EQ(reused.pixelARGB(300, 5), opaque ? 0xFFFFFFFFu : 0u);
    }
}

TEST(FrameRender, APictureScrolledPastIsScaledOnceAndDrawnLikeItWas) {
    gfx::ScaledPictures::shared().removeAll();
    const gfx::Image picture = frameTestPicture(600, 600);
    auto window = std::make_shared<ui::Window>(Rect(0, 0, 200, 300));
    auto scroller = std::make_shared<ui::ScrollView>(window->bounds());
    scroller->setContentSize({200, 900});
    window->addSubview(scroller);
    auto thumb = std::make_shared<ui::ImageView>(Rect(15, 400, 100.5, 100.5));
    thumb->setImage(picture);
    thumb->setContentMode(ui::ContentMode::ScaleAspectFill);
    thumb->setClipsToBounds(true);
    scroller->addSubview(thumb);
    window->makeKeyAndVisible();

    // Off screen: not scaled.
    ui::renderView(*window, 2, true);
    EXPECT_EQ(gfx::ScaledPictures::shared().count(), 0u);
    for (double y : {250.0, 300.0, 350.0}) {
        scroller->setContentOffset({0, y});
        const gfx::Image frame = ui::renderView(*window, 2, true);
        // What drawing it scaled gives, at the same place.
        auto c = gfx::Context::create({200, 300}, 2, true);
        c->setFillColor(Color::white());
        c->fillRect({0, 0, 200, 300});
        c->drawImage(picture, Rect(15, 400 - y, 100.5, 100.5));
        const gfx::Image direct = c->makeImage();
        double sum = 0;
        long n = 0;
        const int top = static_cast<int>((400 - y) * 2);
        for (int py = std::max(0, top + 2); py < std::min(600, top + 199); ++py) {
            for (int px = 32; px < 229; ++px) {
                const std::uint32_t a = frame.pixelARGB(px, py), b = direct.pixelARGB(px, py);
                for (int s = 0; s < 24; s += 8) sum += std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff));
                n += 3;
            }
        }
        ASSERT_GT(n, 0);
        EXPECT_LT(sum / n, 2.0) << "offset " << y;
        // The dark block is where it belongs.
        EXPECT_LT(frame.pixelARGB(30 + 85, top + 85) & 0xff, 40u) << "offset " << y;
    }
    // Three frames, three places, one scaled copy.
    EXPECT_EQ(gfx::ScaledPictures::shared().count(), 1u);
    thumb->setImage({});
    thumb.reset();
    scroller.reset();
    window.reset();
    // The picture is still held here: its copy stays until the picture goes.
    EXPECT_EQ(gfx::ScaledPictures::shared().count(), 1u);
}

}  // namespace frame_render_test
