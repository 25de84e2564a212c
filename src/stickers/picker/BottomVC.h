#pragma once
#include <memory>
#include <vector>

#include "model/ExpressionKind.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

class BottonCell;

// Told when the user taps a kind.
class BottomVCDelegate {
public:
    virtual ~BottomVCDelegate() = default;
    virtual void didChangeExpDetailContentOffSet(long index) = 0;
};

// The picker's kind bar: one item (icon and name) per kind, the highlighted one marked in its
// record (`selected`), scrolled so that it stays in view. Its own data source and delegate.
class BottomVC : public ui::ViewController,
                 public ui::CollectionViewDataSource,
                 public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCellIdentifier = "collectionCellId";

    static std::shared_ptr<BottomVC> initWithFrame(const gfx::Rect& frame);
    explicit BottomVC(const gfx::Rect& frame) : viewFrame(frame) {}

    gfx::Rect viewFrame;
    std::vector<std::shared_ptr<ExpressionKind>> kindArray;
    const std::shared_ptr<ui::CollectionView>& bottomCollection() const { return bottomCollection_; }
    void setBottomDelegate(std::weak_ptr<BottomVCDelegate> delegate) { bottomDelegate_ = std::move(delegate); }

    // The items become `kinds`; a "推荐" kind after the first starts highlighted.
    void reloadData(std::vector<std::shared_ptr<ExpressionKind>> kinds);
    void changeCollectionItemIndex(long index);
    void changeCollectionItemSelect(long index);
    void moveScrollViewWithIndex(long index);

    void viewDidLoad() override;
    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    const char* typeName() const override { return "BottomVC"; }

private:
    static void showKind(BottonCell& cell, const ExpressionKind& kind, bool selected);

    std::shared_ptr<ui::CollectionView> bottomCollection_;
    std::weak_ptr<BottomVCDelegate> bottomDelegate_;
};
