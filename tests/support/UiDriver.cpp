/*
 * Drives the UI in tests by making touches, key presses and wheel events on the main run loop and
 * the driver's window, then settling the loop so queued work has run before the next step. Views
 * are found by walking windows and subviews depth-first, matching by text or tag, and the last
 * match is taken as the frontmost. fingers_ holds, for each finger that is down, a weak reference
 * to the window its touch began in, so moves and releases follow that window. Any failure reports
 * through gtest at the caller's location and throws Stop, ending the case. Reading helpers follow
 * the chain of presented, navigation and tab controllers from the window's root.
 */
#include "support/UiDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <fstream>
#include <sstream>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Png.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Device.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/EventSource.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace test {
namespace uidriver_detail {

// Hit testing ignores views this transparent; so does finding.
constexpr double kMinVisibleAlpha = 0.01;
// How long a finger rests before a still release, and the rhythm of double taps.
constexpr double kRestSeconds = 0.1;
constexpr double kDoubleTapGap = 0.1;
// A swipe travels this many points over this many seconds, in five moves.
constexpr double kSwipeLength = 100;
constexpr double kSwipeSeconds = 0.1;
// Scroll drags cover at most this share of the visible height (or width) each.
constexpr double kScrollStrokeShare = 0.6;
// Between the notches of a turned wheel: well within the wheel's pause, so they make one scroll.
constexpr double kWheelNotchSeconds = 0.05;
// Lists in failure messages show at most this many texts, and the rest are only counted.
constexpr size_t kTextsInMessages = 40;

// Formats texts as a quoted, comma-separated list for messages: with 45 texts it shows the first
// 40, then ", … (5 more)". An empty list reads "(none)".
std::string quoted(const std::vector<std::string>& texts) {
    if (texts.empty()) return "(none)";
    std::string out;
    size_t n = 0;
    for (const auto& t : texts) {
        if (n == kTextsInMessages) {
            out += ", … (" + std::to_string(texts.size() - n) + " more)";
            break;
        }
        if (n++) out += ", ";
        out += "'" + t + "'";
    }
    return out;
}

// Converts with a null target view; laidOutVisibleRect treats the result as window coordinates and
// intersects it with the window's bounds.
gfx::Rect inWindow(const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); }

// Judges only the view itself: a view that passes may still sit under a hidden or transparent
// ancestor, which laidOutVisibleRect checks.
bool shownAlone(const ui::View& view) { return !view.isHidden() && view.alpha() >= kMinVisibleAlpha; }

// Splits UTF-8 into what one key press types: a code point, with the modifiers, joiners and
// the second regional indicator of a flag that belong to it.
std::vector<std::string> keyPresses(std::string_view text) {
    std::vector<std::string> out;
    uint32_t previous = 0;
    bool previousSingleFlag = false;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Byte length from the lead byte: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
        // stray continuation byte or any other lead counts as one byte on its own.
        size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text is shortened, so substr and the loop below
        // never read past the end.
        len = std::min(len, text.size() - i);
        // Keeps the payload bits of the lead: for len 2, 0x7F >> 2 = 0x1F keeps five bits. A
        // one-byte unit is taken whole.
        uint32_t cp = len == 1 ? lead : (lead & (0x7F >> len));
        // Each continuation byte adds its low six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // Regional indicator letters; two in a row type one flag.
        const bool flag = cp >= 0x1F1E6 && cp <= 0x1F1FF;
        // A code point joins the previous press when it is a zero-width joiner, variation
        // selector, skin-tone modifier, keycap mark or tag character, when it follows a joiner, or
        // when it is the second indicator of a flag. The first code point never joins.
        const bool joins = !out.empty() && (cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) ||
                                            (cp >= 0x1F3FB && cp <= 0x1F3FF) || cp == 0x20E3 ||
                                            (cp >= 0xE0020 && cp <= 0xE007F) || previous == 0x200D ||
                                            (flag && previousSingleFlag));
        if (joins) {
            out.back().append(text.substr(i, len));
            // A completed flag pair resets the flag state, so a third indicator starts a new
            // press: four indicators make two presses.
            previousSingleFlag = false;
        } else {
            out.emplace_back(text.substr(i, len));
            previousSingleFlag = flag;
        }
        previous = cp;
        i += len;
    }
    return out;
}

}  // namespace uidriver_detail

using namespace uidriver_detail;

// ---- set-up

UiDriver::UiDriver() {
    // Takes the screen size from the shared settings and builds a full-screen key window of that
    // size; the keyboard gets the same size.
    const auto screen = base::Settings::shared().screen();
    size_ = {screen.width, screen.height};
    window_ = std::make_shared<ui::Window>(gfx::Rect(0, 0, size_.width, size_.height));
    ui::Keyboard::shared().setScreenSize(size_);
    window_->makeKeyAndVisible();
    // From here on, notifications are recorded so that notifications() can read them.
    base::NotificationCenter::defaultCenter().setRecording(true);
}

// Writes the profile into the shared settings before building the window, so later readers of
// screenWidth and screenHeight see this size.
UiDriver::UiDriver(gfx::Size profile) : size_(profile) {
    base::Settings::shared().setNumber("screenWidth", profile.width);
    base::Settings::shared().setNumber("screenHeight", profile.height);
    window_ = std::make_shared<ui::Window>(gfx::Rect(0, 0, size_.width, size_.height));
    ui::Keyboard::shared().setScreenSize(size_);
    window_->makeKeyAndVisible();
    base::NotificationCenter::defaultCenter().setRecording(true);
}

UiDriver::~UiDriver() {
    // Fingers left on the glass by a failed step must not reach the next test's views.
    for (auto& [finger, window] : fingers_) {
        if (auto w = window.lock()) w->touchCancelled(finger);
    }
    // Ends editing in the window, forced, so a focused input does not stay first responder after
    // the driver is gone.
    window_->endEditing(true);
}

