/*
 * Exercises HttpHandler's sticker-shop helpers against the fake service, checking the request each
 * one sends and which of its callbacks the reply reaches. The fixture hands each call a reader, a
 * success and a failure callback, all of which record into `out` and `readOnMain`. `finish()` must
 * follow every send: it pumps the main run loop until a callback has run, then checks that exactly
 * one ran, on the main thread, while the reader ran elsewhere. Each case resets `out` before
 * sending, so counts from an earlier case never carry over.
 */
#include <atomic>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "service/HttpHandler.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;

// What one request's callbacks left behind, compared by `finish()` and by each test after it.
struct HandlerOutcome {
    int successes = 0;
    int failures = 0;
    std::optional<json> reply;
    std::optional<base::Error> error;
    // Starts true and is only ever ANDed, so a single callback run off the main thread leaves it
    // false for the rest of the case.
    bool onMainThread = true;
};

using Reply = std::optional<json>;

class HttpHandlerTest : public ServiceTest {
protected:
    // The reader the screens pass: here a copy of the whole reply, made on the worker.
    HttpHandler::Read<Reply> read() {
        // The reader gets a null pointer when the reply held no JSON; it then yields an empty
        // Reply, which still goes to success.
        return [this](const json* reply) {
            // Only records the fact: asserting here would fail on a worker thread, where gtest
            // cannot stop the test.
            if (base::RunLoop::isMainThread()) readOnMain = true;
            return reply ? Reply(*reply) : std::nullopt;
        };
    }
    std::function<void(Reply)> success() {
        return [this](Reply reply) {
            ++out.successes;
            out.reply = reply;
            // Once false it stays false, so a later call on the main thread cannot hide an earlier
            // one made off it.
            out.onMainThread = out.onMainThread && base::RunLoop::isMainThread();
        };
    }
    HttpHandler::Failure failure() {
        return [this](const std::optional<base::Error>& error) {
            ++out.failures;
            out.error = error;
            out.onMainThread = out.onMainThread && base::RunLoop::isMainThread();
        };
    }
    void finish() {
        // Waits until either callback has run; the following runUntilIdle drains any work still
        // queued, so a second callback would be counted by the check below.
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return out.successes + out.failures > 0; }));
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(out.successes + out.failures, 1);
        EXPECT_TRUE(out.onMainThread);
        EXPECT_FALSE(readOnMain) << "the reply's records were made on the main thread";
    }

    HandlerOutcome out;
    // Atomic because the reader writes it on a worker while `finish()` reads it on the main
    // thread.
    std::atomic<bool> readOnMain{false};
};

TEST_F(HttpHandlerTest, EachShopActionSendsItsValue) {
    struct Case {
        const char* action;
        std::function<void(HttpHandler::Read<Reply>, std::function<void(Reply)>, HttpHandler::Failure)> send;
        const char* valueText;
    };
    // The value is compared as text, so key order counts as well as content: for example,
    // getExpressionListWithKindID(-2, 3, 1) must send exactly {"view":1,"page":3,"kind_id":-2}.
    const Case cases[] = {
        {"list_expression_kind", [](auto r, auto s, auto f) { HttpHandler::getExpressionKindSuccess<Reply>(r, s, f); },
         R"({"view":1,"exp_cat_id":0})"},
        {"list_expression_cat", [](auto r, auto s, auto f) { HttpHandler::getExpressionListWithKindID<Reply>(-2, 3, 1, r, s, f); },
         R"({"view":1,"page":3,"kind_id":-2})"},
        {"show_expression_cat", [](auto r, auto s, auto f) { HttpHandler::getExpressionDetailWithExpPackageID<Reply>(12, r, s, f); },
         R"({"exp_cat_id":12})"},
    };
    for (const auto& c : cases) {
        // The reply is registered before the send, and `out` is cleared so the previous case's
        // counts don't reach `finish()`.
        service.reply(c.action, test::FakeReply::json(R"({"status":true,"result":{"list":[]}})"));
        out = {};
        c.send(read(), success(), failure());
        finish();
        auto request = service.lastRequest();
        EXPECT_EQ(request.method, "GET") << c.action;
        EXPECT_EQ(request.action, c.action);
        EXPECT_EQ(request.valueText, std::optional<std::string>(c.valueText)) << c.action;
        ASSERT_TRUE(out.reply) << c.action;
        // The reader copies the whole reply, so "result" is still nested under its key here.
        EXPECT_TRUE((*out.reply)["result"].is_object());
    }
}

