#include <memory>
#include <string>

#include "PersonCenterTestSupport.h"
#include "kit/PicAndNumButton.h"
#include "model/HuaTiShouYeCellData.h"
#include "model/VidoraAndShareData.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "posts/AllScreenPictureVC.h"
#include "posts/GlobalReportBlackList.h"
#include "posts/PostTapCarriers.h"
#include "posts/ThemeDetailCell.h"
#include "posts/VidOraXiangQingViewController.h"
#include "usercenter/screens/FriendshipView.h"
#include "usercenter/screens/OtherUserCenterVC.h"
#include "usercenter/screens/ZpPersonCenterVC.h"

// The centres' posts are the shared post row with the post row actions: likes with their
// float, the detail, the topic, pictures, share; the other centre's reports and black list.
namespace {

using usercenter_test::StandInScreen;

nlohmann::json pictured(int64_t id, int64_t author) {
    // A text post (short rows, so a small screen shows a whole row) that still has a picture.
    auto post = usercenter_test::post(id, 0, author);
    // Known starting counts for the unlike and share checks, and one picture for the full-screen
    // check; the like count of 3 comes from usercenter_test::post.
    post["type"] = 1;
    post["unlike_count"] = 1;
    post["share_count"] = 2;
    post["article"]["file_count"] = 1;
    post["article"]["pic_list"] = nlohmann::json::array({{{"path", "http://127.0.0.1:9/p.png"}, {"width_t", 1}, {"height_t", 1}}});
    return post;
}

// Queued for list_user_article, so the first list request gets these posts.
test::FakeReply postList(std::initializer_list<nlohmann::json> posts) {
    return test::FakeReply::json(nlohmann::json{{"status", true}, {"result", nlohmann::json(posts)}}.dump());
}

class CentrePostRowsTest : public usercenter_test::CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        auto& registry = ui::ScreenRegistry::shared();
        for (const char* id : {"HuaTiErJiViewController", "sbLoginRegisterVC"}) usercenter_test::registerStandIn(id);
        registry.registerInterfaceScreen("LoginNewVC", [] { return std::make_shared<StandInScreen>("LoginNewVC"); });
        GlobalReportBlackList::sharedObject().setArrayList({});
    }

    // Shows the own centre as the navigation root and reads the table only once its page counter
    // has reached 1.
    std::shared_ptr<ZpPersonCenterVC> openOwn() {
        usercenter_test::saveUser(10001);
        service.reply("show_user_center_info", test::FakeReply::json(usercenter_test::profile("漫画小新").dump()));
        service.queueReply("list_user_article", postList({pictured(700, 10001), pictured(701, 10001)}));
        auto centre = std::dynamic_pointer_cast<ZpPersonCenterVC>(ui::ScreenRegistry::shared().make("Main", "ZpPersonCenterVC"));
        driver.showInNavigation(centre);
        driver.waitFor([&] { return centre->iPage() >= 1; });
        driver.settle();
        table = centre->tableView();
        return centre;
    }

    // The other centre gets user_id 10002 by key before it is pushed; inBlacklist becomes the
    // profile's is_in_blacklist.
    std::shared_ptr<OtherUserCenterVC> openOther(int64_t inBlacklist = 0) {
        nlohmann::json profile = {{"status", true},
                                  {"result", {{"nickname", "画画的猫"}, {"is_friend", 0}, {"is_in_blacklist", inBlacklist}}}};
        service.reply("show_user_center_info", test::FakeReply::json(profile.dump()));
        service.queueReply("list_user_article", postList({pictured(900, 10002), pictured(901, 10002)}));
        driver.showInNavigation(std::make_shared<StandInScreen>("根"));
        auto centre = std::dynamic_pointer_cast<OtherUserCenterVC>(ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC"));
        ui::setValueForKey(centre.get(), "user_id", int64_t{10002});
        driver.navigation()->pushViewController(centre, true);
        driver.advance(ui::ViewController::kPushDuration);
        driver.waitFor([&] { return centre->iPage() >= 1; });
        driver.settle();
        table = centre->tableView();
        return centre;
    }

    // Posts are in section 1; the result is null when the cell there is not a ThemeDetailCell.
    std::shared_ptr<ThemeDetailCell> row(long index) {
        return std::dynamic_pointer_cast<ThemeDetailCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 1)));
    }
    // Pops without animation so the next tap acts on the centre at once.
    void back() {
        driver.navigation()->popViewControllerAnimated(false);
        driver.settle();
    }
    // Half a second lets the sheet close before the confirming alert is answered.
    void report(long index) {
        driver.tap(*row(index)->moreBtn2);
        driver.tapSheetButton("举报该作品");
        driver.advance(0.5);
        driver.tapAlertButton("是的");
    }
    // Whether any recorded notification asked the lists to refresh after a report.
    bool reportNoticed() const {
        for (auto& n : driver.notifications()) {
            if (n.name == "NOTICE_REPORT_ARTICLE_USER_REFRESH") return true;
        }
        return false;
    }

    std::shared_ptr<ui::TableView> table;
};

