/*
 * Runs an endless banner carousel in a scroll view three pages wide, with the previous, current
 * and next pages side by side. Whenever the user or the timer reaches an edge page, the index
 * moves, the three pages are fetched and laid out again, and the view snaps back to the middle.
 * Pages come from fetchContentViewAtIndex_, and the count comes from setTotalPagesCount, which
 * also starts the timer; until then no page shows. A strip at the bottom carries the title from
 * dataArr_ and the page dots. The timer pauses while dragging and while off-window, and resumes
 * after a delay.
 */
#include "kit/CycleScrollView.h"

#include <cmath>

#include "kit/TimerAddition.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"

namespace cycle_scroll_view {
namespace {

// Taps on a page view; the carousel replaces its own recogniser each time it places the view
// again, so a page view shown for hours carries one, not one per turn.
class PageTapRecognizer : public ui::TapGestureRecognizer {
public:
    using ui::TapGestureRecognizer::TapGestureRecognizer;
    const char* typeName() const override { return "PageTapRecognizer"; }
};

}  // namespace
}  // namespace cycle_scroll_view

// The scroll view holds its delegate weakly and the carousel cannot hand out a pointer to
// itself while it is being made: this small object, owned by the carousel, passes the calls on.
class CycleScrollView::ScrollForwarder : public ui::ScrollViewDelegate {
public:
    explicit ScrollForwarder(CycleScrollView* owner) : owner_(owner) {}
    void scrollViewDidScroll(ui::ScrollView& s) override { owner_->scrollViewDidScroll(s); }
    void scrollViewWillBeginDragging(ui::ScrollView& s) override { owner_->scrollViewWillBeginDragging(s); }
    void scrollViewDidEndDragging(ui::ScrollView& s, bool decelerate) override {
        owner_->scrollViewDidEndDragging(s, decelerate);
    }
    void scrollViewDidEndDecelerating(ui::ScrollView& s) override { owner_->scrollViewDidEndDecelerating(s); }

private:
    CycleScrollView* owner_;  // owns this forwarder
};

CycleScrollView::CycleScrollView(const gfx::Rect& frame) : ui::View(frame) {
    setAutoresizesSubviews(true);
    scrollView_ = std::make_shared<ui::ScrollView>(bounds());
    scrollView_->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleWidth | ui::FlexibleRightMargin |
                                     ui::FlexibleTopMargin | ui::FlexibleHeight | ui::FlexibleBottomMargin);
    scrollView_->setContentMode(ui::ContentMode::Center);
    // Three widths wide, one slot each for previous, current and next; starting at offset W shows
    // the middle slot.
    scrollView_->setContentSize({3 * bounds().width(), bounds().height()});
    forwarder_ = std::make_shared<ScrollForwarder>(this);
    scrollView_->setDelegate(forwarder_);
    scrollView_->setContentOffset({bounds().width(), 0});
    scrollView_->setPagingEnabled(true);
    addSubview(scrollView_);
    currentPageIndex_ = 0;
}

