#include <gtest/gtest.h>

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
using ui::HostEvent;

// Records the raw touches it gets, in its own coordinates.
struct TouchLogView : ui::View {
    using View::View;
    std::vector<std::string> log;
    void note(const char* what, const ui::TouchSet& touches) {
        const Point p = touches.front()->locationInView(this);
        log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                      std::to_string(static_cast<int>(p.y)));
    }
    void touchesBegan(const ui::TouchSet& t, const ui::Event&) override { note("began", t); }
    void touchesMoved(const ui::TouchSet& t, const ui::Event&) override { note("moved", t); }
    void touchesEnded(const ui::TouchSet& t, const ui::Event&) override { note("ended", t); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { log.push_back("cancelled"); }
};

struct EndLog : ui::ApplicationDelegate {
    int willTerminate = 0;
    void applicationWillTerminate(ui::Application&) override { ++willTerminate; }
};

struct DesktopHostTest : ::testing::Test {
    std::shared_ptr<host_test::ScriptedSource> source = std::make_shared<host_test::ScriptedSource>();
    std::shared_ptr<host_test::PictureSink> sink = std::make_shared<host_test::PictureSink>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    std::unique_ptr<ui::DesktopHost> host;

    void SetUp() override {
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
        ui::Keyboard::shared().reset();
        window->setBackgroundColor(gfx::Color::white());
        window->makeKeyAndVisible();
        host = std::make_unique<ui::DesktopHost>(gfx::Size{375, 667}, source, sink);
    }
    void TearDown() override { host.reset(); }
    // Feeds the events through the source and lets the host take them.
    void send(std::initializer_list<HostEvent> events) {
        for (const auto& e : events) source->add(e);
        while (!source->events.empty() && host->step(0)) {
        }
    }
    static HostEvent at(Type type, double x, double y) { return HostEvent::pointer(type, {x, y}); }
};

TEST_F(DesktopHostTest, TheMouseIsOneFingerHeldByTheWindowItPressedOn) {
    auto base = std::make_shared<TouchLogView>(Rect(0, 0, 375, 667));
    window->addSubview(base);
    // A sheet window over the lower part of the screen.
    auto sheetWindow = std::make_shared<ui::Window>(Rect(0, 400, 375, 267));
    sheetWindow->setWindowLevel(1);
    auto sheet = std::make_shared<TouchLogView>(Rect(0, 0, 375, 267));
    sheetWindow->addSubview(sheet);
    sheetWindow->makeKeyAndVisible();

    send({at(Type::PointerMove, 10, 10),  // no button: nothing
          at(Type::PointerDown, 50, 100), at(Type::PointerMove, 60, 500), at(Type::PointerUp, 70, 520),
          at(Type::PointerDown, 50, 450), at(Type::PointerUp, 50, 450), at(Type::PointerUp, 50, 450)});
    EXPECT_EQ(base->log, (std::vector<std::string>{"began 50,100", "moved 60,500", "ended 70,520"}));
    // The sheet window's own coordinates; the second release without a press is dropped.
    EXPECT_EQ(sheet->log, (std::vector<std::string>{"began 50,50", "ended 50,50"}));

    // Focus going elsewhere while the button is down cancels the touch.
    send({at(Type::PointerDown, 20, 20), HostEvent::of(Type::FocusLost), at(Type::PointerUp, 20, 20)});
    EXPECT_EQ(base->log.back(), "cancelled");
    EXPECT_EQ(base->log.size(), 5u);
}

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

    send({at(Type::PointerDown, 100, 100)});
    base::RunLoop::main().advance(0.3);
    EXPECT_TRUE(seen.empty());
    base::RunLoop::main().advance(0.3);
    send({at(Type::PointerUp, 102, 101)});
    EXPECT_EQ(seen, (std::vector<std::string>{"long"}));

    seen.clear();
    send({at(Type::PointerDown, 100, 100)});
    base::RunLoop::main().advance(0.1);
    send({at(Type::PointerUp, 100, 100)});
    base::RunLoop::main().advance(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"tap"}));
}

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto outer = std::make_shared<ui::ScrollView>(Rect(0, 0, 375, 667));
        outer->setContentSize({375, 2000});
        outer->setContentInset({64, 0, 0, 0});
        auto inner = std::make_shared<ui::ScrollView>(Rect(0, 200, 375, 100));
        inner->setContentSize({1000, 100});
        inner->setScrollEnabled(c.innerEnabled);
        outer->addSubview(inner);
        window->addSubview(outer);
        outer->setContentOffset(c.outerStart);
        inner->setContentOffset(c.innerStart);
        // The pointer is over the same place on the screen whatever the offsets are.
        send({HostEvent::wheel(c.at, c.scroll)});
        EXPECT_EQ(outer->contentOffset(), c.outerEnd);
        EXPECT_EQ(inner->contentOffset(), c.innerEnd);
        outer->removeFromSuperview();
    }
}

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
    for (const Step& s : steps) {
        send({s.event});
        EXPECT_EQ(field->text(), s.text);
        EXPECT_EQ(field->markedTextRange(), s.marked) << s.text;
    }
    // The input method's selection counts characters; the field's counts UTF-16 units: the
    // marked "你😀" starts at 3, and its second character (two units) is selected.
    send({HostEvent::composition("你\xF0\x9F\x98\x80", 1, 1)});
    EXPECT_EQ(field->selectedRange(), (gfx::TextRange{4, 2}));
    send({HostEvent::composition("", 0, 0)});

    // A one-line field takes return as the return key; a text view as a line break.
    send({HostEvent::pressed(ui::HostEvent::Key::Return)});
    EXPECT_EQ(field->text(), "ab你");
    auto textView = std::make_shared<ui::TextView>(Rect(20, 200, 300, 100));
    window->addSubview(textView);
    ASSERT_TRUE(textView->becomeFirstResponder());
    send({HostEvent::typed("a"), HostEvent::pressed(ui::HostEvent::Key::Return), HostEvent::typed("b")});
    EXPECT_EQ(textView->text(), "a\nb");

    // The window system heard where text goes (to place input-method candidates) and when
    // nobody takes text any more.
    textView->resignFirstResponder();
    send({HostEvent::of(Type::Wake)});
    ASSERT_GE(source->areas.size(), 3u);
    EXPECT_EQ(source->areas[0], std::optional<Rect>(Rect(20, 100, 300, 40)));
    EXPECT_EQ(source->areas[1], std::optional<Rect>(Rect(20, 200, 300, 100)));
    EXPECT_EQ(source->areas.back(), std::nullopt);
}

