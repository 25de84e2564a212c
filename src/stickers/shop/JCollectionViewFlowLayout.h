#pragma once
#include <cstdint>

#include "kit/PagedGridLayout.h"

namespace ui {
class ScrollView;
}

// The sticker panel's half-height grid: square items, `itemCountPerRow` × `rowCountPerPage`
// to a page, pages one view width wide side by side, every section starting on a page of its
// own. The page arithmetic is the one the full-height twin uses (kit/PagedGridLayout), so
// both layouts count pages alike.
class JCollectionViewFlowLayout : public PagedGridLayout {
public:
    // The panel's row above the grid and its package bar.
    static constexpr double kTitleRowHeight = 33;
    static constexpr double kPackageBarHeight = 50;

    JCollectionViewFlowLayout();
    ~JCollectionViewFlowLayout() override;

    void prepareLayout() override;
    gfx::Size collectionViewContentSize() const override;

    // The panel height that shows one page, from the main screen's width.
    double derivedViewHeight() const;
    // The side of an item for a view `width` wide.
    double itemSideForWidth(double width) const;

    // ---- conversions (sections and pages from 0)
    // The page count of a section (a negative index 0, past the end the last section).
    int64_t pageOfIndex(int64_t section) const;
    // The section at the left edge; 0 past the last page, with no sections, or before the
    // view has a width.
    int64_t currentIndexOfScrollView(const ui::ScrollView& scrollView) const;
    // The page of that section at the left edge.
    int64_t currentPageOfScrollView(const ui::ScrollView& scrollView) const;

private:
    double contentWidth_ = 0;
};
