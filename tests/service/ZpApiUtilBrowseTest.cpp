/*
 * Tests ZpApiUtil's browse, sticker, post-detail and black-list operations against the fixture's
 * fake service. Each test either checks outgoing requests with test::expectRequestShapes, or
 * registers a canned reply per action with service.reply and then starts an operation through run.
 * run collects the value, the failed flag and the error that the operation's callbacks report.
 * Together the tests pin down several behaviours: what each operation puts on the wire, how reply
 * members become results, which failures write a log line, and that ids past 32 bits are sent
 * whole.
 */
#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "service/ServiceError.h"
#include "service/ZpApiUtil.h"
#include "RequestShape.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;
using test::AnyCallback;
using Failure = std::function<void(const std::optional<base::Error>&)>;

// Adds only the run helper; the service, signIn and reply registration come from ServiceTest.
class ZpApiUtilBrowseTest : public ServiceTest {
protected:
    // T is the result type; start is a callable taking a success and a failure callback, handed to
    // test::runOperation, whose Outcome is read below through value, failed and error.
    template <class T, class Start>
    test::Outcome<T> run(Start start) {
        return test::runOperation<T>(std::move(start));
    }
};

// Each row gives a label, a starter that passes the same callback d as both success and failure,
// then the method, the action, the expected value and the expected timeout, with std::nullopt
// where a row expects none. Page numbers go out as JSON numbers while sticker kind and package ids
// go out as text.
TEST_F(ZpApiUtilBrowseTest, FeaturedTopicAndStickerRequestsPutTheirValueKindsOnTheWire) {
    // Signs in first so every row is sent as a signed-in user.
    signIn("sid=1");
    // 2^31 + 1 = 2147483648 + 1 = 2147483649, two past the largest 32-bit value, so any narrowing
    // of the id would show in the sent text.
    const int64_t big = (int64_t(1) << 31) + 1;
    test::expectRequestShapes(
        service,
        {
            {"recommended feed", [](const AnyCallback& d) { ZpApiUtil::getJingXuanTuiJianArticle(2, VidoraAndShareData::kRecommendedFeed, d, d); }, "GET",
             "list_recommend_article", json{{"page", 2}}, 5.0},
            {"banners", [](const AnyCallback& d) { ZpApiUtil::getJingXuanTuiJianBanner(d, d); }, "GET",
             "list_recommend_banner", std::nullopt, std::nullopt},
            {"following feed", [](const AnyCallback& d) { ZpApiUtil::getJingXuanGuanZhuArticle(0, VidoraAndShareData::kFollowingFeed, d, d); }, "GET",
             "list_friend_article", json{{"page", 0}}, 5.0},
            {"topic home", [](const AnyCallback& d) { ZpApiUtil::getHuaTiShouYeTask(3, d, d); }, "GET", "list_theme_main",
             json{{"page", 3}}, 5.0},
            {"topic search, name unchanged",
             [](const AnyCallback& d) { ZpApiUtil::seachTheme(R"( 猫 "cat" & dog\ )", 1, d, d); }, "GET", "search_theme",
             json{{"page", 1}, {"name", R"( 猫 "cat" & dog\ )"}}, std::nullopt},
            {"banner share", [](const AnyCallback& d) { ZpApiUtil::recommendBannerCount("17", d, d); }, "POST",
             "tj_recommend_banner", json{{"id", 17}}, std::nullopt},
            {"banner id with no number sends 0", [](const AnyCallback& d) { ZpApiUtil::recommendBannerCount("abc", d, d); },
             "POST", "tj_recommend_banner", json{{"id", 0}}, std::nullopt},
            {"sticker kinds", [](const AnyCallback& d) { ZpApiUtil::getMyExpressionClassSuccess(d, d); }, "GET",
             "list_my_expression_kind", std::nullopt, std::nullopt},
            {"packages of kind 12", [](const AnyCallback& d) { ZpApiUtil::getMyExpressionNameList(12, d, d); }, "GET",
             "show_my_expression_kind", json{{"kind_id", "12"}}, std::nullopt},
            {"stickers of package 7", [](const AnyCallback& d) { ZpApiUtil::getExpressionDetail(7, d, d); }, "GET",
             "show_expression_cat", json{{"exp_cat_id", "7"}}, std::nullopt},
            // Whole ids: a 32-bit text would name package -2147483647.
            {"package 2^31+1", [big](const AnyCallback& d) { ZpApiUtil::getExpressionDetail(big, d, d); }, "GET",
             "show_expression_cat", json{{"exp_cat_id", "2147483649"}}, std::nullopt},
            {"kind 2^31+1", [big](const AnyCallback& d) { ZpApiUtil::getMyExpressionNameList(big, d, d); }, "GET",
             "show_my_expression_kind", json{{"kind_id", "2147483649"}}, std::nullopt},
        });
}

