/*
 * Hooks the agreement screen and the avatar chooser into the shared screen registry under their
 * storyboard and identifier names; each factory call builds a new controller.
 */
#include "usercenter/UserCenterScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "usercenter/ProtocolViewController.h"
#include "usercenter/ZPChoosePortraitCVC.h"

namespace usercenter {

void registerUserCenterScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(ProtocolViewController::kStoryboard, ProtocolViewController::kIdentifier,
                            [] { return std::make_shared<ProtocolViewController>(); });
    registry.registerScreen(ZPChoosePortraitCVC::kStoryboard, ZPChoosePortraitCVC::kIdentifier,
                            [] { return std::make_shared<ZPChoosePortraitCVC>(); });
}

}  // namespace usercenter