// A list passed as nullopt is left out of the body, while an empty vector is still sent as [];
// article_id and ostype are always sent, both as strings.
TEST_F(HttpHandlerTest, TheRecordCarriesOnlyTheListsGiven) {
    service.reply("post_sticker_record", test::FakeReply::json(R"({"status":true,"result":true})"));
    HttpHandler::postTickerRecorderTask(0, std::nullopt, std::vector<int64_t>{12}, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(service.waitForRequests(1));
    auto request = service.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.action, "post_sticker_record");
    EXPECT_EQ(request.value(), json::parse(R"({"article_id":"0","ostype":"1","exp_cat_id_arr":[12]})"));
    // Three keys prove that the four nullopt lists added nothing.
    EXPECT_EQ(request.value().size(), 3u);

    HttpHandler::postTickerRecorderTask(88, std::vector<int64_t>{1, 2}, std::vector<int64_t>{}, std::vector<int64_t>{3},
                                        std::vector<int64_t>{4}, std::vector<int64_t>{5});
    // The count is cumulative, so 2 means the second post has arrived.
    ASSERT_TRUE(service.waitForRequests(2));
    // Text comparison fixes the key order: article_id, ostype, then exp_id_arr, exp_cat_id_arr,
    // textarea_id_arr, frame_id_arr and filter_id_arr.
    EXPECT_EQ(service.lastRequest().valueText,
              R"({"article_id":"88","ostype":"1","exp_id_arr":[1,2],"exp_cat_id_arr":[],"textarea_id_arr":[3],)"
              R"("frame_id_arr":[4],"filter_id_arr":[5]})");
    // The post takes no callbacks, so this only lets queued main-thread work run before the test
    // ends.
    base::RunLoop::main().runUntilIdle();
}

TEST_F(HttpHandlerTest, TheCookieIsTheSignedInUsersOrEmpty) {
    struct Case {
        bool signedIn;
        std::optional<std::string> cookie;
        test::CookieHeader header;
        const char* value;
    };
    // Signed out and signed in with an empty cookie both give an empty Cookie header; only a
    // non-empty cookie gives a valued one.
    const Case cases[] = {
        {false, std::nullopt, test::CookieHeader::Empty, ""},
        {true, std::string(""), test::CookieHeader::Empty, ""},
        {true, std::string("ZGBSESSION=abc123"), test::CookieHeader::Valued, "ZGBSESSION=abc123"},
    };
    service.reply("list_expression_kind", test::FakeReply::json("{}"));
    service.reply("post_sticker_record", test::FakeReply::json("{}"));
    for (const auto& c : cases) {
        if (c.signedIn) {
            signIn(c.cookie);
        } else {
            ZpUser::logout();
        }
        // Cleared so that waitForRequests(2) and the loop below see only this case's GET and POST.
        service.clearRequests();
        out = {};
        HttpHandler::getExpressionKindSuccess<Reply>(read(), success(), failure());
        finish();
        HttpHandler::postTickerRecorderTask(0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        ASSERT_TRUE(service.waitForRequests(2));
        for (const auto& request : service.requests()) {
            // Both the GET and the fire-and-forget POST must carry the same cookie.
            EXPECT_EQ(request.cookie, c.header) << request.action;
            EXPECT_EQ(request.cookieValue, c.value) << request.action;
        }
        base::RunLoop::main().runUntilIdle();
    }
}

TEST_F(HttpHandlerTest, RepliesReachSuccessWhateverTheirShapeAndTransportFailuresFail) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        bool succeeds;
        std::optional<json> expected;
    };
    test::FakeReply dropped;
    dropped.drop = true;
    // A body that is not JSON, or empty, still reaches success, with an empty reply; only a 500
    // status or a dropped connection reaches failure.
    const Case cases[] = {
        {"object", test::FakeReply::json(R"({"status":false,"result":null})"), true, json::parse(R"({"status":false,"result":null})")},
        {"list", test::FakeReply::json("[1,2]"), true, json::parse("[1,2]")},
        {"not json", test::FakeReply::text("<html>busy</html>"), true, std::nullopt},
        {"empty", test::FakeReply::text(""), true, std::nullopt},
        {"server error", test::FakeReply::json(R"({"status":true})", 500), false, std::nullopt},
        {"dropped", dropped, false, std::nullopt},
    };
    for (const auto& c : cases) {
        service.reply("show_expression_cat", c.reply);
        out = {};
        HttpHandler::getExpressionDetailWithExpPackageID<Reply>(3, read(), success(), failure());
        finish();
        EXPECT_EQ(out.successes, c.succeeds ? 1 : 0) << c.name;
        EXPECT_EQ(out.reply, c.expected) << c.name;
        if (!c.succeeds) {
            ASSERT_TRUE(out.error) << c.name;
            // Both failing cases report the same error domain, whether the server answered or not.
            EXPECT_EQ(out.error->domain(), "transport") << c.name;
        }
    }
}

// The record post has no callbacks, so a failure shows only as the log line this test waits for.
TEST_F(HttpHandlerTest, AFailedRecordIsOnlyLogged) {
    test::FakeReply dropped;
    dropped.drop = true;
    service.reply("post_sticker_record", dropped);
    base::LogCapture log;
    HttpHandler::postTickerRecorderTask(0, std::nullopt, std::vector<int64_t>{12}, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return log.contains("请求错误"); }));
    base::RunLoop::main().runUntilIdle();
}

}  // namespace
