/*
 * Tests emoji handling across three forms of the same text: plain text with [code] tokens as the
 * keyboard writes it, segments of text or emoji by kind, and comment markup of the form
 * [kind,code]. The cases convert between these forms, then check display text with one character
 * per emoji and measuring and line layout under a fixed text measurer. They also cover bounded
 * reading of very large markup, an emoji text view, and a keyboard screen driven by simulated
 * taps. As the cases show, kind 0 is text, 1 a small emoji and 2 a big one.
 */
#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/EmojiKeyboardView.h"
#include "platform/ext/EmojiLayout.h"
#include "platform/ext/EmojiTable.h"
#include "platform/ext/EmojiText.h"
#include "platform/ext/EmojiTextView.h"
#include "platform/ext/StandInEmojiKeyboard.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

namespace ext_emoji_test {

using ext::EmojiSegment;
using ext::EmojiSegments;

TEST(EmojiMarkup, PlainTextToSegmentsToMarkupAndBack) {
    // Each case runs the full round trip: plain text to items, items to segments and back to plain
    // text, segments to markup and, where possible, markup back to plain text.
    struct Case {
        const char* plain;           // the keyboard's form
        EmojiSegments segments;      // what the parser gives
        const char* markup;          // what travels to the service
    };
    const Case cases[] = {
        {"好[e001]呀", {{"好", 0}, {"e001", 1}, {"呀", 0}}, "好[1,e001]呀"},
        {"[b003]", {{"b003", 2}}, "[2,b003]"},
        {"今天[e012][e012]开心😀ok", {{"今天", 0}, {"e012", 1}, {"e012", 1}, {"开心😀ok", 0}}, "今天[1,e012][1,e012]开心😀ok"},
        // Unknown codes, and brackets that are no code, stay text as typed.
        {"看[zzz]和[e001", {{"看[zzz]和[e001", 0}}, "看[zzz]和[e001"},
        {"[1,e001] typed", {{"[1,e001] typed", 0}}, "[1,e001] typed"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        const auto items = ext::parseEmojiPlainText(c.plain);
        const EmojiSegments segments = ext::emojiSegmentsFromItems(items);
        EXPECT_EQ(segments, c.segments) << c.plain;
        EXPECT_EQ(ext::emojiPlainTextFromItems(items), c.plain);
        EXPECT_EQ(ext::commentMarkupFromSegments(segments), c.markup) << c.plain;
        // The markup reads back into the same segments where it holds codes of ours.
        if (std::string(c.plain).find("[1,") == std::string::npos) {
            // A plain text that already holds a typed "[1," would read back from its markup as an
            // emoji, so its return from markup is not checked.
            EXPECT_EQ(ext::emojiPlainTextFromSegments(ext::segmentsFromCommentMarkup(c.markup)), c.plain) << c.plain;
        }
    }
}

TEST(EmojiMarkup, MarkupIsReadByKindAndCodeAsTheCommentsCarryIt) {
    // "[1,a,b]" has a second comma and "[3,x]" an unknown kind, so both stay text; kind 1 with any
    // code, even abc or an empty one, becomes an emoji segment.
    const std::pair<const char*, EmojiSegments> cases[] = {
        {"好[1,abc]啊", {{"好", 0}, {"abc", 1}, {"啊", 0}}},
        {"[1,a,b]", {{"[1,a,b]", 0}}},
        {"[3,x]", {{"[3,x]", 0}}},
        {"[2,b001][2,b002]", {{"b001", 2}, {"b002", 2}}},
        {"前[1,e001]后[1,]", {{"前", 0}, {"e001", 1}, {"后", 0}, {"", 1}}},
        {"无表情的评论", {{"无表情的评论", 0}}},
    };
    for (const auto& [markup, expected] : cases) {
        EXPECT_EQ(ext::segmentsFromCommentMarkup(markup), expected) << markup;
    }
    // Each emoji costs four units plus its code toward the comment limit.
    EXPECT_EQ(base::utf16Length(ext::emojiMarkup(1, "e001")), 4u + 4u);
}

TEST(EmojiMarkup, DisplayTextHoldsOneCharacterPerEmoji) {
    const std::string display = ext::emojiDisplayText("a[e001]中[b002][nope]");
    // The letter a, the two codes and 中 take one UTF-16 unit each, while the unknown [nope] keeps
    // its six characters: 1 + 1 + 1 + 1 + 6 = 10.
    EXPECT_EQ(base::utf16Length(display), std::string("a") .size() + 1 + 1 + 1 + std::string("[nope]").size());
    // Going back to plain text restores each emoji's bracketed code.
    EXPECT_EQ(ext::emojiPlainTextFromDisplay(display), "a[e001]中[b002][nope]");
    EXPECT_EQ(ext::emojiPlainTextFromDisplay("没有表情"), "没有表情");
    // Codes are keys into the table only.
    EXPECT_EQ(ext::EmojiTable::shared().find("../../etc/passwd"), nullptr);
    // A path-like string is only looked up as a key and found nowhere; a URL in brackets parses as
    // a single text item.
    EXPECT_EQ(ext::parseEmojiPlainText("[http://x/y.png]").size(), 1u);
}

struct EmojiMeasure : ::testing::Test {
    // Every case in this fixture measures with fixed metrics; TearDown clears the measurer set
    // here.
    void SetUp() override { gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>()); }
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }
};

