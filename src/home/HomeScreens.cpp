#include "home/HomeScreens.h"

#include <memory>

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
}

}  // namespace home
