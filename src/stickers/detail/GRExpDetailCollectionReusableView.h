#pragma once
#include <memory>

#include "platform/ui/CollectionReusableView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The package detail's header: banner, name, status line, description, the strip for progress
// or check-in lines, and the area that holds the state button and its hint line. Laid out from
// its height: the strip shows only in the taller header.
class GRExpDetailCollectionReusableView : public ui::CollectionReusableView {
public:
    static constexpr double kStripHeight = 24;

    explicit GRExpDetailCollectionReusableView(const gfx::Rect& frame = {});

    // The banner's height in a header `width` wide; the rest of the header is fixed.
    static double bannerHeight(double width) { return (width - 10) * 14 / 31; }
    static double heightFor(double width, bool withStrip) { return bannerHeight(width) + (withStrip ? 166 : 154); }

    const std::shared_ptr<ui::ImageView>& bigImageView() const { return bigImageView_; }
    const std::shared_ptr<ui::Label>& title() const { return title_; }
    const std::shared_ptr<ui::Label>& status() const { return status_; }
    const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
    const std::shared_ptr<ui::View>& headerBlankView() const { return headerBlankView_; }
    const std::shared_ptr<ui::View>& buttonFrame() const { return buttonFrame_; }

    void layoutSubviews() override;
    const char* typeName() const override { return "GRExpDetailCollectionReusableView"; }

private:
    std::shared_ptr<ui::ImageView> bigImageView_;
    std::shared_ptr<ui::Label> title_, status_, descLabel_;
    std::shared_ptr<ui::View> headerBlankView_, buttonFrame_;
};
