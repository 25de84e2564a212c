#pragma once

namespace home_earlier {

// Registers the second-generation home screens with the screen registry.
void registerSecondGenerationScreens();

}  // namespace home_earlier
