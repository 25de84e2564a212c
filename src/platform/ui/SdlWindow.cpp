#include "platform/ui/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/gfx/Context.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/SdlX11Watch.h"

namespace ui {
namespace {

gfx::Point sdlPoint(double x, double y, double pointsPerUnit) { return {x * pointsPerUnit, y * pointsPerUnit}; }

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

uint32_t SdlWindow::wakeEventType() {
    static const uint32_t type = SDL_RegisterEvents(1);
    return type;
}

std::shared_ptr<SdlWindow> SdlWindow::open(const Options& options, std::string* error) {
    auto fail = [error](std::string message) -> std::shared_ptr<SdlWindow> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    if (options.points.width <= 0 || options.points.height <= 0) return fail("window: empty screen size");
    // A click that brings the window forward also counts as a tap.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(sdlError("window: cannot start SDL video"));
    // X11 gives the window's pixels in shared memory. Left to itself SDL would show them
    // through its accelerated renderer instead, which loads the GL driver (with Mesa, LLVM)
    // and compiles shaders: most of a window's start, for frames the app has drawn anyway.
    // Where the window system has no pixels of its own (Wayland), SDL's renderer stays the
    // way. An SDL_FRAMEBUFFER_ACCELERATION in the environment still wins.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    std::shared_ptr<SdlWindow> self(new SdlWindow());
    self->points_ = options.points;
    self->windowScale_ = options.windowScale == 2 ? 2 : 1;
    (void)wakeEventType();

    SDL_Rect usable{};
    if (self->windowScale_ == 2 && SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
        (options.points.width * 2 > usable.w || options.points.height * 2 > usable.h)) {
        base::Log::line("window: twice the screen size does not fit on this display; using window scale 1");
        self->windowScale_ = 1;
    }
    const int width = static_cast<int>(std::lround(options.points.width * self->windowScale_));
    const int height = static_cast<int>(std::lround(options.points.height * self->windowScale_));
    self->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!self->window_) return fail(sdlError("window: cannot open a window"));
    if (!SDL_GetWindowSurface(self->window_)) return fail(sdlError("window: no pixels to draw into"));

    int unitsWide = width, unitsHigh = height;
    SDL_GetWindowSize(self->window_, &unitsWide, &unitsHigh);
    self->pointsPerUnit_ = unitsWide > 0 ? options.points.width / unitsWide : 1.0;
    self->translator_.pointsPerUnit = self->pointsPerUnit_;
    self->translator_.wakeType = wakeEventType();
    self->translator_.windowPoints = options.points;
    self->translator_.keyModifiers = static_cast<uint16_t>(SDL_GetModState());
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(self->window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        self->frameInterval_ = 1.0 / mode.refresh_rate;
    }
    // The keyboard types text only while a text input has it (input methods stay quiet).
    SDL_StopTextInput();
    sdl_x11::watch(self->window_);
    return self;
}

SdlWindow::~SdlWindow() {
    if (textInputOn_) SDL_StopTextInput();
    if (window_) SDL_DestroyWindow(window_);
    // SDL restores Xlib's default error handler before it closes the display: a window destroyed
    // by another client must have its last error taken while ours is still in place.
    sdl_x11::settle();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
    sdl_x11::unwatch();
}

unsigned long SdlWindow::x11Window() const { return sdl_x11::watchedWindow(); }

uint32_t SdlWindow::windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

gfx::Size SdlWindow::pixelSize() const {
    const SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!surface) return {};
    return {static_cast<double>(surface->w), static_cast<double>(surface->h)};
}

bool SdlWindow::nextEvent(HostEvent& event, double timeoutSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    const uint32_t wakeType = wakeEventType();
    for (;;) {
        // The window went from under us (found by a failed drawing call): end at once.
        if (sdl_x11::windowGone() && !quitReported_) {
            quitReported_ = true;
            event = HostEvent::of(HostEvent::Type::Quit);
            return true;
        }
        SDL_Event e;
        int got = 0;
        if (timeoutSeconds <= 0) {
            got = SDL_PollEvent(&e);
        } else {
            const auto left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            got = SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(left)));
        }
        if (!got) return false;
        if (e.type == wakeType) wakePending_.store(false);
        if (e.type == SDL_SYSWMEVENT && sdl_x11::isDestroyEvent(e) && !quitReported_) {
            quitReported_ = true;
            event = HostEvent::of(HostEvent::Type::Quit);
            return true;
        }
        // Keys pressed or let go while another window had the keyboard.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            translator_.keyModifiers = static_cast<uint16_t>(SDL_GetModState());
        }
        if (auto translated = translator_.translate(e)) {
            event = std::move(*translated);
            return true;
        }
        if (timeoutSeconds > 0 && Clock::now() >= deadline) return false;
    }
}

