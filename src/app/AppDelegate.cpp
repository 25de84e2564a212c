#include "app/AppDelegate.h"

#include <charconv>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "kit/Helper.h"
#include "model/AppState.h"
#include "model/ServiceAddress.h"
#include "model/ServiceCookies.h"
#include "model/ZpUser.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/EmojiKeyboard.h"
#include "platform/ext/PhotoEditor.h"
#include "platform/ext/PushClient.h"
#include "platform/ext/QQLogin.h"
#include "platform/ext/ReturnAddress.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Png.h"
#include "platform/net/Reachability.h"
#include "platform/net/Url.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "app/StartUpRecovery.h"
#include "app/ZPWelcomeVC.h"
#include "service/ZPNetUtil.h"
#include "service/ZPPersonUtil.h"
#include "stickers/store/DirectoryLocations.h"
#include "stickers/store/ZPImageHandler.h"

namespace {

std::string appDelegateSetting(const char* key) { return base::Settings::shared().string(key); }

// The return-address scheme of the QQ client's own form: "QQ" and the application id as 8
// upper-case hexadecimal digits. Nothing when the id is not a decimal number that fits.
std::string appDelegateQQHexScheme(const std::string& qqAppId) {
    if (qqAppId.empty()) return {};
    uint32_t id = 0;
    const auto [end, ec] = std::from_chars(qqAppId.data(), qqAppId.data() + qqAppId.size(), id);
    if (ec != std::errc() || end != qqAppId.data() + qqAppId.size()) return {};
    char text[16];
    std::snprintf(text, sizeof text, "QQ%08X", id);
    return text;
}

// The scheme of an address: what comes before the first ":" (the whole address when none).
std::string appDelegateScheme(const std::string& url) { return url.substr(0, url.find(':')); }

}  // namespace

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

std::shared_ptr<AppDelegate> AppDelegate::shared() {
    return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

AppState& AppDelegate::appState() { return AppState::shared(); }

std::string AppDelegate::currentVersionText() { return ui::Device::bundleShortVersion() + "." + ui::Device::bundleVersion(); }

// ---- launch

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application&, const nlohmann::json& launchOptions) {
    // What a kill left in the files is put right on a worker, before a screen reads a store.
    app::recoverFilesAtStartUp();
    // The outside clients hand their answers back through the return addresses.
    ext::ReturnAddress::setHandler([](const std::string& url) { return ui::Application::shared().receiveOpenURL(url); });
    if (!window()) setWindow(std::make_shared<ui::Window>(ui::Device::screenBounds()));
    auto& state = appState();

    // 1. Photo-editing component.
    ext::PhotoEditor::shared()->initWithKey(appDelegateSetting("photoEditorKey"));
    ext::PhotoEditor::shared()->setLogLevel(7);
    // 2.
    state.bIsPushNotification = false;
    // 3.
    onCheckUpdata();
    // 4. Login clients.
    ext::WeiboApi::shared()->registerApp(appDelegateSetting("weiboAppKey"));
    ext::WeChatApi::shared()->registerApp(appDelegateSetting("wechatAppId"));
    // 5.
    state.dictionaryForThemeCamera() = nlohmann::json::object();
    // The welcome pages' first picture is decoded on a worker while the splash check below
    // waits on the network, so the first frame does not wait for both one after the other.
    const bool showsWelcome =
        base::UserDefaults::standard().stringForKey(kCurrentVersionKey).value_or("") != currentVersionText();
    if (showsWelcome) ZPWelcomeVC::decodeFirstPageAhead();
    // 6. Blocks for at most two short fetches.
    downloadSplashScreen();
    // 7.
    initGlobalArray();
    // 8. The cookie is a session secret: only the fact is logged.
    const bool restored = ServiceCookies::restoreSavedCookie();
    base::Log::line(restored ? "登录 cookie 已恢复" : "没有可恢复的登录 cookie");
    // 9.
    restoreSignedInUser();
    // 10. A launch from an opened notification.
    if (launchOptions.is_object()) {
        if (auto it = launchOptions.find(ui::Application::LaunchOptionsRemoteNotificationKey);
            it != launchOptions.end() && it->is_object()) {
            recordPendingNotification(*it);
        }
    }
    // 11.
    window()->setBackgroundColor(gfx::Color::white());
    // 12. Second analytics client.
    ext::Analytics2::shared()->sessionStarted(appDelegateSetting("analyticsAppId"), "");
    ext::Analytics2::shared()->setLogEnabled(false);
    // 13. First analytics client; its key is the sharing component's too.
    ext::Analytics::shared()->startWithAppkey(appDelegateSetting("analyticsAppKey"), 1, "");
    ext::Sharing::shared()->setAppKey(base::Settings::shared().shareAppKey());
    ext::Analytics::shared()->setAppVersion(ui::Device::bundleShortVersion());
    // 14. Sharing handlers.
    const std::string link = appDelegateSetting("shareLinkAddress");
    ext::Sharing::shared()->setWXAppId(appDelegateSetting("wechatAppId"), appDelegateSetting("wechatAppSecret"), link);
    ext::Sharing::shared()->setQQWithAppId(appDelegateSetting("qqAppId"), appDelegateSetting("qqAppKey"), link);
    ext::Sharing::shared()->openNewSinaSSOWithRedirectURL("");
    // 15. Push client.
    ext::PushClient::shared()->registerForRemoteNotificationTypes(
        ext::PushTypeAlert | ext::PushTypeBadge | ext::PushTypeSound, {});
    ext::PushClient::shared()->setupWithOption(launchOptions.is_object() && !launchOptions.empty() ? launchOptions
                                                                                                  : nlohmann::json());
    ext::PushClient::shared()->setLogOFF();
    // 16. The welcome pages once per version and build; otherwise the main interface's tab bar.
    if (showsWelcome) {
        window()->setRootViewController(std::make_shared<ZPWelcomeVC>());
        window()->makeKeyAndVisible();
    }
    // 17. Emoji keyboard.
    ext::EmojiKeyboard::shared()->setAppId(appDelegateSetting("emojiAppId"), appDelegateSetting("emojiAppSecret"));
    ext::EmojiKeyboard::shared()->setMode(2);
    // 18.
    return true;
}

