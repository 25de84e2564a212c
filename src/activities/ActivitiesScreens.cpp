#include "activities/ActivitiesScreens.h"

#include "activities/H5ViewController.h"
#include "activities/MyWorkCommentTableViewCell.h"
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
}

}  // namespace activities
