/*
 * These tests cover Button, Control target-actions, their interplay with gesture recognizers,
 * PageControl, ActivityIndicatorView and ProgressView. The ControlScreen fixture puts an 80×40
 * button at (100, 100) in a key window and adds one target per touch event, each appending the
 * event's name to events, so a test compares the sequence of names that a touch path produced.
 * Touches are fed through the window's touchBegan, touchMoved and touchEnded. Timed behaviour such
 * as long presses, tap recognition and spinner phases advances only when the main RunLoop clock is
 * advanced.
 */
#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Window.h"

namespace control_test {

using gfx::Point;
using gfx::Rect;
using ui::Control;

struct ControlScreen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    std::shared_ptr<ui::Button> button = std::make_shared<ui::Button>(Rect(100, 100, 80, 40));
    std::vector<std::string> events;

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(button);
        const std::pair<unsigned, const char*> names[] = {
            {ui::ControlEventTouchDown, "down"},          {ui::ControlEventTouchDragInside, "dragInside"},
            {ui::ControlEventTouchDragOutside, "dragOutside"}, {ui::ControlEventTouchDragExit, "exit"},
            {ui::ControlEventTouchDragEnter, "enter"},    {ui::ControlEventTouchUpInside, "upInside"},
            {ui::ControlEventTouchUpOutside, "upOutside"}, {ui::ControlEventTouchCancel, "cancel"},
        };
        for (auto [event, name] : names) {
            // The name is copied into a std::string inside the capture, so it outlives the local
            // table.
            button->addTarget(event, [this, name = std::string(name)](Control&) { events.push_back(name); });
        }
    }
    void tap(Point p) {
        window->touchBegan(p);
        window->touchEnded(p);
    }
    void advance(double s) { base::RunLoop::main().advance(s); }
};

TEST_F(ControlScreen, TouchesBecomeEventsWithTheDragMargin) {
    struct Case {
        const char* name;
        std::vector<Point> path;  // down, moves..., up
        bool enabled;
        std::vector<std::string> expected;
    };
    // The button spans y 100 to 140, and the margin reaches 70 points beyond it: a release at y
    // 200 is 60 below and counts as inside, y 300 is outside. exit and enter fire when the drag
    // crosses the margin.
    const Case cases[] = {
        {"tap", {{140, 120}, {140, 120}}, true, {"down", "upInside"}},
        {"released 60 pt below: still inside", {{140, 120}, {140, 200}, {140, 200}}, true,
         {"down", "dragInside", "upInside"}},
        {"released beyond the 70-pt margin", {{140, 120}, {140, 300}, {140, 300}}, true,
         {"down", "dragOutside", "exit", "upOutside"}},
        {"out and back in", {{140, 120}, {140, 300}, {140, 130}, {140, 130}}, true,
         {"down", "dragOutside", "exit", "dragInside", "enter", "upInside"}},
        {"disabled", {{140, 120}, {140, 120}}, false, {}},
    };
    for (const auto& c : cases) {
        events.clear();
        button->setEnabled(c.enabled);
        window->touchBegan(c.path.front());
        // Touch down highlights the button only when it is enabled.
        EXPECT_EQ(button->isHighlighted(), c.enabled) << c.name;
        // The first point is the touch down and the last is the release; only the points between
        // them are sent as moves.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) window->touchMoved(c.path[i]);
        window->touchEnded(c.path.back());
        EXPECT_EQ(events, c.expected) << c.name;
        EXPECT_FALSE(button->isHighlighted()) << c.name;
    }
}

TEST_F(ControlScreen, TargetsCanBeRemovedNamedOnceAndSentByHand) {
    int likes = 0;
    // Each call adds the same action under the name "onLike" and returns the target's id.
    auto add = [&] { return button->addTarget(ui::ControlEventTouchUpInside, [&](Control&) { ++likes; }, "onLike"); };
    const auto id = add();
    EXPECT_EQ(add(), id);  // the same named action is not added twice
    EXPECT_EQ(button->actionsForControlEvents(ui::ControlEventTouchUpInside), std::vector<std::string>{"onLike"});
    tap({140, 120});
    EXPECT_EQ(likes, 1);

    // An action may remove others; removed ones do not run in that round.
    button->addTarget(ui::ControlEventTouchUpInside, [&](Control& c) { c.removeAllTargets(); });
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // likes reaches 2, so onLike still ran in the same round in which the new action removed all
    // targets.
    EXPECT_EQ(likes, 2);
    events.clear();
    tap({140, 120});
    // Removing all targets also removed the fixture's event recorders, so a tap records nothing.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(likes, 2);

    // Re-targeting after removing all: only the new action runs.
    button->addTarget(ui::ControlEventTouchUpInside, [&](Control&) { likes += 10; });
    tap({140, 120});
    EXPECT_EQ(likes, 12);
    const auto other = button->addTarget(ui::ControlEventValueChanged, [&](Control&) { likes += 100; });
    // Removing by the id returned from addTarget leaves the value-changed event with no action.
    button->removeTarget(other);
    button->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(likes, 12);
}

