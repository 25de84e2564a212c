/*
 * Tests ZPNetUtil against the fake service. It checks the plain requests, which send numbers and
 * report through a single callback, and the framed requests, which send decimal text and report
 * through a success and a failure callback. It also covers the two-stage page loads, the blocking
 * fetches that refuse to run on the main thread, and lost connections that reach only the optional
 * failure callback. Since some callbacks never run, the settle helper waits on the number of
 * requests sent rather than on the callback, and then reports how often the callback ran.
 */
#include <nlohmann/json.hpp>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "service/ServiceError.h"
#include "service/ZPNetUtil.h"
#include "RequestShape.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;

// A reply whose connection drops, which is the transport-failure case throughout these tests.
test::FakeReply netDropped() {
    test::FakeReply reply;
    reply.drop = true;
    return reply;
}

// One comic record that the single-article, group-page and failure tests all share.
const char* kComic = R"({"article":{"title":"第一话","content":{"content":[
    {"type":1,"url":{"url":"p.jpg","width":1000,"height":500}}]}},"author_id":9,"emoticon_count_list":[1,2]})";

class ZPNetUtilTest : public ServiceTest {
protected:
    // Starts an operation whose callback may never run, and waits until its requests were
    // answered and the loop is idle. Gives how often the callback ran.
    template <class Start>
    int settle(size_t requests, Start start) {
        // Clearing first means waitForRequests counts only this operation's requests.
        service.clearRequests();
        // The counter is shared so that a callback which runs after this frame still writes to a
        // live int.
        auto calls = std::make_shared<int>(0);
        start([calls] { ++*calls; });
        // The count of requests is awaited instead of the callback, because for some replies the
        // callback never runs.
        EXPECT_TRUE(service.waitForRequests(requests));
        EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
        return *calls;
    }
};

