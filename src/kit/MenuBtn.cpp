/*
 * Lays a menu button's picture over its title: the connected image view fills the area above the
 * title label, and the title is shifted beneath it.
 */
#include "kit/MenuBtn.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void MenuBtn::setImageWithTitle(const gfx::Image& image, const std::string& title, unsigned state) {
    const gfx::Size size = bounds().size;
    if (btnImageView) {
        btnImageView->setFrame(gfx::Rect(0, 0, size.width, size.height - titleLabel()->frame().height()));
        btnImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
        btnImageView->setImage(image);
        addSubview(btnImageView);
    }
    setImage(image, state);
    titleLabel()->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel()->setBackgroundColor(gfx::Color::clear());
    titleLabel()->setFont(gfx::Font::system(12));
    // Moves the title 30 pt down and left by the picture's width, so it sits under the picture
    // instead of beside it.
    setTitleEdgeInsets(gfx::Insets{30, -image.size().width, 0, 0});
    setTitle(title, state);
}
