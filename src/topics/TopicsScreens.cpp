#include "topics/TopicsScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "topics/HuaTiShouYeViewController.h"

namespace topics {

void registerTopicsScreens() {
    ui::ScreenRegistry::shared().registerScreen(HuaTiShouYeViewController::kStoryboard,
                                                HuaTiShouYeViewController::kIdentifier,
                                                [] { return std::make_shared<HuaTiShouYeViewController>(); });
}

}  // namespace topics
