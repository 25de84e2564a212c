#pragma once
#include <memory>
#include <string>

#include "account/AccountStepVC.h"
#include "platform/ui/TextField.h"

// The number step of phone registration (interface file "RegisterNewVC", title "注册"): the
// number must have the mobile form and belong to nobody; then the service sends the SMS
// captcha and the captcha step follows. The button ignores touches while an attempt runs.
class RegisterNewVC : public AccountStepVC, public ui::TextFieldDelegate {
public:
    static constexpr const char* kInterfaceFile = "RegisterNewVC";

    RegisterNewVC();
    ~RegisterNewVC() override;

    const std::shared_ptr<ui::TextField>& phoneNumTextField() const { return field(); }
    const std::shared_ptr<ui::Button>& userInfoBtn() const { return userInfoBtn_; }

    void nextStepAction() override;
    void userInfoAction();

    void loadView() override;
    void viewDidLoad() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    bool shouldChangeCharactersInRange(ui::TextField& textField, gfx::TextRange range,
                                       const std::string& replacement) override;

    const char* typeName() const override { return "RegisterNewVC"; }

protected:
    void layoutExtras(double top, double width) override;

private:
    void endAttempt();
    void requestCaptcha(const std::string& phone);

    std::shared_ptr<ui::Button> userInfoBtn_;
};
