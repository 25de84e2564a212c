#include "usercenter/screens/SettingsScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "usercenter/screens/PersonSettingVC.h"
#include "usercenter/screens/ZPAboutUsViewController.h"
#include "usercenter/screens/ZPAppSetTVC.h"
#include "usercenter/screens/ZPContactUs.h"
#include "usercenter/screens/ZPEditPersonInfoTVC.h"
#include "usercenter/screens/ZPModifyNickNameViewController.h"

namespace usercenter {

void registerSettingsScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(PersonSettingVC::kStoryboard, PersonSettingVC::kIdentifier,
                            [] { return std::make_shared<PersonSettingVC>(); });
    registry.registerScreen(ZPAppSetTVC::kStoryboard, ZPAppSetTVC::kIdentifier,
                            [] { return std::make_shared<ZPAppSetTVC>(); });
    registry.registerScreen(ZPContactUs::kStoryboard, ZPContactUs::kIdentifier,
                            [] { return std::make_shared<ZPContactUs>(); });
    registry.registerScreen(ZPAboutUsViewController::kStoryboard, ZPAboutUsViewController::kIdentifier,
                            [] { return std::make_shared<ZPAboutUsViewController>(); });
    // The advertisement page belongs to the activities area; without it the segue opens nothing.
    registry.registerSegue(ZPAboutUsViewController::kIdentifier, "adSegue",
                           [] { return ui::ScreenRegistry::shared().make("Main", "ZPWebAD"); });
    registry.registerScreen(ZPModifyNickNameViewController::kStoryboard, ZPModifyNickNameViewController::kIdentifier,
                            [] { return std::make_shared<ZPModifyNickNameViewController>(); });
    registry.registerScreen(ZPEditPersonInfoTVC::kStoryboard, ZPEditPersonInfoTVC::kIdentifier,
                            [] { return std::make_shared<ZPEditPersonInfoTVC>(); });
}

}  // namespace usercenter
