/*
 * Keeps a process-wide registry of windows, the key window and a show counter, and turns raw
 * finger events into Touch objects for the gesture dispatcher. Building a window registers it and,
 * once per process, hooks layoutAll onto the main run loop; destroying it unregisters it.
 * windows() keeps shown, unhidden windows ordered by level and then show order, and that list
 * drives hit-testing, layout and screen snapshots. send() creates, updates and retires entries in
 * touches_, calling noteTap for each touch before dispatch so that tapTracks_ and tapSeries_ can
 * give every beginning touch a tap count.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/ScaledPicture.h"
#include "platform/ui/GestureDispatcher.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/RenderFrame.h"
#include "platform/ui/UiState.h"
#include "platform/ui/ViewController.h"

namespace ui {
namespace {
// A function-local static, so the registry exists before any window is built. It holds raw
// pointers: each window adds itself in its constructor and removes itself in its destructor.
std::vector<Window*>& allWindows() {
    static std::vector<Window*> w;
    return w;
}
Window* gKeyWindow = nullptr;
// An increasing show counter. Each makeKeyAndVisible takes the next value, so later-shown windows
// sort above earlier ones of the same level.
uint64_t gOrder = 0;

// This runs on every window construction but registers only the first time, so layoutAll is added
// to the main run loop once per process.
void installLayoutObserver() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    base::RunLoop::main().addTurnObserver([] { Window::layoutAll(); }, "layout");
}
}  // namespace

Window::Window(const gfx::Rect& frame) : View(frame) {
    window_ = this;
    allWindows().push_back(this);
    installLayoutObserver();
    ensureUiResetHook();
}

Window::~Window() {
    // A window going away is no screen transition: its screens stop appearing silently.
    if (root_) ViewController::windowWillClose(*this, *root_);
    std::erase(allWindows(), this);
    if (gKeyWindow == this) gKeyWindow = nullptr;
    // Subviews must not keep pointing at this window.
    for (auto& sub : subviews()) sub->moveToWindow(nullptr);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    // Setting the same controller again does nothing, so it does not disappear and reappear.
    if (controller == root_) return;
    auto old = std::move(root_);
    root_ = controller;
    // A screen shown elsewhere is refused: the window is left without a root.
    if (!ViewController::replaceWindowRoot(*this, old, controller)) root_.reset();
}

// windows() lists a window only if visible_ is true and it is not hidden. Showing it takes a fresh
// order, so it stacks above every window of its level shown before.
void Window::makeKeyAndVisible() {
    visible_ = true;
    setHidden(false);
    order_ = ++gOrder;
    makeKeyWindow();
    markDisplayChanged();
}

void Window::makeKeyWindow() { gKeyWindow = this; }
bool Window::isKeyWindow() const { return gKeyWindow == this; }
Window* Window::keyWindow() { return gKeyWindow; }

// visible_ is set only by makeKeyAndVisible, so each listed window has a distinct nonzero order_
// and the sort is strict. For example, two level-0 windows come in the order they were shown, and
// any level-1 window comes after both.
std::vector<Window*> Window::windows() {
    std::vector<Window*> out;
    for (auto* w : allWindows()) {
        if (w->visible_ && !w->isHidden()) out.push_back(w);
    }
    std::stable_sort(out.begin(), out.end(), [](const Window* a, const Window* b) {
        return a->level_ != b->level_ ? a->level_ < b->level_ : a->order_ < b->order_;
    });
    return out;
}

Window* Window::windowForTouchAt(const gfx::Point& location) {
    auto list = windows();
    // The list is walked from its end, so the topmost window that hit-tests the point wins. A
    // touch at (110, 50) on a window at (100, 0) is tested at (10, 50).
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // A window's frame places it on the screen.
        gfx::Point local{location.x - (*it)->frame().x(), location.y - (*it)->frame().y()};
        if ((*it)->hitTest(local, nullptr)) return *it;
    }
    return nullptr;
}

TouchSet Window::activeTouches() const {
    TouchSet out;
    for (const auto& [id, t] : touches_) out.push_back(t);
    return out;
}

void Window::send(TouchPhase phase, const FingerLocations& fingers, const gfx::Point* anchor) {
    // The shared pointer keeps the window alive until send returns, even if a handler drops the
    // window. The same pointer is handed to each new touch.
    auto keep = std::static_pointer_cast<Window>(shared_from_this());
    const double now = base::Clock::shared().now();
    TouchSet changed;
    for (const auto& [id, location] : fingers) {
        std::shared_ptr<Touch> touch;
        if (phase == TouchPhase::Began) {
            // A second Began for an id that is already down first cancels the old touch through a
            // nested send, so recognizers see it end before the new one starts.
            if (touches_.count(id)) send(TouchPhase::Cancelled, {{id, location}});
            touch = std::make_shared<Touch>();
            touch->id = id;
            touch->previousWindowLocation = location;
            touch->windowLocation = location;
            touch->window = keep;
            if (anchor) {
                touch->pointerGesture = true;
                touch->anchor = *anchor;
            }
            touches_[id] = touch;
        } else {
            auto it = touches_.find(id);
            // Moves, ends or cancels for an unknown id are dropped. If no finger in the call is
            // known, nothing is dispatched.
            if (it == touches_.end()) continue;
            touch = it->second;
            touch->previousWindowLocation = touch->windowLocation;
            // A cancel keeps the last real location, because callers pass an empty point for it.
            if (phase != TouchPhase::Cancelled) touch->windowLocation = location;
        }
        touch->phase = phase;
        touch->timestamp = now;
        noteTap(*touch, phase);
        changed.push_back(touch);
    }
    if (changed.empty()) return;
    GestureDispatcher::dispatch(*this, changed, phase);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (const auto& t : changed) {
            // Only the entry still holding this very touch is erased. If a handler began a new
            // touch with the same id during dispatch, that new entry stays.
            if (auto it = touches_.find(t->id); it != touches_.end() && it->second == t) touches_.erase(it);
        }
    }
}

// A tap continues the series when it begins soon after the last tap ended, near the series'
// first tap, with no other finger down; a touch that strayed, shared the glass or was
// cancelled ends the series.
void Window::noteTap(Touch& touch, TouchPhase phase) {
    // Pointer-gesture touches never count as taps, and they end any series in progress.
    if (touch.pointerGesture) {
        tapSeries_.reset();
        return;
    }
    const double now = touch.timestamp;
    switch (phase) {
    case TouchPhase::Began: {
        // touches_ already holds the beginning touch, so more than one entry means another finger
        // is down. That marks every tracked touch as not alone.
        const bool others = touches_.size() > 1;
        if (others) {
            for (auto& [id, track] : tapTracks_) track.alone = false;
        }
        int count = 1;
        // Suppose a tap began at p and ended at time t. A touch beginning alone by t +
        // kMaximumTapInterval, within 4 × kAllowableMovement of p, gets count 2; any other touch
        // restarts the count at 1.
        if (!others && tapSeries_ && now - tapSeries_->end <= TapGestureRecognizer::kMaximumTapInterval &&
            std::hypot(touch.windowLocation.x - tapSeries_->first.x, touch.windowLocation.y - tapSeries_->first.y) <=
                TapGestureRecognizer::kAllowableMovement * 4) {
            count = tapSeries_->count + 1;
        }
        touch.tapCount = count;
        tapTracks_[touch.id] = TapTrack{touch.windowLocation, false, !others};
        break;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        if (auto it = tapTracks_.find(touch.id); it != tapTracks_.end()) {
            const gfx::Point d = touch.windowLocation - it->second.start;
            // Straying is sticky: moving back within kAllowableMovement of the start does not make
            // the touch a tap again.
            if (std::hypot(d.x, d.y) > TapGestureRecognizer::kAllowableMovement) it->second.strayed = true;
        }
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
        auto it = tapTracks_.find(touch.id);
        const bool tap = phase == TouchPhase::Ended && it != tapTracks_.end() && !it->second.strayed &&
                         it->second.alone && touches_.size() == 1;
        if (tap) {
            // Later taps keep the series' first location, so every tap of a series is measured
            // against where its first tap began.
            const gfx::Point first = touch.tapCount > 1 && tapSeries_ ? tapSeries_->first : it->second.start;
            tapSeries_ = TapSeries{now, first, touch.tapCount};
        } else {
            tapSeries_.reset();
        }
        if (it != tapTracks_.end()) tapTracks_.erase(it);
        break;
    }
    }
}

void Window::touchBegan(const gfx::Point& location, uint64_t id) { send(TouchPhase::Began, {{id, location}}); }
void Window::touchMoved(const gfx::Point& location, uint64_t id) { send(TouchPhase::Moved, {{id, location}}); }
void Window::touchEnded(const gfx::Point& location, uint64_t id) { send(TouchPhase::Ended, {{id, location}}); }
// The empty point is never read, because send keeps the old location for cancelled touches.
void Window::touchCancelled(uint64_t id) { send(TouchPhase::Cancelled, {{id, {}}}); }
void Window::touchesMoved(const FingerLocations& fingers) { send(TouchPhase::Moved, fingers); }
void Window::touchesEnded(const FingerLocations& fingers) { send(TouchPhase::Ended, fingers); }
void Window::touchesCancelled(const std::vector<uint64_t>& ids) {
    FingerLocations fingers;
    for (uint64_t id : ids) fingers.emplace_back(id, gfx::Point{});
    send(TouchPhase::Cancelled, fingers);
}
void Window::pointerGestureBegan(const gfx::Point& anchor, const FingerLocations& fingers) {
    send(TouchPhase::Began, fingers, &anchor);
}

void Window::layoutAll() {
    for (auto* w : windows()) w->layoutIfNeeded();
}

gfx::Image Window::snapshot(double scale) const { return renderView(*this, scale, true, true); }

gfx::Image snapshotScreen(const gfx::Size& screenSize, double scale) {
    // The tiny epsilon stops floating-point noise from adding a pixel: a product of 750.0000000001
    // gives 750, not 751.
    const double pw = std::ceil(screenSize.width * scale - 1e-9), ph = std::ceil(screenSize.height * scale - 1e-9);
    // Because the comparisons are negated, NaN sizes or scales are also rejected. A side below one
    // pixel or above kMaxImageSide gives an empty image.
    if (!(pw >= 1) || !(ph >= 1) || pw > gfx::kMaxImageSide || ph > gfx::kMaxImageSide) return {};
    // Layout is forced first, so the picture shows current frames rather than those from the last
    // run-loop turn.
    Window::layoutAll();
    return renderFrame(static_cast<int>(pw), static_cast<int>(ph), scale, true, [&](gfx::Context& context) {
        gfx::KeptPicturesScope kept;
        context.setDrawingToScreen(true);
        // Windows are drawn in windows() order, lowest level first, so higher windows paint over
        // lower ones.
        for (auto* w : Window::windows()) w->layer()->render(context);
    });
}

}  // namespace ui
