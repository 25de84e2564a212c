#include <gtest/gtest.h>

#include "platform/base/Text.h"
#include "platform/gfx/AttributedString.h"
#include "canvas/CanvasFixture.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/ui/Responder.h"

namespace canvas_test {
namespace {

using gfx::Point;
using gfx::Rect;

struct TextFrame : CanvasScreen {
    std::shared_ptr<JTextFrameView> add(int mode) {
        canvas->addTextDialog(mode);
        return topFrame();
    }
    // Taps the box to start editing (the placeholder goes), then types.
    void edit(JTextFrameView& frame) { tap(frame.textFremeRect().center()); }
    static void type(JTextFrameView& frame, const std::string& text) { frame.mTextView()->insertText(text); }
};

TEST_F(TextFrame, EveryStyleStartsWithTheSameBoxAndTipAndSetFrameResetsThem) {
    for (int mode = 1; mode <= 8; ++mode) {
        SCOPED_TRACE(mode);
        auto frame = add(mode);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->styleNumber(), mode);
        EXPECT_EQ(frame->frame(), Rect(0, 0, 375, 375));
        EXPECT_EQ(frame->point(), kStart);
        EXPECT_EQ(frame->op(), kStart);
        EXPECT_EQ(frame->mTextView()->frame(), Rect(33, 33, 124, 37));
        EXPECT_EQ(frame->mTextView()->text(), "点击开始编辑");
        EXPECT_EQ(frame->mTextView()->font(), gfx::Font::named("FZKaTong-M19S", 19));
        EXPECT_EQ(frame->mTextView()->textAlignment(), gfx::TextAlignment::Center);
        EXPECT_FALSE(frame->mTextView()->isUserInteractionEnabled());
        EXPECT_EQ(frame->rowCount(), 0u);
        EXPECT_TRUE(frame->firstInput());
        EXPECT_FALSE(frame->deleteImageView()->isHidden());
        const bool tail = mode == 1 || mode == 3 || mode == 4;
        EXPECT_EQ(frame->zoomImageView()->superview() != nullptr, tail);
        // Delete handle above and left of the box corner, overlapping it by 2 points.
        const double w = frame->deleteImageView()->frame().width();
        expectPoint(frame->deleteImageView()->center(), {33 - w / 2 + 2, 33 - w / 2 + 2});
        expectPoint(frame->zoomImageView()->center(), {33, 107});

        drag({95, 50}, {135, 90});
        EXPECT_NE(frame->point(), kStart);
        frame->setFrame({0, 0, 300, 300});
        EXPECT_EQ(frame->point(), kStart);
    }
}

TEST_F(TextFrame, LatchZonesGoDeleteTailTextWithTopAndLeftEdgesInside) {
    auto frame = add(1);
    ASSERT_EQ(frame->zoomImageView()->frame(), Rect(13, 87, 40, 40));  // "JzoomBtn" is 40 x 40
    const struct {
        Point at;
        int64_t type;
    } cases[] = {
        {{13, 13}, JTextFrameView::kLatchDelete},  // the 40-point square around p1
        {{52.9, 52.9}, JTextFrameView::kLatchDelete},
        {{40, 40}, JTextFrameView::kLatchDelete},  // delete beats the text box
        {{53, 40}, JTextFrameView::kLatchText},    // right edge of the square is out
        {{40, 53}, JTextFrameView::kLatchText},    // bottom edge of the square is out
        {{13, 87}, JTextFrameView::kLatchTail},
        {{52.9, 126.9}, JTextFrameView::kLatchTail},
        {{53, 107}, JTextFrameView::kLatchNone},
        {{33, 127}, JTextFrameView::kLatchNone},
        {{100, 33}, JTextFrameView::kLatchText},
        {{156.9, 69.9}, JTextFrameView::kLatchText},
        {{157, 50}, JTextFrameView::kLatchNone},
        {{100, 70}, JTextFrameView::kLatchNone},
        {{300, 300}, JTextFrameView::kLatchNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(gfx::describe(c.at));
        canvas->clearAllEditMode();
        EXPECT_EQ(frame->isLatchAtLocation(c.at), c.type != JTextFrameView::kLatchNone);
        EXPECT_EQ(frame->latchType(), c.type);
        EXPECT_EQ(frame->deleteImageView()->isHidden(), c.type == JTextFrameView::kLatchNone);
    }
}

TEST_F(TextFrame, ATapEditsAndClearsThePlaceholderASecondTapKeepsTheText) {
    auto frame = add(3);
    tap({95, 50});
    EXPECT_TRUE(frame->shouldEdit());
    EXPECT_TRUE(frame->mTextView()->isFirstResponder());
    EXPECT_TRUE(frame->mTextView()->isUserInteractionEnabled());
    EXPECT_EQ(frame->mTextView()->text(), "");
    EXPECT_FALSE(frame->firstInput());
    type(*frame, "你好");
    tap({100, 50});  // the text view takes it now
    EXPECT_TRUE(frame->mTextView()->isFirstResponder());
    EXPECT_EQ(frame->mTextView()->text(), "你好");
    // A touch anywhere else on the canvas ends the editing.
    tap({300, 300});
    EXPECT_FALSE(frame->shouldEdit());
    EXPECT_FALSE(frame->mTextView()->isFirstResponder());
    EXPECT_FALSE(frame->mTextView()->isUserInteractionEnabled());
    EXPECT_TRUE(frame->deleteImageView()->isHidden());
    tap({95, 50});
    EXPECT_EQ(frame->mTextView()->text(), "你好");
}

TEST_F(TextFrame, ABoxDragMovesAllFivePointsATipDragOnlyTheTip) {
    auto frame = add(1);
    down({95, 50});
    move({105, 50});
    move({115, 60});
    up({115, 60});
    EXPECT_FALSE(frame->shouldEdit());  // it moved: no editing
    const JTextFramePoint moved{{53, 43}, {177, 43}, {53, 80}, {177, 80}, {53, 117}};
    EXPECT_EQ(frame->point(), moved);
    expectPoint(frame->zoomImageView()->center(), {53, 117});
    EXPECT_EQ(frame->mTextView()->frame(), Rect(53, 43, 124, 37));

    drag({53, 117}, {20, 200});
    JTextFramePoint tipped = moved;
    tipped.p5 = {20, 200};
    EXPECT_EQ(frame->point(), tipped);
    expectPoint(frame->zoomImageView()->center(), {20, 200});
}

TEST_F(TextFrame, TheTailHandleStaysOffTheBoxAndKeepsItsOffsetWhenTheBubbleMoves) {
    auto frame = add(4);
    down({33, 107});
    move({60, 110});
    move({95, 51.5});  // the tip onto the box centre
    up({95, 51.5});
    expectPoint(frame->point().p5, {95, 51.5});
    expectPoint(frame->zoomImageView()->center(), {60, 110});
    EXPECT_FALSE(frame->zoomImageView()->frame().intersects(frame->textFremeRect()));
    expectPoint(frame->zoomOffset(), {60 - 95, 110 - 51.5});

    drag({120, 50}, {140, 80});  // the bubble moves; the hidden tip stays inside its box
    expectPoint(frame->zoomImageView()->center(), {80, 140});
    EXPECT_FALSE(frame->zoomImageView()->frame().intersects(frame->textFremeRect()));
}

TEST_F(TextFrame, RowsFollowTheTextWidthUntilAReturnThenTheContentHeight) {
    struct Step {
        const char* what;
        std::function<void(JTextFrameView&)> act;
        uint64_t rows;
        double bottom;        // styles with 23-point rows
        double bottomStyle2;  // style 2: 22-point rows
        int64_t lineAgg;
    };
    auto typeText = [](const std::string& s) { return [s](JTextFrameView& f) { f.mTextView()->insertText(s); }; };
    auto backspace = [](JTextFrameView& f) { f.mTextView()->deleteBackward(); };
    const Step steps[] = {
        {"one character", typeText("一"), 1, 70, 69, 0},
        {"seven characters: 133 of 114 points", typeText("二三四五六七"), 2, 93, 91, 0},
        {"thirteen characters", typeText("八九十一二三"), 3, 116, 113, 0},
        {"back to twelve", backspace, 2, 93, 91, 0},
        {"markup is plain text", typeText("<b>"), 3, 116, 113, 0},
    };
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        canvas->clearAll();
        auto frame = add(mode);
        edit(*frame);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            step.act(*frame);
            EXPECT_EQ(frame->rowCount(), step.rows);
            EXPECT_EQ(frame->point().p3.y, mode == 2 ? step.bottomStyle2 : step.bottom);
            EXPECT_EQ(frame->point().p4.y, frame->point().p3.y);
            EXPECT_EQ(frame->point().p1.y, 33);
            EXPECT_EQ(frame->lineAgg(), step.lineAgg);
        }
        EXPECT_EQ(frame->mTextView()->text(), "一二三四五六七八九十一二<b>");
        // Emptied with no Return typed: no rows, a bottom at p1.y + 14; style 2 keeps its box.
        frame->mTextView()->selectAll();
        frame->mTextView()->deleteBackward();
        EXPECT_EQ(frame->point().p3.y, mode == 2 ? 113 : 47);
    }
}