TEST_F(ControlScreen, AButtonInATappableCellFiresOnlyTheButton) {
    auto cell = std::make_shared<ui::View>(Rect(0, 300, 375, 80));
    window->addSubview(cell);
    auto inner = std::make_shared<ui::Button>(Rect(300, 20, 60, 40));
    cell->addSubview(inner);
    int cellTaps = 0, buttonTaps = 0;
    cell->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer& g) {
        if (g.state() == ui::GestureState::Ended) ++cellTaps;
    }));
    inner->addTarget(ui::ControlEventTouchUpInside, [&](Control&) { ++buttonTaps; });

    // The inner button spans x 300 to 360 and y 320 to 360 in window coordinates, so this tap
    // lands on it; advancing the clock lets the cell's tap recognizer settle before the counts are
    // checked.
    tap({330, 340});
    advance(1);
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(cellTaps, 0);
    tap({100, 340});  // elsewhere on the cell
    advance(1);
    EXPECT_EQ(cellTaps, 1);
    // A disabled button no longer keeps the tap from the cell.
    inner->setEnabled(false);
    tap({330, 340});
    advance(1);
    EXPECT_EQ(cellTaps, 2);
    EXPECT_EQ(buttonTaps, 1);
    // A transparent plain control is a tap catcher of its own.
    auto catcher = std::make_shared<Control>(Rect(0, 0, 100, 80));
    int caught = 0;
    catcher->addTarget(ui::ControlEventTouchUpInside, [&](Control&) { ++caught; });
    cell->addSubview(catcher);
    tap({50, 340});
    advance(1);
    EXPECT_EQ(caught, 1);
    EXPECT_EQ(cellTaps, 2);
}

TEST_F(ControlScreen, LongPressOnAButtonStopsItsTouchUpInside) {
    int presses = 0;
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([&](ui::GestureRecognizer& g) {
        if (g.state() == ui::GestureState::Began) ++presses;
    });
    // Holding for 1.0 seconds passes the 0.8-second minimum, so the press begins and the button
    // reports cancel instead of upInside; a 0.2-second touch stays a normal tap.
    press->minimumPressDuration = 0.8;
    button->addGestureRecognizer(press);

    window->touchBegan({140, 120});
    advance(1.0);
    window->touchEnded({140, 120});
    advance(1.0);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_FALSE(button->isHighlighted());

    events.clear();
    window->touchBegan({140, 120});
    advance(0.2);
    window->touchEnded({140, 120});
    advance(1.0);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upInside"}));
}

// An app page control that shrinks its dots after every change, as some screens do.
struct SmallDots : ui::PageControl {
    using PageControl::PageControl;
    // After the base class updates the dots, each dot is resized to 5×5 at its existing origin.
    void setCurrentPage(int page) override {
        PageControl::setCurrentPage(page);
        for (auto& dot : dots()) {
            const Rect f = dot->frame();
            dot->setFrame({f.x(), f.y(), 5, 5});
        }
    }
};

