#include "editor/EditorScreens.h"

#include <memory>

#include "editor/CameraContainerVC.h"
#include "editor/CameraEditPictureVC.h"
#include "editor/CameraNavigationC.h"
#include "editor/JCameraVC.h"
#include "platform/ui/ScreenRegistry.h"

namespace editor {

void registerEditorScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(JCameraVC::kStoryboard, JCameraVC::kIdentifier, [] { return std::make_shared<JCameraVC>(); });
    registry.registerScreen(CameraEditPictureVC::kStoryboard, CameraEditPictureVC::kIdentifier,
                            [] { return std::make_shared<CameraEditPictureVC>(); });
    registry.registerInterfaceScreen(CameraNavigationC::kInterfaceName,
                                     [] { return std::make_shared<CameraNavigationC>(); });
    registry.registerScreen(CameraNavigationC::kStoryboard, CameraNavigationC::kInterfaceName,
                            [] { return std::make_shared<CameraNavigationC>(); });
    registry.registerScreen(CameraContainerVC::kStoryboard, CameraContainerVC::kIdentifier,
                            [] { return std::make_shared<CameraContainerVC>(); });
    registry.registerScreen(CameraContainerVC::kToolStoryboard, CameraContainerVC::kIdentifier,
                            [] { return std::make_shared<CameraContainerVC>(); });
    registry.registerInterfaceScreen(CameraContainerVC::kIdentifier, [] { return std::make_shared<CameraContainerVC>(); });
}

}  // namespace editor
