/*
 * Tests the comment input bars: the three growing bars and the feedback bar. The checks cover how
 * the bars grow with rows of text, what they report to their delegates, how they cut long text,
 * how return sends, and how much work a huge paste causes. The test delegates record every
 * callback into Calls vectors, so a test can compare the exact order of sent texts and of (new,
 * previous) heights. replaceAll and FeedbackBar::type select the whole text and then type over it,
 * which is how a paste over a selection reaches a text view. The cost checks read the process-wide
 * counters AttributedString::bytesTaken and TextMeasurer::laidOutBytes before and after one edit,
 * and they bound the difference.
 */
#include "KitTestSupport.h"
#include "kit/ComicCommentInput.h"
#include "kit/CommentInputVidOraXiangQing.h"
#include "kit/CommentInputView.h"
#include "kit/KeyBoardView.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace comment_bars_test {

using gfx::Rect;

// With the fixed measurer a 15-pt row is 18 pt high and 23 characters fill the 345-pt
// measuring width of a bar on the 375-pt screen.
std::string rows(int n) {
    // Gives n rows joined by line feeds, with no break after the last row. An n of one or less
    // still gives one row.
    std::string text = "row";
    for (int i = 1; i < n; ++i) text += "\nrow";
    return text;
}

// Each vector keeps its calls in the order they came, so the tables can compare whole histories.
struct Calls {
    std::vector<std::string> sent;
    std::vector<std::pair<float, float>> heights;
};

// Records both callbacks of the CommentInputView delegate.
struct ViewDelegate : CommentInputViewDelegate, Calls {
    void CommentInputViewSendMessage(ui::TextView&, const std::string& text) override { sent.push_back(text); }
    void CommentInputViewChangedFrameHeight(CommentInputView&, float h, float prev) override {
        heights.emplace_back(h, prev);
    }
};

// Records the same two callbacks for the comic bar. The height callback passes the bar as a
// ComicCommentInput.
struct ComicDelegate : ComicCommentInputDelegate, Calls {
    void CommentInputViewSendMessage(ui::TextView&, const std::string& text) override { sent.push_back(text); }
    void CommentInputViewChangedFrameHeight(ComicCommentInput&, float h, float prev) override {
        heights.emplace_back(h, prev);
    }
};

// Answers both optional selectors.
struct XiangQingDelegate : CommentInputVidOraXiangQingDelegate,
                           CommentInputVidOraXiangQingSendMessage,
                           CommentInputVidOraXiangQingChangedFrameHeight,
                           Calls {
    // The contest bar's callbacks are in lower camel case, and each comes from its own interface.
    void commentInputViewSendMessage(ui::TextView&, const std::string& text) override { sent.push_back(text); }
    void commentInputViewChangedFrameHeight(CommentInputVidOraXiangQing&, float h, float prev) override {
        heights.emplace_back(h, prev);
    }
};

// Answers only the send selector.
struct SendOnlyDelegate : CommentInputVidOraXiangQingDelegate, CommentInputVidOraXiangQingSendMessage, Calls {
    // There is no height interface here, so a bar that checks what its delegate answers must never
    // report a height to this delegate.
    void commentInputViewSendMessage(ui::TextView&, const std::string& text) override { sent.push_back(text); }
};

struct Bars : kit_test::WindowFixture {
    // The growing bars take this controller, and they place themselves from its view's height.
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();

    // Types `text` over the whole current text, as a paste over a selection does.
    static void replaceAll(ui::TextView& textView, const std::string& text) {
        // Selected ranges count UTF-16 units, so the whole text is measured with utf16Length and
        // not in bytes.
        textView.setSelectedRange({0, base::utf16Length(textView.text())});
        if (text.empty()) {
            // On an empty text nothing is deleted, so clearing an empty view causes no edit.
            if (textView.hasText()) textView.deleteBackward();
        } else {
            textView.insertText(text);
        }
    }
};

