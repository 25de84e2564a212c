#pragma once
#include <optional>

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

namespace ui {

// A thin bar filling from the left as progress goes from 0 to 1.
class ProgressView : public View {
public:
    enum class Style { Default, Bar };
    static constexpr double kDefaultHeight = 2;

    explicit ProgressView(const gfx::Rect& frame = {});
    explicit ProgressView(Style style) : ProgressView(gfx::Rect{}) { style_ = style; }
    ~ProgressView() override;

    double progress() const { return progress_; }
    // Clamped to 0…1; animated changes show their end value at once, as view animations do.
    void setProgress(double progress, bool animated = false);
    Style progressViewStyle() const { return style_; }
    void setProgressViewStyle(Style style) { style_ = style; }
    // The filled part: the tint colour unless set.
    const gfx::Color& progressTintColor() const;
    void setProgressTintColor(const gfx::Color& color);
    const gfx::Color& trackTintColor() const { return trackTintColor_; }
    void setTrackTintColor(const gfx::Color& color);

    gfx::Size sizeThatFits(const gfx::Size& size) const override { return {size.width, kDefaultHeight}; }
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    const char* typeName() const override { return "ProgressView"; }

private:
    double progress_ = 0;
    Style style_ = Style::Default;
    std::optional<gfx::Color> progressTintColor_;
    gfx::Color trackTintColor_ = gfx::Color::withWhite(0.72f);
};

}  // namespace ui
