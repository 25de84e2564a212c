/*
 * Shared fixtures for the user-centre tests. The helpers persist a signed-in user, build JSON
 * replies in the shapes the fake service returns for profiles and article lists, and register
 * StandInScreen factories by identifier. CentreTest points the app's base address at a
 * FakeService, registers the main user-centre screens, overrides three of them with StandInScreen
 * and records notifications. Each test then drives the UI through its UiDriver and checks the
 * requests the service received.
 */
#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/ZpUser.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"
#include "support/FakeService.h"
#include "support/StandInScreen.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"
#include "usercenter/screens/UserCenterMainScreens.h"

namespace usercenter_test {

using test::StandInScreen;

// Registers a factory under the "Main" group that builds a StandInScreen titled with the
// identifier. The lambda captures the identifier by value, so it does not depend on the caller's
// string staying alive.
inline void registerStandIn(const std::string& identifier) {
    ui::ScreenRegistry::shared().registerScreen("Main", identifier,
                                                [identifier] { return std::make_shared<StandInScreen>(identifier); });
}

// Stores a signed-in user named "旧名字" with finished_register set to 1. Tests tell a name taken
// from this saved user apart from one taken from the login record or the service.
inline void saveUser(int64_t userId, const std::string& cookie = "ZGBSESSION=own") {
    ZpUser user;
    user.user_id = userId;
    user.user_nick = "旧名字";
    user.user_cookie = cookie;
    user.finished_register = 1;
    user.synchronize();
}

// Builds a successful profile reply whose uid matches saveUser's usual id 10001. The gender and
// finished arguments vary the fields the editor reads.
inline nlohmann::json profile(const std::string& nick, int gender = 1, int finished = 1,
                              const std::string& avatar = "http://127.0.0.1:1/a.jpg") {
    return {{"status", true},
            {"uid", 10001},
            {"result",
             {{"nickname", nick},
              {"path_square", avatar},
              {"article_count", 24},
              {"friend_me_count", 318},
              {"my_friend_count", 57},
              {"gender_id", gender},
              {"privilege", 0},
              {"finished_register", finished}}},
            {"error", nullptr}};
}

inline nlohmann::json post(int64_t id, int64_t privilege = 0, int64_t author = 10001) {
    return {{"article_id", id},
            {"type", 4},
            {"theme_id", 31},
            {"name", "每日一画"},
            {"like_count", 3},
            {"comment_count", 1},
            {"privilege", privilege},
            {"nickname", "漫画小新"},
            {"user_id", author},
            {"path_square", ""},
            {"article",
             {{"description", "帖子" + std::to_string(id)},
              {"createtime", "2016-06-01 10:20:00"},
              {"file_count", 0},
              {"pic_list", nlohmann::json::array()}}}};
}

// Wraps one post per id in a list reply whose status is true.
inline test::FakeReply posts(const std::vector<int64_t>& ids, int64_t privilege = 0, int64_t author = 10001) {
    nlohmann::json list = nlohmann::json::array();
    for (auto id : ids) list.push_back(post(id, privilege, author));
    return test::FakeReply::json(nlohmann::json{{"status", true}, {"result", list}}.dump());
}

class CentreTest : public ::testing::Test {
protected:
    // Cookies are cleared and the base address is pointed at the fake service before any screen is
    // made. The three identifiers are registered after the real screens, so their StandInScreen
    // factories take the place of the real ones.
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        usercenter::registerUserCenterMainScreens();
        for (const char* id : {"personFansAndFolloweVC", "zPEditPersonInfoTVC", "messageListVC"}) registerStandIn(id);
        base::NotificationCenter::defaultCenter().setRecording(true);
    }
    // Drains pending run-loop work so that callbacks started by one test do not run during the
    // next.
    void TearDown() override { base::RunLoop::main().runUntilIdle(); }

    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }
    // Waits until at least count requests for the action have arrived, then settles the UI so
    // their replies are applied.
    void waitForAction(const std::string& action, size_t count) {
        driver.waitFor([&] { return requestsFor(action).size() >= count; });
        driver.settle();
    }

    test::FakeService service;
    test::UiDriver driver{test::UiDriver::kSmallScreen};
};

}  // namespace usercenter_test
