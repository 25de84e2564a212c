/*
 * A collection view item that stacks up to three subviews: the background view at the bottom, the
 * selected background view above it, and the content view on top. The selected and highlighted
 * flags decide whether the selected background is attached. Every call that changes those flags or
 * the view itself runs updateSelectionLook, and layoutSubviews keeps each attached layer at the
 * cell's bounds.
 */
#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell(const gfx::Rect& frame) : CollectionReusableView(frame) {
    setBackgroundColor(gfx::Color::clear());
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setBackgroundColor(gfx::Color::clear());
    // Follows the cell's size at once: screens read it while filling a new cell.
    contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(contentView_);
}

CollectionViewCell::~CollectionViewCell() = default;

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Index 0 puts it behind the content view and behind the selected background, which is
        // inserted just below the content view.
        insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    updateSelectionLook();
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    updateSelectionLook();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateSelectionLook();
}

void CollectionViewCell::updateSelectionLook() {
    if (!selectedBackgroundView_) return;
    if (selected_ || highlighted_) {
        // When it is already attached it is left alone, so repeated selection calls do not reorder
        // or resize it.
        if (selectedBackgroundView_->superview().get() != this) {
            insertSubviewBelow(selectedBackgroundView_, contentView_.get());
            selectedBackgroundView_->setFrame(bounds());
        }
    } else {
        selectedBackgroundView_->removeFromSuperview();
    }
}

void CollectionViewCell::prepareForReuse() {
    // A reused cell starts unselected and unhighlighted, which also detaches the selected
    // background.
    selected_ = highlighted_ = false;
    updateSelectionLook();
}

void CollectionViewCell::layoutSubviews() {
    const gfx::Rect b = bounds();
    contentView_->setFrame(b);
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this) selectedBackgroundView_->setFrame(b);
}

}  // namespace ui
