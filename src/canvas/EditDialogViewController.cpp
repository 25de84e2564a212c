/*
 * A horizontal strip of speech-bubble style icons that reports the chosen style number to its
 * delegate. A fixed table pairs each icon picture with its style, so the strip position maps to a
 * style through that table. initWithFrame must run first: it records the frame and derives square
 * cells and vertical insets from its height. viewDidLoad then copies the icon names and builds the
 * collection view, with the controller as its data source and delegate.
 */
#include "canvas/EditDialogViewController.h"

#include "canvas/CameraTextDialogCell.h"
#include "platform/gfx/Image.h"

namespace {

// One strip entry: the icon's picture name and the style number sent when that icon is tapped.
struct EditDialogIcon {
    const char* picture;
    int64_t style;
};

// Strip order is not style order.
constexpr EditDialogIcon kEditDialogIcons[] = {
    {"jedit_none_textIcon.png", 2},      {"jedit_egg_textIcon.png", 5},       {"jedit_dog_textIcon.png", 6},
    {"jedit_cat_textIcon.png", 7},       {"jedit_wow_textIcon.png", 8},       {"jedit_normal_textIcon.png", 1},
    {"jedit_PicCorner_textIcon.png", 4}, {"jedit_PinkCorner_textIcon.png", 3},
};

}  // namespace

const std::vector<std::string>& EditDialogViewController::textDialogIcons() {
    // Built once, on first use, from the table in strip order, so item n shows the picture of
    // table entry n.
    static const std::vector<std::string> icons = [] {
        std::vector<std::string> names;
        for (const auto& icon : kEditDialogIcons) names.emplace_back(icon.picture);
        return names;
    }();
    return icons;
}

int64_t EditDialogViewController::styleForItem(long item) {
    // Positions outside the table give 0, which didSelectItemAtIndexPath treats as no choice.
    if (item < 0 || item >= static_cast<long>(std::size(kEditDialogIcons))) return 0;
    return kEditDialogIcons[item].style;
}

EditDialogViewController::EditDialogViewController() = default;

EditDialogViewController::~EditDialogViewController() = default;

std::shared_ptr<EditDialogViewController> EditDialogViewController::initWithFrame(const gfx::Rect& frame) {
    auto picker = std::make_shared<EditDialogViewController>();
    picker->viewFrame_ = frame;
    const double h = frame.height();
    // The inset takes a fraction of the height from each of top and bottom, so side plus both
    // insets equals the height. If the fraction is 0.2 and h = 200, then inset = 40 and side =
    // 120.
    double inset = gfx::floatRound(0.2) * h;
    double side = h - 2 * inset;
    // Cells are never smaller than 100. For h = 120, side would be 72, so the inset becomes 10 and
    // side becomes 100.
    if (side < 100) {
        inset = (h - 100) / 2;
        side = 100;
    }
    picker->collectionTopBottomInset_ = inset;
    picker->textDialogCellSize_ = {side, side};
    return picker;
}

void EditDialogViewController::viewDidLoad() {
    listTextDialog_ = textDialogIcons();
    initCollectionView();
}

void EditDialogViewController::initCollectionView() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    textDialogCollectionView_ = std::make_shared<ui::CollectionView>(
        gfx::Rect(0, 0, viewFrame_.width(), viewFrame_.height()), layout);
    // shared_from_this needs the controller to be owned by a shared_ptr, as initWithFrame creates
    // it.
    auto self = std::static_pointer_cast<EditDialogViewController>(shared_from_this());
    // Delegate and data source are handed over as weak pointers, so the collection view does not
    // keep the controller alive.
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

long EditDialogViewController::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(listTextDialog_.size());
}

std::shared_ptr<ui::CollectionViewCell> EditDialogViewController::textDialogCell(ui::CollectionView& collectionView,
                                                                                  const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CameraTextDialogCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(CameraTextDialogCell::kReuseIdentifier, indexPath));
    const auto& icons = textDialogIcons();
    // The cell may be null if the dequeued cell is not a CameraTextDialogCell, and the index is
    // checked against the icon list. In either case the cell is returned without a picture.
    if (cell && indexPath.item() >= 0 && indexPath.item() < static_cast<long>(icons.size())) {
        cell->textDialogThumbImage()->setImage(gfx::Image::named(icons[static_cast<size_t>(indexPath.item())]));
    }
    return cell;
}

std::shared_ptr<ui::CollectionViewCell> EditDialogViewController::cellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    return textDialogCell(collectionView, indexPath);
}

gfx::Size EditDialogViewController::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                           const ui::IndexPath&) {
    return textDialogCellSize_;
}

gfx::Insets EditDialogViewController::insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&, long) {
    // The top and bottom insets match the cell size, so the cells fill the frame's height exactly.
    // There is a fixed margin of 10 at each horizontal end.
    return {collectionTopBottomInset_, 10, collectionTopBottomInset_, 10};
}

void EditDialogViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const int64_t style = styleForItem(indexPath.item());
    if (style == 0) return;
    // The delegate is held weakly, so nothing is sent once it is gone.
    if (auto d = delegate_.lock()) d->CameraDidSelectedTextDialog(style);
}
