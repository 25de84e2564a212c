#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessMemory.h"
#include "platform/base/RunLoop.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/PictureFetch.h"
#include "platform/net/Reachability.h"
#include "platform/net/SyncRequest.h"
#include "platform/net/Url.h"
#include "NetTestFixture.h"
#include "support/TestEnv.h"

#if defined(__SANITIZE_ADDRESS__)
// Completions here write into what the test's frames hold: under the address sanitizer a write
// into a frame that has returned (a wait that gave up before its reply came) is reported where
// it happens. Only in this program: the fake stacks cost the others a quarter to two fifths
// more CPU.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=1"; }
#endif

using net::ErrorCode;
using net::Method;
using test::CookieHeader;
using test::FakeReply;

namespace {

class HttpClientTest : public NetTest {};

TEST_F(HttpClientTest, FrameGetAndPostCarryTheSameDecodedValue) {
    service.reply("add_comment", FakeReply::json(R"({"status":true})"));
    service.reply("admin/add_theme_admin", FakeReply::json(R"({"status":true})"));
    const std::string values[] = {
        R"({"content":"a&b=c+d 100%","article_id":12})",
        R"({"content":"中文评论 😀","ids":[1,2]})",
    };
    for (const auto& value : values) {
        for (Method method : {Method::Get, Method::Post}) {
            service.clearRequests();
            auto response = fetch(net::frameRequest(method, service.appBase(), "add_comment", value));
            EXPECT_TRUE(response.ok2xx());
            EXPECT_EQ(response.body, R"({"status":true})");
            auto seen = service.lastRequest();
            EXPECT_EQ(seen.method, net::methodName(method));
            EXPECT_EQ(seen.action, "add_comment");
            EXPECT_EQ(seen.valueText, value);
            EXPECT_EQ(seen.value(), nlohmann::json::parse(value));
            if (method == Method::Post) {
                EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
                EXPECT_TRUE(seen.query.empty());
                EXPECT_EQ(seen.formFields.size(), 1u);
            } else {
                EXPECT_EQ(seen.queryParams.size(), 1u);
                EXPECT_TRUE(seen.body.empty());
            }
        }
    }
    // Without a value: a bare GET, and a POST with an empty body; actions may hold a folder.
    fetch(net::frameRequest(Method::Get, service.appBase(), "admin/add_theme_admin"));
    EXPECT_EQ(service.lastRequest().action, "admin/add_theme_admin");
    EXPECT_TRUE(service.lastRequest().query.empty());
    fetch(net::frameRequest(Method::Post, service.appBase(), "add_comment"));
    EXPECT_EQ(service.lastRequest().method, "POST");
    EXPECT_TRUE(service.lastRequest().body.empty());
    EXPECT_FALSE(service.lastRequest().valueText);
}

TEST_F(HttpClientTest, CookieHeaderIsAbsentEmptyOrValuedAsAsked) {
    service.reply("check_login", FakeReply::json("{}"));
    net::CookieJar::shared().storeSetCookieHeaders({"jar=1; Path=/"}, service.appBase());
    struct Case {
        net::CookieMode mode;
        std::string header;
        CookieHeader seen;
        std::string value;
    } cases[] = {
        {net::CookieMode::Explicit, "", CookieHeader::Empty, ""},
        {net::CookieMode::Explicit, "PHPSESSID=abc123def; path=/", CookieHeader::Valued, "PHPSESSID=abc123def; path=/"},
        {net::CookieMode::None, "", CookieHeader::Absent, ""},
        {net::CookieMode::Jar, "", CookieHeader::Valued, "jar=1"},
    };
    for (const auto& c : cases) {
        auto request = net::frameRequest(Method::Get, service.appBase(), "check_login");
        request.cookieMode = c.mode;
        request.cookieHeader = c.header;
        fetch(request);
        EXPECT_EQ(service.lastRequest().cookie, c.seen) << c.value;
        EXPECT_EQ(service.lastRequest().cookieValue, c.value);
    }
    net::CookieJar::shared().removeAll();
    fetch(net::frameRequest(Method::Get, service.appBase(), "check_login"));
    EXPECT_EQ(service.lastRequest().cookie, CookieHeader::Absent);

    base::LogCapture capture;
    base::Log::line("cookie was PHPSESSID=abc123def");
    EXPECT_FALSE(capture.contains("abc123def"));
}

TEST_F(HttpClientTest, StatusesDropsAndStallsEndDistinctly) {
    struct Case {
        const char* name;
        FakeReply reply;
        int status;
        std::optional<ErrorCode> rawError;    // the client as it is
        std::optional<ErrorCode> frameError;  // the 2xx rule of the frame
        std::string frameBody;
        double timeout = 10.0;
    } cases[] = {
        {"ok", FakeReply::json("{\"status\":true}"), 200, std::nullopt, std::nullopt, "{\"status\":true}"},
        {"slow but in time", FakeReply{.body = "{}", .delay = 0.05}, 200, std::nullopt, std::nullopt, "{}"},
        {"server error", FakeReply::json("{\"oops\":1}", 500), 500, std::nullopt, ErrorCode::HttpStatus, ""},
        {"not found", FakeReply::text("nope", "text/plain", 404), 404, std::nullopt, ErrorCode::HttpStatus, ""},
        {"dropped", FakeReply{.drop = true}, 0, ErrorCode::ConnectionLost, ErrorCode::ConnectionLost, ""},
        {"cut short", FakeReply{.body = std::string(1000, 'x'), .dropAfter = 10}, 200, ErrorCode::ConnectionLost,
         ErrorCode::ConnectionLost, ""},
        {"stall", FakeReply{.stall = true}, 0, ErrorCode::TimedOut, ErrorCode::TimedOut, "", 0.3},
    };
    for (const auto& c : cases) {
        service.reply("get_message", c.reply);
        auto request = net::frameRequest(Method::Get, service.appBase(), "get_message", "{}");
        request.timeout = c.timeout;
        auto raw = fetch(request);
        EXPECT_EQ(raw.status, c.status) << c.name;
        EXPECT_EQ(raw.error ? std::optional(raw.error->code) : std::nullopt, c.rawError) << c.name;
        if (c.status == 500) {
            EXPECT_EQ(raw.body, "{\"oops\":1}");
        }

        auto framed = await([&](auto done) { net::sendAccepting2xx(net::HttpClient::shared(), request, done); });
        EXPECT_EQ(framed.error ? std::optional(framed.error->code) : std::nullopt, c.frameError) << c.name;
        EXPECT_EQ(framed.body, c.frameBody) << c.name;
        EXPECT_EQ(framed.status, c.status) << c.name;
    }
}

TEST_F(HttpClientTest, RefusedAddressesAndHeadersFailWithoutTouchingTheNetwork) {
    struct Case {
        std::string url;
        net::Headers headers;
        ErrorCode error;
    } cases[] = {
        {"file:///etc/passwd", {}, ErrorCode::UnsupportedScheme},
        {"ftp://127.0.0.1/x", {}, ErrorCode::UnsupportedScheme},
        {service.appBase() + "a\r\nX-Injected: 1", {}, ErrorCode::InvalidUrl},
        {"http://user:pass@127.0.0.1:" + std::to_string(service.port()) + "/app/a", {}, ErrorCode::InvalidUrl},
        {service.appBase() + "a", {{"X-Note", "a\r\nX-Injected: 1"}}, ErrorCode::InvalidRequest},
        {service.appBase() + "a", {{"Bad Name", "1"}}, ErrorCode::InvalidRequest},
        {service.appBase() + "a", {{"Cookie", "a=1\nX: 2"}}, ErrorCode::InvalidRequest},
    };
    for (const auto& c : cases) {
        net::Request request;
        request.url = c.url;
        request.headers = c.headers;
        auto response = fetch(request);
        ASSERT_TRUE(response.error) << c.url;
        EXPECT_EQ(response.error->code, c.error) << c.url;
    }
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(HttpClientTest, RedirectsStayOnHttpAndNeverCarryCookiesToAnotherHost) {
    service.replyAt("/elsewhere", FakeReply::json("{\"here\":1}"));
    service.replyAt("/to-local", FakeReply{.status = 302}.header("Location", service.url("/elsewhere", "localhost")));
    service.replyAt("/to-file", FakeReply{.status = 302}.header("Location", "file:///etc/passwd"));
    service.replyAt("/post-303", FakeReply{.status = 303}.header("Location", "/elsewhere"));
    net::CookieJar::shared().storeSetCookieHeaders({"svc=1; Path=/"}, service.baseUrl());

    for (auto mode : {net::CookieMode::Jar, net::CookieMode::Explicit}) {
        net::Request request;
        request.url = service.url("/to-local");
        request.cookieMode = mode;
        request.cookieHeader = "svc=explicit";
        auto response = fetch(request);
        EXPECT_TRUE(response.ok2xx());
        EXPECT_EQ(response.body, "{\"here\":1}");
        EXPECT_EQ(response.url, service.url("/elsewhere", "localhost"));
        auto seen = service.requests();
        ASSERT_GE(seen.size(), 2u);
        EXPECT_NE(seen[seen.size() - 2].cookie, CookieHeader::Absent);
        EXPECT_EQ(seen.back().host, "localhost:" + std::to_string(service.port()));
        EXPECT_EQ(seen.back().cookie, CookieHeader::Absent);
    }

    service.replyAt("/loop", FakeReply{.status = 301}.header("Location", "/loop"));
    service.replyAt("/to-user", FakeReply{.status = 302}.header(
                                    "Location", "http://user:pass@127.0.0.1:" + std::to_string(service.port()) + "/elsewhere"));
    const size_t before = service.requestCount();
    for (auto [path, error] : {std::pair{"/to-file", ErrorCode::UnsupportedScheme}, {"/loop", ErrorCode::TooManyRedirects},
                               {"/to-user", ErrorCode::InvalidUrl}}) {
        net::Request request;
        request.url = service.url(path);
        auto response = fetch(request);
        ASSERT_TRUE(response.error) << path;
        EXPECT_EQ(response.error->code, error) << path;
    }
    for (const auto& seen : service.requests()) EXPECT_FALSE(seen.header("Authorization")) << seen.path;
    EXPECT_GT(service.requestCount(), before);

    net::Request post;
    post.method = Method::Post;
    post.url = service.url("/post-303");
    post.body = "value=1";
    post.setHeader("Content-Type", net::kFormContentType);
    EXPECT_TRUE(fetch(post).ok2xx());
    EXPECT_EQ(service.lastRequest().method, "GET");
    EXPECT_FALSE(service.lastRequest().header("Content-Type"));
}

TEST_F(HttpClientTest, MultipartPartsArriveInOrderWithTheirBytes) {
    service.reply("post_singlepic2", FakeReply::text("{\"status\":true}"));
    const std::string jpeg = std::string("\xff\xd8\xff\xe0", 4) + std::string(70000, '\x01') + std::string("\0\xff\xd9", 3);
    net::MultipartForm form;
    form.addField("description", "描述 & more");
    form.addField("file_count", "2");
    form.addFile("uploadfile1", "uploadfile1.jpeg", "image/jpeg", jpeg);
    form.addFile("uploadfile", "uploadfile.jpeg", "file", "tiny");
    auto request = form.request(service.appBase() + "post_singlepic2");
    std::vector<int64_t> sent;
    request.uploadProgress = [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, static_cast<int64_t>(form.body().size()));
        sent.push_back(done);
    };
    request.acceptContentTypes = {"text/html"};
    auto response = fetch(request);
    EXPECT_TRUE(response.ok2xx());
    auto seen = service.lastRequest();
    ASSERT_EQ(seen.parts.size(), 4u);
    EXPECT_EQ(seen.parts[0].name, "description");
    EXPECT_EQ(seen.parts[0].bytes, "描述 & more");
    EXPECT_EQ(seen.parts[1].bytes, "2");
    EXPECT_EQ(seen.parts[2].filename, "uploadfile1.jpeg");
    EXPECT_EQ(seen.parts[2].contentType, "image/jpeg");
    EXPECT_EQ(seen.parts[2].bytes, jpeg);
    EXPECT_EQ(seen.parts[3].contentType, "file");
    EXPECT_EQ(seen.parts[3].bytes, "tiny");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), static_cast<int64_t>(form.body().size()));
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
}

