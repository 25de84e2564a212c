#pragma once
#include "platform/gfx/Image.h"
#include "platform/ui/Control.h"

namespace ext {

// A row of stars that shows and takes a rating. The bounds are cut into maximumValue equal
// cells, one star centred in each (as large as the cell allows, `spacing` apart). A touch
// sets the value from its x: x / cell width rounded up to a whole star (or a half with
// allowsHalfStars), clamped to [minimumValue, maximumValue]; a change sends the value-changed
// actions (while dragging when continuous, else when the touch ends).
class StarRatingView : public ui::Control {
public:
    explicit StarRatingView(const gfx::Rect& frame = {});
    ~StarRatingView() override;

    int maximumValue() const { return maximumValue_; }
    void setMaximumValue(int value);
    double minimumValue() const { return minimumValue_; }
    void setMinimumValue(double value);
    double value() const { return value_; }
    // Clamped to [minimumValue, maximumValue]; sends no action.
    void setValue(double value);
    bool allowsHalfStars() const { return allowsHalfStars_; }
    void setAllowsHalfStars(bool on);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);

    // Without pictures the control draws its own stars.
    void setEmptyStarImage(const gfx::Image& image);
    void setHalfStarImage(const gfx::Image& image);
    void setFilledStarImage(const gfx::Image& image);
    const gfx::Image& emptyStarImage() const { return empty_; }
    const gfx::Image& halfStarImage() const { return half_; }
    const gfx::Image& filledStarImage() const { return filled_; }
    gfx::Color starColor() const { return starColor_; }
    void setStarColor(const gfx::Color& color);

    // The value a touch at `x` (own coordinates) gives.
    double valueForLocation(double x) const;
    // The frame of star i (0-based) in own coordinates.
    gfx::Rect starFrame(int index) const;

    bool beginTrackingWithTouch(const ui::Touch& touch, const ui::Event& event) override;
    bool continueTrackingWithTouch(const ui::Touch& touch, const ui::Event& event) override;
    void endTrackingWithTouch(const ui::Touch* touch, const ui::Event* event) override;
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    const char* typeName() const override { return "StarRatingView"; }

    // The drawn stars (empty, half, full) at `side` points.
    enum class StarFill { Empty, Half, Full };
    static gfx::Image drawnStar(StarFill fill, double side, const gfx::Color& color);

protected:
    void stateDidChange() override { setNeedsDisplay(); }

private:
    double clampedValue(double value) const;
    void takeTouch(const ui::Touch& touch, bool send);

    int maximumValue_ = 5;
    double minimumValue_ = 0;
    double value_ = 0;
    bool allowsHalfStars_ = false;
    bool continuous_ = true;
    double spacing_ = 5;
    double valueAtTouchStart_ = 0;
    gfx::Image empty_, half_, filled_;
    gfx::Color starColor_ = gfx::Color::fromRGB255(255, 187, 0);
};

}  // namespace ext
