// The first-generation post feeds: row kinds and heights, the elite feed's pages and its
// inserted topic and comic-group rows, selection.
#include "FirstGenerationFeedSupport.h"

#include <cstdlib>
#include <filesystem>

#include "platform/base/Log.h"
#include "posts/FirstGenPostRows.h"
#include "posts/ZPSubLayerCells.h"
#include "support/TestEnv.h"

namespace {

using first_gen_feed_test::groups;
using first_gen_feed_test::json;
using first_gen_feed_test::okReply;
using first_gen_feed_test::post;
using first_gen_feed_test::posts;
using first_gen_feed_test::topics;

// Fixture that adds to FeedTest an elite-feed opener with chosen replies and a lookup of the
// sections that hold a given row kind.
class FirstGenerationFeedRowsTest : public first_gen_feed_test::FeedTest {
protected:
    // The elite feed after a pull-down with these replies.
    std::shared_ptr<ZPEliteArticleVC> openElite(const json& page0, const json& page1, int topicCount, int groupCount) {
        // The pull-down asks the list action twice, for page 0 then page 1, and the two queued
        // replies answer those requests in that order; the topic and group replies stand for every
        // request.
        service.queueReply("list_singlepic2", okReply(page0));
        service.queueReply("list_singlepic2", okReply(page1));
        service.reply("list_singlepic2_theme_in_singlepic2", okReply(topics(topicCount)));
        service.reply("list_rec_group", okReply(groups(groupCount)));
        auto feed = open<ZPEliteArticleVC>();
        // Opening already waits for the header to rest, but the rows take their final form only
        // after the group list has been asked for and the feed has gone idle again.
        waitFor("list_rec_group", 1);
        waitIdle(*feed);
        return feed;
    }
    // Scans only the sections backed by a post, so kinds past dataArray are never checked; returns
    // an empty list when no section holds the kind.
    static std::vector<long> sectionsWith(ZPFirstGenPostFeed& feed, int kind) {
        std::vector<long> sections;
        for (long s = 0; s < static_cast<long>(feed.dataArray.size()); ++s) {
            const auto k = kinds(feed, s);
            if (std::find(k.begin(), k.end(), kind) != k.end()) sections.push_back(s);
        }
        return sections;
    }
};

TEST_F(FirstGenerationFeedRowsTest, APostsRowsFollowItsContent) {
    // Each case gives a post and the row kinds its section should have: "bare" has only 0 and 3, a
    // description adds 2, likers add 4, and each comment adds one kind counting up from 5, with 10
    // following five comments.
    const struct {
        const char* name;
        json post;
        std::vector<int> rows;
    } cases[] = {
        {"bare", post(1), {0, 3}},
        {"description, likers, three comments", post(1, 10002, "第1天", 2, 3), {0, 2, 3, 4, 5, 6, 7}},
        {"five comments", post(1, 10002, "", 0, 5), {0, 3, 5, 6, 7, 8, 9, 10}},
        {"more than five held", post(1, 10002, "", 0, 8), {0, 3, 5, 6, 7, 8, 9, 10}},
        {"line breaks only", post(1, 10002, "\n\r\n"), {0, 2, 3}},
    };
    // The eight-comment case expects the same rows as five, so at most five comments get rows; a
    // description of line breaks alone still gets its row.
    json list = json::array();
    for (const auto& c : cases) list.push_back(c.post);
    // With an empty second page and no topics or groups, each section holds exactly the rows of
    // its own post.
    auto feed = openElite(list, json::array(), 0, 0);
    ASSERT_EQ(feed->dataArray.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(kinds(*feed, static_cast<long>(i)), cases[i].rows);
        // The table's row count must equal the length of the kind list.
        EXPECT_EQ(feed->numberOfRowsInSection(*feed->mainTable(), static_cast<long>(i)), static_cast<long>(cases[i].rows.size()));
    }
    // A null result yields an empty mask, and an empty mask yields no rows.
    EXPECT_EQ(ZPFirstGenPostFeed::maskOfPasteObjcetContentByResultData(nullptr), 0u);
    EXPECT_EQ(ZPFirstGenPostFeed::numberOfRowsByResultDataWithMask(0), 0);
}

TEST_F(FirstGenerationFeedRowsTest, RowHeightsByKind) {
    // One post with a short description, one liker and six comments, so each post row kind tested
    // below is present in section 0.
    auto feed = openElite(json::array({post(1, 10002, "短", 1, 6)}), json::array(), 0, 0);
    const double w = feed->view()->bounds().width();
    // The small test screen is 320 points wide; the comment width 308 below is that width less 12.
    ASSERT_EQ(w, 320);
    EXPECT_EQ(feed->heightOfKind(0, 0), 390);
    // A one-line description: 19.5 points per line plus 9, so 28.5.
    EXPECT_EQ(feed->heightOfKind(2, 0), 19.5 * 1 + 9);
    EXPECT_EQ(feed->heightOfKind(3, 0), 36);
    EXPECT_EQ(feed->heightOfKind(4, 0), 42);
    // Comments count lines against " " at T − 12 in the comment attributes, in whole points.
    const long lines = ZPSubLayerCell::lineCount("读者0 : 好看", " ", 308, ZPSubLayerCommentCell::commentStringAttributes());
    EXPECT_EQ(feed->heightOfKind(5, 0), static_cast<double>(9 * lines + 12));
    EXPECT_EQ(feed->heightOfKind(10, 0), 26);
    // d = 304: d × 33 / 85 + (d − 16) / 3 + 24 + 28 + 19.
    EXPECT_NEAR(feed->heightOfKind(ZPEliteArticleVC::kKindTopic, 0), 304.0 * 33 / 85 + 96 + 71, 1e-9);
    EXPECT_EQ(feed->heightOfKind(ZPEliteArticleVC::kKindCartoon, 0), 156);
    // A long description takes more lines than a short one.
    feed->dataArray[0]->xx_description = LegacyValue(std::string(400, 'x'));
    EXPECT_GT(feed->heightOfKind(2, 0), 19.5 * 2 + 9 - 1e-9);
}

// A text far longer than a row lays out (a description and a comment of 200,000 emoji codes,
// 1.6 MB each) reaches the rows as the part a view lays out: the rows measure and show the same
// lines, and the main thread never copies the rest at every fill.
TEST_F(FirstGenerationFeedRowsTest, ALongTextReachesTheRowsAsWhatTheyLayOut) {
    std::string markup;
    // Each token is 8 bytes and every hundredth adds a line break, so 200,000 tokens give 2,000
    // breaks and 1,602,000 bytes.
    for (int i = 0; i < 200000; ++i) markup += i % 100 == 99 ? "[1,e001]\n" : "[2,e002]";
    json flood = post(1, 10002, markup, 0, 1);
    // The first comment gets the same text, so both the description and the comment must be cut.
    flood["comment_list"][0]["content"] = markup;
    auto feed = openElite(json::array({flood}), json::array(), 0, 0);
    ASSERT_EQ(feed->dataArray.size(), 1u);
    const Result& shown = *feed->dataArray[0];
    // The stored texts are under 12,000 bytes while the markup is over 1.6 MB.
    EXPECT_LT(shown.xx_description.stringValue().size(), 12000u);
    EXPECT_LT((*shown.comment_list)[0]->content.stringValue().size(), 12000u);
    // The stored description is a prefix of the markup, not a rewrite of it.
    EXPECT_EQ(markup.compare(0, shown.xx_description.stringValue().size(), shown.xx_description.stringValue()), 0);
    const double width = feed->mainTable()->bounds().width();
    // Measuring the full markup gives the same row height as the stored prefix, so the cut keeps
    // every line the row lays out.
    EXPECT_EQ(feed->heightOfKind(2, 0), static_cast<double>(first_gen_post::descriptionLineCount(markup, width)) * 19.5 + 9);
    // The comment row measures the commenter's nickname and separator in front of the content, as
    // comment 0 of the reply has.
    EXPECT_EQ(feed->heightOfKind(5, 0),
              static_cast<double>(9 * first_gen_post::commentLineCount("读者0 : " + markup, width) + 12));
}

TEST_F(FirstGenerationFeedRowsTest, RowKindsAreWorkedOutOncePerChangeOfThePosts) {
    auto feed = openElite(posts(1, 6), json::array(), 0, 0);
    // Row kinds are cached and each build is counted, so the test can see whether a height query
    // rebuilt them.
    const auto builds = feed->maskBuildCount();
    // Fifty height queries spread over the six sections must reuse the cached kinds.
    for (int i = 0; i < 50; ++i) feed->heightForRowAtIndexPath(*feed->mainTable(), {i % 6, 0});
    EXPECT_EQ(feed->maskBuildCount(), builds);
    // Marking the masks stale makes the next query rebuild exactly once.
    feed->setMasksStale();
    feed->heightForRowAtIndexPath(*feed->mainTable(), {0, 0});
    EXPECT_EQ(feed->maskBuildCount(), builds + 1);
}

TEST_F(FirstGenerationFeedRowsTest, ThePullDownLoadsTwoPagesWithoutRepeatsAndMarksTheFirst) {
    json page1 = posts(8, 3);  // 8, 9, 10 repeat the first page
    // Page 1 is 8, 9, 10 and then 11 to 14.
    for (auto& p : posts(11, 4)) page1.push_back(p);
    auto feed = openElite(posts(1, 10), page1, 0, 0);
    std::vector<int64_t> ids;
    for (const auto& p : feed->dataArray) ids.push_back(p->xx_id.integerValue());
    // Repeats keep their first place from page 0; only 11 to 14 are added from page 1.
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    // Each list request carries its page and costype 1; the topic and group lists are asked once,
    // for page 0.
    EXPECT_EQ(valuesOf("list_singlepic2"), (std::vector<json>{{{"page", 0}, {"costype", 1}}, {{"page", 1}, {"costype", 1}}}));
    EXPECT_EQ(valuesOf("list_singlepic2_theme_in_singlepic2"), (std::vector<json>{{{"page", 0}}}));
    EXPECT_EQ(valuesOf("list_rec_group"), (std::vector<json>{{{"page", 0}}}));
    // Sections 0 and 9 are first-page posts, 10 and 13 second-page posts; only the first page's
    // main cells are marked recommended.
    for (long s : {0L, 9L, 10L, 13L}) {
        SCOPED_TRACE(s);
        auto main = std::dynamic_pointer_cast<ZPSubLayerEliteMainCell>(feed->cellForRowAtIndexPath(*feed->mainTable(), {s, 0}));
        ASSERT_TRUE(main);
        EXPECT_EQ(main->isRecommand(), s < 10);
    }
    // After the two pages the recorded page is 1, so the next footer load asks for page 2.
    EXPECT_EQ(feed->needEndedPageNo(), 1);
}

// Both feeds' pages are read into records on the worker that received them: pages of many posts
// (a few KB each) leave the main thread no JSON to read, and a list keeps its first 1,000.
TEST_F(FirstGenerationFeedRowsTest, PagesOfManyPostsAreReadOffTheMainThread) {
    json many = json::array();
    // 1,200 posts with ids 5000 to 6199, each holding only an id.
    for (int i = 0; i < 1200; ++i) many.push_back({{"id", 5000 + i}});
    // A standing reply, so both pull-down pages receive the same list and the second is all
    // repeats.
    service.reply("list_singlepic2", okReply(many));
    service.reply("list_singlepic2_theme_in_singlepic2", okReply(many));
    service.reply("list_my_article", okReply(many));
    // Snapshot of the bytes parsed on the main thread; the test ends by checking it did not grow.
    const size_t readOnMain = base::jsonBytesReadOnMainThread();
    base::LogCapture log;
    auto elite = open<ZPEliteArticleVC>();
    waitFor("list_rec_group", 1);
    waitIdle(*elite);
    // The list is cut to its first 1,000 posts, ids 5000 to 5999, and the second page adds none.
    EXPECT_EQ(elite->dataArray.size(), 1000u);  // the second page repeats the first
    // The topic list, given the same 1,200 entries, is cut to 1,000 as well.
    EXPECT_EQ(elite->insertArray.size(), 1000u);
    // The repeats are named in one line, not one a post.
    EXPECT_TRUE(log.contains("重复数据 5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, …已经被过滤 (1000)"));
    auto mine = open<ZPMinePageVC>();
    waitFor("list_my_article", 1);
    waitIdle(*mine);
    EXPECT_EQ(mine->dataArray.size(), 1000u);
    // 5000 + 999 = 5999, so the mine feed keeps the first 1,000 in order.
    EXPECT_EQ(mine->dataArray.back()->xx_id.integerValue(), 5999);
    EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << "a page was read on the main thread";
}

TEST_F(FirstGenerationFeedRowsTest, TopicAndComicRowsCloseFixedSections) {
    // Each case: topic and group counts, posts on the page, the sections expected to hold a topic
    // row, the topic index each of those shows, and the sections with a group row.
    const struct {
        int topics, groups, posts;
        std::vector<long> topicSections;
        std::vector<long> topicNumbers;
        std::vector<long> groupSections;
    } cases[] = {
        {1, 0, 30, {1, 22}, {0, 0}, {}},
        {2, 1, 30, {1, 4, 22, 25}, {0, 1, 0, 1}, {6}},
        {3, 5, 30, {1, 4, 7, 22, 25, 28}, {0, 1, 2, 0, 1, 2}, {6, 10, 14, 18, 22}},
        {4, 6, 30, {}, {}, {}},
        {3, 2, 5, {1, 4}, {0, 1}, {}},
    };
    // The table puts topic rows in sections 1, 4 and 7 and again at 22, 25 and 28, one per topic
    // up to three, and group rows every fourth section from 6, one per group up to five; four
    // topics or six groups give no inserted rows, and sections past the posts get none.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.topics) + " topics, " + std::to_string(c.groups) + " groups");
        // Clears recorded requests so each case's waitFor counts only its own pull-down.
        service.clearRequests();
        auto feed = openElite(posts(100, c.posts), json::array(), c.topics, c.groups);
        EXPECT_EQ(sectionsWith(*feed, ZPEliteArticleVC::kKindTopic), c.topicSections);
        EXPECT_EQ(sectionsWith(*feed, ZPEliteArticleVC::kKindCartoon), c.groupSections);
        std::vector<long> shown;
        for (long s : c.topicSections) {
            auto row = static_cast<long>(kinds(*feed, s).size());
            // When the section also ends with a group row, the topic row is the one before it.
            if (kinds(*feed, s).back() == ZPEliteArticleVC::kKindCartoon) --row;
            feed->cellForRowAtIndexPath(*feed->mainTable(), {s, row - 1});
            // After the topic cell is filled, adCounting holds the topic index it shows, cycling
            // 0, 1, 2 and back to 0 at section 22.
            shown.push_back(static_cast<long>(feed->adCounting));
        }
        EXPECT_EQ(shown, c.topicNumbers);
    }
    // Section 22 with a topic and five groups: the topic row, then the group row.
    auto feed = openElite(posts(100, 30), json::array(), 1, 5);
    const auto k = kinds(*feed, 22);
    EXPECT_EQ(std::vector<int>(k.end() - 2, k.end()), (std::vector<int>{11, 12}));
}

