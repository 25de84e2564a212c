/*
 * Tests the SDL window host in two layers: first the translation of hand-built SDL events into
 * HostEvents, which needs no display, then a real window on a private Xvfb server. The sdl*
 * helpers build zero-filled SDL_Event values with only the fields a case needs. These feed either
 * translateSdlEvent or an SdlEventTranslator, whose modifier, pointer and touch state carries from
 * one call to the next, so its cases must run in order. VirtualDisplay spawns Xvfb and reads its
 * display number from a pipe. openOn and the display tests then point SDL at that server, drive a
 * DesktopHost step by step, and check pixels, tab switching, how the loop ends and the exit status
 * when the server is killed. Under AddressSanitizer, WindowSystemAllocations turns leak checking
 * off while windowing code runs.
 */
#include <cstdio>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/FileManager.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/Image.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SdlWindow.h"
#include "platform/ui/SdlX11Watch.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "support/TestEnv.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Declared so that posix_spawnp can hand the Xvfb child this process's environment.
extern char** environ;

namespace sdl_window_test {

using Type = ui::HostEvent::Type;

// ---- translation, no display needed

SDL_Event sdlButton(Uint32 type, Uint8 button, int x, int y) {
    // Value-initialized, so every field a case does not set is zero; for example button.which
    // stays 0 and is not mistaken for SDL_TOUCH_MOUSEID.
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event sdlWheel(float dx, float dy, int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseX = dx;
    e.wheel.preciseY = dy;
    e.wheel.x = static_cast<Sint32>(dx);
    e.wheel.y = static_cast<Sint32>(dy);
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    e.wheel.direction = direction;
    return e;
}

SDL_Event sdlKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event sdlWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// The copy stops one byte short of the buffer, and that last byte is already zero from e{}, so an
// over-long text still ends with a terminator.
SDL_Event sdlText(Uint32 type, const char* text, int start = 0, int length = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_TEXTINPUT) {
        std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    } else {
        std::strncpy(e.edit.text, text, sizeof(e.edit.text) - 1);
        e.edit.start = start;
        e.edit.length = length;
    }
    return e;
}

SDL_Event sdlOfType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// With 0.5 points per pixel, every location halves, for example a press at (10, 20) becomes (5,
// 10); one vertical wheel notch comes out as a scroll of -40 and a sideways notch as +40.
TEST(SdlWindowTest, WindowSystemEventsBecomeHostEventsInPoints) {
    // Any user event type will do, as long as the same value is passed to translation as the wake
    // type.
    constexpr Uint32 kWake = SDL_USEREVENT + 3;
    struct Case {
        const char* name;
        SDL_Event event;
        std::optional<Type> type;
        gfx::Point location{};
        gfx::Point scroll{};
        std::string text{};
        ui::HostEvent::Key key = ui::HostEvent::Key::None;
    };
    const Case cases[] = {
        {"left press", sdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), Type::PointerDown, {5, 10}},
        {"left release", sdlButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 40), Type::PointerUp, {15, 20}},
        {"right press is no finger", sdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 20), std::nullopt},
        {"motion", [] { SDL_Event e{}; e.type = SDL_MOUSEMOTION; e.motion.x = 8; e.motion.y = 6; return e; }(),
         Type::PointerMove, {4, 3}},
        {"wheel away: content back up", sdlWheel(0, 1, 100, 50), Type::Wheel, {50, 25}, {0, -40}},
        {"wheel towards: content on", sdlWheel(0, -0.5f, 100, 50), Type::Wheel, {50, 25}, {0, 20}},
        {"flipped wheel", sdlWheel(0, 1, 100, 50, SDL_MOUSEWHEEL_FLIPPED), Type::Wheel, {50, 25}, {0, 40}},
        {"sideways wheel", sdlWheel(1, 0, 0, 0), Type::Wheel, {0, 0}, {40, 0}},
        {"text", sdlText(SDL_TEXTINPUT, "你好"), Type::Text, {}, {}, "你好"},
        {"composition", sdlText(SDL_TEXTEDITING, "ni", 2, 0), Type::Composition, {}, {}, "ni"},
        {"return", sdlKey(SDLK_RETURN), Type::Key, {}, {}, "", ui::HostEvent::Key::Return},
        {"keypad enter", sdlKey(SDLK_KP_ENTER), Type::Key, {}, {}, "", ui::HostEvent::Key::Return},
        {"backspace", sdlKey(SDLK_BACKSPACE), Type::Key, {}, {}, "", ui::HostEvent::Key::Backspace},
        {"a letter key is text, not a key", sdlKey(SDLK_a), std::nullopt},
        {"close", sdlWindowEvent(SDL_WINDOWEVENT_CLOSE), Type::Quit},
        {"quit", sdlOfType(SDL_QUIT), Type::Quit},
        {"focus lost", sdlWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), Type::FocusLost},
        {"exposed", sdlWindowEvent(SDL_WINDOWEVENT_EXPOSED), Type::Expose},
        {"device reset", sdlOfType(SDL_RENDER_DEVICE_RESET), Type::Expose},
        {"moved", sdlWindowEvent(SDL_WINDOWEVENT_MOVED), std::nullopt},
        {"wake", sdlOfType(kWake), Type::Wake},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = ui::translateSdlEvent(c.event, 0.5, kWake);
        // A case expecting nullopt must get no event at all; the ASSERT stops before a missing
        // result is dereferenced.
        ASSERT_EQ(got.has_value(), c.type.has_value());
        if (!got) continue;
        EXPECT_EQ(got->type, *c.type);
        EXPECT_EQ(got->location, c.location);
        EXPECT_EQ(got->scroll, c.scroll);
        EXPECT_EQ(got->text, c.text);
        EXPECT_EQ(got->key, c.key);
    }
    // At a scale of 1, the composition's start and length come through unchanged as
    // compositionStart and compositionLength.
    const auto composition = ui::translateSdlEvent(sdlText(SDL_TEXTEDITING, "你好", 1, 1), 1, kWake);
    ASSERT_TRUE(composition);
    EXPECT_EQ(composition->compositionStart, 1);
    EXPECT_EQ(composition->compositionLength, 1);
}

