#pragma once

namespace editor {

// Registers the editor's screens: "cameraTool" / "JCameraVC" (the earlier camera screen).
void registerEditorScreens();

}  // namespace editor
