#include <memory>
#include <string>
#include <vector>

#include "PersonCenterTestSupport.h"
#include "model/AppState.h"
#include "model/FriendsInfoData.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "usercenter/FriendsCell.h"
#include "usercenter/screens/PersonFansAndFolloweVC.h"

namespace {

using usercenter_test::StandInScreen;

// mFriend and friendM become the two relation flags that choose a row's icon.
nlohmann::json person(int64_t id, int mFriend, int friendM) {
    return {{"user_id", id},          {"nickname", "用户" + std::to_string(id)}, {"avatar_path", ""},
            {"gender", 2},            {"createtime", "2016-05-02 21:14:09"},    {"m_friend", mFriend},
            {"friend_m", friendM}};
}

test::FakeReply people(const std::vector<nlohmann::json>& list) {
    return test::FakeReply::json(nlohmann::json{{"status", true}, {"result", list}}.dump());
}

// Both flags give the friend picture, only the first the followee picture, and every other case,
// neither included, the fans picture.
TEST(FriendsCellRule, RelationPictureByFlags) {
    struct Case {
        bool mFriend, friendM;
        const char* picture;
    } cases[] = {{true, true, "person_my_friend.png"},
                 {true, false, "person_my_followee.png"},
                 {false, true, "person_my_fans.png"},
                 {false, false, "person_my_fans.png"}};
    for (auto& c : cases) {
        EXPECT_EQ(FriendsCell::relationImageName(c.mFriend, c.friendM), c.picture);
        EXPECT_FALSE(FriendsCell::relationImage(c.mFriend, c.friendM).isNull()) << c.picture;
    }
}

class FansListTest : public usercenter_test::CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        ui::ScreenRegistry::shared().registerScreen("Main", "personFansAndFolloweVC",
                                                    [] { return std::make_shared<PersonFansAndFolloweVC>(); });
        usercenter_test::registerStandIn("otherUserCenterVC");
    }
    // Opens `owner`'s list of `type` over a root screen; the first reply is whatever is set up.
    void open(int64_t type, int64_t owner, bool signedIn = true) {
        // With signedIn false the sign-in state set by the test stays; the test uses this after a
        // logout.
        if (signedIn) usercenter_test::saveUser(10001);
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("根");
        driver.showInNavigation(root);
        driver.settle();
        list = std::dynamic_pointer_cast<PersonFansAndFolloweVC>(ui::ScreenRegistry::shared().make("Main", "personFansAndFolloweVC"));
        ASSERT_TRUE(list);
        // Type and owner are set before the push, because the request sent on appearing uses both.
        ui::setValueForKey(list.get(), "type", type);
        ui::setValueForKey(list.get(), "user_id", owner);
        driver.navigation()->pushViewController(list, true);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        waitForAction(type == 1 ? "list_friends_m" : "list_m_friends", 1);
        settle();
    }
    void settle() {
        driver.waitFor([&] { return !list->header()->isRefreshing(); });
        driver.settle();
    }
    std::shared_ptr<FriendsCell> row(long index) {
        return std::dynamic_pointer_cast<FriendsCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)));
    }
    // The relation picture's file name found by PNG equality, or an empty string when none of the
    // three is shown.
    std::string iconOf(long index) {
        auto cell = row(index);
        const auto& shown = cell->friendRelationshipImage->image();
        for (const char* name : {"person_my_friend.png", "person_my_followee.png", "person_my_fans.png"}) {
            if (shown.pngData() == gfx::Image::named(name).pngData()) return name;
        }
        return "";
    }
    // The fromFlag of each personCenterNotification in order; the last is what the list sent when
    // it left.
    std::vector<std::string> flags() const {
        std::vector<std::string> out;
        for (auto& n : base::NotificationCenter::defaultCenter().recorded()) {
            if (n.name == "personCenterNotification") out.push_back(n.userInfo()["fromFlag"]);
        }
        return out;
    }
    std::shared_ptr<PersonFansAndFolloweVC> list;
};

// The type alone picks the title and the action, and the owner goes in the request as the string
// "10002".
TEST_F(FansListTest, TitlesAndRequestsByType) {
    struct Case {
        int64_t type;
        const char* action;
        const char* title;
    } cases[] = {{1, "list_friends_m", "粉丝"}, {2, "list_m_friends", "关注的人"}};
    for (auto& c : cases) {
        service.reply(c.action, people({person(10021, 1, 1)}));
        service.clearRequests();
        open(c.type, 10002);
        EXPECT_EQ(list->title(), c.title);
        EXPECT_EQ(requestsFor(c.action)[0].value()["user_id"], "10002");
        EXPECT_TRUE(driver.findText("用户10021"));
    }
}