// Installs the controller as the window's root and settles, so work queued by the change has run
// before the test looks.
void UiDriver::show(std::shared_ptr<ui::ViewController> controller) {
    window_->setRootViewController(std::move(controller));
    window_->makeKeyAndVisible();
    settle();
}

// Wraps root in a new navigation controller and shows it; the returned controller lets the test
// push and pop.
std::shared_ptr<ui::NavigationController> UiDriver::showInNavigation(std::shared_ptr<ui::ViewController> root) {
    auto nav = std::make_shared<ui::NavigationController>(std::move(root));
    show(nav);
    return nav;
}

// Switches the driver to another window: the old one is hidden, and the new one is made key unless
// it already is. A null window or the current one changes nothing.
void UiDriver::useWindow(std::shared_ptr<ui::Window> window) {
    if (!window || window == window_) return;
    window_->setHidden(true);
    window_ = std::move(window);
    if (!window_->isKeyWindow()) window_->makeKeyAndVisible();
    settle();
}

// ---- time

void UiDriver::settle(Where where) {
    // Runs queued main-thread work until none is left. A false result means the loop's real-time
    // hang limit passed; that fails and stops the test, and the message gives the queued and
    // outstanding counts.
    auto& loop = base::RunLoop::main();
    if (!loop.runUntilIdle()) {
        fail("hang: the run loop did not settle within " + std::to_string(static_cast<int>(loop.hangLimit())) +
                 " s of real time (" + std::to_string(loop.queuedTasks()) + " tasks queued, " +
                 std::to_string(loop.outstandingWork()) + " pieces of background work outstanding)",
             where);
    }
}

// All clock-based timing in this file (double taps, long presses, drags, wheel notches) goes
// through this call.
void UiDriver::advance(double seconds) { base::RunLoop::main().advance(seconds); }

// Moves time without waiting for idle. It runs only what is already due, then steps a manual clock
// from timer to timer up to now + seconds, draining after each step. Unlike settle, it never waits
// for outstanding work to finish.
void UiDriver::advanceWhileInFlight(double seconds) {
    auto& loop = base::RunLoop::main();
    auto* manual = dynamic_cast<base::ManualClock*>(base::Clock::sharedPtr().get());
    auto drain = [&loop] {
        // runOnce(0) is repeated until it reports that nothing ran, so due tasks posted by due
        // tasks also run.
        while (loop.runOnce(0)) {
        }
    };
    drain();
    // Without a manual clock, time cannot be moved, so only work that is already due runs.
    if (!manual) return;
    // Negative seconds count as zero.
    const double target = manual->now() + std::max(0.0, seconds);
    for (;;) {
        // Each timer fires at its own time, in order: with a target of 1.0 and timers at 0.3 and
        // 0.7, the clock visits 0.3, then 0.7, then 1.0.
        const double next = loop.nextFireDate();
        if (next > target) break;
        manual->setNow(next);
        drain();
    }
    // Lands exactly on the target even when the last timer fired earlier.
    manual->setNow(target);
    drain();
}

namespace uidriver_detail {
// Describes the wait for messages: a given limit reads like "2.5 s"; otherwise the loop's hang
// limit is shown and marked as a hang.
std::string waitedSeconds(std::optional<double> realSeconds) {
    if (realSeconds) {
        std::ostringstream text;
        text << *realSeconds << " s";
        return text.str();
    }
    return std::to_string(static_cast<int>(base::RunLoop::main().hangLimit())) + " s (hang)";
}
}  // namespace uidriver_detail

void UiDriver::waitFor(const std::function<bool()>& done, std::optional<double> realSeconds, Where where) {
    auto& loop = base::RunLoop::main();
    // Without realSeconds, the loop's own limit applies. On timeout, the message lists the visible
    // texts to show where the UI stopped.
    if (!(realSeconds ? loop.runUntil(done, *realSeconds) : loop.runUntil(done))) {
        fail("the awaited condition did not hold within " + uidriver_detail::waitedSeconds(realSeconds) +
                 " of real time; visible texts: " + quoted(visibleTexts()),
             where);
    }
}

// ---- finding

std::vector<std::shared_ptr<ui::View>> UiDriver::collect(const ui::View* root, const Match& match, Seen seen) const {
    // Lays out every window first, so frames and visibility are current when they are read.
    ui::Window::layoutAll();
    std::vector<std::shared_ptr<ui::View>> out;
    // Depth-first, parents before children, subviews in order, and windows in windows() order;
    // front() takes the last match as the frontmost.
    std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
        // With Seen::Visible, a hidden or near-transparent view cuts off its whole subtree;
        // Seen::Any still reaches it.
        if (seen == Seen::Visible && !shownAlone(*v)) return;
        // Under Seen::Visible, a match counts only if some part of it remains on screen after
        // clipping.
        if (match(*v) && (seen == Seen::Any || laidOutVisibleRect(*v))) out.push_back(v);
        // A button's title label (and a field's parts) say what the control already says.
        if (textOf(*v) && !dynamic_cast<const ui::Label*>(v.get())) return;
        for (const auto& sub : v->subviews()) walk(sub);
    };
    // With a root, only that subtree is searched; without one, every window is.
    if (root) {
        auto self = std::const_pointer_cast<ui::View>(root->shared_from_this());
        walk(self);
        return out;
    }
    for (auto* w : ui::Window::windows()) walk(w->shared_from_this());
    return out;
}

// The last match in walk order, or null when nothing matches.
std::shared_ptr<ui::View> UiDriver::front(const Match& match, Seen seen) const {
    auto all = collect(nullptr, match, seen);
    return all.empty() ? nullptr : all.back();
}

