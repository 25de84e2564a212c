#pragma once
#include <cstdint>

#include "kit/PagedGridLayout.h"

namespace ui {
class ScrollView;
}

// The sticker panel's full-height grid: square items in `itemCountPerRow` columns, page by
// page down the view, every section starting on a new page one view height tall. A section
// with more than one page spreads its rows over the whole page height. The panel follows the
// scroll position with the page and section conversions at the end.
// rowCountPerPage (40 until the first layout) is recomputed from the height before every use
// that shapes a page.
class JCollectionViewFlowLayoutFull : public PagedGridLayout {
public:
    JCollectionViewFlowLayoutFull();
    ~JCollectionViewFlowLayoutFull() override;

    void prepareLayout() override;
    gfx::Size collectionViewContentSize() const override;

    // ---- conversions (sections and pages counted from 0; pagesToIndex uses the stored row count)
    // The page count of a section (past the end: the last one); row count recomputed first.
    int64_t pageOfIndex(int64_t section);
    // The page within its section at the scroll view's vertical offset.
    int64_t currentPageOfScrollView(const ui::ScrollView& scrollView);
    // The section at the scroll view's vertical offset.
    int64_t currentIndexOfScrollView(const ui::ScrollView& scrollView);

    void calculateItemSize();
    void calculateMaxRows();

private:
    gfx::Size viewSize() const;

    double contentHeight_ = 0;
};
