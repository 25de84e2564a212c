/*
 * Draws a progress bar: a track rectangle, filled only in the Default style, and on top a progress
 * rectangle whose width is the bounds' width times the stored fraction. The setters here store
 * their value and request a redraw.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Context.h"

namespace ui {

ProgressView::ProgressView(const gfx::Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
    // A frame with zero height and some width gets the default height of 2, so the bar is not
    // invisible.
    if (frame.height() == 0 && frame.width() > 0) setFrame({frame.origin, {frame.width(), kDefaultHeight}});
}

ProgressView::~ProgressView() = default;

void ProgressView::setProgress(double progress, bool) {
    if (std::isnan(progress)) progress = 0;
    // NaN becomes 0 before clamping; then 1.5 becomes 1 and -0.2 becomes 0.
    progress_ = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
    markDisplayChanged();
}

const gfx::Color& ProgressView::progressTintColor() const {
    return progressTintColor_ ? *progressTintColor_ : tintColor();
}

void ProgressView::setProgressTintColor(const gfx::Color& color) {
    progressTintColor_ = color;
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const gfx::Color& color) {
    trackTintColor_ = color;
    setNeedsDisplay();
}

void ProgressView::draw(gfx::Context& context, const gfx::Rect&) {
    const gfx::Rect b = bounds();
    if (style_ == Style::Default) {
        context.setFillColor(trackTintColor_);
        context.fillRect(b);
    }
    context.setFillColor(progressTintColor());
    context.fillRect({b.x(), b.y(), b.width() * progress_, b.height()});
}

}  // namespace ui
