#pragma once
#include <memory>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

// A style icon of the speech-bubble style pickers (reuse id "cameraCellId"): one picture
// filling the square of the cell's width, aspect fill, cropped. No border, no selected look.
class CameraTextDialogCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cameraCellId";

    explicit CameraTextDialogCell(const gfx::Rect& frame = {});
    ~CameraTextDialogCell() override;

    const std::shared_ptr<ui::ImageView>& textDialogThumbImage() const { return textDialogThumbImage_; }
    void setTextDialogThumbImage(std::shared_ptr<ui::ImageView> view) { textDialogThumbImage_ = std::move(view); }

    void layoutSubviews() override;
    const char* typeName() const override { return "CameraTextDialogCell"; }

private:
    std::shared_ptr<ui::ImageView> textDialogThumbImage_;
};
