/*
 * Tests what the topic page does with its posts: which entries the more-menu offers for each
 * viewer and author privilege, removing a topic administrator, reporting, deleting, blacklisting,
 * the refresh notice, paging, the create button and opening a post. The fixture serves a fixed
 * show_theme reply and clears GlobalReportBlackList before and after each test, while lists()
 * serves the hot pages (view 1) and the new pages (view 0) separately. open() makes the page by
 * name with a topic that holds only id 31, pushes it in the fixture's driver and waits for the
 * header. openMenu() hands the page a PicAndNumButton carrying a shown post, as a row's button
 * would, and sheetTitles() reads the newest action sheet.
 */
#include "TopicsTestSupport.h"

#include <optional>

#include "kit/ActionItemData.h"
#include "kit/PicAndNumButton.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"
#include "posts/GlobalReportBlackList.h"
#include "posts/ThemeDetailCell.h"
#include "posts/VidOraXiangQingViewController.h"
#include "topics/HuaTiErJiViewController.h"

namespace {

using topics_test::ok;

// theme_id 31 ties the post to the opened topic; the nickname is built from the author id, and
// authorPrivilege defaults to 0.
nlohmann::json topicPost(int id, int64_t author, int64_t authorPrivilege = 0) {
    return {{"article_id", id},
            {"type", 4},
            {"user_id", author},
            {"user_privilege", authorPrivilege},
            {"theme_id", 31},
            {"nickname", "作者" + std::to_string(author)},
            {"article", {{"description", "第" + std::to_string(id) + "格"}, {"file_count", 0}}}};
}

class TopicPostActionsTest : public topics_test::TopicsTest {
protected:
    void SetUp() override {
        TopicsTest::SetUp();
        registerStandIn("Main", "otherUserCenterVC");
        registerStandIn("Main", "SharePicLibraryVC");
        registerStandIn("Main", "ShareUploadVC");
        registerLoginStandIn();
        // Cleared so that a post reported in one test is not hidden in the next.
        GlobalReportBlackList::sharedObject().setArrayList({});
        service.reply("show_theme", ok({{"name", "每日一画"}, {"description", "每天画一格"}, {"path2", nullptr}, {"cnt", 3},
                                        {"user_id", 1}, {"admin_list", nlohmann::json::array()}}));
    }
    void TearDown() override {
        GlobalReportBlackList::sharedObject().setArrayList({});
        TopicsTest::TearDown();
    }
    void lists(const nlohmann::json& hot, const nlohmann::json& fresh) {
        service.replyWhen("list_theme_article", "view", "1", ok(hot));
        service.replyWhen("list_theme_article", "view", "0", ok(fresh));
    }
    std::shared_ptr<HuaTiErJiViewController> open() {
        auto screen = ui::ScreenRegistry::shared().make("Main", "HuaTiErJiViewController");
        HuaTiShouYeCellData topic;
        topic.strID = "31";
        // huaTiData is set as a value copy of a topic that carries only its id.
        EXPECT_TRUE(ui::setValueForKey(screen.get(), "huaTiData", std::any(topic)));
        page = std::dynamic_pointer_cast<HuaTiErJiViewController>(screen);
        d.useService(service);
        d.showInNavigation(std::make_shared<ui::ViewController>())->pushViewController(page, false);
        // Both lists' first pages are in once the topic's head came and the loop is idle (an
        // empty list leaves its page counter at 0).
        d.waitFor([&] { return page->headData() != nullptr; });
        d.settle();
        return page;
    }
    // Reads whichever list iSelected picks: 1 means the hot list, any other value the new one.
    std::vector<int64_t> shownIds() const {
        std::vector<int64_t> out;
        for (auto& p : page->iSelected() == 1 ? page->arrayHot() : page->arrayNew()) out.push_back(p->article_id);
        return out;
    }
    // The more button of the shown post at `index`, as the row carries it.
    void openMenu(size_t index) {
        auto button = std::make_shared<PicAndNumButton>();
        // at() throws when index is past the end of the shown list.
        button->vidOraAndShareData = (page->iSelected() == 1 ? page->arrayHot() : page->arrayNew()).at(index);
        page->moreBtnAction(*button);
        d.settle();
    }
    std::vector<std::string> sheetTitles() const {
        std::vector<std::string> out;
        auto sheets = d.sheets();
        // Returns an empty list when no sheet is open.
        if (sheets.empty()) return out;
        for (long i = 0; i < sheets.back()->numberOfButtons(); ++i) out.push_back(sheets.back()->buttonTitleAtIndex(i));
        return out;
    }

