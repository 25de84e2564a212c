// The featured tab's feeds page one request at a time, with the replies held as on a slow
// network: a pull-up while the first page or a pull-down is loading asks nothing, so every page
// is asked once, in order, and every post shows once; a later page whose rows are not a list is
// a failed page, asked again at the next pull.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "home/HomeScreens.h"
#include "home/JianXuanTuiJianViewController.h"
#include "home/JingXuanGuanZhuViewController.h"
#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/PostsScreens.h"
#include "support/FakeService.h"
#include "support/PagedListScenarios.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"

namespace {

using nlohmann::json;

// Ten posts a page: page p holds posts 10p + 1 … 10p + 10.
test::FakeReply feedPage(int64_t page) {
    json list = json::array();
    for (int64_t id = page * 10 + 1; id <= page * 10 + 10; ++id) {
        list.push_back({{"article_id", id},
                        {"type", 0},
                        {"theme_id", 57},
                        {"name", "每日一画"},
                        {"nickname", "作者"},
                        {"user_id", 7},
                        {"article", {{"description", "帖子" + std::to_string(id)}, {"createtime", "2016-06-01 10:20:00"}}}});
    }
    return test::FakeReply::json(json{{"status", true}, {"result", list}}.dump());
}

std::vector<int64_t> feedIds(int64_t first, int64_t last) {
    std::vector<int64_t> ids;
    for (int64_t id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

// A signed-in reader, the feeds' screens registered and served by `service`, no banner.
void signedInWithFeeds(test::FakeService& service, test::UiDriver& driver) {
    net::CookieJar::shared().removeAll();
    base::Settings::shared().setString("serviceBaseAddress", service.appBase());
    posts::registerPostsScreens();
    home::registerHomeScreens();
    ZpUser user;
    user.user_id = 9;
    user.user_nick = "看帖的人";
    user.user_cookie = "ZGBSESSION=own";
    user.finished_register = 1;
    user.synchronize();
    driver.useService(service);
    service.reply("list_recommend_banner", test::FakeReply::json(R"({"status":true,"result":[]})"));
}

struct Feed {
    const char* name;
    const char* action;
    std::function<std::shared_ptr<JingXuanFeedViewController>()> make;
};

const std::vector<Feed>& feeds() {
    static const std::vector<Feed> all = {
        {"推荐", "list_recommend_article", [] { return std::make_shared<JianXuanTuiJianViewController>(); }},
        {"关注", "list_friend_article", [] { return std::make_shared<JingXuanGuanZhuViewController>(); }},
    };
    return all;
}

class FeedPagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        signedInWithFeeds(service, driver);
        // Pages 0 and 2 by their number; page 1 is the standing reply, so a test can queue
        // other replies for it.
        for (const auto& feed : feeds()) {
            service.reply(feed.action, feedPage(1));
            for (int64_t page : {0, 2}) service.replyWhen(feed.action, "page", std::to_string(page), feedPage(page));
        }
        driver.showInNavigation(std::make_shared<ui::ViewController>());
    }
    void TearDown() override {
        base::RunLoop::main().runUntilIdle();
        ZpUser::logout();
    }

    // The feed pushed with its first page held: its pull-down has asked page 0.
    std::shared_ptr<JingXuanFeedViewController> pushHeld(const Feed& feed) {
        service.hold(feed.action);
        auto page = feed.make();
        driver.navigation()->pushViewController(page, false);
        driver.waitFor([&] { return asked(feed).size() == 1; });
        return page;
    }
    // A pull-up while the replies are held: the screen's footer starts as a drag or the wheel
    // starts it.
    void pullUpWhileHeld(JingXuanFeedViewController& page) {
        page.footer()->beginRefreshing();
        driver.advanceWhileInFlight(0.5);
    }
    void pullUp(const Feed& feed, JingXuanFeedViewController& page) {
        const size_t before = asked(feed).size();
        page.footer()->beginRefreshing();
        driver.waitFor([&] { return asked(feed).size() == before + 1; });
        driver.settle();
    }
    void release(const Feed& feed) {
        service.release(feed.action);
        driver.settle();
    }
    std::vector<int64_t> asked(const Feed& feed) const {
        std::vector<int64_t> pages;
        for (const auto& request : service.requestsFor(feed.action)) pages.push_back(request.value().value("page", int64_t{-1}));
        return pages;
    }
    static std::vector<int64_t> shown(JingXuanFeedViewController& page) {
        std::vector<int64_t> ids;
        for (const auto& post : page.arrayListArticles) ids.push_back(post->article_id);
        return ids;
    }

    test::FakeService service;
    test::UiDriver driver;
};

TEST_F(FeedPagingTest, APullDuringTheFirstPageAsksNothingAndEveryPageComesOnce) {
    for (const auto& feed : feeds()) {
        SCOPED_TRACE(feed.name);
        service.clearRequests();
        auto page = pushHeld(feed);
        pullUpWhileHeld(*page);
        EXPECT_EQ(asked(feed), (std::vector<int64_t>{0}));
        EXPECT_FALSE(page->footer()->isRefreshing());
        release(feed);
        EXPECT_EQ(shown(*page), feedIds(1, 10));

        pullUp(feed, *page);
        pullUp(feed, *page);
        EXPECT_EQ(asked(feed), (std::vector<int64_t>{0, 1, 2}));
        EXPECT_EQ(shown(*page), feedIds(1, 30));
        EXPECT_EQ(page->tabView->numberOfRowsInSection(0), 30);
        driver.navigation()->popViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(FeedPagingTest, APullDuringAPullDownAsksNothingAndThePullDownsPageIsShownOnce) {
    for (const auto& feed : feeds()) {
        SCOPED_TRACE(feed.name);
        service.clearRequests();
        auto page = pushHeld(feed);
        release(feed);
        pullUp(feed, *page);
        ASSERT_EQ(shown(*page), feedIds(1, 20));

        service.hold(feed.action);
        page->header()->beginRefreshing();
        driver.waitFor([&] { return asked(feed).size() == 3; });
        pullUpWhileHeld(*page);
        pullUpWhileHeld(*page);
        EXPECT_EQ(asked(feed), (std::vector<int64_t>{0, 1, 0}));
        release(feed);
        EXPECT_FALSE(page->header()->isRefreshing());
        EXPECT_EQ(shown(*page), feedIds(1, 10));

        pullUp(feed, *page);
        EXPECT_EQ(asked(feed), (std::vector<int64_t>{0, 1, 0, 1}));
        EXPECT_EQ(shown(*page), feedIds(1, 20));

        // A pull-up on its way when a pull-down starts: its page belongs to the list replaced.
        service.hold(feed.action);
        page->footer()->beginRefreshing();
        driver.waitFor([&] { return asked(feed).size() == 5; });
        page->header()->beginRefreshing();
        driver.waitFor([&] { return asked(feed).size() == 6; });
        release(feed);
        EXPECT_EQ(asked(feed), (std::vector<int64_t>{0, 1, 0, 1, 2, 0}));
        EXPECT_FALSE(page->footer()->isRefreshing());
        EXPECT_EQ(shown(*page), feedIds(1, 10));
        pullUp(feed, *page);
        EXPECT_EQ(asked(feed).back(), 1);
        EXPECT_EQ(shown(*page), feedIds(1, 20));
        driver.navigation()->popViewControllerAnimated(false);
        driver.settle();
    }
}

// "status" true with rows that are not a list: the failure notice, nothing added, and the same
// page asked at the next pull (it used to read as an empty page and the next pull skipped it).
TEST_F(FeedPagingTest, ALaterPageWhoseRowsAreNotAListIsAFailedPageAskedAgain) {
    for (const auto& feed : feeds()) {
        SCOPED_TRACE(feed.name);
        service.clearRequests();
        auto page = pushHeld(feed);
        release(feed);
        for (const char* notAList : {R"({"status":true,"result":{"list":[]}})", R"({"status":true})"}) {
            SCOPED_TRACE(notAList);
            service.queueReply(feed.action, test::FakeReply::json(notAList));
            pullUp(feed, *page);
            EXPECT_EQ(asked(feed).back(), 1);
            EXPECT_EQ(driver.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
            EXPECT_EQ(shown(*page), feedIds(1, 10));
            EXPECT_EQ(page->iPageNO(), 1);
            driver.advance(2);
        }
        pullUp(feed, *page);
        EXPECT_EQ(asked(feed), (std::vector<int64_t>{0, 1, 1, 1}));
        EXPECT_EQ(shown(*page), feedIds(1, 20));
        driver.navigation()->popViewControllerAnimated(false);
        driver.settle();
    }
}

// A next page whose rows cannot be read (no post number among them) is no page: no post with
// number 0 is added, and the same page is asked at the next pull (it used to count the five
// elements as rows and move on to the page after).
TEST_F(FeedPagingTest, ANextPageOfRowsThatCannotBeReadIsAskedAgain) {
    const Feed& feed = feeds()[0];
    auto page = pushHeld(feed);
    release(feed);
    service.queueReply(feed.action, test::FakeReply::json(R"({"status":true,"result":[1,"x",null,[],{"article_id":"zz"}]})"));
    pullUp(feed, *page);
    EXPECT_EQ(shown(*page), feedIds(1, 10));
    EXPECT_EQ(page->iPageNO(), 1);
    pullUp(feed, *page);
    EXPECT_EQ(asked(feed), (std::vector<int64_t>{0, 1, 1}));
    EXPECT_EQ(shown(*page), feedIds(1, 20));
}

// A refresh of either feed that fails or brings no list (support/PagedListScenarios.h): a
// pull-down with two pages shown keeps them and the next pull-up asks page 2; a first page
// that meets it leaves page 0 to the next pull. A reply with no list used to read as an empty
// first page: the feed was emptied (two pages shown, the pull-up then showed page 0 alone).
class FeedRefreshFaultTest : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override {
        signedInWithFeeds(service, driver);
        driver.showInNavigation(std::make_shared<ui::ViewController>());
        driver.settle();
    }
    void TearDown() override {
        base::RunLoop::main().runUntilIdle();
        ZpUser::logout();
    }

    test::PagedList list() {
        const Feed& feed = feeds()[static_cast<size_t>(std::get<0>(GetParam()))];
        test::PagedList l;
        l.name = feed.name;
        l.action = feed.action;
        l.pageKey = "page";
        l.pageSize = 10;
        l.open = [this, &feed] {
            page = feed.make();
            driver.navigation()->pushViewController(page, false);
        };
        l.header = [this] { return std::static_pointer_cast<ui::RefreshControl>(page->header()); };
        l.footer = [this] { return std::static_pointer_cast<ui::RefreshControl>(page->footer()); };
        l.rows = [](const std::vector<int64_t>& ids) {
            json list = json::array();
            for (auto id : ids) {
                list.push_back({{"article_id", id},
                                {"type", 0},
                                {"user_id", 7},
                                {"nickname", "作者"},
                                {"article", {{"description", "帖子"}, {"createtime", "2016-06-01 10:20:00"}}}});
            }
            return test::FakeReply::json(json{{"status", true}, {"result", list}}.dump());
        };
        l.notAList = test::FakeReply::json(R"({"status":true,"result":{}})");
        l.pageValue = [](int k, const std::vector<int64_t>&) { return std::to_string(k); };
        l.shown = [this] {
            std::vector<int64_t> ids;
            for (const auto& post : page->arrayListArticles) ids.push_back(post->article_id);
            return ids;
        };
        l.failureText = "哎呀糟糕，网络不通Kiru爬不过去鸟！";
        return l;
    }
    test::RefreshFault fault(const test::PagedList& l) const {
        return test::refreshFaults(l)[static_cast<size_t>(std::get<1>(GetParam()))];
    }

    test::FakeService service;
    test::UiDriver driver;
    std::shared_ptr<JingXuanFeedViewController> page;
};

TEST_P(FeedRefreshFaultTest, AFailedPullDownKeepsThePostsShown) {
    const auto l = list();
    test::expectAFailedPullDownKeepsTheRows(service, driver, l, fault(l));
}

TEST_P(FeedRefreshFaultTest, AFailedFirstPageIsAskedAgain) {
    const auto l = list();
    test::expectAFailedFirstPageIsAskedAgain(service, driver, l, fault(l));
}

std::string feedFaultName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    static const char* const feed[] = {"recommended", "following"};
    static const char* const fault[] = {"reset", "http500", "cut_body", "not_json", "status_only", "not_a_list"};
    return std::string(feed[std::get<0>(info.param)]) + "_" + fault[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Faults, FeedRefreshFaultTest, ::testing::Combine(::testing::Values(0, 1), ::testing::Range(0, 6)),
                         feedFaultName);

}  // namespace
