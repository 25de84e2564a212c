/*
 * Registers the six second-generation home screens with the shared screen registry, each under its
 * own class's storyboard and identifier constants. Each name is paired with a factory, so every
 * request for that name gets a screen built at that moment rather than a kept one. The function
 * holds no state; it only fills the registry, so lookups of these names can go through the
 * registry once it has run.
 */
#include "home_earlier/second_generation/SecondGenerationScreens.h"

#include <memory>

#include "home_earlier/second_generation/Home1stContainerVC.h"
#include "home_earlier/second_generation/HomeEliteTableVC.h"
#include "home_earlier/second_generation/HomeMineTableVC.h"
#include "home_earlier/second_generation/HomeHotTableVC.h"
#include "home_earlier/second_generation/HomeTopicTableVC.h"
#include "platform/ui/ScreenRegistry.h"

namespace home_earlier {

// Each factory is a lambda that captures nothing and returns a new instance made with
// std::make_shared. Every lookup therefore gets its own screen, owned by a std::shared_ptr, which
// code that takes weak_from_this of a screen (as the action menus do) depends on.
void registerSecondGenerationScreens() {
    // No tab opens these pages (see docs/home.md); the containers make their pages by name.
    ui::ScreenRegistry::shared().registerScreen(HomeHotTableVC::kStoryboard, HomeHotTableVC::kIdentifier,
                                                [] { return std::make_shared<HomeHotTableVC>(); });
    ui::ScreenRegistry::shared().registerScreen(HomeTopicTableVC::kStoryboard, HomeTopicTableVC::kIdentifier,
                                                [] { return std::make_shared<HomeTopicTableVC>(); });
    ui::ScreenRegistry::shared().registerScreen(HomeEliteTableVC::kStoryboard, HomeEliteTableVC::kIdentifier,
                                                [] { return std::make_shared<HomeEliteTableVC>(); });
    ui::ScreenRegistry::shared().registerScreen(HomeMineTableVC::kStoryboard, HomeMineTableVC::kIdentifier,
                                                [] { return std::make_shared<HomeMineTableVC>(); });
    // The two containers are registered by the same pattern as the pages they hold.
    ui::ScreenRegistry::shared().registerScreen(Home1stContainerVC::kStoryboard, Home1stContainerVC::kIdentifier,
                                                [] { return std::make_shared<Home1stContainerVC>(); });
    ui::ScreenRegistry::shared().registerScreen(Home2ndContainerVC::kStoryboard, Home2ndContainerVC::kIdentifier,
                                                [] { return std::make_shared<Home2ndContainerVC>(); });
}

}  // namespace home_earlier
