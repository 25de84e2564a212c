// An activity's paged lists asked one page at a time: the entries grid and the awarded list
// through the shared paging scenarios (support/PagedListScenarios.h), and the comments of the
// review pager's entries, whose first page comes again with every page change and appearance.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ActivitiesTestSupport.h"
#include "activities/EndRewardWorksVC.h"
#include "activities/EndWorksTotalVC.h"
#include "activities/MyWorkTableViewDataSource.h"
#include "activities/WorkDetailViewController.h"
#include "model/VidOraXiangQingCellData.h"
#include "model/WorkDetailData.h"
#include "platform/base/ReplyValue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "support/PagedListScenarios.h"

namespace activity_list_paging_test {

using nlohmann::json;

// Wraps a result in a success envelope with a null error, as JSON text.
test::FakeReply resultOf(json result) {
    return test::FakeReply::json(json{{"status", true}, {"result", std::move(result)}, {"error", nullptr}}.dump());
}

// One row per id, in the ids' order, built by `row`.
json listOf(const std::vector<int64_t>& ids, const std::function<json(int64_t)>& row) {
    json list = json::array();
    for (auto id : ids) list.push_back(row(id));
    return list;
}

// The page value is the page index k in decimal. The ids are not used.
std::string pageNumber(int k, const std::vector<int64_t>&) { return std::to_string(k); }

// Run once for each list name given at instantiation.
class ActivityListPagingTest : public activities_test::ActivitiesTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ActivitiesTest::SetUp();
        d.useService(service);
    }
    // The screen pushed over a root, without waiting: its first page may be held.
    void show(const std::shared_ptr<ui::ViewController>& screen) {
        d.showInNavigation(std::make_shared<ui::ViewController>());
        d.settle();
        d.navigation()->pushViewController(screen, false);
    }

    // Describes one list for the shared scenarios: its action, page key and size, how to open it,
    // its refresh controls, its row replies, a reply that is not a list, and the ids on screen. A
    // name matching neither branch leaves only the name and page fields set.
    test::PagedList list(const std::string& name) {
        test::PagedList l;
        l.name = name;
        l.pageKey = "page";
        l.pageValue = pageNumber;
        if (name == "entries grid") {
            l.action = "list_hd_article";
            l.pageSize = 12;
            l.open = [this] {
                auto grid = std::make_shared<EndWorksTotalVC>();
                // The grid asks 12 entries a page for activity "12".
                grid->updataHot("1", "2");
                grid->Activity_id = "12";
                // The screen is stored before it is shown, so grid() and the lambdas below can
                // reach it while its first page is on its way.
                screen = grid;
                show(grid);
            };
            l.header = [this] { return grid()->header(); };
            l.footer = [this] { return grid()->footer(); };
            l.rows = [](const std::vector<int64_t>& ids) {
                return resultOf({{"list", listOf(ids, [](int64_t id) {
                                      return json{{"article_id", id}, {"star", 10}, {"file_count", 3}, {"picture", ""}, {"win", 0}};
                                  })}});
            };
            // Entries that are not a list.
            l.notAList = resultOf({{"list", nullptr}});
            l.shown = [this] {
                std::vector<int64_t> ids;
                // The ids on screen are read from the grid's worksListArr by "article_id".
                for (const auto& entry : *grid()->worksListArr) ids.push_back(base::integerValue(entry, "article_id"));
                return ids;
            };
        } else if (name == "awarded list") {
            l.action = "list_huodong_awards";
            l.pageSize = 3;
            l.open = [this] {
                auto awarded = std::make_shared<EndRewardWorksVC>();
                awarded->updataHot("", "2");
                awarded->hd_id = "12";
                screen = awarded;
                show(awarded);
            };
            // The awarded list's refresh controls are those of its table, not of the screen.
            l.header = [this] { return ui::refreshHeader(*awarded()->endRewardTableView); };
            l.footer = [this] { return ui::refreshFooter(*awarded()->endRewardTableView); };
            l.rows = [](const std::vector<int64_t>& ids) {
                // This list's result is the array itself, not an object holding "list". So the
                // reply that is not a list is an empty object.
                return resultOf(listOf(ids, [](int64_t id) {
                    return json{{"article_id", id}, {"type", 6}, {"user_id", 501}, {"nickname", "画画的猫"}, {"award_name", "一等奖"},
                                {"article", {{"description", ""}, {"file_count", 0}, {"pic_list", json::array()}}}};
                }));
            };
            l.notAList = resultOf(json::object());
            l.shown = [this] {
                std::vector<int64_t> ids;
                for (const auto& entry : awarded()->rewardArr) ids.push_back(entry->article_id);
                return ids;
            };
            // Only this list gives a failure text for the scenarios.
            l.failureText = "哎呀糟糕，网络不通Kiru爬不过去鸟！";
        }
        return l;
    }

    // Null when the stored screen is the other kind.
    std::shared_ptr<EndWorksTotalVC> grid() const { return std::dynamic_pointer_cast<EndWorksTotalVC>(screen); }
    std::shared_ptr<EndRewardWorksVC> awarded() const { return std::dynamic_pointer_cast<EndRewardWorksVC>(screen); }

    test::UiDriver d{test::UiDriver::kSmallScreen};
    std::shared_ptr<ui::ViewController> screen;
};

