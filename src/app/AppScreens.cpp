/*
 * Registers every screen the app can open by name with ui::ScreenRegistry. registerAllScreens
 * calls each area's registration in a fixed order: the kit's interface files first and the shell's
 * own screens last. registerAppScreens adds the root tab bar under its storyboard, both as that
 * storyboard's initial screen and under its identifier, plus the guide overlay's interface file.
 * Each registration stores a factory, so every request builds a fresh controller.
 */
#include "app/AppScreens.h"

#include <memory>

#include "account/AccountScreens.h"
#include "activities/ActivitiesScreens.h"
#include "app/MengBanViewController.h"
#include "app/ZPTabBarController.h"
#include "canvas/CanvasScreens.h"
#include "comics/ComicsScreens.h"
#include "editor/EditorScreens.h"
#include "home/HomeScreens.h"
#include "home_earlier/first_generation/FirstGenerationScreens.h"
#include "home_earlier/second_generation/SecondGenerationScreens.h"
#include "kit/KitRegistration.h"
#include "platform/ui/ScreenRegistry.h"
#include "publish/PublishScreens.h"
#include "posts/PostsScreens.h"
#include "stickers/detail/ExpressionDetailScreens.h"
#include "stickers/shop/ShopScreens.h"
#include "themes/ThemesScreens.h"
#include "topics/TopicsScreens.h"
#include "usercenter/UserCenterScreens.h"
#include "usercenter/screens/UserCenterMainScreens.h"

namespace app {

void registerAppScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    // One factory serves both registrations, so opening the storyboard by its initial screen or by
    // its identifier builds the same kind of tab bar from the main interface.
    auto tabBar = [] { return ZPTabBarController::makeFromMainInterface(); };
    registry.registerInitialScreen(ZPTabBarController::kStoryboard, tabBar);
    registry.registerScreen(ZPTabBarController::kStoryboard, ZPTabBarController::kIdentifier, tabBar);
    // The overlay is registered by interface file name alone, with no storyboard, matching the way
    // OpenScreen treats an empty storyboard.
    registry.registerInterfaceScreen(MengBanViewController::kInterfaceFile,
                                     [] { return std::make_shared<MengBanViewController>(); });
}

void registerAllScreens() {
    // The kit's interface files are registered before any area's screens.
    registerKitInterfaceFiles();
    usercenter::registerUserCenterScreens();
    usercenter::registerUserCenterMainScreens();
    account::registerAccountScreens();
    canvas::registerCanvasScreens();
    editor::registerEditorScreens();
    home::registerHomeScreens();
    home_earlier::registerSecondGenerationScreens();
    home_earlier::registerFirstGenerationScreens();
    topics::registerTopicsScreens();
    publish::registerPublishScreens();
    posts::registerPostsScreens();
    activities::registerActivitiesScreens();
    comics::registerComicsScreens();
    themes::registerThemesScreens();
    stickers::registerExpressionDetailScreens();
    stickers_shop::registerShopScreens();
    // The shell's own screens come last, after every area.
    registerAppScreens();
}

}  // namespace app
