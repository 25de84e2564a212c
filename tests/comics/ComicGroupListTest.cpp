/*
 * Tests the comic group list screen (ZPCarttonListTableVC): its static row-height and banner-fill
 * helpers, and its live behaviour against a scripted service answering "list_rec_group",
 * "list_group" and "list_featured_group". The fixture scripts those replies and a reader segue
 * before any list exists, because pushing the list starts its first loads at once. showList then
 * waits until the recommended groups, page 0 and the carousel have all arrived. The last part
 * turns the list's paging into a description that shared paging scenarios replay once per refresh
 * fault.
 */
#include "ComicPagesTestSupport.h"

#include "kit/CycleScrollView.h"
#include "platform/base/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "support/PagedListScenarios.h"

namespace comics_test {
namespace {

TEST(ComicGroupList, RowHeightFollowsTheWidth) {
    // Only one width is pinned: 320 points gives 145.8, the height the first row's frame also has
    // in RecommendedFirstThenTheOthersOnce.
    EXPECT_DOUBLE_EQ(ZPCarttonListTableVC::rowHeight(320), 145.8);
}

TEST(ComicGroupList, OneOrTwoBannersFillTheCarousel) {
    // One banner becomes three pages and two become the pair twice, both reported as a single
    // item. Three banners and an empty list are left as they are and report false.
    const struct {
        std::vector<int> ids;
        std::vector<int> pages;
        bool onlyOne;
    } cases[] = {{{1}, {1, 1, 1}, true}, {{1, 2}, {1, 2, 1, 2}, true}, {{1, 2, 3}, {1, 2, 3}, false}, {{}, {}, false}};
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<ZPBanner>> banners;
        for (int id : c.ids) {
            auto b = std::make_shared<ZPBanner>();
            b->article_id = id;
            banners.push_back(b);
        }
        // fillUpBanners changes the vector in place, so the article ids are read back from it
        // after the call.
        EXPECT_EQ(ZPCarttonListTableVC::fillUpBanners(banners), c.onlyOne);
        std::vector<int> pages;
        for (auto& b : banners) pages.push_back(b->article_id);
        EXPECT_EQ(pages, c.pages);
    }
}

class ComicGroupListTest : public ComicPagesTest {
protected:
    void SetUp() override {
        ComicPagesTest::SetUp();
        // Groups 3 and 7 are recommended; both come back again in the paged replies below, and the
        // list is expected to drop those repeats.
        service.reply("list_rec_group", ok(json::array({groupJson(3, "三"), groupJson(7, "七")})));
        // Page 0 brings 1, 3 and 5. Group 3 is already listed, so the merged list is 3, 7, 1, 5:
        // the four entries showList waits for.
        service.replyWhen("list_group", "page", "0", ok(json::array({groupJson(1, "一"), groupJson(3, "三"), groupJson(5, "五")})));
        // Every other page brings 9 and 7, and only 9 is new. Registered after the page-0 rule, it
        // answers whatever that rule does not match.
        service.reply("list_group", ok(json::array({groupJson(9, "九"), groupJson(7, "七")})));
        // One banner, which fillUpBanners spreads over three carousel pages (see
        // OneCarouselAfterTwoRefreshes).
        service.reply("list_featured_group", ok(json::array({bannerJson(7001, 5, "胖猫")})));
        // The reader the list opens is told what it was given.
        ui::ScreenRegistry::shared().registerSegue("ListVC", "segueCartoonDetail", [this] {
            // Each segue builds a fresh screen and records it, so tests can count the openings and
            // read what each one was handed.
            auto reader = std::make_shared<StandInScreen>("群组");
            readers.push_back(reader);
            return reader;
        });
    }
    std::shared_ptr<ZPCarttonListTableVC> showList() {
        auto list = std::dynamic_pointer_cast<ZPCarttonListTableVC>(ui::ScreenRegistry::shared().make("Main", "ListVC"));
        EXPECT_TRUE(list);
        push(list);
        // Groups and banners arrive in separate replies, so both are waited for; settle then lets
        // layout finish before any rows are read.
        driver.waitFor([&] { return list->cartoonGroupArr.size() == 4 && list->myBannerScorll; });
        driver.settle();
        return list;
    }
    std::vector<std::string> ids(const ZPCarttonListTableVC& list) {
        std::vector<std::string> out;
        // A group with no id shows as an empty string.
        for (auto& g : list.cartoonGroupArr) out.push_back(g->group_id.value_or(""));
        return out;
    }
    // groupPagesBefore is the number of "list_group" requests sent so far. The helper waits for
    // exactly one more, then lets the 0.8 s display delay pass so the page's rows are in the
    // table.
    void pullAtTheBottom(ZPCarttonListTableVC& list, size_t groupPagesBefore) {
        ui::refreshFooter(*list.tableView())->beginRefreshing();
        waitForAction("list_group", groupPagesBefore + 1);
        driver.advance(0.8);
        driver.settle();
    }
    std::vector<std::shared_ptr<StandInScreen>> readers;
};

TEST_F(ComicGroupListTest, RecommendedFirstThenTheOthersOnce) {
    auto list = showList();
    // Recommended 3 and 7 come first, then 1 and 5 from page 0, whose 3 is not listed twice.
    EXPECT_EQ(ids(*list), (std::vector<std::string>{"3", "7", "1", "5"}));
    // Index 1 is recommended group 7; index 2 is group 1 from page 0.
    EXPECT_TRUE(list->cartoonGroupArr[1]->isRecList);
    EXPECT_FALSE(list->cartoonGroupArr[2]->isRecList);
    auto rows = driver.rows(list->tableView().get());
    ASSERT_GE(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].cell->frame().height(), 145.8);
    auto row = std::dynamic_pointer_cast<ZPCartoonGroupCell>(rows[0].cell);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->myTitle->text(), "三");
    // The counts are the bare numbers.
    EXPECT_EQ(row->myReadedCountLab->text(), "103");
    EXPECT_EQ(row->myLoveCountLab->text(), "3");
    EXPECT_FALSE(row->isRecIconIV->isHidden());
    // The recommended groups are asked with page 0, and the banners with the resolution as the
    // string "1".
    EXPECT_EQ(requestsFor("list_rec_group")[0].value(), (json{{"page", 0}}));
    EXPECT_EQ(requestsFor("list_featured_group")[0].value(), (json{{"resolution", "1"}}));
}