TEST_P(ActivityListPagingTest, OnePageAtATime) { test::expectOnePageAtATime(service, d, list(GetParam())); }

TEST_P(ActivityListPagingTest, APullUpWhileAPageIsOnItsWayAsksNothing) {
    test::expectAPullUpDuringAPageAsksNothing(service, d, list(GetParam()));
}

// Spaces become underscores because gtest allows only letters, digits and underscores in parameter
// names.
INSTANTIATE_TEST_SUITE_P(Lists, ActivityListPagingTest, ::testing::Values("entries grid", "awarded list"), [](const auto& info) {
    std::string name = info.param;
    for (auto& c : name) {
        if (c == ' ') c = '_';
    }
    return name;
});

// ---- the review pager's comments

// A further comments page of an entry: its latest comments.
test::FakeReply commentsPage(const std::vector<int64_t>& ids) {
    // Only "last_comment" is filled. Each comment's text is "评" followed by its id.
    return resultOf({{"last_comment", listOf(ids, [](int64_t id) {
                          return activities_test::comment(id, 502, "阿喵", "评" + std::to_string(id));
                      })}});
}

class EntryCommentsPagingTest : public activities_test::ActivitiesTest {
protected:
    void SetUp() override {
        ActivitiesTest::SetUp();
        d.useService(service);
    }
    // Entry 1000's first page holds comment 9001, entry 1002's comment 9201. Replies go in the
    // order of the requests.
    void answerFirstPage(int64_t entry) {
        // A full detail reply whose only latest comment is 9001 for entry 1000, or 9201 for any
        // other entry.
        auto reply = activities_test::detail(entry);
        reply["result"]["last_comment"] = json::array({activities_test::comment(entry == 1000 ? 9001 : 9201, 502, "阿喵", "好")});
        service.queueReply("show_hd_article_detail", test::FakeReply::json(reply.dump()));
    }
    // The finished activity's pager over entries 1000 and 1002, on the first.
    void open() {
        // Two first-page replies, because set-up and the first appearance each ask for one.
        answerFirstPage(1000);
        answerFirstPage(1000);
        pager = std::make_shared<WorkDetailViewController>();
        // Status "2", with two entries, 1000 then 1002.
        pager->work_status = "2";
        pager->workArr = json::array({{{"article_id", 1000}}, {{"article_id", 1002}}});
        d.showInNavigation(std::make_shared<ui::ViewController>());
        d.settle();
        d.navigation()->pushViewController(pager, false);
        idle();
    }
    // Waits until the first table shows neither header nor footer refreshing. If no table exists
    // yet, there is nothing to wait for.
    void idle() {
        d.settle();
        d.waitFor([&] {
            auto table = pager->tableArr.empty() ? nullptr : pager->tableArr[0];
            return !table || (!ui::refreshFooter(*table)->isRefreshing() && !ui::refreshHeader(*table)->isRefreshing());
        });
        d.settle();
    }
    // The comment ids the shared data source shows (latest-only layout).
    std::vector<int64_t> comments() const {
        std::vector<int64_t> ids;
        // The rows of the shared data source, in the order shown.
        for (const auto& row : pager->datSource->arrayList) ids.push_back(row->iCommentA_ID);
        return ids;
    }
    std::vector<std::pair<int64_t, int64_t>> asked() const {
        std::vector<std::pair<int64_t, int64_t>> out;
        // Each detail request as (article_id, page), in the order sent.
        for (const auto& r : requestsFor("show_hd_article_detail")) {
            out.emplace_back(base::integerValue(r.value(), "article_id"), base::integerValue(r.value(), "page"));
        }
        return out;
    }
    void loadMore() {
        // Pulls up the footer of the table on the current entry page.
        ui::refreshFooter(*pager->tableArr[static_cast<size_t>(pager->currentPage())])->beginRefreshing();
    }
    // The pager's own deceleration onto entry page `page`.
    void turnTo(long page) {
        // The offset is set to page × scroll width, then the pager's own end-of-deceleration
        // handler is called, since nothing scrolls by itself here.
        pager->workScrollView->setContentOffset({static_cast<double>(page) * pager->workScrollView->bounds().width(), 0}, false);
        pager->scrollViewDidEndDecelerating(*pager->workScrollView);
    }