TEST_F(Bars, EachRowGrowsTheBarUpwardsByEighteenPointsUpToFive) {
    auto bar = std::make_shared<CommentInputView>(screen);
    auto delegate = std::make_shared<ViewDelegate>();
    bar->setDelegate(delegate);
    window->addSubview(bar);
    // The bar sits at the bottom of the 667-point window: 667 − 50 = 617.
    EXPECT_EQ(bar->frame(), Rect(0, 617, 375, 50));
    // With a 15-point font, one row is 18 points high.
    EXPECT_FLOAT_EQ(bar->singleRowHeight(), 18);
    bar->showKeyboard();
    struct Row {
        int rows;
        double barHeight, textViewHeight;
        std::vector<std::pair<float, float>> calls;  // (new, previous) so far
    } table[] = {
        {1, 50, 34, {}},
        {2, 68, 52, {{68, 50}}},
        {3, 86, 70, {{68, 50}, {86, 68}}},
        {4, 104, 88, {{68, 50}, {86, 68}, {104, 86}}},
        {5, 122, 106, {{68, 50}, {86, 68}, {104, 86}, {122, 104}}},
        {6, 122, 106, {{68, 50}, {86, 68}, {104, 86}, {122, 104}}},
        {9, 122, 106, {{68, 50}, {86, 68}, {104, 86}, {122, 104}}},
    };
    // Each row after the first adds 18 points, up to five rows: 50 + 4 × 18 = 122. The bottom edge
    // stays at 667, the delegate is called only when the height changes, and from six rows on
    // nothing changes.
    for (const auto& r : table) {
        replaceAll(bar->TextViewInput(), rows(r.rows));
        EXPECT_EQ(bar->frame(), Rect(0, 667 - r.barHeight, 375, r.barHeight)) << r.rows;
        // The text view keeps a 10-point inset on the left and 8 points at the top, so it is 355
        // wide and 16 points shorter than the bar.
        EXPECT_EQ(bar->TextViewInput().frame(), Rect(10, 8, 355, r.textViewHeight)) << r.rows;
        EXPECT_EQ(delegate->heights, r.calls) << r.rows;
        EXPECT_EQ(bar->prevRowCount(), std::min(r.rows, 5)) << r.rows;
    }
    // Back to four rows in one step.
    replaceAll(bar->TextViewInput(), rows(4));
    // Going from nine rows straight to four shrinks the bar in one step: 667 − 104 = 563, with a
    // single (104, 122) call.
    EXPECT_EQ(bar->frame(), Rect(0, 563, 375, 104));
    EXPECT_EQ(delegate->heights.back(), (std::pair<float, float>{104, 122}));
    EXPECT_EQ(delegate->heights.size(), 5u);
}

TEST_F(Bars, APasteJumpsInOneStepAndNoRowsLeaveTheHeight) {
    auto bar = std::make_shared<ComicCommentInput>(screen);
    auto delegate = std::make_shared<ComicDelegate>();
    bar->setDelegate(delegate);
    window->addSubview(bar);
    EXPECT_EQ(bar->frame(), Rect(0, screen->view()->frame().height() - 50, 375, 50));
    bar->showKeyboard();
    // A single row keeps the base height, so this makes no delegate call.
    bar->TextViewInput().insertText("one row");
    replaceAll(bar->TextViewInput(), rows(6));
    // Six rows pasted over one row cap at five rows, and the bar reports one jump, with no step
    // for each row in between.
    EXPECT_EQ(delegate->heights, (std::vector<std::pair<float, float>>{{122, 50}}));
    EXPECT_EQ(bar->frame().height(), 122);
    // The growth is the 0.3 s "ViewFrameChange" animation: the end state is there at once.
    advance(0.3);
    // The placeholder is hidden while there is text.
    EXPECT_TRUE(bar->placeHold()->isHidden());
    // No rows is no change: clearing keeps the height and shows the placeholder.
    bar->clearTextContent();
    EXPECT_EQ(bar->getInputText(), "");
    // The height stays at 122 and no new call comes.
    EXPECT_EQ(bar->frame().height(), 122);
    EXPECT_FALSE(bar->placeHold()->isHidden());
    EXPECT_EQ(delegate->heights.size(), 1u);
}

