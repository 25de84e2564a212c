#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

// A window on the default 375 × 667 screen, touches through it, the manual clock, and the
// fixed text measurer (15 pt rows are 18 pt high, a 12 pt unit is 12 pt wide).
namespace kit_test {

struct WindowFixture : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));

    void SetUp() override {
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
        window->makeKeyAndVisible();
    }
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }

    static void settle() { base::RunLoop::main().runUntilIdle(); }
    static void advance(double seconds) { base::RunLoop::main().advance(seconds); }
    void tap(gfx::Point p) {
        window->touchBegan(p);
        window->touchEnded(p);
        settle();
    }
    void tapView(const ui::View& view) { tap(view.convertRectToView(view.bounds(), nullptr).center()); }
    // A finger from `from` through `steps` (window points), `dt` seconds apart, then lifted.
    void drag(gfx::Point from, const std::vector<gfx::Point>& steps, double dt) {
        window->touchBegan(from);
        for (const gfx::Point& p : steps) {
            advance(dt);
            window->touchMoved(p);
        }
        window->touchEnded(steps.empty() ? from : steps.back());
    }
};

}  // namespace kit_test
