// The earlier home feeds asked one page at a time (support/PagedListScenarios.h): the second
// generation's elite and mine feeds and the first generation's mine feed; and the second
// generation's paging trigger, which asks no more after a page that brought no rows until the
// person scrolls again.
#include "EarlierFeedsTestSupport.h"
#include "FirstGenerationFeedSupport.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "support/PagedListScenarios.h"

namespace earlier_feed_paging_test {

using nlohmann::json;

std::string pageNumber(int k, const std::vector<int64_t>&) { return std::to_string(k); }

class SecondGenerationFeedPagingTest : public earlier_feeds_test::EarlierFeedTest,
                                       public ::testing::WithParamInterface<const char*> {
protected:
    test::PagedList list(const std::string& name) {
        test::PagedList l;
        l.name = name;
        l.action = name == "elite feed" ? "list_singlepic2" : "list_my_article";
        l.pageKey = "page";
        l.pageSize = 6;
        l.open = [this, identifier = name == "elite feed" ? "homeEliteTableVC" : "homeMineTableVC"] {
            signIn(10001);
            driver.showInNavigation(std::make_shared<ui::ViewController>());
            driver.settle();
            feed = std::dynamic_pointer_cast<HomeVidOraFeedTableVC>(ui::ScreenRegistry::shared().make("Main", identifier));
            driver.navigation()->pushViewController(feed, false);
        };
        l.header = [this] { return feed->refreshHeader(); };
        l.footer = [this] { return feed->refreshFooter(); };
        l.rows = [](const std::vector<int64_t>& ids) {
            json posts = json::array();
            for (auto id : ids) posts.push_back(earlier_feeds_test::feedPost(id, 10002));
            return earlier_feeds_test::ok(std::move(posts));
        };
        l.notAList = earlier_feeds_test::ok(json::object());
        l.pageValue = pageNumber;
        l.shown = [this] { return ids(); };
        l.failureText = "加载失败，请检查网络！";
        return l;
    }
};

TEST_P(SecondGenerationFeedPagingTest, OnePageAtATime) { test::expectOnePageAtATime(service, driver, list(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Feeds, SecondGenerationFeedPagingTest, ::testing::Values("elite feed", "mine feed"),
                         [](const auto& info) { return std::string(info.param).substr(0, 4); });

class SecondGenerationFeedTriggerTest : public earlier_feeds_test::EarlierFeedTest {};

// The last post about to show starts the next page; a page that brings no rows (here: fails)
// is not asked again by the same rows shown again (a reload, the change lists' reload) until
// the person scrolls again. The feed rests at its top: its footer stays out of view.
TEST_F(SecondGenerationFeedTriggerTest, APageThatBroughtNoRowsWaitsForTheNextScroll) {
    service.reply("list_singlepic2", earlier_feeds_test::ok(earlier_feeds_test::feedPosts(801, 6)));
    service.replyWhen("list_singlepic2", "page", "1", test::FakeReply::text("gateway down", "text/plain", 502));
    auto elite = openElite();
    ASSERT_TRUE(elite);
    ASSERT_EQ(pageRequests("list_singlepic2", 1), 0u);
    const long last = static_cast<long>(elite->arrayAllVidOra.size()) - 1;
    const auto lastRow = ui::IndexPath::forRow(table().numberOfRowsInSection(last) - 1, last);
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    const auto lastRowShows = [&](int times) {
        for (int i = 0; i < times; ++i) {
            elite->willDisplayCell(table(), *cell, lastRow);
            driver.advance(0.5);
            waitUntilLoaded();
        }
    };
    lastRowShows(20);
    EXPECT_EQ(pageRequests("list_singlepic2", 1), 1u);
    // The person scrolls: the next time the end shows, the page is asked once more.
    elite->scrollViewWillBeginDragging(table());
    lastRowShows(20);
    EXPECT_EQ(pageRequests("list_singlepic2", 1), 2u);
}

class FirstGenerationFeedPagingTest : public first_gen_feed_test::FeedTest {};

TEST_F(FirstGenerationFeedPagingTest, TheMineFeedAsksOnePageAtATime) {
    std::shared_ptr<ZPMinePageVC> mine;
    test::PagedList l;
    l.name = "first-generation mine feed";
    l.action = "list_my_article";
    l.pageKey = "page";
    l.pageSize = 6;
    l.open = [&] {
        d.showInNavigation(std::make_shared<ui::ViewController>());
        d.settle();
        mine = std::dynamic_pointer_cast<ZPMinePageVC>(ui::ScreenRegistry::shared().make("Main", ZPMinePageVC::kIdentifier));
        mine->delegate = container;
        mine->hud = container;
        d.navigation()->pushViewController(mine, false);
    };
    l.header = [&] { return mine->refreshHeader(); };
    l.footer = [&] { return mine->refreshFooter(); };
    l.rows = [](const std::vector<int64_t>& ids) {
        json posts = json::array();
        for (auto id : ids) posts.push_back(first_gen_feed_test::post(id));
        return first_gen_feed_test::okReply(std::move(posts));
    };
    l.notAList = first_gen_feed_test::okReply(json::object());
    l.pageValue = pageNumber;
    l.shown = [&] {
        std::vector<int64_t> ids;
        for (const auto& post : mine->dataArray) ids.push_back(post->xx_id.integerValue());
        return ids;
    };
    l.failureText = "网络访问失败";
    l.notice = [&] { return container->messages.empty() ? std::string() : container->messages.back(); };
    test::expectOnePageAtATime(service, d, l);
}

}  // namespace earlier_feed_paging_test
