#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace ui {

class CollectionView;

// Kinds of supplementary views the flow layout places (custom layouts may add their own).
inline constexpr const char* CollectionElementKindSectionHeader = "CollectionElementKindSectionHeader";
inline constexpr const char* CollectionElementKindSectionFooter = "CollectionElementKindSectionFooter";

enum class CollectionElementCategory { Cell, SupplementaryView };
enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Where one cell or supplementary view goes, in content coordinates.
struct CollectionViewLayoutAttributes {
    CollectionElementCategory representedElementCategory = CollectionElementCategory::Cell;
    std::string representedElementKind;  // empty for cells
    IndexPath indexPath;
    gfx::Rect frame;
    double alpha = 1;
    gfx::AffineTransform transform;
    long zIndex = 0;
    bool hidden = false;

    static CollectionViewLayoutAttributes forCell(const IndexPath& indexPath, const gfx::Rect& frame);
    static CollectionViewLayoutAttributes forSupplementaryView(const std::string& kind, const IndexPath& indexPath,
                                                             const gfx::Rect& frame);
    gfx::Size size() const { return frame.size; }
    gfx::Point center() const { return frame.center(); }
    bool isCell() const { return representedElementCategory == CollectionElementCategory::Cell; }
};

// Says where a collection view's cells and supplementary views go. A subclass computes its
// geometry in prepareLayout (which runs before the collection view next lays out or answers
// after invalidateLayout), reading the collection view's counts, frame and offset through
// collectionView(), and answers the questions below from it.
class CollectionViewLayout : public std::enable_shared_from_this<CollectionViewLayout> {
public:
    CollectionViewLayout();
    virtual ~CollectionViewLayout();
    CollectionViewLayout(const CollectionViewLayout&) = delete;
    CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

    // The collection view using this layout, or nullptr.
    CollectionView* collectionView() const { return collectionView_; }

    virtual void prepareLayout() {}
    virtual gfx::Size collectionViewContentSize() const { return {}; }
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const gfx::Rect& rect) const {
        return {};
    }
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath) const {
        return std::nullopt;
    }
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const IndexPath& indexPath) const {
        return std::nullopt;
    }
    // Asked on every change of the collection view's bounds (scrolling included); true makes
    // the layout prepare again. Layouts that move things with the offset answer true.
    virtual bool shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const { return false; }
    // The geometry is stale: prepare again before it is used.
    virtual void invalidateLayout();
    bool needsPrepare() const { return needsPrepare_; }

private:
    friend class CollectionView;
    CollectionView* collectionView_ = nullptr;  // cleared by the collection view
    bool needsPrepare_ = true;
};

// Items in lines: along the width for vertical scrolling (lines go down), along the height
// for horizontal scrolling (lines go right). A line takes items while they fit with the
// minimum interitem spacing between them; full lines spread their items over the whole line,
// the last line keeps the minimum spacing from the start, a line with a single item centres
// it. Each section: its header (the reference size's height, or width when horizontal, across
// the whole view), its inset, its lines, its footer. Item size, spacings, inset and reference
// sizes per section or item come from the delegate when it is a
// CollectionViewDelegateFlowLayout, else from the properties here.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    CollectionViewFlowLayout();
    ~CollectionViewFlowLayout() override;

    const gfx::Size& itemSize() const { return itemSize_; }
    void setItemSize(const gfx::Size& size);
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    const gfx::Insets& sectionInset() const { return sectionInset_; }
    void setSectionInset(const gfx::Insets& inset);
    const gfx::Size& headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(const gfx::Size& size);
    const gfx::Size& footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(const gfx::Size& size);
    CollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(CollectionViewScrollDirection direction);

    void prepareLayout() override;
    gfx::Size collectionViewContentSize() const override { return contentSize_; }
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const gfx::Rect& rect) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const IndexPath& indexPath) const override;
    // A new size lays the lines out again; scrolling alone does not.
    bool shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const override;

private:
    // A run of elements that shares one stretch along the scroll axis (a header, a line, a footer).
    struct Band {
        double start = 0, end = 0;
        size_t first = 0, last = 0;  // [first, last) in all_
    };
    void addBand(double start, double end, size_t first);

    gfx::Size itemSize_{50, 50};
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    gfx::Insets sectionInset_;
    gfx::Size headerSize_, footerSize_;
    CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;

    gfx::Size contentSize_;
    gfx::Size preparedSize_{-1, -1};
    std::vector<CollectionViewLayoutAttributes> all_;
    std::vector<Band> bands_;
    std::vector<std::vector<size_t>> items_;          // section -> item -> index in all_
    std::vector<long> headers_, footers_;             // section -> index in all_, -1 none
};

}  // namespace ui
