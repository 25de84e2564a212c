/*
 * A screen that builds a collection view filling the screen over its layout and acts as that
 * view's data source and delegate. collectionView() forces the view to load, so loadView creates
 * it and installs it through setCollectionView. viewWillAppear clears the selection unless
 * setClearsSelectionOnViewWillAppear(false) was called.
 */
#include "platform/ui/CollectionViewController.h"

#include "platform/ui/Device.h"

namespace ui {

CollectionViewController::CollectionViewController(std::shared_ptr<CollectionViewLayout> layout)
    : layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {}

CollectionViewController::~CollectionViewController() = default;

std::shared_ptr<CollectionView> CollectionViewController::collectionView() {
    view();
    return collectionView_;
}

std::shared_ptr<CollectionViewLayout> CollectionViewController::collectionViewLayout() const {
    // Before the view exists this is the layout given at creation; afterwards it is whatever the
    // collection view now uses.
    return collectionView_ ? collectionView_->collectionViewLayout() : layout_;
}

void CollectionViewController::setCollectionView(std::shared_ptr<CollectionView> collectionView) {
    collectionView_ = std::move(collectionView);
    if (collectionView_) {
        // A screen made outside a shared pointer cannot be held weakly: it answers nothing.
        if (auto self = std::static_pointer_cast<CollectionViewController>(weak_from_this().lock())) {
            collectionView_->setDataSource(std::weak_ptr<CollectionViewDataSource>(self));
            collectionView_->setDelegate(std::weak_ptr<CollectionViewDelegate>(self));
        }
    }
    setView(collectionView_);
}

void CollectionViewController::loadView() {
    auto cv = std::make_shared<CollectionView>(Device::screenBounds(), layout_);
    cv->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setCollectionView(std::move(cv));
}

void CollectionViewController::viewWillAppear(bool animated) {
    if (!clearsSelection_ || !collectionView_) return;
    for (const IndexPath& ip : collectionView_->indexPathsForSelectedItems()) {
        collectionView_->deselectItemAtIndexPath(ip, animated);
    }
}

}  // namespace ui
