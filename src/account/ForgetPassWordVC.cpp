/*
 * Phone-number step of password reset. The field accepts digits only. Next step checks the number
 * locally, then asks the server whether it is registered. A registered number gets a captcha in
 * reset mode; an unregistered one gets an alert offering registration, whose confirm button
 * requests a captcha in registration mode. Either path opens the captcha step only after the SMS
 * request succeeds.
 */
#include "account/ForgetPassWordVC.h"

#include "account/AccountMessages.h"
#include "account/AccountRules.h"
#include "account/AccountViews.h"
#include "account/CheckPhoneNumVC.h"
#include "account/LoginOrRegisterUtil.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

ForgetPassWordVC::ForgetPassWordVC() : AccountStepVC("重置密码", "请输入手机号码", "下一步") {}

ForgetPassWordVC::~ForgetPassWordVC() = default;

void ForgetPassWordVC::loadView() {
    AccountStepVC::loadView();
    auto weak = std::weak_ptr<ForgetPassWordVC>(std::static_pointer_cast<ForgetPassWordVC>(shared_from_this()));
    userAgreeBtn_ = AccountViews::textButton("《用户协议》", 12, [weak] {
        if (auto step = weak.lock()) step->userAgreeAction();
    });
    view()->addSubview(userAgreeBtn_);
}

void ForgetPassWordVC::viewDidLoad() {
    AccountStepVC::viewDidLoad();
    // The controller itself filters the field's edits, and the field holds it only weakly.
    field()->setDelegate(
        std::weak_ptr<ui::TextFieldDelegate>(std::static_pointer_cast<ForgetPassWordVC>(shared_from_this())));
}

void ForgetPassWordVC::layoutExtras(double top, double width) {
    // Example: with extras starting at 214 and width 375, the agreement link gets {24, 228, 327,
    // 24}.
    if (userAgreeBtn_) userAgreeBtn_->setFrame({24, top + 14, width - 48, 24});
}

void ForgetPassWordVC::touchesBegan(const ui::TouchSet&, const ui::Event&) { field()->resignFirstResponder(); }

bool ForgetPassWordVC::shouldChangeCharactersInRange(ui::TextField&, gfx::TextRange, const std::string& replacement) {
    return AccountRules::validateNumber(replacement);
}

void ForgetPassWordVC::nextStepAction() {
    const std::string phone = field()->text();
    if (phone.empty()) {
        showMessage("请输入手机号码~");
        return;
    }
    // Checks run in order: empty gets a message, fewer than 11 UTF-16 units gets an alert, then
    // the range test runs. Since only digits get in, units equal digits, so "1381234567" (10
    // digits) gets the alert, while twelve digits pass here but fail isMobileNumber.
    if (base::utf16Length(phone) < AccountRules::kMinPhoneLength) {
        AccountMessages::showInputAlert("手机号码位数不对！");
        return;
    }
    if (!AccountRules::isMobileNumber(phone)) {
        showMessage("输入手机号码有误");
        return;
    }
    auto step = std::static_pointer_cast<ForgetPassWordVC>(shared_from_this());
    LoginOrRegisterUtil::checkPhoneNum(
        phone,
        [step, phone](bool registered) {
            if (registered) {
                step->requestCaptcha(phone, true);
                return;
            }
            // The alert is kept in a member so it outlives this callback; the code treats index 1,
            // the "确认" entry, as the confirm button.
            step->registerAlert_ = std::make_shared<ui::AlertView>(
                "提示", "手机没有注册过，是否进行注册？", std::weak_ptr<ui::AlertViewDelegate>(step), "取消",
                std::vector<std::string>{"确认"});
            step->registerAlert_->setTag(kRegisterAlertTag);
            step->registerAlert_->show();
        },
        [step](const std::optional<base::Error>&) { step->showMessage(AccountMessages::kNetworkMessage); });
}

void ForgetPassWordVC::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    if (alertView.tag() != kRegisterAlertTag || buttonIndex != 1) return;
    // Uses the field's text at the moment of the tap.
    requestCaptcha(field()->text(), false);
}

void ForgetPassWordVC::requestCaptcha(const std::string& phone, bool isHaved) {
    auto step = std::static_pointer_cast<ForgetPassWordVC>(shared_from_this());
    LoginOrRegisterUtil::phoneRegisterNum(
        phone,
        [step, phone, isHaved](bool sent) {
            if (!sent) {
                step->showMessage("输入手机号码有误");
                return;
            }
            CheckPhoneNumVC::pushFrom(*step, phone, isHaved);
        },
        [step](const std::optional<base::Error>&) { step->showMessage(AccountMessages::kNetworkMessage); });
}

void ForgetPassWordVC::userAgreeAction() {
    auto agreement = ui::ScreenRegistry::shared().make("Main", "ProtocolViewController");
    // Nothing is pushed when the registry has no agreement screen or there is no navigation
    // controller.
    if (auto nav = navigationController(); nav && agreement) nav->pushViewController(agreement, true);
}
