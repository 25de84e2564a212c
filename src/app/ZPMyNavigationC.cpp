/*
 * Styles a navigation bar with a white title and white tint over the named bar picture. The
 * styling lives in a static helper, so HomeCameraNavigationC applies it too, and this controller
 * applies it to itself on load.
 */
#include "app/ZPMyNavigationC.h"

#include "platform/base/Log.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/NavigationBar.h"

void ZPMyNavigationC::styleBar(ui::NavigationController& navigation) {
    auto& bar = *navigation.navigationBar();
    bar.setTitleTextAttributes({gfx::Color::white(), std::nullopt});
    bar.setBackgroundImage(gfx::Image::named("NavigationBar-Backgroud"));
    bar.setTintColor(gfx::Color::white());
}

void ZPMyNavigationC::viewDidLoad() { styleBar(*this); }

void ZPMyNavigationC::clickNavi() { base::Log::line("clickNavi"); }
