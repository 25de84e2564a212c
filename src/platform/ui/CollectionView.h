#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ListUpdate.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class CollectionView;

// Where selectItemAtIndexPath / scrollToItemAtIndexPath put the item; one vertical and one
// horizontal position may be combined.
enum CollectionViewScrollPosition : unsigned {
    CollectionViewScrollPositionNone = 0,
    CollectionViewScrollPositionTop = 1u << 0,
    CollectionViewScrollPositionCenteredVertically = 1u << 1,
    CollectionViewScrollPositionBottom = 1u << 2,
    CollectionViewScrollPositionLeft = 1u << 3,
    CollectionViewScrollPositionCenteredHorizontally = 1u << 4,
    CollectionViewScrollPositionRight = 1u << 5,
};

// What a collection view shows. Held weakly.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(CollectionView& collectionView) { return 1; }
    virtual long numberOfItemsInSection(CollectionView& collectionView, long section) = 0;
    // Asked only for items coming on screen.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView,
                                                                       const IndexPath& indexPath) = 0;
    // Asked when a header or footer the layout places comes on screen (again after reloads).
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& collectionView,
                                                                                     const std::string& kind,
                                                                                     const IndexPath& indexPath) {
        return nullptr;
    }
    // What the item shows, for lists whose items carry an identity (a comic's number): asked
    // for items as they come on screen, and after a reload for the items near the item read,
    // so that reloadData keeps the item read wherever it now is (items put in or taken out
    // before it). "" (the default): reloadData keeps the item of the same number.
    virtual std::string identityForItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {
        return {};
    }
};

// What the items do. Held weakly; every answer is optional.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual void willDisplayCell(CollectionView& collectionView, CollectionViewCell& cell, const IndexPath& indexPath) {}
    virtual void didEndDisplayingCell(CollectionView& collectionView, CollectionViewCell& cell,
                                      const IndexPath& indexPath) {}
    // A tap selected (and the previous selection lost) an item. Code selections are not told.
    virtual void didSelectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {}
    virtual void didDeselectItemAtIndexPath(CollectionView& collectionView, const IndexPath& indexPath) {}
};

// The flow layout's per-section and per-item questions; the defaults give the layout's own
// properties.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual gfx::Size sizeForItemAtIndexPath(CollectionView& collectionView, CollectionViewLayout& layout,
                                             const IndexPath& indexPath);
    virtual gfx::Insets insetForSectionAtIndex(CollectionView& collectionView, CollectionViewLayout& layout,
                                               long section);
    virtual double minimumLineSpacingForSectionAtIndex(CollectionView& collectionView, CollectionViewLayout& layout,
                                                       long section);
    virtual double minimumInteritemSpacingForSectionAtIndex(CollectionView& collectionView,
                                                            CollectionViewLayout& layout, long section);
    virtual gfx::Size referenceSizeForHeaderInSection(CollectionView& collectionView, CollectionViewLayout& layout,
                                                      long section);
    virtual gfx::Size referenceSizeForFooterInSection(CollectionView& collectionView, CollectionViewLayout& layout,
                                                      long section);
};

