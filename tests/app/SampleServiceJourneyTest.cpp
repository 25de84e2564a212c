/*
 * Drives the app end to end against a sample service that the fixture starts, signed in with a
 * demo account, and checks three changes. A liked post, a published comic and a follow taken back
 * and given again must each still show when the screen that shows them is left and opened afresh.
 * SetUp starts the service, points the app's service address at it and stores the demo account
 * before any test launches the app. TearDown unsets the account after the base fixture's teardown
 * and releases the service last. Each test reaches its screen through the fixture's helpers, acts
 * through taps and typing, then reopens the screen so the values come from the service and not
 * from the objects that were changed.
 */
#include "AppFixture.h"

#include <any>
#include <cstdlib>
#include <filesystem>

#include "app/AppRunOptions.h"
#include "app/AppRunSignIn.h"
#include "home/JianXuanTuiJianViewController.h"
#include "home/JingXuanShouYeViewController.h"
#include "kit/PicAndNumButton.h"
#include "model/HuaTiShouYeCellData.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/KeyValueCoding.h"
#include "posts/ThemeDetailCell.h"
#include "posts/VidOraXiangQingTableViewDataSource.h"
#include "posts/VidOraXiangQingViewController.h"
#include "publish/CameraUploadVC.h"
#include "sample-service/SampleService.h"
#include "support/TestEnv.h"
#include "usercenter/screens/FriendshipView.h"
#include "usercenter/screens/OtherUserCenterVC.h"
#include "usercenter/screens/ZpPersonCenterVC.h"

// What a new user does in `./dev run`, against the sample service the run starts: what they
// change is still there when they come back to it.
namespace sample_journey_test {

// Adds a running sample service to AppTest, along with helpers that walk the app's screens the way
// a user would.
struct SampleJourney : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        // Built from the sample data under the resources root, with a callback that ignores the
        // text it is handed and a path under the test's temporary directory as the last option.
        service_ = std::make_unique<sample::SampleService>(sample::ServiceOptions{base::Settings::shared().resourcesRoot() / "sample",
                                                                                  {},
                                                                                  "127.0.0.1",
                                                                                  0,
                                                                                  [](const std::string&) {},
                                                                                  {},
                                                                                  test::tempDir() / "sample-service.state"});
        // A failed start ends SetUp here, so the settings below are never written and the test
        // body is not run.
        ASSERT_TRUE(service_->start().ok());
        // appBase() is read only after start(), so the app's requests go to the address the
        // running service reports.
        base::Settings::shared().setString("serviceBaseAddress", service_->appBase());
        // These are the settings app::demoAccount reads in signInAsTheRunDoes; TearDown unsets
        // them so later tests start without an account.
        base::Settings::shared().setString("demoAccount", "13800000000");
        base::Settings::shared().setString("demoPassword", "kiru2016");
    }
    void TearDown() override {
        // The base fixture is torn down while the service is still held; the service is released
        // only after the settings are cleared.
        AppTest::TearDown();
        base::Settings::shared().unset("demoAccount");
        base::Settings::shared().unset("demoPassword");
        service_.reset();
    }
    // Starts the app to its tabs, past the service's splash picture, and signs in as a run does.
    bool startSignedIn() {
        launchToTabBar();
        // Five seconds carry past the splash picture, which the splash tests show is gone four
        // seconds after launch.
        d.advance(5);
        d.settle();
        return signInAsTheRunDoes();
    }
    bool signInAsTheRunDoes() {
        auto demo = app::demoAccount(base::Settings::shared());
        // With no demo account in the settings, no sign-in is attempted and the result is false.
        if (!demo) return false;
        std::optional<bool> answer;
        // The callback only records the outcome; waitFor polls until it has been called, and
        // value_or(false) turns a wait that ends without an answer into a failed sign-in.
        app::signInDemoAccount(*demo, [&answer](bool ok) { answer = ok; });
        d.waitFor([&answer] { return answer.has_value(); });
        return answer.value_or(false);
    }
    void keep(const char* name) {
        // A screenshot is written only when ZGB_SNAPSHOT_DIR is set, into that folder under the
        // given name; otherwise this does nothing.
        if (const char* dir = std::getenv("ZGB_SNAPSHOT_DIR")) d.screenshot(std::filesystem::path(dir) / name);
    }
    void back() {
        d.navigation()->popViewControllerAnimated(true);
        // Advancing by the push duration lets the pop animation end before the next step looks at
        // the stack.
        d.advance(ui::ViewController::kPushDuration);
        d.settle();
    }
    // Opens the recommended feed's first post by its comment button (a tap on its picture
    // would show the picture); the detail once its post has come.
    std::shared_ptr<VidOraXiangQingViewController> openFirstPost(JianXuanTuiJianViewController& feed) {
        // The table row for post 0 comes from the feed itself rather than being taken as row 0.
        const auto at = ui::IndexPath::forRow(feed.rowForPostAt(0), 0);
        feed.tabView->scrollToRowAtIndexPath(at, ui::TableViewScrollPosition::Bottom, false);  // its button bar in view
        d.settle();
        auto row = std::dynamic_pointer_cast<ThemeDetailCell>(feed.tabView->cellForRowAtIndexPath(at));
        // A row that is not a ThemeDetailCell makes the whole open fail with nullptr, and so does
        // a top screen that is not the detail.
        if (!row) return nullptr;
        d.tap(*row->commentTopicBtn);
        d.advance(ui::ViewController::kPushDuration);
        d.settle();
        auto detail = std::dynamic_pointer_cast<VidOraXiangQingViewController>(d.topScreen());
        if (!detail) return nullptr;
        // The detail fills its article list after it is shown, so the wait holds until at least
        // one article has arrived.
        d.waitFor([&] { return !detail->datSource->arrayArticle.empty(); });
        d.settle();
        return detail;
    }
    // Row 0 of the detail's table is taken as the post's own row; the result is nullptr when that
    // cell is not a ThemeDetailCell.
    static ThemeDetailCell* postRow(VidOraXiangQingViewController& detail) {
        return dynamic_cast<ThemeDetailCell*>(detail.tabView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).get());
    }

    std::unique_ptr<sample::SampleService> service_;
};

