/*
 * Builds a kind-bar item: an image view and a centred white 13-pt label in the content view,
 * framed on every layout pass from the cell's bounds.
 */
#include "stickers/picker/BottonCell.h"

#include "platform/gfx/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

BottonCell::BottonCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    kindImageView_ = std::make_shared<ui::ImageView>();
    kindNameLabel_ = std::make_shared<ui::Label>();
    kindNameLabel_->setTextAlignment(gfx::TextAlignment::Center);
    kindNameLabel_->setTextColor(gfx::Color::white());
    kindNameLabel_->setFont(gfx::Font::system(13));
    contentView()->addSubview(kindImageView_);
    contentView()->addSubview(kindNameLabel_);
}

void BottonCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    // The icon is a square 4/7 of the cell's height, centred and 5 pt from the top; the label sits
    // 5 pt below the icon. For h = 49: a 28-pt icon and a label at y 33, 19.6 pt high.
    const double icon = 4 * h / 7;
    kindImageView_->setFrame({(w - icon) / 2, 5, icon, icon});
    kindNameLabel_->setFrame({0, icon + 5, w, 2 * h / 5});
}
