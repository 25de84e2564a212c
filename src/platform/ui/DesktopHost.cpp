#include "platform/ui/DesktopHost.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/ScaledPicture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// At most this many waiting events per pass, so a flood of input cannot starve timers.
constexpr int kEventsPerPass = 256;

std::shared_ptr<Window> hostWindowAt(gfx::Point location) {
    Window* window = Window::windowForTouchAt(location);
    if (!window) return nullptr;
    return std::static_pointer_cast<Window>(window->shared_from_this());
}

gfx::Point hostInWindow(const Window& window, gfx::Point location) {
    return {location.x - window.frame().x(), location.y - window.frame().y()};
}

// Moves `value` by `delta` within [low, high]; a value already outside stays where the
// movement would only take it further out.
double hostMoveWithin(double value, double delta, double low, double high) {
    if (high < low) high = low;
    double target = value + delta;
    if (delta > 0) target = std::min(target, std::max(high, value));
    if (delta < 0) target = std::max(target, std::min(low, value));
    return target;
}

// How the turn watch names the handling of an event.
const char* hostEventLabel(HostEvent::Type type) {
    using Type = HostEvent::Type;
    switch (type) {
        case Type::Wake: return "event wake";
        case Type::PointerDown: return "event pointer down";
        case Type::PointerMove: return "event pointer move";
        case Type::PointerUp: return "event pointer up";
        case Type::Wheel: return "event wheel";
        case Type::Pinch: return "event pinch";
        case Type::PinchEnd: return "event pinch end";
        case Type::FingerDown: return "event finger down";
        case Type::FingerMove: return "event finger move";
        case Type::FingerUp: return "event finger up";
        case Type::Text: return "event text";
        case Type::Composition: return "event composition";
        case Type::Key: return "event key";
        case Type::Expose: return "event expose";
        case Type::FocusLost: return "event focus lost";
        case Type::Quit: return "event quit";
    }
    return "event";
}

TextInput* hostTextInput() { return dynamic_cast<TextInput*>(Responder::currentFirstResponder()); }

// Characters (code points) from the start of `text` → UTF-16 units.
size_t hostUnitsForCharacters(const std::string& text, long characters) {
    if (characters <= 0) return 0;
    const std::u32string all = base::toU32(text);
    const size_t n = std::min(all.size(), static_cast<size_t>(characters));
    return base::utf16Length(base::fromU32(std::u32string_view(all).substr(0, n)));
}

}  // namespace

// The run loop may call its wake hook on another thread at any moment, even while the host
// goes away; the gate lets the host withdraw the source under a lock, so a wake never
// reaches a source that is gone (nor keeps one alive on a thread that must not close it).
struct DesktopHost::WakeGate {
    std::mutex mutex;
    EventSource* source = nullptr;
};

DesktopHost::DesktopHost(gfx::Size screenSize, std::shared_ptr<EventSource> source, std::shared_ptr<FrameSink> sink)
    : screenSize_(screenSize), source_(std::move(source)), sink_(std::move(sink)) {
    if (source_) {
        gate_ = std::make_shared<WakeGate>();
        gate_->source = source_.get();
        base::RunLoop::main().setWakeHook([gate = gate_] {
            std::lock_guard lock(gate->mutex);
            if (gate->source) gate->source->wake();
        });
    }
}

DesktopHost::~DesktopHost() {
    if (gestureTimer_) gestureTimer_->invalidate();
    if (!gate_) return;
    base::RunLoop::main().setWakeHook(nullptr);
    std::lock_guard lock(gate_->mutex);
    gate_->source = nullptr;
}

int DesktopHost::run() {
    while (step(kIdleWait)) {
    }
    finish();
    return 0;
}

void DesktopHost::stop() { stopped_ = true; }