// A bubble's rows after a paste of 1 MiB are those of the part it keeps (10,000 units), and a
// keystroke in it copies that part, not the paste.
TEST_F(TextFrame, AKeystrokeAfterAHugePasteMeasuresTheLaidOutPart) {
    auto frame = add(1);
    edit(*frame);
    std::string pasted;
    while (pasted.size() < (1u << 20)) pasted += "一二三四五六七八九十";
    frame->mTextView()->insertText(pasted);
    const uint64_t rows = frame->rowCount();
    EXPECT_GT(rows, 100u);
    for (const bool backspace : {true, false}) {
        const auto taken = gfx::AttributedString::bytesTaken();
        if (backspace) {
            frame->mTextView()->deleteBackward();
        } else {
            frame->mTextView()->insertText("猫");
        }
        EXPECT_LT(gfx::AttributedString::bytesTaken() - taken, 256u << 10);
    }
    EXPECT_EQ(frame->rowCount(), rows);
    EXPECT_EQ(frame->mTextView()->text(), base::prefixUtf16(pasted, 9999) + "猫");
}

TEST_F(TextFrame, AReturnCountsARowAtOnceAndAReturnOverASelectionLowersTheCounter) {
    auto frame = add(1);
    edit(*frame);
    type(*frame, "一二");
    EXPECT_EQ(frame->rowCount(), 1u);
    type(*frame, "\n");
    EXPECT_EQ(frame->lineAgg(), 1);
    EXPECT_EQ(frame->rowCount(), 2u);
    EXPECT_EQ(frame->point().p3.y, 93);
    type(*frame, "三");
    EXPECT_EQ(frame->rowCount(), 2u);  // from the content height now
    type(*frame, "\n");
    type(*frame, "\n");
    EXPECT_EQ(frame->lineAgg(), 3);
    EXPECT_EQ(frame->rowCount(), 4u);

    frame->mTextView()->setSelectedRange({0, 2});
    type(*frame, "\n");
    EXPECT_EQ(frame->lineAgg(), 2);
    EXPECT_EQ(frame->mTextView()->text(), "\n\n三\n\n");
    EXPECT_EQ(frame->rowCount(), 5u);
}