    test::UiDriver d{test::UiDriver::kSmallScreen};
    std::shared_ptr<WorkDetailViewController> pager;
};

TEST_F(EntryCommentsPagingTest, OverlappingFirstPagesLeavePageOneNext) {
    // Set-up and the first appearance each load entry 1000's first page.
    open();
    ASSERT_EQ(asked(), (std::vector<std::pair<int64_t, int64_t>>{{1000, 0}, {1000, 0}}));
    EXPECT_EQ(comments(), (std::vector<int64_t>{9001}));
    // An empty further page is asked again, one whose comments are not a list too.
    service.queueReply("show_hd_article_detail", commentsPage({}));
    // A comments value that is an object counts like an empty page, so page 1 is asked once more.
    service.queueReply("show_hd_article_detail", resultOf({{"last_comment", json::object()}}));
    service.queueReply("show_hd_article_detail", commentsPage({9002, 9003}));
    service.queueReply("show_hd_article_detail", commentsPage({9004}));
    // Each round holds the reply, pulls, waits for request 3 + i, pulls again while the reply is
    // held, then releases it.
    for (int i = 0; i < 4; ++i) {
        service.hold("show_hd_article_detail");
        loadMore();
        d.waitFor([&] { return requestsFor("show_hd_article_detail").size() == static_cast<size_t>(3 + i); });
        // A second pull while the page is on its way asks for nothing.
        loadMore();
        d.advanceWhileInFlight(0.1);
        // The second pull added no request.
        EXPECT_EQ(requestsFor("show_hd_article_detail").size(), static_cast<size_t>(3 + i));
        service.release("show_hd_article_detail");
        idle();
    }
    // Pages 1 and 1 bring nothing, so page 1 is asked a third time. 9002 and 9003 arrive on it,
    // and 9004 on page 2.
    EXPECT_EQ(asked(), (std::vector<std::pair<int64_t, int64_t>>{{1000, 0}, {1000, 0}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 2}}));
    EXPECT_EQ(comments(), (std::vector<int64_t>{9001, 9002, 9003, 9004}));
}

TEST_F(EntryCommentsPagingTest, APageOfTheEntryLeftBehindNeverShows) {
    open();
    // Entry 1002's comments, then back to 1000 (stored) while a page of 1002 is on its way.
    answerFirstPage(1002);
    turnTo(1);
    idle();
    EXPECT_EQ(comments(), (std::vector<int64_t>{9201}));
    service.queueReply("show_hd_article_detail", commentsPage({9202}));
    service.hold("show_hd_article_detail");
    loadMore();
    // The fourth request is 1002's next page, held while the pager turns back to entry 1000.
    d.waitFor([&] { return requestsFor("show_hd_article_detail").size() == 4; });
    turnTo(0);
    service.release("show_hd_article_detail");
    idle();
    // The released page of 1002 is not shown. Entry 1000's stored comment 9001 is.
    EXPECT_EQ(comments(), (std::vector<int64_t>{9001}));
    // The entry shown asks its own comments, from page 1.
    service.queueReply("show_hd_article_detail", commentsPage({9002}));
    loadMore();
    d.waitFor([&] { return requestsFor("show_hd_article_detail").size() == 5; });
    idle();
    // The fifth request asks entry 1000's page 1, not a page following 1002's.
    EXPECT_EQ(asked().back(), (std::pair<int64_t, int64_t>{1000, 1}));
    EXPECT_EQ(comments(), (std::vector<int64_t>{9001, 9002}));
}

}  // namespace activity_list_paging_test
