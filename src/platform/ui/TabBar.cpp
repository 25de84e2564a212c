/*
 * Draws the tab bar: a background image view and a line view are its first two subviews, and one
 * item control per tab screen sits right above them. refreshItems reads the items live from the
 * linked controller on every layout pass and every itemViews() call. It adds or removes controls
 * to match the count, gives each an equal-width slot and redraws its picture, title and badge.
 * Every appearance setter goes through updateBackground, which picks the colour and the line and
 * asks for a layout. The link to the controller is a weak pointer set by TabBarController; without
 * it the bar has no items, and setHidden acts on the view itself.
 */
#include "platform/ui/TabBar.h"

#include <algorithm>

#include "platform/gfx/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"

namespace ui {
namespace {

// The title strip is 12 points tall and sits 2 points above the item's bottom edge. The picture is
// centred in what is left above it.
constexpr double kTabTitleHeight = 12;
constexpr double kTabTitleBottom = 2;
const gfx::Color kTabUnselectedTitle = gfx::Color::withWhite(0.57f);

// One item of the bar: picture, title and badge; a tap selects its tab.
class TabBarItemControl : public Control {
public:
    TabBarItemControl() {
        imageView = std::make_shared<ImageView>();
        imageView->setUserInteractionEnabled(false);
        addSubview(imageView);
        titleLabel = std::make_shared<Label>();
        titleLabel->setFont(gfx::Font::system(TabBar::kTitleFontSize));
        titleLabel->setTextAlignment(gfx::TextAlignment::Center);
        titleLabel->setUserInteractionEnabled(false);
        addSubview(titleLabel);
        badgeLabel = std::make_shared<Label>();
        badgeLabel->setFont(gfx::Font::system(13));
        badgeLabel->setTextColor(gfx::Color::white());
        badgeLabel->setTextAlignment(gfx::TextAlignment::Center);
        badgeLabel->setBackgroundColor(gfx::Color::fromRGB255(255, 59, 48));
        badgeLabel->layer()->setCornerRadius(9);
        badgeLabel->setClipsToBounds(true);
        badgeLabel->setUserInteractionEnabled(false);
        addSubview(badgeLabel);
    }

    // The selected picture is used only when the item is selected and one is set. Empty titles and
    // badges hide their labels, which layoutSubviews reads. The offsets are stored and a layout is
    // requested so that they take effect.
    void show(const TabBarItem& item, bool selected, const gfx::Color& tint) {
        const gfx::Image picture = selected && item.selectedImage ? item.selectedImage : item.image;
        imageView->setImage(picture);
        titleLabel->setText(item.title);
        titleLabel->setTextColor(selected ? tint : kTabUnselectedTitle);
        titleLabel->setHidden(item.title.empty());
        badgeLabel->setText(item.badgeValue);
        badgeLabel->setHidden(item.badgeValue.empty());
        titleOffset = item.titlePositionAdjustment;
        imageInsets = item.imageInsets;
        setSelected(selected);
        setNeedsLayout();
    }

    // Example: a 64×49 item with a 25×25 picture and a title has an area of 49−12−2 = 35, so the
    // picture lands at (19.5, 5, 25, 25). The insets then move its origin and shrink its size,
    // never below 0. The title strip spans the full width at y 35 plus the title offset.
    void layoutSubviews() override {
        const double w = bounds().width();
        const double h = bounds().height();
        const gfx::Size picture = imageView->image().size();
        const bool hasTitle = !titleLabel->isHidden();
        const double area = hasTitle ? h - kTabTitleHeight - kTabTitleBottom : h;
        gfx::Rect r((w - picture.width) / 2, (area - picture.height) / 2, picture.width, picture.height);
        r = gfx::Rect(r.x() + imageInsets.left, r.y() + imageInsets.top,
                      std::max(0.0, r.width() - imageInsets.left - imageInsets.right),
                      std::max(0.0, r.height() - imageInsets.top - imageInsets.bottom));
        imageView->setFrame(r);
        titleLabel->setFrame(gfx::Rect(titleOffset.x, h - kTabTitleHeight - kTabTitleBottom + titleOffset.y, w,
                                       kTabTitleHeight));
        // The badge is its text width plus 10, at least 18, and 18 tall. It sits 6 points left of
        // the picture's right edge and 4 points above its top, but never above the item's top.
        const double bw = std::max(18.0, badgeLabel->sizeThatFits({0, 0}).width + 10);
        badgeLabel->setFrame(gfx::Rect(r.maxX() - 6, std::max(0.0, r.y() - 4), bw, 18));
    }

    const char* typeName() const override { return "TabBarItemControl"; }

