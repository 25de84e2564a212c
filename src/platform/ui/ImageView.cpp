/*
 * Draws one picture in the bounds, placed by the content mode: the current animation frame, the
 * highlighted picture, or the plain one. Setters store the picture and ask for a redraw.
 * startAnimating schedules a repeating timer that steps animationFrame_ through the list and
 * counts cycles; stopAnimating and the destructor invalidate it. displayedImage makes the choice
 * for draw, sizeThatFits and intrinsicContentSize, so the frame counter only shows while the timer
 * lives. imageRect is a pure placement function that draw applies to the shown picture's size.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/base/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/ScaledPicture.h"

namespace ui {

ImageView::ImageView(const gfx::Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

ImageView::ImageView(const gfx::Image& image, const gfx::Image& highlightedImage)
    : ImageView(gfx::Rect({0, 0}, image.size())) {
    image_ = image;
    highlightedImage_ = highlightedImage;
}

ImageView::~ImageView() {
    if (animationTimer_) animationTimer_->invalidate();
}

void ImageView::setImage(const gfx::Image& image) {
    // Setting an equal picture (same bitmap, scale, orientation and caps) returns early, so
    // setting the same picture again causes no redraw.
    if (image_.sameBitmap(image) && image_.scale() == image.scale() && image_.orientation() == image.orientation() &&
        image_.capInsets() == image.capInsets()) {
        return;
    }
    image_ = image;
    setNeedsDisplay();
    markDisplayChanged();
}

void ImageView::setHighlightedImage(const gfx::Image& image) {
    highlightedImage_ = image;
    setNeedsDisplay();
    markDisplayChanged();
}

void ImageView::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
    markDisplayChanged();
}

const gfx::Image& ImageView::displayedImage() const {
    // The animation frame wins only while the timer lives and the index is within the list;
    // otherwise the highlighted picture is used only when highlighted and non-empty.
    if (animationTimer_ && animationFrame_ < animationImages_.size()) return animationImages_[animationFrame_];
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

void ImageView::setAnimationImages(std::vector<gfx::Image> images) {
    animationImages_ = std::move(images);
    // If the new list is shorter, the running animation keeps going from the first picture: frame
    // 4 with a new list of 3 goes to 0.
    if (animationImages_.empty()) stopAnimating();
    else if (animationFrame_ >= animationImages_.size()) animationFrame_ = 0;
    setNeedsDisplay();
    markDisplayChanged();
}

void ImageView::startAnimating() {
    if (animationImages_.empty()) return;
    // Restarting replaces any running timer, so two timers never step the same frame counter.
    if (animationTimer_) animationTimer_->invalidate();
    animationFrame_ = 0;
    animationCycles_ = 0;
    const double count = static_cast<double>(animationImages_.size());
    // Each picture shows for the duration divided by the count: 1.0 s over 4 pictures is 0.25 s a
    // step. With no duration, each step is 1/30 s.
    const double step = animationDuration_ > 0 ? animationDuration_ / count : 1.0 / 30.0;
    // The repeating timer holds only a weak pointer, so it does not keep the view alive, and a
    // tick after the view is gone does nothing.
    std::weak_ptr<View> weak = weak_from_this();
    animationTimer_ = base::Timer::scheduled(step, true, [weak](base::Timer&) {
        auto self = std::static_pointer_cast<ImageView>(weak.lock());
        if (!self || self->animationImages_.empty()) return;
        // Wrapping past the last picture completes a cycle. With a repeat count of 2, the second
        // wrap stops the animation (back to frame 0, redrawn); a count of 0 or less never stops
        // it.
        if (++self->animationFrame_ >= self->animationImages_.size()) {
            self->animationFrame_ = 0;
            ++self->animationCycles_;
            if (self->animationRepeatCount_ > 0 && self->animationCycles_ >= self->animationRepeatCount_) {
                self->stopAnimating();
                return;
            }
        }
        self->setNeedsDisplay();
        markDisplayChanged();
    });
    setNeedsDisplay();
    markDisplayChanged();
}

void ImageView::stopAnimating() {
    if (!animationTimer_) return;
    animationTimer_->invalidate();
    animationTimer_.reset();
    animationFrame_ = 0;
    setNeedsDisplay();
    markDisplayChanged();
}

gfx::Rect ImageView::imageRect(const gfx::Size& s, const gfx::Rect& b, ContentMode mode) {
    // A picture with no area is stretched to the bounds, which also keeps the aspect cases from
    // dividing by zero.
    if (s.width <= 0 || s.height <= 0) return b;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // Fit takes the smaller factor so the whole picture shows; fill takes the larger so the
        // bounds are covered. For 100x50 in 200x200 the factors are 2 and 4: fit gives 200x100 at
        // y 50, fill gives 400x200 at x -100.
        const double sx = b.width() / s.width, sy = b.height() / s.height;
        const double k = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        const double w = s.width * k, h = s.height * k;
        return {b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h};
    }
    default:
        break;
    }
    // Natural size, placed by the mode.
    double x = b.x() + (b.width() - s.width) / 2;
    double y = b.y() + (b.height() - s.height) / 2;
    // Centred is the default, and each edge mode overrides only its own axis, so Top stays centred
    // horizontally.
    switch (mode) {
    case ContentMode::Top: y = b.y(); break;
    case ContentMode::Bottom: y = b.y() + b.height() - s.height; break;
    case ContentMode::Left: x = b.x(); break;
    case ContentMode::Right: x = b.x() + b.width() - s.width; break;
    case ContentMode::TopLeft: x = b.x(); y = b.y(); break;
    case ContentMode::TopRight: x = b.x() + b.width() - s.width; y = b.y(); break;
    case ContentMode::BottomLeft: x = b.x(); y = b.y() + b.height() - s.height; break;
    case ContentMode::BottomRight:
        x = b.x() + b.width() - s.width;
        y = b.y() + b.height() - s.height;
        break;
    default: break;
    }
    return {x, y, s.width, s.height};
}

gfx::Size ImageView::sizeThatFits(const gfx::Size&) const { return displayedImage().size(); }

gfx::Size ImageView::intrinsicContentSize() const {
    const gfx::Image& img = displayedImage();
    // With no picture the size is -1 by -1 rather than zero.
    return img ? img.size() : gfx::Size{-1, -1};
}

void ImageView::draw(gfx::Context& context, const gfx::Rect&) {
    const gfx::Image& img = displayedImage();
    if (!img) return;
    // Placement uses the shown picture's size, so a highlighted picture or frame of another size
    // lands elsewhere.
    const gfx::Rect rect = imageRect(img.size(), bounds(), contentMode());
    // A still picture is scaled once to the pixels it covers and kept: a list scrolling past
    // composites it instead of filtering it again every frame. Animation frames come and go
    // too fast to be worth keeping.
    if (!animationTimer_ && gfx::drawImageScaledOnce(context, img, rect)) return;
    context.drawImage(img, rect);
}

}  // namespace ui
