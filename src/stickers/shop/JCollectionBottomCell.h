#pragma once
#include <memory>

#include "platform/ui/CollectionViewCell.h"
#include "stickers/store/JExpressionPackage.h"

namespace ui {
class ImageView;
}

// A package icon of the panel's package bar; grey behind the icon while selected.
class JCollectionBottomCell : public ui::CollectionViewCell {
public:
    explicit JCollectionBottomCell(const gfx::Rect& frame = {});
    ~JCollectionBottomCell() override;

    const std::shared_ptr<JExpressionPackage>& package() const { return package_; }
    // A server package loads the service root joined with iconPath; an installed one reads
    // JResources/<localPath>/<iconName> (nothing when that leaves the package folder).
    void setPackage(std::shared_ptr<JExpressionPackage> package);
    void setSelected(bool selected) override;

    const std::shared_ptr<ui::ImageView>& mImageView() const { return mImageView_; }

    const char* typeName() const override { return "JCollectionBottomCell"; }

private:
    std::shared_ptr<JExpressionPackage> package_;
    std::shared_ptr<ui::ImageView> mImageView_;
};
