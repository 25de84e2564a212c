/*
 * Exercises HttpUtil, which holds one request's address, method, headers and body and runs it as a
 * blocking transfer. A transfer refuses to run on the main thread, so `onWorker` runs it on the
 * global dispatch queue while the main loop is pumped until it has finished. `fetch` goes through
 * the two-callback form and records which callback ran. The tests cover: a reply with a body
 * counting as success whatever its status, no caching, address escaping, setHttpUrl resetting the
 * request, cookie capture and opting out of it, refused addresses and methods, the timeouts, and
 * an injected transport.
 */
#include <atomic>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "service/HttpUtil.h"
#include "service/ServiceError.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;

// What a transfer gave to its callbacks.
struct HttpUtilOutcome {
    // Set only by the success callback, even when the status is an error status.
    std::optional<std::string> bytes;
    std::optional<base::Error> error;
    // Counts both callbacks together, so 1 proves exactly one of them ran.
    int calls = 0;
};

class HttpUtilTest : public ServiceTest {
protected:
    // The transfer blocks its thread, so it runs on a worker as the callers do.
    template <class Work>
    void onWorker(Work work) {
        // Atomic because the worker sets it while the main thread polls it.
        std::atomic<bool> done{false};
        base::DispatchQueue::global()->async([&] {
            work();
            done = true;
        });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return done.load(); }));
    }
    // Takes the util by reference, so settings made on it before the call are the ones that are
    // sent.
    HttpUtilOutcome fetch(HttpUtil& util) {
        HttpUtilOutcome out;
        onWorker([&] {
            util.getStringFromHttpFailure(
                [&](const std::string& bytes) {
                    ++out.calls;
                    out.bytes = bytes;
                },
                [&](const base::Error& error) {
                    ++out.calls;
                    out.error = error;
                });
        });
        return out;
    }
    HttpUtilOutcome fetch(const std::string& address) {
        HttpUtil util;
        util.setHttpUrl(address);
        util.setHttpMethod("GET");
        // A form content type; the first test checks that it reaches the service.
        util.setHttpHead("Content-Type", "application/x-www-form-urlencoded");
        return fetch(util);
    }
};

// A 500 reply that has a body still reaches the success callback with that body, and a repeated
// identical GET still goes to the service.
TEST_F(HttpUtilTest, AnyStatusWithABodyIsSuccessAndEveryCallGoesOut) {
    service.reply("check_progress", test::FakeReply::json(R"({"status":true,"result":{"join":1}})"));
    service.reply("broken", test::FakeReply::text("<h1>server error</h1>", "text/html", 500));
    auto first = fetch(service.appBase() + "check_progress");
    auto second = fetch(service.appBase() + "check_progress");
    auto failed = fetch(service.appBase() + "broken");
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.bytes, R"({"status":true,"result":{"join":1}})");
    EXPECT_EQ(second.bytes, first.bytes);
    EXPECT_EQ(failed.calls, 1);
    EXPECT_EQ(failed.bytes, "<h1>server error</h1>");
    // Three fetches give three requests, so the second was not served from a cache.
    EXPECT_EQ(service.requestCount(), 3u);  // no reply cache
    EXPECT_EQ(service.requests()[0].header("Content-Type"), "application/x-www-form-urlencoded");
}

// setHttpUrl percent-encodes braces, quotes and spaces but keeps ':', ',', '?', '=' and '&'. For
// example, {"page":2 becomes %7B%22page%22:2 and "a b" becomes %22a%20b%22, so the service decodes
// value back to the JSON and sees x=1 as a second parameter.
TEST_F(HttpUtilTest, InlineJsonIsEscapedAndTheAddressSeparatorsKept) {
    service.reply("show_singlepic2_theme", test::FakeReply::json(R"({"status":true})"));
    std::string address = service.appBase() + R"(show_singlepic2_theme?value={"page":2, "theme_id":31, "q":"a b"}&x=1)";
    HttpUtil util;
    util.setHttpUrl(address);
    ASSERT_TRUE(util.httpUrl());
    EXPECT_EQ(*util.httpUrl(), service.appBase() +
                                   "show_singlepic2_theme?value=%7B%22page%22:2,%20%22theme_id%22:31,%20%22q%22:%22a%20b%22%7D&x=1");
    EXPECT_TRUE(fetch(util).bytes);
    auto sent = service.lastRequest();
    EXPECT_EQ(sent.action, "show_singlepic2_theme");
    EXPECT_EQ(sent.value(), (json{{"page", 2}, {"theme_id", 31}, {"q", "a b"}}));
    ASSERT_EQ(sent.queryParams.size(), 2u);
    EXPECT_EQ(sent.queryParams[1], (std::pair<std::string, std::string>{"x", "1"}));
}

// setHttpUrl clears the method and headers set before it, so the request falls back to GET without
// X-Before. A body set on a GET request is logged and not sent.
TEST_F(HttpUtilTest, SettingTheAddressStartsAFreshRequest) {
    service.reply("a", test::FakeReply::json("{}"));
    HttpUtil util;
    util.setHttpMethod("POST");
    util.setHttpHead("X-Before", "1");
    util.setHttpUrl(service.appBase() + "a");
    base::LogCapture log;
    util.setHttpBodyByString("value=1");
    EXPECT_TRUE(log.contains("http request method is get"));
    EXPECT_TRUE(fetch(util).bytes);
    auto sent = service.lastRequest();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_FALSE(sent.header("X-Before"));
    EXPECT_TRUE(sent.body.empty());

    // Once POST is set after the address, the body is sent and nothing is logged.
    log.clear();
    util.setHttpMethod("POST");
    util.setHttpBodyByString("value=2");
    EXPECT_FALSE(log.contains("http request method is get"));
    EXPECT_TRUE(fetch(util).bytes);
    EXPECT_EQ(service.lastRequest().method, "POST");
    EXPECT_EQ(service.lastRequest().body, "value=2");
}

