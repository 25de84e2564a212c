#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/gfx/internal/PangoText.h"
#include "platform/gfx/internal/Utf.h"

using gfx::AttributedString;
using gfx::Font;
using gfx::TextContainer;

namespace {

std::string editRepeat(const std::string& piece, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += piece;
    return s;
}

AttributedString editStyled(const std::string& text, gfx::TextAlignment alignment = gfx::TextAlignment::Left) {
    AttributedString s(text, Font::system(15));
    gfx::ParagraphStyle style;
    style.lineBreakMode = gfx::LineBreakMode::WordWrap;
    style.alignment = alignment;
    s.setParagraphStyle(style);
    return s;
}

// The character start at or before byte `b`.
std::size_t editCharStart(const std::string& s, std::size_t b) {
    b = std::min(b, s.size());
    while (b > 0 && b < s.size() && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80) --b;
    return b;
}

std::size_t editUnits(const std::string& s, std::size_t bytes) {
    return gfx::detail::utf16LengthOf(std::string_view(s).substr(0, bytes));
}

// One pango layout of a whole text as it is drawn (broken in the line-break windows, a
// zero-width space where a line starts inside a word): where it puts carets, and the caret
// nearest a point (the character's nearer edge, never past a line's end).
struct EditWhole {
    PangoLayout* layout;
    std::string text;
    AttributedString storage;
    std::vector<std::size_t> spaces;  // bytes of the text before which a zero-width space went
    EditWhole(PangoContext* context, const AttributedString& styled, double width) : text(styled.text()) {
        const AttributedString& bounded = gfx::detail::pangoBoundedText(context, styled, width, 0, storage, &spaces);
        layout = pango_layout_new(context);
        gfx::detail::configurePangoLayout(layout, bounded, width, 0, false);
    }
    ~EditWhole() { g_object_unref(layout); }
    gfx::Rect caret(std::size_t index) const {
        std::size_t b = gfx::detail::byteOffsetForUtf16(text, index, false);
        b += 3 * static_cast<std::size_t>(std::upper_bound(spaces.begin(), spaces.end(), b) - spaces.begin());
        PangoRectangle strong;
        pango_layout_get_cursor_pos(layout, static_cast<int>(b), &strong, nullptr);
        const double s = PANGO_SCALE;
        return {strong.x / s, strong.y / s, 0, strong.height / s};
    }
    std::size_t indexAt(gfx::Point p) const {
        int index = 0, trailing = 0;
        pango_layout_xy_to_index(layout, static_cast<int>(std::lround(p.x * PANGO_SCALE)),
                                 static_cast<int>(std::lround(p.y * PANGO_SCALE)), &index, &trailing);
        const std::string shown = pango_layout_get_text(layout);
        std::size_t q = static_cast<std::size_t>(index);
        for (int t = 0; t < trailing && q < shown.size() && shown[q] != '\n'; ++t) {
            q += gfx::detail::utf8LengthForLead(static_cast<unsigned char>(shown[q]));
        }
        std::size_t k = 0;
        while (k < spaces.size() && spaces[k] + 3 * k < q) ++k;
        return editUnits(text, q - 3 * k);
    }
    gfx::TextMetrics metrics() const { return gfx::detail::pangoLayoutMetrics(layout, 0); }
    // The byte where line `n` (or the last) starts.
    std::size_t lineStart(int n) const {
        const int lines = pango_layout_get_line_count(layout);
        const std::size_t q = pango_layout_get_line_readonly(layout, std::min(n, lines - 1))->start_index;
        std::size_t k = 0;
        while (k < spaces.size() && spaces[k] + 3 * k < q) ++k;
        return q - 3 * k;
    }
};

// A text being edited (a text view's, its height and caret asked after every keystroke) keeps
// its lines and breaks again only those about each edit. Edit after edit, its measure, every
// caret and the caret nearest any point stand where one pango layout of the whole text puts
// them.
TEST(TextEdits, AnEditedTextPlacesItsCaretsAsTheWholeTextDoes) {
    struct Case {
        const char* name;
        std::string text;
        double width;
        gfx::TextAlignment alignment = gfx::TextAlignment::Left;
    } cases[] = {
        {"chinese", editRepeat("地铁上看到的一幕，忍不住画下来了。", 1500), 260},
        {"latin words", editRepeat("Zoe draws a cat every day, ", 1500), 260},
        {"one long unbroken run", editRepeat("abcdefghij", 1500), 260},
        {"several paragraphs", editRepeat("画\n\nZoe draws a cat every day, 一句很长的话\n", 1500), 200},
        {"emoji", editRepeat("🐱🐶e\u0301 ok 👍🏽 ", 1200), 200},
        {"a pasted comment", editRepeat("今天画了一格漫画[e001]and a few words more, ", 1500), 345},
        {"centred words and paragraphs", editRepeat("Zoe draws a cat every day, 一句很长的话\n短\n", 1500), 230,
         gfx::TextAlignment::Center},
        {"right-aligned chinese", editRepeat("地铁上看到的一幕，忍不住画下来了。\n", 1500), 250, gfx::TextAlignment::Right},
    };
    struct Edit {
        const char* name;
        double at;  // where, as a share of the text (1: its end); negative: the start of line -at
        std::size_t removed;  // bytes (to a character's start)
        std::string inserted;
    } edits[] = {
        {"a letter at the end", 1, 0, "好"},
        {"a backspace in the middle", 0.5, 3, ""},
        {"a line break", 0.7, 0, "\n"},
        {"a space at a line's start", -20, 0, " "},
        {"a word at a line's start", -31, 0, "word"},
        {"a letter at the very start", 0, 0, "我"},
        {"a passage pasted", 0.3, 0, "pasted words, 粘贴的一段话 and more pasted words "},
        {"a passage cut across lines", 0.6, 400, ""},
        {"a line break at the end", 1, 0, "\n"},
        {"a letter after it", 1, 0, "a"},
        {"that letter deleted", 1, 0, ""},
    };
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    gfx::detail::preparePangoContext(context);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::PangoTextMeasurer pango;
        std::string text = c.text;
        const TextContainer container{c.width, 0};
        pango.caretRect(editStyled(text, c.alignment), container, 0);  // the text's lines, as editing starts
        for (const auto& e : edits) {
            SCOPED_TRACE(e.name);
            std::size_t at = 0;
            if (e.at < 0) {
                at = EditWhole(context, editStyled(text, c.alignment), c.width).lineStart(static_cast<int>(-e.at));
            } else {
                at = editCharStart(text, static_cast<std::size_t>(e.at * static_cast<double>(text.size())));
            }
            if (e.at == 1 && e.inserted.empty()) at = editCharStart(text, text.size() - 1);
            const std::size_t removed = e.at == 1 && e.inserted.empty() ? text.size() - at
                                                                         : editCharStart(text, at + e.removed) - at;
            text.replace(at, removed, e.inserted);
            const AttributedString styled = editStyled(text, c.alignment);
            const EditWhole whole(context, styled, c.width);

            // Measured: the whole layout's size and lines.
            const gfx::TextMetrics m = pango.measure(styled, container);
            const gfx::TextMetrics w = whole.metrics();
            EXPECT_EQ(m.size, w.size);
            EXPECT_EQ(m.lineCount, w.lineCount);
            EXPECT_FALSE(m.truncated);

            // Carets about the edit, through the text and at its ends.
            const std::size_t editAt = editUnits(text, at);
            const std::size_t length = styled.length();
            std::vector<std::size_t> indices{0, length};
            for (std::size_t i = editAt > 30 ? editAt - 30 : 0; i <= std::min(length, editAt + 30); ++i) {
                indices.push_back(i);
            }
            for (std::size_t i = 0; i < length; i += 149) indices.push_back(i);
            for (std::size_t i : indices) {
                // Inside a surrogate pair the caret stands before it, as pango puts it.
                const gfx::Rect caret = pango.caretRect(styled, container, i);
                ASSERT_EQ(caret, whole.caret(i)) << "index " << i;
                for (const double dx : {-3.0, 0.1, 4.0}) {
                    const gfx::Point p{caret.x() + dx, caret.y() + caret.height() / 2};
                    ASSERT_EQ(pango.caretIndexAtPoint(styled, container, p), whole.indexAt(p))
                        << "index " << i << " dx " << dx;
                }
            }
            // Points above, below and beside the text.
            for (const gfx::Point p : {gfx::Point{-5, -40}, gfx::Point{c.width + 50, w.size.height / 3},
                                       gfx::Point{30, w.size.height + 200},
                                       gfx::Point{c.width / 2, w.size.height - 1}}) {
                EXPECT_EQ(pango.caretIndexAtPoint(styled, container, p), whole.indexAt(p));
            }
        }
    }
    g_object_unref(context);
    g_object_unref(map);
}

