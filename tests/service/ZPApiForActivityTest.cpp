/*
 * Tests ZPApiForActivity against the fake service. It checks the method, action and JSON value
 * each call sends, how each reply becomes a success value, and how the works-to-rate list reports
 * refusals, bad JSON and lost connections. Each test starts a call with a pair of success and
 * failure callbacks and waits for whichever one runs.
 */
#include <atomic>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "service/ServiceError.h"
#include "service/ZPApiForActivity.h"
#include "RequestShape.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;
using test::AnyCallback;

// run waits for one operation and gives its outcome as json, with the value on success or the
// error on failure.
class ZPApiForActivityTest : public ServiceTest {
protected:
    template <class Start>
    test::Outcome<json> run(Start start) {
        return test::runOperation<json>(std::move(start));
    }
};

TEST_F(ZPApiForActivityTest, ActivityIdsGoAsTextAndPagesAsNumbers) {
    signIn("sid=1");  // the works to rate still go without a Cookie header of their own
    // Activity and article ids go out as decimal text, such as "12" and "345", while page, hot and
    // the rating list stay numbers. The entry detail is the exception: its article_id stays the
    // number 345.
    test::expectRequestShapes(
        service,
        {
            {"current activities", [](const AnyCallback& d) { ZPApiForActivity::checkCurrentActivity(d, d); }, "GET",
             "list_huodong", std::nullopt, std::nullopt},
            {"entries of activity 12", [](const AnyCallback& d) { ZPApiForActivity::ActivityWorkListWithHd_id(12, 0, 1, d, d); },
             "GET", "list_hd_article", json{{"hd_id", "12"}, {"page", 0}, {"hot", 1}}, std::nullopt},
            {"rating of entry 345", [](const AnyCallback& d) { ZPApiForActivity::VoteWorkWithArticle_id(345, {5, 3, 4}, d, d); },
             "POST", "hd_rate_article", json{{"article_id", "345"}, {"rate", {5, 3, 4}}}, std::nullopt},
            {"works to rate", [](const AnyCallback& d) { ZPApiForActivity::listOfRateArticle(d, d); }, "GET",
             "get_huodong_rate_article", std::nullopt, std::nullopt, true, "{}"},
            {"own entries", [](const AnyCallback& d) { ZPApiForActivity::listOfUserArticleWithHd_id(12, d, d); }, "POST",
             "list_hd_user_article", json{{"hd_id", "12"}}, std::nullopt},
            {"awards page 2", [](const AnyCallback& d) { ZPApiForActivity::RewardWorkListWithHd_id(12, 2, d, d); }, "GET",
             "list_huodong_awards", json{{"hd_id", "12"}, {"page", 2}}, std::nullopt},
            {"entry detail",
             [](const AnyCallback& d) { ZPApiForActivity::getWorkXiangQing<int>(345, 1, 0, [](json&) { return 0; }, d, d); },
             "GET",
             "show_hd_article_detail", json{{"page", 1}, {"asc", 0}, {"article_id", 345}}, std::nullopt},
        });
    // The value text lists keys in sorted order, which is how nlohmann::json orders object keys,
    // not in the order the call supplied them.
    EXPECT_EQ(service.lastRequest().valueText, R"({"article_id":345,"asc":0,"page":1})");
}

TEST_F(ZPApiForActivityTest, ListsGiveTheResultAndDetailsTheirReadersRecords) {
    // One reply serves six actions, so each list call below can be checked to give only "result",
    // while the rating and detail calls see the whole reply.
    const char* reply = R"({"status":true,"result":[{"article_id":1}],"uid":3})";
    for (const char* action : {"list_huodong", "get_huodong_rate_article", "list_hd_user_article", "list_huodong_awards",
                               "hd_rate_article", "show_hd_article_detail"})
        service.reply(action, test::FakeReply::json(reply));
    // The entries grid's page holds its entries in "list".
    service.reply("list_hd_article", test::FakeReply::json(R"({"status":true,"result":{"list":[{"article_id":1}]}})"));
    const json result = json::parse(R"([{"article_id":1}])");
    const json whole = json::parse(reply);
    EXPECT_EQ(run([](auto s, auto f) { ZPApiForActivity::checkCurrentActivity(s, f); }).value, result);
    // The entries grid gives back the "list" object that holds its entries, not the bare array.
    EXPECT_EQ(run([](auto s, auto f) { ZPApiForActivity::ActivityWorkListWithHd_id(1, 0, 0, s, f); }).value,
              (json{{"list", result}}));
    EXPECT_EQ(run([](auto s, auto f) { ZPApiForActivity::listOfRateArticle(s, f); }).value, result);
    EXPECT_EQ(run([](auto s, auto f) { ZPApiForActivity::listOfUserArticleWithHd_id(1, s, f); }).value, result);
    // The awards come with their records; a rating with its outcome; the detail as its reader
    // makes it, from the whole reply, on the worker that read it.
    size_t awarded = 0;
    // The awards success callback takes two arguments, the items and one record per item. It is
    // adapted here to the single json value that run expects.
    auto awards = run([&awarded](auto s, auto f) {
        ZPApiForActivity::RewardWorkListWithHd_id(
            1, 0, [s, &awarded](json items, std::vector<std::shared_ptr<WorkDetailData>> records) {
                awarded = records.size();
                s(std::move(items));
            },
            f);
    });
    EXPECT_EQ(awards.value, result);
    EXPECT_EQ(awarded, 1u);
    auto rated = test::runOperation<ReplyOutcome>(
        [](auto s, auto f) { ZPApiForActivity::VoteWorkWithArticle_id(1, {1, 2, 3}, s, f); });
    ASSERT_TRUE(rated.value);
    EXPECT_TRUE(rated.value->statusIsTrue);
    // The rating's excerpt is the whole reply dumped as text.
    EXPECT_EQ(rated.value->excerpt, whole.dump());
    // The flag starts as true so that a reader which never runs fails the check below.
    std::atomic<bool> readOnMain{true};
    EXPECT_EQ(run([&readOnMain](auto s, auto f) {
                  ZPApiForActivity::getWorkXiangQing<json>(
                      1, 0, 0,
                      [&readOnMain](json& reply) {
                          readOnMain = base::RunLoop::isMainThread();
                          return std::move(reply);
                      },
                      s, f);
              }).value,
              whole);
    // The reader ran on a worker thread, not on the main run loop.
    EXPECT_FALSE(readOnMain);
}

TEST_F(ZPApiForActivityTest, WorksToRateFailLikeTheFrameButQuietly) {
    auto rate = [](auto s, auto f) { ZPApiForActivity::listOfRateArticle(s, f); };
    base::LogCapture log;
    // A refusal carries the server's errno as the error code, and the service's app base as the
    // error domain.
    service.queueReply("get_huodong_rate_article", test::FakeReply::json(R"({"status":false,"error":{"errno":5,"message":"结束"}})"));
    auto refused = run(rate);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), 5);
    EXPECT_EQ(refused.error->domain(), service.appBase());

    service.queueReply("get_huodong_rate_article", test::FakeReply::text("<html>"));
    // A reply that is not JSON fails in the JSON domain.
    EXPECT_EQ(run(rate).error->domain(), ServiceError::kJsonDomain);

    test::FakeReply dropped;
    dropped.drop = true;
    service.queueReply("get_huodong_rate_article", dropped);
    // A dropped connection fails in the transport domain.
    EXPECT_EQ(run(rate).error->domain(), ServiceError::kTransportDomain);
    // None of these failures writes the generic request-error line to the log.
    EXPECT_FALSE(log.contains("请求错误"));
}

}  // namespace
