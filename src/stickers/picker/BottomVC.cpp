/*
 * Drives the picker's kind bar, a one-row horizontal collection with one icon-and-name item per
 * kind. The highlight is not kept in the view but in each ExpressionKind's `selected` flag.
 * reloadData, bar taps and changeCollectionItemIndex (called by the pager on every scroll event)
 * therefore all work the same way: they reset flags, then redraw cells from them. After a change,
 * moveScrollViewWithIndex shifts the bar so the highlighted item stays in view. Every method that
 * touches the screen skips that step until viewDidLoad has built the collection.
 */
#include "stickers/picker/BottomVC.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebImage.h"
#include "stickers/picker/BottonCell.h"
#include "stickers/picker/LeftTableView.h"
#include "stickers/picker/PickerColors.h"

std::shared_ptr<BottomVC> BottomVC::initWithFrame(const gfx::Rect& frame) { return std::make_shared<BottomVC>(frame); }

void BottomVC::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::clear());
    view()->setFrame(viewFrame);
    const double w = viewFrame.size.width;
    const double h = viewFrame.size.height;
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // Each item is 1/5.5 of the bar's width and the bar's full height; for a 330-pt bar that is 60
    // pt wide.
    layout->setItemSize({w / 5.5, h});
    // Only the spacing between items of one column: in this one-row horizontal bar the gap
    // between neighbours is the line spacing, which keeps the layout's default.
    layout->setMinimumInteritemSpacing(w / 30);
    // Both ends get an inset of w/30, which is 11 pt for a 330-pt bar; moveScrollViewWithIndex
    // repeats these same fractions in its arithmetic.
    layout->setSectionInset({0, w / 30, 0, w / 30});
    bottomCollection_ = std::make_shared<ui::CollectionView>(gfx::Rect{0, 0, w, h}, layout);
    bottomCollection_->setShowsHorizontalScrollIndicator(false);
    bottomCollection_->setBackgroundColor(PickerColors::darkPanel());
    bottomCollection_->registerClass<BottonCell>(kCellIdentifier);
    // shared_from_this needs the controller to be owned by a shared_ptr, as initWithFrame does.
    // The collection holds it only weakly, so it does not keep its controller alive.
    auto self = std::static_pointer_cast<BottomVC>(shared_from_this());
    bottomCollection_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    bottomCollection_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    view()->addSubview(bottomCollection_);
}

void BottomVC::reloadData(std::vector<std::shared_ptr<ExpressionKind>> kinds) {
    kindArray = std::move(kinds);
    // The search starts at index 1, so a "推荐" kind in the first place is not marked. Flags already
    // set on other kinds are left as they were, not cleared.
    for (size_t i = 1; i < kindArray.size(); ++i) {
        if (kindArray[i] && kindArray[i]->kind_name == "推荐") kindArray[i]->selected = true;
    }
    if (bottomCollection_) bottomCollection_->reloadData();
}

void BottomVC::showKind(BottonCell& cell, const ExpressionKind& kind, bool selected) {
    // The history kind uses bundled icons. Any web load still pending on the reused image view is
    // cancelled first, so a late download cannot replace the bundled icon.
    if (kind.kind_id == LeftTableView::kHistoryKindId) {
        ui::cancelCurrentImageLoad(*cell.kindImageView());
        cell.kindImageView()->setImage(gfx::Image::named(selected ? "HistoryIcon_r.png" : "HistoryIcon.png"));
    } else {
        // Other kinds load path_r when highlighted and path otherwise; a missing address is passed
        // on as an empty text.
        const auto& address = selected ? kind.path_r : kind.path;
        ui::setImageWithURL(*cell.kindImageView(), address.value_or(""));
    }
    cell.kindNameLabel()->setText(kind.kind_name.value_or(""));
    cell.kindNameLabel()->setTextColor(selected ? PickerColors::accent() : gfx::Color::white());
}

