/*
 * These tests drive the shared Application through launch, remote notifications, URL handling,
 * backgrounding and termination. A RecordingDelegate logs each callback together with the
 * application state at that moment, so one list comparison checks both the order of the callbacks
 * and the state during each. Other tests check three things: the registered initial screen becomes
 * the window's root only when the delegate leaves the root empty, openURL records only addresses
 * it accepts, and the status bar follows the top screen. A last test checks that Device facts are
 * read from Settings. The App fixture extends ScreenFixture and holds a reference to
 * Application::shared().
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "ScreenTestSupport.h"

namespace application_test {

using ui::Application;
using ui::ApplicationState;
using Lines = std::vector<std::string>;

// Maps each of the three states to the lowercase word used in the expected event lists; "?" is
// returned for any value outside them.
const char* stateName(ApplicationState s) {
    switch (s) {
    case ApplicationState::Active: return "active";
    case ApplicationState::Inactive: return "inactive";
    case ApplicationState::Background: return "background";
    }
    return "?";
}

// Logs each callback as "what (state)", reading the state at call time, so a test can assert both
// the order of calls and the state the application was in when each arrived.
class RecordingDelegate : public ui::ApplicationDelegate {
public:
    Lines events;
    nlohmann::json launchOptions;
    // For example, a launch callback while the state is Inactive appends "launch (inactive)".
    void note(Application& app, const std::string& what) { events.push_back(what + " (" + stateName(app.applicationState()) + ")"); }

    bool didFinishLaunchingWithOptions(Application& app, const nlohmann::json& options) override {
        launchOptions = options;
        note(app, "launch");
        return true;
    }
    bool handleOpenURL(Application& app, const std::string& url) override {
        note(app, "url " + url);
        return url.rfind("wb", 0) == 0;
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(Application& app, const std::string& token) override {
        note(app, "token " + token);
    }
    void didFailToRegisterForRemoteNotificationsWithError(Application& app, const std::string& error) override {
        note(app, "token failed " + error);
    }
    void didReceiveRemoteNotification(Application& app, const nlohmann::json& info) override {
        // A payload without "content_type" still logs, with an empty type after "push ".
        note(app, "push " + info.value("content_type", std::string()));
    }
    void applicationWillResignActive(Application& app) override { note(app, "willResignActive"); }
    void applicationDidEnterBackground(Application& app) override { note(app, "didEnterBackground"); }
    void applicationWillEnterForeground(Application& app) override { note(app, "willEnterForeground"); }
    void applicationDidBecomeActive(Application& app) override {
        note(app, "didBecomeActive");
        // Resetting the badge here lets the launch test prove that didBecomeActive ran during
        // launch: the test sets the badge to 5 first and then expects 0.
        app.setApplicationIconBadgeNumber(0);
    }
    void applicationWillTerminate(Application& app) override { note(app, "willTerminate"); }
};

struct App : screen_test::ScreenFixture {
    Application& app = Application::shared();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(App, LaunchMakesTheMainWindowAndEventsReachTheDelegateWithTheState) {
    // The factory returns a screen titled "tabs", and the title check on the window's root
    // controller relies on that title.
    ui::ScreenRegistry::shared().registerInitialScreen("Main", [this] { return screen("tabs"); });
    // The launch options carry a notification payload under the remote-notification key, and the
    // delegate must receive these options unchanged.
    const nlohmann::json options = {{Application::LaunchOptionsRemoteNotificationKey, {{"content_type", "3"}}}};
    app.setApplicationIconBadgeNumber(5);
    EXPECT_TRUE(app.launch(delegate, options));
    EXPECT_EQ(delegate->launchOptions, options);
    ASSERT_TRUE(delegate->window());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_EQ(delegate->window()->frame(), ui::Device::screenBounds());
    ASSERT_TRUE(delegate->window()->rootViewController());
    EXPECT_EQ(delegate->window()->rootViewController()->title(), "tabs");
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);

    // Delivered while active; then enterBackground produces willResignActive followed by
    // didEnterBackground, and the next push arrives in the background state.
    app.receiveRemoteNotification({{"content_type", "4"}});
    app.enterBackground();
    app.receiveRemoteNotification({{"content_type", "5"}});
    // Opening from a notification passes through willEnterForeground (logged as inactive),
    // delivers the payload while inactive, and only then reports didBecomeActive.
    app.openFromRemoteNotification({{"content_type", "6"}});
    // Both URL entry points reach handleOpenURL, and their results come from its "wb" prefix rule.
    EXPECT_TRUE(app.receiveOpenURL("wb123://response", "com.sina.weibo"));
    EXPECT_FALSE(app.receiveHandleOpenURL("other://x"));
    app.receiveDeviceToken("ab12");
    app.receiveRegistrationError("no network");
    app.terminate();
    EXPECT_EQ(delegate->events, (Lines{
                                    "launch (inactive)",
                                    "didBecomeActive (active)",
                                    "push 4 (active)",
                                    "willResignActive (active)",
                                    "didEnterBackground (background)",
                                    "push 5 (background)",
                                    "willEnterForeground (inactive)",
                                    "push 6 (inactive)",
                                    "didBecomeActive (active)",
                                    "url wb123://response (active)",
                                    "url other://x (active)",
                                    "token ab12 (active)",
                                    "token failed no network (active)",
                                    "willTerminate (active)",
                                }));
}

// The factory's screen is still built when the delegate installs its own root, but its view is
// never loaded; with no own root, the factory's screen becomes the root and loads.
TEST_F(App, TheMainInterfacesFirstScreenLoadsOnlyWhenTheDelegateLeavesTheWindowToIt) {
    struct RootChoosingDelegate : ui::ApplicationDelegate {
        std::shared_ptr<ui::ViewController> own;
        bool rootDuringLaunch = true;
        bool didFinishLaunchingWithOptions(Application&, const nlohmann::json&) override {
            // The window has no root while didFinishLaunchingWithOptions runs, so the delegate can
            // choose one before the registered screen is used.
            rootDuringLaunch = window()->rootViewController() != nullptr;
            if (own) window()->setRootViewController(own);
            return true;
        }
    };
    std::vector<std::shared_ptr<ui::ViewController>> made;
    // Each screen the factory makes is kept, so the test can check which screen became the root
    // and whether its view was loaded.
    ui::ScreenRegistry::shared().registerInitialScreen("Main", [&] {
        made.push_back(screen("tabs"));
        return made.back();
    });

    auto welcome = std::make_shared<RootChoosingDelegate>();
    welcome->own = screen("welcome");
    app.launch(welcome, nlohmann::json::object());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(welcome->rootDuringLaunch);
    EXPECT_EQ(welcome->window()->rootViewController(), welcome->own);
    EXPECT_FALSE(made[0]->isViewLoaded());

    auto plain = std::make_shared<RootChoosingDelegate>();
    app.launch(plain, nlohmann::json::object());
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(plain->window()->rootViewController(), made[1]);
    EXPECT_TRUE(made[1]->isViewLoaded());
    EXPECT_TRUE(plain->window()->isKeyWindow());
}

TEST_F(App, ExternalAddressesAreRecordedAndTheStatusBarFollowsTheTopScreen) {
    // A URL with a scheme is accepted and recorded; "no scheme" and the empty string are refused
    // and do not appear in openedURLs.
    EXPECT_TRUE(app.openURL("itms-apps://itunes.apple.com/app/id1"));
    EXPECT_FALSE(app.openURL("no scheme"));
    EXPECT_FALSE(app.openURL(""));
    EXPECT_EQ(app.openedURLs(), Lines{"itms-apps://itunes.apple.com/app/id1"});
    // The store page: nothing opens until the settings name one.
    EXPECT_FALSE(app.openAppStorePage());
    base::Settings::shared().setString("appStoreAddress", "itms-apps://itunes.apple.com/app/id2");
    EXPECT_TRUE(app.openAppStorePage());
    EXPECT_EQ(app.openedURLs().back(), "itms-apps://itunes.apple.com/app/id2");

    // Pushing a screen with hidesStatusBar makes statusBarHiddenOnScreen true, and popping it back
    // makes it false again.
    auto nav = std::make_shared<ui::NavigationController>(screen("A"));
    show(nav);
    EXPECT_FALSE(app.statusBarHiddenOnScreen());
    auto camera = screen("camera");
    camera->hidesStatusBar = true;
    nav->pushViewController(camera, false);
    EXPECT_TRUE(app.statusBarHiddenOnScreen());
    EXPECT_FALSE(app.isStatusBarHidden());  // the app's own flag is separate
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(app.statusBarHiddenOnScreen());
    // A screen saves and restores the app's flag around its appearance.
    const bool saved = app.isStatusBarHidden();
    app.setStatusBarHidden(true);
    // The on-screen answer is also true when only the application's own flag is set, even though
    // the top screen does not hide the bar.
    EXPECT_TRUE(app.statusBarHiddenOnScreen());
    app.setStatusBarHidden(saved);
    EXPECT_FALSE(app.statusBarHiddenOnScreen());
}

TEST_F(App, DeviceAndBundleFactsComeFromSettings) {
    auto& settings = base::Settings::shared();
    struct Profile {
        double w, h;
    };
    // For each size, applicationFrame is the screen bounds minus a 20-point strip at the top, e.g.
    // 375×667 gives (0, 20, 375, 647), and screenLongSide equals the height, which is the larger
    // side in every profile.
    for (const Profile p : {Profile{320, 568}, Profile{375, 667}, Profile{414, 736}}) {
        settings.setNumber("screenWidth", p.w);
        settings.setNumber("screenHeight", p.h);
        EXPECT_EQ(ui::Device::screenBounds(), gfx::Rect(0, 0, p.w, p.h));
        EXPECT_EQ(ui::Device::applicationFrame(), gfx::Rect(0, 20, p.w, p.h - 20));
        EXPECT_EQ(ui::Device::screenLongSide(), p.h);
    }
    // A scale of 2 is expected without any scale value being set in Settings.
    EXPECT_EQ(ui::Device::screenScale(), 2);
    settings.setString("shortVersion", "2.3");
    settings.setString("build", "41");
    settings.setString("displayName", "字绘本");
    EXPECT_EQ(ui::Device::bundleShortVersion(), "2.3");
    EXPECT_EQ(ui::Device::bundleVersion(), "41");
    EXPECT_EQ(ui::Device::bundleDisplayName(), "字绘本");
    // machine() is non-empty even before a "machine" setting exists, and afterwards it returns the
    // stored value.
    EXPECT_FALSE(ui::Device::machine().empty());
    settings.setString("machine", "iPhone5,2");
    EXPECT_EQ(ui::Device::machine(), "iPhone5,2");

    struct Versions {
        const char* a;
        const char* b;
        int expected;
    };
    // Components compare as numbers, so "10.1" is greater than "9.3"; a missing component counts
    // as equal here, so "8" equals "8.0", while "8.0.1" is greater than "8.0".
    for (const auto& v : {Versions{"9.0", "8.0", 1}, Versions{"8", "8.0", 0}, Versions{"10.1", "9.3", 1},
                          Versions{"7.1.2", "8.0", -1}, Versions{"8.0.1", "8.0", 1}, Versions{"x", "0", 0}}) {
        EXPECT_EQ(ui::Device::compareVersions(v.a, v.b), v.expected) << v.a << " vs " << v.b;
    }
    // systemVersionAtLeast compares the "systemVersion" setting against the argument: 7.1 is below
    // 8.0 and 9.3 is above it.
    settings.setString("systemVersion", "7.1");
    EXPECT_FALSE(ui::Device::systemVersionAtLeast("8.0"));
    settings.setString("systemVersion", "9.3");
    EXPECT_TRUE(ui::Device::systemVersionAtLeast("8.0"));
}

}  // namespace application_test