void AppDelegate::onCheckUpdata() {
    auto& defaults = base::UserDefaults::standard();
    const std::string key = kDownloadKeyPrefix + ui::Device::bundleShortVersion();
    if (defaults.boolForKey(key)) {
        defaults.setBool(kFirstLaunchKey, false);
    } else {
        defaults.setBool(key, true);
        defaults.setBool(kFirstLaunchKey, true);
    }
}

void AppDelegate::initGlobalArray() { appState().initGlobalArray(); }

void AppDelegate::afterLogout() { appState().afterLogout(); }

void AppDelegate::restoreSignedInUser() {
    auto user = ZpUser::currentZpUser();
    if (!user) return;
    auto info = std::make_shared<ZPPersonLoginInfo>();
    info->avatar_path = user->user_portrait;
    info->uid = static_cast<int32_t>(user->user_id);
    info->gender = static_cast<int32_t>(user->user_gender);
    info->nickname = user->user_nick;
    info->finished_register = static_cast<int32_t>(user->finished_register);
    info->privilege = static_cast<int32_t>(user->user_privilege);
    info->avatar = -1;
    appState().myPersonLoginInfo = std::move(info);
}

void AppDelegate::recordPendingNotification(const nlohmann::json& payload) {
    auto& state = appState();
    state.bIsPushNotification = true;
    state.iPushType = base::integerValue(payload, "content_type");
    state.iPushID = base::integerValue(payload, "content_value");
}

// ---- splash

namespace {

// The splash picture's view. It goes on the window at the splash step while its picture is
// still being read and decoded on a worker, so start-up does not wait for the decode: the
// picture is set when the worker is done, or at the view's first drawing, which waits for the
// rest of the decode then. The first frame always shows the splash when there is one.
class SplashPictureView final : public ui::ImageView {
public:
    explicit SplashPictureView(std::shared_future<gfx::Image> picture) : picture_(std::move(picture)) {}

