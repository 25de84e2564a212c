/*
 * Lays out the sticker grid as vertical pages, each one view height tall, and stores every cell's
 * frame in the shared attribute map during prepareLayout. The item side comes from the view's
 * width and the row count from its height, so both are worked out again before a layout or a page
 * conversion. A section of several pages spreads its rows over the page. The content height is the
 * total page count times the view height, and the scroll conversions divide the vertical offset by
 * that height.
 */
#include "kit/JCollectionViewFlowLayoutFull.h"

#include <algorithm>
#include <cmath>

#include "kit/PagedGridMetrics.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ScrollView.h"

JCollectionViewFlowLayoutFull::JCollectionViewFlowLayoutFull()
    : PagedGridLayout(ui::CollectionViewScrollDirection::Vertical, 40) {}

JCollectionViewFlowLayoutFull::~JCollectionViewFlowLayoutFull() = default;

gfx::Size JCollectionViewFlowLayoutFull::viewSize() const {
    const ui::CollectionView* cv = collectionView();
    return cv ? cv->frame().size : gfx::Size{};
}

// The side for the current width: a 320 pt view with 7 pt insets and spacing, 5 to a row, gives
// ceil(278 / 5) = 56.
void JCollectionViewFlowLayoutFull::calculateItemSize() {
    const double side =
        paged_grid::itemSide(viewSize().width, pageInset.left, pageInset.right, interitemSpacing, itemCountPerRow);
    setItemSize({side, side});
}

void JCollectionViewFlowLayoutFull::calculateMaxRows() {
    calculateItemSize();
    const float H = static_cast<float>(viewSize().height);
    const float line = static_cast<float>(lineSpacing);
    // Counts the rows whose side plus one line gap fit in the inset height, adding one gap back
    // for the last row: 216 pt high, insets 7 and 28, side 56 gives floor(188 / 63) = 2.
    const float rows = std::floor((line + H - static_cast<float>(pageInset.top) - static_cast<float>(pageInset.bottom)) /
                                  (line + static_cast<float>(itemSize().height)));
    // A view shorter than one row (or not laid out yet, height 0) still gets one row a page,
    // so capacities and gaps never divide by zero.
    rowCountPerPage = std::isfinite(rows) && rows >= 1 ? static_cast<int64_t>(std::min(rows, 1.0e6f)) : 1;
}

void JCollectionViewFlowLayoutFull::prepareLayout() {
    calculateItemSize();
    calculateMaxRows();
    ui::CollectionViewFlowLayout::prepareLayout();
    layoutInformation_.clear();
    contentHeight_ = 0;
    ui::CollectionView* cv = collectionView();
    if (!cv) return;
    const gfx::Size view = viewSize();
    preparedWidth_ = view.width;
    const double H = view.height;
    const double side = itemSize().width;
    const int64_t perRow = std::max<int64_t>(1, itemCountPerRow);
    // The gap that spreads rowCountPerPage rows over a page: with the numbers above, floor((216 −
    // 35 + 7) / 2 − 56) = 38.
    const float stretched = std::floor(
        (static_cast<float>(H) - static_cast<float>(pageInset.top) - static_cast<float>(pageInset.bottom) +
         static_cast<float>(lineSpacing)) / static_cast<float>(rowCountPerPage) -
        static_cast<float>(side));
    const double g = std::isfinite(stretched) ? stretched : lineSpacing;

    double N = 0;
    const int64_t sections = sectionCount();
    for (int64_t s = 0; s < sections; ++s) {
        const int64_t n = cv->numberOfItemsInSection(s);
        // Only a section longer than one page gets the stretched gap; a one-page section keeps
        // lineSpacing.
        const double rowGap = n > capacity() ? g : lineSpacing;
        for (int64_t j = 0; j < n; ++j) {
            const double x = pageInset.left + (side + interitemSpacing) * static_cast<double>(j % perRow);
            const double y = pageInset.top + N + (side + rowGap) * static_cast<double>(j / perRow);
            const ui::IndexPath ip = ui::IndexPath::forItem(j, s);
            layoutInformation_[ip] = ui::CollectionViewLayoutAttributes::forCell(ip, gfx::Rect(x, y, side, side));
        }
        // Each non-empty section takes whole pages of view height, so the next section starts on a
        // fresh page; an empty section adds nothing.
        N += H * static_cast<double>(paged_grid::pageCount(n, capacity()));
    }
    contentHeight_ = N;
}

gfx::Size JCollectionViewFlowLayoutFull::collectionViewContentSize() const {
    return {ui::CollectionViewFlowLayout::collectionViewContentSize().width, contentHeight_};
}

int64_t JCollectionViewFlowLayoutFull::pageOfIndex(int64_t section) {
    calculateMaxRows();
    return pagesOfSection(section);
}

int64_t JCollectionViewFlowLayoutFull::currentPageOfScrollView(const ui::ScrollView& scrollView) {
    calculateMaxRows();
    const auto found = sectionAtOffset(scrollView.contentOffset().y, viewSize().height);
    // An offset past the last page gives page 0, and section 0 below.
    return found ? found->page : 0;
}

int64_t JCollectionViewFlowLayoutFull::currentIndexOfScrollView(const ui::ScrollView& scrollView) {
    calculateMaxRows();
    const auto found = sectionAtOffset(scrollView.contentOffset().y, viewSize().height);
    return found ? found->section : 0;
}
