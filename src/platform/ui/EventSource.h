#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/gfx/Geometry.h"

namespace gfx {
class Context;
}

namespace ui {

// What the desktop host hears from the window system, already in screen points. The SDL
// window makes these from its events; tests make them by hand, so the host's handling runs
// without a display.
struct HostEvent {
    enum class Type {
        Wake,         // the run loop has work (posted from another thread)
        PointerDown,  // primary button pressed at `location`
        PointerMove,  // pointer moved (button held or not)
        PointerUp,    // primary button released
        Wheel,        // `scroll` points of content movement at `location`
        Pinch,        // a two-finger gesture step at `location`: the spread times `scale`,
                      // turned by `rotation` (Ctrl + wheel, Ctrl + Shift + wheel, a touchpad)
        PinchEnd,     // the touchpad's fingers lifted: the gesture is over
        FingerDown,   // a touch screen's finger `finger` went down at `location`
        FingerMove,
        FingerUp,
        Text,         // committed text (typed keys, an input method's result)
        Composition,  // an input method's marked text; empty when the composition ended
        Key,          // a key the text inputs treat specially
        Expose,       // the shown picture was lost: draw again
        FocusLost,    // the window lost the pointer and keyboard
        Quit,         // the window was closed
    };
    enum class Key { None, Return, Backspace };

    Type type = Type::Wake;
    gfx::Point location;
    // Wheel: how far the content under the pointer should move; positive values show what
    // lies right of / below the visible part (larger content offsets).
    gfx::Point scroll;
    // Pinch: the change of the fingers' spread (a factor) and angle (radians, clockwise).
    double scale = 1;
    double rotation = 0;
    // Finger events: which finger (the window system's id).
    uint64_t finger = 0;
    std::string text;
    // Composition: the caret and selection inside `text`, in characters (code points).
    long compositionStart = 0;
    long compositionLength = 0;
    Key key = Key::None;

    static HostEvent pointer(Type type, gfx::Point location) {
        HostEvent e;
        e.type = type;
        e.location = location;
        return e;
    }
    static HostEvent wheel(gfx::Point location, gfx::Point scroll) {
        HostEvent e = pointer(Type::Wheel, location);
        e.scroll = scroll;
        return e;
    }
    static HostEvent pinch(gfx::Point location, double scale, double rotation = 0) {
        HostEvent e = pointer(Type::Pinch, location);
        e.scale = scale;
        e.rotation = rotation;
        return e;
    }
    static HostEvent touch(Type type, uint64_t finger, gfx::Point location) {
        HostEvent e = pointer(type, location);
        e.finger = finger;
        return e;
    }
    static HostEvent typed(std::string text) {
        HostEvent e;
        e.type = Type::Text;
        e.text = std::move(text);
        return e;
    }
    static HostEvent composition(std::string text, long start, long length) {
        HostEvent e;
        e.type = Type::Composition;
        e.text = std::move(text);
        e.compositionStart = start;
        e.compositionLength = length;
        return e;
    }
    static HostEvent pressed(Key key) {
        HostEvent e;
        e.type = Type::Key;
        e.key = key;
        return e;
    }
    static HostEvent of(Type type) {
        HostEvent e;
        e.type = type;
        return e;
    }
};

// Where the host's events come from.
class EventSource {
public:
    virtual ~EventSource() = default;
    // Main thread. The next event, waiting up to `timeoutSeconds` of real time for one
    // (0: only what is already there). False when none came.
    virtual bool nextEvent(HostEvent& event, double timeoutSeconds) = 0;
    // Any thread: makes a waiting nextEvent return with a Wake event soon.
    virtual void wake() = 0;
    // Main thread: a text input has the keyboard (its frame in screen points, so an input
    // method can place its candidate list next to it), or none has (nullopt).
    virtual void setTextInputArea(const std::optional<gfx::Rect>& area) {}
};

// Where the host's frames go.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Shortest time between two frames (one display refresh).
    virtual double frameInterval() const { return 1.0 / 60; }
    // Main thread: `paint` draws the whole screen in points into the context (at whatever
    // pixel density the sink has), and the sink shows the result.
    virtual void drawFrame(const std::function<void(gfx::Context&)>& paint) = 0;
};

}  // namespace ui