    // A member, so that the helpers and the test body drive the same screen.
    test::UiDriver d{test::UiDriver::kMediumScreen};
    std::shared_ptr<HuaTiErJiViewController> page;
};

TEST_F(TopicPostActionsTest, TheMenuFollowsTheViewerAndASeniorAdministratorGetsAFifthEntry) {
    struct Case {
        const char* name;
        int64_t viewer, viewerPrivilege, authorPrivilege;
        std::vector<std::string> titles;
    } cases[] = {
        {"own post", 7, 0, 0, {"仅自己可见", "删除", "取消"}},
        {"senior administrator, topic administrator's post", 9, 2, 5,
         {"关注", "推荐该作品", "举报该作品", "加入黑名单", "取消话题管理员", "取消"}},
        {"senior administrator, other post", 9, 2, 0, {"关注", "推荐该作品", "举报该作品", "加入黑名单", "任命为话题管理员", "取消"}},
        {"administrator", 9, 3, 5, {"关注", "推荐该作品", "举报该作品", "加入黑名单", "取消"}},
        {"other viewer", 9, 0, 5, {"关注", "举报该作品", "加入黑名单", "取消"}},
        {"signed out", 0, 0, 0, {"关注", "举报该作品", "加入黑名单", "取消"}},
    };
    // One hot post by user 7; the viewer and the author's privilege vary per case.
    lists(nlohmann::json::array({topicPost(1, 7)}), nlohmann::json::array());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZpUser::logout();
        // Viewer 0 means signed out.
        if (c.viewer) topics_test::signIn(c.viewer, c.viewerPrivilege);
        open();
        // Set on the loaded post after open(), so the same served list fits every case.
        page->arrayHot().at(0)->user_privilege = c.authorPrivilege;
        openMenu(0);
        EXPECT_EQ(sheetTitles(), c.titles);
        d.tapSheetButton("取消");
        d.advance(0.5);
        // Cancels the sheet and pops the page, so the next case opens a fresh page.
        d.navigation()->popViewControllerAnimated(false);
        d.settle();
    }
}

TEST_F(TopicPostActionsTest, RemovingATopicAdministratorAsksThenSendsTheAuthorAndTheTopic) {
    // Viewer privilege 2 with an author at privilege 5 makes the fifth entry the removal.
    topics_test::signIn(9, 2);
    lists(nlohmann::json::array({topicPost(1, 7, 5)}), nlohmann::json::array());
    service.reply("admin/del_theme_admin", ok({{"status", true}}));
    open();
    openMenu(0);
    d.tapSheetButton("取消话题管理员");
    d.advance(0.5);
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts().back()->message(), "确认将用户取消该话题管理员?");
    d.tapAlertButton("是的");
    d.waitFor([&] { return d.findText("取消成功") != nullptr; });
    const auto sent = requestsFor("admin/del_theme_admin");
    ASSERT_EQ(sent.size(), 1u);
    // user_id and theme_id go out as numbers, taken from the post.
    EXPECT_EQ(sent.front().value(), (nlohmann::json{{"user_id", 7}, {"theme_id", 31}}));
    // The text goes by itself after 1.5 s.
    d.advance(1.6);
    EXPECT_FALSE(d.findText("取消成功"));
}

