/*
 * Shows the service's agreement page in a full-screen web view on a navigation stack. loadView
 * builds the root and the web view, and viewDidLoad styles the bar and starts the page load. The
 * appear hook shows the navigation bar and hides the tab bar while the screen is up, and the
 * disappear hook hides the bar again on the way out.
 */
#include "usercenter/ProtocolViewController.h"

#include "model/AppState.h"
#include "model/ServiceAddress.h"
#include "platform/base/Log.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebView.h"

ProtocolViewController::ProtocolViewController() = default;

ProtocolViewController::~ProtocolViewController() = default;

std::string ProtocolViewController::agreementAddress() { return ServiceAddress::rootAddress() + "/agreement.html"; }

void ProtocolViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Device::screenBounds());
    protocolWeb_ = std::make_shared<ui::WebView>(root->bounds());
    // The web view fills the root at creation and follows it when the root is resized.
    protocolWeb_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(protocolWeb_);
    setView(root);
}

void ProtocolViewController::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::white());
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false);
        nav->navigationBar()->setTranslucent(false);
        nav->navigationBar()->setTintColor(gfx::Color::black());
    }
    setTitle("用户协议");
    const std::string address = agreementAddress();
    base::Log::line(address);
    protocolWeb_->setScalesPageToFit(true);
    protocolWeb_->loadRequest(address);
    // From here on every back button of the app shows only its arrow.
    ui::NavigationBar::setBackButtonsShowOnlyArrow(true);
}

void ProtocolViewController::viewWillAppear(bool) {
    // The tab controller is held weakly in the app state; if it is gone, the tab bar is left as it
    // is.
    if (auto tabs = AppState::shared().myTabController.lock()) tabs->tabBar()->setHidden(true);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false);
        nav->navigationBar()->setTranslucent(false);
    }
}

void ProtocolViewController::viewWillDisappear(bool) {
    if (auto nav = navigationController()) {
        // Leaving hides the bar and makes it translucent, which is the state the screen underneath
        // gets.
        nav->setNavigationBarHidden(true);
        nav->navigationBar()->setTranslucent(true);
    }
}
