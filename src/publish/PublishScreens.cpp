/*
 * Registers the maker for each publish screen that other code builds by storyboard and identifier
 * through the shared ScreenRegistry. Seven screens are registered here. Every maker returns a new
 * instance, and only the picker gets extra setup. registerPublishScreens has to run before any
 * make call for these names, or the registry has nothing to build.
 */
#include "publish/PublishScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "publish/CameraUploadVC.h"
#include "publish/FaBuShouYeViewController.h"
#include "publish/IssuePictureViewController.h"
#include "publish/SelectCreateWayVC.h"
#include "publish/SharePicLibraryVC.h"
#include "publish/JUploadViewController.h"
#include "publish/ShareUploadVC.h"

namespace publish {

void registerPublishScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(CameraUploadVC::kStoryboard, CameraUploadVC::kIdentifier,
                            [] { return std::make_shared<CameraUploadVC>(); });
    registry.registerScreen(ShareUploadVC::kStoryboard, ShareUploadVC::kIdentifier,
                            [] { return std::make_shared<ShareUploadVC>(); });
    // The multi-picture flow's first screen, in root mode: openers wrap it in a navigation
    // controller of its own and present it.
    registry.registerScreen(SharePicLibraryVC::kStoryboard, SharePicLibraryVC::kIdentifier, [] {
        // The root-mode flag and the hidden bottom bar are set before the picker is handed out, so
        // they hold from its first load.
        auto picker = std::make_shared<SharePicLibraryVC>();
        picker->bShowInRoot = true;
        picker->setHidesBottomBarWhenPushed(true);
        return picker;
    });
    registry.registerScreen(IssuePictureViewController::kStoryboard, IssuePictureViewController::kIdentifier,
                            [] { return std::make_shared<IssuePictureViewController>(); });
    // Creation entry screens nothing in the app opens.
    registry.registerScreen(FaBuShouYeViewController::kStoryboard, FaBuShouYeViewController::kIdentifier,
                            [] { return std::make_shared<FaBuShouYeViewController>(); });
    registry.registerScreen(SelectCreateWayVC::kStoryboard, SelectCreateWayVC::kIdentifier,
                            [] { return std::make_shared<SelectCreateWayVC>(); });
    registry.registerScreen(JUploadViewController::kStoryboard, JUploadViewController::kIdentifier,
                            [] { return std::make_shared<JUploadViewController>(); });
}

}  // namespace publish
