#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/gfx/internal/LaidOut.h"
#include "platform/gfx/internal/PangoText.h"
#include "platform/gfx/internal/Utf.h"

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
    int start, x, top, width, height;
    bool operator==(const LimitsLine&) const = default;
};

// Appends the lines of a pango layout of `text` from byte `begin`, its top `top` pango units
// down, until `out` holds `count` (0: every line): start index in the text without the spaces
// pangoBoundedText adds, and the line's logical box.
void limitsAddLines(PangoLayout* layout, const std::string& text, int begin, int top, int count,
                    std::vector<LimitsLine>& out) {
    std::vector<int> spaces;  // the zero-width spaces' places
    for (std::size_t at = text.find("\xE2\x80\x8B"); at != std::string::npos; at = text.find("\xE2\x80\x8B", at + 3)) {
        spaces.push_back(static_cast<int>(at));
    }
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        if (count > 0 && static_cast<int>(out.size()) >= count) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const int start = begin + pango_layout_iter_get_line_readonly(iter)->start_index;
        const auto zw = std::lower_bound(spaces.begin(), spaces.end(), start) - spaces.begin();
        out.push_back({start - 3 * static_cast<int>(zw), logical.x, top + logical.y, logical.width, logical.height});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

std::vector<LimitsLine> limitsLines(PangoLayout* layout, const std::string& text, int count) {
    std::vector<LimitsLine> out;
    limitsAddLines(layout, text, 0, 0, count, out);
    return out;
}

std::vector<LimitsLine> limitsLines(const gfx::detail::PangoBlocks& blocks, const std::string& text, int count) {
    std::vector<LimitsLine> out;
    for (const auto& block : blocks.blocks) {
        limitsAddLines(block.layout, text, static_cast<int>(block.begin), block.top, count, out);
    }
    return out;
}

TEST(TextLimits, AHostileTextIsLaidOutOnlyAsFarAsItIsShown) {
    // Chinese, words, one unbroken word and short lines: each far longer than the unit cap.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"chinese", limitsRepeat("今天画了一格漫画，", 64 << 10)},
        {"words", limitsRepeat("hello world ", 64 << 10)},
        {"one word", limitsRepeat("abcdefghij", 40 << 10)},
        {"short lines", limitsRepeat("a\n", 64 << 10)},
    };
    gfx::PangoTextMeasurer pango;
    const double lineHeight = pango.lineHeight(Font::system(15));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every line of the first 10,000 units, each of them measured about once.
        const std::size_t partBytes = gfx::laidOutPart(limitsStyled(c.text)).text().size();
        auto before = gfx::TextMeasurer::laidOutBytes();
        const gfx::TextMetrics m = pango.measure(limitsStyled(c.text), TextContainer{260, 0});
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 3 * partBytes);
        EXPECT_TRUE(m.truncated);
        EXPECT_GT(m.lineCount, 200);
        EXPECT_NEAR(m.size.height, m.lineCount * lineHeight, 1.0);

        // Drawn as a label with no line limit draws it: the same caps.
        auto context = gfx::Context::create({300, 400}, 1.0);
        before = gfx::TextMeasurer::laidOutBytes();
        context->drawText(limitsStyled(c.text), gfx::Rect(0, 0, 260, m.size.height), 0);
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 3 * partBytes);
    }
    // The short lines: 4,999 of "a", then "a…".
    EXPECT_EQ(pango.measure(limitsStyled(cases[3].text), TextContainer{260, 0}).lineCount, 5000);
    // A line limit lays out only about as much as those lines hold.
    const auto before = gfx::TextMeasurer::laidOutBytes();
    const gfx::TextMetrics two =
        pango.measure(limitsStyled(limitsRepeat("今天画了一格漫画，", 1 << 20), LineBreakMode::TruncateTail),
                      TextContainer{260, 2});
    EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 2u << 10);
    EXPECT_EQ(two.lineCount, 2);
    EXPECT_TRUE(two.truncated);
}

