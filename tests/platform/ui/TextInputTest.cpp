#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace text_input_test {

using gfx::Rect;
using gfx::TextRange;

const char* const kEmoji = "\xF0\x9F\x98\x80";  // 😀, two UTF-16 units

struct Change {
    TextRange range;
    std::string replacement;
    friend bool operator==(const Change&, const Change&) = default;
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << "{" << c.range.location << "," << c.range.length << " \"" << c.replacement << "\"}";
}

struct FieldDelegate : ui::TextFieldDelegate {
    std::vector<Change> changes;
    std::vector<std::string> calls;
    std::optional<std::string> refuse;  // a replacement to refuse
    bool allowReturn = true;
    bool shouldChangeCharactersInRange(ui::TextField&, TextRange range, const std::string& replacement) override {
        changes.push_back({range, replacement});
        return !refuse || replacement != *refuse;
    }
    void textFieldDidBeginEditing(ui::TextField&) override { calls.push_back("didBegin"); }
    void textFieldDidEndEditing(ui::TextField&) override { calls.push_back("didEnd"); }
    bool textFieldShouldReturn(ui::TextField&) override {
        calls.push_back("shouldReturn");
        return allowReturn;
    }
};

struct TextScreen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    std::shared_ptr<ui::TextField> field = std::make_shared<ui::TextField>(Rect(20, 100, 300, 40));
    std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();

    void SetUp() override {
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
        ui::Keyboard::shared().reset();
        ui::Pasteboard::general().clear();
        base::NotificationCenter::defaultCenter().setRecording(true);
        window->makeKeyAndVisible();
        window->addSubview(field);
        field->setDelegate(delegate);
    }
    void TearDown() override {
        window->endEditing(true);
        gfx::TextMeasurer::setCurrent(nullptr);
        ui::Keyboard::shared().reset();
    }
    // Names of the keyboard notifications posted so far.
    static std::vector<std::string> keyboardPosts() {
        std::vector<std::string> out;
        for (const auto& n : base::NotificationCenter::defaultCenter().recorded()) {
            if (n.name.rfind("UIKeyboard", 0) == 0) out.push_back(n.name.substr(10));
        }
        return out;
    }
};

TEST_F(TextScreen, ShouldChangeGetsUtf16RangesWithEmojiAndChinese) {
    int edits = 0;
    field->addTarget(ui::ControlEventEditingChanged, [&](ui::Control&) { ++edits; });
    ASSERT_TRUE(field->becomeFirstResponder());
    field->insertText("a");
    field->insertText(kEmoji);
    field->insertText("中");
    EXPECT_EQ(field->text(), std::string("a") + kEmoji + "中");
    EXPECT_EQ(field->selectedRange(), (TextRange{4, 0}));
    field->deleteBackward();
    field->deleteBackward();
    EXPECT_EQ(field->text(), "a");
    const std::vector<Change> expected = {
        {{0, 0}, "a"}, {{1, 0}, kEmoji}, {{3, 0}, "中"}, {{3, 1}, ""}, {{1, 2}, ""},
    };
    EXPECT_EQ(delegate->changes, expected);
    EXPECT_EQ(edits, 5);

    // A refused change leaves the text alone and sends nothing.
    delegate->refuse = " ";
    field->insertText(" ");
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(edits, 5);

    // Selections never split a character: a range starting inside the emoji widens to it.
    field->setText(std::string("a") + kEmoji + "中");
    field->setSelectedRange({2, 1});
    EXPECT_EQ(field->selectedRange(), (TextRange{1, 2}));
    field->insertText("b");
    EXPECT_EQ(delegate->changes.back(), (Change{{1, 2}, "b"}));
    EXPECT_EQ(field->text(), "ab中");
    // Setting the text in code asks nobody.
    const size_t asked = delegate->changes.size();
    field->setText("xyz");
    EXPECT_EQ(delegate->changes.size(), asked);
}

TEST_F(TextScreen, EmojiWithModifiersIsDeletedWhole) {
    const std::string thumbs = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // 👍🏽: base + skin tone, 4 units
    const std::string heart = "\xE2\x9D\xA4\xEF\xB8\x8F";          // ❤️: base + variation selector, 2 units
    field->setText("x" + thumbs + heart);
    field->deleteBackward();
    EXPECT_EQ(delegate->changes.back(), (Change{{5, 2}, ""}));
    field->deleteBackward();
    EXPECT_EQ(delegate->changes.back(), (Change{{1, 4}, ""}));
    EXPECT_EQ(field->text(), "x");
}