// What shows of a text `width` points wide in a box `height` points tall scrolled `offset` down,
// drawn as a text view draws it: from the line that `measurer` says starts drawing there.
gfx::Image editDrawn(gfx::PangoTextMeasurer& measurer, const AttributedString& text, double width, double offset,
                     double height) {
    auto context = gfx::Context::create({width, height});
    context->translateBy(0, -offset);
    context->clipToRect({0, offset, width, height});
    const auto from = measurer.lineStartAbove(text, TextContainer{width, 0}, offset);
    const double tall = 100000;
    if (from.byte == 0) {
        context->drawText(text, {0, 0, width, tall});
    } else {
        context->drawText(text.slice(from.byte, text.text().size()), {0, from.top, width, tall - from.top});
    }
    return context->makeImage();
}

std::size_t editPixelsApart(const gfx::Image& a, const gfx::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return SIZE_MAX;
    std::size_t apart = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) apart += a.pixelARGB(x, y) != b.pixelARGB(x, y) ? 1 : 0;
    }
    return apart;
}

// A paragraph is ordered as a whole: its direction comes from its first strong letter, and the
// side a number or a neutral takes from the letters before it. An edited text over 512 bytes
// in any direction (right to left, left to right with right-to-left words, a line of the one
// direction starting in a paragraph of the other) answers every caret and nearest caret, and
// draws at any scroll, as the whole text does.
TEST(TextEdits, AnEditedTextInAnyDirectionAnswersAndDrawsAsTheWholeText) {
    struct Case {
        const char* name;
        std::string text;
        std::string typed;  // at its end, at the start of a line in its middle, at its start
        gfx::TextAlignment alignment = gfx::TextAlignment::Left;
    } cases[] = {
        {"hebrew with digits", editRepeat("שלום עולם 123 ספר 45 ", 700), "abc "},
        {"arabic with latin", editRepeat("مرحبا abc def بالعالم كتاب ", 700), "ok "},
        {"arabic words with digits", editRepeat("123 كلمة 45 كلمة ٦٧ ", 700), "ok "},
        {"latin, a hebrew letter typed", editRepeat("Zoe draws a cat every day, ", 700), "ש"},
        {"hebrew with neutrals", editRepeat("שלום. (12) - עולם ", 700), "abc "},
        {"right-aligned hebrew", editRepeat("שלום עולם ספר טוב ", 700), "abc ", gfx::TextAlignment::Right},
        {"latin", editRepeat("Zoe draws a cat every day, ", 700), "a"},
    };
    const double width = 180;
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    gfx::detail::preparePangoContext(context);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::PangoTextMeasurer pango;
        std::string text = c.text;
        const TextContainer container{width, 0};
        pango.caretRect(editStyled(text, c.alignment), container, 0);  // the text's lines, as editing starts
        for (const char* where : {"end", "middle", "start"}) {
            SCOPED_TRACE(where);
            std::size_t at = 0;
            if (where == std::string("end")) {
                at = text.size();
            } else if (where == std::string("middle")) {
                const EditWhole before(context, editStyled(text, c.alignment), width);
                at = before.lineStart(pango_layout_get_line_count(before.layout) / 2);
            }
            text.insert(at, c.typed);
            const AttributedString styled = editStyled(text, c.alignment);
            const EditWhole whole(context, styled, width);
            const gfx::TextMetrics m = pango.measure(styled, container);
            EXPECT_EQ(m.size, whole.metrics().size);
            EXPECT_EQ(m.lineCount, whole.metrics().lineCount);
            for (std::size_t i = 0; i <= styled.length(); ++i) {
                const gfx::Rect caret = pango.caretRect(styled, container, i);
                ASSERT_EQ(caret, whole.caret(i)) << "index " << i;
                for (const double dx : {-3.0, 4.0}) {
                    const gfx::Point p{caret.x() + dx, caret.y() + caret.height() / 2};
                    ASSERT_EQ(pango.caretIndexAtPoint(styled, container, p), whole.indexAt(p))
                        << "index " << i << " dx " << dx;
                }
            }
            // Drawn scrolled (to the edited line too): what a measurer that knows no line of the
            // text draws.
            gfx::PangoTextMeasurer fresh;
            const double edited = whole.caret(editUnits(text, at)).y() + 1;
            for (const double offset : {0.0, 47.0, edited, m.size.height - 60}) {
                EXPECT_EQ(editPixelsApart(editDrawn(pango, styled, width, offset, 60),
                                          editDrawn(fresh, styled, width, offset, 60)),
                          0u)
                    << "scrolled " << offset;
            }
        }
    }
    g_object_unref(context);
    g_object_unref(map);
}

