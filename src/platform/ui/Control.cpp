/*
 * A touch-driven control that keeps target-actions keyed by event bit masks and tracks one touch
 * at a time. The touch handlers update tracking and the highlighted state, call the begin,
 * continue, end and cancel tracking hooks, and fire the matching control events through
 * sendActionsForControlEvents. While disabled, touches go to View's own handling and the state
 * gains the disabled bit.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/GestureRecognizer.h"

namespace ui {

Control::Control(const gfx::Rect& frame) : View(frame) {}

Control::~Control() = default;

// ---- target-actions

Control::ActionId Control::addTarget(unsigned events, Action action, std::string name) {
    // A missing action or an empty event mask registers nothing and returns 0.
    if (!action || events == 0) return 0;
    if (!name.empty()) {
        for (const auto& t : targets_) {
            // A named target with the same name and the exact same event mask is not added twice;
            // its existing id comes back. Unnamed targets are always added.
            if (t.name == name && t.events == events) return t.id;
        }
    }
    const ActionId id = nextId_++;
    targets_.push_back(Target{id, events, std::move(action), std::move(name)});
    return id;
}

void Control::removeTarget(ActionId id) {
    std::erase_if(targets_, [id](const Target& t) { return t.id == id; });
}

void Control::removeAllTargets(unsigned events) {
    // Only the given bits are cleared, and a target is dropped once it has none left. Targets also
    // bound to other events survive.
    for (auto& t : targets_) t.events &= ~events;
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

std::vector<std::string> Control::actionsForControlEvents(unsigned events) const {
    std::vector<std::string> out;
    for (const auto& t : targets_) {
        // Unnamed targets match but are not listed.
        if ((t.events & events) && !t.name.empty()) out.push_back(t.name);
    }
    return out;
}

bool Control::hasActionsForControlEvents(unsigned events) const {
    return std::any_of(targets_.begin(), targets_.end(), [events](const Target& t) { return t.events & events; });
}

void Control::sendActionsForControlEvents(unsigned events) {
    // An action may remove targets or drop the control: work on a copy, keep us alive.
    auto keep = weak_from_this().lock();
    // Targets added by an action during this round are not in due, so they do not run until the
    // next send.
    std::vector<Target> due;
    for (const auto& t : targets_) {
        if (t.events & events) due.push_back(t);
    }
    for (auto& t : due) {
        // Removed by an earlier action of this round: skip it.
        if (std::none_of(targets_.begin(), targets_.end(), [&](const Target& x) { return x.id == t.id; })) continue;
        t.action(*this);
    }
}

// ---- state

unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) {
        // Disabling drops any tracked touch and clears the highlight directly, so stateDidChange
        // runs only once for the change.
        stopTracking();
        highlighted_ = false;
    }
    stateDidChange();
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
    hAlign_ = a;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
    vAlign_ = a;
    setNeedsLayout();
}

// ---- tracking

bool Control::insideTrackingArea(const Touch& touch) const {
    // The hit area is the bounds grown by kDragOutsideMargin on every side, so a drag slightly
    // outside still counts as inside.
    return bounds().insetBy(-kDragOutsideMargin, -kDragOutsideMargin).contains(touch.locationInView(this));
}

void Control::stopTracking() {
    tracking_ = false;
    touchInside_ = false;
    trackedTouch_ = 0;
}

static const Touch* controlFindTouch(const TouchSet& touches, std::uint64_t id) {
    for (const auto& t : touches) {
        if (t->id == id) return t.get();
    }
    return nullptr;
}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
    if (!enabled_) {
        View::touchesBegan(touches, event);
        return;
    }
    // Only the first touch is tracked; touches arriving while one is tracked are ignored.
    if (tracking_ || touches.empty()) return;
    // Keeps the control alive while hooks and actions run, in case one of them drops its last
    // owner.
    auto keep = weak_from_this().lock();
    const Touch& touch = *touches.front();
    tracking_ = true;
    touchInside_ = true;
    trackedTouch_ = touch.id;
    setHighlighted(true);
    // A refusing hook stops tracking, yet the touch-down events below are still sent.
    if (!beginTrackingWithTouch(touch, event)) {
        stopTracking();
        setHighlighted(false);
    }
    // A tapCount above 1 adds TouchDownRepeat to TouchDown.
    sendActionsForControlEvents(touch.tapCount > 1 ? (ControlEventTouchDown | ControlEventTouchDownRepeat)
                                                   : ControlEventTouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!enabled_) {
        View::touchesMoved(touches, event);
        return;
    }
    const Touch* touch = tracking_ ? controlFindTouch(touches, trackedTouch_) : nullptr;
    if (!touch) return;
    auto keep = weak_from_this().lock();
    const bool wasInside = touchInside_;
    touchInside_ = insideTrackingArea(*touch);
    setHighlighted(touchInside_);
    // The hook can end tracking mid-drag; when it does, no drag events are sent for this move.
    if (!continueTrackingWithTouch(*touch, event)) {
        stopTracking();
        setHighlighted(false);
        return;
    }
    unsigned events = touchInside_ ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Crossing the edge of the tracking area adds Enter or Exit; for example, moving out sends
    // DragOutside | DragExit.
    if (wasInside != touchInside_) events |= touchInside_ ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!enabled_) {
        View::touchesEnded(touches, event);
        return;
    }
    const Touch* touch = tracking_ ? controlFindTouch(touches, trackedTouch_) : nullptr;
    if (!touch) return;
    auto keep = weak_from_this().lock();
    // Inside is measured before the tracking state is cleared, and it decides between
    // TouchUpInside and TouchUpOutside.
    const bool inside = insideTrackingArea(*touch);
    stopTracking();
    setHighlighted(false);
    endTrackingWithTouch(touch, &event);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!enabled_) {
        View::touchesCancelled(touches, event);
        return;
    }
    if (!tracking_ || !controlFindTouch(touches, trackedTouch_)) return;
    auto keep = weak_from_this().lock();
    stopTracking();
    setHighlighted(false);
    cancelTrackingWithEvent(&event);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    // The control's own recognizers, detached ones, and any recognizer while the control is
    // disabled are not held back.
    if (!enabled_ || recognizer.view() == this || !recognizer.view()) return true;
    auto* tap = dynamic_cast<TapGestureRecognizer*>(&recognizer);
    if (!tap || tap->numberOfTapsRequired != 1 || tap->numberOfTouchesRequired != 1) return true;
    // A single-tap, single-touch recognizer on an ancestor would take the control's taps, so it
    // may not begin.
    return !isDescendantOfView(recognizer.view());
}

}  // namespace ui
