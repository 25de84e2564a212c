/*
 * Registers each editor screen with the shared ui::ScreenRegistry under a storyboard name and
 * identifier, or under an interface name, each paired with a factory lambda. Every factory builds
 * a new instance with std::make_shared. Some classes are reachable under more than one key:
 * CameraNavigationC under its interface name and the "Camera" storyboard, and CameraContainerVC
 * under two storyboards and as an interface screen.
 */
#include "editor/EditorScreens.h"

#include <memory>

#include "editor/CameraContainerVC.h"
#include "editor/CameraCropPictureVC.h"
#include "editor/CameraEditPictureVC.h"
#include "editor/CameraNavigationC.h"
#include "editor/JCameraVC.h"
#include "editor/JEditVC.h"
#include "editor/JImageVC.h"
#include "editor/JRahmenVC.h"
#include "platform/ui/Device.h"
#include "platform/ui/ScreenRegistry.h"

namespace editor {

// Called once at startup before any screen is looked up. A key that is registered again is handled
// by the registry's own rules, not here.
void registerEditorScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(JCameraVC::kStoryboard, JCameraVC::kIdentifier, [] { return std::make_shared<JCameraVC>(); });
    registry.registerScreen(CameraEditPictureVC::kStoryboard, CameraEditPictureVC::kIdentifier,
                            [] { return std::make_shared<CameraEditPictureVC>(); });
    registry.registerScreen(JImageVC::kStoryboard, JImageVC::kIdentifier, [] { return std::make_shared<JImageVC>(); });
    registry.registerScreen(JEditVC::kStoryboard, JEditVC::kIdentifier, [] { return std::make_shared<JEditVC>(); });
    registry.registerScreen(JRahmenVC::kStoryboard, JRahmenVC::kIdentifier, [] { return std::make_shared<JRahmenVC>(); });
    // The crop screen's frame is a square as wide as the screen, read when the factory runs. For
    // example, a 375-point-wide screen gives {0, 0, 375, 375}.
    registry.registerScreen(CameraCropPictureVC::kStoryboard, CameraCropPictureVC::kIdentifier, [] {
        const double W = ui::Device::screenSize().width;
        return std::make_shared<CameraCropPictureVC>(gfx::Rect(0, 0, W, W));
    });
    // The same class is registered twice, here as an interface screen and next under the "Camera"
    // storyboard, so both lookups build a fresh CameraNavigationC.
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
