#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"

namespace ui {
class ScrollView;
}

// The sticker panel's full-height grid: square items in `itemCountPerRow` columns, page by
// page down the view, every section starting on a new page one view height tall. A section
// with more than one page spreads its rows over the whole page height. The panel follows the
// scroll position with the page and section conversions at the end.
class JCollectionViewFlowLayoutFull : public ui::CollectionViewFlowLayout {
public:
    JCollectionViewFlowLayoutFull();
    ~JCollectionViewFlowLayoutFull() override;

    int64_t itemCountPerRow = 5;
    // Recomputed from the height before every use that shapes a page.
    int64_t rowCountPerPage = 40;
    double interitemSpacing = 7;
    double lineSpacing = 7;
    gfx::Insets pageInset{7, 7, 28, 7};

    const std::map<ui::IndexPath, ui::CollectionViewLayoutAttributes>& layoutInformation() const {
        return layoutInformation_;
    }

    void prepareLayout() override;
    gfx::Size collectionViewContentSize() const override;
    std::vector<ui::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const gfx::Rect& rect) const override;
    std::optional<ui::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const ui::IndexPath& indexPath) const override;
    // Only a new width lays the grid out again; a new height (or scrolling) does not.
    bool shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const override;

    // ---- conversions (sections and pages counted from 0)
    // The page count of a section (past the end: the last one); row count recomputed first.
    int64_t pageOfIndex(int64_t section);
    // The pages of all sections before `section` (clamped to the last); the stored row count.
    int64_t pagesToIndex(int64_t section) const;
    // The page within its section at the scroll view's vertical offset.
    int64_t currentPageOfScrollView(const ui::ScrollView& scrollView);
    // The section at the scroll view's vertical offset.
    int64_t currentIndexOfScrollView(const ui::ScrollView& scrollView);

    void calculateItemSize();
    void calculateMaxRows();

private:
    gfx::Size viewSize() const;
    int64_t capacity() const;
    int64_t sectionCount() const;
    int64_t sectionPages(int64_t section) const;
    struct OffsetPlace {
        int64_t section = 0;
        int64_t page = 0;  // within the section
    };
    // Where the vertical offset falls, or nothing past the last page.
    std::optional<OffsetPlace> sectionAtOffset(double offsetY) const;

    std::map<ui::IndexPath, ui::CollectionViewLayoutAttributes> layoutInformation_;
    double contentHeight_ = 0;
    double preparedWidth_ = -1;
};
