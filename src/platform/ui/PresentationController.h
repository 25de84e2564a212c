#pragma once
#include <functional>
#include <memory>

namespace ui {

class ViewController;
class Window;

// Full-screen modal presentations over a window. Presentations form a chain from the
// window's root: each presented screen's view goes into the window above its presenter's,
// and once it has appeared the covered view leaves the window (it comes back when the
// screen above is dismissed). Animated presentations and dismissals take 0.4 s.
class PresentationController {
public:
    static void present(ViewController& from, const std::shared_ptr<ViewController>& controller, bool animated,
                        std::function<void()> completion);
    static void dismiss(ViewController& from, bool animated, std::function<void()> completion);
    // The screen that hosts presentations for `controller`: the top of its family when that
    // is a window's root or a presented screen; for a screen whose view was put into another
    // screen's view, that screen's host. nullptr when there is none.
    static std::shared_ptr<ViewController> host(ViewController& controller);
    // The window a presentation chain lives in (through its root), or nullptr.
    static Window* windowOf(const ViewController& host);
    // The window's root is going away: the presentations over it go too, at once.
    static void tearDown(ViewController& root);
};

}  // namespace ui
