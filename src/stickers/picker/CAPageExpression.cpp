/*
 * Lays the kind pages side by side in one paging scroll view and attaches a page only when it is
 * about to be seen. The factory sizes the view and the scroll view, then wires the delegate and
 * attaches page 0. During a swipe, scrollViewDidScroll attaches the neighbour in the swipe
 * direction, reports the page under the offset to the bar and detaches pages two away. Pages
 * passed on the way are collected in pagesAddedSet_ and detached when scrolling comes to rest. For
 * a bar tap, didTapMenuItemToScroll_ turns off this swipe tracking until the animated move ends,
 * and a rotation makes the next scroll event be skipped.
 */
#include "stickers/picker/CAPageExpression.h"

#include <cmath>

#include "platform/base/Weak.h"
#include "platform/ui/Application.h"
#include "stickers/picker/BottomVC.h"

std::shared_ptr<CAPageExpression> CAPageExpression::initWithViewControllers(
    std::vector<std::shared_ptr<ui::ViewController>> controllers, const gfx::Rect& frame, const nlohmann::json*) {
    auto pager = std::make_shared<CAPageExpression>();
    pager->controllerArray_ = std::move(controllers);
    pager->view()->setFrame(frame);
    pager->viewSize_ = frame.size;
    pager->setExpressionVC(frame);
    // configureUserInterface calls shared_from_this, so it can run only after make_shared has
    // created the pager.
    pager->configureUserInterface();
    return pager;
}

CAPageExpression::CAPageExpression() { controllerScrollView_ = std::make_shared<ui::ScrollView>(); }

double CAPageExpression::pageWidth() const { return viewSize_.width; }
double CAPageExpression::pageHeight() const { return viewSize_.height; }

void CAPageExpression::setExpressionVC(const gfx::Rect& frame) {
    auto& sv = *controllerScrollView_;
    sv.setPagingEnabled(true);
    sv.setAlwaysBounceVertical(false);
    sv.setBounces(false);
    sv.setFrame({0, 0, frame.size.width, frame.size.height});
    sv.setShowsHorizontalScrollIndicator(false);
    sv.setShowsVerticalScrollIndicator(false);
    view()->addSubview(controllerScrollView_);
}

void CAPageExpression::configureUserInterface() {
    auto self = std::static_pointer_cast<CAPageExpression>(shared_from_this());
    controllerScrollView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
    // The content spans one page width per page, for example 375 × 4 = 1500 pt.
    controllerScrollView_->setContentSize({pageWidth() * static_cast<double>(pageCount()), pageHeight()});
    if (controllerArray_.empty()) return;
    auto& first = controllerArray_.front();
    // Only the first page gets appear calls here; later pages are only attached.
    first->viewWillAppear(true);
    addPageAtIndex(0);
    first->viewDidAppear(true);
}

bool CAPageExpression::orientationIsPortrait() {
    const auto o = ui::Application::shared().statusBarOrientation();
    return o == ui::Application::InterfaceOrientation::Portrait ||
           o == ui::Application::InterfaceOrientation::PortraitUpsideDown;
}

bool CAPageExpression::isPageAttached(long index) const {
    if (!inRange(index)) return false;
    const auto& page = controllerArray_[static_cast<size_t>(index)];
    return page->isViewLoaded() && page->view()->superview().get() == controllerScrollView_.get();
}

void CAPageExpression::viewDidLayoutSubviews() {
    viewSize_ = view()->bounds().size;
    controllerScrollView_->setContentSize({pageWidth() * static_cast<double>(pageCount()), pageHeight()});
    const bool wasPortrait = currentOrientationIsPortrait_;
    currentOrientationIsPortrait_ = orientationIsPortrait();
    // A change between portrait and landscape arms a flag so that the next scroll event, which the
    // new content size can cause, is ignored.
    if (wasPortrait != currentOrientationIsPortrait_) didLayoutSubviewsAfterRotation_ = true;
}

void CAPageExpression::addPageAtIndex(long index) {
    if (!inRange(index)) return;
    auto page = controllerArray_[static_cast<size_t>(index)];
    if (auto delegate = delegate_.lock()) delegate->willMoveToPage(*page, index);
    // A page that is already a child is not adopted again: a repeated attach only re-frames it and
    // re-adds its view, and didMoveToParentViewController is sent once.
    const bool adopted = page->parentViewController().get() == this;
    if (!adopted) addChildViewController(page);
    // Page i sits at x = i × width; with 375-pt pages, page 2 starts at x 750.
    page->view()->setFrame({static_cast<double>(index) * pageWidth(), 0, pageWidth(), pageHeight()});
    controllerScrollView_->addSubview(page->view());
    if (!adopted) page->didMoveToParentViewController(this);
}

void CAPageExpression::removePageAtIndex(long index) {
    if (!inRange(index)) return;
    auto page = controllerArray_[static_cast<size_t>(index)];
    page->willMoveToParentViewController(nullptr);
    if (page->isViewLoaded()) page->view()->removeFromSuperview();
    page->removeFromParentViewController();
}

