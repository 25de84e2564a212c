#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/View.h"

namespace base {
class Timer;
}

namespace ui {

class ScrollView;
class PanGestureRecognizer;
class PinchGestureRecognizer;

// Optional answers of a scroll view's delegate; every call names the scroll view, so one
// delegate can serve a pager and the tables inside it.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    // `velocity` in points per millisecond (the platform's unit), positive towards larger
    // offsets; the delegate may move the offset the scroll view is heading for.
    virtual void scrollViewWillEndDragging(ScrollView& scrollView, gfx::Point velocity, gfx::Point& targetContentOffset) {}
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& scrollView) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView& scrollView, View* view) {}
    virtual void scrollViewDidZoom(ScrollView& scrollView) {}
    virtual void scrollViewDidEndZooming(ScrollView& scrollView, View* view, double scale) {}
};

// What follows a scroll view beside its delegate, unknown to the scroll view (the refresh
// controls over a list). Held weakly; told, in the order added, whenever a wheel's pull moved
// the content or ended (lists tell the controls of their own changes).
class ScrollViewObserver {
public:
    virtual ~ScrollViewObserver() = default;
    virtual void scrollViewDidMove(ScrollView& scrollView) = 0;
    // Whether letting go of the wheel's pull past the top (edge -1) or the end (1) now starts
    // something of the observer's (a refresh control pulled far enough).
    virtual bool startsWhenPullEnds(const ScrollView& scrollView, int edge) const { return false; }
};

// A view whose bounds origin (the content offset) moves over a larger content. Its own pan
// recognizer drags the content (rubber-banding past the edges when it bounces); a release
// with speed decelerates towards a target on the clock, paging snaps to whole pages, a
// release past an edge springs back. Its pinch recognizer zooms the delegate's zooming view
// between the minimum and maximum scale. Programmatic animated changes apply their end value
// at once and report their end when the clock gets there.
class ScrollView : public View {
public:
    static constexpr double DecelerationRateNormal = 0.998;
    static constexpr double DecelerationRateFast = 0.99;
    // Length of animated offset changes, page snaps, spring-backs and zoom bounces.
    static constexpr double kAnimationDuration = 0.3;
    // A wheel's scroll ends when no notch came for this long (seconds on the clock).
    static constexpr double kWheelPause = 0.2;
    // A wheel's pull past an edge that starts nothing yet ends (is let go) when no notch came
    // for this long, so the notches of a wheel turned slowly add up to one pull; a pull that
    // would start something ends after kWheelPause, as a scroll does.
    static constexpr double kWheelPullPause = 0.6;

    explicit ScrollView(const gfx::Rect& frame = {});
    ~ScrollView() override;

    // ---- content
    const gfx::Size& contentSize() const { return contentSize_; }
    // Content that shrinks under an offset at rest (no drag, wheel pull, throw, snap or zoom
    // running) takes the offset back to its new end: a list whose rows turn out shorter than
    // their estimate, or that reloads shorter, never rests past its last row.
    virtual void setContentSize(const gfx::Size& size);
    gfx::Point contentOffset() const { return bounds().origin; }
    // Moves the content at once (scrollViewDidScroll when it changed); no limits applied.
    void setContentOffset(const gfx::Point& offset);
    // Also stops dragging momentum and running scroll animations; animated: the end offset
    // applies at once and scrollViewDidEndScrollingAnimation follows 0.3 s later.
    void setContentOffset(const gfx::Point& offset, bool animated);
    const gfx::Insets& contentInset() const { return contentInset_; }
    void setContentInset(const gfx::Insets& insets);
    const gfx::Insets& scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const gfx::Insets& insets) { indicatorInsets_ = insets; }
    // The offsets the content rests between (insets included).
    gfx::Point minimumContentOffset() const;
    gfx::Point maximumContentOffset() const;
    // Scrolls the least needed to show `rect` (content coordinates).
    void scrollRectToVisible(const gfx::Rect& rect, bool animated);

    // A notch of the wheel (or a touchpad's scrolling) moves the content to `offset`. The
    // delegate hears what a finger's scroll tells it: scrollViewWillBeginDragging at the first
    // notch (momentum and snaps stop, as under a finger), scrollViewDidScroll at each, and
    // once no notch came for kWheelPause what a finger lifted at rest sends —
    // scrollViewWillEndDragging with no velocity (the delegate may move the target),
    // scrollViewDidEndDragging, and when the target lies elsewhere (a page to snap to, a
    // delegate's target, an offset past an edge) the deceleration there, ending with
    // scrollViewDidEndDecelerating. isDragging() stays false meanwhile: no finger is down,
    // so nothing reads the pan recognizer (refresh controls are pulled by pullByWheel). A
    // finger that comes down during the pause ends the wheel's scroll first.
    void scrollByWheel(const gfx::Point& offset);
    // A notch of the wheel past the top (dy < 0) or the end (dy > 0) of content resting at that
    // edge pulls it there as a finger does: the content moves half the wheel's way, at most
    // half the view's height, and isPulledByWheel() holds until the scroll ends. Only a wheel
    // that has come to rest at the edge pulls: a notch during the scroll that got there only
    // keeps that scroll going, so a scroll to the end never runs on into a pull. Content that
    // fits the view rests at both edges. Until it would start an observer's control the pull
    // lasts while notches come at most kWheelPullPause apart, so a wheel turned slowly pulls as
    // far as a quick one; then kWheelPause after the last notch lets it go. Notches back
    // lessen the pull (down to none, the content at its edge again). When the scroll ends what
    // a finger let go there does follows: the content springs back, and the refresh control
    // the pull armed starts.
    void pullByWheel(double dy);
    bool isPulledByWheel() const { return wheelPull_ != 0; }

    // ---- behaviour
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontalIndicator_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVerticalIndicator_ = on; }
    // Off: touches do not scroll (the pan recognizer is disabled); code still moves the offset.
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on);
    // A drag that starts mostly along one axis stays on it.
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate);
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool on) { delaysContentTouches_ = on; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool on);

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    // A wheel's scroll is under way: notches came and kWheelPause has not passed since the last.
    bool isWheelScrolling() const { return wheelTimer_ != nullptr; }
    // A person moves the content: a finger drags it, a throw or spring-back after a drag or the
    // wheel runs, or the wheel turns it. Code moving the offset is none of these.
    bool isScrolledByPerson() const { return tracking_ || dragging_ || decelerating_ || wheelTimer_ != nullptr; }
    // How many scrolls a person has begun here (drags, and the wheel's scrolls and pulls): what
    // one scroll brought into view can be told from what a later one does.
    uint64_t scrollsBegun() const { return scrollsBegun_; }

    // Observers are held weakly and told in the order added; adding one twice adds it once.
    void addObserver(const std::shared_ptr<ScrollViewObserver>& observer);
    void removeObserver(const ScrollViewObserver* observer);

    // ---- zoom (the delegate's viewForZoomingInScrollView is what scales)
    double minimumZoomScale() const { return minZoom_; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return maxZoom_; }
    void setMaximumZoomScale(double scale);
    double zoomScale() const { return zoomScale_; }
    // Clamped to the limits; keeps the middle of the visible area in place.
    void setZoomScale(double scale, bool animated = false);
    // Zooms so that `rect` (in the zooming view's own coordinates) fills the bounds.
    void zoomToRect(const gfx::Rect& rect, bool animated);
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool on) { bouncesZoom_ = on; }
    bool isZooming() const { return zooming_; }
    bool isZoomBouncing() const { return zoomBouncing_; }

    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
    const std::shared_ptr<PinchGestureRecognizer>& pinchGestureRecognizer() const { return pinch_; }

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    void setBounds(const gfx::Rect& bounds) override;
    const char* typeName() const override { return "ScrollView"; }

