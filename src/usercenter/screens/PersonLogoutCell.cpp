/*
 * Builds a row whose only content is a centred 16-pt caption, 320 by 44 at first and widened with
 * the row by its autoresizing mask. The label is kept in no field, so its text cannot be changed
 * later.
 */
#include "usercenter/screens/PersonLogoutCell.h"

#include "kit/ColorHex.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Label.h"

PersonLogoutCell::PersonLogoutCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const auto& content = contentView();
    content->setBackgroundColor(gfx::Color::white());
    // The caption is the row's own layout; the confirmation alert carries the same words.
    auto caption = std::make_shared<ui::Label>(gfx::Rect(0, 0, 320, 44));
    caption->setText("退出登录");
    caption->setTextAlignment(gfx::TextAlignment::Center);
    caption->setTextColor(colorWithHex(0xF57B6E));
    caption->setFont(gfx::Font::system(16));
    caption->setAutoresizingMask(ui::FlexibleWidth);
    content->addSubview(caption);
}

PersonLogoutCell::~PersonLogoutCell() = default;
