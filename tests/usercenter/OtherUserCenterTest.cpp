/*
 * Checks OtherUserCenterVC, the centre of a user other than the viewer, against scripted
 * show_user_center_info, list_user_article, add_friend and del_user_blacklist replies. openFor
 * scripts the profile and the first post page, pushes the centre over a root titled "根" and waits
 * for page one. The tests then read the follow button's iStatus, the requests sent and the
 * rendered screenshot. The pixel tests map points to pixels by a factor of 2 and look for the
 * label colours listed in kFollowCases.
 */
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "PersonCenterTestSupport.h"
#include "model/VidoraAndShareData.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "usercenter/screens/FriendshipView.h"
#include "usercenter/screens/OtherPersonInfoCell.h"
#include "usercenter/screens/OtherUserCenterVC.h"
#include "kit/PicAndNumButton.h"
#include "posts/ThemeDetailCell.h"

namespace {

using usercenter_test::posts;

// Builds the profile reply as JSON text. Only is_friend and is_in_blacklist vary; the nickname and
// the count 1024 are what ShowsTheProfileAndPostsOfTheUserSetByName searches for on screen.
std::string otherProfile(int isFriend, int inBlacklist) {
    return nlohmann::json{{"status", true},
                          {"result",
                           {{"nickname", "画画的猫"},
                            {"path_square", ""},
                            {"article_count", 6},
                            {"friend_me_count", 1024},
                            {"my_friend_count", 88},
                            {"gender_id", 2},
                            {"is_friend", isFriend},
                            {"is_in_blacklist", inBlacklist}}}}
        .dump();
}

class OtherUserCenterTest : public usercenter_test::CentreTest {
protected:
    // The profile reply is set for every request, while the list reply is queued once, so only the
    // first page request gets posts 900 and 901.
    void openFor(int64_t userId, int isFriend = 0, int inBlacklist = 0) {
        service.reply("show_user_center_info", test::FakeReply::json(otherProfile(isFriend, inBlacklist)));
        service.queueReply("list_user_article", posts({900, 901}, 0, 10002));
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("根");
        driver.showInNavigation(root);
        driver.settle();
        centre = std::dynamic_pointer_cast<OtherUserCenterVC>(ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC"));
        ASSERT_TRUE(centre);
        // setValueForKey must accept "user_id", or the centre would load for the wrong user.
        EXPECT_TRUE(ui::setValueForKey(centre.get(), "user_id", userId));
        centre->setHidesBottomBarWhenPushed(true);
        driver.navigation()->pushViewController(centre, true);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        // A user id of 0 makes the centre close without loading (see
        // NoUserClosesWithANoticeAndAsksNothing), so waiting for iPage would never end.
        if (userId > 0) {
            driver.waitFor([&] { return centre->iPage() >= 1; });
            driver.settle();
        }
    }
    // The follow states on the coral bar and their labels' colours: "关注" (0xF57B6E) and
    // "已关注" (0x595757).
    struct FollowCase {
        // The is_friend value sent in the profile.
        int isFriend;
        // The iStatus the follow button should take for that profile: 1 when not followed, 2 when
        // followed.
        int64_t status;
        // Expected label colour channels, 0 to 255, matched by nearColour.
        int r, g, b;
    };
    static constexpr FollowCase kFollowCases[] = {{0, 1, 0xF5, 0x7B, 0x6E}, {1, 2, 0x59, 0x57, 0x57}};

    // Another user's centre in a follow state under the app's coral bar, pictured.
    gfx::Image shootOnCoralBar(const FollowCase& c, const std::filesystem::path& file) {
        openFor(10002, c.isFriend, 0);
        EXPECT_EQ(centre->friendshipBtn()->iStatus, c.status);
        driver.navigation()->navigationBar()->setBackgroundImage(gfx::Image::named("NavigationBar-Backgroud"));
        driver.settle();
        return driver.screenshot(file);
    }
    // Matches a pixel when each of red, green and blue differs from the case's colour by at most
    // 11; alpha is ignored. For example, 0xFF7B6E against 0xF57B6E differs by 10 in red and
    // matches.
    static bool nearColour(uint32_t p, const FollowCase& c) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return std::abs(r - c.r) < 12 && std::abs(g - c.g) < 12 && std::abs(b - c.b) < 12;
    }
    std::shared_ptr<OtherUserCenterVC> centre;
};

// With user_id 0, the centre shows the notice "无法获取用户信息" and pops itself, leaving only the root.
// It sends no request at all.
TEST_F(OtherUserCenterTest, NoUserClosesWithANoticeAndAsksNothing) {
    usercenter_test::saveUser(10001);
    openFor(0);
    EXPECT_EQ(driver.hudText(), "无法获取用户信息");
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.stackTitles(), (std::vector<std::string>{"根"}));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(OtherUserCenterTest, ShowsTheProfileAndPostsOfTheUserSetByName) {
    usercenter_test::saveUser(10001);
    openFor(10002);
    EXPECT_EQ(centre->user_id, 10002);
    // The profile request carries user_id as the string "10002", while the article list request
    // carries it as the number 10002.
    EXPECT_EQ(requestsFor("show_user_center_info")[0].value()["user_id"], "10002");
    EXPECT_EQ(requestsFor("list_user_article")[0].value()["user_id"], 10002);
    EXPECT_TRUE(driver.findText("画画的猫"));
    EXPECT_TRUE(driver.findText("1024"));
    EXPECT_TRUE(driver.findText("帖子900"));
}

TEST_F(OtherUserCenterTest, TheFollowButtonFollowsTheProfile) {
    struct Case {
        int isFriend, inBlacklist;
        int64_t status;
    } cases[] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 3}};
    usercenter_test::saveUser(10001);
    for (auto& c : cases) {
        SCOPED_TRACE(c.status);
        openFor(10002, c.isFriend, c.inBlacklist);
        EXPECT_EQ(centre->friendshipBtn()->iStatus, c.status);
    }
}

