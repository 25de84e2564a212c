/*
 * Registers factories in the shared screen registry for the ShareOtherCell interface file and the
 * "ZingboFontViewController" screen; each factory call makes a new instance.
 */
#include "kit/KitRegistration.h"

#include <memory>

#include "kit/ShareOtherCell.h"
#include "kit/ZingboFontViewController.h"
#include "platform/ui/ScreenRegistry.h"

void registerKitInterfaceFiles() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerInterfaceView(ShareOtherCell::kInterfaceFile, [] { return std::make_shared<ShareOtherCell>(); });
    registry.registerInterfaceScreen("ZingboFontViewController",
                                     [] { return std::make_shared<ZingboFontViewController>(); });
}
