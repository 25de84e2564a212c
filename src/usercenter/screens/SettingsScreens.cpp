#include "usercenter/screens/SettingsScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "usercenter/screens/PersonSettingVC.h"
#include "usercenter/screens/ZPAppSetTVC.h"
#include "usercenter/screens/ZPEditPersonInfoTVC.h"

namespace usercenter {

void registerSettingsScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(PersonSettingVC::kStoryboard, PersonSettingVC::kIdentifier,
                            [] { return std::make_shared<PersonSettingVC>(); });
    registry.registerScreen(ZPAppSetTVC::kStoryboard, ZPAppSetTVC::kIdentifier,
                            [] { return std::make_shared<ZPAppSetTVC>(); });
    registry.registerScreen(ZPEditPersonInfoTVC::kStoryboard, ZPEditPersonInfoTVC::kIdentifier,
                            [] { return std::make_shared<ZPEditPersonInfoTVC>(); });
}

}  // namespace usercenter
