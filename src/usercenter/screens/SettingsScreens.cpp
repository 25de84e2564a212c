/*
 * Registers with the shared ScreenRegistry a factory for the settings list and for each screen it
 * leads to. Screens are keyed by storyboard and identifier. Segues are keyed by the source
 * screen's identifier and the segue name. Segue factories that call make() look up their target
 * only when the segue runs, so the order of registration within this function does not matter. The
 * other segue factories construct their target directly.
 */
#include "usercenter/screens/SettingsScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "usercenter/screens/PersonSettingVC.h"
#include "usercenter/screens/ZPAboutUsTableViewController.h"
#include "usercenter/screens/ZPAboutUsViewController.h"
#include "usercenter/screens/ZPAppSetTVC.h"
#include "usercenter/screens/ZPContactUs.h"
#include "usercenter/screens/ZPEditPersonInfoTVC.h"
#include "usercenter/screens/ZPModifyNickNameViewController.h"

namespace usercenter {

void registerSettingsScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    // Each factory creates a new instance on every call, so opening a screen twice never shares
    // state.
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
    // The older "more" page and its segues; own works and the login container are found by name.
    const std::string more = ZPAboutUsTableViewController::kIdentifier;
    registry.registerScreen(ZPAboutUsTableViewController::kStoryboard, more,
                            [] { return std::make_shared<ZPAboutUsTableViewController>(); });
    // The own works live in the paste storyboard, with the rest of the earlier works screens.
    registry.registerSegue(more, "segueMyWorks",
                           [] { return ui::ScreenRegistry::shared().make("PasteStoryBoard", "ZPMyWorksVC"); });
    // These three targets are built directly, so they do not depend on any registry entry.
    registry.registerSegue(more, "seguePushSet", [] { return std::make_shared<ZPAppSetTVC>(); });
    registry.registerSegue(more, "segueContactUs", [] { return std::make_shared<ZPContactUs>(); });
    registry.registerSegue(more, "segueAboutUs", [] { return std::make_shared<ZPAboutUsViewController>(); });
    // This looks the editor up through the registry at segue time. The editor is registered a few
    // lines below; that still works because the lookup happens later.
    registry.registerSegue(more, "segueEditPersonInfo", [] {
        return ui::ScreenRegistry::shared().make(ZPEditPersonInfoTVC::kStoryboard, ZPEditPersonInfoTVC::kIdentifier);
    });
    registry.registerSegue(more, "segueToUnLoginedCenter",
                           [] { return ui::ScreenRegistry::shared().make("Main", "sbLoginRegisterVC"); });
    registry.registerScreen(ZPEditPersonInfoTVC::kStoryboard, ZPEditPersonInfoTVC::kIdentifier,
                            [] { return std::make_shared<ZPEditPersonInfoTVC>(); });
}

}  // namespace usercenter
