#pragma once
#include <memory>

#include "platform/ui/CollectionViewCell.h"
#include "stickers/store/JExpressionPackage.h"

namespace ui {
class ImageView;
}

// A sticker of the panel's grid (and of the package detail's previews): its thumbnail on a
// grey rounded square.
class JCollectionCell : public ui::CollectionViewCell {
public:
    explicit JCollectionCell(const gfx::Rect& frame = {});
    ~JCollectionCell() override;

    const std::shared_ptr<JExpression>& expression() const { return expression_; }
    // A server sticker loads base address + pathThumb; an installed one reads
    // JResources/<localPath>/<pathThumb> (nothing when that leaves the package folder).
    void setExpression(std::shared_ptr<JExpression> expression);
    // The picture's background becomes clear.
    void clearColor();

    const std::shared_ptr<ui::ImageView>& mImageView() const { return mImageView_; }

    const char* typeName() const override { return "JCollectionCell"; }

private:
    std::shared_ptr<JExpression> expression_;
    std::shared_ptr<ui::ImageView> mImageView_;
};
