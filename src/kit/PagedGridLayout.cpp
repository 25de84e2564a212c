/*
 * Holds the shared state and arithmetic of the paged grids: subclasses fill layoutInformation_ and
 * preparedWidth_ in prepareLayout, and the queries here answer from that map. Page counts come
 * from the current item counts and the capacity, so they follow rowCountPerPage as it was last
 * set. Sections turn into pages by adding up the page counts of the sections in order.
 */
#include "kit/PagedGridLayout.h"

#include <algorithm>
#include <cmath>

#include "kit/PagedGridMetrics.h"
#include "platform/ui/CollectionView.h"

PagedGridLayout::PagedGridLayout(ui::CollectionViewScrollDirection direction, int64_t rows) : rowCountPerPage(rows) {
    setScrollDirection(direction);
}

PagedGridLayout::~PagedGridLayout() = default;

int64_t PagedGridLayout::capacity() const {
    // Both factors count as at least 1, so 5 to a row with 0 rows holds 5.
    return std::max<int64_t>(1, itemCountPerRow) * std::max<int64_t>(1, rowCountPerPage);
}

int64_t PagedGridLayout::sectionCount() const {
    ui::CollectionView* cv = collectionView();
    return cv ? cv->numberOfSections() : 0;
}

int64_t PagedGridLayout::sectionPages(int64_t section) const {
    ui::CollectionView* cv = collectionView();
    return cv ? paged_grid::pageCount(cv->numberOfItemsInSection(section), capacity()) : 0;
}

int64_t PagedGridLayout::pagesOfSection(int64_t section) const {
    const int64_t sections = sectionCount();
    if (section < 0 || sections == 0) return 0;
    // An index past the end is clamped to the last section.
    return sectionPages(std::min(section, sections - 1));
}

int64_t PagedGridLayout::pagesToIndex(int64_t section) const {
    const int64_t sections = sectionCount();
    if (section <= 0 || sections <= 1) return 0;
    // Section 9 of three sections with pages [1, 3, 2] adds up the first two: 4.
    const int64_t last = std::min(section, sections - 1);
    int64_t pages = 0;
    for (int64_t s = 0; s < last; ++s) pages += sectionPages(s);
    return pages;
}

std::optional<PagedGridLayout::OffsetPlace> PagedGridLayout::sectionAtOffset(double offset, double pageLength) const {
    if (!(pageLength > 0)) return std::nullopt;
    // The 1-based page at the leading edge: the whole part of offset / length + 1.
    const double at = std::trunc(offset / pageLength + 1);
    if (!std::isfinite(at)) return std::nullopt;
    // Clamped so the cast to an integer stays in range for huge offsets.
    const auto g = static_cast<int64_t>(std::clamp(at, -1.0e15, 1.0e15));
    int64_t before = 0;
    const int64_t sections = sectionCount();
    for (int64_t s = 0; s < sections; ++s) {
        const int64_t total = before + sectionPages(s);
        // Pages [1, 3], offset 500, length 216: g = 3. Section 0 ends at page 1 and section 1 at
        // page 4, so the result is section 1, page 3 − 1 − 1 = 1.
        if (total >= g) return OffsetPlace{s, g - before - 1};
        before = total;
    }
    return std::nullopt;
}

std::vector<ui::CollectionViewLayoutAttributes> PagedGridLayout::layoutAttributesForElementsInRect(
    const gfx::Rect& rect) const {
    std::vector<ui::CollectionViewLayoutAttributes> out;
    // A linear scan of every stored cell, in the map's order.
    for (const auto& [ip, attributes] : layoutInformation_) {
        if (attributes.frame.intersects(rect)) out.push_back(attributes);
    }
    return out;
}

std::optional<ui::CollectionViewLayoutAttributes> PagedGridLayout::layoutAttributesForItemAtIndexPath(
    const ui::IndexPath& indexPath) const {
    auto it = layoutInformation_.find(indexPath);
    if (it == layoutInformation_.end()) return std::nullopt;
    return it->second;
}

bool PagedGridLayout::shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const {
    // The width the grid was last laid out for stands for the view's current width.
    return newBounds.width() != preparedWidth_;
}
