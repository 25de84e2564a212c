#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "account/AccountStepVC.h"

namespace base {
class Timer;
}
namespace ui {
class Label;
}

// The captcha step of registration and reset (interface file "CheckPhoneNumVC", title
// "验证码"). It counts 60 s down each time it comes on screen and after each resend, with one
// timer at a time; a right captcha leads to the new-password step (`isHaved`, reset) or the
// profile step (registration).
class CheckPhoneNumVC : public AccountStepVC {
public:
    static constexpr const char* kInterfaceFile = "CheckPhoneNumVC";
    static constexpr int kCountdownSeconds = 60;

    CheckPhoneNumVC();
    ~CheckPhoneNumVC() override;

    // Made from the interface file with the flow's number and mode, and pushed by `from`
    // (which hides the tab bar for the pushed steps).
    static std::shared_ptr<CheckPhoneNumVC> pushFrom(ui::ViewController& from, const std::string& phoneNum, bool isHaved);

    std::string phoneNum;
    // YES for password reset, NO for registration.
    bool isHaved = false;
    int32_t iCount() const { return iCount_; }
    const std::shared_ptr<base::Timer>& timer() const { return timer_; }

    const std::shared_ptr<ui::TextField>& checkNumTextField() const { return field(); }
    const std::shared_ptr<ui::Label>& phoneNumLabel() const { return phoneNumLabel_; }
    const std::shared_ptr<ui::Button>& resetCheckNumBtn() const { return resetCheckNumBtn_; }

    void nextStepAction() override;
    // Resend: a new countdown and a new captcha.
    void startTime();
    // The countdown's tick.
    void automaticScroll();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    const char* typeName() const override { return "CheckPhoneNumVC"; }

protected:
    void layoutStep() override;

private:
    void startCountdown();

    std::shared_ptr<ui::Label> phoneNumLabel_;
    std::shared_ptr<ui::Button> resetCheckNumBtn_;
    int32_t iCount_ = 0;
    std::shared_ptr<base::Timer> timer_;
};
