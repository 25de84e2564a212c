#include "home_earlier/first_generation/FirstGenerationScreens.h"

#include <memory>

#include "home_earlier/first_generation/ZPEliteArticleVC.h"
#include "home_earlier/first_generation/ZPEliteCells.h"
#include "home_earlier/first_generation/ZPMinePageVC.h"
#include "home_earlier/first_generation/ZPNewEliteTVC.h"
#include "platform/ui/ScreenRegistry.h"

namespace home_earlier {

namespace {

// The featured list's prototype cells, for any storyboard table that shows topics.
template <class Cell>
void registerEliteCell(const char* reuseIdentifier) {
    ui::ScreenRegistry::shared().registerPrototypeCell(ZPNewEliteTVC::kIdentifier, reuseIdentifier,
                                                       [] { return std::make_shared<Cell>(); });
}

}  // namespace

void registerFirstGenerationScreens() {
    // The featured topic list; its containers (and --open) set its inputs.
    ui::ScreenRegistry::shared().registerScreen(ZPNewEliteTVC::kStoryboard, ZPNewEliteTVC::kIdentifier,
                                                [] { return std::make_shared<ZPNewEliteTVC>(); });
    registerEliteCell<ZPEliteTitleTVC>(ZPEliteTitleTVC::kReuseIdentifier);
    registerEliteCell<ZPEliteImgTVC>(ZPEliteImgTVC::kReuseIdentifier);
    registerEliteCell<ZPEliteDescTVC>(ZPEliteDescTVC::kReuseIdentifier);
    registerEliteCell<ZPNewEliteCell>(ZPNewEliteCell::kReuseIdentifier);
    registerEliteCell<ZPNewEliteTitleCell>(ZPNewEliteTitleCell::kReuseIdentifier);
    // The two post feeds the containers page between.
    ui::ScreenRegistry::shared().registerScreen(ZPEliteArticleVC::kStoryboard, ZPEliteArticleVC::kIdentifier,
                                                [] { return std::make_shared<ZPEliteArticleVC>(); });
    ui::ScreenRegistry::shared().registerScreen(ZPMinePageVC::kStoryboard, ZPMinePageVC::kIdentifier,
                                                [] { return std::make_shared<ZPMinePageVC>(); });
}

}  // namespace home_earlier
