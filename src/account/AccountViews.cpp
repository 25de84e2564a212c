/*
 * Factory functions that each create a new, configured view for the account pages. Buttons get
 * their tap wired through one helper, so every given action fires on touch-up inside. Nothing is
 * cached: each call returns a separate object for the caller to add to its view tree.
 */
#include "account/AccountViews.h"

#include "account/AccountMessages.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"

namespace {

// A null action leaves the button with no target, as the captcha step's resend button uses before
// it adds its own target. Otherwise the action is moved into the closure, which ignores the
// control argument.
void accountViewsConnect(ui::Button& button, AccountViews::Action action) {
    if (!action) return;
    button.addTarget(ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
}

}  // namespace

std::shared_ptr<ui::Button> AccountViews::coralButton(const std::string& title, double radius, Action action) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setBackgroundColor(AccountMessages::coral());
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::system(17));
    // Radius 0 gives square corners; clipping to bounds makes the rounded corners apply to the
    // button's subviews too.
    button->layer()->setCornerRadius(radius);
    button->setClipsToBounds(true);
    accountViewsConnect(*button, std::move(action));
    return button;
}

std::shared_ptr<ui::Button> AccountViews::textButton(const std::string& title, double fontSize, Action action) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::fromRGB255(120, 120, 120), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::system(fontSize));
    accountViewsConnect(*button, std::move(action));
    return button;
}

std::shared_ptr<ui::Button> AccountViews::pictureButton(const std::string& picture, Action action) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    // The picture is looked up by name, and the image view fits it inside the button without
    // distortion.
    button->setImage(gfx::Image::named(picture), ui::ControlStateNormal);
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    accountViewsConnect(*button, std::move(action));
    return button;
}

std::shared_ptr<ui::TextField> AccountViews::field(const std::string& placeholder, bool secure) {
    auto field = std::make_shared<ui::TextField>();
    field->setPlaceholder(placeholder);
    field->setFont(gfx::Font::system(15));
    // secure hides the typed characters, for password fields.
    field->setSecureTextEntry(secure);
    return field;
}

std::shared_ptr<ui::Label> AccountViews::caption(const std::string& text, double fontSize) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(gfx::Font::system(fontSize));
    label->setTextColor(gfx::Color::fromRGB255(150, 150, 150));
    label->setTextAlignment(gfx::TextAlignment::Center);
    return label;
}

// Light grey 230 fill on the given frame; callers choose the thickness through the frame's height.
std::shared_ptr<ui::View> AccountViews::rule(const gfx::Rect& frame) {
    auto rule = std::make_shared<ui::View>(frame);
    rule->setBackgroundColor(gfx::Color::fromRGB255(230, 230, 230));
    return rule;
}