    // The picture, set from the decode once (waiting for it when it is still running).
    const gfx::Image& settle() {
        if (picture_.valid()) {
            const std::shared_future<gfx::Image> picture = std::move(picture_);
            picture_ = {};
            setImage(picture.get());
        }
        return image();
    }

    void draw(gfx::Context& context, const gfx::Rect& rect) override {
        settle();
        ui::ImageView::draw(context, rect);
    }

private:
    std::shared_future<gfx::Image> picture_;
};

// A decode that cannot run to its end (memory) is no picture; the view waiting for it must
// still be answered.
gfx::Image decodeSplash(const std::function<gfx::Image()>& decode) {
    try {
        return decode();
    } catch (const std::exception&) {
        return {};
    }
}

// Once the worker is done: the view shows its picture, or leaves the window when there is none.
void settleSplashView(const std::weak_ptr<ui::ImageView>& weak) {
    auto view = std::dynamic_pointer_cast<SplashPictureView>(weak.lock());
    if (view && !view->settle()) view->removeFromSuperview();
}

}  // namespace

void AppDelegate::downloadSplashScreen() {
    const std::string base = ServiceAddress::baseAddress();
    const auto baseUrl = net::Url::parse(base);
    if (baseUrl) net::Reachability::shared().setHost(baseUrl->host);
    if (!net::Reachability::shared().isInternetReachable()) {
        base::Log::line("无网络");
        return;
    }
    // Read on the worker that fetches it: the main thread gets the path alone.
    const auto splash = ZPNetUtil::getRecordSyncByURLString<std::string>(
        base + "get_splash?value=" + R"({"ostype":1})", "get_splash",
        [](const nlohmann::json& reply) -> std::optional<std::string> {
            const nlohmann::json& result = base::valueForKey(reply, "result");
            if (!result.is_object() || base::integerValue(result, "enabled") != 1) return std::nullopt;
            const nlohmann::json& pathValue = base::valueForKey(result, "path");
            if (!pathValue.is_string() || pathValue.get_ref<const std::string&>().empty()) return std::nullopt;
            return pathValue.get<std::string>();
        });
    if (!splash) return;
    const std::string& path = *splash;

    auto& defaults = base::UserDefaults::standard();
    if (defaults.stringForKey(kLocalSplashPathKey) == path) {
        showSplash();
        return;
    }
    // The picture's path is joined to the base address and must stay on its host.
    // No address is longer than kSplashPathMaxBytes; a longer path is no address (and is not
    // kept in the user defaults).
    const auto pictureUrl = path.size() <= kSplashPathMaxBytes ? net::Url::parse(base + path) : std::nullopt;
    if (!baseUrl || !pictureUrl || !pictureUrl->sameOrigin(*baseUrl)) {
        base::Log::line("启动图地址无效");
        return;
    }
    const auto pictureBytes = ZPNetUtil::getNSDataSyncByURLString(base + path);
    if (!pictureBytes) return;
    // The picture is decoded, compressed to PNG (fast) and saved on a worker while start-up goes
    // on; its view is on the window at once and shows it from the first frame (which waits for
    // the decode if it is not done by then). A start-up picture needs no more pixels than a
    // screen: a larger one is no picture. The path is recorded only once the picture is saved,
    // so a failed save is retried at the next start instead of leaving a stale picture behind
    // the new path.
    if (auto win = window()) win->makeKeyAndVisible();
    auto decoded = std::make_shared<std::promise<gfx::Image>>();
    auto view = showSplashPicture(decoded->get_future().share());
    const auto folder = DirectoryLocations::applicationSupportDirectory();
    base::DispatchQueue::global()->async([decoded, view, folder, path, bytes = std::move(*pictureBytes)] {
        const gfx::Image picture = decodeSplash([&bytes] {
            return gfx::Image::fromData(std::string_view(bytes), 1.0, gfx::PictureUse::Splash);
        });
        decoded->set_value(picture);
        bool saved = false;
        if (picture && folder) {
            const std::vector<std::uint8_t> png = gfx::Png::encode(picture, gfx::PngCompression::Fast);
            std::error_code ec;
            saved = !png.empty() &&
                    base::FileManager::writeAtomically(
                        *folder / "splash.png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                        0644, &ec);
        }
        base::DispatchQueue::mainQueue()->async([view, decodedOk = bool(picture), saved, path] {
            settleSplashView(view);
            if (!decodedOk) {
                base::Log::line("启动图无法解码");
                return;
            }
            if (!saved) {
                base::Log::line("启动图保存失败");
                return;
            }
            Helper::setUserDefaultValue(path, kLocalSplashPathKey);
        });
    });
}

std::shared_ptr<ui::ImageView> AppDelegate::splashView() const {
    auto view = splashView_.lock();
    return view && view->superview() ? view : nullptr;
}

void AppDelegate::showSplash() {
    auto win = window();
    if (!win) return;
    win->makeKeyAndVisible();
    // Read and decoded on a worker while start-up goes on (see showSplashPicture).
    const auto folder = DirectoryLocations::applicationSupportDirectory();
    auto decoded = std::make_shared<std::promise<gfx::Image>>();
    auto view = showSplashPicture(decoded->get_future().share());
    base::DispatchQueue::global()->async([decoded, view, folder] {
        const gfx::Image picture =
            decodeSplash([&folder] { return ZPImageHandler::loadImage("splash", "png", folder, gfx::PictureUse::Splash); });
        decoded->set_value(picture);
        base::DispatchQueue::mainQueue()->async([view, folder, decodedOk = bool(picture)] {
            settleSplashView(view);
            if (decodedOk) return;
            // A saved picture that does not decode is removed and its path forgotten, so no
            // later start tries it again; the service's picture is fetched afresh when it is
            // enabled.
            if (folder && base::FileManager::fileExists(*folder / "splash.png")) {
                base::Log::line("启动图无法解码");
                ZPImageHandler::removeImage("splash.png", folder);
            }
            base::UserDefaults::standard().removeObjectForKey(kLocalSplashPathKey);
            base::UserDefaults::standard().synchronize();
        });
    });
}

std::weak_ptr<ui::ImageView> AppDelegate::showSplashPicture(std::shared_future<gfx::Image> picture) {
    auto win = window();
    if (!win) return {};
    if (auto old = splashView_.lock()) old->removeFromSuperview();
    auto splash = std::make_shared<SplashPictureView>(std::move(picture));
    splash->setAlpha(1);
    splash->setFrame(win->bounds());
    splash->setContentMode(ui::ContentMode::ScaleAspectFill);
    splash->setClipsToBounds(true);
    splash->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    win->addSubview(splash);
    splashView_ = splash;
    // The fade starts when the still time is over: view animations apply their end state at
    // once, so the picture stays opaque until then and is seen.
    std::weak_ptr<ui::ImageView> weak = splash;
    base::RunLoop::main().after(kSplashStillSeconds, [weak] {
        auto view = weak.lock();
        if (!view) return;
        ui::View::animate(
            kSplashFadeSeconds, 0, ui::AnimationOptionCurveEaseOut, [view] { view->setAlpha(0); },
            [weak](bool) {
                if (auto v = weak.lock()) v->removeFromSuperview();
            });
    });
    return weak;
}

// ---- return addresses

bool AppDelegate::handleOpenURL(ui::Application&, const std::string& url) {
    const std::string scheme = appDelegateScheme(url);
    if (scheme.empty()) return false;
    const std::string qqAppId = appDelegateSetting("qqAppId");
    const std::string weiboKey = appDelegateSetting("weiboAppKey");
    const std::string wechatId = appDelegateSetting("wechatAppId");
    const std::string analyticsKey = appDelegateSetting("analyticsAppKey");
    // In table order; a component without an identifier has no scheme at all.
    if (const std::string qq = appDelegateQQHexScheme(qqAppId); !qq.empty() && scheme == qq) {
        return ext::QQAuth::HandleOpenURL(url);
    }
    if (!qqAppId.empty() && scheme == "tencent" + qqAppId) return ext::QQAuth::HandleOpenURL(url);
    if (!weiboKey.empty() && scheme == "wb" + weiboKey) return ext::WeiboApi::shared()->handleOpenURL(url, this);
    if (!wechatId.empty() && scheme == wechatId) return ext::WeChatApi::shared()->handleOpenURL(url, this);
    if (!analyticsKey.empty() && scheme == "sina." + analyticsKey) return ext::Sharing::shared()->handleOpenURL(url);
    return false;
}

bool AppDelegate::openURLWithSourceApplication(ui::Application& app, const std::string& url, const std::string&,
                                               const std::any&) {
    return handleOpenURL(app, url);
}

void AppDelegate::didReceiveWeiboRequest() {}

void AppDelegate::didReceiveWeiboResponse(const ext::WeiboResponse& response) {
    if (response.kind != ext::WeiboResponse::Kind::Authorize || response.statusCode != ext::WeiboStatusSuccess) return;
    base::NotificationCenter::defaultCenter().post(kSinaLoginNotification, this, {{"USERID", response.userID}});
}

void AppDelegate::onResp(const ext::WeChatAuthResponse& response) {
    switch (response.errCode) {
    case ext::WeChatSuccess:
        base::Log::line("用户同意");
        base::NotificationCenter::defaultCenter().post(kWeiXinLoginNotification, this, {{"CODE", response.code}});
        break;
    case ext::WeChatErrAuthDeny: base::Log::line("用户拒绝授权"); break;
    case ext::WeChatErrUserCancel: base::Log::line("用户取消"); break;
    default: break;
    }
}

// ---- push

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const std::string& deviceToken) {
    auto push = ext::PushClient::shared();
    push->registerDeviceToken(std::vector<std::uint8_t>(deviceToken.begin(), deviceToken.end()));
    const std::string registrationId = push->registrationID();
    if (registrationId.empty()) {
        base::Log::line("获取 Push Token 失败");
        return;
    }
    base::Log::line("获取PushToken成功");
    Helper::setUserDefaultValue(registrationId, kPushDeviceTokenKey);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(ui::Application&, const std::string& error) {
    base::Log::line("Failed to get token, error:" + error);
}

void AppDelegate::didReceiveRemoteNotification(ui::Application& app, const nlohmann::json& userInfo) {
    ext::PushClient::shared()->handleRemoteNotification(userInfo);
    // Only a notification the user opened (the app inactive) is kept for routing.
    if (userInfo.is_object() && app.applicationState() == ui::ApplicationState::Inactive) {
        recordPendingNotification(userInfo);
    }
}

// ---- foreground and background

void AppDelegate::applicationWillEnterForeground(ui::Application&) {
    base::Log::line("唤醒了");
    ZPPersonUtil::getCheckUserLoginedAndBack([](const std::shared_ptr<ZPPersonLoginInfo>& info) {
        base::Log::line(info ? "登录检查: 已登录" : "登录检查: 未登录");
    });
}

void AppDelegate::applicationDidBecomeActive(ui::Application& app) { app.setApplicationIconBadgeNumber(0); }

void AppDelegate::applicationDidEnterBackground(ui::Application&) {
    base::Log::line("applicationDidEnterBackground");
    if (auto& timer = appState().messageCenterTimer) timer->invalidate();
}

void AppDelegate::applicationWillResignActive(ui::Application&) {}

void AppDelegate::applicationWillTerminate(ui::Application&) {}

void AppDelegate::switchTabbarIndexToZero() {
    auto tabs = appState().myTabController.lock();
    if (!tabs) return;
    if (tabs->selectedIndex() == 0) tabs->setSelectedIndex(1);
    tabs->setSelectedIndex(0);
}

void AppDelegate::pushViewControllerWithUserInfo(const nlohmann::json& userInfo) {
    auto& defaults = base::UserDefaults::standard();
    const int64_t type = base::integerValue(userInfo, "content_type");
    if (type == 6) defaults.setBool("showFansList", true);
    if (type == 4 || type == 5) defaults.setBool("showMessageList", true);
    defaults.synchronize();
    if (auto tabs = appState().myTabController.lock()) tabs->setSelectedIndex(4);
}
