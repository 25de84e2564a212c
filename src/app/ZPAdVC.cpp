/*
 * Shows a white screen holding a web view the size of the view, which loads the address in the
 * setting "adPageAddress" when that address is not empty. The bottom bar is hidden while it is
 * pushed.
 */
#include "app/ZPAdVC.h"

#include "platform/base/Settings.h"
#include "platform/gfx/Color.h"
#include "platform/ui/WebView.h"

ZPAdVC::ZPAdVC() { setHidesBottomBarWhenPushed(true); }
ZPAdVC::~ZPAdVC() = default;

void ZPAdVC::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::white());
    myWebView_ = std::make_shared<ui::WebView>(view()->bounds());
    view()->addSubview(myWebView_);
    const std::string address = base::Settings::shared().string("adPageAddress");
    if (!address.empty()) myWebView_->loadRequest(address);
}
