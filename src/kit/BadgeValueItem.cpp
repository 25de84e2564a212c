/*
 * Keeps a count badge on a bar item's custom button. setBadgeValue decides whether a badge shows:
 * it makes the label on first show, and otherwise bounces the changed text. removeBadge shrinks
 * the badge to nothing before taking it off. The label lives in badge_ and sits among button_'s
 * subviews, and updateBadgeFrame sizes it from a measuring copy. Style setters store the value and
 * restyle or refit a badge that exists; when none exists they only store, and the next badge made
 * picks the values up.
 */
#include "kit/BadgeValueItem.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

BadgeValueItem::BadgeValueItem(std::shared_ptr<ui::Button> button)
    : ui::BarButtonItem(std::static_pointer_cast<ui::View>(button)), button_(std::move(button)) {
    // The member initialisers already give the sizes and flags; initializer sets them again and
    // adds the colours and font, which have no default there.
    initializer();
}

BadgeValueItem::~BadgeValueItem() = default;

void BadgeValueItem::initializer() {
    badgeBGColor_ = gfx::Color::red();
    badgeTextColor_ = gfx::Color::white();
    badgeFont_ = gfx::Font::system(10);
    badgePadding_ = 4;
    badgeMinSize_ = 8;
    badgeOriginX_ = 15;
    badgeOriginY_ = -6;
    shouldHideBadgeAtZero_ = true;
    shouldAnimateBadge_ = true;
    // The badge stands above the button's top edge.
    if (button_) button_->setClipsToBounds(false);
}

// Hidden for no value, an empty string, or exactly "0" while hiding at zero, so "00" or " 0" still
// show. removeBadge's completion asks this again to see whether a later value has taken the badge
// over.
bool BadgeValueItem::valueHidesBadge() const {
    return !badgeValue_ || badgeValue_->empty() || (*badgeValue_ == "0" && shouldHideBadgeAtZero_);
}

void BadgeValueItem::setBadgeValue(std::optional<std::string> value) {
    // Stored before anything else, so a pending shrink's completion reads the newest value.
    badgeValue_ = std::move(value);
    if (valueHidesBadge()) {
        removeBadge();
        return;
    }
    if (!badge_) {
        // The 20×20 frame is only a start; updateBadgeFrame replaces it once the text is in.
        badge_ = std::make_shared<ui::Label>(gfx::Rect(badgeOriginX_, badgeOriginY_, 20, 20));
        badge_->setTextColor(badgeTextColor_);
        badge_->setBackgroundColor(badgeBGColor_);
        badge_->setFont(badgeFont_);
        badge_->setTextAlignment(gfx::TextAlignment::Center);
        if (button_) button_->addSubview(badge_);
        // A new badge appears without a bounce; only later changes bounce.
        updateBadgeValueAnimated(false);
    } else {
        // A value that comes back while the badge is shrinking away keeps the badge whole.
        if (!badge_->transform().isIdentity()) badge_->setTransform(gfx::AffineTransform());
        updateBadgeValueAnimated(true);
    }
}

void BadgeValueItem::updateBadgeValueAnimated(bool animated) {
    if (!badge_) return;
    const std::string value = badgeValue_.value_or(std::string());
    // Bounces only when the text really changes, so setting the same value again just refits the
    // frame. Example: "3" to "4" scales from 1.5 down to 1.0 over 0.2 s.
    if (animated && shouldAnimateBadge_ && badge_->text() != value) {
        auto bounce = std::make_shared<ui::LayerAnimation>();
        bounce->keyPath = "transform.scale";
        bounce->fromValue = 1.5;
        bounce->toValue = 1.0;
        bounce->duration = 0.2;
        bounce->timing = ui::TimingFunction::Custom;
        const double points[4] = {0.4, 1.3, 1.0, 1.0};
        std::copy(std::begin(points), std::end(points), bounce->controlPoints);
        badge_->layer()->addAnimation(bounce, "bounceAnimation");
    }
    badge_->setText(value);
    // With animated false the zero-length animation applies the frame at once; otherwise the frame
    // follows the bounce over the same 0.2 s.
    ui::View::animate(animated ? 0.2 : 0.0, [this] { updateBadgeFrame(); });
}

