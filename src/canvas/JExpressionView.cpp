/*
 * Builds and drives one sticker layer. The constructor stacks the picture, the grey outline and
 * three handle views; setExpressionImage sizes the layer around the picture, and layoutSubviews
 * places the picture, handles and outline again from the current size. A touch always starts with
 * isLatchAtLocation, which records the start point, the centre and a padding and picks the latch
 * kind from the handle or body under the point. latchMovedAtLocation then moves or zooms and
 * turns, and latchEndedAtLocation mirrors or deletes. latchType_, lastLocation_, originalCenter_,
 * padding_ and rotationAngle_ carry the touch's state between these calls.
 */
#include "canvas/JExpressionView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Context.h"

namespace {

// For a square, the distance from the centre to a corner is the half side times this, so dividing
// a finger's distance by it gives a half side.
constexpr double kStickerSqrt2 = std::numbers::sqrt2;
// The smallest half side of a turned sticker: a 132 x 132 layer, a 66 x 66 picture.
constexpr double kStickerMinHalf = 66;

// Makes the handle a kMargin square centred on `centre`.
void stickerCentreHandle(ui::ImageView& handle, gfx::Point centre) {
    handle.setFrame({0, 0, JExpressionView::kMargin, JExpressionView::kMargin});
    handle.setCenter(centre);
}

}  // namespace

JExpressionView::JExpressionView(const gfx::Rect& frame)
    : View(frame),
      deleteImageView_(std::make_shared<ui::ImageView>(gfx::Image::named("JdeleteBtn"))),
      zoomImageView_(std::make_shared<ui::ImageView>(gfx::Image::named("JzoomBtn"))),
      mirrorImageView_(std::make_shared<ui::ImageView>(gfx::Image::named("JmirrorBtn"))),
      frameLayer_(ui::ShapeLayer::create()),
      expressionImageView_(std::make_shared<ui::ImageView>()) {
    frameLayer_->setLineWidth(1);
    frameLayer_->setStrokeColor(gfx::Color::fromRGB255(216, 216, 216));
    frameLayer_->setFillColor(gfx::Color::clear());
    // Bottom to top: picture, outline, delete, zoom-and-turn, mirror.
    addSubview(expressionImageView_);
    layer()->addSublayer(frameLayer_);
    const double w = bounds().width(), h = bounds().height();
    // With the default empty frame these centres are provisional; setExpressionImage sizes the
    // layer and lays it out, and layoutSubviews sets them again from the real size.
    deleteImageView_->setCenter({kMargin, kMargin});
    zoomImageView_->setCenter({w - kMargin, h - kMargin});
    mirrorImageView_->setCenter({kMargin, h - kMargin});
    addSubview(deleteImageView_);
    addSubview(zoomImageView_);
    addSubview(mirrorImageView_);
}

JExpressionView::~JExpressionView() = default;

void JExpressionView::setExpressionImage(const gfx::Image& image) {
    expressionImage_ = image;
    const base::Settings::Screen screen = base::Settings::shared().screen();
    const gfx::Size size = image.size();
    // The picture's points over the screen scale, as a float floor.
    double w = std::floor(static_cast<float>(size.width / screen.scale));
    double h = std::floor(static_cast<float>(size.height / screen.scale));
    // A picture with a side over 0.9 of the screen width is scaled so its longer side is 0.7 of
    // it, keeping its shape. Example: width 375, scale 2, a 1000 x 600 pixel picture is 500 x 300
    // points; 500 is over about 337.5, so it becomes about 262.5 x 157.5 and the layer about 328.5
    // x 223.5.
    const double limit = gfx::floatRound(0.9) * screen.width;
    const double reduced = gfx::floatRound(0.7) * screen.width;
    if (std::max(w, h) > limit) {
        if (w > h) {
            h = h * (reduced / w);
            w = reduced;
        } else {
            w = w * (reduced / h);
            h = reduced;
        }
    }
    expressionImageView_->setImage(image);
    expressionImageView_->setFrame({0, 0, w, h});
    // setFrame resets the origin, so the centre is saved first and restored after, and the layer
    // stays where it was.
    const gfx::Point c = center();
    setFrame({0, 0, w + 2 * kMargin, h + 2 * kMargin});
    setCenter(c);
    expressionImageView_->setCenter(bounds().center());
    layoutIfNeeded();
}

void JExpressionView::layoutSubviews() {
    const double w = bounds().width(), h = bounds().height();
    expressionImageView_->setFrame({kMargin, kMargin, w - 2 * kMargin, h - 2 * kMargin});
    stickerCentreHandle(*deleteImageView_, {kMargin, kMargin});
    stickerCentreHandle(*zoomImageView_, {w - kMargin, h - kMargin});
    stickerCentreHandle(*mirrorImageView_, {kMargin, h - kMargin});
    frameLayer_->setPath(gfx::Path::rect({kMargin, kMargin, w - 2 * kMargin, h - 2 * kMargin}));
}

