#pragma once
#include <string>
#include <vector>

namespace ui {
class ScreenshotTour;
}

namespace app {

// The process: reads the settings and options, refuses an unusable service address, registers
// the screens, launches the application with AppDelegate and runs it in a desktop window when
// a display exists, else headless: the loop settles and screenshots of the main screens are
// written (the first screen, the welcome pages and guide when they show, each tab). Returns
// the exit status: 0, 1 when a window or picture could not be made, 2 for unusable options
// or service address.
int runApplication(const std::vector<std::string>& arguments);

// The headless run's stops of the shell: past the splash, through the welcome pages and the
// guide overlay to the tab bar; after each tab, back to its root (a signed-out tap on the
// messages or mine tab, or on the create item, opens the login screen over the bar).
void addTourSteps(ui::ScreenshotTour& tour);

}  // namespace app
