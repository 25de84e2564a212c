#pragma once
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The comment row of the second-generation post detail and of the comic-group readers: the
// author's portrait, nickname and time. The screen that shows it fills the three views and
// adds the comment's text itself.
class VidOraCommentCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "vidOraCommentCell";
    // The name label's left edge; the second-generation detail starts the comment's text there.
    static constexpr double kNameLeft = 48;

    explicit VidOraCommentCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               std::string reuseIdentifier = kIdentifier);
    ~VidOraCommentCell() override;

    std::shared_ptr<ui::ImageView> authorPortraitView;
    std::shared_ptr<ui::Label> authorNameLabel;
    std::shared_ptr<ui::Label> commentTimeLabel;

    void layoutSubviews() override;
    const char* typeName() const override { return "VidOraCommentCell"; }
};