TEST_F(EmojiMeasure, SegmentsMeasureWithEmojiBoxesAndWrap) {
    // Fixed metrics: each character 14 wide at 14 pt, lines 16.8 high.
    const gfx::Font font = gfx::Font::system(14);
    struct Case {
        const char* name;
        EmojiSegments segments;
        double width;
        gfx::Size size;
    };
    // Worked numbers: 你好 is 2 × 14 = 28 wide. Adding a 20-point small emoji and ab gives 28 + 20 +
    // 28 = 76 with a 20-high line. A big box is 60 square, so zzz plus yyy is 20 + 60 = 80 by 60.
    // At width 40 the emoji does not fit after 28, so a second line makes 16.8 + 20 = 36.8. At 42
    // three CJK characters fit per line, so five take two lines of 16.8.
    const Case cases[] = {
        {"text only", {{"你好", 0}}, 200, {28, 16.8}},
        {"small emoji sets the line height", {{"你好", 0}, {"e001", 1}, {"ab", 0}}, 200, {76, 20}},
        {"big emoji", {{"b001", 2}}, 200, {60, 60}},
        {"unknown codes still take their box", {{"zzz", 1}, {"yyy", 2}}, 200, {80, 60}},
        {"wraps before the emoji", {{"你好", 0}, {"e001", 1}}, 40, {28, 36.8}},
        {"CJK wraps between characters", {{"一二三四五", 0}}, 42, {42, 33.6}},
        {"a line break", {{"a\nb", 0}}, 200, {14, 33.6}},
        {"other kinds show nothing", {{"x", 7}}, 200, {0, 0}},
    };
    for (const auto& c : cases) {
        const gfx::Size size = ext::measureEmojiSegments(&c.segments, font, c.width);
        EXPECT_NEAR(size.width, c.size.width, 1e-6) << c.name;
        EXPECT_NEAR(size.height, c.size.height, 1e-6) << c.name;
    }
    // A null segment list measures as empty instead of failing.
    EXPECT_EQ(ext::measureEmojiSegments(nullptr, font, 200).height, 0);
}