TEST_F(ZPNetUtilTest, IdsPagesAndVotesGoOutAsJsonNumbers) {
    signIn("sid=1");  // transports 2 and 3 send no Cookie header of their own
    // Each row starts one plain call and names the method, action and exact value text it must
    // send. list_featured_article and list_featured_group go through the same banner method, but
    // one sends page and the other resolution. The comic's width, 375, is not sent at all.
    struct Row {
        const char* name;
        std::function<void(std::function<void()> done)> start;
        const char* method;
        const char* action;
        const char* valueText;
    } rows[] = {
        {"comic", [](auto done) { ZPNetUtil::getArticleByApiName("show_article", 12, 375, [done](auto) { done(); }); }, "GET",
         "show_article", R"({"article_id":12})"},
        {"banner by page", [](auto done) { ZPNetUtil::getBannerByApiNameAndParams("list_featured_article", 1, [done](auto) { done(); }); },
         "GET", "list_featured_article", R"({"page":1})"},
        {"banner by resolution",
         [](auto done) { ZPNetUtil::getBannerByApiNameAndParams("list_featured_group", 1, [done](auto) { done(); }); }, "GET",
         "list_featured_group", R"({"resolution":1})"},
        {"recommended only", [](auto done) { ZPNetUtil::getOnlyRectCartoonListByApi("list_rec_group", 0, [done](auto) { done(); }); },
         "GET", "list_rec_group", R"({"page":0})"},
        {"groups", [](auto done) { ZPNetUtil::getCartoonGroupByApiName("list_group", 2, [done](auto) { done(); }); }, "GET",
         "list_group", R"({"page":2})"},
        {"emoticon", [](auto done) { ZPNetUtil::postClickEmotionByApi("set_user_article_emoticon", 12, 3, done); }, "POST",
         "set_user_article_emoticon", R"({"article_id":12,"emoticon":3})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        service.reply(row.action, test::FakeReply::json(R"({"status":true,"result":[]})"));
        // Every reply here is status true, so each callback must run exactly once.
        EXPECT_EQ(settle(1, row.start), 1);
        auto sent = service.lastRequest();
        EXPECT_EQ(sent.method, row.method);
        EXPECT_EQ(sent.action, row.action);
        EXPECT_EQ(sent.valueText, row.valueText);
        // None of these calls adds a Cookie header, even though a session is signed in.
        EXPECT_EQ(sent.cookie, test::CookieHeader::Absent);
    }

    // The group like sends the id as its only form field.
    service.reply("add_group_like", test::FakeReply::json(R"({"status":true})"));
    service.clearRequests();
    // The call returns false here while its request still goes out. The api name passed in has no
    // effect on the action answered by add_group_like.
    EXPECT_FALSE(ZPNetUtil::postClickLoveCartoonList("ignored", 44));
    ASSERT_TRUE(service.waitForRequests(1));
    // The group like sends its id as a form field, "44", not as a JSON value.
    EXPECT_EQ(service.lastRequest().formFields, (std::vector<std::pair<std::string, std::string>>{{"group_id", "44"}}));

    // The framed requests send ids as decimal texts.
    test::expectRequestShapes(
        service,
        {
            {"framed banners", [](const test::AnyCallback& d) { ZPNetUtil::getBannerByApiNameFailure(d, d); }, "GET",
             "list_featured_group", json{{"resolution", "1"}}, std::nullopt},
            {"comments", [](const test::AnyCallback& d) { ZPNetUtil::getCartoonCommentList(5, d, d); }, "GET",
             "list_group_comment", json{{"group_id", "5"}}, std::nullopt},
            {"add comment", [](const test::AnyCallback& d) { ZPNetUtil::postCommentTask(5, 8, 13, "好\"看\"", d, d); }, "POST",
             "add_group_comment",
             json{{"group_id", "5"}, {"to_user_id", "8"}, {"to_comment_id", "13"}, {"content", "好\"看\""}}, std::nullopt},
            {"comic like", [](const test::AnyCallback& d) { ZPNetUtil::postCartoonLikeTask(70, d, d); }, "POST",
             "add_group_article_like", json{{"article_id", "70"}}, std::nullopt},
            {"like states", [](const test::AnyCallback& d) { ZPNetUtil::postCartoonLikeClickTask(5, d, d); }, "GET",
             "show_group", json{{"group_id", "5"}}, std::nullopt},
        });
}

TEST_F(ZPNetUtilTest, OperationManagerAndDirectPostFailures) {
    // A refusal and a reply that is not JSON still call the callback, with no article. Only a lost
    // connection skips it.
    struct Reply {
        const char* name;
        test::FakeReply reply;
        bool called;    // the operation-manager callback runs
        bool hasValue;  // and gets records
    } replies[] = {
        {"success", test::FakeReply::json(std::string(R"({"status":true,"result":)") + kComic + "}"), true, true},
        {"refused", test::FakeReply::json(R"({"status":false,"result":{"article":{}}})"), true, false},
        {"not json", test::FakeReply::text("<html>"), true, false},
        {"lost", netDropped(), false, false},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.name);
        service.reply("show_article", r.reply);
        auto got = std::make_shared<std::shared_ptr<ZPArticle>>();
        EXPECT_EQ(settle(1, [got](auto done) {
                      ZPNetUtil::getArticleByApiName("show_article", 1, 336, [got, done](auto article) {
                          *got = article;
                          done();
                      });
                  }),
                  r.called ? 1 : 0);
        EXPECT_EQ(bool(*got), r.hasValue);
        if (r.hasValue) {
            // The article height is worked out from the picture size in kComic and the 336 width
            // passed in.
            EXPECT_FLOAT_EQ((*got)->heightOfArticle, 160);
        }

        // The emoticon vote answers nothing whatever the reply says, and nothing at all when lost.
        service.reply("set_user_article_emoticon", r.reply);
        // The emoticon vote runs its completion once for any reply that arrives, and never for a
        // lost one.
        EXPECT_EQ(settle(1, [](auto done) { ZPNetUtil::postClickEmotionByApi("set_user_article_emoticon", 1, 1, done); }),
                  r.called ? 1 : 0);
    }
}

