/*
 * Captcha step shared by registration and password reset. pushFrom makes the step from its
 * interface file, sets the number and mode, and pushes it; viewDidAppear then starts a repeating
 * one-second timer whose ticks count iCount_ down and keep the resend button grey and disabled
 * until zero. Tapping resend restarts the countdown and asks for a new SMS. Next step checks the
 * typed captcha and, when it is right, pushes the reset or profile step with the same number.
 * Network callbacks hold the step strongly; timer and button closures hold it only weakly.
 */
#include "account/CheckPhoneNumVC.h"

#include "account/AccountMessages.h"
#include "account/AccountViews.h"
#include "account/LoginOrRegisterUtil.h"
#include "account/RegisterNewSecVC.h"
#include "account/ResetPassWordVC.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextField.h"

namespace {

gfx::Color checkPhoneGrey() { return gfx::Color::fromRGB255(163, 163, 163); }

// Shared by both outcomes, so Step must have a phoneNum member. When the registry makes nothing or
// there is no navigation controller, nothing is pushed and nothing is shown.
template <class Step>
void checkPhoneOpenNext(ui::ViewController& from, const char* file, const std::string& phoneNum) {
    auto next = ui::ScreenRegistry::shared().lastTopLevelObject<Step>(file);
    auto nav = from.navigationController();
    if (!next || !nav) return;
    next->phoneNum = phoneNum;
    from.setHidesBottomBarWhenPushed(true);
    nav->pushViewController(next, true);
}

}  // namespace

CheckPhoneNumVC::CheckPhoneNumVC() : AccountStepVC("验证码", "请输入验证码", "下一步") {}

// The timer's closure holds the step weakly, so it cannot keep the step alive; invalidating here
// stops ticks aimed at a destroyed step.
CheckPhoneNumVC::~CheckPhoneNumVC() {
    if (timer_) timer_->invalidate();
}

std::shared_ptr<CheckPhoneNumVC> CheckPhoneNumVC::pushFrom(ui::ViewController& from, const std::string& phoneNum,
                                                           bool isHaved) {
    auto next = ui::ScreenRegistry::shared().lastTopLevelObject<CheckPhoneNumVC>(kInterfaceFile);
    auto nav = from.navigationController();
    if (!next || !nav) return nullptr;
    next->isHaved = isHaved;
    next->phoneNum = phoneNum;
    from.setHidesBottomBarWhenPushed(true);
    nav->pushViewController(next, true);
    return next;
}

void CheckPhoneNumVC::loadView() {
    AccountStepVC::loadView();
    phoneNumLabel_ = std::make_shared<ui::Label>();
    phoneNumLabel_->setFont(gfx::Font::system(14));
    phoneNumLabel_->setTextColor(gfx::Color::fromRGB255(110, 110, 110));
    // Starts with the full countdown title and no action; the tap target is added in viewDidLoad.
    resetCheckNumBtn_ = AccountViews::coralButton(base::stringf("重新发送(%d)", kCountdownSeconds), 0, nullptr);
    resetCheckNumBtn_->titleLabel()->setFont(gfx::Font::system(14));
    view()->addSubview(phoneNumLabel_);
    view()->addSubview(resetCheckNumBtn_);
}

void CheckPhoneNumVC::layoutStep() {
    AccountStepVC::layoutStep();
    if (!phoneNumLabel_) return;
    const double width = view()->bounds().width();
    phoneNumLabel_->setFrame({16, 64 + 2, width - 32, 22});
    // The resend button sits at the field's right end.
    const gfx::Rect fieldFrame = field()->frame();
    // Example at width 375 with the field at y 88 and height 50: {251, 96, 112, 34}.
    resetCheckNumBtn_->setFrame({width - 124, fieldFrame.y() + 8, 112, fieldFrame.height() - 16});
}

