/*
 * Declares the callback a feedback form uses to report a successful send, and the form controller.
 * The form is its own delegate for both the contact field and the message view. It keeps a weak
 * pointer to whoever should hear about success. It also records how far it has moved its view up
 * to clear the keyboard.
 */
#pragma once
#include <memory>
#include <string>

#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// Told by the feedback form after a successful send.
class ZPContactUsProtocol {
public:
    virtual ~ZPContactUsProtocol() = default;
    virtual void tipUserFeedbackSuccess() = 0;
};

// The feedback form ("Main" / "contactUsViewController"): a message and an optional phone
// number or e-mail address, sent as "post_feedback".
class ZPContactUs : public ui::ViewController, public ui::TextFieldDelegate, public ui::TextViewDelegate {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "contactUsViewController";
    // The keyboard height the form assumes when deciding whether an input would be covered; it is
    // not measured.
    static constexpr double kKeyboardHeight = 216;

    ZPContactUs();
    ~ZPContactUs() override;

    std::shared_ptr<ui::TextView> messageTV;
    std::shared_ptr<ui::TextField> myContactInfoTF;
    std::shared_ptr<ui::Label> myIntroduceUpLab;
    std::shared_ptr<ui::Label> myIntroduceDownLab;
    std::shared_ptr<ui::Label> myLeaveLab;
    std::shared_ptr<ui::Button> submitButton;
    // Weak, so the form does not keep the screen that opened it alive. If that screen is gone,
    // nobody is told.
    std::weak_ptr<ZPContactUsProtocol> myDelegate;
    // How many points the view is currently moved up; 0 means it is in place.
    float actualOffset = 0;

    void viewDidLoad() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    void clickFeedBcak();
    void finish();
    void viewFrameRestore();
    void leaveEditMode();
    void myTelEndEdit();

    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    bool textViewShouldBeginEditing(ui::TextView& textView) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    bool shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange range, const std::string& replacement) override;

    const char* typeName() const override { return "ZPContactUs"; }

private:
    // Gets a shared pointer to this controller; this needs the form to be owned by a
    // std::shared_ptr.
    std::shared_ptr<ZPContactUs> self();
    // Moves the view up only when the bottom of inputFrame falls below the view height minus
    // kKeyboardHeight.
    void shiftFor(const gfx::Rect& inputFrame);
};
