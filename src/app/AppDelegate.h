#pragma once
#include <future>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/ext/WeChatApi.h"
#include "platform/ext/WeiboApi.h"
#include "platform/ui/Application.h"

class AppState;

namespace gfx {
class Image;
}
namespace ui {
class ImageView;
}

// The application's delegate: start-up (outside components, per-version flags, splash check,
// cookie and signed-in user restored, the first screen), return addresses of the QQ, WeChat
// and Weibo apps and the sharing component, the Weibo and WeChat answers (turned into the
// login notifications), push registration and notifications, and the foreground checks.
//
// The app-wide state lives in AppState (below the request sets, which write it); the delegate
// owns it for the run: start-up prepares it and appState() hands it out.
class AppDelegate : public ui::ApplicationDelegate, public ext::WeiboApiDelegate, public ext::WeChatApiDelegate {
public:
    // User-defaults keys of start-up, the splash and push registration.
    static constexpr const char* kFirstLaunchKey = "firstLaunch";
    static constexpr const char* kDownloadKeyPrefix = "download_";
    static constexpr const char* kCurrentVersionKey = "CurrentVersion";
    static constexpr const char* kLocalSplashPathKey = "localSplashPath";
    // The longest start-up picture path taken from the splash check.
    static constexpr size_t kSplashPathMaxBytes = 8192;
    static constexpr const char* kPushDeviceTokenKey = "PushDeviceToken";
    // The login notifications the provider logins wait for.
    static constexpr const char* kSinaLoginNotification = "GRSinaLoginNotification";
    static constexpr const char* kWeiXinLoginNotification = "GRWeiXinLoginNotification";
    // The splash: shown kSplashStillSeconds, then faded over kSplashFadeSeconds and removed.
    static constexpr double kSplashStillSeconds = 2;
    static constexpr double kSplashFadeSeconds = 2;

    AppDelegate();
    ~AppDelegate() override;

    // The running application's delegate, or nullptr when another delegate runs.
    static std::shared_ptr<AppDelegate> shared();
    AppState& appState();

    // ---- launch
    bool didFinishLaunchingWithOptions(ui::Application& app, const nlohmann::json& launchOptions) override;
    // The per-version first-start flags: "download_" + short version, and "firstLaunch".
    void onCheckUpdata();
    // Empties the three change lists in place.
    void initGlobalArray();
    // After a logout: the first tab.
    void afterLogout();

    // ---- splash
    // Asks the service for the splash and fetches its picture when its path changed (both
    // blocking, at most 3 s each), then shows the cached picture.
    void downloadSplashScreen();
    // The cached picture over the window, faded out and removed after four seconds.
    void showSplash();
    // The splash picture while it is on the window.
    std::shared_ptr<ui::ImageView> splashView() const;

    // ---- return addresses: by exact scheme; NO for any other.
    bool handleOpenURL(ui::Application& app, const std::string& url) override;
    bool openURLWithSourceApplication(ui::Application& app, const std::string& url, const std::string& sourceApplication,
                                      const std::any& annotation) override;
    void didReceiveWeiboRequest() override;
    void didReceiveWeiboResponse(const ext::WeiboResponse& response) override;
    void onResp(const ext::WeChatAuthResponse& response) override;

    // ---- push
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& app, const std::string& deviceToken) override;
    void didFailToRegisterForRemoteNotificationsWithError(ui::Application& app, const std::string& error) override;
    void didReceiveRemoteNotification(ui::Application& app, const nlohmann::json& userInfo) override;

    // ---- foreground and background
    void applicationWillEnterForeground(ui::Application& app) override;
    void applicationDidBecomeActive(ui::Application& app) override;
    void applicationDidEnterBackground(ui::Application& app) override;
    void applicationWillResignActive(ui::Application& app) override;
    void applicationWillTerminate(ui::Application& app) override;

    // Operations nothing calls: tab 0 selected again (through tab 1 when it is selected), and
    // the message or fans list opened from a notification's user information.
    void switchTabbarIndexToZero();
    void pushViewControllerWithUserInfo(const nlohmann::json& userInfo);

    // "<short version>.<build>" of the running app.
    static std::string currentVersionText();

private:
    // A notification the user opened: pending for the tab bar and the featured feed.
    void recordPendingNotification(const nlohmann::json& payload);
    void setUpOutsideComponents(const nlohmann::json& launchOptions);
    void restoreSignedInUser();
    // The splash view over the window for this picture (shown once decoded), faded out and
    // removed after four seconds.
    std::weak_ptr<ui::ImageView> showSplashPicture(std::shared_future<gfx::Image> picture);

    std::weak_ptr<ui::ImageView> splashView_;
};
