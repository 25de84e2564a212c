#pragma once
#include <memory>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A package row of the shop's lists: the first sample sticker, the name, the service's
// status text and up to five small previews (made by the lists, tagged 1 to 5, inside
// imagesPreviewSet).
class GRExpressionListTableViewCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 100;

    explicit GRExpressionListTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                           std::string reuseIdentifier = {});
    ~GRExpressionListTableViewCell() override;

    const std::shared_ptr<ui::ImageView>& bigImageView() const { return bigImageView_; }
    const std::shared_ptr<ui::Label>& expressionTitle() const { return expressionTitle_; }
    const std::shared_ptr<ui::Label>& expressionStatus() const { return expressionStatus_; }
    const std::shared_ptr<ui::View>& imagesPreviewSet() const { return imagesPreviewSet_; }

    void layoutSubviews() override;
    const char* typeName() const override { return "GRExpressionListTableViewCell"; }

private:
    std::shared_ptr<ui::ImageView> bigImageView_;
    std::shared_ptr<ui::Label> expressionTitle_;
    std::shared_ptr<ui::Label> expressionStatus_;
    std::shared_ptr<ui::View> imagesPreviewSet_;
};