TEST_F(FirstGenerationFeedRowsTest, SelectionOpensTopicsComicsAndDetailsThroughTheContainer) {
    json list = posts(100, 8);
    // The first post gets two comments so section 0 has comment rows to select.
    list[0] = post(100, 10002, "", 0, 2);
    auto feed = openElite(list, json::array(), 2, 1);
    // Selects the first row of the given kind in a section; the assert fails the test when the
    // section lacks that kind.
    const auto select = [&](long section, int kind) {
        const auto k = kinds(*feed, section);
        const long row = std::find(k.begin(), k.end(), kind) - k.begin();
        ASSERT_LT(row, static_cast<long>(k.size()));
        feed->didSelectRowAtIndexPath(*feed->mainTable(), {section, row});
    };
    // Section 4 holds the second topic, id 32; section 6 holds the first group, id 5.
    select(4, ZPEliteArticleVC::kKindTopic);
    select(6, ZPEliteArticleVC::kKindCartoon);
    select(0, 6);  // the second comment
    // Of the three selections of the post's own rows (the comment row, kind 0 and kind 3), only
    // one reaches the container, as "detail 100".
    for (int kind : {0, 3}) select(0, kind);
    EXPECT_EQ(container->asked, (std::vector<std::string>{"topic 32", "cartoon 5", "detail 100"}));
}