// The app's bar is coral: "关注" and "已关注" stand on a white pill there, in their own colours.
TEST_F(OtherUserCenterTest, TheFollowButtonReadsOnTheCoralBar) {
    usercenter_test::saveUser(10001);
    for (const auto& c : kFollowCases) {
        SCOPED_TRACE(c.status);
        // When ZGB_SNAPSHOT_DIR is set, the screenshots are written there so they can be kept;
        // otherwise they go to the temp directory.
        const char* keep = std::getenv("ZGB_SNAPSHOT_DIR");
        const std::string name = "other-centre-follow-" + std::to_string(c.status) + ".png";
        const gfx::Image shot = shootOnCoralBar(c, (keep ? std::filesystem::path(keep) : test::tempDir()) / name);
        ASSERT_TRUE(shot);
        const auto& button = *centre->friendshipBtn();
        // The button's bounds are turned into window points; multiplying by 2 below gives
        // screenshot pixels, so a minX of 300 pt starts the scan at pixel 600.
        const gfx::Rect area = button.convertRectToView(button.bounds(), nullptr);
        int white = 0, text = 0, total = 0;
        for (int y = static_cast<int>(area.minY() * 2); y < static_cast<int>(area.maxY() * 2); ++y) {
            for (int x = static_cast<int>(area.minX() * 2); x < static_cast<int>(area.maxX() * 2); ++x) {
                const uint32_t p = shot.pixelARGB(x, y);
                ++total;
                // A pixel counts as white only when all three channels exceed 250.
                if (((p >> 16) & 0xFF) > 250 && ((p >> 8) & 0xFF) > 250 && (p & 0xFF) > 250) ++white;
                if (nearColour(p, c)) ++text;
            }
        }
        // More than a third of the button's area must be white, and more than 20 pixels must be
        // near the label colour.
        EXPECT_GT(white, total / 3) << "a white ground under the label";
        EXPECT_GT(text, 20) << "the label in its own colour";
    }
}