// Copies frame, text and font so the copy can be sized to fit without the shown badge ever being
// resized.
std::shared_ptr<ui::Label> BadgeValueItem::duplicateLabel(const ui::Label& label) const {
    auto copy = std::make_shared<ui::Label>(label.frame());
    copy->setText(label.text());
    copy->setFont(label.font());
    return copy;
}

void BadgeValueItem::updateBadgeFrame() {
    if (!badge_) return;
    auto measuring = duplicateLabel(*badge_);
    measuring->sizeToFit();
    const double w = measuring->frame().width();
    const double h = measuring->frame().height();
    // Height is at least badgeMinSize_ and width at least that height, so a single digit gives a
    // circle. Example: text measuring 6×12 with padding 4 gives a = 12 and a 16×16 frame at (15,
    // −6) with radius 8; text 20 wide gives 24×16 with rounded ends.
    const double a = std::max(h, badgeMinSize_);
    badge_->setFrame(gfx::Rect(badgeOriginX_, badgeOriginY_, std::max(w, a) + badgePadding_, a + badgePadding_));
    // Half the full height rounds the ends completely; masking clips the background to that shape.
    badge_->layer()->setCornerRadius((a + badgePadding_) / 2);
    badge_->layer()->setMasksToBounds(true);
}

void BadgeValueItem::refreshBadge() {
    if (!badge_) return;
    badge_->setTextColor(badgeTextColor_);
    badge_->setBackgroundColor(badgeBGColor_);
    badge_->setFont(badgeFont_);
}

void BadgeValueItem::removeBadge() {
    if (!badge_) return;
    // The animation block holds the label strongly, while the completion holds both label and item
    // weakly. If the item has gone, the completion only takes the label off.
    std::weak_ptr<ui::Label> shrinking = badge_;
    std::weak_ptr<ui::BarButtonItem> weakItem = weak_from_this();
    ui::View::animate(
        0.2, [label = badge_] { label->setTransform(gfx::AffineTransform::makeScale(0, 0)); },
        [shrinking, weakItem](bool) {
            auto label = shrinking.lock();
            if (!label) return;
            auto item = std::static_pointer_cast<BadgeValueItem>(weakItem.lock());
            // A value set while it shrank has taken the badge over: leave it be.
            if (item && item->badge_ == label && !item->valueHidesBadge()) return;
            label->removeFromSuperview();
            // Cleared only when the item still holds this label, so a badge made after an earlier
            // completion is left alone.
            if (item && item->badge_ == label) item->badge_.reset();
        });
}

// Colours and font restyle an existing badge without refitting it, so a new font's size takes
// effect at the next value change.
void BadgeValueItem::setBadgeBGColor(const gfx::Color& color) {
    badgeBGColor_ = color;
    refreshBadge();
}

void BadgeValueItem::setBadgeTextColor(const gfx::Color& color) {
    badgeTextColor_ = color;
    refreshBadge();
}

void BadgeValueItem::setBadgeFont(const gfx::Font& font) {
    badgeFont_ = font;
    refreshBadge();
}

// Padding, minimum size and origin refit an existing badge at once, without animation.
void BadgeValueItem::setBadgePadding(double padding) {
    badgePadding_ = padding;
    updateBadgeFrame();
}

void BadgeValueItem::setBadgeMinSize(double size) {
    badgeMinSize_ = size;
    updateBadgeFrame();
}

void BadgeValueItem::setBadgeOriginX(double x) {
    badgeOriginX_ = x;
    updateBadgeFrame();
}

void BadgeValueItem::setBadgeOriginY(double y) {
    badgeOriginY_ = y;
    updateBadgeFrame();
}
