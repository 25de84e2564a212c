/*
 * Registers the theme page with the screen registry under its storyboard name and identifier, with
 * a factory that builds a fresh page on each request.
 */
#include "themes/ThemesScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "themes/ZpThemeDetailNewVC.h"

namespace themes {

void registerThemesScreens() {
    ui::ScreenRegistry::shared().registerScreen(ZpThemeDetailNewVC::kStoryboard, ZpThemeDetailNewVC::kIdentifier,
                                                [] { return std::make_shared<ZpThemeDetailNewVC>(); });
}

}  // namespace themes
