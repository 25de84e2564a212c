/*
 * Draws a progress bar in three passes: the whole bar is filled with the gradient, the part beyond
 * the shown progress is veiled in translucent white, and an optional border is drawn in the start
 * colour. An animated setProgress starts a repeating timer, 60 ticks a second, that recomputes the
 * shown value from the clock and redraws until the duration has passed. isAnimating only reports
 * whether that timer exists. The numeric setters clamp their input, and non-finite values fall
 * back to a default.
 */
#include "platform/ext/GradientProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Context.h"

namespace ext {

namespace {
constexpr double kGradientFrameInterval = 1.0 / 60.0;
}

GradientProgressView::GradientProgressView(const gfx::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);
}

// Stopping the timer here ends its repeating schedule along with the view.
GradientProgressView::~GradientProgressView() { stopAnimation(); }

void GradientProgressView::setColors(const gfx::Color& start, const gfx::Color& end) {
    start_ = start;
    end_ = end;
    setNeedsDisplay();
}

void GradientProgressView::setVertical(bool vertical) {
    vertical_ = vertical;
    setNeedsDisplay();
}

void GradientProgressView::setEmptyAlpha(double alpha) {
    // A non-finite alpha counts as 0, which means no veil.
    emptyAlpha_ = std::clamp(std::isfinite(alpha) ? alpha : 0.0, 0.0, 1.0);
    setNeedsDisplay();
}

void GradientProgressView::setBorderWidth(double width) {
    borderWidth_ = std::max(0.0, std::isfinite(width) ? width : 0.0);
    setNeedsDisplay();
}

void GradientProgressView::setAnimationDuration(double seconds) {
    animationDuration_ = std::max(0.0, std::isfinite(seconds) ? seconds : 0.0);
}

void GradientProgressView::setProgress(double progress, bool animated) {
    // A count over a zero target divides into NaN or infinity; the bar shows 0 or full.
    progress_ = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    // An unanimated change, or a zero duration, shows the target at once. A zero duration never
    // reaches displayedProgress's division.
    if (!animated || animationDuration_ <= 0) {
        stopAnimation();
        shown_ = progress_;
        setNeedsDisplay();
        return;
    }
    // The animation starts from what is on screen now, so a new target set mid-animation continues
    // from there instead of jumping.
    animFrom_ = displayedProgress();
    stopAnimation();
    shown_ = animFrom_;
    animStart_ = base::Clock::shared().now();
    std::weak_ptr<ui::View> weak = weak_from_this();
    timer_ = base::Timer::scheduled(kGradientFrameInterval, true, [weak](base::Timer&) {
        if (auto self = std::static_pointer_cast<GradientProgressView>(weak.lock())) {
            self->tick();
        }
    });
}

double GradientProgressView::displayedProgress() const {
    if (!timer_) {
        return shown_;
    }
    // At t 0.5 the eased value is 0.5; at t 0.25 it is 0.15625. A change from 0.2 to 0.6 therefore
    // shows 0.2625 a quarter of the way through.
    const double t = std::clamp((base::Clock::shared().now() - animStart_) / animationDuration_, 0.0, 1.0);
    // Ease in and out, as a layer animation's default timing does.
    const double eased = t * t * (3 - 2 * t);
    return animFrom_ + (progress_ - animFrom_) * eased;
}

void GradientProgressView::tick() {
    shown_ = displayedProgress();
    // The tiny tolerance ends the animation on the tick that reaches the duration despite
    // rounding, and snaps exactly to the target.
    if (base::Clock::shared().now() - animStart_ >= animationDuration_ - 1e-9) {
        shown_ = progress_;
        stopAnimation();
    }
    setNeedsDisplay();
}

void GradientProgressView::stopAnimation() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

gfx::Color GradientProgressView::colorAt(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    const auto mix = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    return gfx::Color(mix(start_.r, end_.r), mix(start_.g, end_.g), mix(start_.b, end_.b), mix(start_.a, end_.a));
}

void GradientProgressView::draw(gfx::Context& context, const gfx::Rect&) {
    const gfx::Rect b = bounds();
    const double length = vertical_ ? b.height() : b.width();
    if (!(length > 0)) {
        return;
    }
    // The gradient as thin bands, one per device pixel along the bar.
    const int bands = std::max(1, int(std::ceil(length * context.scale())));
    const double step = length / bands;
    for (int i = 0; i < bands; ++i) {
        // Each band takes the colour at its own midpoint. Vertical bands are stacked from the
        // bottom, so t 0 is at the bottom edge. The extra 0.01 overlaps neighbouring bands.
        context.setFillColor(colorAt((i + 0.5) / bands));
        if (vertical_) {
            context.fillRect({b.x(), b.maxY() - (i + 1) * step, b.width(), step + 0.01});
        } else {
            context.fillRect({b.x() + i * step, b.y(), step + 0.01, b.height()});
        }
    }
    const double filled = std::clamp(displayedProgress(), 0.0, 1.0) * length;
    // The veil covers from the filled length to the end: the top part when vertical, the right
    // part otherwise.
    if (filled < length && emptyAlpha_ > 0) {
        context.setFillColor(gfx::Color::white().withAlpha(static_cast<float>(emptyAlpha_)));
        if (vertical_) {
            context.fillRect({b.x(), b.y(), b.width(), length - filled});
        } else {
            context.fillRect({b.x() + filled, b.y(), length - filled, b.height()});
        }
    }
    if (borderWidth_ > 0) {
        context.drawBorder(b, borderWidth_, start_, layer()->cornerRadius());
    }
}

}  // namespace ext