// Every flag is cleared and each cell the collection hands back is redrawn plain before the new
// index is marked, so exactly the old highlight disappears even though no reload happens.
void BottomVC::changeCollectionItemIndex(long index) {
    for (auto& kind : kindArray) {
        if (kind) kind->selected = false;
    }
    if (bottomCollection_) {
        for (size_t i = 0; i < kindArray.size(); ++i) {
            auto cell = std::dynamic_pointer_cast<BottonCell>(
                bottomCollection_->cellForItemAtIndexPath(ui::IndexPath::forItem(static_cast<long>(i), 0)));
            if (cell && kindArray[i]) showKind(*cell, *kindArray[i], false);
        }
    }
    changeCollectionItemSelect(index);
}

void BottomVC::changeCollectionItemSelect(long index) {
    // For an index that is out of range or points at a null kind, nothing is marked or scrolled,
    // and the flags cleared by changeCollectionItemIndex stay cleared.
    if (index < 0 || index >= static_cast<long>(kindArray.size()) || !kindArray[static_cast<size_t>(index)]) return;
    auto& kind = kindArray[static_cast<size_t>(index)];
    kind->selected = true;
    if (bottomCollection_) {
        if (auto cell = std::dynamic_pointer_cast<BottonCell>(
                bottomCollection_->cellForItemAtIndexPath(ui::IndexPath::forItem(index, 0)))) {
            showKind(*cell, *kind, true);
        }
    }
    moveScrollViewWithIndex(index);
}

void BottomVC::moveScrollViewWithIndex(long index) {
    if (!bottomCollection_) return;
    const long n = static_cast<long>(kindArray.size());
    const double w = viewFrame.size.width;
    const double c = bottomCollection_->frame().size.width;
    // step approximates one item's share of the visible width. Example: w = c = 330 gives step =
    // (330 − 11 − 30) / 4 = 72.25; with 6 kinds, extent = 433.
    const double step = (c - w / 30 - w / 11) / 4;
    const long extent = static_cast<long>(static_cast<double>(n) * step);
    // When all items fit (extent ≤ c) or the index lies beyond the count, the offset is left
    // alone.
    if (index > n || static_cast<double>(extent) <= c) return;
    if (index == n - 1) {
        // The last item scrolls the bar to its end: extent + 11 − 330 = 114 in the example above.
        bottomCollection_->setContentOffset({static_cast<double>(extent) + w / 30 - c, 0}, true);
        return;
    }
    const float p = static_cast<float>(w / 5.5 + w / 30 + static_cast<double>(index) * step);
    // p is the far edge of item `index`. Index 3 gives 60 + 11 + 216.75 = 287.75, which is below
    // 330, so the bar goes back to its start.
    if (p < c) {
        bottomCollection_->setContentOffset({0, 0}, true);
        return;
    }
    // Index 4 gives p = 360, so the offset is 360 − 330 + 60 − 11 = 79, which brings the item
    // fully into view.
    const float offset = static_cast<float>(p - c + w / 5.5 - w / 30);
    if (offset >= 0) bottomCollection_->setContentOffset({static_cast<double>(offset), 0}, true);
}

long BottomVC::numberOfItemsInSection(ui::CollectionView&, long) { return static_cast<long>(kindArray.size()); }

std::shared_ptr<ui::CollectionViewCell> BottomVC::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                         const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<BottonCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    // If the dequeued cell is missing or of another type, a fresh cell is made.
    if (!cell) cell = std::make_shared<BottonCell>();
    const auto i = static_cast<size_t>(indexPath.item());
    if (i < kindArray.size() && kindArray[i]) showKind(*cell, *kindArray[i], kindArray[i]->selected);
    return cell;
}

void BottomVC::didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    for (auto& kind : kindArray) {
        if (kind) kind->selected = false;
    }
    // The delegate is told about the tap while every flag is clear. The tapped kind is marked only
    // afterwards, and the full reload then redraws all items from the flags.
    if (auto delegate = bottomDelegate_.lock()) delegate->didChangeExpDetailContentOffSet(indexPath.item());
    const auto i = static_cast<size_t>(indexPath.item());
    if (i < kindArray.size() && kindArray[i]) kindArray[i]->selected = true;
    collectionView.reloadData();
}
