#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppRunOptions.h"

namespace ui {
class ScreenshotTour;
class ViewController;
}  // namespace ui

namespace app {

// The process: reads the settings and options, refuses an unusable service address, registers
// the screens, launches the application with AppDelegate and runs it in a desktop window when
// a display exists, else headless: the loop settles and screenshots of the main screens are
// written (see addTourSteps). With a demo account (settings demoAccount / demoPassword) and
// without --signed-out the run signs in: a window run once the start-up has run, the headless
// run after its signed-out pictures. --open screens are opened after start-up (one more
// picture each in the headless run). Returns the exit status: 0, 1 when a window or picture
// could not be made, 2 for unusable options, screen names or inputs, or service address.
int runApplication(const std::vector<std::string>& arguments);

// What the headless run shows beyond the shell's own stops.
struct TourPlan {
    // Signs in after the signed-out tab walk and takes every tab again.
    std::optional<DemoAccount> signIn;
    // Opened in turn on the selected tab after everything else: (picture name, screen).
    std::vector<std::pair<std::string, std::shared_ptr<ui::ViewController>>> open;
};

// The headless run's stops of the shell: past the splash, through every welcome page
// (welcome-1.png …) and the guide overlay to the tab bar; after each tab, back to its root (a
// signed-out tap on the messages or mine tab, or on the create item, opens the login screen
// over the bar). Then what `plan` asks: the sign-in and signed-in-tab-1.png …, and the opened
// screens, each held only until its step shows it (a dismissed one is freed).
void addTourSteps(ui::ScreenshotTour& tour, TourPlan plan = {});

// The window run's start, once the application has launched: in the loop's next turn the
// demo account signs in (when given) and the screens asked for are shown (showOpenedScreen),
// each then held only by what shows it.
void startWindowRun(const std::optional<DemoAccount>& demo,
                    std::vector<std::pair<std::string, std::shared_ptr<ui::ViewController>>> open);

// Shows an opened screen: pushed on the selected tab's navigation stack with the navigation
// bar shown (the screen may hide it when it appears), presented when it is itself a
// navigation controller (or when there is no tab bar yet: over the root, in a navigation
// controller).
void showOpenedScreen(const std::shared_ptr<ui::ViewController>& screen);

}  // namespace app