TEST_F(DesktopHostTest, FramesAreDrawnOnlyAfterAChangeAndAtMostOncePerDisplayFrame) {
    auto view = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
    view->setBackgroundColor(gfx::Color::red());
    window->addSubview(view);
    host->step();
    ASSERT_EQ(sink->frames, 1);
    EXPECT_EQ(sink->last.colorAt(100, 100), gfx::Color::red());
    for (int i = 0; i < 3; ++i) host->step();
    EXPECT_EQ(sink->frames, 1) << "nothing changed";

    base::RunLoop::main().advance(0.005);
    view->setBackgroundColor(gfx::Color::blue());
    host->step();
    view->setBackgroundColor(gfx::Color::green());
    host->step();
    EXPECT_EQ(sink->frames, 1) << "too soon after the last frame";
    EXPECT_TRUE(host->isFramePending());
    base::RunLoop::main().advance(1.0 / 60);
    host->step();
    host->step();
    EXPECT_EQ(sink->frames, 2) << "both changes in one frame";
    EXPECT_EQ(sink->last.colorAt(100, 100), gfx::Color::green());
    EXPECT_FALSE(host->isFramePending());

    // A lost picture is drawn again although nothing changed.
    base::RunLoop::main().advance(1);
    send({HostEvent::of(Type::Expose)});
    EXPECT_EQ(sink->frames, 3);
}

TEST_F(DesktopHostTest, ClosingCancelsTheTouchEndsTheAppAndWritesTheUserDefaults) {
    auto delegate = std::make_shared<EndLog>();
    ui::Application::shared().setDelegate(delegate);
    auto view = std::make_shared<TouchLogView>(Rect(0, 0, 375, 667));
    window->addSubview(view);
    base::UserDefaults::standard().setString("lastScreen", "home");

    source->add(at(Type::PointerDown, 10, 10));
    source->add(HostEvent::of(Type::Quit));
    source->add(at(Type::PointerUp, 10, 10));
    EXPECT_EQ(host->run(), 0);
    EXPECT_TRUE(host->isStopped());
    EXPECT_FALSE(host->step());
    EXPECT_EQ(view->log, (std::vector<std::string>{"began 10,10", "cancelled"}));
    EXPECT_EQ(delegate->willTerminate, 1);
    host->finish();
    EXPECT_EQ(delegate->willTerminate, 1) << "once";

    const auto stored = base::FileManager::readFile(test::dataRoot() / "Library/Preferences/defaults.json");
    ASSERT_TRUE(stored);
    EXPECT_EQ(nlohmann::json::parse(*stored).value("lastScreen", ""), "home");
}

TEST_F(DesktopHostTest, WorkPostedFromAnotherThreadWakesTheWaitUntilTheHostGoes) {
    std::thread([] { base::RunLoop::main().post([] {}); }).join();
    EXPECT_GE(source->wakes.load(), 1);
    host.reset();
    const int before = source->wakes.load();
    std::thread([] { base::RunLoop::main().post([] {}); }).join();
    EXPECT_EQ(source->wakes.load(), before);
}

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
        EXPECT_EQ(options->screenshots, c.screenshots.empty() ? std::filesystem::path("/data/screenshots") : std::filesystem::path(c.screenshots));
        EXPECT_EQ(options->windowScale, c.windowScale);
    }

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