TEST_F(TextFrame, GrowingPushesATipBelowTheBoxDown) {
    auto frame = add(1);
    frame->setRowCount(1);
    EXPECT_EQ(frame->point().p5.y, 107);
    frame->setRowCount(2);
    EXPECT_EQ(frame->point().p5.y, 130);
    frame->setRowCount(3);
    EXPECT_EQ(frame->point().p3.y, 116);
    EXPECT_EQ(frame->point().p5.y, 153);
    expectPoint(frame->zoomImageView()->center(), {33, 153});
    // Shrinking never pulls the tip back up; a tip far below is left alone.
    frame->setRowCount(1);
    EXPECT_EQ(frame->point().p5.y, 153);
    JTextFramePoint far = frame->point();
    far.p5 = {33, 300};
    frame->setPoint(far);
    frame->setRowCount(3);
    EXPECT_EQ(frame->point().p5.y, 300);
}

TEST_F(TextFrame, DeletionComesOneSecondAfterTheReleaseOnTheClock) {
    auto frame = add(2);
    drag({20, 20}, {300, 300});  // released outside the frame: kept
    EXPECT_FALSE(frame->isHidden());
    advance(2);
    EXPECT_EQ(frame->superview(), canvas->jEditView());

    tap(frame->textFremeRect().center());
    EXPECT_TRUE(frame->mTextView()->isFirstResponder());
    drag({20, 20}, {100, 50});  // released over the text box
    EXPECT_TRUE(frame->isHidden());
    EXPECT_FALSE(frame->mTextView()->isFirstResponder());
    EXPECT_EQ(frame->superview(), canvas->jEditView());
    advance(0.99);
    EXPECT_EQ(frame->superview(), canvas->jEditView());
    advance(0.02);
    EXPECT_EQ(frame->superview(), nullptr);
}