void SdlWindow::wake() {
    // One wake-up in the queue is enough, however many tasks are posted.
    if (wakePending_.exchange(true)) return;
    SDL_Event e{};
    e.type = wakeEventType();
    if (SDL_PushEvent(&e) != 1) wakePending_.store(false);
}

void SdlWindow::setTextInputArea(const std::optional<gfx::Rect>& area) {
    if (!area) {
        if (textInputOn_) SDL_StopTextInput();
        textInputOn_ = false;
        return;
    }
    const double unitsPerPoint = pointsPerUnit_ > 0 ? 1.0 / pointsPerUnit_ : 1.0;
    SDL_Rect rect{static_cast<int>(area->x() * unitsPerPoint), static_cast<int>(area->y() * unitsPerPoint),
                  static_cast<int>(area->width() * unitsPerPoint), static_cast<int>(area->height() * unitsPerPoint)};
    SDL_SetTextInputRect(&rect);
    if (!textInputOn_) SDL_StartTextInput();
    textInputOn_ = true;
}

namespace {

// The window pixel layouts that are the drawing library's own: one native-endian word per
// pixel, alpha (or nothing) on top.
bool sdlWindowTakesCairoPixels(uint32_t format) {
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

}  // namespace

void SdlWindow::drawFrame(const std::function<void(gfx::Context&)>& paint) {
    if (sdl_x11::windowGone()) return;  // nothing to draw into any more
    // The same surface from frame to frame; SDL makes a new one after the window's size changed.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->w <= 0 || surface->h <= 0) {
        if (!surfaceMissingLogged_) base::Log::line(sdlError("window: no pixels to draw into"));
        surfaceMissingLogged_ = true;
        return;
    }
    const int pw = surface->w, ph = surface->h;
    const bool direct = sdlWindowTakesCairoPixels(surface->format->format);
    if (!direct && (!staging_ || staging_->width() != pw || staging_->height() != ph)) {
        staging_ = gfx::Bitmap::createUninitialized(pw, ph);
        if (!staging_) return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    {
        std::uint8_t* pixels = direct ? static_cast<std::uint8_t*>(surface->pixels) : staging_->data();
        const int pitch = direct ? surface->pitch : staging_->stride();
        auto context = gfx::Context::wrapPixels(pixels, pw, ph, pitch, pw / points_.width);
        if (context) paint(*context);
    }  // the context flushes into the pixels when it goes
    if (!direct) {
        SDL_ConvertPixels(pw, ph, SDL_PIXELFORMAT_ARGB8888, staging_->data(), staging_->stride(), surface->format->format,
                          surface->pixels, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
}

gfx::Image SdlWindow::readPixels() const {
    SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!surface || surface->w <= 0 || surface->h <= 0) return {};
    auto bitmap = gfx::Bitmap::createUninitialized(surface->w, surface->h);
    if (!bitmap) return {};
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return {};
    const int converted = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                            SDL_PIXELFORMAT_ARGB8888, bitmap->data(), bitmap->stride());
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (converted != 0) return {};
    // The window is opaque whatever its pixels' top byte holds.
    for (int y = 0; y < bitmap->height(); ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < bitmap->width(); ++x) row[x] |= 0xFF000000u;
    }
    return gfx::Image(bitmap, surface->w / points_.width);
}

std::optional<HostEvent> translateSdlEvent(const SDL_Event& e, double pointsPerUnit, uint32_t wakeType) {
    SdlEventTranslator translator;
    translator.pointsPerUnit = pointsPerUnit;
    translator.wakeType = wakeType;
    return translator.translate(e);
}

int SdlEventTranslator::deviceType(int64_t touchId) const {
    return touchDeviceType ? touchDeviceType(touchId) : static_cast<int>(SDL_GetTouchDeviceType(touchId));
}