TEST_F(ComicGroupListTest, FurtherPagesCountOnAndARefreshStartsAgain) {
    auto list = showList();
    // This pull asks page 1 (9 and 7). Only 9 is new, so the count goes from 4 to 5.
    ui::refreshFooter(*list->tableView())->beginRefreshing();
    driver.waitFor([&] { return list->cartoonGroupArr.size() == 5; });
    // The page is in the list at once; the rows and the footer follow 0.8 s later.
    EXPECT_TRUE(ui::refreshFooter(*list->tableView())->isRefreshing());
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 4);
    driver.advance(0.8);
    driver.settle();
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 5);
    // Group 7 is listed already; 9 is new.
    EXPECT_EQ(ids(*list), (std::vector<std::string>{"3", "7", "1", "5", "9"}));
    EXPECT_FALSE(ui::refreshFooter(*list->tableView())->isRefreshing());
    // Pages 2 and 3 bring no new group, yet the page counter still moves on.
    pullAtTheBottom(*list, 2);
    pullAtTheBottom(*list, 3);
    auto pages = requestsFor("list_group");
    EXPECT_EQ(pagesAsked(pages), (std::vector<int64_t>{0, 1, 2, 3}));
    // The page travels as URL-encoded JSON in the value query parameter.
    EXPECT_EQ(pages[1].query, "value=%7B%22page%22%3A1%7D");
    EXPECT_EQ(pages[1].cookie, test::CookieHeader::Absent);

    // A container's re-tap asks by name; a refresh already running takes no second one.
    EXPECT_TRUE(list->performAction("beginTableViewHeaderRefresh"));
    EXPECT_TRUE(ui::refreshHeader(*list->tableView())->isRefreshing());
    // The second call still returns true, but waitForAction below sees only one new "list_group"
    // request for both calls.
    EXPECT_TRUE(list->performAction("beginTableViewHeaderRefresh"));
    waitForAction("list_group", 5);
    driver.waitFor([&] { return list->cartoonGroupArr.size() == 4; });
    driver.settle();
    // The recommended groups were asked once more for the refresh, not twice.
    EXPECT_EQ(requestsFor("list_rec_group").size(), 2u);

    // clickRefresh restarts the paging too: the following pull asks page 1 again.
    list->clickRefresh();
    waitForAction("list_group", 6);
    driver.waitFor([&] { return list->cartoonGroupArr.size() == 4; });
    driver.settle();
    pullAtTheBottom(*list, 6);
    EXPECT_EQ(pagesAsked(requestsFor("list_group")).back(), 1);
}