TEST_F(TextFrame, AFrameHiddenForDeletionTakesNoTouchFromTheLayerBelow) {
    canvas->addExpression(picture(200, 200));
    auto sticker = topSticker();
    auto frame = add(1);
    JTextFramePoint g = kStart;
    for (Point* p : {&g.p1, &g.p2, &g.p3, &g.p4, &g.p5}) *p = *p + Point{100, 120};
    frame->setPoint(g);  // box (133,153)-(257,190), over the sticker's body
    tap({140, 160});     // on the delete square: gone in a second
    ASSERT_TRUE(frame->isHidden());
    drag({200, 170}, {210, 180});
    EXPECT_EQ(layers().currentLatchedTag(), 0);
    expectPoint(sticker->center(), {197.5, 197.5});
    advance(1.0);
    EXPECT_EQ(frame->superview(), nullptr);
}

// Editing ends at any touch outside the text, whatever layer lies there, and when a new layer
// is chosen; the frame is then out of editing as after the latch test.
TEST_F(TextFrame, EditingEndsAtATouchOutsideTheTextOverAnyLayerOrAtANewLayer) {
    auto frame = add(3);
    canvas->addExpression(picture(100, 100));  // (137.5, 137.5)-(237.5, 237.5), above the frame
    auto sticker = topSticker();
    tap({95, 50});
    ASSERT_TRUE(frame->mTextView()->isFirstResponder());
    type(*frame, "喵喵喵1");
    tap({190, 190});  // on the sticker, which claims the touch
    EXPECT_EQ(layers().currentLatchedTag(), 0);
    EXPECT_FALSE(frame->mTextView()->isFirstResponder());
    EXPECT_FALSE(frame->shouldEdit());
    EXPECT_FALSE(frame->mTextView()->isUserInteractionEnabled());
    EXPECT_EQ(frame->mTextView()->text(), "喵喵喵1");

    tap({95, 50});
    ASSERT_TRUE(frame->mTextView()->isFirstResponder());
    canvas->addExpression(picture(40, 40));
    EXPECT_FALSE(frame->mTextView()->isFirstResponder());
    EXPECT_FALSE(frame->shouldEdit());
    tap({95, 50});
    ASSERT_TRUE(frame->mTextView()->isFirstResponder());
    canvas->addTextDialog(1);
    EXPECT_FALSE(frame->mTextView()->isFirstResponder());
    (void)sticker;
}

// The one check on real glyphs: the pinned CJK face draws every Chinese character one em
// wide, so the rows depend on nothing but the count.
TEST_F(TextFrame, RowsWithTheInstalledCjkFace) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    const gfx::Font font = gfx::Font::named("FZKaTong-M19S", 19);
    ASSERT_NE(font.families().find("Noto Sans CJK SC"), std::string::npos);
    EXPECT_NEAR(gfx::TextMeasurer::current()->singleLineSize("一二三四五六", font).width, 114, 0.5);
    auto frame = add(1);
    edit(*frame);
    type(*frame, "一二三四五");
    EXPECT_EQ(frame->rowCount(), 1u);
    type(*frame, "六七");
    EXPECT_EQ(frame->rowCount(), 2u);
    EXPECT_EQ(frame->point().p3.y, 93);
}

}  // namespace
}  // namespace canvas_test
