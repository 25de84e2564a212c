#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/EmojiKeyboard.h"
#include "platform/ext/PhotoEditor.h"
#include "platform/ext/PushClient.h"
#include "platform/ext/Sharing.h"
#include "platform/ext/WeChatApi.h"
#include "platform/ext/WeiboApi.h"

namespace ext_startup_test {

// Keys shaped like the operators' real ones, so a leak would be plain to see.
struct Key {
    const char* name;
    const char* value;
};
const Key kKeys[] = {
    {"photoEditorKey", "0123456789abcdef-01-abc123"},
    {"weiboAppKey", "3141592653"},
    {"wechatAppId", "wx3d6e0a4c972f15b8"},
    {"wechatAppSecret", "e41b7a08c6f3d95201ac8e47b6f0d3a9"},
    {"qqAppId", "3578206451"},
    {"qqAppKey", "Zq8XkR2mPw4Ld7Ns"},
    {"analyticsAppKey", "5f1e2d3c4b5a69788796a5b4"},
    {"analyticsAppId", "0A1B2C3D4E5F60718293A4B5C6D7E8F9"},
    {"emojiAppId", "9b8a7c6d5e4f30211203f4e5d6c7b8a9"},
    {"emojiAppSecret", "a1b2c3d4e5f60718293a4b5c6d7e8f90"},
};

struct StartUp : ::testing::Test {
    void SetUp() override {
        for (const auto& key : kKeys) {
            base::Settings::shared().setString(key.name, key.value);
        }
    }
    static std::string key(const char* name) { return base::Settings::shared().string(name); }

