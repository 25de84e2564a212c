#include "activities/ActivityWebViewController.h"

#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"

ActivityWebViewController::ActivityWebViewController() { setHidesBottomBarWhenPushed(true); }

ActivityWebViewController::~ActivityWebViewController() = default;

bool ActivityWebViewController::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "webUrl") return ui::anyValue(value, webUrl);
    return false;
}

void ActivityWebViewController::viewDidLoad() {
    setTitle("奖项设置");
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);
    std::weak_ptr<ActivityWebViewController> weak = std::static_pointer_cast<ActivityWebViewController>(shared_from_this());
    auto back = std::make_shared<ui::Button>(gfx::Rect{0, 0, 40, 40});
    back->setBackgroundColor(gfx::Color::clear());
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        auto vc = weak.lock();
        if (!vc) return;
        if (auto nav = vc->navigationController()) nav->popViewControllerIfOnStack(vc.get(), true);
    }, "backBtnAction");
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    webView = std::make_shared<ui::WebView>(view()->bounds());
    webView->setScalesPageToFit(true);
    view()->addSubview(webView);
    ui::pinToEdges(*webView);
    // The web view refuses anything but http and https; a refused address leaves a blank page.
    webView->loadRequest(webUrl);
}