// Items in sections, placed by a layout, over a scroll view. Virtualised like the table: it
// asks for cells and supplementary views only for what the layout places on screen, reuses
// them by identifier (per kind for supplementary views), and answers nothing for items off
// screen, so whole photo albums stay cheap. Updates are checked like the table's.
class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>()>;

    static constexpr double kAnimationDuration = 0.3;

    CollectionView(const gfx::Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    // ---- layout
    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }
    // Animated: the new geometry shows at once and the completion runs when the clock
    // reaches the end of the animation; otherwise the completion runs right away.
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated,
                                 std::function<void(bool finished)> completion = nullptr);
    // The layout's answer (prepared first when stale).
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath);
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryElementOfKind(
        const std::string& kind, const IndexPath& indexPath);

    // ---- data source and delegate (weak); the delegate is also the scroll view's delegate
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return collectionDelegate_.lock(); }

    // Fills the view behind everything and does not scroll.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // ---- reuse
    // Cells of class C are made as C(gfx::Rect{}).
    template <class C>
    void registerClass(const std::string& reuseIdentifier) {
        registerCellFactory(reuseIdentifier, [] { return std::make_shared<C>(gfx::Rect{}); });
    }
    // `loader` builds the cell from an interface file (its last top-level object).
    void registerNib(CellFactory loader, const std::string& reuseIdentifier) {
        registerCellFactory(reuseIdentifier, std::move(loader));
    }
    void registerCellFactory(const std::string& reuseIdentifier, CellFactory factory);
    template <class V>
    void registerClassForSupplementaryView(const std::string& kind, const std::string& reuseIdentifier) {
        registerSupplementaryFactory(kind, reuseIdentifier, [] { return std::make_shared<V>(gfx::Rect{}); });
    }
    void registerSupplementaryFactory(const std::string& kind, const std::string& reuseIdentifier,
                                      SupplementaryFactory factory);
    // A queued view (prepareForReuse called), else a new one from what was registered, else
    // nullptr (a programming error: the collection view shows an empty cell instead).
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& reuseIdentifier,
                                                                               const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                 const std::string& reuseIdentifier,
                                                                                 const IndexPath& indexPath);

    // ---- what is shown (laid out first when something changed)
    long numberOfSections();
    long numberOfItemsInSection(long section);
    // The cell showing the item, or nullptr when it is off screen (or does not exist).
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    // In index path order.
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
    // Content coordinates.
    std::optional<IndexPath> indexPathForItemAtPoint(const gfx::Point& point);
    // The supplementary view on screen, or nullptr.
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind,
                                                                           const IndexPath& indexPath);

    // ---- selection (one item at a time)
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);
    std::vector<IndexPath> indexPathsForSelectedItems() const;
    // From code: the delegate is not told.
    void selectItemAtIndexPath(std::optional<IndexPath> indexPath, bool animated, unsigned scrollPosition);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);

    // ---- changes
    void reloadData();
    // The changes made inside `updates` are one checked batch; `completion` runs when the
    // clock reaches the end of the animation.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool finished)> completion = nullptr);
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void insertSections(const std::vector<long>& sections);
    void deleteSections(const std::vector<long>& sections);
    void reloadSections(const std::vector<long>& sections);

    // ---- scrolling
    void scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned scrollPosition, bool animated);

    // ---- view
    void layoutSubviews() override;
    void setContentSize(const gfx::Size& size) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    const char* typeName() const override { return "CollectionView"; }

protected:
    void didScroll() override;

private:
    using SupplementaryKey = std::pair<std::string, IndexPath>;

    void ensureLoaded();
    std::vector<long> askCounts();
    // Prepares the layout when stale and takes its content size.
    void prepareLayoutIfNeeded();
    void updateVisibleViews();
    void ensureVisibleViews();
    void recycle(const std::shared_ptr<CollectionViewCell>& cell);
    void recycleSupplementary(const std::string& kind, const std::shared_ptr<CollectionReusableView>& view);
    void recycleAll();
    void applyAttributes(CollectionReusableView& view, const CollectionViewLayoutAttributes& attributes);
    // The item a person reads: the first (in index order) the layout shows below the top and
    // right of the left of the view (within its insets), with its origin's place relative to
    // the offset, kept along each axis the list is scrolled along. None at the start of the
    // list, which stays at its start.
    struct ReaderPlace {
        IndexPath row;
        gfx::Point at;
        bool alongX = false, alongY = false;
    };
    std::optional<ReaderPlace> readerPlace() const;
    // The identities of the reader's item and the items after it on screen (none when the
    // reader's item has none), for finding it again after a reload.
    std::vector<std::string> readerIdentities(const ReaderPlace& place) const;
    // Prepares the layout for the counts in counts_ and moves the offset so that the reader's
    // item stands where it stood; without one the offset stays, within the content.
    void prepareKeepingPlace(std::optional<ReaderPlace> place);
    void noteUpdate(const std::function<void(ListUpdateBatch&)>& change);
    void applyBatch();
    void fullReload();
    bool validIndexPath(const IndexPath& indexPath) const;
    void selectFromTouch(const IndexPath& indexPath);
    void setLayoutOwner(CollectionViewLayout* layout, CollectionView* owner);

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
    std::shared_ptr<View> backgroundView_;
    bool allowsSelection_ = true;

    bool loaded_ = false;
    std::vector<long> counts_;
    gfx::Rect viewsBounds_;
    bool viewsDirty_ = true;
    int updatingViews_ = 0;
    bool changedDuringUpdate_ = false;
    bool preparingForChange_ = false;

    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    // The identities of items on screen that have one, asked as their cells were placed: what
    // the items were when the data source has already changed for a reload.
    std::map<IndexPath, std::string> shownIdentities_;
    std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> supplementaries_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> cellQueue_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> supplementaryQueue_;
    std::map<std::string, CellFactory> cellFactories_;
    std::map<std::string, SupplementaryFactory> supplementaryFactories_;

    int batchDepth_ = 0;
    ListUpdateBatch batch_;

    std::optional<IndexPath> selected_;
    std::optional<IndexPath> touchItem_;
    uint64_t touchId_ = 0;
};

}  // namespace ui
