/*
 * Implements the view tree. Each view owns a layer that holds its geometry and look, keeps strong
 * pointers to its subviews, and keeps plain pointers to its superview and window. attach and
 * detach keep the subview list and the layer order in step; moveToWindow pushes the window down
 * the tree and gives controllers their appear and disappear hooks. Layout runs top-down through
 * layoutIfNeeded. Coordinate conversion goes through each view's transform to the tree's root, and
 * hit testing walks subviews front to back. Pictures of a view are painted into a bitmap that is
 * reused for the next frame while nobody else holds it.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/gfx/Context.h"
#include "platform/gfx/ScaledPicture.h"
#include "platform/ui/RenderFrame.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

View::View(const gfx::Rect& frame) : layer_(Layer::create()) {
    // The layer points back at its view; the destructor clears this pointer before the layer is
    // released.
    layer_->view_ = this;
    layer_->setFrame(frame);
}

View::~View() {
    // Attached helpers let go first, while the view is still whole.
    auto associated = std::move(associated_);
    // The helpers are released before anything else is torn down, so their destructors can still
    // use the view.
    associated.clear();
    if (layer_) {
        layer_->view_ = nullptr;
        layer_->removeFromSuperlayer();
    }
    for (auto& sub : subviews_) {
        // Subviews may outlive this view through other owners; they lose their superview and
        // window here.
        sub->superview_ = nullptr;
        sub->moveToWindow(nullptr);
    }
    // Recognizers are told their view is gone, so none keeps a dangling pointer.
    for (auto& r : recognizers_) r->setView(nullptr);
}

void View::setAssociatedObject(const void* key, std::shared_ptr<void> object) {
    auto it = std::find_if(associated_.begin(), associated_.end(), [key](const auto& e) { return e.first == key; });
    if (it != associated_.end()) {
        // Released after the slot is updated, so its destructor sees a consistent view.
        auto old = std::move(it->second);
        // A null object removes the entry. The old object, held in `old`, is destroyed only when
        // the function returns.
        if (object) it->second = std::move(object);
        else associated_.erase(it);
        return;
    }
    // Setting null for an unknown key does nothing.
    if (object) associated_.emplace_back(key, std::move(object));
}

std::shared_ptr<void> View::associatedObject(const void* key) const {
    // A linear search; an unknown key gives null.
    for (const auto& [k, object] : associated_) {
        if (k == key) return object;
    }
    return nullptr;
}

// ---- geometry

gfx::Rect View::frame() const { return layer_->frame(); }

void View::setFrame(const gfx::Rect& frame) {
    const gfx::Size old = bounds().size;
    layer_->setFrame(frame);
    // A move alone does not relayout. Only a size change marks the view for layout and autoresizes
    // its subviews.
    if (!(old == bounds().size)) {
        setNeedsLayout();
        resizeSubviews(old);
    }
}

void View::setBounds(const gfx::Rect& b) {
    const gfx::Size old = bounds().size;
    layer_->setBounds(b);
    if (!(old == bounds().size)) {
        setNeedsLayout();
        resizeSubviews(old);
    }
}

void View::setCenter(const gfx::Point& center) { layer_->setPosition(center); }

void View::setTransform(const gfx::AffineTransform& transform) { layer_->setAffineTransform(transform); }

// Autoresizing: flexible parts share the change of the superview's size in proportion to
// their current lengths, as the phone does.
void View::resizeSubviews(const gfx::Size& oldSize) {
    // Example: width 300 to 400, so dw = 100. A subview with x 50, width 200 and right margin 50,
    // all flexible, shares 300: left +16.7, width +66.7, right +16.7.
    if (!autoresizesSubviews_) return;
    const gfx::Size now = bounds().size;
    const double dw = now.width - oldSize.width;
    const double dh = now.height - oldSize.height;
    if (dw == 0 && dh == 0) return;
    for (auto& sub : subviews_) {
        unsigned m = sub->autoresizingMask_;
        if (m == AutoresizingNone) continue;
        gfx::Rect f = sub->frame();
        auto share = [](double delta, double a, bool fa, double b, bool fb, double c, bool fc, double& ra,
                        double& rb, double& rc) {
            double total = (fa ? a : 0) + (fb ? b : 0) + (fc ? c : 0);
            int count = (fa ? 1 : 0) + (fb ? 1 : 0) + (fc ? 1 : 0);
            ra = rb = rc = 0;
            if (count == 0) return;
            // When every flexible part has zero length, the change is split evenly: a subview at x
            // 0 with only its left margin flexible moves by the whole delta.
            if (total <= 0) {
                if (fa) ra = delta / count;
                if (fb) rb = delta / count;
                if (fc) rc = delta / count;
                return;
            }
            if (fa) ra = delta * a / total;
            if (fb) rb = delta * b / total;
            if (fc) rc = delta * c / total;
        };
        double l, w, r;
        share(dw, f.x(), m & FlexibleLeftMargin, f.width(), m & FlexibleWidth,
              oldSize.width - f.x() - f.width(), m & FlexibleRightMargin, l, w, r);
        double t, h, b;
        share(dh, f.y(), m & FlexibleTopMargin, f.height(), m & FlexibleHeight,
              oldSize.height - f.y() - f.height(), m & FlexibleBottomMargin, t, h, b);
        // Width and height never go below 0 when the superview shrinks.
        sub->setFrame(gfx::Rect(f.x() + l, f.y() + t, std::max(0.0, f.width() + w), std::max(0.0, f.height() + h)));
    }
}

// ---- look

void View::setBackgroundColor(const gfx::Color& color) { layer_->setBackgroundColor(color); }
void View::setAlpha(double alpha) { layer_->setOpacity(alpha); }
void View::setHidden(bool hidden) { layer_->setHidden(hidden); }
void View::setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
void View::setContentMode(ContentMode mode) {
    if (contentMode_ == mode) return;
    contentMode_ = mode;
    setNeedsDisplay();
}

const gfx::Color& View::tintColor() const {
    // Walks up to the nearest view with its own tint; when none has one, the default constant is
    // used.
    for (const View* v = this; v; v = v->superview_) {
        if (v->tintColor_) return *v->tintColor_;
    }
    static const gfx::Color kDefaultTint = gfx::Color(0.0f, 122 / 255.0f, 1.0f);
    return kDefaultTint;
}

void View::setTintColor(const gfx::Color& color) {
    tintColor_ = color;
    setNeedsDisplay();
}

// ---- hierarchy

void View::attach(const std::shared_ptr<View>& view, size_t index) {
    // Null, the view itself and any ancestor of this view are rejected; an ancestor would make a
    // cycle.
    if (!view || view.get() == this) return;
    if (isDescendantOfView(view.get())) return;  // would make a cycle
    // Keeps the view alive while it is taken out of its old parent.
    auto keep = view;
    const bool sameParent = view->superview_ == this;
    if (!sameParent) {
        view->willMoveToSuperview(this);
        if (View* old = view->superview_) old->detach(view.get());
    } else {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        // Same parent: only its place changes, so no move notifications are sent.
        subviews_.erase(it);
    }
    // An index past the end appends the view.
    index = std::min(index, subviews_.size());
    // The layer goes right below the layer of the view that will follow it, so plain
    // sublayers keep their place between views.
    if (index < subviews_.size()) {
        layer_->insertSublayerBelow(view->layer_, subviews_[index]->layer_.get());
    } else {
        layer_->addSublayer(view->layer_);
    }
    subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
    // A plain pointer: subviews added while this view is still being constructed (before
    // anything owns it) must know their superview too.
    view->superview_ = this;
    if (!sameParent) {
        // The window moves before didAddSubview and didMoveToSuperview, so those hooks already see
        // the view in its new window.
        if (view->window_ != window_) view->moveToWindow(window_);
        didAddSubview(view.get());
        view->didMoveToSuperview();
    }
    setNeedsLayout();
}

void View::detach(View* view) {
    willRemoveSubview(view);
    // willRemoveSubview is called even when the view is not found.
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [view](const std::shared_ptr<View>& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    // The local copy keeps the view alive while its layer is removed.
    auto keep = *it;
    subviews_.erase(it);
    view->layer_->removeFromSuperlayer();
    // detach does not change the view's window; removeFromSuperview moves it out of the window
    // first.
    view->superview_ = nullptr;
    setNeedsLayout();
}

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, subviews_.size()); }
void View::insertSubview(const std::shared_ptr<View>& view, size_t index) { attach(view, index); }

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [sibling](const std::shared_ptr<View>& v) { return v.get() == sibling; });
    // A sibling that is not found puts the view at the front.
    size_t index = it == subviews_.end() ? subviews_.size() : static_cast<size_t>(it - subviews_.begin()) + 1;
    if (view && view->superview_ == this) {
        auto self = std::find(subviews_.begin(), subviews_.end(), view);
        // A view that is already here and before the target index is removed first, which shifts
        // the target down one. Example: [A,B,C], A above C: index 3 becomes 2, giving [B,C,A].
        if (self != subviews_.end() && static_cast<size_t>(self - subviews_.begin()) < index) --index;
    }
    attach(view, index);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [sibling](const std::shared_ptr<View>& v) { return v.get() == sibling; });
    // A sibling that is not found puts the view at the back.
    size_t index = it == subviews_.end() ? 0 : static_cast<size_t>(it - subviews_.begin());
    if (view && view->superview_ == this) {
        auto self = std::find(subviews_.begin(), subviews_.end(), view);
        if (self != subviews_.end() && static_cast<size_t>(self - subviews_.begin()) < index) --index;
    }
    attach(view, index);
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [view](const std::shared_ptr<View>& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    // The subview list and the layer order are changed together.
    layer_->addSublayer(keep->layer_);
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [view](const std::shared_ptr<View>& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    layer_->insertSublayer(keep->layer_, 0);
}

void View::exchangeSubviews(size_t i, size_t j) {
    if (i >= subviews_.size() || j >= subviews_.size() || i == j) return;
    std::swap(subviews_[i], subviews_[j]);
    // Rebuild the views' layer order, keeping plain layers where they were.
    std::vector<std::shared_ptr<Layer>> order;
    size_t next = 0;
    // Each sublayer that belongs to a view takes the next subview's layer in the new order; plain
    // layers keep their slots. Example: [a, plain, b] with subviews swapped to [B,A] becomes [b,
    // plain, a].
    for (const auto& l : layer_->sublayers()) {
        if (l->owningView() && next < subviews_.size()) {
            order.push_back(subviews_[next++]->layer_);
        } else {
            order.push_back(l);
        }
    }
    for (auto& l : order) layer_->addSublayer(l);
}

void View::removeFromSuperview() {
    View* super = superview_;
    if (!super) {
        // A view without a superview may still have its layer in some layer; only that link is
        // removed.
        if (layer_->superlayer()) layer_->removeFromSuperlayer();
        return;
    }
    // Keeps self and the superview alive through the callbacks below.
    auto keep = shared_from_this();
    auto keepSuper = super->weak_from_this().lock();
    willMoveToSuperview(nullptr);
    // Leaving the window before the detach lets a first responder inside resign while the tree is
    // still intact.
    if (window_) moveToWindow(nullptr);
    super->detach(this);
    didMoveToSuperview();
}

void View::removeAllSubviews() {
    // Iterates over a copy, because each removal shrinks subviews_.
    auto copy = subviews_;
    for (auto& v : copy) v->removeFromSuperview();
}

bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v; v = v->superview_) {
        if (v == view) return true;
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(long tag) {
    // Depth-first search, self first, then subviews in order; the first match wins.
    if (tag_ == tag) return shared_from_this();
    for (auto& sub : subviews_) {
        if (auto found = sub->viewWithTag(tag)) return found;
    }
    return nullptr;
}

Window* View::window() const { return window_; }

void View::moveToWindow(Window* window) {
    if (window_ == window) return;
    // A controller's root view tells its controller, so child screens appear and disappear
    // with their views.
    auto* controller = dynamic_cast<ViewController*>(viewDelegate_);
    if (controller) controller->rootViewWillMoveToWindow(window);
    willMoveToWindow(window);
    if (window_ && !window) {
        // Leaving the window: a first responder inside gives up its focus.
        if (auto* first = Responder::currentFirstResponder()) {
            if (auto* v = dynamic_cast<View*>(first); v && v->isDescendantOfView(this)) v->resignFirstResponder();
        }
    }
    window_ = window;
    // A copy: the hooks above may rearrange the views while the move goes down the tree.
    auto copy = subviews_;
    for (auto& sub : copy) {
        // A subview that a hook moved elsewhere is skipped.
        if (sub->superview_ == this) sub->moveToWindow(window_);
    }
    didMoveToWindow();
    setNeedsLayout();
    if (controller && controller == dynamic_cast<ViewController*>(viewDelegate_)) controller->rootViewDidMoveToWindow(window_);
}

// ---- layout

void View::setNeedsLayout() {
    needsLayout_ = true;
    markDisplayChanged();
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // The flag is cleared before layoutSubviews, so a setNeedsLayout made during layout stays
        // pending for the next pass.
        needsLayout_ = false;
        auto* controller = dynamic_cast<ViewController*>(viewDelegate_);
        if (controller) controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller && controller == dynamic_cast<ViewController*>(viewDelegate_)) controller->viewDidLayoutSubviews();
    }
    auto copy = subviews_;
    // Subviews are always visited, even when this view needs no layout; a copy guards against
    // changes made by their layout.
    for (auto& sub : copy) sub->layoutIfNeeded();
}

gfx::Size View::sizeThatFits(const gfx::Size&) const { return bounds().size; }

void View::sizeToFit() {
    gfx::Size s = sizeThatFits(bounds().size);
    gfx::Rect f = frame();
    // Keeps the origin and takes the fitting size.
    setFrame(gfx::Rect(f.origin, s));
}

void View::setNeedsDisplay() { layer_->setNeedsDisplay(); }

// ---- coordinates

gfx::AffineTransform View::transformToRoot() const {
    gfx::AffineTransform t;
    for (const View* v = this; v; v = v->superview_) {
        // The root (a window, or the top of a detached tree) defines the coordinates.
        if (!v->superview_) break;
        t = t.concat(v->layer_->transformToSuperlayer());
    }
    return t;
}

gfx::Point View::convertPointToView(const gfx::Point& point, const View* view) const {
    gfx::Point inRoot = transformToRoot().apply(point);
    // A null view means root coordinates.
    if (!view) return inRoot;
    return view->transformToRoot().inverted().apply(inRoot);
}

gfx::Point View::convertPointFromView(const gfx::Point& point, const View* view) const {
    gfx::Point inRoot = view ? view->transformToRoot().apply(point) : point;
    return transformToRoot().inverted().apply(inRoot);
}

gfx::Rect View::convertRectToView(const gfx::Rect& rect, const View* view) const {
    gfx::AffineTransform t = transformToRoot();
    if (view) t = t.concat(view->transformToRoot().inverted());
    return t.apply(rect);
}

gfx::Rect View::convertRectFromView(const gfx::Rect& rect, const View* view) const {
    gfx::AffineTransform t = view ? view->transformToRoot() : gfx::AffineTransform();
    t = t.concat(transformToRoot().inverted());
    return t.apply(rect);
}

// ---- touches

bool View::pointInside(const gfx::Point& point, const Event*) const { return bounds().contains(point); }

std::shared_ptr<View> View::hitTest(const gfx::Point& point, const Event* event) {
    // Hidden, non-interactive or nearly transparent views (alpha below 0.01) take no touches, and
    // neither do their subviews.
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    // A point outside this view's bounds misses its subviews too, even where they stick out.
    if (!pointInside(point, event)) return nullptr;
    // The front-most subview, last in the list, is tried first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto sub = *it;
        gfx::AffineTransform toSub = sub->layer_->transformToSuperlayer();
        // A subview with a non-invertible transform, such as scale 0, cannot be hit.
        if (!toSub.isInvertible()) continue;
        gfx::Point p = toSub.inverted().apply(point);
        if (auto hit = sub->hitTest(p, event)) return hit;
    }
    return shared_from_this();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recognizer moves from its old view; adding it twice to one view keeps a single entry.
    if (auto old = recognizer->view(); old && old != this) old->removeGestureRecognizer(recognizer.get());
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end()) {
        recognizers_.push_back(recognizer);
    }
    recognizer->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [recognizer](const std::shared_ptr<GestureRecognizer>& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    // The local copy keeps the recognizer alive until it is told it has no view.
    auto keep = *it;
    recognizers_.erase(it);
    keep->setView(nullptr);
}

// ---- responder chain

Responder* View::nextResponder() const {
    // A view's delegate, its controller, comes before its superview in the chain.
    if (viewDelegate_) return viewDelegate_;
    if (superview_) return superview_;
    return nullptr;
}

bool View::endEditing(bool force) {
    auto* first = Responder::currentFirstResponder();
    auto* v = dynamic_cast<View*>(first);
    // Returns true when the first responder is not in this subtree, or there is none.
    if (!v || !v->isDescendantOfView(this)) return true;
    // force skips the question to the responder or its delegate.
    if (!force && !v->canResignFirstResponder()) return false;
    return v->resignFirstResponder();
}

// ---- rendering

namespace {
struct ViewFrameSlot {
    std::mutex mutex;
    std::shared_ptr<gfx::Bitmap> pixels;
};
ViewFrameSlot& viewFrameSlot() {
    // Heap-allocated and never deleted, so the slot stays usable until the process exits.
    static ViewFrameSlot* slot = new ViewFrameSlot();
    return *slot;
}
}  // namespace

gfx::Image renderFrame(int pixelWidth, int pixelHeight, double scale, bool opaque,
                       const std::function<void(gfx::Context&)>& paint) {
    // A non-positive size or a scale that is not finite and positive gives an empty image.
    if (pixelWidth <= 0 || pixelHeight <= 0 || !(scale > 0) || !std::isfinite(scale)) return {};
    ViewFrameSlot& slot = viewFrameSlot();
    std::shared_ptr<gfx::Bitmap> pixels;
    {
        std::lock_guard lock(slot.mutex);
        // Only pixels nobody else holds are drawn over.
        const auto& last = slot.pixels;
        // The last bitmap is reused only if the slot is its sole owner and the size matches, so an
        // image handed out earlier and still held is never drawn over.
        if (last && last.use_count() == 1 && last->width() == pixelWidth && last->height() == pixelHeight) pixels = last;
    }
    // A frame that was shown in an image view may have scaled copies kept: they go.
    if (pixels) gfx::ScaledPictures::shared().forget(pixels.get());
    if (!pixels) {
        // A new bitmap is uninitialized, which is why every row is filled with the ground below.
        pixels = gfx::Bitmap::createUninitialized(pixelWidth, pixelHeight);
        if (!pixels) return {};
        // Screen-sized frames are kept for the next one; a huge one-off picture is not.
        constexpr std::size_t kKeptFrameBytes = std::size_t{16} << 20;
        std::lock_guard lock(slot.mutex);
        // Bitmaps over 16 << 20 bytes are not kept, and the slot is emptied so a smaller old frame
        // is released too.
        slot.pixels = pixels->byteSize() <= kKeptFrameBytes ? pixels : nullptr;
    }
    const std::uint32_t ground = opaque ? 0xFF000000u : 0u;
    for (int y = 0; y < pixelHeight; ++y) std::fill_n(pixels->row(y), pixelWidth, ground);
    {
        auto context = gfx::Context::wrapPixels(pixels->data(), pixelWidth, pixelHeight, pixels->stride(), scale);
        // A failed context gives an empty image.
        if (!context) return {};
        paint(*context);
    }  // the context flushes into the pixels as it goes
    if (opaque) {
        // Cleared parts show black, never transparency.
        for (int y = 0; y < pixelHeight; ++y) {
            std::uint32_t* row = pixels->row(y);
            // Sets the same bits the opaque ground uses in every pixel, after the context has been
            // closed.
            for (int x = 0; x < pixelWidth; ++x) row[x] |= 0xFF000000u;
        }
    }
    return gfx::Image(std::move(pixels), scale);
}

gfx::Image renderViewToPixels(const View& view, int pixelWidth, int pixelHeight, bool opaque, bool forScreen) {
    const gfx::Rect b = view.bounds();
    if (pixelWidth <= 0 || pixelHeight <= 0 || b.width() <= 0 || b.height() <= 0) return {};
    // The scale comes from the width alone: a view 100 wide drawn 200 pixels wide draws at 2.
    const double scale = pixelWidth / b.width();
    // Pending layout is done first, so the picture shows the laid-out tree.
    const_cast<View&>(view).layoutIfNeeded();
    // A window's picture is a frame of the screen: its pictures go through kept copies. Any
    // other view's picture is made to be kept or sent and draws them exactly.
    const bool screen = forScreen || dynamic_cast<const Window*>(&view) != nullptr;
    return renderFrame(pixelWidth, pixelHeight, scale, opaque, [&](gfx::Context& context) {
        std::optional<gfx::KeptPicturesScope> kept;
        if (screen) kept.emplace();
        // Only a picture for the screen shows carets and other marks of editing.
        context.setDrawingToScreen(forScreen);
        // The view's own transform and position are not part of its picture: draw it in its
        // bounds coordinates.
        context.translateBy(-b.origin.x, -b.origin.y);
        // A hidden view still yields a frame, filled only with the ground.
        if (view.isHidden()) return;
        // A view with alpha below 1 is drawn as one group and faded as a whole, so overlapping
        // subviews do not show through each other.
        if (view.alpha() < 1.0) context.beginTransparencyGroup();
        view.layer()->renderContents(context);
        if (view.alpha() < 1.0) context.endTransparencyGroup(view.alpha());
    });
}

gfx::Image renderView(const View& view, double scale, bool opaque, bool forScreen) {
    const gfx::Rect b = view.bounds();
    // The epsilon keeps floating noise from adding a pixel: 10/3 points at scale 3 gives 10
    // pixels, not 11.
    return renderViewToPixels(view, static_cast<int>(std::ceil(b.width() * scale - 1e-9)),
                              static_cast<int>(std::ceil(b.height() * scale - 1e-9)), opaque, forScreen);
}

}  // namespace ui
