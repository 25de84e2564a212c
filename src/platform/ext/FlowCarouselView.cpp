/*
 * Pages a scroll view through slots one page wide. When wrapping with two or more pages, there are
 * three slots per page and raw slot r shows page r % count. Scroll callbacks reach didScroll,
 * which loads views for the slots inside the visible band and recycles the rest into a small pool.
 * It then scales and fades each view by its distance from the centre. When scrolling comes to
 * rest, recentre shifts both the views and the offset by one copy, so the middle copy is centred
 * again. Offsets set in code are bracketed by adjusting_ so didScroll ignores them.
 */
#include "platform/ext/FlowCarouselView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

namespace ext {

namespace {
// At most eight detached page views are kept for dequeueReusableCell; any beyond that are let go.
constexpr size_t kFlowMaxReusable = 8;
}

class FlowCarouselView::ScrollObserver : public ui::ScrollViewDelegate {
public:
    explicit ScrollObserver(FlowCarouselView* owner) : owner_(owner) {}
    void scrollViewDidScroll(ui::ScrollView&) override { owner_->didScroll(); }
    void scrollViewWillBeginDragging(ui::ScrollView&) override {
        // A drag cancels a pending scrollToNextPage timer, so its recentre cannot fire in the
        // middle of the drag.
        owner_->dragging_ = true;
        if (owner_->nextTimer_) {
            owner_->nextTimer_->invalidate();
            owner_->nextTimer_.reset();
        }
        if (auto d = owner_->delegate_.lock()) {
            d->shouldHideShadowView(true);
        }
    }
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override {
        if (!willDecelerate) {
            // std::exchange clears dragging_ and passes on whether a drag was under way. Only a
            // rest that follows a drag tells the delegate to show the shadow again.
            owner_->settled(std::exchange(owner_->dragging_, false));
        }
    }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override {
        owner_->settled(std::exchange(owner_->dragging_, false));
    }
    // An animated setContentOffset ends here; it never counts as a drag.
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { owner_->settled(false); }

private:
    FlowCarouselView* owner_;  // owns this observer
};

FlowCarouselView::FlowCarouselView(const gfx::Rect& frame) : ui::View(frame) {
    // This view clips while the scroll view does not, so neighbouring pages show beside the
    // centred one but never past this view's edges.
    setClipsToBounds(true);
    scrollView_ = std::make_shared<ui::ScrollView>();
    scrollView_->setPagingEnabled(true);
    scrollView_->setClipsToBounds(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    // Hidden until reloadData finds pages; the default image shows meanwhile.
    scrollView_->setHidden(true);
    observer_ = std::make_shared<ScrollObserver>(this);
    scrollView_->setDelegate(observer_);
    addSubview(scrollView_);
    defaultView_ = std::make_shared<ui::ImageView>();
    defaultView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    defaultView_->setClipsToBounds(true);
    addSubview(defaultView_);
    tap_ = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { tapped(); });
    addGestureRecognizer(tap_);
}

FlowCarouselView::~FlowCarouselView() {
    if (nextTimer_) {
        nextTimer_->invalidate();
    }
}

void FlowCarouselView::setMinimumPageAlpha(double alpha) {
    // A non-finite value counts as 1, which turns fading off. Other values are clamped to 0…1.
    minAlpha_ = std::clamp(std::isfinite(alpha) ? alpha : 1.0, 0.0, 1.0);
    applyLooks();
}

void FlowCarouselView::setMinimumPageScale(double scale) {
    minScale_ = std::clamp(std::isfinite(scale) ? scale : 1.0, 0.0, 1.0);
    applyLooks();
}

void FlowCarouselView::setDefaultImage(const gfx::Image& image) { defaultView_->setImage(image); }

int FlowCarouselView::slotCount() const {
    if (count_ <= 0) {
        return 0;
    }
    // Four wrapping pages give 12 slots, with 4…7 as the middle copy. One page, or no wrapping,
    // gives count_ slots.
    return (carousel_ && count_ > 1) ? 3 * count_ : count_;
}

int FlowCarouselView::rawCurrent() const {
    const double pw = pageSize_.width;
    const int slots = slotCount();
    if (!(pw > 0) || slots == 0) {
        return 0;
    }
    // Rounding picks the slot that covers most of the pager. With pages 200 wide, an offset of 530
    // gives 2.65, which rounds to slot 3.
    const int raw = static_cast<int>(std::lround(scrollView_->contentOffset().x / pw));
    return std::clamp(raw, 0, slots - 1);
}

// With 12 slots for 4 pages, raw slot 9 is page 1.
int FlowCarouselView::currentPageIndex() const { return count_ > 0 ? rawCurrent() % count_ : 0; }

gfx::Rect FlowCarouselView::slotFrame(int raw) const {
    return {raw * pageSize_.width, 0, pageSize_.width, pageSize_.height};
}

std::shared_ptr<ui::View> FlowCarouselView::viewAtRaw(int raw) const {
    const auto it = slots_.find(raw);
    return it == slots_.end() ? nullptr : it->second;
}

std::shared_ptr<ui::View> FlowCarouselView::currentPageView() const {
    return count_ > 0 ? viewAtRaw(rawCurrent()) : nullptr;
}

std::shared_ptr<ui::View> FlowCarouselView::dequeueReusableCell() {
    if (reusable_.empty()) {
        return nullptr;
    }
    auto view = reusable_.back();
    reusable_.pop_back();
    return view;
}

void FlowCarouselView::placeScrollView() {
    const double pw = pageSize_.width;
    const double ph = pageSize_.height;
    const gfx::Rect b = bounds();
    // The scroll view is exactly one page, centred in this view, and its content holds every slot
    // side by side.
    scrollView_->setFrame({(b.width() - pw) / 2, (b.height() - ph) / 2, pw, ph});
    scrollView_->setContentSize({slotCount() * pw, ph});
    scrollView_->setScrollEnabled(count_ > 1);
}

void FlowCarouselView::reloadData() {
    auto source = dataSource_.lock();
    const int oldCount = count_;
    // Read before count_ and the offset change, because both values derive from the old state.
    const int oldIndex = currentPageIndex();
    const int oldCentre = rawCurrent();
    count_ = source ? std::max(0, source->numberOfPagesInFlowView(*this)) : 0;
    pageSize_ = source ? source->sizeForPageInFlowView(*this) : gfx::Size{};
    // A missing data source or a non-positive page size falls back to this view's own size.
    if (!(pageSize_.width > 0) || !(pageSize_.height > 0)) {
        pageSize_ = bounds().size;
    }
    // The existing views are taken out of slots_, so each one is either moved to its new slot or
    // recycled.
    auto old = std::move(slots_);
    slots_.clear();
    // With no pages, the strip is emptied and the default image shown. Setting lastReported_ to −1
    // makes the next current page count as a change.
    if (count_ == 0 || !(pageSize_.width > 0)) {
        count_ = 0;
        for (auto& [raw, view] : old) {
            view->removeFromSuperview();
            if (reusable_.size() < kFlowMaxReusable) {
                reusable_.push_back(view);
            }
        }
        scrollView_->setHidden(true);
        defaultView_->setHidden(false);
        lastReported_ = -1;
        return;
    }
    scrollView_->setHidden(false);
    defaultView_->setHidden(true);
    // The old page index is kept, capped at the new last page: page 5 of 6, reloaded with 3 pages,
    // becomes page 2.
    const int index = oldCount > 0 ? std::min(oldIndex, count_ - 1) : 0;
    placeScrollView();
    // When wrapping, the strip starts in the middle copy, leaving a full copy on each side to
    // scroll into.
    const int centre = (carousel_ && count_ > 1) ? count_ + index : index;
    // adjusting_ keeps this offset change from reaching didScroll and reporting a page change
    // during the reload.
    adjusting_ = true;
    scrollView_->setContentOffset({centre * pageSize_.width, 0});
    adjusting_ = false;

    // Views on screen keep their place relative to the centre and learn their new index.
    const int slots = slotCount();
    for (auto& [raw, view] : old) {
        // A view keeps its distance from the centre. With old centre 5 and new centre 4, the view
        // in slot 6 moves to slot 5.
        const int moved = centre + (raw - oldCentre);
        // A view is recycled if the strip was empty before, if its new slot falls out of range, or
        // if another view already took that slot.
        if (oldCount > 0 && moved >= 0 && moved < slots && !slots_.count(moved)) {
            // Any transform is cleared, because applyLooks sizes views only through their frames.
            view->setTransform(gfx::AffineTransform::identity());
            slots_.emplace(moved, view);
            if (auto d = delegate_.lock()) {
                d->didReloadData(*view, moved % count_);
            }
        } else {
            view->removeFromSuperview();
            if (reusable_.size() < kFlowMaxReusable) {
                reusable_.push_back(view);
            }
        }
    }
    updateVisiblePages();
    applyLooks();
    // Recorded without telling the delegate, so the reload itself never fires didScrollToPage.
    lastReported_ = currentPageIndex();
}

void FlowCarouselView::updateVisiblePages() {
    const int slots = slotCount();
    const double pw = pageSize_.width;
    if (slots == 0 || !(pw > 0)) {
        return;
    }
    // side is the part of this view on each side of the pager. For a view 400 wide, page 200 and
    // offset 1000: side is 100, left 900, right 1300, so slots 4 through 6 are kept.
    const double side = std::max(0.0, (bounds().width() - pw) / 2);
    const double left = scrollView_->contentOffset().x - side;
    const double right = scrollView_->contentOffset().x + pw + side;
    const int first = std::max(0, static_cast<int>(std::floor(left / pw)));
    // The small subtraction leaves out a slot that only touches the right edge.
    const int last = std::min(slots - 1, static_cast<int>(std::floor((right - 0.001) / pw)));
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (it->first < first || it->first > last) {
            it->second->removeFromSuperview();
            if (reusable_.size() < kFlowMaxReusable) {
                reusable_.push_back(it->second);
            }
            it = slots_.erase(it);
        } else {
            ++it;
        }
    }
    auto source = dataSource_.lock();
    if (!source) {
        return;
    }
    for (int raw = first; raw <= last; ++raw) {
        if (slots_.count(raw)) {
            continue;
        }
        // The data source sees page indices, not slots. A nullptr answer is replaced by an empty
        // view, so the slot is still filled.
        auto view = source->cellForPageAtIndex(*this, raw % count_);
        if (!view) {
            view = std::make_shared<ui::View>();
        }
        view->setTransform(gfx::AffineTransform::identity());
        scrollView_->addSubview(view);
        slots_.emplace(raw, view);
    }
}

