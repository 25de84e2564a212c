/*
 * Shared fixture and builders for tests of the group reader and its chapter rows. GroupReaderTest
 * sets up the same isolated environment as the page tests. It queues replies for the group
 * attributes, the like states, two chapters and two comments, so a reader opened with open sees a
 * full group. comic builds a chapter reply with counts and an own vote, likeState builds a like
 * record, and ok wraps any result in the reply format the app parses. signIn saves a user and sets
 * a login record. chapterRow scrolls a row into view before asking for its cell, since the rows
 * are taller than the screen.
 */
#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "comics/ComicsScreens.h"
#include "comics/ZPCartoonGroupDetailCell.h"
#include "comics/ZPCartoonGroupDetailTVC.h"
#include "model/AppState.h"
#include "model/ZPPersonLoginInfo.h"
#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/StandInSharing.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "support/FakeService.h"
#include "support/StandInScreen.h"
#include "support/UiDriver.h"

namespace comics_test {

using nlohmann::json;

using test::StandInScreen;

// author_id is 20000 + id, so chapter 701 has author 20701. pictureHeight sets the height of the
// one 300-wide picture, and counts are passed through unchanged so a test can send any list.
inline json comic(int64_t id, const std::string& title, json counts, int emoticonId = 0, int pictureHeight = 300) {
    return json{{"article_id", id},
                {"author_id", 20000 + id},
                {"author", "画画的猫"},
                {"author_gender", 2},
                {"author_avatar_path", "upload/avatar/a.jpg"},
                {"datetime", "2016-06-01 09:00:00"},
                {"read_count", 317},
                {"like_count", 11},
                {"emoticon_id", emoticonId},
                {"emoticon_count_list", std::move(counts)},
                {"article",
                 {{"title", title},
                  {"content",
                   {{"content",
                     json::array({json{{"type", 1},
                                       {"url", {{"url", "http://127.0.0.1:1/p.jpg"}, {"width", 300}, {"height", pictureHeight}}}}})}}}}}};
}

// group_id is always 5, the default group id, and the flag becomes 1 or 0.
inline json likeState(int64_t id, int likes, bool liked) {
    return json{{"article_id", id}, {"group_id", 5}, {"is_liked", liked ? 1 : 0}, {"like_count", likes}, {"article", {{"title", "t"}}}};
}

// Wraps the result as {"status": true, "result": ..., "error": null} and sends it as a serialised
// JSON body.
inline test::FakeReply ok(json result) {
    return test::FakeReply::json(json{{"status", true}, {"result", std::move(result)}, {"error", nullptr}}.dump());
}

class GroupReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        driver.useService(service);
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        comics::registerComicsScreens();
        for (const char* id : {"sbLoginRegisterVC", "otherUserCenterVC"}) {
            ui::ScreenRegistry::shared().registerScreen("Main", id, [id] { return std::make_shared<StandInScreen>(id); });
        }
        analytics = std::make_shared<ext::StandInAnalytics>();
        ext::Analytics::install(analytics);
        analytics2 = std::make_shared<ext::StandInAnalytics2>();
        ext::Analytics2::install(analytics2);
        sharing = std::make_shared<ext::StandInSharing>();
        ext::Sharing::install(sharing);
        AppState::shared().myPersonLoginInfo = nullptr;
        // Group replies report 7 likes and not liked. Chapter 701 has counts {3,0,1,0,0} and no
        // own vote, while 702 has even counts and own vote 3. Their like states are 11 not liked
        // and 12 liked.
        service.reply("show_group_attr", ok(group(7, false)));
        service.reply("show_group", ok(json::array({likeState(701, 11, false), likeState(702, 12, true)})));
        service.reply("show_article_group",
                      ok(json::array({comic(701, "第1话", {3, 0, 1, 0, 0}), comic(702, "第2话", {1, 1, 1, 1, 1}, 3)})));
        service.reply("list_group_comment", ok(comments()));
    }
    void TearDown() override {
        AppState::shared().myPersonLoginInfo = nullptr;
        base::RunLoop::main().runUntilIdle();
    }

    // The id is a string, "5" by default, and liked becomes is_liked 1 or 0.
    static json group(int likes, bool liked, const std::string& id = "5") {
        return json{{"group_id", id},        {"title", "胖猫日记"},   {"description", "连载中"},
                    {"cover_image", ""},     {"read_count", 1200},   {"like_count", likes},
                    {"is_liked", liked ? 1 : 0}};
    }
    static json comments() {
        return json::array({json{{"commment_id", 5101}, {"user_id", 10003}, {"nickname", "阿狸"}, {"content", "等更新！"},
                                 {"createtime", "2016-06-03 10:12:00"}, {"to_user_id", 0}, {"to_nickname", ""}},
                            json{{"commment_id", 5102}, {"user_id", 10001}, {"nickname", "漫画小新"}, {"content", "明天"},
                                 {"createtime", "2016-06-03 11:40:00"}, {"to_user_id", 10003}, {"to_nickname", "阿狸"}}});
    }

    // The user is saved with synchronize before the login record is set, so AppState reports a
    // signed-in user whose session cookie is ZGBSESSION=own.
    static void signIn(int64_t userId) {
        ZpUser user;
        user.user_id = userId;
        user.user_nick = "漫画小新";
        user.user_cookie = "ZGBSESSION=own";
        user.finished_register = 1;
        user.synchronize();
        AppState::shared().myPersonLoginInfo = std::make_shared<ZPPersonLoginInfo>();
    }

    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }
    void waitForAction(const std::string& action, size_t count) {
        driver.waitFor([&] { return requestsFor(action).size() >= count; });
        driver.settle();
    }

    // Pushes the reader with one input and waits until everything it asks at load came.
    std::shared_ptr<ZPCartoonGroupDetailTVC> open(const std::string& key, std::any value, bool waitForAll = true) {
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("根");
        driver.showInNavigation(root);
        driver.settle();
        auto reader = std::dynamic_pointer_cast<ZPCartoonGroupDetailTVC>(ui::ScreenRegistry::shared().make("Main", "ListDetailVC"));
        EXPECT_TRUE(reader);
        if (!reader) return nullptr;
        EXPECT_TRUE(ui::setValueForKey(reader.get(), key, value));
        driver.navigation()->pushViewController(reader, true);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        if (waitForAll) {
            driver.waitFor([&] {
                return !reader->articleArr.empty() && reader->clickLikeList.has_value() && !reader->commentList.empty();
            });
            driver.settle();
            reader->tableView()->reloadData();
            driver.settle();
        }
        return reader;
    }

    // A chapter row brought into view (rows are taller than the screen).
    std::shared_ptr<ZPCartoonGroupDetailCell> chapterRow(ZPCartoonGroupDetailTVC& reader, long row,
                                                         ui::TableViewScrollPosition position) {
        // Scrolling without animation puts the row at the given position at once, so settling is
        // enough for its cell to exist.
        reader.tableView()->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0), position, false);
        driver.settle();
        // Gives null if the row has no cell or the cell is of another type.
        return std::dynamic_pointer_cast<ZPCartoonGroupDetailCell>(
            reader.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }

    test::FakeService service;
    test::UiDriver driver{test::UiDriver::kSmallScreen};
    std::shared_ptr<ext::StandInAnalytics> analytics;
    std::shared_ptr<ext::StandInAnalytics2> analytics2;
    std::shared_ptr<ext::StandInSharing> sharing;
};

}  // namespace comics_test
