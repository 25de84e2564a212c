#pragma once
#include <memory>

namespace ui {
class ApplicationDelegate;
class ScreenshotTour;
}  // namespace ui

// PLACEHOLDER — stands in for the application shell until it lands, then goes entirely.
//
// The app's delegate makes a window whose root is a navigation stack. Its first screen
// shows the app's name, the service address and a few of the service's lists, fetched
// through the request frame; tapping one pushes a screen with the list's entries. It exists
// so that the desktop window, the headless screenshots and ./dev run have something real to
// show against the sample service.
namespace placeholder {

std::shared_ptr<ui::ApplicationDelegate> makeApplicationDelegate();
// The headless run's stop after the first screen: the first list, pushed ("pushed.png").
void addTourSteps(ui::ScreenshotTour& tour);

}  // namespace placeholder