TEST_F(Bars, TheConsoleShowsAnExcerptOfAHugePasteAndItsLength) {
    auto bar = std::make_shared<CommentInputView>(screen);
    window->addSubview(bar);
    std::string pasted;
    while (pasted.size() < (1u << 20)) pasted += "今天画了一格漫画 and a few words more ";
    base::LogCapture log;
    bar->showKeyboard();
    bar->TextViewInput().insertText(pasted);
    // Ending editing and then beginning it again each log a line about the kept text.
    bar->TextViewInput().resignFirstResponder();
    bar->showKeyboard();
    int seen = 0;
    for (const auto& line : log.lines()) {
        // Every captured line must stay under 1 KiB. Only its first 80 bytes are shown on failure.
        EXPECT_LT(line.size(), 1024u) << line.substr(0, 80);
        // Only the two editing callbacks that begin with the paste's opening are counted.
        if (line.starts_with("textViewDidEndEditing: 今天画了一格漫画") || line.starts_with("textViewDidBeginEditing: 今天画了一格漫画")) {
            ++seen;
            // The paste as the bar keeps it: its first 10,000 units.
            EXPECT_TRUE(line.ends_with("… (" + std::to_string(base::prefixUtf16(pasted, 10000).size()) + " bytes)"))
                << line;
        }
    }
    // One line from ending editing and one from beginning it again.
    EXPECT_EQ(seen, 2);
}

// After a paste of 1 MiB (its first 10,000 units kept) a keystroke costs the bar what it shows:
// the growing bars measure down to their fifth row and the feedback bar within its own box,
// never the whole text.
TEST_F(Bars, AKeystrokeAfterAHugePasteMeasuresWhatTheBarShows) {
    std::string pasted;
    while (pasted.size() < (1u << 20)) pasted += "今天画了一格漫画 and a few words more ";
    auto view = std::make_shared<CommentInputView>(screen);
    auto comic = std::make_shared<ComicCommentInput>(screen);
    // The feedback bar starts 35 points high at y 600.
    auto feedback = std::make_shared<KeyBoardView>(Rect(0, 600, 375, 35));
    struct Input {
        const char* name;
        std::shared_ptr<ui::View> bar;
        ui::TextView* textView;
        double height;  // the bar's after the paste
    } inputs[] = {
        {"CommentInputView", view, &view->TextViewInput(), 122},
        {"ComicCommentInput", comic, &comic->TextViewInput(), 122},
        {"KeyBoardView", feedback, feedback->textView().get(), 56.5},
    };
    // Each bar is added, edited and then removed, so only one bar is in the window at a time.
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        window->addSubview(input.bar);
        // Asserted so that the paste goes into an editing view.
        ASSERT_TRUE(input.textView->becomeFirstResponder());
        input.textView->insertText(pasted);
        // The paste leaves each bar at its tallest: five rows (122) for the growing bars, and its
        // single grown height for the feedback bar.
        EXPECT_EQ(input.bar->frame().height(), input.height);
        for (const bool backspace : {true, false}) {
            // The counter is read before each keystroke, so the difference is what that one edit
            // allocated.
            const auto taken = gfx::AttributedString::bytesTaken();
            if (backspace) {
                // The backspace removes the last of the 10,000 kept units.
                input.textView->deleteBackward();
            } else {
                input.textView->insertText("好");
            }
            // The laid-out part of the text (about 30 KB here) a few times, never the text.
            EXPECT_LT(gfx::AttributedString::bytesTaken() - taken, 256u << 10);
        }
        // 9,999 units plus one new unit make 10,000 again, so the inserted character is kept.
        EXPECT_EQ(input.textView->text(), base::prefixUtf16(pasted, 9999) + "好");
        EXPECT_EQ(input.bar->frame().height(), input.height);
        input.textView->resignFirstResponder();
        input.bar->removeFromSuperview();
    }
}

