#pragma once

namespace editor {

// Registers the editor's screens: "cameraTool" / "JCameraVC" (the earlier camera screen),
// "Camera" / "CameraEditPictureVC" (the single-picture editor; inputs "pictureImage",
// "huaTiData") and the interface screen "CameraNavigationC".
void registerEditorScreens();

}  // namespace editor