TEST(TextLimits, ATextInAShortBoxIsLaidOutDownToTheBox) {
    // Measured for a box 40 points tall, or for two lines: what lies below is not laid out,
    // however the text breaks (a window of the line breaker holding just two lines counted
    // none of them, and a limited text was broken to its very end).
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"chinese", limitsRepeat("今天画了一格漫画，", 16 << 10)},
        {"letters joined by zero-width joiners", limitsRepeat("a\u200D", 16 << 10)},
        {"one word", limitsRepeat("abcdefghij", 16 << 10)},
        {"short lines", limitsRepeat("a\n", 16 << 10)},
        {"a long paragraph after short lines", limitsRepeat("a\n", 1 << 10) + limitsRepeat("abcdefghij", 8 << 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::PangoTextMeasurer pango;
        const AttributedString text = limitsStyled(c.text, LineBreakMode::TruncateTail);
        auto before = gfx::TextMeasurer::laidOutBytes();
        const gfx::TextMetrics within = pango.measureWithin(text, TextContainer{300, 0}, 40);
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 4096u);
        EXPECT_GE(within.size.height, 40);
        EXPECT_TRUE(within.truncated);
        before = gfx::TextMeasurer::laidOutBytes();
        const gfx::TextMetrics two = pango.measure(text, TextContainer{300, 2});
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 4096u);
        EXPECT_EQ(two.lineCount, 2);

        // Measured whole first, the box is answered from that, laying out nothing.
        const gfx::TextMetrics whole = pango.measure(text, TextContainer{300, 0});
        before = gfx::TextMeasurer::laidOutBytes();
        const gfx::TextMetrics again = pango.measureWithin(text, TextContainer{300, 0}, 40);
        EXPECT_EQ(gfx::TextMeasurer::laidOutBytes(), before);
        EXPECT_EQ(again.size, whole.size);
        EXPECT_EQ(again.lineCount, whole.lineCount);
    }
    // A text that fits its box measures as it does whole.
    gfx::PangoTextMeasurer pango;
    const AttributedString poem = limitsStyled(limitsRepeat("床前明月光，疑是地上霜。\n", 1400) + limitsRepeat("举头望明月", 900));
    const gfx::TextMetrics within = pango.measureWithin(poem, TextContainer{300, 0}, 1e5);
    pango.clearCache();
    const gfx::TextMetrics whole = pango.measure(poem, TextContainer{300, 0});
    EXPECT_EQ(within.size, whole.size);
    EXPECT_EQ(within.lineCount, whole.lineCount);
    EXPECT_FALSE(within.truncated);
}

// A long paragraph is measured in the windows that break it into lines: each line laid out about
// once (it was laid out in its window, then again in the whole text), with the same answer, in
// windows that grow to a kilobyte (256 bytes each, the line-breaking cost most of the measure),
// also where every line breaks inside a run of short words.
TEST(TextLimits, ALongParagraphIsMeasuredInOnePass) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"emoji codes as typed", limitsRepeat("[1,e001]笑[e002][1,e003]哈哈[2,e010]ok ", 12000)},
        {"chinese", limitsRepeat("地铁上看到的一幕，忍不住画下来了。", 30000)},
        // No line may break between the letters, yet each is a word of its own.
        {"chinese joined by word joiners", limitsRepeat("今\u2060天\u2060画\u2060了\u2060", 30000)},
        {"words and short paragraphs", limitsRepeat("Zoe draws a cat every day\n\n", 12000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::PangoTextMeasurer pango;
        const AttributedString text = limitsStyled(c.text);
        const std::size_t partBytes = gfx::laidOutPart(text).text().size();
        auto before = gfx::TextMeasurer::laidOutBytes();
        const auto layoutsBefore = gfx::detail::pangoLayoutsMade();
        const gfx::TextMetrics m = pango.measure(text, TextContainer{300, 0});
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, partBytes * 11 / 10);
        EXPECT_LE(gfx::detail::pangoLayoutsMade() - layoutsBefore, partBytes / 1024 + 4);
        // The lines laid out whole give the same.
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* context = pango_font_map_create_context(map);
        gfx::detail::preparePangoContext(context);
        AttributedString storage;
        const AttributedString part = gfx::laidOutPart(text);
        const AttributedString& bounded = gfx::detail::pangoBoundedText(context, part, 300, 0, storage);
        gfx::detail::PangoBlocks blocks;
        gfx::detail::pangoLayOutBlocks(context, bounded, 300, 0, false, blocks);
        const gfx::TextMetrics whole = gfx::detail::pangoBlocksMetrics(blocks, 0);
        EXPECT_EQ(m.size, whole.size);
        EXPECT_EQ(m.lineCount, whole.lineCount);
        blocks.clear();
        g_object_unref(context);
        g_object_unref(map);
        // In a box, down to it: the same lines as far as they go.
        pango.clearCache();
        const gfx::TextMetrics within = pango.measureWithin(text, TextContainer{300, 0}, 500);
        EXPECT_TRUE(within.truncated);
        EXPECT_GE(within.size.height, 500);
        EXPECT_LT(within.size.height, 600);
    }
}