// The contest bar cuts a paste before its text view takes it: the text view and the bar lay
// out the kept 400 units, never the paste. The cut is the same as cutting the edited text.
TEST_F(Bars, TheContestBarCutsAPasteBeforeItIsLaidOut) {
    // The contest bar is placed at a point and not under a controller.
    auto bar = std::make_shared<CommentInputVidOraXiangQing>(gfx::Point{0, 500});
    auto delegate = std::make_shared<XiangQingDelegate>();
    bar->setDelegate(delegate);
    window->addSubview(bar);
    bar->showKeyboard();
    auto& textView = bar->textViewInput();
    std::string pasted;
    while (pasted.size() < (1u << 20)) pasted += "今天画了一格漫画 and a few words more ";
    // A growth under 16 KiB shows that only the kept 400 units were laid out, never the 1 MiB
    // paste.
    const auto laidOut = gfx::TextMeasurer::laidOutBytes();
    textView.insertText(pasted);
    EXPECT_LT(gfx::TextMeasurer::laidOutBytes() - laidOut, 16u << 10);
    // The kept text is the first 400 UTF-16 units of the paste.
    EXPECT_EQ(bar->getInputText(), base::prefixUtf16(pasted, 400));
    EXPECT_EQ(bar->frame().height(), 122);

    const std::string a200(200, 'a'), b300(300, 'b');
    struct Edit {
        const char* name;
        std::string before;
        gfx::TextRange range;
        std::string typed, kept;
    } edits[] = {
        {"into the middle of a full text", a200 + b300.substr(0, 200), {200, 0}, "xyz", a200 + "xyz" + b300.substr(0, 197)},
        {"over a selection", a200 + b300.substr(0, 200), {100, 50}, b300, a200.substr(0, 100) + b300},
        {"a line break at the cut is text, not a send", a200 + b300.substr(0, 199), {399, 0}, "\nmore", a200 + b300.substr(0, 199) + "\n"},
        {"a pair across the limit goes whole", a200 + b300.substr(0, 199), {399, 0}, "😀", a200 + b300.substr(0, 199)},
        {"after a longer text set by code", a200 + b300, {500, 0}, "c", a200 + b300.substr(0, 200)},
    };
    // Each edit sets the text, selects a range, types, and then expects the cut text. Two
    // examples: "xyz" typed into a full 400 units at 200 drops the last three b's, not the typed
    // text. 300 b's over a 50-unit selection make 650 units, cut to 100 a's and 300 b's.
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        textView.setText(e.before);
        textView.setSelectedRange(e.range);
        textView.insertText(e.typed);
        EXPECT_EQ(bar->getInputText(), e.kept);
        // The caret always ends after the kept text.
        EXPECT_EQ(textView.selectedRange(), (gfx::TextRange{base::utf16Length(e.kept), 0}));
    }
    // The line break typed at the cut is kept as text, so no edit sends anything.
    EXPECT_TRUE(delegate->sent.empty());
}

TEST_F(Bars, ReturnSendsTheTrimmedTextAndNeverTypesALineBreak) {
    auto view = std::make_shared<CommentInputView>(screen);
    auto comic = std::make_shared<ComicCommentInput>(screen);
    auto xiangQing = std::make_shared<CommentInputVidOraXiangQing>(gfx::Point{0, 500});
    auto viewDelegate = std::make_shared<ViewDelegate>();
    auto comicDelegate = std::make_shared<ComicDelegate>();
    auto xiangQingDelegate = std::make_shared<XiangQingDelegate>();
    view->setDelegate(viewDelegate);
    comic->setDelegate(comicDelegate);
    xiangQing->setDelegate(xiangQingDelegate);
    struct Bar {
        // The three bars are reached through their common GrowingCommentBar base.
        GrowingCommentBar* bar;
        ui::TextView* textView;
        Calls* calls;
        // Only the contest bar keeps its keyboard after return sends.
        bool staysEditing;
    } bars[] = {
        {view.get(), &view->TextViewInput(), viewDelegate.get(), false},
        {comic.get(), &comic->TextViewInput(), comicDelegate.get(), false},
        {xiangQing.get(), &xiangQing->textViewInput(), xiangQingDelegate.get(), true},
    };
    for (const auto& b : bars) {
        // The bars are owned by shared pointers, so shared_from_this hands the window a shared
        // owner.
        window->addSubview(b.bar->shared_from_this());
        struct Typed {
            std::string text, sent;
        } typed[] = {{"  好看！ \t", "好看！"}, {" \n ", ""}, {"", ""}};
        for (const auto& t : typed) {
            b.bar->showKeyboard();
            replaceAll(*b.textView, t.text);
            // A typed line feed acts as return: the bar sends and refuses the break.
            b.textView->insertText("\n");
            EXPECT_EQ(b.calls->sent.back(), t.sent) << b.bar->typeName();
            EXPECT_EQ(b.bar->getInputText(), t.text) << "the line break is refused";
            EXPECT_EQ(b.textView->isFirstResponder(), b.staysEditing) << b.bar->typeName();
        }
        // Each of the three typed cases sends, the empty ones included.
        EXPECT_EQ(b.calls->sent.size(), 3u);
    }
}

