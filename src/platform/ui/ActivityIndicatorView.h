#pragma once
#include <memory>

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

namespace base {
class Timer;
}

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// The spinning wheel of spokes. Animating turns it a spoke every 1/12 s on the clock while it is
// in a window; with hidesWhenStopped (the default) it is hidden while stopped.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    ~ActivityIndicatorView() override;

    ActivityIndicatorViewStyle style() const { return style_; }
    void setStyle(ActivityIndicatorViewStyle style);
    const gfx::Color& color() const { return color_; }
    void setColor(const gfx::Color& color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // Which spoke is brightest now (0–11).
    int phase() const { return phase_; }

    gfx::Size sizeThatFits(const gfx::Size& size) const override;
    gfx::Size intrinsicContentSize() const override { return sizeThatFits({}); }
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    void didMoveToWindow() override;
    const char* typeName() const override { return "ActivityIndicatorView"; }

private:
    void updateTicking();
    ActivityIndicatorViewStyle style_;
    gfx::Color color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    int phase_ = 0;
    std::shared_ptr<base::Timer> timer_;
};

}  // namespace ui
