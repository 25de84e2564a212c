#pragma once

namespace publish {

// Registers the publish forms made by name: "Main" / "CameraUploadVC" and "Main" /
// "ShareUploadVC".
void registerPublishScreens();

}  // namespace publish