TEST_F(HttpClientTest, ContentTypeFilterAndBodyCapRefuseReplies) {
    service.replyAt("/html", FakeReply::text("<p>ok</p>"));
    service.replyAt("/json", FakeReply::json("{}"));
    service.replyAt("/big", FakeReply::text(std::string(5000, 'x')));
    service.replyAt("/big-chunked", FakeReply{.body = std::string(5000, 'x'), .noLength = true});
    struct Case {
        const char* path;
        std::vector<std::string> accept;
        std::optional<size_t> cap;
        std::optional<ErrorCode> error;
    } cases[] = {
        {"/html", {"text/html"}, std::nullopt, std::nullopt},
        {"/json", {"text/html"}, std::nullopt, ErrorCode::ContentTypeRefused},
        {"/json", {}, std::nullopt, std::nullopt},
        {"/big", {}, 4096, ErrorCode::BodyTooLarge},
        {"/big-chunked", {}, 4096, ErrorCode::BodyTooLarge},
        {"/big", {}, 5000, std::nullopt},
    };
    for (const auto& c : cases) {
        net::Request request;
        request.url = service.url(c.path);
        request.acceptContentTypes = c.accept;
        request.maxBodyBytes = c.cap;
        auto response = fetch(request);
        EXPECT_EQ(response.error ? std::optional(response.error->code) : std::nullopt, c.error) << c.path;
    }
}