// What pango is not given is not told apart: a text measured for a row's height answers its
// label in any colours, in a font of another name that resolves alike, in any line-break mode
// that breaks no differently; a text measured as one line answers any container it fits.
TEST(TextLimits, TextsThatLayOutAlikeShareTheirMeasure) {
    gfx::PangoTextMeasurer pango;
    const std::string reply = "回复小鹿: " + limitsRepeat("[1,e001]笑[e002][1,e003]哈哈[2,e010]ok ", 12000);
    const Font font = Font::system(14);
    const gfx::Size rule = pango.boundingSize(reply, font, 317);  // a row's height rule
    AttributedString shown(reply, Font::named("Noto Sans CJK SC", 14), gfx::Color::gray());
    shown.addColor(gfx::Color::blue(), {0, 2});
    shown.addColor(gfx::Color::black(), {2, 2});
    gfx::ParagraphStyle truncating;
    truncating.lineBreakMode = LineBreakMode::TruncateTail;
    shown.setParagraphStyle(truncating);
    auto before = gfx::TextMeasurer::laidOutBytes();
    const gfx::TextMetrics label = pango.measureWithin(shown, TextContainer{317, 0}, std::ceil(rule.height));
    EXPECT_EQ(gfx::TextMeasurer::laidOutBytes(), before);
    EXPECT_EQ(label.size, rule);

    // One line: any width it fits answers, with or without a line limit; a narrower one does not.
    const std::string name = limitsRepeat("小鹿画画abc", 30000);
    const gfx::Size line = pango.singleLineSize(name, font);
    const AttributedString named = limitsStyled(name);
    AttributedString nameLabel(name, font, gfx::Color::red());
    nameLabel.setParagraphStyle(truncating);
    before = gfx::TextMeasurer::laidOutBytes();
    for (const TextContainer container : {TextContainer{line.width, 1}, TextContainer{line.width + 5, 0},
                                          TextContainer{1e7, 2}}) {
        const gfx::TextMetrics m = pango.measureWithin(nameLabel, container, 20);
        EXPECT_EQ(m.size, line);
        EXPECT_EQ(m.lineCount, 1);
        EXPECT_TRUE(m.truncated) << "cut at the caps";
    }
    EXPECT_EQ(gfx::TextMeasurer::laidOutBytes(), before);
    const gfx::TextMetrics narrower = pango.measure(nameLabel, TextContainer{line.width - 1, 1});
    EXPECT_GT(gfx::TextMeasurer::laidOutBytes(), before);
    EXPECT_LT(narrower.size.width, line.width);
}

// A colour change is no font change: kerning goes on across it, in measuring and in drawing.
TEST(TextLimits, AColourChangeKeepsTheKerning) {
    gfx::PangoTextMeasurer pango;
    const Font font = Font::named("Helvetica", 40);
    const AttributedString plain("AVAVAV", font);
    AttributedString coloured("AVAVAV", font);
    coloured.addColor(gfx::Color::red(), {1, 1});
    coloured.addColor(gfx::Color::blue(), {4, 2});
    const double width = pango.measure(plain, {}).size.width;
    // Measured by a measurer of its own: the plain text's measure kept in the cache would
    // answer for it (the two share their key).
    EXPECT_EQ(gfx::PangoTextMeasurer().measure(coloured, {}).size.width, width);
    EXPECT_EQ(pango.measure(coloured, {}).size.width, width);
    // Drawn: the last letter ends where it does in one colour.
    auto inkRight = [](const AttributedString& text) {
        auto context = gfx::Context::create({300, 60}, 1.0);
        context->setFillColor(gfx::Color::white());
        context->fillRect({0, 0, 300, 60});
        context->drawText(text, gfx::Rect(0, 0, 300, 60), 1);
        const gfx::Image picture = context->makeImage();
        int right = -1;
        for (int y = 0; y < picture.pixelHeight(); ++y) {
            for (int x = 0; x < picture.pixelWidth(); ++x) {
                if (picture.pixelARGB(x, y) != 0xFFFFFFFFu) right = std::max(right, x);
            }
        }
        return right;
    };
    EXPECT_EQ(inkRight(coloured), inkRight(plain));
    EXPECT_LT(width, pango.measure(AttributedString("AV", font), {}).size.width * 3) << "the pairs are kerned";
}