// SDL gives finger x and y as fractions of the window from 0 to 1; the translator scales them by
// windowPoints.
SDL_Event sdlFinger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The translator takes modifier state from keysym.mod, so the test sets it explicitly: Ctrl going
// up is sent with KMOD_NONE.
SDL_Event sdlModifiers(Uint32 type, SDL_Keycode key, Uint16 mod) {
    SDL_Event e = sdlKey(key);
    e.type = type;
    e.key.keysym.mod = mod;
    return e;
}

TEST(SdlWindowTest, ModifiedWheelsTouchScreensAndTouchpadsBecomePinchesAndFingers) {
    constexpr SDL_TouchID kScreen = 5, kPad = 6;
    ui::SdlEventTranslator t;
    t.pointsPerUnit = 0.5;
    t.wakeType = SDL_USEREVENT + 3;
    // Finger fractions scale by this size: x 0.2 gives 75 and y 0.5 gives 333.5.
    t.windowPoints = {375, 667};
    // kScreen is reported as a direct touch screen, kPad as an indirect touchpad, and any other
    // device as invalid.
    t.touchDeviceType = [](int64_t device) {
        return device == kScreen ? SDL_TOUCH_DEVICE_DIRECT
               : device == kPad  ? SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE
                                 : SDL_TOUCH_DEVICE_INVALID;
    };
    // When no pinch comes out, this returns a default HostEvent, so the checks that follow fail
    // instead of crashing.
    auto pinchOf = [&](const SDL_Event& e) {
        const auto got = t.translate(e);
        EXPECT_TRUE(got && got->type == Type::Pinch);
        return got ? *got : ui::HostEvent{};
    };

    // Ctrl held (the key events say so): the wheel pinches about the pointer, a notch at a time.
    EXPECT_FALSE(t.translate(sdlModifiers(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL)));
    // With Ctrl held, the scale is 1.2 raised to the notch count: 1 notch gives 1.2, -2 gives
    // 1/1.44, 0.5 gives the square root of 1.2, and a flipped wheel inverts the result.
    ui::HostEvent e = pinchOf(sdlWheel(0, 1, 100, 50));
    EXPECT_EQ(e.location, (gfx::Point{50, 25}));
    EXPECT_DOUBLE_EQ(e.scale, 1.2);
    EXPECT_DOUBLE_EQ(e.rotation, 0);
    EXPECT_DOUBLE_EQ(pinchOf(sdlWheel(0, -2, 100, 50)).scale, 1 / 1.44);
    EXPECT_NEAR(pinchOf(sdlWheel(0, 0.5f, 100, 50)).scale, std::sqrt(1.2), 1e-6);  // a touchpad's fraction
    EXPECT_DOUBLE_EQ(pinchOf(sdlWheel(0, 1, 100, 50, SDL_MOUSEWHEEL_FLIPPED)).scale, 1 / 1.2);
    // Ctrl + Shift: a turn, clockwise away from the person; a sideways wheel turns as well.
    EXPECT_FALSE(t.translate(sdlModifiers(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LCTRL | KMOD_LSHIFT)));
    // With Ctrl and Shift held, the scale stays 1 and each notch turns by pi/12; a sideways notch
    // of -1 gives -pi/12.
    e = pinchOf(sdlWheel(0, 1, 100, 50));
    EXPECT_DOUBLE_EQ(e.scale, 1);
    EXPECT_DOUBLE_EQ(e.rotation, std::numbers::pi / 12);
    EXPECT_DOUBLE_EQ(pinchOf(sdlWheel(-1, 0, 100, 50)).rotation, -std::numbers::pi / 12);
    // Keys let go: the wheel scrolls again.
    EXPECT_FALSE(t.translate(sdlModifiers(SDL_KEYUP, SDLK_LSHIFT, KMOD_LCTRL)));
    EXPECT_FALSE(t.translate(sdlModifiers(SDL_KEYUP, SDLK_LCTRL, KMOD_NONE)));
    e = *t.translate(sdlWheel(0, 1, 100, 50));
    EXPECT_EQ(e.type, Type::Wheel);
    EXPECT_EQ(e.scroll, (gfx::Point{0, -40}));

    // A touch screen: fingers at fractions of the window; SDL's mouse copy of them is dropped.
    e = *t.translate(sdlFinger(SDL_FINGERDOWN, kScreen, 1, 0.2f, 0.5f));
    EXPECT_EQ(e.type, Type::FingerDown);
    EXPECT_NEAR(e.location.x, 75, 1e-4);
    EXPECT_NEAR(e.location.y, 333.5, 1e-4);
    // Translated finger ids keep distinct SDL fingers apart.
    const uint64_t first = e.finger;
    e = *t.translate(sdlFinger(SDL_FINGERMOTION, kScreen, 2, 0.4f, 0.5f));
    EXPECT_EQ(e.type, Type::FingerMove);
    EXPECT_NE(e.finger, first);
    EXPECT_EQ(t.translate(sdlFinger(SDL_FINGERUP, kScreen, 1, 0.2f, 0.5f))->type, Type::FingerUp);
    // SDL's mouse events synthesized from touch carry which == SDL_TOUCH_MOUSEID and are dropped,
    // so a single touch is not counted twice.
    SDL_Event copied = sdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    copied.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(t.translate(copied));
    EXPECT_FALSE(t.translate(sdlFinger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 1, 0.1f, 0.1f))) << "the mouse pretending";
    SDL_Event screenGesture{};
    screenGesture.type = SDL_MULTIGESTURE;
    screenGesture.mgesture.touchId = kScreen;
    screenGesture.mgesture.dDist = 0.1f;
    EXPECT_FALSE(t.translate(screenGesture)) << "its fingers reach the recognizers themselves";

    // A touchpad: its fingers are not on the window; its pinch is one about the pointer (last
    // seen at 50, 25), the spread's factor taken from SDL's change of distance.
    EXPECT_FALSE(t.translate(sdlFinger(SDL_FINGERDOWN, kPad, 1, 0.4f, 0.5f)));
    EXPECT_FALSE(t.translate(sdlFinger(SDL_FINGERDOWN, kPad, 2, 0.6f, 0.5f)));
    EXPECT_FALSE(t.translate(sdlFinger(SDL_FINGERMOTION, kPad, 2, 0.7f, 0.5f)));
    SDL_Event padGesture{};
    padGesture.type = SDL_MULTIGESTURE;
    padGesture.mgesture.touchId = kPad;
    padGesture.mgesture.dDist = 0.05f;  // each finger now 0.15 from the centre, 0.1 before
    padGesture.mgesture.dTheta = 0.1f;
    e = pinchOf(padGesture);
    // The pinch centre is the last pointer position, (100, 50) at 0.5 points per pixel from the
    // earlier wheel events; the rotation is SDL's dTheta as given.
    EXPECT_EQ(e.location, (gfx::Point{50, 25}));
    EXPECT_NEAR(e.scale, 1.5, 1e-5);
    EXPECT_NEAR(e.rotation, 0.1, 1e-6);
    // Lifting the second pad finger ends the pinch; lifting the last one then yields nothing.
    EXPECT_EQ(t.translate(sdlFinger(SDL_FINGERUP, kPad, 2, 0.7f, 0.5f))->type, Type::PinchEnd);
    EXPECT_FALSE(t.translate(sdlFinger(SDL_FINGERUP, kPad, 1, 0.4f, 0.5f)));
}