TEST_F(HttpClientTest, SetCookieIsStoredSentBackAndKeptToItsHost) {
    service.reply("login", FakeReply::json("{\"status\":true}")
                               .header("Set-Cookie", "PHPSESSID=abc123; path=/")
                               .header("Set-Cookie", "remember=yes; Max-Age=60; path=/"));
    service.reply("check_login", FakeReply::json("{}"));
    auto login = fetch(net::frameRequest(Method::Post, service.appBase(), "login", "{}"));
    EXPECT_EQ(login.setCookieJoined(), "PHPSESSID=abc123; path=/, remember=yes; Max-Age=60; path=/");
    EXPECT_EQ(login.lastSetCookie(), "remember=yes; Max-Age=60; path=/");

    auto check = [&](const std::string& host) {
        fetch(net::frameRequest(Method::Get, service.appBase(host), "check_login"));
        return service.lastRequest();
    };
    EXPECT_EQ(check("127.0.0.1").cookieValue, "PHPSESSID=abc123; remember=yes");
    EXPECT_EQ(check("localhost").cookie, CookieHeader::Absent);

    base::RunLoop::main().advance(61);  // the manual clock: remember has expired
    EXPECT_EQ(check("127.0.0.1").cookieValue, "PHPSESSID=abc123");

    net::CookieJar::shared().deleteCookiesForHost(service.baseUrl());
    EXPECT_EQ(check("127.0.0.1").cookie, CookieHeader::Absent);
    EXPECT_FALSE(fetch(net::frameRequest(Method::Get, service.appBase(), "check_login")).setCookieJoined());
}

