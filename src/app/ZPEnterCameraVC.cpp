/*
 * Runs the centre tab's entry step each time it appears. A saved "back from camera" flag sends the
 * user to the first tab. Otherwise it pushes the camera for a signed-in user or the login screen
 * for anyone else.
 */
#include "app/ZPEnterCameraVC.h"

#include "account/ZPLoginRegisterVC.h"
#include "app/ZPTabBarController.h"
#include "editor/JCameraVC.h"
#include "model/AppState.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"

ZPEnterCameraVC::ZPEnterCameraVC() = default;

// The flag is cleared on load so that a fresh screen does not act as if it were returning from the
// camera.
void ZPEnterCameraVC::viewDidLoad() { base::UserDefaults::standard().setBool(kBackFromCameraKey, false); }

void ZPEnterCameraVC::viewWillAppear(bool) { ui::ProgressHUD::showHUDAddedTo(view().get(), true); }

void ZPEnterCameraVC::viewDidAppear(bool) {
    auto& defaults = base::UserDefaults::standard();
    auto& state = AppState::shared();
    // The flag is cleared before acting, so the return happens once. The tab bar is shown again
    // and jumpToBeforeVCWith(0) is called on the tab controller held in AppState.
    if (defaults.boolForKey(kBackFromCameraKey)) {
        defaults.setBool(kBackFromCameraKey, false);
        if (auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(state.myTabController.lock())) {
            tabs->tabBar()->setHidden(false);
            tabs->jumpToBeforeVCWith(0);
        }
        return;
    }
    defaults.setBool(kComeFromTopicKey, false);
    auto nav = navigationController();
    if (!nav) return;
    auto& registry = ui::ScreenRegistry::shared();
    // Signed in means AppState holds login info. The camera is pushed without animation, while the
    // login screen is pushed animated. If the registry makes nothing, nothing is pushed.
    if (state.myPersonLoginInfo) {
        if (auto camera = registry.make(JCameraVC::kStoryboard, JCameraVC::kIdentifier)) nav->pushViewController(camera, false);
    } else if (auto login = registry.make(ZPLoginRegisterVC::kStoryboard, ZPLoginRegisterVC::kIdentifier)) {
        nav->pushViewController(login, true);
    }
}
