/*
 * Checks ZpPersonCenterVC, the signed-in user's own centre, against scripted profile and post list
 * replies. openLoaded saves user 10001, scripts a profile and a first page of posts 700 and 701,
 * and waits until iPage reaches 1. The tests then drive pull-ups, pull-downs, notifications and
 * cell menus. iPage is the next page to ask for, and it only advances when a page arrives with
 * posts. The header cell, at row 0 of section 0, is rebuilt through processPersonInfoCell to check
 * how it is laid out.
 */
#include <memory>
#include <string>

#include "PersonCenterTestSupport.h"
#include "kit/BadgeValueItem.h"
#include "model/VidoraAndShareData.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "usercenter/screens/PersonInfoCell.h"
#include "kit/PicAndNumButton.h"
#include "posts/ThemeDetailCell.h"
#include "usercenter/screens/ZpPersonCenterVC.h"

namespace {

using usercenter_test::posts;
using usercenter_test::profile;

class PersonCenterTest : public usercenter_test::CentreTest {
protected:
    // Builds the centre from the "Main" registry and shows it; its first appearance starts the
    // profile request.
    std::shared_ptr<ZpPersonCenterVC> open() {
        centre = std::dynamic_pointer_cast<ZpPersonCenterVC>(ui::ScreenRegistry::shared().make("Main", "ZpPersonCenterVC"));
        driver.showInNavigation(centre);
        driver.settle();
        return centre;
    }
    // The profile reply is set for every request, but the first post page is queued once, so later
    // pages must queue their own replies.
    void openLoaded() {
        usercenter_test::saveUser(10001);
        service.reply("show_user_center_info", test::FakeReply::json(profile("漫画小新").dump()));
        service.queueReply("list_user_article", posts({700, 701}));
        open();
        driver.waitFor([&] { return centre->iPage() >= 1; });
        driver.settle();
    }
    // Row 0 of section 0 holds the profile header; the posts begin in section 1.
    std::shared_ptr<PersonInfoCell> headerCell() {
        return std::dynamic_pointer_cast<PersonInfoCell>(centre->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    }
    std::shared_ptr<ZpPersonCenterVC> centre;
};

TEST_F(PersonCenterTest, FirstAppearanceLoadsTheProfileThenPageZeroAndAPullUpAsksForPageOne) {
    openLoaded();
    ASSERT_EQ(requestsFor("show_user_center_info").size(), 1u);
    EXPECT_EQ(requestsFor("show_user_center_info")[0].value()["user_id"], "10001");
    ASSERT_EQ(requestsFor("list_user_article").size(), 1u);
    // The first post request asks for page 0, and iPage then reads 1, the next page to fetch.
    EXPECT_EQ(requestsFor("list_user_article")[0].value()["page"], 0);
    EXPECT_EQ(centre->iPage(), 1);
    auto header = headerCell();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->personVidOraCountLabel->text(), "24");
    EXPECT_EQ(header->personFansCountLabel->text(), "318");
    EXPECT_EQ(header->personFolloweeCountLabel->text(), "57");
    EXPECT_TRUE(driver.findText("漫画小新"));
    EXPECT_TRUE(driver.findText("帖子700"));
    EXPECT_TRUE(centre->backImage()->isHidden());
    // The saved user now carries the service's values and keeps its cookie.
    auto saved = ZpUser::currentZpUser();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->user_nick.value_or(""), "漫画小新");
    // The saved user takes the service's nickname but keeps its cookie "ZGBSESSION=own".
    EXPECT_EQ(saved->user_cookie.value_or(""), "ZGBSESSION=own");

    service.queueReply("list_user_article", posts({702}));
    driver.pullUp(*centre->tableView());
    waitForAction("list_user_article", 2);
    driver.waitFor([&] { return centre->iPage() >= 2; });
    // The pull-up asks for page 1, and post 702 is appended to the first two, giving three.
    EXPECT_EQ(requestsFor("list_user_article")[1].value()["page"], 1);
    EXPECT_EQ(centre->arrayTheme.size(), 3u);
}

