/*
 * Checks the grid of activity entries shown by EndWorksTotalVC, which loads its entries page by
 * page through the "list_hd_article" action. Each case scripts the fake service's replies first,
 * so the replies are ready before the grid asks. It then opens the grid in a navigation stack and
 * drives pulls and taps through the UI driver. The cases check the grid's state, the pushed screen
 * and the recorded requests: tile geometry and content, what a tap pushes for each activity
 * status, appending later pages, emptying on an empty reload, and how failed replies end the
 * header or footer.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "activities/EndWorksTotalVC.h"
#include "activities/WorkDetailViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "ActivitiesTestSupport.h"

namespace {

using nlohmann::json;
using activities_test::ActivitiesTest;

// Star is 10 + id % 10, so entry 2 shows "12"; a nonzero win shows the reward image on its tile.
json gridEntry(int64_t id, int64_t win = 0) {
    return {{"article_id", id}, {"star", 10 + id % 10}, {"file_count", 3}, {"picture", "/pictures/a.jpg"}, {"win", win}};
}

// The reply envelope the grid reads its entries from: status true and the entries under
// result.list.
json gridPage(std::vector<json> entries) {
    json list = json::array();
    for (auto& e : entries) list.push_back(e);
    return {{"status", true}, {"result", {{"list", list}}}};
}

class EntriesGridTest : public ActivitiesTest {
protected:
    // Hot, status and Activity_id are set before showing, because showing sends the first page
    // request; the grid is returned only once that request has been answered and applied.
    std::shared_ptr<EndWorksTotalVC> open(test::UiDriver& d, const std::string& hot, const std::string& status) {
        auto grid = std::make_shared<EndWorksTotalVC>();
        grid->updataHot(hot, status);
        grid->Activity_id = "12";
        d.useService(service);
        d.showInNavigation(grid);
        // Waiting for one request and then settling lets the first page's reply reach the
        // collection view before any case looks at it.
        d.waitForRequests(1);
        d.settle();
        return grid;
    }
    // The reply is matched on the request's "page" value as text, so each page number keeps its
    // own scripted answer whatever order the pulls come in.
    void answerPage(int64_t page, const json& reply) {
        service.replyWhen("list_hd_article", "page", std::to_string(page), test::FakeReply::json(reply.dump()));
    }
    std::vector<test::RecordedRequest> pages() const { return requestsFor("list_hd_article"); }
};

TEST_F(EntriesGridTest, TilesAreAThirdOfTheScreenAndShowTheEntry) {
    answerPage(0, gridPage({gridEntry(1, 0), gridEntry(2, 1), gridEntry(3, 0), gridEntry(4, 0)}));
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto grid = open(d, "1", "1");
    ASSERT_EQ(pages().size(), 1u);
    // Activity_id becomes hd_id, and the hot text "1" is sent as the number 1.
    EXPECT_EQ(pages()[0].value(), json::parse(R"({"hd_id":"12","page":0,"hot":1})"));
    const auto items = d.items(*grid->endTotalCollectionView);
    ASSERT_EQ(items.size(), 4u);
    for (const auto& item : items) {
        // Three tiles fit across the medium screen, so each is 125 points square.
        EXPECT_EQ(item.cell->frame().width(), 125);
        EXPECT_EQ(item.cell->frame().height(), 125);
    }
    // Tile 1 sits next to tile 0 at x 125, and the fourth tile wraps to a second row at y 125.
    EXPECT_EQ(items[1].cell->frame().x(), 125);
    EXPECT_EQ(items[3].cell->frame().y(), 125);
    auto tile = std::dynamic_pointer_cast<EndWorksTotalCollectionViewCell>(items[1].cell);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->starNumLabel->text(), "12");
    EXPECT_EQ(tile->fileNumLabel->text(), "3");
    EXPECT_FALSE(tile->rewardImage->isHidden());  // "win" 1
    auto plain = std::dynamic_pointer_cast<EndWorksTotalCollectionViewCell>(items[0].cell);
    EXPECT_TRUE(plain->rewardImage->isHidden());  // "win" 0
}

// Status "2" opens the pager at the tapped index with the whole list. Status "1" opens it at index
// "0" with a one-entry list holding only the tapped article_id. Status "3" pushes nothing.
TEST_F(EntriesGridTest, ATapOpensThePagerAsTheActivityStateSays) {
    struct Case {
        const char* status;
        bool opens;
        const char* index;
        json list;
    };
    const std::vector<Case> cases = {
        {"2", true, "1", json::array({gridEntry(1), gridEntry(2), gridEntry(3)})},
        {"1", true, "0", json::parse(R"([{"article_id":2}])")},
        {"3", false, "", json()},
    };
    answerPage(0, gridPage({gridEntry(1), gridEntry(2), gridEntry(3)}));
    // The pager fetches the tapped entry's detail, so it needs an answer for article 2.
    service.reply("show_hd_article_detail", test::FakeReply::json(activities_test::detail(2).dump()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        test::UiDriver d(test::UiDriver::kMediumScreen);
        auto grid = open(d, "0", c.status);
        // Item 1 of section 0 is the second entry, article_id 2.
        d.tapItem(*grid->endTotalCollectionView, 0, 1);
        // Half a second lets the push finish before the stack is read.
        d.advance(0.5);
        auto stack = d.stack();
        if (!c.opens) {
            EXPECT_EQ(stack.size(), 1u);
            continue;
        }
        ASSERT_EQ(stack.size(), 2u);
        auto pager = std::dynamic_pointer_cast<WorkDetailViewController>(stack.back());
        ASSERT_TRUE(pager);
        EXPECT_EQ(pager->work_status, c.status);
        EXPECT_EQ(pager->index, c.index);
        EXPECT_EQ(pager->workArr, c.list);
    }
}

// Page 1 adds one entry to the three from page 0. The empty page 2 adds nothing and must still
// stop the footer, or the control would stay spinning.
TEST_F(EntriesGridTest, LaterPagesAppendAndAnEmptyOneLeavesTheGrid) {
    answerPage(0, gridPage({gridEntry(1), gridEntry(2), gridEntry(3)}));
    answerPage(1, gridPage({gridEntry(4)}));
    answerPage(2, gridPage({}));
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto grid = open(d, "0", "2");
    d.pullUp(*grid->endTotalCollectionView);
    d.settle();
    EXPECT_EQ(grid->worksListArr->size(), 4u);
    d.pullUp(*grid->endTotalCollectionView);
    d.settle();
    EXPECT_EQ(grid->worksListArr->size(), 4u);
    EXPECT_FALSE(grid->footer()->isRefreshing());
    ASSERT_EQ(pages().size(), 3u);
    // The third request asks page 2 and keeps hot 0, the value the grid was opened with.
    EXPECT_EQ(pages()[2].value()["page"], 2);
    EXPECT_EQ(pages()[2].value()["hot"], 0);
}

// Queued replies are served in order whatever page is asked. A pull-down reloads, and an empty
// reply clears both the backing array and the visible items.
TEST_F(EntriesGridTest, AnEmptyFirstPageEmptiesTheGrid) {
    service.queueReply("list_hd_article", test::FakeReply::json(gridPage({gridEntry(1)}).dump()));
    service.queueReply("list_hd_article", test::FakeReply::json(gridPage({}).dump()));
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto grid = open(d, "0", "2");
    EXPECT_EQ(grid->worksListArr->size(), 1u);
    d.pullDown(*grid->endTotalCollectionView);
    d.settle();
    EXPECT_TRUE(grid->worksListArr->empty());
    EXPECT_TRUE(d.items(*grid->endTotalCollectionView).empty());
}

// A 500 reply stops the footer and keeps the three rows. The page counter does not advance, so the
// next pull asks page 1 again and then appends entry 4.
TEST_F(EntriesGridTest, AFailureEndsTheControlAndTheNextPullAsksTheSamePage) {
    answerPage(0, gridPage({gridEntry(1), gridEntry(2), gridEntry(3)}));
    // The body is valid JSON but the status is 500, so the failure comes from the status alone.
    test::FakeReply broken = test::FakeReply::json("{}", 500);
    service.queueReply("list_hd_article", broken);
    service.queueReply("list_hd_article", test::FakeReply::json(gridPage({gridEntry(4)}).dump()));
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto grid = open(d, "0", "2");
    d.pullUp(*grid->endTotalCollectionView);
    d.settle();
    EXPECT_FALSE(grid->footer()->isRefreshing());
    EXPECT_EQ(grid->worksListArr->size(), 3u);  // rows kept
    d.pullUp(*grid->endTotalCollectionView);
    d.settle();
    ASSERT_EQ(pages().size(), 3u);
    EXPECT_EQ(pages()[1].value()["page"], 1);
    EXPECT_EQ(pages()[2].value()["page"], 1);
    EXPECT_EQ(grid->worksListArr->size(), 4u);
}

// When the first page fails, the header must stop refreshing and the grid stays empty.
TEST_F(EntriesGridTest, AFailedFirstPageEndsTheHeader) {
    service.reply("list_hd_article", test::FakeReply::json("{}", 500));
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto grid = open(d, "0", "1");
    d.settle();
    EXPECT_FALSE(grid->header()->isRefreshing());
    EXPECT_TRUE(grid->worksListArr->empty());
}

}  // namespace