// Ids travel as numbers except for hiding a post and the three black-list operations, which send
// them as text; 1 << 40 = 1099511627776 checks that text is not cut to 32 bits either.
TEST_F(ZpApiUtilBrowseTest, PostDetailAndBlackListRequestsSendIdsAsTextOnlyForHidesAndBlackLists) {
    test::expectRequestShapes(
        service,
        {
            {"post detail",
             [](const AnyCallback& d) {
                 // The parser passed in returns 0 and is never examined; only the request shape of
                 // the detail call matters in this row.
                 ZpApiUtil::getVidOraXiangQing<int>(12, 2, 1, [](const json&) { return 0; }, d, d);
             },
             "GET",
             "show_article_detail", json{{"page", 2}, {"asc", 1}, {"article_id", 12}}, std::nullopt},
            {"reply to a comment", [](const AnyCallback& d) { ZpApiUtil::addArticleComment(12, "好😀\n第二行 \"q\" & +1", 5, 9, d, d); },
             "POST", "add_article_comment",
             json{{"article_id", 12}, {"content", "好😀\n第二行 \"q\" & +1"}, {"to_user_id", 5}, {"to_comment_id", 9}},
             std::nullopt},
            {"comment like", [](const AnyCallback& d) { ZpApiUtil::addPrizeToComment(33, d, d); }, "POST", "add_comment_like",
             json{{"comment_id", 33}}, std::nullopt},
            {"follow", [](const AnyCallback& d) { ZpApiUtil::addFriend(8, 1, d, d); }, "POST", "add_friend",
             json{{"user_id", 8}, {"add", 1}}, std::nullopt},
            {"report", [](const AnyCallback& d) { ZpApiUtil::reportUserOrArticle(8, 12, d, d); }, "POST", "report_user",
             json{{"user_id", 8}, {"article_id", 12}}, std::nullopt},
            {"user's posts", [](const AnyCallback& d) { ZpApiUtil::getList_user_article(1, 8, VidoraAndShareData::kOtherUserCenter, d, d); }, "GET",
             "list_user_article", json{{"page", 1}, {"user_id", 8}}, std::nullopt},
            {"hide post 7", [](const AnyCallback& d) { ZpApiUtil::reportArticle(7, d, d); }, "POST", "add_article_blacklist",
             json{{"article_id", "7"}}, std::nullopt},
            {"black-list a user", [](const AnyCallback& d) { ZpApiUtil::addUserBlackList(int64_t(1) << 40, d, d); }, "POST",
             "add_user_blacklist", json{{"user_id", "1099511627776"}}, std::nullopt},
            {"black list page 2", [](const AnyCallback& d) { ZpApiUtil::getBlackList(2, d, d); }, "GET", "list_user_blacklist",
             json{{"page", 2}}, 5.0},
            {"off the black list", [](const AnyCallback& d) { ZpApiUtil::delUserBlackList(8, d, d); }, "POST",
             "del_user_blacklist", json{{"user_id", "8"}}, std::nullopt},
        });
}

