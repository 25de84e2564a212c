/*
 * Builds the overlay as a clear full-size view holding a rounded bezel with a spinner, two labels
 * and an optional custom view, and runs it through four states. show goes from Hidden to
 * WaitingForGrace on a grace timer, or straight to reveal, which sets Shown and fades alpha in.
 * hide goes from Shown to Hiding on a fade timer, or straight to done, which sets Hidden, may
 * remove the view and runs the completion once. host_ and removedByHide_ let reveal put an overlay
 * that hide removed back on its last view. Overlays are recorded weakly in a process-wide
 * registry, emptied by a reset hook, for shownHUDs.
 */
#include "platform/ui/ProgressHUD.h"

#include <algorithm>
#include <cmath>

#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

namespace ui {
namespace progresshud_detail {

// Points between neighbouring parts of the box.
constexpr double kPadding = 4;

// Overlays that have been shown, oldest first, held weakly: their views own them.
std::vector<std::weak_ptr<ProgressHUD>>& registry() {
    static std::vector<std::weak_ptr<ProgressHUD>> list;
    return list;
}

void ensureResetHook() {
    // The flag makes the hook be added once, however many overlays are shown.
    static bool installed = false;
    if (installed) return;
    installed = true;
    base::addResetHook([] { registry().clear(); });
}

}  // namespace progresshud_detail

namespace phd = progresshud_detail;

ProgressHUD::ProgressHUD(const gfx::Rect& frame) : View(frame) {
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);
    // Starts invisible; only reveal raises alpha to 1.
    setAlpha(0);
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    bezel_ = std::make_shared<View>();
    bezel_->setBackgroundColor(gfx::Color::withWhite(0, 0.8f));
    bezel_->layer()->setCornerRadius(10);
    addSubview(bezel_);

    indicator_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    // A stopped spinner stays visible; updateIndicator shows or hides it by mode.
    indicator_->setHidesWhenStopped(false);
    bezel_->addSubview(indicator_);

    label_ = std::make_shared<Label>();
    label_->setFont(gfx::Font::boldSystem(16));
    label_->setTextColor(gfx::Color::white());
    label_->setTextAlignment(gfx::TextAlignment::Center);
    label_->setOpaque(false);
    bezel_->addSubview(label_);

    detailsLabel_ = std::make_shared<Label>();
    detailsLabel_->setFont(gfx::Font::boldSystem(12));
    detailsLabel_->setTextColor(gfx::Color::white());
    detailsLabel_->setTextAlignment(gfx::TextAlignment::Center);
    detailsLabel_->setNumberOfLines(0);
    detailsLabel_->setOpaque(false);
    bezel_->addSubview(detailsLabel_);
    updateIndicator();
}

// Uses the view's bounds, since the overlay is meant to sit in that view's coordinate space.
ProgressHUD::ProgressHUD(View* view) : ProgressHUD(view ? view->bounds() : gfx::Rect()) {}

ProgressHUD::~ProgressHUD() {
    // Stops the pending grace and fade timers.
    if (graceTimer_) graceTimer_->invalidate();
    if (fadeTimer_) fadeTimer_->invalidate();
}

// ---- class operations

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View* view, bool animated) {
    auto hud = std::make_shared<ProgressHUD>(view);
    hud->setRemoveFromSuperViewOnHide(true);
    // With no view, show still runs on the detached overlay, so its state becomes Shown.
    if (view) view->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(View* view) {
    std::vector<std::shared_ptr<ProgressHUD>> out;
    if (!view) return out;
    for (const auto& sub : view->subviews()) {
        // Only direct subviews are collected, in subview order, so the last one found is the
        // topmost.
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub)) out.push_back(hud);
    }
    return out;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(View* view) {
    auto all = allHUDsForView(view);
    return all.empty() ? nullptr : all.back();
}

