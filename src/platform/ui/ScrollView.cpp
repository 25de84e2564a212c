#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {
namespace {

constexpr double kScrollFrameInterval = 1.0 / 60;
// Below this (points per millisecond) a release does not throw the content.
constexpr double kScrollMinimumVelocity = 0.01;
// A throw ends when the content would move slower than this (points per millisecond).
constexpr double kScrollStopVelocity = 0.005;
constexpr double kScrollMaximumDeceleration = 2.5;  // seconds
// A release at least this fast (points per millisecond) turns the page.
constexpr double kScrollPagingVelocity = 0.1;

double scrollNow() { return base::Clock::shared().now(); }

bool scrollSameOffset(gfx::Point a, gfx::Point b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

}  // namespace

// The scroll view's answers for its own recognizers: a drag only starts along an axis it can
// scroll (so a list inside a horizontal pager leaves sideways drags to the pager), a pinch
// only when there is something to zoom, and the two may run together.
class ScrollView::GestureDelegate : public GestureRecognizerDelegate {
public:
    explicit GestureDelegate(ScrollView* owner) : owner(owner) {}
    ScrollView* owner;

    bool gestureRecognizerShouldBegin(GestureRecognizer& r) override {
        if (!owner) return false;
        if (&r == owner->pan_.get()) {
            const gfx::Point t = owner->pan_->translationInView(owner);
            if (std::fabs(t.x) > std::fabs(t.y)) return owner->canScrollHorizontally();
            return owner->canScrollVertically();
        }
        if (&r == owner->pinch_.get()) {
            return owner->maxZoom_ > owner->minZoom_ && owner->zoomingView() != nullptr;
        }
        return true;
    }

    bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& a, GestureRecognizer& b) override {
        if (!owner) return false;
        GestureRecognizer* pan = owner->pan_.get();
        GestureRecognizer* pinch = owner->pinch_.get();
        return (&a == pan && &b == pinch) || (&a == pinch && &b == pan);
    }
};

ScrollView::ScrollView(const gfx::Rect& frame) : View(frame) {
    setClipsToBounds(true);
    gestureDelegate_ = std::make_shared<GestureDelegate>(this);
    // The recognizers may outlive us (an app can move the pan elsewhere): the destructor
    // takes these actions back.
    pan_ = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer&) { handlePan(); });
    pan_->setDelegate(gestureDelegate_);
    addGestureRecognizer(pan_);
    pinch_ = std::make_shared<PinchGestureRecognizer>([this](GestureRecognizer&) { handlePinch(); });
    pinch_->setDelegate(gestureDelegate_);
    addGestureRecognizer(pinch_);
}

ScrollView::~ScrollView() {
    gestureDelegate_->owner = nullptr;
    pan_->removeAllTargets();
    pinch_->removeAllTargets();
    for (auto* t : {scrollTimer_.get(), scrollEndTimer_.get(), zoomEndTimer_.get(), wheelTimer_.get()}) {
        if (t) t->invalidate();
    }
}

// ---- content

void ScrollView::setContentSize(const gfx::Size& size) {
    if (contentSize_ == size) return;
    const bool shrank = size.width < contentSize_.width || size.height < contentSize_.height;
    contentSize_ = size;
    setNeedsLayout();
    if (shrank) keepOffsetWithinContent();
}

void ScrollView::keepOffsetWithinContent() {
    // A drag, a wheel's pull, a throw or a zoom settles the offset itself when it ends
    // (springing back).
    if (offsetHeld_ || tracking_ || dragging_ || wheelPull_ != 0 || decelerating_ || scrollTimer_ || zooming_ ||
        zoomBouncing_) {
        return;
    }
    const gfx::Point p = contentOffset(), max = maximumContentOffset();
    const gfx::Point to{std::min(p.x, max.x), std::min(p.y, max.y)};
    if (!scrollSameOffset(to, p)) setContentOffset(to);
}

void ScrollView::shiftContentOffset(gfx::Point by) {
    if (scrollSameOffset(by, {0, 0})) return;
    if (scrollTimer_) {
        animFrom_ = animFrom_ + by;
        animTo_ = animTo_ + by;
    }
    setContentOffset(contentOffset() + by);
}

