/*
 * Builds and lays out the user row that the fans, followees and likers lists fill, and turns
 * relation flags and gender codes into picture names. The constructor makes every subview once and
 * adds them all to the content view, so reuse only changes their contents. layoutSubviews then
 * places them from the content view's current size on each layout pass.
 */
#include "usercenter/FriendsCell.h"

#include <algorithm>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {

constexpr double kFriendAvatarSide = 40;
const gfx::Color kFriendNameColor = gfx::Color::fromRGB255(61, 61, 61);
const gfx::Color kFriendTimeColor = gfx::Color::fromRGB255(154, 154, 154);

}  // namespace

FriendsCell::FriendsCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const auto& content = contentView();
    content->setBackgroundColor(gfx::Color::white());
    friendPortraitView = std::make_shared<ui::ImageView>();
    friendPortraitView->setBackgroundColor(gfx::Color::fromRGB255(239, 239, 244));
    friendPortraitView->setClipsToBounds(true);
    friendPortraitView->layer()->setCornerRadius(6);
    friendNickLabel = std::make_shared<ui::Label>();
    friendNickLabel->setFont(gfx::Font::system(15));
    friendNickLabel->setTextColor(kFriendNameColor);
    friendTimeLabel = std::make_shared<ui::Label>();
    friendTimeLabel->setFont(gfx::Font::system(11));
    friendTimeLabel->setTextColor(kFriendTimeColor);
    // Starts hidden, but layoutSubviews still gives it a frame along the bottom edge.
    friendTimeLabel->setHidden(true);
    friendSexView = std::make_shared<ui::ImageView>();
    friendSexView->setContentMode(ui::ContentMode::ScaleAspectFit);
    friendRelationSuperView = std::make_shared<ui::View>();
    // The container, not the icon, takes touches; layoutSubviews makes it the full-height 64-point
    // strip at the right edge, wider than the icon inside it.
    friendRelationSuperView->setUserInteractionEnabled(true);
    friendRelationshipImage = std::make_shared<ui::ImageView>();
    friendRelationshipImage->setContentMode(ui::ContentMode::Center);
    friendRelationSuperView->addSubview(friendRelationshipImage);
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{friendPortraitView, friendNickLabel, friendTimeLabel,
                                                                       friendSexView, friendRelationSuperView}) {
        content->addSubview(view);
    }
}

FriendsCell::~FriendsCell() = default;

void FriendsCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    // The avatar is centred vertically: a 60-point row puts it at y = 10.
    friendPortraitView->setFrame({12, (height - kFriendAvatarSide) / 2, kFriendAvatarSide, kFriendAvatarSide});
    const double left = 12 + kFriendAvatarSide + 10;
    // Example at the row height 60 and a width of 375: left is 62 and room is 375 - 62 - 70 = 243,
    // so the name gets at most 223 points and its gender icon follows 4 points after the text's
    // fitted width.
    const double room = width - left - 70;
    const double nameWidth = std::min(room - 20, friendNickLabel->sizeThatFits({room - 20, 20}).width);
    friendNickLabel->setFrame({left, (height - 20) / 2, nameWidth, 20});
    friendSexView->setFrame({left + nameWidth + 4, (height - 14) / 2, 14, 14});
    friendTimeLabel->setFrame({left, height - 18, room, 14});
    friendRelationSuperView->setFrame({width - 64, 0, 64, height});
    friendRelationshipImage->setFrame({10, (height - 24) / 2, 44, 24});
}

std::string FriendsCell::relationImageName(bool is_m_friend, bool is_friend_m) {
    // The first flag is checked first: when it is false, the second flag is not looked at.
    if (!is_m_friend) return "person_my_fans.png";
    return is_friend_m ? "person_my_friend.png" : "person_my_followee.png";
}

gfx::Image FriendsCell::relationImage(bool is_m_friend, bool is_friend_m) {
    return gfx::Image::named(relationImageName(is_m_friend, is_friend_m));
}

std::string FriendsCell::sexImageName(int64_t gender) {
    // Any code other than 1 or 2, zero and negatives included, gets the third name.
    return gender == 1 ? "sex_male" : gender == 2 ? "sex_female" : "sex_shemale";
}
