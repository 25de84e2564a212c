/*
 * Tests ZpRequestFrame::request and the ZpApiUtil and JsonTransform helpers against the fixture's
 * fake service. The fixture's run helper issues one request and records which callback fired,
 * whether it fired on the main thread, and whether it fired after request returned. It then drains
 * the main run loop. The cases cover how the reply envelope picks a callback, the reply memory
 * budget, where parameters travel, cookies, timeouts, and the thread and turn order of the read,
 * apply and success steps. They also cover null callbacks, throwing readers, compact JSON writing,
 * saved cookie text and server error records.
 */
#include <atomic>

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "service/JsonTransform.h"
#include "service/ServiceError.h"
#include "service/ZpApiUtil.h"
#include "service/ZpRequestFrame.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;

// What one frame request ended with.
struct FrameOutcome {
    int successes = 0;
    int failures = 0;
    json result;
    std::optional<base::Error> error;
    // Both flags start true and are ANDed on every callback, so a single off-thread or synchronous
    // callback leaves them false.
    bool onMainThread = true;
    bool afterReturn = true;
};

class ZpRequestFrameTest : public ServiceTest {
protected:
    // The reader hands success the reply's "result" member, or a null json when it is absent.
    FrameOutcome run(ZpRequestFrame::Call call) {
        FrameOutcome out;
        // This stays false until request returns, so a callback invoked synchronously inside
        // request shows up as afterReturn false.
        bool returned = false;
        auto note = [&] {
            out.onMainThread = out.onMainThread && base::RunLoop::isMainThread();
            out.afterReturn = out.afterReturn && returned;
        };
        ZpRequestFrame::request<json>(
            std::move(call), [](const json& reply) { return reply.value("result", json()); },
            [&](json result) {
                note();
                ++out.successes;
                out.result = std::move(result);
            },
            [&](const std::optional<base::Error>& error) {
                note();
                ++out.failures;
                out.error = error;
            });
        returned = true;
        // After the first callback the loop is drained to idle, so any second, stray callback is
        // also counted before the caller checks for exactly one.
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return out.successes + out.failures > 0; }));
        base::RunLoop::main().runUntilIdle();
        return out;
    }
    // Builds a GET call whose parameters callable yields article_id 12; setting parameters to
    // nullptr sends no value at all.
    ZpRequestFrame::Call call(std::string action, net::Method method = net::Method::Get) {
        ZpRequestFrame::Call c;
        c.action = std::move(action);
        c.method = method;
        c.parameters = [] { return json{{"article_id", "12"}}; };
        return c;
    }
};