TEST_F(FirstGenerationFeedRowsTest, FooterPagesFollowOnAndAnEmptyPageIsAskedAgain) {
    auto feed = openElite(posts(1, 3), posts(4, 3), 0, 0);
    // A matching replyWhen takes precedence over the queue: page 2 gets posts 20 and 21, while the
    // queued empty page and then posts 2 and 30 answer the two page-3 requests.
    service.replyWhen("list_singlepic2", "page", "2", okReply(posts(20, 2)));
    service.queueReply("list_singlepic2", okReply(json::array()));
    service.queueReply("list_singlepic2", okReply(json::array({post(2), post(30)})));
    const auto pullUp = [&] {
        feed->refreshFooter()->beginRefreshing();
        waitIdle(*feed);
    };
    pullUp();
    EXPECT_EQ(feed->dataArray.size(), 8u);
    // 6 + 2 = 8 posts, and page 2 is recorded as loaded.
    EXPECT_EQ(feed->needEndedPageNo(), 2);
    pullUp();
    // The empty page-3 reply loads nothing and leaves the recorded page at 2, so the next pull-up
    // asks for page 3 again.
    EXPECT_EQ(feed->needEndedPageNo(), 2);
    // The empty page is asked again; the recommended page's posts stay filtered.
    pullUp();
    // Post 2 repeats the first page and is dropped; only 30 is added, making 9.
    EXPECT_EQ(feed->dataArray.size(), 9u);
    EXPECT_EQ(feed->dataArray.back()->xx_id.integerValue(), 30);
    EXPECT_EQ(feed->needEndedPageNo(), 3);
    // A pull-down brings paging back to page 2.
    service.queueReply("list_singlepic2", okReply(posts(1, 3)));
    service.queueReply("list_singlepic2", okReply(posts(4, 3)));
    // The pull-down resets paging; the second group request marks that it has run.
    feed->clickRefresh();
    waitFor("list_rec_group", 2);
    waitIdle(*feed);
    pullUp();
    std::vector<int64_t> pages;
    for (const auto& v : valuesOf("list_singlepic2")) pages.push_back(v["page"].get<int64_t>());
    // Pages asked: 0 and 1 at opening, 2, then 3 twice, then 0 and 1 for the pull-down and 2 for
    // the last pull-up.
    EXPECT_EQ(pages, (std::vector<int64_t>{0, 1, 2, 3, 3, 0, 1, 2}));
}

