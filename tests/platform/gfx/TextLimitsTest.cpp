#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/gfx/internal/PangoText.h"

using gfx::AttributedString;
using gfx::Font;
using gfx::LineBreakMode;
using gfx::TextContainer;

namespace {

std::string limitsRepeat(const std::string& piece, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += piece;
    return s;
}

AttributedString limitsStyled(const std::string& text, LineBreakMode mode = LineBreakMode::WordWrap) {
    AttributedString s(text, Font::system(15));
    gfx::ParagraphStyle style;
    style.lineBreakMode = mode;
    s.setParagraphStyle(style);
    return s;
}

struct LimitsLine {
    int start, width, height;
    bool operator==(const LimitsLine&) const = default;
};

// The first `count` lines of a pango layout (start index in the text without the spaces
// pangoBoundedText adds, logical width and height).
std::vector<LimitsLine> limitsLines(PangoLayout* layout, const std::string& text, int count) {
    std::vector<LimitsLine> out;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const int start = pango_layout_iter_get_line_readonly(iter)->start_index;
        // Map back past the zero-width spaces before this point.
        int zw = 0;
        for (std::size_t at = text.find("\xE2\x80\x8B"); at != std::string::npos && static_cast<int>(at) < start;
             at = text.find("\xE2\x80\x8B", at + 3)) {
            ++zw;
        }
        out.push_back({start - 3 * zw, logical.width, logical.height});
    } while (static_cast<int>(out.size()) < count && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return out;
}

TEST(TextLimits, AHostileTextIsLaidOutOnlyAsFarAsItIsShown) {
    // Chinese, words, one unbroken word and empty lines: each far longer than any view shows.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"chinese", limitsRepeat("今天画了一格漫画，", 64 << 10)},
        {"words", limitsRepeat("hello world ", 64 << 10)},
        {"one word", limitsRepeat("abcdefghij", 40 << 10)},
        {"empty lines", limitsRepeat("a\n", 64 << 10)},
    };
    gfx::PangoTextMeasurer pango;
    const double lineHeight = pango.lineHeight(Font::system(15));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = gfx::TextMeasurer::laidOutBytes();
        const gfx::TextMetrics m = pango.measure(limitsStyled(c.text), TextContainer{260, 0});
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 32u << 10);
        EXPECT_TRUE(m.truncated);
        EXPECT_EQ(m.lineCount, 200);
        EXPECT_NEAR(m.size.height, 200 * lineHeight, 1.0);

        // Drawn as a label with no line limit draws it: the same caps.
        auto context = gfx::Context::create({300, 400}, 1.0);
        before = gfx::TextMeasurer::laidOutBytes();
        context->drawText(limitsStyled(c.text), gfx::Rect(0, 0, 260, m.size.height), 0);
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 32u << 10);
    }
    // A line limit lays out only about as much as those lines hold.
    const auto before = gfx::TextMeasurer::laidOutBytes();
    const gfx::TextMetrics two =
        pango.measure(limitsStyled(limitsRepeat("今天画了一格漫画，", 1 << 20), LineBreakMode::TruncateTail),
                      TextContainer{260, 2});
    EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 2u << 10);
    EXPECT_EQ(two.lineCount, 2);
    EXPECT_TRUE(two.truncated);
}

