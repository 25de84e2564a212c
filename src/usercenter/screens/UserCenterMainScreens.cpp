#include "usercenter/screens/UserCenterMainScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "usercenter/screens/OtherUserCenterVC.h"
#include "usercenter/screens/SettingsScreens.h"
#include "usercenter/screens/ZpPersonCenterVC.h"

namespace usercenter {

void registerUserCenterMainScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(ZpPersonCenterVC::kStoryboard, ZpPersonCenterVC::kIdentifier,
                            [] { return std::make_shared<ZpPersonCenterVC>(); });
    registry.registerScreen(OtherUserCenterVC::kStoryboard, OtherUserCenterVC::kIdentifier,
                            [] { return std::make_shared<OtherUserCenterVC>(); });
    registerSettingsScreens();
}

}  // namespace usercenter
