#include "home_earlier/first_generation/FirstGenerationScreens.h"

#include <memory>

#include "home_earlier/first_generation/ZPEliteArticleVC.h"
#include "home_earlier/first_generation/ZPEliteCells.h"
#include "home_earlier/first_generation/ZPMinePageVC.h"
#include "home_earlier/first_generation/ZPNewEliteTVC.h"
#include "home_earlier/first_generation/ZPNewTopicContentVC.h"
#include "home_earlier/first_generation/ZPVidOraVC.h"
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
    // The two containers (no tab opens them: --open and the headless tour) and the topic
    // detail of the first generation they open by segue.
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(ZPVidOraVC::kStoryboard, ZPVidOraVC::kIdentifier, [] { return std::make_shared<ZPVidOraVC>(); });
    registry.registerScreen(ZPNewTopicContentVC::kStoryboard, ZPNewTopicContentVC::kIdentifier,
                            [] { return std::make_shared<ZPNewTopicContentVC>(); });
    const auto topicDetail = [] { return ui::ScreenRegistry::shared().make("PasteStoryBoard", "ZPTopicDetail"); };
    registry.registerSegue(ZPVidOraVC::kIdentifier, "segueFromVidOraToTopic", topicDetail);
    registry.registerSegue(ZPVidOraVC::kIdentifier, "segueNewTopicToDetail", topicDetail);
    registry.registerSegue(ZPNewTopicContentVC::kIdentifier, "segueNewTopicToDetail", topicDetail);
}

}  // namespace home_earlier
