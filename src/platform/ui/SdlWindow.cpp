#include "platform/ui/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(sdlError("window: cannot start SDL video"));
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
    if (!options.softwareRendering) self->renderer_ = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!self->renderer_) self->renderer_ = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!self->renderer_) return fail(sdlError("window: no renderer"));

    int unitsWide = width, unitsHigh = height;
    SDL_GetWindowSize(self->window_, &unitsWide, &unitsHigh);
    self->pointsPerUnit_ = unitsWide > 0 ? options.points.width / unitsWide : 1.0;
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
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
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
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {static_cast<double>(w), static_cast<double>(h)};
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
        if (e.type == SDL_RENDER_DEVICE_RESET && texture_) {
            // The texture went with the device; the next frame makes a new one.
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
        }
        if (e.type == SDL_SYSWMEVENT && sdl_x11::isDestroyEvent(e) && !quitReported_) {
            quitReported_ = true;
            event = HostEvent::of(HostEvent::Type::Quit);
            return true;
        }
        if (auto translated = translateSdlEvent(e, pointsPerUnit_, wakeType)) {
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

void SdlWindow::drawFrame(const std::function<void(gfx::Context&)>& paint) {
    if (sdl_x11::windowGone()) return;  // nothing to draw into any more
    int pw = 0, ph = 0;
    if (SDL_GetRendererOutputSize(renderer_, &pw, &ph) != 0 || pw <= 0 || ph <= 0) return;
    if (!texture_ || pw != textureWidth_ || ph != textureHeight_) {
        if (texture_) SDL_DestroyTexture(texture_);
        // ARGB8888 is one native-endian word per pixel, alpha on top: the drawing library's
        // own layout, so frames are drawn straight into the texture.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pw, ph);
        if (!texture_) {
            base::Log::line(sdlError("window: cannot make the frame texture"));
            return;
        }
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        textureWidth_ = pw;
        textureHeight_ = ph;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    {
        auto context = gfx::Context::wrapPixels(static_cast<std::uint8_t*>(pixels), pw, ph, pitch, pw / points_.width);
        if (context) paint(*context);
    }  // the context flushes into the pixels when it goes
    SDL_UnlockTexture(texture_);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

gfx::Image SdlWindow::readPixels() const {
    if (!renderer_ || !texture_) return {};
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    auto bitmap = gfx::Bitmap::create(pw, ph);
    if (!bitmap) return {};
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, bitmap->data(), bitmap->stride()) != 0) return {};
    // The window is opaque whatever alpha the renderer's target keeps.
    for (int y = 0; y < ph; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < pw; ++x) row[x] |= 0xFF000000u;
    }
    return gfx::Image(bitmap, pw / points_.width);
}

std::optional<HostEvent> translateSdlEvent(const SDL_Event& e, double pointsPerUnit, uint32_t wakeType) {
    using Type = HostEvent::Type;
    if (e.type == wakeType) return HostEvent::of(Type::Wake);
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            return HostEvent::of(Type::Quit);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            return HostEvent::pointer(e.type == SDL_MOUSEBUTTONDOWN ? Type::PointerDown : Type::PointerUp,
                                      sdlPoint(e.button.x, e.button.y, pointsPerUnit));
        case SDL_MOUSEMOTION:
            return HostEvent::pointer(Type::PointerMove, sdlPoint(e.motion.x, e.motion.y, pointsPerUnit));
        case SDL_MOUSEWHEEL: {
            const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
            // Wheel y is positive away from the user: the content moves back up (smaller
            // offsets). Wheel x is positive to the right: towards larger offsets.
            const gfx::Point scroll{flip * e.wheel.preciseX * DesktopHost::kWheelStep,
                                    -flip * e.wheel.preciseY * DesktopHost::kWheelStep};
            return HostEvent::wheel(sdlPoint(e.wheel.mouseX, e.wheel.mouseY, pointsPerUnit), scroll);
        }
        case SDL_TEXTINPUT:
            return HostEvent::typed(e.text.text);
        case SDL_TEXTEDITING:
            return HostEvent::composition(e.edit.text, e.edit.start, e.edit.length);
        case SDL_KEYDOWN:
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