    std::shared_ptr<ImageView> imageView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> badgeLabel;
    gfx::Point titleOffset;
    gfx::Insets imageInsets;
};

}  // namespace

// The background goes in first and the line second, so they hold subview indices 0 and 1.
// refreshItems relies on this when it inserts each item at 2 + index.
TabBar::TabBar(const gfx::Rect& frame) : View(frame) {
    backgroundView_ = std::make_shared<ImageView>();
    backgroundView_->setUserInteractionEnabled(false);
    addSubview(backgroundView_);
    shadowView_ = std::make_shared<ImageView>();
    shadowView_->setUserInteractionEnabled(false);
    addSubview(shadowView_);
    updateBackground();
}

TabBar::~TabBar() = default;

// Nothing happens when the value is unchanged. Otherwise the controller lays out again, because
// translucency decides whether content reaches under the bar (see contentFrame).
void TabBar::setTranslucent(bool translucent) {
    if (translucent_ == translucent) return;
    translucent_ = translucent;
    updateBackground();
    if (auto tab = controller_.lock()) tab->layoutContent();
}

void TabBar::setBarTintColor(const gfx::Color& color) {
    barTint_ = color;
    updateBackground();
}

void TabBar::setBackgroundImage(const gfx::Image& image) {
    backgroundImage_ = image;
    updateBackground();
}

void TabBar::setShadowImage(std::optional<gfx::Image> image) {
    shadowImage_ = std::move(image);
    updateBackground();
}

// The standard colour is used only when the tint is clear and there is no background image: white
// 0.97, at alpha 0.85 when translucent. With no shadow image the line is a 30%-black strip. A set
// image is shown as it is, and the line is hidden when that image is null.
void TabBar::updateBackground() {
    gfx::Color color = barTint_;
    if (color.isClear() && !backgroundImage_) {
        color = translucent_ ? gfx::Color::withWhite(0.97f, 0.85f) : gfx::Color::withWhite(0.97f);
    }
    backgroundView_->setBackgroundColor(color);
    backgroundView_->setImage(backgroundImage_);
    if (!shadowImage_) {
        shadowView_->setImage({});
        shadowView_->setBackgroundColor(gfx::Color::withWhite(0, 0.3f));
        shadowView_->setHidden(false);
    } else {
        shadowView_->setBackgroundColor(gfx::Color::clear());
        shadowView_->setImage(*shadowImage_);
        shadowView_->setHidden(shadowImage_->isNull());
    }
    setNeedsLayout();
}

// Returns pointers to each tab screen's own item, in tab order, not copies. The list is empty when
// no controller is linked.
std::vector<TabBarItem*> TabBar::items() const {
    std::vector<TabBarItem*> out;
    if (auto tab = controller_.lock()) {
        for (const auto& c : tab->viewControllers()) out.push_back(&c->tabBarItem());
    }
    return out;
}

TabBarItem* TabBar::selectedItem() const {
    auto tab = controller_.lock();
    if (!tab) return nullptr;
    auto selected = tab->selectedViewController();
    return selected ? &selected->tabBarItem() : nullptr;
}

const std::vector<std::shared_ptr<Control>>& TabBar::itemViews() {
    refreshItems();
    return itemViews_;
}

// The controls are trimmed or extended from the end to match the item count. For example, a width
// of 320 with 4 items gives 80-point slots at x 0, 80, 160 and 240. With no controller the
// selected index is NotFound, so no control is drawn as selected.
void TabBar::refreshItems() {
    auto tab = controller_.lock();
    const auto list = items();
    while (itemViews_.size() > list.size()) {
        itemViews_.back()->removeFromSuperview();
        itemViews_.pop_back();
    }
    while (itemViews_.size() < list.size()) {
        auto control = std::make_shared<TabBarItemControl>();
        const size_t index = itemViews_.size();
        // Each tap action holds its position, not the item, and finds the bar through the
        // control's superview at tap time. A control removed from the bar finds no bar and does
        // nothing.
        control->addTarget(ControlEventTouchUpInside, [index](Control& sender) {
            auto* bar = dynamic_cast<TabBar*>(sender.superview().get());
            if (!bar) return;
            if (auto owner = bar->controller_.lock()) owner->tabBarItemTapped(index);
        });
        // Items go right above the background and hairline, below whatever the app added.
        insertSubview(control, 2 + index);
        itemViews_.push_back(control);
    }
    const double w = bounds().width();
    const double h = bounds().height();
    // An empty list gives width 0 and avoids dividing by zero.
    const double iw = list.empty() ? 0 : w / static_cast<double>(list.size());
    const size_t selected = tab ? tab->selectedIndex() : TabBarController::NotFound;
    for (size_t i = 0; i < list.size(); ++i) {
        auto* control = static_cast<TabBarItemControl*>(itemViews_[i].get());
        control->setFrame(gfx::Rect(iw * static_cast<double>(i), 0, iw, h));
        control->show(*list[i], i == selected, tintColor());
    }
}

void TabBar::layoutSubviews() {
    const double w = bounds().width();
    backgroundView_->setFrame(gfx::Rect(0, 0, w, bounds().height()));
    // The line's height is the shadow image's height, or 0.5 points otherwise. Its negative y
    // places it just above the bar's top edge.
    const double lineH = shadowImage_ && !shadowImage_->isNull() ? shadowImage_->size().height : 0.5;
    shadowView_->setFrame(gfx::Rect(0, -lineH, w, lineH));
    refreshItems();
}

// When linked, the controller decides whether the bar is shown and applies it with
// View::setHidden, so this override is not reached again.
void TabBar::setHidden(bool hidden) {
    if (auto owner = controller_.lock()) {
        owner->tabBarHiddenAsked(hidden);
        return;
    }
    View::setHidden(hidden);
}

}  // namespace ui