TEST_F(ZPNetUtilTest, FeedbackGoesByTheContactAndCannotBeBrokenByItsText) {
    // An address goes in the second slot and a number in the first. No contact leaves both slots
    // empty, and the message always comes last.
    struct Route {
        std::optional<std::string> contact;
        std::vector<std::string> expected;
    } routes[] = {
        {"a@b.cn", {"", "a@b.cn", "m"}},
        {"13800000000", {"13800000000", "", "m"}},
        {std::nullopt, {"", "", "m"}},
    };
    for (const auto& r : routes) EXPECT_EQ(ZPNetUtil::feedbackParam(r.contact, "m"), r.expected);

    // Only status true gives "YES". A refusal and a reply that is not JSON still call back, with
    // nothing; a lost connection does not call back at all.
    struct Reply {
        test::FakeReply reply;
        std::optional<std::string> answer;
        bool called;
    } replies[] = {
        {test::FakeReply::json(R"({"status":true})"), "YES", true},
        {test::FakeReply::json(R"({"status":false})"), std::nullopt, true},
        {test::FakeReply::text("oops"), std::nullopt, true},
        {netDropped(), std::nullopt, false},
    };
    // The message holds quotes, a comma, a made-up "email" key and a newline. The value text below
    // shows these are escaped inside "content", so the request keeps exactly the fields tel, email
    // and content.
    const std::string message = "坏了\"，\",\"email\":\"x\"\n第二行";
    for (const auto& r : replies) {
        service.reply("post_feedback", r.reply);
        auto answer = std::make_shared<std::optional<std::string>>();
        EXPECT_EQ(settle(1, [&](auto done) {
                      ZPNetUtil::postFeedBackByApi("post_feedback", ZPNetUtil::feedbackParam("13800000000", message),
                                                   [answer, done](auto a) {
                                                       *answer = a;
                                                       done();
                                                   });
                  }),
                  r.called ? 1 : 0);
        EXPECT_EQ(*answer, r.answer);
        EXPECT_EQ(service.lastRequest().method, "POST");
        EXPECT_EQ(service.lastRequest().valueText,
                  R"({"tel":"13800000000","email":"","content":"坏了\"，\",\"email\":\"x\"\n第二行"})");
        // After parsing, the content equals the message exactly.
        EXPECT_EQ(service.lastRequest().value()["content"], message);
    }
}

TEST_F(ZPNetUtilTest, TheGroupPageAsksForItsComicsEvenWhenTheEntriesFail) {
    // The group page first asks show_group for its entries. It then asks show_article_group for
    // the comics whose ids came back, whether those ids were numbers or text. A refused first
    // stage gives no detail list and an empty id list, but the second stage still goes out and the
    // page still gets its comic.
    struct Case {
        const char* name;
        test::FakeReply entries;
        const char* idListText;
        std::vector<std::string> ids;
        bool hasEntries;
    } cases[] = {
        {"two entries", test::FakeReply::json(R"({"status":true,"result":[{"article_id":70},{"article_id":"71"}]})"),
         R"({"article_id_list":[70,71]})", {"70", "71"}, true},
        {"no entries", test::FakeReply::json(R"({"status":true,"result":[]})"), R"({"article_id_list":[]})", {}, true},
        {"refused", test::FakeReply::json(R"({"status":false,"result":[{"article_id":70}]})"), R"({"article_id_list":[]})",
         {}, false},
    };
    service.reply("show_article_group",
                  test::FakeReply::json(std::string(R"({"status":true,"result":[)") + kComic + "]}"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("show_group", c.entries);
        auto page = std::make_shared<std::shared_ptr<ZPSecondLevel>>();
        // Two requests are awaited, one per stage, and the callback runs once after the second.
        EXPECT_EQ(settle(2, [page](auto done) {
                      ZPNetUtil::getCartoonGroupDetailByApiName("", 5, 336, [page, done](auto p) {
                          *page = p;
                          done();
                      });
                  }),
                  1);
        auto sent = service.requests();
        ASSERT_EQ(sent.size(), 2u);
        // The first stage sends group_id as a number.
        EXPECT_EQ(sent[0].valueText, R"({"group_id":5})");
        EXPECT_EQ(sent[1].action, "show_article_group");
        EXPECT_EQ(sent[1].valueText, c.idListText);
        ASSERT_TRUE(*page);
        EXPECT_EQ((*page)->articleIDArr, c.ids);
        EXPECT_EQ((*page)->cartoonDetailArr.has_value(), c.hasEntries);
        ASSERT_TRUE((*page)->articleArr);
        ASSERT_EQ((*page)->articleArr->size(), 1u);
        // author_user_id is read from the reply's "author_id", 9.
        EXPECT_EQ((*(*page)->articleArr)[0]->author_user_id, 9);
    }
    // A lost first stage ends it without a callback and without the second request.
    service.reply("show_group", netDropped());
    // Only one request is awaited, because the second stage never starts.
    EXPECT_EQ(settle(1, [](auto done) { ZPNetUtil::getCartoonGroupDetailByApiName("", 5, 336, [done](auto) { done(); }); }), 0);
    for (const auto& r : service.requests()) EXPECT_EQ(r.action, "show_group");
}

TEST_F(ZPNetUtilTest, TheListPageAlwaysAsksForTheNormalGroups) {
    service.reply("list_group", test::FakeReply::json(R"({"status":true,"result":[{"group_id":"007","title":"猫"}]})"));
    // The normal groups are asked for whether the recommended stage succeeds or is refused. A
    // refusal leaves recListArr empty, while normalListArr is filled either way.
    struct Case {
        test::FakeReply recommended;
        bool hasRecommended;
    } cases[] = {
        {test::FakeReply::json(R"({"status":true,"result":[{"group_id":3},{"group_id":4}]})"), true},
        {test::FakeReply::json(R"({"status":false})"), false},
    };
    for (const auto& c : cases) {
        service.reply("list_rec_group", c.recommended);
        auto level = std::make_shared<std::shared_ptr<ZPFirstLevel>>();
        EXPECT_EQ(settle(2, [level](auto done) {
                      ZPNetUtil::getRecCartoonListByApi("list_rec_group", 0, [level, done](auto l) {
                          *level = l;
                          done();
                      });
                  }),
                  1);
        auto sent = service.requests();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].action, "list_group");
        EXPECT_EQ(sent[1].valueText, R"({"page":0})");
        ASSERT_TRUE(*level);
        EXPECT_EQ((*level)->recListArr.has_value(), c.hasRecommended);
        if (c.hasRecommended) {
            ASSERT_EQ((*level)->recListArr->size(), 2u);
            EXPECT_TRUE((*(*level)->recListArr)[0]->isRecList);
        }
        ASSERT_TRUE((*level)->normalListArr && (*level)->normalListArr->size() == 1);
        // The group id "007" in the reply comes back as "7".
        EXPECT_EQ((*(*level)->normalListArr)[0]->group_id, "7");
        EXPECT_FALSE((*(*level)->normalListArr)[0]->isRecList);
    }
}

