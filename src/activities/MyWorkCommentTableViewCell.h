#pragma once
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class VidOraXiangQingLabel;
class VidOraXiangQingUIButton;
struct VidOraXiangQingCellData;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One comment of a contest entry: portrait, name, time, like button and count, the answered
// comment ("name:text") and the comment text, folded until a double tap. Filling it sets its
// own frame, whose height is the row height.
class MyWorkCommentTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "MyWorkCommentTableViewCell";
    static constexpr const char* kInterfaceFile = "MyWorkCommentTableViewCell";

    explicit MyWorkCommentTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    ~MyWorkCommentTableViewCell() override;

    void setData(const std::shared_ptr<VidOraXiangQingCellData>& data);
    const std::shared_ptr<VidOraXiangQingCellData>& data() const { return data_; }
    void layoutSubviews() override;
    const char* typeName() const override { return "MyWorkCommentTableViewCell"; }

    std::shared_ptr<ui::ImageView> imgShenTouXiang;
    std::shared_ptr<ui::View> viewBackgroud;
    double conTopBackgroudView = 0;
    std::shared_ptr<ui::ImageView> imgAuthor;
    std::shared_ptr<ui::Label> labName;
    std::shared_ptr<ui::Label> labDate;
    std::shared_ptr<ui::Label> labAdd1;
    std::shared_ptr<VidOraXiangQingUIButton> btnPrize;
    std::shared_ptr<ui::Label> labCount;
    double conTrailPrizeButton = 45;
    std::shared_ptr<ui::View> viewMiddle;
    std::shared_ptr<ui::Label> labUserB;
    std::shared_ptr<ui::View> viewBottom;
    double conHeightBottom = 9;
    std::shared_ptr<ui::View> imgLine;
    std::shared_ptr<VidOraXiangQingLabel> labUserAComment;

private:
    std::shared_ptr<VidOraXiangQingCellData> data_;
    double rowHeight_ = 0;
};
