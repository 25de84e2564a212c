/*
 * Lays out the half-height sticker panel's grid as pages one view width wide, laid side by side,
 * with every section starting on a page of its own. prepareLayout recomputes the square item side
 * and every cell's frame from the collection view's current width, and records the total content
 * width. Page counting and the offset lookups are left to PagedGridLayout, so the page and section
 * conversions agree with the frames computed here. The layout must be prepared again whenever the
 * view's width or the item counts change.
 */
#include "stickers/shop/JCollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

#include "kit/PagedGridMetrics.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Device.h"
#include "platform/ui/ScrollView.h"

JCollectionViewFlowLayout::JCollectionViewFlowLayout() : PagedGridLayout(ui::CollectionViewScrollDirection::Horizontal, 3) {}

JCollectionViewFlowLayout::~JCollectionViewFlowLayout() = default;

double JCollectionViewFlowLayout::itemSideForWidth(double width) const {
    return paged_grid::itemSide(width, pageInset.left, pageInset.right, interitemSpacing, itemCountPerRow);
}

void JCollectionViewFlowLayout::prepareLayout() {
    ui::CollectionView* cv = collectionView();
    // With no collection view the width is 0, so the item side and the content width both come out
    // as 0.
    const double W = cv ? cv->frame().width() : 0;
    const double side = itemSideForWidth(W);
    // The item size is set before the base class prepares, so the base layout works with the same
    // side as the frames computed below.
    setItemSize({side, side});
    ui::CollectionViewFlowLayout::prepareLayout();
    // The old attributes are cleared first, so an item that no longer exists cannot keep a stale
    // frame.
    layoutInformation_.clear();
    contentWidth_ = 0;
    preparedWidth_ = W;
    if (!cv) return;
    // Clamping the row length to at least 1 keeps the divisions below from dividing by zero.
    const int64_t perRow = std::max<int64_t>(1, itemCountPerRow);
    const int64_t P = capacity();
    double X = 0;
    const int64_t sections = sectionCount();
    for (int64_t s = 0; s < sections; ++s) {
        const int64_t n = cv->numberOfItemsInSection(s);
        for (int64_t j = 0; j < n; ++j) {
            const int64_t page = j / P;
            const int64_t k = j - page * P;
            const int64_t row = k / perRow;
            const int64_t column = j % perRow;
            // For example, with a width of 375 and a capacity of 15, item 16 is on page 1 at row 0
            // and column 1. Its x is therefore X + 375 + left inset + one step of side plus
            // spacing.
            const double x = X + static_cast<double>(page) * W + pageInset.left +
                             static_cast<double>(column) * (side + interitemSpacing);
            const double y = pageInset.top + static_cast<double>(row) * (side + lineSpacing);
            const ui::IndexPath ip = ui::IndexPath::forItem(j, s);
            layoutInformation_[ip] = ui::CollectionViewLayoutAttributes::forCell(ip, gfx::Rect(x, y, side, side));
        }
        // Advancing X by whole pages makes the next section start at the left edge of a fresh
        // page.
        X += W * static_cast<double>(paged_grid::pageCount(n, P));
    }
    contentWidth_ = X;
}

gfx::Size JCollectionViewFlowLayout::collectionViewContentSize() const {
    // The width is the one summed from the pages, while the height stays the base layout's.
    return {contentWidth_, ui::CollectionViewFlowLayout::collectionViewContentSize().height};
}

double JCollectionViewFlowLayout::derivedViewHeight() const {
    const double S = itemSideForWidth(ui::Device::screenBounds().width());
    const double R = static_cast<double>(rowCountPerPage);
    // The height is the top inset, the 33-point title row, R item sides, R−1 line gaps, the bottom
    // inset and the 50-point package bar.
    return pageInset.top + kTitleRowHeight + R * S + (R - 1) * lineSpacing + pageInset.bottom + kPackageBarHeight;
}

int64_t JCollectionViewFlowLayout::pageOfIndex(int64_t section) const {
    return pagesOfSection(section);
}

int64_t JCollectionViewFlowLayout::currentIndexOfScrollView(const ui::ScrollView& scrollView) const {
    const auto found = sectionAtOffset(scrollView.contentOffset().x, scrollView.frame().width());
    // A failed lookup falls back to section 0.
    return found ? found->section : 0;
}

int64_t JCollectionViewFlowLayout::currentPageOfScrollView(const ui::ScrollView& scrollView) const {
    const auto found = sectionAtOffset(scrollView.contentOffset().x, scrollView.frame().width());
    return found ? found->page : 0;
}
