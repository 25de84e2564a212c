#pragma once
#include <string>

union SDL_Event;
struct SDL_Window;

namespace ui::sdl_x11 {

// The desktop window's watch on its X display, for what SDL itself does not report: the
// window destroyed by another client (a window manager's "kill", xkill of the window) and the
// display connection lost. Without it Xlib's default handlers end the process at the next
// drawing call with "BadWindow" or an I/O error. No-ops when the window is not on X11 (or the
// build has no X11).

// Starts watching `window`'s X window; false when it is not an X11 window.
bool watch(SDL_Window* window);
// Waits for the display's answers to what was sent so far, with the watch's handlers still in
// place: after the window is destroyed, an error about a window already gone is taken here
// rather than by the default handler that SDL puts back when it closes the display.
void settle();
// Restores Xlib's previous handlers (after SDL has closed the display).
void unwatch();
// True once the X window is known to be gone (its destruction was seen, or a drawing call
// failed on it). Errors on a gone window are ignored from then on.
bool windowGone();
// True for the window-system event that tells that the watched window was destroyed.
bool isDestroyEvent(const SDL_Event& event);
// Tests: destroys X window `xid` through a connection of its own to `display`, as another
// client (the window manager) would. False when that cannot be done.
bool destroyFromOutsideForTesting(const std::string& display, unsigned long xid);
// The watched X window id, 0 when none.
unsigned long watchedWindow();

}  // namespace ui::sdl_x11
