#pragma once
#include <memory>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

namespace ui {

// A screen whose view is a collection view of the screen's size over `layout`, with the
// screen as its data source and delegate (also the flow layout's: subclasses may answer the
// per-item sizes). No items by default. When the screen comes back into view, the item
// selected before is deselected.
class CollectionViewController : public ViewController,
                                 public CollectionViewDataSource,
                                 public CollectionViewDelegateFlowLayout {
public:
    explicit CollectionViewController(std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionViewController() override;

    // The screen's collection view (loads the view first).
    std::shared_ptr<CollectionView> collectionView();
    // Becomes the view, with this screen as its data source and delegate.
    void setCollectionView(std::shared_ptr<CollectionView> collectionView);
    // The collection view's layout once loaded, else the one given at creation.
    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const;
    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

    void loadView() override;
    // Subclasses that override it call this one too.
    void viewWillAppear(bool animated) override;

    long numberOfItemsInSection(CollectionView& collectionView, long section) override { return 0; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView,
                                                               const IndexPath& indexPath) override {
        return nullptr;
    }

    const char* typeName() const override { return "CollectionViewController"; }

private:
    std::shared_ptr<CollectionViewLayout> layout_;
    std::shared_ptr<CollectionView> collectionView_;
    bool clearsSelection_ = true;
};

}  // namespace ui
