#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/BarButtonItem.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// A navigation-bar item around a custom button that carries a small rounded badge with a
// count, by default 15 pt from the button's left edge and 6 pt above its top. The badge
// appears, changes with a short bounce and shrinks away when the value is empty (or "0" while
// hiding at zero). Values are shown as plain text.
class BadgeValueItem : public ui::BarButtonItem {
public:
    // initWithCustomUIButton:
    explicit BadgeValueItem(std::shared_ptr<ui::Button> button);
    ~BadgeValueItem();

    const std::shared_ptr<ui::Button>& button() const { return button_; }

    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> value);

    const gfx::Color& badgeBGColor() const { return badgeBGColor_; }
    void setBadgeBGColor(const gfx::Color& color);
    const gfx::Color& badgeTextColor() const { return badgeTextColor_; }
    void setBadgeTextColor(const gfx::Color& color);
    const gfx::Font& badgeFont() const { return badgeFont_; }
    void setBadgeFont(const gfx::Font& font);
    double badgePadding() const { return badgePadding_; }
    void setBadgePadding(double padding);
    double badgeMinSize() const { return badgeMinSize_; }
    void setBadgeMinSize(double size);
    double badgeOriginX() const { return badgeOriginX_; }
    void setBadgeOriginX(double x);
    double badgeOriginY() const { return badgeOriginY_; }
    void setBadgeOriginY(double y);
    bool shouldHideBadgeAtZero() const { return shouldHideBadgeAtZero_; }
    void setShouldHideBadgeAtZero(bool hide) { shouldHideBadgeAtZero_ = hide; }
    bool shouldAnimateBadge() const { return shouldAnimateBadge_; }
    void setShouldAnimateBadge(bool animate) { shouldAnimateBadge_ = animate; }

    // The badge label while a badge shows, else nothing.
    const std::shared_ptr<ui::Label>& badge() const { return badge_; }

private:
    void initializer();
    void updateBadgeValueAnimated(bool animated);
    void updateBadgeFrame();
    void refreshBadge();
    void removeBadge();
    std::shared_ptr<ui::Label> duplicateLabel(const ui::Label& label) const;
    bool valueHidesBadge() const;

    std::shared_ptr<ui::Button> button_;
    std::optional<std::string> badgeValue_;
    gfx::Color badgeBGColor_;
    gfx::Color badgeTextColor_;
    gfx::Font badgeFont_;
    double badgePadding_ = 4;
    double badgeMinSize_ = 8;
    double badgeOriginX_ = 15;
    double badgeOriginY_ = -6;
    bool shouldHideBadgeAtZero_ = true;
    bool shouldAnimateBadge_ = true;
    std::shared_ptr<ui::Label> badge_;
};