TEST_F(CentrePostRowsTest, BothCentresShowPostRowsWhoseTapsOpenThePostAndItsTopic) {
    usercenter_test::saveUser(10001);
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "own" : "other");
        service.clearRequests();
        std::shared_ptr<ui::ViewController> centre;
        if (which == 0) centre = openOwn(); else centre = openOther();
        const int64_t first = which == 0 ? 700 : 900;
        auto cell = row(0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->vidOraAndShareData()->article_id, first);
        // The centre is the cell's delegate, which is why the author and picture actions below are
        // called on it directly.
        EXPECT_TRUE(std::dynamic_pointer_cast<ThemeDetailCellDelegate>(centre) == cell->themeDetail_pvc());

        driver.tapRow(*table, ui::IndexPath::forRow(0, 1));
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        auto detail = std::dynamic_pointer_cast<VidOraXiangQingViewController>(driver.topScreen());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->iArticle_id, first);
        EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
        back();

        driver.tap(*row(1)->commentTopicBtn);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        detail = std::dynamic_pointer_cast<VidOraXiangQingViewController>(driver.topScreen());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->iArticle_id, first + 1);
        back();

        driver.tap(*row(0)->topicDetailBtn);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        auto topic = std::dynamic_pointer_cast<StandInScreen>(driver.topScreen());
        ASSERT_TRUE(topic);
        EXPECT_EQ(topic->title(), "HuaTiErJiViewController");
        EXPECT_EQ(topic->input<HuaTiShouYeCellData>("huaTiData").strID, "31");
        back();

        // The author of every row is the centre's user: a tap on the portrait opens nothing.
        const size_t depth = driver.stack().size();
        auto host = std::dynamic_pointer_cast<ThemeDetailCellDelegate>(centre);
        host->tapAuthorAction(*row(0)->authorTap);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        EXPECT_EQ(driver.stack().size(), depth);

        PicDetailAllOfScreenTap picture;
        picture.vidOraOrShareDetail = row(0)->vidOraAndShareData();
        picture.picDetailData = picture.vidOraOrShareDetail->picList.front();
        picture.num = 1001;
        host->showPicOfAllScreen(picture);
        driver.settle();
        ASSERT_FALSE(driver.presented().empty());
        EXPECT_TRUE(std::dynamic_pointer_cast<AllScreenPictureVC>(driver.presented().back()));
        driver.presented().back()->dismissViewControllerAnimated(false);
        driver.settle();
    }
}

// Liking from 3 likes sets 4 on the count and the button and floats +1, which hides half a second
// later. The unlike that follows puts likes back to 3 and unlikes from 1 to 2, and sends status 0
// in the second add_article_like request. A share raises the count from 2 to 3 as soon as the
// sheet opens.
TEST_F(CentrePostRowsTest, LikesCountAndFloatOnTheRowAndShareCountsAtOnce) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "own" : "other");
        usercenter_test::saveUser(10001);
        service.reply("add_article_like", test::FakeReply::json(R"({"status":true,"result":true})"));
        if (which == 0) openOwn(); else openOther();
        auto cell = row(0);
        auto post = cell->vidOraAndShareData();
        ASSERT_EQ(post->like_count, 3);
        driver.tap(*cell->likeBtn);
        driver.waitFor([&] { return post->is_liked == 1; });
        driver.settle();
        EXPECT_EQ(post->like_count, 4);
        EXPECT_EQ(cell->likeBtn->titleForState(ui::ControlStateNormal), "4");
        EXPECT_EQ(cell->likeCartoon->text(), "+1");
        EXPECT_FALSE(cell->likeCartoon->isHidden());
        driver.advance(0.5);
        driver.settle();
        EXPECT_TRUE(cell->likeCartoon->isHidden());

        // Unlike after a like: both counts move and "+1" floats over the unlike button.
        driver.tap(*cell->unlikeBtn);
        driver.waitFor([&] { return post->is_liked == -1; });
        driver.settle();
        EXPECT_EQ(post->like_count, 3);
        EXPECT_EQ(post->unLike_count, 2);
        EXPECT_EQ(cell->likeBtn->titleForState(ui::ControlStateNormal), "3");
        EXPECT_EQ(cell->unLikeCartoon->text(), "+1");
        EXPECT_EQ(requestsFor("add_article_like")[1].value()["status"], 0);

        driver.tap(*cell->shareBtn);
        driver.settle();
        EXPECT_EQ(post->share_count, 3);
        EXPECT_EQ(cell->shareBtn->titleForState(ui::ControlStateNormal), "3");
        driver.tap("取消");  // the share sheet leaves
        driver.settle();
        // Clearing the requests lets the second round's index [1] read its own unlike request.
        driver.advance(1);
        service.clearRequests();
    }
}

