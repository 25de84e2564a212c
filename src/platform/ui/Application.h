#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ui {

class Application;
class Window;

enum class ApplicationState { Active, Inactive, Background };

// The application's delegate: launch, return addresses, push registration and
// notifications, and the passage between foreground and background. Every operation is
// optional.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // `launchOptions` is a JSON object (possibly empty) with the platform's keys
    // (Application::LaunchOptionsRemoteNotificationKey, LaunchOptionsURLKey, ...).
    virtual bool didFinishLaunchingWithOptions(Application& app, const nlohmann::json& launchOptions) { return true; }
    // Return addresses: the older entry, and the one with the source application (whose
    // default answers through the older one).
    virtual bool handleOpenURL(Application& app, const std::string& url) { return false; }
    virtual bool openURLWithSourceApplication(Application& app, const std::string& url,
                                              const std::string& sourceApplication, const std::any& annotation) {
        return handleOpenURL(app, url);
    }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application& app, const std::string& deviceToken) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application& app, const std::string& error) {}
    // Read app.applicationState() to tell a notification the user opened (inactive) from one
    // that arrived while the app was in use (active) or away (background).
    virtual void didReceiveRemoteNotification(Application& app, const nlohmann::json& userInfo) {}
    virtual void applicationWillResignActive(Application& app) {}
    virtual void applicationDidEnterBackground(Application& app) {}
    virtual void applicationWillEnterForeground(Application& app) {}
    virtual void applicationDidBecomeActive(Application& app) {}
    virtual void applicationWillTerminate(Application& app) {}
    virtual void applicationDidReceiveMemoryWarning(Application& app) {}

    // The application window: made from the main interface before launch when one is
    // registered, else by the delegate.
    const std::shared_ptr<Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<Window> window) { window_ = std::move(window); }

private:
    std::shared_ptr<Window> window_;
};

// The application object: its delegate, state, icon badge, the status bar and the
// addresses handed to other applications. The event entry points are what the process
// host (and tests) call when the platform would.
class Application {
public:
    static constexpr const char* LaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
    static constexpr const char* LaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
    static constexpr const char* LaunchOptionsSourceApplicationKey = "UIApplicationLaunchOptionsSourceApplicationKey";

    enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
    using DelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>()>;

    static Application& shared();

    // Process entry: makes the delegate, launches with no options and runs the main loop
    // until it quits, then terminates. Returns the exit status.
    static int run(int argc, char** argv, const DelegateFactory& makeDelegate);

    // ---- events
    // Launch: when the screen registry knows the storyboard `mainInterface`, a window of the
    // screen's size is made and given to the delegate, and its initial screen is made; then
    // didFinishLaunchingWithOptions; then the initial screen becomes the window's root unless
    // the delegate gave the window a root of its own meanwhile (the initial screen's view
    // loads only then); then the delegate's window is made key and visible (if it is not yet)
    // and the application becomes active.
    bool launch(std::shared_ptr<ApplicationDelegate> delegate, const nlohmann::json& launchOptions,
                const std::string& mainInterface = "Main");
    bool receiveOpenURL(const std::string& url, const std::string& sourceApplication = {}, const std::any& annotation = {});
    bool receiveHandleOpenURL(const std::string& url);
    void receiveDeviceToken(const std::string& deviceToken);
    void receiveRegistrationError(const std::string& error);
    // Delivered with the current state.
    void receiveRemoteNotification(const nlohmann::json& userInfo);
    // The user opened a notification while the app was in the background: it enters the
    // foreground, gets the notification while inactive, then becomes active.
    void openFromRemoteNotification(const nlohmann::json& userInfo);
    void resignActive();     // willResignActive → inactive
    void enterBackground();  // resigns first when active; didEnterBackground → background
    void enterForeground();  // willEnterForeground → inactive
    void becomeActive();     // didBecomeActive → active
    void terminate();        // willTerminate
    // The delegate and every loaded screen of the visible windows hear of it.
    void receiveMemoryWarning();

    ApplicationState applicationState() const { return state_; }
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    Window* keyWindow() const;
    std::vector<Window*> windows() const;

    long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long number) { badge_ = number; }

    // Addresses for other applications (the app store): recorded, never opened. False for
    // an empty address or one without a scheme.
    bool openURL(const std::string& url);
    // The application's page in the platform's store: openURL of the `appStoreAddress`
    // setting; false, and nothing opens, while that is empty (the default).
    bool openAppStorePage();
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    void registerForRemoteNotifications() { registeredForRemote_ = true; }
    bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }

    // ---- status bar
    // The application's own flag (screens save and restore it).
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    // What the screen shows: the flag, or the top screen preferring it hidden.
    bool statusBarHiddenOnScreen() const { return statusBarHidden_ || screenHidesStatusBar_; }
    // Reads the preference of the screen on top of the key window (presented screens first,
    // then down through childViewControllerForStatusBarHidden). Transitions call it.
    void updateStatusBarAppearance();
    // Portrait on the desktop; tests may turn it to see how screens take a rotation.
    InterfaceOrientation statusBarOrientation() const { return orientation_; }
    void setStatusBarOrientation(InterfaceOrientation orientation) { orientation_ = orientation; }

    // Back to a fresh application (between test cases).
    void reset();

private:
    Application() = default;

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Active;
    long badge_ = 0;
    std::vector<std::string> openedURLs_;
    bool registeredForRemote_ = false;
    bool statusBarHidden_ = false;
    bool screenHidesStatusBar_ = false;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
};

}  // namespace ui