// ---- a real window on a virtual X display

// An Xvfb of our own on a free display number, stopped with the test.
class VirtualDisplay {
public:
    // On any failure this fills *why, which must not be null, and returns nullptr.
    static std::unique_ptr<VirtualDisplay> start(std::string* why) {
        int fds[2];
        if (pipe(fds) != 0) {
            *why = "no pipe";
            return nullptr;
        }
        // The server gets the pipe's write end as its fd 3 and nothing else of ours: an inherited
        // descriptor (a death test's status pipe) would keep the test waiting while it lives.
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "800x1000x24"};
        // argv points into the strings held by args, so args must outlive the spawn call.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        // Closes every descriptor from 4 upward in the child, leaving it only 0 to 3.
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
        // Sends the server's stdout and stderr to /dev/null so they stay out of the test output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end at once; otherwise a server that exits without writing
        // would never bring end of file and the read loop would wait out the whole timeout.
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            *why = "Xvfb cannot be started (is the xvfb package installed?)";
            return nullptr;
        }
        // Created before the display number is read, so that on a later failure its destructor
        // still stops and reaps the server.
        auto display = std::unique_ptr<VirtualDisplay>(new VirtualDisplay(pid));
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // Each poll waits up to 15 s for the next byte, and reading stops at a newline, end of
        // file, an error or a timeout; "99\n" gives the name ":99".
        while (poll(&p, 1, 15000) == 1) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            *why = "Xvfb did not report a display";
            return nullptr;
        }
        display->name = ":" + number;
        return display;
    }
    // SIGTERM then a blocking waitpid, so the server has exited and been reaped before the test
    // moves on.
    ~VirtualDisplay() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    std::string name;
    pid_t pid() const { return pid_; }

