/*
 * Draws and arranges a navigation bar. It owns a background view, a hairline view, a title label
 * and a back button, and reloadItems() rebuilds its left, right and title views from the owning
 * controller's top two view controllers. layoutItems() places the back button and left items from
 * the left, right items from the right, and the title in the middle between them. Hiding the bar
 * or changing its translucency asks the controller to lay out its content again.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/base/ResetHooks.h"
#include "platform/gfx/Context.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace ui {
namespace {

// Chevron geometry shared by the button's insets, its drawing and its minimum width in layout.
constexpr double kNavBackArrowLeft = 8;
constexpr double kNavBackArrowWidth = 13;
constexpr double kNavBackTitleGap = 6;

// Allocated once and never deleted; the reset hook puts the flag back to false.
bool& navBackArrowOnly() {
    static bool* flag = [] {
        auto* f = new bool(false);
        base::addResetHook([f] { *f = false; });
        return f;
    }();
    return *flag;
}

// Opaque only when the top byte of every 32-bit pixel is 0xFF; a null image counts as not opaque.
bool navImageIsOpaque(const gfx::Image& image) {
    if (!image) return false;
    const auto& bitmap = image.bitmap();
    for (int y = 0; y < bitmap->height(); ++y) {
        const std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < bitmap->width(); ++x) {
            if ((row[x] >> 24) != 0xFF) return false;
        }
    }
    return true;
}

// The back button: a chevron in the tint colour, then the title.
class NavigationBackButton : public Button {
public:
    NavigationBackButton() : Button(ButtonType::System) {
        setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
        // The second inset, 8 + 13 + 6 = 27, leaves room for the chevron and its gap before the
        // title.
        setContentEdgeInsets({0, kNavBackArrowLeft + kNavBackArrowWidth + kNavBackTitleGap, 0, kNavBackArrowLeft});
        titleLabel()->setFont(gfx::Font::system(17));
    }
    // Draws after the normal contents a round-capped stroke from (19, midY-10) to (10, midY) to
    // (19, midY+10): a left-pointing chevron 20 points tall. While highlighted, the tint's alpha
    // is cut to a fifth; save/restore keep the stroke settings local.
    void draw(gfx::Context& context, const gfx::Rect& rect) override {
        Button::draw(context, rect);
        const double midY = bounds().height() / 2;
        context.save();
        context.setStrokeColor(isHighlighted() ? tintColor().withAlpha(tintColor().a * 0.2f) : tintColor());
        context.setLineWidth(3);
        context.setLineCap(gfx::LineCap::Round);
        context.setLineJoin(gfx::LineJoin::Round);
        context.beginPath();
        context.moveTo(kNavBackArrowLeft + kNavBackArrowWidth - 2, midY - 10);
        context.addLineTo(kNavBackArrowLeft + 2, midY);
        context.addLineTo(kNavBackArrowLeft + kNavBackArrowWidth - 2, midY + 10);
        context.strokePath();
        context.restore();
    }
    const char* typeName() const override { return "NavigationBackButton"; }
};

}  // namespace

NavigationBar::NavigationBar(const gfx::Rect& frame) : View(frame) {
    backgroundView_ = std::make_shared<ImageView>();
    backgroundView_->setUserInteractionEnabled(false);
    addSubview(backgroundView_);
    shadowView_ = std::make_shared<ImageView>();
    shadowView_->setUserInteractionEnabled(false);
    addSubview(shadowView_);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(gfx::Font::boldSystem(17));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(titleLabel_);
    backButton_ = std::make_shared<NavigationBackButton>();
    backButton_->setHidden(true);
    addSubview(backButton_);
    // Finds the bar through the button's superview and the controller through a weak pointer, so
    // the lambda captures nothing; without a controller a tap does nothing.
    backButton_->addTarget(ControlEventTouchUpInside, [](Control& button) {
        auto* bar = dynamic_cast<NavigationBar*>(button.superview().get());
        if (!bar) return;
        if (auto nav = bar->controller_.lock()) nav->popViewControllerAnimated(true);
    });
    updateBackground();
}

NavigationBar::~NavigationBar() = default;

void NavigationBar::setTranslucent(bool translucent) {
    // Any call, even with the current value, counts as a choice and stops setBackgroundImage from
    // changing translucency later.
    translucentSet_ = true;
    if (translucent_ == translucent) return;
    translucent_ = translucent;
    updateBackground();
    controllerRelayout();
}

void NavigationBar::setBarTintColor(const gfx::Color& color) {
    barTint_ = color;
    updateBackground();
}

void NavigationBar::setBackgroundImage(const gfx::Image& image) {
    backgroundImage_ = image;
    // As on the phone: an opaque background picture makes a bar whose translucency was
    // never chosen opaque.
    if (!translucentSet_ && translucent_ && navImageIsOpaque(image)) {
        translucent_ = false;
        controllerRelayout();
    }
    updateBackground();
}

void NavigationBar::setShadowImage(std::optional<gfx::Image> image) {
    shadowImage_ = std::move(image);
    updateBackground();
    setNeedsLayout();
}

void NavigationBar::setTitleTextAttributes(const TitleTextAttributes& attributes) {
    titleAttributes_ = attributes;
    reloadItems();
}

void NavigationBar::setHidden(bool hidden) {
    if (hidden == isHidden()) return;
    View::setHidden(hidden);
    controllerRelayout();
}

void NavigationBar::setBackButtonsShowOnlyArrow(bool on) { navBackArrowOnly() = on; }
bool NavigationBar::backButtonsShowOnlyArrow() { return navBackArrowOnly(); }

std::shared_ptr<View> NavigationBar::titleView() const {
    if (customTitleView_) return customTitleView_;
    return titleLabel_;
}

std::shared_ptr<Button> NavigationBar::backButton() const { return showsBack_ ? backButton_ : nullptr; }

void NavigationBar::controllerRelayout() {
    if (auto nav = controller_.lock()) nav->layoutContent();
}

// With neither a tint nor an image, the background is off-white, at 85% alpha when translucent.
// Without a shadow image the hairline is a 30% black fill; a shadow image that is null or has zero
// height hides it.
void NavigationBar::updateBackground() {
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
        shadowView_->setHidden(shadowImage_->isNull() || shadowImage_->size().height <= 0);
    }
    setNeedsLayout();
}

// Removes only the views still parented here, then rebuilds from the stack: the top view
// controller gives the title and items, and the one below it gives the back title.
void NavigationBar::reloadItems() {
    for (auto& v : leftViews_) {
        if (v->superview().get() == this) v->removeFromSuperview();
    }
    for (auto& v : rightViews_) {
        if (v->superview().get() == this) v->removeFromSuperview();
    }
    if (customTitleView_ && customTitleView_->superview().get() == this) customTitleView_->removeFromSuperview();
    customTitleView_.reset();
    left_.clear();
    right_.clear();
    leftViews_.clear();
    rightViews_.clear();
    showsBack_ = false;

    auto nav = controller_.lock();
    std::shared_ptr<ViewController> top, below;
    if (nav) {
        const auto& stack = nav->viewControllers();
        if (!stack.empty()) top = stack.back();
        if (stack.size() >= 2) below = stack[stack.size() - 2];
    }
    const gfx::Color tint = tintColor();
    auto place = [&](const std::vector<std::shared_ptr<BarButtonItem>>& items, std::vector<Placed>& out,
                     std::vector<std::shared_ptr<View>>& views) {
        for (const auto& item : items) {
            if (!item) continue;
            if (item->isSpace()) {
                // A space keeps only a width, its own when fixed and 0 otherwise; layout treats it
                // as a break in the item spacing.
                out.push_back({nullptr, item->systemItem() == BarButtonSystemItem::FixedSpace ? item->width() : 0});
                continue;
            }
            item->applyBarTint(tint);
            auto view = item->barView();
            if (!view) continue;
            addSubview(view);
            out.push_back({view, 0});
            views.push_back(view);
        }
    };

    std::string title;
    if (top) {
        NavigationItem& item = top->navigationItem();
        title = item.title().empty() ? top->title() : item.title();
        if (item.titleView()) {
            customTitleView_ = item.titleView();
            addSubview(customTitleView_);
        }
        place(item.leftBarButtonItems(), left_, leftViews_);
        // Shown only with no left items, a view controller below, and an item that does not hide
        // it; so the back button and left items never both show.
        if (left_.empty() && below && !item.hidesBackButton()) {
            showsBack_ = true;
            std::string backTitle;
            NavigationItem& belowItem = below->navigationItem();
            // The back title is taken from the back item, else the below item's title, else the
            // view controller's title, else a fixed fallback; arrow-only mode then empties it.
            if (belowItem.backBarButtonItem()) {
                backTitle = belowItem.backBarButtonItem()->title();
            } else {
                backTitle = belowItem.title().empty() ? below->title() : belowItem.title();
                if (backTitle.empty()) backTitle = "返回";
            }
            if (backButtonsShowOnlyArrow()) backTitle.clear();
            backButton_->setTintColor(tint);
            backButton_->setTitle(backTitle.empty() ? std::nullopt : std::optional<std::string>(backTitle),
                                  ControlStateNormal);
            backButton_->setTitleColor(tint, ControlStateNormal);
            const gfx::Point offset = BarButtonItem::backButtonTitlePositionAdjustment();
            // Shifts the title by the offset without resizing it, by insetting one side and
            // outsetting the opposite one.
            backButton_->setTitleEdgeInsets({offset.y, offset.x, -offset.y, -offset.x});
        }
        place(item.rightBarButtonItems(), right_, rightViews_);
    }
    backButton_->setHidden(!showsBack_);
    titleLabel_->setText(title);
    titleLabel_->setFont(titleAttributes_.font.value_or(gfx::Font::boldSystem(17)));
    titleLabel_->setTextColor(titleAttributes_.foregroundColor.value_or(gfx::Color::black()));
    titleLabel_->setHidden(customTitleView_ != nullptr);
    // Views the bar shows stay above the background and the hairline.
    bringSubviewToFront(titleLabel_.get());
    bringSubviewToFront(backButton_.get());
    for (auto& v : leftViews_) bringSubviewToFront(v.get());
    for (auto& v : rightViews_) bringSubviewToFront(v.get());
    if (customTitleView_) bringSubviewToFront(customTitleView_.get());
    layoutItems();
}

void NavigationBar::layoutSubviews() { layoutItems(); }

void NavigationBar::layoutItems() {
    const double w = bounds().width();
    const double h = bounds().height();
    // The background also fills the status bar's strip above the bar.
    const double above = std::max(0.0, frame().y());
    // Example: a bar at y 20 and 44 tall gets a background from -20 to 44, 64 points tall.
    backgroundView_->setFrame(gfx::Rect(0, -above, w, h + above));
    const double shadowH = shadowImage_ && !shadowImage_->isNull() ? shadowImage_->size().height : 0.5;
    shadowView_->setFrame(gfx::Rect(0, h, w, shadowH));

    const double margin = edgeMargin(w);
    double leftEnd = 0;
    if (showsBack_) {
        const gfx::Size fit = backButton_->sizeThatFits({0, 0});
        // Never narrower than 8*2 + 13 = 29, so the chevron alone still fits.
        const double bw = std::max(fit.width, kNavBackArrowLeft * 2 + kNavBackArrowWidth);
        backButton_->setFrame(gfx::Rect(0, 0, bw, h));
        leftEnd = bw;
    }
    double x = margin;
    // kItemSpacing goes only between two adjacent views; a space adds its width instead and resets
    // that.
    bool afterView = false;
    for (const auto& p : left_) {
        if (!p.view) {
            x += p.space;
            afterView = false;
            continue;
        }
        if (afterView) x += kItemSpacing;
        const gfx::Size s = p.view->frame().size;
        p.view->setFrame(gfx::Rect(x, (h - s.height) / 2, s.width, s.height));
        x += s.width;
        leftEnd = std::max(leftEnd, x);
        afterView = true;
    }
    double rightStart = w;
    x = w - margin;
    afterView = false;
    for (const auto& p : right_) {
        if (!p.view) {
            x -= p.space;
            afterView = false;
            continue;
        }
        if (afterView) x -= kItemSpacing;
        const gfx::Size s = p.view->frame().size;
        x -= s.width;
        p.view->setFrame(gfx::Rect(x, (h - s.height) / 2, s.width, s.height));
        rightStart = std::min(rightStart, x);
        afterView = true;
    }

    // The title sits in the middle of the bar, pushed aside only by items it would cover.
    std::shared_ptr<View> title = titleView();
    gfx::Size size = customTitleView_ ? customTitleView_->frame().size : titleLabel_->sizeThatFits({0, 0});
    // Keeps the title one item spacing clear of items on either side. The label is narrowed to fit
    // between them and given the bar's height; a custom view keeps its size.
    const double lo = leftEnd + (leftEnd > 0 ? kItemSpacing : 0);
    const double hi = rightStart - (rightStart < w ? kItemSpacing : 0);
    if (!customTitleView_) {
        size.width = std::min(size.width, std::max(0.0, hi - lo));
        size.height = h;
    }
    // Centred, then pushed right of lo, then left of hi but never before lo. Example: w 320, width
    // 100, lo 120: the centred x of 110 becomes 120.
    double tx = (w - size.width) / 2;
    if (tx < lo) tx = lo;
    if (tx + size.width > hi) tx = std::max(lo, hi - size.width);
    title->setFrame(gfx::Rect(tx, (h - size.height) / 2, size.width, size.height));
}

}  // namespace ui
