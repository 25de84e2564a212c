#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/gfx/TextMeasurer.h"

using gfx::AttributedString;
using gfx::Color;
using gfx::Font;
using gfx::LineBreakMode;
using gfx::Size;
using gfx::TextContainer;

namespace {

constexpr double kNoWidth = std::numeric_limits<double>::infinity();

AttributedString textStyled(const std::string& text, const Font& font, LineBreakMode mode = LineBreakMode::WordWrap,
                            double spacing = 0) {
    AttributedString s(text, font);
    gfx::ParagraphStyle style;
    style.lineBreakMode = mode;
    style.lineSpacing = spacing;
    s.setParagraphStyle(style);
    return s;
}

TEST(Text, FixedMeasurerIsPlainArithmetic) {
    gfx::FixedTextMeasurer m;  // 1 em per UTF-16 unit, lines 1.2 em
    const struct {
        const char* what;
        std::string text;
        double size;
        double width;
        LineBreakMode mode;
        double spacing;
        int maxLines;
        Size expected;
        int lines;
    } cases[] = {
        {"one line", "abc", 10, kNoWidth, LineBreakMode::WordWrap, 0, 0, {30, 12}, 1},
        {"chinese", "多谢", 15, kNoWidth, LineBreakMode::WordWrap, 0, 0, {30, 18}, 1},
        {"emoji is two units", "a😀", 10, kNoWidth, LineBreakMode::WordWrap, 0, 0, {30, 12}, 1},
        {"words wrap", "ab cd ef", 10, 50, LineBreakMode::WordWrap, 0, 0, {50, 24}, 2},
        {"long word falls back to characters", "abcdefgh", 10, 30, LineBreakMode::WordWrap, 0, 0, {30, 36}, 3},
        {"char wrap", "abcdef", 10, 25, LineBreakMode::CharWrap, 0, 0, {20, 36}, 3},
        {"CJK breaks anywhere", "一二三四五", 10, 25, LineBreakMode::WordWrap, 0, 0, {20, 36}, 3},
        {"explicit breaks and an empty line", "ab\n\ncd", 10, kNoWidth, LineBreakMode::WordWrap, 0, 0, {20, 36}, 3},
        {"line spacing between lines", "ab\n\ncd", 10, kNoWidth, LineBreakMode::WordWrap, 4, 0, {20, 44}, 3},
        {"max lines", "一二三四五", 10, 25, LineBreakMode::TruncateTail, 0, 2, {20, 24}, 2},
        {"trailing spaces do not count", "ab  ", 10, kNoWidth, LineBreakMode::WordWrap, 0, 0, {20, 12}, 1},
        {"empty", "", 10, kNoWidth, LineBreakMode::WordWrap, 0, 0, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        const auto metrics = m.measure(textStyled(c.text, Font::system(c.size), c.mode, c.spacing),
                                       TextContainer{c.width, c.maxLines});
        EXPECT_DOUBLE_EQ(metrics.size.width, c.expected.width) << c.what;
        EXPECT_DOUBLE_EQ(metrics.size.height, c.expected.height) << c.what;
        EXPECT_EQ(metrics.lineCount, c.lines) << c.what;
    }
    // Mixed sizes: widths add up, the line takes the tallest font.
    AttributedString mixed("abcd", Font::system(10));
    mixed.addFont(Font::system(20), {2, 2});
    EXPECT_EQ(m.measure(mixed, {}).size, (Size{60, 24}));
    EXPECT_TRUE(m.measure(textStyled("一二三四五", Font::system(10)), TextContainer{25, 2}).truncated);
    EXPECT_DOUBLE_EQ(m.lineHeight(Font::system(15)), 18);
    // The 18-pt rows of a 15-pt text view: ceil(h / 18) rows.
    EXPECT_EQ(std::ceil(m.boundingSize("一二三四五六七八九十", Font::system(15), 60).height / 18), 3);
}

TEST(Text, AttributeRangesAreUtf16AndNeverSplitACharacter) {
    // "a😀中b": a = 1 unit, 😀 = 2 units (4 bytes), 中 = 1 unit (3 bytes), b = 1 unit.
    AttributedString s("a😀中b", Font::system(12), Color::black());
    EXPECT_EQ(s.length(), 5u);
    EXPECT_EQ(gfx::utf16Length("a😀中b"), 5u);
    s.addColor(Color::red(), {1, 2});        // exactly the emoji
    s.addColor(Color::blue(), {4, 100});     // b, clipped to the text
    s.addFont(Font::boldSystem(12), {2, 2});  // starts inside the emoji: widens to all of it
    s.addColor(Color::green(), {50, 3});     // outside: nothing
    s.addColor(Color::green(), {SIZE_MAX, SIZE_MAX});
    const auto runs = s.runs();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].begin, 0u);
    EXPECT_EQ(runs[0].end, 1u);
    EXPECT_EQ(runs[1].begin, 1u);
    EXPECT_EQ(runs[1].end, 5u);
    EXPECT_EQ(runs[1].color, Color::red());
    EXPECT_TRUE(runs[1].font.isBold());
    EXPECT_EQ(runs[2].begin, 5u);  // 中: bold from the widened range, black
    EXPECT_EQ(runs[2].end, 8u);
    EXPECT_TRUE(runs[2].font.isBold());
    EXPECT_EQ(runs[2].color, Color::black());
    EXPECT_EQ(runs[3].color, Color::blue());
    EXPECT_EQ(runs[3].end, s.text().size());
    EXPECT_EQ(s.colorAt(2), Color::red());
    EXPECT_EQ(s.colorAt(4), Color::blue());
    EXPECT_EQ(s.fontAt(0), Font::system(12));