TEST_F(TextScreen, ReturnKeyChainsFocusThenResignsAndKeyboardFollows) {
    auto second = std::make_shared<ui::TextField>(Rect(20, 160, 300, 40));
    window->addSubview(second);
    std::vector<std::string> actions;
    field->addTarget(ui::ControlEventEditingDidEndOnExit, [&](ui::Control&) {
        actions.push_back("next");
        second->becomeFirstResponder();
    });
    second->addTarget(ui::ControlEventEditingDidEndOnExit, [&](ui::Control&) { actions.push_back("submit"); });

    // A tap focuses the first field.
    window->touchBegan({100, 120});
    window->touchEnded({100, 120});
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());

    field->insertText("\n");
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->text(), "");  // the return key types nothing
    second->insertText("\n");
    EXPECT_EQ(actions, (std::vector<std::string>{"next", "submit"}));
    EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didBegin", "shouldReturn", "didEnd"}));
    base::RunLoop::main().advance(0.3);
    // Focus moving on re-announces the keyboard; it hides once, at the end.
    EXPECT_EQ(keyboardPosts(), (std::vector<std::string>{"WillShowNotification", "WillShowNotification",
                                                          "WillHideNotification", "DidHideNotification"}));

    // A field whose delegate refuses return keeps the focus and sends nothing.
    delegate->allowReturn = false;
    field->becomeFirstResponder();
    field->insertText("\n");
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(TextScreen, KeyboardNotificationsCarryFramesAndComeOnTheClock) {
    ui::Keyboard::shared().setScreenSize({375, 667});
    field->becomeFirstResponder();
    EXPECT_EQ(keyboardPosts(), std::vector<std::string>{"WillShowNotification"});
    base::RunLoop::main().advance(0.24);
    EXPECT_EQ(keyboardPosts().size(), 1u);
    base::RunLoop::main().advance(0.02);
    EXPECT_EQ(keyboardPosts().back(), "DidShowNotification");

    const auto posts = base::NotificationCenter::defaultCenter().recorded();
    const base::Notification* willShow = nullptr;
    for (const auto& n : posts) {
        if (n.name == ui::Keyboard::WillShowNotification) willShow = &n;
    }
    ASSERT_NE(willShow, nullptr);
    const auto& info = willShow->userInfo();
    EXPECT_EQ(ui::Keyboard::frameFromUserInfo(info, ui::Keyboard::FrameEndUserInfoKey), Rect(0, 451, 375, 216));
    EXPECT_EQ(ui::Keyboard::frameFromUserInfo(info, ui::Keyboard::FrameBeginUserInfoKey), Rect(0, 667, 375, 216));
    EXPECT_EQ(info[ui::Keyboard::AnimationDurationUserInfoKey].get<double>(), 0.25);
    EXPECT_EQ(info[ui::Keyboard::AnimationCurveUserInfoKey].get<int>(), 7);

    // A taller keyboard (another input method) shows again at its new height.
    ui::Keyboard::shared().setHeight(258);
    EXPECT_EQ(ui::Keyboard::frameFromUserInfo(base::NotificationCenter::defaultCenter().recorded().back().userInfo(),
                                              ui::Keyboard::FrameEndUserInfoKey),
              Rect(0, 409, 375, 258));

    // Leaving the window resigns and hides.
    field->removeFromSuperview();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(keyboardPosts().back(), "WillHideNotification");
}

TEST_F(TextScreen, ABlankTapRecognizerDoesNotStealTheTapOnAField) {
    int blankTaps = 0;
    window->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer& g) {
        if (g.state() == ui::GestureState::Ended) {
            ++blankTaps;
            window->endEditing(true);
        }
    }));
    window->touchBegan({100, 120});
    window->touchEnded({100, 120});
    base::RunLoop::main().advance(1);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(blankTaps, 0);
    window->touchBegan({100, 500});
    window->touchEnded({100, 500});
    base::RunLoop::main().advance(1);
    EXPECT_EQ(blankTaps, 1);
    EXPECT_FALSE(field->isFirstResponder());
    // A disabled field takes no focus.
    field->setEnabled(false);
    EXPECT_FALSE(field->becomeFirstResponder());
}