// A key at the end of a long text lays out its last lines and the caret's line, whatever lies
// above; a key in one paragraph of many lays out that paragraph.
TEST(TextEdits, AKeyLaysOutTheLinesAboutItNotTheText) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"one paragraph", editRepeat("今天画了一格漫画[e001]and a few words more, ", 14000)},
        {"paragraphs", editRepeat("今天画了一格漫画[e001]and a few words more,\n", 14000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::PangoTextMeasurer pango;
        const TextContainer container{345, 0};
        std::string text = c.text;
        pango.caretRect(editStyled(text), container, 0);
        auto key = [&](std::size_t at, const std::string& letter) {
            at = editCharStart(text, at);
            text.insert(at, letter);
            const AttributedString styled = editStyled(text);
            const auto before = gfx::TextMeasurer::laidOutBytes();
            pango.measure(styled, container);
            pango.caretRect(styled, container, editUnits(text, at + letter.size()));
            return gfx::TextMeasurer::laidOutBytes() - before;
        };
        for (int i = 0; i < 20; ++i) EXPECT_LT(key(text.size(), "好"), 600u);
        if (c.text.find('\n') != std::string::npos) {
            EXPECT_LT(key(text.size() / 2, "好"), 600u);
        } else {
            // At the very start of one long paragraph: the lines below it until one starts where
            // one did (here a line or two: the lines break between words).
            EXPECT_LT(key(0, "好"), 1500u);
        }
    }
}

