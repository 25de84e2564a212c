#include "account/ResetPassWordVC.h"

#include <nlohmann/json.hpp>

#include "account/AccountMessages.h"
#include "account/LoginOrRegisterUtil.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

ResetPassWordVC::ResetPassWordVC() : AccountStepVC("重置密码", "请输入新密码", "确定") {}

ResetPassWordVC::~ResetPassWordVC() = default;

void ResetPassWordVC::loadView() {
    AccountStepVC::loadView();
    field()->setSecureTextEntry(true);
}

void ResetPassWordVC::nextStepAction() {
    auto step = std::static_pointer_cast<ResetPassWordVC>(shared_from_this());
    // No check: the service decides, also on an empty text.
    LoginOrRegisterUtil::resetPassWordNum(
        phoneNum, field()->text(),
        [step] {
            // The delayed return keeps the step alive; a second one finds it off the stack.
            base::RunLoop::main().after(kReturnDelay, [step] {
                if (auto nav = step->navigationController()) nav->popToRootViewControllerAnimated(true);
            });
        },
        [step](const std::optional<base::Error>&) { step->showMessage(AccountMessages::kNetworkMessage); });
}
