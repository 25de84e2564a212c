/*
 * Checks the request layer against a fake service. Each test scripts a reply per action and starts
 * a call through ZPNewEliteUtil, ZGBAPIHelper, NetworkingManager, CommitDetailData or ZPMarkUtil.
 * It then checks the request that went out (method, value text, query, cookie) and what reached
 * the completion. The fixture's settle clears recorded requests, waits for the expected number and
 * for the main run loop to go idle, and returns how often the test's done callback ran, so a
 * missing or doubled completion shows as a wrong count. Failure cases cover a bad or missing
 * status, non-JSON text, dropped connections, an HTTP error and a memory budget too small for the
 * parsed reply.
 */
#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/net/HttpClient.h"
#include "service/CommitDetailData.h"
#include "service/NetworkingManager.h"
#include "service/ServiceError.h"
#include "service/ZGBAPIHelper.h"
#include "service/ZPMarkUtil.h"
#include "service/ZPNewEliteUtil.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;

// A reply the fake service drops instead of answering.
test::FakeReply firstGenDropped() {
    test::FakeReply reply;
    reply.drop = true;
    return reply;
}

class FirstGenerationTest : public ServiceTest {
protected:
    // Starts a request and waits until the service has answered it and the loop is idle;
    // gives how often a callback ran.
    template <class Start>
    int settle(Start start, size_t requests = 1) {
        // Cleared first so waitForRequests counts only this call's requests and lastRequest is
        // this call's.
        service.clearRequests();
        // Held by shared_ptr so done may be copied and kept by the code under test without
        // dangling.
        auto calls = std::make_shared<int>(0);
        start([calls] { ++*calls; });
        // With requests 0 nothing is awaited, for calls expected to send nothing; only the idle
        // run loop is waited for.
        if (requests) {
            EXPECT_TRUE(service.waitForRequests(requests));
        }
        EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
        return *calls;
    }
};

TEST_F(FirstGenerationTest, FeaturedReadsSendTheirTypeAndAnswerNothingOnEveryFailure) {
    signIn("sid=1");
    // The string "2" and the number 2 both go out as type 2; a null param goes out as type 0.
    struct Param {
        json param;
        const char* valueText;
    } params[] = {{"2", R"({"type":2})"}, {2, R"({"type":2})"}, {nullptr, R"({"type":0})"}};
    service.reply("list_singlepic2_theme_with_tag",
                  test::FakeReply::json(R"({"status":1,"result":[{"tag_name":"A","theme_id":1},{"tag_name":"A"}]})"));
    for (const auto& p : params) {
        auto topics = std::make_shared<ZPNewEliteUtil::Topics>();
        EXPECT_EQ(settle([&](auto done) {
                      ZPNewEliteUtil::getNewEliteByApi("list_singlepic2_theme_with_tag", p.param, [topics, done](auto t) {
                          *topics = t;
                          done();
                      });
                  }),
                  1);
        auto sent = service.lastRequest();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.valueText, p.valueText);
        // No cookie goes out for these reads even after signIn.
        EXPECT_EQ(sent.cookie, test::CookieHeader::Absent);
        ASSERT_TRUE(*topics);
        ASSERT_EQ((*topics)->size(), 2u);
        EXPECT_TRUE((**topics)[0]->isNeedShowTag);
    }

    // A status 0, a missing status, a non-JSON body and a dropped connection must each still call
    // back once, with no list.
    for (auto reply : {test::FakeReply::json(R"({"status":0,"result":[{}]})"), test::FakeReply::json(R"({"result":[{}]})"),
                       test::FakeReply::text("<html>"), firstGenDropped()}) {
        service.reply("list_singlepic2_theme_with_tag", reply);
        service.reply("list_singlepic2_to_interest", reply);
        // Seeded with an engaged value, so EXPECT_FALSE below can only pass if the callback
        // cleared it.
        auto topics = std::make_shared<ZPNewEliteUtil::Topics>(ZPNewEliteUtil::Topics::value_type{});
        EXPECT_EQ(settle([&](auto done) {
                      ZPNewEliteUtil::getNewEliteGameByApi("list_singlepic2_theme_with_tag", "9", [topics, done](auto t) {
                          *topics = t;
                          done();
                      });
                  }),
                  1);
        EXPECT_FALSE(*topics);
        // The value text holds only ostype 1; the "9" given does not appear in it.
        EXPECT_EQ(service.lastRequest().valueText, R"({"ostype":1})");
        auto pictures = std::make_shared<ZPNewEliteUtil::Pictures>(ZPNewEliteUtil::Pictures::value_type{});
        EXPECT_EQ(settle([&](auto done) {
                      ZPNewEliteUtil::getScrollImageByApi("list_singlepic2_to_interest", nullptr, [pictures, done](auto p) {
                          *pictures = p;
                          done();
                      });
                  }),
                  1);
        EXPECT_FALSE(*pictures);
    }
}

