#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableViewCell.h"

struct WorkDetailData;
class PicAndNumButton;
class TapAuthor;
class PicDetailAllOfScreenTap;

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace ui

// The screen that hosts awarded-entry rows: the row sends it the more button, the portrait
// tap and the picture taps. Held weakly.
class EndRewardWorksHost {
public:
    virtual ~EndRewardWorksHost() = default;
    // The button carries the entry (workDetailData).
    virtual void moreBtnAction(PicAndNumButton& button) = 0;
    virtual void tapAuthorAction(TapAuthor& tap) = 0;
    // The viewer opens at page tap.num - 1001.
    virtual void showPicOfAllScreen(PicDetailAllOfScreenTap& tap) = 0;
};

// One awarded entry of a finished activity (reuse id "EndRewardCell"): the author with the
// award, the description and pictures, the total and the three category averages, and the
// judges' first remark. getCellHeight gives the row's height from the record alone; the
// layout stacks its parts with the same measures.
class EndRewardWorksTableViewCell : public ui::TableViewCell, public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kInterfaceFile = "EndRewardWorksTableViewCell";
    static constexpr const char* kReuseIdentifier = "EndRewardCell";

    explicit EndRewardWorksTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    ~EndRewardWorksTableViewCell() override;

    static double getCellHeight(ui::TableView* tableView, const WorkDetailData& data);
    void setRewardListCellData(const std::shared_ptr<WorkDetailData>& data);
    void processRemarkCell(const WorkDetailData& data);
    void comLikeBtn(PicAndNumButton& sender);

    std::weak_ptr<EndRewardWorksHost> themeDetail_pvc;

    // Interface views.
    std::shared_ptr<ui::View> backView, authorView, descriptionView, picBackView, commentView, buttonView, lineView,
        remarkView;
    std::shared_ptr<ui::ImageView> authorImageView, powerImageView;
    std::shared_ptr<ui::Label> authorName, createTime, rewardLabel, descriptionLabel;
    std::shared_ptr<ui::Button> moreBtn;
    double authorHeightConstrait = 90, descriptionHeightConstraint = 0.1, descriptionLabelConstrait = 0.1,
           picHeightContraint = 0, lineHeightConstraint = 0.1, buttonHeightConstraint = 48, commentHeightConstraint = 0,
           remarHeightConstraint = 0.1;

    std::shared_ptr<PicAndNumButton> moreBtn2, likeBtn, brainBtn, subjectBtn, beautifyBtn;
    std::shared_ptr<ui::ImageView> star_like;

    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
    void layoutSubviews() override;
    const std::shared_ptr<WorkDetailData>& data() const { return data_; }
    const char* typeName() const override { return "EndRewardWorksTableViewCell"; }

private:
    std::shared_ptr<ui::ImageView> pictureView(const WorkDetailData& data, size_t index, const gfx::Rect& frame);
    std::shared_ptr<WorkDetailData> data_;
    std::shared_ptr<TapAuthor> authorTap_;
};
