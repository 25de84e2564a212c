#pragma once
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/RefreshControl.h"
#include "support/FakeService.h"
#include "support/UiDriver.h"

namespace test {

// A paged list as the paging scenarios drive it: how it is shown, its two controls, how its
// pages are answered and asked for, and the rows it shows.
struct PagedList {
    std::string name;
    // The action of its pages.
    std::string action;
    // The request field that says which page is asked ("page", "message_id", …).
    std::string pageKey;
    // Rows per page: enough that the list's end is out of view once a page is shown.
    int pageSize = 10;
    // Shows the list; its first page is asked by itself (or the first appearance).
    std::function<void()> open;
    std::function<std::shared_ptr<ui::RefreshControl>()> header;
    std::function<std::shared_ptr<ui::RefreshControl>()> footer;
    // A reply whose rows carry these ids.
    std::function<FakeReply(const std::vector<int64_t>& ids)> rows;
    // A reply with "status" true whose rows are not a list.
    FakeReply notAList;
    // The text of the value `pageKey` for page `k` when pages 0 … k − 1 hold `shownBefore`:
    // the page number, or the id of the last row shown for lists paged by a cursor.
    std::function<std::string(int k, const std::vector<int64_t>& shownBefore)> pageValue;
    // The ids of the rows the list shows, in order.
    std::function<std::vector<int64_t>()> shown;
    // The notice a failed page shows (nothing for a list that shows none), and where it is read
    // (the text overlay when not given).
    std::optional<std::string> failureText;
    std::function<std::string()> notice;
    // Clock seconds a list takes to show a further page once its reply came (its footer ends
    // then); the fault scenarios move the clock on by that much after each pull.
    double pageShowDelay = 0;
};

inline std::ostream& operator<<(std::ostream& out, const PagedList& list) { return out << list.name; }

namespace paged_list_detail {

// The text of the page field of each request of the list's action, in order ("-" when absent).
inline std::vector<std::string> pagesAsked(FakeService& service, const PagedList& list) {
    std::vector<std::string> pages;
    for (const auto& request : service.requestsFor(list.action)) {
        const auto value = request.value();
        const auto field = value.is_object() ? value.find(list.pageKey) : value.end();
        pages.push_back(!value.is_object() || field == value.end() ? std::string("-")
                        : field->is_string()                        ? field->get<std::string>()
                                                                    : field->dump());
    }
    return pages;
}

}  // namespace paged_list_detail

// One page asked at a time, a pull-down superseding what was loading, and a page that brought
// no rows (empty, or rows that are not a list) asked again: every page is asked once, in order,
// and every row shows once.
inline void expectOnePageAtATime(FakeService& service, UiDriver& d, const PagedList& list) {
    const auto pageIds = [&](int k) {
        std::vector<int64_t> ids;
        for (int i = 1; i <= list.pageSize; ++i) ids.push_back(1000 + 100 * k + i);
        return ids;
    };
    const auto join = [&](int pages) {
        std::vector<int64_t> ids;
        for (int k = 0; k < pages; ++k) {
            const auto page = pageIds(k);
            ids.insert(ids.end(), page.begin(), page.end());
        }
        return ids;
    };
    const auto asked = [&] { return service.requestsFor(list.action).size(); };
    const auto waitAsked = [&](size_t count) { d.waitFor([&] { return asked() >= count; }); };
    const auto idle = [&] {
        d.waitFor([&] { return !list.header()->isRefreshing() && !list.footer()->isRefreshing(); });
        d.settle();
    };
    const auto pullUp = [&](size_t count) {
        list.footer()->beginRefreshing();
        waitAsked(count);
        idle();
    };
    // Pages 0 and 1 always answer with their rows; later ones as the queue says.
    service.replyWhen(list.action, list.pageKey, list.pageValue(0, {}), list.rows(pageIds(0)));
    service.replyWhen(list.action, list.pageKey, list.pageValue(1, join(1)), list.rows(pageIds(1)));

    // A pull-up while the first page is on its way asks for nothing.
    service.hold(list.action);
    list.open();
    waitAsked(1);
    list.footer()->beginRefreshing();
    d.advanceWhileInFlight(0.1);
    EXPECT_EQ(asked(), 1u) << "a pull-up during the first page";
    EXPECT_FALSE(list.footer()->isRefreshing());
    service.release(list.action);
    idle();
    EXPECT_EQ(list.shown(), join(1));
    pullUp(2);
    EXPECT_EQ(list.shown(), join(2));

    // A pull-up during a pull-down asks for nothing; the pull-down's page replaces the list.
    service.hold(list.action);
    list.header()->beginRefreshing();
    waitAsked(3);
    list.footer()->beginRefreshing();
    d.advanceWhileInFlight(0.1);
    EXPECT_EQ(asked(), 3u) << "a pull-up during a pull-down";
    service.release(list.action);
    idle();
    EXPECT_EQ(list.shown(), join(1));

    // A pull-down while a page is on its way supersedes it: that page's rows never show.
    service.hold(list.action);
    list.footer()->beginRefreshing();
    waitAsked(4);
    list.header()->beginRefreshing();
    waitAsked(5);
    service.release(list.action);
    idle();
    EXPECT_EQ(list.shown(), join(1));
    pullUp(6);
    EXPECT_EQ(list.shown(), join(2));

    // An empty page, then one whose rows are not a list: the same page is asked again.
    service.queueReply(list.action, list.rows({}));
    service.queueReply(list.action, list.notAList);
    service.queueReply(list.action, list.rows(pageIds(2)));
    pullUp(7);
    EXPECT_EQ(list.shown(), join(2)) << "an empty page";
    pullUp(8);
    EXPECT_EQ(list.shown(), join(2)) << "rows that are not a list";
    if (list.failureText) {
        EXPECT_EQ(list.notice ? list.notice() : d.hudText(), *list.failureText) << "rows that are not a list";
    }
    d.advance(2.0);
    pullUp(9);
    EXPECT_EQ(list.shown(), join(3));

    const std::vector<std::string> pages = paged_list_detail::pagesAsked(service, list);
    const std::string p0 = list.pageValue(0, {}), p1 = list.pageValue(1, join(1)), p2 = list.pageValue(2, join(2));
    EXPECT_EQ(pages, (std::vector<std::string>{p0, p1, p0, p1, p0, p1, p2, p2, p2}));
}

// A reply that fails a refresh: the request fails, or its reply holds no list to read.
struct RefreshFault {
    std::string name;
    FakeReply reply;
};

inline std::ostream& operator<<(std::ostream& out, const RefreshFault& fault) { return out << fault.name; }

// What a refresh may meet instead of its page: a reset, a server error, a body cut off, a reply
// that is not JSON, one that holds no list and one whose rows are not a list.
inline std::vector<RefreshFault> refreshFaults(const PagedList& list) {
    FakeReply reset;
    reset.reset = true;
    FakeReply cut = list.rows({9001, 9002, 9003});
    cut.dropAfter = cut.body.size() / 2;
    return {
        {"a reset connection", reset},
        {"HTTP 500", FakeReply::text("Internal Server Error", "text/plain", 500)},
        {"a body cut off", cut},
        {"a reply that is not JSON", FakeReply::text("<html><body>busy</body></html>")},
        {"{\"status\":true}", FakeReply::json(R"({"status":true})")},
        {"rows that are not a list", list.notAList},
    };
}

namespace paged_list_detail {

inline std::vector<int64_t> pageIds(const PagedList& list, int k) {
    std::vector<int64_t> ids;
    for (int i = 1; i <= list.pageSize; ++i) ids.push_back(1000 + 100 * k + i);
    return ids;
}

inline std::vector<int64_t> firstPages(const PagedList& list, int pages) {
    std::vector<int64_t> ids;
    for (int k = 0; k < pages; ++k) {
        const auto page = pageIds(list, k);
        ids.insert(ids.end(), page.begin(), page.end());
    }
    return ids;
}


// Pages 1 and 2 answer with their rows whenever asked; page 0 with the queued replies, then
// with its rows.
inline void answerThreePages(FakeService& service, const PagedList& list) {
    service.reply(list.action, list.rows(pageIds(list, 0)));
    service.replyWhen(list.action, list.pageKey, list.pageValue(1, firstPages(list, 1)), list.rows(pageIds(list, 1)));
    service.replyWhen(list.action, list.pageKey, list.pageValue(2, firstPages(list, 2)), list.rows(pageIds(list, 2)));
}

// Both controls at rest and what their replies brought shown (a list that shows a further
// page a while after its reply has the clock moved on by that while).
inline void waitUntilIdle(UiDriver& d, const PagedList& list) {
    if (list.pageShowDelay > 0) {
        d.waitFor([&] { return !list.header()->isRefreshing(); });
        d.advance(list.pageShowDelay);
    }
    d.waitFor([&] { return !list.header()->isRefreshing() && !list.footer()->isRefreshing(); });
    d.settle();
}

}  // namespace paged_list_detail

// A pull-up whose control starts again while its page is on its way (the header idle) asks for
// nothing: the page on its way is the only one asked, and the next pull-up asks the one after.
inline void expectAPullUpDuringAPageAsksNothing(FakeService& service, UiDriver& d, const PagedList& list) {
    using namespace paged_list_detail;
    const auto asked = [&] { return service.requestsFor(list.action).size(); };
    const auto idle = [&] { waitUntilIdle(d, list); };
    answerThreePages(service, list);
    list.open();
    d.waitFor([&] { return asked() >= 1; });
    idle();
    ASSERT_EQ(list.shown(), firstPages(list, 1));

    service.hold(list.action);
    list.footer()->beginRefreshing();
    d.waitFor([&] { return asked() >= 2; });
    list.footer()->endRefreshing();
    list.footer()->beginRefreshing();
    d.advanceWhileInFlight(0.1);
    EXPECT_EQ(asked(), 2u) << list << ": a pull-up while a page is on its way";
    EXPECT_FALSE(list.footer()->isRefreshing()) << list;
    service.release(list.action);
    idle();
    EXPECT_EQ(list.shown(), firstPages(list, 2)) << list;

    list.footer()->beginRefreshing();
    d.waitFor([&] { return asked() >= 3; });
    idle();
    EXPECT_EQ(list.shown(), firstPages(list, 3)) << list;
    const std::string p0 = list.pageValue(0, {}), p1 = list.pageValue(1, firstPages(list, 1)),
                      p2 = list.pageValue(2, firstPages(list, 2));
    EXPECT_EQ(pagesAsked(service, list), (std::vector<std::string>{p0, p1, p2})) << list;
}

// A pull-down that meets `fault` with two pages shown keeps them, and the next pull-up asks the
// page after them: never a later page into an emptied list.
inline void expectAFailedPullDownKeepsTheRows(FakeService& service, UiDriver& d, const PagedList& list,
                                              const RefreshFault& fault) {
    using namespace paged_list_detail;
    const auto asked = [&] { return service.requestsFor(list.action).size(); };
    const auto idle = [&] { waitUntilIdle(d, list); };
    answerThreePages(service, list);
    list.open();
    d.waitFor([&] { return asked() >= 1; });
    idle();
    list.footer()->beginRefreshing();
    d.waitFor([&] { return asked() >= 2; });
    idle();
    ASSERT_EQ(list.shown(), firstPages(list, 2));

    service.queueReply(list.action, fault.reply);
    list.header()->beginRefreshing();
    d.waitFor([&] { return asked() >= 3; });
    idle();
    EXPECT_EQ(list.shown(), firstPages(list, 2)) << fault << ": the rows shown before the pull-down";
    d.advance(2.0);  // past a failure notice

    list.footer()->beginRefreshing();
    d.waitFor([&] { return asked() >= 4; });
    idle();
    EXPECT_EQ(list.shown(), firstPages(list, 3)) << fault << ": the pull-up after it";
    const std::string p0 = list.pageValue(0, {}), p1 = list.pageValue(1, firstPages(list, 1)),
                      p2 = list.pageValue(2, firstPages(list, 2));
    EXPECT_EQ(pagesAsked(service, list), (std::vector<std::string>{p0, p1, p0, p2})) << fault;
}

// A first page that meets `fault` leaves nothing shown, and the next pull asks the first page:
// a pull-up asks page 0 (or nothing, leaving it to a pull-down), never page 1.
inline void expectAFailedFirstPageIsAskedAgain(FakeService& service, UiDriver& d, const PagedList& list,
                                               const RefreshFault& fault) {
    using namespace paged_list_detail;
    const auto asked = [&] { return service.requestsFor(list.action).size(); };
    const auto idle = [&] { waitUntilIdle(d, list); };
    answerThreePages(service, list);
    service.queueReply(list.action, fault.reply);
    list.open();
    d.waitFor([&] { return asked() >= 1; });
    idle();
    EXPECT_TRUE(list.shown().empty()) << fault;
    d.advance(2.0);  // past a failure notice

    list.footer()->beginRefreshing();
    d.advanceWhileInFlight(0.1);
    idle();
    if (asked() == 1) {
        // The pull-up asked nothing: a pull-down brings the first page.
        list.header()->beginRefreshing();
        d.waitFor([&] { return asked() >= 2; });
        idle();
    }
    EXPECT_EQ(list.shown(), firstPages(list, 1)) << fault << ": the pull after the failed first page";
    list.footer()->beginRefreshing();
    d.waitFor([&] { return asked() >= 3; });
    idle();
    EXPECT_EQ(list.shown(), firstPages(list, 2)) << fault;
    const std::string p0 = list.pageValue(0, {}), p1 = list.pageValue(1, firstPages(list, 1));
    EXPECT_EQ(pagesAsked(service, list), (std::vector<std::string>{p0, p0, p1})) << fault;
}

// A test name for a fault parameter: its name with every other character than a letter or a
// digit made "_".
inline std::string refreshFaultTestName(const ::testing::TestParamInfo<RefreshFault>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

}  // namespace test
