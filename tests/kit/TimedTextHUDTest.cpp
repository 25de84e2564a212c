/*
 * Checks TimedTextHUD::show over three durations and font sizes. The HUD must appear in text mode
 * on the given window, stay until just before its seconds run out, and be gone once its time and
 * fade-out have passed. A null window yields no HUD.
 */
#include <gtest/gtest.h>

#include "kit/TimedTextHUD.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Font.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"

namespace timed_text_hud_test {

TEST(TimedTextHUD, ShowsItsTextAndLeavesTheViewAfterItsSeconds) {
    struct Case {
        double seconds;
        double fontSize;
    };
    for (const Case& c : {Case{1.0, 14}, Case{1.2, 0}, Case{1.5, 16}}) {
        SCOPED_TRACE(c.seconds);
        auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        auto hud = TimedTextHUD::show(window.get(), "已保存", c.seconds, c.fontSize);
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->mode(), ui::ProgressHUDMode::Text);
        EXPECT_EQ(hud->labelText(), "已保存");
        // A font size of 0 leaves the HUD's default font, so only positive sizes are compared.
        if (c.fontSize > 0) {
            EXPECT_DOUBLE_EQ(hud->labelFont().size(), c.fontSize);
        }
        EXPECT_EQ(hud->superview().get(), window.get());
        // Sampling 0.05 s before the deadline checks that removal waits for the full duration.
        base::RunLoop::main().advance(c.seconds - 0.05);
        EXPECT_EQ(hud->superview().get(), window.get()) << "still shown just before its time";
        base::RunLoop::main().advance(1.0);  // its time and the fade-out
        EXPECT_EQ(hud->superview(), nullptr);
    }
    EXPECT_EQ(TimedTextHUD::show(nullptr, "无处可示", 1.0), nullptr);
}

}  // namespace timed_text_hud_test