TEST_F(ZpRequestFrameTest, EnvelopeDecidesWhichCallbackRuns) {
    // Each kind names the expected end: success, a transport, JSON or service domain error, or
    // failure with no error object.
    enum Kind { Success, Transport, Parse, Service, Nothing };
    struct Case {
        const char* name;
        test::FakeReply reply;
        Kind kind;
        bool logged;
    } cases[] = {
        {"connection dropped", [] { test::FakeReply r; r.drop = true; return r; }(), Transport, true},
        {"500 with a JSON body", test::FakeReply::json(R"({"status":true,"result":1})", 500), Transport, true},
        {"404", test::FakeReply::json("{}", 404), Transport, true},
        {"body ok", test::FakeReply::text("ok"), Parse, false},
        {"empty body", test::FakeReply::json(""), Parse, false},
        {"top-level list", test::FakeReply::json(R"([{"status":true}])"), Parse, false},
        {"refused with errno", test::FakeReply::json(R"({"status":false,"error":{"errno":1002,"message":"x"}})"), Service, false},
        {"refused, error null", test::FakeReply::json(R"({"status":false,"error":null})"), Nothing, false},
        {"refused, no errno", test::FakeReply::json(R"({"status":0,"error":{"message":"x"}})"), Nothing, false},
        {"status missing", test::FakeReply::json(R"({"result":{"a":1},"error":{"errno":3}})"), Service, false},
        {"status true", test::FakeReply::json(R"({"status":true,"result":{"a":1}})"), Success, false},
        {"status 1, result null", test::FakeReply::json(R"({"status":1,"result":null})"), Success, false},
    };
    for (auto& c : cases) {
        service.queueReply("show_article", c.reply);
        base::LogCapture log;
        FrameOutcome out = run(call("show_article"));
        SCOPED_TRACE(c.name);
        EXPECT_EQ(out.successes + out.failures, 1);
        EXPECT_TRUE(out.onMainThread);
        EXPECT_TRUE(out.afterReturn);
        // Only the transport cases write the console's error line.
        EXPECT_EQ(log.contains("请求错误"), c.logged);
        switch (c.kind) {
            case Success:
                EXPECT_EQ(out.successes, 1);
                break;
            case Transport:
                ASSERT_TRUE(out.error);
                EXPECT_EQ(out.error->domain(), ServiceError::kTransportDomain);
                break;
            case Parse:
                ASSERT_TRUE(out.error);
                EXPECT_EQ(out.error->domain(), ServiceError::kJsonDomain);
                break;
            case Service:
                ASSERT_TRUE(out.error);
                EXPECT_EQ(out.error->domain(), service.appBase());
                break;
            case Nothing:
                EXPECT_EQ(out.failures, 1);
                EXPECT_FALSE(out.error);
                break;
        }
    }
    auto requests = service.requests();
    // One request per case shows that no outcome, failing or not, triggers a retry.
    EXPECT_EQ(requests.size(), std::size(cases));

    // An errno sent as the string "1002" still becomes code 1002, and the message becomes the
    // description.
    service.reply("show_article", test::FakeReply::json(R"({"status":false,"error":{"errno":"1002","message":"x"}})"));
    FrameOutcome refused = run(call("show_article"));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), 1002);
    EXPECT_EQ(refused.error->localizedDescriptionEntry(), "x");
}

// The tree a reply is read into counts against the replies' memory budget: a reply whose own
// bytes fit but whose tree does not fails as too large, with the console's line, and nothing
// reaches success.
TEST_F(ZpRequestFrameTest, AReplyWhoseTreeTheBudgetCannotHoldFailsAsTooLarge) {
    std::string body = R"({"status":true,"result":[)";
    for (int i = 0; i < 1000; ++i) body += i ? ",0" : "0";
    service.reply("list", test::FakeReply::json(body + "]}"));  // 2 KB of text, a tree of some 17 KB
    auto& budget = net::MemoryBudget::shared();
    // Room for the reply, its headers and some 6 KB more.
    auto taken = budget.hold(budget.limit() - budget.inUse() - body.size() - 8 * 1024);
    ASSERT_TRUE(taken);
    base::LogCapture log;
    FrameOutcome refused = run(call("list"));
    EXPECT_EQ(refused.successes, 0);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain(), ServiceError::kTransportDomain);
    // The too-large refusal reports net's BodyTooLarge code in the transport domain and is logged
    // like any transport failure.
    EXPECT_EQ(refused.error->code(), static_cast<int64_t>(net::ErrorCode::BodyTooLarge));
    EXPECT_TRUE(log.contains("请求错误")) << "a refusal is told on the console";

    // Releasing the hold lets the same reply through, and afterwards the budget shows nothing in
    // use, so the tree's charge is returned once the request ends.
    taken.reset();
    FrameOutcome read = run(call("list"));
    EXPECT_EQ(read.successes, 1);
    EXPECT_EQ(read.result.size(), 1000u);
    EXPECT_EQ(budget.inUse(), 0u);
}