TEST_F(TextScreen, MarkedTextPasteAndSecureEntry) {
    field->becomeFirstResponder();
    field->setMarkedText("ni", {2, 0});
    EXPECT_EQ(field->markedTextRange(), (TextRange{0, 2}));
    field->setMarkedText("你", {1, 0});
    EXPECT_EQ(field->text(), "你");
    EXPECT_EQ(field->markedTextRange(), (TextRange{0, 1}));
    field->unmarkText();
    EXPECT_FALSE(field->markedTextRange());
    EXPECT_EQ(field->text(), "你");

    field->selectAll();
    field->copy();
    EXPECT_EQ(ui::Pasteboard::general().string(), "你");
    field->setSelectedRange({1, 0});
    field->paste();
    EXPECT_EQ(field->text(), "你你");
    EXPECT_EQ(delegate->changes.back(), (Change{{1, 0}, "你"}));
    // Pasted line breaks become spaces in a one-line field.
    ui::Pasteboard::general().setString("a\nb");
    field->paste();
    EXPECT_EQ(field->text(), "你你a b");

    field->setSecureTextEntry(true);
    EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022\u2022\u2022");
    field->selectAll();
    field->copy();
    EXPECT_EQ(ui::Pasteboard::general().string(), "a\nb");  // secure text is not copied
}

struct ViewDelegate : ui::TextViewDelegate {
    std::vector<Change> changes;
    std::vector<std::string> sent;
    int didChange = 0;
    bool shouldChangeTextInRange(ui::TextView& view, TextRange range, const std::string& replacement) override {
        changes.push_back({range, replacement});
        if (replacement == "\n") {  // the send key
            sent.push_back(view.text());
            view.setText("");
            return false;
        }
        return true;
    }
    void textViewDidChange(ui::TextView&) override { ++didChange; }
};

TEST_F(TextScreen, TextViewSendsReturnThroughShouldChangeAndGrowsWithItsText) {
    auto view = std::make_shared<ui::TextView>(Rect(0, 300, 100, 60));
    view->setFont(gfx::Font::system(15));
    window->addSubview(view);
    auto vd = std::make_shared<ViewDelegate>();
    view->setDelegate(vd);
    // 15-pt lines of 18 pt inside 8-pt insets; 100 wide leaves 90 (six characters) for text.
    EXPECT_EQ(view->contentSize().height, 34);

    window->touchBegan({50, 330});
    window->touchEnded({50, 330});
    ASSERT_TRUE(view->isFirstResponder());
    view->insertText("中文");
    EXPECT_EQ(view->contentSize().height, 34);
    view->insertText("测试一下子");  // 7 characters: wraps to a second line
    EXPECT_EQ(view->contentSize().height, 52);
    view->insertText("再来一行的文字");  // a third line: taller than the view, caret scrolled into sight
    EXPECT_EQ(view->contentSize().height, 70);
    EXPECT_EQ(view->contentOffset().y, 10);
    EXPECT_EQ(vd->didChange, 3);

    view->insertText("\n");
    EXPECT_EQ(vd->changes.back(), (Change{{14, 0}, "\n"}));
    EXPECT_EQ(vd->sent, std::vector<std::string>{"中文测试一下子再来一行的文字"});
    EXPECT_EQ(view->text(), "");
    EXPECT_EQ(vd->didChange, 3);

    view->setEditable(false);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(view->becomeFirstResponder());
}

}  // namespace text_input_test

