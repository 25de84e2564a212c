#include <gtest/gtest.h>

#include "platform/ui/ListPaging.h"
#include "platform/ui/RefreshHeader.h"

namespace {

using ui::ListPaging;

TEST(ListPaging, OnePageOnItsWayAtATimeAndThePageAdvancesOnlyWithRows) {
    ListPaging paging;
    const auto first = paging.refresh();
    EXPECT_EQ(first.page, 0);
    // A pull-up while the first page is on its way asks for nothing.
    EXPECT_FALSE(paging.nextPage());
    EXPECT_TRUE(paging.arrived(first, 10));
    EXPECT_EQ(paging.page(), 1);

    const auto second = paging.nextPage();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->page, 1);
    EXPECT_FALSE(paging.nextPage());
    EXPECT_TRUE(paging.arrived(*second, 10));

    // An empty page and a failed one are asked again.
    auto third = paging.nextPage();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->page, 2);
    paging.arrived(*third, 0);
    third = paging.nextPage();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->page, 2);
    EXPECT_TRUE(paging.failed(*third));
    third = paging.nextPage();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->page, 2);
}

TEST(ListPaging, ARefreshSupersedesWhatWasLoading) {
    ListPaging paging(1);  // a list whose pages count from 1
    paging.arrived(paging.refresh(), 10);
    const auto more = paging.nextPage();
    ASSERT_TRUE(more);
    EXPECT_EQ(more->page, 2);

    const auto again = paging.refresh();
    EXPECT_EQ(again.page, 1);
    EXPECT_TRUE(paging.isRefreshing());
    // The page asked before the refresh is stale when it comes and changes nothing.
    EXPECT_FALSE(paging.arrived(*more, 10));
    EXPECT_TRUE(paging.isRefreshing());
    EXPECT_EQ(paging.page(), 2);
    EXPECT_TRUE(paging.arrived(again, 10));
    EXPECT_EQ(paging.page(), 2);
    EXPECT_FALSE(paging.isLoading());

    // A refresh that fails keeps the list shown and the page after it.
    const auto more2 = paging.nextPage();
    paging.arrived(*more2, 10);
    EXPECT_EQ(paging.page(), 3);
    EXPECT_TRUE(paging.failed(paging.refresh()));
    EXPECT_EQ(paging.page(), 3);

    // A list emptied starts again at its first page; what was on its way is stale.
    const auto lost = paging.nextPage();
    paging.reset();
    EXPECT_FALSE(paging.isCurrent(*lost));
    EXPECT_EQ(paging.nextPage()->page, 1);
}

TEST(ListPaging, ARefreshThatBringsNoRowsLeavesTheFirstPageToAsk) {
    ListPaging paging;
    paging.arrived(paging.refresh(), 10);
    paging.arrived(*paging.nextPage(), 10);
    EXPECT_EQ(paging.page(), 2);
    // The pull-down's reply is empty: nothing is shown, so page 0 is the next one asked.
    EXPECT_TRUE(paging.arrived(paging.refresh(), 0));
    EXPECT_EQ(paging.nextPage()->page, 0);
}

// A pull-down's header spins a turn before its block asks the first page: a pull-up then asks
// nothing, and once the header rests it asks the page after the rows shown.
TEST(ListPaging, APullUpWhileTheHeaderSpinsAsksNothing) {
    ListPaging paging;
    paging.arrived(paging.refresh(), 10);
    ui::RefreshHeader header;
    header.beginRefreshing();
    ASSERT_TRUE(header.isRefreshing());
    EXPECT_FALSE(paging.nextPage(&header));
    EXPECT_FALSE(paging.isLoading());
    header.endRefreshing();
    const auto next = paging.nextPage(&header);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->page, 1);
    // Still one page on its way at a time, with or without a header.
    EXPECT_FALSE(paging.nextPage(nullptr));
    EXPECT_FALSE(paging.nextPage(&header));
}

}  // namespace
