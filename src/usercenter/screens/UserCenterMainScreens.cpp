#include "usercenter/screens/UserCenterMainScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "usercenter/screens/BlackListTableViewController.h"
#include "usercenter/screens/FansChangeListVC.h"
#include "usercenter/screens/MessageListVC.h"
#include "usercenter/screens/OtherUserCenterVC.h"
#include "usercenter/screens/PersonFansAndFolloweVC.h"
#include "usercenter/screens/ZpPersonCenterVC.h"

namespace usercenter {

void registerUserCenterMainScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(ZpPersonCenterVC::kStoryboard, ZpPersonCenterVC::kIdentifier,
                            [] { return std::make_shared<ZpPersonCenterVC>(); });
    registry.registerScreen(OtherUserCenterVC::kStoryboard, OtherUserCenterVC::kIdentifier,
                            [] { return std::make_shared<OtherUserCenterVC>(); });
    for (const char* id : {MessageListVC::kIdentifier, MessageListVC::kPushedIdentifier}) {
        registry.registerScreen(MessageListVC::kStoryboard, id, [] { return std::make_shared<MessageListVC>(); });
    }
    registry.registerScreen(PersonFansAndFolloweVC::kStoryboard, PersonFansAndFolloweVC::kIdentifier,
                            [] { return std::make_shared<PersonFansAndFolloweVC>(); });
    registry.registerScreen(FansChangeListVC::kStoryboard, FansChangeListVC::kIdentifier,
                            [] { return std::make_shared<FansChangeListVC>(); });
    // The black list is made in code; its name here lets `--open` and tours reach it.
    registry.registerInterfaceScreen("BlackListTableViewController",
                                     [] { return std::make_shared<BlackListTableViewController>(); });
    registry.registerInterfaceView(BlackListTableViewCell::kIdentifier,
                                   [] { return std::make_shared<BlackListTableViewCell>(); });
}

}  // namespace usercenter
