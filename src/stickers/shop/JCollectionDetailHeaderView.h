#pragma once
#include <memory>

#include "platform/ui/CollectionReusableView.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The package detail's header: the package's main picture, name and description, the
// check-in panel (counter and gradient bar) with its sentence, the button and the download
// progress track and fill. The detail fills it at every reload.
class JCollectionDetailHeaderView : public ui::CollectionReusableView {
public:
    static constexpr const char* kIdentifier = "JCollectionDetailHeaderView";
    static constexpr double kLineHeight = 25;
    static constexpr double kProgressTrackWidth = 120;

    explicit JCollectionDetailHeaderView(const gfx::Rect& frame = {});
    ~JCollectionDetailHeaderView() override;

    std::shared_ptr<ui::View> container;
    std::shared_ptr<ui::ImageView> mainImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::View> myMarkStateView;
    std::shared_ptr<ui::Label> myMarkStateLab;
    std::shared_ptr<ui::View> myProgressView;
    std::shared_ptr<ui::Label> myMarkTipLab;
    std::shared_ptr<ui::Button> myDownloadBtn;
    std::shared_ptr<ui::View> myProgress1;
    std::shared_ptr<ui::View> myProgress2;

    // Set by the detail before layout: the picture part's height and the description's lines.
    double pictureHeight = 0;
    int descriptionLines = 1;
    // The fill's right edge = the track's left edge + this.
    double fillConstant = 0;

    void layoutSubviews() override;
    const char* typeName() const override { return "JCollectionDetailHeaderView"; }
};