// getHttpCookie holds the Set-Cookie header of the latest reply only: the second reply has none,
// so it becomes empty again. The shared jar is what carries sid=1 forward.
TEST_F(HttpUtilTest, KeptCookieFollowsTheLastReply) {
    service.queueReply("a", test::FakeReply::json("{}").header("Set-Cookie", "sid=1; Path=/"));
    service.queueReply("a", test::FakeReply::json("{}"));
    HttpUtil util;
    EXPECT_FALSE(util.getHttpCookie());
    util.setHttpUrl(service.appBase() + "a");
    onWorker([&] { util.getDataFromHTTP(); });
    EXPECT_EQ(util.getHttpCookie(), "sid=1; Path=/");
    onWorker([&] { util.getDataFromHTTP(); });
    EXPECT_FALSE(util.getHttpCookie());
    // The shared store kept the first reply's cookie and sent it with the second request.
    EXPECT_EQ(service.lastRequest().cookieValue, "sid=1");
}

// With cookie handling off, the request carries no Cookie header and the reply's Set-Cookie is
// exposed but never stored, so the jar still holds only its seeded cookie.
TEST_F(HttpUtilTest, CookieHandlingCanBeTurnedOff) {
    net::CookieJar::shared().storeSetCookieHeaders({"jar=1; Path=/"}, service.appBase());
    service.reply("a", test::FakeReply::json("{}").header("Set-Cookie", "sid=2; Path=/"));
    HttpUtil util;
    util.setHttpUrl(service.appBase() + "a");
    util.setHTTPShouldHandleCookies(false);
    onWorker([&] { util.getDataFromHTTP(); });
    EXPECT_EQ(service.lastRequest().cookie, test::CookieHeader::Absent);
    EXPECT_EQ(util.getHttpCookie(), "sid=2; Path=/");
    EXPECT_EQ(net::CookieJar::shared().cookieHeaderForUrl(service.appBase()), "jar=1");
}

TEST_F(HttpUtilTest, OnlyHttpAddressesGoOut) {
    // Non-http schemes, an empty string and an address with no host are all refused before
    // anything is sent.
    const char* refused[] = {"file:///etc/passwd", "ftp://127.0.0.1/a", "javascript:alert(1)", "", "http://"};
    for (const char* address : refused) {
        auto out = fetch(address);
        EXPECT_EQ(out.calls, 1) << address;
        ASSERT_TRUE(out.error) << address;
        EXPECT_EQ(out.error->domain(), ServiceError::kTransportDomain) << address;
        HttpUtil util(address);
        // Seeded with a value so the check below proves that getDataFromHTTP actually returned
        // nullopt.
        std::optional<std::string> data = std::string("x");
        onWorker([&] { data = util.getDataFromHTTP(); });
        EXPECT_FALSE(data) << address;
    }
    EXPECT_EQ(service.requestCount(), 0u);

    HttpUtil nothingSet;
    // A util with no address, and one using PUT, fail the same way without sending anything.
    EXPECT_TRUE(fetch(nothingSet).error);
    HttpUtil put(service.appBase() + "a");
    put.setHttpMethod("PUT");
    EXPECT_TRUE(fetch(put).error);
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(HttpUtilTest, GivesUpAfterTenSecondsWithoutProgressOrAtTheClientLimit) {
    std::mutex mutex;
    std::optional<net::Request> seen;
    // The stub runs on the worker; the mutex guards `seen`, which the main thread reads after the
    // transfer has finished.
    HttpUtil::setTransportForTesting([&](const net::Request& request) {
        std::lock_guard lock(mutex);
        seen = request;
        net::Response response;
        // The stub answers every call with the no-progress error, so all three transfer forms
        // below must fail.
        response.error = net::NetError{net::ErrorCode::NoProgress, "no progress for 10 s", 28};
        return response;
    });
    HttpUtil util(service.appBase() + "check_progress?value={\"theme_id\":3}");
    auto out = fetch(util);
    std::optional<std::string> data = std::string("x");
    std::optional<base::Error> completionError;
    onWorker([&] {
        data = util.getDataFromHTTP();
        util.getStringFromHttp([&](const std::optional<std::string>& bytes, const std::optional<base::Error>& error) {
            completionError = error;
            EXPECT_FALSE(bytes);
        });
    });
    // Restored before the assertions, so that a failed ASSERT cannot leave the stub in place for
    // later tests.
    HttpUtil::setTransportForTesting(nullptr);

    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->noProgressTimeout, 10.0);
    EXPECT_FALSE(seen->timeout);  // the client's whole-transfer limit, 60 s
    // By default a request uses the shared jar and stores the cookies of its reply.
    EXPECT_EQ(seen->cookieMode, net::CookieMode::Jar);
    EXPECT_TRUE(seen->storeReplyCookies);
    ASSERT_TRUE(out.error);
    // The transport error's code passes through as the error code.
    EXPECT_EQ(out.error->code(), static_cast<int64_t>(net::ErrorCode::NoProgress));
    EXPECT_FALSE(data);
    EXPECT_TRUE(completionError);
}

// Called on the main thread, getDataFromHTTP returns nullopt and never reaches the service.
TEST_F(HttpUtilTest, TheMainThreadIsNeverBlocked) {
    service.reply("a", test::FakeReply::json("{}"));
    HttpUtil util(service.appBase() + "a");
    EXPECT_FALSE(util.getDataFromHTTP());
    EXPECT_EQ(service.requestCount(), 0u);
}

}  // namespace