TEST_F(FirstGenerationFeedRowsTest, AFailedSecondPageKeepsTheFirstAndTheOldTopics) {
    auto feed = openElite(posts(1, 4), posts(5, 2), 2, 1);
    ASSERT_EQ(feed->insertArray.size(), 2u);
    // The new pull-down's page 0 gets posts 40 to 42 and its page 1 is never answered.
    service.replyWhen("list_singlepic2", "page", "0", okReply(posts(40, 3)));
    test::FakeReply dropped;
    dropped.drop = true;
    service.replyWhen("list_singlepic2", "page", "1", dropped);
    feed->clickRefresh();
    // Waits for a HUD message rather than a request count, since the dropped request never
    // completes.
    d.waitFor([&] { return !container->messages.empty(); });
    waitIdle(*feed);
    EXPECT_EQ(container->messages.back(), "网络访问失败");
    std::vector<int64_t> ids;
    for (const auto& p : feed->dataArray) ids.push_back(p->xx_id.integerValue());
    // The new pull-down's first page replaces the old six posts even though its second page
    // failed.
    EXPECT_EQ(ids, (std::vector<int64_t>{40, 41, 42}));
    // The topic and group rows stay, two and one, after the failure.
    EXPECT_EQ(feed->insertArray.size(), 2u);
    EXPECT_EQ(feed->cartoonListArray.size(), 1u);
}

