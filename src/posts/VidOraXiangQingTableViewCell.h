#pragma once
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class VidOraXiangQingTextView;
class VidOraXiangQingUIButton;
struct VidOraXiangQingCellData;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One comment of the post detail: portrait, name, time, like button and count, the quoted
// replied-to comment on one line and the comment text, folded to four lines until a double
// tap. Filling it sets its own frame, whose height is the row height.
class VidOraXiangQingTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "VidOraXiangQingTableViewCell";
    static constexpr const char* kInterfaceFile = "VidOraXiangQingTableViewCell";
    // Everything above the quoted and text areas.
    static constexpr double kHeaderHeight = 53;
    static constexpr double kFeaturedTop = 23;

    explicit VidOraXiangQingTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    ~VidOraXiangQingTableViewCell() override;

    void setData(const std::shared_ptr<VidOraXiangQingCellData>& data);
    const std::shared_ptr<VidOraXiangQingCellData>& data() const { return data_; }
    void layoutSubviews() override;
    const char* typeName() const override { return "VidOraXiangQingTableViewCell"; }

    std::shared_ptr<ui::View> viewBackgroud;
    double conTopBackgroudView = 0;
    std::shared_ptr<ui::ImageView> imgShenTouXiang;
    std::shared_ptr<ui::ImageView> imgAuthor;
    std::shared_ptr<ui::Label> labName;
    std::shared_ptr<ui::Label> labDate;
    std::shared_ptr<VidOraXiangQingUIButton> btnPrize;
    std::shared_ptr<ui::Label> labCount;
    std::shared_ptr<ui::Label> labAdd1;
    double conTrailPrizeButton = 45;
    std::shared_ptr<ui::View> viewMiddle;
    std::shared_ptr<VidOraXiangQingTextView> labUserB;
    double CommentHeightConstraint = 0;
    std::shared_ptr<ui::View> viewBottom;
    std::shared_ptr<VidOraXiangQingTextView> labUserAComment;
    double conHeightBottom = 9;
    std::shared_ptr<ui::View> imgLine;

private:
    void colourQuotedLine();
    std::shared_ptr<VidOraXiangQingCellData> data_;
    double rowHeight_ = 0;
};
