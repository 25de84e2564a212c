#include "AppFixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <fstream>

#include "app/ZPWelcomeVC.h"
#include "model/ServiceAddress.h"
#include "model/ServiceCookies.h"
#include "platform/base/Log.h"
#include "platform/ext/CallLog.h"
#include "service/ZPNetUtil.h"
#include "service/ZPPersonUtil.h"
#include "service/TestZip.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/store/ZipArchive.h"
#include "stickers/store/JCoreDataManager.h"
#include "support/WriterChild.h"

namespace app_start_up_test {

using Lines = std::vector<std::string>;

// Keys shaped like real ones, so a leak into the call record or the console would show.
const std::pair<const char*, const char*> kKeys[] = {
    {"photoEditorKey", "0123456789abcdef-01-abc123"}, {"weiboAppKey", "3141592653"},
    {"wechatAppId", "wx3d6e0a4c972f15b8"},           {"wechatAppSecret", "e41b7a08c6f3d95201ac8e47b6f0d3a9"},
    {"qqAppId", "3578206451"},                        {"qqAppKey", "Zq8XkR2mPw4Ld7Ns"},
    {"analyticsAppKey", "5f1e2d3c4b5a69788796a5b4"},  {"analyticsAppId", "0A1B2C3D4E5F60718293A4B5C6D7E8F9"},
    {"emojiAppId", "9b8a7c6d5e4f30211203f4e5d6c7b8a9"}, {"emojiAppSecret", "a1b2c3d4e5f60718293a4b5c6d7e8f90"},
};

using StartUp = AppTest;

TEST_F(StartUp, CallsTheOutsideComponentsInOrderWithTheirKeysFromSettingsAndNeverShowsThem) {
    for (const auto& [name, value] : kKeys) base::Settings::shared().setString(name, value);
    base::Settings::shared().setString("shareLinkAddress", "http://www.example.com/zingbo");
    base::LogCapture console;
    const nlohmann::json options = {{ui::Application::LaunchOptionsRemoteNotificationKey, {{"content_type", 5}}}};
    EXPECT_TRUE(ui::Application::shared().launch(std::make_shared<AppDelegate>(), options));

    EXPECT_EQ(ext::CallLog::shared().texts(),
              (Lines{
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
                  "push.setupWithOption(launchOptions={UIApplicationLaunchOptionsRemoteNotificationKey})",
                  "push.setLogOFF()",
                  "emoji.setAppId(appId=<emojiAppId>, secret=<emojiAppSecret>)",
                  "emoji.setMode(mode=2)",
              }));
    for (const auto& [name, value] : kKeys) {
        EXPECT_FALSE(ext::CallLog::shared().contains(value)) << name;
        EXPECT_FALSE(console.contains(value)) << name;
    }
}

TEST_F(StartUp, PerVersionFlagsAndTheFirstScreenAcrossStarts) {
    struct Start {
        const char* name;
        const char* build;
        bool firstLaunch;
        bool welcome;
    };
    const Start starts[] = {
        {"first start ever", "1", true, true},
        {"same version, welcome not finished", "1", false, true},
        {"after the start button", "1", false, false},
        {"a new build of the same short version", "2", false, true},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.name);
        base::Settings::shared().setString("build", s.build);
        launch();
        EXPECT_EQ(defaults().objectForKey("firstLaunch"), nlohmann::json(s.firstLaunch));
        EXPECT_TRUE(defaults().boolForKey("download_1.0"));
        auto welcome = std::dynamic_pointer_cast<ZPWelcomeVC>(d.window().rootViewController());
        EXPECT_EQ(welcome != nullptr, s.welcome);
        EXPECT_EQ(tabBar() != nullptr, !s.welcome);
        // The second start leaves the pages unfinished; the third finishes them first.
        if (welcome && std::string(s.name) == "same version, welcome not finished") welcome->clickStart();
        restart();
    }
    EXPECT_EQ(defaults().stringForKey("CurrentVersion"), "1.0.1") << "only the start button writes it";
}

TEST_F(StartUp, TheSavedCookieReachesTheServiceAndOnlyTheFactIsLogged) {
    const std::string root = ServiceAddress::rootAddress();
    const nlohmann::json properties = {{"Name", "ZGBSESSION"}, {"Value", "s3cr3t-cookie-9f2"}, {"Path", "/"},
                                       {"Domain", "127.0.0.1"}};
    defaults().setObject(ServiceCookies::kDefaultsKey, {{root, properties}});
    base::LogCapture console;
    launchToTabBar();
    // The topic home's first page goes out without a user, so only the cookie store adds it.
    d.waitFor([&] { return service.requestCount() >= 2; });
    const auto requests = service.requests();
    auto topics = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.action == "list_theme_main"; });
    ASSERT_NE(topics, requests.end());
    EXPECT_EQ(topics->cookieValue, "ZGBSESSION=s3cr3t-cookie-9f2");
    EXPECT_FALSE(console.contains("s3cr3t-cookie-9f2"));
    EXPECT_TRUE(console.contains("登录 cookie 已恢复"));
}