TEST_F(SampleJourney, ALikedPostIsStillLikedWhenOpenedAgain) {
    ASSERT_TRUE(startSignedIn());
    d.tapTab(0);
    d.settle();
    auto home = std::dynamic_pointer_cast<JingXuanShouYeViewController>(d.topScreen());
    ASSERT_TRUE(home);
    auto feed = home->vcTuiJian;
    ASSERT_TRUE(feed);
    d.waitFor([&] { return !feed->arrayListArticles.empty(); });
    d.settle();

    auto detail = openFirstPost(*feed);
    ASSERT_TRUE(detail);
    auto post = detail->datSource->arrayArticle.front();
    const int64_t postId = post->article_id;
    const int64_t likes = post->like_count;
    // The sample data must start with this post unliked, or the tap would not be a like.
    ASSERT_EQ(post->is_liked, 0);
    ASSERT_TRUE(postRow(*detail));
    d.tap(*postRow(*detail)->likeBtn);
    // post is the very object the detail shows, so the wait ends once the like reply has updated
    // it in place.
    d.waitFor([&] { return post->is_liked == 1; });
    // With like_count 12, for example, the button title must read 13 now and again after the
    // reopen.
    EXPECT_EQ(postRow(*detail)->likeBtn->currentTitle(), std::to_string(likes + 1));

    // Leave the post and open it again: the service says it is liked, one like more.
    back();
    detail.reset();
    auto again = openFirstPost(*feed);
    ASSERT_TRUE(again);
    auto reread = again->datSource->arrayArticle.front();
    // A different object proves the values below were fetched anew and not taken from the liked
    // object still held here.
    EXPECT_NE(reread, post) << "read anew from the service";
    EXPECT_EQ(reread->article_id, postId);
    EXPECT_EQ(reread->is_liked, 1);
    EXPECT_EQ(reread->like_count, likes + 1);
    ASSERT_TRUE(postRow(*again));
    EXPECT_EQ(postRow(*again)->likeBtn->currentTitle(), std::to_string(likes + 1));
    keep("journey-liked-post.png");
}