TEST_F(ZPNetUtilTest, FramedRequestsBuildCommentsAndLikeStates) {
    service.reply("list_group_comment", test::FakeReply::json(R"({"status":true,"result":[
        {"commment_id":"31","comment_id":99,"user_id":4,"nickname":"n","content":"c","createtime":"t","path_square":"p",
         "to_user_id":2,"to_nickname":"m"}]})"));
    // The comments request asks for a group's comments, and its value carries the list plus a cut
    // flag.
    auto got = test::runOperation<ZPNetUtil::CartoonComments>(
        [](auto s, auto f) { ZPNetUtil::getCartoonCommentList(5, s, f); });
    ASSERT_TRUE(got.value && got.value->comments.size() == 1);
    EXPECT_FALSE(got.value->cut);
    const auto& comments = got.value->comments;
    // The 99 under the "comment_id" key is not used.
    EXPECT_EQ(comments[0]->comment_id, 31);  // three m's
    EXPECT_EQ(comments[0]->to_nickName, "m");

    // When a comment is added, its ids keep the types they had in the reply: text stays text and
    // numbers stay numbers.
    service.reply("add_group_comment", test::FakeReply::json(R"({"status":true,"result":
        {"commment_id":1,"comment_id":"88","user_id":4,"to_user_id":"2","to_comment_id":31,"content":"c"}})"));
    auto added = test::runOperation<std::shared_ptr<CartoonAddComment>>(
        [](auto s, auto f) { ZPNetUtil::postCommentTask(5, 2, 31, "c", s, f); });
    ASSERT_TRUE(added.value && *added.value);
    EXPECT_EQ((*added.value)->comment_id, "88");  // two m's, as given
    EXPECT_EQ((*added.value)->user_id, "4");
    EXPECT_EQ((*added.value)->to_comment_id, 31);

    // article_id "70" becomes the number 70, and like_count 12 becomes the text "12". A thumb_path
    // in the reply still leaves the field empty.
    service.reply("show_group", test::FakeReply::json(R"({"status":true,"result":[
        {"article_id":"70","group_id":5,"is_liked":true,"like_count":12,"article":{"title":"t"},"thumb_path":"x"}]})"));
    auto states = test::runOperation<std::vector<std::shared_ptr<ZPCartoonGroupDetail>>>(
        [](auto s, auto f) { ZPNetUtil::postCartoonLikeClickTask(5, s, f); });
    ASSERT_TRUE(states.value && states.value->size() == 1);
    const auto& state = *(*states.value)[0];
    EXPECT_EQ(state.article_id, 70);
    EXPECT_TRUE(state.is_liked);
    EXPECT_EQ(state.like_count, "12");
    EXPECT_EQ((*state.article)["title"], "t");
    EXPECT_FALSE(state.thumb_path);

    service.reply("list_featured_group", test::FakeReply::json(R"({"status":true,"result":[
        {"article_id":3,"group_id":"5","featured_image":"f.jpg","featured_image_hd":"hd.jpg","order":1,"title":"t"}]})"));
    auto banners = test::runOperation<std::vector<std::shared_ptr<ZPBanner>>>(
        [](auto s, auto f) { ZPNetUtil::getBannerByApiNameFailure(s, f); });
    ASSERT_TRUE(banners.value && banners.value->size() == 1);
    EXPECT_EQ((*banners.value)[0]->featured_image, "f.jpg");
    // featured_image_hd is given in the reply, but it reads as empty.
    EXPECT_FALSE((*banners.value)[0]->featured_image_hd);

    // The like fails through its failure callback in all three ways. A dropped connection fails in
    // the transport domain, text that is not JSON in the JSON domain, and a refusal with the
    // server's errno, 9, as its code.
    struct Failure {
        test::FakeReply reply;
        const char* domain;
    } failures[] = {
        {netDropped(), ServiceError::kTransportDomain},
        {test::FakeReply::text("<html>"), ServiceError::kJsonDomain},
        {test::FakeReply::json(R"({"status":false,"error":{"errno":9,"message":"x"}})"), nullptr},
    };
    for (const auto& f : failures) {
        service.reply("add_group_article_like", f.reply);
        auto out = test::runOperation<bool>([](auto s, auto fail) { ZPNetUtil::postCartoonLikeTask(70, s, fail); });
        ASSERT_TRUE(out.failed && out.error);
        if (f.domain) {
            EXPECT_EQ(out.error->domain(), f.domain);
        } else {
            EXPECT_EQ(out.error->code(), 9);
        }
    }
}

