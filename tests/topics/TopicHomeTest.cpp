/*
 * Exercises the topic home screen against a fake service. Each test scripts replies for the
 * list_theme_main action, opens the screen through a UI driver and checks the rows the screen
 * builds. Replies come from page(), which takes pinned, administered and remaining topics. shape()
 * reduces the home's bottom rows to strings: the pin strip becomes "strip:" plus its names, and
 * each topic row becomes its id, with "+" when that id is in the home's administered list. The
 * tests cover first load, row content signed in and out, pull-up paging, header refreshes that
 * replace rows or keep them on failure, an overtaken reply, the refresh notification, navigation,
 * and reading rows through the tab bar.
 */
#include "TopicsTestSupport.h"

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "topics/HuaTiErJiViewController.h"
#include "topics/HuaTiShouYeViewController.h"
#include "topics/SearchHuaTiViewController.h"

namespace {

using topics_test::ok;
using topics_test::topicJson;

// Builds a list_theme_main result with the three keys the home reads. An empty vector becomes an
// empty JSON array, so "no pins" differs from the third case, where the pins key is absent
// altogether.
nlohmann::json page(std::vector<nlohmann::json> pins, std::vector<nlohmann::json> admins, std::vector<nlohmann::json> topics) {
    return {{"top_theme_list", pins}, {"admin_theme_list", admins}, {"theme_list", topics}};
}

class TopicHomeTest : public topics_test::TopicsTest {
protected:
    // The topic home at the root of a navigation controller, its first reply in.
    std::shared_ptr<HuaTiShouYeViewController> open(test::UiDriver& d) {
        // Kept in the fixture so shape() and rowHeight() can read it after this helper returns.
        home = std::make_shared<HuaTiShouYeViewController>();
        d.showInNavigation(home);
        // Showing the screen sends its first page request; waiting for that one request and
        // settling lets the reply apply before rows are read.
        d.waitForRequests(1);
        d.settle();
        return home;
    }
    // What each row is: "strip:<names>" or "<id>" with "+" for the crown.
    std::vector<std::string> shape() const {
        std::vector<std::string> out;
        // Each bottom row is a variant holding either the pin strip's topic list or a single
        // topic's cell data.
        for (const auto& row : home->arrayBottom()) {
            if (auto list = std::get_if<std::shared_ptr<HuaTiTopicList>>(&row)) {
                std::string names = "strip:";
                // Every name gets a trailing comma, so two pins A and B give "strip:A,B,".
                for (const auto& t : **list) names += t->strName.value_or("") + ",";
                out.push_back(names);
            } else {
                const auto& topic = std::get<std::shared_ptr<HuaTiShouYeCellData>>(row);
                const auto& admin = home->arrayAdmin();
                // A row is crowned when its id appears in arrayAdmin(); a missing id is compared
                // as the empty string.
                const bool crowned = std::find(admin.begin(), admin.end(), topic->strID.value_or("")) != admin.end();
                out.push_back(topic->strID.value_or("") + (crowned ? "+" : ""));
            }
        }
        return out;
    }
    // Asks the controller's own table delegate for the height in section 0. In the cases below a
    // strip row measures 155 and a topic row 80.
    double rowHeight(long row) { return home->heightForRowAtIndexPath(*home->tabView(), ui::IndexPath::forRow(row, 0)); }

    std::shared_ptr<HuaTiShouYeViewController> home;
};

TEST_F(TopicHomeTest, RepliesBecomeTheStripTheAdministeredAndTheOtherTopics) {
    struct Case {
        const char* name;
        nlohmann::json page0;
        std::vector<std::string> rows;
        // Expected height of row 0: 155 when that row is the strip, 80 when it is a topic.
        double row0Height;
    } cases[] = {
        {"pins, an administered topic also listed",
         page({topicJson(31, "每日一画"), topicJson(32, "猫咪")}, {topicJson(33, "上班")}, {topicJson(34, "吃货"), topicJson(33, "上班"), topicJson(35, "夏日")}),
         {"strip:每日一画,猫咪,", "33+", "34", "35"}, 155},
        {"no pins", page({}, {}, {topicJson(57, "五七")}), {"57"}, 80},
        {"pins absent altogether", nlohmann::json{{"theme_list", {topicJson(58, "五八")}}}, {"58"}, 80},
    };
    // In the first case topic 33 is both administered and in theme_list. The expected rows show it
    // once, crowned and right after the strip, followed by 34 and 35.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own service and base address, so requests from one case never count
        // in the next.
        test::FakeService fresh;
        base::Settings::shared().setString("serviceBaseAddress", fresh.appBase());
        fresh.reply("list_theme_main", ok(c.page0));
        test::UiDriver d;
        d.useService(fresh);
        open(d);
        EXPECT_EQ(shape(), c.rows);
        EXPECT_EQ(rowHeight(0), c.row0Height);
        // After the first page the counter is 1, so the next pull-up asks for page 1.
        EXPECT_EQ(home->iPageNO(), 1);
        // The first request carries page 0 as its only parameter.
        EXPECT_EQ(fresh.requests().front().value(), (nlohmann::json{{"page", 0}}));
    }
}

