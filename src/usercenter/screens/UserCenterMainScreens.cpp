/*
 * Registers the user-centre screens and interface views, then the settings screens, so a single
 * call to registerUserCenterMainScreens sets up both groups. Screen entries are keyed by
 * storyboard and identifier. Interface entries are keyed by interface name and build views or
 * screens in code.
 */
#include "usercenter/screens/UserCenterMainScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "usercenter/screens/BlackListTableViewController.h"
#include "usercenter/screens/FansChangeListVC.h"
#include "usercenter/screens/MessageListVC.h"
#include "usercenter/screens/OtherUserCenterVC.h"
#include "usercenter/screens/PersonFansAndFolloweVC.h"
#include "usercenter/screens/PersonVidOraDateForTimeCell.h"
#include "usercenter/screens/PersonVidOraDateForTimeHeadView.h"
#include "usercenter/screens/SettingsScreens.h"
#include "usercenter/screens/ZpPersonCenterVC.h"

namespace usercenter {

void registerUserCenterMainScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerScreen(ZpPersonCenterVC::kStoryboard, ZpPersonCenterVC::kIdentifier,
                            [] { return std::make_shared<ZpPersonCenterVC>(); });
    registry.registerScreen(OtherUserCenterVC::kStoryboard, OtherUserCenterVC::kIdentifier,
                            [] { return std::make_shared<OtherUserCenterVC>(); });
    // The message list is reachable under two identifiers, and both build a new MessageListVC.
    for (const char* id : {MessageListVC::kIdentifier, MessageListVC::kPushedIdentifier}) {
        registry.registerScreen(MessageListVC::kStoryboard, id, [] { return std::make_shared<MessageListVC>(); });
    }
    registry.registerScreen(PersonFansAndFolloweVC::kStoryboard, PersonFansAndFolloweVC::kIdentifier,
                            [] { return std::make_shared<PersonFansAndFolloweVC>(); });
    registry.registerScreen(FansChangeListVC::kStoryboard, FansChangeListVC::kIdentifier,
                            [] { return std::make_shared<FansChangeListVC>(); });
    // The black list is made in code: the settings list opens it as "Main" /
    // "BlackListTableViewController", and the interface name lets `--open` reach it too.
    registry.registerScreen("Main", "BlackListTableViewController",
                            [] { return std::make_shared<BlackListTableViewController>(); });
    // The same class is registered under a storyboard key and an interface key; each lookup
    // returns a separate instance.
    registry.registerInterfaceScreen("BlackListTableViewController",
                                     [] { return std::make_shared<BlackListTableViewController>(); });
    registry.registerInterfaceView(BlackListTableViewCell::kIdentifier,
                                   [] { return std::make_shared<BlackListTableViewCell>(); });
    // The time-line grid's day and head rows, by their interface names (no screen fills them).
    registry.registerInterfaceView(PersonVidOraDateForTimeCell::kInterfaceFile,
                                   [] { return std::make_shared<PersonVidOraDateForTimeCell>(); });
    // The head view inherits its base constructors, so its interface name is passed explicitly as
    // the reuse identifier.
    registry.registerInterfaceView(PersonVidOraDateForTimeHeadView::kInterfaceFile, [] {
        return std::make_shared<PersonVidOraDateForTimeHeadView>(ui::TableViewCellStyle::Default,
                                                                 PersonVidOraDateForTimeHeadView::kInterfaceFile);
    });
    // Registering the settings screens from here means the caller needs only this one call.
    registerSettingsScreens();
}

}  // namespace usercenter
