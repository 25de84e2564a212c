#pragma once
#include <memory>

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

    void setAllLayoutBtnUnselected();
    void setAllLayoutBtnHidden(bool hidden);
    void setBottomLineViewVisible(bool visible);

    const char* typeName() const override { return "PersonInfoCell"; }

    void layoutSubviews() override;
};
