#pragma once
#include <memory>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"

namespace ui {
class ImageView;
}

// A menu button with its picture above its title.
class MenuBtn : public ui::Button {
public:
    explicit MenuBtn(const gfx::Rect& frame = {}) : ui::Button(ui::ButtonType::Custom, frame) {}
    // Connected by the screen's layout.
    std::shared_ptr<ui::ImageView> btnImageView;

    // setImage:withTitle:forState: — the picture fills the button above the title label, and
    // the title moves under it.
    void setImageWithTitle(const gfx::Image& image, const std::string& title, unsigned state);

    const char* typeName() const override { return "MenuBtn"; }
};
