// Text drawn in frames of the screen: laid out once, as far down as it has shown, and kept
// from one frame to the next within a byte bound; labels lay out what their bounds show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/Context.h"
#include "platform/gfx/KeptTextLayouts.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace kept_text_test {

using gfx::Rect;

std::string keptTimes(const std::string& piece, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += piece;
    return s;
}

// Dark pixels (any channel under half) in rows [y0, y1) of a picture.
int keptInkIn(const gfx::Image& picture, int y0, int y1) {
    int ink = 0;
    for (int y = std::max(0, y0); y < std::min(y1, picture.pixelHeight()); ++y) {
        const std::uint32_t* row = picture.bitmap()->row(y);
        for (int x = 0; x < picture.pixelWidth(); ++x) {
            const std::uint32_t p = row[x];
            if (((p >> 16) & 0xFF) < 128 || ((p >> 8) & 0xFF) < 128 || (p & 0xFF) < 128) ++ink;
        }
    }
    return ink;
}

bool keptSamePixels(const gfx::Image& a, const gfx::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        if (std::memcmp(a.bitmap()->row(y), b.bitmap()->row(y), static_cast<std::size_t>(a.pixelWidth()) * 4) != 0) return false;
    }
    return true;
}

struct KeptText : ::testing::Test {
    void SetUp() override { gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>()); }
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }

    // A window with a scroll view holding one label of `text`, 300 points wide and as tall as
    // its lines.
    struct Screen {
        std::shared_ptr<ui::Window> window;
        std::shared_ptr<ui::ScrollView> scroll;
        std::shared_ptr<ui::Label> label;
    };
    Screen screen(const std::string& text) {
        Screen s;
        s.window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
        s.window->setBackgroundColor(gfx::Color::white());
        s.scroll = std::make_shared<ui::ScrollView>(s.window->bounds());
        s.window->addSubview(s.scroll);
        s.label = std::make_shared<ui::Label>();
        s.label->setFont(gfx::Font::system(15));
        s.label->setNumberOfLines(0);
        s.label->setText(text);
        const double height = s.label->sizeThatFits({300, 0}).height;
        s.label->setFrame(Rect(20, 100, 300, height));
        s.scroll->addSubview(s.label);
        s.scroll->setContentSize({375, height + 200});
        s.window->layoutIfNeeded();
        return s;
    }
    static gfx::Image frame(ui::Window& window, double scale = 2) {
        return ui::renderViewToPixels(window, static_cast<int>(375 * scale), static_cast<int>(667 * scale), true);
    }
};