namespace text_input_test {

// The caret while typing: after the typed text, where the centred line is drawn; a tap puts
// it at the tapped character edge. It is drawn on the screen and never in a picture of the view.
TEST_F(TextScreen, TheCaretStandsAfterTypedCentredTextFollowsTapsAndStaysOffPictures) {
    auto view = std::make_shared<ui::TextView>(Rect(0, 300, 134, 60));
    view->setFont(gfx::Font::system(19));
    view->setTextAlignment(gfx::TextAlignment::Center);
    view->setTextContainerInset({0, 0, 0, 0});
    window->addSubview(view);
    window->touchBegan({67, 310});
    window->touchEnded({67, 310});
    ASSERT_TRUE(view->isFirstResponder());
    view->insertText("喵喵喵1");
    // 124 points for text (5-point padding each side); the 76-point line runs from 29 to 105.
    EXPECT_DOUBLE_EQ(view->caretRect().x(), 5 + 24 + 76);
    EXPECT_DOUBLE_EQ(view->caretRect().y(), 0);
    EXPECT_NEAR(view->caretRect().height(), 22.8, 1e-9);

    window->touchBegan({5 + 24 + 19 + 4, 310});  // on the second character's near half
    window->touchEnded({5 + 24 + 19 + 4, 310});
    EXPECT_EQ(view->selectedRange(), (TextRange{1, 0}));
    EXPECT_EQ(view->caretRect().x(), 5 + 24 + 19);
    view->insertText("猫");
    EXPECT_EQ(view->text(), "喵猫喵喵1");

    // Pixels of the caret's colour down the middle of where it stands, the view's top left
    // at `origin` in the picture.
    auto caretPixels = [&](const gfx::Image& picture, gfx::Point origin) {
        const Rect c = view->caretRect();
        const int x = static_cast<int>(std::floor(origin.x + c.x())) + 1;
        int count = 0;
        for (int y = 2; y < 20; ++y) {
            if (picture.colorAt(x, static_cast<int>(origin.y + c.y()) + y) == view->tintColor()) ++count;
        }
        return count;
    };
    EXPECT_GT(caretPixels(window->snapshot(1), {0, 300}), 10) << "the screen shows the caret";
    EXPECT_EQ(caretPixels(ui::renderView(*view, 1), {0, 0}), 0) << "a picture of the view does not";

    // A tap on a view that was not editing puts the caret where it lands, too.
    view->resignFirstResponder();
    window->touchBegan({120, 310});
    window->touchEnded({120, 310});
    EXPECT_EQ(view->selectedRange(), (TextRange{5, 0}));
}

}  // namespace text_input_test

#include <functional>
#include <random>

#include "platform/base/Text.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/ui/TextBuffer.h"

namespace text_input_test {

// The buffer's ranges against the rule read off the whole text: characters of one to four
// bytes (pairs among them), marks and joiners; random selections, edits and deletions.
TEST(TextBufferEdits, RangesAndDeletionsAgreeWithTheWholeTextRule) {
    const std::vector<std::string> pieces = {"a", "中", kEmoji, "\xCC\x81" /* combining acute */, "\xE2\x80\x8D" /* ZWJ */,
                                             "\xF0\x9F\x8F\xBB" /* skin tone */, "\n", "é"};
    std::mt19937 random(7);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    // Whole-text rule: UTF-16 units; a range edge inside a pair widens outwards.
    auto clampOf = [](const std::u16string& u, TextRange r) {
        auto low = [&](size_t i) { return i > 0 && i < u.size() && u[i] >= 0xDC00 && u[i] <= 0xDFFF; };
        size_t b = std::min(r.location, u.size());
        size_t e = b + std::min(r.length, u.size() - b);
        if (low(b)) --b;
        if (low(e)) ++e;
        return TextRange{b, e - b};
    };
    auto deletionOf = [](const std::u16string& u, size_t caret) {
        std::vector<std::pair<size_t, char32_t>> points;
        for (size_t i = 0; i < caret;) {
            const bool pair = u[i] >= 0xD800 && u[i] <= 0xDBFF && i + 1 < u.size();
            points.emplace_back(i, pair ? 0x10000 + ((char32_t(u[i]) - 0xD800) << 10) + (u[i + 1] - 0xDC00) : u[i]);
            i += pair ? 2 : 1;
        }
        auto extends = [](char32_t c) {
            return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0x0300 && c <= 0x036F) ||
                   c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F);
        };
        size_t i = points.size() - 1;
        for (;;) {
            if (i > 0 && extends(points[i].second)) {
                --i;
            } else if (i >= 2 && points[i - 1].second == 0x200D) {
                i -= 2;
            } else {
                break;
            }
        }
        return TextRange{points[i].first, caret - points[i].first};
    };
    ui::TextBuffer buffer;
    std::string text;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const std::u16string units = base::toU16(text);
        const TextRange any{pick(units.size() + 3), pick(8)};
        ASSERT_EQ(buffer.clamp(any), clampOf(units, any));
        switch (pick(4)) {
            case 0: {  // an edit
                std::string insert;
                for (size_t n = pick(4); n > 0; --n) insert += pieces[pick(pieces.size())];
                const TextRange r = clampOf(units, any);
                buffer.replace(any, insert);
                text = base::fromU16(units.substr(0, r.location)) + insert + base::fromU16(units.substr(r.location + r.length));
                ASSERT_EQ(buffer.selectedRange(), (TextRange{r.location + base::utf16Length(insert), 0}));
                break;
            }
            case 1:
                buffer.setSelectedRange(any);
                ASSERT_EQ(buffer.selectedRange(), clampOf(units, any));
                break;
            case 2:
                ASSERT_EQ(buffer.substring(any), base::fromU16(std::u16string_view(units).substr(
                                                     clampOf(units, any).location, clampOf(units, any).length)));
                break;
            default:
                // A caret inside a pair selects the pair, and the selection is what goes.
                buffer.setSelectedRange({any.location, 0});
                const TextRange caret = buffer.selectedRange();
                if (caret.length > 0) {
                    ASSERT_EQ(buffer.deletionRange(), caret);
                } else if (caret.location > 0) {
                    ASSERT_EQ(buffer.deletionRange(), deletionOf(units, caret.location));
                }
        }
        ASSERT_EQ(buffer.text(), text);
        ASSERT_EQ(buffer.length(), base::toU16(text).size());
    }
}

