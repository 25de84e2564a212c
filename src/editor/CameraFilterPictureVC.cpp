/*
 * Builds the filter strip shown under the editor's canvas: a horizontal collection of thumbnails,
 * each the same small picture run through one FilterUtil filter, labelled with that filter's name.
 * initWithFilter sizes the cells and insets from the given frame. viewDidLoad places the
 * collection one panel height below its view, the first viewDidAppear slides it in, and finish
 * slides it out and then tells the delegate. A tap records the new index, reloads the old and new
 * cells and reports the row. The delegate then calls imageFilter, which applies the selected
 * filter to the full picture.
 */
#include "editor/CameraFilterPictureVC.h"

#include "editor/CameraFilterThumbCell.h"
#include "editor/CameraPanelSlide.h"
#include "platform/ui/Device.h"

CameraFilterPictureVC::CameraFilterPictureVC() = default;

CameraFilterPictureVC::~CameraFilterPictureVC() = default;

std::shared_ptr<CameraFilterPictureVC> CameraFilterPictureVC::initWithFilter(const gfx::Rect& frame,
                                                                             const gfx::Image& thumb,
                                                                             int64_t selectedIndex) {
    auto strip = std::make_shared<CameraFilterPictureVC>();
    strip->viewFrame_ = frame;
    strip->thumb_ = thumb;
    // Insets are 0.2 h top and bottom, and cells are h − 2·inset tall and 30 narrower. For h = 178
    // that gives inset 35.6 and a 76.8 × 106.8 cell.
    const double h = frame.height();
    double inset = 0.2 * h;
    gfx::Size cell{h - 2 * inset - 30, h - 2 * inset};
    // Width falls under 70 when h is below about 166.7. Cells are then fixed at 70 × 100 and
    // centred vertically, so h = 120 gives inset 10.
    if (cell.width < 70) {
        inset = (h - 100) / 2;
        cell = {70, 100};
    }
    strip->collectionTopBottomInset_ = inset;
    strip->filterCellSize_ = cell;
    strip->filterUtil_ = FilterUtil::initFilter();
    strip->selectedFilterIndex_ = ui::IndexPath::forItem(static_cast<long>(selectedIndex), 0);
    // The previous index starts equal to the selected one.
    strip->prevIndexPath_ = strip->selectedFilterIndex_;
    return strip;
}

void CameraFilterPictureVC::viewDidLoad() {
    firstFlag_ = true;
    view()->setFrame(viewFrame_);
    const double h = viewFrame_.height();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // The collection starts one height down, outside the view, for panelSlideIn to move it up. Its
    // width is the screen's, not the frame's.
    filterCollectionView_ =
        std::make_shared<ui::CollectionView>(gfx::Rect(0, h, ui::Device::screenSize().width, h), layout);
    auto self = std::static_pointer_cast<CameraFilterPictureVC>(shared_from_this());
    // Delegate and data source are held weakly by the collection, so the strip is not kept alive
    // by its own collection.
    filterCollectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(
        std::shared_ptr<ui::CollectionViewDelegateFlowLayout>(self)));
    filterCollectionView_->setDataSource(
        std::weak_ptr<ui::CollectionViewDataSource>(std::shared_ptr<ui::CollectionViewDataSource>(self)));
    filterCollectionView_->setBackgroundColor(gfx::Color::clear());
    filterCollectionView_->setShowsHorizontalScrollIndicator(false);
    filterCollectionView_->registerClass<CameraFilterThumbCell>(CameraFilterThumbCell::kReuseIdentifier);
    view()->addSubview(filterCollectionView_);
    filterCollectionView_->reloadData();
}

void CameraFilterPictureVC::viewDidAppear(bool) {
    // The slide-in runs only on the first appearance after viewDidLoad.
    if (!firstFlag_) return;
    firstFlag_ = false;
    editor::panelSlideIn(*this, *filterCollectionView_, viewFrame_.height());
}

void CameraFilterPictureVC::finish() {
    (void)view();
    // The completion holds only a weak copy of the delegate; a delegate gone by the end of the
    // slide is not called.
    auto weakDelegate = delegate_;
    editor::panelSlideOut(*this, *filterCollectionView_, viewFrame_.height(), [weakDelegate] {
        if (auto d = weakDelegate.lock()) d->CameraFilterVCFinish();
    });
}

gfx::Image CameraFilterPictureVC::imageFilter(const gfx::Image& image) const {
    // Without a FilterUtil the result is empty, and the editor then keeps showing the unfiltered
    // picture.
    return filterUtil_ ? filterUtil_->imageByFilter(image, selectedFilterIndex_.item()) : gfx::Image();
}

long CameraFilterPictureVC::numberOfItemsInSection(ui::CollectionView&, long) {
    return filterUtil_ ? static_cast<long>(filterUtil_->filterCount()) : 0;
}

std::shared_ptr<ui::CollectionViewCell> CameraFilterPictureVC::cellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CameraFilterThumbCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(CameraFilterThumbCell::kReuseIdentifier, indexPath));
    // A null cell, or one of another type, is returned without being filled.
    if (!cell) return cell;
    const long row = indexPath.item();
    cell->filterThumbImage()->setImage(filterUtil_->imageByFilter(thumb_, row));
    cell->filterNameLabel()->setText(filterUtil_->filterName(row));
    cell->setCellSelected(row == selectedFilterIndex_.item());
    return cell;
}

gfx::Size CameraFilterPictureVC::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                        const ui::IndexPath&) {
    return filterCellSize_;
}

gfx::Insets CameraFilterPictureVC::insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&, long) {
    return {collectionTopBottomInset_, 10, collectionTopBottomInset_, 10};
}

void CameraFilterPictureVC::didSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                     const ui::IndexPath& indexPath) {
    // Tapping the already selected cell reloads nothing and sends nothing to the delegate.
    prevIndexPath_ = selectedFilterIndex_;
    selectedFilterIndex_ = indexPath;
    if (prevIndexPath_.item() == indexPath.item()) return;
    // Only the two affected cells are reloaded, so the highlight moves from the old row to the new
    // one.
    collectionView.reloadItemsAtIndexPaths({prevIndexPath_});
    collectionView.reloadItemsAtIndexPaths({indexPath});
    if (auto d = delegate_.lock()) d->CameraDidSelectedFilter(indexPath.item());
}
