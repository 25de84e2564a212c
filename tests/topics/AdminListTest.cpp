/*
 * Tests for the topic administrator list screen, run against a fake service through a UI driver.
 * The fixture serves "list_theme_admin" with theme 31 and a given admin list. It opens the screen
 * in a navigation stack with its theme id and header set by key, and finds a row's cell by index.
 * Each test sets the sign-in and queues replies before calling open, because open waits for the
 * first load. It then taps buttons or answers alerts and checks the requests sent, button titles,
 * badge images, the HUD text and the screen's admin entries.
 */
#include "TopicsTestSupport.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "topics/TopicAdminListVC.h"

namespace {

using topics_test::adminJson;
using topics_test::ok;

class AdminListTest : public topics_test::TopicsTest {
protected:
    void SetUp() override {
        TopicsTest::SetUp();
        registerLoginStandIn();
    }
    // Requests for "list_theme_admin" get this reply from here on. Theme 31 matches the themeId
    // open sets and the theme_id the add and remove requests must carry.
    void replyAdmins(std::vector<nlohmann::json> admins) {
        service.reply("list_theme_admin", ok({{"theme_id", 31}, {"name", "每日一画"}, {"description", "每天一格"},
                                              {"path2", nullptr}, {"admin_list", admins}}));
    }
    // Sets "themeId" to "31" and a header whose description is "每天一格", both by key; each set must
    // succeed. It then shows the screen inside navigation, waits until the first admin load has
    // filled adminArray, and settles. The screen is kept in list for cell() and the tests.
    std::shared_ptr<TopicAdminListVC> open(test::UiDriver& d) {
        auto header = std::make_shared<ThemeHeaderDetial>();
        header->header_description = "每天一格";
        list = std::make_shared<TopicAdminListVC>();
        EXPECT_TRUE(ui::setValueForKey(list.get(), "themeId", std::any(std::string("31"))));
        EXPECT_TRUE(ui::setValueForKey(list.get(), "headerData", std::any(header)));
        d.showInNavigation(list);
        d.waitFor([&] { return !list->adminArray().empty(); });
        d.settle();
        return list;
    }
    // Matches on indexPath.row among the rows the driver reports for the table. A missing row
    // records a failure and returns null, which is why most callers ASSERT on the result.
    std::shared_ptr<AdminCell> cell(test::UiDriver& d, long row) {
        for (auto& r : d.rows(list->tableView().get())) {
            if (r.indexPath.row == row) return std::static_pointer_cast<AdminCell>(r.cell);
        }
        ADD_FAILURE() << "no row " << row;
        return nullptr;
    }
    // An unset normal-state title reads as "", so cases can expect "" for a button with no title.
    static std::string title(const ui::Button& b) { return b.titleForState(ui::ControlStateNormal).value_or(""); }

