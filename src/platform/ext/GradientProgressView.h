#pragma once
#include <memory>

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

namespace base {
class Timer;
}

namespace ext {

// A progress bar whose filled part is a two-colour gradient (left to right, or bottom to top
// when vertical) and whose empty part is the same gradient veiled in white at `emptyAlpha`.
// Progress runs 0…1; an animated change moves the shown progress over animationDuration on
// the clock.
class GradientProgressView : public ui::View {
public:
    explicit GradientProgressView(const gfx::Rect& frame = {});
    ~GradientProgressView() override;

    void setColors(const gfx::Color& start, const gfx::Color& end);
    const gfx::Color& startColor() const { return start_; }
    const gfx::Color& endColor() const { return end_; }
    bool isVertical() const { return vertical_; }
    void setVertical(bool vertical);
    double emptyAlpha() const { return emptyAlpha_; }
    void setEmptyAlpha(double alpha);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds);

    // The target; a value that is not a number counts as 0, the rest is clamped to 0…1.
    double progress() const { return progress_; }
    void setProgress(double progress, bool animated = true);
    // What the bar shows now (moves towards progress() while animating).
    double displayedProgress() const;
    bool isAnimating() const { return timer_ != nullptr; }

    // The colour of the gradient at fraction t (0 start, 1 end).
    gfx::Color colorAt(double t) const;

    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    const char* typeName() const override { return "GradientProgressView"; }

private:
    void stopAnimation();
    void tick();

    gfx::Color start_ = gfx::Color::fromRGB255(135, 169, 255);
    gfx::Color end_ = gfx::Color::fromRGB255(71, 255, 175);
    bool vertical_ = false;
    double emptyAlpha_ = 0.85;
    double borderWidth_ = 0;
    double animationDuration_ = 1.0;
    double progress_ = 0;
    double shown_ = 0;
    double animFrom_ = 0;
    double animStart_ = 0;
    std::shared_ptr<base::Timer> timer_;
};

}  // namespace ext