// A run's workers read the user defaults (a request's worker reads the signed-in user there):
// a second start opens the store afresh only once they have ended, as a process's end ends
// them, never while one still reads the store it replaces.
TEST_F(StartUp, TheWorkersOfARunEndBeforeItsUserDefaultsAreOpenedAfresh) {
    defaults().setString("kept", "first run");
    std::atomic<bool> took{false}, go{false};
    std::string read;
    base::DispatchQueue::global()->async([&] {
        auto& stored = base::UserDefaults::standard();
        took = true;
        while (!go) std::this_thread::yield();
        read = stored.stringForKey("kept").value_or("");
    });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&took] { return took.load(); }));
    // The worker goes on once the main loop runs again.
    base::RunLoop::main().post([&go] { go = true; });
    restart();
    go = true;
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle());
    EXPECT_EQ(read, "first run");
    EXPECT_EQ(defaults().stringForKey("kept"), "first run");
}

TEST_F(StartUp, ASignedInUserStaysSignedInAcrossTwoRunsAgainstTheSameAddress) {
    // First run: the user logs in and the service sets its session cookie.
    service.reply("login", test::FakeReply::json(R"({"status":true,"result":{"uid":10001,"nickname":"漫画小新",)"
                                                 R"("gender":2,"avatar":1,"avatar_path":"a.jpg","privilege":0}})")
                               .header("Set-Cookie", "ZGBSESSION=run1-cookie; Path=/"));
    launchToTabBar();
    bool loggedIn = false;
    ZPPersonUtil::postLoginByApi("login", {std::string("13800000000"), std::string("pa55word")}, std::nullopt,
                                 [&](const ZPPersonUtil::LoginResult&) { loggedIn = true; });
    d.waitFor([&] { return loggedIn; });
    ASSERT_TRUE(ZpUser::currentZpUser());

    // Second start of the process on the same data root, the service at the same address.
    restart();
    ASSERT_TRUE(net::CookieJar::shared().cookies().empty());
    base::LogCapture console;
    service.clearRequests();
    launchToTabBar();
    EXPECT_TRUE(console.contains("登录 cookie 已恢复"));
    EXPECT_FALSE(console.contains("没有可恢复的登录 cookie"));
    ASSERT_TRUE(ZpUser::currentZpUser());
    EXPECT_EQ(net::CookieJar::shared().cookieHeaderForUrl(service.appBase()), "ZGBSESSION=run1-cookie");
    // A request of the new run that takes the store's cookies carries it.
    bool answered = false;
    service.reply("list_group", test::FakeReply::json(R"({"status":true,"result":[]})"));
    ZPNetUtil::getCartoonGroupByApiName("list_group", 0, [&](auto) { answered = true; });
    d.waitFor([&] { return answered; });
    EXPECT_EQ(service.lastRequest().action, "list_group");
    EXPECT_EQ(service.lastRequest().cookie, test::CookieHeader::Valued);
    EXPECT_EQ(service.lastRequest().cookieValue, "ZGBSESSION=run1-cookie");
}

TEST_F(StartUp, TheLoginRecordComesFromTheSavedUser) {
    auto user = ZpUser::user();
    user->user_id = 10001;
    user->user_nick = "漫画小新";
    user->user_gender = 2;
    user->user_portrait = service.appBase() + "upload/avatar/10001.jpg";
    user->user_privilege = 3;
    user->finished_register = 0;  // still restored; only the foreground check is stricter
    user->synchronize();
    launchToTabBar();
    const auto info = state().myPersonLoginInfo;
    ASSERT_TRUE(info);
    EXPECT_EQ(info->uid, 10001);
    EXPECT_EQ(info->nickname, "漫画小新");
    EXPECT_EQ(info->gender, 2);
    EXPECT_EQ(info->avatar_path, service.appBase() + "upload/avatar/10001.jpg");
    EXPECT_EQ(info->privilege, 3);
    EXPECT_EQ(info->finished_register, 0);
    EXPECT_EQ(info->avatar, -1);
    EXPECT_FALSE(state().glUserLogined);
}