// A further page that fails — nothing came, or the service's groups are no list — ends the
// footer and is asked again at the next pull: no page is skipped.
TEST_F(ComicGroupListTest, AFailedFurtherPageEndsTheFooterAndIsAskedAgain) {
    auto list = showList();
    // A dropped reply, a null body, and an object whose "list" is not the reply's top-level array.
    // Each leaves the four groups as they were.
    const test::FakeReply failures[] = {test::FakeReply{.status = 200, .drop = true}, ok(nullptr), ok(json{{"list", json::array()}})};
    // Counts the page-0 request made while showList ran.
    size_t asked = 1;
    for (const auto& failure : failures) {
        base::LogCapture log;
        service.reply("list_group", failure);
        ui::refreshFooter(*list->tableView())->beginRefreshing();
        waitForAction("list_group", ++asked);
        EXPECT_FALSE(ui::refreshFooter(*list->tableView())->isRefreshing());
        EXPECT_TRUE(log.contains("请求失败"));
        EXPECT_EQ(list->cartoonGroupArr.size(), 4u);
    }
    service.reply("list_group", ok(json::array({groupJson(9, "九")})));
    pullAtTheBottom(*list, asked);
    // Page 0, three failed asks for page 1, then the page 1 that succeeded.
    EXPECT_EQ(pagesAsked(requestsFor("list_group")), (std::vector<int64_t>{0, 1, 1, 1, 1}));
    EXPECT_EQ(ids(*list).back(), "9");
}

// One group request on its way at a time: a pull at the bottom during a refresh asks nothing
// (its footer ends), and a refresh during a further page supersedes it: the page's groups do
// not land on the refreshed list.
TEST_F(ComicGroupListTest, OneGroupRequestOnItsWayAtATime) {
    auto list = showList();
    auto footer = ui::refreshFooter(*list->tableView());
    auto asked = [&](const char* action, size_t count) {
        driver.waitFor([&] { return requestsFor(action).size() >= count; });
    };
    // Holding the recommended reply keeps the refresh in flight while the footer is pulled.
    service.hold("list_rec_group");
    list->clickRefresh();
    asked("list_rec_group", 2);
    footer->beginRefreshing();
    driver.advanceWhileInFlight(0.1);
    // The footer ends within 0.1 s without any request being sent.
    EXPECT_FALSE(footer->isRefreshing());
    service.release("list_rec_group");
    waitForAction("list_group", 2);
    driver.waitFor([&] { return !ui::refreshHeader(*list->tableView())->isRefreshing(); });
    // Both requests are page 0 (first load and refresh); the footer pull sent none.
    EXPECT_EQ(pagesAsked(requestsFor("list_group")), (std::vector<int64_t>{0, 0}));

    service.reply("list_group", ok(json::array({groupJson(9, "九")})));
    service.hold("list_group");
    // Page 1 is asked and held. The refresh then asks page 0, and both replies are released
    // together.
    footer->beginRefreshing();
    asked("list_group", 3);
    list->clickRefresh();
    asked("list_group", 4);
    service.release("list_group");
    driver.waitFor([&] { return !ui::refreshHeader(*list->tableView())->isRefreshing() && !footer->isRefreshing(); });
    // One second is past the 0.8 s display delay, so a late page 1 would have landed by now.
    driver.advance(1);
    EXPECT_EQ(pagesAsked(requestsFor("list_group")), (std::vector<int64_t>{0, 0, 1, 0}));
    EXPECT_EQ(ids(*list), (std::vector<std::string>{"3", "7", "1", "5"}));
    // The next pull asks for the page after the refreshed first one.
    pullAtTheBottom(*list, 4);
    EXPECT_EQ(pagesAsked(requestsFor("list_group")).back(), 1);
    EXPECT_EQ(ids(*list).back(), "9");
}