// What a drawing of an edited text may leave out above a point: the lines above the line at it,
// unless a line's ink reaches down to it.
TEST(TextEdits, DrawingMayStartAtTheLineThatShows) {
    gfx::PangoTextMeasurer pango;
    const TextContainer container{260, 0};
    const std::string text = editRepeat("地铁上看到的一幕，忍不住画下来了。", 3000);
    const AttributedString styled = editStyled(text);
    // Not being edited: no line is known.
    EXPECT_EQ(pango.lineStartAbove(styled, container, 300).byte, 0u);
    pango.caretRect(styled, container, 0);
    const gfx::Rect tenth = pango.caretRect(styled, container, 150);
    const auto from = pango.lineStartAbove(styled, container, tenth.y() + 2);
    EXPECT_EQ(from.top, tenth.y());
    const std::size_t lineStart = pango.caretIndexAtPoint(styled, container, {0, tenth.y() + 2});
    EXPECT_EQ(from.byte, gfx::detail::byteOffsetForUtf16(text, lineStart, false));
    // A letter with marks stacked under it whose ink reaches two lines down.
    std::string marked = text;
    const std::size_t at = gfx::detail::byteOffsetForUtf16(marked, 130, false);
    std::string stack = "g";
    for (int i = 0; i < 24; ++i) stack += "\u0323";
    marked.insert(at, stack);
    const AttributedString markedStyled = editStyled(marked);
    pango.caretRect(markedStyled, container, 0);
    const gfx::Rect markLine = pango.caretRect(markedStyled, container, 130);
    const auto under = pango.lineStartAbove(markedStyled, container, markLine.maxY() + markLine.height() + 2);
    EXPECT_EQ(under.top, markLine.y());
}

}  // namespace
