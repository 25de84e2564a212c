#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "support/TestEnv.h"

using base::Settings;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and restores it afterwards.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvGuard() {
        if (saved_) {
            setenv(name_.c_str(), saved_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> saved_;
};

fs::path settingsFile(const std::string& bytes) {
    fs::path file = test::tempDir() / "settings.json";
    EXPECT_TRUE(base::FileManager::writeAtomically(file, bytes));
    return file;
}

TEST(Settings, EnvironmentWinsOverTheFileAndOverridesWinOverBoth) {
    fs::path file = settingsFile(R"({
        "serviceBaseAddress": "https://comics.example.org/app/",
        "displayName": "FromFile",
        "screenWidth": 414, "screenHeight": 736,
        "keyboardHeight": "260",
        "dataRoot": "/srv/zgb-file"
    })");
    EnvGuard name("ZGB_DISPLAY_NAME", "FromEnv");
    EnvGuard root("ZGB_DATA_ROOT", "/srv/zgb-env");
    EnvGuard scale("ZGB_SCREEN_SCALE", "3");
    EnvGuard none("ZGB_SERVICE_BASE_ADDRESS", nullptr);
    auto settings = Settings::load(file);

    EXPECT_EQ(settings->serviceBaseAddress(), "https://comics.example.org/app/");
    EXPECT_EQ(settings->serviceRootAddress(), "https://comics.example.org");
    EXPECT_EQ(settings->displayName(), "FromEnv");
    EXPECT_EQ(settings->dataRoot(), fs::path("/srv/zgb-env"));
    EXPECT_EQ(settings->screen().width, 414);
    EXPECT_EQ(settings->screen().height, 736);
    EXPECT_EQ(settings->screen().scale, 3);
    EXPECT_EQ(settings->keyboardHeight(), 260);
    EXPECT_EQ(settings->shortVersion(), "1.0");  // default

    settings->setString("displayName", "Override");
    EXPECT_EQ(settings->displayName(), "Override");
    settings->unset("displayName");
    EXPECT_EQ(settings->displayName(), "FromEnv");
}

TEST(Settings, WebHostsAreAListFromTheFileOrACommaTextFromTheEnvironment) {
    struct Case {
        const char* name;
        const char* file;
        const char* env;
        std::vector<std::string> hosts;
    };
    const Case cases[] = {
        {"unset", "{}", nullptr, {}},
        {"file list", R"({"webAllowedHosts": ["Pages.Example.org", " cdn.example.org "]})", nullptr,
         {"pages.example.org", "cdn.example.org"}},
        {"file text", R"({"webAllowedHosts": "a.example.org,b.example.org"})", nullptr, {"a.example.org", "b.example.org"}},
        {"environment", R"({"webAllowedHosts": ["file.example.org"]})", "env.example.org, Other.example.org",
         {"env.example.org", "other.example.org"}},
        {"not a list of texts", R"({"webAllowedHosts": [1, 2]})", nullptr, {}},
        {"a number", R"({"webAllowedHosts": 7})", nullptr, {}},
    };
    for (const auto& c : cases) {
        EnvGuard env("ZGB_WEB_ALLOWED_HOSTS", c.env);
        auto settings = Settings::load(settingsFile(c.file));
        EXPECT_EQ(settings->webAllowedHosts(), c.hosts) << c.name;
    }
    auto defaults = std::make_shared<Settings>();
    EXPECT_EQ(defaults->appStoreAddress(), "");
    defaults->setString("appStoreAddress", "itms-apps://itunes.apple.com/app/id1");
    EXPECT_EQ(defaults->appStoreAddress(), "itms-apps://itunes.apple.com/app/id1");
}

TEST(Settings, TheBundledSettingsFollowTheResourcesAndYieldToTheFile) {
    fs::path resources = test::tempDir() / "resources";
    fs::create_directories(resources);
    ASSERT_TRUE(base::FileManager::writeAtomically(resources / "settings.json",
                                                   R"({"qqAppId": "1000", "displayName": "Bundled"})"));
    fs::path file = settingsFile(R"({"resourcesRoot": ")" + resources.string() + R"(", "displayName": "FromFile"})");
    EnvGuard none("ZGB_QQ_APP_ID", nullptr);
    EnvGuard name("ZGB_DISPLAY_NAME", nullptr);
    auto settings = Settings::load(file);
    EXPECT_EQ(settings->string("qqAppId"), "1000");
    EXPECT_EQ(settings->displayName(), "FromFile");
    // The app's own bundle: the registrations it ships with.
    EXPECT_FALSE(Settings().string("wechatAppId").empty());
}

TEST(Settings, TheInstalledTestSettingsIgnoreTheEnvironment) {
    EnvGuard root("ZGB_DATA_ROOT", "/home/someone/.local/share/zgbcomics");
    EnvGuard base("ZGB_SERVICE_BASE_ADDRESS", "http://production.example/app/");
    EXPECT_EQ(Settings::shared().dataRoot(), test::dataRoot());
    EXPECT_EQ(Settings::shared().serviceBaseAddress(), "http://127.0.0.1:8080/app/");
}

TEST(Settings, ADamagedFileIsLoggedAndIgnoredAMissingOneIsFine) {
    {
        base::LogCapture log;
        auto settings = Settings::load(test::tempDir() / "missing.json");
        EXPECT_EQ(settings->serviceBaseAddress(), "http://127.0.0.1:8080/app/");
        EXPECT_TRUE(log.lines().empty());
    }
    for (const char* bytes : {R"({"emojiAppSecret": "e41b7a08c6f3d952", )", "[1,2]", ""}) {
        SCOPED_TRACE(bytes);
        fs::path file = settingsFile(bytes);
        base::LogCapture log;
        auto settings = Settings::load(file);
        EXPECT_TRUE(log.contains("damaged"));
        EXPECT_FALSE(log.contains("e41b7a08"));
        EXPECT_EQ(settings->string("emojiAppSecret"), "");
        EXPECT_EQ(settings->screen().width, 375);
    }
}

TEST(Settings, FileLocationFollowsTheEnvironment) {
    EnvGuard explicitFile("ZGB_SETTINGS", "/etc/zgb/settings.json");
    EXPECT_EQ(Settings::defaultFilePath(), fs::path("/etc/zgb/settings.json"));
    EnvGuard noFile("ZGB_SETTINGS", nullptr);
    EnvGuard config("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(Settings::defaultFilePath(), fs::path("/cfg/zgbcomics/settings.json"));
}

TEST(Settings, InvalidValuesFallBackToDefaults) {
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"serviceBaseAddress", "http://comics.example.org/api/"},
        {"serviceBaseAddress", "ftp://comics.example.org/app/"},
        {"serviceBaseAddress", "file:///etc/app/"},
        {"serviceBaseAddress", "http:///app/"},
        {"serviceBaseAddress", "http://a b/app/"},
        {"serviceBaseAddress", "http://user:pass@comics.example.org/app/"},
        {"serviceBaseAddress", "https://@comics.example.org/app/"},
        {"serviceBaseAddress", "http://comics.example.org@127.0.0.1:9/app/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Settings settings;
        settings.setString(c.key, c.value);
        EXPECT_EQ(settings.serviceBaseAddress(), "http://127.0.0.1:8080/app/");
    }
    {
        Settings settings;
        settings.setString("serviceBaseAddress", "http://comics.example.org/app/?@x/app/");
        EXPECT_EQ(settings.serviceBaseAddress(), "http://comics.example.org/app/?@x/app/") << "after the host";
    }
    Settings settings;
    settings.setNumber("screenWidth", 400);
    settings.setNumber("screenHeight", 700);
    settings.setString("screenScale", "lots");
    settings.setString("keyboardHeight", "tall");
    EXPECT_EQ(settings.screen().width, 375);
    EXPECT_EQ(settings.screen().height, 667);
    EXPECT_EQ(settings.screen().scale, 2);
    EXPECT_EQ(settings.keyboardHeight(), 216);
    settings.setNumber("screenWidth", 320);
    settings.setNumber("screenHeight", 568);
    EXPECT_EQ(settings.screen().height, 568);
    settings.setNumber("screenHeight", 480);  // the 3.5-inch phone
    EXPECT_EQ(settings.screen().height, 480);
}

// Only the phones' densities are scales: a tiny one made the first screenshot 0 × 0 pixels
// ("cannot write first.png"), a huge one a picture no memory holds.
TEST(Settings, ScreenScaleIsOneTwoOrThree) {
    struct Case {
        const char* value;  // as the environment or a file's text gives it
        double scale;
    };
    const Case cases[] = {
        {"1", 1}, {"2", 2}, {"3", 3}, {"2.0", 2},
        {"1e-300", 2}, {"0", 2}, {"-2", 2}, {"0.5", 2}, {"1.5", 2}, {"2.5", 2}, {"4", 2}, {"1e300", 2},
    };
    base::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Settings settings;
        settings.setString("screenScale", c.value);
        EXPECT_EQ(settings.screen().scale, c.scale);
    }
    Settings settings;
    settings.setNumber("screenScale", 1e-300);
    EXPECT_EQ(settings.screen().scale, 2);
    settings.setNumber("screenScale", 3);
    EXPECT_EQ(settings.screen().scale, 3);
    EXPECT_TRUE(log.contains("settings: screenScale must be 1, 2 or 3; using 2")) << testing::PrintToString(log.lines());
}

