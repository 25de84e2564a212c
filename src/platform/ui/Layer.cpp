/*
 * Keeps the render tree and draws it. Geometry and look setters skip unchanged values, note the
 * change with the animation code and bump a global display generation that the host watches to
 * know when to redraw. Sublayer calls move a layer out of its old parent before inserting it, so
 * it sits in at most one sublayer list. render() walks the tree depth-first, each layer drawn in
 * its superlayer's coordinates. Keyed animations are stored per layer, and a main run-loop timer
 * reports their natural end. Shape layers fill and stroke a path at the step where a view would
 * draw.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "platform/base/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/ui/AnimationInternal.h"
#include "platform/ui/View.h"

namespace ui {
namespace {
// Starts at 1 and only grows; it is atomic so bumps and reads from different threads do not race.
std::atomic<uint64_t> gDisplayGeneration{1};
}

uint64_t displayGeneration() { return gDisplayGeneration.load(); }
void markDisplayChanged() { gDisplayGeneration.fetch_add(1); }

double LayerAnimation::totalDuration() const {
    // Negative durations count as 0, and autoreversing plays the span twice.
    double once = std::max(0.0, duration) * (autoreverses ? 2 : 1);
    // A repeatCount of 0 or less plays once; fractions such as 2.5 are kept.
    double repeats = repeatCount > 0 ? repeatCount : 1;
    // A repeat count this large counts as endless; addAnimation then starts no end timer.
    if (repeats >= 1e8) return std::numeric_limits<double>::infinity();
    // Example: beginTime 0.1, duration 0.25, autoreverses, repeatCount 3 gives 0.1 + 0.5 × 3 = 1.6
    // seconds.
    return std::max(0.0, beginTime) + once * repeats;
}

Layer::~Layer() {
    anim::forget(this);
    for (auto& [key, running] : animations_) {
        // Pending end timers are stopped so they cannot fire for this layer.
        if (running.timer) std::static_pointer_cast<base::Timer>(running.timer)->invalidate();
    }
    // Children may outlive this layer through other owners; clearing their link makes superlayer()
    // return null for them.
    for (auto& sub : sublayers_) sub->superlayer_.reset();
}

// ---- geometry

#define ZGB_LAYER_SET(member, value, property)        \
    do {                                              \
        if (member == (value)) return;                \
        anim::noteChange(this, property);             \
        member = (value);                             \
        markDisplayChanged();                         \
    } while (0)

// Setters built on the macro return early on an equal value, so they neither note a change nor
// trigger a redraw. The change is noted while the member still holds the old value. Setters that
// clamp compare the clamped value, so setOpacity(1.5) on an opaque layer does nothing.
void Layer::setBounds(const gfx::Rect& bounds) { ZGB_LAYER_SET(bounds_, bounds, "bounds"); }
void Layer::setPosition(const gfx::Point& position) { ZGB_LAYER_SET(position_, position, "position"); }
void Layer::setAnchorPoint(const gfx::Point& anchor) { ZGB_LAYER_SET(anchorPoint_, anchor, "anchorPoint"); }
void Layer::setAffineTransform(const gfx::AffineTransform& t) { ZGB_LAYER_SET(transform_, t, "transform"); }

gfx::AffineTransform Layer::transformToSuperlayer() const {
    // The anchor in own coordinates. Bounds (0,0,100,50) with anchor (0.5,0.5) give (50,25).
    const double ax = bounds_.origin.x + anchorPoint_.x * bounds_.size.width;
    const double ay = bounds_.origin.y + anchorPoint_.y * bounds_.size.height;
    // The anchor is moved to the origin, transformed there, then moved to position. With the
    // identity transform and position (60,40), the bounds origin lands at (10,15).
    return gfx::AffineTransform::makeTranslation(-ax, -ay)
        .concat(transform_)
        .concat(gfx::AffineTransform::makeTranslation(position_.x, position_.y));
}

// With the numbers above, the frame is (10,15,100,50).
gfx::Rect Layer::frame() const { return transformToSuperlayer().apply(bounds_); }

void Layer::setFrame(const gfx::Rect& frame) {
    // standardized() turns negative sizes positive before they are used.
    gfx::Rect f = frame.standardized();
    // With a transform other than the identity the frame is not defined; like the phone we
    // set the untransformed size and place the anchor inside the given rectangle.
    setBounds(gfx::Rect(bounds_.origin, f.size));
    // Example: frame (10,20,100,40) with the default anchor gives position (60,40).
    setPosition({f.origin.x + anchorPoint_.x * f.size.width, f.origin.y + anchorPoint_.y * f.size.height});
}

// ---- look

void Layer::setBackgroundColor(const gfx::Color& c) { ZGB_LAYER_SET(backgroundColor_, c, "backgroundColor"); }
void Layer::setOpacity(double o) {
    // NaN is replaced first because clamping works by comparisons, and every comparison with NaN
    // is false.
    if (std::isnan(o)) o = 0;
    ZGB_LAYER_SET(opacity_, std::clamp(o, 0.0, 1.0), "opacity");
}
void Layer::setHidden(bool h) { ZGB_LAYER_SET(hidden_, h, "hidden"); }
void Layer::setCornerRadius(double r) { ZGB_LAYER_SET(cornerRadius_, std::max(0.0, r), "cornerRadius"); }
void Layer::setMaskedCorners(unsigned c) { ZGB_LAYER_SET(maskedCorners_, c, "maskedCorners"); }
void Layer::setMasksToBounds(bool m) { ZGB_LAYER_SET(masksToBounds_, m, "masksToBounds"); }
void Layer::setBorderWidth(double w) { ZGB_LAYER_SET(borderWidth_, std::max(0.0, w), "borderWidth"); }
void Layer::setBorderColor(const gfx::Color& c) { ZGB_LAYER_SET(borderColor_, c, "borderColor"); }
void Layer::setShadowColor(const gfx::Color& c) { ZGB_LAYER_SET(shadowColor_, c, "shadowColor"); }
void Layer::setShadowOpacity(double o) { ZGB_LAYER_SET(shadowOpacity_, std::clamp(o, 0.0, 1.0), "shadowOpacity"); }
void Layer::setShadowOffset(const gfx::Size& s) { ZGB_LAYER_SET(shadowOffset_, s, "shadowOffset"); }
void Layer::setShadowRadius(double r) { ZGB_LAYER_SET(shadowRadius_, std::max(0.0, r), "shadowRadius"); }
// Shadow path, mask and contents do not use the macro: they note no animation change, and shadow
// path and mask redraw on every call.
void Layer::setShadowPath(std::optional<gfx::Path> path) {
    shadowPath_ = std::move(path);
    markDisplayChanged();
}
// Stored only; render() reads neither this value nor the rasterization scale.
void Layer::setShouldRasterize(bool on) { shouldRasterize_ = on; }
void Layer::setRasterizationScale(double s) { rasterizationScale_ = s; }
void Layer::setContents(const gfx::Image& image) {
    // Setting the same bitmap at the same scale and orientation, such as a repeated GIF frame,
    // causes no redraw.
    if (contents_.sameBitmap(image) && contents_.scale() == image.scale() &&
        contents_.orientation() == image.orientation())
        return;
    contents_ = image;
    markDisplayChanged();
}
void Layer::setMask(std::shared_ptr<Layer> mask) {
    mask_ = std::move(mask);
    markDisplayChanged();
}

#undef ZGB_LAYER_SET

// ---- tree

void Layer::detachChild(const Layer* child) {
    // Removes the first entry with this address and does nothing if there is none. The child's
    // superlayer_ is left for the caller to change.
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(),
                           [child](const std::shared_ptr<Layer>& l) { return l.get() == child; });
    if (it != sublayers_.end()) sublayers_.erase(it);
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, size_t index) {
    // A null layer or the layer itself is ignored.
    if (!layer || layer.get() == this) return;
    auto keep = layer;  // may be held only by its old superlayer
    if (auto old = layer->superlayer_.lock()) old->detachChild(layer.get());
    // The index is clamped after the detach, so an index past the end appends. If the layer was
    // already an earlier child of this one, the index applies to the shortened list.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<long>(index), layer);
    // weak_from_this() is empty unless this layer is owned by a shared_ptr, as create() makes it.
    layer->superlayer_ = weak_from_this();
    markDisplayChanged();
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    // Detaching first means size() is read from the list without the layer, so re-adding a child
    // moves it to the top (drawn last) rather than past the end.
    if (layer && layer->superlayer_.lock().get() == this) detachChild(layer.get());
    insertSublayer(layer, sublayers_.size());
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
    // The layer is detached before the sibling is looked up, so the sibling's index is counted
    // without it.
    if (layer && layer->superlayer_.lock().get() == this) detachChild(layer.get());
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(),
                           [sibling](const std::shared_ptr<Layer>& l) { return l.get() == sibling; });
    // A sibling that is not found, or is null, puts the layer at the bottom.
    insertSublayer(layer, it == sublayers_.end() ? 0 : static_cast<size_t>(it - sublayers_.begin()));
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling) {
    if (layer && layer->superlayer_.lock().get() == this) detachChild(layer.get());
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(),
                           [sibling](const std::shared_ptr<Layer>& l) { return l.get() == sibling; });
    // A sibling that is not found puts the layer at the top.
    insertSublayer(layer, it == sublayers_.end() ? sublayers_.size() : static_cast<size_t>(it - sublayers_.begin()) + 1);
}

void Layer::removeFromSuperlayer() {
    // The parent's pointer may be the last owner, and erasing it would destroy this layer during
    // the call. shared_from_this() needs shared ownership.
    auto keep = shared_from_this();
    if (auto super = superlayer_.lock()) super->detachChild(this);
    superlayer_.reset();
    markDisplayChanged();
}

// ---- drawing

void Layer::setNeedsDisplay() { markDisplayChanged(); }

void Layer::drawInContext(gfx::Context& context) {
    // The view draws in the layer's own coordinates, so it is handed bounds_.
    if (view_) view_->draw(context, bounds_);
}

gfx::Path Layer::shapePath() const {
    // Only the corners set in maskedCorners_ are rounded.
    if (cornerRadius_ > 0) return gfx::Path::roundedRect(bounds_, cornerRadius_, maskedCorners_);
    return gfx::Path::rect(bounds_);
}

void Layer::render(gfx::Context& context) const {
    // A hidden or fully transparent layer skips its whole subtree, sublayers included.
    if (hidden_ || opacity_ <= 0.0) return;
    context.save();
    // save/restore keeps this transform from reaching siblings drawn after this layer.
    context.concat(transformToSuperlayer());
    const bool group = opacity_ < 1.0;
    // The subtree is composited once and then faded, so overlapping children do not show through
    // one another.
    if (group) context.beginTransparencyGroup();
    renderContents(context);
    if (group) context.endTransparencyGroup(opacity_);
    context.restore();
}

void Layer::renderContents(gfx::Context& context) const {
    const gfx::Path shape = shapePath();
    // The shadow is drawn before the clip is saved, so masksToBounds does not cut it. It needs a
    // shadow path or a non-clear background to cast it.
    if (shadowOpacity_ > 0 && (shadowPath_ || !backgroundColor_.isClear())) {
        // The shadow alpha is the colour's alpha times shadowOpacity: 1 × 0.3 gives 0.3.
        gfx::Color c = shadowColor_.withAlpha(static_cast<float>(shadowColor_.a * shadowOpacity_));
        context.drawShadow(shadowPath_ ? *shadowPath_ : shape, c, shadowOffset_, shadowRadius_);
    }
    context.save();
    // This clip covers everything drawn next, up to the border.
    if (masksToBounds_) context.clipToPath(shape);
    if (mask_) {
        gfx::Path maskShape;
        if (auto* shapeMask = dynamic_cast<const ShapeLayer*>(mask_.get())) {
            // The mask is placed as though it were a sublayer, so its path is mapped through its
            // own transformToSuperlayer. A shape mask cuts with its fill rule; any other layer
            // cuts with its bounds shape.
            maskShape = shapeMask->path().transformed(mask_->transformToSuperlayer());
            context.clipToPath(maskShape, shapeMask->fillRule());
        } else {
            context.clipToPath(mask_->shapePath().transformed(mask_->transformToSuperlayer()));
        }
    }
    if (!backgroundColor_.isClear()) {
        context.setFillColor(backgroundColor_);
        context.fillPath(shape);
    }
    // The picture is stretched over the bounds.
    if (contents_) context.drawImage(contents_, bounds_);
    // drawInContext is a non-const virtual method, so the const_cast lets const render() call it.
    const_cast<Layer*>(this)->drawInContext(context);
    // Sublayers draw in list order, so later ones appear above earlier ones.
    for (const auto& sub : sublayers_) sub->render(context);
    // The border is drawn after the sublayers so children cannot cover it.
    if (borderWidth_ > 0) context.drawBorder(bounds_, borderWidth_, borderColor_, cornerRadius_, maskedCorners_);
    context.restore();
}

// ---- layer animations

void Layer::addAnimation(std::shared_ptr<LayerAnimation> animation, const std::string& key) {
    if (!animation) return;
    // An empty key becomes one built from the animation's address, so unkeyed animations coexist.
    // Adding the same object twice without a key replaces the first entry.
    std::string k = key.empty() ? "anim" + std::to_string(reinterpret_cast<uintptr_t>(animation.get())) : key;
    // An animation already under this key is stopped, and its didStop(false) is posted.
    if (animations_.count(k)) stopAnimation(k, false);
    RunningAnimation running{animation, nullptr};
    double total = animation->totalDuration();
    // Endless animations get no timer; they stay until they are removed.
    if (std::isfinite(total)) {
        std::weak_ptr<Layer> weak = weak_from_this();
        std::weak_ptr<LayerAnimation> weakAnim = animation;
        // The callback holds only weak pointers, so it does nothing if the layer or the animation
        // is gone.
        auto timer = base::RunLoop::main().after(total, [weak, weakAnim, k] {
            auto self = weak.lock();
            auto a = weakAnim.lock();
            if (!self || !a) return;
            auto it = self->animations_.find(k);
            // The key may now hold a replacement; that animation's own timer reports for it.
            if (it == self->animations_.end() || it->second.animation != a) return;
            it->second.timer.reset();
            // With removedOnCompletion false, the entry stays (animationForKey still returns it)
            // but has no timer.
            if (a->removedOnCompletion) self->animations_.erase(it);
            // The natural end is reported at once inside the timer callback, while stops are
            // posted.
            if (a->didStop) a->didStop(true);
        });
        running.timer = timer;
    }
    animations_[k] = std::move(running);
    if (animation->didStart) {
        auto start = animation->didStart;
        // didStart runs on a later main-loop turn, after addAnimation has returned.
        base::RunLoop::main().post(start);
    }
    markDisplayChanged();
}

void Layer::stopAnimation(const std::string& key, bool finished) {
    auto it = animations_.find(key);
    if (it == animations_.end()) return;
    // The animation is copied before the erase so its didStop stays reachable.
    auto animation = it->second.animation;
    // Invalidating the timer keeps a natural end from being reported after a stop.
    if (it->second.timer) std::static_pointer_cast<base::Timer>(it->second.timer)->invalidate();
    animations_.erase(it);
    if (animation && animation->didStop) {
        auto stop = animation->didStop;
        // The copied callback runs on a later main-loop turn, after the entry is gone.
        base::RunLoop::main().post([stop, finished] { stop(finished); });
    }
}

void Layer::removeAnimationForKey(const std::string& key) { stopAnimation(key, false); }

void Layer::removeAllAnimations() {
    // Keys are copied first because stopAnimation erases from the map.
    std::vector<std::string> keys = animationKeys();
    for (const auto& k : keys) stopAnimation(k, false);
    anim::interruptAll(this);
}

std::shared_ptr<LayerAnimation> Layer::animationForKey(const std::string& key) const {
    auto it = animations_.find(key);
    return it == animations_.end() ? nullptr : it->second.animation;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& [k, v] : animations_) keys.push_back(k);
    return keys;
}

// ---- shape layer

void ShapeLayer::setPath(const gfx::Path& path) {
    // Only path changes are noted for animation. None of the shape setters compares the new value
    // with the old one.
    anim::noteChange(this, "path");
    path_ = path;
    markDisplayChanged();
}
void ShapeLayer::setFillColor(const gfx::Color& c) {
    fillColor_ = c;
    markDisplayChanged();
}
void ShapeLayer::setStrokeColor(const gfx::Color& c) {
    strokeColor_ = c;
    markDisplayChanged();
}
void ShapeLayer::setLineWidth(double w) {
    lineWidth_ = w;
    markDisplayChanged();
}
void ShapeLayer::setFillRule(gfx::FillRule rule) {
    fillRule_ = rule;
    markDisplayChanged();
}
void ShapeLayer::setLineDashPattern(std::vector<double> dash) {
    dash_ = std::move(dash);
    markDisplayChanged();
}

void ShapeLayer::drawInContext(gfx::Context& context) {
    // An empty path draws nothing, neither fill nor stroke.
    if (path_.isEmpty()) return;
    if (!fillColor_.isClear()) {
        context.setFillColor(fillColor_);
        context.fillPath(path_, fillRule_);
    }
    // The stroke comes after the fill so it lies on top. It needs a visible colour and a positive
    // width.
    if (!strokeColor_.isClear() && lineWidth_ > 0) {
        // save/restore keeps stroke colour, width and dash from reaching sublayers and the border.
        context.save();
        context.setStrokeColor(strokeColor_);
        context.setLineWidth(lineWidth_);
        context.setLineDash(0, dash_);
        context.strokePath(path_);
        context.restore();
    }
}

}  // namespace ui