bool DesktopHost::step(double maxWaitSeconds) {
    if (stopped_) return false;
    auto& loop = base::RunLoop::main();
    bool busy = loop.runOnce(0);

    HostEvent event;
    for (int i = 0; i < kEventsPerPass && !stopped_ && source_ && source_->nextEvent(event, 0); ++i) {
        handleEvent(event);
        busy = true;
    }
    if (stopped_) return false;
    updateTextInputArea();
    drawFrameIfDue();
    if (busy || maxWaitSeconds <= 0 || !source_) return !stopped_;

    // Nothing was ready: wait for input, but no longer than until the next timer or frame.
    double wait = maxWaitSeconds;
    auto& clock = base::Clock::shared();
    if (!clock.isManual()) {
        const double now = clock.now();
        wait = std::min(wait, std::max(0.0, loop.nextFireDate() - now));
        if (framePending_) wait = std::min(wait, std::max(0.0, lastFrame_ + sink_->frameInterval() - now));
    }
    if (loop.queuedTasks() > 0) wait = 0;
    if (wait > 0 && source_->nextEvent(event, wait)) handleEvent(event);
    return !stopped_;
}

void DesktopHost::handleEvent(const HostEvent& event) {
    using Type = HostEvent::Type;
    base::TurnWatch::Unit unit(base::RunLoop::main().turnWatch(), base::TurnSource{hostEventLabel(event.type), nullptr});
    // A pointer gesture's fingers lift before anything else the person does.
    switch (event.type) {
        case Type::PointerDown:
        case Type::Wheel:
        case Type::FingerDown:
        case Type::PinchEnd:
            endPointerGesture(false);
            break;
        case Type::FocusLost:
        case Type::Quit:
            endPointerGesture(true);
            break;
        default:
            break;
    }
    switch (event.type) {
        case Type::Wake:
        case Type::PinchEnd:
            break;
        case Type::PointerDown:
            pointerDown(event.location);
            break;
        case Type::PointerMove:
            pointerMove(event.location);
            break;
        case Type::PointerUp:
            pointerUp(event.location);
            break;
        case Type::Wheel:
            wheel(event.location, event.scroll);
            break;
        case Type::Pinch:
            pinch(event);
            break;
        case Type::FingerDown:
            fingerDown(event);
            break;
        case Type::FingerMove:
        case Type::FingerUp:
            fingerMoveOrUp(event);
            break;
        case Type::Text:
        case Type::Composition:
        case Type::Key:
            text(event);
            break;
        case Type::Expose:
            exposed_ = true;
            break;
        case Type::FocusLost:
            cancelTouch();
            cancelFingers();
            break;
        case Type::Quit:
            cancelTouch();
            cancelFingers();
            stop();
            break;
    }
}

void DesktopHost::pointerDown(gfx::Point location) {
    // A second press without a release (events lost to another window) starts afresh.
    if (pressed_) cancelTouch();
    auto window = hostWindowAt(location);
    if (!window) return;
    touchWindow_ = window;
    pressed_ = true;
    window->touchBegan(hostInWindow(*window, location), kMouseTouchId);
}

void DesktopHost::pointerMove(gfx::Point location) {
    if (!pressed_) return;
    auto window = touchWindow_.lock();
    if (!window) {
        pressed_ = false;
        return;
    }
    window->touchMoved(hostInWindow(*window, location), kMouseTouchId);
}

void DesktopHost::pointerUp(gfx::Point location) {
    if (!pressed_) return;
    pressed_ = false;
    if (auto window = touchWindow_.lock()) window->touchEnded(hostInWindow(*window, location), kMouseTouchId);
    touchWindow_.reset();
}

void DesktopHost::cancelTouch() {
    if (!pressed_) return;
    pressed_ = false;
    if (auto window = touchWindow_.lock()) window->touchCancelled(kMouseTouchId);
    touchWindow_.reset();
}

