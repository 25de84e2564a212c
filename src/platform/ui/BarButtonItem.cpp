/*
 * Backs a bar item that shows a custom view, nothing at all (spaces), or a system-type Button that
 * is built on first use and mirrors the item's title, image, style, enabled flag and tint. Setters
 * store the value and, once the button exists, push it through updateButton. barView creates the
 * button and routes its tap to sendAction. The navigation bar supplies a bar tint through
 * applyBarTint, and the item's own tint overrides it. A process-wide appearance record holds the
 * back-button title offset.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/base/ResetHooks.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace ui {
namespace {

struct BarItemAppearance {
    gfx::Point backTitleOffset;
};

// Created on the first call and kept for the life of the process. The registered reset hook
// assigns a default-constructed record, so the offset returns to its default.
BarItemAppearance& barItemAppearance() {
    static BarItemAppearance* appearance = [] {
        auto* a = new BarItemAppearance();
        base::addResetHook([a] { *a = BarItemAppearance(); });
        return a;
    }();
    return *appearance;
}

const char* barSystemItemTitle(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Done: return "完成";
        case BarButtonSystemItem::Cancel: return "取消";
        // FixedSpace and FlexibleSpace get an empty title, which updateButton turns into no title
        // at all.
        default: return "";
    }
}

}  // namespace

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(const gfx::Image& image, BarButtonItemStyle style, Action action)
    : image_(image), style_(style), action_(std::move(action)) {}

// Only the Done system item gets the bold Done style; Cancel and both spaces are Plain.
BarButtonItem::BarButtonItem(BarButtonSystemItem systemItem, Action action)
    : title_(barSystemItemTitle(systemItem)),
      style_(systemItem == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Plain),
      systemItem_(systemItem),
      action_(std::move(action)) {}

BarButtonItem::~BarButtonItem() = default;

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
    // A space has no action and no button: isSpace makes barView return nullptr for it.
    auto item = std::make_shared<BarButtonItem>(BarButtonSystemItem::FixedSpace, nullptr);
    item->setWidth(width);
    return item;
}

bool BarButtonItem::isSpace() const {
    return systemItem_ == BarButtonSystemItem::FixedSpace || systemItem_ == BarButtonSystemItem::FlexibleSpace;
}

void BarButtonItem::setTitle(std::string title) {
    title_ = std::move(title);
    updateButton();
}

void BarButtonItem::setImage(const gfx::Image& image) {
    image_ = image;
    updateButton();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Without a button only the flag is stored; barView copies it into the button when it makes
    // one.
    if (button_) button_->setEnabled(enabled);
}

void BarButtonItem::setTintColor(std::optional<gfx::Color> color) {
    tint_ = std::move(color);
    updateButton();
}

void BarButtonItem::sendAction() {
    if (!enabled_ || !action_) return;
    // Holds the item alive and runs a copy of the action, so the action may drop the last
    // reference to the item or replace action_ while it runs.
    auto keep = weak_from_this().lock();
    auto action = action_;
    action(*this);
}

std::shared_ptr<View> BarButtonItem::barView() {
    if (customView_) return customView_;
    if (isSpace()) return nullptr;
    if (!button_) {
        button_ = std::make_shared<Button>(ButtonType::System);
        // The item owns the button, so a weak capture avoids a cycle. When the item is not owned
        // by a shared_ptr this pointer is empty and taps do nothing.
        std::weak_ptr<BarButtonItem> weak = weak_from_this();
        button_->addTarget(ControlEventTouchUpInside, [weak](Control&) {
            if (auto item = weak.lock()) item->sendAction();
        });
        button_->setEnabled(enabled_);
        // Earlier setters skipped updateButton while button_ was null, so the new button gets its
        // content here.
        updateButton();
    }
    return button_;
}

void BarButtonItem::updateButton() {
    if (!button_) return;
    // An empty title removes the normal state's own title instead of setting an empty string.
    button_->setTitle(title_.empty() ? std::nullopt : std::optional<std::string>(title_), ControlStateNormal);
    button_->setImage(image_, ControlStateNormal);
    button_->titleLabel()->setFont(style_ == BarButtonItemStyle::Done ? gfx::Font::boldSystem(17) : gfx::Font::system(17));
    // The item's tint wins over the bar's. When neither is set, setTitleColor gets nullopt, which
    // clears the state's own colour so the button falls back to its tint colour.
    const std::optional<gfx::Color> tint = tint_ ? tint_ : barTint_;
    if (tint) button_->setTintColor(*tint);
    button_->setTitleColor(tint, ControlStateNormal);
    // Example: a button that fits 44 x 20 with width_ 0 gets a 44 x 30 frame at its old origin;
    // with width_ 60 it gets 60 x 30.
    gfx::Size size = button_->sizeThatFits({0, 0});
    if (width_ > 0) size.width = width_;
    const gfx::Rect f = button_->frame();
    button_->setFrame(gfx::Rect(f.x(), f.y(), size.width, std::max(size.height, 30.0)));
}

void BarButtonItem::applyBarTint(const gfx::Color& barTint) {
    // The same tint again returns early and spares a relayout.
    if (barTint_ && *barTint_ == barTint) return;
    barTint_ = barTint;
    updateButton();
}

void BarButtonItem::setBackButtonTitlePositionAdjustment(const gfx::Point& offset) {
    // Shared by every item; bars read it when they are built.
    barItemAppearance().backTitleOffset = offset;
}

gfx::Point BarButtonItem::backButtonTitlePositionAdjustment() { return barItemAppearance().backTitleOffset; }

}  // namespace ui
