#include "ComicPagesTestSupport.h"

#include "platform/base/Date.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "support/PagedListScenarios.h"

namespace comics_test {
namespace {

TEST(NewestCard, ReadsEveryFieldAsText) {
    struct Case {
        const char* name;
        json element;
        ListArticleInfo expected;
    };
    const Case cases[] = {
        {"numbers become decimal text",
         json{{"id", 7001}, {"title", "第1话"}, {"author", "猫"}, {"author_avatar_path", "http://h/a.jpg"},
              {"read_count", 317}, {"online_datetime", "2016-06-01 09:00:00"}, {"author_gender", 2},
              {"featured_image_w", {{"url", "http://h/c.jpg"}}}},
         {"第1话", std::string("http://h/c.jpg"), "7001", "猫", "http://h/a.jpg", "317", "2016-06-01 09:00:00", "2"}},
        {"null picture gives no address",
         json{{"id", "7002"}, {"title", "第2话"}, {"read_count", "12"}, {"author_gender", ""}, {"featured_image_w", nullptr}},
         {"第2话", std::nullopt, "7002", "", "", "12", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = ListArticleInfo::fromReply(c.element);
        EXPECT_EQ(info->article_title, c.expected.article_title);
        EXPECT_EQ(info->feature_img_url, c.expected.feature_img_url);
        EXPECT_EQ(info->article_id, c.expected.article_id);
        EXPECT_EQ(info->author_name, c.expected.author_name);
        EXPECT_EQ(info->author_img_url, c.expected.author_img_url);
        EXPECT_EQ(info->read_count, c.expected.read_count);
        EXPECT_EQ(info->datetime, c.expected.datetime);
        EXPECT_EQ(info->author_gender, c.expected.author_gender);
    }
}

TEST(NewestCard, RelativeTimeRoundsAsPrintfDoes) {
    const std::string published = "2016-06-01 09:00:00";
    const double at = *base::Date::parse(published);
    const struct {
        double minutes;
        const char* text;
    } cases[] = {{4, "刚刚"}, {5, "5分钟前"}, {59.6, "60分钟前"}, {90, "2小时前"}, {30 * 60, "1天前发布"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(ZPCollectionViewController::relativeTime(published, at + c.minutes * 60), c.text);
    }
    // Without a time, or one in another form, the card shows none.
    for (const char* odd : {"", "2016/06/01 09:00", "昨天"}) {
        EXPECT_EQ(ZPCollectionViewController::relativeTime(odd, at), "") << odd;
    }
}

TEST(NewestCard, GenderPicksTheIcon) {
    const struct {
        const char* gender;
        const char* icon;
    } cases[] = {{"1", "male_icon"}, {"2", "female_icon"}, {"0", "gender_icon"}, {"", "gender_icon"}, {"x", "gender_icon"}};
    for (const auto& c : cases) EXPECT_STREQ(ZPCollectionViewController::genderIconName(c.gender), c.icon) << c.gender;
}

TEST(NewestCard, TwoColumnsOfTheScreen) {
    EXPECT_EQ(ZPCollectionViewController::itemSize(320), (gfx::Size{149, 244}));
    const gfx::Size wide = ZPCollectionViewController::itemSize(375);
    EXPECT_DOUBLE_EQ(wide.width, 176.5);
    EXPECT_NEAR(wide.height, 289.03, 0.01);
}

class NewestGridTest : public ComicPagesTest {
protected:
    std::shared_ptr<ZPCollectionViewController> showGrid() {
        auto grid = std::dynamic_pointer_cast<ZPCollectionViewController>(ui::ScreenRegistry::shared().make("Main", "NewestVC"));
        EXPECT_TRUE(grid);
        grid->myDelegate = delegate;
        push(grid);
        return grid;
    }
    bool headerRefreshing(ZPCollectionViewController& grid) { return ui::refreshHeader(*grid.collectionView())->isRefreshing(); }
    bool footerRefreshing(ZPCollectionViewController& grid) { return ui::refreshFooter(*grid.collectionView())->isRefreshing(); }

    std::shared_ptr<RecordingComicDelegate> delegate = std::make_shared<RecordingComicDelegate>();
};

TEST_F(NewestGridTest, LoadsNothingUntilARefreshThenPagesOn) {
    service.replyWhen("list_article", "page", "0", ok(cards(7001, 20)));
    service.replyWhen("list_article", "page", "1", ok(cards(7101, 2)));
    service.reply("list_featured_article", ok(json::array({bannerJson(7005, 5, "胖猫")})));
    auto grid = showGrid();
    driver.settle();
    EXPECT_TRUE(requestsFor("list_article").empty());

    grid->clickRefresh();
    waitForAction("list_featured_article", 1);
    driver.waitFor([&] { return grid->listArticleItems->size() == 20 && grid->myBannerScorll; });
    driver.settle();
    EXPECT_FALSE(headerRefreshing(*grid));
    auto first = requestsFor("list_article");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(*first[0].valueText, R"({"page":0,"type":[2],"category":[76]})");
    EXPECT_EQ(first[0].cookie, test::CookieHeader::Absent);
    EXPECT_EQ(requestsFor("list_featured_article")[0].value(), (json{{"page", 1}}));

    ui::refreshFooter(*grid->collectionView())->beginRefreshing();
    waitForAction("list_article", 2);
    driver.waitFor([&] { return grid->listArticleItems->size() == 22; });
    driver.settle();
    EXPECT_EQ(pagesAsked(requestsFor("list_article")), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(grid->listArticleItems->at(20)->article_id, "7101");
    EXPECT_FALSE(footerRefreshing(*grid));
}

TEST_F(NewestGridTest, AReplyRunsItsCompletionOnce) {
    service.reply("list_article", ok(cards(7001, 20)));
    auto grid = showGrid();
    int runs = 0;
    size_t seen = 0;
    grid->loadData(0, [&](const ListArticleItems& items) {
        ++runs;
        seen = items.size();
    });
    driver.waitFor([&] { return runs > 0; });
    driver.settle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, 20u);
}

// A page of 1,200 cards (20 KB) is read off the main thread and brings its first 1,000, with
// one line for the rest, as every reply's list does.
TEST_F(NewestGridTest, AHugePageIsReadOffTheMainThreadAndCapped) {
    json many = json::array();
    for (int i = 1; i <= 1200; ++i) many.push_back(json{{"id", i}});
    service.reply("list_article", ok(many));
    auto grid = showGrid();
    base::LogCapture log;
    const size_t readOnMain = base::jsonBytesReadOnMainThread();
    size_t seen = 0;
    bool done = false;
    grid->loadData(0, [&](const ListArticleItems& items) {
        seen = items.size();
        done = true;
    });
    driver.waitFor([&] { return done; });
    driver.settle();
    EXPECT_EQ(seen, 1000u);
    EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << "the page was parsed on the main thread";
    EXPECT_TRUE(log.contains("reply list_article: 200 list elements left out (a list keeps its first 1000)"));
}

TEST_F(NewestGridTest, ARefreshWhilePageZeroLoadsAsksOnce) {
    service.reply("list_article", ok(cards(7001, 3)));
    service.reply("list_featured_article", ok(json::array()));
    auto grid = showGrid();
    service.hold("list_article");
    grid->clickRefresh();
    driver.waitFor([&] { return requestsFor("list_article").size() == 1; });
    grid->clickRefresh();
    driver.advanceWhileInFlight(0.5);
    service.release("list_article");
    driver.waitFor([&] { return grid->listArticleItems->size() == 3; });
    driver.settle();
    EXPECT_EQ(requestsFor("list_article").size(), 1u);
    EXPECT_EQ(grid->listArticleItems->size(), 3u);
}

// A page that fails or brings no cards ends its control; the page number moves on only past
// a page that brought cards: after a refresh that failed or brought none the footer asks for
// page 0, and a page that brought nothing is asked again.
TEST_F(NewestGridTest, AFailedOrEmptyPageEndsItsControl) {
    service.reply("list_featured_article", ok(json::array()));
    const struct {
        const char* name;
        test::FakeReply reply;
        int64_t footerAsks;
        bool pageFails;  // a further page with this reply fails ("请求失败")
    } cases[] = {{"failed", test::FakeReply::json("{}", 500), 0, true},
                 {"empty", ok(json::array()), 0, false},
                 {"null", ok(nullptr), 0, true},
                 {"not JSON", test::FakeReply::text("<html>"), 0, true}};
    auto grid = showGrid();
    size_t asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("list_article", c.reply);
        grid->clickRefresh();
        waitForAction("list_article", ++asked);
        driver.waitFor([&] { return !headerRefreshing(*grid); });
        EXPECT_FALSE(headerRefreshing(*grid));
        for (int pull = 0; pull < 2; ++pull) {
            base::LogCapture log;
            ui::refreshFooter(*grid->collectionView())->beginRefreshing();
            waitForAction("list_article", ++asked);
            EXPECT_EQ(log.contains("请求失败"), c.pageFails);
            driver.waitFor([&] { return !footerRefreshing(*grid); });
            EXPECT_FALSE(footerRefreshing(*grid));
            EXPECT_EQ(pagesAsked(requestsFor("list_article")).back(), c.footerAsks);
        }
        EXPECT_TRUE(grid->listArticleItems->empty());
    }
}

// One page on its way at a time: a pull at the bottom while the first page loads asks nothing
// (its footer ends), and a refresh while a further page loads supersedes it: that page's cards
// do not land on the refreshed grid.
TEST_F(NewestGridTest, OnePageOnItsWayAtATime) {
    service.replyWhen("list_article", "page", "0", ok(cards(7001, 4)));
    service.replyWhen("list_article", "page", "1", ok(cards(7101, 2)));
    service.reply("list_featured_article", ok(json::array()));
    auto grid = showGrid();
    auto footer = ui::refreshFooter(*grid->collectionView());
    auto asked = [&](size_t count) {
        driver.waitFor([&] { return requestsFor("list_article").size() >= count; });
    };
    service.hold("list_article");
    grid->clickRefresh();
    asked(1);
    footer->beginRefreshing();
    driver.advanceWhileInFlight(0.1);
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_EQ(requestsFor("list_article").size(), 1u);
    service.release("list_article");
    driver.waitFor([&] { return grid->listArticleItems->size() == 4; });

    service.hold("list_article");
    footer->beginRefreshing();
    asked(2);
    grid->clickRefresh();
    asked(3);
    service.release("list_article");
    driver.waitFor([&] { return !headerRefreshing(*grid) && !footerRefreshing(*grid); });
    driver.settle();
    EXPECT_EQ(pagesAsked(requestsFor("list_article")), (std::vector<int64_t>{0, 1, 0}));
    EXPECT_EQ(grid->listArticleItems->size(), 4u);
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 4);
}

// At the end of the grid a page that brings no cards ends the loading and nothing more is asked
// while the grid rests; the person's next scroll asks for that page again.
TEST_F(NewestGridTest, AnEmptyPageAtTheEndAsksNothingMoreUntilThePersonScrolls) {
    service.replyWhen("list_article", "page", "0", ok(cards(7001, 6)));
    service.replyWhen("list_article", "page", "1", ok(json::array()));
    service.reply("list_featured_article", ok(json::array()));
    auto grid = showGrid();
    grid->clickRefresh();
    driver.waitFor([&] { return grid->listArticleItems->size() == 6; });
    driver.settle();
    auto list = grid->collectionView();
    auto footer = ui::refreshFooter(*list);
    const gfx::Point over = driver.visibleRect(*list)->center();
    // The wheel and 15 s of rest on the clock with replies handled as they come: a grid that
    // kept asking would never let the loop be idle.
    auto answered = [&](size_t count) {
        driver.waitFor([&] {
            const size_t asked = requestsFor("list_article").size();
            return asked > count || (asked == count && !footer->isRefreshing());
        });
    };
    auto restFifteenSeconds = [&] {
        for (int i = 0; i < 300; ++i) driver.advanceWhileInFlight(0.05);
    };
    driver.wheelWhileInFlight(over, {0, 40}, static_cast<int>((list->maximumContentOffset().y - list->contentOffset().y) / 40) + 2);
    answered(2);
    restFifteenSeconds();
    EXPECT_EQ(requestsFor("list_article").size(), 2u);
    EXPECT_FALSE(footer->isRefreshing());

    driver.wheelWhileInFlight(over, {0, 40});
    answered(3);
    restFifteenSeconds();
    EXPECT_EQ(pagesAsked(requestsFor("list_article")), (std::vector<int64_t>{0, 1, 1}));
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_EQ(grid->listArticleItems->size(), 6u);
    // Closed, so that a grid that kept asking stops with it.
    driver.navigation()->popViewControllerAnimated(false);
}

TEST_F(NewestGridTest, CardAndBannerTapsGoToTheContainer) {
    service.reply("list_article", ok(json::array({card(7001, "第1话"), card(7002, "第2话", 1, false)})));
    service.reply("list_featured_article", ok(json::array({bannerJson(7005, 5, "胖猫"), bannerJson(7006, 5, "胖猫2"),
                                                           bannerJson(7007, 5, "胖猫3")})));
    auto grid = showGrid();
    grid->clickRefresh();
    driver.waitFor([&] { return grid->listArticleItems->size() == 2 && grid->myBannerScorll; });
    driver.settle();
    auto items = driver.items(*grid->collectionView());
    ASSERT_EQ(items.size(), 2u);
    auto second = std::dynamic_pointer_cast<ZPCollectionViewCell>(items[1].cell);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->featureImage->image().pixelWidth(), gfx::Image::named("placeHolderImage-article").pixelWidth());
    EXPECT_EQ(second->frame().size, (gfx::Size{149, 244}));
    driver.tap(*second);
    ASSERT_EQ(delegate->cards.size(), 1u);
    EXPECT_EQ(delegate->cards[0]->article_id, "7002");
    EXPECT_EQ(delegate->lists[0], grid->listArticleItems);  // the very list the grid shows

    // The carousel sits in the grid's header.
    auto header = driver.find<ZPSupplimentryView>();
    ASSERT_TRUE(header);
    EXPECT_EQ(grid->myBannerScorll->superview(), header->myHeaderView);
    EXPECT_EQ(grid->myBannerScorll->frame().height(), 140);
    driver.tap(*grid->myBannerScorll);
    ASSERT_EQ(delegate->banners.size(), 1u);
    EXPECT_EQ(delegate->banners[0]->article_id, 7005);
}

// The grid's replies as the paging scenarios write them.
test::PagedList newestGridReplies() {
    test::PagedList l;
    l.name = "newest comics";
    l.action = "list_article";
    l.pageKey = "page";
    l.pageSize = 10;
    l.notAList = ok(json::object());
    l.rows = [](const std::vector<int64_t>& ids) {
        json rows = json::array();
        for (auto id : ids) rows.push_back(card(id, "第1话"));
        return ok(rows);
    };
    l.pageValue = [](int k, const std::vector<int64_t>&) { return std::to_string(k); };
    return l;
}

// The grid as the paging scenarios drive it: pushed, its first page asked by a refresh.
class NewestGridPagingTest : public NewestGridTest {
protected:
    test::PagedList gridList() {
        service.reply("list_featured_article", ok(json::array()));
        test::PagedList l = newestGridReplies();
        l.open = [this] {
            grid = std::dynamic_pointer_cast<ZPCollectionViewController>(ui::ScreenRegistry::shared().make("Main", "NewestVC"));
            grid->myDelegate = delegate;
            auto root = std::make_shared<ui::ViewController>();
            driver.showInNavigation(root);
            driver.settle();
            driver.navigation()->pushViewController(grid, false);
            driver.advanceWhileInFlight(0);
            // Its first page comes with the first refresh.
            grid->clickRefresh();
        };
        l.header = [this] { return std::static_pointer_cast<ui::RefreshControl>(ui::refreshHeader(*grid->collectionView())); };
        l.footer = [this] { return std::static_pointer_cast<ui::RefreshControl>(ui::refreshFooter(*grid->collectionView())); };
        l.shown = [this] {
            std::vector<int64_t> out;
            for (const auto& c : *grid->listArticleItems) out.push_back(std::stoll(c->article_id));
            return out;
        };
        return l;
    }
    std::shared_ptr<ZPCollectionViewController> grid;
};

// The newest grid asked one page at a time (support/PagedListScenarios.h): a pull at the bottom
// during the first page or a pull-down asks nothing, a pull-down supersedes a page on its way,
// and a page that brought no cards is asked again; each page once, in order, each card once.
TEST_F(NewestGridPagingTest, OnePageAtATimeEachPageOnceInOrder) {
    test::expectOnePageAtATime(service, driver, gridList());
}

// A refresh that fails or brings no list of cards: the cards shown stay (the grid used to empty
// itself first and then ask page 2 into the empty grid), and a failed first page leaves page 0
// to ask.
class NewestGridRefreshFaultTest : public NewestGridPagingTest, public ::testing::WithParamInterface<test::RefreshFault> {};

TEST_P(NewestGridRefreshFaultTest, APullDownKeepsTheCards) {
    test::expectAFailedPullDownKeepsTheRows(service, driver, gridList(), GetParam());
}

TEST_P(NewestGridRefreshFaultTest, AFailedFirstPageIsAskedAgain) {
    test::expectAFailedFirstPageIsAskedAgain(service, driver, gridList(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Faults, NewestGridRefreshFaultTest, ::testing::ValuesIn(test::refreshFaults(newestGridReplies())),
                         test::refreshFaultTestName);

// Elements that are no card (not an object, no comic id) are not cards: a page of nothing else
// brings none and is asked again; readable ones beside them show.
TEST_F(NewestGridPagingTest, ElementsWithoutAComicIdAreNoCards) {
    const json unreadable = json::array({1, "x", nullptr, json::array(), json{{"id", "zz"}}, json{{"title", "无号"}}});
    json mixed = unreadable;
    mixed.push_back(card(2001, "第1话"));
    service.queueReply("list_article", ok(cards(1001, 10)));
    service.queueReply("list_article", ok(unreadable));
    service.queueReply("list_article", ok(mixed));
    const test::PagedList l = gridList();
    l.open();
    const auto pull = [&](size_t asked) {
        l.footer()->beginRefreshing();
        driver.waitFor([&] { return requestsFor("list_article").size() >= asked && !l.footer()->isRefreshing(); });
        driver.settle();
    };
    driver.waitFor([&] { return !l.header()->isRefreshing(); });
    pull(2);
    EXPECT_EQ(l.shown().size(), 10u) << "a page of unreadable elements";
    pull(3);
    std::vector<int64_t> expected;
    for (int64_t id = 1001; id <= 1010; ++id) expected.push_back(id);
    expected.push_back(2001);
    EXPECT_EQ(l.shown(), expected);
    EXPECT_EQ(pagesAsked(requestsFor("list_article")), (std::vector<int64_t>{0, 1, 1}));
}

}  // namespace
}  // namespace comics_test
