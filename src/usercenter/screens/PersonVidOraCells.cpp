/*
 * Builds the two picture-grid rows, each with three columns sized from the application frame
 * width: the square grid and the time-line grid. Every image view is created hidden or empty and
 * added to the content view once, in the constructor. Later code only fills in pictures and
 * unhides marks, so nothing is laid out again on reuse.
 */
#include "usercenter/screens/PersonVidOraCells.h"

#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"

namespace {

// A grey placeholder that accepts touches, so tap recognizers added to the picture can fire.
std::shared_ptr<ui::ImageView> gridPicture(const gfx::Rect& frame) {
    auto view = std::make_shared<ui::ImageView>(frame);
    view->setBackgroundColor(gfx::Color::lightGray());
    view->setUserInteractionEnabled(true);
    view->setMultipleTouchEnabled(true);
    return view;
}

// Hidden until whoever fills the row shows it. Only the selection overlays pass touchable, so only
// they catch taps.
std::shared_ptr<ui::ImageView> gridMark(const gfx::Rect& frame, bool touchable = false) {
    auto view = std::make_shared<ui::ImageView>(frame);
    view->setHidden(true);
    if (touchable) {
        view->setUserInteractionEnabled(true);
        view->setMultipleTouchEnabled(true);
    }
    return view;
}

}  // namespace

// With W = 320 the side is 100: three pictures plus four 5 pt gaps fill the width exactly.
double PersonVidOraForSquareCell::squareSide(double screenWidth) { return (screenWidth - 20) / 3; }

PersonVidOraForSquareCell::PersonVidOraForSquareCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double w = ui::Device::applicationFrame().width();
    const double s = squareSide(w);
    // Column k starts at 5 + k·(s + 5). With s = 100 that gives 5, 110 and 215; the last picture
    // ends at 315, leaving a 5 pt margin.
    auto x = [s](int k) { return 5 + k * (s + 5); };
    std::shared_ptr<ui::ImageView>* pictures[] = {&leftSquareVidOraImage, &middleSquareVidOraImage, &rightSquareVidOraImage};
    std::shared_ptr<ui::ImageView>* marks[] = {&leftSquarePrivilegeImage, &middleSquarePrivilegeImage,
                                               &rightSquarePrivilegeImage};
    std::shared_ptr<ui::ImageView>* overlays[] = {&leftSquareCheckImage, &middleSquareCheckImage, &rightSquareCheckImage};
    std::shared_ptr<ui::ImageView>* flags[] = {&leftSquareCheckFlag, &middleSquareCheckFlag, &rightSquareCheckFlag};
    for (int k = 0; k < 3; ++k) *pictures[k] = gridPicture({x(k), 0, s, s});
    // Privilege marks are a fifth of the side, pinned to the picture's bottom-right corner. With s
    // = 100 each is 20 pt, at x(k) + 80 and y = 80.
    for (int k = 0; k < 3; ++k) *marks[k] = gridMark({x(k) + s - s / 5, s - s / 5, s / 5, s / 5});
    for (int k = 0; k < 3; ++k) *overlays[k] = gridMark({x(k), 0, s, s}, true);
    // Check flags are the same size, 2 pt in from the top-right corner. With s = 100 they sit at
    // x(k) + 78 and y = 2.
    for (int k = 0; k < 3; ++k) *flags[k] = gridMark({x(k) + s - s / 5 - 2, 2, s / 5, s / 5});
    // The views are added one group at a time (pictures, marks, overlays, flags), so each later
    // group is stacked after all earlier ones.
    for (auto group : {pictures, marks, overlays, flags}) {
        for (int k = 0; k < 3; ++k) contentView()->addSubview(*group[k]);
    }
    // The row is s + 5 tall, leaving a 5 pt gap below the pictures.
    setFrame({0, 0, w, s + 5});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

PersonVidOraForSquareCell::~PersonVidOraForSquareCell() = default;

PersonVidOraForTimeCell::PersonVidOraForTimeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double w = ui::Device::applicationFrame().width();
    // The first 55 pt hold the time line. With W = 320 this gives (265)/3 − 5 ≈ 83.3, and columns
    // start at 55, ≈143.3 and ≈231.7, so the last one ends at 315.
    imageWidth = static_cast<float>((w - 55) / 3 - 5);
    flagWidth = imageWidth / 5;
    const double iw = imageWidth;
    const double fw = flagWidth;
    auto x = [iw](int k) { return 55 + k * (iw + 5); };
    std::shared_ptr<ui::ImageView>* pictures[] = {&leftVidOraImage, &middleVidOraImage, &rightVidOraImage};
    std::shared_ptr<ui::ImageView>* marks[] = {&leftPrivilegeImage, &middlePrivilegeImage, &rightPrivilegeImage};
    for (int k = 0; k < 3; ++k) *pictures[k] = gridPicture({x(k), 0, iw, iw});
    // The line is as tall as the row (iw + 5), so lines in consecutive rows join into one
    // continuous line at x = 30.
    lineView = std::make_shared<ui::View>(gfx::Rect(30, 0, 1, iw + 5));
    lineView->setBackgroundColor(gfx::Color::fromRGB255(116, 116, 126));
    lineView->setOpaque(true);
    for (int k = 0; k < 3; ++k) *marks[k] = gridMark({x(k) + iw - fw, iw - fw, fw, fw});
    for (int k = 0; k < 3; ++k) contentView()->addSubview(*pictures[k]);
    contentView()->addSubview(lineView);
    for (int k = 0; k < 3; ++k) contentView()->addSubview(*marks[k]);
    setFrame({0, 0, w, iw + 5});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

PersonVidOraForTimeCell::~PersonVidOraForTimeCell() = default;