void CAPageExpression::attachIntoSet(long index) {
    // The set holds pages attached during a gesture so they can be detached at rest; a page
    // already in it is not attached again.
    if (!inRange(index) || pagesAddedSet_.contains(index)) return;
    addPageAtIndex(index);
    pagesAddedSet_.insert(index);
}

void CAPageExpression::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (didLayoutSubviewsAfterRotation_) {
        didLayoutSubviewsAfterRotation_ = false;
        return;
    }
    if (&scrollView != controllerScrollView_.get()) return;
    const double x = scrollView.contentOffset().x;
    const double width = pageWidth();
    auto bar = bottomVC_.lock();
    // The page whose left edge has been passed, e.g. x 800 with 375-pt pages gives 2; this index
    // is what the bar highlights.
    const long underOffset = width > 0 ? static_cast<long>(x / width) : 0;
    // When the scroll bounces past either end, only the bar is updated.
    if (x < 0 || x > static_cast<double>(pageCount() - 1) * width) {
        if (bar) bar->changeCollectionItemIndex(underOffset);
        return;
    }
    if (currentOrientationIsPortrait_ != orientationIsPortrait()) return;

    if (!didTapMenuItemToScroll_) {
        if (didScrollAlready_) {
            const double start = static_cast<double>(startingPageForScroll_) * scrollView.frame().size.width;
            // On later events of a drag, the direction is judged against the starting page's
            // position, and the neighbour on the new side is attached only when the direction
            // changes.
            const unsigned direction = start > x ? TowardsLowerPages : start < x ? TowardsHigherPages : Neither;
            if (direction != Neither && direction != lastScrollDirection_) {
                attachIntoSet(direction == TowardsHigherPages ? currentPageIndex_ + 1 : currentPageIndex_ - 1);
            }
            lastScrollDirection_ = direction;
        } else {
            // On the first event of a drag, the direction is judged against the last offset seen.
            if (lastControllerScrollViewContentOffset_ > x && currentPageIndex_ != pageCount() - 1) {
                attachIntoSet(currentPageIndex_ - 1);
            } else if (lastControllerScrollViewContentOffset_ < x && currentPageIndex_ != 0) {
                attachIntoSet(currentPageIndex_ + 1);
            }
            didScrollAlready_ = true;
        }
        lastControllerScrollViewContentOffset_ = x;
    }

    if (bar) bar->changeCollectionItemIndex(underOffset);

    const double svWidth = scrollView.frame().size.width;
    if (svWidth <= 0) return;
    // The offset is rounded to the nearest page: with 375-pt pages, x 200 gives (200 + 187.5) /
    // 375, which is page 1, and x 150 gives page 0.
    const long page = static_cast<long>(static_cast<double>(static_cast<long>(x + svWidth / 2)) / svWidth);
    if (page != currentPageIndex_) {
        const long old = currentPageIndex_;
        lastPageIndex_ = old;
        currentPageIndex_ = page;
        attachIntoSet(page);
        if (!didTapMenuItemToScroll_) {
            // During a swipe, the page just left is queued for detaching at rest, and pages two
            // away are detached at once, which keeps at most three pages in the scroll view.
            pagesAddedSet_.insert(old);
            for (long far : {page - 2, page + 2}) {
                if (pagesAddedSet_.contains(far)) {
                    removePageAtIndex(far);
                    pagesAddedSet_.erase(far);
                }
            }
        }
    }
}

void CAPageExpression::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (&scrollView != controllerScrollView_.get()) return;
    if (inRange(currentPageIndex_)) {
        if (auto delegate = delegate_.lock()) {
            delegate->didMoveToPage(*controllerArray_[static_cast<size_t>(currentPageIndex_)], currentPageIndex_);
        }
    }
    // Every page the gesture attached is detached except the current one, and the state is reset
    // for the next drag.
    for (long page : pagesAddedSet_) {
        if (page != currentPageIndex_) removePageAtIndex(page);
    }
    didScrollAlready_ = false;
    pagesAddedSet_.clear();
}

void CAPageExpression::handleMenuItemTap(double index) {
    // Out-of-range indices are ignored and fractions are cut off, so 2.7 moves to page 2.
    if (index < 0 || index >= static_cast<double>(pageCount())) return;
    const long target = static_cast<long>(index);
    if (target != currentPageIndex_) {
        const long old = currentPageIndex_;
        startingPageForScroll_ = target;
        lastPageIndex_ = old;
        currentPageIndex_ = target;
        didTapMenuItemToScroll_ = true;
        // Pages strictly between the old and the target page join the set, so the animation slides
        // past real content: from 1 to 4, pages 2 and 3 are attached. The target page is attached
        // outside the set, so it stays when the others are detached.
        for (long page = std::min(old, target) + 1; page < std::max(old, target); ++page) attachIntoSet(page);
        addPageAtIndex(target);
        pagesAddedSet_.insert(old);
    }
    auto self = std::static_pointer_cast<CAPageExpression>(shared_from_this());
    const double y = controllerScrollView_->contentOffset().y;
    const double x = static_cast<double>(target) * pageWidth();
    ui::View::animate(
        kMoveDuration, [this, x, y] { controllerScrollView_->setContentOffset({x, y}); },
        base::weakly(self, [](CAPageExpression& pager, bool) { pager.didTapMenuItemToScroll_ = false; }));
}