    // Appending keeps each part's own attributes.
    AttributedString joined("评论:", Font::system(14), Color::gray());
    joined.append("多谢", Font::boldSystem(14), Color::red());
    EXPECT_EQ(joined.length(), 5u);
    EXPECT_EQ(joined.colorAt(0), Color::gray());
    EXPECT_EQ(joined.colorAt(3), Color::red());
    EXPECT_TRUE(joined.fontAt(4).isBold());

    // Invalid UTF-8 is replaced, not passed on.
    const AttributedString bad("ab\xff\xc3", Font::system(12));
    EXPECT_EQ(bad.text(), "ab\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(bad.length(), 4u);
    // Wherever the bad bytes fall among long runs of plain letters (read eight at a time).
    for (std::size_t at = 0; at < 20; ++at) {
        std::string letters(24, 'x');
        letters.insert(at, "\xff\xe4\xbd");  // a stray byte and a cut-short character: three replaced
        const AttributedString repaired(letters + "\xe4\xbd\xa0", Font::system(12));
        EXPECT_EQ(repaired.text(), std::string(at, 'x') + "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" + std::string(24 - at, 'x') + "\xe4\xbd\xa0");
    }
}

TEST(Text, FontsMapToInstalledFamilies) {
    const struct {
        Font font;
        const char* families;
        bool bold;
    } cases[] = {
        {Font::system(15), "Noto Sans CJK SC", false},
        {Font::boldSystem(15), "Noto Sans CJK SC", true},
        {Font::named("Helvetica", 12), "Liberation Sans,DejaVu Sans,Noto Sans CJK SC", false},
        {Font::named("HelveticaNeue", 14), "Liberation Sans,DejaVu Sans,Noto Sans CJK SC", false},
        {Font::named("Helvetica-Bold", 14), "Liberation Sans,DejaVu Sans,Noto Sans CJK SC", true},
        {Font::named("HiraKakuProN-W3", 13), "Noto Sans CJK SC", false},
        {Font::named("CourierNewPSMT", 16), "Liberation Mono,DejaVu Sans Mono,Noto Sans Mono CJK SC", false},
        {Font::named("FZKaTong-M19S", 19), "Noto Sans CJK SC", false},
        {Font::named("HYHeiLiZhiTiJ", 19), "Noto Sans CJK SC", false},
        {Font::named("Some,Font", 10), "Some Font,Noto Sans CJK SC", false},
        {Font::named("Noto Sans CJK SC", 14), "Noto Sans CJK SC", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.font.families(), c.families) << c.font.name();
        EXPECT_EQ(c.font.isBold(), c.bold) << c.font.name();
    }
    EXPECT_EQ(Font::defaultAttributed(), Font::named("Helvetica", 12));
}

TEST(Text, PangoMeasuresChineseAndWrapsItAtAWidth) {
    gfx::PangoTextMeasurer m;
    const Font font = Font::system(15);
    const double lineHeight = m.lineHeight(font);
    EXPECT_GT(lineHeight, 15);
    EXPECT_LT(lineHeight, 30);

    // Noto Sans CJK sets each Han character one em wide.
    const Size one = m.singleLineSize("测试一行的高度", font);
    EXPECT_NEAR(one.width, 7 * 15, 1.0);
    EXPECT_NEAR(one.height, lineHeight, 0.5);

    const auto wrapped = m.measure(AttributedString("测试一行的高度", font), TextContainer{50, 0});
    EXPECT_EQ(wrapped.lineCount, 3);
    EXPECT_LE(wrapped.size.width, 50);
    EXPECT_NEAR(wrapped.size.height, 3 * lineHeight, 0.5);

    // Line spacing goes between lines only.
    const auto spaced = m.measure(textStyled("测试一行的高度", font, LineBreakMode::WordWrap, 5), TextContainer{50, 0});
    EXPECT_NEAR(spaced.size.height - wrapped.size.height, 10, 0.1);

    // One line with tail truncation stays within the width.
    const auto truncated =
        m.measure(textStyled("测试一行的高度测试一行的高度", font, LineBreakMode::TruncateTail), TextContainer{60, 1});
    EXPECT_EQ(truncated.lineCount, 1);
    EXPECT_TRUE(truncated.truncated);
    EXPECT_LE(truncated.size.width, 60);
    // Word wrap with a line limit keeps the first lines.
    const auto limited = m.measure(AttributedString("测试一行的高度", font), TextContainer{50, 2});
    EXPECT_EQ(limited.lineCount, 2);
    EXPECT_TRUE(limited.truncated);
    EXPECT_NEAR(limited.size.height, 2 * lineHeight, 0.5);

    // Chinese inside a Latin face falls back to CJK glyphs of the same width.
    EXPECT_NEAR(m.singleLineSize("中文", Font::named("Helvetica", 12)).width, 24, 0.5);
    EXPECT_GT(m.singleLineSize("Hello", Font::named("CourierNewPSMT", 16)).width, 0);
    EXPECT_EQ(m.singleLineSize("", font), (Size{0, 0}));

    // Emoji and attributed ranges measure without trouble.
    AttributedString emoji("评论😀多谢", font, Color::black());
    emoji.addColor(Color::red(), {2, 2});
    EXPECT_GT(m.measure(emoji, {}).size.width, 4 * 15);
}

AttributedString textAligned(const std::string& text, const Font& font, gfx::TextAlignment alignment) {
    AttributedString s(text, font);
    gfx::ParagraphStyle style;
    style.alignment = alignment;
    s.setParagraphStyle(style);
    return s;
}

// Carets stand where the text is drawn: after the characters before them, on their wrapped
// line, moved by the alignment; a point finds the nearer edge of the character under it.
TEST(Text, CaretsFollowWrappingAndAlignmentWithFixedMetrics) {
    gfx::FixedTextMeasurer m;  // 10-pt text: 10 per unit, 12-pt lines
    const Font font = Font::system(10);
    using gfx::TextAlignment;
    const struct {
        const char* what;
        std::string text;
        TextAlignment alignment;
        double width;
        std::size_t index;
        gfx::Rect caret;
    } cases[] = {
        {"after typed text, centred", "喵喵喵1", TextAlignment::Center, 100, 4, {70, 0, 0, 12}},
        {"between characters, centred", "喵喵喵1", TextAlignment::Center, 100, 2, {50, 0, 0, 12}},
        {"left", "喵喵喵1", TextAlignment::Left, 100, 4, {40, 0, 0, 12}},
        {"right", "喵喵喵1", TextAlignment::Right, 100, 0, {60, 0, 0, 12}},
        {"empty text, centred", "", TextAlignment::Center, 100, 0, {50, 0, 0, 12}},
        {"on the wrapped line", "一二三四五", TextAlignment::Left, 25, 3, {10, 12, 0, 12}},
        {"wrapped and centred", "一二三四五", TextAlignment::Center, 25, 5, {17.5, 24, 0, 12}},
        {"after a final line break", "ab\n", TextAlignment::Left, 100, 3, {0, 12, 0, 12}},
        {"past the end is the end", "ab", TextAlignment::Left, 100, 9, {20, 0, 0, 12}},
        {"an emoji is two units", "a😀b", TextAlignment::Left, 100, 3, {30, 0, 0, 12}},
    };
    for (const auto& c : cases) {
        const gfx::Rect r = m.caretRect(textAligned(c.text, font, c.alignment), TextContainer{c.width, 0}, c.index);
        EXPECT_DOUBLE_EQ(r.x(), c.caret.x()) << c.what;
        EXPECT_DOUBLE_EQ(r.y(), c.caret.y()) << c.what;
        EXPECT_DOUBLE_EQ(r.height(), c.caret.height()) << c.what;
    }
    const AttributedString centred = textAligned("喵喵喵1", font, TextAlignment::Center);  // drawn from x 30 to 70
    EXPECT_EQ(m.caretIndexAtPoint(centred, {100, 0}, {44, 5}), 1u);   // on the first character's far half
    EXPECT_EQ(m.caretIndexAtPoint(centred, {100, 0}, {46, 5}), 2u);
    EXPECT_EQ(m.caretIndexAtPoint(centred, {100, 0}, {95, 5}), 4u);   // right of the text: its end
    EXPECT_EQ(m.caretIndexAtPoint(centred, {100, 0}, {5, 50}), 0u);   // below and left: the last line's start
    const AttributedString wrapped = textAligned("一二三四五", font, TextAlignment::Left);
    EXPECT_EQ(m.caretIndexAtPoint(wrapped, {25, 0}, {19, 13}), 4u);  // second line, after its second character
    EXPECT_EQ(m.caretIndexAtPoint(wrapped, {25, 0}, {30, -10}), 2u);  // above: the first line's end
}

// The same with the installed face: after typed text in a centred line, the caret is at the
// right edge of the drawn text, not at the text's width from the left.
TEST(Text, PangoCaretsStandAfterTheTextAsItIsDrawn) {
    gfx::PangoTextMeasurer m;
    const Font font = Font::system(19);
    const AttributedString centred = textAligned("喵喵喵1", font, gfx::TextAlignment::Center);
    const double textWidth = m.singleLineSize("喵喵喵1", font).width;
    const gfx::Rect end = m.caretRect(centred, TextContainer{114, 0}, 4);
    EXPECT_NEAR(end.x(), (114 - textWidth) / 2 + textWidth, 0.5);
    EXPECT_NEAR(end.height(), m.lineHeight(font), 0.5);
    EXPECT_NEAR(m.caretRect(centred, TextContainer{114, 0}, 2).x(), (114 - textWidth) / 2 + 2 * 19, 0.5);
    EXPECT_NEAR(m.caretRect(textAligned("", font, gfx::TextAlignment::Center), TextContainer{114, 0}, 0).x(), 57, 0.5);
    // The second line of a wrapped text.
    const gfx::Rect second = m.caretRect(textAligned("一二三四五六七", font, gfx::TextAlignment::Left), TextContainer{114, 0}, 7);
    EXPECT_NEAR(second.y(), m.lineHeight(font), 0.5);
    EXPECT_NEAR(second.x(), 19, 0.5);
    // Points find the nearer character edge.
    const double left = (114 - textWidth) / 2;
    EXPECT_EQ(m.caretIndexAtPoint(centred, {114, 0}, {left + 19 + 4, 10}), 1u);
    EXPECT_EQ(m.caretIndexAtPoint(centred, {114, 0}, {left + 19 + 15, 10}), 2u);
    EXPECT_EQ(m.caretIndexAtPoint(centred, {114, 0}, {113, 10}), 4u);
}

// A text view asks for its caret after every keystroke: the lines found for the last caret
// answer again while the text and the width are the same (each line of the text laid out
// about once), and a caret asked again lays out its own line.
TEST(Text, PangoLaysOutATextForItsCaretsOnceWhileItStays) {
    gfx::PangoTextMeasurer m;
    const Font font = Font::system(15);
    std::string long_;
    while (long_.size() < 20000) long_ += "今天画了一格漫画 and a few words ";
    const AttributedString text = textAligned(long_, font, gfx::TextAlignment::Left);
    const std::size_t part = gfx::laidOutPart(text).text().size();
    auto before = gfx::TextMeasurer::laidOutBytes();
    const gfx::Rect end = m.caretRect(text, TextContainer{200, 0}, 100000);
    const auto once = gfx::TextMeasurer::laidOutBytes() - before;
    EXPECT_GE(once, part);
    EXPECT_LT(once, part + part / 4);
    before = gfx::TextMeasurer::laidOutBytes();
    EXPECT_EQ(m.caretRect(text, TextContainer{200, 0}, 100000), end);
    EXPECT_EQ(m.caretIndexAtPoint(text, TextContainer{200, 0}, {0, 0}), 0u);
    EXPECT_LT(gfx::TextMeasurer::laidOutBytes() - before, 400u);
    // Another text or width is laid out afresh.
    const AttributedString shorter = textAligned(long_.substr(0, long_.size() / 2), font, gfx::TextAlignment::Left);
    EXPECT_LT(m.caretRect(shorter, TextContainer{200, 0}, 100000).y(), end.y());
    EXPECT_LT(m.caretRect(text, TextContainer{400, 0}, 100000).y(), end.y());
    EXPECT_EQ(m.caretRect(text, TextContainer{200, 0}, 100000), end);
}

TEST(Text, PangoCachesRepeatedMeasurementsAndIsSafeAcrossThreads) {
    gfx::PangoTextMeasurer m(2);
    const AttributedString a("多谢", Font::system(15));
    const auto first = m.measure(a, TextContainer{100, 0});
    EXPECT_EQ(m.cachedCount(), 1u);
    EXPECT_EQ(m.measure(a, TextContainer{100, 0}).size, first.size);
    EXPECT_EQ(m.cachedCount(), 1u);
    m.measure(a, TextContainer{10, 0});
    m.measure(AttributedString("评论", Font::system(15)), {});
    EXPECT_EQ(m.cachedCount(), 2u);  // capacity 2: the oldest went
    m.clearCache();
    EXPECT_EQ(m.cachedCount(), 0u);

    std::vector<std::thread> threads;
    std::vector<double> widths(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                widths[t] = m.measure(AttributedString("测试一行的高度" + std::to_string(i % 3), Font::system(15)),
                                      TextContainer{80, 0})
                                .size.width;
            }
        });
    }
    for (auto& th : threads) th.join();
    for (double w : widths) EXPECT_EQ(w, widths[0]);
}

