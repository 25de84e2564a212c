#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/ScaledPicture.h"
#include "platform/ui/GestureDispatcher.h"
#include "platform/ui/RenderFrame.h"
#include "platform/ui/UiState.h"
#include "platform/ui/ViewController.h"

namespace ui {
namespace {
std::vector<Window*>& allWindows() {
    static std::vector<Window*> w;
    return w;
}
Window* gKeyWindow = nullptr;
uint64_t gOrder = 0;

void installLayoutObserver() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    base::RunLoop::main().addTurnObserver([] { Window::layoutAll(); });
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
    if (controller == root_) return;
    auto old = std::move(root_);
    root_ = controller;
    // A screen shown elsewhere is refused: the window is left without a root.
    if (!ViewController::replaceWindowRoot(*this, old, controller)) root_.reset();
}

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

void Window::send(uint64_t id, TouchPhase phase, const gfx::Point& location) {
    auto keep = std::static_pointer_cast<Window>(shared_from_this());
    const double now = base::Clock::shared().now();
    std::shared_ptr<Touch> touch;
    if (phase == TouchPhase::Began) {
        if (touches_.count(id)) send(id, TouchPhase::Cancelled, location);
        touch = std::make_shared<Touch>();
        touch->id = id;
        touch->previousWindowLocation = location;
        touch->windowLocation = location;
        touch->window = keep;
        touches_[id] = touch;
    } else {
        auto it = touches_.find(id);
        if (it == touches_.end()) return;
        touch = it->second;
        touch->previousWindowLocation = touch->windowLocation;
        if (phase != TouchPhase::Cancelled) touch->windowLocation = location;
    }
    touch->phase = phase;
    touch->timestamp = now;
    GestureDispatcher::dispatch(*this, TouchSet{touch}, phase);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touches_.erase(id);
}

void Window::touchBegan(const gfx::Point& location, uint64_t id) { send(id, TouchPhase::Began, location); }
void Window::touchMoved(const gfx::Point& location, uint64_t id) { send(id, TouchPhase::Moved, location); }
void Window::touchEnded(const gfx::Point& location, uint64_t id) { send(id, TouchPhase::Ended, location); }
void Window::touchCancelled(uint64_t id) { send(id, TouchPhase::Cancelled, {}); }

void Window::layoutAll() {
    for (auto* w : windows()) w->layoutIfNeeded();
}

gfx::Image Window::snapshot(double scale) const { return renderView(*this, scale, true); }

gfx::Image snapshotScreen(const gfx::Size& screenSize, double scale) {
    const double pw = std::ceil(screenSize.width * scale - 1e-9), ph = std::ceil(screenSize.height * scale - 1e-9);
    if (!(pw >= 1) || !(ph >= 1) || pw > gfx::kMaxImageSide || ph > gfx::kMaxImageSide) return {};
    Window::layoutAll();
    return renderFrame(static_cast<int>(pw), static_cast<int>(ph), scale, true, [&](gfx::Context& context) {
        gfx::KeptPicturesScope kept;
        for (auto* w : Window::windows()) w->layer()->render(context);
    });
}

}  // namespace ui