TEST_F(EmojiMeasure, AHugeMarkupIsReadOnceAndShownOnlyAsFarAsAViewShowsIt) {
    std::string markup, plain;
    for (int i = 0; i < 20000; ++i) {
        markup += "[1,e001]";
        plain += "[e001]";
    }
    // The first 1,000 codes are emoji; the rest stays text as it came, so it writes back whole.
    const EmojiSegments segments = ext::segmentsFromCommentMarkup(markup);
    // Only 1,000 codes become emoji; segment 1000 keeps the other 19,000 markups as text at 8
    // bytes each, so writing the segments back reproduces the input.
    ASSERT_EQ(segments.size(), 1001u);
    EXPECT_EQ(segments[999], (EmojiSegment{"e001", 1}));
    EXPECT_EQ(segments[1000].kind, 0);
    EXPECT_EQ(segments[1000].content.size(), 19000u * 8);
    EXPECT_EQ(ext::commentMarkupFromSegments(segments), markup);
    const auto items = ext::parseEmojiPlainText(plain);
    ASSERT_EQ(items.size(), 1001u);
    // The plain-text parser caps the same way: the 19,000 leftover [e001] tokens, 6 bytes each,
    // stay one text item.
    EXPECT_EQ(items[1000].text.size(), 19000u * 6);
    EXPECT_EQ(ext::emojiPlainTextFromItems(items), plain);
    // Openings that never close cost one pass too, and stay text.
    const std::string open(std::string(300000, '[') + "1,");
    // 300,000 openings with no closing bracket stay a single text segment.
    EXPECT_EQ(ext::segmentsFromCommentMarkup(open), (EmojiSegments{{open, 0}}));
    std::string unclosed;
    for (int i = 0; i < 50000; ++i) unclosed += "[1,e001\n";
    EXPECT_EQ(ext::segmentsFromCommentMarkup(unclosed), (EmojiSegments{{unclosed, 0}}));

    // Laid out: every line of the first 10,000 units (1,000 emoji, then 8,999 characters of
    // markup kept as text and "…"), each piece of text measured about once. At 260 points: 13
    // emoji of 20 points a line make 77 lines of 20, the last with room for one character of
    // 14 points; the other 8,999 take 18 a line, 500 lines of 16.8.
    const auto before = gfx::TextMeasurer::laidOutBytes();
    std::vector<ext::EmojiGlyph> glyphs;
    const auto layout = ext::EmojiLayout::make(ext::emojiStyledText(segments, gfx::Font::system(14), gfx::Color::black(), &glyphs),
                                               glyphs, 260);
    EXPECT_EQ(layout.lineCount(), 577);
    EXPECT_NEAR(layout.size().height, 77 * 20 + 500 * 16.8, 1e-6);
    EXPECT_EQ(layout.pieces().size(), 1000u + 1 + 500);
    // Measured text stays under 32 KiB, far below the 152,000 bytes of leftover markup.
    EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 32u << 10);
}

// Read as far as a view shows it, a markup gives the same shown text as read whole, for the
// cost of what shows: text, codes, matches kept as text, pairs at the cut.
TEST_F(EmojiMeasure, AMarkupReadAsFarAsItShowsShowsWhatTheWholeShows) {
    auto repeat = [](const std::string& piece, size_t bytes) {
        std::string s;
        while (s.size() < bytes) s += piece;
        return s;
    };
    struct Case {
        const char* name;
        std::string markup;
    } cases[] = {
        {"one long text", repeat("今天画了一格漫画 and words ", 1 << 20)},
        {"codes and text", repeat("好[1,e001]呀[2,b001]", 1 << 20)},
        {"matches kept as text", repeat("[1,a,b]x", 1 << 20)},
        {"pairs across the cut", repeat("\xF0\x9F\x98\x80", 1 << 20)},
        {"unknown codes", repeat("[1,zz9]", 1 << 20)},
        {"short", "好[1,e001]"},
    };
    const gfx::Font font = gfx::Font::system(14);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = ext::emojiTextBytesRead();
        // Reading only up to kMaxLaidOutUnits must cost under 80 KiB of the 1 MiB input.
        const EmojiSegments shown = ext::segmentsFromCommentMarkup(c.markup, gfx::kMaxLaidOutUnits);
        EXPECT_LT(ext::emojiTextBytesRead() - read, 80u << 10);
        const EmojiSegments whole = ext::segmentsFromCommentMarkup(c.markup);
        std::vector<ext::EmojiGlyph> shownGlyphs, wholeGlyphs;
        const auto taken = gfx::AttributedString::bytesTaken();
        const gfx::AttributedString a = ext::emojiStyledText(shown, font, gfx::Color::black(), &shownGlyphs);
        const gfx::AttributedString b = ext::emojiStyledText(whole, font, gfx::Color::black(), &wholeGlyphs);
        // Styling both segment lists takes under 128 KiB together, so styling the whole read does
        // not copy its megabyte of text, and both styled texts still come out equal.
        EXPECT_LT(gfx::AttributedString::bytesTaken() - taken, 128u << 10);
        EXPECT_EQ(a.text(), b.text());
        EXPECT_EQ(gfx::laidOutPart(a).text(), gfx::laidOutPart(b).text());
        EXPECT_EQ(shownGlyphs.size(), wholeGlyphs.size());
        EXPECT_EQ(ext::EmojiLayout::make(a, shownGlyphs, 260).size(), ext::EmojiLayout::make(b, wholeGlyphs, 260).size());
    }
}