TEST_F(HttpClientTest, CancelledTransferCompletesOnceWithCancelled) {
    service.reply("slow", FakeReply{.stall = true});
    auto response = await([&](auto done) {
        auto handle = net::HttpClient::shared().send(net::frameRequest(Method::Get, service.appBase(), "slow"), done);
        ASSERT_TRUE(service.waitForRequests(1));
        handle.cancel();
        handle.cancel();
    });
    ASSERT_TRUE(response.error);
    EXPECT_EQ(response.error->code, ErrorCode::Cancelled);
}

// A reply later than the fixture's wait (a busy machine delivers one 20 s late) fails the case
// with a message, and the completion still has what it writes into when the reply comes: the
// helper had returned by then, and its completion wrote into the helper's finished frame.
TEST_F(HttpClientTest, AReplyLaterThanTheWaitFailsTheCaseAndWritesIntoNothingThatEnded) {
    service.reply("late", FakeReply::json(R"({"status":true})"));
    service.hold("late");
    auto cameLate = std::make_shared<std::optional<net::Response>>();
    net::Response early;
    EXPECT_NONFATAL_FAILURE(early = await(
                                [&](auto done) {
                                    net::HttpClient::shared().send(
                                        net::frameRequest(Method::Get, service.appBase(), "late"),
                                        [cameLate, done](net::Response response) {
                                            *cameLate = response;
                                            done(std::move(response));
                                        });
                                },
                                0.01),
                            "no reply within 0.01 s");
    EXPECT_EQ(early.status, 0);
    EXPECT_FALSE(cameLate->has_value());
    service.release("late");
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle());
    ASSERT_TRUE(cameLate->has_value()) << "the reply never came, so nothing was shown";
    EXPECT_EQ((*cameLate)->body, R"({"status":true})");
}

