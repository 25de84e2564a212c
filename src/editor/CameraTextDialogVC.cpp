/*
 * Shows a horizontal strip of speech-bubble style icons that slides up into its frame the first
 * time it appears and slides away on finish. initWithFrame takes the square cell side and the top
 * and bottom insets from the frame height. viewDidLoad builds the collection view and makes this
 * controller its data source and flow-layout delegate. The icon list and the cells come from
 * EditDialogViewController, so this strip and that controller's picker share their order and
 * styles. A tap turns the item's position into a style number for the weakly held delegate.
 */
#include "editor/CameraTextDialogVC.h"

#include "canvas/CameraTextDialogCell.h"
#include "canvas/EditDialogViewController.h"
#include "editor/CameraPanelSlide.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Device.h"

CameraTextDialogVC::CameraTextDialogVC() = default;

CameraTextDialogVC::~CameraTextDialogVC() = default;

std::shared_ptr<CameraTextDialogVC> CameraTextDialogVC::initWithFrame(const gfx::Rect& frame) {
    auto picker = std::make_shared<CameraTextDialogVC>();
    picker->viewFrame_ = frame;
    const auto sizing = editor::panelSquareSizing(frame.height());
    picker->collectionTopBottomInset_ = sizing.inset;
    picker->textDialogCellSize_ = {sizing.side, sizing.side};
    return picker;
}

void CameraTextDialogVC::viewDidLoad() {
    // Set here and cleared by the first viewDidAppear, so the slide-in runs once per load of the
    // view.
    firstFlag_ = true;
    view()->setFrame(viewFrame_);
    listTextDialog_ = EditDialogViewController::textDialogIcons();
    const double h = viewFrame_.height();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // The strip starts one full height down, below the view's bottom edge, and viewDidAppear
    // passes that same height to the slide-in.
    textDialogCollectionView_ =
        std::make_shared<ui::CollectionView>(gfx::Rect(0, h, ui::Device::screenSize().width, h), layout);
    auto self = std::static_pointer_cast<CameraTextDialogVC>(shared_from_this());
    // The collection view is given only weak references, so it does not keep this controller
    // alive.
    textDialogCollectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(
        std::shared_ptr<ui::CollectionViewDelegateFlowLayout>(self)));
    textDialogCollectionView_->setDataSource(
        std::weak_ptr<ui::CollectionViewDataSource>(std::shared_ptr<ui::CollectionViewDataSource>(self)));
    textDialogCollectionView_->setBackgroundColor(gfx::Color::clear());
    textDialogCollectionView_->setShowsHorizontalScrollIndicator(false);
    textDialogCollectionView_->registerClass<CameraTextDialogCell>(CameraTextDialogCell::kReuseIdentifier);
    view()->addSubview(textDialogCollectionView_);
    textDialogCollectionView_->reloadData();
}

void CameraTextDialogVC::viewDidAppear(bool) {
    if (!firstFlag_) return;
    firstFlag_ = false;
    editor::panelSlideIn(*this, *textDialogCollectionView_, viewFrame_.height());
}

void CameraTextDialogVC::finish() {
    (void)view();
    auto weakDelegate = delegate_;
    // Only the weak delegate is captured; if the delegate is gone when the slide ends, nothing is
    // called.
    editor::panelSlideOut(*this, *textDialogCollectionView_, viewFrame_.height(), [weakDelegate] {
        if (auto d = weakDelegate.lock()) d->CameraTextDialogVCFinish();
    });
}

long CameraTextDialogVC::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(listTextDialog_.size());
}

std::shared_ptr<ui::CollectionViewCell> CameraTextDialogVC::cellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    return EditDialogViewController::textDialogCell(collectionView, indexPath);
}

gfx::Size CameraTextDialogVC::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                     const ui::IndexPath&) {
    return textDialogCellSize_;
}

gfx::Insets CameraTextDialogVC::insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&, long) {
    // Top and bottom come from the frame height's sizing; left and right are a fixed 10 points.
    return {collectionTopBottomInset_, 10, collectionTopBottomInset_, 10};
}

void CameraTextDialogVC::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const int64_t style = EditDialogViewController::styleForItem(indexPath.item());
    // When styleForItem gives 0, the tap ends here and the delegate hears nothing.
    if (style == 0) return;
    if (auto d = delegate_.lock()) d->CameraDidSelectedTextDialog(style);
}
