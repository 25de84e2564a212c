#include "home/HomeScreens.h"

#include <memory>

#include "home/Home1stContainerVC.h"
#include "home/HomeHotTableVC.h"
#include "home/HomeTopicTableVC.h"
#include "home/JingXuanShouYeViewController.h"
#include "platform/ui/ScreenRegistry.h"

namespace home {

void registerHomeScreens() {
    ui::ScreenRegistry::shared().registerScreen(JingXuanShouYeViewController::kStoryboard,
                                                JingXuanShouYeViewController::kIdentifier,
                                                [] { return std::make_shared<JingXuanShouYeViewController>(); });
    // The earlier second-generation home pages: no tab opens them (see docs/home.md).
    ui::ScreenRegistry::shared().registerScreen(HomeHotTableVC::kStoryboard, HomeHotTableVC::kIdentifier,
                                                [] { return std::make_shared<HomeHotTableVC>(); });
    ui::ScreenRegistry::shared().registerScreen(HomeTopicTableVC::kStoryboard, HomeTopicTableVC::kIdentifier,
                                                [] { return std::make_shared<HomeTopicTableVC>(); });
    ui::ScreenRegistry::shared().registerScreen(Home1stContainerVC::kStoryboard, Home1stContainerVC::kIdentifier,
                                                [] { return std::make_shared<Home1stContainerVC>(); });
    ui::ScreenRegistry::shared().registerScreen(Home2ndContainerVC::kStoryboard, Home2ndContainerVC::kIdentifier,
                                                [] { return std::make_shared<Home2ndContainerVC>(); });
}

}  // namespace home
