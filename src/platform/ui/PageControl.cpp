/*
 * Keeps a row of round dot subviews in step with the page count, the current page, the colours,
 * the dot size and the spacing. Each setter clamps or stores its input and then calls updateDots.
 * updateDots adds or removes dots to match the count, then places and colours every dot, centred
 * in the bounds. A frame or bounds change re-runs it only when the size changes. A tap that ends
 * inside the bounds steps one page toward the side of the tap and sends ValueChanged.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

namespace ui {

PageControl::PageControl(const gfx::Rect& frame) : Control(frame) { setOpaque(false); }

PageControl::~PageControl() = default;

void PageControl::setNumberOfPages(int pages) {
    numberOfPages_ = std::max(0, pages);
    // Shrinking the count pulls the current page back into range: with 5 pages and page 4, setting
    // 3 pages gives page 2. With 0 pages the upper bound is max(0, -1) = 0, so the current page
    // stays 0.
    currentPage_ = std::clamp(currentPage_, 0, std::max(0, numberOfPages_ - 1));
    updateDots();
}

void PageControl::setCurrentPage(int page) {
    currentPage_ = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
    updateDots();
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    updateDots();
}

void PageControl::setPageIndicatorTintColor(const gfx::Color& color) {
    dotColor_ = color;
    updateDots();
}

void PageControl::setCurrentPageIndicatorTintColor(const gfx::Color& color) {
    currentDotColor_ = color;
    updateDots();
}

void PageControl::setDotDiameter(double diameter) {
    dotDiameter_ = std::max(0.0, diameter);
    updateDots();
}

void PageControl::setDotSpacing(double spacing) {
    dotSpacing_ = std::max(0.0, spacing);
    updateDots();
}

void PageControl::setFrame(const gfx::Rect& frame) {
    const gfx::Size before = bounds().size;
    Control::setFrame(frame);
    // Only sizes are compared, because the dots sit in bounds coordinates: a plain move keeps
    // them, and any restyling a subclass did, untouched.
    if (!(before == bounds().size)) updateDots();
}

void PageControl::setBounds(const gfx::Rect& b) {
    const gfx::Size before = bounds().size;
    Control::setBounds(b);
    if (!(before == bounds().size)) updateDots();
}

gfx::Size PageControl::sizeForNumberOfPages(int pages) const {
    if (pages <= 0) return {0, kDefaultHeight};
    // With the defaults 7 and 9, three pages are 3*7 + 2*9 = 39 wide.
    return {pages * dotDiameter_ + (pages - 1) * dotSpacing_, kDefaultHeight};
}

void PageControl::updateDots() {
    // Extra dots are detached and dropped from the back, so the dots that remain keep their index
    // and identity.
    while (static_cast<int>(dots_.size()) > numberOfPages_) {
        dots_.back()->removeFromSuperview();
        dots_.pop_back();
    }
    while (static_cast<int>(dots_.size()) < numberOfPages_) {
        auto dot = std::make_shared<View>();
        // Dots take no touches, so a tap on a dot reaches the control's own tracking.
        dot->setUserInteractionEnabled(false);
        addSubview(dot);
        dots_.push_back(std::move(dot));
    }
    const bool hideAll = hidesForSinglePage_ && numberOfPages_ <= 1;
    const gfx::Rect b = bounds();
    const double total = sizeForNumberOfPages(numberOfPages_).width;
    // Example: bounds at x 0, 100 wide, total 39 gives a first dot at 30.5; the next one is at
    // 30.5 + 7 + 9 = 46.5.
    double x = b.x() + (b.width() - total) / 2;
    const double y = b.y() + (b.height() - dotDiameter_) / 2;
    for (int i = 0; i < numberOfPages_; ++i) {
        View& dot = *dots_[static_cast<size_t>(i)];
        dot.setFrame({x, y, dotDiameter_, dotDiameter_});
        dot.layer()->setCornerRadius(dotDiameter_ / 2);
        dot.setBackgroundColor(i == currentPage_ ? currentDotColor_ : dotColor_);
        // hideAll hides every dot when there is one page; with zero pages there are no dots to
        // hide.
        dot.setHidden(hideAll);
        x += dotDiameter_ + dotSpacing_;
    }
    setNeedsDisplay();
}

void PageControl::endTrackingWithTouch(const Touch* touch, const Event*) {
    if (!touch || numberOfPages_ <= 1 || !bounds().contains(touch->locationInView(this))) return;
    const double x = touch->locationInView(this).x;
    const gfx::Rect b = bounds();
    const double total = sizeForNumberOfPages(numberOfPages_).width;
    // This is the centre of the current dot, found with the same math as updateDots: in the
    // 100-wide example, page 1 gives 30.5 + 16 + 3.5 = 50.
    const double currentMid =
        b.x() + (b.width() - total) / 2 + currentPage_ * (dotDiameter_ + dotSpacing_) + dotDiameter_ / 2;
    // A tap left of that centre goes back one page and any other tap goes forward. The clamp keeps
    // a step past the first or last page on the same page, and then no event is sent.
    const int page = std::clamp(currentPage_ + (x < currentMid ? -1 : 1), 0, numberOfPages_ - 1);
    if (page == currentPage_) return;
    setCurrentPage(page);
    sendActionsForControlEvents(ControlEventValueChanged);
}

}  // namespace ui
