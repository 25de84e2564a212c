#include "stickers/shop/JCollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

#include "kit/PagedGridMetrics.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Device.h"
#include "platform/ui/ScrollView.h"

JCollectionViewFlowLayout::JCollectionViewFlowLayout() {
    setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
}

JCollectionViewFlowLayout::~JCollectionViewFlowLayout() = default;

double JCollectionViewFlowLayout::itemSideForWidth(double width) const {
    return paged_grid::itemSide(width, pageInset.left, pageInset.right, interitemSpacing, itemCountPerRow);
}

int64_t JCollectionViewFlowLayout::capacity() const {
    return std::max<int64_t>(1, itemCountPerRow) * std::max<int64_t>(1, rowCountPerPage);
}

int64_t JCollectionViewFlowLayout::sectionCount() const {
    ui::CollectionView* cv = collectionView();
    return cv ? cv->numberOfSections() : 0;
}

int64_t JCollectionViewFlowLayout::sectionPages(int64_t section) const {
    ui::CollectionView* cv = collectionView();
    return cv ? paged_grid::pageCount(cv->numberOfItemsInSection(section), capacity()) : 0;
}

void JCollectionViewFlowLayout::prepareLayout() {
    ui::CollectionView* cv = collectionView();
    const double W = cv ? cv->frame().width() : 0;
    const double side = itemSideForWidth(W);
    setItemSize({side, side});
    ui::CollectionViewFlowLayout::prepareLayout();
    layoutInformation_.clear();
    contentWidth_ = 0;
    preparedWidth_ = W;
    if (!cv) return;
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
            const double x = X + static_cast<double>(page) * W + pageInset.left +
                             static_cast<double>(column) * (side + interitemSpacing);
            const double y = pageInset.top + static_cast<double>(row) * (side + lineSpacing);
            const ui::IndexPath ip = ui::IndexPath::forItem(j, s);
            layoutInformation_[ip] = ui::CollectionViewLayoutAttributes::forCell(ip, gfx::Rect(x, y, side, side));
        }
        X += W * static_cast<double>(paged_grid::pageCount(n, P));
    }
    contentWidth_ = X;
}

gfx::Size JCollectionViewFlowLayout::collectionViewContentSize() const {
    return {contentWidth_, ui::CollectionViewFlowLayout::collectionViewContentSize().height};
}

std::vector<ui::CollectionViewLayoutAttributes> JCollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const gfx::Rect& rect) const {
    std::vector<ui::CollectionViewLayoutAttributes> out;
    for (const auto& [ip, attributes] : layoutInformation_) {
        if (attributes.frame.intersects(rect)) out.push_back(attributes);
    }
    return out;
}

std::optional<ui::CollectionViewLayoutAttributes> JCollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const ui::IndexPath& indexPath) const {
    auto it = layoutInformation_.find(indexPath);
    if (it == layoutInformation_.end()) return std::nullopt;
    return it->second;
}

bool JCollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const {
    // The width the grid was last laid out for stands for the view's current width.
    return newBounds.width() != preparedWidth_;
}

double JCollectionViewFlowLayout::derivedViewHeight() const {
    const double S = itemSideForWidth(ui::Device::screenBounds().width());
    const double R = static_cast<double>(rowCountPerPage);
    return pageInset.top + kTitleRowHeight + R * S + (R - 1) * lineSpacing + pageInset.bottom + kPackageBarHeight;
}

int64_t JCollectionViewFlowLayout::pageOfIndex(int64_t section) const {
    const int64_t sections = sectionCount();
    if (section < 0 || sections == 0) return 0;
    return sectionPages(std::min(section, sections - 1));
}

int64_t JCollectionViewFlowLayout::pagesToIndex(int64_t section) const {
    const int64_t sections = sectionCount();
    if (section <= 0 || sections <= 1) return 0;
    const int64_t last = std::min(section, sections - 1);
    int64_t pages = 0;
    for (int64_t s = 0; s < last; ++s) pages += sectionPages(s);
    return pages;
}

std::optional<JCollectionViewFlowLayout::OffsetPlace> JCollectionViewFlowLayout::sectionAtOffset(
    const ui::ScrollView& scrollView) const {
    const double W = scrollView.frame().width();
    // Before the first layout there is no width to divide by: the first section.
    if (!(W > 0)) return std::nullopt;
    // The 1-based page at the left edge.
    const double at = std::trunc(scrollView.contentOffset().x / W + 1);
    if (!std::isfinite(at)) return std::nullopt;
    const auto g = static_cast<int64_t>(std::clamp(at, -1.0e15, 1.0e15));
    int64_t before = 0;
    const int64_t sections = sectionCount();
    for (int64_t s = 0; s < sections; ++s) {
        const int64_t total = before + sectionPages(s);
        if (total >= g) return OffsetPlace{s, g - before - 1};
        before = total;
    }
    return std::nullopt;
}

int64_t JCollectionViewFlowLayout::currentIndexOfScrollView(const ui::ScrollView& scrollView) const {
    const auto found = sectionAtOffset(scrollView);
    return found ? found->section : 0;
}

int64_t JCollectionViewFlowLayout::currentPageOfScrollView(const ui::ScrollView& scrollView) const {
    const auto found = sectionAtOffset(scrollView);
    return found ? found->page : 0;
}