    // Set by open, or set directly by the reload test.
    std::shared_ptr<TopicAdminListVC> list;
};

// Row 0 is user 7 with privilege 2 and row 1 is user 8 with privilege 3. A privilege-2 viewer gets
// 取消 on another's row, and a tap first asks. A privilege-3 viewer gets no title there, yet a tap
// sends "admin/add_theme_admin" for user 8 at once. Own rows show neither button title, but signed
// out even user 7's row shows 关注.
TEST_F(AdminListTest, RemoveButtonsByTheViewersPrivilege) {
    struct Case {
        const char* name;
        int64_t viewer;  // 0: signed out
        int64_t privilege;
        long row;  // row 0 is the viewer's own (user 7)
        const char* removeTitle;
        const char* followTitle;
        std::vector<std::string> sent;  // after a tap on the remove button
        bool asks;
    } cases[] = {
        {"senior, other row", 7, 2, 1, "取消", "关注", {}, true},
        {"senior, own row", 7, 2, 0, "", "", {}, false},
        {"administrator, other row", 7, 3, 1, "", "关注", {"admin/add_theme_admin"}, false},
        {"administrator, own row", 7, 3, 0, "", "", {}, false},
        {"signed out, other row", 0, 0, 1, "", "关注", {}, false},
        {"signed out, the row of user 7", 0, 0, 0, "", "关注", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts signed out, so one case's login can't carry into the next.
        ZpUser::logout();
        if (c.viewer) topics_test::signIn(c.viewer, c.privilege);
        replyAdmins({adminJson(7, "我自己", 2), adminJson(8, "阿喵", 3)});
        service.reply("admin/add_theme_admin", ok({{"status", true}}));
        service.clearRequests();
        test::UiDriver d(test::UiDriver::kMediumScreen);
        d.useService(service);
        open(d);
        auto row = cell(d, c.row);
        ASSERT_TRUE(row);
        EXPECT_EQ(title(*row->deleteAdminBtn), c.removeTitle);
        EXPECT_EQ(title(*row->friendsBtn), c.followTitle);
        // Cleared again after open, so only requests caused by the tap are compared; the list load
        // is left out.
        service.clearRequests();
        d.tap(*row->deleteAdminBtn);
        d.settle();
        EXPECT_EQ(!d.alerts().empty(), c.asks);
        // Answering 否 and letting 0.3 s pass closes the question without a request, so sent stays
        // empty for the asking case.
        if (c.asks) {
            EXPECT_EQ(d.alerts().front()->message(), "确认将用户取消该话题管理员?");
            d.tapAlertButton("否");
            d.advance(0.3);
        }
        std::vector<std::string> sent;
        for (auto& r : service.requests()) sent.push_back(r.action);
        EXPECT_EQ(sent, c.sent);
        if (!c.sent.empty()) {
            // Only the administrator case sends anything: numeric user 8 and theme 31.
            EXPECT_EQ(service.lastRequest().value(), (nlohmann::json{{"user_id", 8}, {"theme_id", 31}}));
        }
    }
}

// Privileges 2, 3 and 5 give the red, green and yellow badges, compared by size with the named
// image; privilege 4 gives no image. Rows keep the reply's order, so 甲 is first.
TEST_F(AdminListTest, BadgesByPrivilege) {
    replyAdmins({adminJson(1, "甲", 2), adminJson(2, "乙", 3), adminJson(3, "丙", 5), adminJson(4, "丁", 4)});
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    open(d);
    const char* expected[] = {"red_administrator", "green_administrator", "yellow_administrator", nullptr};
    for (long i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto row = cell(d, i);
        ASSERT_TRUE(row);
        if (expected[i]) {
            EXPECT_EQ(row->adminGuanLi->image().size(), gfx::Image::named(expected[i]).size());
            EXPECT_FALSE(row->adminGuanLi->image().isNull());
        } else {
            EXPECT_TRUE(row->adminGuanLi->image().isNull());
        }
    }
    EXPECT_EQ(d.rows(list->tableView().get()).front().texts.front(), "甲");
}

// Only a reply of true sets is_m_friend to 1 with 感谢关注. A false result or an HTTP 500 leaves 0 and
// shows 关注失败. The request carries user_id and add as strings, unlike the numeric ids of the admin
// requests.
TEST_F(AdminListTest, AFollowFlipsOnlyOnATrueFlag) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        int64_t after;
        const char* hud;
    } cases[] = {
        {"followed", ok(true), 1, "感谢关注"},
        {"refused", ok(false), 0, "关注失败"},
        {"failed", test::FakeReply::json("{}", 500), 0, "关注失败"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        topics_test::signIn(7, 3);
        replyAdmins({adminJson(8, "阿喵", 3)});
        service.reply("add_friend", c.reply);
        test::UiDriver d(test::UiDriver::kMediumScreen);
        d.useService(service);
        open(d);
        d.tap(*cell(d, 0)->friendsBtn);
        d.waitFor([&] { return !requestsFor("add_friend").empty(); });
        d.settle();
        EXPECT_EQ(requestsFor("add_friend").back().value(), (nlohmann::json{{"user_id", "8"}, {"add", "1"}}));
        EXPECT_EQ(list->adminArray()[0]->is_m_friend, c.after);
        EXPECT_EQ(d.hudText(), c.hud);
        // 1.5 s is past the reload that follows a follow by a second, so the button title now
        // reflects the stored flag.
        d.advance(1.5);
        EXPECT_EQ(title(*cell(d, 0)->friendsBtn), c.after ? "已关注" : "关注");
        // Cleared so the next case's back() and empty checks see only its own requests.
        service.clearRequests();
    }
}

// Signed out, a follow tap sends nothing. After 1 s the top screen is the one recorded as
// LoginNewVC, pushed with the bottom bar hidden.
TEST_F(AdminListTest, SignedOutTheFollowButtonOpensTheLogin) {
    replyAdmins({adminJson(8, "阿喵", 3)});
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    open(d);
    d.tap(*cell(d, 0)->friendsBtn);
    d.advance(1);
    EXPECT_EQ(d.topScreen(), made["LoginNewVC"]);
    EXPECT_TRUE(made["LoginNewVC"]->hidesBottomBarWhenPushed());
    EXPECT_TRUE(requestsFor("add_friend").empty());
}

// The flag is changed on the model with no reload. At 0.5 s after appearing, the reload shows 已关注.
// The add_friend reply is then held so only the delayed reload can change the title. After guanZhu
// the flag is reset, and the title is unchanged at 0.9 s but shows 关注 by 1.1 s. Releasing the held
// reply at the end lets the request finish.
TEST_F(AdminListTest, TheListReloadsHalfASecondAfterAppearingAndASecondAfterAFollow) {
    topics_test::signIn(7, 3);
    replyAdmins({adminJson(8, "阿喵", 3)});
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    list = std::make_shared<TopicAdminListVC>();
    list->themeId = "31";
    d.showInNavigation(list);
    d.waitFor([&] { return !list->adminArray().empty(); });
    list->adminArray()[0]->is_m_friend = 1;  // changed behind the table's back
    d.advance(0.5);
    EXPECT_EQ(title(*cell(d, 0)->friendsBtn), "已关注");

    service.hold("add_friend");
    list->guanZhu(*cell(d, 0)->friendsBtn);  // the tap, without waiting for the held reply
    list->adminArray()[0]->is_m_friend = 0;
    d.advanceWhileInFlight(0.9);
    EXPECT_EQ(title(*cell(d, 0)->friendsBtn), "已关注");
    d.advanceWhileInFlight(0.2);
    EXPECT_EQ(title(*cell(d, 0)->friendsBtn), "关注");
    service.release("add_friend");
}

// A privilege-2 viewer is asked before removal, and 否 sends nothing and keeps all three entries.
// Two questions are then opened, for 丙 and then 甲. The first 是 answers 甲's, sending user 1 and
// showing 取消成功, and 1.6 s lets that HUD go. The later 是 still removes user 3, although only two
// rows remain. So a question keeps its entry, not its row index, and 乙 is left.
TEST_F(AdminListTest, RemovalAsksAndActsOnTheEntryItWasOpenedFor) {
    topics_test::signIn(7, 2);
    replyAdmins({adminJson(1, "甲"), adminJson(2, "乙"), adminJson(3, "丙")});
    service.reply("admin/del_theme_admin", ok({{"status", true}}));
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    open(d);

    // "否" does nothing.
    d.tap(*cell(d, 1)->deleteAdminBtn);
    d.tapAlertButton("否");
    d.advance(0.3);
    EXPECT_TRUE(requestsFor("admin/del_theme_admin").empty());
    EXPECT_EQ(list->adminArray().size(), 3u);

    // Two questions open, for 丙 (row 2) and then 甲 (row 0); 甲 goes first.
    list->deleteTopicAdmin(*cell(d, 2)->deleteAdminBtn);
    list->deleteTopicAdmin(*cell(d, 0)->deleteAdminBtn);
    d.settle();
    ASSERT_EQ(d.alerts().size(), 2u);
    d.tapAlertButton("是");
    d.advance(0.3);
    d.waitFor([&] { return list->adminArray().size() == 2; });
    d.settle();
    EXPECT_EQ(requestsFor("admin/del_theme_admin").back().value(), (nlohmann::json{{"user_id", 1}, {"theme_id", 31}}));
    EXPECT_EQ(d.hudText(), "取消成功");
    d.advance(1.6);
    // The question about 丙 still removes 丙, though row 2 is gone.
    d.tapAlertButton("是");
    d.advance(0.3);
    d.waitFor([&] { return list->adminArray().size() == 1; });
    d.settle();
    EXPECT_EQ(requestsFor("admin/del_theme_admin").back().value(), (nlohmann::json{{"user_id", 3}, {"theme_id", 31}}));
    EXPECT_EQ(list->adminArray()[0]->nickName, "乙");
}

// The queued false reply answers the first removal only, and later removals get true. The refusal
// shows 取消失败 and keeps both entries. Two questions about 乙 then follow: the first 是 removes it,
// and the second still sends a third request, but with the entry gone it shows no HUD and the list
// stays at one.
TEST_F(AdminListTest, ARefusedRemovalKeepsTheRowAndAnEntryAlreadyGoneShowsNothing) {
    topics_test::signIn(7, 2);
    replyAdmins({adminJson(1, "甲"), adminJson(2, "乙")});
    service.queueReply("admin/del_theme_admin", ok({{"status", false}}));
    service.reply("admin/del_theme_admin", ok({{"status", true}}));
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    open(d);
    d.tap(*cell(d, 1)->deleteAdminBtn);
    d.tapAlertButton("是");
    d.advance(0.3);
    d.waitFor([&] { return requestsFor("admin/del_theme_admin").size() == 1; });
    d.settle();
    EXPECT_EQ(d.hudText(), "取消失败");
    EXPECT_EQ(list->adminArray().size(), 2u);
    d.advance(1.6);

    // Two questions about 乙: the second answer finds it gone and shows nothing.
    list->deleteTopicAdmin(*cell(d, 1)->deleteAdminBtn);
    list->deleteTopicAdmin(*cell(d, 1)->deleteAdminBtn);
    d.settle();
    d.tapAlertButton("是");
    d.advance(0.3);
    d.waitFor([&] { return list->adminArray().size() == 1; });
    d.settle();
    d.advance(1.6);
    d.tapAlertButton("是");
    d.advance(0.3);
    d.waitFor([&] { return requestsFor("admin/del_theme_admin").size() == 3; });
    d.settle();
    EXPECT_TRUE(d.huds().empty());
    EXPECT_EQ(list->adminArray().size(), 1u);
}

// With fixed metrics the one-line description is 14 × 1.2 = 16.8 high. descripHeight is 96 and the
// header 126, 30 more. Only the 320-wide screen narrows the name by 30.
TEST_F(AdminListTest, HeaderHeightInsetClampAndTheNarrowScreensNameWidth) {
    useFixedMetrics();
    replyAdmins({adminJson(8, "阿喵", 3)});
    for (auto profile : {test::UiDriver::kSmallScreen, test::UiDriver::kMediumScreen}) {
        SCOPED_TRACE(profile.width);
        test::UiDriver d(profile);
        d.useService(service);
        open(d);
        // "每天一格" on one line at 14 pt: 16.8 high.
        EXPECT_EQ(list->descripHeight(), 96u);
        EXPECT_EQ(list->heightForHeaderInSection(*list->tableView(), 0), 126);
        EXPECT_EQ(cell(d, 0)->adminNameWidth, profile.width == 320 ? -30 : 0);
        auto& table = *list->tableView();
        struct Step {
            double y;
            double top;
        } steps[] = {{10, -10}, {126, -126}, {400, -126}, {-5, -126}};
        for (auto s : steps) {
            table.setContentOffset({0, s.y});
            list->scrollViewDidScroll(table);
            EXPECT_EQ(table.contentInset().top, s.top) << s.y;
        }
        EXPECT_TRUE(d.findText("话题管理"));
    }
}

}  // namespace
