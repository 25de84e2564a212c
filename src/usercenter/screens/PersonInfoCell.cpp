/*
 * Builds the profile header. Its parts are created once in the constructor and placed in
 * layoutSubviews from the content view's width, so the counts row stretches with the table. The
 * name area starts empty. fillNameArea finds its label and icon by tags 1 and 2 and creates them
 * only on the first call, and fillAvatar loads and rounds the avatar. The six buttons and the line
 * are made hidden and frameless, and the layout-button helpers drive the three layout buttons
 * among them.
 */
#include "usercenter/screens/PersonInfoCell.h"

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebImage.h"

namespace {

constexpr double kAvatarSide = 64;
constexpr double kCountsLeft = 92;

// Builds one tappable count block: a bold count starting at "0" above a 12-pt caption, both 60
// wide. The count label is written back through `count` so the caller keeps it, while the block is
// returned unframed for layoutSubviews to size.
std::shared_ptr<ui::View> countArea(const std::shared_ptr<ui::View>& parent, std::shared_ptr<ui::Label>& count,
                                    const char* caption) {
    auto area = std::make_shared<ui::View>();
    area->setUserInteractionEnabled(true);
    count = std::make_shared<ui::Label>(gfx::Rect(0, 0, 60, 22));
    count->setFont(gfx::Font::boldSystem(16));
    count->setTextColor(colorWithHex(0x3D3D3D));
    count->setText("0");
    auto label = std::make_shared<ui::Label>(gfx::Rect(0, 22, 60, 18));
    label->setFont(gfx::Font::system(12));
    label->setTextColor(colorWithHex(0x9A9A9A));
    label->setText(caption);
    area->addSubview(count);
    area->addSubview(label);
    parent->addSubview(area);
    return area;
}

// Gives a frameless button that is already hidden and already added to parent.
std::shared_ptr<ui::Button> hiddenButton(const std::shared_ptr<ui::View>& parent) {
    auto button = std::make_shared<ui::Button>();
    button->setHidden(true);
    parent->addSubview(button);
    return button;
}

}  // namespace

PersonInfoCell::PersonInfoCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& content = contentView();
    content->setBackgroundColor(gfx::Color::white());
    personAvatarImage = std::make_shared<ui::ImageView>(gfx::Image::named("person_avatar_default"));
    personAvatarImage->setUserInteractionEnabled(true);
    personAvatarImage->setBackgroundColor(colorWithHex(0xEFEFF4));
    content->addSubview(personAvatarImage);
    nickSuperView = std::make_shared<ui::View>();
    content->addSubview(nickSuperView);
    personTeTieSuperView = countArea(content, personVidOraCountLabel, "帖子");
    personFansSuperView = countArea(content, personFansCountLabel, "粉丝");
    personFolloweeSuperView = countArea(content, personFolloweeCountLabel, "关注");
    personTimebtn = hiddenButton(content);
    personSquareBtn = hiddenButton(content);
    personTopVidOraBtn = hiddenButton(content);
    personEditBtn = hiddenButton(content);
    personPermissionBtn = hiddenButton(content);
    personDeleteBtn = hiddenButton(content);
    bottomLineView = std::make_shared<ui::View>();
    bottomLineView->setBackgroundColor(colorWithHex(0xDDDDDD));
    bottomLineView->setHidden(true);
    content->addSubview(bottomLineView);
}

PersonInfoCell::~PersonInfoCell() = default;

void PersonInfoCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // Centres the avatar vertically in the fixed height: (115 - 64) / 2 = 25.5.
    personAvatarImage->setFrame({15, (kHeight - kAvatarSide) / 2, kAvatarSide, kAvatarSide});
    nickSuperView->setFrame({kCountsLeft, 22, width - kCountsLeft - 10, 22});
    // The counts span from x 92 to 10 pt short of the right edge, in three equal columns; a width
    // of 320 gives a step of (320 - 92 - 10) / 3 ≈ 72.67, so columns start at 92, 164.67 and
    // 237.33.
    const double step = (width - kCountsLeft - 10) / 3;
    const std::shared_ptr<ui::View> areas[] = {personTeTieSuperView, personFansSuperView, personFolloweeSuperView};
    for (int i = 0; i < 3; ++i) areas[i]->setFrame({kCountsLeft + step * i, 56, step, 40});
    // The line follows kHeight, not the cell's actual bounds, so it sits at y 114.5.
    bottomLineView->setFrame({0, kHeight - 0.5, width, 0.5});
}

void PersonInfoCell::setAllLayoutBtnUnselected() {
    personTimebtn->setImage(gfx::Image::named("person_time_line_nor"), ui::ControlStateNormal);
    personSquareBtn->setImage(gfx::Image::named("person_square_nor"), ui::ControlStateNormal);
    personTopVidOraBtn->setImage(gfx::Image::named("person_top_nor"), ui::ControlStateNormal);
}

void PersonInfoCell::setAllLayoutBtnHidden(bool hidden) {
    personTimebtn->setHidden(hidden);
    personSquareBtn->setHidden(hidden);
    personTopVidOraBtn->setHidden(hidden);
}

void PersonInfoCell::setBottomLineViewVisible(bool visible) { bottomLineView->setHidden(!visible); }

void PersonInfoCell::fillAvatar(const std::optional<std::string>& address) {
    // An absent address or one not starting with "http" loads nothing, and the image already shown
    // stays.
    if (address && address->rfind("http", 0) == 0) ui::setImageWithURL(*personAvatarImage, *address);
    // Forces any pending layoutSubviews first, so the radius is half the 64-pt frame set there
    // (32) and not half of an earlier frame.
    layoutIfNeeded();
    Helper::setLayerCornerRadius(personAvatarImage.get(), personAvatarImage->frame().height() / 2);
    personAvatarImage->setClipsToBounds(true);
}

void PersonInfoCell::fillNameArea(const std::string& nick, int64_t gender, bool profileLoaded, double laterLabelHeight) {
    // w is the nickname's one-line width at size 16; the label gets 5 pt more and the icon starts
    // 3 pt past the label's end.
    const double w = Helper::getTextSingleLineSize(nick, "", 16).width;
    auto nickLabel = std::dynamic_pointer_cast<ui::Label>(nickSuperView->viewWithTag(1));
    auto sexIcon = std::dynamic_pointer_cast<ui::ImageView>(nickSuperView->viewWithTag(2));
    // On a first fill, with no tagged label yet, both views are made. If a label exists without an
    // icon, only the label is moved and the function returns before the icon step.
    if (!nickLabel) {
        nickLabel = std::make_shared<ui::Label>(gfx::Rect(0, 0, w + 5, 20));
        nickLabel->setFont(gfx::Font::system(16));
        nickLabel->setTextColor(gfx::Color(0.24f, 0.24f, 0.24f, 1.0f));
        nickLabel->setNumberOfLines(1);
        nickLabel->setTag(1);
        nickLabel->setText(nick);
        sexIcon = std::make_shared<ui::ImageView>(gfx::Rect(w + 8, 2, 15, 15));
        sexIcon->setTag(2);
        nickSuperView->addSubview(nickLabel);
        nickSuperView->addSubview(sexIcon);
    } else {
        // Later fills take the label height from the caller instead of 20 and put the icon at y 3
        // instead of 2.
        nickLabel->setFrame({0, 0, w + 5, laterLabelHeight});
        nickLabel->setText(nick);
        if (sexIcon) sexIcon->setFrame({w + 8, 3, 15, 15});
    }
    if (!sexIcon) return;
    // Gender 1 picks the male image, 2 the female one, and any other value the third.
    sexIcon->setImage(gfx::Image::named(gender == 1 ? "sex_male" : gender == 2 ? "sex_female" : "sex_shemale"));
    sexIcon->setHidden(!profileLoaded);
}