// A label's text counts even when empty; a button counts only when it has a title. A field or text
// view reports its placeholder while empty, so it can be found by placeholder. Other views have no
// text.
std::optional<std::string> UiDriver::textOf(const ui::View& view) {
    if (auto* label = dynamic_cast<const ui::Label*>(&view)) return label->text();
    if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
        const auto& title = button->titleLabel()->text();
        if (title.empty()) return std::nullopt;
        return title;
    }
    if (auto* field = dynamic_cast<const ui::TextField*>(&view)) {
        return field->text().empty() ? field->placeholder() : field->text();
    }
    if (auto* textView = dynamic_cast<const ui::TextView*>(&view)) {
        return textView->text().empty() ? textView->placeholder() : textView->text();
    }
    return std::nullopt;
}

// Exact match on textOf; the frontmost match wins.
std::shared_ptr<ui::View> UiDriver::findText(std::string_view text, Seen seen) const {
    return front([&](const ui::View& v) { return textOf(v) == text; }, seen);
}

// Substring match; a view without text never matches.
std::shared_ptr<ui::View> UiDriver::findTextContaining(std::string_view part, Seen seen) const {
    return front(
        [&](const ui::View& v) {
            auto t = textOf(v);
            return t && t->find(part) != std::string::npos;
        },
        seen);
}

// Every match, in walk order.
std::vector<std::shared_ptr<ui::View>> UiDriver::findAllText(std::string_view text, Seen seen) const {
    return collect(nullptr, [&](const ui::View& v) { return textOf(v) == text; }, seen);
}

// Tag match, frontmost wins. Like the text searches, it does not descend into a titled button, a
// field or a text view.
std::shared_ptr<ui::View> UiDriver::findTag(long tag, Seen seen) const {
    return front([&](const ui::View& v) { return v.tag() == tag; }, seen);
}

// Returns the visible view or fails. A second search with Seen::Any tells a view that exists but
// is not visible apart from one that is absent.
std::shared_ptr<ui::View> UiDriver::view(std::string_view text, Where where) const {
    if (auto v = findText(text)) return v;
    if (findText(text, Seen::Any)) failMissing("the view with text '" + std::string(text) + "' is not visible", where);
    // failMissing always throws, so control never falls off the end.
    failMissing("no visible view with text '" + std::string(text) + "'", where);
}

std::shared_ptr<ui::View> UiDriver::viewWithTag(long tag, Where where) const {
    if (auto v = findTag(tag)) return v;
    failMissing("no visible view with tag " + std::to_string(tag), where);
}

// Texts of the visible textual views in walk order, with empty texts dropped. The inner parts of
// buttons and fields are not listed again, because collect does not enter them.
std::vector<std::string> UiDriver::visibleTexts(const ui::View* root) const {
    std::vector<std::string> out;
    for (const auto& v : collect(root, [](const ui::View& v) { return textOf(v).has_value(); }, Seen::Visible)) {
        if (auto t = textOf(*v); t && !t->empty()) out.push_back(*t);
    }
    return out;
}

// Lays out all windows, then measures; laidOutVisibleRect alone assumes layout has already run.
std::optional<gfx::Rect> UiDriver::visibleRect(const ui::View& view) const {
    ui::Window::layoutAll();
    return laidOutVisibleRect(view);
}

// The part of the view on screen, in window coordinates. It is nullopt when the view's window is
// not among the shown windows, when the view or any ancestor is hidden or too transparent, or when
// clipping leaves nothing.
std::optional<gfx::Rect> UiDriver::laidOutVisibleRect(const ui::View& view) const {
    ui::Window* window = view.window();
    if (!window) return std::nullopt;
    const auto shown = ui::Window::windows();
    if (std::find(shown.begin(), shown.end(), window) == shown.end()) return std::nullopt;
    gfx::Rect rect = inWindow(view);
    for (auto v = view.superview(); v; v = v->superview()) {
        if (!shownAlone(*v)) return std::nullopt;
        // Only ancestors that clip cut the rect: a subview that sticks out of an unclipped parent
        // still counts as visible there.
        if (v->clipsToBounds()) rect = rect.intersection(inWindow(*v));
    }
    if (!shownAlone(view)) return std::nullopt;
    // Finally clipped to the window: a 100-wide view at x = -60 in a 320-wide window keeps x 0 to
    // 40.
    rect = rect.intersection(window->bounds());
    if (rect.isEmpty()) return std::nullopt;
    return rect;
}

// Adds what is on screen to every "not found" message.
void UiDriver::failMissing(const std::string& what, Where where) const {
    fail(what + "; visible texts: " + quoted(visibleTexts()), where);
}

// Records a non-fatal gtest failure at the caller's file and line, then throws Stop so the case
// ends. Every caller relies on this never returning.
void UiDriver::fail(const std::string& message, Where where) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "UiDriver: " << message;
    throw Stop("UiDriver stopped the test case after the failure reported above");
}

// Demangles with the Itanium C++ ABI and falls back to the raw name on failure. __cxa_demangle
// returns a malloc'ed buffer, hence the free.
std::string UiDriver::typeName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// ---- acting

std::shared_ptr<ui::Window> UiDriver::windowAt(gfx::Point point) const {
    // The window that would take a touch at this screen point; when none would, the driver's own
    // window gets it.
    if (auto* w = ui::Window::windowForTouchAt(point)) {
        return std::static_pointer_cast<ui::Window>(w->shared_from_this());
    }
    return window_;
}

// Remembers the window for each finger, so that finger's moves and release go to the window where
// the touch began, even if the point leaves it. Points are made window-relative by subtracting the
// origin of the window's frame.
void UiDriver::touchDown(gfx::Point point, uint64_t finger) {
    auto w = windowAt(point);
    // A second down with the same finger replaces the earlier entry.
    fingers_[finger] = w;
    w->touchBegan({point.x - w->frame().x(), point.y - w->frame().y()}, finger);
}

