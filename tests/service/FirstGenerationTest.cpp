#include <nlohmann/json.hpp>

#include "service/CommitDetailData.h"
#include "service/NetworkingManager.h"
#include "service/ZGBAPIHelper.h"
#include "service/ZPMarkUtil.h"
#include "service/ZPNewEliteUtil.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;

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
        service.clearRequests();
        auto calls = std::make_shared<int>(0);
        start([calls] { ++*calls; });
        if (requests) {
            EXPECT_TRUE(service.waitForRequests(requests));
        }
        EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
        return *calls;
    }
};

TEST_F(FirstGenerationTest, FeaturedReadsSendTheirTypeAndAnswerNothingOnEveryFailure) {
    signIn("sid=1");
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
        EXPECT_EQ(sent.cookie, test::CookieHeader::Absent);
        ASSERT_TRUE(*topics);
        ASSERT_EQ((*topics)->size(), 2u);
        EXPECT_TRUE((**topics)[0]->isNeedShowTag);
    }

    for (auto reply : {test::FakeReply::json(R"({"status":0,"result":[{}]})"), test::FakeReply::json(R"({"result":[{}]})"),
                       test::FakeReply::text("<html>"), firstGenDropped()}) {
        service.reply("list_singlepic2_theme_with_tag", reply);
        service.reply("list_singlepic2_to_interest", reply);
        auto topics = std::make_shared<ZPNewEliteUtil::Topics>(ZPNewEliteUtil::Topics::value_type{});
        EXPECT_EQ(settle([&](auto done) {
                      ZPNewEliteUtil::getNewEliteGameByApi("list_singlepic2_theme_with_tag", "9", [topics, done](auto t) {
                          *topics = t;
                          done();
                      });
                  }),
                  1);
        EXPECT_FALSE(*topics);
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
    EXPECT_TRUE(service.lastRequest().query.empty());
    ASSERT_TRUE(*pictures && (*pictures)->size() == 1);
    EXPECT_EQ((**pictures)[0]->url_real, service.appBase() + "t/4.jpg");

    service.reply("list_singlepic2_to_interest", test::FakeReply::json(R"({"status":true,"result":[]})"));
    settle([&](auto done) {
        ZPNewEliteUtil::getScrollImageByApi("list_singlepic2_to_interest", json{{"page", 2}, {"value", "{}"}},
                                            [pictures, done](auto p) {
                                                *pictures = p;
                                                done();
                                            });
    });
    EXPECT_EQ(service.lastRequest().queryParams,
              (std::vector<std::pair<std::string, std::string>>{{"page", "2"}, {"value", "{}"}}));
    ASSERT_TRUE(*pictures);
    EXPECT_TRUE((*pictures)->empty());
}

TEST_F(FirstGenerationTest, TheFeaturedVoteAnswersYesAsTextAndNothingWhenLost) {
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
        EXPECT_EQ(service.lastRequest().valueText, R"({"article_id":15,"type":1})");
    }
}

TEST_F(FirstGenerationTest, TheRequestPathSendsGetAndPostInAnyCaseAndNothingElse) {
    signIn("sid=1");
    service.reply("add_comment", test::FakeReply::json(R"({"status":true})"));
    service.reply("show_article", test::FakeReply::json(R"({"status":true,"id":1})"));
    struct Case {
        const char* method;
        const char* action;
        const char* sentAs;  // nothing: nothing goes out
    } cases[] = {{"get", "show_article", "GET"}, {"Post", "add_comment", "POST"}, {"PUT", "add_comment", nullptr},
                 {"", "add_comment", nullptr}};
    const json parameters{{"value", R"({"article_id":1})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        auto bytes = std::make_shared<std::string>();
        int calls = settle(
            [&](auto done) {
                ZGBAPIHelper::callAPINamedWithHttpMethod(
                    c.action, c.method, parameters,
                    [bytes, done](const std::string& b) {
                        *bytes = b;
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
        EXPECT_FALSE(bytes->empty());  // handed over unread
    }

    // The GET-only entry, and a failure that reaches only `failed`.
    service.reply("show_article", test::FakeReply::text("gone", "text/html", 404));
    bool flag = false;
    EXPECT_EQ(settle([&](auto done) {
                  ZGBAPIHelper::callAPINamedParameters("show_article", parameters, [done](const std::string&) { done(); },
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
                  ZGBAPIHelper::callAPINamedParameters("show_article", parameters, [done](const std::string&) { done(); },
                                                       nullptr);
              }),
              0);
}

TEST_F(FirstGenerationTest, OneManagerAndUnescapedNestedParameters) {
    EXPECT_EQ(NetworkingManager::sharedManager(), NetworkingManager::sharedManager());
    const json dictionary{{"a", 1}, {"b", "x y&z"}};
    EXPECT_EQ(ZGBAPIHelper::nestParametersFromDictionary(dictionary), "a=1&b=x y&z");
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
        ASSERT_TRUE(service.waitForRequests(1));
        base::RunLoop::main().runUntilIdle();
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