TEST_F(ZpRequestFrameTest, ValueTravelsInTheQueryForGetAndTheFormBodyForPost) {
    service.reply("show_article", test::FakeReply::json(R"({"status":true})"));
    service.reply("add_comment", test::FakeReply::json(R"({"status":true})"));
    service.reply("get_fans_cnt", test::FakeReply::json(R"({"status":true,"result":3})"));
    // The replacement text holds non-ASCII, an ampersand, a quote and a plus sign, all of which
    // need escaping in a query or a form body.
    auto withText = [](ZpRequestFrame::Call c) {
        c.parameters = [] { return json{{"article_id", "12"}, {"content", "你好 & \"bye\"+1"}}; };
        return c;
    };
    run(withText(call("show_article")));
    run(withText(call("add_comment", net::Method::Post)));
    ZpRequestFrame::Call bare = call("get_fans_cnt");
    // No parameters callable means no query and no value text are sent.
    bare.parameters = nullptr;
    EXPECT_EQ(run(bare).result, 3);

    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    const json expected = {{"article_id", "12"}, {"content", "你好 & \"bye\"+1"}};
    EXPECT_EQ(requests[0].method, "GET");
    // For GET the whole value travels as a single query parameter, with no form fields.
    EXPECT_EQ(requests[0].value(), expected);
    EXPECT_TRUE(requests[0].formFields.empty());
    EXPECT_EQ(requests[0].queryParams.size(), 1u);
    // For POST the same value moves to a urlencoded UTF-8 form body and the query stays empty.
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].value(), expected);
    EXPECT_TRUE(requests[1].query.empty());
    EXPECT_EQ(requests[1].header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(*requests[0].valueText, *requests[1].valueText);
    // GET and POST carry identical value text: compact JSON with the non-ASCII characters written
    // as they are.
    EXPECT_EQ(*requests[0].valueText, R"({"article_id":"12","content":"你好 & \"bye\"+1"})");  // compact
    EXPECT_TRUE(requests[2].query.empty());
    EXPECT_FALSE(requests[2].valueText);
}

