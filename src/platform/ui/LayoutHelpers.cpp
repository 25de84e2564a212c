/*
 * Sets view frames directly. VerticalStack places views top-down in a container at one shared
 * width. BottomPin keeps a view a set distance above its superview's bottom edge, either moving it
 * or stretching it down from a fixed top. KeyboardFollower drives a BottomPin, adding the part of
 * the keyboard that covers the pinned view's superview and animating with the keyboard. Views are
 * held weakly, and gone ones are skipped. The free functions place a view once against its
 * superview; some also set autoresizing masks so later superview resizes keep the placement.
 */
#include "platform/ui/LayoutHelpers.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/ui/Keyboard.h"

namespace ui {

// ---- VerticalStack

VerticalStack::VerticalStack(std::shared_ptr<View> container, double top, double left, double right)
    : container_(container), top_(top), left_(left), right_(right) {}

void VerticalStack::add(const std::shared_ptr<View>& view, double height, double spacingBefore) {
    if (!view) return;
    auto container = container_.lock();
    // A view that is already the container's subview is not added again. Each add lays out the
    // whole stack again.
    if (container && view->superview() != container) container->addSubview(view);
    entries_.push_back({view, height, spacingBefore});
    apply();
}

VerticalStack::Entry* VerticalStack::find(const View* view) {
    for (auto& e : entries_) {
        // Returns the first matching entry; a null argument matches an entry whose view is gone.
        if (e.view.lock().get() == view) return &e;
    }
    return nullptr;
}

const VerticalStack::Entry* VerticalStack::find(const View* view) const {
    return const_cast<VerticalStack*>(this)->find(view);
}

void VerticalStack::setHeight(const View* view, double height) {
    if (auto* e = find(view)) {
        e->height = height;
        apply();
    }
}

double VerticalStack::height(const View* view) const {
    const Entry* e = find(view);
    // A view that is not in the stack reports 0.
    return e ? e->height : 0;
}

void VerticalStack::setSpacingBefore(const View* view, double spacing) {
    if (auto* e = find(view)) {
        e->spacing = spacing;
        apply();
    }
}

double VerticalStack::contentHeight() const {
    double y = top_;
    for (const auto& e : entries_) {
        if (e.view.expired()) continue;
        // Example: top 10 with entries (spacing 0, height 44) and (spacing 8, height 30) gives 92,
        // the same y that apply() ends at.
        y += e.spacing + e.height;
    }
    return y;
}

void VerticalStack::apply() {
    auto container = container_.lock();
    if (!container) return;
    // Example: a container 320 wide with insets of 16 on each side gives 288. Insets wider than
    // the container give 0.
    const double width = std::max(0.0, container->bounds().width() - left_ - right_);
    double y = top_;
    for (const auto& e : entries_) {
        auto view = e.view.lock();
        if (!view) continue;
        y += e.spacing;
        view->setFrame(gfx::Rect(left_, y, width, e.height));
        y += e.height;
    }
}

// ---- BottomPin

BottomPin::BottomPin(std::shared_ptr<View> view, double distance, std::optional<double> fixedTop)
    : view_(view), distance_(distance), fixedTop_(fixedTop) {
    // The pin is applied at once, so a view without a superview stays where it is until the next
    // setter.
    apply();
}

void BottomPin::setDistance(double distance) {
    distance_ = distance;
    apply();
}

void BottomPin::setFixedTop(std::optional<double> top) {
    fixedTop_ = top;
    apply();
}

void BottomPin::apply() {
    auto view = view_.lock();
    if (!view) return;
    auto super = view->superview();
    if (!super) return;
    // Example: superview height 600 and distance 20 put the bottom edge at 580.
    const double bottom = super->bounds().height() - distance_;
    gfx::Rect f = view->frame();
    if (fixedTop_) {
        // The view stretches from the fixed top to the bottom edge; its height is at least 0.
        f = gfx::Rect(f.x(), *fixedTop_, f.width(), std::max(0.0, bottom - *fixedTop_));
    } else {
        // The height is kept and the view moves: a view 44 high lands at y 536. x and width are
        // kept.
        f = gfx::Rect(f.x(), bottom - f.height(), f.width(), f.height());
    }
    view->setFrame(f);
}

// ---- KeyboardFollower

KeyboardFollower::KeyboardFollower(std::shared_ptr<BottomPin> pin)
    : pin_(std::move(pin)), resting_(pin_ ? pin_->distance() : 0) {
    auto& center = base::NotificationCenter::defaultCenter();
    showToken_ = center.addObserver(Keyboard::WillShowNotification,
                                    [this](const base::Notification& n) { keyboardChanged(n, true); });
    hideToken_ = center.addObserver(Keyboard::WillHideNotification,
                                    [this](const base::Notification& n) { keyboardChanged(n, false); });
}

KeyboardFollower::~KeyboardFollower() = default;

void KeyboardFollower::setRestingDistance(double distance) {
    resting_ = distance;
    // Applied without animation, and the current keyboard overlap is added.
    if (pin_) pin_->setDistance(resting_ + overlap_);
    if (onChange) onChange(resting_ + overlap_);
}

void KeyboardFollower::keyboardChanged(const base::Notification& note, bool showing) {
    double overlap = 0;
    if (showing) {
        const gfx::Rect keyboard = Keyboard::frameFromUserInfo(note.userInfo(), Keyboard::FrameEndUserInfoKey);
        // Without a superview in a window, the full keyboard height counts.
        overlap = keyboard.height();
        // Only the part of the keyboard that covers the pinned view's superview counts.
        auto view = pin_ ? pin_->view() : nullptr;
        auto super = view ? view->superview() : nullptr;
        if (super && super->window()) {
            const gfx::Rect inWindow = super->convertRectToView(super->bounds(), nullptr);
            // Example: superview bottom at 800 in the window and keyboard at y 600, 300 high, give
            // 200. A superview ending above the keyboard gives 0.
            overlap = std::clamp(inWindow.maxY() - keyboard.y(), 0.0, keyboard.height());
        }
    }
    // A hide leaves the overlap at 0, which returns the pin to its resting distance.
    overlap_ = overlap;
    double duration = Keyboard::kAnimationDuration;
    if (const auto& info = note.userInfo(); info.is_object() && info.contains(Keyboard::AnimationDurationUserInfoKey) &&
                                            info[Keyboard::AnimationDurationUserInfoKey].is_number()) {
        duration = info[Keyboard::AnimationDurationUserInfoKey].get<double>();
    }
    const double distance = resting_ + overlap_;
    View::animate(duration, [this, distance] {
        if (pin_) pin_->setDistance(distance);
    });
    // onChange gets the target distance at once, not when the animation ends.
    if (onChange) onChange(distance);
}

// ---- one-shot helpers

void fillRightOf(View& view, const View& leading, double gap, double trailing) {
    auto super = view.superview();
    // Without a superview, the view's current right edge is kept.
    const double right = super ? super->bounds().width() - trailing : view.frame().maxX();
    const double x = leading.frame().maxX() + gap;
    const gfx::Rect f = view.frame();
    // Example: superview 320 wide, trailing 16, leading maxX 100, gap 8 give x 108 and width 196.
    view.setFrame(gfx::Rect(x, f.y(), std::max(0.0, right - x), f.height()));
}

void pinToEdges(View& view, const gfx::Insets& insets) {
    auto super = view.superview();
    if (!super) return;
    const gfx::Rect b = super->bounds();
    // The superview's bounds are taken from origin 0 and inset; the mask lets the view resize with
    // its superview.
    view.setFrame(gfx::Rect(0, 0, b.width(), b.height()).inset(insets));
    view.setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

void pinTop(View& view, double top, double height) {
    auto super = view.superview();
    if (!super) return;
    view.setFrame(gfx::Rect(0, top, super->bounds().width(), height));
    // Full width at `top`; the flexible bottom margin keeps the top distance when the superview
    // resizes.
    view.setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
}

void pinBottom(View& view, double bottom, double height) {
    auto super = view.superview();
    if (!super) return;
    const gfx::Rect b = super->bounds();
    // Example: superview height 600, bottom 0 and height 49 give y 551; the flexible top margin
    // keeps the view at the bottom.
    view.setFrame(gfx::Rect(0, b.height() - bottom - height, b.width(), height));
    view.setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
}

}  // namespace ui