TEST_F(TopicPostActionsTest, AnAdministratorCannotReportAnotherAdministrator) {
    topics_test::signIn(9, 3);
    lists(nlohmann::json::array({topicPost(1, 7, 3)}), nlohmann::json::array());
    open();
    // Requests are cleared after open(), so only those caused by the menu would remain.
    service.clearRequests();
    openMenu(0);
    EXPECT_EQ(sheetTitles().size(), 5u);
    d.tapSheetButton("举报该作品");
    d.advance(0.5);
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts().back()->message(), "呔！大胆刁民！竟敢举报管理员？！你还没有那个权限！嘿嘿");
    // A single button: the alert only refuses and sends nothing.
    EXPECT_EQ(d.alerts().back()->numberOfButtons(), 1);
    d.tapAlertButton("确定");
    d.advance(1);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(TopicPostActionsTest, ASignedOutReportHidesThePostFromTheShownList) {
    // Post 2 is in both lists; signed out, the second hot post is the one reported.
    lists(nlohmann::json::array({topicPost(1, 7), topicPost(2, 8)}), nlohmann::json::array({topicPost(2, 8)}));
    service.reply("add_article_blacklist", ok({{"status", 1}}));
    open();
    openMenu(1);
    d.tapSheetButton("举报该作品");
    d.advance(0.5);
    ASSERT_EQ(d.alerts().size(), 1u);
    EXPECT_EQ(d.alerts().back()->message(), "是否举报该作品");
    d.tapAlertButton("是的");
    d.waitFor([&] { return shownIds() == std::vector<int64_t>{1}; });
    // The blacklist stores the article id as the string "2".
    EXPECT_EQ(GlobalReportBlackList::sharedObject().getList(), std::vector<std::string>{"2"});
    // The other list leaves it out too once it is shown.
    page->selectNew();
    EXPECT_TRUE(shownIds().empty());
    // The new list's source still holds post 2; only the list built for display leaves it out.
    EXPECT_EQ(page->arrayNewSource().size(), 1u);
}

TEST_F(TopicPostActionsTest, ADeleteKeepsTheRowOnRefusalAndDropsItOnlyWhenTaken) {
    struct Case {
        bool accepted;
        const char* text;
        std::vector<int64_t> left;
    } cases[] = {{false, "删除失败", {1, 2}}, {true, "已删除", {2}}};
    lists(nlohmann::json::array({topicPost(1, 7), topicPost(2, 8)}), nlohmann::json::array());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        topics_test::signIn(7);
        service.reply("drop_my_article", ok(c.accepted));
        open();
        openMenu(0);
        d.tapSheetButton("删除");
        d.advance(0.5);
        d.tapAlertButton("是的");
        d.waitFor([&] { return d.hudText() == c.text; });
        // Waits 0.3 seconds after the text appears so the list update has time to run.
        d.advance(0.3);
        EXPECT_EQ(shownIds(), c.left);
        EXPECT_EQ(static_cast<size_t>(page->tabView()->numberOfRowsInSection(1)), c.left.size());
        d.navigation()->popViewControllerAnimated(false);
        d.settle();
    }
}

TEST_F(TopicPostActionsTest, BlackListingAnAuthorRemovesAllTheirRowsFromTheShownListOnly) {
    topics_test::signIn(9);
    // User 7 wrote hot posts 1 and 3 as well as new post 4.
    lists(nlohmann::json::array({topicPost(1, 7), topicPost(2, 8), topicPost(3, 7)}),
          nlohmann::json::array({topicPost(4, 7)}));
    service.reply("add_user_blacklist", ok({{"status", 1}}));
    open();
    d.clearNotifications();
    openMenu(0);
    d.tapSheetButton("加入黑名单");
    d.advance(0.5);
    EXPECT_EQ(d.alerts().back()->message(), "相逢相遇都是缘，你真的决定要拉黑我吗……");
    d.tapAlertButton("是的");
    d.waitFor([&] { return d.hudText() == "加入黑名单成功"; });
    d.advance(0.3);
    // Blacklisting the author of post 1 removes post 3 as well from the shown hot list.
    EXPECT_EQ(shownIds(), std::vector<int64_t>{2});
    EXPECT_EQ(page->tabView()->numberOfRowsInSection(1), 1);
    // The new list's source keeps post 4, since only the shown list is filtered.
    EXPECT_EQ(page->arrayNewSource().size(), 1u);
    const auto names = d.notificationNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "NOTICE_REPORT_ARTICLE_USER_REFRESH"), names.end());
}

