#include "publish/PublishScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "publish/CameraUploadVC.h"
#include "publish/JUploadViewController.h"
#include "publish/ShareUploadVC.h"

namespace publish {

void registerPublishScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(CameraUploadVC::kStoryboard, CameraUploadVC::kIdentifier,
                            [] { return std::make_shared<CameraUploadVC>(); });
    registry.registerScreen(ShareUploadVC::kStoryboard, ShareUploadVC::kIdentifier,
                            [] { return std::make_shared<ShareUploadVC>(); });
    registry.registerScreen(JUploadViewController::kStoryboard, JUploadViewController::kIdentifier,
                            [] { return std::make_shared<JUploadViewController>(); });
}

}  // namespace publish