// Runs a blocking fetch on a work queue, as its callers must, and waits for its answer.
template <class Fetch>
auto netUtilOnWorker(Fetch fetch) {
    using Result = decltype(fetch());
    auto out = std::make_shared<std::optional<Result>>();
    // The fetch runs on the global work queue. Its result is posted back to the main loop, so out
    // is written only on the thread that runUntil polls.
    base::DispatchQueue::global()->async([out, fetch] {
        auto result = fetch();
        base::RunLoop::main().post([out, result] { *out = result; });
    });
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return out->has_value(); }));
    // If runUntil gives up, the default Result, an empty one, is returned.
    return out->value_or(Result());
}

TEST_F(ZPNetUtilTest, BlockingFetchesReturnTheirResultOffTheMainThread) {
    service.reply("show_group_attr", test::FakeReply::json(R"({"status":true,"result":{"group_id":5,"title":"猫"}})"));
    auto groups = netUtilOnWorker([] { return ZPNetUtil::getListSyncByApi("show_group_attr", 5); });
    ASSERT_TRUE(groups && groups->size() == 1);
    EXPECT_EQ((*groups)[0]->title, "猫");
    auto sent = service.lastRequest();
    // The blocking group fetch adds resolution 1 to the group_id it is given.
    EXPECT_EQ(sent.valueText, R"({"group_id":5,"resolution":1})");
    EXPECT_EQ(sent.cookie, test::CookieHeader::Absent);

    // A refusal, text that is not JSON and a dropped connection all give an empty result.
    for (auto reply : {test::FakeReply::json(R"({"status":false,"result":{}})"), test::FakeReply::text("x"), netDropped()}) {
        service.reply("show_group_attr", reply);
        EXPECT_FALSE(netUtilOnWorker([] { return ZPNetUtil::getListSyncByApi("show_group_attr", 5); }));
    }

    // The 10 s fetches never hold the screen: on the main thread they send nothing.
    service.clearRequests();
    base::LogCapture log;
    // Both 10 s fetches return empty at once on the main thread and send no request.
    EXPECT_FALSE(ZPNetUtil::getListSyncByApi("show_group_attr", 5));
    EXPECT_FALSE(ZPNetUtil::getBannerSyncByApiName("list_featured_group", 1));
    EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_TRUE(log.contains("refused on the main thread"));

    service.replyAt("/splash.png", test::FakeReply::text("PNG", "image/png"));
    // The raw-bytes fetch gives the body of any URL that answers with bytes.
    EXPECT_EQ(ZPNetUtil::getNSDataSyncByURLString(service.url("/splash.png")), "PNG");
    service.replyAt("/empty", test::FakeReply::text("", "text/html", 404));
    EXPECT_FALSE(ZPNetUtil::getNSDataSyncByURLString(service.url("/empty")));  // no bytes came
    // A file URL gives nothing.
    EXPECT_FALSE(ZPNetUtil::getNSDataSyncByURLString("file:///etc/passwd"));

    // The asynchronous banners answer on a worker thread.
    service.reply("list_featured_group", test::FakeReply::json(R"({"status":true,"result":[{"article_id":1}]})"));
    // These are atomics because the callback writes them from a worker thread while the main loop
    // reads them. A count of -1 means no answer yet.
    std::atomic<bool> onMain{true};
    std::atomic<int> count{-1};
    ZPNetUtil::getBannerAsyncByApiName("list_featured_group", 1, [&](ZPNetUtil::Banners banners) {
        onMain = base::RunLoop::isMainThread();
        count = banners ? int(banners->size()) : 0;
    });
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return count >= 0; }));
    EXPECT_FALSE(onMain);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(service.lastRequest().valueText, R"({"resolution":1})");
}

