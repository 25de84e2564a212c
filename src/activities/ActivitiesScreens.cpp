#include "activities/ActivitiesScreens.h"

#include "activities/H5ViewController.h"
#include "activities/ActivityHomeViewController.h"
#include "activities/ActivityMainVC.h"
#include "activities/ActivityWebViewController.h"
#include "activities/EndRewardWorksTableViewCell.h"
#include "activities/EndRewardWorksVC.h"
#include "activities/EndWorksTotalVC.h"
#include "activities/MyWorkCommentTableViewCell.h"
#include "activities/MyWorkViewController.h"
#include "activities/MyWorkTableViewCell.h"
#include "activities/WorkDetailViewController.h"
#include "platform/ui/ScreenRegistry.h"

namespace activities {

void registerActivitiesScreens() {
    [[maybe_unused]] auto& registry = ui::ScreenRegistry::shared();
    registry.registerInterfaceView(MyWorkTableViewCell::kInterfaceFile, [] { return std::make_shared<MyWorkTableViewCell>(); });
    registry.registerInterfaceView(MyWorkCommentTableViewCell::kInterfaceFile,
                                   [] { return std::make_shared<MyWorkCommentTableViewCell>(); });
    registry.registerInterfaceScreen(WorkDetailViewController::kInterfaceFile,
                                     [] { return std::make_shared<WorkDetailViewController>(); });
    registry.registerScreen(H5ViewController::kStoryboard, H5ViewController::kIdentifier,
                            [] { return std::make_shared<H5ViewController>(); });
    // The activity road: home (the topic home's banner opens it) → entries page → awarded list,
    // grids, own entries; and the award-settings page.
    registry.registerInterfaceScreen(ActivityHomeViewController::kInterfaceFile,
                                     [] { return std::make_shared<ActivityHomeViewController>(); });
    registry.registerScreen("Main", "ActivityHomeViewController", [] { return std::make_shared<ActivityHomeViewController>(); });
    registry.registerInterfaceScreen(ActivityMainVC::kInterfaceFile, [] { return std::make_shared<ActivityMainVC>(); });
    registry.registerInterfaceScreen(MyWorkViewController::kInterfaceFile, [] { return std::make_shared<MyWorkViewController>(); });
    registry.registerInterfaceScreen(EndRewardWorksVC::kInterfaceFile, [] { return std::make_shared<EndRewardWorksVC>(); });
    registry.registerInterfaceScreen(EndWorksTotalVC::kInterfaceFile, [] { return std::make_shared<EndWorksTotalVC>(); });
    registry.registerInterfaceScreen(ActivityWebViewController::kInterfaceFile,
                                     [] { return std::make_shared<ActivityWebViewController>(); });
    registry.registerInterfaceView(EndRewardWorksTableViewCell::kInterfaceFile,
                                   [] { return std::make_shared<EndRewardWorksTableViewCell>(); });
    registry.registerInterfaceView(EndWorksTotalCollectionViewCell::kInterfaceFile,
                                   [] { return std::make_shared<EndWorksTotalCollectionViewCell>(); });
}

}  // namespace activities
