#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppDelegate.h"
#include "app/AppScreens.h"
#include "app/ZPTabBarController.h"
#include "kit/Utility.h"
#include "model/AppState.h"
#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/CookieJar.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/FakeService.h"
#include "support/UiDriver.h"

// The application started as the process starts it: every screen registered, the settings
// pointing at a fake service that answers the splash, the topic home's first page and the
// login check, a fresh data root (user defaults, Application Support) and an empty cookie jar.
// launch() runs the delegate's start-up and hands the app's window to the driver; restart()
// ends the run and opens the same data root again, as a second start of the process does.
class AppTest : public ::testing::Test {
protected:
    static constexpr const char* kNoSplash = R"({"status":true,"result":{"enabled":0,"path":""},"error":null})";
    static constexpr const char* kTopics = R"({"status":true,"result":{"theme_list":[]},"error":null})";

    void SetUp() override {
        net::CookieJar::shared().removeAll();
        net::Reachability::shared().setOverride(true);
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        service.reply("get_splash", test::FakeReply::json(kNoSplash));
        service.reply("list_theme_main", test::FakeReply::json(kTopics));
        service.reply("check_login", test::FakeReply::json(R"({"status":true,"result":-1,"error":null})"));
        app::registerAllScreens();
    }
    void TearDown() override {
        base::RunLoop::main().runUntilIdle();
        net::CookieJar::shared().removeAll();
        net::Reachability::shared().setOverride(std::nullopt);
    }

    std::shared_ptr<AppDelegate> launch(const nlohmann::json& options = nlohmann::json::object()) {
        delegate = std::make_shared<AppDelegate>();
        ui::Application::shared().launch(delegate, options);
        d.useWindow(delegate->window());
        return delegate;
    }
    // The tab bar of a later start: the welcome pages and the guide overlay already seen.
    std::shared_ptr<ZPTabBarController> launchToTabBar(const nlohmann::json& options = nlohmann::json::object()) {
        defaults().setString(AppDelegate::kCurrentVersionKey, AppDelegate::currentVersionText());
        Utility::setNotFirstLaunch(ZPTabBarController::kGuideFlag);
        launch(options);
        return tabBar();
    }
    // Ends this run (what it flushed stays on disk) and opens the data root afresh. The run's
    // workers end first, as they end with a process: they read the store being replaced (a
    // request's cookie comes from the signed-in user kept there).
    void restart() {
        defaults().synchronize();
        const auto path = defaults().path();
        ui::Application::shared().terminate();
        AppState::resetShared();
        net::CookieJar::shared().removeAll();
        base::RunLoop::main().runUntilIdle();
        base::UserDefaults::setStandard(base::UserDefaults::open(path));
    }

    std::shared_ptr<ZPTabBarController> tabBar() const {
        return std::dynamic_pointer_cast<ZPTabBarController>(d.window().rootViewController());
    }
    static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
    static AppState& state() { return AppState::shared(); }
    static void signIn(int64_t userId = 42, const std::string& cookie = "ZGBSESSION=abc123") {
        auto user = ZpUser::user();
        user->user_id = userId;
        user->user_nick = "漫画小新";
        user->user_cookie = cookie;
        user->synchronize();
    }

    test::FakeService service;
    test::UiDriver d;
    std::shared_ptr<AppDelegate> delegate;
};
