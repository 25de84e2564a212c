/*
 * Tests action sheets and alert views shown over a window that holds one full-size screen view.
 * The tests drive them both by direct calls such as tapButtonAtIndex and by real touches sent
 * through the window. A Recorder is the delegate for both kinds and keeps each callback as a
 * string in call order, so the tests compare whole event sequences. The DialogScreen fixture owns
 * the window, screen and recorder. Tests move the main run loop by each dismiss duration so that
 * the post-fade callbacks and removal from the window can happen. The tests cover index layout,
 * touch blocking, lifetime while shown and text input.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace dialog_test {

using gfx::Point;
using gfx::Rect;

// Writes down every delegate call of alerts and sheets, in order.
struct Recorder : ui::AlertViewDelegate, ui::ActionSheetDelegate {
    // One entry per delegate call: the callback kind followed by the button index, e.g. "clicked
    // 1" then "didDismiss 1". Tests clear it before each action they check.
    std::vector<std::string> events;
    // Text of the alert's first text field, read at click time. For alerts without a field,
    // textFieldAtIndex(0) gives null and this keeps its earlier value.
    std::string typedText;

    void clickedButtonAtIndex(ui::AlertView& alert, long index) override {
        events.push_back("clicked " + std::to_string(index));
        // Read inside the click callback, before any dismissal. The input test expects the
        // inserted text to still be there at this point.
        if (auto field = alert.textFieldAtIndex(0)) typedText = field->text();
    }
    void willDismissWithButtonIndex(ui::AlertView&, long index) override {
        events.push_back("willDismiss " + std::to_string(index));
    }
    void didDismissWithButtonIndex(ui::AlertView&, long index) override {
        events.push_back("didDismiss " + std::to_string(index));
    }
    // The sheet overloads write the same strings as the alert ones. Sheets record no willDismiss
    // here, so a sheet sequence is exactly two entries.
    void clickedButtonAtIndex(ui::ActionSheet&, long index) override {
        events.push_back("clicked " + std::to_string(index));
    }
    void didDismissWithButtonIndex(ui::ActionSheet&, long index) override {
        events.push_back("didDismiss " + std::to_string(index));
    }
};

// Window and screen are both 375 by 667 at the origin, so screen points and window points coincide
// in the tap tests.
struct DialogScreen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    std::shared_ptr<ui::View> screen = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    void SetUp() override {
        // The window is made key before any dialog shows, because the tests expect show() to
        // attach to the key window.
        window->makeKeyAndVisible();
        window->addSubview(screen);
    }
    // Dismiss callbacks timed by kDismissDuration only arrive once the main loop clock has been
    // moved past them here.
    void advance(double s) { base::RunLoop::main().advance(s); }
    // Begin and end at one point with no time between, so the tap stays inside any duration or
    // movement limit.
    void tapAt(Point p) {
        window->touchBegan(p);
        window->touchEnded(p);
    }
    // The centre of a view in window coordinates, after layout.
    Point centreOf(const ui::View& view) {
        window->layoutIfNeeded();
        // A null target view converts into window coordinates, which is the space touchBegan
        // takes.
        const Rect r = view.convertRectToView(view.bounds(), nullptr);
        return {r.midX(), r.midY()};
    }
};

// ---- action sheets

TEST_F(DialogScreen, SheetIndexesPutDestructiveFirstAndCancelLast) {
    // Constructor inputs plus the expected indexes, with -1 meaning the button is absent. titles
    // holds the title at each index; e.g. destructive 删除, one other and cancel 取消 give indexes 0,
    // 1 and 2.
    struct Case {
        const char* name;
        std::string cancel, destructive;
        std::vector<std::string> others;
        long destructiveIndex, firstOther, cancelIndex;
        std::vector<std::string> titles;  // by index
    };
    const Case cases[] = {
        {"menu of three entries", "取消", "", {"关注", "举报该作品", "加入黑名单"}, -1, 0, 3,
         {"关注", "举报该作品", "加入黑名单", "取消"}},
        {"destructive and one other", "取消", "删除", {"保存到相册"}, 0, 1, 2, {"删除", "保存到相册", "取消"}},
        {"gender with its own cancel title", "不详", "", {"男", "女"}, -1, 0, 2, {"男", "女", "不详"}},
        {"no cancel button", "", "", {"a", "b"}, -1, 0, -1, {"a", "b"}},
    };
    for (const auto& c : cases) {
        // Each index of each case is tapped once on a fresh sheet, so every title and every
        // delegate index gets checked. The first case alone builds four sheets.
        for (long tap = 0; tap < static_cast<long>(c.titles.size()); ++tap) {
            // An empty cancel or destructive string leaves that button out, as the last case shows
            // with cancel index -1.
            auto sheet = std::make_shared<ui::ActionSheet>("", recorder, c.cancel, c.destructive, c.others);
            EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex) << c.name;
            EXPECT_EQ(sheet->firstOtherButtonIndex(), c.firstOther) << c.name;
            EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex) << c.name;
            // ASSERT rather than EXPECT, because the title check below indexes titles by tap.
            ASSERT_EQ(sheet->numberOfButtons(), static_cast<long>(c.titles.size())) << c.name;
            EXPECT_EQ(sheet->buttonTitleAtIndex(tap), c.titles[static_cast<size_t>(tap)]) << c.name;

            recorder->events.clear();
            sheet->show();
            ASSERT_TRUE(sheet->tapButtonAtIndex(tap)) << c.name;
            // One dismiss duration is enough for didDismiss to arrive and for the sheet to leave
            // the visible list.
            advance(ui::ActionSheet::kDismissDuration);
            const std::string idx = std::to_string(tap);
            EXPECT_EQ(recorder->events, (std::vector<std::string>{"clicked " + idx, "didDismiss " + idx}))
                << c.name << " tap " << tap;
            // Checked after every tap, so a sheet left over is caught in the iteration that left
            // it.
            EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty()) << c.name;
        }
    }
}

// Both show() and showInView() are expected to put the sheet straight into the window, covering
// its bounds. A tap outside the panel then acts as the cancel button and is swallowed.
TEST_F(DialogScreen, SheetSitsOnTheKeyWindowAndAnOutsideTapCancels) {
    // Shown "in the key window" and "in a screen's view": both cover the window.
    auto inKey = std::make_shared<ui::ActionSheet>("", recorder, "取消", "", std::vector<std::string>{"拍照"});
    inKey->show();
    EXPECT_EQ(inKey->superview().get(), window.get());
    EXPECT_EQ(inKey->frame(), window->bounds());
    // Without animation the sheet leaves the window at once, with no clock advance needed.
    inKey->dismissWithClickedButtonIndex(inKey->cancelButtonIndex(), false);
    EXPECT_EQ(inKey->superview(), nullptr);

    auto sheet = std::make_shared<ui::ActionSheet>("", recorder, "不详", "", std::vector<std::string>{"男", "女"});
    // The screen view is only remembered as shownInView; the sheet itself is still added to the
    // window.
    sheet->showInView(screen.get());
    EXPECT_EQ(sheet->superview().get(), window.get());
    EXPECT_EQ(sheet->shownInView(), screen);
    ASSERT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);

    // A real tap on "女" where it is drawn.
    recorder->events.clear();
    // Hit testing through the window picks the button here, not tapButtonAtIndex.
    tapAt(centreOf(*sheet->buttonAtIndex(1)));
    advance(ui::ActionSheet::kDismissDuration);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"clicked 1", "didDismiss 1"}));

    // A tap above the panel is the cancel button's choice, and reaches nothing below.
    auto below = std::make_shared<ui::Button>(Rect(0, 0, 375, 100));
    int belowTaps = 0;
    below->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++belowTaps; });
    screen->addSubview(below);
    recorder->events.clear();
    // The same sheet object is shown again after its first dismissal.
    sheet->showInView(screen.get());
    tapAt({100, 50});
    advance(ui::ActionSheet::kDismissDuration);
    // Index 2 is the cancel title 不详, after 男 at 0 and 女 at 1.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"clicked 2", "didDismiss 2"}));
    EXPECT_EQ(belowTaps, 0);
    EXPECT_EQ(sheet->superview(), nullptr);
}

// The test drops its own reference inside the block, so only whatever holds the shown sheet keeps
// it alive. It must expire after dismissal and an idle run.
TEST_F(DialogScreen, SheetCarriesTheAppsEntriesAndStaysAliveWhileShown) {
    std::weak_ptr<ui::ActionSheet> weak;
    {
        auto sheet = std::make_shared<ui::ActionSheet>("", recorder, "取消", "", std::vector<std::string>{"a", "b"});
        // userData is a std::any; it is read back below with any_cast to the same vector type.
        sheet->userData = std::vector<std::string>{"guanZhu", "reportArticle"};
        sheet->setTag(88);
        sheet->show();
        weak = sheet;
    }
    ASSERT_FALSE(weak.expired());
    auto shown = ui::ActionSheet::visibleSheets();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->tag(), 88);
    EXPECT_EQ(std::any_cast<std::vector<std::string>>(shown[0]->userData)[1], "reportArticle");
    EXPECT_TRUE(shown[0]->tapButtonWithTitle("b"));
    // A second tap during dismissal is refused and adds no second "clicked" entry, as the final
    // event list confirms.
    EXPECT_FALSE(shown[0]->tapButtonWithTitle("a"));  // already on its way out
    // Drops the test's copies from visibleSheets so they cannot keep the sheet alive for the
    // expiry check.
    shown.clear();
    advance(ui::ActionSheet::kDismissDuration);
    // Work still queued runs before the expiry check.
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"clicked 1", "didDismiss 1"}));
}

// ---- alerts

TEST_F(DialogScreen, AlertTapTellsClickedThenWillThenDidDismissAfterTheFade) {
    // With a cancel title the cancel button is 0 and others follow from 1. With none, others start
    // at 0, so "b" is 1.
    struct Case {
        const char* name;
        std::string cancel;
        std::vector<std::string> others;
        std::string tapTitle;
        long expectedIndex;
    };
    const Case cases[] = {
        {"confirm of 否/是的", "否", {"是的"}, "是的", 1},
        {"cancel of 否/是的", "否", {"是的"}, "否", 0},
        {"single 确定", "确定", {}, "确定", 0},
        {"no cancel: others start at 0", "", {"我知道啦~", "b"}, "b", 1},
    };
    for (const auto& c : cases) {
        recorder->events.clear();
        // -2 is a value no button index takes, so an unchanged value shows the completion has not
        // run.
        long completed = -2;
        auto alert = std::make_shared<ui::AlertView>("删除贴贴", "是否确认删除", recorder, c.cancel, c.others);
        // The delegate gets clicked and willDismiss at the tap. This completion is expected only
        // after the fade.
        alert->show([&](ui::AlertView&, long index) { completed = index; });
        EXPECT_EQ(alert->superview().get(), window.get()) << c.name;
        ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << c.name;
        EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->message(), "是否确认删除");

        ASSERT_TRUE(alert->tapButtonWithTitle(c.tapTitle)) << c.name;
        const std::string idx = std::to_string(c.expectedIndex);
        EXPECT_EQ(recorder->events, (std::vector<std::string>{"clicked " + idx, "willDismiss " + idx})) << c.name;
        // The alert leaves the visible list at the tap but stays in the window until
        // kDismissDuration passes.
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << c.name;
        EXPECT_EQ(completed, -2) << c.name;

        advance(ui::AlertView::kDismissDuration);
        EXPECT_EQ(recorder->events.back(), "didDismiss " + idx) << c.name;
        EXPECT_EQ(completed, c.expectedIndex) << c.name;
        EXPECT_EQ(alert->superview(), nullptr) << c.name;
        EXPECT_FALSE(alert->isVisible()) << c.name;
    }
}

// An alert without buttons is closed from code by a one-second timer. The test checks just before
// and exactly at that second.
TEST_F(DialogScreen, ButtonlessAlertClosedFromCodeAfterOneSecond) {
    std::weak_ptr<ui::AlertView> weak;
    {
        // An empty cancel title and no others give zero buttons, yet dismissing with index 0 is
        // accepted and reported.
        auto alert = std::make_shared<ui::AlertView>("", "发表成功", recorder, "");
        alert->show();
        weak = alert;
        // The screen's own delay, as the screens write it.
        base::RunLoop::main().after(1.0, [alert] { alert->dismissWithClickedButtonIndex(0, true); });
    }
    // 0.99 s leaves the timer pending; the next 0.01 s reaches exactly 1.0 and fires it.
    advance(0.99);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->numberOfButtons(), 0);
    EXPECT_TRUE(recorder->events.empty());

    advance(0.01);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"willDismiss 0"}));  // no click from code
    advance(ui::AlertView::kDismissDuration);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"willDismiss 0", "didDismiss 0"}));
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(weak.expired());
}

// Text fields exist only for the plain-text-input style, and then only at index 0. show() gives
// the field focus; a real tap on confirm hands its text to the delegate and takes focus away.
TEST_F(DialogScreen, PlainTextInputAlertHandsTheTypedTextToTheDelegate) {
    auto alert = std::make_shared<ui::AlertView>("提示", "请输入昵称", recorder, "取消", std::vector<std::string>{"确定"});
    EXPECT_EQ(alert->textFieldAtIndex(0), nullptr);
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    ASSERT_NE(alert->textFieldAtIndex(0), nullptr);
    EXPECT_EQ(alert->textFieldAtIndex(1), nullptr);
    alert->show();
    auto field = alert->textFieldAtIndex(0);
    EXPECT_TRUE(field->isFirstResponder());
    field->insertText("新的昵称");

    // Index 1 is 确定, because the cancel title 取消 takes 0.
    tapAt(centreOf(*alert->buttonAtIndex(1)));
    EXPECT_EQ(recorder->typedText, "新的昵称");
    EXPECT_EQ(recorder->events.front(), "clicked 1");
    EXPECT_FALSE(field->isFirstResponder());
}

// While shown, the alert takes touches anywhere in the window, including the dimmed area over a
// button, and ignores them there. After dismissal the same point reaches the button again.
TEST_F(DialogScreen, AlertTakesEveryTouchOfTheWindowWhileShown) {
    auto below = std::make_shared<ui::Button>(Rect(0, 0, 375, 100));
    int belowTaps = 0;
    below->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++belowTaps; });
    screen->addSubview(below);

    auto alert = std::make_shared<ui::AlertView>("信息", "密码错误", recorder, "我知道啦~");
    alert->show();
    tapAt({50, 50});  // on the dimming view, over the button
    EXPECT_EQ(belowTaps, 0);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(recorder->events.empty());

    tapAt(centreOf(*alert->buttonAtIndex(0)));
    advance(ui::AlertView::kDismissDuration);
    EXPECT_FALSE(alert->isVisible());
    tapAt({50, 50});
    EXPECT_EQ(belowTaps, 1);
}

}  // namespace dialog_test