TEST_F(TopicPostActionsTest, TheRefreshNoticeSelectsNewAndReloadsBothListsWithoutTheHeader) {
    lists(nlohmann::json::array({topicPost(1, 7)}), nlohmann::json::array({topicPost(2, 7)}));
    open();
    // The hot list first moves to page 2, so that the reset to page 0 can be seen.
    page->footerRereshing();
    d.waitFor([&] { return page->iPageHot() == 2; });
    service.clearRequests();
    // The notice with FaBu "1" selects the new list at once and asks again for both first pages.
    base::NotificationCenter::defaultCenter().post("NOTICE_REFRESH_HUA_TI_ER_JI", nullptr, {{"FaBu", "1"}});
    EXPECT_EQ(page->iSelected(), 2);
    // The posts stay until page 0 replaces them (a failed page 0 leaves them shown).
    EXPECT_EQ(page->arrayHotSource().size(), 2u);
    // Both first pages at the service (the new list's page stood at 1 before the notice too),
    // then the hot list's applied.
    d.waitFor([&] { return service.requestsFor("list_theme_article").size() >= 2; });
    // Both counters go back to 1 once the page 0 replies are applied.
    d.waitFor([&] { return page->iPageHot() == 1 && page->iPageNew() == 1; });
    d.settle();
    std::vector<std::string> sent;
    for (auto& r : service.requests()) sent.push_back(r.action + r.value().dump());
    std::sort(sent.begin(), sent.end());
    // The header is not asked for again.
    EXPECT_EQ(sent, (std::vector<std::string>{R"(list_theme_article{"page":0,"theme_id":"31","view":"0"})",
                                              R"(list_theme_article{"page":0,"theme_id":"31","view":"1"})"}));
    EXPECT_EQ(shownIds(), std::vector<int64_t>{2});
}

TEST_F(TopicPostActionsTest, LaterAppearancesAskForNothingAndKeepTheLists) {
    lists(nlohmann::json::array({topicPost(1, 7)}), nlohmann::json::array({topicPost(2, 7)}));
    open();
    page->selectNew();
    service.clearRequests();
    d.navigation()->pushViewController(std::make_shared<ui::ViewController>(), false);
    d.settle();
    d.navigation()->popViewControllerAnimated(false);
    d.settle();
    // A full second gives any late request time to go out.
    d.advance(1);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(page->iSelected(), 2);
    EXPECT_EQ(shownIds(), std::vector<int64_t>{2});
    EXPECT_EQ(page->iPageHot(), 1);
}

// An empty page leaves the counter: the next pull asks that page again.
TEST_F(TopicPostActionsTest, AnEmptyPageIsAskedAgain) {
    lists(nlohmann::json::array(), nlohmann::json::array());
    open();
    // open() already sent three requests, show_theme and both lists, so each pull brings the total
    // to 3 + pull.
    for (size_t pull : {1, 2}) {
        page->footerRereshing();
        d.waitForRequests(3 + pull);
        d.settle();
        // Nothing is shown: the first page is asked again.
        EXPECT_EQ(service.lastRequest().value()["page"], 0);
        EXPECT_EQ(page->iPageHot(), 0);
    }
    EXPECT_EQ(page->iPageNew(), 0);
}

TEST_F(TopicPostActionsTest, CreateButtonTapAndLongPressOpenTheFormsOrTheLogin) {
    struct Case {
        bool signedIn;
        bool press;
        const char* opens;
    } cases[] = {{false, false, "LoginNewVC"},
                 {false, true, "LoginNewVC"},
                 {true, false, "SharePicLibraryVC"},
                 {true, true, "ShareUploadVC"}};
    lists(nlohmann::json::array(), nlohmann::json::array());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.opens) + (c.press ? " press" : " tap"));
        ZpUser::logout();
        if (c.signedIn) topics_test::signIn(7);
        made.clear();
        open();
        // The button is 41 by 41 at x 309 and y 601, 66 points in from the right and bottom edges
        // of the 375 by 667 screen.
        EXPECT_EQ(page->btnRoot()->frame(), gfx::Rect(375 - 66, 667 - 66, 41, 41));
        if (c.press) d.longPress(*page->btnRoot(), 1.0);
        else d.tap(*page->btnRoot());
        d.advance(1);
        auto screen = made[c.opens];
        ASSERT_TRUE(screen);
        if (c.signedIn) {
            auto presented = std::dynamic_pointer_cast<ui::NavigationController>(page->presentedViewController());
            ASSERT_TRUE(presented);
            EXPECT_EQ(presented->viewControllers().front(), screen);
            // isOnlyText is set only by the long press.
            EXPECT_EQ(page->isOnlyText(), c.press);
            if (c.press) {
                EXPECT_TRUE(screen->input<bool>("isOnlyText"));
                // The long press hands the upload form the page's own huaTiData pointer, while the
                // tap hands the picture form a copy.
                EXPECT_EQ(screen->input<std::shared_ptr<HuaTiShouYeCellData>>("huaTiData"), page->huaTiData());
            } else {
                EXPECT_TRUE(screen->input<bool>("bShowInRoot"));
                EXPECT_EQ(screen->input<HuaTiShouYeCellData>("huaTiData").strID, "31");
            }
            page->dismissViewControllerAnimated(false);
        } else {
            EXPECT_EQ(d.topScreen(), screen);
            // Pushed once, whatever the press's length.
            EXPECT_EQ(d.stack().size(), 3u);
        }
        d.settle();
        // The stack goes back to its root so the next case opens a fresh page.
        d.navigation()->setViewControllers({d.stack().front()}, false);
        d.settle();
    }
}