void UiDriver::touchMove(gfx::Point point, uint64_t finger) {
    auto it = fingers_.find(finger);
    // A finger that never went down is ignored.
    if (it == fingers_.end()) return;
    // The reference is weak: if the window is gone, the move is dropped.
    if (auto w = it->second.lock()) w->touchMoved({point.x - w->frame().x(), point.y - w->frame().y()}, finger);
}

void UiDriver::touchUp(gfx::Point point, uint64_t finger) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    auto w = it->second.lock();
    // The entry is removed whether or not the window still exists, so the finger id can go down
    // again.
    fingers_.erase(it);
    if (w) w->touchEnded({point.x - w->frame().x(), point.y - w->frame().y()}, finger);
}

void UiDriver::touchCancel(uint64_t finger) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    auto w = it->second.lock();
    fingers_.erase(it);
    if (w) w->touchCancelled(finger);
}

// Picks the center of the view's visible part, then hit-tests there to check that the touch would
// reach the view. If it would not, the failure names the covering view.
gfx::Point UiDriver::touchPointOf(const ui::View& view, std::string_view action, Where where) const {
    const auto rect = visibleRect(view);
    // Names the view by its text when it has one, otherwise by its type, for messages.
    const std::string name = textOf(view) ? "'" + *textOf(view) + "'" : std::string(view.typeName());
    if (!rect) failMissing("cannot " + std::string(action) + " " + name + ": it is not visible", where);
    const gfx::Point p = rect->center();
    auto w = windowAt(p);
    auto hit = w->hitTest({p.x - w->frame().x(), p.y - w->frame().y()}, nullptr);
    // A label hands its touches to what holds it; anything else on top takes them away.
    if (!hit || !(hit->isDescendantOfView(&view) || view.isDescendantOfView(hit.get()))) {
        failMissing("cannot " + std::string(action) + " " + name + " at " + gfx::describe(p) + ": " +
                        (hit ? std::string("a ") + hit->typeName() + " covers it" : std::string("nothing takes touches there")),
                    where);
    }
    return p;
}

// A down and up with the default finger and no time between; nothing settles, so callers do.
void UiDriver::tapPoint(gfx::Point point) {
    touchDown(point);
    touchUp(point);
}

// Settles after the tap, so work queued by the tap has run before the next step.
void UiDriver::tap(const ui::View& view, Where where) {
    tapPoint(touchPointOf(view, "tap", where));
    settle(where);
}

void UiDriver::tap(std::string_view text, Where where) { tap(*view(text, where), where); }

// Taps raw screen coordinates, with no check for visibility or cover.
void UiDriver::tapAt(gfx::Point point) {
    tapPoint(point);
    settle();
}

// Two taps kDoubleTapGap apart on the loop's clock, settling only after the second.
void UiDriver::doubleTapAt(gfx::Point point) {
    tapPoint(point);
    advance(kDoubleTapGap);
    tapPoint(point);
    settle();
}

// Checks that the view can be reached first; the gap and the settling come from doubleTapAt.
void UiDriver::doubleTap(const ui::View& view, Where where) { doubleTapAt(touchPointOf(view, "double-tap", where)); }

// Holds the finger down for the given seconds of loop time between down and up.
void UiDriver::longPressAt(gfx::Point point, double seconds) {
    touchDown(point);
    advance(seconds);
    touchUp(point);
    settle();
}

void UiDriver::longPress(const ui::View& view, double seconds, Where where) {
    longPressAt(touchPointOf(view, "long-press", where), seconds);
}

