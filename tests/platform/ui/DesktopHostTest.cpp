/*
 * Tests for DesktopHost, which takes HostEvents from a scripted source and turns them into
 * touches, wheel scrolls, pinches, rotations, text input and frames drawn into a picture sink.
 * Each test builds a fresh 375×667 key window and a host of the same size over a shared source and
 * sink. It queues events with send, which steps the host until the source is drained. Time-based
 * behaviour is driven by advancing RunLoop::main(): long presses, the wheel's pause, the quiet
 * that ends a pointer gesture, double-tap waits and frame pacing. The last test checks how
 * HostOptions merges command-line arguments with settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/base/FileManager.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/HostOptions.h"
#include "platform/base/Settings.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/TestEnv.h"
#include "HostTestSupport.h"

namespace desktop_host_test {

using gfx::Point;
using gfx::Rect;
using Type = ui::HostEvent::Type;
using ui::DesktopHost;
using ui::HostEvent;

// Records the raw touches it gets, in its own coordinates.
struct TouchLogView : ui::View {
    using View::View;
    // One entry per callback: the kind, then the first touch's location truncated to whole points.
    // For example, a press at screen (50, 450) over a window placed at y 400 logs "began 50,50".
    std::vector<std::string> log;
    // Only the first touch of the set is recorded, which is enough for the one-finger mouse and
    // for the first finger down.
    void note(const char* what, const ui::TouchSet& touches) {
        const Point p = touches.front()->locationInView(this);
        log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                      std::to_string(static_cast<int>(p.y)));
    }
    void touchesBegan(const ui::TouchSet& t, const ui::Event&) override { note("began", t); }
    void touchesMoved(const ui::TouchSet& t, const ui::Event&) override { note("moved", t); }
    void touchesEnded(const ui::TouchSet& t, const ui::Event&) override { note("ended", t); }
    // A cancellation carries no location, so only the word is logged.
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { log.push_back("cancelled"); }
};

// Counts applicationWillTerminate calls, so the closing test can check that it fires exactly once
// even when finish follows run.
struct EndLog : ui::ApplicationDelegate {
    int willTerminate = 0;
    void applicationWillTerminate(ui::Application&) override { ++willTerminate; }
};

// Each test gets its own source, sink, window and host, so queued events, drawn frames and input
// areas never leak between tests.
struct DesktopHostTest : ::testing::Test {
    std::shared_ptr<host_test::ScriptedSource> source = std::make_shared<host_test::ScriptedSource>();
    std::shared_ptr<host_test::PictureSink> sink = std::make_shared<host_test::PictureSink>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    std::unique_ptr<ui::DesktopHost> host;

    void SetUp() override {
        // The measurer is installed before any view is built, so every text layout in these tests
        // goes through it.
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
        // The keyboard is a shared object; resetting it keeps one test's first responder or input
        // state out of the next.
        ui::Keyboard::shared().reset();
        window->setBackgroundColor(gfx::Color::white());
        window->makeKeyAndVisible();
        // The host is created only after the window is key and visible, and its size matches the
        // window's.
        host = std::make_unique<ui::DesktopHost>(gfx::Size{375, 667}, source, sink);
    }
    // Destroying the host here ends its hold on the run loop; the wake test depends on a destroyed
    // host no longer being woken.
    void TearDown() override { host.reset(); }
    // Feeds the events through the source and lets the host take them.
    void send(std::initializer_list<HostEvent> events) {
        // All events are queued first, then stepped through.
        for (const auto& e : events) source->add(e);
        // Stops when the source has no events left or when step returns false, as it does once a
        // Quit has stopped the host, so a stopped host cannot spin here.
        while (!source->events.empty() && host->step(0)) {
        }
    }
    // Shorthand for a pointer event at screen point (x, y).
    static HostEvent at(Type type, double x, double y) { return HostEvent::pointer(type, {x, y}); }
};

// The mouse acts as one finger that stays with the window it was pressed in, even when it moves
// over another window.
TEST_F(DesktopHostTest, TheMouseIsOneFingerHeldByTheWindowItPressedOn) {
    auto base = std::make_shared<TouchLogView>(Rect(0, 0, 375, 667));
    window->addSubview(base);
    // A sheet window over the lower part of the screen.
    auto sheetWindow = std::make_shared<ui::Window>(Rect(0, 400, 375, 267));
    // Level 1 puts the sheet above the main window, so hit-testing in its lower part finds the
    // sheet first.
    sheetWindow->setWindowLevel(1);
    auto sheet = std::make_shared<TouchLogView>(Rect(0, 0, 375, 267));
    sheetWindow->addSubview(sheet);
    sheetWindow->makeKeyAndVisible();

    // The first drag starts on the base view at y 100 and moves over the sheet (y 500), yet every
    // step still goes to the base view. The second press lands inside the sheet.
    send({at(Type::PointerMove, 10, 10),  // no button: nothing
          at(Type::PointerDown, 50, 100), at(Type::PointerMove, 60, 500), at(Type::PointerUp, 70, 520),
          at(Type::PointerDown, 50, 450), at(Type::PointerUp, 50, 450), at(Type::PointerUp, 50, 450)});
    // The moved and ended points lie over the sheet but are reported in the base view's
    // coordinates, because the touch belongs to the window it began in.
    EXPECT_EQ(base->log, (std::vector<std::string>{"began 50,100", "moved 60,500", "ended 70,520"}));
    // The sheet window's own coordinates; the second release without a press is dropped.
    EXPECT_EQ(sheet->log, (std::vector<std::string>{"began 50,50", "ended 50,50"}));

    // Focus going elsewhere while the button is down cancels the touch.
    send({at(Type::PointerDown, 20, 20), HostEvent::of(Type::FocusLost), at(Type::PointerUp, 20, 20)});
    // Once cancelled, the later release has no touch to end and is dropped.
    EXPECT_EQ(base->log.back(), "cancelled");
    // Three entries from the first drag, plus "began 20,20" and "cancelled", make five.
    EXPECT_EQ(base->log.size(), 5u);
}

// A press held long enough is reported to the long-press recognizer only; a short click reaches
// the tap recognizer only.
TEST_F(DesktopHostTest, AHeldButtonIsALongPressAndAQuickClickATap) {
    auto view = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
    window->addSubview(view);
    std::vector<std::string> seen;
    auto longPress = std::make_shared<ui::LongPressGestureRecognizer>([&](ui::GestureRecognizer& g) {
        if (g.state() == ui::GestureState::Began) seen.push_back("long");
    });
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { seen.push_back("tap"); });
    view->addGestureRecognizer(longPress);
    view->addGestureRecognizer(tap);

    // Nothing fires after 0.3 s, and the long press has begun by 0.6 s, so its threshold lies
    // between the two.
    send({at(Type::PointerDown, 100, 100)});
    base::RunLoop::main().advance(0.3);
    EXPECT_TRUE(seen.empty());
    base::RunLoop::main().advance(0.3);
    // The release is 2 and 1 points off the press; that small drift still counts as the same held
    // press.
    send({at(Type::PointerUp, 102, 101)});
    EXPECT_EQ(seen, (std::vector<std::string>{"long"}));

    seen.clear();
    send({at(Type::PointerDown, 100, 100)});
    // A 0.1 s press is well under the long-press time; the one-second advance afterwards lets any
    // pending recognition settle before the check.
    base::RunLoop::main().advance(0.1);
    send({at(Type::PointerUp, 100, 100)});
    base::RunLoop::main().advance(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"tap"}));
}

// A wheel scroll goes to the innermost scroll view under the pointer that can still move in the
// wheel's direction; anything it cannot use passes outward.
TEST_F(DesktopHostTest, TheWheelMovesTheNearestScrollViewUnderThePointerThatCanMoveThatWay) {
    struct Case {
        const char* name;
        Point at;
        Point scroll;
        Point outerStart, innerStart;
        Point outerEnd, innerEnd;
        bool innerEnabled = true;
    };
    // Outer: vertical, 2000 high, 64 top inset (rests between -64 and 1333). Inner: a
    // horizontal strip at y 200, 1000 wide (0 … 625).
    const Case cases[] = {
        {"down over the page", {200, 500}, {0, 120}, {0, -64}, {0, 0}, {0, 56}, {0, 0}},
        {"down over the strip goes to the page", {200, 250}, {0, 120}, {0, 0}, {0, 0}, {0, 120}, {0, 0}},
        {"sideways over the strip", {200, 250}, {80, 0}, {0, 0}, {0, 0}, {0, 0}, {80, 0}},
        {"sideways over the page: nothing can", {200, 500}, {80, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {"up at the top stays", {200, 500}, {0, -40}, {0, -64}, {0, 0}, {0, -64}, {0, 0}},
        {"past the end stops at the end", {200, 500}, {0, 100}, {0, 1300}, {0, 0}, {0, 1333}, {0, 0}},
        {"strip at its end passes on", {200, 250}, {80, 40}, {0, 0}, {625, 0}, {0, 40}, {625, 0}},
        {"a strip that cannot scroll passes on", {200, 250}, {80, 40}, {0, 0}, {0, 0}, {0, 40}, {0, 0}, false},
        {"an offset pulled past the top comes back in", {200, 500}, {0, 30}, {0, -100}, {0, 0}, {0, -70}, {0, 0}},
    };
    // Worked limits. The outer view's content is 2000 high in a 667-high frame, so its offset runs
    // from -64 (the top inset) to 2000 - 667 = 1333. For example, -64 + 120 = 56, and 1300 + 100
    // is clamped to 1333. The inner content is 1000 wide in 375, so it runs up to 625. In the case
    // "an offset pulled past the top" the offset goes from -100 to -70 by the wheel delta rather
    // than jumping to -64.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto outer = std::make_shared<ui::ScrollView>(Rect(0, 0, 375, 667));
        outer->setContentSize({375, 2000});
        outer->setContentInset({64, 0, 0, 0});
        auto inner = std::make_shared<ui::ScrollView>(Rect(0, 200, 375, 100));
        inner->setContentSize({1000, 100});
        // When scrolling is disabled, the strip must pass the whole wheel delta on to the page.
        inner->setScrollEnabled(c.innerEnabled);
        outer->addSubview(inner);
        window->addSubview(outer);
        // Offsets are set after the views join the window, so each case starts from its listed
        // positions.
        outer->setContentOffset(c.outerStart);
        inner->setContentOffset(c.innerStart);
        // The pointer is over the same place on the screen whatever the offsets are.
        send({HostEvent::wheel(c.at, c.scroll)});
        EXPECT_EQ(outer->contentOffset(), c.outerEnd);
        EXPECT_EQ(inner->contentOffset(), c.innerEnd);
        // Removing the outer view leaves the window empty for the next case.
        outer->removeFromSuperview();
    }
}

// What a scroll view's delegate hears; runs of didScroll count once.
struct ScrollCalls : ui::ScrollViewDelegate {
    std::vector<std::string> calls;
    // When set, this replaces the proposed resting point that willEndDragging receives, standing
    // in for a delegate that picks where the scroll stops.
    std::optional<Point> target;
    void note(const std::string& call) {
        if (call == "didScroll" && !calls.empty() && calls.back() == call) return;
        calls.push_back(call);
    }
    void scrollViewDidScroll(ui::ScrollView&) override { note("didScroll"); }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { note("willBeginDragging"); }
    void scrollViewWillEndDragging(ui::ScrollView&, Point, Point& to) override {
        if (target) to = *target;
        note("willEndDragging");
    }
    void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
        note(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ui::ScrollView&) override { note("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { note("didEndDecelerating"); }
};

// Screens place floating bars and pick pages when a drag ends or a deceleration stops: the
// wheel tells them the same, its end after a pause.
TEST_F(DesktopHostTest, TheWheelsScrollBeginsAtItsFirstNotchAndEndsAfterAPauseAsAFingersDoes) {
    using Calls = std::vector<std::string>;
    // What the delegate has heard while the wheel's pause has not yet run out.
    const Calls begun{"willBeginDragging", "didScroll"};
    // Every delegate call of a scroll that ends and then animates to a resting point; the second
    // didScroll comes from that animation.
    const Calls settles{"willBeginDragging", "didScroll", "willEndDragging", "didEndDragging(decelerate)",
                        "willBeginDecelerating", "didScroll", "didEndDecelerating"};
    struct Case {
        const char* name;
        bool paging;
        std::optional<Point> target;
        Calls calls;
        Point end;
    };
    // Three notches down over a list 2000 high (pages of 667 when paging).
    const Case cases[] = {
        {"a list rests where the wheel left it", false, std::nullopt,
         {"willBeginDragging", "didScroll", "willEndDragging", "didEndDragging"}, {0, 120}},
        {"a pager snaps to the nearest page", true, std::nullopt, settles, {0, 0}},
        {"a delegate's target is reached", false, Point{0, 300}, settles, {0, 300}},
    };
    // Three notches of 40 points each, 0.1 s apart, give an offset of 120 in every case before any
    // ending.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = std::make_shared<ui::ScrollView>(Rect(0, 0, 375, 667));
        list->setContentSize({375, 2000});
        list->setPagingEnabled(c.paging);
        auto calls = std::make_shared<ScrollCalls>();
        calls->target = c.target;
        list->setDelegate(calls);
        window->addSubview(list);
        for (int i = 0; i < 3; ++i) {
            send({HostEvent::wheel({200, 300}, {0, 40})});
            base::RunLoop::main().advance(0.1);
        }
        EXPECT_EQ(list->contentOffset(), (Point{0, 120}));
        // Wheel scrolling reports willBeginDragging, yet the view does not claim to be dragging.
        EXPECT_FALSE(list->isDragging());
        // Within the pause after the last notch nothing has ended ...
        base::RunLoop::main().advance(ui::ScrollView::kWheelPause - 0.15);
        EXPECT_EQ(calls->calls, begun);
        // ... after it the scroll ends, and any deceleration with it.
        base::RunLoop::main().advance(0.1 + ui::ScrollView::kAnimationDuration);
        EXPECT_EQ(calls->calls, c.calls);
        EXPECT_EQ(list->contentOffset(), c.end);
        EXPECT_FALSE(list->isDecelerating());
        list->removeFromSuperview();
    }

    // A drag during the pause: the wheel's scroll ends before the finger's begins.
    auto list = std::make_shared<ui::ScrollView>(Rect(0, 0, 375, 667));
    list->setContentSize({375, 2000});
    auto calls = std::make_shared<ScrollCalls>();
    list->setDelegate(calls);
    window->addSubview(list);
    // A single notch at t = 0; the press comes 0.05 s later, well inside the wheel's pause.
    send({HostEvent::wheel({200, 300}, {0, 40})});
    base::RunLoop::main().advance(0.05);
    send({at(Type::PointerDown, 200, 300)});
    // Four moves of 25 points each drag the finger 100 points upward, 0.05 s apart.
    for (int i = 1; i <= 4; ++i) {
        base::RunLoop::main().advance(0.05);
        send({at(Type::PointerMove, 200, 300.0 - 25 * i)});
    }
    // A 0.2 s stop before the last move and the release; the expected calls show no deceleration
    // for this drag.
    base::RunLoop::main().advance(0.2);
    send({at(Type::PointerMove, 200, 200), at(Type::PointerUp, 200, 200)});
    base::RunLoop::main().advance(1);
    EXPECT_EQ(calls->calls, (Calls{"willBeginDragging", "didScroll", "willEndDragging", "didEndDragging",
                                   "willBeginDragging", "didScroll", "willEndDragging", "didEndDragging"}));
}

// Typed text and input-method compositions reach the first responder only; with none, key events
// are dropped.
TEST_F(DesktopHostTest, TypingAndInputMethodsReachTheFirstResponder) {
    auto field = std::make_shared<ui::TextField>(Rect(20, 100, 300, 40));
    window->addSubview(field);
    // Nobody has the keyboard: typing goes nowhere.
    send({HostEvent::typed("x"), HostEvent::pressed(ui::HostEvent::Key::Backspace)});
    EXPECT_EQ(field->text(), "");
    ASSERT_TRUE(field->becomeFirstResponder());

    struct Step {
        HostEvent event;
        std::string text;
        std::optional<gfx::TextRange> marked;
    };
    // The composition arguments are the marked text, then a selection start and length in
    // characters. The marked range is a location and length in UTF-16 units: "你😀" is 1 + 2 = 3
    // units, so it shows as {2, 3}.
    const Step steps[] = {
        {HostEvent::typed("ab"), "ab", std::nullopt},
        {HostEvent::composition("ni", 2, 0), "abni", gfx::TextRange{2, 2}},
        // The input method owns backspace and return while composing.
        {HostEvent::pressed(ui::HostEvent::Key::Backspace), "abni", gfx::TextRange{2, 2}},
        {HostEvent::pressed(ui::HostEvent::Key::Return), "abni", gfx::TextRange{2, 2}},
        {HostEvent::composition("你\xF0\x9F\x98\x80", 2, 0), "ab你\xF0\x9F\x98\x80", gfx::TextRange{2, 3}},
        {HostEvent::typed("你好"), "ab你好", std::nullopt},
        {HostEvent::pressed(ui::HostEvent::Key::Backspace), "ab你", std::nullopt},
        {HostEvent::composition("h", 1, 0), "ab你h", gfx::TextRange{3, 1}},
        {HostEvent::composition("", 0, 0), "ab你", std::nullopt},
    };
    // Each step's text and marked range are checked before the next step runs.
    for (const Step& s : steps) {
        send({s.event});
        EXPECT_EQ(field->text(), s.text);
        EXPECT_EQ(field->markedTextRange(), s.marked) << s.text;
    }
    // The input method's selection counts characters; the field's counts UTF-16 units: the
    // marked "你😀" starts at 3, and its second character (two units) is selected.
    send({HostEvent::composition("你\xF0\x9F\x98\x80", 1, 1)});
    EXPECT_EQ(field->selectedRange(), (gfx::TextRange{4, 2}));
    // An empty composition clears the marked text before the return-key checks.
    send({HostEvent::composition("", 0, 0)});

    // A one-line field takes return as the return key; a text view as a line break.
    send({HostEvent::pressed(ui::HostEvent::Key::Return)});
    // Return added nothing to the one-line field.
    EXPECT_EQ(field->text(), "ab你");
    auto textView = std::make_shared<ui::TextView>(Rect(20, 200, 300, 100));
    window->addSubview(textView);
    ASSERT_TRUE(textView->becomeFirstResponder());
    send({HostEvent::typed("a"), HostEvent::pressed(ui::HostEvent::Key::Return), HostEvent::typed("b")});
    EXPECT_EQ(textView->text(), "a\nb");

    // The window system heard where text goes (to place input-method candidates) and when
    // nobody takes text any more.
    textView->resignFirstResponder();
    // After resigning, a Wake event gives the host a step in which to report that no view takes
    // text.
    send({HostEvent::of(Type::Wake)});
    // The areas are the field's frame, then the text view's frame, and finally nullopt once nobody
    // takes text.
    ASSERT_GE(source->areas.size(), 3u);
    EXPECT_EQ(source->areas[0], std::optional<Rect>(Rect(20, 100, 300, 40)));
    EXPECT_EQ(source->areas[1], std::optional<Rect>(Rect(20, 200, 300, 100)));
    EXPECT_EQ(source->areas.back(), std::nullopt);
}

// The sink's frame count shows when the host actually draws: only when something changed, and no
// sooner than a display frame after the last one.
TEST_F(DesktopHostTest, FramesAreDrawnOnlyAfterAChangeAndAtMostOncePerDisplayFrame) {
    auto view = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
    view->setBackgroundColor(gfx::Color::red());
    window->addSubview(view);
    // The first step draws, since nothing has been drawn yet.
    host->step();
    ASSERT_EQ(sink->frames, 1);
    EXPECT_EQ(sink->last.colorAt(100, 100), gfx::Color::red());
    for (int i = 0; i < 3; ++i) host->step();
    EXPECT_EQ(sink->frames, 1) << "nothing changed";

    // Only 0.005 s after the first frame, well inside 1/60 s, so the changes below must wait.
    base::RunLoop::main().advance(0.005);
    view->setBackgroundColor(gfx::Color::blue());
    host->step();
    view->setBackgroundColor(gfx::Color::green());
    host->step();
    EXPECT_EQ(sink->frames, 1) << "too soon after the last frame";
    // The host remembers that a frame is owed, although it has not drawn it yet.
    EXPECT_TRUE(host->isFramePending());
    base::RunLoop::main().advance(1.0 / 60);
    // After a full 1/60 s the next step draws once, showing the latest colour; the second step
    // finds nothing left to do.
    host->step();
    host->step();
    EXPECT_EQ(sink->frames, 2) << "both changes in one frame";
    EXPECT_EQ(sink->last.colorAt(100, 100), gfx::Color::green());
    EXPECT_FALSE(host->isFramePending());

    // A lost picture is drawn again although nothing changed.
    base::RunLoop::main().advance(1);
    // Expose asks for the picture again after it was lost; the one-second advance first puts the
    // frame-rate limit out of the way.
    send({HostEvent::of(Type::Expose)});
    EXPECT_EQ(sink->frames, 3);
}

// A test meter: hostSpend adds simulated cost to both CPU and wall time, so the turn watch sees
// chosen durations. For example, 150 ms adds 150,000,000 ns to each.
base::TurnWatch::Reading gHostMeter;
base::TurnWatch::Reading hostMeter() { return gHostMeter; }
void hostSpend(double ms) {
    gHostMeter.cpuNs += static_cast<int64_t>(ms * 1e6);
    gHostMeter.wallNs += static_cast<int64_t>(ms * 1e6);
}

// Costs what its owner says to draw and to take a touch.
struct CostlyView : ui::View {
    using View::View;
    // Costs in milliseconds that draw and touchesBegan charge to the meter, set by each test
    // before it acts.
    double drawMs = 0, touchMs = 0;
    void draw(gfx::Context&, const Rect&) override { hostSpend(drawMs); }
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override { hostSpend(touchMs); }
};

// The host's own work is measured beside the loop's: each event handled and each frame drawn
// is a turn named by what it was, and the record starts at the first frame (start-up before it
// has a figure of its own).
TEST_F(DesktopHostTest, EventsAndFramesAreTurnsCountedFromTheFirstFrame) {
    // Installs the test meter on the main loop's turn watch and zeroes it, so only costs charged
    // inside this test are read.
    auto& watch = base::RunLoop::main().turnWatch();
    gHostMeter = {};
    watch.setMeter(&hostMeter);
    auto view = std::make_shared<CostlyView>(Rect(0, 0, 375, 667));
    view->drawMs = 40;
    window->addSubview(view);
    // A 900 ms start-up task runs before the first frame; together with that 40 ms frame, it must
    // not become a counted turn.
    base::RunLoop::main().post([] { hostSpend(900); });  // start-up
    host->step();
    ASSERT_EQ(sink->frames, 1);
    EXPECT_EQ(watch.units(), 0u) << "start-up and the first frame are not counted";

    view->touchMs = 150;
    // The press costs 150 ms and is the longest turn so far; the line names the event that caused
    // it.
    send({at(Type::PointerDown, 20, 20), at(Type::PointerUp, 20, 20)});
    EXPECT_EQ(watch.closingLine(), "longest main-thread turn: 150 ms CPU, 150 ms wall (event pointer down)");
    view->drawMs = 220;
    view->setNeedsDisplay();
    // Advancing a second clears the frame-rate limit, so the next step draws the 220 ms frame,
    // which then becomes the longest turn.
    base::RunLoop::main().advance(1);
    host->step();
    ASSERT_EQ(sink->frames, 2);
    EXPECT_EQ(watch.closingLine(), "longest main-thread turn: 220 ms CPU, 220 ms wall (frame)");
    // Unhooks the meter so later tests on the shared loop do not read this test's global.
    watch.setMeter(nullptr);
}

// Quit must cancel an active touch, notify the application delegate once and write the user
// defaults to disk.
TEST_F(DesktopHostTest, ClosingCancelsTheTouchEndsTheAppAndWritesTheUserDefaults) {
    auto delegate = std::make_shared<EndLog>();
    ui::Application::shared().setDelegate(delegate);
    auto view = std::make_shared<TouchLogView>(Rect(0, 0, 375, 667));
    window->addSubview(view);
    base::UserDefaults::standard().setString("lastScreen", "home");

    // Events are queued directly, so run consumes them itself; the release comes after Quit and is
    // never delivered.
    source->add(at(Type::PointerDown, 10, 10));
    source->add(HostEvent::of(Type::Quit));
    source->add(at(Type::PointerUp, 10, 10));
    EXPECT_EQ(host->run(), 0);
    EXPECT_TRUE(host->isStopped());
    // A stopped host refuses further steps.
    EXPECT_FALSE(host->step());
    EXPECT_EQ(view->log, (std::vector<std::string>{"began 10,10", "cancelled"}));
    EXPECT_EQ(delegate->willTerminate, 1);
    // finish after run must not notify the delegate a second time.
    host->finish();
    EXPECT_EQ(delegate->willTerminate, 1) << "once";

    // The defaults are written as JSON under the test data root, so reading that file shows
    // whether "lastScreen" was saved.
    const auto stored = base::FileManager::readFile(test::dataRoot() / "Library/Preferences/defaults.json");
    ASSERT_TRUE(stored);
    EXPECT_EQ(nlohmann::json::parse(*stored).value("lastScreen", ""), "home");
}

// Posting to the main loop from another thread wakes the host's wait through the source, until the
// host is destroyed.
TEST_F(DesktopHostTest, WorkPostedFromAnotherThreadWakesTheWaitUntilTheHostGoes) {
    // join makes sure the post has finished before the wake count is read.
    std::thread([] { base::RunLoop::main().post([] {}); }).join();
    EXPECT_GE(source->wakes.load(), 1);
    host.reset();
    const int before = source->wakes.load();
    std::thread([] { base::RunLoop::main().post([] {}); }).join();
    // With the host gone, a post from another thread no longer reaches the source.
    EXPECT_EQ(source->wakes.load(), before);
}

// A zooming scroll view over a view that logs any raw touch, 1× … 4×.
struct ZoomPage : ui::ScrollViewDelegate {
    // The content view fills the scroll view at scale 1, so at scale s a content point p appears
    // on screen at p·s minus the offset.
    std::shared_ptr<ui::ScrollView> scroll = std::make_shared<ui::ScrollView>(Rect(0, 0, 375, 667));
    std::shared_ptr<TouchLogView> content = std::make_shared<TouchLogView>(Rect(0, 0, 375, 667));
    int ends = 0;
    ZoomPage() {
        scroll->setContentSize({375, 667});
        scroll->setMinimumZoomScale(1);
        scroll->setMaximumZoomScale(4);
        scroll->addSubview(content);
    }
    // The delegate offers the content as the view to zoom, which allows zooming between the 1× and
    // 4× limits.
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return content; }
    // Counts zoom endings, so the test can tell one gesture from several.
    void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double) override { ++ends; }
};

TEST_F(DesktopHostTest, ControlWheelPinchesAboutThePointerAStepPerNotchBothWays) {
    auto page = std::make_shared<ZoomPage>();
    page->scroll->setDelegate(page);
    window->addSubview(page->scroll);
    auto& loop = base::RunLoop::main();
    const Point pointer{100, 200};

    // Each pinch step multiplies the zoom by 1.2 about the pointer. To keep content point (100,
    // 200) under the pointer, the offset becomes 100·1.2 − 100 = 20 and 200·1.2 − 200 = 40.
    send({HostEvent::pinch(pointer, 1.2)});
    EXPECT_NEAR(page->scroll->zoomScale(), 1.2, 1e-9);
    // The point under the pointer stays there: (100, 200) of the content is at 1.2 × that.
    EXPECT_NEAR(page->scroll->contentOffset().x, 20, 1e-9);
    EXPECT_NEAR(page->scroll->contentOffset().y, 40, 1e-9);
    send({HostEvent::pinch(pointer, 1.2)});
    EXPECT_NEAR(page->scroll->zoomScale(), 1.44, 1e-9);
    // At 1.44 the y offset is 200·1.44 − 200 = 88.
    EXPECT_NEAR(page->scroll->contentOffset().y, 88, 1e-9);
    EXPECT_EQ(page->ends, 0) << "one gesture while the notches come";
    // Zooming ends only after the steps have been quiet for kPointerGestureQuiet.
    loop.advance(DesktopHost::kPointerGestureQuiet);
    EXPECT_EQ(page->ends, 1);

    // The other way, the same steps back.
    send({HostEvent::pinch(pointer, 1 / 1.2)});
    EXPECT_NEAR(page->scroll->zoomScale(), 1.2, 1e-9);
    EXPECT_NEAR(page->scroll->contentOffset().y, 40, 1e-9);
    send({HostEvent::pinch(pointer, 1 / 1.2)});
    loop.advance(1);
    EXPECT_NEAR(page->scroll->zoomScale(), 1, 1e-9);
    EXPECT_NEAR(page->scroll->contentOffset().x, 0, 1e-9);
    EXPECT_NEAR(page->scroll->contentOffset().y, 0, 1e-9);
    // Nothing touched the content: a button there would not have been pressed.
    EXPECT_TRUE(page->content->log.empty());

    // A scroll view with nothing to zoom stays as it is.
    page->scroll->setMaximumZoomScale(1);
    send({HostEvent::pinch(pointer, 1.2), HostEvent::pinch(pointer, 1.2)});
    loop.advance(1);
    EXPECT_NEAR(page->scroll->zoomScale(), 1, 1e-9);
    EXPECT_TRUE(page->content->log.empty());
}

// A picture smaller than the page, kept centred by its delegate as photo viewers do.
struct CentredPage : ZoomPage {
    // A 400-high picture centred in the 667-high page: (667 − 400) / 2 = 133.5.
    CentredPage() {
        content->setFrame(Rect(0, 133.5, 375, 400));
        scroll->setContentSize({375, 400});
    }
    // Re-centres the picture within the larger of its own size and the page on each zoom step, so
    // once it is taller than the page its frame starts at y 0.
    void scrollViewDidZoom(ui::ScrollView& s) override {
        const Rect f = content->frame();
        content->setCenter({std::max(f.width(), s.bounds().width()) / 2, std::max(f.height(), s.bounds().height()) / 2});
    }
};

TEST_F(DesktopHostTest, APinchKeepsThePointUnderThePointerOfAPictureCentredByItsDelegate) {
    auto page = std::make_shared<CentredPage>();
    page->scroll->setDelegate(page);
    window->addSubview(page->scroll);
    // (100, 400) on the screen is (100, 266.5) of the picture.
    send({HostEvent::pinch({100, 400}, 1.2), HostEvent::pinch({100, 400}, 1.2), HostEvent::pinch({100, 400}, 1.2),
          HostEvent::pinch({100, 400}, 1.2)});
    const double zoom = std::pow(1.2, 4);
    EXPECT_NEAR(page->scroll->zoomScale(), zoom, 1e-9);
    EXPECT_EQ(page->content->frame().y(), 0);  // now taller than the page
    EXPECT_NEAR(page->scroll->contentOffset().x, 100 * zoom - 100, 1e-6);
    // The offset keeps picture point (100, 266.5) under screen point (100, 400): 266.5·zoom − 400
    // vertically and 100·zoom − 100 sideways.
    EXPECT_NEAR(page->scroll->contentOffset().y, 266.5 * zoom - 400, 1e-6);
}

// Pinch events with a scale of 1 and an angle drive a rotation recognizer about the pointer,
// without a pinch or any raw touch.
TEST_F(DesktopHostTest, ControlShiftWheelTurnsTwoFingersAboutThePointer) {
    auto view = std::make_shared<TouchLogView>(Rect(0, 0, 375, 667));
    window->addSubview(view);
    std::vector<std::string> seen;
    double rotation = 0;
    Point centre;
    view->addGestureRecognizer(std::make_shared<ui::RotationGestureRecognizer>([&](ui::GestureRecognizer& g) {
        rotation = static_cast<ui::RotationGestureRecognizer&>(g).rotation;
        centre = g.locationInView(view.get());
        seen.push_back(g.state() == ui::GestureState::Began ? "began" : g.state() == ui::GestureState::Ended ? "ended" : "changed");
    }));
    int pinches = 0;
    view->addGestureRecognizer(std::make_shared<ui::PinchGestureRecognizer>([&](ui::GestureRecognizer&) { ++pinches; }));

    // Two steps give π/6 (30°), so each kRotationStep is π/12 here.
    send({HostEvent::pinch({150, 300}, 1, DesktopHost::kRotationStep)});
    send({HostEvent::pinch({150, 300}, 1, DesktopHost::kRotationStep)});
    EXPECT_NEAR(rotation, std::numbers::pi / 6, 1e-9);  // two notches: 30 degrees clockwise
    EXPECT_NEAR(centre.x, 150, 1e-9);
    EXPECT_NEAR(centre.y, 300, 1e-9);
    // A step of the opposite sign takes off one step, leaving π/12.
    send({HostEvent::pinch({150, 300}, 1, -DesktopHost::kRotationStep)});
    EXPECT_NEAR(rotation, std::numbers::pi / 12, 1e-9);
    base::RunLoop::main().advance(DesktopHost::kPointerGestureQuiet);
    // One began, a changed for each later step, then ended after the quiet.
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "changed", "changed", "ended"}));
    EXPECT_EQ(pinches, 0);
    EXPECT_TRUE(view->log.empty());
}

// A pointer gesture stays open while close-by steps keep coming, and ends on quiet, a touchpad
// lift, a click, the wheel or a step far away; lost focus cancels it.
TEST_F(DesktopHostTest, APointerGestureEndsWhenItsStepsStopOrAnythingElseHappens) {
    struct Case {
        const char* name;
        std::vector<HostEvent> then;
        double wait;
        std::vector<std::string> states;
    };
    // The far step at (160, 100) is 60 points from the gesture's centre and starts a new gesture;
    // the near step at (102, 101) continues the first.
    const Case cases[] = {
        {"steps stop", {}, DesktopHost::kPointerGestureQuiet, {"began", "ended"}},
        {"steps go on", {}, DesktopHost::kPointerGestureQuiet - 0.01, {"began"}},
        {"the touchpad's fingers lift", {HostEvent::of(Type::PinchEnd)}, 0, {"began", "ended"}},
        {"a click", {at(Type::PointerDown, 100, 100), at(Type::PointerUp, 100, 100)}, 0, {"began", "ended"}},
        {"the wheel", {HostEvent::wheel({100, 100}, {0, 40})}, 0, {"began", "ended"}},
        {"a step elsewhere", {HostEvent::pinch({160, 100}, 1.2)}, 0, {"began", "ended", "began"}},
        {"a step close by", {HostEvent::pinch({102, 101}, 1.2)}, 0, {"began", "changed"}},
        {"the focus goes", {HostEvent::of(Type::FocusLost)}, 0, {"began", "cancelled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<TouchLogView>(Rect(0, 0, 375, 667));
        window->addSubview(view);
        std::vector<std::string> states;
        view->addGestureRecognizer(std::make_shared<ui::PinchGestureRecognizer>([&](ui::GestureRecognizer& g) {
            switch (g.state()) {
                case ui::GestureState::Began: states.push_back("began"); break;
                case ui::GestureState::Changed: states.push_back("changed"); break;
                case ui::GestureState::Ended: states.push_back("ended"); break;
                case ui::GestureState::Cancelled: states.push_back("cancelled"); break;
                default: break;
            }
        }));
        send({HostEvent::pinch({100, 100}, 1.2)});
        // Each follow-up event is sent on its own, after the gesture has begun.
        for (const auto& e : c.then) send({e});
        base::RunLoop::main().advance(c.wait);
        EXPECT_EQ(states, c.states);
        // Lets any gesture still open end before the view is removed, so the next case starts
        // clean.
        base::RunLoop::main().advance(1);
        view->removeFromSuperview();
        states.clear();
    }
}

// Records each touch's tap count as it begins.
struct TapCountView : ui::View {
    using View::View;
    std::vector<int> counts;
    // Records the tap count of the first touch only, at the moment it begins.
    void touchesBegan(const ui::TouchSet& t, const ui::Event&) override { counts.push_back(t.front()->tapCount); }
};

// Two clicks close in time and place make a double tap. The single-tap recognizer must wait for
// the double to fail, so a lone click fires late.
TEST_F(DesktopHostTest, ADoubleClickIsADoubleTapAndASingleClickStillASingleTap) {
    auto view = std::make_shared<TapCountView>(Rect(0, 0, 375, 667));
    window->addSubview(view);
    std::vector<std::string> seen;
    auto single = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { seen.push_back("single"); });
    auto twice = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { seen.push_back("double"); });
    twice->numberOfTapsRequired = 2;
    single->requireGestureRecognizerToFail(twice);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);
    auto& loop = base::RunLoop::main();

    // The clicks are 0.15 s and about 2 points apart, close enough to count as tap 2 of one
    // sequence.
    send({at(Type::PointerDown, 100, 100), at(Type::PointerUp, 100, 100)});
    loop.advance(0.15);
    send({at(Type::PointerDown, 102, 101), at(Type::PointerUp, 102, 101)});
    loop.advance(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"double"}));
    EXPECT_EQ(view->counts, (std::vector<int>{1, 2}));

    send({at(Type::PointerDown, 100, 100), at(Type::PointerUp, 100, 100)});
    // At 0.3 s after a lone click, single is still held back by the double recognizer; by 0.4 s
    // the double has failed and single fires.
    loop.advance(0.3);
    EXPECT_EQ(seen, (std::vector<std::string>{"double"})) << "still waiting for a second click";
    loop.advance(0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"double", "single"}));
    // Slow clicks are two single taps.
    send({at(Type::PointerDown, 100, 100), at(Type::PointerUp, 100, 100)});
    loop.advance(0.5);
    send({at(Type::PointerDown, 100, 100), at(Type::PointerUp, 100, 100)});
    loop.advance(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"double", "single", "single", "single"}));
    EXPECT_EQ(view->counts, (std::vector<int>{1, 2, 1, 1, 1}));
}

// Touch-screen fingers are separate touches that stay with their window; two fingers drive a pinch
// that cancels their raw touches.
TEST_F(DesktopHostTest, ATouchScreensFingersAreTouchesHeldByTheirWindow) {
    auto view = std::make_shared<TouchLogView>(Rect(0, 0, 375, 667));
    window->addSubview(view);
    double scale = 0;
    view->addGestureRecognizer(std::make_shared<ui::PinchGestureRecognizer>([&](ui::GestureRecognizer& g) {
        scale = static_cast<ui::PinchGestureRecognizer&>(g).scale;
    }));
    // The fingers start 100 apart (100 to 200) and end 160 apart (100 to 260), so the pinch scale
    // is 160 / 100 = 1.6.
    send({HostEvent::touch(Type::FingerDown, 70, {100, 300}), HostEvent::touch(Type::FingerDown, 71, {200, 300}),
          HostEvent::touch(Type::FingerMove, 71, {260, 300}), HostEvent::touch(Type::FingerUp, 71, {260, 300}),
          HostEvent::touch(Type::FingerUp, 70, {100, 300})});
    EXPECT_NEAR(scale, 1.6, 1e-9);
    // Both raw touches are cancelled once the pinch takes them; their later lifts are not logged.
    EXPECT_EQ(view->log, (std::vector<std::string>{"began 100,300", "began 200,300", "cancelled", "cancelled"}));

    // One finger is a tap or a drag as the mouse is; losing the focus cancels it.
    view->log.clear();
    // The lift after focus loss belongs to a cancelled touch and is not delivered.
    send({HostEvent::touch(Type::FingerDown, 72, {50, 60}), HostEvent::touch(Type::FingerMove, 72, {50, 90}),
          HostEvent::of(Type::FocusLost), HostEvent::touch(Type::FingerUp, 72, {50, 90})});
    EXPECT_EQ(view->log, (std::vector<std::string>{"began 50,60", "moved 50,90", "cancelled"}));
}

// Options come from arguments first, then from settings, then defaults; a bad argument fails with
// an error message.
TEST(HostOptionsTest, TheCommandLineWinsOverTheSettings) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> settings;
        bool ok;
        ui::HostOptions::Mode mode;
        std::string screenshots;  // empty: <dataRoot>/screenshots
        int windowScale;
    };
    using Mode = ui::HostOptions::Mode;
    // "--screenshots" with a folder implies Headless. An unknown displayMode leaves Auto, and in
    // that case windowScale 3 still comes out as 1. "--screenshots" without a folder, and an
    // unknown flag, both fail.
    const Case cases[] = {
        {{}, {}, true, Mode::Auto, "", 1},
        {{"--headless"}, {{"displayMode", "window"}}, true, Mode::Headless, "", 1},
        {{"--window"}, {{"displayMode", "headless"}, {"windowScale", "2"}}, true, Mode::Window, "", 2},
        {{"--screenshots", "/tmp/shots"}, {}, true, Mode::Headless, "/tmp/shots", 1},
        {{}, {{"displayMode", "headless"}, {"screenshotsFolder", "/srv/s"}}, true, Mode::Headless, "/srv/s", 1},
        {{}, {{"displayMode", "sideways"}, {"windowScale", "3"}}, true, Mode::Auto, "", 1},
        {{"--screenshots"}, {}, false, Mode::Auto, "", 1},
        {{"--fullscreen"}, {}, false, Mode::Auto, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
        auto settings = std::make_shared<base::Settings>();
        settings->setString("dataRoot", "/data");
        // Values made only of digits are parsed as JSON numbers; anything else is quoted and
        // stored as a JSON string.
        for (const auto& [key, value] : c.settings) settings->setValue(key, nlohmann::json::parse(
            value.find_first_not_of("0123456789") == std::string::npos ? value : "\"" + value + "\""));
        std::string error;
        const auto options = ui::HostOptions::parse(c.args, *settings, &error);
        ASSERT_EQ(options.has_value(), c.ok) << error;
        if (!options) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options->mode, c.mode);
        // With no folder given, screenshots go under the dataRoot set above, /data.
        EXPECT_EQ(options->screenshots, c.screenshots.empty() ? std::filesystem::path("/data/screenshots") : std::filesystem::path(c.screenshots));
        EXPECT_EQ(options->windowScale, c.windowScale);
    }

    // Auto resolves to Window when either argument is a non-empty string and to Headless when both
    // are empty or null; an explicit mode is kept whatever the arguments say.
    ui::HostOptions automatic;
    EXPECT_EQ(automatic.resolvedMode(":0", nullptr), Mode::Window);
    EXPECT_EQ(automatic.resolvedMode(nullptr, "wayland-0"), Mode::Window);
    EXPECT_EQ(automatic.resolvedMode("", ""), Mode::Headless);
    EXPECT_EQ(automatic.resolvedMode(nullptr, nullptr), Mode::Headless);
    ui::HostOptions headless;
    headless.mode = Mode::Headless;
    EXPECT_EQ(headless.resolvedMode(":0", nullptr), Mode::Headless);
}

}  // namespace desktop_host_test
