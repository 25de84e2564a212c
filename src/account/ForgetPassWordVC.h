#pragma once
#include <memory>
#include <string>

#include "account/AccountStepVC.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"

// The number step of password reset (interface file "ForgetPassWordVC", title "重置密码"):
// the number must have the mobile form and belong to a user; then the captcha step follows in
// reset mode. An unregistered number may go on to registration instead.
class ForgetPassWordVC : public AccountStepVC, public ui::TextFieldDelegate, public ui::AlertViewDelegate {
public:
    static constexpr const char* kInterfaceFile = "ForgetPassWordVC";
    static constexpr long kRegisterAlertTag = 1000;

    ForgetPassWordVC();
    ~ForgetPassWordVC() override;

    const std::shared_ptr<ui::TextField>& phoneNumTextField() const { return field(); }
    const std::shared_ptr<ui::Button>& userAgreeBtn() const { return userAgreeBtn_; }

    void nextStepAction() override;
    void userAgreeAction();
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    void loadView() override;
    void viewDidLoad() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    bool shouldChangeCharactersInRange(ui::TextField& textField, gfx::TextRange range,
                                       const std::string& replacement) override;

    const char* typeName() const override { return "ForgetPassWordVC"; }

protected:
    void layoutExtras(double top, double width) override;

private:
    // The captcha for `phone`, then the captcha step in reset (`isHaved`) or registration mode.
    void requestCaptcha(const std::string& phone, bool isHaved);

    std::shared_ptr<ui::Button> userAgreeBtn_;
    std::shared_ptr<ui::AlertView> registerAlert_;
};
