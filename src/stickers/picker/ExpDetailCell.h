#pragma once
#include <memory>

#include "platform/ui/CollectionViewCell.h"

namespace ui {
class ImageView;
}

// A sticker of a picker page: the thumbnail on a grey disc.
class ExpDetailCell : public ui::CollectionViewCell {
public:
    explicit ExpDetailCell(const gfx::Rect& frame = {});

    const std::shared_ptr<ui::ImageView>& expDetailImageView() const { return expDetailImageView_; }
    void layoutSubviews() override;
    const char* typeName() const override { return "ExpDetailCell"; }

private:
    std::shared_ptr<ui::ImageView> expDetailImageView_;
};
