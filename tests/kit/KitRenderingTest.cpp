/*
 * Builds screens from kit parts under the manual run loop and snapshots each window at scale 2.
 * The PNGs are written through writePicture, and a few sample pixels are checked in points. The
 * screen test's caption depends on the manual clock, and the test advances the loop until the
 * result message has left. The loading test removes its loading view at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/Utility.h"
#include "kit/ZingboFont.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "support/TestEnv.h"

// What people see of the kit, drawn once: a screen with the two-line title view, a
// watermarked picture, the text picture and a result message; and the loading view. The
// pictures go to $ZGB_KIT_RENDER_DIR when it is set (to look at them), else the case's folder.
namespace kit_rendering_test {

// ASSERT_FALSE inside a void helper only returns from that helper. An empty encoding therefore
// fails the test without stopping the caller.
void writePicture(const gfx::Image& image, const char* name) {
    const char* dir = std::getenv("ZGB_KIT_RENDER_DIR");
    const auto path = (dir ? std::filesystem::path(dir) : test::tempDir()) / name;
    const auto png = image.pngData();
    ASSERT_FALSE(png.empty());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// A three-panel comic page to put the watermark on.
gfx::Image samplePage() {
    // Scale 1 keeps pixels equal to points, so the 335 × 220 image fills the 335 × 220 image view
    // exactly.
    auto ctx = gfx::Context::create({335, 220}, 1);
    ctx->setFillColor(colorWithHex(0xFFF4D6));
    ctx->fillRect({0, 0, 335, 220});
    const gfx::Color panels[] = {colorWithHex(0x8FC1E3), colorWithHex(0xF7D08A), colorWithHex(0xB5E3A6)};
    for (int i = 0; i < 3; ++i) {
        // Panels are 101 wide with 8-pt gaps, at x = 8, 117 and 226. The last one ends at 327,
        // leaving 8 pt to the edge.
        const gfx::Rect r(8 + i * 109, 8, 101, 204);
        ctx->setFillColor(panels[i]);
        ctx->fillRect(r);
        ctx->drawBorder(r, 2, colorWithHex(0x333333));
        ctx->setFillColor(gfx::Color::white());
        ctx->fillEllipse({r.x() + 20, 40 + i * 30.0, 60, 40});
    }
    return ctx->makeImage();
}

TEST(KitRendering, ScreenWithTitleViewWatermarkTextPictureAndResultMessage) {
    auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    auto screen = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(screen);
    window->makeKeyAndVisible();
    window->setRootViewController(nav);

    screen->navigationItem().setTitleView(Utility::getRewardNavigationItemTitleViewWithName("周末漫画大赛", "奖励 1000 积分"));
    auto page = screen->view();
    page->setBackgroundColor(gfx::Color::white());
    auto picture = std::make_shared<ui::ImageView>(gfx::Rect(20, 84, 335, 220));
    picture->setImage(Utility::addText(samplePage(), "漫画小新"));
    page->addSubview(picture);
    auto tile = std::make_shared<ui::ImageView>(gfx::Rect(20, 324, 64, 64));
    tile->setImage(Utility::getImageFromString("今天也要开心地画漫画哦～"));
    page->addSubview(tile);
    auto caption = std::make_shared<ui::Label>(gfx::Rect(96, 324, 259, 64));
    caption->setNumberOfLines(0);
    caption->setFont(getFont(1));
    caption->setTextColor(colorWithHex(0x595757));
    // The time is 90 minutes before the clock's now, which prints as 1小时前. 12345 truncates to 12K.
    caption->setText("发布于 " + Helper::handleTime("2026-06-10 06:30:00") + " · " + Helper::getNumberByUnit(12345) +
                     " 赞");
    page->addSubview(caption);
    base::RunLoop::main().runUntilIdle();

    // The overlay appears without animation, so a 0.1-s advance is enough to capture it with its
    // text.
    auto hud = ui::ProgressHUD::showHUDAddedTo(page.get(), false);
    Helper::showReportMBProgressHUDByCustomView(hud.get(), 0);
    base::RunLoop::main().advance(0.1);
    // The snapshot has twice as many pixels, but colorAtPoint takes points, so the checks use
    // layout coordinates.
    const gfx::Image shot = window->snapshot(2);
    writePicture(shot, "kit-screen.png");

    // A few pixels: the photo above the watermark, the coral bubble, the text tile's ground.
    EXPECT_EQ(shot.colorAtPoint({20 + 4, 84 + 199}).argb32(), colorWithHex(0xFFF4D6).argb32());
    EXPECT_EQ(shot.colorAtPoint({20 + 4, 84 + 208}).argb32(), colorWithHex(0xF57B6E).argb32());
    EXPECT_EQ(shot.colorAtPoint({20 + 62, 324 + 62}).argb32(), colorWithHex(0xEFEFF4).argb32());
    EXPECT_EQ(caption->text(), "发布于 1小时前 · 12K 赞");

    // Two seconds pass the 0.8-s hide delay and the fade, so the message has left the page.
    base::RunLoop::main().advance(2);
    writePicture(window->snapshot(2), "kit-screen-after.png");
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST(KitRendering, LoadingViewAndTitleLabel) {
    auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    window->makeKeyAndVisible();
    window->setBackgroundColor(colorWithHex(0xEFEFF4));
    auto title = Utility::getNavigationItemTitleView();
    title->setText("话题");
    window->addSubview(title);
    Utility::addLoadingView(window.get(), window->bounds());
    base::RunLoop::main().advance(0.25);
    const gfx::Image shot = window->snapshot(2);
    writePicture(shot, "kit-loading.png");
    // The dark box in the middle; the ground outside it.
    EXPECT_LT(shot.colorAtPoint({375 / 2.0 - 25, 667 / 2.0 - 25}).r, 0.3f);
    EXPECT_EQ(shot.colorAtPoint({10, 600}).argb32(), colorWithHex(0xEFEFF4).argb32());
    Utility::removeLoadingView();
}

}  // namespace kit_rendering_test