TEST_F(FirstGenerationTest, ScrollPicturesSendTheGivenParametersUnchanged) {
    service.reply("list_singlepic2_to_interest",
                  test::FakeReply::json(R"({"status":true,"result":[{"article_id":4,"path_t":"t/4.jpg"}]})"));
    auto pictures = std::make_shared<ZPNewEliteUtil::Pictures>();
    settle([&](auto done) {
        ZPNewEliteUtil::getScrollImageByApi("list_singlepic2_to_interest", nullptr, [pictures, done](auto p) {
            *pictures = p;
            done();
        });
    });
    // With nullptr parameters the query stays empty.
    EXPECT_TRUE(service.lastRequest().query.empty());
    ASSERT_TRUE(*pictures && (*pictures)->size() == 1);
    // A relative path in the reply is joined to the service's app base.
    EXPECT_EQ((**pictures)[0]->url_real, service.appBase() + "t/4.jpg");

    service.reply("list_singlepic2_to_interest", test::FakeReply::json(R"({"status":true,"result":[]})"));
    settle([&](auto done) {
        ZPNewEliteUtil::getScrollImageByApi("list_singlepic2_to_interest", json{{"page", 2}, {"value", "{}"}},
                                            [pictures, done](auto p) {
                                                *pictures = p;
                                                done();
                                            });
    });
    // Given parameters go out as query pairs in their order, the number as text and the "{}" value
    // as written.
    EXPECT_EQ(service.lastRequest().queryParams,
              (std::vector<std::pair<std::string, std::string>>{{"page", "2"}, {"value", "{}"}}));
    ASSERT_TRUE(*pictures);
    EXPECT_TRUE((*pictures)->empty());
}

TEST_F(FirstGenerationTest, TheFeaturedVoteAnswersYesAsTextAndNothingWhenLost) {
    // A true status answers "YES". A "0" status or a non-JSON body still calls back once with
    // nothing, while a dropped connection gives no callback at all.
    struct Case {
        test::FakeReply reply;
        int calls;
        std::optional<std::string> answer;
    } cases[] = {
        {test::FakeReply::json(R"({"status":true})"), 1, "YES"},
        {test::FakeReply::json(R"({"status":"0"})"), 1, std::nullopt},
        {test::FakeReply::text("x"), 1, std::nullopt},
        {firstGenDropped(), 0, std::nullopt},
    };
    for (const auto& c : cases) {
        service.reply("add_like_unlike", c.reply);
        auto answer = std::make_shared<std::optional<std::string>>();
        EXPECT_EQ(settle([&](auto done) {
                      ZPNewEliteUtil::postUnlikeBy("add_like_unlike", 15, 1, [answer, done](auto a) {
                          *answer = a;
                          done();
                      });
                  }),
                  c.calls);
        EXPECT_EQ(*answer, c.answer);
        EXPECT_EQ(service.lastRequest().method, "POST");
        // Article id and type go into the value text whatever the reply.
        EXPECT_EQ(service.lastRequest().valueText, R"({"article_id":15,"type":1})");
    }
}