TEST(TextLimits, LongTextsBreakWherePangoBreaksThem) {
    AttributedString mixed(limitsRepeat("A long sentence, 一句很长的话，with a https://example.com/verylongaddresswithoutanybreakopportunityinsideitatall ", 3000),
                           Font::system(15));
    mixed.addFont(Font::boldSystem(22), {40, 200});
    mixed.addBackgroundColor(gfx::Color::fromRGB255(250, 240, 200), {300, 500});
    AttributedString mixedParagraphs(limitsRepeat("A long sentence, 一句很长的话，with https://example.com/verylongaddress\n", 9000),
                                     Font::system(15));
    mixedParagraphs.addFont(Font::boldSystem(22), {40, 200});
    mixedParagraphs.addFont(Font::system(9), {5000, 300});
    mixedParagraphs.addBackgroundColor(gfx::Color::fromRGB255(250, 240, 200), {3000, 500});
    auto styled = [](const std::string& text, gfx::TextAlignment alignment, double spacing,
                     LineBreakMode mode = LineBreakMode::WordWrap) {
        AttributedString s = limitsStyled(text, mode);
        gfx::ParagraphStyle style = s.paragraphStyle();
        style.alignment = alignment;
        style.lineSpacing = spacing;
        s.setParagraphStyle(style);
        return s;
    };
    const double noWidth = std::numeric_limits<double>::infinity();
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
        // Every line, in blocks of paragraphs.
        {"chinese, every line", limitsStyled(limitsRepeat("地铁上看到的一幕，忍不住画下来了。", 28000)), 260, 0},
        {"one word, every line", limitsStyled(limitsRepeat("abcdefghij", 6000)), 260, 0},
        {"paragraphs, every line", limitsStyled(limitsRepeat("画\n\nabcdefghijabcdefghijabcdefghijabcdefghij\n", 12000)), 120, 0},
        {"short lines centred and spaced", styled(limitsRepeat("床前明月光\n", 9000), gfx::TextAlignment::Center, 3), 260, 0},
        {"justified paragraphs", styled(limitsRepeat("Zoe draws a cat every day and posts it. Ten likes.\n", 9000),
                                        gfx::TextAlignment::Justified, 0), 200, 0},
        {"line ends of two characters, a break at the end",
         limitsStyled(limitsRepeat("第一行\r\n第二行很长很长很长很长很长很长很长很长很长\r\n\r\n", 9000) + "\n"), 150, 0},
        {"mixed fonts, every line", mixedParagraphs, 300, 0},
        {"truncated at line 300", limitsStyled(limitsRepeat("床前明月光，疑是地上霜。\n", 12000), LineBreakMode::TruncateTail),
         100, 300},
        {"clipped at line 300", limitsStyled(limitsRepeat("床前明月光，疑是地上霜。\n", 12000)), 100, 300},
        {"emoji codes as typed, every line", limitsStyled(limitsRepeat("[1,e001]笑[e002][1,e003]哈哈[2,e010]ok ", 9000)), 353, 0},
        {"spaced paragraphs, every line", styled(limitsRepeat("Zoe draws a cat every day 一句很长的话\n\n", 9000),
                                                 gfx::TextAlignment::Left, 4), 170, 0},
        {"right aligned without a width", styled(limitsRepeat("短\n长长长长\n", 6000), gfx::TextAlignment::Right, 0), noWidth, 0},
        {"without a width", limitsStyled(limitsRepeat("短\n长长长长\n", 6000)), noWidth, 0},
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
        const auto lines = limitsLines(whole, c.text.text(), c.maxLines);
        EXPECT_EQ(limitsLines(bounded, laidOut.text(), c.maxLines), lines);
        const gfx::TextMetrics a = gfx::detail::pangoLayoutMetrics(whole, c.maxLines);
        const gfx::TextMetrics b = gfx::detail::pangoLayoutMetrics(bounded, c.maxLines);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.lineCount, b.lineCount);
        EXPECT_EQ(a.truncated, b.truncated);
        // Laid out in blocks of paragraphs: the same lines in the same places.
        gfx::detail::PangoBlocks blocks;
        gfx::detail::pangoLayOutBlocks(context, laidOut, c.width, c.maxLines, false, blocks);
        EXPECT_EQ(limitsLines(blocks, laidOut.text(), c.maxLines), lines);
        const gfx::TextMetrics d = gfx::detail::pangoBlocksMetrics(blocks, c.maxLines);
        EXPECT_EQ(a.size, d.size);
        EXPECT_EQ(a.lineCount, d.lineCount);
        EXPECT_EQ(a.truncated, d.truncated);
        // Measured from the windows alone where they can tell: the same size and lines.
        if (gfx::detail::pangoWindowsMeasure(c.text, c.width, c.maxLines)) {
            gfx::detail::PangoWindowLines found;
            AttributedString unused;
            gfx::detail::pangoBoundedText(context, c.text, c.width, c.maxLines, unused, nullptr,
                                          std::numeric_limits<double>::infinity(), &found);
            if (const auto w = gfx::detail::pangoWindowMetrics(found)) {
                EXPECT_EQ(w->size, d.size);
                EXPECT_EQ(w->lineCount, d.lineCount);
                EXPECT_FALSE(w->truncated);
            }
        }
        if (c.maxLines == 0 && std::count(laidOut.text().begin(), laidOut.text().end(), '\n') > 100 &&
            c.text.paragraphStyle().alignment != gfx::TextAlignment::Right) {
            EXPECT_GT(blocks.blocks.size(), 4u);
        }
        g_object_unref(whole);
        g_object_unref(bounded);
    }
    g_object_unref(context);
    g_object_unref(map);
}

