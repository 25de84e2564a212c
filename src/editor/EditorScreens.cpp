#include "editor/EditorScreens.h"

#include <memory>

#include "editor/JCameraVC.h"
#include "platform/ui/ScreenRegistry.h"

namespace editor {

void registerEditorScreens() {
    ui::ScreenRegistry::shared().registerScreen(JCameraVC::kStoryboard, JCameraVC::kIdentifier,
                                                [] { return std::make_shared<JCameraVC>(); });
}

}  // namespace editor