void FlowCarouselView::applyLooks() {
    const double pw = pageSize_.width;
    if (!(pw > 0)) {
        return;
    }
    // Scale and alpha fall linearly with distance from the pager's centre, capped at one page.
    // With a minimum scale of 0.8, a neighbour one page away is drawn at 80% of the page and one
    // half a page away at 90%, centred in its slot.
    const double centreX = scrollView_->contentOffset().x + pw / 2;
    for (auto& [raw, view] : slots_) {
        const gfx::Rect base = slotFrame(raw);
        const double distance = std::min(1.0, std::fabs(base.midX() - centreX) / pw);
        const double scale = 1 - (1 - minScale_) * distance;
        const double alpha = 1 - (1 - minAlpha_) * distance;
        const double dx = base.width() * (1 - scale) / 2;
        const double dy = base.height() * (1 - scale) / 2;
        view->setFrame({base.x() + dx, base.y() + dy, base.width() - 2 * dx, base.height() - 2 * dy});
        view->setAlpha(alpha);
    }
}

void FlowCarouselView::didScroll() {
    // Skipped while an offset is set in code, and while there are no pages.
    if (adjusting_ || count_ == 0) {
        return;
    }
    updateVisiblePages();
    applyLooks();
    const int index = currentPageIndex();
    // Only a change of page index reaches the delegate.
    if (index != lastReported_) {
        lastReported_ = index;
        if (auto d = delegate_.lock()) {
            d->didScrollToPage(index, *this);
        }
    }
}