TEST_F(HttpClientTest, SynchronousTransferRunsOnWorkersOnly) {
    service.reply("check_progress", FakeReply::json("{\"error\":1}", 500).header("Set-Cookie", "sync=1; Path=/"));
    service.reply("stuck", FakeReply{.body = std::string(100, 'x'), .stallAfter = 10});
    service.replyAt("/pic.png", FakeReply::text("PNG", "image/png"));

    auto onMain = net::HttpClient::shared().sendSynchronously(net::syncRequest(service.appBase() + "check_progress"));
    EXPECT_EQ(onMain.error->code, ErrorCode::WrongThread);

    std::optional<net::Response> status500, stalled, picture;
    std::atomic<int> finished{0};
    base::DispatchQueue::global()->async([&] {
        EXPECT_FALSE(base::RunLoop::isMainThread());
        auto& client = net::HttpClient::shared();
        status500 = client.sendSynchronously(
            net::syncRequest(net::escapeUrl(service.appBase() + "check_progress?value={\"theme_id\":7}")));
        stalled = client.sendSynchronously(net::syncRequest(service.appBase() + "stuck", 0.3));
        picture = net::fetchPictureSynchronously(client, service.url("/pic.png"));
        ++finished;
    });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return finished == 1; }));
    EXPECT_FALSE(status500->error);
    EXPECT_EQ(status500->status, 500);
    EXPECT_EQ(status500->body, "{\"error\":1}");
    EXPECT_EQ(service.requests().front().value(), nlohmann::json({{"theme_id", 7}}));
    EXPECT_EQ(net::CookieJar::shared().cookieHeaderForUrl(service.baseUrl()), "sync=1");
    ASSERT_TRUE(stalled->error);
    EXPECT_EQ(stalled->error->code, ErrorCode::NoProgress);
    EXPECT_EQ(picture->body, "PNG");
}

TEST_F(HttpClientTest, OperationManagerSendsOnlyGetAndPost) {
    service.reply("show_article", FakeReply::json("{}"));
    const net::Params params = {{"value", "{\"id\":1,\"t\":\"a&b\"}"}};
    for (const char* method : {"get", "Post"}) {
        auto request = net::operationRequest(service.appBase(), "show_article", method, params);
        ASSERT_TRUE(request);
        fetch(*request);
        EXPECT_TRUE(net::equalsIgnoringCase(service.lastRequest().method, method));
        EXPECT_EQ(service.lastRequest().value(), nlohmann::json({{"id", 1}, {"t", "a&b"}}));
    }
    EXPECT_FALSE(net::operationRequest(service.appBase(), "show_article", "PUT", params));
    EXPECT_FALSE(net::operationRequest(service.appBase(), "show_article", "", params));
}

TEST_F(HttpClientTest, PicturesOfAnyAddressLoadAndTransfersCountAsPendingWork) {
    service.replyAt("/pics/表情 1.png", FakeReply::text("PNGDATA", "image/png"));
    std::optional<net::Response> got;
    net::fetchPicture(net::HttpClient::shared(), service.url("/pics/表情 1.png"), [&](net::Response r) { got = r; });
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle());  // waits for the transfer itself
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok2xx());
    EXPECT_EQ(got->body, "PNGDATA");
    EXPECT_EQ(got->mimeType(), "image/png");
    EXPECT_EQ(base::RunLoop::main().outstandingWork(), 0);
}