// The hot list at its end: a pull-up loads the next page and the post being read stays where
// it is on the screen (it used to jump back to the topic's picture).
TEST_F(TopicPostActionsTest, ThePostReadStaysInPlaceWhenTheHotListLoadsItsNextPage) {
    auto posts = [](int first, int last) {
        auto list = nlohmann::json::array();
        for (int id = first; id <= last; ++id) list.push_back(topicPost(id, 7));
        return list;
    };
    // The second page of the hot list comes first: the lists' own replies answer every page.
    service.replyWhen("list_theme_article", "page", "1", ok(posts(11, 20)));
    lists(posts(1, 10), nlohmann::json::array());
    open();
    auto& table = *page->tabView();
    // Where the row showing the post is in the window; the first post under the top.
    auto topOf = [&](int64_t id) -> std::optional<double> {
        for (auto& cell : table.visibleCells()) {
            auto row = std::dynamic_pointer_cast<ThemeDetailCell>(cell);
            if (row && row->vidOraAndShareData() && row->vidOraAndShareData()->article_id == id) {
                return cell->convertRectToView(cell->bounds(), nullptr).minY();
            }
        }
        return std::nullopt;
    };
    // The first post row whose bottom lies more than half a point below the list's top edge, inset
    // included; 0 when there is none.
    auto firstShown = [&]() -> int64_t {
        const double top = table.convertPointToView({0, table.contentOffset().y + table.contentInset().top}, nullptr).y;
        for (auto& cell : table.visibleCells()) {
            auto row = std::dynamic_pointer_cast<ThemeDetailCell>(cell);
            if (row && row->vidOraAndShareData() && cell->convertRectToView(cell->bounds(), nullptr).maxY() > top + 0.5) {
                return row->vidOraAndShareData()->article_id;
            }
        }
        return 0;
    };
    // Up to four scrolls, because the content grows as real row heights replace the estimates.
    for (int i = 0; i < 4 && table.maximumContentOffset().y - table.contentOffset().y > 0.5; ++i) {
        d.scroll(table, {0, table.maximumContentOffset().y - table.contentOffset().y});
    }
    const int64_t read = firstShown();
    ASSERT_NE(read, 0);
    const auto atEnd = topOf(read);
    d.pullUp(table);
    d.waitFor([&] { return page->iPageHot() == 2; });
    d.advance(1);
    ASSERT_EQ(shownIds().size(), 20u);
    // Where the pull left it: up by the strip's height, the strip where the new page begins.
    const auto after = topOf(read);
    ASSERT_TRUE(after) << "now first: post " << firstShown();
    // The post moves up by exactly the refresh footer's height.
    EXPECT_NEAR(*after, *atEnd - ui::RefreshFooter::kHeight, 1e-6);
    EXPECT_EQ(firstShown(), read);
    EXPECT_TRUE(topOf(11)) << "the new page shows below";
}

TEST_F(TopicPostActionsTest, APostRowOpensItsDetail) {
    lists(nlohmann::json::array({topicPost(5, 7)}), nlohmann::json::array());
    open();
    // Row 0 of section 1 is the first post, article 5.
    page->didSelectRowAtIndexPath(*page->tabView(), ui::IndexPath::forRow(0, 1));
    d.settle();
    auto detail = std::dynamic_pointer_cast<VidOraXiangQingViewController>(d.topScreen());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->iArticle_id, 5);
}

}  // namespace
