/*
 * Checks the new-fans list: paging by a message_id cursor, hiding the footer when a page comes
 * back empty, clearing or keeping rows on failure, following back and unfollowing, where leaving
 * the screen posts a refresh, signed-out behaviour, and taps on reused rows. fan and fans build
 * entries and a successful reply. open() shows a root titled "消息", pushes the list from the
 * registry on top of it and waits for the first get_fans request. Because that first request takes
 * the first queued reply, tests queue their replies before calling open().
 */
#include <memory>
#include <string>
#include <vector>

#include "PersonCenterTestSupport.h"
#include "model/FansListCountData.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "usercenter/screens/FansChangeListVC.h"

namespace {

using usercenter_test::StandInScreen;

// status is the follow-back flag. false shows the followee icon, and a tap on such a row sends add
// "1". true makes a tap send add "0".
nlohmann::json fan(int64_t id, int64_t user, bool status) {
    return {{"id", id},           {"user_id", user}, {"nickname", "粉丝" + std::to_string(user)},
            {"avatar_path", ""},  {"content", "关注了你"}, {"gender", 1},
            {"status", status},   {"datetime", "2016-05-02 21:14:09"}};
}

test::FakeReply fans(const std::vector<nlohmann::json>& list) {
    return test::FakeReply::json(nlohmann::json{{"status", true}, {"result", list}}.dump());
}

class NewFansListTest : public usercenter_test::CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        usercenter_test::registerStandIn("otherUserCenterVC");
    }
    // The root screen exists so that popping the list has somewhere to return to, leaving a stack
    // that reads ["消息"].
    void open(bool signedIn = true) {
        if (signedIn) usercenter_test::saveUser(10001);
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("消息");
        driver.showInNavigation(root);
        driver.settle();
        list = std::dynamic_pointer_cast<FansChangeListVC>(ui::ScreenRegistry::shared().make("Main", "fansChangeVC"));
        ASSERT_TRUE(list);
        driver.navigation()->pushViewController(list, true);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        if (signedIn) waitForAction("get_fans", 1);
        settle();
    }
    // Waits for both refresh indicators to stop, then settles the layout.
    void settle() {
        driver.waitFor([&] { return !list->header()->isRefreshing() && !list->footer()->isRefreshing(); });
        driver.settle();
    }
    std::shared_ptr<FansListCell> row(long index) {
        return std::dynamic_pointer_cast<FansListCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)));
    }
    // Compares the PNG bytes of the relation icon with those of the named image.
    bool shows(long index, const char* picture) {
        return row(index)->relationImageView->image().pngData() == gfx::Image::named(picture).pngData();
    }
    std::vector<std::string> sentIds() const {
        std::vector<std::string> out;
        for (auto& r : requestsFor("get_fans")) out.push_back(r.value()["message_id"].get<std::string>());
        return out;
    }
    // Counts the recorded cartoonListRefresh notifications. Each comparison adds 1 or 0.
    size_t refreshPosts() const {
        size_t n = 0;
        for (auto& note : base::NotificationCenter::defaultCenter().recorded()) n += note.name == "cartoonListRefresh";
        return n;
    }
    std::shared_ptr<FansChangeListVC> list;
};

// In this trace, open sends "0" and gets 604 and 600, so the cursor is 600. A pull-up sends "600"
// and gets nothing, which hides the footer and keeps both rows. A pull-down sends "0", gets one
// fan, shows the footer again and leaves one row.
TEST_F(NewFansListTest, PagesByIdAndHidesTheFooterAtTheEnd) {
    service.queueReply("get_fans", fans({fan(604, 10021, false), fan(600, 10022, true)}));
    service.queueReply("get_fans", fans({}));
    service.queueReply("get_fans", fans({fan(604, 10021, false)}));
    open();
    EXPECT_EQ(list->title(), "新的粉丝");
    EXPECT_EQ(list->message_id, 600);
    driver.pullUp(*list->tableView());
    waitForAction("get_fans", 2);
    settle();
    EXPECT_TRUE(list->footer()->isHidden());
    EXPECT_EQ(list->fansList.size(), 2u);
    driver.pullDown(*list->tableView());
    waitForAction("get_fans", 3);
    settle();
    EXPECT_FALSE(list->footer()->isHidden());
    EXPECT_EQ(list->fansList.size(), 1u);
    EXPECT_EQ(sentIds(), (std::vector<std::string>{"0", "600", "0"}));
}

