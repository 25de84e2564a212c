#include "PostsTestSupport.h"
#include "platform/base/Text.h"
#include "platform/ext/EmojiLayout.h"
#include "platform/ext/EmojiTable.h"
#include "platform/ext/EmojiText.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextBuffer.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "posts/CommentTextView.h"
#include "posts/VidOraCommentEditViewController.h"

namespace {

// The screen below the editor: it opens it and records what it is sent.
class Opener : public ui::ViewController, public VidOraCommentEditViewControllerDelegate {
public:
    Opener() { setTitle("详情"); }
    void onSend(const std::string& text) override { sent.push_back(text); }
    std::vector<std::string> sent;
};

class CommentEditorTest : public posts_test::PostsTest {
protected:
    // The editor opened over its opener, with `placeholder`.
    std::shared_ptr<VidOraCommentEditViewController> open(test::UiDriver& d, const std::string& placeholder = "输入评论") {
        opener = std::make_shared<Opener>();
        auto nav = d.showInNavigation(opener);
        auto editor = ui::ScreenRegistry::shared().lastTopLevelObject<VidOraCommentEditViewController>(
            "VidOraCommentEditViewController");
        editor->delegate = opener;
        editor->setPlaceHolderString(placeholder);
        nav->pushViewController(editor, true);
        d.advance(ui::ViewController::kPushDuration);
        return editor;
    }
    std::shared_ptr<Opener> opener;
};

TEST_F(CommentEditorTest, ConversionToTheWireMarkup) {
    struct Case {
        const char* plain;
        const char* markup;
    } cases[] = {
        {"好[e001]呀", "好[1,e001]呀"},
        {"[b001]", "[2,b001]"},
        {"[e001][e002]", "[1,e001][1,e002]"},
        {"a\ab\a", "ab"},
        {"[zz9]不认识", "[zz9]不认识"},  // an unknown code stays as typed
        {"[1,e001]", "[1,e001]"},        // no escaping: typed brackets travel as they are
        {"", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(VidOraCommentEditViewController::getSendStringFrom(c.plain), c.markup);
    }
    // An emoji the keyboard knows as neither kind travels as its bare code.
    ext::EmojiEntry odd{"zz9", 3, "怪", 0xE777};
    ext::EmojiItem item;
    item.emoji = &odd;
    EXPECT_EQ(ext::commentMarkupFromSegments(ext::emojiSegmentsFromItems({item})), "zz9");
}

TEST_F(CommentEditorTest, SendChecksTheTrimmedConvertedText) {
    const std::string emoji63 = [] {
        std::string s;
        for (int i = 0; i < 63; ++i) s += "[e001]";
        return s;
    }();
    struct Case {
        const char* name;
        std::string field;
        std::vector<std::string> sent;
        std::string notice;
    } cases[] = {
        {"white space only", " \n\t  \n", {}, "评论不能为空"},
        {"trimmed ends", "  好 的\n呀 \n", {"好 的\n呀"}, ""},
        {"511 units", std::string(511, 'a'), {std::string(511, 'a')}, ""},
        {"512 units", std::string(512, 'a'), {}, "评论内容不得超过512个字"},
        // each emoji costs "[1," + its code + "]": 8 units here
        {"63 emoji and 7 letters", emoji63 + "abcdefg", {[] {
             std::string s;
             for (int i = 0; i < 63; ++i) s += "[1,e001]";
             return s + "abcdefg";
         }()}, ""},
        {"63 emoji and 8 letters", emoji63 + "abcdefgh", {}, "评论内容不得超过512个字"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::UiDriver d(test::UiDriver::kMediumScreen);
        auto editor = open(d);
        editor->inputTextView->setPlainText(c.field);
        d.tapBarItem("发送");
        EXPECT_EQ(opener->sent, c.sent);
        if (c.sent.empty()) {
            EXPECT_EQ(d.hudText(), c.notice);
            EXPECT_EQ(d.stackTitles(), (std::vector<std::string>{"详情", "发评论"}));
        } else {
            d.advance(ui::ViewController::kPushDuration);
            EXPECT_EQ(d.stackTitles(), (std::vector<std::string>{"详情"}));
        }
    }
}

TEST_F(CommentEditorTest, CancelSendsNothingAndTheTitleIsTheSameForAReply) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto editor = open(d, "回复:小明");
    EXPECT_EQ(d.stackTitles(), (std::vector<std::string>{"详情", "发评论"}));
    EXPECT_TRUE(d.findText("回复:小明"));
    d.type("好");
    EXPECT_FALSE(d.findText("回复:小明"));
    d.tapBarItem("取消");
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_TRUE(opener->sent.empty());
    EXPECT_EQ(d.stackTitles(), (std::vector<std::string>{"详情"}));
}

TEST_F(CommentEditorTest, TheGuardRefusesInsertionsPastTheLimitButNeverADeletion) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto editor = open(d);
    auto& field = *editor->inputTextView;
    // An empty field takes a long paste; the send check refuses it later.
    EXPECT_TRUE(editor->shouldChangeTextInRange(field, {0, 0}, std::string(600, 'x')));
    field.setPlainText(std::string(511, 'a'));
    EXPECT_TRUE(editor->shouldChangeTextInRange(field, {511, 0}, "b"));
    field.setPlainText(std::string(512, 'a'));
    EXPECT_FALSE(editor->shouldChangeTextInRange(field, {512, 0}, "b"));
    EXPECT_EQ(d.hudText(), "评论内容不得超过512个字");
    EXPECT_TRUE(editor->shouldChangeTextInRange(field, {511, 1}, ""));
    field.setSelectedRange({512, 0});
    d.deleteBackward();
    EXPECT_EQ(base::utf16Length(field.text()), 511u);
}

TEST_F(CommentEditorTest, AHugePasteIsKeptShownAsFarAsTheViewGoesAndNotSent) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto editor = open(d);
    d.type("\x01\xff[e001]");
    std::string pasted;
    while (pasted.size() < (300u << 10)) pasted += "今天画了一格漫画[e001]verylongwordwithoutanybreak ";
    ui::Pasteboard::general().setString(pasted);
    // The paste keeps what fits in 10,000 units with what is there.
    const std::string kept = "\x01\uFFFD[e001]" + base::prefixUtf16(pasted, 10000 - editor->inputTextView->textLength());
    const auto before = gfx::TextMeasurer::laidOutBytes();
    editor->inputTextView->paste();
    d.settle();
    d.window().layoutIfNeeded();
    EXPECT_FALSE(ui::renderViewToPixels(d.window(), 375, 667).isNull());
    EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, 1u << 20);
    EXPECT_EQ(editor->inputTextView->plainText(), kept);
    d.tapBarItem("发送");
    EXPECT_EQ(d.hudText(), "评论内容不得超过512个字");
    EXPECT_TRUE(opener->sent.empty());
    EXPECT_EQ(editor->inputTextView->plainText(), kept);
}