bool ProgressHUD::hideHUDForView(View* view, bool animated) {
    auto all = allHUDsForView(view);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // Searches from the topmost down, skipping overlays that are Hiding or Hidden.
        if ((*it)->state_ == State::Shown || (*it)->state_ == State::WaitingForGrace) {
            (*it)->setRemoveFromSuperViewOnHide(true);
            (*it)->hide(animated);
            return true;
        }
    }
    return false;
}

size_t ProgressHUD::hideAllHUDsForView(View* view, bool animated) {
    auto all = allHUDsForView(view);
    // Every overlay counts, including ones already hidden or fading out; each one gets hide again.
    for (auto& hud : all) {
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(animated);
    }
    return all.size();
}

// ---- showing and hiding

void ProgressHUD::show(bool animated) {
    phd::ensureResetHook();
    // Cancelling the fade also leaves the state at Hiding. The grace branch below needs Hidden, so
    // an overlay shown during its fade is revealed at once, without a grace wait.
    if (fadeTimer_) {
        // Shown again while fading out: the fade must not finish the hide.
        fadeTimer_->invalidate();
        fadeTimer_.reset();
    }
    // Already shown or waiting: nothing more, and no second grace timer is started.
    if (state_ == State::Shown || state_ == State::WaitingForGrace) return;
    if (graceTime_ > 0 && state_ == State::Hidden) {
        state_ = State::WaitingForGrace;
        // The timer keeps only a weak reference. It reveals only if the state is still
        // WaitingForGrace, and hide also cancels it, so an overlay hidden within the grace time
        // never appears.
        std::weak_ptr<View> weak = weak_from_this();
        graceTimer_ = base::RunLoop::main().after(graceTime_, [weak, animated] {
            auto strong = std::static_pointer_cast<ProgressHUD>(weak.lock());
            if (strong && strong->state_ == State::WaitingForGrace) strong->reveal(animated);
        });
        return;
    }
    reveal(animated);
}

void ProgressHUD::reveal(bool animated) {
    auto self = std::static_pointer_cast<ProgressHUD>(weak_from_this().lock());
    // Goes back on host_ only when done removed it and nothing has added it elsewhere since; if
    // that view is gone, the overlay stays detached.
    if (self && removedByHide_ && !superview()) {
        if (auto host = host_.lock()) host->addSubview(self);
    }
    removedByHide_ = false;
    state_ = State::Shown;
    // Registered on its first reveal only, which keeps shownHUDs in first-shown order.
    if (self && !registered_) {
        registered_ = true;
        phd::registry().push_back(self);
    }
    updateIndicator();
    setNeedsLayout();
    if (animated) View::animate(kAnimationDuration, [this] { setAlpha(1); });
    else View::performWithoutAnimation([this] { setAlpha(1); });
}

void ProgressHUD::hide(bool animated) {
    // A pending grace wait is cancelled, so a waiting overlay goes straight to done without
    // appearing.
    if (graceTimer_) {
        graceTimer_->invalidate();
        graceTimer_.reset();
    }
    switch (state_) {
    case State::Hiding:
        return;
    case State::Shown:
        if (animated) {
            // While Hiding, done runs when the fade timer fires kAnimationDuration later; a second
            // hide during the fade does nothing.
            state_ = State::Hiding;
            View::animate(kAnimationDuration, [this] { setAlpha(0); });
            std::weak_ptr<View> weak = weak_from_this();
            fadeTimer_ = base::RunLoop::main().after(kAnimationDuration, [weak] {
                if (auto strong = std::static_pointer_cast<ProgressHUD>(weak.lock())) strong->done();
            });
            return;
        }
        done();
        return;
    case State::WaitingForGrace:
    case State::Hidden:
        // Even an overlay that never appeared gets done, so its removal and completion still
        // happen.
        done();
        return;
    }
}

void ProgressHUD::hide(bool animated, double afterDelay) {
    // The timer is not stored, so a show within the delay does not cancel it: when it fires, the
    // overlay is hidden again.
    std::weak_ptr<View> weak = weak_from_this();
    base::RunLoop::main().after(afterDelay, [weak, animated] {
        if (auto strong = std::static_pointer_cast<ProgressHUD>(weak.lock())) strong->hide(animated);
    });
}

