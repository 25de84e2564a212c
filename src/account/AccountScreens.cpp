/*
 * Fills the shared screen registry with a factory for each account screen, so other code can
 * create them by interface file name or by storyboard and identifier. Each factory builds a fresh
 * controller on every call. The container's avatar segue is registered under two names that share
 * one factory, and that factory asks the registry again each time the segue fires.
 */
#include "account/AccountScreens.h"

#include <memory>

#include "account/CheckPhoneNumVC.h"
#include "account/ForgetPassWordVC.h"
#include "account/LoginNewVC.h"
#include "account/RegisterNewSecVC.h"
#include "account/RegisterNewVC.h"
#include "account/ResetPassWordVC.h"
#include "account/ZPLoginRegisterVC.h"
#include "account/ZPLoginTVC.h"
#include "account/ZPRegisterTVC.h"
#include "platform/ui/ScreenRegistry.h"
#include "usercenter/ZPChoosePortraitCVC.h"

namespace account {

void registerAccountScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    // Interface-file screens are keyed by each class's kInterfaceFile constant, and each lambda
    // returns a new instance per request.
    registry.registerInterfaceScreen(LoginNewVC::kInterfaceFile, [] { return std::make_shared<LoginNewVC>(); });
    registry.registerInterfaceScreen(RegisterNewVC::kInterfaceFile, [] { return std::make_shared<RegisterNewVC>(); });
    registry.registerInterfaceScreen(ForgetPassWordVC::kInterfaceFile, [] { return std::make_shared<ForgetPassWordVC>(); });
    registry.registerInterfaceScreen(CheckPhoneNumVC::kInterfaceFile, [] { return std::make_shared<CheckPhoneNumVC>(); });
    registry.registerInterfaceScreen(RegisterNewSecVC::kInterfaceFile, [] { return std::make_shared<RegisterNewSecVC>(); });
    registry.registerInterfaceScreen(ResetPassWordVC::kInterfaceFile, [] { return std::make_shared<ResetPassWordVC>(); });

    // All three storyboard scenes use ZPLoginRegisterVC's storyboard name, so the login and
    // register tables are found in the same storyboard as their container.
    registry.registerScreen(ZPLoginRegisterVC::kStoryboard, ZPLoginRegisterVC::kIdentifier,
                            [] { return std::make_shared<ZPLoginRegisterVC>(); });
    registry.registerScreen(ZPLoginRegisterVC::kStoryboard, ZPLoginTVC::kIdentifier,
                            [] { return std::make_shared<ZPLoginTVC>(); });
    registry.registerScreen(ZPLoginRegisterVC::kStoryboard, ZPRegisterTVC::kIdentifier,
                            [] { return std::make_shared<ZPRegisterTVC>(); });
    // The avatar chooser comes from the registry, so whatever the user centre registers as
    // "ZPChoosePortraitCVC" is what the container shows.
    auto chooser = [] {
        // The lookup runs when the segue fires, not during registration, so the user centre's
        // registration may come before or after this function.
        return ui::ScreenRegistry::shared().make(ZPChoosePortraitCVC::kStoryboard, ZPChoosePortraitCVC::kIdentifier);
    };
    registry.registerSegue(ZPLoginRegisterVC::kIdentifier, ZPLoginRegisterVC::kPortraitSegue, chooser);
    // The user centre knows the same segue by this name.
    registry.registerSegue(ZPLoginRegisterVC::kIdentifier, "segueChoosePortrait", chooser);
}

}  // namespace account
