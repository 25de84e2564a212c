#pragma once
#include <memory>
#include <string>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableViewCell.h"

class PicAndNumButton;
class TapAuthor;
class ThemeDetailCellDelegate;
struct VidoraAndShareData;

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
}  // namespace ui

// The post row of every post list: a rounded card with the author, the description, the
// pictures, the topic line, the best comment and four count buttons. Every tap goes to the
// host with the post or picture it concerns; only the best comment's like is sent from here.
// Its height comes from the record alone (getCellHeight), so a table sizes rows unmade.
class ThemeDetailCell : public ui::TableViewCell, public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kReuseIdentifier = "themeDetailCell";
    static constexpr const char* kInterfaceFile = "ThemeDetailCell";
    // The single-precision 0.1 that stands for an absent area, so no height becomes 0.
    static constexpr double kAbsent = static_cast<double>(0.1f);
    static constexpr double kAuthorHeight = 61;
    static constexpr double kTopicHeight = 34;
    static constexpr double kButtonBarHeight = 48;
    static constexpr double kOuterSpacing = 10;

    explicit ThemeDetailCell(std::string reuseIdentifier = kReuseIdentifier);
    ~ThemeDetailCell() override;

    // The row height for `data` at the current screen width (the table is not read).
    static double getCellHeight(const ui::TableView* tableView, const VidoraAndShareData& data);
    // The picture area's term of the rule.
    static double pictureHeight(const VidoraAndShareData& data, double screenWidth);

    // Set before the record: the fill wires every button and carrier to the host set then.
    void setThemeDetail_pvc(std::weak_ptr<ThemeDetailCellDelegate> host) { themeDetail_pvc_ = std::move(host); }
    std::shared_ptr<ThemeDetailCellDelegate> themeDetail_pvc() const { return themeDetail_pvc_.lock(); }

    void setVidOraAndShareData(const std::shared_ptr<VidoraAndShareData>& data);
    const std::shared_ptr<VidoraAndShareData>& vidOraAndShareData() const { return data_; }

    // The fill's steps, one area each.
    void processVidOraCell(ThemeDetailCell& cell, VidoraAndShareData& data);
    void processShareCell(ThemeDetailCell& cell, VidoraAndShareData& data);
    void processTopicCell(ThemeDetailCell& cell, VidoraAndShareData& data);
    void processCommentCell(ThemeDetailCell& cell, VidoraAndShareData& data);
    void processButtonCell(ThemeDetailCell& cell, VidoraAndShareData& data);

    // The best comment's like button.
    void comLikeBtn(PicAndNumButton& sender);

    // Only touches on image views reach the portrait's carrier.
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

    void layoutSubviews() override;
    const char* typeName() const override { return "ThemeDetailCell"; }

    // The fixed layout.
    std::shared_ptr<ui::View> backView;
    std::shared_ptr<ui::View> authorView;
    std::shared_ptr<ui::ImageView> authorImageView;
    std::shared_ptr<ui::Label> authorName;
    std::shared_ptr<ui::Label> createTime;
    std::shared_ptr<ui::ImageView> sexImageView;
    std::shared_ptr<ui::Button> moreBtn;
    // Left alone by the fill: a host may show a mark of its own there (the own centre's lock).
    std::shared_ptr<ui::ImageView> powerImageView;
    std::shared_ptr<ui::View> descriptionView;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::View> picBackView;
    std::shared_ptr<ui::View> topicView;
    std::shared_ptr<ui::View> commentView;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::View> buttonView;
    // Heights of the stacked areas and the description label; name and badge positions.
    double authorHeightConstrait = kAuthorHeight;
    double descriptionHeightConstraint = kAbsent;
    double picHeightContraint = kAbsent;
    double topicHeightConstraint = kAbsent;
    double commentHeightConstraint = kAbsent;
    double lineHeightConstraint = kAbsent;
    double buttonHeightConstraint = kButtonBarHeight;
    double descriptionLabelConstrait = kAbsent;
    double authorNameContraint = 12;
    double privilageContraint = 14;

    // Made by the fill.
    std::shared_ptr<PicAndNumButton> moreBtn2;
    std::shared_ptr<PicAndNumButton> topicDetailBtn;
    std::shared_ptr<PicAndNumButton> likeBtn;
    std::shared_ptr<PicAndNumButton> unlikeBtn;
    std::shared_ptr<PicAndNumButton> commentTopicBtn;
    std::shared_ptr<PicAndNumButton> shareBtn;
    std::shared_ptr<PicAndNumButton> comLikeButton;  // the best comment's like
    std::shared_ptr<ui::Label> likeCartoon;
    std::shared_ptr<ui::Label> unLikeCartoon;
    std::shared_ptr<TapAuthor> authorTap;
    std::shared_ptr<ui::Label> topicLabel;

private:
    void addPicture(VidoraAndShareData& data, std::size_t index, const gfx::Rect& frame, bool longBadge);
    std::weak_ptr<ThemeDetailCellDelegate> themeDetail_pvc_;
    std::shared_ptr<VidoraAndShareData> data_;
};
