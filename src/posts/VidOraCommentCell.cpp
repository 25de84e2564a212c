/*
 * Builds the comment row's three header views once in the constructor, then spreads the name and
 * the time across the row's width in layoutSubviews. The portrait keeps its constructor frame.
 */
#include "posts/VidOraCommentCell.h"

#include "platform/gfx/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

VidOraCommentCell::VidOraCommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    authorPortraitView = std::make_shared<ui::ImageView>(gfx::Rect{10, 8, 30, 30});
    authorPortraitView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Touches reach the portrait, so a screen can attach a tap to it.
    authorPortraitView->setUserInteractionEnabled(true);
    authorNameLabel = std::make_shared<ui::Label>(gfx::Rect{kNameLeft, 8, 160, 18});
    authorNameLabel->setFont(gfx::Font::system(14));
    authorNameLabel->setTextColor(gfx::Color::fromRGB255(18, 86, 136));
    commentTimeLabel = std::make_shared<ui::Label>();
    commentTimeLabel->setFont(gfx::Font::system(11));
    commentTimeLabel->setTextColor(gfx::Color::withWhite(0.6f));
    commentTimeLabel->setTextAlignment(gfx::TextAlignment::Right);
    contentView()->addSubview(authorPortraitView);
    contentView()->addSubview(authorNameLabel);
    contentView()->addSubview(commentTimeLabel);
}

VidOraCommentCell::~VidOraCommentCell() = default;

void VidOraCommentCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    // The name takes the width left between kNameLeft and the 100-point time column. On a 320-wide
    // row it spans 48 to 220, and the time label starts at 220 with 90 points, leaving 10 at the
    // right edge.
    authorNameLabel->setFrame({kNameLeft, 8, w - kNameLeft - 100, 18});
    commentTimeLabel->setFrame({w - 100, 8, 90, 16});
}