void DesktopHost::wheel(gfx::Point location, gfx::Point scroll) {
    if (scroll.x == 0 && scroll.y == 0) return;
    auto window = hostWindowAt(location);
    if (!window) return;
    std::shared_ptr<View> view = window->hitTest(hostInWindow(*window, location), nullptr);
    // The nearest scroll view that can still move this way takes the wheel.
    for (; view; view = view->superview()) {
        auto* scrollView = dynamic_cast<ScrollView*>(view.get());
        if (!scrollView || !scrollView->isScrollEnabled()) continue;
        // A pull under way has the wheel until its scroll ends.
        if (scrollView->isPulledByWheel()) {
            scrollView->pullByWheel(scroll.y);
            return;
        }
        const gfx::Point offset = scrollView->contentOffset();
        const gfx::Point low = scrollView->minimumContentOffset();
        const gfx::Point high = scrollView->maximumContentOffset();
        const gfx::Point target{hostMoveWithin(offset.x, scroll.x, low.x, high.x),
                                hostMoveWithin(offset.y, scroll.y, low.y, high.y)};
        if (target == offset) {
            // At an edge where a refresh header or footer waits, the wheel pulls as a finger
            // does (once it has come to rest there), and loads as a pull does.
            if (RefreshControl::takesWheelPull(*scrollView, scroll.y)) {
                scrollView->pullByWheel(scroll.y);
                return;
            }
            continue;
        }
        // Through the scroll view's wheel path, so its delegate hears the scroll begin and,
        // after a pause, end: screens place their floating bars then, as after a drag.
        scrollView->scrollByWheel(target);
        return;
    }
}

std::vector<std::pair<uint64_t, gfx::Point>> DesktopHost::PointerGesture::fingers() const {
    const gfx::Point v{radius * std::cos(angle), radius * std::sin(angle)};
    return {{kPointerGestureTouchIds[0], anchor - v}, {kPointerGestureTouchIds[1], anchor + v}};
}

void DesktopHost::pinch(const HostEvent& event) {
    // A finger already on the glass would make it three.
    if (pressed_ || !fingers_.empty()) return;
    if (!std::isfinite(event.scale) || event.scale <= 0 || !std::isfinite(event.rotation)) return;
    if (gesture_) {
        const gfx::Point d = event.location - gesture_->screenAnchor;
        if (gesture_->window.expired() || std::hypot(d.x, d.y) > kPointerGestureSlop) endPointerGesture(false);
    }
    if (!gesture_) {
        auto window = hostWindowAt(event.location);
        if (!window) return;
        PointerGesture started;
        started.window = window;
        started.screenAnchor = event.location;
        started.anchor = hostInWindow(*window, event.location);
        gesture_ = started;
        window->pointerGestureBegan(started.anchor, started.fingers());
    }
    // However long the gesture, the fingers stay a sane distance apart.
    gesture_->radius = std::clamp(gesture_->radius * event.scale, 1e-3, 1e6);
    gesture_->angle = std::remainder(gesture_->angle + event.rotation, 2 * std::numbers::pi);
    if (auto window = gesture_->window.lock()) window->touchesMoved(gesture_->fingers());
    if (gestureTimer_) gestureTimer_->invalidate();
    gestureTimer_ = base::Timer::scheduled(kPointerGestureQuiet, false, [this](base::Timer&) { endPointerGesture(false); });
}

void DesktopHost::endPointerGesture(bool cancel) {
    if (gestureTimer_) {
        gestureTimer_->invalidate();
        gestureTimer_.reset();
    }
    if (!gesture_) return;
    const PointerGesture ended = *gesture_;
    gesture_.reset();
    auto window = ended.window.lock();
    if (!window) return;
    if (cancel) {
        window->touchesCancelled({kPointerGestureTouchIds[0], kPointerGestureTouchIds[1]});
    } else {
        window->touchesEnded(ended.fingers());
    }
}

void DesktopHost::fingerDown(const HostEvent& event) {
    // The same finger down again (its lift was lost) starts afresh.
    if (auto it = fingers_.find(event.finger); it != fingers_.end()) {
        const Finger lost = it->second;
        fingers_.erase(it);
        if (auto window = lost.window.lock()) window->touchCancelled(lost.touchId);
    }
    auto window = hostWindowAt(event.location);
    if (!window) return;
    const uint64_t id = nextFingerTouchId_++;
    fingers_[event.finger] = Finger{window, id};
    window->touchBegan(hostInWindow(*window, event.location), id);
}

void DesktopHost::fingerMoveOrUp(const HostEvent& event) {
    auto it = fingers_.find(event.finger);
    if (it == fingers_.end()) return;
    const Finger finger = it->second;
    const bool up = event.type == HostEvent::Type::FingerUp;
    if (up) fingers_.erase(it);
    auto window = finger.window.lock();
    if (!window) {
        fingers_.erase(event.finger);
        return;
    }
    const gfx::Point at = hostInWindow(*window, event.location);
    if (up) {
        window->touchEnded(at, finger.touchId);
    } else {
        window->touchMoved(at, finger.touchId);
    }
}