// After logging out, a like pushes sbLoginRegisterVC on the own centre and LoginNewVC on the
// other, and sends no like. The other centre gets viewWillAppear again so the tap follows an
// appearance made signed out.
TEST_F(CentrePostRowsTest, ALikeSignedOutOpensEachCentresLoginPage) {
    struct Case {
        bool own;
        const char* login;
    } cases[] = {{true, "sbLoginRegisterVC"}, {false, "LoginNewVC"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.login);
        std::shared_ptr<ui::ViewController> centre;
        if (c.own) {
            centre = openOwn();
        } else {
            centre = openOther();
        }
        // Signed out after the centre was shown.
        ZpUser::logout();
        if (!c.own) centre->viewWillAppear(false);
        driver.tap(*row(0)->likeBtn);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        EXPECT_EQ(driver.stackTitles().back(), c.login);
        EXPECT_TRUE(requestsFor("add_article_like").empty());
        // The own centre hides the bar for the pushed page, the other centre for itself.
        EXPECT_TRUE(c.own ? driver.topScreen()->hidesBottomBarWhenPushed() : centre->hidesBottomBarWhenPushed());
    }
}

// Posts with privilege 2 show the lock picture. Setting the first one's privilege to 0 and
// reloading hides the lock and clears its image, so a reused cell does not keep it.
TEST_F(CentrePostRowsTest, TheOwnCentreMarksOnlyPostsItsAuthorAloneSees) {
    usercenter_test::saveUser(10001);
    service.reply("show_user_center_info", test::FakeReply::json(usercenter_test::profile("漫画小新").dump()));
    service.reply("list_user_article", usercenter_test::posts({700, 701}, 2));
    auto centre = std::dynamic_pointer_cast<ZpPersonCenterVC>(ui::ScreenRegistry::shared().make("Main", "ZpPersonCenterVC"));
    driver.showInNavigation(centre);
    driver.waitFor([&] { return centre->iPage() >= 1; });
    driver.settle();
    table = centre->tableView();
    const gfx::Image lock = gfx::Image::named("PersonCenterQuanXian.png");
    ASSERT_FALSE(lock.isNull());
    EXPECT_FALSE(row(0)->powerImageView->isHidden());
    EXPECT_TRUE(row(0)->powerImageView->image().sameBitmap(lock));
    EXPECT_TRUE(driver.isVisible(*row(0)->powerImageView));
    centre->arrayTheme[0]->privilege = 0;
    table->reloadData();
    driver.settle();
    EXPECT_TRUE(row(0)->powerImageView->isHidden());
    EXPECT_TRUE(row(0)->powerImageView->image().isNull());
}

// No user is saved here. A taken report drops post 900 from the shown list at once and records its
// id in GlobalReportBlackList, while arrayThemeSource keeps both posts and no refresh notice is
// sent.
TEST_F(CentrePostRowsTest, ASignedOutReportOnAnotherCentreIsKeptLocallyAndTellsNobody) {
    service.reply("add_article_blacklist", test::FakeReply::json(R"({"status":true,"result":{"status":1}})"));
    auto centre = openOther();
    driver.clearNotifications();
    report(0);
    waitForAction("add_article_blacklist", 1);
    driver.waitFor([&] { return driver.hudText() == "感谢您的帮助"; });
    // The row leaves at once with the rebuilt list; the other lists hide it too.
    ASSERT_EQ(centre->arrayTheme.size(), 1u);
    EXPECT_EQ(centre->arrayTheme[0]->article_id, 901);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_EQ(GlobalReportBlackList::sharedObject().getList(), (std::vector<std::string>{"900"}));
    EXPECT_EQ(centre->arrayThemeSource.size(), 2u);
    EXPECT_FALSE(reportNoticed());
}