TEST_F(TopicHomeTest, TheTopicRowShowsNameCountAndTheCrownOfAnAdministeredTopic) {
    topics_test::signIn(10001);
    // The third argument of topicJson is the count shown as each row's second text, here 7 and 12.
    service.reply("list_theme_main", ok(page({}, {topicJson(33, "上班", 7)}, {topicJson(34, "吃货", 12)})));
    test::UiDriver d;
    d.useService(service);
    open(d);
    auto rows = d.rows(home->tabView().get());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].texts, (std::vector<std::string>{"上班", "7", "管理中"}));
    EXPECT_EQ(rows[1].texts, (std::vector<std::string>{"吃货", "12"}));
    auto admin = std::static_pointer_cast<HuaTiShouYeTableViewCell>(rows[0].cell);
    EXPECT_FALSE(admin->adminImageView->image().isNull());
    // Only the administered row is checked for a button border, width 1.
    EXPECT_EQ(admin->adminBtn->layer()->borderWidth(), 1);
    EXPECT_TRUE(std::static_pointer_cast<HuaTiShouYeTableViewCell>(rows[1].cell)->adminImageView->image().isNull());
    // A numeric id becomes its decimal text.
    EXPECT_EQ(std::get<std::shared_ptr<HuaTiShouYeCellData>>(home->arrayBottom()[1])->strID, "34");
}

// Signed out nobody administers a topic: a reply's administered topics keep their place but
// show neither "管理中" nor the crown.
TEST_F(TopicHomeTest, SignedOutNoRowShowsTheAdministratorsBadge) {
    // Same reply as the signed-in test, so any difference in the rows comes from sign-in state
    // alone.
    service.reply("list_theme_main", ok(page({}, {topicJson(33, "上班", 7)}, {topicJson(34, "吃货", 12)})));
    test::UiDriver d;
    d.useService(service);
    open(d);
    auto rows = d.rows(home->tabView().get());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].texts, (std::vector<std::string>{"上班", "7"}));
    auto admin = std::static_pointer_cast<HuaTiShouYeTableViewCell>(rows[0].cell);
    EXPECT_TRUE(admin->adminImageView->image().isNull());
    EXPECT_FALSE(d.findText("管理中"));
    // Signed in meanwhile, the home shown again gives the rows their badges.
    topics_test::signIn(10001);
    // Calling the appearance methods by hand stands in for the screen being shown again; the test
    // only settles and waits for no new request.
    home->viewWillAppear(false);
    home->viewDidAppear(false);
    d.settle();
    EXPECT_TRUE(d.findText("管理中"));
}

TEST_F(TopicHomeTest, APullUpAppendsTheNextPageWithItsAdministeredTopicsAgain) {
    // Replies are keyed by the "page" parameter. Page 1 repeats topic 33 both as administered and
    // in theme_list, and brings a pin, 39.
    service.replyWhen("list_theme_main", "page", "0", ok(page({topicJson(31, "每日一画")}, {topicJson(33, "上班")}, {topicJson(34, "吃货")})));
    service.replyWhen("list_theme_main", "page", "1", ok(page({topicJson(39, "不该出现")}, {topicJson(33, "上班")}, {topicJson(36, "新的"), topicJson(33, "上班")})));
    test::UiDriver d;
    d.useService(service);
    open(d);
    d.pullUp(*home->tabView());
    d.waitForRequests(2);
    d.settle();
    EXPECT_EQ(service.lastRequest().value(), (nlohmann::json{{"page", 1}}));
    // The strip keeps only page 0's pin, so 39 never shows. Page 1's administered 33 is appended
    // crowned ahead of that page's other topics, so 33 appears once per page.
    EXPECT_EQ(shape(), (std::vector<std::string>{"strip:每日一画,", "33+", "34", "33+", "36"}));
    EXPECT_EQ(home->iPageNO(), 2);
}

