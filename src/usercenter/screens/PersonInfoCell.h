#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The own centre's profile header (prototype "personalInfoCell", 115 pt high): avatar, the name
// area the centre fills with its nickname label (tag 1) and gender icon (tag 2), and the counts
// of posts, fans and followees. The layout buttons, edit buttons and the line under them are
// part of the header but stay hidden; the grid mode uses the function-bar cell instead.
class PersonInfoCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "personalInfoCell";
    static constexpr double kHeight = 115;

    explicit PersonInfoCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                            const std::string& reuseIdentifier = kIdentifier);
    ~PersonInfoCell() override;

    std::shared_ptr<ui::ImageView> personAvatarImage;
    std::shared_ptr<ui::View> nickSuperView;
    std::shared_ptr<ui::View> personTeTieSuperView;
    std::shared_ptr<ui::Label> personVidOraCountLabel;
    std::shared_ptr<ui::View> personFansSuperView;
    std::shared_ptr<ui::Label> personFansCountLabel;
    std::shared_ptr<ui::View> personFolloweeSuperView;
    std::shared_ptr<ui::Label> personFolloweeCountLabel;
    std::shared_ptr<ui::Button> personTimebtn;
    std::shared_ptr<ui::Button> personSquareBtn;
    std::shared_ptr<ui::Button> personTopVidOraBtn;
    std::shared_ptr<ui::Button> personEditBtn;
    std::shared_ptr<ui::Button> personPermissionBtn;
    std::shared_ptr<ui::Button> personDeleteBtn;
    std::shared_ptr<ui::View> bottomLineView;

    // The name area: on the first fill a nickname label (tag 1; system font 16, frame 0, 0,
    // w + 5, 20) and a gender icon (tag 2; w + 8, 2, 15, 15) are made; later fills move them
    // (label height `laterLabelHeight`, icon y 3). w is the nickname's one-line width. The icon
    // is hidden until the profile arrived once.
    void fillNameArea(const std::string& nick, int64_t gender, bool profileLoaded, double laterLabelHeight);
    // The avatar loads only addresses that begin with "http"; it is always made round.
    void fillAvatar(const std::optional<std::string>& address);

    void setAllLayoutBtnUnselected();
    void setAllLayoutBtnHidden(bool hidden);
    void setBottomLineViewVisible(bool visible);

    const char* typeName() const override { return "PersonInfoCell"; }

    void layoutSubviews() override;
};