TEST_F(Bars, TheContestBarCutsAtFourHundredUnitsWithoutSplittingACharacter) {
    auto bar = std::make_shared<CommentInputVidOraXiangQing>(gfx::Point{0, 500});
    window->addSubview(bar);
    // The bar starts 375 wide and 50 high at the given point.
    EXPECT_EQ(bar->frame(), Rect(0, 500, 375, 50));
    EXPECT_EQ(bar->maxTextLength(), 400);
    bar->showKeyboard();
    const std::string a400(400, 'a');
    const std::string a399(399, 'a');
    struct Paste {
        std::string text, kept;
    } pastes[] = {
        {a400 + "b", a400},
        {a400, a400},
        {a399 + "😀", a399},  // the pair would end at 401: it goes whole
        {a399 + "b😀", a399 + "b"},
        {"😀" + a400, "😀" + a399.substr(1)},
    };
    // The cut never splits a surrogate pair. An emoji after 399 units would end at 401, so it is
    // dropped. A leading emoji takes two units, leaving room for 398 a's.
    for (const auto& p : pastes) {
        replaceAll(bar->textViewInput(), p.text);
        EXPECT_EQ(bar->getInputText(), p.kept);
        // Dropping a whole pair keeps the UTF-8 valid.
        EXPECT_TRUE(base::isValidUtf8(bar->getInputText()));
        EXPECT_LE(base::utf16Length(bar->getInputText()), 400u);
    }
    // The limit can be changed. With 5, "abcdefgh" keeps its first five letters.
    bar->setMaxTextLength(5);
    replaceAll(bar->textViewInput(), "abcdefgh");
    EXPECT_EQ(bar->getInputText(), "abcde");
}

TEST_F(Bars, TheContestBarCallsOnlyWhatItsDelegateAnswers) {
    struct Case {
        std::shared_ptr<CommentInputVidOraXiangQingDelegate> delegate;
        Calls* calls;
        size_t sent, heights;
    };
    auto both = std::make_shared<XiangQingDelegate>();
    auto sendOnly = std::make_shared<SendOnlyDelegate>();
    // The bare delegate answers neither interface.
    auto none = std::make_shared<CommentInputVidOraXiangQingDelegate>();
    // Each case gives the expected counts of sends and height calls. With no recorder there is
    // nothing to count.
    const Case cases[] = {{both, both.get(), 1, 1}, {sendOnly, sendOnly.get(), 1, 0}, {none, nullptr, 0, 0}};
    for (const auto& c : cases) {
        auto bar = std::make_shared<CommentInputVidOraXiangQing>(gfx::Point{0, 600});
        bar->setDelegate(c.delegate);
        window->addSubview(bar);
        bar->showKeyboard();
        // Three rows plus 500 x's exceed 400 units. The cut text still fills five rows, so the bar
        // grows in one step from 50 to 122.
        replaceAll(bar->textViewInput(), rows(3) + std::string(500, 'x'));
        EXPECT_EQ(bar->frame().height(), 122) << "it grows whatever the delegate answers";
        EXPECT_EQ(base::utf16Length(bar->getInputText()), 400u);
        bar->textViewInput().insertText("\n");
        // Clearing keeps the height, so the single height call stays single.
        bar->clearTextContent();
        if (c.calls) {
            EXPECT_EQ(c.calls->sent.size(), c.sent);
            EXPECT_EQ(c.calls->heights.size(), c.heights);
        }
        bar->removeFromSuperview();
    }
}

