#pragma once
#include <memory>

#include "platform/ui/CollectionViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// An item of the picker's kind bar: the kind's icon over its name.
class BottonCell : public ui::CollectionViewCell {
public:
    explicit BottonCell(const gfx::Rect& frame = {});

    const std::shared_ptr<ui::ImageView>& kindImageView() const { return kindImageView_; }
    const std::shared_ptr<ui::Label>& kindNameLabel() const { return kindNameLabel_; }
    void layoutSubviews() override;
    const char* typeName() const override { return "BottonCell"; }

private:
    std::shared_ptr<ui::ImageView> kindImageView_;
    std::shared_ptr<ui::Label> kindNameLabel_;
};
