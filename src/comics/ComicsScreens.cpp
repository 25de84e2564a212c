#include "comics/ComicsScreens.h"

#include "comics/ZPCartoonGroupDetailTVC.h"
#include "comics/ZPCarttonListTableVC.h"
#include "comics/ZPCollectionViewController.h"
#include "comics/ZPComicVC.h"
#include "comics/ZPShowArticleTVC.h"
#include "platform/ui/ScreenRegistry.h"

namespace comics {

void registerComicsScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    auto groupReader = [] { return std::make_shared<ZPCartoonGroupDetailTVC>(); };
    registry.registerScreen(ZPCartoonGroupDetailTVC::kStoryboard, ZPCartoonGroupDetailTVC::kIdentifier, groupReader);
    // The comic group list and the comics screen open the reader by segue.
    registry.registerSegue("ListVC", "segueCartoonDetail", groupReader);
    registry.registerSegue("ZPComicVC", "segueListDetailVC", groupReader);
    // The comics screen and its two pages; the single-comic reader opens only by segue.
    registry.registerScreen(ZPComicVC::kStoryboard, ZPComicVC::kIdentifier, [] { return std::make_shared<ZPComicVC>(); });
    registry.registerScreen(ZPComicVC::kStoryboard, ZPCarttonListTableVC::kIdentifier,
                            [] { return std::make_shared<ZPCarttonListTableVC>(); });
    registry.registerScreen(ZPComicVC::kStoryboard, ZPCollectionViewController::kIdentifier,
                            [] { return std::make_shared<ZPCollectionViewController>(); });
    auto singleReader = [] { return std::make_shared<ZPShowArticleTVC>(); };
    registry.registerSegue("ZPComicVC", "segueArticleVC", singleReader);
    registry.registerSegue("NewestVC", "segueArticleVC", singleReader);
}

}  // namespace comics
