/*
 * Lays out a picker page's section header: the package name in a centred white label, with a
 * half-point white line on each side running from a margin of a 25th of the page width up to the
 * label's edge.
 */
#include "stickers/picker/HeaderView.h"

#include <algorithm>
#include <limits>

#include "platform/gfx/Font.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Label.h"

HeaderView::HeaderView(const gfx::Rect& frame) : ui::CollectionReusableView(frame) {
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setTextColor(gfx::Color::white());
    titleLabel_->setFont(gfx::Font::system(15));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    leftLine_ = std::make_shared<ui::Label>();
    rightLine_ = std::make_shared<ui::Label>();
    for (auto* line : {&leftLine_, &rightLine_}) (*line)->setBackgroundColor(gfx::Color::white());
    addSubview(titleLabel_);
    addSubview(leftLine_);
    addSubview(rightLine_);
}

void HeaderView::showName(const std::string& name, double w) {
    titleLabel_->setText(name);
    // The name's size in the label's font, in a box of unlimited width and 30 points height.
    const gfx::Size size = gfx::TextMeasurer::current()->boundingSize(name, titleLabel_->font(),
                                                                     std::numeric_limits<double>::infinity());
    const double tw = size.width;
    const double th = std::min(size.height, kHeight);
    // The label is the text plus 30 points of padding, centred; for w 320 and text 60 wide it
    // spans x 115 to 205, and each line is (320 - 25.6 - 90) / 2 = 102.2 wide, so the left line
    // ends at 115 and the right one starts at 205.
    titleLabel_->setFrame({(w - tw - 30) / 2, 5, tw + 30, th});
    const double lineWidth = (w - 2 * w / 25 - tw - 30) / 2;
    leftLine_->setFrame({w / 25, 15, lineWidth, 0.5});
    rightLine_->setFrame({tw + w / 25 + lineWidth + 30, 15, lineWidth, 0.5});
}