// 1 MiB of a comment as people paste it: Chinese, words, emoji.
std::string hugePaste() {
    std::string pasted;
    while (pasted.size() < (1u << 20)) pasted += "今天画了一格漫画 and a few words " + std::string(kEmoji);
    return pasted;
}

// A text of 1 MiB set by code (a record's text, kept whole): a keystroke at either end of it
// costs the edit and the part of the text that is laid out, never a walk through or a copy of
// the whole text. Past the cap on typed text only edits that shorten it go in.
TEST_F(TextScreen, AKeystrokeInAHugeTextReadsTheEditAndTheShownPartOnly) {
    auto view = std::make_shared<ui::TextView>(Rect(0, 300, 355, 34));
    view->setFont(gfx::Font::system(15));
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    const std::string huge = hugePaste();
    view->setText(huge);
    const size_t length = base::utf16Length(huge);
    ASSERT_EQ(view->selectedRange(), (TextRange{length, 0}));
    struct Key {
        const char* name;
        size_t caret;
        bool backspace;
        size_t lengthAfter;
    } keys[] = {{"a backspace at the end", length, true, length - 2},  // the emoji, two units
                {"a letter at the end, over the cap", length - 2, false, length - 2},
                {"a backspace at the start", 1, true, length - 3},
                {"a letter at the start, over the cap", 0, false, length - 3}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        view->setSelectedRange({key.caret, 0});
        const auto walked = ui::TextBuffer::bytesWalked();
        const auto taken = gfx::AttributedString::bytesTaken();
        const auto laidOut = gfx::TextMeasurer::laidOutBytes();
        if (key.backspace) {
            view->deleteBackward();
        } else {
            view->insertText("好");
        }
        EXPECT_EQ(view->textLength(), key.lengthAfter);
        EXPECT_LT(ui::TextBuffer::bytesWalked() - walked, 1024u);
        // The text view measures its height and its caret in the laid-out part (about 30 KB here).
        EXPECT_LT(gfx::AttributedString::bytesTaken() - taken, 128u << 10);
        EXPECT_LT(gfx::TextMeasurer::laidOutBytes() - laidOut, 128u << 10);
    }
    EXPECT_EQ(view->text(), huge.substr(3, huge.size() - 3 - 4));
    // A point on the "…" that ends the laid-out part is the text's end.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    EXPECT_EQ(view->closestPositionToPoint({354, 1e9}), view->textLength());
    EXPECT_EQ(view->closestPositionToPoint({0, 0}), 0u);
}