TEST(Text, CurrentMeasurerIsSettable) {
    auto fixed = std::make_shared<gfx::FixedTextMeasurer>();
    gfx::TextMeasurer::setCurrent(fixed);
    EXPECT_EQ(gfx::TextMeasurer::current(), fixed);
    EXPECT_DOUBLE_EQ(Font::system(20).lineHeight(), 24);
    EXPECT_DOUBLE_EQ(Font::system(20).ascender(), 19.2);
    gfx::TextMeasurer::setCurrent(nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<gfx::PangoTextMeasurer>(gfx::TextMeasurer::current()));
}

// Ink box of the dark pixels of a picture.
gfx::Rect textInkBox(const gfx::Image& img) {
    int x0 = img.pixelWidth(), y0 = img.pixelHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.pixelHeight(); ++y) {
        for (int x = 0; x < img.pixelWidth(); ++x) {
            if (((img.pixelARGB(x, y) >> 8) & 0xff) < 128) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) return gfx::Rect::null();
    return gfx::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

TEST(Text, ChineseDrawsRealGlyphs) {
    // "一" is a single horizontal stroke: a real glyph is far wider than high; a missing-glyph
    // box would be about square.
    auto ctx = gfx::Context::create(Size{120, 120}, 1.0);
    ctx->setFillColor(Color::white());
    ctx->fillRect(gfx::Rect(0, 0, 120, 120));
    ctx->drawText("一", gfx::Point{10, 0}, Font::system(100), Color::black());
    const gfx::Rect ink = textInkBox(ctx->makeImage());
    ASSERT_FALSE(ink.isNull());
    EXPECT_GT(ink.width(), 4 * ink.height());
    EXPECT_GT(ink.width(), 60);

    // Wrapped text stays inside its rectangle and its line limit.
    auto para = gfx::Context::create(Size{100, 200}, 2.0);
    para->setFillColor(Color::white());
    para->fillRect(gfx::Rect(0, 0, 100, 200));
    gfx::TextStyle style;
    style.font = Font::system(15);
    style.maxLines = 2;
    para->drawText("测试一行的高度测试一行的高度", gfx::Rect(10, 10, 50, 200), style);
    const gfx::Rect box = textInkBox(para->makeImage());
    const double lineHeight = gfx::PangoTextMeasurer().lineHeight(style.font);
    EXPECT_GE(box.x(), 20);
    EXPECT_LE(box.maxX(), 120);
    EXPECT_LE(box.maxY(), (10 + 2 * lineHeight) * 2);
    EXPECT_GT(box.maxY(), (10 + lineHeight) * 2);  // the second line is there
}

}  // namespace