CycleScrollView::CycleScrollView(const gfx::Rect& frame, double animationDuration, std::vector<std::string> dataArr,
                                 bool isOnlyOneData)
    : CycleScrollView(frame) {
    dataArr_ = std::move(dataArr);
    isOnlyOneData_ = isOnlyOneData;
    const double W = bounds().width();
    const double H = bounds().height();
    const auto n = static_cast<int64_t>(dataArr_.size());

    // No timer is made when isOnlyOneData_ comes with three titles or the duration is not
    // positive; animationTimer_ then stays empty and the pause and resume calls get a null timer.
    if (!(isOnlyOneData_ && n == 3) && animationDuration > 0) {
        animationDuration_ = animationDuration;
        // The timer reaches the carousel through its own weak pointer: a carousel that has
        // gone is never called, and the timer dies with it.
        animationTimer_ = base::Timer::scheduled(animationDuration_, true, [this](base::Timer&) {
            auto self = std::static_pointer_cast<CycleScrollView>(weak_from_this().lock());
            if (self) self->animationTimerDidFired();
        });
        // Made paused: it starts only once setTotalPagesCount has pages or starScroll is called.
        pauseTimer(animationTimer_.get());
    }

    myShadowView_ = std::make_shared<ui::View>(gfx::Rect(0, H - kStripHeight, W, kStripHeight));
    myShadowView_->setBackgroundColor(gfx::Color::darkGray().withAlpha(0.6f));
    addSubview(myShadowView_);

    // The dots get 10 points of width per title at the strip's right end. Example: 5 titles give m
    // = 50, so on a 320-wide view the dots span x 270–320 and the title label is 270 wide from x
    // 8.
    const float m = 10.0f * static_cast<float>(n);
    myPageControl_ = std::make_shared<ui::PageControl>(gfx::Rect(W - m, 0, m, kStripHeight));
    myPageControl_->setDotSpacing(3);
    myPageControl_->setDotDiameter(5);
    myPageControl_->setPageIndicatorTintColor(gfx::Color::white());
    myPageControl_->setCurrentPageIndicatorTintColor(gfx::Color::black());  // the platform's dark text colour
    myPageControl_->setUserInteractionEnabled(false);
    // With isOnlyOneData_, three titles show one dot and four show two; otherwise there is one dot
    // per title.
    if (isOnlyOneData_ && n == 3) {
        myPageControl_->setNumberOfPages(1);
        myPageControl_->setCurrentPage(0);
    } else if (isOnlyOneData_ && n == 4) {
        myPageControl_->setNumberOfPages(2);
    } else {
        myPageControl_->setNumberOfPages(static_cast<int>(n));
        myPageControl_->setCurrentPage(static_cast<int>(currentPageIndex_));
    }
    myShadowView_->addSubview(myPageControl_);

    // The title shares the strip's line but is added to the carousel, not the strip. With
    // isOnlyOneData_ it shows the first title at once; otherwise it shows kDefaultTitle until the
    // first scroll sets one.
    myBannerTitleLab_ = std::make_shared<ui::Label>(gfx::Rect(8, H - kStripHeight, W - m, kStripHeight));
    myBannerTitleLab_->setFont(gfx::Font::system(12));
    myBannerTitleLab_->setTextColor(gfx::Color::white());
    // Titles come from replies: always plain text.
    myBannerTitleLab_->setText(isOnlyOneData_ && !dataArr_.empty() ? dataArr_.front() : std::string(kDefaultTitle));
    addSubview(myBannerTitleLab_);
}

CycleScrollView::~CycleScrollView() {
    // Stops the repeating timer so it fires no more once the carousel is gone.
    if (animationTimer_) animationTimer_->invalidate();
}

void CycleScrollView::setTotalPagesCount(const TotalPagesCount& totalPagesCount) {
    // An empty callback counts as zero pages: nothing is laid out and the timer stays paused.
    totalPageCount_ = totalPagesCount ? totalPagesCount() : 0;
    if (totalPageCount_ > 0) {
        configContentViews();
        resumeTimerAfterTimeInterval(animationTimer_.get(), animationDuration_);
    }
}

void CycleScrollView::starScroll() {
    resumeTimerAfterTimeInterval(animationTimer_.get(), animationDuration_);
}

// Wraps one step past either end: −1 becomes the last page and the count becomes 0. Example with 5
// pages: −1 → 4, 5 → 0, 3 → 3. Only single steps wrap, which is all that callers make.
int64_t CycleScrollView::getValidNextPageIndexWithPageIndex(int64_t pageIndex) const {
    if (pageIndex == -1) return totalPageCount_ - 1;
    if (pageIndex == totalPageCount_) return 0;
    return pageIndex;
}

void CycleScrollView::setScrollViewContentDataSource() {
    const int64_t previous = getValidNextPageIndexWithPageIndex(currentPageIndex_ - 1);
    const int64_t next = getValidNextPageIndexWithPageIndex(currentPageIndex_ + 1);
    // Cleared first, so with no fetch callback the scroll view is left with no pages.
    contentViews_.clear();
    if (!fetchContentViewAtIndex_) return;
    // With one page, previous, current and next are all index 0, so the callback is asked for
    // index 0 three times.
    for (int64_t index : {previous, currentPageIndex_, next}) {
        // A page the screen cannot give is left out rather than shown as nothing.
        if (auto view = fetchContentViewAtIndex_(index)) contentViews_.push_back(std::move(view));
    }
}

void CycleScrollView::configContentViews() {
    // Holds the carousel alive until the layout ends.
    auto keep = weak_from_this().lock();
    scrollView_->removeAllSubviews();
    setScrollViewContentDataSource();
    const double w = scrollView_->bounds().width();
    std::weak_ptr<ui::View> weak = weak_from_this();
    for (size_t i = 0; i < contentViews_.size(); ++i) {
        const auto& view = contentViews_[i];
        view->setUserInteractionEnabled(true);
        // Only the carousel's own recognisers, found by type, are swapped; others the screen put
        // on the page stay. Pointers are gathered first so the list is not changed while it is
        // walked.
        std::vector<const ui::GestureRecognizer*> old;
        for (const auto& r : view->gestureRecognizers()) {
            if (dynamic_cast<const cycle_scroll_view::PageTapRecognizer*>(r.get())) old.push_back(r.get());
        }
        for (const auto* r : old) view->removeGestureRecognizer(r);
        // The tap reaches the carousel weakly, so a page view the screen keeps does not keep the
        // carousel alive.
        view->addGestureRecognizer(std::make_shared<cycle_scroll_view::PageTapRecognizer>([weak](ui::GestureRecognizer& r) {
            if (auto self = std::static_pointer_cast<CycleScrollView>(weak.lock())) self->contentViewTapAction(r);
        }));
        gfx::Rect f = view->frame();
        // Slot i sits at x = i·w (0, w, 2w); the page keeps its own size.
        f.origin = {static_cast<double>(i) * w, 0};
        view->setFrame(f);
        scrollView_->addSubview(view);
    }
    // Snapped to the middle without animation, so the swap to the new current page is not seen.
    scrollView_->setContentOffset({w, 0}, false);
}