TEST_F(Bars, HintsAndTheDelegateAreNotOwned) {
    auto bar = std::make_shared<CommentInputView>(screen);
    // Each bar has its own default placeholder. setHintText replaces it and setDefaultHintText
    // restores it.
    EXPECT_EQ(bar->placeHold()->text(), "输入评论...");
    bar->setHintText("回复 小明:");
    EXPECT_EQ(bar->placeHold()->text(), "回复 小明:");
    bar->setDefaultHintText();
    EXPECT_EQ(bar->placeHold()->text(), "输入评论...");
    EXPECT_EQ(std::make_shared<CommentInputVidOraXiangQing>(gfx::Point{})->placeHold()->text(), "我也来说两句...");

    auto delegate = std::make_shared<ViewDelegate>();
    bar->setDelegate(delegate);
    // The bar does not keep its delegate alive. Once the delegate is released, growing and return
    // still work, with no one to tell.
    delegate.reset();
    window->addSubview(bar);
    bar->showKeyboard();
    replaceAll(bar->TextViewInput(), rows(3));
    bar->TextViewInput().insertText("\n");  // nobody to tell: nothing happens
    // Three rows: 50 + 2 × 18 = 86.
    EXPECT_EQ(bar->frame().height(), 86);
    // superVC is the controller the bar was made with.
    EXPECT_EQ(bar->superVC(), screen);
}

struct FeedbackBar : kit_test::WindowFixture {
    struct Delegate : keyBoardViewDelegate {
        std::vector<std::string> calls;
        // Records the text as it stands when return hides the bar.
        void keyBoardViewHide(KeyBoardView&, ui::TextView& textView) override { calls.push_back("hide:" + textView.text()); }
        // Records the text the send button reports.
        void textView(ui::TextView& textView) override { calls.push_back("send:" + textView.text()); }
    };
    std::shared_ptr<KeyBoardView> bar = std::make_shared<KeyBoardView>(Rect(0, 600, 375, 35));
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();

    // The base SetUp runs first, because it sets up the window the bar is added to.
    void SetUp() override {
        WindowFixture::SetUp();
        bar->setDelegate(delegate);
        window->addSubview(bar);
        bar->textView()->becomeFirstResponder();
    }
    // Unlike replaceAll, this deletes backward even when the text is already empty.
    void type(const std::string& text) {
        bar->textView()->setSelectedRange({0, base::utf16Length(bar->textView()->text())});
        if (text.empty()) {
            bar->textView()->deleteBackward();
        } else {
            bar->textView()->insertText(text);
        }
    }
};

TEST_F(FeedbackBar, GrowsOnceWhenTheTextReachesTheTextViewAndComesBackExactly) {
    // The text view is 287 wide, and the send button starts at 291 and is 80 wide.
    EXPECT_DOUBLE_EQ(bar->textViewWidth(), 287);
    EXPECT_EQ(bar->sendButton()->frame(), Rect(291, 0, 80, 35));
    // Default attributes (12 pt): 24 characters are 288 pt, at least the 287-pt text view.
    struct Step {
        int characters;
        Rect barFrame, textFrame;
        bool grown;
    } steps[] = {
        {23, Rect(0, 600, 375, 35), Rect(4, 0, 287, 35), false},
        {24, Rect(0, 600 - 22.6, 375, 56.5), Rect(4, 0, 287, 56.5), true},
        {60, Rect(0, 600 - 22.6, 375, 56.5), Rect(4, 0, 287, 56.5), true},  // never a second time
        {23, Rect(0, 600, 375, 35), Rect(4, 0, 287, 35), false},
        {0, Rect(0, 600, 375, 35), Rect(4, 0, 287, 35), false},
    };
    // At 24 characters the bar grows once, to 56.5 high, and moves up by 22.6. It does not grow
    // again at 60 characters. At 23 or 0 characters the bar returns to exactly its first frame,
    // and the placeholder shows only when the text is empty.
    for (const auto& s : steps) {
        type(std::string(static_cast<size_t>(s.characters), 'w'));
        EXPECT_EQ(bar->frame(), s.barFrame) << s.characters;
        EXPECT_EQ(bar->textView()->frame(), s.textFrame) << s.characters;
        EXPECT_EQ(bar->isChange(), s.grown) << s.characters;
        EXPECT_EQ(bar->textLable()->isHidden(), s.characters > 0) << s.characters;
    }
}

TEST_F(FeedbackBar, ReturnHidesAndEmptiesTheSendButtonSends) {
    type("意见");
    // Return reports the text to hide and then empties the text view.
    bar->textView()->insertText("\n");
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"hide:意见"}));
    EXPECT_EQ(bar->textView()->text(), "");
    type("再来");
    // Tapping the send button reports the current text through the send callback.
    tapView(*bar->sendButton());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"hide:意见", "send:再来"}));
}

}  // namespace comment_bars_test