TEST_F(HttpClientTest, ReachabilityAnswerCanBeFixed) {
    auto& reachability = net::Reachability::shared();
    reachability.setHost("127.0.0.1");
    EXPECT_TRUE(reachability.isInternetReachable());
    reachability.setOverride(false);
    EXPECT_FALSE(reachability.isInternetReachable());
    reachability.setOverride(std::nullopt);
    reachability.setHost("");
}

}  // namespace

namespace {

// A port on loopback where nothing listens: connecting is refused.
int httpTestClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

TEST_F(HttpClientTest, FaultModesEndOnceAsWhatTheyAre) {
    // Each case ends the same way on a loaded machine (a sanitizer build beside other builds,
    // where a thread can wait tenths of a second for a processor): the limit a case is about is
    // many times the pauses it must outlast, and any other is 30 s away.
    constexpr double kFar = 30;
    const std::string pad(41, 'p');  // the trickled reply is 109 bytes: 2.2 s or more, past the 1 s limit
    const std::string trickledHead = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
    struct Case {
        const char* name;
        FakeReply reply;
        std::optional<ErrorCode> error;
        int status = 0;
        std::string body;
        double timeout = kFar;
        double noProgress = kFar;
    } cases[] = {
        // Bytes moving in the middle of a header line keep the transfer alive past the no-progress
        // limit: every byte comes 0.02 s after the last, fifty times within the limit, and all of
        // them take twice the limit. The raw replies close their connection after them; this
        // whole one says so, else the next GET, which is never sent twice, could go out on it and
        // fail.
        {"headers trickle", FakeReply{.raw = "HTTP/1.1 200 OK\r\nX-Pad: " + pad +
                                             "\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok",
                                      .trickle = 0.02},
         std::nullopt, 200, "ok", kFar, 1.0},
        // The headers at once, then a body whose bytes keep coming (for 1,000 s), so only the
        // whole-transfer limit ends it.
        {"trickle without end",
         FakeReply{.raw = trickledHead + std::string(100000, 'x'), .trickle = 0.01, .trickleFrom = trickledHead.size()},
         ErrorCode::TimedOut, 200, "", 3},
        {"silent after headers", FakeReply{.body = std::string(100, 'x'), .stallAfter = 0}, ErrorCode::NoProgress, 200,
         "", kFar, 1.0},
        {"garbage status line", FakeReply{.raw = "GARBAGE NOT HTTP\r\n\r\n"}, ErrorCode::ProtocolError},
        // Refused for its size, however long the megabyte takes to arrive.
        {"1 MB header line", FakeReply{.raw = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'b') + "\r\n\r\n"},
         ErrorCode::BodyTooLarge, 200},
        {"reset", FakeReply{.reset = true}, ErrorCode::ConnectionLost},
        {"length lies", FakeReply{.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"},
         ErrorCode::ConnectionLost, 200},
    };
    for (const auto& c : cases) {
        service.reply("get_message", c.reply);
        auto request = net::frameRequest(Method::Get, service.appBase(), "get_message");
        request.timeout = c.timeout;
        request.noProgressTimeout = c.noProgress;
        auto response = fetch(request);
        EXPECT_EQ(response.error ? std::optional(response.error->code) : std::nullopt, c.error)
            << c.name << ": " << (response.error ? response.error->message : "");
        EXPECT_EQ(response.status, c.status) << c.name;
        EXPECT_EQ(response.body, c.body) << c.name;
    }

    net::Request refused;
    refused.url = "http://127.0.0.1:" + std::to_string(httpTestClosedPort()) + "/app/get_message";
    auto response = fetch(refused);
    ASSERT_TRUE(response.error);
    EXPECT_EQ(response.error->code, ErrorCode::CannotConnect);
}

TEST_F(HttpClientTest, BlockingTransfersAlwaysEndWithinTheClientLimit) {
    service.reply("trickle",
                  FakeReply{.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'x'),
                            .trickle = 0.01});
    net::HttpClient client(net::HttpClient::Config{.timeout = 0.4});
    std::optional<net::Response> plain, unlimited;
    std::atomic<int> finished{0};
    base::DispatchQueue::global()->async([&] {
        plain = client.sendSynchronously(net::syncRequest(service.appBase() + "trickle"));
        auto request = net::syncRequest(service.appBase() + "trickle");
        request.timeout = 0.0;  // asks for none: a blocking transfer gets the client's
        unlimited = client.sendSynchronously(request);
        ++finished;
    });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return finished == 1; }));
    for (const auto& response : {*plain, *unlimited}) {
        ASSERT_TRUE(response.error);
        EXPECT_EQ(response.error->code, ErrorCode::TimedOut) << response.error->message;
        EXPECT_TRUE(response.body.empty());
    }
}