TEST_F(KeptText, AFrameLaysOutALongTextOnceAndOnlyAsFarAsItHasShown) {
    // 1,500 short lines (6 KB, 33,000 points tall): each frame used to lay all of it out again.
    const std::string text = keptTimes("画\n", 1499) + "画";
    Screen s = screen(text);
    struct Step {
        const char* name;
        double offset;
        std::uint64_t atLeast, atMost;  // bytes laid out by the frame
    } steps[] = {
        // A block is some 1 KiB of whole lines, here 256 lines, 5,500 points.
        {"first frame: the first block", 0, 1, 1100},
        {"the same frame again", 0, 0, 0},
        {"a few screens down, within the first block", 3000, 0, 0},
        {"past it: the next block", 6000, 1, 1100},
        {"back up: laid out already", 100, 0, 0},
        {"down again", 6000, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        s.scroll->setContentOffset({0, step.offset});
        const auto before = gfx::TextMeasurer::laidOutBytes();
        const gfx::Image picture = frame(*s.window);
        const auto bytes = gfx::TextMeasurer::laidOutBytes() - before;
        EXPECT_GE(bytes, step.atLeast);
        EXPECT_LE(bytes, step.atMost);
        EXPECT_GT(keptInkIn(picture, 0, picture.pixelHeight()), 1000);
    }
    EXPECT_EQ(gfx::KeptTextLayouts::count(), 1u);
    EXPECT_GT(gfx::KeptTextLayouts::byteSize(), 0u);

    // What is drawn from the kept layout is what a layout made afresh draws, at the frame's
    // scale and at another.
    s.scroll->setContentOffset({0, 400});
    for (double scale : {2.0, 1.0}) {
        SCOPED_TRACE(scale);
        const gfx::Image kept = frame(*s.window, scale);
        const gfx::Image keptAgain = frame(*s.window, scale);
        gfx::KeptTextLayouts::setCapacity(0);
        const gfx::Image fresh = frame(*s.window, scale);
        gfx::KeptTextLayouts::setCapacity(gfx::KeptTextLayouts::kDefaultCapacity);
        EXPECT_TRUE(keptSamePixels(kept, fresh));
        EXPECT_TRUE(keptSamePixels(keptAgain, fresh));
        EXPECT_GT(keptInkIn(fresh, 0, fresh.pixelHeight()), 1000);
    }
}

TEST_F(KeptText, KeptLayoutsStayWithinTheirBytesAndOnlyFramesOfTheScreenKeepThem) {
    // Twenty texts of some 3 KB drawn in turn, with room for a few.
    gfx::KeptTextLayouts::setCapacity(256 << 10);
    std::vector<Screen> screens;
    for (int i = 0; i < 20; ++i) {
        screens.push_back(screen(std::to_string(i) + keptTimes("今天画了一格漫画，", 120)));
        frame(*screens.back().window);
        EXPECT_LE(gfx::KeptTextLayouts::byteSize(), 256u << 10);
    }
    EXPECT_GT(gfx::KeptTextLayouts::count(), 1u);
    EXPECT_LT(gfx::KeptTextLayouts::count(), 20u);
    // The last drawn is kept, the first is gone.
    auto laidOutByFrame = [&](Screen& s) {
        const auto before = gfx::TextMeasurer::laidOutBytes();
        frame(*s.window);
        return gfx::TextMeasurer::laidOutBytes() - before;
    };
    EXPECT_EQ(laidOutByFrame(screens.back()), 0u);
    EXPECT_GT(laidOutByFrame(screens.front()), 0u);

    // A picture of a view (made to be kept or sent) lays its text out afresh and keeps nothing.
    gfx::KeptTextLayouts::removeAll();
    Screen other = screen(keptTimes("画\n", 99) + "画");
    const auto before = gfx::TextMeasurer::laidOutBytes();
    const gfx::Image picture = ui::renderView(*other.scroll, 2, true);
    EXPECT_GT(gfx::TextMeasurer::laidOutBytes(), before);
    EXPECT_EQ(gfx::KeptTextLayouts::count(), 0u);
    EXPECT_GT(keptInkIn(picture, 0, picture.pixelHeight()), 100);
}

TEST_F(KeptText, ALabelLaysOutWhatItsBoundsShowOfAHugeText) {
    // 64 KB texts in a 300 × 40 label of any number of lines: a few lines are laid out (measured
    // for the label's text rectangle, then drawn), not the 10,000 units a text may be laid out
    // to, and once: the next frame draws the kept layout where the kept rectangle says; the
    // label keeps the text whole.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"one long word", keptTimes("abcdefghij", 6554)},
        {"letters joined by zero-width joiners", keptTimes("a\u200D", 16384)},
        {"one cluster of leading consonants", keptTimes("\u1100", 21846)},
        {"Chinese without a break", keptTimes("今天画了一格漫画", 2731)},
        {"short lines", keptTimes("画\n", 16384)},
    };
    // Counts the layouts made to place a label's text in its bounds.
    struct PlacingMeasurer : gfx::PangoTextMeasurer {
        int placed = 0;

    protected:
        gfx::TextMetrics measureLaidOutWithin(const gfx::AttributedString& text, const gfx::TextContainer& container,
                                              double maxHeight) override {
            ++placed;
            return gfx::PangoTextMeasurer::measureLaidOutWithin(text, container, maxHeight);
        }
    };
    auto measurer = std::make_shared<PlacingMeasurer>();
    gfx::TextMeasurer::setCurrent(measurer);
    for (const auto& c : cases) {
        for (int lines : {0, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", lines " + std::to_string(lines));
            gfx::KeptTextLayouts::removeAll();
            auto window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
            window->setBackgroundColor(gfx::Color::white());
            auto label = std::make_shared<ui::Label>(Rect(20, 20, 300, 40));
            label->setFont(gfx::Font::system(15));
            label->setNumberOfLines(lines);
            label->setLineBreakMode(gfx::LineBreakMode::WordWrap);  // a cluster ellipsized would show as "…" alone
            label->setText(c.text);
            window->addSubview(label);
            window->layoutIfNeeded();
            const auto before = gfx::TextMeasurer::laidOutBytes();
            const gfx::Image picture = ui::renderViewToPixels(*window, 750, 1334, true);
            EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 6000u);
            // Drawn again, nothing is laid out again: the kept layout is drawn where the label
            // placed it before (not measured again).
            const auto again = gfx::TextMeasurer::laidOutBytes();
            const int measured = measurer->placed;
            const gfx::Image second = ui::renderViewToPixels(*window, 750, 1334, true);
            EXPECT_EQ(gfx::TextMeasurer::laidOutBytes(), again);
            EXPECT_EQ(measurer->placed, measured);
            EXPECT_TRUE(keptSamePixels(picture, second));
            EXPECT_EQ(label->text().size(), c.text.size());
            // Its lines show, within the label.
            EXPECT_GT(keptInkIn(picture, 40, 120), 100);
            EXPECT_EQ(keptInkIn(picture, 122, 1334), 0);
        }
    }
}

}  // namespace kept_text_test
