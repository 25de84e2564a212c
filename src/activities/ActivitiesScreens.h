#pragma once

namespace activities {

// Registers the activity screens and interface files so other areas open them by name.
void registerActivitiesScreens();

}  // namespace activities
