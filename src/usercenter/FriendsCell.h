#pragma once
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace gfx {
class Image;
}
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A user row of the fans, followees and likers lists: avatar, name, gender and, on the signed-in
// user's own lists, a relation icon inside a tappable container. The lists fill it.
class FriendsCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "friendsRelationshipCell";
    static constexpr double kHeight = 60;

    explicit FriendsCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                         const std::string& reuseIdentifier = kIdentifier);
    ~FriendsCell() override;
    void layoutSubviews() override;
    const char* typeName() const override { return "FriendsCell"; }

    // The relation picture: both follow each other "person_my_friend.png", only the list's
    // owner follows "person_my_followee.png", the owner does not follow "person_my_fans.png".
    static std::string relationImageName(bool is_m_friend, bool is_friend_m);
    static gfx::Image relationImage(bool is_m_friend, bool is_friend_m);
    // "sex_male" for 1, "sex_female" for 2, "sex_shemale" otherwise.
    static std::string sexImageName(int64_t gender);

    std::shared_ptr<ui::ImageView> friendPortraitView;
    std::shared_ptr<ui::Label> friendNickLabel;
    std::shared_ptr<ui::Label> friendTimeLabel;
    std::shared_ptr<ui::ImageView> friendRelationshipImage;
    std::shared_ptr<ui::View> friendRelationSuperView;
    std::shared_ptr<ui::ImageView> friendSexView;
};
