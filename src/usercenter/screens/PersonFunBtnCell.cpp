/*
 * Builds the function-bar row with fixed frames: three layout buttons and an edit button along one
 * 28-pt strip, a hidden edit panel holding two buttons, and a half-point line at the foot. No
 * button gets an image or handler here. The host sets those through the public fields and swaps
 * modes by calling setAllLayoutBtnHidden while flipping editSuperView's hidden flag.
 */
#include "usercenter/screens/PersonFunBtnCell.h"

#include "kit/ColorHex.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"

PersonFunBtnCell::PersonFunBtnCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& content = contentView();
    content->setBackgroundColor(gfx::Color::white());
    auto button = [&](double x, double width) {
        auto b = std::make_shared<ui::Button>(gfx::Rect(x, 8, width, 28));
        content->addSubview(b);
        return b;
    };
    personTimeBtn = button(20, 40);
    personSquareBtn = button(80, 40);
    personTopVidOraBtn = button(140, 40);
    personEditBtn = button(250, 40);
    // The panel's children use coordinates inside it, so the button at x 100 lands at x 120 in the
    // row.
    editSuperView = std::make_shared<ui::View>(gfx::Rect(20, 6, 200, 32));
    editSuperView->setBackgroundColor(colorWithHex(0xEFEFF4));
    editSuperView->setHidden(true);
    content->addSubview(editSuperView);
    personPermissionBtn = std::make_shared<ui::Button>(gfx::Rect(10, 2, 90, 28));
    personPermissionBtn->setTitle("可见范围", ui::ControlStateNormal);
    personDeleteBtn = std::make_shared<ui::Button>(gfx::Rect(100, 2, 90, 28));
    personDeleteBtn->setTitle("删除", ui::ControlStateNormal);
    editSuperView->addSubview(personPermissionBtn);
    editSuperView->addSubview(personDeleteBtn);
    // y 43.5 and height 0.5 put the line on the last half point of a 44-pt row. The width stays
    // 320 whatever the row's width.
    bottomLineView = std::make_shared<ui::View>(gfx::Rect(0, 43.5, 320, 0.5));
    bottomLineView->setBackgroundColor(colorWithHex(0xDDDDDD));
    content->addSubview(bottomLineView);
}

PersonFunBtnCell::~PersonFunBtnCell() = default;

// Only the normal-state images of the three layout buttons are reset, so the host can then mark
// one as chosen; the edit button is left alone.
void PersonFunBtnCell::setAllLayoutBtnUnselected() {
    personTimeBtn->setImage(gfx::Image::named("person_time_line_nor"), ui::ControlStateNormal);
    personSquareBtn->setImage(gfx::Image::named("person_square_nor"), ui::ControlStateNormal);
    personTopVidOraBtn->setImage(gfx::Image::named("person_top_nor"), ui::ControlStateNormal);
}

void PersonFunBtnCell::setAllLayoutBtnHidden(bool hidden) {
    personTimeBtn->setHidden(hidden);
    personSquareBtn->setHidden(hidden);
    personTopVidOraBtn->setHidden(hidden);
}

void PersonFunBtnCell::setBottomLineViewVisible(bool visible) { bottomLineView->setHidden(!visible); }