// Every touch on the layer passes here first, and latchMovedAtLocation and latchEndedAtLocation
// rely on the state it records.
bool JExpressionView::isLatchAtLocation(gfx::Point p) {
    // Handles sit where the last size change put them.
    layoutIfNeeded();
    lastLocation_ = p;
    const gfx::Point c = center();
    originalCenter_ = c;
    const gfx::AffineTransform keep = transform();
    setTransform(gfx::AffineTransform::identity());
    const float dx = static_cast<float>(p.x - c.x), dy = static_cast<float>(p.y - c.y);
    const double distance = std::sqrt(dx * dx + dy * dy);
    // The padding makes the zoom start without a jump. Example: half side 100 and a touch about
    // 120 points from the centre give about 100 - 84.9 = 15.1, and latchMovedAtLocation adds it
    // back, so the first move keeps the half side near 100.
    padding_ = bounds().width() / 2 - distance / kStickerSqrt2;
    setTransform(keep);

    // The point comes in the layer view's coordinates; converted into the layer's own, it can be
    // tested against the handle frames even when the layer is turned.
    const gfx::Point q = convertPointFromView(p, superview().get());
    // The handles lie inside the bounds, so they are tested before the body or the body would take
    // every touch.
    if (deleteImageView_->frame().contains(q)) {
        latchType_ = kLatchDelete;
    } else if (mirrorImageView_->frame().contains(q)) {
        latchType_ = kLatchMirror;
    } else if (zoomImageView_->frame().contains(q)) {
        latchType_ = kLatchZoom;
    } else if (bounds().contains(q)) {
        latchType_ = kLatchMove;
    } else {
        latchType_ = kLatchNone;
        return false;
    }
    showEditMode(true);
    return true;
}

void JExpressionView::latchMovedAtLocation(gfx::Point p) {
    if (latchType_ == kLatchMove) {
        // Moves the centre by the finger's step since the last call, not since touch-down.
        const gfx::Point c = center();
        setCenter({c.x + p.x - lastLocation_.x, c.y + p.y - lastLocation_.y});
    } else if (latchType_ == kLatchZoom) {
        const gfx::Point o = originalCenter_;
        const double dx = p.x - o.x, dy = p.y - o.y;
        // The half side follows the finger's distance from the centre saved at latch time and
        // never drops below 66, a 132-point layer.
        double half = std::sqrt(static_cast<float>(dx * dx + dy * dy)) / kStickerSqrt2 + padding_;
        half = std::max(half, kStickerMinHalf);
        // The frame is set on the square with no turn, and the turn is applied again after it.
        setTransform(gfx::AffineTransform::identity());
        setFrame({0, 0, 2 * half, 2 * half});
        setCenter(o);
        // A finger right on the centre has no direction: the sticker keeps its angle there
        // instead of turning by a NaN that would wreck its frame.
        if (dx != 0 || dy != 0) {
            // atan only gives angles between -90 and 90 degrees, so a finger left of the centre is
            // turned a half circle further. The zoom handle sits on the bottom-right diagonal, 45
            // degrees below the x axis, so a finger straight down-right gives atan(1) - 45 degrees
            // = 0 and no turn.
            double angle = std::atan(static_cast<float>(dy / dx));
            if (p.x < o.x) angle -= std::numbers::pi;
            rotationAngle_ = angle - std::numbers::pi / 4;
        }
        setTransform(gfx::AffineTransform::makeRotation(rotationAngle_));
        layoutIfNeeded();
    }
    lastLocation_ = p;
}

// Translating by the width and then scaling x by -1 maps each x to width - x, a left-right flip
// drawn at scale 1.
void JExpressionView::mirrorExpression() {
    const gfx::Size size = expressionImage_.size();
    auto context = gfx::Context::create(size, 1.0);
    // A picture too large for an offscreen bitmap stays as it is.
    if (!context) {
        base::Log::line("canvas: sticker picture too large to mirror, left as it is");
        return;
    }
    context->translateBy(size.width, 0);
    context->scaleBy(-1, 1);
    context->drawImage(expressionImage_, gfx::Rect({0, 0}, size));
    const gfx::Image mirrored = context->makeImage();
    if (!mirrored) return;
    // The turn is kept and applied again, so only the picture flips while the layer keeps its
    // angle.
    const gfx::AffineTransform keep = transform();
    setTransform(gfx::AffineTransform::identity());
    expressionImage_ = mirrored;
    expressionImageView_->setImage(mirrored);
    setTransform(keep);
}

void JExpressionView::latchEndedAtLocation(gfx::Point p) {
    // Saved because isLatchAtLocation below overwrites latchType_.
    const int64_t type = latchType_;
    if (type == kLatchMirror) {
        // The mirror and delete act only if the release still falls on the layer; a release
        // outside it cancels them. Move and zoom need nothing at release.
        if (isLatchAtLocation(p)) mirrorExpression();
    } else if (type == kLatchDelete) {
        if (isLatchAtLocation(p)) {
            latchType_ = kLatchNone;
            removeFromSuperview();
            return;
        }
    }
    latchType_ = kLatchNone;
}

// The picture itself always stays visible; only the handles and outline toggle.
void JExpressionView::showEditMode(bool show) {
    deleteImageView_->setHidden(!show);
    zoomImageView_->setHidden(!show);
    mirrorImageView_->setHidden(!show);
    frameLayer_->setHidden(!show);
}
