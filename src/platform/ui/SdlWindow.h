#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/EventSource.h"

union SDL_Event;
struct SDL_Window;

namespace ui {

// Turns SDL's events into the host's, remembering what that takes between events: where the
// pointer is (a touchpad's pinch is centred there), which modifier keys are held (Ctrl + wheel
// pinches, Ctrl + Shift + wheel turns) and where a touchpad's fingers are (SDL gives its pinch
// as a change of their spread).
class SdlEventTranslator {
public:
    // Window units → points.
    double pointsPerUnit = 1;
    // The user event type that carries wake-ups.
    uint32_t wakeType = 0;
    // The window in points: a touch screen's finger positions are fractions of it.
    gfx::Size windowPoints;
    // SDL_Keymod bits held now; the key events keep it current.
    uint16_t keyModifiers = 0;
    // The pointer, in points.
    gfx::Point pointer;
    // SDL_TouchDeviceType of a touch device; SDL_GetTouchDeviceType when empty.
    std::function<int(int64_t)> touchDeviceType;

    // The host's event for `event`; nullopt for events it has no use for.
    std::optional<HostEvent> translate(const SDL_Event& event);

private:
    int deviceType(int64_t touchId) const;
    // A touchpad's fingers on the pad (0…1), by device and finger.
    std::map<std::pair<int64_t, int64_t>, gfx::Point> padFingers_;
};

// The desktop window (SDL2): the desktop host's event source and frame sink. The window is
// the screen's size in points times the window scale, in the desktop's own units; on a HiDPI
// desktop those units have more pixels, and frames are drawn at the window's real pixel
// density so text stays sharp. The app draws every frame itself, so frames are drawn straight
// into the window's own pixels (SDL's window surface) and shown as they are: on X11 that is
// shared memory with the display server, and no graphics driver is loaded. One window per
// process.
class SdlWindow : public EventSource, public FrameSink {
public:
    struct Options {
        std::string title;
        gfx::Size points{375, 667};
        // Desktop units per point: 1 or 2. Falls back to 1 when twice the size does not fit
        // on the display.
        int windowScale = 1;
    };

    // nullptr with the reason in `error` when no window can be opened (no display, SDL
    // refused).
    static std::shared_ptr<SdlWindow> open(const Options& options, std::string* error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool nextEvent(HostEvent& event, double timeoutSeconds) override;
    void wake() override;
    void setTextInputArea(const std::optional<gfx::Rect>& area) override;
    double frameInterval() const override { return frameInterval_; }
    void drawFrame(const std::function<void(gfx::Context&)>& paint) override;

    // What the window shows: the pixels of its last frame (for screenshots of the window).
    gfx::Image readPixels() const;
    uint32_t windowId() const;
    int windowScale() const { return windowScale_; }
    // The drawable's pixels (window units × the desktop's pixel density).
    gfx::Size pixelSize() const;
    // The user event type that carries wake-ups.
    static uint32_t wakeEventType();
    // The X window id on an X11 display, else 0 (tests destroy it from outside).
    unsigned long x11Window() const;

private:
    SdlWindow() = default;

    gfx::Size points_;
    SdlEventTranslator translator_;
    int windowScale_ = 1;
    double pointsPerUnit_ = 1;
    double frameInterval_ = 1.0 / 60;
    SDL_Window* window_ = nullptr;
    // Frames are drawn here first only when the window's pixels are not in the drawing
    // library's layout (then converted into them).
    std::shared_ptr<gfx::Bitmap> staging_;
    bool surfaceMissingLogged_ = false;
    bool textInputOn_ = false;
    bool quitReported_ = false;  // the window's loss is reported once
    std::atomic<bool> wakePending_{false};
};

// One SDL event as a fresh translator sees it (no key held, no touchpad fingers down).
std::optional<HostEvent> translateSdlEvent(const SDL_Event& event, double pointsPerUnit, uint32_t wakeType);

}  // namespace ui
