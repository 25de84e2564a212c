#include "kit/PicAndNumButton.h"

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
    const std::string shown = value.value_or("0.0");
    const std::string text = title + "   " + shown;
    gfx::AttributedString attributed(text, gfx::Font::system(15), gfx::Color::black());
    const size_t at = text.find(shown);
    if (at != std::string::npos) {
        attributed.addColor(colorWithHex(kValueColor),
                            {base::utf8ToUtf16Offset(text, at), base::utf16Length(shown)});
    }
    setAttributedTitle(attributed, state);
}