// The service read the request, then reset the connection instead of answering: it may have
// stored it. A request that changes data goes out once and fails once; only the user sends it
// again. The connection the first request left open would otherwise tempt the transport into
// sending the same request again on a fresh one.
TEST_F(HttpClientTest, ARequestTheServiceMayHaveStoredIsNeverSentTwice) {
    service.reply("show_article", FakeReply::json(R"({"status":true})"));
    service.reply("publish", FakeReply{.reset = true});
    net::MultipartForm form;
    form.addField("description", "一张漫画");
    form.addFile("uploadfile", "uploadfile.jpeg", "image/jpeg", std::string(70000, '\x01'));
    struct Case {
        const char* name;
        net::Request request;
    } cases[] = {
        {"frame POST", net::frameRequest(Method::Post, service.appBase(), "publish", R"({"title":"t"})")},
        {"upload", form.request(service.appBase() + "publish")},
        {"GET that writes", net::frameRequest(Method::Get, service.appBase(), "publish", R"({"article_id":1})")},
    };
    for (auto& c : cases) {
        // A kept-alive connection to reuse.
        EXPECT_TRUE(fetch(net::frameRequest(Method::Get, service.appBase(), "show_article")).ok2xx()) << c.name;
        service.clearRequests();
        int failures = 0;
        auto response = await([&](auto done) {
            net::HttpClient::shared().send(c.request, [&, done](net::Response r) {
                if (r.error) ++failures;
                done(std::move(r));
            });
        });
        EXPECT_EQ(service.requestsFor("publish").size(), 1u) << c.name;
        EXPECT_EQ(failures, 1) << c.name;
        ASSERT_TRUE(response.error) << c.name;
        EXPECT_EQ(response.error->code, ErrorCode::ConnectionLost) << c.name << ": " << response.error->message;
    }
}

TEST_F(HttpClientTest, RepliesInFlightShareOneMemoryBudget) {
    // Headers count too (about 150 bytes a reply here).
    net::MemoryBudget budget(1500);
    net::HttpClient client(net::HttpClient::Config{.budget = &budget});
    service.reply("held", FakeReply{.body = std::string(800, 'h'), .stallAfter = 800, .noLength = true});
    service.reply("chunked", FakeReply{.body = std::string(800, 'c'), .noLength = true});
    service.reply("declared", FakeReply::text(std::string(1600, 'd')));
    service.reply("small", FakeReply::text(std::string(300, 's')));

    // Waits for the completion only: the held transfer stays outstanding work meanwhile.
    auto get = [&](const char* action) {
        std::optional<net::Response> got;
        client.send(net::frameRequest(Method::Get, service.appBase(), action),
                    [&](net::Response response) { got = std::move(response); });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return got.has_value(); }));
        return got.value_or(net::Response{});
    };
    // A declared length over the budget fails at once, though far under the per-request cap.
    auto declared = get("declared");
    ASSERT_TRUE(declared.error);
    EXPECT_EQ(declared.error->code, ErrorCode::BodyTooLarge);
    EXPECT_EQ(budget.inUse(), 0u);

    std::optional<net::Response> held;
    auto handle = client.send(net::frameRequest(Method::Get, service.appBase(), "held"),
                              [&](net::Response response) { held = std::move(response); });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return budget.inUse() >= 800; }));
    auto over = get("chunked");
    ASSERT_TRUE(over.error);
    EXPECT_EQ(over.error->code, ErrorCode::BodyTooLarge);
    EXPECT_EQ(get("small").body, std::string(300, 's')) << "what fits beside it still goes";

    handle.cancel();
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return held.has_value(); }));
    EXPECT_EQ(budget.inUse(), 0u) << "an ended transfer gives its bytes back";
    auto again = get("chunked");
    EXPECT_FALSE(again.error);
    EXPECT_EQ(again.body, std::string(800, 'c'));
    EXPECT_EQ(budget.inUse(), 0u);
}