void ProgressHUD::done() {
    // Holds a strong reference so that removeFromSuperview, which may drop the last owner, cannot
    // destroy the overlay in the middle of this method.
    auto keep = weak_from_this().lock();
    fadeTimer_.reset();
    state_ = State::Hidden;
    View::performWithoutAnimation([this] { setAlpha(0); });
    indicator_->stopAnimating();
    if (removeFromSuperViewOnHide_ && superview()) {
        // removingSelf_ tells didMoveToSuperview that this removal is hide's own; removedByHide_
        // is set afterwards so reveal can put the overlay back.
        removingSelf_ = true;
        removeFromSuperview();
        removingSelf_ = false;
        removedByHide_ = true;
    }
    // The completion is moved out and cleared before it runs, so it runs once and may set a new
    // completion.
    if (auto completion = std::move(completion_)) {
        completion_ = nullptr;
        completion();
    }
}

void ProgressHUD::didMoveToSuperview() {
    if (auto parent = superview()) {
        // Remembers the newest parent and resizes to cover all of its bounds.
        host_ = parent;
        removedByHide_ = false;
        setFrame(parent->bounds());
        setNeedsLayout();
    } else if (!removingSelf_) {
        // Taken out by someone else: a later show() must not put it back.
        removedByHide_ = false;
    }
}