TEST_F(TopicHomeTest, AHeaderRefreshReplacesEveryRowAndAFailedOneKeepsThemAndTheStrip) {
    // Queued replies answer in order ahead of the standing reply: the first load, a good refresh,
    // a 500, then the standing reply for every request after.
    service.queueReply("list_theme_main", ok(page({topicJson(31, "旧的")}, {}, {topicJson(34, "吃货")})));
    service.queueReply("list_theme_main", ok(page({topicJson(41, "新的")}, {}, {topicJson(44, "新话题")})));
    service.queueReply("list_theme_main", test::FakeReply::json("{}", 500));
    service.reply("list_theme_main", ok(page({topicJson(51, "不该出现")}, {topicJson(52, "管")}, {topicJson(53, "又一页")})));
    test::UiDriver d;
    d.useService(service);
    open(d);
    EXPECT_EQ(shape(), (std::vector<std::string>{"strip:旧的,", "34"}));

    d.pullDown(*home->tabView());
    d.waitForRequests(2);
    d.settle();
    // A successful refresh replaces both the strip and the topic rows.
    EXPECT_EQ(shape(), (std::vector<std::string>{"strip:新的,", "44"}));

    // A failed refresh: the rows stay, the notice shows for 1.5 s.
    d.pullDown(*home->tabView());
    d.waitForRequests(3);
    d.settle();
    EXPECT_EQ(d.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
    EXPECT_EQ(shape(), (std::vector<std::string>{"strip:新的,", "44"}));
    // A failed refresh leaves the page counter at 1.
    EXPECT_EQ(home->iPageNO(), 1);
    // The notice is still up at 1.4 s and gone by 1.9 s, bracketing its 1.5 s duration.
    d.advance(1.4);
    EXPECT_EQ(d.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
    d.advance(0.5);
    EXPECT_TRUE(d.huds().empty());

    // The next pull-up asks the page after the rows shown (page 0 again would show its topics
    // twice); the strip keeps its place.
    d.pullUp(*home->tabView());
    d.waitForRequests(4);
    d.settle();
    // Page 1 comes from the standing reply: its pin 51 is not shown, and 52 arrives crowned ahead
    // of 53.
    EXPECT_EQ(service.lastRequest().value(), (nlohmann::json{{"page", 1}}));
    EXPECT_EQ(shape(), (std::vector<std::string>{"strip:新的,", "44", "52+", "53"}));
}

// A header refresh whose topics are not a list is a failed one: the rows and the strip stay
// with the notice, and the next pull-up asks page 1 (read as an empty page, it emptied them).
TEST_F(TopicHomeTest, AHeaderRefreshWithNoTopicListKeepsTheRows) {
    // Both replies carry status true: one has no result at all, the other has theme_list as an
    // object.
    for (const char* reply : {R"({"status":true})", R"({"status":true,"result":{"theme_list":{}}})"}) {
        SCOPED_TRACE(reply);
        // The fixture's service is shared across rounds, so requests are cleared for counts to
        // start from zero each time.
        service.clearRequests();
        service.queueReply("list_theme_main", ok(page({topicJson(31, "旧的")}, {}, {topicJson(34, "吃货")})));
        service.queueReply("list_theme_main", test::FakeReply::json(reply));
        service.reply("list_theme_main", ok(page({}, {topicJson(52, "管")}, {topicJson(53, "又一页")})));
        test::UiDriver d;
        d.useService(service);
        open(d);
        ASSERT_EQ(shape(), (std::vector<std::string>{"strip:旧的,", "34"}));

        d.pullDown(*home->tabView());
        d.waitForRequests(2);
        d.settle();
        EXPECT_EQ(d.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
        EXPECT_EQ(shape(), (std::vector<std::string>{"strip:旧的,", "34"}));
        // Lets the notice expire before the pull-up.
        d.advance(2.0);

        d.pullUp(*home->tabView());
        d.waitForRequests(3);
        d.settle();
        EXPECT_EQ(service.lastRequest().value(), (nlohmann::json{{"page", 1}}));
        EXPECT_EQ(shape(), (std::vector<std::string>{"strip:旧的,", "34", "52+", "53"}));
    }
}

TEST_F(TopicHomeTest, AnOvertakenHeaderReplyIsDropped) {
    // The tab bar's early load and the screen's own refresh overlap; the early reply is late.
    auto early = ok(page({topicJson(31, "早的")}, {}, {topicJson(34, "早")}));
    // The early reply is delayed by 0.3 s so that it lands after the reply to the later request.
    early.delay = 0.3;
    service.queueReply("list_theme_main", early);
    service.reply("list_theme_main", ok(page({topicJson(41, "晚的")}, {}, {topicJson(44, "晚")})));
    test::UiDriver d;
    d.useService(service);
    home = std::make_shared<HuaTiShouYeViewController>();
    // Starts a header refresh before the view exists; showing the screen then sends a second
    // request.
    home->headerRereshing();
    d.waitForRequests(1);
    d.showInNavigation(home);
    d.waitForRequests(2);
    d.settle();
    // Only the later reply's rows show: the early reply, arriving last, does not overwrite them.
    EXPECT_EQ(shape(), (std::vector<std::string>{"strip:晚的,", "44"}));
    EXPECT_EQ(home->iPageNO(), 1);
}

TEST_F(TopicHomeTest, TheRefreshNoticeStartsTheHeaderRefresh) {
    service.reply("list_theme_main", ok(page({}, {}, {topicJson(34, "吃货")})));
    test::UiDriver d;
    d.useService(service);
    open(d);
    // Posting Home2ndRefresh with home2ndRefresh set to "refresh" sends a second request for page
    // 0 and replaces the rows.
    base::NotificationCenter::defaultCenter().post("Home2ndRefresh", nullptr, {{"home2ndRefresh", "refresh"}});
    d.waitForRequests(2);
    d.settle();
    EXPECT_EQ(service.lastRequest().value(), (nlohmann::json{{"page", 0}}));
    EXPECT_EQ(shape(), (std::vector<std::string>{"34"}));
}

TEST_F(TopicHomeTest, RowsAndPinsOpenTheTopicPageAndTheSearchOpensTheSearch) {
    service.reply("list_theme_main", ok(page({topicJson(31, "每日一画"), topicJson(32, "猫咪")}, {}, {topicJson(34, "吃货")})));
    test::UiDriver d;
    d.useService(service);
    open(d);
    auto nav = home->navigationController();

    // Row 1 is the first topic row, because row 0 holds the strip.
    d.tapRow(*home->tabView(), ui::IndexPath::forRow(1, 0));
    // One second lets the push finish before the top controller is read.
    d.advance(1);
    auto page = std::dynamic_pointer_cast<HuaTiErJiViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->huaTiData()->strID, "34");
    EXPECT_EQ(page->huaTiData()->strName, "吃货");
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    nav->popToRootViewControllerAnimated(false);
    d.settle();

    auto strip = d.find<ui::CollectionView>();
    ASSERT_TRUE(strip);
    auto items = d.items(*strip);
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[1].texts, std::vector<std::string>{"猫咪"});
    // Each pin cell measures 121 by 155.
    EXPECT_EQ(items[1].cell->frame().size, gfx::Size(121, 155));
    d.tap(*items[1].cell);
    d.advance(1);
    page = std::dynamic_pointer_cast<HuaTiErJiViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->huaTiData()->strID, "32");
    nav->popToRootViewControllerAnimated(false);
    d.settle();

    // The search is pushed with subType 2, bShowNotResult false and the bottom bar hidden.
    d.tap("搜索话题");
    d.advance(1);
    auto search = std::dynamic_pointer_cast<SearchHuaTiViewController>(nav->topViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->subType, 2);
    EXPECT_FALSE(search->bShowNotResult);
    EXPECT_TRUE(search->hidesBottomBarWhenPushed());
}