// At the end of the list a page that brings no groups ends the loading (the spinner goes) and
// nothing more is asked while the list rests; the person's next scroll asks for that page again.
TEST_F(ComicGroupListTest, AnEmptyPageAtTheEndAsksNothingMoreUntilThePersonScrolls) {
    // Registered before the list opens, so the first pull at the end meets an empty page 1.
    service.replyWhen("list_group", "page", "1", ok(json::array()));
    auto list = showList();
    auto table = list->tableView();
    auto footer = ui::refreshFooter(*table);
    const gfx::Point over = driver.visibleRect(*table)->center();
    // 300 steps of 0.05 s make 15 s; small steps let timers fire in their order.
    auto restFifteenSeconds = [&] {
        for (int i = 0; i < 300; ++i) driver.advance(0.05);
    };
    // Enough 40-point wheel steps to reach the bottom, plus two to overshoot. For example, 200
    // points left gives 5 + 2 = 7 steps.
    driver.wheel(over, {0, 40}, static_cast<int>((table->maximumContentOffset().y - table->contentOffset().y) / 40) + 2);
    restFifteenSeconds();
    EXPECT_EQ(pagesAsked(requestsFor("list_group")), (std::vector<int64_t>{0, 1}));
    EXPECT_FALSE(footer->isRefreshing());
    EXPECT_FALSE(footer->activityIndicator()->isAnimating());

    // A single further scroll asks page 1 again.
    driver.wheel(over, {0, 40});
    restFifteenSeconds();
    EXPECT_EQ(pagesAsked(requestsFor("list_group")), (std::vector<int64_t>{0, 1, 1}));
    EXPECT_FALSE(footer->isRefreshing());
}

TEST_F(ComicGroupListTest, AFailedGroupReplyEndsAPulledRefresh) {
    auto list = showList();
    // The dropped recommended reply ends the pulled header while the four groups stay.
    service.reply("list_rec_group", test::FakeReply{.status = 200, .drop = true});
    ui::refreshHeader(*list->tableView())->beginRefreshing();
    waitForAction("list_rec_group", 2);
    driver.waitFor([&] { return !ui::refreshHeader(*list->tableView())->isRefreshing(); });
    EXPECT_FALSE(ui::refreshHeader(*list->tableView())->isRefreshing());
    EXPECT_EQ(list->cartoonGroupArr.size(), 4u);
}

