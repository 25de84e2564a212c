#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "account/AccountScreens.h"
#include "model/AppState.h"
#include "model/ZpUser.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/StandInWeChatApi.h"
#include "platform/ext/WeChatApi.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "support/FakeService.h"
#include "usercenter/UserCenterScreens.h"

// The account pages against a fake service: the settings point at it, the shared cookie jar
// starts empty, the screens are registered, an application delegate is installed (the
// platforms' answers come from it) and WeChat is a fresh stand-in.
class AccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        account::registerAccountScreens();
        usercenter::registerUserCenterScreens();
        ui::Application::shared().setDelegate(delegate);
        wechat = std::make_shared<ext::StandInWeChatApi>();
        ext::WeChatApi::install(wechat);
    }
    void TearDown() override {
        base::RunLoop::main().runUntilIdle();
        net::CookieJar::shared().removeAll();
    }

    static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
    static AppState& app() { return AppState::shared(); }

    static void signIn(const std::string& cookie) {
        auto user = ZpUser::user();
        user->user_id = 42;
        user->user_cookie = cookie;
        user->synchronize();
    }
    // What the application delegate posts when a platform answers.
    void postFromDelegate(const std::string& name, nlohmann::json info) {
        base::NotificationCenter::defaultCenter().post(name, delegate.get(), std::move(info));
    }
    static std::string loginReply(int finished, const std::string& nickname = "漫画小新") {
        return nlohmann::json{{"status", true},
                              {"result",
                               {{"uid", 10001},
                                {"nickname", nickname},
                                {"gender", 2},
                                {"avatar", 3},
                                {"avatar_path", "upload/avatar/10001.jpg"},
                                {"privilege", 0},
                                {"finished_register", finished}}}}
            .dump();
    }

    test::FakeService service;
    std::shared_ptr<ui::ApplicationDelegate> delegate = std::make_shared<ui::ApplicationDelegate>();
    std::shared_ptr<ext::StandInWeChatApi> wechat;
};

// A plain screen to push the account pages from, as the app's screens do.
class AccountHomeScreen : public ui::ViewController {
public:
    AccountHomeScreen() { setTitle("首页"); }
    const char* typeName() const override { return "AccountHomeScreen"; }
};