TEST(Settings, NamesAndSecrets) {
    const std::pair<const char*, const char*> names[] = {
        {"serviceBaseAddress", "ZGB_SERVICE_BASE_ADDRESS"},
        {"dataRoot", "ZGB_DATA_ROOT"},
        {"weiboRedirectURI", "ZGB_WEIBO_REDIRECT_URI"},
        {"qqAppId", "ZGB_QQ_APP_ID"},
        {"keyboardHeight", "ZGB_KEYBOARD_HEIGHT"},
    };
    for (const auto& [key, env] : names) EXPECT_EQ(Settings::environmentName(key), env);
    for (const char* key : {"wechatAppSecret", "qqAppKey", "pushAppKey", "photoEditorKey", "emojiAppSecret"}) {
        EXPECT_TRUE(Settings::isSecretKey(key)) << key;
    }
    for (const char* key : {"keyboardHeight", "displayName", "wechatAppId", "serviceBaseAddress"}) {
        EXPECT_FALSE(Settings::isSecretKey(key)) << key;
    }

    // A key read once never reaches the console afterwards.
    EnvGuard secret("ZGB_WECHAT_APP_SECRET", "e41b7a08c6f3d95201ac8e47b6f0d3a9");
    auto settings = Settings::load(test::tempDir() / "none.json");
    std::string value = settings->string("wechatAppSecret");
    EXPECT_EQ(value, "e41b7a08c6f3d95201ac8e47b6f0d3a9");
    base::LogCapture log;
    base::Log::line("token request secret=" + value);
    EXPECT_FALSE(log.contains(value));

    settings->setString("analyticsAppKey", "5f2a9c0d1b7e4a3c8d6e9f01");
    EXPECT_EQ(settings->shareAppKey(), "5f2a9c0d1b7e4a3c8d6e9f01");
}

}  // namespace
