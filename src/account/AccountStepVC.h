#pragma once
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
class TextField;
}  // namespace ui

// What the phone number, captcha and new-password steps share: one field and the next-step
// button under a shown navigation bar, back buttons that show only their arrow, a black bar
// tint, the field's height constant of 50 points when the step appears, the bar hidden again
// when it leaves, and result messages on the step's own view for 1.5 s.
class AccountStepVC : public ui::ViewController {
public:
    static constexpr double kFieldHeight = 50;

    ~AccountStepVC() override;

    const std::shared_ptr<ui::Button>& nextStepBtn() const { return nextStepBtn_; }
    // The height constant of the field.
    double phoneNumHeight() const { return phoneNumHeight_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // The step's main action.
    virtual void nextStepAction() = 0;

protected:
    AccountStepVC(std::string title, std::string placeholder, std::string buttonTitle);

    // A text overlay on the step's own view, hidden after 1.5 s.
    void showMessage(const std::string& text);
    const std::shared_ptr<ui::TextField>& field() const { return field_; }
    // Extra rows under the button (the agreement link, the resend row...).
    virtual void layoutExtras(double top, double width) {}
    virtual void layoutStep();

    std::string title_;
    std::shared_ptr<ui::TextField> field_;
    std::shared_ptr<ui::Button> nextStepBtn_;
    double phoneNumHeight_ = 44;

private:
    std::string placeholder_, buttonTitle_;
};
