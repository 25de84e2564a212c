/*
 * Builds the day row of the time-line grid at a fixed height of 30 pt. It has a 1 pt line at x =
 * 30, a round dot centred on that line, and a label to the right for the day text.
 */
#include "usercenter/screens/PersonVidOraDateForTimeCell.h"

#include "platform/gfx/Font.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"

PersonVidOraDateForTimeCell::PersonVidOraDateForTimeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double w = ui::Device::applicationFrame().width();
    // The line and colour of the time-line rows, so the day sits on the same line.
    const gfx::Color lineColor = gfx::Color::fromRGB255(116, 116, 126);
    lineView = std::make_shared<ui::View>(gfx::Rect(30, 0, 1, kHeight));
    lineView->setBackgroundColor(lineColor);
    contentView()->addSubview(lineView);
    // The 8 pt dot starts at 26.5, so its centre (30.5) matches the centre of the 1 pt line. Its y
    // of 11 centres it in the 30 pt row.
    dotView = std::make_shared<ui::View>(gfx::Rect(26.5, kHeight / 2 - 4, 8, 8));
    dotView->setBackgroundColor(lineColor);
    // A radius of half the side turns the square into a circle.
    dotView->layer()->setCornerRadius(4);
    contentView()->addSubview(dotView);
    // The label starts at 45 and leaves 10 pt at the right, with a 5 pt inset above and below.
    vidoraDateLabel = std::make_shared<ui::Label>(gfx::Rect(45, 5, w - 55, kHeight - 10));
    vidoraDateLabel->setFont(gfx::Font::system(13));
    vidoraDateLabel->setTextColor(lineColor);
    contentView()->addSubview(vidoraDateLabel);
    setFrame({0, 0, w, kHeight});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

PersonVidOraDateForTimeCell::~PersonVidOraDateForTimeCell() = default;
