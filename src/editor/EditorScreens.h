#pragma once

namespace editor {

// Registers the editor's screens: "cameraTool" / "JCameraVC" (the earlier camera screen),
// "Camera" / "CameraEditPictureVC" (the single-picture editor; inputs "pictureImage",
// "huaTiData"), the interface screen "CameraNavigationC", "Camera" / "CameraNavigationC" (input
// "rootViewController") and the camera flow's container "Camera" / "CameraContainerVC",
// "cameraTool" / "CameraContainerVC" and interface screen "CameraContainerVC" (input "huaTiData").
void registerEditorScreens();

}  // namespace editor
