#pragma once

namespace canvas {

// Registers the canvas area's screens by the names the editors make them with:
// "cameraTool" / "sbTextChooseVC" (the first-generation editor's text-style chooser).
void registerCanvasScreens();

}  // namespace canvas
