// The first-generation post feeds' actions (like, comment box, more menu, delete, share) and the
// mine feed's own loading and differences.
#include "platform/gfx/AttributedString.h"
#include "FirstGenerationFeedSupport.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"
#include "posts/ZPSubLayerCells.h"

namespace {

using first_gen_feed_test::json;
using first_gen_feed_test::okReply;
using first_gen_feed_test::post;
using first_gen_feed_test::posts;

// Exercises the first-generation post feeds, the elite feed and the mine feed, by driving their
// touch handlers against a scripted fake service and checking the requests sent, the records
// changed and the messages shown. Each test queues or sets replies first, then opens a feed
// through the helpers, and only then touches rows, so the first load always finds its reply. Three
// fixtures share the FeedTest base: one for actions and the mine feed's paging, one for flows
// across refreshes and navigation, one for the comment box. Several tests hold a reply, move the
// list meanwhile, then release it, to show that results follow post ids rather than indexes.
class FirstGenerationFeedActionsTest : public first_gen_feed_test::FeedTest {
protected:
    // Queues one list_singlepic2 reply before opening, so the first load consumes it; completion
    // is judged by the first list_rec_group request followed by an idle feed. The feed is kept in
    // the shared field so the action helpers act on it.
    std::shared_ptr<ZPEliteArticleVC> elite(const json& list) {
        service.queueReply("list_singlepic2", okReply(list));
        feed = open<ZPEliteArticleVC>();
        waitFor("list_rec_group", 1);
        waitIdle(*feed);
        return std::static_pointer_cast<ZPEliteArticleVC>(feed);
    }
    // Unlike elite, sets a standing list_my_article reply, so later page and refresh requests get
    // the same list unless a test replaces it.
    std::shared_ptr<ZPMinePageVC> mine(const json& list) {
        service.reply("list_my_article", okReply(list));
        feed = open<ZPMinePageVC>();
        waitFor("list_my_article", 1);
        waitIdle(*feed);
        return std::static_pointer_cast<ZPMinePageVC>(feed);
    }
    // expected is the running total of add_like requests, not the count for this tap, so a second
    // feed opened in the same test passes 2 (as the network-failure test does).
    void like(long section, size_t expected) {
        feed->praisesTouched(*tagged(section));
        waitFor("add_like", expected);
        d.settle();
    }
    // The half-second advance lets the sheet finish closing before the settle, so whatever the
    // tapped item starts has begun when this returns.
    void openMoreMenuAndTap(long section, const std::string& item) {
        feed->moresTouched(*tagged(section));
        d.settle();
        d.tapSheetButton(item);
        d.advance(0.5);
        d.settle();
    }
    // Replaced by each elite or mine call; the helpers always act on the feed opened last.
    std::shared_ptr<ZPFirstGenPostFeed> feed;
};

TEST_F(FirstGenerationFeedActionsTest, ALikePutsTheUserFirstAmongTheLikersOnce) {
    const struct {
        int32_t avatar;
        // Avatar 3 yields the built-in static/avatar_4.jpg, while 30 and -1 both fall back to the
        // user's uploaded path, so the liker record must carry whichever the signed-in user has.
        const char* path;
    } cases[] = {{3, "static/avatar_4.jpg"}, {30, "upload/avatar/own.jpg"}, {-1, "upload/avatar/own.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.avatar);
        signIn(10001, c.avatar);
        // Clearing the recorded requests makes each case's count of add_like start at zero, which
        // like(0, 1) and the final size check rely on.
        service.clearRequests();
        service.reply("add_like", test::FakeReply::json(R"({"status":true,"result":4,"uid":"10001","error":null})"));
        elite(json::array({post(801)}));
        like(0, 1);
        EXPECT_EQ(valuesOf("add_like"), (std::vector<json>{{{"article_id", 801}}}));
        EXPECT_EQ(requestsFor("add_like").back().method, "POST");
        const auto& likers = *feed->dataArray[0]->liked_user;
        ASSERT_EQ(likers.size(), 1u);
        EXPECT_EQ(likers[0]->user_id.integerValue(), 10001);
        EXPECT_EQ(likers[0]->avatar_path.stringValue(), c.path);
        // The like adds one row of kind 4 after the post's rows of kinds 0 and 3; the refused-like
        // test checks that this row is absent.
        EXPECT_EQ(kinds(*feed, 0), (std::vector<int>{0, 3, 4}));
        EXPECT_EQ(container->messages.back(), "已点赞");
        EXPECT_EQ(analytics->events().back(), "EVENT_USER_LIKE_VIDORA");
        // Liked: a second tap sends nothing.
        feed->praisesTouched(*tagged(0));
        d.settle();
        // Still one request: a post already marked liked sends nothing on a second tap.
        EXPECT_EQ(requestsFor("add_like").size(), 1u);
    }
}

// The replies to the rows' actions are read into records on the worker that received them:
// answers padded with long lists (a few KB each) leave the main thread no JSON to read.
TEST_F(FirstGenerationFeedActionsTest, ActionRepliesAreReadOffTheMainThread) {
    signIn(10002);
    // Post 803 belongs to another user, so the like lands on a post the signed-in user does not
    // own; 801 and 802 are the user's own, which the menu and delete steps need.
    elite(json::array({post(801, 10002), post(802, 10002), post(803, 10003)}));
    service.reply("add_like", first_gen_feed_test::paddedReply(4));
    service.reply("add_comment", first_gen_feed_test::paddedReply({{"comment_id", 77}, {"content", "新评论"}}));
    service.reply("drop_my_singlepic2", first_gen_feed_test::paddedReply(true));
    // A snapshot of the main thread's JSON byte count; the last check requires it unchanged after
    // all three padded replies are handled.
    const size_t readOnMain = base::jsonBytesReadOnMainThread();
    like(2, 1);
    d.waitFor([&] { return feed->dataArray[2]->has_liked.integerValue() == 1; });
    EXPECT_EQ((*feed->dataArray[2]->liked_user)[0]->user_id.integerValue(), 10002);

    // Closing an own post's menu with "取消" picks that post as the comment target, so the submit
    // below goes to 801.
    openMoreMenuAndTap(0, "取消");
    feed->inputTextArea()->setText("新评论");
    feed->submitTouched();
    waitFor("add_comment", 1);
    d.waitFor([&] { return feed->dataArray[0]->comment_list && !feed->dataArray[0]->comment_list->empty(); });
    EXPECT_EQ(feed->dataArray[0]->comment_list->back()->comment_id.integerValue(), 77);

    // Section 1 is post 802; after the confirmation the list shrinks to 801 and 803, so index 1
    // then holds 803.
    feed->deleteTouched(*tagged(1));
    d.settle();
    d.tapAlertButton("是的");
    waitFor("drop_my_singlepic2", 1);
    d.waitFor([&] { return feed->dataArray.size() == 2; });
    EXPECT_EQ(feed->dataArray[1]->xx_id.integerValue(), 803);
    EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << "a reply was read on the main thread";
}

TEST_F(FirstGenerationFeedActionsTest, ARefusedLikeChangesNothingAndSaysWhy) {
    signIn(10001);
    // The reply's error message is shown as it stands, and the post keeps has_liked 0 with no
    // added row.
    service.reply("add_like", test::FakeReply::json(R"({"status":false,"result":null,"error":{"errno":7,"message":"操作太频繁"}})"));
    elite(json::array({post(801)}));
    like(0, 1);
    d.waitFor([&] { return !container->messages.empty(); });
    EXPECT_EQ(container->messages.back(), "操作太频繁");
    EXPECT_EQ(feed->dataArray[0]->has_liked.integerValue(), 0);
    EXPECT_EQ(kinds(*feed, 0), (std::vector<int>{0, 3}));
}

TEST_F(FirstGenerationFeedActionsTest, SignedOutTheEliteLikeAsksForTheLoginButTheMineLikeGoesOut) {
    // Nobody is signed in here: the elite feed pushes the login screen after one push duration and
    // sends no like.
    elite(json::array({post(801)}));
    feed->praisesTouched(*tagged(0));
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_TRUE(made["sbLoginRegisterVC"]);
    EXPECT_TRUE(requestsFor("add_like").empty());
    // Resets the record of made screens so the false check below speaks only for the mine feed.
    made.clear();
    service.reply("add_like", test::FakeReply::json(R"({"status":true,"result":1,"uid":"0"})"));
    // The mine feed sends the like with no sign-in and pushes no login screen.
    mine(json::array({post(802)}));
    like(0, 1);
    EXPECT_FALSE(made["sbLoginRegisterVC"]);
    EXPECT_EQ(valuesOf("add_like").back(), (json{{"article_id", 802}}));
}

TEST_F(FirstGenerationFeedActionsTest, ANetworkFailureKeepsTheListInBothFeeds) {
    signIn(10001);
    test::FakeReply dropped;
    // A dropped reply never answers, which the feed reports as a network failure while keeping its
    // list.
    dropped.drop = true;
    service.reply("add_like", dropped);
    elite(json::array({post(801), post(802)}));
    like(0, 1);
    d.waitFor([&] { return !container->messages.empty(); });
    EXPECT_EQ(container->messages.back(), "网络访问失败");
    EXPECT_EQ(feed->dataArray.size(), 2u);
    // Clearing messages lets the second waitFor see only the mine feed's failure message.
    container->messages.clear();
    mine(json::array({post(803)}));
    // 2 because the first feed's add_like is still counted.
    like(0, 2);
    d.waitFor([&] { return !container->messages.empty(); });
    EXPECT_EQ(container->messages.back(), "网络访问失败");
    EXPECT_EQ(feed->dataArray.size(), 1u);
}

TEST_F(FirstGenerationFeedActionsTest, TheCommentBoxSendsOnlyForThePickedPost) {
    signIn(10002);
    // Post 801 is the user's own and comes with five comments, so the new comment must push out
    // the oldest; 802 belongs to another user.
    elite(json::array({post(801, 10002, "", 0, 5), post(802, 10003)}));
    feed->inputTextArea()->setText("新\n评论");
    feed->submitTouched();
    d.settle();
    EXPECT_TRUE(requestsFor("add_comment").empty());
    // Before any menu is used there is no target: the submit sends nothing and the target stays at
    // -127.
    EXPECT_EQ(feed->currentOpxxID(), -127);
    // An own post's menu closed with "取消" still picks it.
    openMoreMenuAndTap(0, "取消");
    EXPECT_EQ(feed->currentOpxxID(), 801);
    // Another post's menu moves nothing.
    openMoreMenuAndTap(1, "取消");
    EXPECT_EQ(feed->currentOpxxID(), 801);
    service.reply("add_comment", okReply({{"comment_id", 77}, {"nickname", "看客"}, {"content", "新评论"}}));
    feed->inputTextArea()->setText("新\n评论");
    feed->submitTouched();
    waitFor("add_comment", 1);
    // The target returns to -127 only once the comment succeeds, so waiting on it waits for the
    // whole reply.
    d.waitFor([&] { return feed->currentOpxxID() == -127; });
    d.settle();
    // The line break typed between the two words is removed before sending.
    EXPECT_EQ(valuesOf("add_comment"), (std::vector<json>{{{"article_id", 801}, {"content", "新评论"}}}));
    // The five newest stay: the oldest left, the new one is last; the show-all row stays.
    const auto& list = *feed->dataArray[0]->comment_list;
    ASSERT_EQ(list.size(), 5u);
    // Comment 901 is now first, so the previous first comment was dropped to keep five.
    EXPECT_EQ(list.front()->comment_id.integerValue(), 901);
    EXPECT_EQ(list.back()->comment_id.integerValue(), 77);
    EXPECT_EQ(kinds(*feed, 0).back(), 10);
    EXPECT_EQ(feed->inputTextArea()->text(), "");
    // listOpIndex goes back to -1 after a successful comment.
    EXPECT_EQ(feed->listOpIndex, -1);
    EXPECT_EQ(container->messages.back(), "评论成功");
    EXPECT_EQ(analytics->events().back(), "EVENT_USER_COMMENT_VIDORA");
}

TEST_F(FirstGenerationFeedActionsTest, ACommentNotTakenKeepsTheTextAndTheTarget) {
    signIn(10002);
    elite(json::array({post(801, 10002)}));
    openMoreMenuAndTap(0, "取消");
    // A null result is not taken as a comment: the feed shows "未登录" and keeps both the typed text
    // and the target 801.
    service.reply("add_comment", okReply(nullptr));
    feed->inputTextArea()->setText("再试");
    feed->submitTouched();
    waitFor("add_comment", 1);
    d.waitFor([&] { return !container->messages.empty() && container->messages.back() == "未登录"; });
    EXPECT_EQ(feed->inputTextArea()->text(), "再试");
    EXPECT_EQ(feed->currentOpxxID(), 801);
    // Only line breaks or other blanks (full-width spaces of Chinese input among them): asked
    // for a text, nothing sent.
    for (const char* blanks : {"\n\r\n", "   ", "\u3000\u3000", "\u00A0\u2028"}) {
        SCOPED_TRACE(blanks);
        container->messages.clear();
        feed->inputTextArea()->setText(blanks);
        feed->submitTouched();
        d.settle();
        ASSERT_FALSE(container->messages.empty());
        EXPECT_EQ(container->messages.back(), "请输入内容评论内容!");
        EXPECT_EQ(requestsFor("add_comment").size(), 1u);
    }
}

TEST_F(FirstGenerationFeedActionsTest, TheBoxGrowsWithItsTextUpToACap) {
    const struct {
        long lines;
        double height;
    } cases[] = {{0, 44}, {1, 69}, {2, 94}, {3, 119}, {4, 144}, {5, 169}, {9, 169}};
    for (const auto& c : cases) EXPECT_EQ(first_gen_post::boxHeightForLines(c.lines), c.height) << c.lines;
    elite(json::array({post(801)}));
    EXPECT_EQ(feed->inputBoxHeight(), 44);
    // The box follows the text: taller with more lines, never beyond the cap.
    double last = 0;
    for (int lines : {1, 2, 3, 12}) {
        std::string text = "字";
        for (int i = 1; i < lines; ++i) text += "\n字";
        feed->inputTextArea()->setText(text);
        // The change callback is invoked directly after setText, since only it recomputes the
        // height.
        feed->textViewDidChange(*feed->inputTextArea());
        // last starts at 0, so the first case only needs a positive height; each later case must
        // be strictly taller, and 12 lines land at the cap.
        EXPECT_GT(feed->inputBoxHeight(), last) << lines;
        EXPECT_EQ(feed->inputBox()->frame().height(), feed->inputBoxHeight());
        last = feed->inputBoxHeight();
    }
    EXPECT_EQ(last, 169);
    // A paste of 1 MiB: at the cap, measured as far as the box shows, not the paste.
    std::string pasted;
    while (pasted.size() < (1u << 20)) pasted += "字字字字字 and words\n";
    feed->inputTextArea()->setText(pasted);
    // bytesTaken counts attributed-string storage; the difference must stay under 64 KiB, far
    // below the 1 MiB pasted.
    const auto taken = gfx::AttributedString::bytesTaken();
    feed->textViewDidChange(*feed->inputTextArea());
    EXPECT_LT(gfx::AttributedString::bytesTaken() - taken, 64u << 10);
    EXPECT_EQ(feed->inputBox()->frame().height(), 169);
}

TEST_F(FirstGenerationFeedActionsTest, ReportsSendThePostOrTheUserAndThankForAMoment) {
    const struct {
        const char* item;
        int64_t article;
    } cases[] = {{"举报该作品", 801}, {"举报该用户", 0}};
    elite(json::array({post(801, 10003)}));
    service.reply("report_user", okReply(true));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const size_t before = requestsFor("report_user").size();
        feed->moresTouched(*tagged(0));
        d.settle();
        // Holding the reply before the tap keeps the report in flight so the request can be
        // counted before any answer arrives.
        service.hold("report_user");
        d.tapSheetButton(c.item);
        d.advanceWhileInFlight(0.5);
        d.waitFor([&] { return requestsFor("report_user").size() == before + 1; });
        service.release("report_user");
        EXPECT_EQ(valuesOf("report_user").back(), (json{{"user_id", 10003}, {"article_id", c.article}}));
        d.waitFor([&] { return !d.alerts().empty(); });
        EXPECT_EQ(d.alerts().back()->message(), "感谢您的帮助，Zing小管家将尽快核实并处理！");
        // The thank-you alert is still shown at 0.9 seconds and gone after 1.4 seconds.
        d.advance(0.9);
        EXPECT_FALSE(d.alerts().empty());
        d.advance(0.5);
        d.settle();
        EXPECT_TRUE(d.alerts().empty());
    }
}

TEST_F(FirstGenerationFeedActionsTest, DeleteRemovesThePostItWasAskedFor) {
    signIn(10002);
    elite(json::array({post(801, 10002), post(802, 10002), post(803, 10003)}));
    service.hold("drop_my_singlepic2");
    // The reply is set while held, so it is only delivered by the release below, after the list
    // has been changed.
    service.reply("drop_my_singlepic2", okReply(true));
    feed->deleteTouched(*tagged(1));
    d.settle();
    auto confirmation = d.alerts().back();
    EXPECT_EQ(confirmation->title(), "删除贴贴");
    EXPECT_EQ(confirmation->message(), "是否确认删除");
    // "是的" (button 1), answered while the reply is held back.
    feed->clickedButtonAtIndex(*confirmation, 1);
    d.advanceWhileInFlight(0.5);
    d.waitFor([&] { return requestsFor("drop_my_singlepic2").size() == 1; });
    // The request names both the post, 802 at section 1, and its owner.
    EXPECT_EQ(valuesOf("drop_my_singlepic2").back(), (json{{"article_id", 802}, {"user_id", 10002}}));
    // The list moved meanwhile: the post asked for goes, not what is now at its index.
    feed->dataArray.erase(feed->dataArray.begin());
    // Called after every direct edit of dataArray in these tests, before any reply that acts on
    // the list is released.
    feed->setMasksStale();
    service.release("drop_my_singlepic2");
    d.waitFor([&] { return !container->messages.empty() && container->messages.back() == "删除成功"; });
    confirmation->dismissWithClickedButtonIndex(0, false);
    d.settle();
    std::vector<int64_t> ids;
    for (const auto& p : feed->dataArray) ids.push_back(p->xx_id.integerValue());
    // 801 was erased by hand and 802 by the reply; 803, now at the index the delete was asked for,
    // survives.
    EXPECT_EQ(ids, (std::vector<int64_t>{803}));
    // Refused: nothing goes.
    service.reply("drop_my_singlepic2", test::FakeReply::json(R"({"status":false,"result":null})"));
    // Signing in as 803's owner makes it deletable; the refused reply must leave it in place.
    signIn(10003);
    feed->deleteTouched(*tagged(0));
    d.settle();
    d.tapAlertButton("是的");
    waitFor("drop_my_singlepic2", 2);
    d.settle();
    EXPECT_EQ(feed->dataArray.size(), 1u);
}

TEST_F(FirstGenerationFeedActionsTest, ShareCarriesTheForwardLinkAndTheTexts) {
    elite(json::array({post(801)}));
    feed->sharesTouched(*tagged(0));
    d.settle();
    // The share link drops the base URL's last character before appending the forward page path
    // with the post id.
    const std::string link = service.baseUrl().substr(0, service.baseUrl().size() - 1) + "/webApp/forward.html?id=801";
    auto& data = sharing->data();
    EXPECT_EQ(data.content(ext::kShareWechatSession).url, link);
    // The timeline title is a single space, not empty.
    EXPECT_EQ(data.content(ext::kShareWechatTimeline).title, " ");
    EXPECT_EQ(data.content(ext::kShareQzone).text, "#你的照片会说话#@Zingbo漫画APP 分享了一张很赞的照片!");
    EXPECT_EQ(data.content(ext::kShareSina).text, "#你的照片会说话#@Zingbo漫画APP 分享了一张很赞的照片! " + link);
    // A 200 answer from the share service counts as shared, so the forward event is logged.
    sharing->setAnswer(200);
    sharing->share(ext::kShareWechatSession);
    d.settle();
    EXPECT_EQ(analytics->events().back(), "EVENT_USER_FORWARD_VIDORA");
}

// ---- the mine feed

TEST_F(FirstGenerationFeedActionsTest, MinePagesAskTypeFourFirstThenPagesAndShowTheEmptyPicture) {
    auto page = mine(json::array());
    // An empty first page shows the indication picture; a refresh with a post hides it.
    EXPECT_FALSE(page->indicationPic->isHidden());
    service.reply("list_my_article", okReply(json::array({post(801, 10001)})));
    page->refreshHeader()->beginRefreshing();
    waitFor("list_my_article", 2);
    waitIdle(*page);
    EXPECT_TRUE(page->indicationPic->isHidden());
    service.reply("list_my_article", okReply(json::array()));
    const auto pullUp = [&] {
        page->refreshFooter()->beginRefreshing();
        waitIdle(*page);
    };
    // An empty page does not advance the page number, so the next pull asks for page 1 again.
    pullUp();  // page 1: empty
    pullUp();  // page 1 again
    service.reply("list_my_article", okReply(json::array({post(802, 10001)})));
    pullUp();  // page 1 again, with a post
    // Only after page 1 came back with a post does the next pull ask for page 2.
    pullUp();  // page 2
    std::vector<json> values = valuesOf("list_my_article");
    // Only the first request carries type [4] with page 0; values[1], the header refresh, is not
    // checked.
    EXPECT_EQ(values[0], (json{{"page", 0}, {"type", {4}}}));
    EXPECT_EQ(std::vector<json>(values.begin() + 2, values.end()),
              (std::vector<json>{{{"page", 1}}, {{"page", 1}}, {{"page", 1}}, {{"page", 2}}}));
}

TEST_F(FirstGenerationFeedActionsTest, MineRefreshEmptiesAtOnceAndSupersedesAPageOnItsWay) {
    auto page = mine(json::array({post(801), post(802)}));
    ASSERT_EQ(page->dataArray.size(), 2u);
    // Only the page 1 request gets post 811; every other list_my_article request gets 801 to 803.
    service.replyWhen("list_my_article", "page", "1", okReply(json::array({post(811)})));
    service.reply("list_my_article", okReply(json::array({post(801), post(802), post(803)})));
    service.hold("list_my_article");
    page->refreshFooter()->beginRefreshing();
    d.waitFor([&] { return requestsFor("list_my_article").size() == 2; });
    // The refresh empties the list at once, before its reply, while the page 1 request is still
    // held.
    page->clickRefresh();
    EXPECT_TRUE(page->dataArray.empty());
    d.waitFor([&] { return requestsFor("list_my_article").size() == 3; });
    // While both are on their way the refresh action starts nothing more.
    page->clickRefresh();
    d.advanceWhileInFlight(0.5);
    EXPECT_EQ(requestsFor("list_my_article").size(), 3u);
    service.release("list_my_article");
    waitIdle(*page);
    // The page asked before the refresh belongs to the list it emptied: its posts never show.
    std::vector<int64_t> ids;
    for (const auto& p : page->dataArray) ids.push_back(p->xx_id.integerValue());
    // 811 from the held page 1 reply is missing, so the reply asked for before the refresh was
    // discarded.
    EXPECT_EQ(ids, (std::vector<int64_t>{801, 802, 803}));
    page->refreshFooter()->beginRefreshing();
    waitIdle(*page);
    std::vector<json> values = valuesOf("list_my_article");
    EXPECT_EQ(values.back(), (json{{"page", 1}}));
    // A fresh pull asks page 1 again and now appends 811 to the three.
    EXPECT_EQ(page->dataArray.size(), 4u);
}

TEST_F(FirstGenerationFeedActionsTest, MineRowsDifferFromTheElites) {
    // The post carries six comments, which brings up the kind 10 row whose mine height is 16.
    auto page = mine(json::array({post(801, 10003, "", 0, 6)}));
    EXPECT_EQ(page->heightOfKind(10, 0), 16);
    auto main = std::dynamic_pointer_cast<ZPSubLayerEliteMainCell>(page->cellForRowAtIndexPath(*page->mainTable(), {0, 0}));
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isDisplayDateTime());
    EXPECT_FALSE(main->isRecommand());
    // Selecting every row and touching the theme button must ask the container for nothing in the
    // mine feed.
    for (long row = 0; row < page->numberOfRowsInSection(*page->mainTable(), 0); ++row) {
        page->didSelectRowAtIndexPath(*page->mainTable(), {0, row});
    }
    page->goThemeTouched(*tagged(0));
    EXPECT_TRUE(container->asked.empty());
}

