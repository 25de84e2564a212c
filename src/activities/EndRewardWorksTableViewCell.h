#pragma once
#include <memory>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableViewCell.h"

class PicAndNumButton;
class TapAuthor;
class PicDetailAllOfScreenTap;
struct WorkDetailData;

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace ui

// What an awarded-entry row tells its screen.
class EndRewardWorksHost {
public:
    virtual ~EndRewardWorksHost() = default;
    virtual void showPicOfAllScreen(PicDetailAllOfScreenTap& tap) = 0;
    virtual void tapAuthorAction(TapAuthor& tap) = 0;
    virtual void moreBtnAction(PicAndNumButton& button) = 0;
};

// One awarded entry of a finished activity: author with the award, description, pictures, the
// three category averages with their total, and the first judge's remark. The class rule gives
// the height from the record alone.
class EndRewardWorksTableViewCell : public ui::TableViewCell, public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kReuseIdentifier = "EndRewardCell";
    static constexpr const char* kInterfaceFile = "EndRewardWorksTableViewCell";

    explicit EndRewardWorksTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    ~EndRewardWorksTableViewCell() override;
    const char* typeName() const override { return "EndRewardWorksTableViewCell"; }

    static double getCellHeight(ui::TableView* tableView, const WorkDetailData& data);
    void setRewardListCellData(const std::shared_ptr<WorkDetailData>& data);
    void setThemeDetail_pvc(const std::shared_ptr<EndRewardWorksHost>& host) { themeDetail_pvc = host; }
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
    void layoutSubviews() override;

    std::weak_ptr<EndRewardWorksHost> themeDetail_pvc;
    std::shared_ptr<ui::View> backView;
    std::shared_ptr<ui::View> authorView;
    std::shared_ptr<ui::ImageView> authorImageView;
    std::shared_ptr<ui::Label> authorName;
    std::shared_ptr<ui::Label> createTime;
    std::shared_ptr<ui::Label> rewardLabel;
    std::shared_ptr<ui::View> descriptionView;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::View> picBackView;
    std::shared_ptr<ui::View> buttonView;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::View> remarkView;
    double authorHeightConstrait = 90;
    double descriptionHeightConstraint = 0.1;
    double descriptionLabelConstrait = 0.1;
    double picHeightContraint = 0.1;
    double lineHeightConstraint = 0.1;
    double buttonHeightConstraint = 48;
    double commentHeightConstraint = 0;

    std::shared_ptr<PicAndNumButton> moreBtn2;
    std::shared_ptr<PicAndNumButton> likeBtn;
    std::shared_ptr<ui::ImageView> star_like;
    std::shared_ptr<PicAndNumButton> brainBtn;
    std::shared_ptr<PicAndNumButton> subjectBtn;
    std::shared_ptr<PicAndNumButton> beautifyBtn;

private:
    void processRemarkCell(const WorkDetailData& data);
    std::shared_ptr<ui::ImageView> pictureView(size_t index, const gfx::Rect& frame);
    std::shared_ptr<WorkDetailData> data_;
    std::shared_ptr<TapAuthor> authorTap_;
};
