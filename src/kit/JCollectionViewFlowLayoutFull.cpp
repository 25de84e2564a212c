#include "kit/JCollectionViewFlowLayoutFull.h"

#include <algorithm>
#include <cmath>

#include "kit/PagedGridMetrics.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ScrollView.h"

JCollectionViewFlowLayoutFull::JCollectionViewFlowLayoutFull() {
    setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
}

JCollectionViewFlowLayoutFull::~JCollectionViewFlowLayoutFull() = default;

gfx::Size JCollectionViewFlowLayoutFull::viewSize() const {
    const ui::CollectionView* cv = collectionView();
    return cv ? cv->frame().size : gfx::Size{};
}

int64_t JCollectionViewFlowLayoutFull::capacity() const {
    return std::max<int64_t>(1, itemCountPerRow) * std::max<int64_t>(1, rowCountPerPage);
}

int64_t JCollectionViewFlowLayoutFull::sectionCount() const {
    ui::CollectionView* cv = collectionView();
    return cv ? cv->numberOfSections() : 0;
}

int64_t JCollectionViewFlowLayoutFull::sectionPages(int64_t section) const {
    ui::CollectionView* cv = collectionView();
    return cv ? paged_grid::pageCount(cv->numberOfItemsInSection(section), capacity()) : 0;
}

void JCollectionViewFlowLayoutFull::calculateItemSize() {
    const double side =
        paged_grid::itemSide(viewSize().width, pageInset.left, pageInset.right, interitemSpacing, itemCountPerRow);
    setItemSize({side, side});
}

void JCollectionViewFlowLayoutFull::calculateMaxRows() {
    calculateItemSize();
    const float H = static_cast<float>(viewSize().height);
    const float line = static_cast<float>(lineSpacing);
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
    const float stretched = std::floor(
        (static_cast<float>(H) - static_cast<float>(pageInset.top) - static_cast<float>(pageInset.bottom) +
         static_cast<float>(lineSpacing)) / static_cast<float>(rowCountPerPage) -
        static_cast<float>(side));
    const double g = std::isfinite(stretched) ? stretched : lineSpacing;

    double N = 0;
    const int64_t sections = sectionCount();
    for (int64_t s = 0; s < sections; ++s) {
        const int64_t n = cv->numberOfItemsInSection(s);
        const double rowGap = n > capacity() ? g : lineSpacing;
        for (int64_t j = 0; j < n; ++j) {
            const double x = pageInset.left + (side + interitemSpacing) * static_cast<double>(j % perRow);
            const double y = pageInset.top + N + (side + rowGap) * static_cast<double>(j / perRow);
            const ui::IndexPath ip = ui::IndexPath::forItem(j, s);
            layoutInformation_[ip] = ui::CollectionViewLayoutAttributes::forCell(ip, gfx::Rect(x, y, side, side));
        }
        N += H * static_cast<double>(paged_grid::pageCount(n, capacity()));
    }
    contentHeight_ = N;
}

gfx::Size JCollectionViewFlowLayoutFull::collectionViewContentSize() const {
    return {ui::CollectionViewFlowLayout::collectionViewContentSize().width, contentHeight_};
}

std::vector<ui::CollectionViewLayoutAttributes> JCollectionViewFlowLayoutFull::layoutAttributesForElementsInRect(
    const gfx::Rect& rect) const {
    std::vector<ui::CollectionViewLayoutAttributes> out;
    for (const auto& [ip, attributes] : layoutInformation_) {
        if (attributes.frame.intersects(rect)) out.push_back(attributes);
    }
    return out;
}

std::optional<ui::CollectionViewLayoutAttributes> JCollectionViewFlowLayoutFull::layoutAttributesForItemAtIndexPath(
    const ui::IndexPath& indexPath) const {
    auto it = layoutInformation_.find(indexPath);
    if (it == layoutInformation_.end()) return std::nullopt;
    return it->second;
}

bool JCollectionViewFlowLayoutFull::shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const {
    // The width the grid was last laid out for stands for the view's current width.
    return newBounds.width() != preparedWidth_;
}

int64_t JCollectionViewFlowLayoutFull::pageOfIndex(int64_t section) {
    calculateMaxRows();
    const int64_t sections = sectionCount();
    if (section < 0 || sections == 0) return 0;
    return sectionPages(std::min(section, sections - 1));
}

int64_t JCollectionViewFlowLayoutFull::pagesToIndex(int64_t section) const {
    const int64_t sections = sectionCount();
    if (section <= 0 || sections <= 1) return 0;
    const int64_t last = std::min(section, sections - 1);
    int64_t pages = 0;
    for (int64_t s = 0; s < last; ++s) pages += sectionPages(s);
    return pages;
}

std::optional<JCollectionViewFlowLayoutFull::OffsetPlace> JCollectionViewFlowLayoutFull::sectionAtOffset(
    double offsetY) const {
    const double H = viewSize().height;
    if (!(H > 0)) return std::nullopt;
    // The 1-based page at the top of the view: the whole part of offset / H + 1.
    const double at = std::trunc(offsetY / H + 1);
    if (!std::isfinite(at)) return std::nullopt;
    const auto p = static_cast<int64_t>(std::clamp(at, -1.0e15, 1.0e15));
    int64_t before = 0;
    const int64_t sections = sectionCount();
    for (int64_t s = 0; s < sections; ++s) {
        const int64_t total = before + sectionPages(s);
        if (total >= p) return OffsetPlace{s, p - before - 1};
        before = total;
    }
    return std::nullopt;
}

int64_t JCollectionViewFlowLayoutFull::currentPageOfScrollView(const ui::ScrollView& scrollView) {
    calculateMaxRows();
    const auto found = sectionAtOffset(scrollView.contentOffset().y);
    return found ? found->page : 0;
}

int64_t JCollectionViewFlowLayoutFull::currentIndexOfScrollView(const ui::ScrollView& scrollView) {
    calculateMaxRows();
    const auto found = sectionAtOffset(scrollView.contentOffset().y);
    return found ? found->section : 0;
}
