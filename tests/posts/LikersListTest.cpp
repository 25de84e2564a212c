/*
 * Tests for the list of users who liked a post, driven through a fake service that answers
 * `show_like_person` and `add_friend` requests. `open` signs in, pushes the screen made from the
 * "Main" registry with `vidOra_id` 2051, and waits for the first page. The tests then page with
 * the footer, pull down with the header, tap relation icons and rows, and check the requests sent,
 * the row count, the HUD text and each row's relation icon. The icon is found by comparing its PNG
 * data with the named images.
 */
#include <memory>
#include <string>
#include <vector>

#include "PostRowHostSupport.h"
#include "model/AppState.h"
#include "model/LikedUserData.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "posts/AllVidOraLikedUserVC.h"
#include "usercenter/FriendsCell.h"

namespace {

using posts_test::StandIn;

// Builds one liker; `myfriend` and `friendme` drive the relation icon: 1,1 gives the friend icon,
// 1,0 the followee icon, 0,1 the fans icon.
nlohmann::json liker(int64_t id, int64_t likeId, int mFriend = 0, int friendM = 0) {
    return {{"user_id", id},     {"like_id", likeId},   {"nickname", "赞" + std::to_string(id)}, {"path_square", ""},
            {"gender_id", 1},    {"createtime", "2016-05-03 20:29:40"}, {"myfriend", mFriend},   {"friendme", friendM}};
}

// Wraps likers as a successful reply whose `result` is a JSON array; a `result` that is not an
// array counts as a failed page.
test::FakeReply page(const std::vector<nlohmann::json>& likers) {
    return test::FakeReply::json(nlohmann::json{{"status", true}, {"result", likers}, {"error", nullptr}}.dump());
}

class LikersListTest : public posts_test::PostsTest {
protected:
    void SetUp() override {
        PostsTest::SetUp();
        posts_test::registerStandIns();
        driver.useService(service);
    }
    void open(bool signedIn = true) {
        // Signing in as 10001 makes a liker with that id the user's own row.
        if (signedIn) posts_test::signIn(10001);
        // A root controller is shown first, so the list is pushed onto a navigation stack and can
        // later be popped back to.
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("根");
        driver.showInNavigation(root);
        driver.settle();
        list = std::dynamic_pointer_cast<AllVidOraLikedUserVC>(ui::ScreenRegistry::shared().make("Main", "allVidOraLikedUserVC"));
        ASSERT_TRUE(list);
        // Set by key before the push, so the first request already carries the article id.
        ui::setValueForKey(list.get(), "vidOra_id", int64_t{2051});
        driver.navigation()->pushViewController(list, true);
        driver.advance(ui::ViewController::kPushDuration);
        waitForAction("show_like_person", 1);
    }
    void waitForAction(const std::string& action, size_t count) {
        driver.waitFor([&] { return requestsFor(action).size() >= count; });
        // Waiting for the request count alone is not enough; the reply is handled only once both
        // refresh controls have stopped.
        driver.waitFor([&] { return !list->header()->isRefreshing() && !list->footer()->isRefreshing(); });
        driver.settle();
    }
    std::shared_ptr<FriendsCell> row(long index) {
        return std::dynamic_pointer_cast<FriendsCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)));
    }
    std::string iconOf(long index) {
        const auto& shown = row(index)->friendRelationshipImage->image();
        // An empty name means no icon; "?" means an image that is none of the three relation
        // icons.
        if (shown.isNull()) return "";
        for (const char* name : {"person_my_friend.png", "person_my_followee.png", "person_my_fans.png"}) {
            if (shown.pngData() == gfx::Image::named(name).pngData()) return name;
        }
        return "?";
    }
    long rowCount() { return list->tableView()->numberOfRowsInSection(0); }

    test::UiDriver driver{test::UiDriver::kSmallScreen};
    std::shared_ptr<AllVidOraLikedUserVC> list;
};

// Each footer load asks with the last like id received so far: 5117 after the first page and 5102
// after the second. An empty page hides the footer and leaves `last_like_id` unchanged.
TEST_F(LikersListTest, PagesByTheLastLikeId) {
    service.queueReply("show_like_person", page({liker(10021, 5120), liker(10034, 5117)}));
    service.queueReply("show_like_person", page({liker(10057, 5102)}));
    service.queueReply("show_like_person", page({}));
    open();
    EXPECT_EQ(list->title(), "点赞的人");
    EXPECT_EQ(rowCount(), 2);
    // Request values are sent as strings, even for numeric ids.
    EXPECT_EQ(requestsFor("show_like_person")[0].value(), (nlohmann::json{{"article_id", "2051"}, {"like_id", "0"}}));

    list->footer()->beginRefreshing();
    waitForAction("show_like_person", 2);
    EXPECT_EQ(requestsFor("show_like_person")[1].value()["like_id"], "5117");
    EXPECT_EQ(rowCount(), 3);
    EXPECT_EQ(list->last_like_id, 5102);

    list->footer()->beginRefreshing();
    waitForAction("show_like_person", 3);
    EXPECT_EQ(requestsFor("show_like_person")[2].value()["like_id"], "5102");
    EXPECT_TRUE(list->footer()->isHidden()) << "the end of the list";
    EXPECT_EQ(list->last_like_id, 5102);
    EXPECT_EQ(rowCount(), 3);

    // A pull-down restarts from the first page; an empty one keeps the rows and shows the footer.
    service.queueReply("show_like_person", page({}));
    driver.pullDown(*list->tableView());
    waitForAction("show_like_person", 4);
    EXPECT_EQ(requestsFor("show_like_person")[3].value()["like_id"], "0");
    EXPECT_EQ(rowCount(), 3);
    EXPECT_FALSE(list->footer()->isHidden());
}