// The share count reaches success with a bool, not failure, even when the service refuses: status
// 1 and result "1" count as true, while a false or missing member on either side gives false.
TEST_F(ZpApiUtilBrowseTest, BannerShareCountIsTrueOnlyWhenStatusAndResultAre) {
    struct Case {
        const char* reply;
        bool recorded;
    } cases[] = {
        {R"({"status":true,"result":true})", true},   {R"({"status":1,"result":"1"})", true},
        {R"({"status":true,"result":false})", false}, {R"({"status":true})", false},
        {R"({"status":false,"result":true,"error":{"errno":9}})", false},
        {R"({"result":true})", false},
    };
    // The reply is registered again for each case, so every run sees only its own row.
    for (const auto& c : cases) {
        service.reply("tj_recommend_banner", test::FakeReply::json(c.reply));
        auto out = run<bool>([](auto s, auto f) { ZpApiUtil::recommendBannerCount("3", s, f); });
        EXPECT_FALSE(out.failed) << c.reply;
        EXPECT_EQ(out.value, c.recorded) << c.reply;
    }
    // A lost connection fails quietly; another operation logs it.
    service.reply("tj_recommend_banner", test::FakeReply::json("{}", 503));
    // The banner list gets the same 503 so its logging can be compared with the share count's.
    service.reply("list_recommend_banner", test::FakeReply::json("{}", 503));
    // The capture starts before both runs, so the two log checks below cover both operations.
    base::LogCapture log;
    auto quiet = run<bool>([](auto s, auto f) { ZpApiUtil::recommendBannerCount("3", s, f); });
    EXPECT_TRUE(quiet.failed);
    ASSERT_TRUE(quiet.error);
    // A 503 fails in the transport domain rather than carrying a service error record.
    EXPECT_EQ(quiet.error->domain(), ServiceError::kTransportDomain);
    EXPECT_FALSE(log.contains("请求错误"));
    // The banner list fails on the same 503 and, unlike the share count, writes the request-error
    // line checked next.
    EXPECT_TRUE(run<std::vector<std::shared_ptr<JingXuanTuiJianBannerData>>>(
                    [](auto s, auto f) { ZpApiUtil::getJingXuanTuiJianBanner(s, f); })
                    .failed);
    EXPECT_TRUE(log.contains("请求错误"));
}

