#include "platform/ui/SdlX11Watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZGB_HAVE_X11)
#include <X11/Xlib.h>
#define ZGB_X11_WATCH 1
#endif

namespace ui::sdl_x11 {

#ifdef ZGB_X11_WATCH

namespace {

std::atomic<::Window> gWatched{0};
Display* gDisplay = nullptr;  // the watched window's connection, while watched
std::atomic<bool> gGone{false};
bool gInstalled = false;
XErrorHandler gPreviousError = nullptr;
XIOErrorHandler gPreviousIOError = nullptr;

// Errors about the watched window once it is gone (or that show it is gone) are expected:
// the window manager destroyed it while frames were still being drawn. Anything else keeps
// Xlib's usual handling.
int x11WatchError(Display* display, XErrorEvent* error) {
    const ::Window watched = gWatched.load();
    const bool aboutWindow = watched != 0 && error->resourceid == watched &&
                             (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (aboutWindow) gGone.store(true);
    if (aboutWindow || gGone.load()) return 0;
    return gPreviousError ? gPreviousError(display, error) : 0;
}

// Xlib ends the process when this returns, and nothing can be drawn any more: say so once,
// keep what the user changed, and end with a failure status.
int x11WatchIOError(Display*) {
    base::Log::line("window: the connection to the display was lost; ending");
    base::UserDefaults::standard().synchronize();
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

bool watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    gWatched.store(info.info.x11.window);
    gDisplay = info.info.x11.display;
    gGone.store(false);
    if (!gInstalled) {
        // A display that went away must reach the I/O handler below, not kill the process by
        // a signal when a frame is written to its closed socket.
        std::signal(SIGPIPE, SIG_IGN);
        gPreviousError = XSetErrorHandler(x11WatchError);
        gPreviousIOError = XSetIOErrorHandler(x11WatchIOError);
        gInstalled = true;
    }
    // The window system's own events carry the window's destruction (SDL has no event for it).
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

void settle() {
    if (gInstalled && gDisplay) XSync(gDisplay, False);
}

void unwatch() {
    gDisplay = nullptr;
    if (gInstalled) {
        XSetErrorHandler(gPreviousError);
        XSetIOErrorHandler(gPreviousIOError);
        gInstalled = false;
    }
    gWatched.store(0);
    gGone.store(false);
}

bool windowGone() { return gGone.load(); }

unsigned long watchedWindow() { return gWatched.load(); }

bool isDestroyEvent(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify || gWatched.load() == 0 || x.xdestroywindow.window != gWatched.load()) return false;
    gGone.store(true);
    return true;
}

bool destroyFromOutsideForTesting(const std::string& display, unsigned long xid) {
    Display* other = XOpenDisplay(display.c_str());
    if (!other) return false;
    XDestroyWindow(other, static_cast<::Window>(xid));
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}

#else

bool watch(SDL_Window*) { return false; }
void settle() {}
void unwatch() {}
bool windowGone() { return false; }
unsigned long watchedWindow() { return 0; }
bool isDestroyEvent(const SDL_Event&) { return false; }
bool destroyFromOutsideForTesting(const std::string&, unsigned long) { return false; }

#endif

}  // namespace ui::sdl_x11
