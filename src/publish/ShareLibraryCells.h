#pragma once
#include <memory>

#include "platform/ext/AssetPictureSlot.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

// Position 0 of the multi-picture picker's grid: the camera picture over "点击拍照".
class FirstTakePicCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseId = "FirstCellId";
    explicit FirstTakePicCell(const gfx::Rect& frame);
    void layoutSubviews() override;

    std::shared_ptr<ui::ImageView> takePhoto;
    std::shared_ptr<ui::Label> photoLabel;
    const char* typeName() const override { return "FirstTakePicCell"; }
};

// A library picture of the grid: its aspect-ratio thumbnail, aspect-filled, with the tick
// button over the top-right corner.
class ShareLibraryCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseId = "shareLibraryCellId";
    explicit ShareLibraryCell(const gfx::Rect& frame);
    void layoutSubviews() override;
    // "select_share.png" when ticked, else "select_no.png".
    void setTicked(bool ticked);
    bool ticked() const { return ticked_; }

    std::shared_ptr<ui::ImageView> thumbImage;
    std::shared_ptr<ui::Button> selectButton;
    std::shared_ptr<ui::Layer> grayLayer;
    bool selectCheckFlag = false;
    // The photo's thumbnail into thumbImage, decoded on a worker (empty until it comes).
    ext::AssetPictureSlot thumbSlot;
    const char* typeName() const override { return "ShareLibraryCell"; }

private:
    bool ticked_ = false;
};
