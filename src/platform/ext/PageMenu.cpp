/*
 * Shows a sideways-scrolling row of title buttons above a paging scroll view that holds the pages
 * side by side, each one view-width apart. A title tap goes through moveToPage, which scrolls the
 * pager and calls select at once. A swipe reaches select only when the pager comes to rest,
 * through PagerObserver and pagerSettled. select alone changes current_, moves the underline,
 * loads neighbouring pages and fires the will/did callbacks. layoutSubviews places everything from
 * bounds and options and puts the pager back on the current page.
 */
#include "platform/ext/PageMenu.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ext {

// Reports each way the pager comes to rest, so a page is chosen once per settle and not on every
// scroll step.
class PageMenu::PagerObserver : public ui::ScrollViewDelegate {
public:
    explicit PagerObserver(PageMenu* owner) : owner_(owner) {}
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { owner_->pagerSettled(); }
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override {
        // A drag that still has momentum is reported later by scrollViewDidEndDecelerating.
        if (!willDecelerate) {
            owner_->pagerSettled();
        }
    }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { owner_->pagerSettled(); }

private:
    PageMenu* owner_;  // owns this observer
};

PageMenu::PageMenu(const gfx::Rect& frame, std::vector<PageMenuPage> pages, PageMenuOptions options)
    : ui::View(frame), pages_(std::move(pages)), options_(std::move(options)) {
    setClipsToBounds(true);
    setBackgroundColor(options_.pageBackground);
    menu_ = std::make_shared<ui::ScrollView>();
    menu_->setBackgroundColor(options_.menuBackground);
    menu_->setShowsHorizontalScrollIndicator(false);
    menu_->setScrollsToTop(false);
    addSubview(menu_);
    pager_ = std::make_shared<ui::ScrollView>();
    pager_->setPagingEnabled(true);
    pager_->setBounces(false);
    pager_->setShowsHorizontalScrollIndicator(false);
    pager_->setScrollsToTop(false);
    pager_->setBackgroundColor(options_.pageBackground);
    observer_ = std::make_shared<PagerObserver>(this);
    pager_->setDelegate(observer_);
    addSubview(pager_);
    hairline_ = std::make_shared<ui::View>();
    hairline_->setBackgroundColor(options_.hairlineColor);
    addSubview(hairline_);

    for (size_t i = 0; i < pages_.size(); ++i) {
        auto item = std::make_shared<ui::Button>();
        item->setTitle(pages_[i].title, ui::ControlStateNormal);
        item->setTitleColor(options_.unselectedTitleColor, ui::ControlStateNormal);
        item->setTitleColor(options_.selectedTitleColor, ui::ControlStateSelected);
        item->titleLabel()->setFont(options_.itemFont);
        item->addTarget(ui::ControlEventTouchUpInside, [this, i](ui::Control&) { moveToPage(static_cast<int>(i), true); });
        menu_->addSubview(item);
        items_.push_back(item);
    }
    // The underline lives inside the menu scroll view, so it scrolls along with the titles.
    indicator_ = std::make_shared<ui::View>();
    indicator_->setBackgroundColor(options_.indicatorColor);
    menu_->addSubview(indicator_);
    // This matches current_ starting at 0. loadAround(0) then makes pages 0 and 1, so the first
    // swipe has a page to show.
    if (!items_.empty()) {
        items_[0]->setSelected(true);
    }
    loadAround(0);
}

PageMenu::~PageMenu() = default;

std::shared_ptr<ui::View> PageMenu::pageView(int index) const {
    if (index < 0 || index >= int(pages_.size())) {
        return nullptr;
    }
    return pages_[index].view;
}

std::shared_ptr<ui::Button> PageMenu::menuItem(int index) const {
    if (index < 0 || index >= int(items_.size())) {
        return nullptr;
    }
    return items_[index];
}