// U+0300 + i % 0x70: combining marks of every class in turn.
std::string limitsMarks(int count, int first = 0x300) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        const int mark = first + i % 0x70;
        s += static_cast<char>(0xC0 | (mark >> 6));
        s += static_cast<char>(0x80 | (mark & 0x3F));
    }
    return s;
}

std::string limitsTimes(const std::string& piece, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += piece;
    return s;
}

// Dark pixels (any channel under half) in rows [y0, y1) of a picture.
int limitsInkIn(const gfx::Image& picture, int y0, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(picture.pixelHeight(), y1); ++y) {
        for (int x = 0; x < picture.pixelWidth(); ++x) {
            const std::uint32_t p = picture.pixelARGB(x, y);
            if (((p >> 16) & 0xff) < 128 || ((p >> 8) & 0xff) < 128 || (p & 0xff) < 128) ++n;
        }
    }
    return n;
}

bool limitsSamePixels(const gfx::Image& a, const gfx::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (a.pixelARGB(x, y) != b.pixelARGB(x, y)) return false;
        }
    }
    return true;
}

TEST(TextLimits, ACharacterKeepsAtMostThirtyMarksWhereverItIsLaidOut) {
    const std::string acute = "\u0301", joiner = "\u200C", wordJoiner = "\u2060";
    struct Case {
        const char* name;
        std::string text, kept;
    } cases[] = {
        {"thirty-one marks", "a" + limitsTimes(acute, 31), "a" + limitsTimes(acute, 30)},
        {"a letter and 9,999 marks", "a" + limitsMarks(9999), "a" + limitsMarks(30)},
        {"format characters between marks count with them",
         "a" + limitsTimes(acute + joiner, 40) + "b", "a" + limitsTimes(acute + joiner, 15) + "b"},
        {"a run of format characters", "a" + limitsTimes(wordJoiner, 9990) + "b", "a" + limitsTimes(wordJoiner, 30) + "b"},
        {"spacing marks", "\u0915" + limitsTimes("\u093E", 40), "\u0915" + limitsTimes("\u093E", 30)},
        {"enclosing marks", "1" + limitsTimes("\u20DD", 40), "1" + limitsTimes("\u20DD", 30)},
        {"marks with nothing before them", limitsMarks(40) + "x", limitsMarks(30) + "x"},
        {"each letter its own thirty", limitsTimes("a" + limitsMarks(25), 3), limitsTimes("a" + limitsMarks(25), 3)},
        {"a space is a character", "a" + limitsMarks(20) + " " + limitsMarks(20), "a" + limitsMarks(20) + " " + limitsMarks(20)},
        {"real texts keep every mark", "Tiếng Việt ệ ǘ กิ่ง हिन्दी 👍🏽 👩‍👩‍👧 ℌ⃝",
         "Tiếng Việt ệ ǘ กิ่ง हिन्दी 👍🏽 👩‍👩‍👧 ℌ⃝"},
    };
    gfx::PangoTextMeasurer pango;
    gfx::FixedTextMeasurer fixed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AttributedString text(c.text, Font::system(15));
        EXPECT_EQ(gfx::laidOutPart(text).text(), c.kept);
        // Measured and drawn as the kept text, and said to be cut when anything was left out.
        const AttributedString kept(c.kept, Font::system(15));
        const bool cut = c.text != c.kept;
        for (gfx::TextMeasurer* m : {static_cast<gfx::TextMeasurer*>(&pango), static_cast<gfx::TextMeasurer*>(&fixed)}) {
            const auto before = gfx::TextMeasurer::laidOutBytes();
            const gfx::TextMetrics a = m->measure(text, TextContainer{260, 0});
            EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 2 * c.kept.size());
            const gfx::TextMetrics b = m->measure(kept, TextContainer{260, 0});
            EXPECT_EQ(a.size, b.size);
            EXPECT_EQ(a.lineCount, b.lineCount);
            EXPECT_EQ(a.truncated, cut);
        }
        auto drawn = [](const AttributedString& t) {
            auto context = gfx::Context::create({300, 200}, 2.0, true);
            context->setFillColor(gfx::Color::white());
            context->fillRect(gfx::Rect(0, 0, 300, 200));
            context->drawText(t, gfx::Rect(10, 80, 260, 100), 0);
            return context->makeImage();
        };
        const auto before = gfx::TextMeasurer::laidOutBytes();
        const gfx::Image picture = drawn(text);
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 2 * c.kept.size());
        EXPECT_TRUE(limitsSamePixels(picture, drawn(kept)));
        EXPECT_GT(limitsInkIn(picture, 0, 400), 0);
    }
    // The marks kept keep their looks, run by run.
    AttributedString coloured("a" + limitsTimes(acute, 20), Font::system(15), gfx::Color::red());
    coloured.append(limitsTimes(acute, 20) + "b", Font::system(15), gfx::Color::blue());
    const AttributedString part = gfx::laidOutPart(coloured);
    EXPECT_EQ(part.text(), "a" + limitsTimes(acute, 30) + "b");
    EXPECT_EQ(part.colorAt(20), gfx::Color::red());
    EXPECT_EQ(part.colorAt(21), gfx::Color::blue());
    EXPECT_EQ(part.colorAt(31), gfx::Color::blue());
}