void FlowCarouselView::recentre() {
    if (!(carousel_ && count_ > 1)) {
        return;
    }
    const int raw = rawCurrent();
    // Already inside the middle copy, so nothing moves.
    if (raw >= count_ && raw < 2 * count_) {
        return;
    }
    // Views and offset move one copy towards the middle together, so the screen does not change.
    // With 4 pages resting at raw slot 2, the shift of 4 lands on slot 6, still page 2. Views that
    // would leave the slot range are detached.
    const int shift = raw < count_ ? count_ : -count_;
    std::map<int, std::shared_ptr<ui::View>> moved;
    for (auto& [r, view] : slots_) {
        const int to = r + shift;
        if (to >= 0 && to < slotCount()) {
            moved.emplace(to, view);
        } else {
            view->removeFromSuperview();
        }
    }
    slots_ = std::move(moved);
    adjusting_ = true;
    scrollView_->setContentOffset({(raw + shift) * pageSize_.width, 0});
    adjusting_ = false;
    updateVisiblePages();
    applyLooks();
}

void FlowCarouselView::settled(bool afterDrag) {
    // Runs on every rest; the shadow is shown again only after a drag.
    recentre();
    if (afterDrag) {
        if (auto d = delegate_.lock()) {
            d->shouldHideShadowView(false);
        }
    }
}

