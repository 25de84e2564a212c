#pragma once
#include <cstdint>
#include <memory>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
}  // namespace ui

// A user's posts as pictures, three to a row: the square grid (with the edit mode's selection
// overlays) and the time line (55 pt on the left for its vertical line). Every view is made
// with the cell; whoever fills a row sets the pictures and shows marks, overlays and flags.

class PersonVidOraForSquareCell : public ui::TableViewCell {
public:
    // The reuse identifier both centres register it under (crossed with the time line's).
    static constexpr const char* kCentreIdentifier = "vidOraTimeCell";

    explicit PersonVidOraForSquareCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                       const std::string& reuseIdentifier = kCentreIdentifier);
    ~PersonVidOraForSquareCell() override;

    // The picture side for a screen width: (W − 20) / 3.
    static double squareSide(double screenWidth);

    std::shared_ptr<ui::ImageView> leftSquareVidOraImage, middleSquareVidOraImage, rightSquareVidOraImage;
    std::shared_ptr<ui::ImageView> leftSquarePrivilegeImage, middleSquarePrivilegeImage, rightSquarePrivilegeImage;
    std::shared_ptr<ui::ImageView> leftSquareCheckImage, middleSquareCheckImage, rightSquareCheckImage;
    std::shared_ptr<ui::ImageView> leftSquareCheckFlag, middleSquareCheckFlag, rightSquareCheckFlag;

    const char* typeName() const override { return "PersonVidOraForSquareCell"; }
};

class PersonVidOraForTimeCell : public ui::TableViewCell {
public:
    static constexpr const char* kCentreIdentifier = "vidOraSquareCell";

    explicit PersonVidOraForTimeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                     const std::string& reuseIdentifier = kCentreIdentifier);
    ~PersonVidOraForTimeCell() override;

    float imageWidth = 0;  // (W − 55) / 3 − 5
    float flagWidth = 0;   // imageWidth / 5

    std::shared_ptr<ui::ImageView> leftVidOraImage, middleVidOraImage, rightVidOraImage;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::ImageView> leftPrivilegeImage, middlePrivilegeImage, rightPrivilegeImage;

    const char* typeName() const override { return "PersonVidOraForTimeCell"; }
};