TEST_F(FirstGenerationFeedActionsTest, MineCommentButtonAsksForTheLoginThenOpensTheTopic) {
    auto page = mine(json::array({post(801)}));
    page->commentsTouched(*tagged(0));
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_TRUE(made["sbLoginRegisterVC"]);
    // Besides pushing the login screen, a signed-out comment touch sets the isNeedLogin default.
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("isNeedLogin"));
    d.tapBack();
    d.advance(ui::ViewController::kPushDuration);
    signIn(10001);
    page->commentsTouched(*tagged(0));
    page->detailCommentTouched(*tagged(0));
    // Once signed in, the comment button opens the topic and the detail button opens post 801,
    // both through the container.
    EXPECT_EQ(container->asked, (std::vector<std::string>{"post topic 31", "detail 801"}));
    // The comment touch records section 0 as listOpIndex.
    EXPECT_EQ(page->listOpIndex, 0);
}

TEST_F(FirstGenerationFeedActionsTest, MineWithoutAHudShowsNothingAndStillSends) {
    service.replyWhen("list_my_article", "page", "0", okReply(json::array({post(801)})));
    // Made from the registry with the container as delegate but without the helper's open, so the
    // page runs without a hud.
    auto page = std::dynamic_pointer_cast<ZPMinePageVC>(ui::ScreenRegistry::shared().make("Main", "ZPMinePageVC"));
    page->delegate = container;
    d.showInNavigation(page);
    waitFor("list_my_article", 1);
    waitIdle(*page);
    service.reply("add_like", test::FakeReply::json(R"({"status":true,"result":1,"uid":"0"})"));
    page->praisesTouched(*tagged(0));
    waitFor("add_like", 1);
    d.waitFor([&] { return page->dataArray[0]->has_liked.integerValue() == 1; });
    // Without a hud no message is shown and the busy count stays 0, yet the like is sent and
    // applied.
    EXPECT_TRUE(container->messages.empty());
    EXPECT_EQ(container->busy, 0);
}

}  // namespace

