/*
 * Draws a spinner of twelve spokes and moves the brightest spoke forward on a repeating timer.
 * startAnimating, stopAnimating and moves between windows all go through updateTicking, which
 * keeps a timer only while the view animates inside a window. Each tick advances phase_ and asks
 * for a redraw; draw fades each spoke by how far it trails phase_. The style sets both the side
 * (37 for WhiteLarge, 20 otherwise) and the default color, and setStyle overwrites any color set
 * before it.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/RunLoop.h"
#include "platform/gfx/Context.h"

namespace ui {
namespace {

constexpr int kActivitySpokes = 12;

double activitySide(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
}

gfx::Color activityDefaultColor(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::Gray ? gfx::Color::gray() : gfx::Color::white();
}

}  // namespace

// Starts hidden and ignores touches: hidesWhenStopped defaults to true and the spinner is not
// animating yet.
ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(gfx::Rect(0, 0, activitySide(style), activitySide(style))), style_(style), color_(activityDefaultColor(style)) {
    setUserInteractionEnabled(false);
    setOpaque(false);
    setHidden(true);
}

// Stops the run loop from calling the timer once the view is gone.
ActivityIndicatorView::~ActivityIndicatorView() {
    if (timer_) timer_->invalidate();
}

void ActivityIndicatorView::setStyle(ActivityIndicatorViewStyle style) {
    style_ = style;
    color_ = activityDefaultColor(style);
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const gfx::Color& color) {
    color_ = color;
    setNeedsDisplay();
}

// The setting takes effect now only when stopped; a running spinner stays visible until
// stopAnimating applies it.
void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    setHidden(false);
    updateTicking();
}

// There is no early return, so stopping an already stopped spinner still hides it when
// hidesWhenStopped is set.
void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    updateTicking();
    if (hidesWhenStopped_) setHidden(true);
}

// Entering or leaving a window starts or stops the timer.
void ActivityIndicatorView::didMoveToWindow() {
    View::didMoveToWindow();
    updateTicking();
}

// The wheel turns only while it animates inside a window: one that nobody can see (an
// overlay taken off the screen while still animating, a spinner not yet shown) keeps no
// timer waking the loop twelve times a second.
void ActivityIndicatorView::updateTicking() {
    const bool tick = animating_ && window() != nullptr;
    if (!tick) {
        if (timer_) timer_->invalidate();
        timer_.reset();
        return;
    }
    // An existing timer is kept, so a repeated call does not stack timers. The callback holds only
    // a weak pointer, so the timer does not keep the view alive. The phase wraps within 0–11.
    if (timer_) return;
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = base::Timer::scheduled(1.0 / kActivitySpokes, true, [weak](base::Timer&) {
        auto self = std::static_pointer_cast<ActivityIndicatorView>(weak.lock());
        if (!self) return;
        self->phase_ = (self->phase_ + 1) % kActivitySpokes;
        self->setNeedsDisplay();
    });
}

gfx::Size ActivityIndicatorView::sizeThatFits(const gfx::Size&) const {
    return {activitySide(style_), activitySide(style_)};
}

// Spokes run from 0.5 to 0.9 of the radius, and the line width is 20% of the radius, at least 1.5.
// The −π/2 offset puts spoke 0 at the top. Example: with phase 3, spoke 3 has age 0 and alpha 1,
// spoke 2 has age 1 and alpha 0.93, and spoke 4 has age 11 and alpha 0.23.
void ActivityIndicatorView::draw(gfx::Context& context, const gfx::Rect&) {
    const gfx::Rect b = bounds();
    const double radius = std::min(b.width(), b.height()) / 2;
    if (radius <= 0) return;
    const gfx::Point c = b.center();
    context.save();
    context.setLineWidth(std::max(1.5, radius * 0.2));
    context.setLineCap(gfx::LineCap::Round);
    for (int i = 0; i < kActivitySpokes; ++i) {
        // The brightest spoke leads; the ones behind it fade.
        const int age = (phase_ - i + kActivitySpokes) % kActivitySpokes;
        const float alpha = 1.0f - 0.07f * static_cast<float>(age);
        const double angle = 2 * std::numbers::pi * i / kActivitySpokes - std::numbers::pi / 2;
        const double cs = std::cos(angle), sn = std::sin(angle);
        context.setStrokeColor(color_.withAlpha(color_.a * alpha));
        context.beginPath();
        context.moveTo(c.x + cs * radius * 0.5, c.y + sn * radius * 0.5);
        context.addLineTo(c.x + cs * radius * 0.9, c.y + sn * radius * 0.9);
        context.strokePath();
    }
    context.restore();
}

}  // namespace ui