// The same failing second reply gives different results by direction: after a pull-down the list
// and table are empty, while after a pull-up they keep the one fan.
TEST_F(NewFansListTest, FailuresEmptyAPullDownAndKeepAPullUp) {
    struct Case {
        const char* name;
        bool pullDown;
        size_t rowsAfter;
    } cases[] = {{"pull-down", true, 0}, {"pull-up", false, 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.queueReply("get_fans", fans({fan(604, 10021, false)}));
        service.queueReply("get_fans", test::FakeReply::text("down", "text/plain", 502));
        // Clearing the requests lets each case wait for exactly the second get_fans request.
        service.clearRequests();
        open();
        if (c.pullDown) {
            driver.pullDown(*list->tableView());
        } else {
            driver.pullUp(*list->tableView());
        }
        waitForAction("get_fans", 2);
        settle();
        EXPECT_EQ(driver.hudText(), "无法获取");
        EXPECT_EQ(list->fansList.size(), c.rowsAfter);
        EXPECT_EQ(static_cast<size_t>(list->tableView()->numberOfRowsInSection(0)), c.rowsAfter);
        // Lets the failure HUD go away before the next case opens the screen again.
        driver.advance(2.0);
    }
}

// Two taps toggle the relation. The first sends add "1", shows a HUD and switches to the friend
// icon. The second sends add "0" with no HUD and switches back. Any HUD must be gone one second
// later.
TEST_F(NewFansListTest, FollowBackAndUnfollowFlipTheIcon) {
    service.reply("get_fans", fans({fan(604, 10021, false)}));
    service.reply("add_friend", test::FakeReply::json(R"({"status":true,"result":true})"));
    open();
    EXPECT_TRUE(shows(0, "person_my_followee.png"));
    struct Step {
        const char* add;
        const char* hud;
        const char* after;
    } steps[] = {{"1", "感谢关注", "person_my_friend.png"}, {"0", "", "person_my_followee.png"}};
    size_t sent = 0;
    for (auto& s : steps) {
        SCOPED_TRACE(s.add);
        driver.tap(*row(0)->imageViewBig);
        // The expected request count grows by one with each tap.
        waitForAction("add_friend", ++sent);
        driver.waitFor([&] { return shows(0, s.after); });
        EXPECT_EQ(requestsFor("add_friend").back().value()["add"], s.add);
        EXPECT_EQ(requestsFor("add_friend").back().value()["user_id"], "10021");
        EXPECT_EQ(driver.hudText(), s.hud);
        driver.advance(1.0);
        EXPECT_EQ(driver.hudText(), "");
    }
}

// A successful reply whose result is false shows the failure HUD and leaves both the status and
// the icon unchanged.
TEST_F(NewFansListTest, ARefusedFollowChangesNothing) {
    service.reply("get_fans", fans({fan(604, 10021, false)}));
    service.reply("add_friend", test::FakeReply::json(R"({"status":true,"result":false})"));
    open();
    driver.tap(*row(0)->imageViewBig);
    waitForAction("add_friend", 1);
    driver.waitFor([&] { return driver.hudText() == "关注失败"; });
    EXPECT_FALSE(list->fansList[0]->status);
    EXPECT_TRUE(shows(0, "person_my_followee.png"));
}

// The back button pops to the root and posts exactly one refresh for the message centre.
TEST_F(NewFansListTest, TheBackButtonPopsThenAsksTheMessageCentreToRefresh) {
    service.reply("get_fans", fans({fan(604, 10021, false)}));
    open();
    list->btnEventReturn();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.stackTitles(), (std::vector<std::string>{"消息"}));
    EXPECT_EQ(refreshPosts(), 1u);
}

// A plain pop of the navigation stack posts no refresh.
TEST_F(NewFansListTest, LeavingAnotherWayPostsNothing) {
    service.reply("get_fans", fans({fan(604, 10021, false)}));
    open();
    driver.navigation()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_EQ(refreshPosts(), 0u);
}

// With no saved user, the header stops refreshing and no get_fans request is sent.
TEST_F(NewFansListTest, SignedOutSendsNothingAndTheIndicatorEnds) {
    open(false);
    EXPECT_FALSE(list->header()->isRefreshing());
    EXPECT_TRUE(requestsFor("get_fans").empty());
}

// After a pull-down, row 0 shows fan 10050, who already has status true. Tapping the icon must
// unfollow 10050, and tapping the row must open 10050 with the bottom bar hidden.
TEST_F(NewFansListTest, AReusedRowActsOnTheFanItShows) {
    service.queueReply("get_fans", fans({fan(604, 10021, false)}));
    service.queueReply("get_fans", fans({fan(610, 10050, true)}));
    service.reply("add_friend", test::FakeReply::json(R"({"status":true,"result":true})"));
    open();
    driver.pullDown(*list->tableView());
    waitForAction("get_fans", 2);
    settle();
    driver.tap(*row(0)->imageViewBig);
    waitForAction("add_friend", 1);
    EXPECT_EQ(requestsFor("add_friend")[0].value()["user_id"], "10050");
    EXPECT_EQ(requestsFor("add_friend")[0].value()["add"], "0");
    // Lets the HUD from the follow request pass before the row is tapped.
    driver.advance(1.0);
    driver.tapRow(*list->tableView(), ui::IndexPath::forRow(0, 0));
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    auto opened = std::dynamic_pointer_cast<StandInScreen>(driver.navigation()->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->integer("user_id"), 10050);
    EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
}

}  // namespace