namespace {

using first_gen_feed_test::json;
using first_gen_feed_test::okReply;
using first_gen_feed_test::post;
using first_gen_feed_test::posts;

class FirstGenerationFeedFlowTest : public first_gen_feed_test::FeedTest {};

TEST_F(FirstGenerationFeedFlowTest, APageAskedBeforeAPullDownIsDropped) {
    // The first load consumes both queued replies, so the footer pull below is the third
    // list_singlepic2 request.
    service.queueReply("list_singlepic2", okReply(posts(1, 3)));
    service.queueReply("list_singlepic2", okReply(posts(4, 3)));
    auto feed = open<ZPEliteArticleVC>();
    waitFor("list_rec_group", 1);
    waitIdle(*feed);
    // Page 2 would bring 50 and 51; the pull-down then asks page 0 and, after release, page 1.
    service.replyWhen("list_singlepic2", "page", "2", okReply(posts(50, 2)));
    service.replyWhen("list_singlepic2", "page", "0", okReply(posts(10, 2)));
    service.replyWhen("list_singlepic2", "page", "1", okReply(posts(20, 2)));
    service.hold("list_singlepic2");
    feed->refreshFooter()->beginRefreshing();
    d.advanceWhileInFlight(0.2);
    d.waitFor([&] { return requestsFor("list_singlepic2").size() == 3; });
    feed->refreshHeader()->beginRefreshing();
    d.advanceWhileInFlight(0.2);
    d.waitFor([&] { return requestsFor("list_singlepic2").size() == 4; });
    service.release("list_singlepic2");
    waitFor("list_rec_group", 2);
    waitIdle(*feed);
    std::vector<int64_t> ids;
    for (const auto& p : feed->dataArray) ids.push_back(p->xx_id.integerValue());
    // 50 and 51 from the page asked before the pull-down never appear; the list holds pages 0 and
    // 1 of the refresh, and page 1 is the recorded end.
    EXPECT_EQ(ids, (std::vector<int64_t>{10, 11, 20, 21}));
    EXPECT_EQ(feed->needEndedPageNo(), 1);
}

TEST_F(FirstGenerationFeedFlowTest, TheBoxHidesWithTheKeyboardAndComesBackForATarget) {
    signIn(10002);
    service.queueReply("list_singlepic2", okReply(json::array({post(801, 10002)})));
    auto feed = open<ZPEliteArticleVC>();
    waitFor("list_rec_group", 1);
    waitIdle(*feed);
    ASSERT_FALSE(feed->inputBox()->isHidden());
    feed->keyboardWillShow(base::Notification{});
    feed->keyboardWillHide(base::Notification{});
    d.settle();
    // Once the keyboard hides, the box hides as well and inputBoxPoped is false.
    EXPECT_TRUE(feed->inputBox()->isHidden());
    EXPECT_FALSE(feed->inputBoxPoped);
    feed->deleteTouched(*tagged(0));
    d.settle();
    // A delete touch on an own post brings the box back with 801 as the target; answering "否" then
    // sends no delete.
    EXPECT_FALSE(feed->inputBox()->isHidden());
    EXPECT_EQ(feed->currentOpxxID(), 801);
    d.tapAlertButton("否");
    d.settle();
    EXPECT_TRUE(requestsFor("drop_my_singlepic2").empty());
}

TEST_F(FirstGenerationFeedFlowTest, MineOpensTheDetailOfThePostItWasAskedFor) {
    std::shared_ptr<first_gen_feed_test::PushedStandIn> detail;
    ui::ScreenRegistry::shared().registerSegue("ZPMinePageVC", "segueToCommentDetail", [&detail] {
        detail = std::make_shared<first_gen_feed_test::PushedStandIn>();
        return detail;
    });
    service.reply("list_my_article", okReply(json::array({post(801, 10001)})));
    auto page = open<ZPMinePageVC>();
    waitFor("list_my_article", 1);
    waitIdle(*page);
    page->jumpListDetailWithVidOraData(page->dataArray[0]);
    d.advance(ui::ViewController::kPushDuration);
    ASSERT_TRUE(detail);
    // The pushed screen gets the same record held in dataArray, compared by pointer.
    EXPECT_EQ(std::any_cast<std::shared_ptr<Result>>(detail->inputs["currentVidOra"]), page->dataArray[0]);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
}

}  // namespace

