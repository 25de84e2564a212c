#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// Control events, combinable as a mask (the platform's bit values).
enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

// Control states, combinable; Normal is the absence of the others.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into actions: a list of target-actions per control event, fired
// as a touch goes down, drags and lifts inside or outside (70 pt around the bounds still
// count as inside). A plain Control with a clear background is a tap catcher.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    using ActionId = std::uint64_t;

    // How far outside its bounds a tracked touch still counts as inside.
    static constexpr double kDragOutsideMargin = 70;

    explicit Control(const gfx::Rect& frame = {});
    ~Control() override;

    // ---- target-actions
    // Adds `action` for every event in `events`; the id removes it again. With a name (the
    // action's selector, say "onLike") the same name for the same events is not added twice:
    // the existing id comes back.
    ActionId addTarget(unsigned events, Action action, std::string name = {});
    void removeTarget(ActionId id);
    // Removes the actions for any of `events` (all of them by default).
    void removeAllTargets(unsigned events = ControlEventAllEvents);
    // Names of the named actions registered for any of `events`, in the order added.
    std::vector<std::string> actionsForControlEvents(unsigned events) const;
    bool hasActionsForControlEvents(unsigned events) const;
    // Runs the actions of every event in `events`, in the order they were added.
    void sendActionsForControlEvents(unsigned events);

    // ---- state
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;
    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a);

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // ---- tracking hooks (the platform's names); return false to stop tracking
    virtual bool beginTrackingWithTouch(const Touch& touch, const Event& event) { return true; }
    virtual bool continueTrackingWithTouch(const Touch& touch, const Event& event) { return true; }
    virtual void endTrackingWithTouch(const Touch* touch, const Event* event) {}
    virtual void cancelTrackingWithEvent(const Event* event) {}

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    // An enabled control takes its own single taps: its ancestors' one-tap recognizers do
    // not begin on it (a button in a tappable cell fires only the button).
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

    const char* typeName() const override { return "Control"; }

protected:
    // Called after enabled / selected / highlighted changed.
    virtual void stateDidChange() {}

private:
    struct Target {
        ActionId id;
        unsigned events;
        Action action;
        std::string name;
    };
    bool insideTrackingArea(const Touch& touch) const;
    void stopTracking();

    std::vector<Target> targets_;
    ActionId nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    std::uint64_t trackedTouch_ = 0;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace ui
