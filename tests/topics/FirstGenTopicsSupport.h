#pragma once
#include <memory>
#include <string>
#include <vector>

#include "TopicsTestSupport.h"
#include "kit/Helper.h"
#include "model/LegacyRecords.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/StandInSharing.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "topics/ZPTopicDetailVC.h"
#include "topics/ZPTopicListVC.h"

namespace first_gen_test {

using topics_test::ok;

// A topic of the list.
inline nlohmann::json topicRow(int id, const std::string& title, int vote = 0) {
    // joined_count is 120 + id, so topic 32 shows 152; the description wraps the title in corner
    // brackets.
    return {{"id", id},
            {"title", title},
            {"description", "一起来画「" + title + "」"},
            {"joined_count", 120 + id},
            {"image", "http://127.0.0.1:1/pics/topic_" + std::to_string(id) + ".png"},
            {"thumb1", "pics/t1.png"},
            {"thumb2", "pics/t2.png"},
            {"thumb3", "pics/t3.png"},
            {"be_vote_theme", vote}};
}

// Comment ids count up from 900 and author ids from 500; a count of 0 gives an empty array.
inline nlohmann::json comments(int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back({{"comment_id", 900 + i}, {"nickname", "读者" + std::to_string(i)}, {"content", "好看"},
                        {"author_id", 500 + i}, {"author", "读者" + std::to_string(i)}});
    }
    return list;
}

// A post of a topic.
inline nlohmann::json post(int id, int64_t author = 10002, const std::string& description = "", int likers = 0, int commentCount = 0,
                           int liked = 0) {
    // Likers' user ids count up from 700, and like_count equals the list's length, as
    // comment_count equals comment_list's.
    nlohmann::json likedUsers = nlohmann::json::array();
    for (int i = 0; i < likers; ++i) likedUsers.push_back({{"user_id", 700 + i}, {"avatar_path", "upload/avatar/a.jpg"}});
    return {{"id", id},
            {"title", "每日一画"},
            {"author_user_id", author},
            {"author", "画画的猫"},
            {"description", description},
            {"thumb_image", "http://127.0.0.1:1/pics/vid.jpg"},
            {"like_count", likers},
            {"has_liked", liked},
            {"liked_user", likedUsers},
            {"comment_count", commentCount},
            {"comment_list", comments(commentCount)}};
}

// A "show_singlepic2_theme" reply.
inline test::FakeReply themeReply(std::vector<nlohmann::json> posts, int actType = 1, int packageId = 0,
                                  const std::string& description = "每天画一格") {
    // posts is taken by value, so its items are moved into the list.
    nlohmann::json list = nlohmann::json::array();
    for (auto& p : posts) list.push_back(std::move(p));
    // theme_id is 31 whatever theme the detail was opened with.
    return ok({{"theme_id", 31},
               {"name", "每日一画"},
               {"description", description},
               {"joined_count", 1280},
               {"exp_cat_id", packageId},
               {"act_type", actType},
               {"image2", "http://127.0.0.1:1/pics/theme.jpg"},
               {"image2_size", {{"width", 300}, {"height", 300}}},
               {"list", list}});
}

// A reply whose "result" is followed by a list of `padding` numbers no record reads: a few KB
// of many values, which cost whoever reads the reply.
inline test::FakeReply padded(const nlohmann::json& result, size_t padding = 1500) {
    // padding numbers 0 to padding − 1 under "pad", after the same envelope keys; with the default
    // 1,500 the reply is a few KB.
    nlohmann::json pad = nlohmann::json::array();
    for (size_t i = 0; i < padding; ++i) pad.push_back(i);
    return test::FakeReply::json(
        nlohmann::json{{"status", true}, {"uid", "10002"}, {"result", result}, {"error", nullptr}, {"pad", pad}}.dump());
}

// The check_progress reply: join, status, the user's and needed times, and whether the run
// continues.
inline test::FakeReply markReply(int join, int status, int userTimes, int needTimes, int continued = 1) {
    return ok({{"theme_id", 31}, {"join", join}, {"status", status}, {"user_times", userTimes}, {"need_times", needTimes},
               {"continue", continued}, {"reward", 12}, {"valid", 1}});
}