TEST_F(SampleJourney, APublishedComicIsTheFirstPostOfTheOwnCentre) {
    ASSERT_TRUE(startSignedIn());
    d.tapTab(4);
    // Tab 4 shows its screen with the present animation, so the present duration is advanced
    // before the top screen is checked.
    d.advance(ui::ViewController::kPresentDuration);
    d.settle();
    auto centre = std::dynamic_pointer_cast<ZpPersonCenterVC>(d.topScreen());
    ASSERT_TRUE(centre);
    d.waitFor([&] { return !centre->arrayTheme.empty(); });
    // Recorded so the later wait can tell a reloaded list: it ends only when the head post
    // differs.
    const int64_t firstBefore = centre->arrayTheme.front()->article_id;

    // The comic editor hands its merged picture and the chosen topic to the publish form.
    auto screen = ui::ScreenRegistry::shared().make("Main", "CameraUploadVC");
    // The form is given its inputs by key as the editor would: a 600 x 600 filled picture, and a
    // topic with strID 31 that the new post must report as theme_id 31.
    ASSERT_TRUE(ui::setValueForKey(screen.get(), "toUploadImage", std::any(gfx::Image::filled(600, 600, gfx::Color::fromRGB255(230, 120, 40)))));
    auto topic = std::make_shared<HuaTiShouYeCellData>();
    topic->strID = "31";
    topic->strName = "每日一画";
    ASSERT_TRUE(ui::setValueForKey(screen.get(), "huaTiData", std::any(topic)));
    auto form = std::dynamic_pointer_cast<CameraUploadVC>(screen);
    ASSERT_TRUE(form);
    // The form gets its own navigation controller and is presented without animation over the
    // current top screen.
    d.topScreen()->presentViewController(std::make_shared<ui::NavigationController>(form), false);
    d.settle();
    d.tap(*form->descriptionTextView->textViewInput);
    d.type("我的第一张漫画");
    // Return confirms the typed description before the button titled 发布 is tapped.
    d.pressReturn();
    d.tap("发布");
    // The outcome arrives as an alert; waitFor holds until one is present, and its title is then
    // compared with 发表成功.
    d.waitFor([&] { return !d.alerts().empty(); });
    d.settle();
    ASSERT_FALSE(d.alerts().empty());
    EXPECT_EQ(d.alerts().back()->title(), "发表成功");
    d.tapAlertButton("我知道啦");
    d.advance(1);
    d.settle();

    // Back to "我的": the new comic leads the own posts.
    d.tapTab(0);
    d.settle();
    // Switching away and back makes the centre read its posts again.
    d.tapTab(4);
    d.advance(ui::ViewController::kPresentDuration);
    d.waitFor([&] { return !centre->arrayTheme.empty() && centre->arrayTheme.front()->article_id != firstBefore; });
    d.settle();
    ASSERT_FALSE(centre->arrayTheme.empty());
    auto first = centre->arrayTheme.front();
    EXPECT_EQ(first->type, 4);
    EXPECT_EQ(first->description_art.value_or(""), "我的第一张漫画");
    EXPECT_EQ(first->theme_id, 31);
    ASSERT_EQ(first->picList.size(), 1u);
    EXPECT_EQ(first->picList.front()->width_t, 600);
    // The earlier head is now second, so the new post was put in front rather than replacing it.
    EXPECT_EQ(centre->arrayTheme.at(1)->article_id, firstBefore);
    EXPECT_TRUE(d.findText("我的第一张漫画")) << "the row is on screen";
    keep("journey-published-comic.png");
}

// Another user's centre shows her standing as the samples give it (小鹿 is followed, and on
// nobody's black list), and a follow taken back and given again moves her fan count one each
// way, as a centre opened afresh reads it.
TEST_F(SampleJourney, AnotherUsersCentreShowsHerStandingAndCountsEachFollow) {
    ASSERT_TRUE(startSignedIn());
    d.tapTab(0);
    d.settle();
    // Each open makes a new centre by name, sets user_id 10004 by key and pushes it; the wait
    // needs both a loaded page and the nickname, so the counts read below come from the service.
    auto openCentre = [&] {
        auto centre = std::dynamic_pointer_cast<OtherUserCenterVC>(ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC"));
        if (!centre) return centre;
        ui::setValueForKey(centre.get(), "user_id", int64_t{10004});
        d.navigation()->pushViewController(centre, true);
        d.advance(ui::ViewController::kPushDuration);
        d.waitFor([&] { return centre->iPage() >= 1 && centre->personInfo.user_nick.has_value(); });
        d.settle();
        return centre;
    };
    // The button toggles the follow; the wait ends when its iStatus reaches the given value, and
    // two seconds more let the notice go before the next step.
    auto tapFollowAndWaitFor = [&](OtherUserCenterVC& centre, int64_t status) {
        d.tap(*centre.friendshipBtn());
        d.waitFor([&] { return centre.friendshipBtn()->iStatus == status; });
        d.advance(2);  // the notice goes
        d.settle();
    };

    auto centre = openCentre();
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->personInfo.user_nick.value_or(""), "小鹿");
    // iStatus 2 is a followed user here; tapping takes the follow back, and the button then shows
    // 1.
    EXPECT_EQ(centre->friendshipBtn()->iStatus, 2) << "followed, not \"remove from the black list\"";
    // The first fan count is the base: with 7 fans, say, the unfollowed reopen must read 6 and the
    // refollowed one 7 again.
    const int64_t fans = centre->personInfo.user_fans_count;
    keep("journey-other-user-centre.png");
    tapFollowAndWaitFor(*centre, 1);
    // Leaving and releasing the centre before reopening makes the next numbers come from a fresh
    // read.
    back();
    centre.reset();

    auto unfollowed = openCentre();
    ASSERT_TRUE(unfollowed);
    EXPECT_EQ(unfollowed->friendshipBtn()->iStatus, 1);
    EXPECT_EQ(unfollowed->personInfo.user_fans_count, fans - 1);
    tapFollowAndWaitFor(*unfollowed, 2);
    back();
    unfollowed.reset();

    auto followed = openCentre();
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->friendshipBtn()->iStatus, 2);
    EXPECT_EQ(followed->personInfo.user_fans_count, fans);
}

}  // namespace sample_journey_test