TEST_F(ZpApiUtilBrowseTest, StickerListsSkipWhatIsNotARecordAndKeepPathsAndTheAskedPackage) {
    // The list mixes a full record (exp_id as the text "41", exp_cat_id 999), three non-objects
    // (null, 5, "x") and a record whose path is null.
    service.reply("show_expression_cat",
                  test::FakeReply::json(R"({"status":true,"result":{"list":[
                      {"exp_id":"41","exp_cat_id":999,"path":"exp/7/a.png","path_t":"http://h/t.png"},
                      null, 5, "x",
                      {"exp_id":42,"path":null}]}})"));
    auto stickers = run<std::vector<std::shared_ptr<ExpDetailList>>>(
        [](auto s, auto f) { ZpApiUtil::getExpressionDetail(7, s, f); });
    ASSERT_TRUE(stickers.value);
    // Only the two objects become records; null, 5 and "x" are skipped without failing the
    // request.
    ASSERT_EQ(stickers.value->size(), 2u);
    const auto& first = *(*stickers.value)[0];
    EXPECT_EQ(first.exp_id, 41);
    // The package id comes from the argument 7, not from the reply's 999.
    EXPECT_EQ(first.exp_cat_id, 7);
    EXPECT_EQ(first.path, "exp/7/a.png");
    EXPECT_EQ(first.path_t, "http://h/t.png");
    EXPECT_EQ((*stickers.value)[1]->exp_cat_id, 7);
    // A null path leaves the optional empty rather than holding an empty string.
    EXPECT_FALSE((*stickers.value)[1]->path);

    // Missing or wrong-kind lists give empty lists, never a failure.
    for (const char* reply : {R"({"status":true,"result":{}})", R"({"status":true})", R"({"status":true,"result":{"list":{"a":1}}})",
                              R"({"status":true,"result":[1,2]})"}) {
        service.reply("show_expression_cat", test::FakeReply::json(reply));
        auto empty = run<std::vector<std::shared_ptr<ExpDetailList>>>(
            [](auto s, auto f) { ZpApiUtil::getExpressionDetail(7, s, f); });
        ASSERT_TRUE(empty.value) << reply;
        EXPECT_TRUE(empty.value->empty()) << reply;
    }

    // Here result is itself the array; the trailing [] is not a record and is dropped.
    service.reply("list_my_expression_kind",
                  test::FakeReply::json(R"({"status":true,"result":[{"kind_id":"3","kind_name":"小熊","path":"k/3.png","path_r":"k/3r.png"},[]]})"));
    auto kinds = run<std::vector<std::shared_ptr<ExpressionKind>>>(
        [](auto s, auto f) { ZpApiUtil::getMyExpressionClassSuccess(s, f); });
    ASSERT_TRUE(kinds.value);
    ASSERT_EQ(kinds.value->size(), 1u);
    // kind_id arrives as the text "3" and is read as the number 3.
    EXPECT_EQ((*kinds.value)[0]->kind_id, 3);
    EXPECT_EQ((*kinds.value)[0]->kind_name, "小熊");
    EXPECT_EQ((*kinds.value)[0]->path, "k/3.png");
    EXPECT_EQ((*kinds.value)[0]->path_r, "k/3r.png");
    // selected is not in the reply and defaults to false.
    EXPECT_FALSE((*kinds.value)[0]->selected);

    service.reply("show_my_expression_kind", test::FakeReply::json(R"({"status":true,"result":[{"exp_cat_id":"12","name":"猫"}]})"));
    auto packages = run<std::vector<std::shared_ptr<ExpressionNameList>>>(
        [](auto s, auto f) { ZpApiUtil::getMyExpressionNameList(3, s, f); });
    ASSERT_TRUE(packages.value);
    ASSERT_EQ(packages.value->size(), 1u);
    EXPECT_EQ((*packages.value)[0]->exp_cat_id, 12);
    EXPECT_EQ((*packages.value)[0]->name, "猫");

    // With status false the operation fails and the error carries the reply's errno, 21.
    service.reply("show_my_expression_kind", test::FakeReply::json(R"({"status":false,"error":{"errno":21,"message":"no"}})"));
    auto refused = run<std::vector<std::shared_ptr<ExpressionNameList>>>(
        [](auto s, auto f) { ZpApiUtil::getMyExpressionNameList(3, s, f); });
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), 21);
}

