/*
 * Lets the base control lay out its dots, then shrinks them once a page has been set.
 */
#include "kit/SmallPageControl.h"

void SmallPageControl::setCurrentPage(int page) {
    pageChanged_ = true;
    ui::PageControl::setCurrentPage(page);
    updateDots();
}

void SmallPageControl::updateDots() {
    ui::PageControl::updateDots();
    if (!pageChanged_) return;
    for (const auto& dot : subviews()) {
        // Each dot keeps its origin, so it shrinks toward its top-left corner.
        dot->setFrame(gfx::Rect(dot->frame().origin, {5, 5}));
    }
}
