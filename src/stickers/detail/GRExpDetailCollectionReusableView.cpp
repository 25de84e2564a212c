/*
 * Builds the detail header's subviews once and places them in layoutSubviews from the header's own
 * size. Whether the strip shows is decided there by comparing the height with the taller variant
 * from heightFor. The controller does this by choosing the header height. Everything below the
 * banner is offset from the banner's computed height.
 */
#include "stickers/detail/GRExpDetailCollectionReusableView.h"

#include "platform/gfx/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

GRExpDetailCollectionReusableView::GRExpDetailCollectionReusableView(const gfx::Rect& frame)
    : ui::CollectionReusableView(frame) {
    setBackgroundColor(gfx::Color::white());
    bigImageView_ = std::make_shared<ui::ImageView>();
    bigImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    title_ = std::make_shared<ui::Label>();
    title_->setFont(gfx::Font::boldSystem(16));
    title_->setTextAlignment(gfx::TextAlignment::Center);
    status_ = std::make_shared<ui::Label>();
    status_->setFont(gfx::Font::system(12));
    status_->setTextAlignment(gfx::TextAlignment::Center);
    status_->setTextColor(gfx::Color::lightGray());
    descLabel_ = std::make_shared<ui::Label>();
    descLabel_->setFont(gfx::Font::system(12));
    descLabel_->setTextColor(gfx::Color::darkGray());
    descLabel_->setTextAlignment(gfx::TextAlignment::Center);
    descLabel_->setNumberOfLines(2);
    headerBlankView_ = std::make_shared<ui::View>();
    headerBlankView_->setBackgroundColor(gfx::Color::clear());
    buttonFrame_ = std::make_shared<ui::View>();
    buttonFrame_->setBackgroundColor(gfx::Color::clear());
    // The subviews are added in this order, so later views draw above earlier ones.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{bigImageView_, title_, status_, descLabel_,
                                                                          headerBlankView_, buttonFrame_}) {
        addSubview(v);
    }
}

void GRExpDetailCollectionReusableView::layoutSubviews() {
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    const double banner = bannerHeight(w);
    // The strip shows only when the height reaches the taller variant, with 0.5 points of slack
    // for rounding. At width 320 the banner is 310*14/31 = 140, the tall header is 306 and the
    // short one is 294, so a height of 306 shows the strip.
    const bool strip = h >= heightFor(w, true) - 0.5;
    bigImageView_->setFrame({5, 5, w - 10, banner});
    title_->setFrame({10, banner + 10, w - 20, 20});
    status_->setFrame({10, banner + 32, w - 20, 16});
    descLabel_->setFrame({15, banner + 50, w - 30, 32});
    headerBlankView_->setHidden(!strip);
    // The width is 116 for the label, 5 for the gap and 0.4*w for the bar, matching how the
    // controller builds the strip contents. At w = 320 this gives 249, centred at x = 35.5.
    const double stripWidth = 116 + 5 + 0.4 * w;
    headerBlankView_->setFrame({(w - stripWidth) / 2, banner + 84, stripWidth, strip ? kStripHeight : 0});
    // The button area takes whatever height is left. At w = 320 the tall header gives a top of 248
    // and a height of 58; the short header gives a top of 224 and a height of 70.
    const double buttonTop = banner + 84 + (strip ? kStripHeight : 0);
    buttonFrame_->setFrame({0, buttonTop, w, h - buttonTop});
}