    // Start-up as the application delegate runs it: the outside components in their order.
    static void runStartUp(const nlohmann::json& launchOptions) {
        auto& s = base::Settings::shared();
        const std::string link = "http://www.example.com/zingbo";
        ext::PhotoEditor::shared()->initWithKey(key("photoEditorKey"));
        ext::PhotoEditor::shared()->setLogLevel(7);
        ext::WeiboApi::shared()->registerApp(key("weiboAppKey"));
        ext::WeChatApi::shared()->registerApp(key("wechatAppId"));
        ext::Analytics2::shared()->sessionStarted(key("analyticsAppId"), "");
        ext::Analytics2::shared()->setLogEnabled(false);
        ext::Analytics::shared()->startWithAppkey(key("analyticsAppKey"), 1, "");
        ext::Sharing::shared()->setAppKey(s.shareAppKey());
        ext::Analytics::shared()->setAppVersion(s.shortVersion());
        ext::Sharing::shared()->setWXAppId(key("wechatAppId"), key("wechatAppSecret"), link);
        ext::Sharing::shared()->setQQWithAppId(key("qqAppId"), key("qqAppKey"), link);
        ext::Sharing::shared()->openNewSinaSSOWithRedirectURL("");
        ext::PushClient::shared()->registerForRemoteNotificationTypes(
            ext::PushTypeAlert | ext::PushTypeBadge | ext::PushTypeSound, {});
        ext::PushClient::shared()->setupWithOption(launchOptions);
        ext::PushClient::shared()->setLogOFF();
        ext::EmojiKeyboard::shared()->setAppId(key("emojiAppId"), key("emojiAppSecret"));
        ext::EmojiKeyboard::shared()->setMode(2);
    }
};

TEST_F(StartUp, TheComponentsAreCalledInOrderWithTheirKeysFromSettings) {
    base::LogCapture console;
    runStartUp(nlohmann::json{{"remoteNotification", {{"content_type", 5}, {"content_value", 12}}}});

    const std::vector<std::string> expected = {
        "photoEditor.initWithKey(key=<photoEditorKey>)",
        "photoEditor.setLogLevel(level=7)",
        "weibo.registerApp(appKey=<weiboAppKey>)",
        "wechat.registerApp(appId=<wechatAppId>)",
        "analytics2.sessionStarted(appId=<analyticsAppId>, channelId=)",
        "analytics2.setLogEnabled(enabled=NO)",
        "analytics.startWithAppkey(appKey=<analyticsAppKey>, reportPolicy=1, channelId=)",
        "share.setAppKey(appKey=<shareAppKey>)",
        "analytics.setAppVersion(version=1.0)",
        "share.setWXAppId(appId=<wechatAppId>, appSecret=<wechatAppSecret>, url=http://www.example.com/zingbo)",
        "share.setQQWithAppId(appId=<qqAppId>, appKey=<qqAppKey>, url=http://www.example.com/zingbo)",
        "share.openNewSinaSSOWithRedirectURL(redirectURL=)",
        "push.registerForRemoteNotificationTypes(types=7, categories=0)",
        "push.setupWithOption(launchOptions={remoteNotification})",
        "push.setLogOFF()",
        "emoji.setAppId(appId=<emojiAppId>, secret=<emojiAppSecret>)",
        "emoji.setMode(mode=2)",
    };
    EXPECT_EQ(ext::CallLog::shared().texts(), expected);

    // Neither the record nor the console ever holds a key in the clear.
    for (const auto& k : kKeys) {
        EXPECT_FALSE(ext::CallLog::shared().contains(k.value)) << k.name;
        EXPECT_FALSE(console.contains(k.value)) << k.name;
        base::Log::line(std::string("echo ") + k.value);
        EXPECT_FALSE(console.contains(k.value)) << k.name << " was not registered as a secret";
    }
}

TEST_F(StartUp, AKeyThatIsNotTheConfiguredOneIsRecordedAsOtherAndNoneAsEmpty) {
    ext::WeiboApi::shared()->registerApp("2718281828");
    ext::WeChatApi::shared()->registerApp("");
    ext::Sharing::shared()->setAppKey(key("analyticsAppKey"));  // the sharing key defaults to it
    EXPECT_EQ(ext::CallLog::shared().texts(),
              (std::vector<std::string>{"weibo.registerApp(appKey=<other>)", "wechat.registerApp(appId=<empty>)",
                                        "share.setAppKey(appKey=<shareAppKey>)"}));
    EXPECT_FALSE(ext::CallLog::shared().contains("2718281828"));
}

TEST_F(StartUp, ComponentsCanBeReplacedAndComeBackFreshForTheNextCase) {
    struct CountingPush : ext::StandInPushClient {
        int setups = 0;
        void setupWithOption(const nlohmann::json& options) override {
            ++setups;
            StandInPushClient::setupWithOption(options);
        }
    };
    auto push = std::make_shared<CountingPush>();
    ext::PushClient::install(push);
    runStartUp(nullptr);
    EXPECT_EQ(push->setups, 1);
    EXPECT_EQ(push->registeredTypes(), 7u);
    EXPECT_FALSE(push->loggingOn());
    EXPECT_TRUE(ext::CallLog::shared().contains("push.setupWithOption(launchOptions=none)"));
    ext::PushClient::install(nullptr);
    EXPECT_NE(ext::PushClient::shared().get(), push.get());
}

TEST_F(StartUp, PushRegistrationIdAndPermissionAreWhatTheSystemGives) {
    auto push = std::make_shared<ext::StandInPushClient>();
    ext::PushClient::install(push);
    push->registerDeviceToken({1, 2, 3, 4});
    EXPECT_EQ(push->registrationID(), "") << "no push service on this system";
    EXPECT_EQ(push->currentUserNotificationSettingsTypes(), 0u);
    push->setRegistrationID("1a0018970aa1b2c3");
    push->setAllowedTypes(ext::PushTypeBadge);
    EXPECT_EQ(push->registrationID(), "1a0018970aa1b2c3");
    EXPECT_EQ(push->enabledRemoteNotificationTypes(), unsigned(ext::PushTypeBadge));
    push->handleRemoteNotification(nlohmann::json{{"content_type", 3}});
    EXPECT_EQ(push->notificationsHandled(), 1u);
}

}  // namespace ext_startup_test