// Typing and pasting take at most 10,000 UTF-16 units in all, in a text view and a field alike:
// a paste keeps its start that fits, whole characters, and reads no more of itself; what does
// not fit at all changes nothing, but the return key still reaches the delegate.
TEST_F(TextScreen, TypedTextStopsAtTenThousandUnitsAndReadsNoMoreOfAPaste) {
    const std::string huge = hugePaste();
    // The paste's first 10,000 units: an emoji (two units) never split.
    const std::string kept = base::prefixUtf16(huge, 10000);
    ASSERT_LE(base::utf16Length(kept), 10000u);
    ASSERT_GE(base::utf16Length(kept), 9999u);
    auto view = std::make_shared<ui::TextView>(Rect(0, 300, 355, 34));
    window->addSubview(view);
    auto vd = std::make_shared<ViewDelegate>();
    view->setDelegate(vd);
    std::vector<ui::TextInput*> inputs{view.get(), field.get()};
    for (ui::TextInput* input : inputs) {
        SCOPED_TRACE(input == field.get() ? "a text field" : "a text view");
        auto* responder = dynamic_cast<ui::Responder*>(input);
        ASSERT_TRUE(responder->becomeFirstResponder());
        ui::Pasteboard::general().setString(huge);
        const auto walked = ui::TextBuffer::bytesWalked();
        const auto taken = gfx::AttributedString::bytesTaken();
        input->paste();
        EXPECT_EQ(input->textInRange({0, 20000}), kept);
        EXPECT_EQ(input->selectedRange(), (TextRange{base::utf16Length(kept), 0}));
        // The kept part read a few times over, never the megabyte.
        EXPECT_LT(ui::TextBuffer::bytesWalked() - walked, 4 * kept.size());
        EXPECT_LT(gfx::AttributedString::bytesTaken() - taken, 4 * kept.size());

        // Full (or one unit short of it when the cut fell before an emoji): a letter or two.
        input->insertText("好好");
        EXPECT_EQ(input->textLength(), 10000u);
        const std::string full = input->textInRange({0, 20000});
        input->insertText("好");
        input->setMarkedText("ni", {2, 0});
        ui::Pasteboard::general().setString("再贴");
        input->paste();
        EXPECT_EQ(input->textInRange({0, 20000}), full);
        EXPECT_FALSE(input->markedTextRange());
        // A paste over a selection takes the selection's room.
        input->setSelectedRange({0, 3});
        ui::Pasteboard::general().setString(huge);
        input->paste();
        EXPECT_EQ(input->textInRange({0, 3}), "今天画");
        EXPECT_EQ(input->textLength(), 10000u);
        EXPECT_EQ(input->selectedRange(), (TextRange{3, 0}));
        responder->resignFirstResponder();
    }
    // The field's delegate saw the cut paste, never the megabyte; the full text view's return key
    // still sent.
    ASSERT_FALSE(delegate->changes.empty());
    EXPECT_EQ(delegate->changes.front().replacement, kept);
    ASSERT_TRUE(view->becomeFirstResponder());
    const std::string before = view->text();
    view->insertText("\n");
    EXPECT_EQ(vd->changes.back().replacement, "\n");
    EXPECT_EQ(vd->sent, std::vector<std::string>{before});
}