// Moves the finger in equal steps along a straight line, each after seconds / steps of time: 4
// steps from (0,0) to (100,0) move to 25, 50, 75 and 100.
void UiDriver::drag(gfx::Point from, gfx::Point to, double seconds, int steps, Release release) {
    // Zero or negative steps become one, which also keeps the division below from being by zero.
    steps = std::max(steps, 1);
    touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        advance(seconds / steps);
        const double f = static_cast<double>(i) / steps;
        touchMove({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    // A still release waits kRestSeconds and repeats the last point, so the finger lifts after a
    // pause at rest rather than while moving.
    if (release == Release::Still) {
        advance(kRestSeconds);
        touchMove(to);
    }
    touchUp(to);
    settle();
}

// A short drag from the center of the view's visible part, kSwipeLength points in the given
// direction, in five steps.
void UiDriver::swipe(const ui::View& view, ui::SwipeDirection direction, Where where) {
    const gfx::Point from = touchPointOf(view, "swipe", where);
    gfx::Point to = from;
    switch (direction) {
    case ui::SwipeRight: to.x += kSwipeLength; break;
    case ui::SwipeLeft: to.x -= kSwipeLength; break;
    case ui::SwipeUp: to.y -= kSwipeLength; break;
    case ui::SwipeDown: to.y += kSwipeLength; break;
    }
    drag(from, to, kSwipeSeconds, 5);
}

// Two fingers on a horizontal line through center move from fromDistance apart to toDistance
// apart; finger 1 is left of center and finger 2 is right.
void UiDriver::pinch(gfx::Point center, double fromDistance, double toDistance, double seconds, int steps) {
    steps = std::max(steps, 1);
    auto at = [&](double distance, int finger) {
        // Each finger sits half the distance from center: a distance of 200 around x = 160 puts
        // them at 60 and 260.
        return gfx::Point{center.x + (finger == 1 ? -distance : distance) / 2, center.y};
    };
    touchDown(at(fromDistance, 1), 1);
    touchDown(at(fromDistance, 2), 2);
    double d = fromDistance;
    for (int i = 1; i <= steps; ++i) {
        advance(seconds / steps);
        // Interpolated linearly, so the last step lands on toDistance; the releases use the final
        // d.
        d = fromDistance + (toDistance - fromDistance) * i / steps;
        touchMove(at(d, 1), 1);
        touchMove(at(d, 2), 2);
    }
    touchUp(at(d, 1), 1);
    touchUp(at(d, 2), 2);
    settle();
}

// Scrolls the content by delta in drags of at most kScrollStrokeShare of the visible size, each
// released at rest: a delta y of 1000 in a 500-high view gives strokes of 300, 300, 300 and 100.
void UiDriver::scroll(ui::ScrollView& scrollView, gfx::Point delta, Where where) {
    auto rect = visibleRect(scrollView);
    if (!rect) failMissing(std::string("cannot scroll the ") + scrollView.typeName() + ": it is not visible", where);
    const double maxX = rect->width() * kScrollStrokeShare, maxY = rect->height() * kScrollStrokeShare;
    gfx::Point left = delta;
    // Stops once less than half a point is left on both axes.
    while (std::fabs(left.x) > 0.5 || std::fabs(left.y) > 0.5) {
        const gfx::Point stroke{std::clamp(left.x, -maxX, maxX), std::clamp(left.y, -maxY, maxY)};
        // The finger moves against the content: the middle of the stroke is the middle of the view.
        const gfx::Point c = rect->center();
        drag({c.x + stroke.x / 2, c.y + stroke.y / 2}, {c.x - stroke.x / 2, c.y - stroke.y / 2}, 0.5, 10,
             Release::Still);
        // The remainder is counted from the strokes made, not from the resulting content offset.
        left = {left.x - stroke.x, left.y - stroke.y};
    }
}

void UiDriver::wheel(gfx::Point point, gfx::Point delta, int notches) {
    // A host without a source or a sink: only its routing of the wheel to a scroll view.
    ui::DesktopHost host(size_, nullptr, nullptr);
    for (int i = 0; i < notches; ++i) {
        // The first notch goes at once; the driver settles only after the last.
        if (i > 0) advance(kWheelNotchSeconds);
        host.handleEvent(ui::HostEvent::wheel(point, delta));
    }
    settle();
}

// Like wheel, but time moves only through advanceWhileInFlight, so nothing waits for idle; the
// final call runs what the last notch made due.
void UiDriver::wheelWhileInFlight(gfx::Point point, gfx::Point delta, int notches) {
    ui::DesktopHost host(size_, nullptr, nullptr);
    for (int i = 0; i < notches; ++i) {
        advanceWhileInFlight(i > 0 ? kWheelNotchSeconds : 0);
        host.handleEvent(ui::HostEvent::wheel(point, delta));
    }
    advanceWhileInFlight(0);
}

// The frontmost visible table, or a failure.
ui::TableView& UiDriver::frontTable(Where where) const {
    auto table = find<ui::TableView>();
    if (!table) failMissing("no visible table", where);
    return *table;
}

void UiDriver::tapRow(const ui::IndexPath& indexPath, Where where) { tapRow(frontTable(where), indexPath, where); }

void UiDriver::tapRow(ui::TableView& table, const ui::IndexPath& indexPath, Where where) {
    const std::string name = "row " + std::to_string(indexPath.row) + " of section " + std::to_string(indexPath.section);
    // Checks the index against the table's section and row counts before any scrolling.
    if (indexPath.section < 0 || indexPath.section >= table.numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= table.numberOfRowsInSection(indexPath.section)) {
        failMissing("the table has no " + name, where);
    }
    auto tableRect = visibleRect(table);
    if (!tableRect) failMissing("cannot tap " + name + ": the table is not visible", where);
    // What of the table a person sees: its visible part less its insets (the bars).
    const gfx::Insets in = table.contentInset();
    const gfx::Point origin = table.convertPointToView({0, 0}, nullptr);
    // seenTop and seenBottom bound, in window y, the part of the table outside its insets and
    // inside its visible rect.
    const double seenTop = std::max(tableRect->minY(), origin.y - table.contentOffset().y + in.top);
    const double seenBottom = std::min(tableRect->maxY(), origin.y - table.contentOffset().y + table.bounds().height() - in.bottom);
    const gfx::Rect row = table.convertRectToView(table.rectForRowAtIndexPath(indexPath), nullptr);
    double dy = 0;
    // Scrolls just enough. A row below the band moves up until its bottom meets seenBottom. A row
    // above the band, or one taller than it, is aligned to seenTop instead. With a band of 64 to
    // 600 and a row at 620 to 664, dy is 64.
    if (row.maxY() > seenBottom) dy = row.maxY() - seenBottom;
    if (row.minY() - dy < seenTop) dy = row.minY() - seenTop;
    if (std::fabs(dy) > 0.5) scroll(table, {0, dy}, where);
    // Asked for after scrolling: a row still off screen has no cell and fails here.
    auto cell = table.cellForRowAtIndexPath(indexPath);
    if (!cell) failMissing(name + " did not come into view", where);
    tap(*cell, where);
}

void UiDriver::tapItem(ui::CollectionView& collectionView, long section, long item, Where where) {
    const ui::IndexPath indexPath = ui::IndexPath::forItem(item, section);
    const std::string name = "item " + std::to_string(item) + " of section " + std::to_string(section);
    if (section < 0 || section >= collectionView.numberOfSections() || item < 0 ||
        item >= collectionView.numberOfItemsInSection(section)) {
        failMissing("the collection has no " + name, where);
    }
    // The layout's frame for the item, in content coordinates, decides how far to scroll.
    const auto attributes = collectionView.layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes) failMissing("the collection's layout has no " + name, where);
    auto seenRect = visibleRect(collectionView);
    if (!seenRect) failMissing("cannot tap " + name + ": the collection is not visible", where);
    const gfx::Rect frame = attributes->frame;  // content coordinates
    const gfx::Insets in = collectionView.contentInset();
    const gfx::Point offset = collectionView.contentOffset();
    const gfx::Size size = collectionView.bounds().size;
    if (collectionView.isPagingEnabled()) {
        // Page by page: a stroke of nearly a whole page, let go at rest, snaps to the next one.
        for (int guard = 0; guard < 1000; ++guard) {
            // Each pass recomputes from the current offset, for at most 1000 strokes.
            const gfx::Point now = collectionView.contentOffset();
            const gfx::Point lo = collectionView.minimumContentOffset(), hi = collectionView.maximumContentOffset();
            // The page holding the item; the last page may be cut short by the content's end.
            auto target = [](double at, double page, double low, double high) {
                // Rounds down to a page boundary, kept between the lowest and highest offsets:
                // with a page of 320, an item at x 1000 gives 960, or the highest offset if the
                // content ends sooner. A zero page size falls back to the lowest offset.
                return page > 0 ? std::clamp(std::floor(at / page) * page, low, std::max(low, high)) : low;
            };
            // An item already wholly inside the current page, with half a point of slack, needs no
            // move on that axis.
            const bool inX = frame.minX() >= now.x - 0.5 && frame.maxX() <= now.x + size.width + 0.5;
            const bool inY = frame.minY() >= now.y - 0.5 && frame.maxY() <= now.y + size.height + 0.5;
            const double dx = inX ? 0 : target(frame.minX(), size.width, lo.x, hi.x) - now.x;
            const double dy = inY ? 0 : target(frame.minY(), size.height, lo.y, hi.y) - now.y;
            if (std::fabs(dx) < 0.5 && std::fabs(dy) < 0.5) break;
            const gfx::Point c = seenRect->center();
            const double sx = dx > 0.5 ? 1 : dx < -0.5 ? -1 : 0;
            // One axis per stroke, horizontal first.
            const double sy = sx == 0 ? (dy > 0.5 ? 1 : dy < -0.5 ? -1 : 0) : 0;
            // The stroke spans 98% of the visible width or height, against the paging direction,
            // and is released at rest.
            const double hx = seenRect->width() * 0.49 * sx, hy = seenRect->height() * 0.49 * sy;
            drag({c.x + hx, c.y + hy}, {c.x - hx, c.y - hy}, 0.5, 10, Release::Still);
            // Waits out the snap animation before the offset is read again.
            advance(ui::ScrollView::kAnimationDuration);
            // An offset that did not move means paging cannot reach the item; this fails instead
            // of looping.
            if (collectionView.contentOffset() == now) failMissing(name + " cannot be paged into view", where);
        }
    } else {
        double dx = 0, dy = 0;
        // Without paging, the seen band is the content offset plus the size, less the insets, in
        // content coordinates. Each axis then takes the same least-move rule as tapRow.
        const double seenMinX = offset.x + in.left, seenMaxX = offset.x + size.width - in.right;
        const double seenMinY = offset.y + in.top, seenMaxY = offset.y + size.height - in.bottom;
        if (frame.maxX() > seenMaxX) dx = frame.maxX() - seenMaxX;
        if (frame.minX() - dx < seenMinX) dx = frame.minX() - seenMinX;
        if (frame.maxY() > seenMaxY) dy = frame.maxY() - seenMaxY;
        if (frame.minY() - dy < seenMinY) dy = frame.minY() - seenMinY;
        if (std::fabs(dx) > 0.5 || std::fabs(dy) > 0.5) scroll(collectionView, {dx, dy}, where);
    }
    auto cell = collectionView.cellForItemAtIndexPath(indexPath);
    if (!cell) failMissing(name + " did not come into view", where);
    tap(*cell, where);
}

// Visible items with their cells and texts; an index path without a cell is skipped.
std::vector<UiDriver::Item> UiDriver::items(ui::CollectionView& collectionView) const {
    std::vector<Item> out;
    for (const auto& ip : collectionView.indexPathsForVisibleItems()) {
        auto cell = collectionView.cellForItemAtIndexPath(ip);
        if (!cell) continue;
        out.push_back({ip, cell, visibleTexts(cell.get())});
    }
    return out;
}

void UiDriver::pullDown(ui::ScrollView& list, Where where) {
    auto rect = visibleRect(list);
    if (!rect) failMissing(std::string("cannot pull the ") + list.typeName() + ": it is not visible", where);
    // Back to the top first, then a slow pull of twice the header's height, let go at rest.
    const double above = list.contentOffset().y - list.minimumContentOffset().y;
    if (above > 0.5) scroll(list, {0, -above}, where);
    // The pull is three header heights but never more than 80% of the visible height: a header of
    // 60 in a 200-high list pulls 160.
    const double pull = std::min(ui::RefreshHeader::kHeight * 3, rect->height() * 0.8);
    const gfx::Point c = rect->center();
    // The finger moves down across the center, dragging the content past its top.
    drag({c.x, c.y - pull / 2}, {c.x, c.y + pull / 2}, 0.5, 10, Release::Still);
    settle(where);
}

// Mirrors pullDown at the bottom: scroll to the maximum offset, then drag up by up to three footer
// heights.
void UiDriver::pullUp(ui::ScrollView& list, Where where) {
    auto rect = visibleRect(list);
    if (!rect) failMissing(std::string("cannot pull the ") + list.typeName() + ": it is not visible", where);
    const double below = list.maximumContentOffset().y - list.contentOffset().y;
    if (below > 0.5) scroll(list, {0, below}, where);
    const double pull = std::min(ui::RefreshFooter::kHeight * 3, rect->height() * 0.8);
    const gfx::Point c = rect->center();
    drag({c.x, c.y + pull / 2}, {c.x, c.y - pull / 2}, 0.5, 10, Release::Still);
    settle(where);
}

// The focused text input, or a failure telling the test to tap a field first.
ui::TextInput& UiDriver::input(Where where) const {
    if (auto* in = focusedInput()) return *in;
    failMissing("nothing is focused to type into (tap a text field first)", where);
}

// Types one key press at a time, as keyPresses splits the text, settling after each so per-key
// handlers run between keys. The focused input is looked up again for every key, so a change of
// focus mid-text is followed.
void UiDriver::type(std::string_view text, Where where) {
    for (const auto& key : keyPresses(text)) {
        input(where).insertText(key);
        settle(where);
    }
}

// Each key is followed by secondsPerKey of clock time, without waiting for idle.
void UiDriver::typeWhileInFlight(std::string_view text, double secondsPerKey, Where where) {
    for (const auto& key : keyPresses(text)) {
        input(where).insertText(key);
        advanceWhileInFlight(secondsPerKey);
    }
}

// One backward delete per press, settling between presses.
void UiDriver::deleteBackward(int times, Where where) {
    for (int i = 0; i < times; ++i) {
        input(where).deleteBackward();
        settle(where);
    }
}

// Return is typed as a newline through insertText.
void UiDriver::pressReturn(Where where) {
    input(where).insertText("\n");
    settle(where);
}

// Taps the back button of the innermost navigation controller in the top family; if there is none,
// the message gives the stack's titles.
void UiDriver::tapBack(Where where) {
    auto nav = navigation();
    if (!nav) failMissing("no navigation stack on the screen", where);
    auto back = nav->navigationBar()->backButton();
    if (!back) failMissing("the navigation bar shows no back button (stack: " + quoted(stackTitles()) + ")", where);
    tap(*back, where);
}

// Searches only the navigation bar's visible views and taps the frontmost one with exactly that
// text.
void UiDriver::tapBarItem(std::string_view title, Where where) {
    auto nav = navigation();
    if (!nav) failMissing("no navigation stack on the screen", where);
    const auto& bar = nav->navigationBar();
    auto items = collect(bar.get(), [&](const ui::View& v) { return textOf(v) == title; }, Seen::Visible);
    if (items.empty()) {
        fail("no bar item '" + std::string(title) + "'; the navigation bar shows " + quoted(visibleTexts(bar.get())),
             where);
    }
    tap(*items.back(), where);
}

// The index counts from zero over the tab bar's item views.
void UiDriver::tapTab(size_t index, Where where) {
    auto tabBar = tabs();
    if (!tabBar) failMissing("no tab bar on the screen", where);
    const auto& items = tabBar->tabBar()->itemViews();
    if (index >= items.size()) {
        fail("no tab " + std::to_string(index) + "; the tab bar has " + std::to_string(items.size()), where);
    }
    tap(*items[index], where);
}

// Matches item titles exactly, taking the first match, and taps by index; on a miss the message
// lists every title.
void UiDriver::tapTab(std::string_view title, Where where) {
    auto tabBar = tabs();
    if (!tabBar) failMissing("no tab bar on the screen", where);
    const auto items = tabBar->tabBar()->items();
    std::vector<std::string> titles;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->title == title) return tapTab(i, where);
        titles.push_back(items[i]->title);
    }
    fail("no tab '" + std::string(title) + "'; the tabs are " + quoted(titles), where);
}

