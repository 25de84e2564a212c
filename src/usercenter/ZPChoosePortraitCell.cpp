/*
 * Lays out one avatar of the chooser's grid. setIsChoosed only records the flag and asks for
 * layout. layoutSubviews then adds or removes the lazily made check mark, which lives inside the
 * clipping picture view.
 */
#include "usercenter/ZPChoosePortraitCell.h"

#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"

ZPChoosePortraitCell::ZPChoosePortraitCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    // The picture view is sized from the frame here, and again from the content bounds on each
    // layout.
    portraitIV_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, frame.width(), frame.height()));
    portraitIV_->setContentMode(ui::ContentMode::ScaleAspectFill);
    portraitIV_->layer()->setCornerRadius(8);
    portraitIV_->layer()->setBorderWidth(2);
    portraitIV_->layer()->setBorderColor(gfx::Color::white());
    portraitIV_->setClipsToBounds(true);
    contentView()->addSubview(portraitIV_);
}

ZPChoosePortraitCell::~ZPChoosePortraitCell() = default;

void ZPChoosePortraitCell::setIsChoosed(bool choosed) {
    isChoosed_ = choosed;
    setNeedsLayout();
}

std::shared_ptr<ui::ImageView> ZPChoosePortraitCell::checkMark() const {
    return checkIV_ && checkIV_->superview() ? checkIV_ : nullptr;
}

void ZPChoosePortraitCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const gfx::Rect bounds = contentView()->bounds();
    portraitIV_->setFrame({0, 0, bounds.width(), bounds.height()});
    // A reused cell shows the mark only while it holds the marked item.
    if (!isChoosed_) {
        if (checkIV_) checkIV_->removeFromSuperview();
        return;
    }
    if (!checkIV_) checkIV_ = std::make_shared<ui::ImageView>(gfx::Image::named("portraitChoosed"));
    // The mark goes in the bottom-right corner: in a 75-point cell it sits at x = 48, y = 49.
    checkIV_->setFrame({bounds.width() - kCheckWidth, bounds.height() - kCheckHeight, kCheckWidth, kCheckHeight});
    // Adding only when not already attached avoids re-adding the mark on every layout pass.
    if (checkIV_->superview() != portraitIV_) portraitIV_->addSubview(checkIV_);
}