TEST_F(ZpRequestFrameTest, CookieHeaderComesFromTheSignedInUser) {
    service.reply("show_article", test::FakeReply::json(R"({"status":true})"));
    struct Case {
        const char* name;
        bool signedIn;
        std::optional<std::string> userCookie;
        bool jarCookie;
        // Valued, Empty and Absent distinguish a Cookie header with text, one sent empty, and none
        // sent.
        test::CookieHeader header;
        const char* value;
    } cases[] = {
        {"signed in with a cookie", true, "sid=abc", false, test::CookieHeader::Valued, "sid=abc"},
        {"signed in with an empty cookie", true, "", false, test::CookieHeader::Empty, ""},
        {"signed in with no cookie", true, std::nullopt, false, test::CookieHeader::Empty, ""},
        {"signed out", false, std::nullopt, false, test::CookieHeader::Absent, ""},
        // Explicit header: exactly that, the store's cookies are not added.
        {"signed in, store has one", true, "sid=abc", true, test::CookieHeader::Valued, "sid=abc"},
        {"signed out, store has one", false, std::nullopt, true, test::CookieHeader::Valued, "jar=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The saved user and the shared jar are cleared on every pass, so one case's sign-in or
        // stored cookie cannot leak into the next.
        base::UserDefaults::standard().removeObjectForKey("ZpUSer");
        net::CookieJar::shared().removeAll();
        if (c.signedIn) signIn(c.userCookie);
        if (c.jarCookie) net::CookieJar::shared().storeSetCookieHeaders({"jar=1; Path=/"}, service.appBase());
        service.clearRequests();
        run(call("show_article"));
        auto sent = service.lastRequest();
        EXPECT_EQ(sent.cookie, c.header);
        EXPECT_EQ(sent.cookieValue, c.value);
    }
}

TEST_F(ZpRequestFrameTest, ReplyCookiesReachLaterRequestsThroughTheSharedStore) {
    // The login reply's Set-Cookie goes into the shared jar, where the later request picks it up
    // with no sign-in.
    service.queueReply("login", test::FakeReply::json(R"({"status":true})").header("Set-Cookie", "sid=s3cr3t-value; Path=/"));
    service.reply("show_article", test::FakeReply::json(R"({"status":true})"));
    base::LogCapture log;
    run(call("login", net::Method::Post));
    run(call("show_article"));
    EXPECT_EQ(service.lastRequest().cookieValue, "sid=s3cr3t-value");

    // The cookie never reaches the console, even on a transport error of a request carrying it.
    signIn("sid=s3cr3t-value");
    service.reply("show_article", test::FakeReply::json("{}", 503));
    run(call("show_article"));
    EXPECT_TRUE(log.contains("请求错误"));
    // Every captured line is searched for a fragment of the cookie value, not just the error line.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
}

TEST_F(ZpRequestFrameTest, TimeoutIsSetOnlyWhenTheOperationAsksForIt) {
    service.reply("get_message", test::FakeReply::json(R"({"status":true})"));
    std::mutex mutex;
    std::vector<std::optional<double>> timeouts;
    // The observer sees each outgoing net::Request; the mutex guards the vector in case the
    // observer runs off the main thread.
    ZpRequestFrame::setRequestObserverForTesting([&](const net::Request& request) {
        std::lock_guard lock(mutex);
        timeouts.push_back(request.timeout);
    });
    ZpRequestFrame::Call fast = call("get_message");
    fast.timeout = 5.0;
    run(fast);
    run(call("get_message"));
    // Clearing the observer keeps it from firing in later tests.
    ZpRequestFrame::setRequestObserverForTesting(nullptr);
    ASSERT_EQ(timeouts.size(), 2u);
    EXPECT_EQ(timeouts[0], 5.0);
    // Without Call.timeout the request carries no timeout of its own.
    EXPECT_FALSE(timeouts[1]);
}

// The records are made on the worker that read the reply; the main thread writes the change
// lists and then calls success, in one turn, with the records moved.
TEST_F(ZpRequestFrameTest, RecordsAreMadeOnTheWorkerAndTheChangeListsWrittenOnTheMainThreadBeforeSuccess) {
    service.reply("add_like", test::FakeReply::json(R"({"status":true,"result":"8"})"));
    std::atomic<int> turns{0};
    // The turn observer counts main loop turns. Equal turn numbers for apply and success then
    // prove they ran in the same turn.
    int observer = base::RunLoop::main().addTurnObserver([&] { ++turns; });
    // This is atomic because the reader writes it on the worker thread.
    std::atomic<bool> builtOnMain{true};
    bool appliedOnMain = false;
    int appliedInTurn = -1;
    int succeededInTurn = -1;
    bool sawLike = false;
    int64_t count = -1;
    ZpRequestFrame::Call like = call("add_like", net::Method::Post);
    ZpRequestFrame::request<int64_t>(
        like,
        [&](const json& reply) {
            builtOnMain = base::RunLoop::isMainThread();
            // The reply carries the count as the string "8", so the reader parses it with stoll
            // and success receives 8.
            return int64_t(std::stoll(reply["result"].get<std::string>()));
        },
        [&](int64_t) {
            appliedOnMain = base::RunLoop::isMainThread();
            appliedInTurn = turns;
            // The like is recorded in apply, so success can only see it in the snapshot if apply
            // ran first.
            AppState::shared().recordLike(501, true);
        },
        [&](int64_t likes) {
            succeededInTurn = turns;
            count = likes;
            auto list = AppState::shared().globalLikeVidOraIdsSnapshot();
            sawLike = list.size() == 1 && list[0].vidOra_id == 501 && list[0].isLike;
        },
        nullptr);
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return count >= 0; }));
    base::RunLoop::main().removeTurnObserver(observer);
    EXPECT_FALSE(builtOnMain);
    EXPECT_TRUE(appliedOnMain);
    EXPECT_EQ(succeededInTurn, appliedInTurn);
    EXPECT_TRUE(sawLike);
    EXPECT_EQ(count, 8);
}

TEST_F(ZpRequestFrameTest, EmptyCallbacksAreSkipped) {
    service.queueReply("show_article", test::FakeReply::json(R"({"status":true})"));
    service.queueReply("show_article", test::FakeReply::json(R"({"status":false})"));
    service.queueReply("show_article", test::FakeReply::json("{}", 500));
    // Success, refusal and a 500 each reach a null callback. The test passes if all three requests
    // are served and the loop goes idle without a crash.
    for (int i = 0; i < 3; ++i) ZpRequestFrame::request<json>(call("show_article"), [](const json& r) { return r; }, nullptr, nullptr);
    EXPECT_TRUE(service.waitForRequests(3));
    EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
}