void FlowCarouselView::scrollToPage(int index, bool animated) {
    if (count_ == 0) {
        return;
    }
    // Any integer is wrapped into 0…count−1 (−1 with 4 pages is 3). The target is then placed in
    // the middle copy when wrapping.
    index = ((index % count_) + count_) % count_;
    const int raw = (carousel_ && count_ > 1) ? count_ + index : index;
    scrollView_->setContentOffset({raw * pageSize_.width, 0}, animated);
}

void FlowCarouselView::scrollToNextPage() {
    if (count_ <= 1) {
        return;
    }
    // A step still pending is cut short and its recentre runs now, so the next step starts from
    // the middle copy.
    if (nextTimer_) {
        nextTimer_->invalidate();
        nextTimer_.reset();
        recentre();
    }
    int target = rawCurrent() + 1;
    // Without wrapping, the last page goes on to the first. When wrapping, the target may land in
    // the third copy, and the timer's recentre brings it back.
    if (!carousel_ && target >= count_) {
        target = 0;
    }
    // The end state at once; the wrap-around re-centring when the 0.5 s are over.
    scrollView_->setContentOffset({target * pageSize_.width, 0});
    // The timer holds the view weakly, so it does nothing once the view is gone. It clears
    // nextTimer_ before recentring.
    std::weak_ptr<ui::View> weak = weak_from_this();
    nextTimer_ = base::RunLoop::main().after(kScrollToNextDuration, [weak] {
        if (auto self = std::static_pointer_cast<FlowCarouselView>(weak.lock())) {
            self->nextTimer_.reset();
            self->recentre();
        }
    });
}

void FlowCarouselView::requestCurrentAndNextViews() {
    auto d = delegate_.lock();
    if (!d) {
        return;
    }
    if (count_ == 0) {
        // With no pages, the delegate gets two nulls.
        d->getCurrentIV(nullptr, nullptr);
        return;
    }
    const int raw = rawCurrent();
    std::shared_ptr<ui::View> next;
    // next is the view in the following slot. Without wrapping, the last page's next is the first
    // page's view, if that view is loaded.
    if (count_ > 1) {
        next = viewAtRaw(raw + 1);
        if (!next && !carousel_ && raw + 1 >= count_) {
            next = viewAtRaw(0);
        }
    }
    d->getCurrentIV(viewAtRaw(raw), next);
}

void FlowCarouselView::tapped() {
    if (count_ == 0) {
        return;
    }
    // Measured in the scroll view's coordinates, where slot frames live, so only taps inside the
    // centred page select it.
    const gfx::Point p = tap_->locationInView(scrollView_.get());
    const gfx::Rect centre = slotFrame(rawCurrent());
    if (p.x >= centre.minX() && p.x < centre.maxX() && p.y >= centre.minY() && p.y < centre.maxY()) {
        if (auto d = delegate_.lock()) {
            d->didSelectItemAtIndex(currentPageIndex(), *this);
        }
    }
}

void FlowCarouselView::layoutSubviews() {
    defaultView_->setFrame(bounds());
    if (count_ == 0) {
        return;
    }
    // The current slot is read before the pager is re-centred in the new bounds, and the offset is
    // then put back on that same slot.
    const int raw = rawCurrent();
    placeScrollView();
    adjusting_ = true;
    scrollView_->setContentOffset({raw * pageSize_.width, 0});
    adjusting_ = false;
    updateVisiblePages();
    applyLooks();
}

std::shared_ptr<ui::View> FlowCarouselView::hitTest(const gfx::Point& point, const ui::Event* event) {
    auto hit = ui::View::hitTest(point, event);
    // The neighbours show outside the pager's own frame; touches there still drag it.
    if (hit.get() == this && count_ > 0 && !scrollView_->isHidden()) {
        return scrollView_;
    }
    return hit;
}

}  // namespace ext