// A page with no posts, a 502 reply or a reply whose result is not a list leaves iPage at 1 and
// the posts unchanged. The next pull-up asks for page 1 again, and only the two failing cases show
// the network notice.
TEST_F(PersonCenterTest, AnEmptyFailedOrUnreadablePageIsAskedAgain) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        const char* overlay;
    } cases[] = {
        {"empty", posts({}), ""},
        {"failed", test::FakeReply::text("gateway down", "text/plain", 502), "哎呀糟糕，网络不通Kiru爬不过去鸟！"},
        {"not a list", test::FakeReply::json(R"({"status":true,"result":{"list":[]},"error":null})"),
         "哎呀糟糕，网络不通Kiru爬不过去鸟！"},
    };
    openLoaded();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are counted before each round, so the wait is for exactly one new list request.
        const size_t before = requestsFor("list_user_article").size();
        service.queueReply("list_user_article", c.reply);
        driver.pullUp(*centre->tableView());
        waitForAction("list_user_article", before + 1);
        driver.waitFor([&] { return !centre->footer()->isRefreshing(); });
        driver.settle();
        EXPECT_EQ(requestsFor("list_user_article").back().value()["page"], 1);
        EXPECT_EQ(centre->iPage(), 1);
        EXPECT_EQ(centre->arrayTheme.size(), 2u);
        EXPECT_EQ(driver.hudText(), c.overlay);
        driver.advance(1.6);
    }
}

// With this profile the centre pushes the profile editor, which receives an "info" input. It asks
// for no posts, stops the header refresh and leaves gotUserInfoFlag false.
TEST_F(PersonCenterTest, AnUnfinishedRegistrationOpensTheProfileEditorAndAsksNoPosts) {
    usercenter_test::saveUser(10001);
    service.reply("show_user_center_info", test::FakeReply::json(profile("新人", 1, 0).dump()));
    open();
    waitForAction("show_user_center_info", 1);
    driver.waitFor([&] { return driver.stack().size() == 2; });
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(driver.stackTitles().back(), "zPEditPersonInfoTVC");
    auto editor = std::dynamic_pointer_cast<usercenter_test::StandInScreen>(driver.topScreen());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->inputs.count("info"));
    EXPECT_TRUE(requestsFor("list_user_article").empty());
    EXPECT_FALSE(centre->header()->isRefreshing());
    EXPECT_FALSE(centre->gotUserInfoFlag);
}

// After logout, a pull-down resets personInfo so user_id reads 0 and the fans count shows "0",
// without sending any request.
TEST_F(PersonCenterTest, APullDownSignedOutEmptiesTheHeaderAndSendsNothing) {
    openLoaded();
    ZpUser::logout();
    service.clearRequests();
    driver.pullDown(*centre->tableView());
    driver.settle();
    EXPECT_EQ(centre->personInfo.user_id, 0);
    EXPECT_EQ(headerCell()->personFansCountLabel->text(), "0");
    EXPECT_TRUE(service.requests().empty());
}

// "needReload" alone makes the next appearance ask for the profile again, for 2 requests.
// Following it with "needNotReload" cancels that, and with no flag there is only the first
// request.
TEST_F(PersonCenterTest, ReloadNotificationsDecideTheNextAppearance) {
    struct Case {
        std::vector<const char*> flags;
        size_t profileRequests;
    } cases[] = {
        {{"needReload"}, 2},
        {{"needReload", "needNotReload"}, 1},
        {{}, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.flags.size());
        service.clearRequests();
        openLoaded();
        for (const char* flag : c.flags) {
            base::NotificationCenter::defaultCenter().post("personCenterNotification", nullptr, {{"fromFlag", flag}});
        }
        // A push and pop without animation makes the centre disappear and appear again, which is
        // when the flags are acted on.
        centre->navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
        driver.settle();
        centre->navigationController()->popViewControllerAnimated(false);
        driver.settle();
        driver.waitFor([&] { return !centre->header()->isRefreshing(); });
        driver.settle();
        EXPECT_EQ(requestsFor("show_user_center_info").size(), c.profileRequests);
    }
}

// "personCenterRefresh" starts a pull-down at once. A second post while it is still refreshing
// adds no request, so there are two profile requests in all, counting the first load.
TEST_F(PersonCenterTest, TheTabChosenAgainStartsAPullDownOnlyWhenNoneRuns) {
    openLoaded();
    auto& center = base::NotificationCenter::defaultCenter();
    center.post("personCenterRefresh", nullptr, nullptr);
    EXPECT_TRUE(centre->header()->isRefreshing());
    center.post("personCenterRefresh", nullptr, nullptr);
    waitForAction("show_user_center_info", 2);
    driver.waitFor([&] { return !centre->header()->isRefreshing(); });
    driver.settle();
    EXPECT_EQ(requestsFor("show_user_center_info").size(), 2u);
}

