/*
 * Builders and a fixture shared by the activity tests. The builders make comment and rating
 * objects and a whole "show_hd_article_detail" reply in the service's status/result/error
 * envelope, and signIn writes a current user. ActivitiesTest clears cookies, points the service
 * base address at the fake service and registers the posts and activities screens before each
 * test. After each test it logs out, drains the main run loop and clears the text measurer, so a
 * test that called useFixedMetrics leaves none behind.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "activities/ActivitiesScreens.h"
#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/net/CookieJar.h"
#include "posts/PostsScreens.h"
#include "support/FakeService.h"
#include "support/UiDriver.h"

namespace activities_test {

// A comment object of a detail reply.
inline nlohmann::json comment(int64_t id, int64_t userId, const std::string& name, const std::string& content) {
    // Every comment has the same creation time and two likes, and is not liked by the viewer.
    return {{"comment_id", id}, {"user_id", userId}, {"nickname", name}, {"content", content},
            {"createtime", "2016-06-02 00:10:00"}, {"like_count", 2}, {"is_liked", 0}};
}

// Three rating categories with the given (count, sum, self).
inline nlohmann::json categories(std::vector<std::array<int64_t, 3>> rows) {
    // The names cycle through four entries, so a fifth row is named "脑洞" again. The row count
    // comes from the caller alone.
    nlohmann::json list = nlohmann::json::array();
    const char* names[] = {"脑洞", "主题", "美化", "其他"};
    size_t i = 0;
    for (auto& r : rows) list.push_back({{"name", names[i++ % 4]}, {"count", r[0]}, {"sum", r[1]}, {"self", r[2]}});
    return list;
}

// A whole "show_hd_article_detail" reply for entry `id` (author 501, nested pictures).
inline nlohmann::json detail(int64_t id, const std::string& name = "每日一画") {
    // The article has no pictures (file_count 0, empty pic_list), is by user 501, and is not a
    // friend's.
    nlohmann::json article = {{"article_id", id}, {"type", 6}, {"name", name}, {"user_id", 501},
                              {"nickname", "画画的猫"}, {"is_friend", 0},
                              {"article", {{"description", "说明"}, {"createtime", "2016-06-01 10:20:00"},
                                           {"file_count", 0}, {"pic_list", nlohmann::json::array()}}}};
    // One latest comment, 9001 by user 502. Its rows are (count, sum, self) = (6, 25, 0), (6, 22,
    // 0) and (5, 19, 0), with nothing rated by the viewer.
    nlohmann::json result = {{"article", article},
                             {"comment", nlohmann::json::object()},
                             {"hot_comment", nlohmann::json::array()},
                             {"last_comment", nlohmann::json::array({comment(9001, 502, "阿喵", "好")})},
                             {"hd_info", categories({{6, 25, 0}, {6, 22, 0}, {5, 19, 0}})},
                             {"comment_count", 1}};
    return {{"status", true}, {"result", result}, {"error", nullptr}};
}

// Sets id and privilege on ZpUser::user(), then synchronizes. Privilege defaults to 0.
inline void signIn(int64_t id, int64_t privilege = 0) {
    auto user = ZpUser::user();
    user->user_id = id;
    user->user_privilege = privilege;
    user->synchronize();
}

class ActivitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cookies from an earlier test would otherwise be sent with this test's requests.
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        posts::registerPostsScreens();
        activities::registerActivitiesScreens();
    }
    void TearDown() override {
        ZpUser::logout();
        // Work still queued on the main loop runs out here instead of in the next test.
        base::RunLoop::main().runUntilIdle();
        gfx::TextMeasurer::setCurrent(nullptr);
    }
    void useFixedMetrics() { gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>()); }
    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }

    test::FakeService service;
};

}  // namespace activities_test
