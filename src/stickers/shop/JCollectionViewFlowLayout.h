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

// The sticker panel's half-height grid: square items, `itemCountPerRow` × `rowCountPerPage`
// to a page, pages one view width wide side by side, every section starting on a page of its
// own. The page arithmetic is the one the full-height twin uses (kit/PagedGridMetrics), so
// both layouts count pages alike.
class JCollectionViewFlowLayout : public ui::CollectionViewFlowLayout {
public:
    // The panel's row above the grid and its package bar.
    static constexpr double kTitleRowHeight = 33;
    static constexpr double kPackageBarHeight = 50;

    JCollectionViewFlowLayout();
    ~JCollectionViewFlowLayout() override;

    int64_t itemCountPerRow = 5;
    int64_t rowCountPerPage = 3;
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
    // Only a new width lays the grid out again (a height change while the panel slides does
    // not).
    bool shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const override;

    // The panel height that shows one page, from the main screen's width.
    double derivedViewHeight() const;
    // The side of an item for a view `width` wide.
    double itemSideForWidth(double width) const;

    // ---- conversions (sections and pages from 0)
    // The page count of a section (a negative index 0, past the end the last section).
    int64_t pageOfIndex(int64_t section) const;
    // The pages before a section (its first page).
    int64_t pagesToIndex(int64_t section) const;
    // The section at the left edge; 0 past the last page, with no sections, or before the
    // view has a width.
    int64_t currentIndexOfScrollView(const ui::ScrollView& scrollView) const;
    // The page of that section at the left edge.
    int64_t currentPageOfScrollView(const ui::ScrollView& scrollView) const;

private:
    int64_t capacity() const;
    int64_t sectionCount() const;
    int64_t sectionPages(int64_t section) const;
    struct OffsetPlace {
        int64_t section = 0;
        int64_t page = 0;
    };
    std::optional<OffsetPlace> sectionAtOffset(const ui::ScrollView& scrollView) const;

    std::map<ui::IndexPath, ui::CollectionViewLayoutAttributes> layoutInformation_;
    double contentWidth_ = 0;
    double preparedWidth_ = -1;
};
