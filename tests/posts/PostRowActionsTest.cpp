/*
 * Exercises the actions on a post row: the "more" sheet, follow, report, black list, visibility,
 * delete, recommend, like, share, and the screens a row opens. Each TEST_F opens a list of posts
 * in the fixture host and taps through it with the driver. The service fake is given a canned
 * reply per action before the tap. Each test then waits for the request and the HUD text, and
 * checks the post fields, the host's shown and loaded lists, and the screen stack.
 * GlobalReportBlackList is the local list of reported article IDs, and its two plain tests need no
 * host.
 */
#include <memory>
#include <string>
#include <vector>

#include "PostRowHostSupport.h"
#include "kit/PicAndNumButton.h"
#include "model/HuaTiShouYeCellData.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "posts/AllScreenPictureVC.h"
#include "posts/PostTapCarriers.h"

namespace {

using posts_test::record;

// The fixture supplies the driver, host, service and sharing objects the tests below use, and the
// requestsFor, waitForAction, open and sheetTitles helpers.
class PostRowActionsTest : public posts_test::RowHostTest {};

// The shared list is bounded. After "1" to "6" are added, "1" is dropped so five remain. Adding
// "6" again drops "2" rather than rejecting the duplicate.
TEST(GlobalReportBlackList, KeepsTheLastFiveAndStoresDuplicatesAgain) {
    auto& list = GlobalReportBlackList::sharedObject();
    for (const char* id : {"1", "2", "3", "4", "5", "6"}) list.addArticleID(id);
    EXPECT_EQ(list.getList(), (std::vector<std::string>{"2", "3", "4", "5", "6"}));
    list.addArticleID("6");
    EXPECT_EQ(list.getList(), (std::vector<std::string>{"3", "4", "5", "6", "6"}));
}

// The stored ID "0012" has a leading zero yet removes article 12, so matching is by integer value.
// With false it hides post 12. With true all three posts come back unchanged.
TEST(GlobalReportBlackList, FiltersByIntegerValueOnlyWhileSignedOut) {
    auto& list = GlobalReportBlackList::sharedObject();
    EXPECT_TRUE(list.getList().empty());  // each test starts from an empty list
    list.addArticleID("0012");
    std::vector<std::shared_ptr<VidoraAndShareData>> loaded = {record(11, 1), record(12, 1), record(13, 1)};
    auto ids = [](const std::vector<std::shared_ptr<VidoraAndShareData>>& posts) {
        std::vector<int64_t> out;
        for (auto& p : posts) out.push_back(p->article_id);
        return out;
    };
    EXPECT_EQ(ids(GlobalReportBlackList::filter(loaded, false)), (std::vector<int64_t>{11, 13}));
    EXPECT_EQ(ids(GlobalReportBlackList::filter(loaded, true)), (std::vector<int64_t>{11, 12, 13}));
}

// Each case resets the session, so the sheet titles depend only on the viewer and on that post's
// privilege, friend and black-list flags. For example, privilege 2 on the author's own post swaps
// the first entry, and is_friend 1 swaps the follow entry for its followed form.
TEST_F(PostRowActionsTest, TheMenuFollowsTheViewer) {
    struct Case {
        const char* name;
        int64_t viewer;  // 0 signed out
        int64_t viewerPrivilege;
        int64_t author, postPrivilege, isFriend, inBlackList;
        std::vector<std::string> titles;
    } cases[] = {
        {"signed out", 0, 0, 7, 0, 1, 0, {"关注", "举报该作品", "加入黑名单", "取消"}},
        {"author, public", 7, 0, 7, 0, 0, 0, {"仅自己可见", "删除", "取消"}},
        {"author, private", 7, 0, 7, 2, 0, 0, {"所有人可见", "删除", "取消"}},
        {"administrator", 9, 3, 7, 0, 0, 0, {"关注", "推荐该作品", "举报该作品", "加入黑名单", "取消"}},
        {"follower", 9, 0, 7, 0, 1, 0, {"已关注", "举报该作品", "加入黑名单", "取消"}},
        {"black-listed", 9, 0, 7, 0, 1, 1, {"关注", "举报该作品", "移除黑名单", "取消"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZpUser::logout();
        // A viewer of 0 stays signed out after the logout above, because signIn is skipped.
        if (c.viewer) posts_test::signIn(c.viewer, c.viewerPrivilege);
        auto post = record(100, c.author);
        post->privilege = c.postPrivilege;
        post->is_friend = c.isFriend;
        post->is_in_blacklist = c.inBlackList;
        open({post});
        // The "more" button of the first row raises the action sheet whose titles are compared
        // next.
        driver.tap(*host->row(0)->moreBtn2);
        EXPECT_EQ(sheetTitles(), c.titles);
        // Cancelling must neither raise an alert nor, as checked after the loop, send any request.
        driver.tapSheetButton("取消");
        driver.advance(0.5);
        EXPECT_TRUE(driver.alerts().empty());
    }
    // This is checked once after all six cases, so no menu opening or cancel in any case may reach
    // the service.
    EXPECT_TRUE(service.requests().empty());
}

// Every case ends without a request. Signed-out choices push the login screen. Choices against an
// author with privilege 2 or 3 raise a refusal notice. The remaining choices ask first and are
// declined with "否", so the list stays on top.
TEST_F(PostRowActionsTest, ChoicesAskNoticeOrRun) {
    struct Case {
        const char* name;
        int64_t viewer;
        int64_t authorPrivilege;
        const char* entry;
        const char* alert;  // nullptr: no alert
        const char* answer;
        const char* pushed;  // the screen on top afterwards
    } cases[] = {
        {"signed out follow", 0, 0, "关注", nullptr, nullptr, "LoginNewVC"},
        {"signed out black list", 0, 0, "加入黑名单", nullptr, nullptr, "LoginNewVC"},
        {"administrator reported", 9, 2, "举报该作品", "呔！大胆刁民！竟敢举报管理员？！你还没有那个权限！嘿嘿", "确定", "列表"},
        {"administrator black-listed", 9, 3, "加入黑名单", "呔！大胆刁民！竟敢拉黑管理员？！你还没有那个权限！嘿嘿", "确定", "列表"},
        {"report declined", 9, 0, "举报该作品", "是否举报该作品", "否", "列表"},
        {"black list declined", 9, 0, "加入黑名单", "相逢相遇都是缘，你真的决定要拉黑我吗……", "否", "列表"},
        {"unfollow declined", 9, 0, "已关注", "是否取消关注", "否", "列表"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZpUser::logout();
        if (c.viewer) posts_test::signIn(c.viewer);
        auto post = record(100, 7);
        post->user_privilege = c.authorPrivilege;
        // is_friend is set to 1 only for the unfollow case, so that the sheet offers the followed
        // entry this case taps.
        post->is_friend = std::string(c.entry) == "已关注" ? 1 : 0;
        open({post});
        driver.tap(*host->row(0)->moreBtn2);
        driver.tapSheetButton(c.entry);
        driver.advance(0.5);
        // A null alert means the choice must act without asking, which here is the push to the
        // login screen.
        if (c.alert) {
            ASSERT_FALSE(driver.alerts().empty());
            EXPECT_EQ(driver.alerts().back()->message(), c.alert);
            driver.tapAlertButton(c.answer);
            driver.advance(0.5);
        } else {
            EXPECT_TRUE(driver.alerts().empty());
        }
        // The push duration is advanced before the stack is read, so a pushed login screen has
        // finished arriving.
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        EXPECT_EQ(driver.stackTitles().back(), c.pushed);
        // No case changes the friend flag: a declined or refused choice leaves it as set above.
        EXPECT_EQ(post->is_friend, std::string(c.entry) == "已关注" ? 1 : 0);
    }
    EXPECT_TRUE(service.requests().empty());
}

// Both replies show the same thanks, but only result true sets is_friend to 1. The flag follows
// the reply body, not the transport status.
TEST_F(PostRowActionsTest, FollowFlipsOnlyWhenTheServiceTookIt) {
    struct Case {
        const char* reply;
        int64_t friendAfter;
        const char* text;
    } cases[] = {{R"({"status":true,"result":true})", 1, "感谢关注"},
                 {R"({"status":true,"result":false})", 0, "感谢关注"}};
    posts_test::signIn(9);
    // The service log keeps requests from earlier cases, so the expected count rises by one per
    // case.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        service.reply("add_friend", test::FakeReply::json(c.reply));
        auto post = record(100, 7);
        open({post});
        driver.tap(*host->row(0)->moreBtn2);
        driver.tapSheetButton("关注");
        driver.advance(0.5);
        waitForAction("add_friend", ++sent);
        driver.waitFor([&] { return driver.hudText() == c.text; });
        // The add parameter is "1" for a follow.
        EXPECT_EQ(requestsFor("add_friend").back().value()["add"], "1");
        EXPECT_EQ(post->is_friend, c.friendAfter);
        driver.advance(1.0);
    }
}

// Viewers with privilege 2 report through coordinator_report, and the others through
// add_article_blacklist. For the latter, result status 1 or 3 removes the post, status 2 keeps it
// with an official-recommendation notice, and a 502 keeps it with a plain failure notice.
TEST_F(PostRowActionsTest, ReportOutcomes) {
    struct Case {
        const char* name;
        int64_t viewerPrivilege;
        const char* action;
        test::FakeReply reply;
        const char* text;
        bool removed;
    } cases[] = {
        {"taken", 0, "add_article_blacklist", test::FakeReply::json(R"({"status":true,"result":{"status":1}})"), "感谢您的帮助", true},
        {"taken again", 0, "add_article_blacklist", test::FakeReply::json(R"({"status":true,"result":{"status":3}})"), "感谢您的帮助", true},
        {"official", 0, "add_article_blacklist", test::FakeReply::json(R"({"status":true,"result":{"status":2}})"), "官方推荐，举报失败", false},
        {"transport", 0, "add_article_blacklist", test::FakeReply::text("down", "text/plain", 502), "举报失败", false},
        {"coordinator", 2, "coordinator_report", test::FakeReply::json(R"({"status":true,"result":true})"), "感谢您的帮助", true},
        {"coordinator refused", 2, "coordinator_report", test::FakeReply::json(R"({"status":true,"result":false})"), "举报失败", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply(c.action, c.reply);
        posts_test::signIn(9, c.viewerPrivilege);
        // The count is taken before opening because requests from earlier cases stay in the log.
        const size_t before = requestsFor(c.action).size();
        open({record(100, 7), record(101, 8)});
        // Clearing notifications leaves only this case's refresh notice to be found below.
        driver.clearNotifications();
        driver.tap(*host->row(0)->moreBtn2);
        driver.tapSheetButton("举报该作品");
        driver.advance(0.5);
        driver.tapAlertButton("是的");
        waitForAction(c.action, before + 1);
        driver.waitFor([&] { return driver.hudText() == c.text; });
        // The row is removed a little after the HUD appears, so the clock is advanced and settled
        // before counting.
        driver.advance(0.2);
        driver.settle();
        // A taken report drops the post from both shown and loaded, leaving post 101.
        EXPECT_EQ(host->shown.size(), c.removed ? 1u : 2u);
        EXPECT_EQ(host->loaded.size(), c.removed ? 1u : 2u);
        bool noticed = false;
        for (auto& n : driver.notifications()) {
            if (n.name == "NOTICE_REPORT_ARTICLE_USER_REFRESH") {
                noticed = true;
                EXPECT_EQ(n.userInfo()["NOTICE_FROM"], "TUI_JIAN_REFRESH_NOTICE");
            }
        }
        // The refresh notice, tagged with the recommendation source, is posted exactly when the
        // post is removed.
        EXPECT_EQ(noticed, c.removed);
        driver.advance(1.0);
    }
}

// No sign-in happens here, so the report stores "100" in the local list and hides the post. The
// hidden post stays in loaded, which is 2, unlike the signed-in removal where loaded shrinks too.
TEST_F(PostRowActionsTest, SignedOutReportFillsTheLocalListAndHidesThePost) {
    service.reply("add_article_blacklist", test::FakeReply::json(R"({"status":true,"result":{"status":1}})"));
    open({record(100, 7), record(101, 8)});
    driver.tap(*host->row(0)->moreBtn2);
    driver.tapSheetButton("举报该作品");
    driver.advance(0.5);
    EXPECT_EQ(driver.alerts().back()->message(), "是否举报该作品");
    driver.tapAlertButton("是的");
    waitForAction("add_article_blacklist");
    driver.waitFor([&] { return host->shown.size() == 1; });
    EXPECT_EQ(GlobalReportBlackList::sharedObject().getList(), (std::vector<std::string>{"100"}));
    EXPECT_EQ(host->shown.front()->article_id, 101);
    EXPECT_EQ(host->loaded.size(), 2u);
    EXPECT_EQ(driver.hudText(), "感谢您的帮助");
}

// The menu is opened on row 1, post 101 by author 7. Posts 100, 101 and 103 share that author, so
// all three must go at once and only 102 must remain.
TEST_F(PostRowActionsTest, BlackListingRemovesEveryRowOfTheAuthorTogether) {
    posts_test::signIn(9);
    service.reply("add_user_blacklist", test::FakeReply::json(R"({"status":true,"result":{"status":1}})"));
    open({record(100, 7), record(101, 7), record(102, 8), record(103, 7)});
    // The ASSERT guards the dereference of the second row's button.
    ASSERT_TRUE(host->row(1));
    driver.tap(*host->row(1)->moreBtn2);
    driver.tapSheetButton("加入黑名单");
    driver.advance(0.5);
    driver.tapAlertButton("是的");
    waitForAction("add_user_blacklist");
    driver.waitFor([&] { return driver.hudText() == "加入黑名单成功"; });
    EXPECT_EQ(requestsFor("add_user_blacklist")[0].value()["user_id"], "7");
    // Right after the HUD the rows are still there. They go only after the short delay and settle
    // below.
    EXPECT_EQ(host->shown.size(), 4u);
    driver.advance(0.2);
    driver.settle();
    ASSERT_EQ(host->shown.size(), 1u);
    EXPECT_EQ(host->shown.front()->article_id, 102);
    EXPECT_EQ(host->loaded.size(), 1u);
    // The table's row count must match shown, so the rows are deleted from the table as well as
    // from the data.
    EXPECT_EQ(host->table->numberOfRowsInSection(0), 1);
}

// The result is 1 on success and 2 on failure, and a 502 gives the network notice. Either failure
// leaves the flag at 1.
TEST_F(PostRowActionsTest, RemovingFromTheBlackListActsOnThePostItWasSentFor) {
    struct Case {
        test::FakeReply reply;
        const char* text;
        int64_t flagAfter;
    } cases[] = {{test::FakeReply::json(R"({"status":true,"result":1})"), "移除成功", 0},
                 {test::FakeReply::json(R"({"status":true,"result":2})"), "移除失败", 1},
                 {test::FakeReply::text("down", "text/plain", 502), "哎呀糟糕，网络不通Kiru爬不过去鸟！", 1}};
    posts_test::signIn(9);
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        service.reply("del_user_blacklist", c.reply);
        auto first = record(100, 7);
        auto second = record(101, 8);
        first->is_in_blacklist = 1;
        second->is_in_blacklist = 1;
        open({first, second});
        driver.tap(*host->row(0)->moreBtn2);
        driver.tapSheetButton("移除黑名单");
        driver.advance(0.5);
        EXPECT_EQ(driver.alerts().back()->message(), "是否移除黑名单");
        driver.tapAlertButton("是的");
        // Another post's menu opens before the reply.
        host->selectedArticle = second;
        waitForAction("del_user_blacklist", ++sent);
        driver.waitFor([&] { return driver.hudText() == c.text; });
        EXPECT_EQ(first->is_in_blacklist, c.flagAfter);
        EXPECT_EQ(second->is_in_blacklist, 1);
        // The wait lets this case's notice pass before the next case reopens the list.
        driver.advance(2.0);
    }
}

// Choosing private sends privilege "2" and stores 2 on the post, the same value the menu test uses
// for a private post.
TEST_F(PostRowActionsTest, TheAuthorSetsVisibilityAndDeletes) {
    posts_test::signIn(7);
    service.reply("set_article_privilege", test::FakeReply::json(R"({"status":true,"result":true})"));
    auto post = record(100, 7);
    open({post, record(101, 7)});
    driver.tap(*host->row(0)->moreBtn2);
    driver.tapSheetButton("仅自己可见");
    driver.advance(0.5);
    EXPECT_EQ(driver.alerts().back()->message(), "是否仅自己可见");
    driver.tapAlertButton("是的");
    waitForAction("set_article_privilege");
    driver.waitFor([&] { return driver.hudText() == "设置成功"; });
    EXPECT_EQ(requestsFor("set_article_privilege")[0].value()["privilege"], "2");
    EXPECT_EQ(post->privilege, 2);
    driver.advance(1.0);

    struct Case {
        const char* reply;
        const char* text;
        size_t rowsAfter;
    } cases[] = {{R"({"status":true,"result":false})", "删除失败", 2}, {R"({"status":true,"result":true})", "已删除", 1}};
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        service.reply("drop_my_article", test::FakeReply::json(c.reply));
        driver.tap(*host->row(0)->moreBtn2);
        driver.tapSheetButton("删除");
        driver.advance(0.5);
        driver.tapAlertButton("是的");
        waitForAction("drop_my_article", ++sent);
        driver.waitFor([&] { return driver.hudText() == c.text; });
        // The delete request carries the signed-in author's id, 7.
        EXPECT_EQ(requestsFor("drop_my_article").back().value()["user_id"], 7);
        driver.advance(0.2);
        driver.settle();
        EXPECT_EQ(host->shown.size(), c.rowsAfter);
        driver.advance(1.0);
    }
}

// A viewer with privilege 2 recommends post 100. The HUD follows the boolean result, and the
// request names the article by id.
TEST_F(PostRowActionsTest, ARefusedRecommendationSaysSo) {
    posts_test::signIn(9, 2);
    struct Case {
        const char* reply;
        const char* text;
    } cases[] = {{R"({"status":true,"result":true})", "推荐成功"}, {R"({"status":true,"result":false})", "推荐失败"}};
    size_t sent = 0;
    for (const auto& c : cases) {
        service.reply("coordinator_recommend", test::FakeReply::json(c.reply));
        open({record(100, 7)});
        driver.tap(*host->row(0)->moreBtn2);
        driver.tapSheetButton("推荐该作品");
        driver.advance(0.5);
        driver.tapAlertButton("是的");
        waitForAction("coordinator_recommend", ++sent);
        driver.waitFor([&] { return driver.hudText() == c.text; });
        EXPECT_EQ(requestsFor("coordinator_recommend").back().value()["article_id"], 100);
        driver.advance(1.0);
    }
}

// is_liked holds 1 for liked, 0 for none and -1 for unliked. The table implies each post starts
// with 3 likes and 1 unlike. For example, liking a liked post (1) clears it to 0, drops likes to 2
// and floats "-1". Liking an unliked post (-1) sets it to 1, raises likes to 4, drops unlikes to 0
// and floats "+1".
TEST_F(PostRowActionsTest, LikeAndUnlikeTransitions) {
    struct Case {
        bool like;
        int64_t before, after, likes, unlikes;
        const char* floated;
    } cases[] = {
        {true, 1, 0, 2, 1, "-1"},  {true, 0, 1, 4, 1, "+1"},   {true, -1, 1, 4, 0, "+1"},
        {false, -1, 0, 3, 0, "-1"}, {false, 0, -1, 3, 2, "+1"}, {false, 1, -1, 2, 2, "+1"},
    };
    posts_test::signIn(9);
    service.reply("add_article_like", test::FakeReply::json(R"({"status":true,"result":true})"));
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.like ? "like " : "unlike ") + std::to_string(c.before));
        auto post = record(100, 7);
        post->is_liked = c.before;
        open({post});
        auto* row = host->row(0);
        // Like and unlike share one action, told apart by the status parameter, 1 or 0, checked
        // below.
        driver.tap(c.like ? *row->likeBtn : *row->unlikeBtn);
        waitForAction("add_article_like", ++sent);
        driver.waitFor([&] { return post->is_liked == c.after; });
        EXPECT_EQ(requestsFor("add_article_like").back().value()["status"], c.like ? 1 : 0);
        EXPECT_EQ(post->like_count, c.likes);
        EXPECT_EQ(post->unLike_count, c.unlikes);
        auto label = c.like ? row->likeCartoon : row->unLikeCartoon;
        EXPECT_EQ(label->text(), c.floated);
        // Both button titles show the new counts, not only the count of the tapped side.
        EXPECT_EQ(row->likeBtn->currentTitle(), std::to_string(c.likes));
        EXPECT_EQ(row->unlikeBtn->currentTitle(), std::to_string(c.unlikes));
        driver.advance(0.5);
        // The floating label hides again within half a second.
        EXPECT_TRUE(label->isHidden());
    }
}

