/*
 * Builds a package-name row with clear backgrounds and no selection highlight, so the only
 * highlight is the label colour that LeftTableView sets.
 */
#include "stickers/picker/LeftTableViewCell.h"

#include "platform/gfx/Font.h"
#include "platform/ui/Label.h"

LeftTableViewCell::LeftTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(gfx::Color::clear());
    contentView()->setBackgroundColor(gfx::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    expNameLabel_ = std::make_shared<ui::Label>();
    expNameLabel_->setFont(gfx::Font::system(13));
    expNameLabel_->setTextColor(gfx::Color::white());
    expNameLabel_->setBackgroundColor(gfx::Color::clear());
    contentView()->addSubview(expNameLabel_);
}

void LeftTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect b = bounds();
    // A 30-point label centred vertically with a 5-point left inset; in a 40-point row it sits at
    // y 5.
    expNameLabel_->setFrame({5, (b.size.height - 30) / 2, b.size.width - 5, 30});
}