TEST_F(ComicGroupListTest, TheHeaderEndsOneAndAHalfSecondsAfterLoading) {
    auto root = std::make_shared<ui::ViewController>();
    driver.showInNavigation(root);
    driver.settle();
    // The recommended reply is held, so the header ends on its 1.5 s timer and not on a reply. It
    // is released at the end.
    service.hold("list_rec_group");
    auto list = std::dynamic_pointer_cast<ZPCarttonListTableVC>(ui::ScreenRegistry::shared().make("Main", "ListVC"));
    driver.navigation()->pushViewController(list, false);
    driver.waitFor([&] { return !requestsFor("list_rec_group").empty(); });
    EXPECT_TRUE(ui::refreshHeader(*list->tableView())->isRefreshing());
    driver.advanceWhileInFlight(1.4);
    EXPECT_TRUE(ui::refreshHeader(*list->tableView())->isRefreshing());
    driver.advanceWhileInFlight(0.1);
    EXPECT_FALSE(ui::refreshHeader(*list->tableView())->isRefreshing());
    service.release("list_rec_group");
}

TEST_F(ComicGroupListTest, OneCarouselAfterTwoRefreshes) {
    auto list = showList();
    // The one banner fills three pages, and the carousel reports a single item.
    EXPECT_EQ(list->myBannerScorll->totalPageCount(), 3);
    EXPECT_TRUE(list->myBannerScorll->isOnlyOneData());
    service.reply("list_featured_group", ok(json::array({bannerJson(7001, 5, "胖猫"), bannerJson(7002, 6, "狗")})));
    list->clickRefresh();
    waitForAction("list_featured_group", 2);
    // Two banners give four pages (1, 2, 1, 2) after the refresh.
    driver.waitFor([&] { return list->myBannerScorll->totalPageCount() == 4; });
    driver.settle();
    size_t carousels = 0;
    // Exactly one carousel in the header shows that the refresh reused it instead of adding
    // another.
    for (auto& v : list->myListHeaderView->subviews()) carousels += dynamic_cast<CycleScrollView*>(v.get()) != nullptr;
    EXPECT_EQ(carousels, 1u);
}

TEST_F(ComicGroupListTest, ABannerFailureShowsForOneAndAHalfSeconds) {
    // A 500 reply with an empty JSON body fails the banner request.
    service.reply("list_featured_group", test::FakeReply::json("{}", 500));
    auto list = std::dynamic_pointer_cast<ZPCarttonListTableVC>(ui::ScreenRegistry::shared().make("Main", "ListVC"));
    push(list);
    waitForAction("list_featured_group", 1);
    driver.settle();
    // Nothing shows right after the failure. The message appears after 1.5 s and is gone 1.5 s
    // later, plus the HUD's animation.
    EXPECT_EQ(driver.hudText(), "");
    driver.advance(1.5);
    EXPECT_EQ(driver.hudText(), "加载失败，请检查网络！");
    driver.advance(1.5 + ui::ProgressHUD::kAnimationDuration);
    EXPECT_EQ(driver.hudText(), "");
}

TEST_F(ComicGroupListTest, RowAndBannerTapsOpenTheReader) {
    auto list = showList();
    // Row 2 is group 1 in the order 3, 7, 1, 5.
    driver.tapRow(*list->tableView(), ui::IndexPath::forRow(2, 0));
    driver.advance(ui::ViewController::kPushDuration);
    ASSERT_EQ(readers.size(), 1u);
    // The reader's input is the group object itself; any_cast throws if another type was stored
    // under the key.
    auto group = std::any_cast<std::shared_ptr<ZPCartoonGroup>>(readers[0]->inputs.at("cartoonGroup"));
    EXPECT_EQ(group->group_id, "1");
    EXPECT_EQ(driver.topScreen(), readers[0]);
    // Popped without animation so the list is on top again for the banner tap.
    driver.navigation()->popViewControllerAnimated(false);
    driver.settle();

    driver.tap(*list->myBannerScorll);
    driver.advance(ui::ViewController::kPushDuration);
    ASSERT_EQ(readers.size(), 2u);
    auto banner = std::any_cast<std::shared_ptr<ZPBanner>>(readers[1]->inputs.at("banner"));
    // The carousel's first page is banner 7001.
    EXPECT_EQ(banner->article_id, 7001);
}