void ScrollView::setContentInset(const gfx::Insets& insets) {
    contentInset_ = insets;
    setNeedsLayout();
}

void ScrollView::setBounds(const gfx::Rect& b) {
    const gfx::Point before = bounds().origin;
    View::setBounds(b);
    if (scrollSameOffset(before, bounds().origin)) return;
    setNeedsLayout();
    // A delegate may set the offset again from inside scrollViewDidScroll; stop runaways.
    if (scrollCallbackDepth_ > 8) return;
    auto keep = weak_from_this().lock();
    ++scrollCallbackDepth_;
    didScroll();
    if (auto d = delegate_.lock()) d->scrollViewDidScroll(*this);
    --scrollCallbackDepth_;
}

void ScrollView::setContentOffset(const gfx::Point& offset) {
    gfx::Rect b = bounds();
    b.origin = offset;
    setBounds(b);
}

void ScrollView::setContentOffset(const gfx::Point& offset, bool animated) {
    auto keep = weak_from_this().lock();
    stopScrollAnimations();
    if (scrollEndTimer_) scrollEndTimer_->invalidate();
    scrollEndTimer_.reset();
    const bool moves = !scrollSameOffset(offset, contentOffset());
    setContentOffset(offset);
    if (!animated || !moves) return;
    std::weak_ptr<View> weak = weak_from_this();
    scrollEndTimer_ = base::RunLoop::main().after(kAnimationDuration, [weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        self->scrollEndTimer_.reset();
        if (auto d = self->delegate_.lock()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

gfx::Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

gfx::Point ScrollView::maximumContentOffset() const {
    const gfx::Point min = minimumContentOffset();
    const gfx::Size b = bounds().size;
    return {std::max(min.x, contentSize_.width + contentInset_.right - b.width),
            std::max(min.y, contentSize_.height + contentInset_.bottom - b.height)};
}

gfx::Point ScrollView::clampOffset(gfx::Point p) const {
    const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
    return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y)};
}

void ScrollView::scrollRectToVisible(const gfx::Rect& rect, bool animated) {
    const gfx::Rect b = bounds();
    gfx::Point p = b.origin;
    if (rect.maxX() > b.maxX()) p.x = rect.maxX() - b.width();
    if (rect.minX() < p.x) p.x = rect.minX();
    if (rect.maxY() > b.maxY()) p.y = rect.maxY() - b.height();
    if (rect.minY() < p.y) p.y = rect.minY();
    p = clampOffset(p);
    if (!scrollSameOffset(p, b.origin)) setContentOffset(p, animated);
}

// ---- the wheel

void ScrollView::scrollByWheel(const gfx::Point& offset) {
    auto keep = weak_from_this().lock();
    // A finger on the content has the scroll: the wheel only moves it (the drag goes on from there).
    if (dragging_) {
        setContentOffset(offset);
        return;
    }
    if (wheelTimer_) {
        stopScrollAnimations();
        if (scrollEndTimer_) scrollEndTimer_->invalidate();
        scrollEndTimer_.reset();
        wheelTimer_->setFireDate(scrollNow() + kWheelPause);
    } else {
        startWheelScroll();
    }
    wheelPull_ = 0;
    setContentOffset(offset);
}

void ScrollView::startWheelScroll() {
    stopScrollAnimations();
    if (scrollEndTimer_) scrollEndTimer_->invalidate();
    scrollEndTimer_.reset();
    std::weak_ptr<View> weak = weak_from_this();
    wheelTimer_ = base::Timer::scheduled(kWheelPause, false, [weak](base::Timer&) {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->endWheelScroll();
    });
    ++scrollsBegun_;
    if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::pullByWheel(double dy) {
    auto keep = weak_from_this().lock();
    if (dragging_ || dy == 0) return;
    if (wheelPull_ == 0) {
        if (wheelTimer_) {
            // The scroll that reached the edge: only a pause there lets the wheel pull.
            wheelTimer_->setFireDate(scrollNow() + kWheelPause);
            return;
        }
        // Content resting at that edge (not springing back to it).
        const double edge = dy > 0 ? maximumContentOffset().y : minimumContentOffset().y;
        if (decelerating_ || scrollTimer_ || std::fabs(contentOffset().y - edge) > 0.5) return;
        startWheelScroll();
    }
    const double was = wheelPull_;
    double pull = was + dy;
    // Back past where the pull began: the content is at its edge again, pulled no more.
    if ((was > 0 && pull < 0) || (was < 0 && pull > 0)) pull = 0;
    const double limit = bounds().height();
    pull = std::clamp(pull, -limit, limit);
    const double edge = (was != 0 ? was : dy) > 0 ? maximumContentOffset().y : minimumContentOffset().y;
    wheelPull_ = pull;
    setContentOffset({contentOffset().x, edge + pull / 2});
    notifyObservers();
    // A pull that would start nothing yet waits longer for the next notch: slow notches add up.
    bool starts = false;
    const int pulledEdge = pull > 0 ? 1 : -1;
    for (const auto& w : observers_) {
        auto o = w.lock();
        if (o && pull != 0 && o->startsWhenPullEnds(*this, pulledEdge)) starts = true;
    }
    if (wheelTimer_) wheelTimer_->setFireDate(scrollNow() + (starts ? kWheelPause : kWheelPullPause));
}

void ScrollView::endWheelScroll() {
    if (!wheelTimer_) return;
    wheelTimer_->invalidate();
    wheelTimer_.reset();
    const bool pulled = wheelPull_ != 0;
    wheelPull_ = 0;
    // As a finger lifted at rest: no throw, but a page snap, a delegate's target or a spring
    // back from past an edge still decelerates there.
    endDragging({0, 0});
    // And as after a finger's pull, a refresh control the pull armed starts.
    if (pulled) notifyObservers();
}

void ScrollView::addObserver(const std::shared_ptr<ScrollViewObserver>& observer) {
    if (!observer) return;
    std::erase_if(observers_, [](const auto& w) { return w.expired(); });
    for (const auto& w : observers_) {
        if (w.lock() == observer) return;
    }
    observers_.push_back(observer);
}

void ScrollView::removeObserver(const ScrollViewObserver* observer) {
    std::erase_if(observers_, [observer](const auto& w) {
        auto o = w.lock();
        return !o || o.get() == observer;
    });
}

void ScrollView::notifyObservers() {
    auto keep = weak_from_this().lock();
    // A copy: an observer may remove itself, or another, while it is told.
    const auto observers = observers_;
    for (const auto& w : observers) {
        if (auto o = w.lock()) o->scrollViewDidMove(*this);
    }
}

// ---- behaviour

void ScrollView::setScrollEnabled(bool on) {
    scrollEnabled_ = on;
    pan_->setEnabled(on);
}

void ScrollView::setDecelerationRate(double rate) { decelerationRate_ = std::clamp(rate, 0.0, 0.9999); }

void ScrollView::setCanCancelContentTouches(bool on) {
    canCancelContentTouches_ = on;
    pan_->setCancelsTouchesInView(on);
}

bool ScrollView::canScrollHorizontally() const {
    const double room = contentSize_.width + contentInset_.left + contentInset_.right - bounds().width();
    return room > 0 || (alwaysBounceHorizontal_ && bounces_);
}

bool ScrollView::canScrollVertically() const {
    const double room = contentSize_.height + contentInset_.top + contentInset_.bottom - bounds().height();
    return room > 0 || (alwaysBounceVertical_ && bounces_);
}

gfx::Point ScrollView::rubberBand(gfx::Point p) const {
    const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
    auto band = [this](double v, double lo, double hi) {
        if (v < lo) return bounces_ ? lo - (lo - v) / 2 : lo;
        if (v > hi) return bounces_ ? hi + (v - hi) / 2 : hi;
        return v;
    };
    return {band(p.x, min.x, max.x), band(p.y, min.y, max.y)};
}

// ---- dragging

void ScrollView::handlePan() {
    auto keep = weak_from_this().lock();
    const GestureState state = pan_->state();
    if (state == GestureState::Began) {
        endWheelScroll();
        stopScrollAnimations();
        tracking_ = true;
        dragging_ = true;
        ++scrollsBegun_;
        dragStartOffset_ = contentOffset();
        dragAppliedOffset_ = dragStartOffset_;
        dragAxis_ = Axis::Both;
        if (directionalLock_ && canScrollHorizontally() && canScrollVertically()) {
            const gfx::Point t = pan_->translationInView(this);
            dragAxis_ = std::fabs(t.x) > std::fabs(t.y) ? Axis::Horizontal : Axis::Vertical;
        }
        if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(*this);
    }
    if (!dragging_) return;
    if (state == GestureState::Began || state == GestureState::Changed) {
        // Code may move the offset during a drag (an endless pager re-centring itself from
        // scrollViewDidScroll): the finger drags on from where the code put it.
        const gfx::Point now = contentOffset();
        if (!scrollSameOffset(now, dragAppliedOffset_)) {
            dragStartOffset_.x += now.x - dragAppliedOffset_.x;
            dragStartOffset_.y += now.y - dragAppliedOffset_.y;
        }
        const gfx::Point t = pan_->translationInView(this);
        gfx::Point p = dragStartOffset_;
        if (canScrollHorizontally() && dragAxis_ != Axis::Vertical) p.x -= t.x;
        if (canScrollVertically() && dragAxis_ != Axis::Horizontal) p.y -= t.y;
        dragAppliedOffset_ = rubberBand(p);
        setContentOffset(dragAppliedOffset_);
        return;
    }
    if (state == GestureState::Ended || state == GestureState::Cancelled) {
        gfx::Point v{};
        if (state == GestureState::Ended) {
            const gfx::Point finger = pan_->velocityInView(this);  // points per second
            v = {-finger.x / 1000, -finger.y / 1000};
            if (!canScrollHorizontally() || dragAxis_ == Axis::Vertical) v.x = 0;
            if (!canScrollVertically() || dragAxis_ == Axis::Horizontal) v.y = 0;
        }
        endDragging(v);
    }
}

gfx::Point ScrollView::pagingTarget(gfx::Point v) const {
    const gfx::Point p = contentOffset();
    const gfx::Size page = bounds().size;
    auto snap = [](double offset, double size, double velocity) {
        if (size <= 0) return offset;
        const double at = offset / size;
        // A flick goes on to the next page in its direction; a slow release settles on the
        // nearest one.
        if (velocity > kScrollPagingVelocity) return (std::floor(at + 1e-9) + 1) * size;
        if (velocity < -kScrollPagingVelocity) return (std::ceil(at - 1e-9) - 1) * size;
        return std::round(at) * size;
    };
    gfx::Point target = p;
    if (canScrollHorizontally()) target.x = snap(p.x, page.width, v.x);
    if (canScrollVertically()) target.y = snap(p.y, page.height, v.y);
    return clampOffset(target);
}

void ScrollView::endDragging(gfx::Point v) {
    auto keep = weak_from_this().lock();
    const gfx::Point p = contentOffset();
    gfx::Point target;
    double duration = kAnimationDuration;
    if (pagingEnabled_) {
        target = pagingTarget(v);
    } else {
        // Momentum decays by decelerationRate every millisecond: the throw covers
        // v·r/(1−r) points and lasts until it is slower than the stop speed.
        const double r = decelerationRate_;
        gfx::Point t = p;
        if (std::fabs(v.x) >= kScrollMinimumVelocity) t.x += v.x * r / (1 - r);
        if (std::fabs(v.y) >= kScrollMinimumVelocity) t.y += v.y * r / (1 - r);
        target = clampOffset(t);
        // The time the throw needs to slow down, or to reach an edge that cuts it short; a
        // release past an edge with no throw towards the content just springs back.
        const bool alongX = std::fabs(v.x) > std::fabs(v.y);
        const double speed = std::fabs(alongX ? v.x : v.y);
        const double full = (alongX ? v.x : v.y) * r / (1 - r);
        const double part = full != 0 ? ((alongX ? target.x - p.x : target.y - p.y) / full) : 0;
        if (speed > kScrollStopVelocity && r > 0 && part > 0) {
            double ms = std::log(kScrollStopVelocity / speed) / std::log(r);
            if (part < 1) ms = std::min(ms, std::log(1 - part) / std::log(r));
            duration = std::clamp(ms / 1000, kAnimationDuration, kScrollMaximumDeceleration);
        }
    }
    if (auto d = delegate_.lock()) d->scrollViewWillEndDragging(*this, v, target);
    // At rest the content lies within its limits: a target the delegate put past an edge (or
    // one the bounds moved past while the delegate answered) springs back to the edge.
    target = clampOffset(target);
    dragging_ = false;
    tracking_ = false;
    const bool willDecelerate = !scrollSameOffset(target, contentOffset());
    if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(*this, willDecelerate);
    if (!willDecelerate) return;
    decelerating_ = true;
    if (auto d = delegate_.lock()) d->scrollViewWillBeginDecelerating(*this);
    if (!decelerating_) return;  // the delegate stopped it
    startScrollAnimation(target, duration);
}

void ScrollView::startScrollAnimation(gfx::Point target, double duration) {
    animFrom_ = contentOffset();
    animTo_ = target;
    animStart_ = scrollNow();
    animDuration_ = duration;
    if (scrollTimer_) scrollTimer_->invalidate();
    std::weak_ptr<View> weak = weak_from_this();
    scrollTimer_ = base::Timer::scheduled(kScrollFrameInterval, true, [weak](base::Timer&) {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->stepScrollAnimation();
    });
}

void ScrollView::stepScrollAnimation() {
    auto keep = weak_from_this().lock();
    const double u = animDuration_ > 0 ? (scrollNow() - animStart_) / animDuration_ : 1;
    if (u >= 1 - 1e-9) {
        if (scrollTimer_) scrollTimer_->invalidate();
        scrollTimer_.reset();
        setContentOffset(animTo_);
        // The content or the bounds changed during the throw and left it past an edge: it
        // springs back before it rests.
        if (const gfx::Point inside = clampOffset(contentOffset()); !scrollSameOffset(inside, contentOffset())) {
            startScrollAnimation(inside, kAnimationDuration);
            return;
        }
        decelerating_ = false;
        if (auto d = delegate_.lock()) d->scrollViewDidEndDecelerating(*this);
        return;
    }
    // Ease out: quick at first, settling at the end, as a throw slows down.
    const double k = 1 - std::pow(1 - u, 3);
    setContentOffset({animFrom_.x + (animTo_.x - animFrom_.x) * k, animFrom_.y + (animTo_.y - animFrom_.y) * k});
}

void ScrollView::stopScrollAnimations() {
    if (scrollTimer_) scrollTimer_->invalidate();
    scrollTimer_.reset();
    decelerating_ = false;
}

// ---- zoom

std::shared_ptr<View> ScrollView::zoomingView() {
    auto d = delegate_.lock();
    if (!d) return nullptr;
    auto v = d->viewForZoomingInScrollView(*this);
    return v && v->isDescendantOfView(this) ? v : nullptr;
}

void ScrollView::setMinimumZoomScale(double scale) {
    if (scale > 0) minZoom_ = scale;
}

void ScrollView::setMaximumZoomScale(double scale) {
    if (scale > 0) maxZoom_ = scale;
}

// The zooming view scales about its top-left corner, which stays at the content's origin;
// the content is the scaled view.
void ScrollView::applyZoom(View& view, double scale) {
    const gfx::Size base = view.bounds().size;
    view.setTransform(gfx::AffineTransform::makeScale(scale, scale));
    view.setCenter({base.width * scale / 2, base.height * scale / 2});
    zoomScale_ = scale;
    setContentSize({base.width * scale, base.height * scale});
}

void ScrollView::zoomKeepingCenter(double scale) {
    auto view = zoomingView();
    if (!view) {
        zoomScale_ = scale;
        return;
    }
    const gfx::Size b = bounds().size;
    const gfx::Point offset = contentOffset();
    const double old = zoomScale_ > 0 ? zoomScale_ : 1;
    const gfx::Point middle{(offset.x + b.width / 2) / old, (offset.y + b.height / 2) / old};
    applyZoom(*view, scale);
    setContentOffset(clampOffset({middle.x * scale - b.width / 2, middle.y * scale - b.height / 2}));
    if (auto d = delegate_.lock()) d->scrollViewDidZoom(*this);
}

void ScrollView::endZoomLater(double scale) {
    if (zoomEndTimer_) zoomEndTimer_->invalidate();
    std::weak_ptr<View> weak = weak_from_this();
    zoomEndTimer_ = base::RunLoop::main().after(kAnimationDuration, [weak, scale] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        self->zoomEndTimer_.reset();
        self->zoomBouncing_ = false;
        auto view = self->zoomingView();
        if (auto d = self->delegate_.lock()) d->scrollViewDidEndZooming(*self, view.get(), scale);
    });
}

void ScrollView::setZoomScale(double scale, bool animated) {
    auto keep = weak_from_this().lock();
    scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
    if (scale == zoomScale_ && !zooming_) return;
    zoomKeepingCenter(scale);
    if (animated) endZoomLater(scale);
}

void ScrollView::zoomToRect(const gfx::Rect& rect, bool animated) {
    auto keep = weak_from_this().lock();
    auto view = zoomingView();
    if (!view || rect.width() <= 0 || rect.height() <= 0) return;
    const gfx::Size b = bounds().size;
    const double scale = std::clamp(std::min(b.width / rect.width(), b.height / rect.height()), minZoom_,
                                    std::max(minZoom_, maxZoom_));
    applyZoom(*view, scale);
    const gfx::Point middle{rect.midX() * scale, rect.midY() * scale};
    setContentOffset(clampOffset({middle.x - b.width / 2, middle.y - b.height / 2}));
    if (auto d = delegate_.lock()) d->scrollViewDidZoom(*this);
    if (animated) endZoomLater(scale);
}

void ScrollView::handlePinch() {
    auto keep = weak_from_this().lock();
    auto view = zoomingView();
    const GestureState state = pinch_->state();
    if (!view) return;
    if (state == GestureState::Began) {
        stopScrollAnimations();
        zooming_ = true;
        zoomStartScale_ = zoomScale_;
        // Measured from the zooming view's own corner: a delegate may have centred a view
        // smaller than the bounds away from the content's origin.
        const gfx::Point at = pinch_->locationInView(this);
        const gfx::Point corner = view->frame().origin;
        zoomAnchor_ = {(at.x - corner.x) / zoomScale_, (at.y - corner.y) / zoomScale_};
        if (auto d = delegate_.lock()) d->scrollViewWillBeginZooming(*this, view.get());
    }
    if (!zooming_) return;
    if (state == GestureState::Began || state == GestureState::Changed) {
        double s = zoomStartScale_ * pinch_->scale;
        const double hi = std::max(minZoom_, maxZoom_);
        // Past a limit the scale follows the fingers only half-heartedly (or not at all).
        if (s > hi) s = bouncesZoom_ ? hi * std::sqrt(s / hi) : hi;
        if (s < minZoom_) s = bouncesZoom_ ? minZoom_ * std::sqrt(s / minZoom_) : minZoom_;
        const gfx::Point at = pinch_->locationInView(this);
        const gfx::Point visible = at - contentOffset();
        applyZoom(*view, s);
        // The pinched point stays under the fingers.
        setContentOffset(clampOffset({zoomAnchor_.x * s - visible.x, zoomAnchor_.y * s - visible.y}));
        if (auto d = delegate_.lock()) d->scrollViewDidZoom(*this);
        return;
    }
    if (state == GestureState::Ended || state == GestureState::Cancelled) {
        zooming_ = false;
        const double final = std::clamp(zoomScale_, minZoom_, std::max(minZoom_, maxZoom_));
        if (final != zoomScale_) {
            zoomBouncing_ = true;
            zoomKeepingCenter(final);
            endZoomLater(final);
        } else if (auto d = delegate_.lock()) {
            d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
        }
    }
}

}  // namespace ui