void DesktopHost::cancelFingers() {
    const auto down = std::move(fingers_);
    fingers_.clear();
    for (const auto& [id, finger] : down) {
        if (auto window = finger.window.lock()) window->touchCancelled(finger.touchId);
    }
}

void DesktopHost::text(const HostEvent& event) {
    TextInput* input = hostTextInput();
    if (!input) return;
    const bool composing = input->markedTextRange().has_value();
    switch (event.type) {
        case HostEvent::Type::Text:
            if (!event.text.empty()) input->insertText(event.text);
            break;
        case HostEvent::Type::Composition:
            if (event.text.empty()) {
                // The input method dropped its composition: the marked text goes.
                if (composing) input->setMarkedText("", {0, 0});
                input->unmarkText();
            } else {
                const size_t start = hostUnitsForCharacters(event.text, event.compositionStart);
                const size_t end = hostUnitsForCharacters(event.text, event.compositionStart + event.compositionLength);
                input->setMarkedText(event.text, {start, end - start});
            }
            break;
        case HostEvent::Type::Key:
            // While composing, the input method owns these keys.
            if (composing) break;
            if (event.key == HostEvent::Key::Return) input->insertText("\n");
            if (event.key == HostEvent::Key::Backspace) input->deleteBackward();
            break;
        default:
            break;
    }
}

void DesktopHost::updateTextInputArea() {
    if (!source_) return;
    std::optional<gfx::Rect> area;
    Responder* responder = Responder::currentFirstResponder();
    if (dynamic_cast<TextInput*>(responder)) {
        if (auto* view = dynamic_cast<View*>(responder)) {
            gfx::Rect r = view->convertRectToView(view->bounds(), nullptr);
            if (Window* window = view->window()) r = r.offsetBy(window->frame().x(), window->frame().y());
            area = r;
        } else {
            area = gfx::Rect{};
        }
    }
    if (area == textArea_) return;
    textArea_ = area;
    source_->setTextInputArea(area);
}

void DesktopHost::drawFrameIfDue() {
    if (!sink_) return;
    const bool changed = !everDrawn_ || exposed_ || displayGeneration() != drawnGeneration_;
    if (!changed) {
        framePending_ = false;
        return;
    }
    const double now = base::Clock::shared().now();
    if (everDrawn_ && now - lastFrame_ < sink_->frameInterval()) {
        framePending_ = true;
        return;
    }
    framePending_ = false;
    exposed_ = false;
    everDrawn_ = true;
    lastFrame_ = now;
    auto& watch = base::RunLoop::main().turnWatch();
    {
        base::TurnWatch::Unit unit(watch, base::TurnSource{"frame", nullptr});
        sink_->drawFrame([this](gfx::Context& context) { paint(context); });
    }
    if (++frames_ == 1) {
        base::Log::line("window: first frame " + std::to_string(std::lround(base::secondsSinceProcessStart() * 1000)) +
                        " ms after start");
        // The run's longest turn is counted from here: start-up has its own figure above.
        watch.reset();
    }
}

void DesktopHost::paint(gfx::Context& context) {
    context.setDrawingToScreen(true);
    context.setFillColor(gfx::Color::black());
    context.fillRect(gfx::Rect(0, 0, screenSize_.width, screenSize_.height));
    Window::layoutAll();
    // Read after layout: laying out may itself mark the display changed, and that change is
    // in this frame.
    drawnGeneration_ = displayGeneration();
    gfx::KeptPicturesScope kept;  // a frame of the screen: pictures through kept copies
    for (auto* window : Window::windows()) window->layer()->render(context);
}

void DesktopHost::finish() {
    if (finished_) return;
    finished_ = true;
    endPointerGesture(true);
    cancelTouch();
    cancelFingers();
    Application::shared().terminate();
    base::UserDefaults::standard().synchronize();
}

}  // namespace ui