// Items sit one step (width plus margin) apart after a leading margin. When centering is on and
// the row, with a trailing margin, is narrower than the view, the leftover space is split on both
// sides. With the defaults, 3 items in a 320-wide view make a row 210 wide, so item 0 starts at 15
// + 55 = 70 and item 1 at 135.
gfx::Rect PageMenu::itemFrame(int index) const {
    const double w = bounds().width();
    const double step = options_.itemWidth + options_.itemMargin;
    const double total = step * double(items_.size()) + options_.itemMargin;
    double start = options_.itemMargin;
    if (options_.centerItems && total < w) {
        start += (w - total) / 2;
    }
    return {start + step * index, 0, options_.itemWidth, options_.menuHeight};
}

// Makes the page and its two neighbours where a maker is given and no view exists yet, and adds
// them to the pager. setNeedsLayout is needed because only layoutSubviews gives pages their
// frames. Indices outside the list are skipped.
void PageMenu::loadAround(int index) {
    for (int i = index - 1; i <= index + 1; ++i) {
        if (i < 0 || i >= int(pages_.size())) {
            continue;
        }
        auto& page = pages_[i];
        if (!page.view && page.makeView) {
            page.view = page.makeView();
        }
        if (page.view && page.view->superview().get() != pager_.get()) {
            pager_->addSubview(page.view);
            setNeedsLayout();
        }
    }
}

void PageMenu::layoutSubviews() {
    const gfx::Rect b = bounds();
    const double w = b.width();
    const double menuHeight = options_.menuHeight;
    menu_->setFrame({0, 0, w, menuHeight});
    hairline_->setFrame({0, menuHeight - 0.5, w, 0.5});
    pager_->setFrame({0, menuHeight, w, std::max(0.0, b.height() - menuHeight)});
    pager_->setContentSize({w * double(pages_.size()), pager_->bounds().height()});
    for (size_t i = 0; i < items_.size(); ++i) {
        items_[i]->setFrame(itemFrame(static_cast<int>(i)));
    }
    // The menu is at least as wide as the view, and wider when the titles run past it, so the
    // title row scrolls only when it overflows.
    const double menuWidth =
        items_.empty() ? 0 : std::max(w, itemFrame(int(items_.size()) - 1).maxX() + options_.itemMargin);
    menu_->setContentSize({menuWidth, menuHeight});
    if (!items_.empty()) {
        const gfx::Rect f = itemFrame(current_);
        indicator_->setFrame({f.x(), menuHeight - options_.indicatorHeight, f.width(), options_.indicatorHeight});
    }
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].view) {
            const double h = options_.pagesKeepTheirHeight ? pages_[i].view->frame().height() : pager_->bounds().height();
            pages_[i].view->setFrame({w * double(i), 0, w, h});
        }
    }
    // Puts the pager back on the current page without animation, so a change of width keeps the
    // same page on show.
    pager_->setContentOffset({w * current_, 0});
}

// Returning on the same index keeps the settle after a title tap's animation from firing the
// callbacks again. willMove_ sees the new index while current_ still holds the old one.
void PageMenu::select(int index) {
    if (index == current_) {
        return;
    }
    if (willMove_) {
        willMove_(index);
    }
    current_ = index;
    for (size_t i = 0; i < items_.size(); ++i) {
        items_[i]->setSelected(int(i) == current_);
    }
    loadAround(current_);
    const gfx::Rect f = itemFrame(current_);
    indicator_->setFrame({f.x(), options_.menuHeight - options_.indicatorHeight, f.width(), options_.indicatorHeight});
    menu_->scrollRectToVisible(f, true);
    if (didMove_) {
        didMove_(current_);
    }
}

void PageMenu::moveToPage(int index, bool animated) {
    if (pages_.empty()) {
        return;
    }
    // Out-of-range indices clamp to the first or last page. loadAround runs here because select
    // skips it when the index does not change.
    index = std::clamp(index, 0, int(pages_.size()) - 1);
    loadAround(index);
    pager_->setContentOffset({bounds().width() * index, 0}, animated);
    select(index);
}

void PageMenu::pagerSettled() {
    const double w = bounds().width();
    if (!(w > 0) || pages_.empty()) {
        return;
    }
    // Takes the nearest page: with width 320, an offset of 500 is 1.56 pages and rounds to page 2.
    // The width check above avoids dividing by zero.
    const int index =
        std::clamp(static_cast<int>(std::lround(pager_->contentOffset().x / w)), 0, int(pages_.size()) - 1);
    select(index);
}

}  // namespace ext
