/*
 * Builds the centred alert box: title, message, an optional text field, and the buttons in a row
 * or a column with hairline separators. Titles live in buttonTitles_, with the cancel button first
 * when one is given; changing the titles or the cancel index rebuilds every button and separator.
 * show() adds the alert to the key window and to a process-wide list that keeps it alive until
 * finishDismissal. A tap then calls the delegate's clicked and will-dismiss answers, fades the
 * alert, and calls did-dismiss and the completion. An alert can only be shown once a shared_ptr
 * owns it.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace ui {
namespace alertview_detail {

// The box width is fixed, so every text and button width derives from it.
constexpr double kBoxWidth = 270;
constexpr double kSidePadding = 16;
constexpr double kButtonHeight = 44;

// Shown alerts, oldest first. The list keeps them alive until their dismissal is over.
std::vector<std::shared_ptr<AlertView>>& shownAlerts() {
    static std::vector<std::shared_ptr<AlertView>> list;
    return list;
}

// Installs the reset hook once per process. The hook moves the list into a local and clears it,
// then takes each alert off screen; no delegate answer or completion runs.
void ensureResetHook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    base::addResetHook([] {
        auto list = std::move(shownAlerts());
        shownAlerts().clear();
        for (auto& alert : list) alert->removeFromSuperview();
    });
}

gfx::Color buttonBlue() { return gfx::Color::fromRGB255(0, 122, 255); }
gfx::Color separatorGray() { return gfx::Color::withWhite(0.8f); }

}  // namespace alertview_detail

namespace ad = alertview_detail;

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    setBackgroundColor(gfx::Color::withWhite(0, 0.4f));
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    box_ = std::make_shared<View>();
    box_->setBackgroundColor(gfx::Color::withWhite(0.97f));
    box_->layer()->setCornerRadius(7);
    box_->setClipsToBounds(true);
    addSubview(box_);

    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(gfx::Font::boldSystem(17));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setText(title_);
    box_->addSubview(titleLabel_);

    messageLabel_ = std::make_shared<Label>();
    messageLabel_->setFont(gfx::Font::system(13));
    messageLabel_->setTextAlignment(gfx::TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setText(message_);
    box_->addSubview(messageLabel_);

    // The cancel button takes index 0 and the others follow. Example: cancel "Cancel" and others
    // {"OK"} give 0 "Cancel" and 1 "OK".
    if (!cancelButtonTitle.empty()) {
        buttonTitles_.push_back(std::move(cancelButtonTitle));
        cancelIndex_ = 0;
    }
    for (auto& other : otherButtonTitles) buttonTitles_.push_back(std::move(other));
    rebuildButtons();
}

AlertView::~AlertView() {
    // A button kept by someone else must not call back into a dead alert.
    for (auto& button : buttons_) button->removeAllTargets();
}

void AlertView::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    setNeedsLayout();
}

void AlertView::setMessage(std::string message) {
    message_ = std::move(message);
    messageLabel_->setText(message_);
    setNeedsLayout();
}

// Appended after every existing button; the cancel index does not move.
long AlertView::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    rebuildButtons();
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[static_cast<size_t>(index)];
}

// An index out of range means no cancel button (-1). The rebuild refreshes the bold font and the
// layout.
void AlertView::setCancelButtonIndex(long index) {
    cancelIndex_ = (index >= 0 && index < numberOfButtons()) ? index : -1;
    rebuildButtons();
}

// Example: cancel at 0 with three buttons gives 1; only a cancel button gives -1.
long AlertView::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelIndex_) return i;
    }
    return -1;
}

// Default drops the field. The other styles create it once and reuse it, switching only the secure
// entry. Layout places it under the message.
void AlertView::setAlertViewStyle(AlertViewStyle style) {
    style_ = style;
    if (style == AlertViewStyle::Default) {
        if (textField_) textField_->removeFromSuperview();
        textField_.reset();
    } else {
        if (!textField_) {
            textField_ = std::make_shared<TextField>();
            textField_->setBorderStyle(TextBorderStyle::Line);
            textField_->setFont(gfx::Font::system(13));
            textField_->setBackgroundColor(gfx::Color::white());
            box_->addSubview(textField_);
        }
        textField_->setSecureTextEntry(style == AlertViewStyle::SecureTextInput);
    }
    setNeedsLayout();
}

// Only index 0 exists, and it is null under the Default style.
std::shared_ptr<TextField> AlertView::textFieldAtIndex(long index) const {
    return index == 0 ? textField_ : nullptr;
}

std::shared_ptr<Button> AlertView::buttonAtIndex(long index) const {
    if (index < 0 || index >= static_cast<long>(buttons_.size())) return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

// Each button gets one separator, so separators_[row] always exists in layout. Old buttons lose
// their targets before removal, so none fires with a stale index.
void AlertView::rebuildButtons() {
    for (auto& button : buttons_) {
        button->removeAllTargets();
        button->removeFromSuperview();
    }
    for (auto& line : separators_) line->removeFromSuperview();
    buttons_.clear();
    separators_.clear();
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<Button>(ButtonType::System);
        button->setTitle(buttonTitles_[static_cast<size_t>(i)], ControlStateNormal);
        button->setTitleColor(ad::buttonBlue(), ControlStateNormal);
        button->titleLabel()->setFont(i == cancelIndex_ ? gfx::Font::boldSystem(17) : gfx::Font::system(17));
        // The buttons live and die with this alert (the destructor drops their actions).
        button->addTarget(ControlEventTouchUpInside, [this, i](Control&) { buttonTapped(i); });
        box_->addSubview(button);
        buttons_.push_back(button);
        auto line = std::make_shared<View>();
        line->setBackgroundColor(ad::separatorGray());
        box_->addSubview(line);
        separators_.push_back(line);
    }
    setNeedsLayout();
}

// y starts at a top padding of 20. The title is followed by a gap of 4 only when a message
// follows. The text field comes 12 below the text and is 28 high, and 20 more separate the text
// from the buttons.
void AlertView::layoutSubviews() {
    const double textWidth = ad::kBoxWidth - 2 * ad::kSidePadding;
    double y = 20;
    auto place = [&](Label& label, bool shown, double gapAfter) {
        label.setHidden(!shown);
        if (!shown) return;
        const gfx::Size size = label.sizeThatFits({textWidth, 0});
        label.setFrame(gfx::Rect(ad::kSidePadding, y, textWidth, size.height));
        y += size.height + gapAfter;
    };
    place(*titleLabel_, !title_.empty(), message_.empty() ? 0 : 4);
    place(*messageLabel_, !message_.empty(), 0);
    if (textField_) {
        y += 12;
        textField_->setFrame(gfx::Rect(ad::kSidePadding, y, textWidth, 28));
        y += 28;
    }
    y += 20;

    // Two buttons sit side by side (the cancel button on the left); otherwise they stack with
    // the cancel button at the bottom.
    const size_t count = buttons_.size();
    // The cancel button goes left: button 1 goes left when it is the cancel button, otherwise
    // button 0 does. Separator 0 runs across the top of the row, and separator 1 divides the two
    // halves.
    if (count == 2) {
        const size_t left = cancelIndex_ == 1 ? 1 : 0;
        const size_t right = 1 - left;
        const double half = ad::kBoxWidth / 2;
        buttons_[left]->setFrame(gfx::Rect(0, y, half, ad::kButtonHeight));
        buttons_[right]->setFrame(gfx::Rect(half, y, half, ad::kButtonHeight));
        separators_[0]->setFrame(gfx::Rect(0, y, ad::kBoxWidth, 0.5));
        separators_[1]->setFrame(gfx::Rect(half, y, 0.5, ad::kButtonHeight));
        y += ad::kButtonHeight;
    } else {
        // Rows hold the non-cancel buttons in index order, then the cancel button. Example: cancel
        // at 0 with buttons 1 and 2 gives rows 1, 2, 0. Each row's separator lies along its top
        // edge.
        std::vector<size_t> order;
        for (size_t i = 0; i < count; ++i) {
            if (static_cast<long>(i) != cancelIndex_) order.push_back(i);
        }
        if (cancelIndex_ >= 0 && static_cast<size_t>(cancelIndex_) < count) order.push_back(static_cast<size_t>(cancelIndex_));
        for (size_t row = 0; row < order.size(); ++row) {
            buttons_[order[row]]->setFrame(gfx::Rect(0, y, ad::kBoxWidth, ad::kButtonHeight));
            separators_[row]->setFrame(gfx::Rect(0, y, ad::kBoxWidth, 0.5));
            y += ad::kButtonHeight;
        }
    }
    // The box is centred and rounded to whole points. Example: bounds 320×480 with y = 150 give an
    // origin of (25, 165).
    const gfx::Rect b = bounds();
    box_->setFrame(gfx::Rect(std::round((b.width() - ad::kBoxWidth) / 2), std::round((b.height() - y) / 2),
                             ad::kBoxWidth, y));
}

void AlertView::show() { show(nullptr); }

// A call while the alert is visible returns before storing the new completion. Without a key
// window the alert is listed and marked visible but attached to no view, and the text field is
// focused only when the alert is in a window.
void AlertView::show(Completion completion) {
    if (visible_) return;
    auto self = std::static_pointer_cast<AlertView>(weak_from_this().lock());
    if (!self) {
        base::Log::line("AlertView: show() needs an alert made with std::make_shared");
        return;
    }
    ad::ensureResetHook();
    completion_ = std::move(completion);
    visible_ = true;
    dismissing_ = false;
    ad::shownAlerts().push_back(self);
    setAlpha(1);
    if (auto* window = Window::keyWindow()) {
        setFrame(window->bounds());
        window->addSubview(self);
    }
    setNeedsLayout();
    if (textField_ && window()) textField_->becomeFirstResponder();
}

// `keep` holds the alert through the delegate call and the dismissal; the guard makes taps during
// the fade do nothing.
void AlertView::buttonTapped(long index) {
    if (!visible_ || dismissing_) return;
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

// The text field gives up focus before the fade. An animated dismissal finishes after
// kDismissDuration.
void AlertView::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
    if (!visible_ || dismissing_) return;
    dismissing_ = true;
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    if (auto d = delegate_.lock()) d->willDismissWithButtonIndex(*this, buttonIndex);
    if (textField_ && textField_->isFirstResponder()) textField_->resignFirstResponder();
    if (!animated) {
        finishDismissal(buttonIndex);
        return;
    }
    View::animate(kDismissDuration, [this] { setAlpha(0); });
    // The loop owns this one-shot call, and with it the alert, until the fade is over.
    base::RunLoop::main().after(kDismissDuration, [self, buttonIndex] { self->finishDismissal(buttonIndex); });
}

// Returns at once on a second call. `self` keeps the alert alive past the erase. The completion is
// moved out before it runs, so it runs at most once, and a completion that shows the alert again
// keeps its new completion.
void AlertView::finishDismissal(long buttonIndex) {
    if (!visible_) return;
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    visible_ = false;
    dismissing_ = false;
    removeFromSuperview();
    std::erase(ad::shownAlerts(), self);
    if (auto d = delegate_.lock()) d->didDismissWithButtonIndex(*this, buttonIndex);
    if (auto completion = std::move(completion_)) completion(*this, buttonIndex);
}

// Alerts that are fading out are left out.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    std::vector<std::shared_ptr<AlertView>> out;
    for (auto& alert : ad::shownAlerts()) {
        if (!alert->dismissing_) out.push_back(alert);
    }
    return out;
}

// Fires the button's own action, the same path a real tap takes.
bool AlertView::tapButtonAtIndex(long index) {
    if (!visible_ || dismissing_ || index < 0 || index >= static_cast<long>(buttons_.size())) return false;
    buttons_[static_cast<size_t>(index)]->sendActionsForControlEvents(ControlEventTouchUpInside);
    return true;
}

// With duplicate titles, the first match wins.
bool AlertView::tapButtonWithTitle(const std::string& title) {
    auto it = std::find(buttonTitles_.begin(), buttonTitles_.end(), title);
    if (it == buttonTitles_.end()) return false;
    return tapButtonAtIndex(static_cast<long>(it - buttonTitles_.begin()));
}

}  // namespace ui
