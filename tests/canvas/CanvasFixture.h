#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "canvas/JEditView.h"
#include "canvas/JExpressionView.h"
#include "canvas/JTextFrameView.h"
#include "canvas/VidOraEditView.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Window.h"

namespace canvas_test {

// Where every new text frame puts its box and tip.
inline const JTextFramePoint kStart{{33, 33}, {157, 33}, {33, 70}, {157, 70}, {33, 107}};

// A 375-point canvas at the top left of a window, so canvas points are window points.
// Text is measured with fixed metrics: at 19 points a character is 19 wide and a line 22.8
// high, so the 124-point text box holds 6 characters a row.
struct CanvasScreen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    std::shared_ptr<VidOraEditView> canvas;

    void SetUp() override {
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
        window->makeKeyAndVisible();
        canvas = std::make_shared<VidOraEditView>(gfx::Rect(0, 0, 375, 375));
        window->addSubview(canvas);
        base::RunLoop::main().runUntilIdle();
    }
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }

    JEditView& layers() { return *canvas->jEditView(); }
    std::shared_ptr<ui::View> top() { return layers().subviews().empty() ? nullptr : layers().subviews().back(); }
    std::shared_ptr<JTextFrameView> topFrame() { return std::dynamic_pointer_cast<JTextFrameView>(top()); }
    std::shared_ptr<JExpressionView> topSticker() { return std::dynamic_pointer_cast<JExpressionView>(top()); }

    void down(gfx::Point p) { window->touchBegan(p); }
    void move(gfx::Point p) { window->touchMoved(p); }
    void up(gfx::Point p) { window->touchEnded(p); }
    void tap(gfx::Point p) {
        down(p);
        up(p);
    }
    // Down at `from`, one move to `to` and up there.
    void drag(gfx::Point from, gfx::Point to) {
        down(from);
        move(to);
        up(to);
    }
    void advance(double seconds) { base::RunLoop::main().advance(seconds); }

    // A sticker picture of w x h pixels at scale 1.
    static gfx::Image picture(int w, int h, gfx::Color colour = gfx::Color::fromRGB255(40, 160, 90)) {
        return gfx::Image::filled(w, h, colour, 1.0);
    }
};

inline void expectPoint(gfx::Point actual, gfx::Point expected, double eps = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

inline void expectRect(const gfx::Rect& actual, const gfx::Rect& expected, double eps = 1e-9) {
    EXPECT_NEAR(actual.x(), expected.x(), eps);
    EXPECT_NEAR(actual.y(), expected.y(), eps);
    EXPECT_NEAR(actual.width(), expected.width(), eps);
    EXPECT_NEAR(actual.height(), expected.height(), eps);
}

}  // namespace canvas_test
