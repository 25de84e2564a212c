/*
 * Two web screens that differ only in where their address comes from: ActivityWebViewController
 * loads the `webUrl` set on it through key-value coding, while ZPWebAD loads the "adPageAddress"
 * setting. Each builds its web view in viewDidLoad and sizes it to the view with flexible width
 * and height. Because the request is issued only there, the address has to be set before the view
 * first loads; setting it later does not reload the page.
 */
#include "activities/ActivityWebViewController.h"

#include "platform/base/Settings.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"

ActivityWebViewController::ActivityWebViewController() = default;
ActivityWebViewController::~ActivityWebViewController() = default;

// Only a text value under "webUrl" is taken. Any other key or value type returns false and leaves
// `webUrl` unchanged.
bool ActivityWebViewController::setValueForKey(const std::string& key, const std::any& value) {
    const auto* text = std::any_cast<std::string>(&value);
    if (!text || key != "webUrl") return false;
    webUrl = *text;
    return true;
}

void ActivityWebViewController::viewDidLoad() {
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);
    view()->setBackgroundColor(gfx::Color::white());
    setTitle("奖项设置");
    backButton_ = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    backButton_->setTitle(std::string(), ui::ControlStateNormal);
    backButton_->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    backButton_->setImage(gfx::Image::named("back_topic_blank"), ui::ControlStateSelected);
    backButton_->setBackgroundColor(gfx::Color::clear());
    // The target captures the screen weakly, so a tap after the screen is gone does nothing.
    backButton_->addTarget(ui::ControlEventTouchUpInside,
                           base::weakly(std::static_pointer_cast<ActivityWebViewController>(shared_from_this()),
                                        [](ActivityWebViewController& self, ui::Control&) { self.btnEventReturn(); }),
                           "btnEventReturn");
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(backButton_)});
    webView = std::make_shared<ui::WebView>(view()->bounds());
    webView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(webView);
    // An empty address leaves the web view blank and sends no request.
    if (!webUrl.empty()) webView->loadRequest(webUrl);
}

void ActivityWebViewController::btnEventReturn() {
    // Pops only when this screen is on the stack. Without a navigation controller the tap does
    // nothing.
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

ZPWebAD::ZPWebAD() = default;
ZPWebAD::~ZPWebAD() = default;

bool ZPWebAD::setValueForKey(const std::string& key, const std::any& value) {
    const auto* text = std::any_cast<std::string>(&value);
    if (!text || key != "adUrlString") return false;
    adUrlString = *text;
    return true;
}

void ZPWebAD::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::white());
    ADweb = std::make_shared<ui::WebView>(view()->bounds());
    ADweb->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(ADweb);
    const std::string address = base::Settings::shared().string("adPageAddress");
    // An unset or empty setting leaves the page blank; `adUrlString` plays no part in what loads.
    if (!address.empty()) ADweb->loadRequest(address);
}