TEST_F(FirstGenerationFeedRowsTest, AGroupReplyWithoutAListEndsThePullDownKeepingTheGroups) {
    auto feed = openElite(posts(1, 12), json::array(), 0, 2);
    // Group-list reply with status false and a null result.
    service.reply("list_rec_group", test::FakeReply::json(R"({"status":false,"result":null})"));
    feed->clickRefresh();
    waitFor("list_rec_group", 2);
    waitIdle(*feed);
    // The pull-down still ends, keeps the two earlier groups and returns stateOfRefresh to 0.
    EXPECT_FALSE(feed->refreshHeader()->isRefreshing());
    EXPECT_EQ(feed->cartoonListArray.size(), 2u);
    EXPECT_EQ(feed->stateOfRefresh, 0);
}

TEST_F(FirstGenerationFeedRowsTest, ThePageRefusesARefreshWhileLoading) {
    auto feed = openElite(posts(1, 3), json::array(), 0, 0);
    // Holds list-action replies so the refresh stays in flight.
    service.hold("list_singlepic2");
    feed->clickRefresh();
    // Two requests from opening plus the refresh's page 0, still unanswered.
    d.waitFor([&] { return requestsFor("list_singlepic2").size() == 3; });
    feed->clickRefresh();
    // Time passes with the request in flight, giving the second click every chance to start a
    // load.
    d.advanceWhileInFlight(0.5);
    service.release("list_singlepic2");
    waitFor("list_rec_group", 2);
    waitIdle(*feed);
    // Opening and the first refresh account for both topic requests and all four list requests, so
    // the second click sent nothing.
    EXPECT_EQ(requestsFor("list_singlepic2_theme_in_singlepic2").size(), 2u);
    EXPECT_EQ(requestsFor("list_singlepic2").size(), 4u);
}

