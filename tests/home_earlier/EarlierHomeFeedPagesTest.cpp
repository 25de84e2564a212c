// The earlier elite and mine feeds: pages and cards, the one-time sign-out, the mine feed's
// sign-in states, and the change lists applied when a feed comes back into view.
#include "EarlierFeedsTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "kit/ShowMaskRecord.h"
#include "platform/ui/ImageView.h"
#include "support/TestEnv.h"

namespace earlier_feeds_test {
namespace {

class EarlierHomeFeedPagesTest : public EarlierFeedTest {
protected:
    void pullUp() {
        feed->refreshFooter()->beginRefreshing();
        driver.advance(0.05);
        waitUntilLoaded();
    }
    void pullDown() {
        feed->beginTableViewHeaderRefresh();
        driver.advance(0.05);
        waitUntilLoaded();
    }
    std::vector<int64_t> cardsOf(const std::vector<int64_t>& list) {
        std::vector<int64_t> out;
        int64_t posts = 0;
        for (auto id : list) {
            if (id >= 0) ++posts;
            else out.push_back(posts * 100 - id);  // post count × 100 + card number
        }
        return out;
    }
};

TEST_F(EarlierHomeFeedPagesTest, CardsFollowFixedPostCounts) {
    struct Case {
        int themes, groups;
        std::vector<int64_t> firstPage, secondPage;  // post count × 100 + |marker|
    };
    const Case cases[] = {
        {3, 5, {301, 602, 811, 903, 1212, 1613, 2014}, {2401, 2415, 2702, 3003}},
        {2, 0, {301, 602}, {2401, 2702}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.themes);
        service.reply("list_singlepic2", ok(feedPosts(1000, 20)));
        service.replyWhen("list_singlepic2", "page", "1", ok(feedPosts(2000, 20)));
        service.replyWhen("list_singlepic2", "page", "2", ok(feedPosts(3000, 20)));
        service.reply("list_singlepic2_theme_in_singlepic2", ok(feedThemes(c.themes)));
        service.reply("list_group", ok(feedGroups(c.groups)));
        auto elite = openElite();
        ASSERT_TRUE(elite);
        EXPECT_EQ(cardsOf(ids()), c.firstPage);
        EXPECT_EQ(elite->vidOraCount, 20);
        pullUp();
        auto all = c.firstPage;
        all.insert(all.end(), c.secondPage.begin(), c.secondPage.end());
        EXPECT_EQ(cardsOf(ids()), all);
        EXPECT_EQ(elite->mPage(), 1);
        // No card after the 30th post of a pull-down cycle.
        pullUp();
        EXPECT_EQ(cardsOf(ids()), all);
        EXPECT_EQ(elite->vidOraCount, 60);
        expectTableMatchesPosts();
        // A pull-down starts over: page 0 replaces the list and the count.
        pullDown();
        EXPECT_EQ(cardsOf(ids()), c.firstPage);
        EXPECT_EQ(elite->vidOraCount, 20);
        EXPECT_EQ(elite->mPage(), 0);
        driver.tapBack();
        feed.reset();
    }
    EXPECT_EQ(requestsFor("list_singlepic2").front().value(), json::parse(R"({"page":"0","ostype":"1"})"));
    EXPECT_TRUE(inconsistencies.empty());
}

TEST_F(EarlierHomeFeedPagesTest, FailuresKeepTheListAndAnEmptyPageEndsTheFeed) {
    const auto refused = test::FakeReply::json(R"({"status":false,"result":null,"error":{"errno":5,"message":"x"}})");
    // Two posts leave the last one in view: the next page is asked at once, and it fails.
    service.replyWhen("list_singlepic2", "page", "1", refused);
    auto elite = openElite();
    ASSERT_TRUE(elite);
    EXPECT_EQ(pageRequests("list_singlepic2", 1), 1u);
    EXPECT_EQ(ids(), (std::vector<int64_t>{801, 802}));
    EXPECT_EQ(elite->mPage(), 0);
    EXPECT_EQ(elite->vidOraCount, 2);
    EXPECT_EQ(driver.hudText(), "加载失败，请检查网络！");
    driver.advance(1.6);
    EXPECT_EQ(driver.hudText(), "");
    // A refused post list, a reply that is no JSON, a lost connection on a pull-down: the list
    // shown before stays.
    test::FakeReply dropped;
    dropped.drop = true;
    for (const auto& failure : {refused, test::FakeReply::text("<html>"), dropped}) {
        service.reply("list_singlepic2", failure);
        pullDown();
        EXPECT_EQ(ids(), (std::vector<int64_t>{801, 802}));
        EXPECT_EQ(elite->mPage(), 0);
        EXPECT_EQ(driver.hudText(), "加载失败，请检查网络！");
        driver.advance(1.6);
    }
    // An empty page 0 empties the list and ends the feed.
    service.reply("list_singlepic2", ok(json::array()));
    pullDown();
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(table().numberOfSections(), 0);
    EXPECT_TRUE(elite->refreshFooter()->isHidden());
    EXPECT_TRUE(inconsistencies.empty());
}

TEST_F(EarlierHomeFeedPagesTest, AReplyIsAppliedForTheRequestItAnswers) {
    service.reply("list_singlepic2", ok(feedPosts(801, 6)));
    service.replyWhen("list_singlepic2", "page", "1", ok(feedPosts(850, 2)));
    auto elite = openElite();
    ASSERT_TRUE(elite);
    ASSERT_EQ(requestsFor("list_singlepic2").size(), 1u);
    // A pull-up in flight when a pull-down starts: its page belongs to the list replaced.
    service.hold("list_singlepic2");
    elite->refreshFooter()->beginRefreshing();
    driver.advanceWhileInFlight(0.05);
    waitForHeld("list_singlepic2", 2);
    elite->refreshHeader()->beginRefreshing();
    driver.advanceWhileInFlight(0.05);
    waitForHeld("list_singlepic2", 3);
    service.release("list_singlepic2");
    waitUntilLoaded();
    EXPECT_EQ(ids().size(), 6u);
    EXPECT_EQ(ids().back(), 806);
    EXPECT_EQ(elite->mPage(), 0);
    // The re-tap does nothing while a pull-up runs.
    service.hold("list_singlepic2");
    elite->refreshFooter()->beginRefreshing();
    driver.advanceWhileInFlight(0.05);
    waitForHeld("list_singlepic2", 4);
    elite->beginTableViewHeaderRefresh();
    driver.advanceWhileInFlight(0.1);
    EXPECT_FALSE(elite->refreshHeader()->isRefreshing());
    service.release("list_singlepic2");
    waitUntilLoaded();
    EXPECT_EQ(requestsFor("list_singlepic2").size(), 4u);
    EXPECT_EQ(ids().size(), 8u);
    EXPECT_EQ(ids().back(), 851);
    EXPECT_EQ(elite->mPage(), 1);
    // A second appearance does not pull down by itself.
    reappear();
    driver.advance(0.1);
    EXPECT_EQ(requestsFor("list_singlepic2").size(), 4u);
}

TEST_F(EarlierHomeFeedPagesTest, UpgradeSignOutRunsOnceForOldVersions) {
    struct Case {
        const char* stored;  // nullptr: no entry
        bool signsOut;
    };
    // The parts are read as one number: 1.5.10.1 is 15101, above 1691.
    const Case cases[] = {{"1.6.9.1", true}, {"1.5.10.1", false}, {"1.7.0.0", false}, {"1.7.0.1", false}, {"beta", false},
                          {nullptr, false}};
    EXPECT_EQ(ShowMaskRecord::versionText(), "1.7.0.1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        signIn(10001);
        auto& defaults = base::UserDefaults::standard();
        defaults.setObject("cookie_key", "ZGBSESSION=own");
        defaults.setObject("uid", 10001);
        json record = {{"homeMaskShow", "1.0.0.1"}};
        if (c.stored) record["expressionMaskShow"] = c.stored;
        defaults.setObject("showMask", record);
        net::CookieJar::shared().storeSetCookieHeaders({"ZGBSESSION=own; Path=/"}, service.baseUrl());
        const size_t logouts = requestsFor("logout").size();
        openElite();
        waitForAction("logout", logouts + (c.signsOut ? 1 : 0));
        EXPECT_EQ(requestsFor("logout").size(), logouts + (c.signsOut ? 1 : 0));
        EXPECT_EQ(ZpUser::currentZpUser() == nullptr, c.signsOut);
        EXPECT_EQ(defaults.objectForKey("uid").has_value(), !c.signsOut);
        EXPECT_EQ(defaults.objectForKey("cookie_key").has_value(), !c.signsOut);
        auto stored = defaults.dictionaryForKey("showMask");
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored)["homeMaskShow"], "1.0.0.1");
        if (c.signsOut) {
            EXPECT_EQ((*stored)["expressionMaskShow"], "1.7.0.1");
            EXPECT_EQ(requestsFor("logout").back().cookieValue, "ZGBSESSION=own");
            EXPECT_EQ(feed->currentUserId, 0);
            // Signed out for good: the next request carries no cookie, the next appearance
            // signs out nobody again.
            pullDown();
            EXPECT_EQ(requestsFor("list_singlepic2").back().cookie, test::CookieHeader::Absent);
            reappear();
            driver.advance(0.1);
            EXPECT_EQ(requestsFor("logout").size(), logouts + 1);
        } else if (c.stored) {
            EXPECT_EQ((*stored)["expressionMaskShow"], c.stored);
        } else {
            EXPECT_FALSE(stored->contains("expressionMaskShow"));
        }
        driver.tapBack();
        feed.reset();
    }
    EXPECT_EQ(HomeEliteTableVC::versionNumber("1.5.10.1"), 15101);
    EXPECT_EQ(HomeEliteTableVC::versionNumber("v1.6"), 16);
    EXPECT_FALSE(HomeEliteTableVC::versionNumber("..."));
}