// A 502 on a later page shows "无法获取" and keeps the rows, the last like id and the footer, so the
// user can retry.
TEST_F(LikersListTest, AFailedLoadSaysSoAndKeepsTheList) {
    service.queueReply("show_like_person", page({liker(10021, 5120)}));
    service.queueReply("show_like_person", test::FakeReply::text("down", "text/plain", 502));
    open();
    list->footer()->beginRefreshing();
    waitForAction("show_like_person", 2);
    EXPECT_EQ(driver.hudText(), "无法获取");
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(list->last_like_id, 5120);
    EXPECT_FALSE(list->footer()->isHidden());
}

// With the replies held: a pull-up while a pull-down loads asks nothing (the pull-down's reply
// is still the first page: it ends the header and replaces the rows). A later page whose rows
// are not a list is a failed page: "无法获取", and the same like id asked again.
TEST_F(LikersListTest, APullDuringAPullDownAsksNothingAndAPageThatIsNotAListIsAskedAgain) {
    // Answers only a request with `like_id` "0", so the first page can be asked again on
    // pull-down, while other ids fall through to the default reply.
    service.replyWhen("show_like_person", "like_id", "0", page({liker(10021, 5120), liker(10034, 5117)}));
    service.reply("show_like_person", page({liker(10057, 5102)}));
    open();
    ASSERT_EQ(rowCount(), 2);

    service.hold("show_like_person");
    list->header()->beginRefreshing();
    driver.waitFor([&] { return requestsFor("show_like_person").size() == 2; });
    list->footer()->beginRefreshing();
    // Advances time while the held request stays in flight, giving a footer load the chance to
    // send a request if it were going to.
    driver.advanceWhileInFlight(0.5);
    EXPECT_EQ(requestsFor("show_like_person").size(), 2u);
    service.release("show_like_person");
    waitForAction("show_like_person", 2);
    // Two rows, not four: a first page reloaded by pull-down replaces the rows rather than
    // appending them.
    EXPECT_EQ(rowCount(), 2);

    // `result` here is an object wrapping a list, not an array, so the page counts as failed.
    service.queueReply("show_like_person", test::FakeReply::json(R"({"status":true,"result":{"list":[]}})"));
    list->footer()->beginRefreshing();
    waitForAction("show_like_person", 3);
    EXPECT_EQ(driver.hudText(), "无法获取");
    EXPECT_EQ(rowCount(), 2);
    EXPECT_FALSE(list->footer()->isHidden());
    list->footer()->beginRefreshing();
    waitForAction("show_like_person", 4);
    std::vector<std::string> asked;
    for (const auto& request : requestsFor("show_like_person")) asked.push_back(request.value().value("like_id", "?"));
    // A failed page leaves `last_like_id` at 5117, so the retry asks for the same page and then
    // appends the default reply's row.
    EXPECT_EQ(asked, (std::vector<std::string>{"0", "0", "5117", "5117"}));
    EXPECT_EQ(rowCount(), 3);
}

// The signed-in user's own row shows no icon and no follow tap. Tapping it pushes the other-user
// centre with that user's id.
TEST_F(LikersListTest, RelationIconsAndTheOwnRow) {
    service.reply("show_like_person", page({liker(10021, 3, 1, 1), liker(10022, 2, 1, 0), liker(10023, 1, 0, 1),
                                            liker(10001, 0, 0, 0)}));
    open();
    EXPECT_EQ(iconOf(0), "person_my_friend.png");
    EXPECT_EQ(iconOf(1), "person_my_followee.png");
    EXPECT_EQ(iconOf(2), "person_my_fans.png");
    EXPECT_EQ(iconOf(3), "") << "no relation to oneself";
    EXPECT_TRUE(row(3)->friendRelationSuperView->gestureRecognizers().empty()) << "the own row has no follow tap";
    EXPECT_TRUE(row(0)->friendTimeLabel->isHidden());

    driver.tapRow(*list->tableView(), ui::IndexPath::forRow(3, 0));
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    auto centre = std::dynamic_pointer_cast<StandIn>(driver.navigation()->topViewController());
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->title(), "otherUserCenterVC");
    int64_t shown = 0;
    ui::anyValue(centre->inputs["user_id"], shown);
    EXPECT_EQ(shown, 10001);
}

