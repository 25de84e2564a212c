#pragma once

namespace home_earlier {

// Registers the first-generation home screens and their prototype cells.
void registerFirstGenerationScreens();

}  // namespace home_earlier