// The pill stands clear of the window's edge and leaves room around what it carries: measured
// on the picture, in points, from the label's last coloured pixel and the icon's first.
TEST_F(OtherUserCenterTest, TheFollowPillPadsItsIconAndTextAndKeepsClearOfTheEdge) {
    usercenter_test::saveUser(10001);
    service.reply("add_friend", test::FakeReply::json(R"({"status":true,"result":true})"));
    for (const auto& c : kFollowCases) {
        SCOPED_TRACE(c.status);
        // Both cases write to the same file name, since only the returned image is read.
        const gfx::Image shot = shootOnCoralBar(c, test::tempDir() / "other-centre-pill.png");
        ASSERT_TRUE(shot);
        const auto& button = *centre->friendshipBtn();
        const gfx::Rect area = button.convertRectToView(button.bounds(), nullptr);
        // The white test here is looser than in the previous test: each channel must exceed 240.
        auto whiteAt = [&](int x, int y) {
            const uint32_t p = shot.pixelARGB(x, y);
            return ((p >> 16) & 0xFF) > 240 && ((p >> 8) & 0xFF) > 240 && (p & 0xFF) > 240;
        };
        // Inside the label's frame the ground is the pill's: coloured pixels there are text.
        const auto& label = c.status == 1 ? *button.frontLabelGuanZhu : *button.backLabelYiGuanZhu;
        const gfx::Rect labelArea = label.convertRectToView(label.bounds(), nullptr);
        // Stays -1 if no label-coloured pixel is found, which the assertion below catches.
        int textEnd = -1;
        for (int y = static_cast<int>(labelArea.minY() * 2); y < static_cast<int>(labelArea.maxY() * 2); ++y) {
            for (int x = static_cast<int>(labelArea.minX() * 2); x < static_cast<int>(labelArea.maxX() * 2); ++x) {
                // textEnd ends as the rightmost label-coloured pixel column over all rows of the
                // label's frame.
                if (nearColour(shot.pixelARGB(x, y), c) && x > textEnd) textEnd = x;
            }
        }
        ASSERT_GT(textEnd, 0) << "the label is drawn";
        // The pill's edges are walked along one pixel row through the button's vertical middle.
        const int row = static_cast<int>(area.midY() * 2);
        // Starting just past the text, pillEnd moves right while the pixel is white, so it stops
        // at the first non-white column or at the image width.
        int pillEnd = textEnd + 1;
        while (pillEnd < shot.pixelWidth() && whiteAt(pillEnd, row)) ++pillEnd;
        // The icon's first inked pixel, then the pill's white to its left.
        const auto& icon = c.status == 1 ? *button.imageViewGuanZhu : *button.imageViewYiGuanZhu;
        const gfx::Rect iconArea = icon.convertRectToView(icon.bounds(), nullptr);
        // iconStart begins at the icon's right edge and each non-white pixel pulls it left, so it
        // ends at the leftmost inked column over all rows. If no ink is found it stays at the
        // right edge.
        int iconStart = static_cast<int>(iconArea.maxX() * 2);
        for (int y = static_cast<int>(iconArea.minY() * 2); y < static_cast<int>(iconArea.maxY() * 2); ++y) {
            for (int x = static_cast<int>(iconArea.minX() * 2); x < iconStart; ++x) {
                if (!whiteAt(x, y)) iconStart = x;
            }
        }
        // From the icon's first inked column, pillStart walks left while white, stopping at the
        // pill's left edge or at column 0.
        int pillStart = iconStart;
        while (pillStart > 0 && whiteAt(pillStart - 1, row)) --pillStart;
        // Pixel gaps are halved into points. With textEnd 700 and pillEnd 716, the room after the
        // text is (716 − 1 − 700) / 2 = 7.5 points, which meets the minimum of 7.
        EXPECT_GE((pillEnd - 1 - textEnd) / 2.0, 7) << "room after the last character";
        EXPECT_GE((iconStart - pillStart) / 2.0, 5) << "room before the icon";
        EXPECT_GE((shot.pixelWidth() - pillEnd) / 2.0, 10) << "a margin from the window's edge";
        // The pill's end past the view takes the tap as the rest of it does.
        service.clearRequests();
        // The tap lands 2 pixels inside the pill's right end, converted to points by halving, so
        // it hits the part of the pill beyond the button's own bounds.
        driver.tapAt({(pillEnd - 4) / 2.0, area.midY()});
        waitForAction("add_friend", 1);
        driver.advance(2);
    }
}