class FirstGenTest : public topics_test::TopicsTest {
protected:
    void SetUp() override {
        TopicsTest::SetUp();
        auto& defaults = base::UserDefaults::standard();
        // Stored values of one test must not reach the next: the tip and push keys, for one, open
        // a detail as soon as the list opens.
        for (const char* key : {"tip_join_mark", "topic_push_value", "record_max_topicid", "return_mark_state_str", "uid",
                                "isNeedLogin", "download_12", "12_version"}) {
            defaults.removeObjectForKey(key);
        }
        registerStandIn("cameraTool", "JDownloadDetailVC");
        registerStandIn("PasteStoryBoard", "sbEnterJoinTopicVC");
        registerStandIn("Main", "sbLoginRegisterVC");
        registerStandIn("Main", "sbZpVidOraDetailNew");
        registerStandIn("Main", "otherUserCenterVC");
        registerStandIn("Main", "ZPVoteWebViewController");
        ui::ScreenRegistry::shared().registerSegue("ZPTopicDetailVC", "segueFromTopicToCommentDetail", [this] {
            auto screen = std::make_shared<topics_test::StandIn>("ZPVidOraDetailVC");
            made["ZPVidOraDetailVC"] = screen;
            return screen;
        });
        // Defaults for actions the detail calls; check_progress answers join 1, status 0, 3 of 7
        // times.
        service.reply("get_exp_list", ok(nlohmann::json::array()));
        service.reply("check_progress", markReply(1, 0, 3, 7));
        ext::Sharing::install(sharing);
        ext::Analytics::install(analytics);
        d.useService(service);
    }
    // Sign-in state is set in two places by signIn, so both are cleared; the installs are undone
    // before the base fixture tears down.
    void TearDown() override {
        AppState::shared().myPersonLoginInfo.reset();
        base::UserDefaults::standard().removeObjectForKey("uid");
        ext::Sharing::install(nullptr);
        ext::Analytics::install(nullptr);
        TopicsTest::TearDown();
    }
    void signIn(int64_t uid, int32_t avatar = 3) {
        auto login = std::make_shared<ZPPersonLoginInfo>();
        // The login record holds a 32-bit uid, while the stored default keeps the full value.
        login->uid = static_cast<int32_t>(uid);
        login->avatar = avatar;
        login->nickname = "看客";
        login->gender = 1;
        login->avatar_path = "upload/avatar/own.jpg";
        AppState::shared().myPersonLoginInfo = login;
        Helper::setUserDefaultValue(uid, "uid");
    }
    // Waits until at least count requests of the action exist since the start or the last
    // clearRequests, settles, then returns them all.
    std::vector<test::RecordedRequest> waitFor(const std::string& action, size_t count = 1) {
        d.waitFor([&] { return requestsFor(action).size() >= count; });
        d.settle();
        return requestsFor(action);
    }
    // The topic detail pushed over a root screen, its first page loaded.
    // With `fromList` it gets a topic record first, as the list's rows hand it over.
    std::shared_ptr<ZPTopicDetailVC> openDetail(int64_t themeId = 31, size_t pages = 1, bool fromList = false) {
        // The storyboard identifier is "ZPTopicDetail", not the class name.
        detail = std::dynamic_pointer_cast<ZPTopicDetailVC>(ui::ScreenRegistry::shared().make("PasteStoryBoard", "ZPTopicDetail"));
        EXPECT_TRUE(detail);
        detail->setThemeID(themeId);
        if (fromList) {
            auto topic = std::make_shared<Result>();
            topic->xx_id = LegacyValue(themeId);
            topic->title = LegacyValue("每日一画");
            detail->setMainThem(topic);
        }
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("话题");
        // The root screen is there first, so the detail is pushed with something to go back to.
        d.showInNavigation(root)->pushViewController(detail, false);
        // The tests load further pages themselves.
        detail->refreshFooter()->setHidden(true);
        // pages is the number of show requests to wait for, counted from the fixture's start.
        waitFor("show_singlepic2_theme", pages);
        d.waitFor([&] { return !detail->refreshHeader()->isRefreshing(); });
        d.settle();
        return detail;
    }
    // The button titles of the newest sheet, or none when no sheet is up.
    std::vector<std::string> sheetTitles() {
        std::vector<std::string> titles;
        auto sheets = d.sheets();
        if (sheets.empty()) return titles;
        for (long i = 0; i < sheets.back()->numberOfButtons(); ++i) titles.push_back(sheets.back()->buttonTitleAtIndex(i));
        return titles;
    }
    // A control carrying the section as its tag, as the row buttons do.
    static std::shared_ptr<ui::Button> tagged(long tag) {
        auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        button->setTag(tag);
        return button;
    }

    std::shared_ptr<ext::StandInSharing> sharing = std::make_shared<ext::StandInSharing>();
    std::shared_ptr<ext::StandInAnalytics> analytics = std::make_shared<ext::StandInAnalytics>();
    // Tests of this fixture lay out on the small screen.
    test::UiDriver d{test::UiDriver::kSmallScreen};
    std::shared_ptr<ZPTopicDetailVC> detail;
};

}  // namespace first_gen_test
