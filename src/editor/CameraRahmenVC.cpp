/*
 * Builds the frame picker, a horizontal strip of square entries: the first shows the caller's own
 * picture, the rest bundled frame thumbnails. initWithFrame stores the frame, picture and starting
 * row and sizes the squares; viewDidLoad fills the name lists and places the strip one height
 * below the view, from where the first viewDidAppear slides it up. A tap on a new entry moves the
 * mark, reloads both cells and tells the delegate; finish slides the strip out and reports
 * afterwards.
 */
#include "editor/CameraRahmenVC.h"

#include "editor/CameraPanelSlide.h"
#include "platform/ui/Device.h"
#include "platform/ui/Layer.h"

namespace {

// One row of the strip: the name given to the delegate and the image name of its thumbnail, kept
// at the same index in both lists.
struct RahmenEntry {
    const char* name;
    const char* thumb;
};

// Row 0 ("origin") is the no-frame entry; its thumbnail name is never loaded, because that cell
// shows the caller's picture.
constexpr RahmenEntry kRahmenEntries[] = {
    {"origin", "origin"},
    {"frame_16", "frame_icon_16.png"},
    {"frame_17", "frame_icon_17.png"},
    {"frame_11", "frame_icon_11.jpg"},
    {"frame_12", "frame_icon_12.jpg"},
    {"frame_13", "frame_icon_13.jpg"},
    {"frame_14", "frame_icon_14.png"},
    {"frame_15", "frame_icon_15.png"},
    {"frame_1", "frame_icon_1.png"},
    {"frame_2", "frame_icon_2.png"},
    {"frame_3", "frame_icon_3.png"},
    {"frame_4", "frame_icon_4.png"},
    {"frame_7", "frame_icon_7.jpg"},
};

}  // namespace

CameraRahmenCell::CameraRahmenCell(const gfx::Rect& frame)
    : CollectionViewCell(frame),
      rahmenThumbImage_(std::make_shared<ui::ImageView>(gfx::Rect(0, 0, frame.width(), frame.width()))) {
    rahmenThumbImage_->setContentMode(ui::ContentMode::ScaleAspectFill);
    rahmenThumbImage_->setClipsToBounds(true);
    contentView()->addSubview(rahmenThumbImage_);
    // Only the colour is set here; setCellSelected switches the width, so the white border shows
    // just while marked.
    layer()->setBorderColor(gfx::Color::white());
    layer()->setCornerRadius(6);
    layer()->setMasksToBounds(true);
    setClipsToBounds(true);
}

CameraRahmenCell::~CameraRahmenCell() = default;

void CameraRahmenCell::setCellSelected(bool selected) { layer()->setBorderWidth(selected ? 3 : 0); }

void CameraRahmenCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const double side = bounds().width();
    rahmenThumbImage_->setFrame({0, 0, side, side});
}

CameraRahmenVC::CameraRahmenVC() = default;

CameraRahmenVC::~CameraRahmenVC() = default;

std::shared_ptr<CameraRahmenVC> CameraRahmenVC::initWithFrame(const gfx::Rect& frame, const gfx::Image& thumb,
                                                              int64_t selectedIndex) {
    auto picker = std::make_shared<CameraRahmenVC>();
    picker->viewFrame_ = frame;
    picker->thumb_ = thumb;
    // Example: a 150-point-high panel gives 100-point squares with 25 points above and below.
    const auto sizing = editor::panelSquareSizing(frame.height());
    picker->collectionTopBottomInset_ = sizing.inset;
    picker->rahmenCellSize_ = {sizing.side, sizing.side};
    picker->selectedRahmenIndex_ = ui::IndexPath::forItem(static_cast<long>(selectedIndex), 0);
    // Starting equal to the selection, so the first tap compares against the initial mark.
    picker->prevIndexPath_ = picker->selectedRahmenIndex_;
    return picker;
}