// Each row drops the connection at one stage and expects only the failure callback to run, with a
// transport error. For the second-stage rows, the first stage gets a normal reply.
TEST_F(ZPNetUtilTest, ALostConnectionReachesTheOptionalFailureAndNothingElse) {
    struct Row {
        const char* name;
        const char* lostAction;  // the stage whose connection drops
        std::function<void(std::function<void()> answered, ZPNetUtil::TransportFailure failure)> start;
    } rows[] = {
        {"comic", "show_article",
         [](auto answered, auto failure) {
             ZPNetUtil::getArticleByApiName("show_article", 1, 336, [answered](auto) { answered(); }, failure);
         }},
        {"group page, first stage", "show_group",
         [](auto answered, auto failure) {
             ZPNetUtil::getCartoonGroupDetailByApiName("", 5, 336, [answered](auto) { answered(); }, failure);
         }},
        {"group page, second stage", "show_article_group",
         [](auto answered, auto failure) {
             ZPNetUtil::getCartoonGroupDetailByApiName("", 5, 336, [answered](auto) { answered(); }, failure);
         }},
        {"list page, first stage", "list_rec_group",
         [](auto answered, auto failure) {
             ZPNetUtil::getRecCartoonListByApi("list_rec_group", 0, [answered](auto) { answered(); }, failure);
         }},
        {"list page, second stage", "list_group",
         [](auto answered, auto failure) {
             ZPNetUtil::getRecCartoonListByApi("list_rec_group", 0, [answered](auto) { answered(); }, failure);
         }},
        {"feedback", "post_feedback",
         [](auto answered, auto failure) {
             ZPNetUtil::postFeedBackByApi("post_feedback", {"", "", "m"}, [answered](auto) { answered(); }, failure);
         }},
    };
    const auto ok = test::FakeReply::json(R"({"status":true,"result":[]})");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* action : {"show_article", "show_group", "show_article_group", "list_rec_group", "list_group",
                                   "post_feedback"})
            service.reply(action, std::string(action) == row.lostAction ? netDropped() : ok);
        int answers = 0;
        std::optional<base::Error> lost;
        row.start([&answers] { ++answers; }, [&lost](const base::Error& e) { lost = e; });
        // The wait ends on whichever callback runs first. The idle run that follows lets a late
        // success callback show up before answers is checked.
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return answers > 0 || lost.has_value(); }));
        EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
        EXPECT_EQ(answers, 0);
        ASSERT_TRUE(lost);
        EXPECT_EQ(lost->domain(), ServiceError::kTransportDomain);
    }
    // Without a failure callback a lost connection still calls nothing.
    service.reply("show_article", netDropped());
    // With no failure callback, a lost connection leaves the success callback unrun, so settle
    // counts zero.
    EXPECT_EQ(settle(1, [](auto done) { ZPNetUtil::getArticleByApiName("show_article", 1, 336, [done](auto) { done(); }); }),
              0);
}

}  // namespace