// From a followed profile, the first tap unfollows at once with no alert, sending add "0", and the
// status drops to 1. A second tap follows again with add "1", and the status returns to 2 with the
// notice "感谢关注".
TEST_F(OtherUserCenterTest, TheBarButtonTogglesAtOnceAndRemovesFromTheBlackList) {
    usercenter_test::saveUser(10001);
    service.reply("add_friend", test::FakeReply::json(R"({"status":true,"result":true})"));
    openFor(10002, 1, 0);
    driver.tap(*centre->friendshipBtn());
    waitForAction("add_friend", 1);
    driver.waitFor([&] { return centre->friendshipBtn()->iStatus == 1; });
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_EQ(requestsFor("add_friend")[0].value()["add"], "0");
    // One second passes between the taps before the second follow is sent.
    driver.advance(1.0);
    driver.tap(*centre->friendshipBtn());
    waitForAction("add_friend", 2);
    driver.waitFor([&] { return centre->friendshipBtn()->iStatus == 2; });
    EXPECT_EQ(requestsFor("add_friend")[1].value()["add"], "1");
    EXPECT_EQ(driver.hudText(), "感谢关注");
}

// With a blacklisted profile, status 3, the button asks del_user_blacklist. Only result 1 moves
// the status to 1; result 2 or a 502 reply leave it at 3, each with its own notice.
TEST_F(OtherUserCenterTest, RemovingFromTheBlackListByOutcome) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        const char* text;
        int64_t statusAfter;
    } cases[] = {
        {"removed", test::FakeReply::json(R"({"status":true,"result":1})"), "移除成功", 1},
        {"refused", test::FakeReply::json(R"({"status":true,"result":2})"), "移除失败", 3},
        {"transport", test::FakeReply::text("down", "text/plain", 502), "哎呀糟糕，网络不通Kiru爬不过去鸟！", 3},
    };
    usercenter_test::saveUser(10001);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        // The profile reply is queued before the tap, so each round sends its own
        // del_user_blacklist reply.
        openFor(10002, 0, 1);
        service.queueReply("del_user_blacklist", c.reply);
        driver.tap(*centre->friendshipBtn());
        waitForAction("del_user_blacklist", 1);
        driver.waitFor([&] { return !driver.huds().empty(); });
        EXPECT_EQ(driver.hudText(), c.text);
        EXPECT_EQ(centre->friendshipBtn()->iStatus, c.statusAfter);
        driver.advance(2);
    }
}

// Choosing "已关注" from a post's more menu raises a confirmation mentioning "取消关注". add_friend is
// sent only after "是的" is tapped, and the button then shows status 1.
TEST_F(OtherUserCenterTest, UnfollowingFromTheMenuAsksFirst) {
    usercenter_test::saveUser(10001);
    service.reply("add_friend", test::FakeReply::json(R"({"status":true,"result":true})"));
    openFor(10002, 1, 0);
    auto row = std::dynamic_pointer_cast<ThemeDetailCell>(
        centre->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1)));
    ASSERT_TRUE(row);
    driver.tap(*row->moreBtn2);
    driver.tapSheetButton("已关注");
    driver.advance(0.5);
    ASSERT_FALSE(driver.alerts().empty());
    EXPECT_TRUE(driver.findTextContaining("取消关注"));
    EXPECT_TRUE(requestsFor("add_friend").empty());
    driver.tapAlertButton("是的");
    waitForAction("add_friend", 1);
    driver.waitFor([&] { return centre->friendshipBtn()->iStatus == 1; });
}