TEST_F(FirstGenerationFeedRowsTest, AloneThePageLoadsAndItsRequestsToTheContainerAreNoOps) {
    service.reply("list_singlepic2", okReply(json::array({post(1, 10002, "", 0, 1)})));
    // Opened with no delegate or hud, so the feed has no container to call.
    auto feed = open<ZPEliteArticleVC>(false);
    waitFor("list_rec_group", 1);
    waitIdle(*feed);
    ASSERT_EQ(feed->dataArray.size(), 1u);
    feed->didSelectRowAtIndexPath(*feed->mainTable(), {0, 2});
    // The touch handlers are called directly with a bare tagged button.
    feed->commentsTouched(*tagged(0));
    feed->goThemeTouched(*tagged(0));
    // Nothing reached the container, and none of the calls failed.
    EXPECT_TRUE(container->asked.empty());
}

// A feed opened by itself (by name, pushed from a screen that hides the bar, as the featured
// tab's root does) shows the bar with a title and a way back, and its rows start below it.
TEST_F(FirstGenerationFeedRowsTest, AloneEachFeedHasTheBarAndItsRowsStartBelowIt) {
    service.reply("list_singlepic2", okReply(json::array({post(1, 10002, "", 0, 1)})));
    service.reply("list_my_article", okReply(json::array({post(2, 10001, "", 0, 1)})));
    signIn(10001);
    struct Case {
        const char* identifier;
        const char* title;
    } cases[] = {{ZPEliteArticleVC::kIdentifier, "精选"}, {ZPMinePageVC::kIdentifier, "我的"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto root = std::make_shared<first_gen_feed_test::PushedStandIn>("首页");
        auto nav = d.showInNavigation(root);
        // The bar is hidden without animation, so each feed must show it again when pushed.
        nav->setNavigationBarHidden(true, false);
        // Made by identifier through the registry, as a screen opened by name is.
        auto feed = std::dynamic_pointer_cast<ZPFirstGenPostFeed>(ui::ScreenRegistry::shared().make("Main", c.identifier));
        ASSERT_TRUE(feed);
        nav->pushViewController(feed, false);
        waitIdle(*feed);
        ASSERT_FALSE(feed->dataArray.empty());
        EXPECT_FALSE(nav->isNavigationBarHidden());
        EXPECT_EQ(feed->navigationItem().title(), c.title);
        auto first = feed->mainTable()->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(first);
        // The first row's top, in window coordinates, must be at 64 points or further down, within
        // half a point.
        EXPECT_GE(first->convertRectToView(first->bounds(), nullptr).minY(), 64 - 0.5);
    }
}

}  // namespace

namespace {

using first_gen_feed_test::groups;
using first_gen_feed_test::json;
using first_gen_feed_test::okReply;
using first_gen_feed_test::posts;
using first_gen_feed_test::topics;

class FirstGenerationFeedPictureTest : public first_gen_feed_test::FeedTest {};

// The elite feed at its first inserted topic row and at its comic-group row, as people see them:
// to $ZGB_SNAPSHOT_DIR when it is set ("home-earlier-elite-topic.png",
// "home-earlier-elite-cartoon.png"), else the case's folder.
TEST_F(FirstGenerationFeedPictureTest, Pictures) {
    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    // Falls back to the test's temp folder when the variable is unset.
    const std::filesystem::path folder = dir ? std::filesystem::path(dir) : test::tempDir();
    // One queued page of eight posts; the second page request gets SetUp's empty standing reply.
    service.queueReply("list_singlepic2", okReply(posts(1, 8)));
    service.reply("list_singlepic2_theme_in_singlepic2", okReply(topics(1)));
    service.reply("list_rec_group", okReply(groups(1)));
    auto feed = open<ZPEliteArticleVC>();
    waitFor("list_rec_group", 1);
    waitIdle(*feed);
    // Section 1 holds the first topic row and section 6 the group row.
    for (const auto& [section, name] : {std::pair{1L, "home-earlier-elite-topic.png"}, std::pair{6L, "home-earlier-elite-cartoon.png"}}) {
        const long last = feed->numberOfRowsInSection(*feed->mainTable(), section) - 1;
        // Scrolls so the section's last row, the inserted one, sits at the bottom of the table.
        feed->mainTable()->scrollToRowAtIndexPath({section, last}, ui::TableViewScrollPosition::Bottom, false);
        // One second of driver time lets the scroll finish and the rows draw before the shot.
        d.advance(1.0);
        EXPECT_FALSE(d.screenshot(folder / name).isNull());
    }
}

}  // namespace
