/*
 * Builds and runs the bottom action sheet: a dimming view holding a clear panel with an optional
 * title label and one button per entry of buttonTitles_. Any change to the titles or to the cancel
 * or destructive index rebuilds every button, and layoutSubviews stacks them with the cancel
 * button set apart at the bottom. Showing puts a shared pointer into a process-wide list that
 * keeps the sheet alive. A choice runs choose, then dismissWithClickedButtonIndex, then
 * finishDismissal, which calls the delegate's answers in that order and drops the sheet from the
 * list. A sheet can only be shown once a shared_ptr owns it.
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace ui {
namespace actionsheet_detail {

// The panel's inset from the sides and bottom, the extra gap above the cancel button, and the
// title's side padding when it is measured.
constexpr double kMargin = 8;
constexpr double kRowHeight = 50;

// Sheets shown and not yet fully dismissed, oldest first; the shared pointers keep each sheet
// alive while its delegate may still be called.
std::vector<std::shared_ptr<ActionSheet>>& shownSheets() {
    static std::vector<std::shared_ptr<ActionSheet>> list;
    return list;
}

// Installs the reset hook once per process. The hook moves the list into a local and clears it,
// then takes each sheet off screen; the local keeps every sheet alive until the loop ends. No
// delegate answer is called.
void ensureResetHook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    base::addResetHook([] {
        auto list = std::move(shownSheets());
        shownSheets().clear();
        for (auto& sheet : list) sheet->removeFromSuperview();
    });
}

}  // namespace actionsheet_detail

namespace asd = actionsheet_detail;

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                         std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    setBackgroundColor(gfx::Color::withWhite(0, 0.4f));
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    panel_ = std::make_shared<View>();
    panel_->setBackgroundColor(gfx::Color::clear());
    addSubview(panel_);

    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(gfx::Font::system(13));
    titleLabel_->setTextColor(gfx::Color::gray());
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setBackgroundColor(gfx::Color::white());
    titleLabel_->setText(title_);
    panel_->addSubview(titleLabel_);

    // Titles are stored destructive first, the others in order, cancel last. Example: destructive
    // "Delete", others {"Share"}, cancel "Cancel" give indexes 0, 1 and 2, so destructiveIndex_ is
    // 0 and cancelIndex_ is 2. An empty title means no button of that kind.
    if (!destructiveButtonTitle.empty()) {
        buttonTitles_.push_back(std::move(destructiveButtonTitle));
        destructiveIndex_ = 0;
    }
    for (auto& other : otherButtonTitles) buttonTitles_.push_back(std::move(other));
    if (!cancelButtonTitle.empty()) {
        buttonTitles_.push_back(std::move(cancelButtonTitle));
        cancelIndex_ = numberOfButtons() - 1;
    }
    rebuildButtons();
}

// Clears the actions, so a button still held elsewhere can no longer call choose() on a destroyed
// sheet.
ActionSheet::~ActionSheet() {
    for (auto& button : buttons_) button->removeAllTargets();
}

void ActionSheet::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    setNeedsLayout();
}

// The new button goes after every existing one, including a cancel button: with cancel at 2, the
// added button gets 3 and cancel stays at 2.
long ActionSheet::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    rebuildButtons();
    return numberOfButtons() - 1;
}

std::string ActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[static_cast<size_t>(index)];
}

// An index out of range means no cancel button (-1). The rebuild refreshes the bold font and the
// layout.
void ActionSheet::setCancelButtonIndex(long index) {
    cancelIndex_ = (index >= 0 && index < numberOfButtons()) ? index : -1;
    rebuildButtons();
}

void ActionSheet::setDestructiveButtonIndex(long index) {
    destructiveIndex_ = (index >= 0 && index < numberOfButtons()) ? index : -1;
    rebuildButtons();
}

// Example: three buttons with destructive 0 and cancel 2 give 1.
long ActionSheet::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    }
    return -1;
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(long index) const {
    if (index < 0 || index >= static_cast<long>(buttons_.size())) return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

// The old buttons lose their targets and views first, so none can fire with a stale index. The
// destructive button is red and the others system blue; the cancel button's title is bold. Each
// action captures this sheet and its own index.
void ActionSheet::rebuildButtons() {
    for (auto& button : buttons_) {
        button->removeAllTargets();
        button->removeFromSuperview();
    }
    buttons_.clear();
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<Button>(ButtonType::System);
        button->setTitle(buttonTitles_[static_cast<size_t>(i)], ControlStateNormal);
        const gfx::Color color = i == destructiveIndex_ ? gfx::Color::red() : gfx::Color::fromRGB255(0, 122, 255);
        button->setTitleColor(color, ControlStateNormal);
        button->titleLabel()->setFont(i == cancelIndex_ ? gfx::Font::boldSystem(20) : gfx::Font::system(20));
        button->setBackgroundColor(gfx::Color::white());
        // The buttons live and die with this sheet (the destructor drops their actions).
        button->addTarget(ControlEventTouchUpInside, [this, i](Control&) { choose(i); });
        panel_->addSubview(button);
        buttons_.push_back(button);
    }
    setNeedsLayout();
}

// y grows from the panel's top. The title is its fitted height plus 14 above and below. Rows are
// 50 high with 0.5 gaps, through which the clear panel shows the dimming. Example: width 320 with
// two other buttons and a cancel button gives a row width of 304, rows at 0 and 50.5, cancel at
// 109, and y = 159. The panel then sits at (8, height − 167).
void ActionSheet::layoutSubviews() {
    const gfx::Rect b = bounds();
    const double width = std::max(0.0, b.width() - 2 * asd::kMargin);
    double y = 0;
    titleLabel_->setHidden(title_.empty());
    if (!title_.empty()) {
        const double h = titleLabel_->sizeThatFits({width - 2 * asd::kMargin, 0}).height + 2 * 14;
        titleLabel_->setFrame(gfx::Rect(0, y, width, h));
        y += h + 0.5;
    }
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i == cancelIndex_) continue;
        buttons_[static_cast<size_t>(i)]->setFrame(gfx::Rect(0, y, width, asd::kRowHeight));
        y += asd::kRowHeight + 0.5;
    }
    if (cancelIndex_ >= 0) {
        y += asd::kMargin;
        buttons_[static_cast<size_t>(cancelIndex_)]->setFrame(gfx::Rect(0, y, width, asd::kRowHeight));
        y += asd::kRowHeight;
    }
    panel_->setFrame(gfx::Rect(asd::kMargin, b.height() - asd::kMargin - y, width, y));
}

// The sheet covers the window of `view` when it has one. shownIn_ still records `view` itself.
void ActionSheet::showInView(View* view) {
    if (!view) {
        base::Log::line("ActionSheet: showInView() without a view");
        return;
    }
    View* host = view->window() ? static_cast<View*>(view->window()) : view;
    present(host, view);
}

// With no key window, present() has no host: the sheet is marked visible and listed but is added
// to no view.
void ActionSheet::show() {
    Window* window = Window::keyWindow();
    present(window, window);
}

// Alpha goes back to 1 because an animated dismissal left it at 0.
void ActionSheet::present(View* host, View* shownIn) {
    if (visible_) return;
    auto self = std::static_pointer_cast<ActionSheet>(weak_from_this().lock());
    if (!self) {
        base::Log::line("ActionSheet: showing needs a sheet made with std::make_shared");
        return;
    }
    asd::ensureResetHook();
    visible_ = true;
    dismissing_ = false;
    shownIn_ = shownIn ? shownIn->weak_from_this() : std::weak_ptr<View>();
    asd::shownSheets().push_back(self);
    setAlpha(1);
    if (host) {
        setFrame(host->bounds());
        host->addSubview(self);
    }
    setNeedsLayout();
}

// `keep` holds the sheet through both calls. The delegate hears the choice before the dismissal
// starts, and the guard turns taps during the fade into no-ops.
void ActionSheet::choose(long index) {
    if (!visible_ || dismissing_) return;
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

// dismissing_ is set at once, so further taps and visibleSheets() ignore the sheet. An animated
// dismissal fades alpha to 0 and finishes after kDismissDuration; the delayed call holds `self`
// until then.
void ActionSheet::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
    if (!visible_ || dismissing_) return;
    dismissing_ = true;
    auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    if (auto d = delegate_.lock()) d->willDismissWithButtonIndex(*this, buttonIndex);
    if (!animated) {
        finishDismissal(buttonIndex);
        return;
    }
    View::animate(kDismissDuration, [this] { setAlpha(0); });
    base::RunLoop::main().after(kDismissDuration, [self, buttonIndex] { self->finishDismissal(buttonIndex); });
}

// Returns at once on a second call. `self` keeps the sheet alive past the erase, which may drop
// its last reference, so the delegate call still has a live sheet.
void ActionSheet::finishDismissal(long buttonIndex) {
    if (!visible_) return;
    auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    visible_ = false;
    dismissing_ = false;
    removeFromSuperview();
    std::erase(asd::shownSheets(), self);
    if (auto d = delegate_.lock()) d->didDismissWithButtonIndex(*this, buttonIndex);
}

void ActionSheet::touchesEnded(const TouchSet& touches, const Event& event) {
    // Touches that began on the dimming view (or the panel's gaps) end here; one that lifts
    // outside the panel is a choice of the cancel button.
    for (const auto& touch : touches) {
        // With no cancel button, cancelIndex_ is -1 and the delegate is told -1.
        const gfx::Point p = touch->locationInView(this);
        if (!panel_->frame().contains(p)) {
            choose(cancelIndex_);
            return;
        }
    }
}

// Sheets that are fading out are left out.
std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() {
    std::vector<std::shared_ptr<ActionSheet>> out;
    for (auto& sheet : asd::shownSheets()) {
        if (!sheet->dismissing_) out.push_back(sheet);
    }
    return out;
}

// Fires the button's own action, the same path a real tap takes.
bool ActionSheet::tapButtonAtIndex(long index) {
    if (!visible_ || dismissing_ || index < 0 || index >= static_cast<long>(buttons_.size())) return false;
    buttons_[static_cast<size_t>(index)]->sendActionsForControlEvents(ControlEventTouchUpInside);
    return true;
}

// With duplicate titles, the first match wins.
bool ActionSheet::tapButtonWithTitle(const std::string& title) {
    auto it = std::find(buttonTitles_.begin(), buttonTitles_.end(), title);
    if (it == buttonTitles_.end()) return false;
    return tapButtonAtIndex(static_cast<long>(it - buttonTitles_.begin()));
}

// Same path as a touch lifted outside the panel; the index is -1 when there is no cancel button.
bool ActionSheet::tapOutside() {
    if (!visible_ || dismissing_) return false;
    choose(cancelIndex_);
    return true;
}

}  // namespace ui