TEST_F(TopicHomeTest, TheRowsAreReadThroughTheTabBarOnlyWhenItHoldsTheTopicHome) {
    // With no tab controller in AppState, rowsOfTopicsTab() is empty.
    EXPECT_TRUE(HuaTiShouYeViewController::rowsOfTopicsTab().empty());
    service.reply("list_theme_main", ok(page({topicJson(31, "每日一画")}, {}, {topicJson(34, "吃货")})));
    test::UiDriver d;
    d.useService(service);
    home = std::make_shared<HuaTiShouYeViewController>();
    auto tabs = std::make_shared<ui::TabBarController>();
    // The home sits in the second tab inside a navigation controller; until a reply arrives its
    // rows are still empty.
    tabs->setViewControllers({std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()),
                              std::make_shared<ui::NavigationController>(home)});
    AppState::shared().myTabController = tabs;
    EXPECT_TRUE(HuaTiShouYeViewController::rowsOfTopicsTab().empty());
    // A header refresh fills the rows without loading the view: the strip plus one topic give 2.
    home->headerRereshing();
    d.waitForRequests(1);
    d.settle();
    EXPECT_EQ(HuaTiShouYeViewController::rowsOfTopicsTab().size(), 2u);
    EXPECT_FALSE(home->isViewLoaded());
}

}  // namespace