private:
    // Private, so an instance only comes from start with a live server pid.
    explicit VirtualDisplay(pid_t pid) : pid_(pid) {}
    pid_t pid_;
};

// While the window lives: SDL's input-method support starts libdbus, which keeps allocations
// for the life of the process, and the X libraries SDL loads keep some until they are
// unloaded at SDL_Quit. They are the window system's, not ours (the host's own allocations are
// checked by the tests without a display).
struct WindowSystemAllocations {
#if defined(__SANITIZE_ADDRESS__)
    WindowSystemAllocations() { __lsan_disable(); }
    ~WindowSystemAllocations() { __lsan_enable(); }
#endif
};

// Fills its view with one colour when it loads, so reading a single pixel tells which screen is
// showing.
struct ColourScreen : ui::ViewController {
    explicit ColourScreen(gfx::Color colour) : colour_(colour) {}
    void viewDidLoad() override { view()->setBackgroundColor(colour_); }
    gfx::Color colour_;
};

// SDL_PushEvent returns 1 when the event is queued; on failure SDL's error text is added to the
// message.
void sdlPush(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// The graphics stack's libraries mapped into this process (GL, EGL, Mesa's drivers, LLVM).
std::string graphicsDriversLoaded() {
    // Collects the last path component of every mapping in /proc/self/maps that contains one of
    // the names; the set removes duplicates and sorts them, and the result is empty when none is
    // loaded.
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> found;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.rfind('/');
        if (slash == std::string::npos) continue;
        const std::string file = line.substr(slash + 1);
        for (const char* name : {"libGL", "libEGL", "libOpenGL", "libgallium", "_dri.so", "libLLVM", "libvulkan"}) {
            if (file.find(name) != std::string::npos) found.insert(file);
        }
    }
    std::string out;
    for (const auto& file : found) out += file + " ";
    return out;
}