TEST_F(EarlierHomeFeedPagesTest, MineFeedFollowsTheSignInState) {
    // First appearance signed out: no header or footer, the placeholder, and page 0 is asked.
    service.reply("list_my_article", ok(json::array()));
    auto mine = openMine();
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->refreshHeader()->isHidden());
    EXPECT_TRUE(mine->refreshFooter()->isHidden());
    EXPECT_FALSE(mine->backImage->isHidden());
    EXPECT_EQ(mine->backImage->frame(), gfx::Rect(80, (568 - 160) / 3.0, 160, 160));
    ASSERT_EQ(pageRequests("list_my_article", 0), 1u);
    EXPECT_EQ(requestsFor("list_my_article").front().valueText.value_or(""), R"({"page":0, "type":[2], "mine":0})");

    // Signed in: page 0 at the next appearance, the placeholder goes.
    service.reply("list_my_article", ok(json::array({feedPost(901, 10002), feedPost(902, 10001, "我的", 2)})));
    signIn(10001);
    reappear();
    driver.waitFor([&] { return pageRequests("list_my_article", 0) == 2; });
    waitUntilLoaded();
    EXPECT_EQ(ids(), (std::vector<int64_t>{901, 902}));
    EXPECT_TRUE(mine->backImage->isHidden());
    EXPECT_FALSE(mine->refreshHeader()->isHidden());
    // The same user again: nothing is asked.
    reappear();
    driver.advance(0.2);
    EXPECT_EQ(pageRequests("list_my_article", 0), 2u);
    // The last post in view asked for the next page: empty, it ends the feed and is the page a
    // pull-up asks next after a pull-down shows the footer again; no cards, ever.
    waitUntilLoaded();
    EXPECT_EQ(pageRequests("list_my_article", 1), 1u);
    EXPECT_EQ(mine->mPage(), 0);
    EXPECT_TRUE(mine->refreshFooter()->isHidden());
    for (auto id : ids()) EXPECT_GE(id, 0);

    // Signed out: the list goes, the placeholder comes back.
    ZpUser::logout();
    reappear();
    driver.advance(0.1);
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(table().numberOfSections(), 0);
    EXPECT_FALSE(mine->backImage->isHidden());
    EXPECT_TRUE(mine->refreshHeader()->isHidden());
    // Another user: page 0 again.
    signIn(10005);
    const size_t before = pageRequests("list_my_article", 0);
    reappear();
    driver.waitFor([&] { return pageRequests("list_my_article", 0) == before + 1; });
    waitUntilLoaded();
    EXPECT_EQ(ids(), (std::vector<int64_t>{901, 902}));
}