// The group list's own pages as the paging scenarios write them: "list_group" (the first page
// comes with the recommended groups of "list_rec_group").
test::PagedList groupListReplies() {
    test::PagedList l;
    l.name = "comic groups";
    l.action = "list_group";
    l.pageKey = "page";
    // pageSize is the page size the paging scenarios work with.
    l.pageSize = 10;
    // An empty JSON object stands for a reply that holds no list.
    l.notAList = ok(json::object());
    l.rows = [](const std::vector<int64_t>& ids) {
        json rows = json::array();
        // Each requested id becomes a group titled "组".
        for (auto id : ids) rows.push_back(groupJson(static_cast<int>(id), "组"));
        return ok(rows);
    };
    // Page k is sent as the string form of k; the ids do not matter.
    l.pageValue = [](int k, const std::vector<int64_t>&) { return std::to_string(k); };
    // A further page shows 0.8 s after its reply.
    l.pageShowDelay = 0.8;
    return l;
}

// A refresh that fails or whose first page holds no list of groups: the groups shown stay (the
// list used to show the recommended groups alone and ask page 1 next, so page 0's groups never
// showed), and a failed first page leaves page 0 to ask.
class ComicGroupRefreshFaultTest : public ComicPagesTest, public ::testing::WithParamInterface<test::RefreshFault> {
protected:
    test::PagedList groupList() {
        // The scenarios script only "list_group", so the recommended and banner replies are set
        // here.
        service.reply("list_rec_group", ok(json::array({groupJson(3, "三"), groupJson(7, "七")})));
        service.reply("list_featured_group", ok(json::array({bannerJson(7001, 5, "胖猫")})));
        test::PagedList l = groupListReplies();
        l.open = [this] {
            list = std::dynamic_pointer_cast<ZPCarttonListTableVC>(ui::ScreenRegistry::shared().make("Main", "ListVC"));
            auto root = std::make_shared<ui::ViewController>();
            driver.showInNavigation(root);
            driver.settle();
            // Its first page comes with its loading.
            driver.navigation()->pushViewController(list, false);
        };
        // Both controls are passed as the shared RefreshControl type the scenarios drive.
        l.header = [this] { return std::static_pointer_cast<ui::RefreshControl>(ui::refreshHeader(*list->tableView())); };
        l.footer = [this] { return std::static_pointer_cast<ui::RefreshControl>(ui::refreshFooter(*list->tableView())); };
        // The groups of the paged list (the recommended ones are not its pages).
        l.shown = [this] {
            std::vector<int64_t> out;
            for (const auto& g : list->cartoonGroupArr) {
                if (!g->isRecList) out.push_back(std::stoll(g->group_id.value_or("")));
            }
            return out;
        };
        return l;
    }
    // Set only by open; header, footer and shown read it, so they must run after open.
    std::shared_ptr<ZPCarttonListTableVC> list;
};

TEST_P(ComicGroupRefreshFaultTest, APullDownKeepsTheGroups) {
    test::expectAFailedPullDownKeepsTheRows(service, driver, groupList(), GetParam());
    // After the failed pull-down, recommended group 3 is still first.
    EXPECT_EQ(list->cartoonGroupArr.front()->group_id, "3") << "the recommended groups stay first";
}

TEST_P(ComicGroupRefreshFaultTest, AFailedFirstPageIsAskedAgain) {
    test::expectAFailedFirstPageIsAskedAgain(service, driver, groupList(), GetParam());
}

// One instantiation per fault that refreshFaults derives from the group list's paging, named by
// refreshFaultTestName.
INSTANTIATE_TEST_SUITE_P(Faults, ComicGroupRefreshFaultTest, ::testing::ValuesIn(test::refreshFaults(groupListReplies())),
                         test::refreshFaultTestName);

}  // namespace
}  // namespace comics_test