namespace uidriver_detail {
// Collects titles as it goes, so on a miss titles holds every button for the message, while a hit
// stops at the match. Returns -1 when nothing matches.
template <class Dialog>
long buttonIndexOf(const Dialog& dialog, std::string_view title, std::vector<std::string>& titles) {
    for (long i = 0; i < dialog.numberOfButtons(); ++i) {
        titles.push_back(dialog.buttonTitleAtIndex(i));
        if (titles.back() == title) return i;
    }
    return -1;
}
}  // namespace uidriver_detail

// Acts on the last alert that visibleAlerts() returns.
void UiDriver::tapAlertButton(std::string_view title, Where where) {
    auto shown = alerts();
    if (shown.empty()) failMissing("no alert is shown", where);
    std::vector<std::string> titles;
    const long index = buttonIndexOf(*shown.back(), title, titles);
    if (index < 0) fail("the alert has no button '" + std::string(title) + "'; its buttons: " + quoted(titles), where);
    tapAlertButtonAt(index, where);
}

// Looks the alert up again and taps its button view, so the tap goes through hit testing like a
// finger's.
void UiDriver::tapAlertButtonAt(long index, Where where) {
    auto shown = alerts();
    if (shown.empty()) failMissing("no alert is shown", where);
    auto button = shown.back()->buttonAtIndex(index);
    if (!button) fail("the alert has no button " + std::to_string(index), where);
    tap(*button, where);
}