void CheckPhoneNumVC::viewDidLoad() {
    AccountStepVC::viewDidLoad();
    phoneNumLabel_->setText(base::stringf("验证码已发送到（%s）请输入", phoneNum.c_str()));
    resetCheckNumBtn_->layer()->setCornerRadius(10);
    resetCheckNumBtn_->setBackgroundColor(checkPhoneGrey());
    auto weak = std::weak_ptr<CheckPhoneNumVC>(std::static_pointer_cast<CheckPhoneNumVC>(shared_from_this()));
    resetCheckNumBtn_->addTarget(
        ui::ControlEventTouchUpInside,
        [weak](ui::Control&) {
            if (auto step = weak.lock()) step->startTime();
        },
        "startTime");
}

// Runs on every appearance, so coming back to this step restarts the countdown at 60.
void CheckPhoneNumVC::viewDidAppear(bool) { startCountdown(); }

void CheckPhoneNumVC::startCountdown() {
    // One countdown at a time.
    if (timer_) timer_->invalidate();
    iCount_ = kCountdownSeconds;
    resetCheckNumBtn_->setUserInteractionEnabled(false);
    auto weak = std::weak_ptr<CheckPhoneNumVC>(std::static_pointer_cast<CheckPhoneNumVC>(shared_from_this()));
    // Repeating; the button keeps its current title and colour until the first tick, one second
    // later.
    timer_ = base::Timer::scheduled(1.0, true, [weak](base::Timer&) {
        if (auto step = weak.lock()) step->automaticScroll();
    });
}

void CheckPhoneNumVC::automaticScroll() {
    --iCount_;
    // Example: from 60 the first tick shows (59); the sixtieth tick reaches 0, drops the timer and
    // turns the button coral, titled without a count and tappable.
    if (iCount_ <= 0) {
        if (timer_) timer_->invalidate();
        timer_.reset();
        resetCheckNumBtn_->setBackgroundColor(AccountMessages::coral());
        resetCheckNumBtn_->setTitle("重新发送", ui::ControlStateNormal);
        resetCheckNumBtn_->setUserInteractionEnabled(true);
        return;
    }
    resetCheckNumBtn_->setBackgroundColor(checkPhoneGrey());
    resetCheckNumBtn_->setTitle(base::stringf("重新发送(%d)", iCount_), ui::ControlStateNormal);
    resetCheckNumBtn_->setUserInteractionEnabled(false);
}

void CheckPhoneNumVC::startTime() {
    // The countdown restarts before the request, so the button is disabled at once whatever the
    // request's outcome.
    startCountdown();
    auto step = std::static_pointer_cast<CheckPhoneNumVC>(shared_from_this());
    LoginOrRegisterUtil::phoneRegisterNum(
        phoneNum,
        [step](bool sent) {
            // An unsent reply shows nothing and leaves the next-step button as it is.
            if (!sent) return;
            step->showMessage("已经重新发送，注意查收相关短信");
            step->nextStepBtn()->setUserInteractionEnabled(true);
        },
        [step](const std::optional<base::Error>&) {
            step->showMessage(AccountMessages::kNetworkMessage);
            step->nextStepBtn()->setUserInteractionEnabled(true);
        });
}

void CheckPhoneNumVC::nextStepAction() {
    const std::string captcha = field()->text();
    // An empty captcha stops with an alert and sends no request.
    if (captcha.empty()) {
        AccountMessages::showInputAlert("请输入验证码！");
        return;
    }
    auto step = std::static_pointer_cast<CheckPhoneNumVC>(shared_from_this());
    LoginOrRegisterUtil::checkCaptchaNum(
        phoneNum, captcha,
        [step](bool right) {
            if (!right) {
                step->showMessage("验证失败，请输入正确的验证码！");
                return;
            }
            if (step->isHaved) {
                checkPhoneOpenNext<ResetPassWordVC>(*step, ResetPassWordVC::kInterfaceFile, step->phoneNum);
            } else {
                checkPhoneOpenNext<RegisterNewSecVC>(*step, RegisterNewSecVC::kInterfaceFile, step->phoneNum);
            }
        },
        [step](const std::optional<base::Error>&) { step->showMessage(AccountMessages::kNetworkMessage); });
}
