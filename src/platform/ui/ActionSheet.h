#pragma once
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class ActionSheet;
class Button;
class Label;

// Optional answers of an action sheet's delegate (empty defaults).
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    // A person chose a button, or tapped outside the sheet (the cancel index).
    virtual void clickedButtonAtIndex(ActionSheet& actionSheet, long buttonIndex) {}
    virtual void willDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) {}
    // After the sheet has slid away; it is off the screen.
    virtual void didDismissWithButtonIndex(ActionSheet& actionSheet, long buttonIndex) {}
};

// The phone's action sheet: a column of buttons rising from the bottom of the window over a
// dimming view. Button indexes follow the phone's rule: the destructive button (when given)
// is 0, the other buttons follow in order, the cancel button comes last, so its index equals
// the number of the entries before it. The cancel button is drawn apart at the bottom; a tap
// on the dimming view is a choice of the cancel button. Shown sheets stay alive until they
// are dismissed. `userData` carries what the app attaches to the menu (the entries behind
// the buttons).
class ActionSheet : public View {
public:
    static constexpr double kDismissDuration = 0.25;

    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles);
    ActionSheet() : ActionSheet({}, {}, {}, {}, {}) {}
    ~ActionSheet() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- buttons
    // Appends a button; returns its index.
    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return static_cast<long>(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index);
    long destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(long index);
    // -1 when every button is the cancel or the destructive one.
    long firstOtherButtonIndex() const;

    std::any userData;

    // ---- showing
    // Over the window of `view` (over `view` itself when it is in no window).
    void showInView(View* view);
    // Over the key window.
    void show();
    bool isVisible() const { return visible_; }
    // Closes the sheet as if `buttonIndex` had been chosen, without the clicked call.
    void dismissWithClickedButtonIndex(long buttonIndex, bool animated);

    // ---- test probe
    // The sheets on screen now, oldest first (the last one is on top).
    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();
    // The view the sheet was shown in (the key window for show()).
    std::shared_ptr<View> shownInView() const { return shownIn_.lock(); }
    bool tapButtonAtIndex(long index);
    bool tapButtonWithTitle(const std::string& title);
    // A tap on the dimming view, outside the buttons.
    bool tapOutside();
    std::shared_ptr<Button> buttonAtIndex(long index) const;
    const std::shared_ptr<View>& panel() const { return panel_; }

    void layoutSubviews() override;
    // The dimming view keeps the touches that fall on it from the screen below.
    void touchesBegan(const TouchSet& touches, const Event& event) override {}
    void touchesMoved(const TouchSet& touches, const Event& event) override {}
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override {}
    const char* typeName() const override { return "ActionSheet"; }

private:
    void rebuildButtons();
    void choose(long index);
    void present(View* host, View* shownIn);
    void finishDismissal(long buttonIndex);

    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    long cancelIndex_ = -1;
    long destructiveIndex_ = -1;
    bool visible_ = false;
    bool dismissing_ = false;
    std::weak_ptr<View> shownIn_;

    std::shared_ptr<View> panel_;
    std::shared_ptr<Label> titleLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace ui
