/*
 * Runs the number step of phone registration. loadView adds an agreement link below the base
 * step's field, and viewDidLoad makes this page the field's delegate so that each edit is checked.
 * nextStepAction runs local checks first, then asks the service whether the number is taken, then
 * requests the captcha, and only then pushes CheckPhoneNumVC. The button is disabled when an
 * attempt starts, and every way out re-enables it through endAttempt. The network callbacks
 * capture a strong pointer, so the page lives until the reply arrives.
 */
#include "account/RegisterNewVC.h"

#include "account/AccountMessages.h"
#include "account/AccountRules.h"
#include "account/AccountViews.h"
#include "account/CheckPhoneNumVC.h"
#include "account/LoginOrRegisterUtil.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

RegisterNewVC::RegisterNewVC() : AccountStepVC("注册", "请输入手机号码", "下一步") {}

RegisterNewVC::~RegisterNewVC() = default;

void RegisterNewVC::loadView() {
    AccountStepVC::loadView();
    // The link's closure holds only a weak pointer, so the page → view → button → closure chain
    // does not loop back to the page; a tap after the page is gone does nothing.
    auto weak = std::weak_ptr<RegisterNewVC>(std::static_pointer_cast<RegisterNewVC>(shared_from_this()));
    userInfoBtn_ = AccountViews::textButton("注册即表示同意《用户协议》", 12, [weak] {
        if (auto step = weak.lock()) step->userInfoAction();
    });
    view()->addSubview(userInfoBtn_);
}

void RegisterNewVC::viewDidLoad() {
    AccountStepVC::viewDidLoad();
    // shared_from_this needs the page to be owned by a shared_ptr by now.
    field()->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(std::static_pointer_cast<RegisterNewVC>(shared_from_this())));
}

// top is where the base step's layout ended; for example, width 320 gives the link the frame (24,
// top + 14, 272, 24).
void RegisterNewVC::layoutExtras(double top, double width) {
    if (userInfoBtn_) userInfoBtn_->setFrame({24, top + 14, width - 48, 24});
}

void RegisterNewVC::touchesBegan(const ui::TouchSet&, const ui::Event&) { field()->resignFirstResponder(); }

// Only the inserted text is judged, and the range is ignored, so this check does not cap the
// length; a paste is judged as one whole string.
bool RegisterNewVC::shouldChangeCharactersInRange(ui::TextField&, gfx::TextRange, const std::string& replacement) {
    return AccountRules::validateNumber(replacement);
}

void RegisterNewVC::endAttempt() { nextStepBtn()->setUserInteractionEnabled(true); }

void RegisterNewVC::nextStepAction() {
    // Disabling first stops a second tap from starting a parallel attempt; each return below
    // re-enables the button.
    nextStepBtn()->setUserInteractionEnabled(false);
    const std::string phone = field()->text();
    if (phone.empty()) {
        showMessage("请输入手机号码~");
        endAttempt();
        return;
    }
    // The length is counted in UTF-16 units, not bytes.
    if (base::utf16Length(phone) < AccountRules::kMinPhoneLength) {
        AccountMessages::showInputAlert("手机号码位数不对！");
        endAttempt();
        return;
    }
    if (!AccountRules::isMobileNumber(phone)) {
        showMessage("输入手机号码有误");
        endAttempt();
        return;
    }
    auto step = std::static_pointer_cast<RegisterNewVC>(shared_from_this());
    // The first callback says whether the number is already registered; the second handles a
    // failed request.
    LoginOrRegisterUtil::checkPhoneNum(
        phone,
        [step, phone](bool taken) {
            if (taken) {
                step->showMessage("这个手机号已经被注册啦~");
                step->endAttempt();
                return;
            }
            step->requestCaptcha(phone);
        },
        [step](const std::optional<base::Error>&) {
            step->showMessage(AccountMessages::kNetworkMessage);
            step->endAttempt();
        });
}

void RegisterNewVC::requestCaptcha(const std::string& phone) {
    auto step = std::static_pointer_cast<RegisterNewVC>(shared_from_this());
    LoginOrRegisterUtil::phoneRegisterNum(
        phone,
        [step, phone](bool sent) {
            // The button is re-enabled before either branch, so it is also usable again after the
            // push.
            step->endAttempt();
            if (!sent) {
                step->showMessage("输入手机号码有误");
                return;
            }
            CheckPhoneNumVC::pushFrom(*step, phone, false);
        },
        [step](const std::optional<base::Error>&) {
            step->showMessage(AccountMessages::kNetworkMessage);
            step->endAttempt();
        });
}

void RegisterNewVC::userInfoAction() {
    // If the registry builds nothing or there is no navigation controller, the tap does nothing.
    auto agreement = ui::ScreenRegistry::shared().make("Main", "ProtocolViewController");
    if (auto nav = navigationController(); nav && agreement) nav->pushViewController(agreement, true);
}