// Hiding a post and adding to the black list read result.status, while removing reads result
// itself; each case lists the three integers expected.
TEST_F(ZpApiUtilBrowseTest, IntegerOutcomesReadTheirOwnMember) {
    using Op = std::function<void(std::function<void(int64_t)>, Failure)>;
    // Op fixes the success parameter to int64_t so one run<int64_t> call serves all three
    // operations.
    Op hide = [](auto s, auto f) { ZpApiUtil::reportArticle(7, s, f); };
    Op add = [](auto s, auto f) { ZpApiUtil::addUserBlackList(8, s, f); };
    Op remove = [](auto s, auto f) { ZpApiUtil::delUserBlackList(8, s, f); };
    struct Case {
        const char* result;  // the "result" member, or nothing
        int64_t hidden, added, removed;
    } cases[] = {
        {R"({"status":3})", 3, 3, 0},
        {R"({"status":"1"})", 1, 1, 0},
        {"1", 0, 0, 1},
        {R"("1")", 0, 0, 1},
        {"null", 0, 0, 0},
        {nullptr, 0, 0, 0},
        {R"([{"status":1}])", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // With c.result "1" the reply is {"status":true,"result":1}; a null pointer leaves result
        // out entirely.
        std::string reply = c.result ? std::string(R"({"status":true,"result":)") + c.result + "}" : R"({"status":true})";
        // All three actions get the same reply, so one case checks all three readings.
        for (const char* action : {"add_article_blacklist", "add_user_blacklist", "del_user_blacklist"})
            service.reply(action, test::FakeReply::json(reply));
        EXPECT_EQ(run<int64_t>(hide).value, c.hidden) << reply;
        EXPECT_EQ(run<int64_t>(add).value, c.added) << reply;
        EXPECT_EQ(run<int64_t>(remove).value, c.removed) << reply;
    }
}

// Each row names the action, a starter whose success takes a ReplyOutcome, and the console prefix
// expected with a refusal (the comment row expects none).
TEST_F(ZpApiUtilBrowseTest, RefusedActionsFailWithTheServiceRecordAndSomeLogTheReplyFirst) {
    struct Case {
        const char* action;
        std::function<void(std::function<void(ReplyOutcome)>, Failure)> start;
        const char* logged;  // the console line written with the reply, if any
    } cases[] = {
        {"add_article_comment", [](auto s, auto f) { ZpApiUtil::addArticleComment(1, "hi", 0, 0, s, f); }, nullptr},
        {"add_comment_like", [](auto s, auto f) { ZpApiUtil::addPrizeToComment(2, s, f); }, "贴贴点赞 add_comment_like == "},
        {"add_friend", [](auto s, auto f) { ZpApiUtil::addFriend(3, 1, s, f); }, "贴贴详情 加好友  == "},
        {"report_user", [](auto s, auto f) { ZpApiUtil::reportUserOrArticle(3, 4, s, f); }, "贴贴详情 举报 人或作品 report_user == "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // errno 1301 with its message is the refusal every row gets.
        service.reply(c.action, test::FakeReply::json(R"({"status":false,"error":{"errno":1301,"message":"太频繁"}})"));
        base::LogCapture log;
        auto out = run<ReplyOutcome>(c.start);
        // A refusal leaves value empty and reports only through the error.
        EXPECT_FALSE(out.value);
        ASSERT_TRUE(out.error);
        EXPECT_EQ(out.error->code(), 1301);
        // The reply's message becomes the error's localized description entry.
        EXPECT_EQ(out.error->localizedDescriptionEntry(), "太频繁");
        if (c.logged) {
            // The logged reply starts with "error" even though the reply sent "status" first,
            // because the logged JSON writes keys in sorted order.
            EXPECT_TRUE(log.contains(std::string(c.logged) + R"({"error":{"errno":1301)"));
        }

        service.reply(c.action, test::FakeReply::json(R"({"status":true,"result":{"id":5}})"));
        auto accepted = run<ReplyOutcome>(c.start);
        ASSERT_TRUE(accepted.value);
        EXPECT_TRUE(accepted.value->statusIsTrue);
        // The excerpt is the reply re-serialized, again with sorted keys: result before status.
        EXPECT_EQ(accepted.value->excerpt, R"({"result":{"id":5},"status":true})");
    }
}

// Both operations log their parameters as JSON with sorted keys, for example name before page.
TEST_F(ZpApiUtilBrowseTest, SearchAndDetailLogTheirParametersBeforeSending) {
    // Replies are registered so both runs finish; only the log lines are checked.
    service.reply("search_theme", test::FakeReply::json(R"({"status":true,"result":[]})"));
    service.reply("show_article_detail", test::FakeReply::json(R"({"status":true,"result":{}})"));
    base::LogCapture log;
    run<std::vector<std::shared_ptr<HuaTiShouYeCellData>>>([](auto s, auto f) { ZpApiUtil::seachTheme("猫", 0, s, f); });
    run<int>([](auto s, auto f) {
        ZpApiUtil::getVidOraXiangQing<int>(12, 0, 0, [](const json&) { return 0; }, s, f);
    });
    EXPECT_TRUE(log.contains(R"(搜索话题 == {"name":"猫","page":0})"));
    EXPECT_TRUE(log.contains(R"(获取贴贴详情 == {"article_id":12,"asc":0,"page":0})"));
}

}  // namespace
