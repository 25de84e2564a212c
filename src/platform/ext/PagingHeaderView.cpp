/*
 * Floats a header and a tab bar over a pager of vertically scrolling lists, so the header seems to
 * scroll with whichever list is on show. Every list is inset by topInset() and starts at its top.
 * syncHeader reads the current list's offset, slides the header and tab bar up until only the tab
 * bar is left, and stretches an optional view on a pull-down. It runs after every main run loop
 * turn, after layout, and after page changes. alignList brings a list coming on show to the
 * header's position so the header does not jump.
 */
#include "platform/ext/PagingHeaderView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

namespace ext {

class PagingHeaderView::PagerObserver : public ui::ScrollViewDelegate {
public:
    explicit PagerObserver(PagingHeaderView* owner) : owner_(owner) {}
    // Every scroll step is seen, so the page switches as soon as the pager passes halfway, not
    // only when it settles.
    void scrollViewDidScroll(ui::ScrollView&) override { owner_->pagerScrolled(); }

private:
    PagingHeaderView* owner_;  // owns this observer
};

PagingHeaderView::PagingHeaderView(const gfx::Rect& frame, std::shared_ptr<ui::View> header, double headerHeight,
                                   std::vector<std::shared_ptr<ui::Button>> tabButtons, double tabBarHeight,
                                   std::vector<std::shared_ptr<ui::ScrollView>> contentViews)
    : ui::View(frame),
      header_(std::move(header)),
      headerHeight_(std::max(0.0, headerHeight)),
      tabs_(std::move(tabButtons)),
      tabBarHeight_(std::max(0.0, tabBarHeight)),
      contents_(std::move(contentViews)) {
    setClipsToBounds(true);
    pager_ = std::make_shared<ui::ScrollView>();
    pager_->setPagingEnabled(true);
    pager_->setBounces(false);
    pager_->setDirectionalLockEnabled(true);
    pager_->setShowsHorizontalScrollIndicator(false);
    pager_->setScrollsToTop(false);
    observer_ = std::make_shared<PagerObserver>(this);
    pager_->setDelegate(observer_);
    addSubview(pager_);
    // An offset of -topInset() shows each list's first row just under the header and tab bar.
    for (auto& content : contents_) {
        gfx::Insets inset = content->contentInset();
        inset.top = topInset();
        content->setContentInset(inset);
        gfx::Insets indicators = content->scrollIndicatorInsets();
        indicators.top = topInset();
        content->setScrollIndicatorInsets(indicators);
        content->setContentOffset({0, -topInset()});
        pager_->addSubview(content);
    }
    container_ = std::make_shared<ui::View>();
    // The container stays unclipped so a stretched view can grow above its top edge. It is added
    // after the pager, so it is drawn over the lists.
    container_->setClipsToBounds(false);
    if (header_) {
        container_->addSubview(header_);
    }
    tabBar_ = std::make_shared<ui::View>();
    tabBar_->setBackgroundColor(gfx::Color::white());
    container_->addSubview(tabBar_);
    for (size_t i = 0; i < tabs_.size(); ++i) {
        tabBar_->addSubview(tabs_[i]);
        tabs_[i]->addTarget(ui::ControlEventTouchUpInside,
                            [this, i](ui::Control&) { setCurrentPage(static_cast<int>(i), true); });
        tabs_[i]->setSelected(i == 0);
    }
    addSubview(container_);
    // The observer list is copied before a pass runs, so a view gone in that pass must not be
    // touched: the flag says whether it still lives.
    turnObserver_ = base::RunLoop::main().addTurnObserver([this, alive = alive_] {
        // Syncing on every turn lets the header follow list scrolls without being the lists'
        // delegate.
        if (*alive) {
            syncHeader();
        }
    });
}

PagingHeaderView::~PagingHeaderView() {
    *alive_ = false;
    if (turnObserver_ >= 0) {
        base::RunLoop::main().removeTurnObserver(turnObserver_);
    }
}

// The frame the view has when this is called is the rest frame that every stretch starts from.
void PagingHeaderView::setStretchView(std::shared_ptr<ui::View> view) {
    stretchView_ = std::move(view);
    if (stretchView_) {
        stretchRest_ = stretchView_->frame();
    }
    syncHeader();
}

void PagingHeaderView::layoutSubviews() {
    const gfx::Rect b = bounds();
    const double w = b.width();
    pager_->setFrame({0, 0, w, b.height()});
    pager_->setContentSize({w * double(contents_.size()), b.height()});
    for (size_t i = 0; i < contents_.size(); ++i) {
        contents_[i]->setFrame({w * double(i), 0, w, b.height()});
    }
    if (header_) {
        header_->setFrame({0, 0, w, headerHeight_});
    }
    tabBar_->setFrame({0, headerHeight_, w, tabBarHeight_});
    const double tabWidth = tabs_.empty() ? 0 : w / double(tabs_.size());
    for (size_t i = 0; i < tabs_.size(); ++i) {
        tabs_[i]->setFrame({tabWidth * double(i), 0, tabWidth, tabBarHeight_});
    }
    pager_->setContentOffset({w * current_, 0});
    syncHeader();
}

// scrolled is 0 with the list at its top. For a 200-high header, scrolled 150 puts the container
// at -150 and 260 stops it at -200, leaving the tab bar pinned. A pull-down of 30 keeps the
// container at 0 and makes the stretch view 30 taller, growing upward.
void PagingHeaderView::syncHeader() {
    if (contents_.empty()) {
        return;
    }
    const auto& list = contents_[std::clamp(current_, 0, int(contents_.size()) - 1)];
    const double scrolled = list->contentOffset().y + topInset();  // < 0 when pulled down
    headerOffset_ = std::clamp(scrolled, 0.0, headerHeight_);
    stretch_ = std::max(0.0, -scrolled);
    container_->setFrame({0, -headerOffset_, bounds().width(), topInset()});
    if (stretchView_) {
        stretchView_->setFrame(
            {stretchRest_.x(), stretchRest_.y() - stretch_, stretchRest_.width(), stretchRest_.height() + stretch_});
    }
}

void PagingHeaderView::alignList(int page) {
    // The list coming on show takes the header where it is now, unless it is further down
    // already with the header fully up.
    syncHeader();  // where the list on show has the header now
    // syncHeader above has read the old list, since current_ has not changed yet. Take a 200-high
    // header: an old list scrolled 80 moves the new one to 80. An old list at 500 leaves a new one
    // at 350 alone, but moves one at 50 to 200.
    auto& list = contents_[page];
    const double scrolled = list->contentOffset().y + topInset();
    if (headerOffset_ >= headerHeight_ && scrolled >= headerHeight_) {
        return;
    }
    list->setContentOffset({list->contentOffset().x, headerOffset_ - topInset()});
}

void PagingHeaderView::setCurrentPage(int page, bool animated) {
    if (contents_.empty()) {
        return;
    }
    page = std::clamp(page, 0, int(contents_.size()) - 1);
    // The new list is aligned before it slides in, and pagerScrolled switches current_ without
    // waiting for scroll events.
    if (page != current_) {
        alignList(page);
    }
    pager_->setContentOffset({bounds().width() * page, 0}, animated);
    pagerScrolled();
}

void PagingHeaderView::pagerScrolled() {
    const double w = bounds().width();
    if (!(w > 0) || contents_.empty()) {
        return;
    }
    // With width 375, an offset of 200 is 0.53 of a page, so it selects page 1.
    const int page = std::clamp(static_cast<int>(std::lround(pager_->contentOffset().x / w)), 0,
                                int(contents_.size()) - 1);
    if (page == current_) {
        return;
    }
    // Aligns while current_ still names the old list; the later syncHeader then follows the new
    // list.
    alignList(page);
    current_ = page;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        tabs_[i]->setSelected(int(i) == current_);
    }
    syncHeader();
    if (pageChanged_) {
        pageChanged_(current_);
    }
}

std::shared_ptr<ui::View> PagingHeaderView::hitTest(const gfx::Point& point, const ui::Event* event) {
    auto hit = ui::View::hitTest(point, event);
    // A drag on the header itself moves the list under it.
    if (hit && (hit == container_ || hit == header_) && !contents_.empty()) {
        return contents_[current_];
    }
    return hit;
}

}  // namespace ext
