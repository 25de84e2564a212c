#include "home/HomeScreens.h"

#include <memory>

#include "home/Home1stContainerVC.h"
#include "home/HomeHotTableVC.h"
#include "home/HomeTopicTableVC.h"
#include "home/JingXuanShouYeViewController.h"
#include "home/ZPEliteCells.h"
#include "home/ZPNewEliteTVC.h"
#include "platform/ui/ScreenRegistry.h"

namespace home {

namespace {

// The featured list's prototype cells, for any storyboard table that shows topics.
template <class Cell>
void registerEliteCell(const char* reuseIdentifier) {
    ui::ScreenRegistry::shared().registerPrototypeCell(ZPNewEliteTVC::kIdentifier, reuseIdentifier,
                                                       [] { return std::make_shared<Cell>(); });
}

}  // namespace

void registerHomeScreens() {
    ui::ScreenRegistry::shared().registerScreen(JingXuanShouYeViewController::kStoryboard,
                                                JingXuanShouYeViewController::kIdentifier,
                                                [] { return std::make_shared<JingXuanShouYeViewController>(); });
    // The first-generation featured topic list; its containers (and --open) set its inputs.
    ui::ScreenRegistry::shared().registerScreen(ZPNewEliteTVC::kStoryboard, ZPNewEliteTVC::kIdentifier,
                                                [] { return std::make_shared<ZPNewEliteTVC>(); });
    registerEliteCell<ZPEliteTitleTVC>(ZPEliteTitleTVC::kReuseIdentifier);
    registerEliteCell<ZPEliteImgTVC>(ZPEliteImgTVC::kReuseIdentifier);
    registerEliteCell<ZPEliteDescTVC>(ZPEliteDescTVC::kReuseIdentifier);
    registerEliteCell<ZPNewEliteCell>(ZPNewEliteCell::kReuseIdentifier);
    registerEliteCell<ZPNewEliteTitleCell>(ZPNewEliteTitleCell::kReuseIdentifier);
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