// After a paste of 1 MiB a keystroke reads the edit and what shows: the length guard stops
// counting past the limit, codes are shown around the edit only, and a frame draws the kept
// layout of the part that shows.
TEST_F(CommentEditorTest, AKeystrokeAfterAHugePasteConvertsTheEditNotTheText) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto editor = open(d);
    auto& field = *editor->inputTextView;
    std::string pasted;
    while (pasted.size() < (1u << 20)) pasted += "今天画了一格漫画[e001]and a few words ";
    ui::Pasteboard::general().setString(pasted);
    field.paste();
    d.settle();
    ASSERT_FALSE(ui::renderViewToPixels(d.window(), 375, 667).isNull());
    const size_t length = base::utf16Length(field.text());
    struct Key {
        const char* name;
        size_t caret;
        const char* typed;  // nothing: a backspace
        bool refused;
    } keys[] = {
        {"a letter at the end", length, "好", true},
        {"a backspace at the end", length, nullptr, false},
        {"a letter at the start", 0, "好", true},
        {"a backspace after the first character", 1, nullptr, false},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        field.setSelectedRange({key.caret, 0});
        const auto read = ext::emojiTextBytesRead();
        const auto walked = ui::TextBuffer::bytesWalked();
        const auto taken = gfx::AttributedString::bytesTaken();
        if (key.typed) {
            field.insertText(key.typed);
        } else {
            field.deleteBackward();
        }
        d.settle();
        EXPECT_LT(ext::emojiTextBytesRead() - read, 16u << 10);
        EXPECT_LT(ui::TextBuffer::bytesWalked() - walked, 4u << 10);
        EXPECT_LT(gfx::AttributedString::bytesTaken() - taken, 256u << 10);
        EXPECT_EQ(d.hudText(), key.refused ? "评论内容不得超过512个字" : "");
        d.advance(2);
    }
    // The paste's first 10,000 units lost their first character and their last one (a letter).
    const std::string kept = base::prefixUtf16(pasted, 10000);
    ASSERT_LT(static_cast<unsigned char>(kept.back()), 0x80);
    EXPECT_EQ(field.plainText(), kept.substr(3, kept.size() - 4));
    // A frame lays out the part that shows once; the next draws the kept layout.
    ASSERT_FALSE(ui::renderViewToPixels(d.window(), 375, 667).isNull());
    const auto made = ext::EmojiLayout::made();
    const auto laidOut = gfx::TextMeasurer::laidOutBytes();
    ASSERT_FALSE(ui::renderViewToPixels(d.window(), 375, 667).isNull());
    EXPECT_EQ(ext::EmojiLayout::made(), made);
    EXPECT_LT(gfx::TextMeasurer::laidOutBytes() - laidOut, 4u << 10);
    // "发送" refuses it without writing the whole text out.
    const auto read = ext::emojiTextBytesRead();
    d.tapBarItem("发送");
    EXPECT_EQ(d.hudText(), "评论内容不得超过512个字");
    EXPECT_LT(ext::emojiTextBytesRead() - read, 16u << 10);
    EXPECT_TRUE(opener->sent.empty());
}

