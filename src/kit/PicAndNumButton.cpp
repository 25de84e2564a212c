/*
 * Draws a button of picture and count. setImageWithTitle sets a titled picture with a grey title,
 * and setButtonWithTitle sets a black title followed by a coloured value. Both content-rect
 * overrides use one placement routine: when the picture and title would not fit side by side, it
 * shrinks the picture and places both; otherwise the platform's own rects are used. The title's
 * edge insets give the gap, so setImageWithTitle's 10 pt left inset also shapes the squeezed
 * layout.
 */
#include "kit/PicAndNumButton.h"

#include <algorithm>
#include <limits>

#include "kit/ColorHex.h"
#include "platform/base/Text.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

PicAndNumButton::PicAndNumButton(const gfx::Rect& frame) : ui::Button(ui::ButtonType::Custom, frame) {}

PicAndNumButton::~PicAndNumButton() = default;

void PicAndNumButton::setImageWithTitle(const gfx::Image& image, const std::string& title, unsigned state) {
    const double h = bounds().height();
    if (btnImageView) {
        // A square inset 12 pt from the top and bottom: a 60 pt high button gives a 36 pt picture
        // at its left edge.
        btnImageView->setFrame(gfx::Rect(0, 12, h - 24, h - 24));
        btnImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
        btnImageView->setImage(image);
        addSubview(btnImageView);
    }
    setImage(image, state);
    titleLabel()->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel()->setBackgroundColor(gfx::Color::clear());
    titleLabel()->setFont(gfx::Font::system(12));
    setTitleEdgeInsets(gfx::Insets{0, 10, 0, 0});
    setTitle(title, state);
    setTitleColor(gfx::Color::lightGray(), state);
}

void PicAndNumButton::setButtonWithTitle(const std::string& title, const std::optional<std::string>& value,
                                         unsigned state) {
    titleLabel()->setFont(gfx::Font::system(15));
    setTitleColor(gfx::Color::black(), state);
    // A missing value shows as "0.0", with three spaces between it and the title.
    const std::string shown = value.value_or("0.0");
    const std::string text = title + "   " + shown;
    gfx::AttributedString attributed(text, gfx::Font::system(15), gfx::Color::black());
    const size_t at = text.find(shown);
    if (at != std::string::npos) {
        // The colour range is given in UTF-16 units, so the byte offset is converted: after the
        // title "积分" the value starts at byte 9 but at unit 5.
        attributed.addColor(colorWithHex(kValueColor),
                            {base::utf8ToUtf16Offset(text, at), base::utf16Length(shown)});
    }
    setAttributedTitle(attributed, state);
}

namespace {

struct PicAndNumPlacement {
    gfx::Rect image;
    gfx::Rect title;
};

// Picture and count side by side when the platform's layout would cut the count: the count
// takes its whole width (as far as the button has it), the picture the room left beside it,
// scaled in proportion, the title's left inset stays the gap between them, and the pair is
// placed by the content alignment.
std::optional<PicAndNumPlacement> picAndNumSqueezed(const PicAndNumButton& button, const gfx::Rect& content) {
    const auto& label = *button.titleLabel();
    const gfx::Image image = button.imageView()->image();
    // With no text or no picture, the platform's layout stays in charge.
    if (label.text().empty() || image.isNull()) return std::nullopt;
    const gfx::Size natural = image.size();
    if (natural.width <= 0 || natural.height <= 0) return std::nullopt;
    // The title's width on one unbounded line.
    const gfx::Size text = label.sizeThatFits({std::numeric_limits<double>::infinity(), 0});
    const gfx::Insets& gap = button.titleEdgeInsets();
    const double room = std::max(0.0, content.width() - gap.left - gap.right);
    // Already fits: the platform's layout cuts nothing, so there is no placement.
    if (natural.width + text.width <= room + 1e-9) return std::nullopt;
    const double titleWidth = std::min(text.width, room);
    // Content 100 × 40, left gap 10, picture 30 × 30, title 80 wide: room 90, title 80, scale
    // min(1, 10 / 30, 40 / 30) = 1/3, so a 10 pt picture.
    const double scale = std::min({1.0, (room - titleWidth) / natural.width, std::max(0.0, content.height()) / natural.height});
    const gfx::Size picture{natural.width * scale, natural.height * scale};
    const double total = picture.width + gap.left + titleWidth + gap.right;
    double x = content.x();
    // Continuing the example, a total of 10 + 10 + 80 = 100 fills the width, so centring gives x =
    // 0 and puts the title at x 20.
    switch (button.contentHorizontalAlignment()) {
        case ui::ContentHorizontalAlignment::Center: x = content.x() + (content.width() - total) / 2; break;
        case ui::ContentHorizontalAlignment::Right: x = content.x() + content.width() - total; break;
        case ui::ContentHorizontalAlignment::Left:
        case ui::ContentHorizontalAlignment::Fill: break;
    }
    // The title and the picture are each centred vertically, and the title's height is cut to the
    // content height.
    const double titleHeight = std::min(text.height, std::max(0.0, content.height()));
    return PicAndNumPlacement{
        {x, content.y() + (content.height() - picture.height) / 2, picture.width, picture.height},
        {x + picture.width + gap.left, content.y() + (content.height() - titleHeight) / 2, titleWidth, titleHeight}};
}

}  // namespace

gfx::Rect PicAndNumButton::imageRectForContentRect(const gfx::Rect& contentRect) const {
    // Both overrides work out the same placement, so for one content rect the image and title
    // agree.
    if (auto squeezed = picAndNumSqueezed(*this, contentRect)) return squeezed->image;
    return ui::Button::imageRectForContentRect(contentRect);
}

gfx::Rect PicAndNumButton::titleRectForContentRect(const gfx::Rect& contentRect) const {
    if (auto squeezed = picAndNumSqueezed(*this, contentRect)) return squeezed->title;
    return ui::Button::titleRectForContentRect(contentRect);
}