protected:
    // After the offset changed, before the delegate hears of it (lists lay out rows here).
    virtual void didScroll() {}
    // While held, content size changes leave the offset alone, even past the new end: a list
    // placing its rows again puts the offset back at the reader's place itself, then calls
    // keepOffsetWithinContent.
    void holdOffset(bool hold) { offsetHeld_ = hold; }
    // At rest (no drag, throw, snap or zoom), an offset past the end comes back to it at once.
    void keepOffsetWithinContent();
    // Moves the content by `by`, and a throw or spring-back under way with it (a finger on the
    // content drags on from the new offset by itself).
    void shiftContentOffset(gfx::Point by);

private:
    class GestureDelegate;
    enum class Axis { Both, Horizontal, Vertical };

    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    gfx::Point clampOffset(gfx::Point offset) const;
    gfx::Point rubberBand(gfx::Point offset) const;
    void handlePan();
    void handlePinch();
    void endDragging(gfx::Point velocityPerMs);
    gfx::Point pagingTarget(gfx::Point velocityPerMs) const;
    void startScrollAnimation(gfx::Point target, double duration);
    void stepScrollAnimation();
    void stopScrollAnimations();
    void startWheelScroll();
    void endWheelScroll();
    void notifyObservers();
    std::shared_ptr<View> zoomingView();
    void applyZoom(View& view, double scale);
    void zoomKeepingCenter(double scale);
    void endZoomLater(double scale);

    gfx::Size contentSize_;
    gfx::Insets contentInset_, indicatorInsets_;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    bool scrollEnabled_ = true;
    bool directionalLock_ = false;
    double decelerationRate_ = DecelerationRateNormal;
    bool scrollsToTop_ = true;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;

    bool offsetHeld_ = false;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    int scrollCallbackDepth_ = 0;
    gfx::Point dragStartOffset_;
    gfx::Point dragAppliedOffset_;  // what the drag last set, to notice code moving it
    Axis dragAxis_ = Axis::Both;

    // A running offset animation (deceleration, page snap, spring-back).
    std::shared_ptr<base::Timer> scrollTimer_;
    gfx::Point animFrom_, animTo_;
    double animStart_ = 0, animDuration_ = 0;
    // Pending didEndScrollingAnimation of an animated setContentOffset.
    std::shared_ptr<base::Timer> scrollEndTimer_;
    // A wheel's scroll in progress: fires kWheelPause after its last notch.
    std::shared_ptr<base::Timer> wheelTimer_;
    // The wheel's movement past the edge it pulls at (positive: past the end), 0 for none.
    double wheelPull_ = 0;
    uint64_t scrollsBegun_ = 0;
    std::vector<std::weak_ptr<ScrollViewObserver>> observers_;

    double minZoom_ = 1, maxZoom_ = 1, zoomScale_ = 1;
    bool bouncesZoom_ = true;
    bool zooming_ = false;
    bool zoomBouncing_ = false;
    double zoomStartScale_ = 1;
    gfx::Point zoomAnchor_;  // the pinched point, in unscaled zooming-view units
    std::shared_ptr<base::Timer> zoomEndTimer_;

    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    std::shared_ptr<GestureDelegate> gestureDelegate_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
};

}  // namespace ui
