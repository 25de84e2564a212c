#pragma once
#include <memory>
#include <string>

#include "account/AccountStepVC.h"

// The new-password step of password reset (interface file "ResetPassWordVC", title
// "重置密码"). The text goes as typed; 2 s after the service took it the stack returns to its
// root, leaving the login page too. The reset signs nobody in.
class ResetPassWordVC : public AccountStepVC {
public:
    static constexpr const char* kInterfaceFile = "ResetPassWordVC";
    static constexpr double kReturnDelay = 2.0;

    ResetPassWordVC();
    ~ResetPassWordVC() override;

    std::string phoneNum;
    // The field of the new password, whatever its name says.
    const std::shared_ptr<ui::TextField>& phoneNumTextField() const { return field(); }

    void loadView() override;
    void nextStepAction() override;

    const char* typeName() const override { return "ResetPassWordVC"; }
};
