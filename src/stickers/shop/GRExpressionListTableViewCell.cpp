/*
 * Builds a shop package row with fixed starting frames; layoutSubviews then fits the text labels
 * and preview strip to the content width, while the 76-point sample picture keeps its place at 12,
 * 12 inside the 100-point row.
 */
#include "stickers/shop/GRExpressionListTableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

GRExpressionListTableViewCell::GRExpressionListTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    bigImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(12, 12, 76, 76));
    bigImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView()->addSubview(bigImageView_);
    expressionTitle_ = std::make_shared<ui::Label>(gfx::Rect(100, 10, 120, 22));
    expressionTitle_->setFont(gfx::Font::system(15));
    contentView()->addSubview(expressionTitle_);
    expressionStatus_ = std::make_shared<ui::Label>(gfx::Rect(220, 10, 100, 22));
    expressionStatus_->setFont(gfx::Font::system(12));
    contentView()->addSubview(expressionStatus_);
    imagesPreviewSet_ = std::make_shared<ui::View>(gfx::Rect(100, 40, 280, 46));
    contentView()->addSubview(imagesPreviewSet_);
}

GRExpressionListTableViewCell::~GRExpressionListTableViewCell() = default;

void GRExpressionListTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    // The text area is the width after the 100-point left column and an 8-point right margin,
    // never negative; at width 375 it is 267, so the title is 146.85 wide and the status starts at
    // 246.85.
    const double textWidth = std::max(0.0, w - 100 - 8);
    expressionTitle_->setFrame({100, 12, textWidth * 0.55, 22});
    expressionStatus_->setFrame({100 + textWidth * 0.55, 12, textWidth * 0.45, 22});
    imagesPreviewSet_->setFrame({100, 42, std::max(0.0, w - 100), 46});
}
