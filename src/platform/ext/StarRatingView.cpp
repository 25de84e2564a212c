/*
 * Draws and edits a star rating. Setters store the state and request a redraw, and touch tracking
 * turns x positions into values through valueForLocation. For each star, draw() picks a full, half
 * or empty picture. The value passes through clampedValue on every setter and touch. Stars without
 * a given picture are drawn once per fill, size and colour and kept in a process-wide cache.
 */
#include "platform/ext/StarRatingView.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

#include "platform/gfx/Context.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Touch.h"

namespace ext {

StarRatingView::StarRatingView(const gfx::Rect& frame) : ui::Control(frame) {
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);
}

StarRatingView::~StarRatingView() = default;

// There is at least one star, so the cell width divisions never divide by zero; the current value
// is re-clamped to the new range.
void StarRatingView::setMaximumValue(int value) {
    maximumValue_ = std::max(1, value);
    value_ = clampedValue(value_);
    setNeedsDisplay();
}

void StarRatingView::setMinimumValue(double value) {
    minimumValue_ = std::clamp(std::isfinite(value) ? value : 0.0, 0.0, double(maximumValue_));
    value_ = clampedValue(value_);
    setNeedsDisplay();
}

// NaN and infinities fall to the minimum, not to either end of the range.
double StarRatingView::clampedValue(double value) const {
    if (!std::isfinite(value)) {
        return minimumValue_;
    }
    return std::clamp(value, minimumValue_, double(maximumValue_));
}

void StarRatingView::setValue(double value) {
    value_ = clampedValue(value);
    setNeedsDisplay();
}

void StarRatingView::setAllowsHalfStars(bool on) {
    allowsHalfStars_ = on;
    setNeedsDisplay();
}

void StarRatingView::setSpacing(double spacing) {
    spacing_ = std::max(0.0, spacing);
    setNeedsDisplay();
}

void StarRatingView::setEmptyStarImage(const gfx::Image& image) {
    empty_ = image;
    setNeedsDisplay();
}

void StarRatingView::setHalfStarImage(const gfx::Image& image) {
    half_ = image;
    setNeedsDisplay();
}

void StarRatingView::setFilledStarImage(const gfx::Image& image) {
    filled_ = image;
    setNeedsDisplay();
}

void StarRatingView::setStarColor(const gfx::Color& color) {
    starColor_ = color;
    setNeedsDisplay();
}

// The cell width is width / maximumValue, and the !(cell > 0) form also catches a NaN width. With
// whole stars the value rounds up: in a 250-wide view with five stars (cell 50), x = 130 gives
// ceil(2.6) = 3, and x = 0 gives 0 before clamping.
double StarRatingView::valueForLocation(double x) const {
    const double cell = bounds().width() / maximumValue_;
    if (!(cell > 0)) {
        return minimumValue_;
    }
    double value = x / cell;
    if (allowsHalfStars_) {
        // The left half of a star gives the half.
        const double whole = std::floor(value);
        // For example 2.3 gives 2.5, 2.6 gives 3, and exactly 2.0 gives 2.5.
        value = (value - whole) > 0.5 ? whole + 1 : whole + 0.5;
    } else {
        value = std::ceil(value);
    }
    return clampedValue(value);
}

// The side is the smaller of the height and cell - spacing, never negative, and the star is
// centred in its cell and in the view's height. Example: 250x40 with five stars and spacing 5
// gives cell 50 and side 40, so star 2 is at x = 100 + 5 = 105, y = 0.
gfx::Rect StarRatingView::starFrame(int index) const {
    const double cell = bounds().width() / maximumValue_;
    const double side = std::max(0.0, std::min(bounds().height(), cell - spacing_));
    return {cell * index + (cell - side) / 2, (bounds().height() - side) / 2, side, side};
}

