#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"

// What the sticker panel's two paged grids share: square items in `itemCountPerRow` columns,
// `itemCountPerRow` × `rowCountPerPage` to a page, every section starting on a page of its
// own, the attributes worked out in prepareLayout, a layout only for a new width, and the
// page arithmetic (kit/PagedGridMetrics) that turns sections into pages and back. The
// subclasses place the pages: side by side (JCollectionViewFlowLayout) or one under another
// (JCollectionViewFlowLayoutFull).
class PagedGridLayout : public ui::CollectionViewFlowLayout {
public:
    ~PagedGridLayout() override;

    int64_t itemCountPerRow = 5;
    int64_t rowCountPerPage;
    double interitemSpacing = 7;
    double lineSpacing = 7;
    gfx::Insets pageInset{7, 7, 28, 7};

    const std::map<ui::IndexPath, ui::CollectionViewLayoutAttributes>& layoutInformation() const {
        return layoutInformation_;
    }

    std::vector<ui::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const gfx::Rect& rect) const override;
    std::optional<ui::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const ui::IndexPath& indexPath) const override;
    // Only a new width lays the grid out again; a new height (a sliding panel, scrolling)
    // does not.
    bool shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const override;

    // The pages of all sections before `section` (clamped to the last), that is its first page.
    int64_t pagesToIndex(int64_t section) const;

protected:
    PagedGridLayout(ui::CollectionViewScrollDirection direction, int64_t rows);

    int64_t capacity() const;
    int64_t sectionCount() const;
    int64_t sectionPages(int64_t section) const;
    // The page count of a section: a negative index counts as none (0), past the end as the
    // last section.
    int64_t pagesOfSection(int64_t section) const;

    struct OffsetPlace {
        int64_t section = 0;
        int64_t page = 0;  // within the section
    };
    // Where an offset along the paging direction falls with pages `pageLength` long; nothing
    // before the grid has a length (nothing to divide by) or past the last page.
    std::optional<OffsetPlace> sectionAtOffset(double offset, double pageLength) const;

    std::map<ui::IndexPath, ui::CollectionViewLayoutAttributes> layoutInformation_;
    double preparedWidth_ = -1;
};
