/*
 * Builds and lays out one notice row. The constructor creates six subviews, sets their fonts,
 * colours and image modes, and adds them to the content view. layoutSubviews places them whenever
 * the row's bounds change. The avatar sits at the left and the thumbnail at the right, both
 * centred vertically. The name, the notice text and the time stack in the column between them, and
 * the gender icon follows the name's fitted width.
 */
#include "usercenter/screens/MessageListCell.h"

#include "kit/ColorHex.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {

// Both squares are centred vertically in layoutSubviews. In a 72 pt row the avatar starts (72 −
// 44) / 2 = 14 pt down and the thumbnail (72 − 56) / 2 = 8 pt down.
constexpr double kMessageAvatarSide = 44;
constexpr double kMessageThumbSide = 56;

}  // namespace

MessageListCell::MessageListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const auto& content = contentView();
    content->setBackgroundColor(gfx::Color::white());
    personImageView = std::make_shared<ui::ImageView>(gfx::Image::named("person_avatar_default"));
    // Interaction is enabled so that the tap recogniser the list screen attaches to the avatar can
    // fire.
    personImageView->setUserInteractionEnabled(true);
    personImageView->setClipsToBounds(true);
    personImageView->layer()->setCornerRadius(6);
    personImageView->setBackgroundColor(colorWithHex(0xEFEFF4));
    personName = std::make_shared<ui::Label>();
    personName->setFont(gfx::Font::system(14));
    personName->setTextColor(colorWithHex(0x3D3D3D));
    sexImageView = std::make_shared<ui::ImageView>();
    sexImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    datetime = std::make_shared<ui::Label>();
    datetime->setFont(gfx::Font::system(11));
    datetime->setTextColor(colorWithHex(0x9A9A9A));
    vidoraImageView = std::make_shared<ui::ImageView>();
    vidoraImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    vidoraImageView->setClipsToBounds(true);
    vidoraImageView->layer()->setCornerRadius(6);
    vidoraImageView->setBackgroundColor(colorWithHex(0xEFEFF4));
    messageType = std::make_shared<ui::Label>();
    messageType->setFont(gfx::Font::system(13));
    messageType->setTextColor(colorWithHex(0x5A5A5A));
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{personImageView, personName, sexImageView, datetime,
                                                                       vidoraImageView, messageType}) {
        content->addSubview(view);
    }
}

MessageListCell::~MessageListCell() = default;

void MessageListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    personImageView->setFrame({10, (height - kMessageAvatarSide) / 2, kMessageAvatarSide, kMessageAvatarSide});
    // The text column starts after a 10 pt margin, the avatar and a 10 pt gap, so it begins 64 pt
    // in. On a 375 pt wide row it is 375 − 64 − 56 − 20 = 235 pt wide, leaving room for the
    // thumbnail and its margins.
    const double textLeft = 10 + kMessageAvatarSide + 10;
    const double textWidth = width - textLeft - kMessageThumbSide - 20;
    // The name gives up 24 pt at its right for the gender icon, which is a 4 pt gap plus the 14 pt
    // icon.
    personName->setFrame({textLeft, 10, textWidth - 24, 18});
    // The icon follows the name's fitted width, capped at the name's frame. A short name keeps the
    // icon right beside it, and a long one still keeps the icon inside the column.
    const double nameWidth = std::min(textWidth - 24, personName->sizeThatFits({textWidth - 24, 18}).width);
    sexImageView->setFrame({textLeft + nameWidth + 4, 12, 14, 14});
    messageType->setFrame({textLeft, 30, textWidth, 18});
    datetime->setFrame({textLeft, 50, textWidth, 14});
    vidoraImageView->setFrame({width - kMessageThumbSide - 10, (height - kMessageThumbSide) / 2, kMessageThumbSide,
                               kMessageThumbSide});
}