TEST_F(ControlScreen, ASystemButtonDimsWhilePressed) {
    const gfx::Color grey(0.5f, 0.5f, 0.5f);
    const gfx::Color pressedOwn = gfx::Color::fromRGB255(200, 0, 0);
    struct Case {
        const char* name;
        ui::ButtonType type;
        bool ownPressedColour;
        gfx::Color pressed;
    } cases[] = {
        {"system, grey title", ui::ButtonType::System, false, grey.withAlpha(0.2f)},
        {"system, own pressed colour", ui::ButtonType::System, true, pressedOwn},
        {"custom", ui::ButtonType::Custom, false, grey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pressable = std::make_shared<ui::Button>(c.type, Rect(100, 300, 80, 40));
        pressable->setTitle(std::string("12人赞过"), ui::ControlStateNormal);
        pressable->setTitleColor(grey, ui::ControlStateNormal);
        if (c.ownPressedColour) pressable->setTitleColor(pressedOwn, ui::ControlStateHighlighted);
        window->addSubview(pressable);
        window->touchBegan({140, 320});
        EXPECT_EQ(pressable->titleLabel()->textColor(), c.pressed);
        window->touchEnded({140, 320});
        EXPECT_EQ(pressable->titleLabel()->textColor(), grey);
        // The button is removed so that the next case's button receives the touch at the same
        // point.
        pressable->removeFromSuperview();
    }
}

TEST_F(ControlScreen, PageControlDotsFollowPagesAndKeepASubclassLook) {
    auto pages = std::make_shared<SmallDots>(Rect(0, 500, 375, 37));
    window->addSubview(pages);
    pages->setNumberOfPages(3);
    ASSERT_EQ(pages->dots().size(), 3u);
    // 3 × 7 + 2 × 9 = 39 wide, centred.
    EXPECT_EQ(pages->dots()[0]->frame(), Rect(168, 15, 7, 7));
    EXPECT_EQ(pages->dots()[2]->frame(), Rect(200, 15, 7, 7));
    pages->setCurrentPageIndicatorTintColor(gfx::Color::red());
    pages->setCurrentPage(1);
    EXPECT_EQ(pages->dots()[1]->backgroundColor(), gfx::Color::red());
    EXPECT_EQ(pages->dots()[0]->backgroundColor(), pages->pageIndicatorTintColor());
    // The subclass's 5×5 size survives a layout pass of the window.
    window->layoutIfNeeded();
    EXPECT_EQ(pages->dots()[1]->frame().size, (gfx::Size{5, 5}));

    // A tap right of the current dot turns one page on.
    int changes = 0;
    pages->addTarget(ui::ControlEventValueChanged, [&](Control&) { ++changes; });
    // x 300 is right of the current dot 1, so the page moves to 2 and one value-changed event is
    // sent.
    tap({300, 518});
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_EQ(changes, 1);

    pages->setHidesForSinglePage(true);
    pages->setNumberOfPages(1);
    // With only one page, the current page falls to 0, and hidesForSinglePage hides the lone dot.
    EXPECT_EQ(pages->currentPage(), 0);
    ASSERT_EQ(pages->dots().size(), 1u);
    EXPECT_TRUE(pages->dots()[0]->isHidden());
}

TEST_F(ControlScreen, IndicatorsSpinOnTheClockAndHideWhenStopped) {
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    window->addSubview(spinner);
    // The large style gives a 37×37 frame, and the spinner stays hidden until it starts.
    EXPECT_EQ(spinner->frame().size, (gfx::Size{37, 37}));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    // Each phase step takes 1/12 second, so 0.25 seconds gives three steps.
    advance(0.25 + 1e-6);
    EXPECT_EQ(spinner->phase(), 3);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    advance(1);
    // Stopping freezes the phase, so further clock time leaves it at 3.
    EXPECT_EQ(spinner->phase(), 3);
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());

    // Out of the window it keeps animating but wakes nothing; back in, it turns again.
    const size_t timersBefore = base::RunLoop::main().liveTimers();
    spinner->startAnimating();
    // Animating inside the window adds one live timer; removing the spinner from the window drops
    // that timer while isAnimating stays true, and the phase does not advance.
    EXPECT_EQ(base::RunLoop::main().liveTimers(), timersBefore + 1);
    spinner->removeFromSuperview();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(base::RunLoop::main().liveTimers(), timersBefore);
    advance(1);
    EXPECT_EQ(spinner->phase(), 3);
    window->addSubview(spinner);
    // Back in the window, one step of 1/12 second moves the phase to 4.
    advance(1.0 / 12 + 1e-6);
    EXPECT_EQ(spinner->phase(), 4);
    spinner->stopAnimating();

    auto bar = std::make_shared<ui::ProgressView>(Rect(0, 0, 100, 0));
    // A zero height is replaced by the default height.
    EXPECT_EQ(bar->frame().height(), ui::ProgressView::kDefaultHeight);
    // Values above 1 are clamped to 1.0.
    bar->setProgress(1.7, true);
    EXPECT_EQ(bar->progress(), 1.0);
    bar->setProgressTintColor(gfx::Color::red());
    bar->setProgress(0.25);
    const gfx::Image img = ui::renderView(*bar, 1, true);
    // At progress 0.25 of 100 points, pixel x 10 is in the opaque red fill and x 50 is beyond it.
    EXPECT_EQ(img.pixelARGB(10, 1), 0xFFFF0000u);
    EXPECT_NE(img.pixelARGB(50, 1), 0xFFFF0000u);
}

}  // namespace control_test