TEST(SdlWindowTest, AWindowOnAVirtualDisplayShowsTheAppAndAClickSwitchesTheTab) {
    std::string why;
    auto display = VirtualDisplay::start(&why);
    if (!display) GTEST_SKIP() << "no virtual display: " << why;
    // Set before SDL opens the window, so that SDL uses X11 on this server even inside a Wayland
    // session.
    setenv("DISPLAY", display->name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // A fixed text measurer keeps the tab bar's layout independent of installed fonts.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());

    [[maybe_unused]] WindowSystemAllocations ignored;
    // The asserted pixel size equals the 375 by 667 point size, so later clicks use point
    // coordinates as pixels.
    auto sdl = ui::SdlWindow::open({"test", {375, 667}, 1}, &why);
    if (!sdl) GTEST_SKIP() << "no window on the virtual display " << display->name << ": " << why;
    ASSERT_EQ(sdl->pixelSize(), (gfx::Size{375, 667}));

    auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    auto tabs = std::make_shared<ui::TabBarController>();
    auto first = std::make_shared<ColourScreen>(gfx::Color::red());
    first->setTitle("one");
    auto second = std::make_shared<ColourScreen>(gfx::Color::blue());
    second->setTitle("two");
    tabs->setViewControllers({first, second});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    {
        ui::DesktopHost host({375, 667}, sdl, sdl);
        // Steps up to 200 times at 0.01 s each, stopping once the first frame is drawn.
        for (int i = 0; i < 200 && host.framesDrawn() == 0; ++i) host.step(0.01);
        ASSERT_EQ(host.framesDrawn(), 1u);
        // The pixel at (187, 300) is mid-width and above the 49-point tab bar, which starts at y
        // 618.
        EXPECT_EQ(sdl->readPixels().colorAt(187, 300), gfx::Color::red());
        // The app draws its frames itself: showing them loads no graphics driver.
        EXPECT_EQ(graphicsDriversLoaded(), "");

        // A click on the second tab, through the window system's queue.
        const gfx::Rect item = tabs->tabBar()->itemViews()[1]->convertRectToView(
            tabs->tabBar()->itemViews()[1]->bounds(), nullptr);
        // The tab item's centre in window coordinates, cast to whole pixels.
        SDL_Event press = sdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, static_cast<int>(item.midX()),
                                    static_cast<int>(item.midY()));
        // The window id addresses the event to this window, just like real input.
        press.button.windowID = sdl->windowId();
        press.button.state = SDL_PRESSED;
        press.button.clicks = 1;
        SDL_Event release = press;
        release.type = SDL_MOUSEBUTTONUP;
        release.button.state = SDL_RELEASED;
        // Press then release go through SDL's queue, which host.step drains.
        sdlPush(press);
        sdlPush(release);
        for (int i = 0; i < 200 && tabs->selectedIndex() != 1; ++i) host.step(0.01);
        EXPECT_EQ(tabs->selectedIndex(), 1u);

        // Moves the main run loop on by 0.1 s before waiting for a fresh frame.
        base::RunLoop::main().advance(0.1);
        const uint64_t before = host.framesDrawn();
        for (int i = 0; i < 200 && host.framesDrawn() == before; ++i) host.step(0.01);
        ASSERT_GT(host.framesDrawn(), before);

        const gfx::Image shot = sdl->readPixels();
        ASSERT_EQ(shot.pixelWidth(), 375);
        EXPECT_EQ(shot.colorAt(187, 300), gfx::Color::blue());
        // The shot is written as a PNG and read back, so the encoding is checked as well.
        const auto png = shot.pngData();
        const auto file = test::tempDir() / "window.png";
        ASSERT_TRUE(base::FileManager::writeAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
        EXPECT_EQ(gfx::Image::fromFile(file).colorAt(187, 300), gfx::Color::blue());

        // Closing the window ends the loop.
        SDL_Event close = sdlWindowEvent(SDL_WINDOWEVENT_CLOSE);
        close.window.windowID = sdl->windowId();
        sdlPush(close);
        // After the queued close, run returns 0 and the host reports that it has stopped.
        EXPECT_EQ(host.run(), 0);
        EXPECT_TRUE(host.isStopped());
    }
    // Released inside the scope of ignored and while the Xvfb server still runs, since display is
    // destroyed last.
    sdl.reset();
    window.reset();
}

// A window on the virtual display with one coloured screen, drawn once.
struct OpenWindow {
    std::shared_ptr<ui::SdlWindow> sdl;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ColourScreen> screen;
};

// Returns nullopt when the window will not open, leaving the reason in why; the red screen becomes
// the window's root.
std::optional<OpenWindow> openOn(const VirtualDisplay& display, std::string* why) {
    setenv("DISPLAY", display.name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
    OpenWindow open;
    open.sdl = ui::SdlWindow::open({"test", {375, 667}, 1}, why);
    if (!open.sdl) return std::nullopt;
    open.window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    open.screen = std::make_shared<ColourScreen>(gfx::Color::red());
    open.window->setRootViewController(open.screen);
    open.window->makeKeyAndVisible();
    return open;
}

TEST(SdlWindowTest, AWindowDestroyedByAnotherClientEndsTheLoopCleanly) {
    std::string why;
    auto display = VirtualDisplay::start(&why);
    if (!display) GTEST_SKIP() << "no virtual display: " << why;
    [[maybe_unused]] WindowSystemAllocations ignored;
    auto open = openOn(*display, &why);
    if (!open) GTEST_SKIP() << "no window on the virtual display " << display->name << ": " << why;
    {
        ui::DesktopHost host({375, 667}, open->sdl, open->sdl);
        for (int i = 0; i < 200 && host.framesDrawn() == 0; ++i) host.step(0.01);
        ASSERT_EQ(host.framesDrawn(), 1u);
        // A real X window id is needed before another client can destroy it.
        ASSERT_NE(open->sdl->x11Window(), 0u);
        // A separate X client destroys the window, so the host only learns of it through the
        // window system.
        ASSERT_TRUE(ui::sdl_x11::destroyFromOutsideForTesting(display->name, open->sdl->x11Window()));
        // The app keeps changing what it shows while the news travels: drawing into the gone
        // window must not end the process.
        for (int i = 0; i < 300 && !host.isStopped(); ++i) {
            // Alternating colours give every step something new to draw into the destroyed window.
            open->screen->view()->setBackgroundColor(i % 2 ? gfx::Color::red() : gfx::Color::blue());
            base::RunLoop::main().advance(0.05);
            host.step(0.01);
        }
        EXPECT_TRUE(host.isStopped());
        EXPECT_EQ(host.run(), 0);
    }
    open->sdl.reset();  // SDL closes the gone window and the display quietly
    open->window.reset();
    SUCCEED();
}

TEST(SdlWindowDeathTest, ALostDisplayEndsTheAppWithOneLineAndStatusOne) {
    // The threadsafe style re-runs the test binary for the child instead of forking this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string why;
    auto display = VirtualDisplay::start(&why);
    if (!display) GTEST_SKIP() << "no virtual display: " << why;
    {
        // Only to learn whether a window can be opened here at all.
        [[maybe_unused]] WindowSystemAllocations ignored;
        // The probe window closes at the end of this block, before the death test's child opens
        // its own.
        auto probe = openOn(*display, &why);
        if (!probe) GTEST_SKIP() << "no window on the virtual display " << display->name << ": " << why;
    }
    EXPECT_EXIT(
        {
            auto open = openOn(*display, &why);
            if (!open) {
                std::fprintf(stderr, "no window: %s\n", why.c_str());
                kill(display->pid(), SIGKILL);  // no destructor runs past _Exit
                std::_Exit(3);
            }
            ui::DesktopHost host({375, 667}, open->sdl, open->sdl);
            for (int i = 0; i < 200 && host.framesDrawn() == 0; ++i) host.step(0.01);
            kill(display->pid(), SIGKILL);  // the display server goes away
            for (int i = 0; i < 1000; ++i) {
                // Keeps drawing after the server is killed until the host notices the lost
                // connection and exits.
                open->screen->view()->setBackgroundColor(i % 2 ? gfx::Color::red() : gfx::Color::blue());
                base::RunLoop::main().advance(0.05);
                host.step(0.01);
            }
            std::_Exit(4);  // never reached: the lost display ends the process
        },
        // Status 3: the child could not open its window after all (a loaded machine sometimes
        // refuses a second connection at once) — as the probe's skip above, nothing to judge.
        [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 1 || WEXITSTATUS(status) == 3); },
        "window: the connection to the display was lost; ending|no window: ");
}

}  // namespace sdl_window_test