TEST(TextLimits, AClusterThatCannotBeBrokenIsNotShapedAgainAndAgain) {
    // Runs that pango never breaks (one grapheme cluster), each within the unit cap: measuring
    // and drawing lay out each part of them once in its line-break window and once in the text,
    // give or take a window.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"leading consonants", limitsTimes("\u1100", 9999)},
        {"joined faces", limitsTimes("\U0001F469\u200D", 3333)},
        {"consonants, then a long word", limitsTimes("\u1100", 2000) + limitsRepeat("abcdefghij", 8000)},
        {"a long word, then consonants", limitsRepeat("abcdefghij", 5000) + limitsTimes("\u1100", 5000)},
    };
    gfx::PangoTextMeasurer pango;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AttributedString text = limitsStyled(c.text);
        const std::size_t partBytes = gfx::laidOutPart(text).text().size();
        auto before = gfx::TextMeasurer::laidOutBytes();
        const gfx::TextMetrics m = pango.measure(text, TextContainer{260, 0});
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 2 * partBytes + 2048);
        EXPECT_GE(m.lineCount, 1);
        auto context = gfx::Context::create({300, 400}, 1.0);
        before = gfx::TextMeasurer::laidOutBytes();
        context->drawText(text, gfx::Rect(0, 0, 260, m.size.height), 0);
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 2 * partBytes + 2048);
    }
}

TEST(TextLimits, EveryLineOfATextWithinTheCapsIsMeasuredAndDrawn) {
    // A comic's 300-line text block and a 600-line poem: as tall as their lines.
    gfx::FixedTextMeasurer fixed;
    const std::string block = limitsTimes("行\n", 299) + "行";
    const gfx::TextMetrics fixedBlock = fixed.measure(AttributedString(block, Font::system(16)), TextContainer{100, 0});
    EXPECT_EQ(fixedBlock.lineCount, 300);
    EXPECT_NEAR(fixedBlock.size.height, 5760, 1e-6);
    EXPECT_FALSE(fixedBlock.truncated);
    EXPECT_EQ(fixed.measure(AttributedString(block, Font::system(16)), TextContainer{100, 250}).lineCount, 250);

    gfx::PangoTextMeasurer pango;
    const std::string poem = limitsTimes("床前明月光，疑是地上霜。\n", 599) + "举头望明月，低头思故乡。";
    const double lineHeight = pango.lineHeight(Font::system(15));
    const gfx::TextMetrics m = pango.measure(limitsStyled(poem), TextContainer{345, 0});
    EXPECT_EQ(m.lineCount, 600);
    EXPECT_NEAR(m.size.height, 600 * lineHeight, 1.0);
    EXPECT_FALSE(m.truncated);
    // Drawn with its end in view: the last line is there, nothing below it.
    auto context = gfx::Context::create({345, 200}, 1.0, true);
    context->setFillColor(gfx::Color::white());
    context->fillRect(gfx::Rect(0, 0, 345, 200));
    context->drawText(limitsStyled(poem), gfx::Rect(0, 150 - m.size.height, 345, m.size.height), 0);
    const gfx::Image end = context->makeImage();
    EXPECT_GT(limitsInkIn(end, static_cast<int>(150 - lineHeight), 150), 100);
    EXPECT_EQ(limitsInkIn(end, 152, 200), 0);
}