TEST_F(EmojiMeasure, ACharacterKeepsAtMostThirtyMarksAsInAnyText) {
    // One letter and 9,990 combining marks lays out as the letter and its first 30 marks.
    auto marks = [](int count) {
        std::string s = "a";
        for (int i = 0; i < count; ++i) s += "\u0301";
        return s;
    };
    const gfx::Font font = gfx::Font::system(14);
    const auto before = gfx::TextMeasurer::laidOutBytes();
    // A letter with 9,990 marks must cost at most 1 KiB to lay out and give the same layout as one
    // with 30 marks.
    const auto hostile = ext::EmojiLayout::make(gfx::AttributedString(marks(9990) + "[e001]", font), {}, 260);
    EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 1u << 10);
    const auto kept = ext::EmojiLayout::make(gfx::AttributedString(marks(30) + "[e001]", font), {}, 260);
    EXPECT_EQ(hostile.size(), kept.size());
    EXPECT_EQ(hostile.lineCount(), kept.lineCount());
    EXPECT_EQ(hostile.pieces().size(), kept.pieces().size());
}

TEST_F(EmojiMeasure, TextViewShowsSegmentsAndGivesOneCharacterPerEmoji) {
    auto view = std::make_shared<ext::EmojiTextView>(gfx::Rect(0, 0, 200, 100));
    view->setFont(gfx::Font::system(14));
    bool laidOut = false;
    const EmojiSegments segments = {{"张三:", 0}, {"e001", 1}, {"zzz", 2}, {"好", 0}};
    // The callback runs only after the main run loop has drained, not during showSegments.
    view->showSegments(segments, [&] { laidOut = true; });
    EXPECT_FALSE(laidOut);
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(laidOut);
    gfx::AttributedString styled = view->styledText();
    // The first segment is three UTF-16 units; e001 and zzz each become one character, and 好 adds
    // one more.
    EXPECT_EQ(styled.length(), 3u + 1 + 1 + 1);
    // Colouring a range keeps the characters; another text is refused.
    styled.addColor(gfx::Color::fromHex(0x898989), {0, 3});
    // setStyledText accepts a styled text only when its characters match the shown ones, so the
    // added colour is kept and "other" is refused.
    EXPECT_TRUE(view->setStyledText(styled));
    EXPECT_EQ(view->styledText().colorAt(0), gfx::Color::fromHex(0x898989));
    EXPECT_FALSE(view->setStyledText(gfx::AttributedString("other")));
    const auto layout = view->currentLayout();
    EXPECT_EQ(layout.size(), ext::measureEmojiSegments(&segments, gfx::Font::system(14), 200));
    ASSERT_GE(layout.pieces().size(), 3u);
    // Pieces follow segment order: text, then e001 as an emoji, then zzz keeping its code and kind
    // 2 even though it is unknown.
    EXPECT_TRUE(layout.pieces()[1].isEmoji);
    EXPECT_EQ(layout.pieces()[2].code, "zzz");
    EXPECT_EQ(layout.pieces()[2].kind, 2);
    // Drawing never fails on codes it does not know.
    ui::Window window(gfx::Rect(0, 0, 200, 100));
    window.addSubview(view);
    EXPECT_FALSE(window.snapshot(1).isNull());
}