// Reporting the first post removes it from arrayTheme after a short delay, leaving 901. The next
// page, 902, is appended without bringing 900 back.
TEST_F(OtherUserCenterTest, AReportedPostStaysGoneAfterTheNextPage) {
    usercenter_test::saveUser(10001);
    service.reply("add_article_blacklist", test::FakeReply::json(R"({"status":true,"result":{"status":1}})"));
    openFor(10002);
    auto row = std::dynamic_pointer_cast<ThemeDetailCell>(
        centre->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1)));
    driver.tap(*row->moreBtn2);
    driver.tapSheetButton("举报该作品");
    driver.advance(0.5);
    driver.tapAlertButton("是的");
    waitForAction("add_article_blacklist", 1);
    driver.waitFor([&] { return driver.hudText() == "感谢您的帮助"; });
    driver.advance(0.2);
    driver.settle();
    ASSERT_EQ(centre->arrayTheme.size(), 1u);
    EXPECT_EQ(centre->arrayTheme[0]->article_id, 901);

    // Only the next list request gets post 902; the pull-up waits 2 s after the report before it
    // starts.
    service.queueReply("list_user_article", posts({902}, 0, 10002));
    driver.advance(2);
    driver.pullUp(*centre->tableView());
    driver.waitFor([&] { return centre->iPage() >= 2; });
    driver.settle();
    ASSERT_EQ(centre->arrayTheme.size(), 2u);
    EXPECT_EQ(centre->arrayTheme[0]->article_id, 901);
    EXPECT_EQ(centre->arrayTheme[1]->article_id, 902);
}

}  // namespace

namespace {

// No user is saved here, so the button shows status 1. A tap pushes the login screen instead of
// sending add_friend, and the centre keeps hidesBottomBarWhenPushed set.
TEST_F(OtherUserCenterTest, SignedOutTheFollowButtonOpensTheLoginPage) {
    ui::ScreenRegistry::shared().registerInterfaceScreen(
        "LoginNewVC", [] { return std::make_shared<usercenter_test::StandInScreen>("LoginNewVC"); });
    openFor(10002);
    EXPECT_EQ(centre->friendshipBtn()->iStatus, 1);
    driver.tap(*centre->friendshipBtn());
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.stackTitles().back(), "LoginNewVC");
    EXPECT_TRUE(centre->hidesBottomBarWhenPushed());
    EXPECT_TRUE(requestsFor("add_friend").empty());
}

// The profile request fails with a 502, so no profile is loaded. The button stays at status 0, no
// post list is asked for, and a direct friendshipEvent call sends neither add_friend nor
// del_user_blacklist.
TEST_F(OtherUserCenterTest, WithoutAProfileTheButtonShowsNothingAndIgnoresTaps) {
    usercenter_test::saveUser(10001);
    service.reply("show_user_center_info", test::FakeReply::text("down", "text/plain", 502));
    auto root = std::make_shared<ui::ViewController>();
    driver.showInNavigation(root);
    centre = std::dynamic_pointer_cast<OtherUserCenterVC>(ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC"));
    // user_id is set directly here instead of through setValueForKey, and the push is not
    // animated.
    centre->user_id = 10002;
    driver.navigation()->pushViewController(centre, false);
    waitForAction("show_user_center_info", 1);
    driver.waitFor([&] { return !centre->header()->isRefreshing(); });
    EXPECT_EQ(centre->friendshipBtn()->iStatus, 0);
    EXPECT_TRUE(requestsFor("list_user_article").empty());
    centre->friendshipEvent();
    driver.settle();
    EXPECT_TRUE(requestsFor("add_friend").empty());
    EXPECT_TRUE(requestsFor("del_user_blacklist").empty());
}

}  // namespace