TEST(TextLimits, DrawingATallTextDrawsTheLinesThatShow) {
    // 5,000 short lines scrolled to their middle in a screen: about thirty lines reach it.
    const std::string lines = limitsTimes("画\n", 4999) + "画";
    gfx::PangoTextMeasurer pango;
    const gfx::TextMetrics m = pango.measure(limitsStyled(lines), TextContainer{260, 0});
    ASSERT_EQ(m.lineCount, 5000);
    auto screen = gfx::Context::create({375, 667}, 2.0, true);
    screen->setFillColor(gfx::Color::white());
    screen->fillRect(gfx::Rect(0, 0, 375, 667));
    const auto shown = gfx::detail::shownTextLines();
    const auto laidOut = gfx::TextMeasurer::laidOutBytes();
    screen->drawText(limitsStyled(lines), gfx::Rect(10, -m.size.height / 2, 260, m.size.height), 0);
    EXPECT_LE(gfx::detail::shownTextLines() - shown, 667 / pango.lineHeight(Font::system(15)) + 3);
    EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - laidOut, 3 * lines.size());
    EXPECT_GT(limitsInkIn(screen->makeImage(), 0, 2 * 667), 1000);

    // Lines whose ink reaches into the clip from outside are drawn: a band of a picture equals
    // the same band of the whole picture. Lines 40 points apart, every other one a letter with
    // 30 marks stacked over and under it, whose ink alone reaches the bands in the gaps.
    const std::string plain = "画画画画画画画画画画", marked = "a" + limitsMarks(30);
    AttributedString tall(limitsTimes(plain + "\n" + marked + "\n", 120), Font::system(15));
    tall.addBackgroundColor(gfx::Color::fromRGB255(250, 200, 40), {200, 3000});
    gfx::ParagraphStyle spaced;
    spaced.alignment = gfx::TextAlignment::Center;
    spaced.lineSpacing = 40;
    tall.setParagraphStyle(spaced);
    const double plainHeight = pango.measure(AttributedString(plain, Font::system(15)), {}).size.height;
    const double markedHeight = pango.measure(AttributedString(marked, Font::system(15)), {}).size.height;
    const double markedTop = 60 * (plainHeight + markedHeight) + plainHeight + 40 * 121;  // the 61st
    auto picture = [&](std::optional<gfx::Rect> band) {
        auto c = gfx::Context::create({220, 300}, 2.0, true);
        c->setFillColor(gfx::Color::white());
        c->fillRect(gfx::Rect(0, 0, 220, 300));
        if (band) c->clipToRect(*band);
        c->drawText(tall, gfx::Rect(10, 150 - markedTop, 200, 1e5), 0);
        return c->makeImage();
    };
    const gfx::Image whole = picture(std::nullopt);
    for (double top : {150.0 - 36, 150.0 + markedHeight + 4, 0.0, 250.0}) {
        SCOPED_TRACE(top);
        const gfx::Rect band(0, top, 220, 32);
        const gfx::Rect pixels(0, 2 * top, 440, 64);
        EXPECT_TRUE(limitsSamePixels(picture(band).cropped(pixels), whole.cropped(pixels)));
    }
    EXPECT_GT(limitsInkIn(whole, 2 * (150 - 36), 2 * (150 - 4)), 0);
    EXPECT_GT(limitsInkIn(whole, static_cast<int>(2 * (150 + markedHeight + 4)), static_cast<int>(2 * (150 + markedHeight + 36))), 0);
}

TEST(TextLimits, ATallParagraphIsLaidOutDownToTheClip) {
    // One paragraph of 16 KB without a line break (a description of emoji codes) in a box as
    // tall as its text: a screen showing its top lays out about a screenful of it, and scrolling
    // on lays out further, with the pixels of a screen that drew it there first.
    const std::string codes = limitsRepeat("[1,e001]笑[e002][1,e003]哈哈[2,e010]", 16000);
    const AttributedString text = limitsStyled(codes);
    gfx::PangoTextMeasurer pango;
    const gfx::TextMetrics m = pango.measure(text, TextContainer{335, 0});
    ASSERT_GT(m.size.height, 6 * 667);
    auto screen = [] {
        auto c = gfx::Context::create({375, 667}, 2.0, true);
        c->setFillColor(gfx::Color::white());
        c->fillRect(gfx::Rect(0, 0, 375, 667));
        return c;
    };
    auto scrolled = screen();
    const auto laidOut = gfx::TextMeasurer::laidOutBytes();
    scrolled->drawText(text, gfx::Rect(20, 100, 335, m.size.height), 0);
    EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - laidOut, codes.size() / 2);
    EXPECT_GT(limitsInkIn(scrolled->makeImage(), 2 * 600, 2 * 667), 1000) << "the screen is written to its bottom";
    for (double top : {-m.size.height / 2, 600 - m.size.height}) {
        SCOPED_TRACE(top);
        scrolled->setFillColor(gfx::Color::white());
        scrolled->fillRect(gfx::Rect(0, 0, 375, 667));
        scrolled->drawText(text, gfx::Rect(20, top, 335, m.size.height), 0);
        auto fresh = screen();
        fresh->drawText(text, gfx::Rect(20, top, 335, m.size.height), 0);
        const gfx::Image shown = scrolled->makeImage();
        EXPECT_TRUE(limitsSamePixels(shown, fresh->makeImage()));
        EXPECT_GT(limitsInkIn(shown, 0, 2 * 600), 1000);
    }
    // The end in view: the last line is there and nothing below it.
    const gfx::Image end = scrolled->makeImage();
    EXPECT_GT(limitsInkIn(end, 2 * 580, 2 * 600), 100);
    EXPECT_EQ(limitsInkIn(end, 2 * 602, 2 * 667), 0);
}