// The same as tapAlertButton, for the last visible action sheet.
void UiDriver::tapSheetButton(std::string_view title, Where where) {
    auto shown = sheets();
    if (shown.empty()) failMissing("no action sheet is shown", where);
    std::vector<std::string> titles;
    const long index = buttonIndexOf(*shown.back(), title, titles);
    if (index < 0) {
        fail("the action sheet has no button '" + std::string(title) + "'; its buttons: " + quoted(titles), where);
    }
    tapSheetButtonAt(index, where);
}

// The same as tapAlertButtonAt, for the last visible action sheet.
void UiDriver::tapSheetButtonAt(long index, Where where) {
    auto shown = sheets();
    if (shown.empty()) failMissing("no action sheet is shown", where);
    auto button = shown.back()->buttonAtIndex(index);
    if (!button) fail("the action sheet has no button " + std::to_string(index), where);
    tap(*button, where);
}

// ---- reading

namespace uidriver_detail {
// The screens from the window's root to the top one (presented over navigation over tabs),
// and where the last presented family starts: containers below it are covered.
struct PathToTop {
    std::vector<std::shared_ptr<ui::ViewController>> screens;
    size_t topFamily = 0;
};

// Follows a presentation first, then a navigation controller's top child or a tab controller's
// selected child. Each presentation step moves topFamily to the new screen's index.
PathToTop pathToTop(const ui::Window& window) {
    PathToTop path;
    auto c = window.rootViewController();
    // Bounded: a screen family that presents itself must not hang a test.
    for (int guard = 0; c && guard < 64; ++guard) {
        path.screens.push_back(c);
        // A controller that presents itself is not followed.
        if (auto p = c->presentedViewController(); p && p != c) {
            c = p;
            path.topFamily = path.screens.size();
        } else if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(c)) {
            c = nav->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(c)) {
            c = tabs->selectedViewController();
        } else {
            break;
        }
    }
    return path;
}