void CameraRahmenVC::viewDidLoad() {
    // Set on every load, so only the first appearance after it slides the strip in.
    firstFlag_ = true;
    view()->setFrame(viewFrame_);
    for (const auto& entry : kRahmenEntries) {
        listRahmen_.emplace_back(entry.name);
        listRahmenThumb_.emplace_back(entry.thumb);
    }
    const double h = viewFrame_.height();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // The strip sits at y = h, just below the view's own height, hidden until panelSlideIn lifts
    // it by h.
    rahmenCollectionView_ =
        std::make_shared<ui::CollectionView>(gfx::Rect(0, h, ui::Device::screenSize().width, h), layout);
    // Needs the controller to be held by a shared_ptr, as initWithFrame does.
    auto self = std::static_pointer_cast<CameraRahmenVC>(shared_from_this());
    rahmenCollectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(
        std::shared_ptr<ui::CollectionViewDelegateFlowLayout>(self)));
    rahmenCollectionView_->setDataSource(
        std::weak_ptr<ui::CollectionViewDataSource>(std::shared_ptr<ui::CollectionViewDataSource>(self)));
    rahmenCollectionView_->setBackgroundColor(gfx::Color::clear());
    rahmenCollectionView_->setShowsHorizontalScrollIndicator(false);
    rahmenCollectionView_->registerClass<CameraRahmenCell>(CameraRahmenCell::kReuseIdentifier);
    view()->addSubview(rahmenCollectionView_);
    rahmenCollectionView_->reloadData();
}

void CameraRahmenVC::viewDidAppear(bool) {
    if (!firstFlag_) return;
    firstFlag_ = false;
    editor::panelSlideIn(*this, *rahmenCollectionView_, viewFrame_.height());
}

void CameraRahmenVC::finish() {
    (void)view();
    // The completion holds only this weak delegate, not the controller.
    auto weakDelegate = delegate_;
    editor::panelSlideOut(*this, *rahmenCollectionView_, viewFrame_.height(), [weakDelegate] {
        if (auto d = weakDelegate.lock()) d->CameraRahmenVCFinish();
    });
}

long CameraRahmenVC::numberOfItemsInSection(ui::CollectionView&, long) {
    // Zero until viewDidLoad fills the list.
    return static_cast<long>(listRahmenThumb_.size());
}

std::shared_ptr<ui::CollectionViewCell> CameraRahmenVC::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                              const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CameraRahmenCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(CameraRahmenCell::kReuseIdentifier, indexPath));
    // A dequeued cell of another type becomes null and is returned as it is.
    if (!cell) return cell;
    const long row = indexPath.item();
    // Rows outside the list leave whatever image the reused cell already had.
    if (row == 0) {
        cell->rahmenThumbImage()->setImage(thumb_);
    } else if (row > 0 && row < static_cast<long>(listRahmenThumb_.size())) {
        cell->rahmenThumbImage()->setImage(gfx::Image::named(listRahmenThumb_[row]));
    }
    // Marking compares only the item, not the section.
    cell->setCellSelected(row == selectedRahmenIndex_.item());
    return cell;
}

gfx::Size CameraRahmenVC::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                 const ui::IndexPath&) {
    return rahmenCellSize_;
}

gfx::Insets CameraRahmenVC::insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&, long) {
    // Top and bottom centre the squares in the strip's height; left and right are 10 points.
    return {collectionTopBottomInset_, 10, collectionTopBottomInset_, 10};
}

void CameraRahmenVC::didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    // The paths are stored before the check, so tapping the marked entry again changes nothing
    // visible and calls no delegate.
    prevIndexPath_ = selectedRahmenIndex_;
    selectedRahmenIndex_ = indexPath;
    if (prevIndexPath_.item() == indexPath.item()) return;
    // Reloading both lets cellForItemAtIndexPath clear the old border and draw the new one.
    collectionView.reloadItemsAtIndexPaths({prevIndexPath_});
    collectionView.reloadItemsAtIndexPaths({indexPath});
    const long row = indexPath.item();
    if (row < 0 || row >= static_cast<long>(listRahmen_.size())) return;
    // Example: row 3 reports "frame_11".
    if (auto d = delegate_.lock()) d->CameraDidSelectedRahmen(row, listRahmen_[row]);
}
