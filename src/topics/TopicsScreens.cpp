/*
 * Registers the topics screens, interface views, segues and prototype cells with the shared screen
 * registry, each under its storyboard and identifier with a factory making a fresh instance. Once
 * registered, other code can build these screens by name instead of including their classes.
 * registerTopicsScreens must run before any lookup by these names. It registers the newer screens
 * itself and hands the first-generation list and detail to a helper.
 */
#include "topics/TopicsScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "topics/HuaTiErJiTableViewCell.h"
#include "topics/HuaTiErJiViewController.h"
#include "topics/HuaTiShouYeCells.h"
#include "topics/HuaTiShouYeViewController.h"
#include "topics/TopicAdminListVC.h"
#include "topics/TopicMoreVC.h"
#include "topics/SearchHuaTiFromShareViewController.h"
#include "topics/ZPEnterJoinTopicVC.h"
#include "topics/ZPTopicDetailVC.h"
#include "topics/ZPTopicListCell.h"
#include "topics/ZPTopicListVC.h"
#include "topics/ZpThemeDetailSecVC.h"

namespace topics {

// The first-generation topic list and detail. The list is a scene of its own ("--open"); the
// detail opens from the list's segues and, by name, from the sticker package detail.
static void registerFirstGenerationTopicScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    // One factory serves the detail screen and both of the list's detail segues, so each route
    // builds the same type.
    const auto detail = [] { return std::make_shared<ZPTopicDetailVC>(); };
    registry.registerScreen(ZPTopicDetailVC::kStoryboard, ZPTopicDetailVC::kIdentifier, detail);
    registry.registerScreen(ZPTopicListVC::kStoryboard, ZPTopicListVC::kIdentifier, [] { return std::make_shared<ZPTopicListVC>(); });
    registry.registerSegue(ZPTopicListVC::kIdentifier, "segueToTopicDetail", detail);
    registry.registerSegue(ZPTopicListVC::kIdentifier, "segueToTopicDetailFromBanner", detail);
    // The vote page belongs to the activities.
    registry.registerSegue(ZPTopicListVC::kIdentifier, "topicVoteSegue",
                           [] { return ui::ScreenRegistry::shared().make("Main", "ZPVoteWebViewController"); });
    // The list's prototype rows are registered under the list's identifier and the cell's reuse
    // id.
    registry.registerPrototypeCell(ZPTopicListVC::kIdentifier, ZPTopicListCell::kReuseIdentifier,
                                   [] { return std::make_shared<ZPTopicListCell>(); });
}

void registerTopicsScreens() {
    ui::ScreenRegistry::shared().registerScreen(HuaTiShouYeViewController::kStoryboard,
                                                HuaTiShouYeViewController::kIdentifier,
                                                [] { return std::make_shared<HuaTiShouYeViewController>(); });
    ui::ScreenRegistry::shared().registerScreen(SearchHuaTiFromShareViewController::kStoryboard,
                                                SearchHuaTiFromShareViewController::kIdentifier,
                                                [] { return std::make_shared<SearchHuaTiFromShareViewController>(); });
    ui::ScreenRegistry::shared().registerScreen(HuaTiErJiViewController::kStoryboard, HuaTiErJiViewController::kIdentifier,
                                                [] { return std::make_shared<HuaTiErJiViewController>(); });
    // Registered under the literal names "Main" and "TopicAdminListVC" rather than class
    // constants.
    ui::ScreenRegistry::shared().registerScreen("Main", "TopicAdminListVC", [] { return std::make_shared<TopicAdminListVC>(); });
    ui::ScreenRegistry::shared().registerInterfaceView(HuaTiShouYeTableViewCell::kInterfaceFile,
                                                       [] { return std::make_shared<HuaTiShouYeTableViewCell>(); });
    ui::ScreenRegistry::shared().registerInterfaceView(HuaTiErJiTableViewCell::kInterfaceFile,
                                                       [] { return std::make_shared<HuaTiErJiTableViewCell>(); });
    // These names match the interface file names that the two cell classes state.
    ui::ScreenRegistry::shared().registerInterfaceView("AdminCell", [] { return std::make_shared<AdminCell>(); });
    ui::ScreenRegistry::shared().registerInterfaceView("TopicMoreCell", [] { return std::make_shared<TopicMoreCell>(); });
    ui::ScreenRegistry::shared().registerScreen(ZPEnterJoinTopicVC::kStoryboard, ZPEnterJoinTopicVC::kIdentifier,
                                                [] { return std::make_shared<ZPEnterJoinTopicVC>(); });
    // The first-generation helper runs between the join screen and the second-generation detail
    // screen.
    registerFirstGenerationTopicScreens();
    ui::ScreenRegistry::shared().registerScreen(ZpThemeDetailSecVC::kStoryboard, ZpThemeDetailSecVC::kIdentifier,
                                                [] { return std::make_shared<ZpThemeDetailSecVC>(); });
}

}  // namespace topics