// A key at the end of a text view holding a long paste (one paragraph, or many) lays out the
// lines about the key, the caret's line and what shows, as a key in a short text does, not the
// text; and the view shows what it shows when the whole text is drawn.
TEST_F(TextScreen, AKeyAtTheEndOfALongTextLaysOutTheLinesAboutIt) {
    auto measurer = std::make_shared<gfx::PangoTextMeasurer>();
    gfx::TextMeasurer::setCurrent(measurer);
    window->setBackgroundColor(gfx::Color::white());
    auto samePixels = [](const gfx::Image& a, const gfx::Image& b) {
        if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
        for (int y = 0; y < a.pixelHeight(); ++y) {
            for (int x = 0; x < a.pixelWidth(); ++x) {
                if (a.pixelARGB(x, y) != b.pixelARGB(x, y)) return false;
            }
        }
        return true;
    };
    struct Case {
        const char* piece;
        gfx::TextAlignment alignment;
    } cases[] = {
        {"今天画了一格漫画[e001]and a few words more, ", gfx::TextAlignment::Left},
        {"今天画了一格漫画[e001]and a few words more,\n", gfx::TextAlignment::Left},
        {"今天画了一格漫画[e001]and a few words more, ", gfx::TextAlignment::Center},
    };
    for (const auto& [piece, alignment] : cases) {
        SCOPED_TRACE(piece);
        SCOPED_TRACE(static_cast<int>(alignment));
        auto view = std::make_shared<ui::TextView>(Rect(10, 400, 355, 120));
        view->setFont(gfx::Font::system(15));
        view->setTextAlignment(alignment);
        window->addSubview(view);
        ASSERT_TRUE(view->becomeFirstResponder());
        std::string paste;
        while (base::utf16Length(paste) < 9950) paste += piece;
        ui::Pasteboard::general().setString(base::prefixUtf16(paste, 9950));
        view->paste();
        window->snapshot(1);
        struct Key {
            const char* name;
            std::function<void()> type;
        } keys[] = {
            {"a letter", [&] { view->insertText("好"); }},
            {"a composition's first step", [&] { view->setMarkedText("n", {1, 0}); }},
            {"its next step", [&] { view->setMarkedText("ni", {2, 0}); }},
            {"its letter", [&] { view->insertText("你"); }},
            {"a backspace", [&] { view->deleteBackward(); }},
            {"a line break", [&] { view->insertText("\n"); }},
            {"a letter on the new line", [&] { view->insertText("一"); }},
        };
        for (const auto& key : keys) {
            SCOPED_TRACE(key.name);
            const auto before = gfx::TextMeasurer::laidOutBytes();
            key.type();
            window->snapshot(1);
            // The text is some 16 KB; a key and its frame lay out a few of its lines.
            EXPECT_LT(gfx::TextMeasurer::laidOutBytes() - before, 1500u);
        }
        // The text as it shows, drawn from its lines that show, is the text drawn whole (by a
        // measurer that knows no line of it).
        const gfx::Image drawn = ui::renderView(*view, 2);
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
        const auto before = gfx::TextMeasurer::laidOutBytes();
        const gfx::Image whole = ui::renderView(*view, 2);
        EXPECT_GT(gfx::TextMeasurer::laidOutBytes() - before, 10000u);
        EXPECT_TRUE(samePixels(drawn, whole));
        gfx::TextMeasurer::setCurrent(measurer);
        view->resignFirstResponder();
        view->removeFromSuperview();
    }
}

// A one-line field lays out what it shows of its text: from the start at rest, the end while
// the caret is there, the caret and what follows when it stands far from the end, whatever
// the text's length.
TEST_F(TextScreen, AOneLineFieldLaysOutWhatShowsOfAHugeText) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    window->setBackgroundColor(gfx::Color::white());
    field->setFont(gfx::Font::system(17));
    // "A" at the start, "W" at the end, a megabyte of spaces between.
    const std::string text = "A" + std::string(1u << 20, ' ') + "W";
    field->setText(text);
    // Dark ink of the black text (not the caret's tint) at the line's left and right ends (the
    // field is 300 wide at x 20).
    auto inkAt = [&](const gfx::Image& picture, int fromX) {
        int count = 0;
        for (int y = 105; y < 135; ++y) {
            for (int x = fromX; x < fromX + 20; ++x) {
                const gfx::Color c = picture.colorAt(x, y);
                if (c.a > 0.5f && c.r < 0.3f && c.g < 0.3f && c.b < 0.3f) ++count;
            }
        }
        return count;
    };
    struct Case {
        const char* name;
        bool editing;
        size_t caret;
        bool inkLeft, inkRight, caretAtLeft;
    } cases[] = {
        {"at rest: the start, cut at the tail (\"…\")", false, 0, true, true, false},
        {"typing at the end: the end", true, text.size(), false, true, false},
        {"the caret at the start: it and what follows", true, 0, true, false, true},
        {"the caret in the middle: the spaces after it", true, text.size() / 2, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.editing) {
            ASSERT_TRUE(field->becomeFirstResponder());
            field->setSelectedRange({c.caret, 0});
        } else {
            window->endEditing(true);
        }
        const auto laidOut = gfx::TextMeasurer::laidOutBytes();
        const auto taken = gfx::AttributedString::bytesTaken();
        const gfx::Image frame = window->snapshot(1);
        EXPECT_LT(gfx::TextMeasurer::laidOutBytes() - laidOut, 4096u);
        EXPECT_LT(gfx::AttributedString::bytesTaken() - taken, 16384u);
        EXPECT_EQ(inkAt(frame, 20) > 0, c.inkLeft);
        EXPECT_EQ(inkAt(frame, 300) > 0, c.inkRight);
        if (c.caretAtLeft) {
            EXPECT_EQ(frame.colorAt(21, 120), field->tintColor()) << "the caret at the left edge";
        }
    }
    window->endEditing(true);
    EXPECT_EQ(field->text(), text);
}

}  // namespace text_input_test
