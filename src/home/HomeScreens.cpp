/*
 * Registers the featured tab's first screen with the shared screen registry, whose factory makes a
 * new JingXuanShouYeViewController on each request.
 */
#include "home/HomeScreens.h"

#include <memory>

#include "home/JingXuanShouYeViewController.h"
#include "platform/ui/ScreenRegistry.h"

namespace home {

void registerHomeScreens() {
    ui::ScreenRegistry::shared().registerScreen(JingXuanShouYeViewController::kStoryboard,
                                                JingXuanShouYeViewController::kIdentifier,
                                                [] { return std::make_shared<JingXuanShouYeViewController>(); });
}

}  // namespace home