TEST_F(FirstGenerationTest, TheRequestPathSendsGetAndPostInAnyCaseAndNothingElse) {
    signIn("sid=1");
    service.reply("add_comment", test::FakeReply::json(R"({"status":true})"));
    service.reply("show_article", test::FakeReply::json(R"({"status":true,"id":1})"));
    // The method is matched without regard to case. PUT and an empty method send nothing, so
    // settle waits for 0 requests and neither callback runs.
    struct Case {
        const char* method;
        const char* action;
        const char* sentAs;  // nothing: nothing goes out
    } cases[] = {{"get", "show_article", "GET"}, {"Post", "add_comment", "POST"}, {"PUT", "add_comment", nullptr},
                 {"", "add_comment", nullptr}};
    const json parameters{{"value", R"({"article_id":1})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        auto replied = std::make_shared<LegacyReply>();
        int calls = settle(
            [&](auto done) {
                ZGBAPIHelper::callAPINamedWithHttpMethod(
                    c.action, c.method, parameters, DataTransform::Mapping::VerifedToMapping,
                    [replied, done](const LegacyReply& r) {
                        *replied = r;
                        done();
                    },
                    [done](bool, const base::Error&) { done(); });
            },
            c.sentAs ? 1 : 0);
        if (!c.sentAs) {
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(service.requestCount(), 0u);
            continue;
        }
        EXPECT_EQ(calls, 1);
        auto sent = service.lastRequest();
        EXPECT_EQ(sent.method, c.sentAs);
        EXPECT_EQ(sent.action, c.action);
        EXPECT_EQ(sent.valueText, R"({"article_id":1})");
        EXPECT_EQ(sent.cookie, test::CookieHeader::Absent);
        ASSERT_TRUE(replied->response);  // handed over as records
        EXPECT_TRUE(replied->response->status.boolValue());
    }

    // The GET-only entry, and a failure that reaches only `failed`.
    service.reply("show_article", test::FakeReply::text("gone", "text/html", 404));
    bool flag = false;
    EXPECT_EQ(settle([&](auto done) {
                  ZGBAPIHelper::callAPINamedParameters("show_article", parameters, DataTransform::Mapping::ForArticle,
                                                       [done](const LegacyReply&) { done(); },
                                                       [&flag, done](bool failed, const base::Error&) {
                                                           flag = failed;
                                                           done();
                                                       });
              }),
              1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(service.lastRequest().method, "GET");
    // `failed` may be left out.
    EXPECT_EQ(settle([&](auto done) {
                  ZGBAPIHelper::callAPINamedParameters("show_article", parameters, DataTransform::Mapping::ForArticle,
                                                       [done](const LegacyReply&) { done(); }, nullptr);
              }),
              0);
}

// The reply is read into records on the worker that received it, its keys renamed as they are
// read, with the caps of every reply: the completion gets records, the main thread reads no JSON,
// and a tree the memory budget cannot hold fails as the transport's BodyTooLarge.
TEST_F(FirstGenerationTest, RepliesAreReadIntoRecordsOffTheMainThread) {
    // The ASSERT keeps the text small, so any cut in the list comes from the record limit and not
    // from the body's size.
    std::string posts = R"({"status":true,"uid":7,"result":[)";
    for (int i = 0; i < 1500; ++i) posts += (i ? "," : "") + std::string(R"({"ID":)") + std::to_string(i + 1) + "}";
    posts += "]}";
    ASSERT_LT(posts.size(), 20000u);
    service.reply("list_singlepic2", test::FakeReply::json(posts));
    // A false status with a message: the reply is marked refused and the message is handed over.
    service.reply("add_comment", test::FakeReply::json(R"({"status":false,"result":{"id":3},"error":{"message":"太快了"}})"));
    struct Case {
        const char* action;
        DataTransform::Mapping mapping;
    } cases[] = {{"list_singlepic2", DataTransform::Mapping::VerifedToMapping}, {"add_comment", DataTransform::Mapping::ForComment}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        auto replied = std::make_shared<LegacyReply>();
        // The counter must not move while the reply is read and completed.
        const size_t before = base::jsonBytesReadOnMainThread();
        EXPECT_EQ(settle([&](auto done) {
                      ZGBAPIHelper::callAPINamedWithHttpMethod(c.action, "GET", json{{"value", "{}"}}, c.mapping,
                                                               [replied, done](const LegacyReply& r) {
                                                                   *replied = r;
                                                                   done();
                                                               },
                                                               nullptr);
                  }),
                  1);
        EXPECT_EQ(base::jsonBytesReadOnMainThread(), before);
        ASSERT_TRUE(replied->response);
        if (c.mapping == DataTransform::Mapping::ForComment) {
            ASSERT_TRUE(replied->response->result_comment);
            // The result's id key does not fill comment_id, which stays empty.
            EXPECT_EQ(replied->response->result_comment->comment_id.stringValue(), "");
            EXPECT_TRUE(replied->refused);
            EXPECT_EQ(replied->message, "太快了");
            continue;
        }
        EXPECT_EQ(replied->response->uid.integerValue(), 7);
        ASSERT_TRUE(replied->response->result);
        ASSERT_EQ(replied->response->result->size(), 1000u);  // a list keeps its first 1,000
        // The thousandth record carries ID 1000, so the first records are kept in order, and ID is
        // read into xx_id.
        EXPECT_EQ(replied->response->result->back()->xx_id.integerValue(), 1000);
        EXPECT_FALSE(replied->refused);
    }

    // Room for the reply's text but not for its tree.
    net::MemoryBudget& budget = net::MemoryBudget::shared();
    // posts is under 20,000 bytes, so this leaves under 80,000 bytes of the budget free for the
    // call.
    auto taken = budget.hold(budget.limit() - budget.inUse() - 4 * posts.size());
    ASSERT_TRUE(taken);
    bool completed = false;
    std::optional<base::Error> failure;
    EXPECT_EQ(settle([&](auto done) {
                  ZGBAPIHelper::callAPINamedWithHttpMethod(
                      "list_singlepic2", "GET", json{{"value", "{}"}}, DataTransform::Mapping::VerifedToMapping,
                      [&completed, done](const LegacyReply&) {
                          completed = true;
                          done();
                      },
                      [&failure, done](bool, const base::Error& error) {
                          failure = error;
                          done();
                      });
              }),
              1);
    taken.reset();
    // Only the failure callback runs, with the transport's error domain and the BodyTooLarge code.
    EXPECT_FALSE(completed);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain(), ServiceError::kTransportDomain);
    EXPECT_EQ(failure->code(), static_cast<int64_t>(net::ErrorCode::BodyTooLarge));
}

// A post's detail comes with all its comments in one reply, without pages: the detail screen
// gets every one of them, not the first 1,000 a paged list keeps.
TEST_F(FirstGenerationTest, APostsDetailKeepsEveryComment) {
    // 1,500 comments, more than the 1,000 a paged list keeps.
    std::string detail = R"({"status":true,"result":{"comment_list":[)";
    for (int i = 0; i < 1500; ++i) detail += (i ? "," : "") + std::string(R"({"comment_id":)") + std::to_string(i + 1) + "}";
    detail += "]}}";
    service.reply("show_article", test::FakeReply::json(detail));
    auto replied = std::make_shared<LegacyReply>();
    EXPECT_EQ(settle([&](auto done) {
                  ZGBAPIHelper::callAPINamedWithHttpMethod("show_article", "GET", json{{"value", "{}"}},
                                                           DataTransform::Mapping::ForArticle,
                                                           [replied, done](const LegacyReply& r) {
                                                               *replied = r;
                                                               done();
                                                           },
                                                           nullptr);
              }),
              1);
    ASSERT_TRUE(replied->response && replied->response->result_article);
    ASSERT_TRUE(replied->response->result_article->comment_list);
    const auto& comments = *replied->response->result_article->comment_list;
    ASSERT_EQ(comments.size(), 1500u);
    // The last comment has id 1500, so nothing was cut from the end.
    EXPECT_EQ(comments.back()->comment_id.integerValue(), 1500);
}

TEST_F(FirstGenerationTest, OneManagerAndUnescapedNestedParameters) {
    // sharedManager gives the same object on each call.
    EXPECT_EQ(NetworkingManager::sharedManager(), NetworkingManager::sharedManager());
    const json dictionary{{"a", 1}, {"b", "x y&z"}};
    // Pairs are joined as key=value with '&' and not percent-encoded, so the space and '&' in "x
    // y&z" pass as they are.
    EXPECT_EQ(ZGBAPIHelper::nestParametersFromDictionary(dictionary), "a=1&b=x y&z");
    // An empty object gives an empty string.
    EXPECT_EQ(NetworkingManager::nestParametersFromDictionary(json::object()), "");

    service.reply("list_my_article", test::FakeReply::json(R"({"status":true})"));
    std::shared_ptr<NetworkingManager> seen;
    EXPECT_EQ(settle([&](auto done) {
                  NetworkingManager::sharedManager()->connectUrlBodyCompletion(
                      service.appBase(), "list_my_article", json{{"value", "{}"}},
                      [&seen, done](const auto& manager, const auto& bytes, const auto& error) {
                          seen = manager;
                          EXPECT_TRUE(bytes);
                          EXPECT_FALSE(error);
                          done();
                      });
              }),
              1);
    EXPECT_EQ(seen, NetworkingManager::sharedManager());
    EXPECT_EQ(service.lastRequest().method, "GET");
}

TEST_F(FirstGenerationTest, CommentDetailAnswersTheParsedReplyOrNothing) {
    // json is true only for a JSON body; HTML and a dropped connection still call back once, with
    // nothing.
    struct Case {
        test::FakeReply reply;
        bool json;
    } cases[] = {{test::FakeReply::json(R"({"status":true,"result":[]})"), true},
                 {test::FakeReply::text("<html>"), false},
                 {firstGenDropped(), false}};
    for (const auto& c : cases) {
        service.reply("show_comment", c.reply);
        auto reply = std::make_shared<std::optional<json>>();
        EXPECT_EQ(settle([&](auto done) {
                      CommitDetailData::getCommitDetailByApi("show_comment", json{{"value", R"({"id":3})"}},
                                                             [reply, done](const auto& r) {
                                                                 *reply = r;
                                                                 done();
                                                             });
                  }),
                  1);
        EXPECT_EQ(reply->has_value(), c.json);
        EXPECT_EQ(service.lastRequest().valueText, R"({"id":3})");
    }
}

}  // namespace