// Codes typed or pasted show as emoji around the edit, as if the whole text were set again
// from its plain form: a code completed by a key, joined by a deletion, or pasted in the middle.
TEST_F(CommentEditorTest, CodesAroundAnEditShowAsEmoji) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto editor = open(d);
    auto& field = *editor->inputTextView;
    struct Case {
        const char* name;
        std::string plain;
        gfx::TextRange selection;
        const char* typed;  // nothing: a backspace
        std::string after;
        size_t shownUnits;
    } cases[] = {
        {"the closing bracket typed", "好[e001", {6, 0}, "]", "好[e001]", 2},
        {"a deletion joins a code", "[e0x01]呀", {4, 0}, nullptr, "[e001]呀", 2},
        {"a paste inside a word", "ab[e002]cd", {1, 0}, "[b001]x", "a[b001]xb[e002]cd", 7},
        {"an unknown code stays text", "呀", {1, 0}, "[zz9]", "呀[zz9]", 6},
        {"brackets around an emoji", "[e001]", {1, 0}, "[", "[e001]" "[", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field.setPlainText(c.plain);
        field.setSelectedRange(c.selection);
        if (c.typed) {
            field.insertText(c.typed);
        } else {
            field.deleteBackward();
        }
        EXPECT_EQ(field.plainText(), c.after);
        EXPECT_EQ(base::utf16Length(field.text()), c.shownUnits);
        // The same text as setting the whole again from its plain form.
        auto whole = std::make_shared<CommentTextView>();
        whole->setPlainText(c.after);
        EXPECT_EQ(field.text(), whole->text());
    }
    // A code an input method composed and left in the text shows at the next edit, elsewhere.
    const std::string far(60, 'a');
    field.setPlainText(far);
    field.setSelectedRange({60, 0});
    field.setMarkedText("[e001]", {6, 0});
    EXPECT_EQ(base::utf16Length(field.text()), 66u) << "text while it is composed";
    field.unmarkText();
    field.setSelectedRange({0, 0});
    field.insertText("呀");
    EXPECT_EQ(field.plainText(), "呀" + far + "[e001]");
    EXPECT_EQ(base::utf16Length(field.text()), 62u);
}

TEST_F(CommentEditorTest, KeyboardMovesTheToolBar) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto editor = open(d);
    d.settle();
    d.advance(1);
    EXPECT_GT(editor->toolBarBottomLayout, 0);
    EXPECT_EQ(editor->toolBar->frame().maxY(), editor->view()->bounds().height() - editor->toolBarBottomLayout);
}

TEST_F(CommentEditorTest, CommentTextViewSelectCopyAndCut) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    ui::Pasteboard::general().clear();
    auto field = std::make_shared<CommentTextView>(gfx::Rect(0, 0, 300, 100));
    field->select();
    EXPECT_EQ(field->selectedRange(), (gfx::TextRange{0, 0}));
    field->setPlainText("猫猫 狗[e001]");
    field->setSelectedRange({5, 0});
    field->select();
    EXPECT_EQ(field->selectedRange(), (gfx::TextRange{4, 1}));
    field->setSelectedRange({3, 2});
    field->copy();
    EXPECT_EQ(ui::Pasteboard::general().string(), std::optional<std::string>("狗[e001]"));

    struct Recorder : ui::TextViewDelegate {
        int changes = 0;
        void textViewDidChange(ui::TextView&) override { ++changes; }
    };
    auto recorder = std::make_shared<Recorder>();
    field->setDelegate(recorder);
    field->setPlainText("你好 你好");
    field->setSelectedRange({3, 2});
    field->cut();
    EXPECT_EQ(field->plainText(), "你好 ");
    EXPECT_EQ(field->selectedRange(), (gfx::TextRange{3, 0}));
    EXPECT_EQ(ui::Pasteboard::general().string(), std::optional<std::string>("你好"));
    EXPECT_EQ(recorder->changes, 1);
}

// The markup the detail reads back: the ext reader against the cases the rows rely on.
TEST_F(CommentEditorTest, MarkupReadsBackIntoSegments) {
    using S = ext::EmojiSegments;
    struct Case {
        const char* markup;
        S segments;
    } cases[] = {
        {"好[1,abc]啊", S{{"好", 0}, {"abc", 1}, {"啊", 0}}},
        {"[1,a,b]", S{{"[1,a,b]", 0}}},
        {"[3,x]", S{{"[3,x]", 0}}},
        {"[1,e001][2,b001]", S{{"e001", 1}, {"b001", 2}}},
        {"开[1,e001", S{{"开[1,e001", 0}}},
        {"[1,[2,x]", S{{"[1,[2,x]", 0}}},
        {"", S{}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(ext::segmentsFromCommentMarkup(c.markup), c.segments);
    }
}

}  // namespace