// Before any new fans are seen, tapping the message button only fetches get_fans_cnt and shows "3"
// as the badge, pushing nothing. After the two "messageCenterFans" posts, the badge reads "0" and
// the tap pushes "messageListVC" for user 10001 without fetching the count again.
TEST_F(PersonCenterTest, TheMessageButtonOpensTheMessageCentreOnlyAfterTheNewFansListWasSeen) {
    openLoaded();
    service.reply("get_fans_cnt", test::FakeReply::json(R"({"status":true,"result":3})"));
    driver.tap(*centre->messageBtn());
    waitForAction("get_fans_cnt", 1);
    driver.waitFor([&] { return centre->barButtonM()->badgeValue().value_or("") == "3"; });
    EXPECT_EQ(driver.stack().size(), 1u);

    for (int i = 0; i < 2; ++i) {
        base::NotificationCenter::defaultCenter().post("messageCenterFans", nullptr, {{"msgCenter", "needReload"}});
    }
    EXPECT_EQ(centre->barButtonM()->badgeValue().value_or(""), "0");
    driver.tap(*centre->messageBtn());
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.stackTitles().back(), "messageListVC");
    EXPECT_EQ(driver.stack().size(), 2u);
    EXPECT_EQ(requestsFor("get_fans_cnt").size(), 1u);
    auto messages = std::dynamic_pointer_cast<usercenter_test::StandInScreen>(driver.topScreen());
    EXPECT_EQ(messages->integer("user_id"), 10001);
}

TEST_F(PersonCenterTest, HeaderCountsOpenFansAndFolloweesWithTheirType) {
    struct Case {
        int which;
        int64_t type;
    } cases[] = {{0, 1}, {1, 2}};
    openLoaded();
    for (auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto header = headerCell();
        driver.tap(c.which == 0 ? *header->personFansSuperView : *header->personFolloweeSuperView);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        auto list = std::dynamic_pointer_cast<usercenter_test::StandInScreen>(driver.topScreen());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->title(), "personFansAndFolloweVC");
        EXPECT_EQ(list->integer("type"), c.type);
        EXPECT_EQ(list->integer("user_id"), 10001);
        driver.tapBack();
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
    }
}

// "仅自己可见" sets the first post's privilege to 2 and shows the lock; "所有人可见" sets it to 0 and hides
// it. Delete sends the user id, and the row stays until 0.2 s after the "已删除" notice, leaving post
// 701.
TEST_F(PersonCenterTest, VisibilityTogglesTheLockAndDeleteRemovesTheRowAfterAFifthOfASecond) {
    openLoaded();
    service.reply("set_article_privilege", test::FakeReply::json(R"({"status":true,"result":true})"));
    struct Case {
        const char* item;
        int64_t privilegeAfter;
        bool lockShown;
    } cases[] = {{"仅自己可见", 2, true}, {"所有人可见", 0, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.item);
        auto row = std::dynamic_pointer_cast<ThemeDetailCell>(
            centre->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1)));
        ASSERT_TRUE(row);
        driver.tap(*row->moreBtn2);
        driver.tapSheetButton(c.item);
        driver.advance(0.5);
        EXPECT_FALSE(driver.alerts().empty());
        driver.tapAlertButton("是的");
        driver.waitFor([&] { return centre->arrayTheme[0]->privilege == c.privilegeAfter; });
        driver.settle();
        // The cell is fetched again after settling, since the reload may hand back a different
        // cell object.
        row = std::dynamic_pointer_cast<ThemeDetailCell>(
            centre->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1)));
        EXPECT_EQ(!row->powerImageView->isHidden(), c.lockShown);
        driver.advance(1.0);
    }

    service.reply("drop_my_article", test::FakeReply::json(R"({"status":true,"result":true})"));
    auto row = std::dynamic_pointer_cast<ThemeDetailCell>(
        centre->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1)));
    ASSERT_TRUE(row);
    driver.tap(*row->moreBtn2);
    driver.tapSheetButton("删除");
    driver.advance(0.5);
    driver.tapAlertButton("是的");
    waitForAction("drop_my_article", 1);
    EXPECT_EQ(requestsFor("drop_my_article")[0].value()["user_id"], 10001);
    driver.waitFor([&] { return driver.hudText() == "已删除"; });
    EXPECT_EQ(centre->arrayTheme.size(), 2u);
    driver.advance(0.2);
    driver.settle();
    ASSERT_EQ(centre->arrayTheme.size(), 1u);
    EXPECT_EQ(centre->arrayTheme[0]->article_id, 701);
}