// Tapping the relation view sends `add` "1" to follow and "0" to unfollow. A successful follow of
// a fan shows the friend icon, a refusal or transport error shows "关注失败" and leaves the icon, and
// a successful unfollow shows no HUD.
TEST_F(LikersListTest, FollowResults) {
    struct Case {
        const char* name;
        nlohmann::json row;
        test::FakeReply reply;
        const char* add;
        const char* hud;
        const char* iconAfter;
    } cases[] = {
        {"follow a fan", liker(10022, 1, 0, 1), test::FakeReply::json(R"({"status":true,"result":true})"), "1", "感谢关注",
         "person_my_friend.png"},
        {"unfollow", liker(10030, 1, 1, 0), test::FakeReply::json(R"({"status":true,"result":true})"), "0", "",
         "person_my_fans.png"},
        {"refused", liker(10022, 1, 0, 1), test::FakeReply::json(R"({"status":true,"result":false})"), "1", "关注失败",
         "person_my_fans.png"},
        {"transport", liker(10022, 1, 0, 1), test::FakeReply::text("down", "text/plain", 502), "1", "关注失败",
         "person_my_fans.png"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("show_like_person", page({c.row}));
        service.reply("add_friend", c.reply);
        // Cleared per case, so index 0 of `add_friend` is the current case's request.
        service.clearRequests();
        open();
        driver.tap(*row(0)->friendRelationSuperView);
        driver.waitFor([&] { return requestsFor("add_friend").size() >= 1; });
        driver.waitFor([&] { return !driver.hudText().empty() || std::string(c.hud).empty(); });
        driver.settle();
        EXPECT_EQ(requestsFor("add_friend")[0].value()["add"], c.add);
        if (std::string(c.hud).size()) {
            EXPECT_EQ(driver.hudText(), c.hud);
        }
        // The HUD must be gone 1.5 seconds after it appears.
        driver.advance(1.5);
        EXPECT_TRUE(driver.huds().empty()) << "the overlay goes";
        EXPECT_EQ(iconOf(0), c.iconAfter);
    }
}

// Without sign-in, tapping a relation view sends no request and shows no HUD.
TEST_F(LikersListTest, SignedOutTapsDoNothing) {
    service.reply("show_like_person", page({liker(10022, 1, 0, 1)}));
    open(false);
    driver.tap(*row(0)->friendRelationSuperView);
    driver.settle();
    EXPECT_TRUE(requestsFor("add_friend").empty());
    EXPECT_TRUE(driver.huds().empty());
}

// The follow reply arrives after the row has scrolled off, so the model entry must be updated
// rather than only the visible cell; the row is rebuilt from it when scrolled back.
TEST_F(LikersListTest, AReplyForARowScrolledAwayStillEndsTheOverlay) {
    std::vector<nlohmann::json> many;
    for (int i = 0; i < 30; ++i) many.push_back(liker(10100 + i, 100 - i, 0, 0));
    service.reply("show_like_person", page(many));
    service.reply("add_friend", test::FakeReply::json(R"({"status":true,"result":true})"));
    open();
    driver.tap(*row(0)->friendRelationSuperView);
    list->tableView()->setContentOffset({0, 1200});
    driver.waitFor([&] { return requestsFor("add_friend").size() >= 1; });
    driver.waitFor([&] { return !driver.hudText().empty(); });
    EXPECT_EQ(driver.hudText(), "感谢关注");
    driver.advance(1.5);
    EXPECT_TRUE(driver.huds().empty());
    EXPECT_TRUE(list->listFriendsInfo[0]->is_m_friend) << "shown when the row comes back";
    list->tableView()->setContentOffset({0, 0});
    driver.settle();
    EXPECT_EQ(iconOf(0), "person_my_followee.png");
}

// Friendships recorded in `AppState` while the list is covered are applied when it reappears,
// without a new request. Recording an id that is not in the list has no effect.
TEST_F(LikersListTest, ChangesElsewhereShowOnReappearance) {
    service.reply("show_like_person", page({liker(10030, 2, 1, 0), liker(10031, 1, 0, 0)}));
    open();
    AppState::shared().recordFriendship(10030, false);
    AppState::shared().recordFriendship(10031, true);
    AppState::shared().recordFriendship(99999, true);
    driver.navigation()->pushViewController(std::make_shared<StandIn>("上面"), false);
    driver.settle();
    driver.navigation()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_EQ(requestsFor("show_like_person").size(), 1u) << "no reload on return";
    EXPECT_EQ(iconOf(0), "person_my_fans.png");
    EXPECT_EQ(iconOf(1), "person_my_followee.png");
}

}  // namespace