void CycleScrollView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double w = scrollView_->bounds().width();
    // Fractions are cut toward zero: with w = 320, any x from 640 turns forward and any x below 1
    // (0.7 becomes 0) turns back.
    const double x = std::trunc(scrollView.contentOffset().x);
    if (x >= 2 * w) {
        currentPageIndex_ = getValidNextPageIndexWithPageIndex(currentPageIndex_ + 1);
        configContentViews();
    }
    if (x <= 0) {
        currentPageIndex_ = getValidNextPageIndexWithPageIndex(currentPageIndex_ - 1);
        configContentViews();
    }
    // Runs on every scroll event, not only on turns.
    showCurrentTitleAndDot();
}

void CycleScrollView::showCurrentTitleAndDot() {
    const auto n = static_cast<int64_t>(dataArr_.size());
    // Fewer titles than pages is not what the screens do; a page without one shows none.
    if (myBannerTitleLab_) {
        const bool known = currentPageIndex_ >= 0 && currentPageIndex_ < n;
        myBannerTitleLab_->setText(known ? dataArr_[static_cast<size_t>(currentPageIndex_)] : std::string());
    }
    if (!myPageControl_) return;
    if (isOnlyOneData_ && n == 3) {
        myPageControl_->setCurrentPage(0);
    } else if (isOnlyOneData_ && n == 4) {
        // Four titles with isOnlyOneData_ give two alternating dots: indices 0 and 2 → dot 0, 1
        // and 3 → dot 1. The double modulo keeps the result in 0–1 even for a negative index.
        myPageControl_->setCurrentPage(static_cast<int>(((currentPageIndex_ % 2) + 2) % 2));
    } else {
        myPageControl_->setCurrentPage(static_cast<int>(currentPageIndex_));
    }
}

// No timed turn happens mid-drag; letting go resumes the timer with the full duration as delay.
void CycleScrollView::scrollViewWillBeginDragging(ui::ScrollView&) { pauseTimer(animationTimer_.get()); }

void CycleScrollView::scrollViewDidEndDragging(ui::ScrollView&, bool) {
    resumeTimerAfterTimeInterval(animationTimer_.get(), animationDuration_);
}

void CycleScrollView::scrollViewDidEndDecelerating(ui::ScrollView&) {
    // Paging settles on 0, w or 2w; at an edge scrollViewDidScroll has already turned the page and
    // reset to w, so this returns to the middle.
    scrollView_->setContentOffset({scrollView_->bounds().width(), 0}, true);
}

void CycleScrollView::animationTimerDidFired() {
    if (!window()) {
        // Nobody sees it turn: rest until the carousel is shown again.
        pauseTimer(animationTimer_.get());
        restingOffscreen_ = true;
        return;
    }
    const gfx::Point offset = scrollView_->contentOffset();
    // Each firing scrolls one page right; reaching 2w makes scrollViewDidScroll turn to the next
    // page.
    scrollView_->setContentOffset({offset.x + scrollView_->bounds().width(), offset.y}, true);
}

void CycleScrollView::contentViewTapAction(ui::GestureRecognizer&) {
    // Reports currentPageIndex_, the middle slot's page, whichever of the three views was tapped.
    if (TapActionBlock_) TapActionBlock_(currentPageIndex_);
}

void CycleScrollView::willMoveToWindow(ui::Window* newWindow) {
    // Pauses only when leaving a window for none and only a live timer; restingOffscreen_ marks
    // the rest for didMoveToWindow.
    if (newWindow || !window() || !animationTimer_ || !animationTimer_->isValid()) return;
    pauseTimer(animationTimer_.get());
    restingOffscreen_ = true;
}

void CycleScrollView::didMoveToWindow() {
    // Resumes only after such a rest and only once pages exist, so a carousel still waiting for
    // setTotalPagesCount keeps its timer paused.
    if (!window() || !restingOffscreen_) return;
    restingOffscreen_ = false;
    if (totalPageCount_ > 0) resumeTimerAfterTimeInterval(animationTimer_.get(), animationDuration_);
}