TEST_F(EarlierHomeFeedPagesTest, MineReloadNotificationIsServedAtTheNextAppearance) {
    signIn(10001);
    auto mine = openMine();
    ASSERT_TRUE(mine);
    struct Case {
        std::vector<const char*> flags;  // in order
        bool loads;
    };
    const Case cases[] = {{{"needReload"}, true}, {{"needReload", "needNotReload"}, false}, {{"other"}, false}, {{}, false}};
    for (const auto& c : cases) {
        const size_t before = pageRequests("list_my_article", 0);
        for (const char* flag : c.flags)
            base::NotificationCenter::defaultCenter().post("homeMineNotification", nullptr, json{{"fromFlag", flag}});
        driver.advance(0.1);
        EXPECT_EQ(pageRequests("list_my_article", 0), before);  // nothing at once
        reappear();
        driver.advance(0.1);
        waitUntilLoaded();
        EXPECT_EQ(pageRequests("list_my_article", 0), before + (c.loads ? 1 : 0));
    }
}

// ---- change lists

TEST_F(EarlierHomeFeedPagesTest, LikesMadeElsewhereShowOnReappearance) {
    signIn(10001);
    const json mine = json::array({json{{"user_id", 10001}}});
    service.reply("list_singlepic2",
                  ok(json::array({feedPost(801, 10002, "", 1, true, mine), feedPost(801, 10002), feedPost(802, 10003, "d", 1, true, mine),
                                  feedPost(803, 10003, "", 1, true, json::array({json{{"user_id", 9}}})), feedPost(804, 10003)})));
    openElite();
    auto& state = AppState::shared();
    state.recordLike(801, true);   // the first copy is liked already: the second one changes
    state.recordLike(802, false);  // the only like goes: the likers row with it
    state.recordLike(803, false);  // the user was not among the likers held: the count drops all the same
    state.recordLike(804, false);  // already so: nothing
    reappear();
    EXPECT_EQ(post(0).like_count, 1);
    EXPECT_TRUE(post(1).isLiked);
    EXPECT_EQ(post(1).like_count, 1);
    ASSERT_FALSE(post(1).listLikeUser->empty());
    EXPECT_EQ(post(1).listLikeUser->front()->like_user_id, 10001);
    EXPECT_EQ(post(1).listLikeUser->front()->like_portrait.value_or(""), "me.jpg");
    EXPECT_EQ(table().numberOfRowsInSection(1), 4);
    EXPECT_FALSE(post(2).isLiked);
    EXPECT_EQ(post(2).like_count, 0);
    EXPECT_TRUE(post(2).listLikeUser->empty());
    EXPECT_EQ(table().numberOfRowsInSection(2), 4);
    EXPECT_EQ(post(3).like_count, 0);
    EXPECT_EQ(post(3).listLikeUser->size(), 1u);
    EXPECT_EQ(post(4).like_count, 0);
    expectTableMatchesPosts();
    // Applied again at the next appearance: nothing left to change.
    reappear();
    EXPECT_EQ(post(1).like_count, 1);
    EXPECT_EQ(post(0).like_count, 1);
    EXPECT_TRUE(inconsistencies.empty());
}