std::optional<HostEvent> SdlEventTranslator::translate(const SDL_Event& e) {
    using Type = HostEvent::Type;
    if (e.type == wakeType) return HostEvent::of(Type::Wake);
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            return HostEvent::of(Type::Quit);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A touch screen's fingers come as fingers; SDL's mouse copy of them is dropped.
            if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            pointer = sdlPoint(e.button.x, e.button.y, pointsPerUnit);
            if (e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            return HostEvent::pointer(e.type == SDL_MOUSEBUTTONDOWN ? Type::PointerDown : Type::PointerUp, pointer);
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            pointer = sdlPoint(e.motion.x, e.motion.y, pointsPerUnit);
            return HostEvent::pointer(Type::PointerMove, pointer);
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            pointer = sdlPoint(e.wheel.mouseX, e.wheel.mouseY, pointsPerUnit);
            const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
            if (keyModifiers & KMOD_CTRL) {
                // Notches turned away from the person: spread (zoom in), or turn clockwise.
                const double away = flip * e.wheel.preciseY;
                if (keyModifiers & KMOD_SHIFT) {
                    // Some systems turn a wheel with Shift held into a sideways one.
                    const double notches = away != 0 ? away : flip * e.wheel.preciseX;
                    if (notches == 0) return std::nullopt;
                    return HostEvent::pinch(pointer, 1, notches * DesktopHost::kRotationStep);
                }
                if (away == 0) return std::nullopt;
                return HostEvent::pinch(pointer, std::pow(DesktopHost::kPinchStep, away));
            }
            // Wheel y is positive away from the user: the content moves back up (smaller
            // offsets). Wheel x is positive to the right: towards larger offsets.
            const gfx::Point scroll{flip * e.wheel.preciseX * DesktopHost::kWheelStep,
                                    -flip * e.wheel.preciseY * DesktopHost::kWheelStep};
            return HostEvent::wheel(pointer, scroll);
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const auto& f = e.tfinger;
            if (f.touchId == SDL_MOUSE_TOUCHID) return std::nullopt;  // the mouse pretending
            const int device = deviceType(f.touchId);
            if (device == SDL_TOUCH_DEVICE_DIRECT) {
                // On the screen: a finger on the glass, its position a fraction of the window.
                const Type type = e.type == SDL_FINGERDOWN ? Type::FingerDown
                                  : e.type == SDL_FINGERUP ? Type::FingerUp
                                                           : Type::FingerMove;
                const uint64_t finger = static_cast<uint64_t>(f.fingerId) ^ (static_cast<uint64_t>(f.touchId) << 32);
                return HostEvent::touch(type, finger, {f.x * windowPoints.width, f.y * windowPoints.height});
            }
            if (device != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE && device != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) {
                return std::nullopt;
            }
            // On a touchpad: remembered for its pinches; its last fingers but one lifting end one.
            const std::pair<int64_t, int64_t> key{f.touchId, f.fingerId};
            if (e.type != SDL_FINGERUP) {
                // Lifts lost to another window must not pile up.
                if (padFingers_.size() >= 32 && !padFingers_.count(key)) padFingers_.clear();
                padFingers_[key] = {f.x, f.y};
                return std::nullopt;
            }
            size_t before = 0;
            for (const auto& [k, p] : padFingers_) before += k.first == f.touchId ? 1 : 0;
            if (padFingers_.erase(key) == 0) return std::nullopt;
            if (before == 2) return HostEvent::of(Type::PinchEnd);
            return std::nullopt;
        }
        case SDL_MULTIGESTURE: {
            const auto& g = e.mgesture;
            // A touch screen's fingers reach the recognizers themselves.
            const int device = deviceType(g.touchId);
            if (device != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE && device != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) {
                return std::nullopt;
            }
            // SDL gives the change of the fingers' distance from their centre: the factor is
            // that distance now over what it was.
            gfx::Point centre;
            int count = 0;
            for (const auto& [k, p] : padFingers_) {
                if (k.first != g.touchId) continue;
                centre = centre + p;
                ++count;
            }
            double scale = 1;
            if (count >= 2) {
                centre = {centre.x / count, centre.y / count};
                double distance = 0;
                for (const auto& [k, p] : padFingers_) {
                    if (k.first == g.touchId) distance += std::hypot(p.x - centre.x, p.y - centre.y);
                }
                distance /= count;
                const double before = distance - g.dDist;
                if (distance > 0 && before > 0) scale = distance / before;
            }
            if (!std::isfinite(scale) || !std::isfinite(g.dTheta)) return std::nullopt;
            return HostEvent::pinch(pointer, scale, g.dTheta);
        }
        case SDL_TEXTINPUT:
            return HostEvent::typed(e.text.text);
        case SDL_TEXTEDITING:
            return HostEvent::composition(e.edit.text, e.edit.start, e.edit.length);
        case SDL_KEYUP:
            keyModifiers = e.key.keysym.mod;
            return std::nullopt;
        case SDL_KEYDOWN:
            keyModifiers = e.key.keysym.mod;
            switch (e.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    return HostEvent::pressed(HostEvent::Key::Return);
                case SDLK_BACKSPACE:
                    return HostEvent::pressed(HostEvent::Key::Backspace);
                default:
                    return std::nullopt;
            }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:  // the close button, the window manager's close
                    return HostEvent::of(Type::Quit);
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    padFingers_.clear();  // their lifts go elsewhere
                    return HostEvent::of(Type::FocusLost);
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    return HostEvent::of(Type::Expose);
                default:
                    return std::nullopt;
            }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            return HostEvent::of(Type::Expose);
        default:
            return std::nullopt;
    }
}

}  // namespace ui