// Searches from the top screen back down only to the start of the top family, so a navigation or
// tab controller covered by a presented screen is not returned.
template <class T>
std::shared_ptr<T> innermost(const PathToTop& path) {
    for (size_t i = path.screens.size(); i > path.topFamily; --i) {
        if (auto t = std::dynamic_pointer_cast<T>(path.screens[i - 1])) return t;
    }
    return nullptr;
}
}  // namespace uidriver_detail

// The last screen on the path, or null without a root.
std::shared_ptr<ui::ViewController> UiDriver::topScreen() const {
    auto path = pathToTop(*window_);
    return path.screens.empty() ? nullptr : path.screens.back();
}

std::shared_ptr<ui::NavigationController> UiDriver::navigation() const {
    return innermost<ui::NavigationController>(pathToTop(*window_));
}

std::shared_ptr<ui::TabBarController> UiDriver::tabs() const {
    return innermost<ui::TabBarController>(pathToTop(*window_));
}

// Empty when no navigation controller is in the top family.
std::vector<std::shared_ptr<ui::ViewController>> UiDriver::stack() const {
    auto nav = navigation();
    return nav ? nav->viewControllers() : std::vector<std::shared_ptr<ui::ViewController>>{};
}

std::vector<std::string> UiDriver::stackTitles() const {
    std::vector<std::string> out;
    for (const auto& c : stack()) out.push_back(c->title());
    return out;
}

// Follows only the chain of presentations starting at the root, up to 64 steps, in order.
std::vector<std::shared_ptr<ui::ViewController>> UiDriver::presented() const {
    std::vector<std::shared_ptr<ui::ViewController>> out;
    auto c = window_->rootViewController();
    for (int guard = 0; c && guard < 64; ++guard) {
        c = c->presentedViewController();
        if (c) out.push_back(c);
    }
    return out;
}

// Uses the given table or the frontmost visible one; lists each visible row with its cell and
// texts, skipping rows without a cell.
std::vector<UiDriver::Row> UiDriver::rows(ui::TableView* table, Where where) const {
    ui::TableView& t = table ? *table : frontTable(where);
    std::vector<Row> out;
    for (const auto& ip : t.indexPathsForVisibleRows()) {
        auto cell = t.cellForRowAtIndexPath(ip);
        if (!cell) continue;
        out.push_back({ip, cell, visibleTexts(cell.get())});
    }
    return out;
}

std::vector<std::shared_ptr<ui::AlertView>> UiDriver::alerts() const { return ui::AlertView::visibleAlerts(); }
std::vector<std::shared_ptr<ui::ActionSheet>> UiDriver::sheets() const { return ui::ActionSheet::visibleSheets(); }
std::vector<std::shared_ptr<ui::ProgressHUD>> UiDriver::huds() const { return ui::ProgressHUD::shownHUDs(); }

// The text of the last shown HUD, or empty when none is shown.
std::string UiDriver::hudText() const {
    auto shown = huds();
    return shown.empty() ? std::string() : shown.back()->labelText();
}

std::string UiDriver::hudDetail() const {
    auto shown = huds();
    return shown.empty() ? std::string() : shown.back()->detailsLabelText();
}

bool UiDriver::keyboardVisible() const { return ui::Keyboard::shared().isVisible(); }

// Null when nothing is first responder or the responder takes no text.
ui::TextInput* UiDriver::focusedInput() const {
    return dynamic_cast<ui::TextInput*>(ui::Responder::currentFirstResponder());
}

// Everything recorded since the constructor turned recording on, or since the last
// clearNotifications.
std::vector<base::Notification> UiDriver::notifications() const {
    return base::NotificationCenter::defaultCenter().recorded();
}

std::vector<std::string> UiDriver::notificationNames() const {
    std::vector<std::string> out;
    for (const auto& n : notifications()) out.push_back(n.name);
    return out;
}

void UiDriver::clearNotifications() { base::NotificationCenter::defaultCenter().clearRecorded(); }

// Fails and stops when the driver has no fake service.
FakeService& UiDriver::service(Where where) const {
    if (!service_) fail("no fake service: call useService(service) first", where);
    return *service_;
}

std::vector<RecordedRequest> UiDriver::requests(Where where) const { return service(where).requests(); }

// An empty action falls back to the request's path.
std::vector<std::string> UiDriver::requestedActions(Where where) const {
    std::vector<std::string> out;
    for (const auto& r : requests(where)) out.push_back(r.action.empty() ? r.path : r.action);
    return out;
}

// Waits through the service itself; on timeout the message gives the count so far and each
// request's action.
void UiDriver::waitForRequests(size_t count, std::optional<double> realSeconds, Where where) {
    auto& s = service(where);
    if (!s.waitForRequests(count, realSeconds)) {
        fail("the service saw " + std::to_string(s.requestCount()) + " requests, not " + std::to_string(count) +
                 ", within " + uidriver_detail::waitedSeconds(realSeconds) + "; so far: " + quoted(requestedActions(where)),
             where);
    }
}

// ---- output

gfx::Image UiDriver::screenshot(const std::filesystem::path& path, Where where) {
    // Settles first, then captures the screen at the device's scale.
    settle(where);
    gfx::Image shot = ui::snapshotScreen(size_, ui::Device::screenScale());
    const auto bytes = gfx::Png::encode(shot);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // An empty encoding or a failed write fails the test, so the image is returned only when both
    // succeeded.
    if (bytes.empty() || !out) fail("could not write the screenshot to " + path.string(), where);
    return shot;
}

}  // namespace test