TEST_F(EarlierHomeFeedPagesTest, DeletionsASecondLaterFollowsInTheEliteFeedOnly) {
    signIn(10001);
    service.reply("list_singlepic2", ok(json::array({feedPost(801, 10002), feedPost(802, 10003), feedPost(801, 10002)})));
    service.reply("list_my_article", ok(json::array({feedPost(801, 10002), feedPost(803, 10002)})));
    for (bool elite : {true, false}) {
        SCOPED_TRACE(elite);
        AppState::shared().initGlobalArray();
        elite ? (void)openElite() : (void)openMine();
        auto& state = AppState::shared();
        state.recordDeletedVidOra(801);
        state.recordFriendship(10002, true);
        reappear();
        driver.advance(0.9);
        EXPECT_EQ(ids().front(), 801);
        driver.advance(0.2);
        driver.settle();
        // One copy per appearance.
        EXPECT_EQ(ids(), (elite ? std::vector<int64_t>{802, 801} : std::vector<int64_t>{803}));
        bool followed = false;
        for (auto& p : feed->arrayAllVidOra)
            if (p->author_id == 10002) followed = p->is_m_friend;
        EXPECT_EQ(followed, elite);
        expectTableMatchesPosts();
        driver.tapBack();
        feed.reset();
    }
}

TEST_F(EarlierHomeFeedPagesTest, AnEmptyFeedAppliesNothing) {
    service.reply("list_singlepic2", ok(json::array()));
    openElite();
    AppState::shared().recordDeletedVidOra(801);
    AppState::shared().recordLike(801, true);
    reappear();
    driver.advance(1.5);
    EXPECT_EQ(AppState::shared().globalDeleteVidOraIdsSnapshot().size(), 1u);
    EXPECT_EQ(AppState::shared().globalLikeVidOraIdsSnapshot().size(), 1u);
    EXPECT_TRUE(ids().empty());
}

// The two feeds as people see them: to $ZGB_SNAPSHOT_DIR when it is set
// ("home-earlier-elite.png", "home-earlier-elite-card.png", "home-earlier-mine.png"), else the
// case's folder.
TEST_F(EarlierHomeFeedPagesTest, Pictures) {
    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    const std::filesystem::path folder = dir ? std::filesystem::path(dir) : test::tempDir();
    signIn(10001);
    service.reply("list_singlepic2", ok(json::array({feedPost(801, 10002, "今天画了一只猫", 2, false,
                                                              json::array({json{{"user_id", 5}}, json{{"user_id", 6}}})),
                                                     feedPost(802, 10003), feedPost(803, 10001)})));
    service.reply("list_singlepic2_theme_in_singlepic2", ok(feedThemes(3)));
    openElite();
    driver.advance(1.0);
    EXPECT_FALSE(driver.screenshot(folder / "home-earlier-elite.png").isNull());
    // The theme card after the third post.
    table().scrollToRowAtIndexPath(ui::IndexPath::forRow(0, 3), ui::TableViewScrollPosition::Middle, false);
    driver.settle();
    EXPECT_FALSE(driver.screenshot(folder / "home-earlier-elite-card.png").isNull());
    driver.tapBack();
    feed.reset();
    openMine();
    driver.advance(1.0);
    EXPECT_FALSE(driver.screenshot(folder / "home-earlier-mine.png").isNull());
}

}  // namespace
}  // namespace earlier_feeds_test