// Viewer privilege 3 reports through coordinator_report and 0 through add_article_blacklist. Only
// a taken report removes the row, after 0.2 seconds, from both arrays and sends the refresh
// notice. With a viewer saved, nothing goes to GlobalReportBlackList.
TEST_F(CentrePostRowsTest, ReportsOnAnotherCentreByOutcome) {
    struct Case {
        const char* name;
        int64_t viewerPrivilege;
        const char* action;
        const char* reply;
        const char* text;
        bool taken;
    } cases[] = {
        {"taken", 0, "add_article_blacklist", R"({"status":true,"result":{"status":1}})", "感谢您的帮助", true},
        {"official", 0, "add_article_blacklist", R"({"status":true,"result":{"status":2}})", "官方推荐，举报失败", false},
        {"coordinator", 3, "coordinator_report", R"({"status":true,"result":true})", "感谢您的帮助", true},
        // A refusal is not thanked: the service did not take the report.
        {"coordinator refused", 3, "coordinator_report", R"({"status":true,"result":false})", "举报失败", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        ZpUser user;
        user.user_id = 10001;
        user.user_privilege = c.viewerPrivilege;
        user.user_cookie = "ZGBSESSION=own";
        user.finished_register = 1;
        user.synchronize();
        service.reply(c.action, test::FakeReply::json(c.reply));
        auto centre = openOther();
        driver.clearNotifications();
        report(0);
        waitForAction(c.action, 1);
        driver.waitFor([&] { return driver.hudText() == c.text; });
        // The row stays while the notice is read, and leaves a fifth of a second later.
        EXPECT_EQ(centre->arrayTheme.size(), 2u);
        driver.advance(0.2);
        driver.settle();
        EXPECT_EQ(centre->arrayTheme.size(), c.taken ? 1u : 2u);
        EXPECT_EQ(centre->arrayThemeSource.size(), c.taken ? 1u : 2u);
        EXPECT_EQ(reportNoticed(), c.taken);
        EXPECT_TRUE(GlobalReportBlackList::sharedObject().getList().empty());
        driver.advance(1);
    }
}

// Black-listing sends the centre's user 10002, turns the friendship button to state 3 and sends
// the refresh notice, but keeps both rows. The menu then offers 移除黑名单, and following from it moves
// the button to state 2.
TEST_F(CentrePostRowsTest, BlackListingFromARowMarksTheCentresUserAndKeepsTheRows) {
    usercenter_test::saveUser(10001);
    service.reply("add_user_blacklist", test::FakeReply::json(R"({"status":true,"result":{"status":1}})"));
    service.reply("add_friend", test::FakeReply::json(R"({"status":true,"result":true})"));
    auto centre = openOther();
    driver.clearNotifications();
    driver.tap(*row(0)->moreBtn2);
    driver.tapSheetButton("加入黑名单");
    driver.advance(0.5);
    driver.tapAlertButton("是的");
    waitForAction("add_user_blacklist", 1);
    EXPECT_EQ(requestsFor("add_user_blacklist")[0].value()["user_id"], "10002");
    driver.waitFor([&] { return centre->friendshipBtn()->iStatus == 3; });
    EXPECT_EQ(driver.hudText(), "加入黑名单成功");
    EXPECT_TRUE(reportNoticed());
    driver.advance(1);
    driver.settle();
    EXPECT_EQ(centre->arrayTheme.size(), 2u);

    // The menu now reads the profile: follow at once, then the black-list item reads "加入黑名单".
    driver.tap(*row(0)->moreBtn2);
    EXPECT_TRUE(driver.findText("移除黑名单"));
    driver.tapSheetButton("关注");
    driver.advance(0.5);
    waitForAction("add_friend", 1);
    driver.waitFor([&] { return centre->friendshipBtn()->iStatus == 2; });
    driver.advance(1);
    driver.tap(*row(0)->moreBtn2);
    EXPECT_TRUE(driver.findText("已关注"));
    EXPECT_TRUE(driver.findText("加入黑名单"));
}

}  // namespace
