#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableViewCell.h"

class MyWorkTableViewHost;
class PicAndNumButton;
class TapAuthor;
class startPointView;
struct WorkDetailData;

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace ui

// The first row of an entry page: author, description, pictures, rating block, the judges'
// remark, the featured comment and the separator above the comments. The data source fills it
// and then writes the entry's total on moreBtn; hosts ask the class rule for its height.
class MyWorkTableViewCell : public ui::TableViewCell, public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kReuseIdentifier = "MyWorkCell";
    static constexpr const char* kInterfaceFile = "MyWorkTableViewCell";
    static constexpr double kAuthorHeight = 61;

    explicit MyWorkTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    ~MyWorkTableViewCell() override;

    // The host: target of the author tap and the picture taps (held weakly).
    void setThemeDetail_pvc(const std::shared_ptr<MyWorkTableViewHost>& host) { themeDetail_pvc = host; }
    void setStopStar(bool on) { stopStar = on; }
    void setComeFrom(std::optional<std::string> from) { comeFrom = std::move(from); }
    // setWorkDetailData:withIfShowlalapiao: fills every block.
    void setWorkDetailData(const std::shared_ptr<WorkDetailData>& data, bool ifShowlalapiao);
    const std::shared_ptr<WorkDetailData>& workDetailData() const { return data_; }

    // The row height for `data` (the table is not read).
    static double getCellHeight(ui::TableView* tableView, const WorkDetailData& data, bool ingComment);

    void processWorkDetailCell(MyWorkTableViewCell& cell, const WorkDetailData& data);
    void processMutableImageCell(MyWorkTableViewCell& cell, const WorkDetailData& data);
    void processStarCell(MyWorkTableViewCell& cell, const WorkDetailData& data, bool ifShowlalapiao);
    void processCommendCell(MyWorkTableViewCell& cell, const WorkDetailData& data);
    void processShenhuifuCell(MyWorkTableViewCell& cell, const WorkDetailData& data);
    void comLikeBtn(PicAndNumButton& sender);
    void pushNotification();
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

    void layoutSubviews() override;
    const char* typeName() const override { return "MyWorkTableViewCell"; }

    std::weak_ptr<MyWorkTableViewHost> themeDetail_pvc;
    bool stopStar = false;
    std::optional<std::string> comeFrom;

    std::shared_ptr<ui::View> backView;
    std::shared_ptr<ui::View> authorView;
    std::shared_ptr<ui::ImageView> authorImageView;
    std::shared_ptr<ui::Label> authorName;
    std::shared_ptr<ui::Label> createTime;
    std::shared_ptr<ui::Button> moreBtn;
    std::shared_ptr<ui::View> descriptionView;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::View> picBackView;
    std::shared_ptr<ui::View> starView;
    std::shared_ptr<ui::View> commentView;
    std::shared_ptr<ui::View> shenhuifuView;
    std::shared_ptr<ui::View> lineView;
    double authorHeightConstrait = kAuthorHeight;
    double descriptionHeightConstraint = 0.1;
    double descriptionLabelConstrait = 0.1;
    double picHeightContraint = 0.1;
    double starHeightConstraint = 0.1;
    double commentHeightConstraint = 0;
    double shenhuifuHeightConstraint = 0;
    double lineHeightConstraint = 5;

    // Made for an ended activity.
    std::shared_ptr<PicAndNumButton> starBtnView;
    std::shared_ptr<ui::ImageView> star_like;
    std::shared_ptr<PicAndNumButton> brainBtnView;
    std::shared_ptr<PicAndNumButton> subjectBtnView;
    std::shared_ptr<PicAndNumButton> beautifyBtnView;
    // Made for a running activity.
    std::shared_ptr<startPointView> starPanel;

private:
    std::shared_ptr<ui::ImageView> pictureView(const WorkDetailData& data, size_t index, const gfx::Rect& frame);
    std::shared_ptr<WorkDetailData> data_;
    std::shared_ptr<TapAuthor> authorTap_;
};
