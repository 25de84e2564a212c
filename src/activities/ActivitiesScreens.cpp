/*
 * Registers with the shared screen registry the factories for the activity screens, cells and
 * views, plus one segue. Some are keyed by an interface file, others by a storyboard and
 * identifier pair. Each factory builds a new object on every make call. Registration has to happen
 * before anything asks the registry for one of these keys.
 */
#include "activities/ActivitiesScreens.h"

#include "activities/ActivityBottomView.h"
#include "activities/ActivityWebViewController.h"
#include "activities/EndRewardWorksTableViewCell.h"
#include "activities/EndWorksTotalVC.h"
#include "activities/H5ViewController.h"
#include "activities/ActivityHomeViewController.h"
#include "activities/ActivityMainVC.h"
#include "activities/EndRewardWorksVC.h"
#include "activities/MyWorkCommentTableViewCell.h"
#include "activities/MyWorkViewController.h"
#include "activities/MyWorkTableViewCell.h"
#include "activities/WorkDetailViewController.h"
#include "activities/ZPVoteWebViewController.h"
#include "activities/ZPMyWorksVC.h"
#include "activities/ZPMyworkViewController.h"
#include "platform/ui/ScreenRegistry.h"

namespace activities {

void registerActivitiesScreens() {
    [[maybe_unused]] auto& registry = ui::ScreenRegistry::shared();
    // View registrations produce cells and other subviews; screen registrations produce
    // controllers.
    registry.registerInterfaceView(MyWorkTableViewCell::kInterfaceFile, [] { return std::make_shared<MyWorkTableViewCell>(); });
    registry.registerInterfaceView(MyWorkCommentTableViewCell::kInterfaceFile,
                                   [] { return std::make_shared<MyWorkCommentTableViewCell>(); });
    registry.registerInterfaceScreen(WorkDetailViewController::kInterfaceFile,
                                     [] { return std::make_shared<WorkDetailViewController>(); });
    registry.registerScreen(H5ViewController::kStoryboard, H5ViewController::kIdentifier,
                            [] { return std::make_shared<H5ViewController>(); });
    registry.registerInterfaceScreen(EndWorksTotalVC::kInterfaceFile, [] { return std::make_shared<EndWorksTotalVC>(); });
    registry.registerInterfaceView(EndWorksTotalCollectionViewCell::kInterfaceFile,
                                   [] { return std::make_shared<EndWorksTotalCollectionViewCell>(); });
    registry.registerInterfaceView(EndRewardWorksTableViewCell::kInterfaceFile,
                                   [] { return std::make_shared<EndRewardWorksTableViewCell>(); });
    // The bottom view is built by its own class factory rather than by a plain make_shared.
    registry.registerInterfaceView(ActivityBottomView::kInterfaceFile, [] { return ActivityBottomView::initbottomButtonView(); });
    registry.registerScreen(ActivityWebViewController::kStoryboard, ActivityWebViewController::kIdentifier,
                            [] { return std::make_shared<ActivityWebViewController>(); });
    registry.registerScreen(ZPWebAD::kStoryboard, ZPWebAD::kIdentifier, [] { return std::make_shared<ZPWebAD>(); });
    registry.registerScreen(ZPVoteWebViewController::kStoryboard, ZPVoteWebViewController::kIdentifier,
                            [] { return std::make_shared<ZPVoteWebViewController>(); });
    // The activity road: home (the topic home's banner opens it) → entries page → awarded list,
    // own entries.
    registry.registerInterfaceScreen(ActivityHomeViewController::kInterfaceFile,
                                     [] { return std::make_shared<ActivityHomeViewController>(); });
    // Registers the same controller type a second time under "Main", so the interface-file key and
    // this storyboard key both make a fresh activity home.
    registry.registerScreen("Main", "ActivityHomeViewController", [] { return std::make_shared<ActivityHomeViewController>(); });
    registry.registerInterfaceScreen(ActivityMainVC::kInterfaceFile, [] { return std::make_shared<ActivityMainVC>(); });
    registry.registerInterfaceScreen(MyWorkViewController::kInterfaceFile, [] { return std::make_shared<MyWorkViewController>(); });
    registry.registerInterfaceScreen(EndRewardWorksVC::kInterfaceFile, [] { return std::make_shared<EndRewardWorksVC>(); });
    // The first-generation own works: the container (nothing opens it; a tour stop does) makes
    // the list by name. Its post detail segue is the posts area's; the topic one opens the
    // first-generation topic detail by name.
    registry.registerScreen(ZPMyWorksVC::kStoryboard, ZPMyWorksVC::kIdentifier, [] { return std::make_shared<ZPMyWorksVC>(); });
    registry.registerScreen(ZPMyworkViewController::kStoryboard, ZPMyworkViewController::kIdentifier,
                            [] { return std::make_shared<ZPMyworkViewController>(); });
    // The segue's factory looks the topic detail up by name only when the segue fires, so the
    // order of registration does not matter here. It yields whatever is registered under that pair
    // at that moment.
    registry.registerSegue(ZPMyWorksVC::kIdentifier, ZPMyWorksVC::kTopicSegue,
                           [] { return ui::ScreenRegistry::shared().make("PasteStoryBoard", "ZPTopicDetail"); });
}

}  // namespace activities
