/*
 * Builds a sticker cell with an aspect-fit image view inset by 1/20 of the width on each side,
 * e.g. a 3-pt inset and a 54-pt square in a 60-pt cell.
 */
#include "stickers/picker/ExpDetailCell.h"

#include "platform/ui/ImageView.h"

ExpDetailCell::ExpDetailCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    expDetailImageView_ = std::make_shared<ui::ImageView>();
    expDetailImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView()->addSubview(expDetailImageView_);
}

void ExpDetailCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const double c = bounds().size.width;
    expDetailImageView_->setFrame({c / 20, c / 20, 9 * c / 10, 9 * c / 10});
}