struct EmojiKeyboardScreen : ::testing::Test, ext::EmojiKeyboardDelegate {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    std::shared_ptr<ext::EmojiTextView> field = std::make_shared<ext::EmojiTextView>(gfx::Rect(10, 400, 300, 40));
    std::shared_ptr<ext::StandInEmojiKeyboard> keyboard = std::make_shared<ext::StandInEmojiKeyboard>();
    // A shared_ptr with a do-nothing deleter lets the fixture give the keyboard a weak_ptr to
    // itself while gtest still owns and deletes the fixture.
    std::shared_ptr<EmojiKeyboardScreen> self{this, [](EmojiKeyboardScreen*) {}};
    // Delegate callbacks are recorded in the order they arrive, for comparison at the end.
    std::vector<std::string> heard;

    void didSelectEmoji(const ext::EmojiEntry& e) override { heard.push_back("select " + e.code); }
    void didSendWithInput(ui::TextView& input) override {
        heard.push_back("send " + static_cast<ext::EmojiTextView&>(input).plainText());
    }
    void tapOverlay() override { heard.push_back("overlay"); }

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(field);
        ext::EmojiKeyboard::install(keyboard);
        // The keyboard is installed and given its delegate before the field takes focus.
        keyboard->setDelegate(std::weak_ptr<ext::EmojiKeyboardDelegate>(self));
        field->becomeFirstResponder();
    }
    void tap(const std::shared_ptr<ui::View>& view) {
        // Converting to a null view gives window coordinates, so the touch lands at the view's
        // centre; the window is laid out after each tap before the next step.
        const gfx::Rect r = view->convertRectToView(view->bounds(), nullptr);
        window->touchBegan(r.center());
        window->touchEnded(r.center());
        window->layoutIfNeeded();
    }
};

TEST_F(EmojiKeyboardScreen, ChosenEmojiGoIntoTheFieldAndSendAndOverlayReachTheDelegate) {
    field->insertText("你好");
    keyboard->showEmojiKeyboard(field);
    window->layoutIfNeeded();
    auto panel = keyboard->keyboardView();
    ASSERT_TRUE(panel);
    tap(panel->keyForCode("e002"));
    tap(panel->bigTab());
    tap(panel->keyForCode("b001"));
    // Each key tap appends its code in plain-text form, and the delegate hears each selection.
    EXPECT_EQ(field->plainText(), "你好[e002][b001]");
    EXPECT_EQ(ext::commentMarkupFromSegments(ext::emojiSegmentsFromItems(ext::parseEmojiPlainText(field->plainText()))),
              "你好[1,e002][2,b001]");
    tap(panel->deleteKey());
    // Delete removes [b001] whole, not just its last character.
    EXPECT_EQ(field->plainText(), "你好[e002]") << "an emoji goes as one character";
    tap(panel->sendKey());
    tap(keyboard->overlay());
    // Send passes the field's plain text as it stands; tapping the overlay closes the emoji
    // keyboard.
    EXPECT_EQ(heard, (std::vector<std::string>{"select e002", "select b001", "send 你好[e002]", "overlay"}));
    EXPECT_FALSE(keyboard->isEmojiKeyboardShown());
    // The panel leaves its superview only after the run loop drains.
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(EmojiKeyboardScreen, TypedCodesBecomePicturesAndRangesGiveTheirCodes) {
    field->insertText("开心[e006]!");
    // Setting the plain text back turns the typed [e006] into a picture: 开, 心, the emoji and !
    // make four units.
    field->setPlainText(field->plainText());
    EXPECT_EQ(base::utf16Length(field->text()), 4u);
    // Range {2, 1} covers just the emoji and yields its code.
    EXPECT_EQ(field->plainTextInRange({2, 1}), "[e006]");
    keyboard->showEmojiKeyboard(field);
    EXPECT_TRUE(keyboard->isEmojiKeyboardShown());
    keyboard->switchToDefaultKeyboard(field);
    EXPECT_FALSE(keyboard->isEmojiKeyboardShown());
    // Showing and switching keyboards tells the delegate nothing.
    EXPECT_TRUE(heard.empty());
}

}  // namespace ext_emoji_test
