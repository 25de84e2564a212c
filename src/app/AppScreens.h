#pragma once

namespace app {

// The shell's own screens: the main interface "Main" (its first screen and "Main" /
// "homeTabBarController": the root tab bar with its tab screens) and the interface file
// "MengBanViewController" (the guide overlay).
void registerAppScreens();

// Every area's screens and the shell's, once at start-up (tests call it too).
void registerAllScreens();

}  // namespace app
