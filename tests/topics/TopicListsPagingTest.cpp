// The topic lists page one request at a time, with the replies held as on a slow network: a
// pull while a list's first page (at the first appearance or after the refresh notice) is
// loading asks nothing, a page asked before the notice is dropped, so every page is asked once,
// in order, and every post shows once; a later page whose rows are not a list is a failed page,
// asked again at the next pull.
#include <functional>

#include "TopicsTestSupport.h"

#include "platform/base/NotificationCenter.h"
#include "topics/HuaTiErJiViewController.h"
#include "topics/HuaTiShouYeViewController.h"
#include "topics/SearchHuaTiResultViewController.h"

namespace {

using nlohmann::json;
using topics_test::ok;
using topics_test::topicJson;

// Two posts a page: page p holds posts 2p + 1 and 2p + 2.
json pagePosts(int64_t page) {
    json list = json::array();
    for (int64_t id = page * 2 + 1; id <= page * 2 + 2; ++id) {
        list.push_back({{"article_id", id}, {"type", 4}, {"user_id", 5}, {"nickname", "阿喵"},
                        {"article", {{"description", "第" + std::to_string(id) + "格"}, {"file_count", 0}}}});
    }
    return list;
}

std::vector<int64_t> postIds(int64_t first, int64_t last) {
    std::vector<int64_t> ids;
    for (int64_t id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

// One of a topic's two lists.
struct TopicList {
    const char* name;
    const char* view;  // what the request sends as "view"
    bool hot;
};
constexpr TopicList kTopicLists[] = {{"最热", "1", true}, {"最新", "0", false}};

class TopicListsPagingTest : public topics_test::TopicsTest {
protected:
    void SetUp() override {
        TopicsTest::SetUp();
        registerStandIn("Main", "otherUserCenterVC");
        registerLoginStandIn();
        service.reply("show_theme", ok({{"name", "每日一画"}, {"description", "每天画一格"}, {"path2", nullptr}, {"cnt", 6},
                                        {"user_id", 1}, {"admin_list", json::array()}}));
        // Pages 0 and 2 by their number; page 1 is the standing reply, so a test can queue
        // other replies for it.
        service.reply("list_theme_article", ok(pagePosts(1)));
        for (int64_t page : {0, 2}) service.replyWhen("list_theme_article", "page", std::to_string(page), ok(pagePosts(page)));
        d.useService(service);
        d.showInNavigation(std::make_shared<ui::ViewController>());
    }

    // The topic page pushed with both first pages held.
    void pushHeld() {
        service.hold("list_theme_article");
        page = std::make_shared<HuaTiErJiViewController>();
        HuaTiShouYeCellData topic;
        topic.strID = "31";
        page->setHuaTiData(topic);
        d.navigation()->pushViewController(page, false);
        d.waitFor([&] { return service.requestsFor("list_theme_article").size() == 2; });
    }
    void release() {
        service.release("list_theme_article");
        d.settle();
    }
    void show(const TopicList& list) {
        if (list.hot) page->selectHot();
        else page->selectNew();
    }
    // A pull-up of the list shown while the replies are held.
    void pullWhileHeld() {
        page->footerRereshing();
        d.advanceWhileInFlight(0.5);
    }
    void pull() {
        const size_t before = service.requestsFor("list_theme_article").size();
        page->footerRereshing();
        d.waitFor([&] { return service.requestsFor("list_theme_article").size() == before + 1; });
        d.settle();
    }
    // The pages asked for one list, in order.
    std::vector<int64_t> asked(const TopicList& list) const {
        std::vector<int64_t> pages;
        for (const auto& request : service.requestsFor("list_theme_article")) {
            if (request.value().value("view", "") == list.view) pages.push_back(request.value().value("page", int64_t{-1}));
        }
        return pages;
    }
    std::vector<int64_t> shown() const {
        std::vector<int64_t> ids;
        for (const auto& post : page->iSelected() == 1 ? page->arrayHot() : page->arrayNew()) ids.push_back(post->article_id);
        return ids;
    }
    void postRefreshNotice() {
        base::NotificationCenter::defaultCenter().post("NOTICE_REFRESH_HUA_TI_ER_JI", nullptr, {{"FaBu", "1"}});
    }

    test::UiDriver d;
    std::shared_ptr<HuaTiErJiViewController> page;
};

TEST_F(TopicListsPagingTest, APullDuringTheFirstPagesAsksNothingAndEveryPageComesOnce) {
    for (const auto& list : kTopicLists) {
        SCOPED_TRACE(list.name);
        service.clearRequests();
        pushHeld();
        show(list);
        pullWhileHeld();
        release();
        // Every request sent has reached the service once the replies are in.
        EXPECT_EQ(asked(list), (std::vector<int64_t>{0}));
        EXPECT_EQ(shown(), postIds(1, 2));
        pull();
        pull();
        EXPECT_EQ(asked(list), (std::vector<int64_t>{0, 1, 2}));
        EXPECT_EQ(shown(), postIds(1, 6));
        EXPECT_EQ(page->numberOfRowsInSection(*page->tabView(), 1), 6);
        d.navigation()->popViewControllerAnimated(false);
        d.settle();
    }
}

TEST_F(TopicListsPagingTest, TheRefreshNoticeDropsWhatWasLoadingAndAPullDuringItAsksNothing) {
    for (const auto& list : kTopicLists) {
        SCOPED_TRACE(list.name);
        service.clearRequests();
        pushHeld();
        release();
        show(list);
        pull();
        ASSERT_EQ(shown(), postIds(1, 4));

        // A pull during the notice's first pages asks nothing.
        service.hold("list_theme_article");
        postRefreshNotice();
        show(list);
        // The notice's page 0 goes out on a worker: it has reached the service before the pull.
        d.waitFor([&] { return asked(list).size() == 3; });
        pullWhileHeld();
        release();
        // Every request sent has reached the service once the replies are in.
        EXPECT_EQ(asked(list), (std::vector<int64_t>{0, 1, 0}));
        EXPECT_EQ(shown(), postIds(1, 2));
        pull();
        EXPECT_EQ(shown(), postIds(1, 4));

        // A page on its way when the notice comes belongs to the lists it emptied.
        service.hold("list_theme_article");
        page->footerRereshing();
        d.waitFor([&] { return asked(list).size() == 5; });
        postRefreshNotice();
        show(list);
        release();
        EXPECT_EQ(asked(list), (std::vector<int64_t>{0, 1, 0, 1, 2, 0}));
        EXPECT_EQ(shown(), postIds(1, 2));
        pull();
        EXPECT_EQ(asked(list).back(), 1);
        EXPECT_EQ(shown(), postIds(1, 4));
        d.navigation()->popViewControllerAnimated(false);
        d.settle();
    }
}

// The topic home's header refresh and a new search of the search's results are their lists'
// first pages: a pull while one is on its way asks nothing (it used to ask page 0 again and
// show its rows twice), and the next pull asks page 1.
TEST_F(TopicListsPagingTest, APullDuringTheTopicHomesRefreshOrASearchAsksNothing) {
    std::shared_ptr<HuaTiShouYeViewController> home;
    std::shared_ptr<SearchHuaTiResultViewController> results;
    service.reply("list_theme_main", ok({{"theme_list", json::array({topicJson(43, "后来的")})}}));
    service.replyWhen("list_theme_main", "page", "0", ok({{"theme_list", json::array({topicJson(41, "先"), topicJson(42, "后")})}}));
    service.reply("search_theme", ok(json::array({topicJson(53, "猫3")})));
    service.replyWhen("search_theme", "page", "0", ok(json::array({topicJson(51, "猫1"), topicJson(52, "猫2")})));
    struct Case {
        const char* name;
        const char* action;
        std::function<void()> refresh;
        std::function<void()> pull;
        std::function<std::vector<std::string>()> ids;
    };
    auto idsOf = [](const std::vector<std::shared_ptr<HuaTiShouYeCellData>>& topics) {
        std::vector<std::string> ids;
        for (const auto& topic : topics) ids.push_back(topic->strID.value_or(""));
        return ids;
    };
    const Case cases[] = {
        {"the topic home", "list_theme_main",
         [&] {
             if (!home) {
                 home = std::make_shared<HuaTiShouYeViewController>();
                 d.navigation()->pushViewController(home, false);
             } else {
                 home->headerRereshing();
             }
         },
         [&] { home->footerRereshing(); },
         [&] {
             std::vector<std::shared_ptr<HuaTiShouYeCellData>> topics;
             for (const auto& row : home->arrayBottom()) topics.push_back(std::get<std::shared_ptr<HuaTiShouYeCellData>>(row));
             return idsOf(topics);
         }},
        {"the topic search's results", "search_theme",
         [&] {
             if (!results) {
                 results = std::make_shared<SearchHuaTiResultViewController>();
                 d.navigation()->pushViewController(results, false);
             }
             results->searchThemeFromServe("猫");
         },
         [&] { results->footerRereshing(); }, [&] { return idsOf(results->arrayList()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pages = [&] {
            std::vector<int64_t> out;
            for (const auto& request : service.requestsFor(c.action)) out.push_back(request.value().value("page", int64_t{-1}));
            return out;
        };
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first showing" : "again");
            service.clearRequests();
            service.hold(c.action);
            c.refresh();
            d.waitFor([&] { return pages().size() == 1; });
            c.pull();
            d.advanceWhileInFlight(0.5);
            service.release(c.action);
            d.settle();
            // Every request sent has reached the service once the replies are in.
            EXPECT_EQ(pages(), (std::vector<int64_t>{0}));
            EXPECT_EQ(c.ids().size(), 2u);
            c.pull();
            d.waitFor([&] { return pages().size() == 2; });
            d.settle();
            EXPECT_EQ(pages(), (std::vector<int64_t>{0, 1}));
            EXPECT_EQ(c.ids().size(), 3u);
        }
    }
}

// A list of the topics area under test: how it opens (its first page in), how it pulls, what
// it shows, and the notice of a failed page ("" for none).
struct PagedTopicsList {
    const char* name;
    const char* action;
    std::function<void()> open;
    std::function<void()> pull;
    std::function<size_t()> rows;
    const char* notice;
};

// "status" true with rows that are not a list: no rows added, the list's failure notice, and
// the same page asked at the next pull (it used to read as an empty page: the counter moved on
// and the next pull skipped a page).
TEST_F(TopicListsPagingTest, ALaterPageWhoseRowsAreNotAListIsAFailedPageAskedAgain) {
    std::shared_ptr<HuaTiShouYeViewController> home;
    std::shared_ptr<SearchHuaTiResultViewController> results;
    const PagedTopicsList lists[] = {
        {"a topic's 最热", "list_theme_article",
         [&] {
             pushHeld();
             release();
         },
         [&] { page->footerRereshing(); }, [&] { return page->arrayHot().size(); }, ""},
        {"the topic home", "list_theme_main",
         [&] {
             service.reply("list_theme_main", ok({{"theme_list", json::array({topicJson(43, "后来的")})}}));
             service.replyWhen("list_theme_main", "page", "0", ok({{"theme_list", json::array({topicJson(41, "先"), topicJson(42, "后")})}}));
             home = std::make_shared<HuaTiShouYeViewController>();
             d.navigation()->pushViewController(home, false);
             d.waitFor([&] { return home->arrayBottom().size() == 2; });
             d.settle();
         },
         [&] { home->footerRereshing(); }, [&] { return home->arrayBottom().size(); }, "哎呀糟糕，网络不通Kiru爬不过去鸟！"},
        {"the topic search's results", "search_theme",
         [&] {
             service.reply("search_theme", ok(json::array({topicJson(53, "猫3")})));
             service.replyWhen("search_theme", "page", "0", ok(json::array({topicJson(51, "猫1"), topicJson(52, "猫2")})));
             results = std::make_shared<SearchHuaTiResultViewController>();
             d.navigation()->pushViewController(results, false);
             d.settle();
             results->searchThemeFromServe("猫");
             d.waitFor([&] { return results->arrayList().size() == 2; });
             d.settle();
         },
         [&] { results->footerRereshing(); }, [&] { return results->arrayList().size(); }, ""},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        service.clearRequests();
        list.open();
        const size_t rows = list.rows();
        for (const char* notAList : {R"({"status":true,"result":{"list":[]}})", R"({"status":true})"}) {
            SCOPED_TRACE(notAList);
            service.queueReply(list.action, test::FakeReply::json(notAList));
            const size_t before = service.requestsFor(list.action).size();
            list.pull();
            d.waitFor([&] { return service.requestsFor(list.action).size() == before + 1; });
            d.settle();
            EXPECT_EQ(service.requestsFor(list.action).back().value()["page"], 1);
            EXPECT_EQ(list.rows(), rows);
            EXPECT_EQ(d.hudText(), list.notice);
            d.advance(2);
        }
        const size_t before = service.requestsFor(list.action).size();
        list.pull();
        d.waitFor([&] { return service.requestsFor(list.action).size() == before + 1; });
        d.settle();
        EXPECT_EQ(service.requestsFor(list.action).back().value()["page"], 1);
        EXPECT_GT(list.rows(), rows);
        d.navigation()->popViewControllerAnimated(false);
        d.settle();
    }
}

// A topic's 最新 list meets a refresh that fails or brings no list: at the refresh notice with
// two pages shown, the posts stay and the next pull asks page 2 (the notice used to empty the
// lists first: the list stayed empty and the pull asked page 0); at the first appearance, the
// next pull asks page 0. The 最热 list answers from its own reply throughout.
class TopicNewListFaultTest : public topics_test::TopicsTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        TopicsTest::SetUp();
        registerStandIn("Main", "otherUserCenterVC");
        registerLoginStandIn();
        service.reply("show_theme", ok({{"name", "每日一画"}, {"cnt", 6}, {"user_id", 1}, {"admin_list", json::array()}}));
        service.replyWhen("list_theme_article", "view", "1", ok(pagePosts(40)));
        // The 最新 list: page 0 is the standing reply; later pages and faults are queued.
        service.reply("list_theme_article", ok(pagePosts(0)));
        d.useService(service);
        d.showInNavigation(std::make_shared<ui::ViewController>());
    }
    test::FakeReply fault() const {
        test::FakeReply reset;
        reset.reset = true;
        test::FakeReply cut = ok(pagePosts(30));
        cut.dropAfter = cut.body.size() / 2;
        const test::FakeReply faults[] = {reset,
                                          test::FakeReply::text("Internal Server Error", "text/plain", 500),
                                          cut,
                                          test::FakeReply::text("<html><body>busy</body></html>"),
                                          test::FakeReply::json(R"({"status":true})"),
                                          ok(json::object())};
        return faults[GetParam()];
    }
    std::vector<int64_t> askedNew() const {
        std::vector<int64_t> pages;
        for (const auto& request : service.requestsFor("list_theme_article")) {
            if (request.value().value("view", "") == "0") pages.push_back(request.value().value("page", int64_t{-1}));
        }
        return pages;
    }
    void open() {
        page = std::make_shared<HuaTiErJiViewController>();
        HuaTiShouYeCellData topic;
        topic.strID = "31";
        page->setHuaTiData(topic);
        d.navigation()->pushViewController(page, false);
        d.waitFor([&] { return askedNew().size() == 1; });
        d.settle();
        page->selectNew();
    }
    void pull(const test::FakeReply& reply) {
        service.queueReply("list_theme_article", reply);
        const size_t before = askedNew().size();
        page->footerRereshing();
        d.waitFor([&] { return askedNew().size() == before + 1; });
        d.settle();
    }
    std::vector<int64_t> shown() const {
        std::vector<int64_t> ids;
        for (const auto& post : page->arrayNew()) ids.push_back(post->article_id);
        return ids;
    }

    test::UiDriver d;
    std::shared_ptr<HuaTiErJiViewController> page;
};

TEST_P(TopicNewListFaultTest, AFailedRefreshNoticeKeepsThePostsShown) {
    open();
    pull(ok(pagePosts(1)));
    ASSERT_EQ(shown(), postIds(1, 4));
    service.queueReply("list_theme_article", fault());
    base::NotificationCenter::defaultCenter().post("NOTICE_REFRESH_HUA_TI_ER_JI", nullptr, {{"FaBu", "1"}});
    d.waitFor([&] { return askedNew().size() == 3; });
    d.settle();
    EXPECT_EQ(page->iSelected(), 2);
    EXPECT_EQ(shown(), postIds(1, 4));
    pull(ok(pagePosts(2)));
    EXPECT_EQ(askedNew(), (std::vector<int64_t>{0, 1, 0, 2}));
    EXPECT_EQ(shown(), postIds(1, 6));
}

TEST_P(TopicNewListFaultTest, AFailedFirstPageIsAskedAgain) {
    service.queueReply("list_theme_article", fault());
    open();
    EXPECT_TRUE(shown().empty());
    pull(ok(pagePosts(0)));
    EXPECT_EQ(shown(), postIds(1, 2));
    pull(ok(pagePosts(1)));
    EXPECT_EQ(askedNew(), (std::vector<int64_t>{0, 0, 1}));
    EXPECT_EQ(shown(), postIds(1, 4));
}

std::string faultName(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"reset", "http500", "cut_body", "not_json", "status_only", "not_a_list"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Faults, TopicNewListFaultTest, ::testing::Range(0, 6), faultName);

}  // namespace
