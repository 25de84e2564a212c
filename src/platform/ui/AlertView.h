#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class AlertView;
class Button;
class Label;
class TextField;

// Optional answers of an alert's delegate (empty defaults). Indexes are button indexes: the
// cancel button is 0 when the alert has one, the other buttons follow in order.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // A person tapped a button (not called for dismissals from code).
    virtual void clickedButtonAtIndex(AlertView& alertView, long buttonIndex) {}
    virtual void willDismissWithButtonIndex(AlertView& alertView, long buttonIndex) {}
    // After the dismissal animation; the alert is off the screen.
    virtual void didDismissWithButtonIndex(AlertView& alertView, long buttonIndex) {}
};

enum class AlertViewStyle { Default, PlainTextInput, SecureTextInput };

// The phone's alert: a box with a title, a message, an optional text field and buttons, over
// a dimming view that covers the key window and takes every touch. show() keeps the alert
// alive until it is dismissed, so a screen may show one and forget it. A tapped button tells
// the delegate (clicked, will dismiss, then did dismiss when the 0.2 s fade is over on the
// clock); dismissWithClickedButtonIndex closes it from code (will and did dismiss only).
// Subclasses may carry their own fields (a method name to run on confirmation).
class AlertView : public View {
public:
    using Completion = std::function<void(AlertView& alertView, long buttonIndex)>;
    static constexpr double kDismissDuration = 0.2;

    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    AlertView() : AlertView({}, {}, {}, {}) {}
    ~AlertView() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- buttons
    // Appends a button; returns its index.
    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return static_cast<long>(buttonTitles_.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index);
    // -1 when there is no button besides the cancel button.
    long firstOtherButtonIndex() const;

    // ---- text input
    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The text field of an input style (index 0), else nullptr.
    std::shared_ptr<TextField> textFieldAtIndex(long index) const;

    // ---- showing
    // Over the key window (kept alive while shown even without a key window, so a probe still
    // finds it). Showing a visible alert again does nothing.
    void show();
    // Runs `completion` after the dismissal, with the button index, after the delegate's
    // did-dismiss; for taps and for dismissals from code alike.
    void show(Completion completion);
    bool isVisible() const { return visible_; }
    // Closes the alert as if `buttonIndex` had been chosen, without the clicked call.
    void dismissWithClickedButtonIndex(long buttonIndex, bool animated);

    // ---- test probe
    // The alerts on screen now, oldest first (the last one is on top).
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    // A person's tap on a button; false when the alert is not shown or has no such button.
    bool tapButtonAtIndex(long index);
    bool tapButtonWithTitle(const std::string& title);
    // The button view of an index (to tap it at its place on the screen), or nullptr.
    std::shared_ptr<Button> buttonAtIndex(long index) const;
    const std::shared_ptr<View>& box() const { return box_; }

    void layoutSubviews() override;
    // The dimming view keeps the touches that fall on it from the screen below.
    void touchesBegan(const TouchSet& touches, const Event& event) override {}
    void touchesMoved(const TouchSet& touches, const Event& event) override {}
    void touchesEnded(const TouchSet& touches, const Event& event) override {}
    void touchesCancelled(const TouchSet& touches, const Event& event) override {}
    const char* typeName() const override { return "AlertView"; }

private:
    void rebuildButtons();
    void buttonTapped(long index);
    void finishDismissal(long buttonIndex);

    std::string title_, message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    long cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    bool visible_ = false;
    bool dismissing_ = false;
    Completion completion_;

    std::shared_ptr<View> box_;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    std::shared_ptr<TextField> textField_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::vector<std::shared_ptr<View>> separators_;
};

}  // namespace ui