TEST_F(ZpRequestFrameTest, AReplyReaderThatThrowsEndsInFailure) {
    service.reply("add_like", test::FakeReply::json(R"({"status":true,"result":{"count":1}})"));
    int successes = 0;
    std::optional<base::Error> error;
    bool failed = false;
    ZpRequestFrame::request<std::string>(
        call("add_like", net::Method::Post), [](const json& reply) { return reply.at("result").get<std::string>(); },
        [&](std::string) { ++successes; },
        [&](const std::optional<base::Error>& e) {
            failed = true;
            error = e;
        });
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return failed; }));
    EXPECT_EQ(successes, 0);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ServiceError::kJsonDomain);
}

TEST(JsonTransformTest, WritesCompactJsonOrNothing) {
    struct Case {
        json value;
        const char* text;
    } cases[] = {
        {{{"page", 2}}, R"({"page":2})"},
        {{{"ids", {1, 2}}, {"t", "中文"}}, R"({"ids":[1,2],"t":"中文"})"},
        {json::object(), "{}"},
        {{{"t", "\xff\xfe"}}, ""},
        {json::array({1}), ""},
        {"text", ""},
    };
    // jSOnStringUTF8 yields compact text only for objects; bytes that are not valid UTF-8, arrays
    // and bare strings all yield empty text.
    for (const auto& c : cases) EXPECT_EQ(jSOnStringUTF8(c.value), c.text) << c.text;
}

TEST_F(ServiceTest, SavedCookieTextFromTheRootAddressEntry) {
    auto& defaults = base::UserDefaults::standard();
    // With nothing saved under "cookie_key", or only an entry for another address, there is no
    // saved cookie.
    EXPECT_FALSE(ZpApiUtil::getSavedCookie());
    defaults.setObject("cookie_key", {{"http://other.example.com", {{"Name", "a"}}}});
    EXPECT_FALSE(ZpApiUtil::getSavedCookie());

    std::string root = service.baseUrl();
    // Only the entry keyed by the service address without its trailing slash is read.
    root.pop_back();  // no trailing slash
    defaults.setObject("cookie_key", {{root,
                                       {{"Name", "sid"},
                                        {"Value", "abc"},
                                        {"Path", "/"},
                                        {"Expires", {{"$date", 1781049600.0}}},
                                        {"Domain", "127.0.0.1"}}}});
    // The text joins name=value, then Path, then Expires (the "$date" seconds shown in GMT+8), and
    // always ends with HttpOnly.
    EXPECT_EQ(ZpApiUtil::getSavedCookie(), "sid=abc; Path=/; Expires=2026-06-10 08:00:00 GMT+8; HttpOnly");

    // A session cookie has no date; its text keeps the shape.
    defaults.setObject("cookie_key", {{root, {{"Name", "sid"}, {"Value", "abc"}, {"Path", "/"}}}});
    // A session cookie still gets an Expires attribute, left empty, so the text keeps the same
    // four parts.
    EXPECT_EQ(ZpApiUtil::getSavedCookie(), "sid=abc; Path=/; Expires=; HttpOnly");
}

TEST_F(ServiceTest, ServerErrorRecordOnlyForAnErrorObjectWithErrno) {
    struct Case {
        const char* reply;
        bool made;
        int64_t code;
        std::optional<std::string> description;
    } cases[] = {
        {R"({"status":false,"error":{"errno":1002,"message":"x"}})", true, 1002, "x"},
        {R"({"error":{"errno":"7abc"}})", true, 7, std::nullopt},
        {R"({"error":{"errno":5,"message":{"zh":"x"}}})", true, 5, std::nullopt},
        {R"({"error":{"errno":null,"message":"x"}})", false, 0, std::nullopt},
        {R"({"error":{"message":"x"}})", false, 0, std::nullopt},
        {R"({"error":null})", false, 0, std::nullopt},
        {R"({"error":"boom"})", false, 0, std::nullopt},
        {R"({})", false, 0, std::nullopt},
        {R"([1])", false, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto error = ZpApiUtil::zgbServerError(json::parse(c.reply));
        ASSERT_EQ(bool(error), c.made) << c.reply;
        if (!error) continue;
        EXPECT_EQ(error->domain(), service.appBase()) << c.reply;
        EXPECT_EQ(error->code(), c.code) << c.reply;
        EXPECT_EQ(error->localizedDescriptionEntry(), c.description) << c.reply;
    }
}

}  // namespace
