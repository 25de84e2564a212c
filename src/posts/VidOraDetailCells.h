#pragma once
#include <memory>

#include "platform/ui/TableViewCell.h"

class AttachIdButton;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The rows of the second-generation post detail. They are views only: the detail fills them and
// wires their buttons; selection is passed on unchanged.

// The author row: portrait, name view (the detail puts the name and the gender icon in it),
// date, follow button with its icon, and the square picture below (row height W + 60).
class VidOraDetailAuthorCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "vidOraDetailAuthorCell";
    explicit VidOraDetailAuthorCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    const std::string& reuseIdentifier = kReuseIdentifier);
    ~VidOraDetailAuthorCell() override;
    void layoutSubviews() override;
    const char* typeName() const override { return "VidOraDetailAuthorCell"; }

    std::shared_ptr<ui::ImageView> authorImage;
    std::shared_ptr<ui::View> authorNameSuperView;
    std::shared_ptr<ui::ImageView> vidoraImage;
    std::shared_ptr<ui::Label> authorDateLabel;
    std::shared_ptr<AttachIdButton> friendShipBtn;
    std::shared_ptr<ui::ImageView> friendShipImage;
    std::shared_ptr<ui::View> backView;
    std::shared_ptr<ui::View> boundsView;
};

// The button bar: like, comment (no action on the detail), share and more in its top 50 points.
class VidOraFunCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "vidOraFunCell";
    explicit VidOraFunCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           const std::string& reuseIdentifier = kReuseIdentifier);
    ~VidOraFunCell() override;
    void layoutSubviews() override;
    const char* typeName() const override { return "VidOraFunCell"; }

    std::shared_ptr<AttachIdButton> addLikeBtn;
    std::shared_ptr<AttachIdButton> addCommentBtn;
    std::shared_ptr<AttachIdButton> shareBtn;
    std::shared_ptr<AttachIdButton> moreBtn;
};

