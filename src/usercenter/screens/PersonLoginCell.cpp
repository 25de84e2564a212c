/*
 * Builds a fixed-frame signed-out row: a 64-pt default avatar at x 15 and a login button at x 95.
 * Both are centred on y 47. Neither view gets a handler here, so the host wires the button through
 * its public field.
 */
#include "usercenter/screens/PersonLoginCell.h"

#include "kit/ColorHex.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

PersonLoginCell::PersonLoginCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& content = contentView();
    content->setBackgroundColor(gfx::Color::white());
    personUnloginAvatarImage = std::make_shared<ui::ImageView>(gfx::Image::named("person_avatar_default"));
    personUnloginAvatarImage->setFrame({15, 15, 64, 64});
    content->addSubview(personUnloginAvatarImage);
    personLoginBtn = std::make_shared<ui::Button>(gfx::Rect(95, 32, 120, 30));
    personLoginBtn->setTitle("登录", ui::ControlStateNormal);
    personLoginBtn->setTitleColor(colorWithHex(0xF57B6E), ui::ControlStateNormal);
    content->addSubview(personLoginBtn);
}

PersonLoginCell::~PersonLoginCell() = default;