// The header is rebuilt with an empty nickname: the label gets width 5 and the icon sits at x 8, y
// 3. The name area still holds exactly two subviews, so the label and icon are reused, not added
// again.
TEST_F(PersonCenterTest, TheHeaderNameAreaFollowsTheNicknameWidthAndIsReused) {
    openLoaded();
    centre->personInfo.user_nick = "";
    auto header = headerCell();
    centre->tableView()->reloadData();
    header = centre->processPersonInfoCell(*centre->tableView(), "personalInfoCell");
    auto label = header->nickSuperView->viewWithTag(1);
    auto icon = header->nickSuperView->viewWithTag(2);
    ASSERT_TRUE(label && icon);
    EXPECT_DOUBLE_EQ(label->frame().width(), 5);
    EXPECT_DOUBLE_EQ(icon->frame().x(), 8);
    EXPECT_DOUBLE_EQ(icon->frame().y(), 3);
    EXPECT_EQ(header->nickSuperView->subviews().size(), 2u);
}

// A nickname of megabytes reaches the centre as its first 1 MiB, cut at a character: the label
// shows that and the saved user keeps it; the reply names the text it cut.
TEST_F(PersonCenterTest, AHugeNicknameArrivesCutToItsFirstMegabyte) {
    std::string huge;
    for (int i = 0; i < 400000; ++i) huge += "漫";  // 1,200,000 bytes
    std::string kept;
    for (int i = 0; i < 349525; ++i) kept += "漫";  // 1,048,575 bytes: the next one would pass 1 MiB
    base::LogCapture log;
    usercenter_test::saveUser(10001);
    service.reply("show_user_center_info", test::FakeReply::json(profile(huge).dump()));
    service.queueReply("list_user_article", posts({700}));
    open();
    driver.waitFor([&] { return centre->iPage() >= 1; });
    driver.settle();
    // 349,525 three-byte characters make 1,048,575 bytes, the largest whole-character length that
    // fits in 1,048,576.
    EXPECT_EQ(centre->personInfo.user_nick.value_or("").size(), 1048575u);
    auto label = std::dynamic_pointer_cast<ui::Label>(headerCell()->nickSuperView->viewWithTag(1));
    ASSERT_TRUE(label);
    // EXPECT_TRUE with a size message is used here so a failure prints a byte count instead of a
    // megabyte of text.
    EXPECT_TRUE(label->text() == kept) << "shown: " << label->text().size() << " bytes";
    auto saved = ZpUser::currentZpUser();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->user_nick.value_or("") == kept);
    EXPECT_TRUE(log.contains("reply show_user_center_info: 1 texts cut (a text keeps its first 1048576 bytes)"));
}

// Gender 1 and gender 2 each have their own picture, and any other value, such as 0 or 3, gets
// "sex_shemale". Once gotUserInfoFlag is false, the icon is hidden.
TEST_F(PersonCenterTest, TheGenderIconFollowsTheProfileOnceLoaded) {
    struct Case {
        int gender;
        const char* picture;
    } cases[] = {{1, "sex_male"}, {2, "sex_female"}, {0, "sex_shemale"}, {3, "sex_shemale"}};
    openLoaded();
    for (auto& c : cases) {
        SCOPED_TRACE(c.gender);
        centre->personInfo.user_gender = c.gender;
        auto header = centre->processPersonInfoCell(*centre->tableView(), "personalInfoCell");
        auto icon = std::dynamic_pointer_cast<ui::ImageView>(header->nickSuperView->viewWithTag(2));
        ASSERT_TRUE(icon);
        EXPECT_TRUE(icon->image().sameBitmap(gfx::Image::named(c.picture)));
        EXPECT_FALSE(icon->isHidden());
    }
    // With gotUserInfoFlag cleared, rebuilding the header hides the icon whatever the gender.
    centre->gotUserInfoFlag = false;
    auto header = centre->processPersonInfoCell(*centre->tableView(), "personalInfoCell");
    EXPECT_TRUE(header->nickSuperView->viewWithTag(2)->isHidden());
}

// An empty first page shows the background picture "person_no_vidora_bg.png" in place of posts; a
// loaded list hides it.
TEST_F(PersonCenterTest, NoPostsShowsTheEmptyListPicture) {
    usercenter_test::saveUser(10001);
    service.reply("show_user_center_info", test::FakeReply::json(profile("漫画小新").dump()));
    service.reply("list_user_article", posts({}));
    open();
    driver.waitFor([&] { return !requestsFor("list_user_article").empty(); });
    driver.settle();
    EXPECT_FALSE(centre->backImage()->isHidden());
    EXPECT_TRUE(centre->backImage()->image().sameBitmap(gfx::Image::named("person_no_vidora_bg.png")));
}

}  // namespace