// On the owner's list each row shows its relation, except the signed-in user's own row. Another
// user's list hides the whole relation area, and signed out no icon shows.
TEST_F(FansListTest, OwnListsShowRelationsAnotherUsersListNone) {
    service.reply("list_friends_m", people({person(10021, 1, 1), person(10022, 0, 1), person(10001, 0, 1)}));
    open(1, 10001);
    EXPECT_EQ(iconOf(0), "person_my_friend.png");
    EXPECT_EQ(iconOf(1), "person_my_fans.png");
    EXPECT_TRUE(row(2)->friendRelationshipImage->isHidden()) << "no icon on the own row";
    EXPECT_FALSE(row(0)->friendRelationSuperView->isHidden());

    open(1, 10002);
    for (long i = 0; i < 3; ++i) EXPECT_TRUE(row(i)->friendRelationSuperView->isHidden());

    ZpUser::logout();
    open(1, 10001, false);
    EXPECT_TRUE(row(0)->friendRelationshipImage->isHidden());
}

// The tap sends add 1 for a user not followed and 0 for one followed. Only a true result changes
// the icon and makes leaving send needReload. A false result or a 502 keeps the icon, shows 关注失败
// and sends needNotReload. Unfollowing shows no HUD, so the wait also accepts empty text.
TEST_F(FansListTest, TheIconTogglesTheFollowByTheResult) {
    struct Case {
        const char* name;
        int64_t type;
        nlohmann::json row;
        test::FakeReply reply;
        std::string add, hud, iconAfter, flagOnLeave;
    } cases[] = {
        {"follow back", 1, person(10022, 0, 1), test::FakeReply::json(R"({"status":true,"result":true})"), "1", "感谢关注",
         "person_my_friend.png", "needReload"},
        {"unfollow", 2, person(10030, 1, 0), test::FakeReply::json(R"({"status":true,"result":true})"), "0", "",
         "person_my_fans.png", "needReload"},
        {"refused", 1, person(10022, 0, 1), test::FakeReply::json(R"({"status":true,"result":false})"), "1", "关注失败",
         "person_my_fans.png", "needNotReload"},
        {"transport", 1, person(10022, 0, 1), test::FakeReply::text("down", "text/plain", 502), "1", "关注失败",
         "person_my_fans.png", "needNotReload"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply(c.type == 1 ? "list_friends_m" : "list_m_friends", people({c.row}));
        service.reply("add_friend", c.reply);
        service.clearRequests();
        // Turning recording off and on again lets flags() read only this case's notifications.
        base::NotificationCenter::defaultCenter().setRecording(false);
        base::NotificationCenter::defaultCenter().setRecording(true);
        open(c.type, 10001);
        driver.tap(*row(0)->friendRelationSuperView);
        waitForAction("add_friend", 1);
        driver.waitFor([&] { return !driver.hudText().empty() || c.hud.empty(); });
        driver.settle();
        EXPECT_EQ(requestsFor("add_friend")[0].value()["add"], c.add);
        EXPECT_EQ(requestsFor("add_friend")[0].value()["user_id"], std::to_string(c.row["user_id"].get<int64_t>()));
        if (!c.hud.empty()) {
            EXPECT_EQ(driver.hudText(), c.hud);
        }
        // 1.3 seconds in all lets the HUD go before the icon is read.
        driver.advance(0.8);
        driver.advance(0.5);
        EXPECT_EQ(driver.hudText(), "");
        EXPECT_EQ(iconOf(0), c.iconAfter);
        list->btnEventReturn();
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        ASSERT_FALSE(flags().empty());
        EXPECT_EQ(flags().back(), c.flagOnLeave);
    }
}

// A second, empty reply keeps the one fan shown but empties the followee list and shows the
// empty-list picture.
TEST_F(FansListTest, AnEmptyReplyKeepsFansButEmptiesFollowees) {
    struct Case {
        int64_t type;
        const char* action;
        long rowsAfter;
        bool pictureShown;
    } cases[] = {{1, "list_friends_m", 1, false}, {2, "list_m_friends", 0, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.action);
        service.queueReply(c.action, people({person(10021, 1, 1)}));
        service.queueReply(c.action, people({}));
        service.clearRequests();
        open(c.type, 10001);
        EXPECT_TRUE(list->backImage->isHidden());
        driver.pullDown(*list->tableView());
        waitForAction(c.action, 2);
        settle();
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), c.rowsAfter);
        EXPECT_EQ(!list->backImage->isHidden(), c.pictureShown);
    }
}