namespace {

class MarkStateByTopicTest : public ServiceTest {};

TEST_F(MarkStateByTopicTest, EveryReplyGivesAStateAndATransportFailureGivesError) {
    // Any answered reply, even a false status or HTML, gives a state, with need_times 0 when the
    // result is absent. Only a dropped connection calls the error callback, with the text "error",
    // and leaves state null.
    const struct {
        const char* name;
        test::FakeReply reply;
        int32_t need;
        bool failed;
    } cases[] = {{"filled", test::FakeReply::json(R"({"status":true,"result":{"need_times":7,"user_times":3,"join":1}})"), 7, false},
                 {"no result", test::FakeReply::json(R"({"status":false})"), 0, false},
                 {"not JSON", test::FakeReply::text("<html>"), 0, false},
                 {"dropped", [] {
                      test::FakeReply r;
                      r.drop = true;
                      return r;
                  }(), 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("check_progress", c.reply);
        service.clearRequests();
        std::shared_ptr<ZPUserMarkState> state;
        std::string error;
        ZPMarkUtil::getMarkStateWithApi(
            "check_progress", "31", [&](const std::shared_ptr<ZPUserMarkState>& s) { state = s; }, [&](const std::string& e) { error = e; });
        // The callbacks write locals directly, so the test waits for the request and then for the
        // loop to go idle before reading them.
        ASSERT_TRUE(service.waitForRequests(1));
        base::RunLoop::main().runUntilIdle();
        // The theme id given as "31" goes out as the number 31.
        EXPECT_EQ(service.lastRequest().valueText, R"({"theme_id":31})");
        EXPECT_EQ(service.lastRequest().method, "GET");
        EXPECT_EQ(error, c.failed ? "error" : "");
        EXPECT_EQ(state != nullptr, !c.failed);
        if (state) {
            EXPECT_EQ(state->need_times, c.need);
        }
    }
}

}  // namespace
