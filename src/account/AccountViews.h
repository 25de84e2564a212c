#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"

namespace ui {
class Button;
class Control;
class Label;
class TextField;
class View;
}  // namespace ui

// The pieces the account pages lay out in code, in one look: the coral button, a plain text
// button, a picture button, a form field and a caption.
class AccountViews {
public:
    using Action = std::function<void()>;

    // White title on coral, corner radius `radius`.
    static std::shared_ptr<ui::Button> coralButton(const std::string& title, double radius, Action action);
    // Grey text, no background.
    static std::shared_ptr<ui::Button> textButton(const std::string& title, double fontSize, Action action);
    // A packaged picture (resources/account), fitted.
    static std::shared_ptr<ui::Button> pictureButton(const std::string& picture, Action action);
    static std::shared_ptr<ui::TextField> field(const std::string& placeholder, bool secure);
    static std::shared_ptr<ui::Label> caption(const std::string& text, double fontSize);
    // A hairline rule in light grey.
    static std::shared_ptr<ui::View> rule(const gfx::Rect& frame);
};
