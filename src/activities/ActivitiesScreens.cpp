#include "activities/ActivitiesScreens.h"

#include "activities/H5ViewController.h"
#include "platform/ui/ScreenRegistry.h"

namespace activities {

void registerActivitiesScreens() {
    [[maybe_unused]] auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(H5ViewController::kStoryboard, H5ViewController::kIdentifier,
                            [] { return std::make_shared<H5ViewController>(); });
}

}  // namespace activities