// A reply costs what its buffers hold: the body is still held on its way to the completion,
// and a body without a declared length that moves into a larger buffer holds both for a moment.
TEST_F(HttpClientTest, TheBudgetCountsWhatAReplyReallyHolds) {
    service.reply("declared", FakeReply::text(std::string(100000, 'd')));
    service.reply("chunked", FakeReply{.body = std::string(100000, 'c'), .noLength = true});

    net::MemoryBudget roomy(1 << 20);
    net::HttpClient client(net::HttpClient::Config{.budget = &roomy});
    size_t heldInCompletion = 0;
    auto whole = await([&](auto done) {
        client.send(net::frameRequest(Method::Get, service.appBase(), "declared"), [&, done](net::Response r) {
            heldInCompletion = roomy.inUse();
            done(std::move(r));
        });
    });
    EXPECT_EQ(whole.body.size(), 100000u);
    EXPECT_GE(heldInCompletion, 100000u) << "the body reaching its completion is still charged";
    EXPECT_EQ(roomy.inUse(), 0u);

    // 100000 bytes arrive in pieces of at most 16 KiB into a buffer that doubles (to the
    // request's cap at the last step): the move into the last buffer holds 25000–50000 bytes
    // beside its 100000.
    struct Case {
        size_t budget;
        bool whole;
    } cases[] = {{120000, false}, {160000, true}};
    for (const auto& c : cases) {
        net::MemoryBudget budget(c.budget);
        net::HttpClient tight(net::HttpClient::Config{.budget = &budget});
        auto request = net::frameRequest(Method::Get, service.appBase(), "chunked");
        request.maxBodyBytes = 100000;
        auto response = fetch(request, tight);
        EXPECT_EQ(!response.error, c.whole) << c.budget;
        EXPECT_EQ(response.body.size(), c.whole ? 100000u : 0u) << c.budget;
        if (response.error) {
            EXPECT_EQ(response.error->code, ErrorCode::BodyTooLarge) << c.budget;
        }
        EXPECT_EQ(budget.inUse(), 0u) << c.budget;
    }
}

// Large replies' buffers go back to the system once handed over. As glibc comes, freeing the
// first one's largest buffer raises the size from which blocks are mapped on their own, so the
// buffers of the next ones (a body without a length moving into ever larger ones) come from the
// heap and some 8 MiB of them stay resident after a burst of three; the app's setting and its
// trim after a large buffer keep that to what the connections themselves hold.
TEST_F(HttpClientTest, LargeRepliesGiveTheirBuffersBackOnceHandedOver) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
#endif
    base::configureAllocator();  // as the app's main does
    // Its connection closes after each reply, so the service lets go of what it sent.
    test::FakeService closing(test::FakeService::Options{.keepAlive = false});
    closing.reply("big", FakeReply{.body = std::string(12 << 20, 'b'), .noLength = true});
    closing.reply("small", FakeReply::text("s"));
    fetch(net::frameRequest(Method::Get, closing.appBase(), "small"));  // connections and threads made
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle());
    const size_t before = base::residentBytes();
    EXPECT_EQ(fetch(net::frameRequest(Method::Get, closing.appBase(), "big")).body.size(), size_t{12} << 20);
    // Then three at once, their buffers side by side.
    std::vector<size_t> sizes;
    for (int i = 0; i < 3; ++i) {
        net::HttpClient::shared().send(net::frameRequest(Method::Get, closing.appBase(), "big"),
                                       [&](net::Response response) { sizes.push_back(response.body.size()); });
    }
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return sizes.size() == 3; }));
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle());
    EXPECT_EQ(sizes, std::vector<size_t>(3, size_t{12} << 20));
    const size_t after = base::residentBytes();
    EXPECT_LT(after, before + (size_t{6} << 20)) << "resident before " << (before >> 20) << " MiB, after " << (after >> 20)
                                                  << " MiB";
}

}  // namespace
