/*
 * Tests the small kit helpers: hex colours, line-break stripping, the view frame setters and a
 * view's frame in its window, a label's content size, stretchable image caps, and pausing and
 * resuming a timer. Each test builds its own objects. The label test installs a process-wide text
 * measurer and resets it to null at its end, so later tests do not measure with it. The timer test
 * drives the main run loop by hand, so each firing happens at an exact time.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kit/ColorHex.h"
#include "kit/ImageCategory.h"
#include "kit/LabelContentSize.h"
#include "kit/StringOperations.h"
#include "kit/TimerAddition.h"
#include "kit/ViewFrame.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace categories_test {

TEST(ColorHex, ChannelsFromTheLow24Bits) {
    // Only the low 24 bits are read, one byte per channel, and each byte is divided by 255: 0xF5
    // is 245, 0x7B is 123 and 0x6E is 110.
    const gfx::Color coral = colorWithHex(0xF57B6E);
    EXPECT_FLOAT_EQ(coral.r, 245 / 255.0f);
    EXPECT_FLOAT_EQ(coral.g, 123 / 255.0f);
    EXPECT_FLOAT_EQ(coral.b, 110 / 255.0f);
    EXPECT_FLOAT_EQ(coral.a, 1.0f);
    // The top byte 0x7F is dropped, so this gives the same colour as 0xF57B6E.
    EXPECT_EQ(colorWithHex(0x7FF57B6E), coral);
    // Minus one has every bit set, so its low 24 bits are 0xFFFFFF and each channel is 1.
    EXPECT_EQ(colorWithHex(-1), gfx::Color(1, 1, 1));
    EXPECT_FLOAT_EQ(colorWithHexAlpha(0x595757, 0.5f).a, 0.5f);
}

TEST(StringOperations, NoLineBreakRemovesEveryCarriageReturnAndLineFeed) {
    const std::pair<const char*, const char*> cases[] = {
        {"第一行\r\n第二行", "第一行第二行"}, {"\na\rb\n\n", "ab"}, {"", ""}, {"plain", "plain"}};
    // The streamed input labels a failing case; the empty and the break-free inputs must come back
    // unchanged.
    for (const auto& [in, out] : cases) EXPECT_EQ(noLineBreak(in), out) << in;
}

TEST(ViewFrame, SettersKeepWhatTheyDoNotName) {
    auto view = std::make_shared<ui::View>(gfx::Rect(10, 20, 100, 50));
    struct Step {
        const char* name;
        void (*apply)(ui::View&);
        gfx::Rect expected;
    };
    // Every step acts on the same view, so each expected frame starts from the one before it.
    const Step steps[] = {
        {"addWidth -10", [](ui::View& v) { addWidth(v, -10); }, {10, 20, 90, 50}},
        {"addHeight 5", [](ui::View& v) { addHeight(v, 5); }, {10, 20, 90, 55}},
        {"setX", [](ui::View& v) { setX(v, 0); }, {0, 20, 90, 55}},
        {"setY", [](ui::View& v) { setY(v, 1); }, {0, 1, 90, 55}},
        {"setWidthHeight", [](ui::View& v) { setWidthHeight(v, 40, 30); }, {0, 1, 40, 30}},
        {"setCenterX", [](ui::View& v) { setCenterX(v, 100); }, {80, 1, 40, 30}},
        {"setCenterOfY", [](ui::View& v) { setCenterOfY(v, 100); }, {80, 85, 40, 30}},
        {"changeX", [](ui::View& v) { changeX(v, -30); }, {50, 85, 40, 30}},
        {"moveHorizontal", [](ui::View& v) { moveHorizontal(v, 1, -5); }, {51, 80, 40, 30}},
        {"move and grow", [](ui::View& v) { moveHorizontalVerticalAddWidthAddHeight(v, -1, 0, 10, 10); },
         {50, 80, 50, 40}},
        {"moveToHorizontal", [](ui::View& v) { moveToHorizontal(v, 5, 6); }, {5, 6, 50, 40}},
        {"setOrigin", [](ui::View& v) { setOrigin(v, {7, 8}); }, {7, 8, 50, 40}},
        {"setSize", [](ui::View& v) { setSize(v, {20, 10}); }, {7, 8, 20, 10}},
        {"moveTo and size", [](ui::View& v) { moveToHorizontalToVerticalSetWidthSetHeight(v, 1, 2, 3, 4); },
         {1, 2, 3, 4}},
    };
    // Each step keeps whatever it does not name; for example, setCenterX with 100 on a 40-wide
    // view gives x = 100 − 20 = 80.
    for (const auto& step : steps) {
        step.apply(*view);
        EXPECT_EQ(view->frame(), step.expected) << step.name;
    }
    // The last frame is (1, 2, 3, 4), so the centre is 1 + 3/2 = 2.5 across and 2 + 4/2 = 4 down.
    EXPECT_DOUBLE_EQ(centerX(*view), 2.5);
    EXPECT_DOUBLE_EQ(centerY(*view), 4);

    setCornerRadiusBorderColor(*view, 5, colorWithHex(0xF57B6E));
    EXPECT_EQ(view->layer()->cornerRadius(), 5);
    EXPECT_TRUE(view->clipsToBounds());
    // After the call the layer's background reads white, not the colour that was passed in.
    EXPECT_EQ(view->layer()->backgroundColor(), gfx::Color::white());

    auto root = std::make_shared<ui::View>(gfx::Rect(0, 0, 375, 667));
    auto parent = std::make_shared<ui::View>(gfx::Rect(100, 200, 300, 300));
    auto child = std::make_shared<ui::View>(gfx::Rect(10, 20, 30, 40));
    // A view outside any hierarchy gives the empty rect.
    EXPECT_EQ(frameInWindow(*child), gfx::Rect());
    root->addSubview(parent);
    parent->addSubview(child);
    // The parent's origin is added to the child's: 100 + 10 and 200 + 20. The root sits at the
    // origin.
    EXPECT_EQ(frameInWindow(*child), gfx::Rect(110, 220, 30, 40));
}

TEST(LabelContentSize, MeasuresAtTheFrameWidthWithTheLabelsFont) {
    // The fixed measurer gives predictable widths: 10 points per character at a 10-point font.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
    ui::Label label(gfx::Rect(0, 0, 50, 20));
    label.setFont(gfx::Font::system(10));
    label.setText("一二三四五六七八");  // 80 points of text in a 50-point label: two lines
    // The width stays at the frame's 50. Two lines at 12 points each give 24.
    EXPECT_EQ(contentSize(label), gfx::Size(50, 24));
    gfx::TextMeasurer::setCurrent(nullptr);
}

TEST(ImageCategory, StretchableCapsAreHalfTheSize) {
    // The caps are half the point size: 16 / 2 = 8 on the left and 18 / 2 = 9 at the top.
    const gfx::Image stretchable = stretchableImage("shuiYin@2x.png");  // 16 × 18 points
    ASSERT_TRUE(stretchable);
    EXPECT_EQ(stretchable.capInsets().left, 8);
    EXPECT_EQ(stretchable.capInsets().top, 9);
    // A missing resource gives an image that tests false.
    EXPECT_FALSE(stretchableImage("no-such-picture"));
}

TEST(TimerAddition, PauseAndResumeOnTheClock) {
    auto& loop = base::RunLoop::main();
    int fired = 0;
    // The timer repeats every 5 seconds, and the lambda counts each firing.
    auto timer = base::Timer::scheduled(5, true, [&](base::Timer&) { ++fired; });
    pauseTimer(timer.get());
    loop.advance(60);
    EXPECT_EQ(fired, 0);
    // The timer fires 2 seconds after this call, so 1.9 seconds is not enough and 0.1 more is.
    resumeTimerAfterTimeInterval(timer.get(), 2);
    loop.advance(1.9);
    EXPECT_EQ(fired, 0);
    loop.advance(0.1);
    EXPECT_EQ(fired, 1);
    // Resuming makes the timer due at once, so even an advance of zero fires it. The next firing
    // comes a full interval later.
    resumeTimer(timer.get());
    loop.advance(0);
    EXPECT_EQ(fired, 2);
    loop.advance(5);
    EXPECT_EQ(fired, 3);

    // On an invalidated timer (or none) every call does nothing.
    timer->invalidate();
    // The fire date is kept so the checks can show that no call moves it on an invalidated timer.
    const double date = timer->fireDate();
    pauseTimer(timer.get());
    resumeTimer(timer.get());
    resumeTimerAfterTimeInterval(timer.get(), 1);
    EXPECT_EQ(timer->fireDate(), date);
    // A null timer is accepted and ignored.
    pauseTimer(nullptr);
    resumeTimerAfterTimeInterval(nullptr, 1);
    loop.advance(10);
    EXPECT_EQ(fired, 3);
}

}  // namespace categories_test
