#include "activities/ActivitiesScreens.h"

#include "platform/ui/ScreenRegistry.h"

namespace activities {

void registerActivitiesScreens() {
    [[maybe_unused]] auto& registry = ui::ScreenRegistry::shared();
}

}  // namespace activities
