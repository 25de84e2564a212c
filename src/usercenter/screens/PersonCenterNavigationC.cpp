/*
 * Styles the bar once the base controller has loaded it: white title and item tint over the
 * "NavigationBar-Backgroud" picture.
 */
#include "usercenter/screens/PersonCenterNavigationC.h"

#include "platform/gfx/Image.h"
#include "platform/ui/NavigationBar.h"

void PersonCenterNavigationC::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    auto& bar = *navigationBar();
    bar.setTitleTextAttributes({gfx::Color::white(), std::nullopt});
    bar.setBackgroundImage(gfx::Image::named("NavigationBar-Backgroud"));
    bar.setTintColor(gfx::Color::white());
}
