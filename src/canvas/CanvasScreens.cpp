/*
 * Registers the text-style chooser with the shared screen registry, so each request for its
 * storyboard name and identifier builds a new chooser.
 */
#include "canvas/CanvasScreens.h"

#include "canvas/JTextChooseVC.h"
#include "platform/ui/ScreenRegistry.h"

namespace canvas {

void registerCanvasScreens() {
    ui::ScreenRegistry::shared().registerScreen(JTextChooseVC::kStoryboard, JTextChooseVC::kIdentifier,
                                                [] { return std::make_shared<JTextChooseVC>(); });
}

}  // namespace canvas
