#include "comics/ComicsScreens.h"

#include "comics/ZPCartoonGroupDetailTVC.h"
#include "platform/ui/ScreenRegistry.h"

namespace comics {

void registerComicsScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    auto groupReader = [] { return std::make_shared<ZPCartoonGroupDetailTVC>(); };
    registry.registerScreen(ZPCartoonGroupDetailTVC::kStoryboard, ZPCartoonGroupDetailTVC::kIdentifier, groupReader);
    // The comic group list and the comics screen open the reader by segue.
    registry.registerSegue("ListVC", "segueCartoonDetail", groupReader);
    registry.registerSegue("ZPComicVC", "segueListDetailVC", groupReader);
}

}  // namespace comics