TEST(TextLimits, CaretsStandInTheTextAsItIsDrawn) {
    // Carets of a typed text are found in what is drawn of it: the same lines at the same cost,
    // and an index of the whole text back from a point.
    gfx::PangoTextMeasurer pango;
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    gfx::detail::preparePangoContext(context);
    // Within the caps: as one pango layout of the whole text places them, lines broken inside
    // words included.
    for (const std::string& text : {limitsRepeat("abcdefghij", 6000), limitsRepeat("画画\n短\nZoe draws a cat ", 6000)}) {
        const AttributedString styled = limitsStyled(text);
        PangoLayout* whole = pango_layout_new(context);
        gfx::detail::configurePangoLayout(whole, styled, 260, 0, false);
        for (std::size_t index : {std::size_t{0}, std::size_t{37}, std::size_t{38}, std::size_t{1001}, std::size_t{2999},
                                  styled.length()}) {
            SCOPED_TRACE(index);
            PangoRectangle strong;
            pango_layout_get_cursor_pos(whole, static_cast<int>(gfx::detail::byteOffsetForUtf16(text, index, false)), &strong,
                                        nullptr);
            const gfx::Rect caret = pango.caretRect(styled, TextContainer{260, 0}, index);
            EXPECT_NEAR(caret.x(), strong.x / double(PANGO_SCALE), 1e-6);
            EXPECT_NEAR(caret.y(), strong.y / double(PANGO_SCALE), 1e-6);
            const gfx::Point middle{caret.x() + 0.1, caret.y() + caret.height() / 2};
            EXPECT_EQ(pango.caretIndexAtPoint(styled, TextContainer{260, 0}, middle), index);
        }
        g_object_unref(whole);
    }
    // Past the caps: a letter with 9,990 marks, then more text.
    const std::string marked = "a" + limitsMarks(9990) + "bc";
    const std::string kept = "a" + limitsMarks(30) + "bc";
    auto before = gfx::TextMeasurer::laidOutBytes();
    const gfx::Rect atB = pango.caretRect(limitsStyled(marked), TextContainer{260, 0}, 9991);
    EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 1u << 10);
    EXPECT_EQ(atB, pango.caretRect(limitsStyled(kept), TextContainer{260, 0}, 31));
    EXPECT_EQ(pango.caretIndexAtPoint(limitsStyled(marked), TextContainer{260, 0}, {atB.x() + 0.1, 5}), 9991u);
    EXPECT_EQ(pango.caretIndexAtPoint(limitsStyled(marked), TextContainer{260, 0}, {500, 5}), 9993u);
    // A 300 KB word pasted: the caret at its end stands at the cut, and the cut's end is the
    // text's end.
    const std::string pasted = limitsRepeat("verylongwordwithoutanybreak", 300 << 10);
    before = gfx::TextMeasurer::laidOutBytes();
    const gfx::Rect end = pango.caretRect(limitsStyled(pasted), TextContainer{260, 0}, pasted.size());
    EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 40u << 10);
    EXPECT_GT(end.y(), 200 * end.height());
    EXPECT_EQ(pango.caretIndexAtPoint(limitsStyled(pasted), TextContainer{260, 0}, {1000, end.maxY() + 100}),
              pasted.size());
    g_object_unref(context);
    g_object_unref(map);
}

TEST(TextLimits, EveryMeasurerKeepsTheSameCaps) {
    gfx::FixedTextMeasurer fixed;
    // Lines: every one of them, or as many as asked for.
    const std::string lines = limitsRepeat("a\n", 1000);
    const gfx::TextMetrics all = fixed.measure(AttributedString(lines, Font::system(10)), TextContainer{100, 0});
    EXPECT_EQ(all.lineCount, 501);
    EXPECT_NEAR(all.size.height, 501 * 12.0, 1e-6);
    EXPECT_FALSE(all.truncated);
    const gfx::TextMetrics asked = fixed.measure(AttributedString(lines, Font::system(10)), TextContainer{100, 300});
    EXPECT_EQ(asked.lineCount, 300);
    EXPECT_TRUE(asked.truncated);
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