// An unchanged value does nothing, so moving within one cell sends no repeat actions. send chooses
// whether the action fires now.
void StarRatingView::takeTouch(const ui::Touch& touch, bool send) {
    const double value = valueForLocation(touch.locationInView(this).x);
    if (value == value_) {
        return;
    }
    value_ = value;
    setNeedsDisplay();
    if (send) {
        sendActionsForControlEvents(ui::ControlEventValueChanged);
    }
}

// A disabled control refuses tracking. The start value lets endTracking decide whether the whole
// drag changed anything.
bool StarRatingView::beginTrackingWithTouch(const ui::Touch& touch, const ui::Event&) {
    if (!isEnabled()) {
        return false;
    }
    valueAtTouchStart_ = value_;
    takeTouch(touch, continuous_);
    return true;
}

bool StarRatingView::continueTrackingWithTouch(const ui::Touch& touch, const ui::Event&) {
    takeTouch(touch, continuous_);
    return true;
}

// The touch may be null, and then the value stays as tracked. In non-continuous mode one action is
// sent, compared only against the start value, so a drag that returns to it sends none.
void StarRatingView::endTrackingWithTouch(const ui::Touch* touch, const ui::Event*) {
    if (touch) {
        takeTouch(*touch, continuous_);
    }
    if (!continuous_ && value_ != valueAtTouchStart_) {
        sendActionsForControlEvents(ui::ControlEventValueChanged);
    }
}

// The cache key uses only the fill, the side and the r, g, b components, and entries are never
// removed. The mutex guards the shared cache. A failed context returns a null image without
// caching it.
gfx::Image StarRatingView::drawnStar(StarFill fill, double side, const gfx::Color& color) {
    static std::mutex mutex;
    static std::map<std::string, gfx::Image> cache;
    const std::string key = std::to_string(int(fill)) + "/" + std::to_string(side) + "/" + std::to_string(color.r) +
                            "," + std::to_string(color.g) + "," + std::to_string(color.b);
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    auto c = gfx::Context::create({side, side}, 2.0);
    if (!c) {
        return {};
    }
    gfx::Path star;
    // Ten points alternate between the outer and inner radius every 36 degrees, starting at -π/2,
    // with the centre set slightly below the middle.
    const double cx = side / 2, cy = side * 0.53, outer = side * 0.48, inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const gfx::Point p{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (i == 0) {
            star.moveTo(p);
        } else {
            star.lineTo(p);
        }
    }
    star.close();
    // The light grey base is drawn for every fill. The colour then covers it fully, or only its
    // left half through the clip for a half star.
    c->setFillColor(gfx::Color::withWhite(0.86f));
    c->fillPath(star);
    if (fill != StarFill::Empty) {
        c->save();
        if (fill == StarFill::Half) {
            c->clipToRect({0, 0, side / 2, side});
        }
        c->setFillColor(color);
        c->fillPath(star);
        c->restore();
    }
    gfx::Image image = c->makeImage();
    cache.emplace(key, image);
    return image;
}

// Example: value 2.5 with half stars gives stars 0 and 1 full, star 2 half, and stars 3 and 4
// empty; without half stars, star 2 stays empty. A disabled control draws its stars at 0.8 of the
// current alpha.
void StarRatingView::draw(gfx::Context& context, const gfx::Rect&) {
    for (int i = 0; i < maximumValue_; ++i) {
        const gfx::Rect frame = starFrame(i);
        if (frame.isEmpty()) {
            continue;
        }
        StarFill fill = StarFill::Empty;
        if (value_ >= i + 1) {
            fill = StarFill::Full;
        } else if (value_ > i && allowsHalfStars_) {
            fill = StarFill::Half;
        }
        const gfx::Image& given = fill == StarFill::Full ? filled_ : fill == StarFill::Half ? half_ : empty_;
        const gfx::Image picture = given.isNull() ? drawnStar(fill, frame.width(), starColor_) : given;
        context.save();
        if (!isEnabled()) {
            context.setAlpha(context.alpha() * 0.8);
        }
        context.drawImage(picture, frame);
        context.restore();
    }
}

}  // namespace ext