// A 502 on refresh shows 无法获取 and keeps the row from the first reply.
TEST_F(FansListTest, AFailedListKeepsTheRows) {
    service.queueReply("list_friends_m", people({person(10021, 1, 1)}));
    service.queueReply("list_friends_m", test::FakeReply::text("down", "text/plain", 502));
    open(1, 10001);
    driver.pullDown(*list->tableView());
    waitForAction("list_friends_m", 2);
    settle();
    EXPECT_EQ(driver.hudText(), "无法获取");
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
}

// The lists come whole, in one reply without pages: a list of 1,500 shows its 1,500 rows, the
// last one reachable at the end; one too long to read (over the reply's values cap) is refused
// whole, and the screen says so under the rows instead of showing the empty-list picture.
TEST_F(FansListTest, AWholeListShowsEveryRowOrSaysItIsTooLong) {
    std::vector<nlohmann::json> many;
    for (int64_t i = 0; i < 1500; ++i) many.push_back(person(20000 + i, 0, 1));
    struct Case {
        int64_t type;
        const char* action;
    } cases[] = {{1, "list_friends_m"}, {2, "list_m_friends"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.action);
        service.reply(c.action, people(many));
        service.clearRequests();
        open(c.type, 10001);
        // The last row must come on screen named 用户21499, that is 20000 + 1499.
        ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 1500);
        list->tableView()->scrollToRowAtIndexPath(ui::IndexPath::forRow(1499, 0), ui::TableViewScrollPosition::Bottom, false);
        driver.settle();
        const auto shown = driver.rows(list->tableView().get());
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().indexPath.row, 1499);
        EXPECT_EQ(shown.back().texts.front(), "用户21499");
        EXPECT_FALSE(driver.findText(PersonFansAndFolloweVC::kListTooLongText));
    }

    // 26,000 rows of 8 values each: past the 200,000 values a reply may hold.
    std::vector<nlohmann::json> tooMany;
    for (int64_t i = 0; i < 26000; ++i) tooMany.push_back(person(30000 + i, 0, 1));
    service.reply("list_friends_m", people(tooMany));
    service.clearRequests();
    open(1, 10001);
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(driver.findText("人数太多，暂时无法显示"));
    EXPECT_TRUE(list->backImage->isHidden()) << "the empty-list picture would say there is nobody";
    EXPECT_EQ(driver.hudText(), "");

    // The next pull that brings a list shows it, and the line goes.
    service.reply("list_friends_m", people({person(10021, 1, 1)}));
    driver.pullDown(*list->tableView());
    waitForAction("list_friends_m", 2);
    settle();
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_FALSE(driver.findText("人数太多，暂时无法显示"));
}

// A change recorded for 10030 shows once the list is covered and uncovered. Only the first row for
// that user turns to not followed; the duplicate row and user 10031 keep theirs.
TEST_F(FansListTest, FollowChangesElsewhereShowOnTheNextAppearance) {
    service.reply("list_m_friends", people({person(10030, 1, 0), person(10030, 1, 0), person(10031, 1, 1)}));
    open(2, 10001);
    AppState::shared().recordFriendship(10030, false);
    driver.navigation()->pushViewController(std::make_shared<StandInScreen>("上面"), false);
    driver.settle();
    driver.navigation()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_FALSE(list->listFriendsInfo[0]->is_m_friend);
    EXPECT_TRUE(list->listFriendsInfo[1]->is_m_friend) << "only the first differing row";
    EXPECT_TRUE(list->listFriendsInfo[2]->is_m_friend);
    EXPECT_EQ(iconOf(0), "person_my_fans.png");
}

// After a refresh puts 10040 in the row that showed 10030, both the follow tap and the row tap act
// on 10040. The follow sends add 0 because 10040 is followed, and the row tap pushes the centre
// with user_id 10040.
TEST_F(FansListTest, AReusedRowActsOnTheUserItShows) {
    service.reply("list_m_friends", people({person(10030, 1, 0)}));
    service.reply("add_friend", test::FakeReply::json(R"({"status":true,"result":true})"));
    open(2, 10001);
    service.reply("list_m_friends", people({person(10040, 1, 1)}));
    driver.pullDown(*list->tableView());
    waitForAction("list_m_friends", 2);
    settle();
    driver.tap(*row(0)->friendRelationSuperView);
    waitForAction("add_friend", 1);
    EXPECT_EQ(requestsFor("add_friend")[0].value()["user_id"], "10040");
    EXPECT_EQ(requestsFor("add_friend")[0].value()["add"], "0");
    driver.advance(1.0);

    driver.tapRow(*list->tableView(), ui::IndexPath::forRow(0, 0));
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    auto opened = std::dynamic_pointer_cast<StandInScreen>(driver.navigation()->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->integer("user_id"), 10040);
    EXPECT_EQ(flags().back(), "needReload") << "covered by the pushed centre";
}

}  // namespace