// A signed-out like opens the login screen and sends nothing.
TEST_F(PostRowActionsTest, SignedOutLikeOpensTheLogin) {
    open({record(100, 7)});
    driver.tap(*host->row(0)->likeBtn);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.stackTitles().back(), "LoginNewVC");
    EXPECT_TRUE(service.requests().empty());
}

// The share count reaches 3 as soon as the share button is tapped, and stays 3 after the sheet is
// cancelled, so it is counted before any platform is chosen. Type 4 gives WeChat message type 2
// and the fixed timeline title; type 0 gives type 0 and the longer slogan.
TEST_F(PostRowActionsTest, ShareFillsThePlatformsAndCountsAtOnce) {
    struct Case {
        int64_t type;
        int wechatType;
        const char* timelineTitle;
    } cases[] = {{4, 2, "每日一画"}, {0, 0, "生活除了诗和远方，还有脑洞大开的Zingbo！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto post = record(100, 7, c.type);
        open({post});
        auto* row = host->row(0);
        driver.tap(*row->shareBtn);
        EXPECT_EQ(post->share_count, 3);
        EXPECT_EQ(row->shareBtn->currentTitle(), "3");
        auto& data = sharing->data();
        EXPECT_EQ(data.wechatMessageType(), c.wechatType);
        // The address must contain the share page path with article_id=100, and the session URL
        // and the Sina text both reuse it.
        const std::string address = posts::shareAddressOf(100);
        EXPECT_NE(address.find("/share/article.html?article_id=100"), std::string::npos);
        EXPECT_EQ(data.content("wxsession").url, address);
        EXPECT_EQ(data.content("wxsession").title, "每日一画");
        EXPECT_EQ(data.content("wxtimeline").title, c.timelineTitle);
        EXPECT_EQ(data.content("sina").text,
                  "#每日一画#@Zingbo漫画APP 生活除了诗和远方，还有脑洞大开的Zingbo！" + address);
        // Only types other than 4 must carry a QZone image.
        if (c.type != 4) {
            EXPECT_FALSE(data.content("qzone").image.isNull());  // "58.png"
        }
        sharing->cancel();
        driver.settle();
        EXPECT_EQ(post->share_count, 3);
    }
}

TEST_F(PostRowActionsTest, NavigationTargets) {
    auto post = record(100, 7);
    open({post});
    driver.tap(*host->row(0)->topicDetailBtn);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    auto topic = std::dynamic_pointer_cast<posts_test::StandIn>(driver.topScreen());
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->title(), "HuaTiErJiViewController");
    EXPECT_EQ(std::any_cast<HuaTiShouYeCellData>(topic->inputs["huaTiData"]).strID, "57");
    EXPECT_TRUE(topic->hidesBottomBarWhenPushed());
    // Going back and waiting out the pop returns to the list before the next target is opened.
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();

    TapAuthor tap;
    tap.user_id = 7;
    host->tapAuthorAction(tap);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    auto centre = std::dynamic_pointer_cast<posts_test::StandIn>(driver.topScreen());
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->title(), "otherUserCenterVC");
    EXPECT_EQ(std::any_cast<int64_t>(centre->inputs["user_id"]), 7);
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();

    PicDetailAllOfScreenTap picture;
    picture.vidOraOrShareDetail = post;
    picture.picDetailData = post->picList.front();
    // A num of 1001 must come out on the viewer as page 0, with the same post object passed
    // through.
    picture.num = 1001;
    host->showPicOfAllScreen(picture);
    driver.settle();
    ASSERT_FALSE(driver.presented().empty());
    auto viewer = std::dynamic_pointer_cast<AllScreenPictureVC>(driver.presented().back());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->vidOraOrShareData, post);
    EXPECT_EQ(viewer->currentPage, 0);
}

}  // namespace