std::shared_ptr<View> ProgressHUD::hostView() const {
    if (auto parent = superview()) return parent;
    return host_.lock();
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::shownHUDs() {
    std::vector<std::shared_ptr<ProgressHUD>> out;
    auto& list = phd::registry();
    // Drops dead entries, then keeps only overlays in Shown, leaving out those waiting for grace
    // or fading out.
    std::erase_if(list, [](const auto& weak) { return weak.expired(); });
    for (auto& weak : list) {
        auto hud = weak.lock();
        if (hud && hud->isShown()) out.push_back(hud);
    }
    return out;
}

// ---- content

void ProgressHUD::setMode(ProgressHUDMode mode) {
    mode_ = mode;
    updateIndicator();
    setNeedsLayout();
}

void ProgressHUD::setLabelText(std::string text) {
    labelText_ = std::move(text);
    label_->setText(labelText_);
    setNeedsLayout();
}

void ProgressHUD::setDetailsLabelText(std::string text) {
    detailsText_ = std::move(text);
    detailsLabel_->setText(detailsText_);
    setNeedsLayout();
}

const gfx::Font& ProgressHUD::labelFont() const { return label_->font(); }

void ProgressHUD::setLabelFont(const gfx::Font& font) {
    label_->setFont(font);
    setNeedsLayout();
}

const gfx::Font& ProgressHUD::detailsLabelFont() const { return detailsLabel_->font(); }

void ProgressHUD::setDetailsLabelFont(const gfx::Font& font) {
    detailsLabel_->setFont(font);
    setNeedsLayout();
}

void ProgressHUD::setLabelColor(const gfx::Color& color) { label_->setTextColor(color); }
void ProgressHUD::setDetailsLabelColor(const gfx::Color& color) { detailsLabel_->setTextColor(color); }

void ProgressHUD::setCustomView(std::shared_ptr<View> view) {
    // The old custom view is detached before it is replaced.
    if (customView_) customView_->removeFromSuperview();
    customView_ = std::move(view);
    updateIndicator();
    setNeedsLayout();
}

void ProgressHUD::setXOffset(double offset) {
    xOffset_ = offset;
    setNeedsLayout();
}

void ProgressHUD::setYOffset(double offset) {
    yOffset_ = offset;
    setNeedsLayout();
}

void ProgressHUD::setMargin(double margin) {
    margin_ = margin;
    setNeedsLayout();
}

void ProgressHUD::updateIndicator() {
    const bool spinner = mode_ == ProgressHUDMode::Indeterminate;
    indicator_->setHidden(!spinner);
    // The spinner turns only while Shown, so it stays still during a grace wait.
    if (spinner && state_ == State::Shown) indicator_->startAnimating();
    else indicator_->stopAnimating();
    if (customView_) {
        const bool custom = mode_ == ProgressHUDMode::CustomView;
        // The custom view is in the bezel only in CustomView mode; in any other mode it is taken
        // out.
        if (custom && customView_->superview() != bezel_) bezel_->addSubview(customView_);
        if (!custom) customView_->removeFromSuperview();
    }
}

// The box: indicator, label and details stacked and centred, `margin` around them, a few
// points between the parts that are there; the details wrap inside the room left.
void ProgressHUD::layoutSubviews() {
    const gfx::Rect all = bounds();
    // Leaves one margin outside the box and one inside it on each side: bounds 320 wide with
    // margin 20 give 240.
    const double maxWidth = std::max(0.0, all.width() - 4 * margin_);

    gfx::Size indicatorSize;
    View* indicatorView = nullptr;
    if (mode_ == ProgressHUDMode::Indeterminate) {
        indicatorView = indicator_.get();
        indicatorSize = indicator_->sizeThatFits({});
    } else if (mode_ == ProgressHUDMode::CustomView && customView_) {
        indicatorView = customView_.get();
        indicatorSize = customView_->bounds().size;
    }

    gfx::Size labelSize;
    if (!labelText_.empty()) {
        // The label is one line at its natural width, capped at maxWidth.
        labelSize = label_->sizeThatFits({0, 0});
        labelSize.width = std::min(labelSize.width, maxWidth);
    }
    gfx::Size detailsSize;
    if (!detailsText_.empty()) {
        detailsSize = detailsLabel_->sizeThatFits({maxWidth, 0});
        // The details get the height left after four margins, the label and the indicator.
        const double room = std::max(0.0, all.height() - 4 * margin_ - labelSize.height - indicatorSize.height);
        detailsSize.width = std::min(detailsSize.width, maxWidth);
        detailsSize.height = std::min(detailsSize.height, room);
    }

    double width = std::max({indicatorSize.width, labelSize.width, detailsSize.width});
    double height = indicatorSize.height;
    // Padding goes only between parts that are there. Say indicator 37, label 20, no details and
    // margin 20: 37 + 4 + 20 + 40 = 101 high.
    if (labelSize.height > 0 && indicatorSize.height > 0) height += phd::kPadding;
    height += labelSize.height;
    if (detailsSize.height > 0 && (labelSize.height > 0 || indicatorSize.height > 0)) height += phd::kPadding;
    height += detailsSize.height;
    width += 2 * margin_;
    height += 2 * margin_;

    // The box is centred on whole points, then moved by the offsets.
    bezel_->setFrame(gfx::Rect(std::round((all.width() - width) / 2) + xOffset_,
                               std::round((all.height() - height) / 2) + yOffset_, width, height));
    double y = margin_;
    if (indicatorView) {
        indicatorView->setFrame(
            gfx::Rect(std::round((width - indicatorSize.width) / 2), y, indicatorSize.width, indicatorSize.height));
        y += indicatorSize.height + (labelSize.height > 0 ? phd::kPadding : 0);
    }
    label_->setHidden(labelText_.empty());
    label_->setFrame(gfx::Rect(std::round((width - labelSize.width) / 2), y, labelSize.width, labelSize.height));
    y += labelSize.height;
    // y above margin means something sits above the details, so padding goes between them.
    if (detailsSize.height > 0 && y > margin_) y += phd::kPadding;
    detailsLabel_->setHidden(detailsText_.empty());
    detailsLabel_->setFrame(
        gfx::Rect(std::round((width - detailsSize.width) / 2), y, detailsSize.width, detailsSize.height));
}

}  // namespace ui