TEST_F(StartUp, ALaunchFromANotificationLeavesItPendingAndOtherLaunchesDoNot) {
    const std::string key = ui::Application::LaunchOptionsRemoteNotificationKey;
    struct Case {
        const char* name;
        nlohmann::json options;
        int64_t type, id;
    };
    const Case cases[] = {
        {"a post", {{key, {{"content_type", 5}, {"content_value", 7001}}}}, 5, 7001},
        {"texts", {{key, {{"content_type", "5"}, {"content_value", "12abc"}}}}, 5, 12},
        {"no content_type", {{key, {{"content_value", 9}}}}, 0, 9},
        {"nulls and nonsense", {{key, {{"content_type", nullptr}, {"content_value", {1, 2}}}}}, 0, 0},
        {"a URL only", {{ui::Application::LaunchOptionsURLKey, "wb3141592653://response"}}, 0, 0},
        {"a payload that is no dictionary", {{key, "content_type=5"}}, 0, 0},
        {"nothing", nlohmann::json::object(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launchToTabBar(c.options);
        // The featured home takes the pending flag as it first appears; type and id stay.
        EXPECT_FALSE(state().bIsPushNotification);
        EXPECT_EQ(state().iPushType, c.type);
        EXPECT_EQ(state().iPushID, c.id);
        restart();
    }
}

}  // namespace app_start_up_test

namespace app_start_up_recovery_test {

namespace fs = std::filesystem;
using StartUp = AppTest;

// The files of a run killed while it downloaded a package, saved a sticker picture and
// installed another package over its earlier version on a file system that cannot swap two
// folders in one step. Started again, the app puts them right on its own, before any screen
// opens the sticker store: the package is whole (the earlier version or the new one, never
// missing), and the partial download and the picture's temporary file are gone.
TEST_F(StartUp, FilesAKillLeftArePutRightAtStartUpWithoutTheStoreBeingOpened) {
    const std::string zip = test_zip::make({{"info.json", "new"}, {"images/", ""}, {"images/a.png", "a-new"}});
    test::KillCase killCase;
    killCase.prepare = [&](const fs::path& root) {
        const fs::path resources = root / "Documents" / "JResources";
        fs::create_directories(resources / "x" / "images");
        std::ofstream(resources / "x" / "info.json") << "old";
        std::ofstream(resources / "x" / "images" / "a.png") << "a-old";
        std::ofstream(root / "new.zip", std::ios::binary) << zip;
    };
    killCase.writer = [](const fs::path& root) {
        const fs::path resources = root / "Documents" / "JResources";
        // A package download under way, as the client writes it: claimed until the kill.
        std::string part = (resources / "y.zip.part-XXXXXX").string();
        const int fd = ::mkostemp(part.data(), O_CLOEXEC);
        ASSERT_GE(fd, 0);
        base::FileManager::claimAsWriter(fd);
        ASSERT_EQ(::write(fd, "PK", 2), 2);
        const fs::path stickers = root / "Documents" / "ExpDownload" / "7";
        fs::create_directories(stickers);
        base::FileManager::writeAtomically(stickers / "1.png", "picture");
        store::ZipArchive::useExchangeForTesting(false);
        auto archive = store::ZipArchive::open(root / "new.zip");
        if (archive.ok() && archive.value().unpack(resources / "x").ok()) test::acknowledge("installed");
        ::unlink(part.c_str());  // the download failed in the end
        ::close(fd);
    };
    killCase.check = [&](const test::KillRun& run) {
        const fs::path documents = run.root / "Documents";
        base::Settings::shared().setString("dataRoot", run.root.string());
        base::UserDefaults::setStandard(nullptr);
        JCoreDataManager::resetSharedManagerForTesting();
        launchToTabBar();
        ASSERT_TRUE(base::RunLoop::main().runUntilIdle());

        const fs::path x = documents / "JResources" / "x";
        const auto info = base::FileManager::readFile(x / "info.json");
        const auto picture = base::FileManager::readFile(x / "images" / "a.png");
        if (run.acknowledged.empty()) {
            EXPECT_TRUE((info == "old" && picture == "a-old") || (info == "new" && picture == "a-new"))
                << info.value_or("(missing)");
        } else {
            EXPECT_EQ(info, "new");
            EXPECT_EQ(picture, "a-new");
        }
        EXPECT_EQ(base::FileManager::contentsOfDirectory(documents / "JResources"), std::vector<std::string>{"x"});
        for (const auto& name : base::FileManager::contentsOfDirectory(documents / "ExpDownload" / "7")) {
            EXPECT_EQ(name, "1.png") << "a stale temporary stays";
        }
        EXPECT_FALSE(fs::exists(documents / "JDataFile.sqlite")) << "no screen opened the sticker store";
        restart();
    };
    EXPECT_GE(test::runKillCase(killCase, 8), 8);
    store::ZipArchive::useExchangeForTesting(true);
}

}  // namespace app_start_up_recovery_test
