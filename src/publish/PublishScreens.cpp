#include "publish/PublishScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "publish/CameraUploadVC.h"
#include "publish/ShareUploadVC.h"

namespace publish {

void registerPublishScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(CameraUploadVC::kStoryboard, CameraUploadVC::kIdentifier,
                            [] { return std::make_shared<CameraUploadVC>(); });
    registry.registerScreen(ShareUploadVC::kStoryboard, ShareUploadVC::kIdentifier,
                            [] { return std::make_shared<ShareUploadVC>(); });
}

}  // namespace publish
