#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/gfx/Context.h"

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

ImageView::~ImageView() = default;

void ImageView::setImage(const gfx::Image& image) {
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
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

gfx::Rect ImageView::imageRect(const gfx::Size& s, const gfx::Rect& b, ContentMode mode) {
    if (s.width <= 0 || s.height <= 0) return b;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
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
    return img ? img.size() : gfx::Size{-1, -1};
}

void ImageView::draw(gfx::Context& context, const gfx::Rect&) {
    const gfx::Image& img = displayedImage();
    if (!img) return;
    context.drawImage(img, imageRect(img.size(), bounds(), contentMode()));
}

}  // namespace ui