TEST(TextLimits, LongTextsBreakWherePangoBreaksThem) {
    AttributedString mixed(limitsRepeat("A long sentence, 一句很长的话，with a https://example.com/verylongaddresswithoutanybreakopportunityinsideitatall ", 3000),
                           Font::system(15));
    mixed.addFont(Font::boldSystem(22), {40, 200});
    mixed.addBackgroundColor(gfx::Color::fromRGB255(250, 240, 200), {300, 500});
    struct Case {
        const char* name;
        AttributedString text;
        double width;
        int maxLines;
    } cases[] = {
        {"chinese", limitsStyled(limitsRepeat("地铁上看到的一幕，忍不住画下来了。", 3000)), 260, 200},
        {"words", limitsStyled(limitsRepeat("Zoe draws a cat every day ", 3000)), 260, 200},
        {"one word", limitsStyled(limitsRepeat("abcdefghij", 2500)), 260, 200},
        {"emoji", limitsStyled(limitsRepeat("🐱🐶e\u0301", 2000)), 200, 200},
        {"paragraphs", limitsStyled(limitsRepeat("画\n\nabcdefghijabcdefghijabcdefghijabcdefghij\n", 3000)), 120, 200},
        {"char wrap", limitsStyled(limitsRepeat("Zoe draws a cat every day ", 3000), LineBreakMode::CharWrap), 260, 200},
        {"mixed fonts", mixed, 300, 200},
        {"two lines", limitsStyled(limitsRepeat("abcdefghij", 2500), LineBreakMode::TruncateTail), 260, 2},
        {"over the cap", limitsStyled(limitsRepeat("地铁上看到的一幕，忍不住画下来了。", 30000)), 260, 200},
    };
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    gfx::detail::preparePangoContext(context);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PangoLayout* whole = pango_layout_new(context);
        gfx::detail::configurePangoLayout(whole, c.text, c.width, c.maxLines, false);
        AttributedString storage;
        const AttributedString& laidOut = gfx::detail::pangoBoundedText(context, c.text, c.width, c.maxLines, storage);
        EXPECT_LT(laidOut.text().size(), c.text.text().size() + 3000);
        PangoLayout* bounded = pango_layout_new(context);
        gfx::detail::configurePangoLayout(bounded, laidOut, c.width, c.maxLines, false);
        EXPECT_EQ(limitsLines(bounded, laidOut.text(), c.maxLines), limitsLines(whole, c.text.text(), c.maxLines));
        const gfx::TextMetrics a = gfx::detail::pangoLayoutMetrics(whole, c.maxLines);
        const gfx::TextMetrics b = gfx::detail::pangoLayoutMetrics(bounded, c.maxLines);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.lineCount, b.lineCount);
        EXPECT_EQ(a.truncated, b.truncated);
        g_object_unref(whole);
        g_object_unref(bounded);
    }
    g_object_unref(context);
    g_object_unref(map);
}

TEST(TextLimits, EveryMeasurerKeepsTheSameCaps) {
    gfx::FixedTextMeasurer fixed;
    // Lines: no more than 200 however many are asked for.
    const std::string lines = limitsRepeat("a\n", 1000);
    for (int asked : {0, 300}) {
        const gfx::TextMetrics m = fixed.measure(AttributedString(lines, Font::system(10)), TextContainer{100, asked});
        EXPECT_EQ(m.lineCount, 200) << asked;
        EXPECT_DOUBLE_EQ(m.size.height, 200 * 12.0) << asked;
        EXPECT_TRUE(m.truncated);
    }
    EXPECT_EQ(fixed.measure(AttributedString(lines, Font::system(10)), TextContainer{100, 20}).lineCount, 20);
    // Characters: 10,000 units, the last one the cut's "…".
    const gfx::TextMetrics wide = fixed.measure(AttributedString(std::string(50000, 'x'), Font::system(10)), TextContainer{});
    EXPECT_DOUBLE_EQ(wide.size.width, 10000 * 10.0);
    EXPECT_TRUE(wide.truncated);
    const gfx::TextMetrics shorter = fixed.measure(AttributedString(std::string(10000, 'x'), Font::system(10)), TextContainer{});
    EXPECT_DOUBLE_EQ(shorter.size.width, 10000 * 10.0);
    EXPECT_FALSE(shorter.truncated);

    // The cut keeps the look of the characters before it.
    AttributedString styled(std::string(12000, 'x'), Font::system(10));
    styled.addFont(Font::system(20), {9000, 3000});
    const AttributedString part = gfx::laidOutPart(styled);
    std::string expected(9999, 'x');
    expected.append("…");
    EXPECT_EQ(part.text(), expected);
    EXPECT_EQ(part.fontAt(9999).size(), 20);
    EXPECT_EQ(part.fontAt(8999).size(), 10);
}

}  // namespace
