/*
 * Holds the process's single application object and turns the events a host or test injects into
 * delegate calls and state changes (active, inactive, background). Launch builds the window from
 * the screen registry, lets the delegate finish launching, installs the initial screen only if the
 * delegate left the window without a root, and then activates. It also records addresses handed to
 * other applications and works out whether the top screen hides the status bar.
 */
#include "platform/ui/Application.h"

#include <nlohmann/json.hpp>

#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ui/Device.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// Every loaded screen of a family: the screen, its children, what it presents.
void appMemoryWarningTo(const std::shared_ptr<ViewController>& c) {
    // Walks children and presented screens depth first. A presented screen is followed only when
    // this screen is the one presenting it, so a presentation is not visited through both ends.
    if (!c) return;
    if (c->isViewLoaded()) c->didReceiveMemoryWarning();
    for (const auto& child : c->childViewControllers()) appMemoryWarningTo(child);
    if (auto presented = c->presentedViewController(); presented && presented->presentingViewController() == c) {
        appMemoryWarningTo(presented);
    }
}

}  // namespace

Application& Application::shared() {
    // Created once and never destroyed; the reset hook registered here returns it to fresh state
    // between test cases.
    static Application* app = [] {
        auto* a = new Application();
        base::addResetHook([a] { a->reset(); });
        return a;
    }();
    return *app;
}

int Application::run(int, char**, const DelegateFactory& makeDelegate) {
    // The main thread is bound before the delegate is made. No delegate means exit status 1 with
    // nothing launched.
    base::RunLoop::bindMainThread();
    auto delegate = makeDelegate ? makeDelegate() : nullptr;
    if (!delegate) return 1;
    auto& app = shared();
    app.launch(delegate, nlohmann::json::object());
    base::RunLoop::main().run();
    app.terminate();
    return 0;
}

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const nlohmann::json& launchOptions,
                         const std::string& mainInterface) {
    delegate_ = std::move(delegate);
    if (!delegate_) return false;
    // Launch runs while inactive; becomeActive at the end moves to active.
    state_ = ApplicationState::Inactive;
    auto& registry = ScreenRegistry::shared();
    std::shared_ptr<ViewController> initial;
    std::shared_ptr<Window> mainWindow;
    // A window is made only when the delegate has none yet. Otherwise the delegate's own window is
    // used and no initial screen is created.
    if (!mainInterface.empty() && registry.hasInitialScreen(mainInterface) && !delegate_->window()) {
        mainWindow = std::make_shared<Window>(Device::screenBounds());
        initial = registry.makeInitial(mainInterface);
        delegate_->setWindow(mainWindow);
    }
    // A local reference keeps the delegate alive even if a callback replaces the application's
    // delegate. Every entry point below does the same.
    auto keep = delegate_;
    const bool answer = keep->didFinishLaunchingWithOptions(*this, launchOptions);
    // The main interface's first screen takes the window once launch is over, as on the phone,
    // where its view loads only when the window is shown: a delegate that chose another root
    // (a welcome screen) keeps it, and the first screen never loads.
    if (initial && keep->window() == mainWindow && !mainWindow->rootViewController()) {
        mainWindow->setRootViewController(initial);
    }
    if (auto window = keep->window(); window && !window->isKeyWindow()) window->makeKeyAndVisible();
    becomeActive();
    return answer;
}

bool Application::receiveOpenURL(const std::string& url, const std::string& sourceApplication, const std::any& annotation) {
    auto keep = delegate_;
    // False when there is no delegate.
    return keep && keep->openURLWithSourceApplication(*this, url, sourceApplication, annotation);
}

bool Application::receiveHandleOpenURL(const std::string& url) {
    auto keep = delegate_;
    return keep && keep->handleOpenURL(*this, url);
}

void Application::receiveDeviceToken(const std::string& deviceToken) {
    if (auto keep = delegate_) keep->didRegisterForRemoteNotificationsWithDeviceToken(*this, deviceToken);
}

void Application::receiveRegistrationError(const std::string& error) {
    if (auto keep = delegate_) keep->didFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void Application::receiveRemoteNotification(const nlohmann::json& userInfo) {
    if (auto keep = delegate_) keep->didReceiveRemoteNotification(*this, userInfo);
}

void Application::openFromRemoteNotification(const nlohmann::json& userInfo) {
    // From the background, the delegate first hears willEnterForeground. In every case the
    // notification then arrives while inactive.
    if (state_ == ApplicationState::Background) enterForeground();
    state_ = ApplicationState::Inactive;
    receiveRemoteNotification(userInfo);
    becomeActive();
}

void Application::resignActive() {
    if (auto keep = delegate_) keep->applicationWillResignActive(*this);
    // The state changes even without a delegate.
    state_ = ApplicationState::Inactive;
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Active) resignActive();
    state_ = ApplicationState::Background;
    if (auto keep = delegate_) keep->applicationDidEnterBackground(*this);
}

void Application::enterForeground() {
    state_ = ApplicationState::Inactive;
    if (auto keep = delegate_) keep->applicationWillEnterForeground(*this);
}

void Application::becomeActive() {
    state_ = ApplicationState::Active;
    if (auto keep = delegate_) keep->applicationDidBecomeActive(*this);
}

void Application::terminate() {
    if (auto keep = delegate_) keep->applicationWillTerminate(*this);
}

void Application::receiveMemoryWarning() {
    if (auto keep = delegate_) keep->applicationDidReceiveMemoryWarning(*this);
    // Every window, not only the key window, is walked from its root screen.
    for (auto* window : Window::windows()) appMemoryWarningTo(window->rootViewController());
}

Window* Application::keyWindow() const { return Window::keyWindow(); }

std::vector<Window*> Application::windows() const { return Window::windows(); }

bool Application::openURL(const std::string& url) {
    // Examples: "mailto:x" has its colon at 6 and is recorded; ":x" has it at 0 and is refused;
    // "abc" has none and is refused.
    const size_t colon = url.find(':');
    if (url.empty() || colon == std::string::npos || colon == 0) return false;
    openedURLs_.push_back(url);
    return true;
}

bool Application::openAppStorePage() { return openURL(base::Settings::shared().appStoreAddress()); }

// The animated flag is ignored.
void Application::setStatusBarHidden(bool hidden, bool) { statusBarHidden_ = hidden; }

void Application::updateStatusBarAppearance() {
    Window* window = Window::keyWindow();
    std::shared_ptr<ViewController> c = window ? window->rootViewController() : nullptr;
    if (!c) return;
    // Climbs presented screens, stopping at one being dismissed or one presented by another
    // screen; the guard bounds the walk at 1000 steps.
    for (int guard = 0; guard < 1000; ++guard) {
        auto presented = c->presentedViewController();
        if (!presented || presented->isBeingDismissed() || presented->presentingViewController() != c) break;
        c = presented;
    }
    // Then descends through the screens that defer the status bar decision to a child, with the
    // same bound.
    for (int guard = 0; guard < 1000; ++guard) {
        auto child = c->childViewControllerForStatusBarHidden();
        if (!child) break;
        c = child;
    }
    screenHidesStatusBar_ = c->prefersStatusBarHidden();
}

// Back to the defaults the fields start with.
void Application::reset() {
    delegate_.reset();
    state_ = ApplicationState::Active;
    badge_ = 0;
    openedURLs_.clear();
    registeredForRemote_ = false;
    statusBarHidden_ = false;
    screenHidesStatusBar_ = false;
    orientation_ = InterfaceOrientation::Portrait;
}

}  // namespace ui