namespace {

using first_gen_feed_test::json;
using first_gen_feed_test::okReply;
using first_gen_feed_test::post;

class FirstGenerationFeedBoxTest : public first_gen_feed_test::FeedTest {};

TEST_F(FirstGenerationFeedBoxTest, TheMineBoxRisesAboveTheKeyboardWhileThePageShows) {
    service.reply("list_my_article", okReply(json::array({post(801)})));
    auto page = open<ZPMinePageVC>();
    waitFor("list_my_article", 1);
    waitIdle(*page);
    // The page's bottom edge before the keyboard; the risen box must end more than 20 points above
    // it.
    const double bottom = page->view()->bounds().height();
    d.tap(*page->inputTextArea());
    d.advance(1.0);
    ASSERT_TRUE(d.keyboardVisible());
    EXPECT_TRUE(page->inputBoxPoped);
    EXPECT_LT(page->inputBox()->frame().maxY(), bottom - 20);
    // A touch on the blank area drops the box back once the keyboard leaves.
    page->blankAreaTouchDown();
    d.advance(1.0);
    EXPECT_FALSE(page->inputBoxPoped);
}

TEST_F(FirstGenerationFeedBoxTest, ACommentReachesItsPostWhereverTheListMovedIt) {
    signIn(10002);
    service.queueReply("list_singlepic2", okReply(json::array({post(801, 10003), post(802, 10002)})));
    auto feed = open<ZPEliteArticleVC>();
    waitFor("list_rec_group", 1);
    waitIdle(*feed);
    // Section 1 is post 802, the user's own, so closing its menu picks it as the target.
    feed->moresTouched(*tagged(1));
    d.settle();
    d.tapSheetButton("取消");
    d.advance(0.5);
    ASSERT_EQ(feed->currentOpxxID(), 802);
    service.reply("add_comment", okReply({{"comment_id", 77}, {"nickname", "看客"}, {"content", "好"}}));
    service.hold("add_comment");
    feed->inputTextArea()->setText("好");
    feed->submitTouched();
    d.advanceWhileInFlight(0.2);
    d.waitFor([&] { return requestsFor("add_comment").size() == 1; });
    // The post above goes meanwhile: 802 is now section 0.
    feed->dataArray.erase(feed->dataArray.begin());
    feed->setMasksStale();
    service.release("add_comment");
    d.waitFor([&] { return !container->messages.empty() && container->messages.back() == "评论成功"; });
    ASSERT_EQ(feed->dataArray.size(), 1u);
    ASSERT_TRUE(feed->dataArray[0]->comment_list);
    EXPECT_EQ(feed->dataArray[0]->comment_list->back()->comment_id.integerValue(), 77);
}

}  // namespace
