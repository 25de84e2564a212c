#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/JsonDate.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CookieJar.h"
#include "platform/net/Url.h"
#include "support/TestEnv.h"

using net::Cookie;
using net::CookieJar;

namespace {

class CookieJarTest : public ::testing::Test {
protected:
    CookieJar jar;
    double now() const { return base::Clock::shared().wallNow(); }
    std::optional<Cookie> parse(const char* line, const char* url) {
        return Cookie::parseSetCookie(line, *net::Url::parse(url), now());
    }
};

TEST_F(CookieJarTest, SetCookieLinesFollowTheDomainAndPathRules) {
    struct Case {
        const char* line;
        const char* from;
        bool stored;
        const char* domain;
        bool hostOnly;
        const char* path;
    } cases[] = {
        {"sid=1", "http://api.example.com/app/login", true, "api.example.com", true, "/app"},
        {"sid=1; Path=/", "http://api.example.com/app/login", true, "api.example.com", true, "/"},
        {"sid=1; Path=relative", "http://api.example.com/app/login", true, "api.example.com", true, "/app"},
        {"sid=1; Domain=.Example.com", "http://api.example.com/", true, "example.com", false, "/"},
        {"sid=1; Domain=api.example.com", "http://api.example.com/x", true, "api.example.com", false, "/"},
        {"sid=1; Domain=other.com", "http://api.example.com/", false, "", false, ""},
        {"sid=1; Domain=com", "http://api.example.com/", false, "", false, ""},
        {"sid=1; Domain=le.com", "http://example.com/", false, "", false, ""},
        {"sid=1; Domain=127.0.0.1", "http://127.0.0.1/", true, "127.0.0.1", true, "/"},
        {"sid=1; Domain=0.0.1", "http://127.0.0.1/", false, "", false, ""},
        {"no_equals_sign", "http://example.com/", false, "", false, ""},
        {"=value_only", "http://example.com/", false, "", false, ""},
    };
    for (const auto& c : cases) {
        auto cookie = parse(c.line, c.from);
        ASSERT_EQ(cookie.has_value(), c.stored) << c.line;
        if (!cookie) continue;
        EXPECT_EQ(cookie->domain, c.domain) << c.line;
        EXPECT_EQ(cookie->hostOnly, c.hostOnly) << c.line;
        EXPECT_EQ(cookie->path, c.path) << c.line;
    }
}

TEST_F(CookieJarTest, ExpiryAttributesAreReadAgainstTheWallClock) {
    auto session = parse("a=1", "http://h.com/");
    EXPECT_TRUE(session->isSessionOnly());
    auto maxAge = parse("a=1; Max-Age=60; Expires=Wed, 09 Jun 2100 10:18:14 GMT", "http://h.com/");
    EXPECT_DOUBLE_EQ(*maxAge->expires, now() + 60);  // Max-Age wins over Expires
    auto expires = parse("a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT", "http://h.com/");
    EXPECT_DOUBLE_EQ(*expires->expires, 4116219494.0);
    auto oldStyle = parse("a=1; expires=Thursday, 01-Jan-70 00:00:01 GMT", "http://h.com/");
    EXPECT_DOUBLE_EQ(*oldStyle->expires, 1.0);
    auto unreadable = parse("a=1; Expires=tomorrow", "http://h.com/");
    EXPECT_TRUE(unreadable->isSessionOnly());
}

TEST_F(CookieJarTest, CookiesGoOnlyToTheHostsAndPathsThatMayHaveThem) {
    jar.storeSetCookieHeaders({"host=1; Path=/", "dom=2; Domain=example.com; Path=/", "deep=3; Path=/app",
                               "sec=4; Secure; Path=/"},
                              "https://example.com/app/login");
    struct Case {
        const char* url;
        const char* header;
    } cases[] = {
        {"https://example.com/app/x", "deep=3; host=1; dom=2; sec=4"},
        {"http://example.com/app", "deep=3; host=1; dom=2"},
        {"http://example.com/apple", "host=1; dom=2"},
        {"http://api.example.com/app/x", "dom=2"},
        {"http://badexample.com/", ""},
        {"http://localhost/", ""},
        {"http://127.0.0.1/", ""},
        {"file:///app/x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(jar.cookieHeaderForUrl(c.url), c.header) << c.url;
}

// Cookies know no ports (RFC 6265): an ordinary request to another port of a host gets its
// cookies. Web pages of other origins ask for them with the service's host withheld, and may
// not set what would reach it.
TEST_F(CookieJarTest, AWithheldHostKeepsItsCookiesFromOtherOriginsAndOtherOriginsCannotSetThem) {
    jar.storeSetCookieHeaders({"session=abc; Path=/", "wide=1; Domain=example.com; Path=/"},
                              "http://api.example.com:8080/app/");
    jar.storeSetCookieHeaders({"own=2; Path=/"}, "http://m.example.com/");
    struct Case {
        const char* url;
        const char* withheld;
        const char* header;
    } cases[] = {
        {"http://api.example.com:9999/", "", "session=abc; wide=1"},
        {"http://api.example.com:9999/", "api.example.com", ""},
        {"http://m.example.com/", "api.example.com", "own=2"},
        {"http://m.example.com/", "", "wide=1; own=2"},
        {"http://api.example.com:8080/app/", "", "session=abc; wide=1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jar.cookieHeaderForUrl(c.url, c.withheld), c.header) << c.url << " withholding " << c.withheld;
    }

    EXPECT_EQ(jar.storeSetCookieHeaders({"session=evil; Path=/", "theme=dark; Path=/"}, "http://api.example.com:9999/",
                                        "api.example.com"),
              0u);
    EXPECT_EQ(jar.storeSetCookieHeaders({"wide=evil; Domain=example.com; Path=/", "m=3; Path=/"}, "http://m.example.com/",
                                        "api.example.com"),
              1u);
    EXPECT_EQ(jar.cookieHeaderForUrl("http://api.example.com:8080/app/"), "session=abc; wide=1");
    EXPECT_EQ(jar.cookieHeaderForUrl("http://m.example.com/", "api.example.com"), "own=2; m=3");
}

TEST_F(CookieJarTest, ReplacingDeletingAndExpiring) {
    jar.storeSetCookieHeaders({"sid=old; Path=/", "keep=1; Path=/; Max-Age=60"}, "http://127.0.0.1/");
    jar.storeSetCookieHeaders({"sid=new; Path=/"}, "http://127.0.0.1/");
    jar.storeSetCookieHeaders({"other=1; Path=/"}, "http://localhost/");
    EXPECT_EQ(jar.cookieHeaderForUrl("http://127.0.0.1/"), "sid=new; keep=1");

    base::RunLoop::main().advance(61);
    EXPECT_EQ(jar.cookieHeaderForUrl("http://127.0.0.1/"), "sid=new");
    jar.storeSetCookieHeaders({"sid=gone; Path=/; Max-Age=0"}, "http://127.0.0.1/");
    EXPECT_EQ(jar.cookieHeaderForUrl("http://127.0.0.1/"), "");

    jar.storeSetCookieHeaders({"a=1; Path=/", "b=2; Path=/x"}, "http://127.0.0.1:8080/");
    EXPECT_EQ(jar.deleteCookiesForHost("127.0.0.1"), 2u);
    EXPECT_EQ(jar.cookies().size(), 1u);
    EXPECT_EQ(jar.cookieHeaderForUrl("http://localhost/"), "other=1");
    jar.deleteCookie(jar.cookies().front());
    EXPECT_TRUE(jar.cookies().empty());
}

TEST_F(CookieJarTest, SetCookiesForAUrlSkipsCookiesOfOtherHosts) {
    Cookie mine{.name = "a", .value = "1", .domain = "127.0.0.1"};
    Cookie theirs{.name = "b", .value = "2", .domain = "example.com"};
    EXPECT_EQ(jar.setCookies({mine, theirs}, "http://127.0.0.1:9/app/"), 1u);
    EXPECT_EQ(jar.cookieHeaderForUrl("http://127.0.0.1/"), "a=1");
}

TEST_F(CookieJarTest, PropertiesRoundTripAndRefuseWhatCannotBeSent) {
    Cookie c{.name = "PHPSESSID", .value = "abc123", .domain = "example.com", .path = "/",
             .expires = now() + 3600, .hostOnly = false, .secure = true, .httpOnly = true, .created = now()};
    nlohmann::json p = c.properties();
    EXPECT_EQ(p["Domain"], ".example.com");
    EXPECT_EQ(p["Secure"], "TRUE");
    EXPECT_EQ(base::jsonToDate(p["Expires"]), c.expires);
    auto back = Cookie::fromProperties(nlohmann::json::parse(p.dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, c.name);
    EXPECT_EQ(back->domain, c.domain);
    EXPECT_FALSE(back->hostOnly);
    EXPECT_EQ(back->expires, c.expires);
    EXPECT_TRUE(back->secure && back->httpOnly);

    auto hostOnly = Cookie::fromProperties({{"Name", "a"}, {"Value", "1"}, {"Domain", "127.0.0.1"}});
    ASSERT_TRUE(hostOnly);
    EXPECT_TRUE(hostOnly->hostOnly);
    EXPECT_EQ(hostOnly->path, "/");
    EXPECT_TRUE(hostOnly->isSessionOnly());

    const nlohmann::json refused[] = {
        {{"Value", "1"}, {"Domain", "h"}},
        {{"Name", "a"}, {"Domain", "h"}},
        {{"Name", "a"}, {"Value", "1"}},
        {{"Name", "a"}, {"Value", "1\r\nX: y"}, {"Domain", "h"}},
        {{"Name", "a;b"}, {"Value", "1"}, {"Domain", "h"}},
        {{"Name", "a"}, {"Value", 1}, {"Domain", "h"}},
        {{"Name", "a"}, {"Value", "1"}, {"Domain", "h/x"}},
        nlohmann::json::array(),
        nullptr,
    };
    for (const auto& p2 : refused) EXPECT_FALSE(Cookie::fromProperties(p2)) << p2.dump();
}

TEST_F(CookieJarTest, StoredValuesNeverReachTheLog) {
    jar.storeSetCookieHeaders({"sid=s3cr3t-session; Path=/"}, "http://127.0.0.1/");
    base::LogCapture capture;
    base::Log::linef("sending %s", jar.cookieHeaderForUrl("http://127.0.0.1/").c_str());
    EXPECT_FALSE(capture.contains("s3cr3t-session"));
}

TEST_F(CookieJarTest, AHostileReplyCannotFillMemory) {
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) lines.push_back("c" + std::to_string(i) + "=1; Path=/");
    lines.push_back("big=" + std::string(5000, 'x'));
    jar.storeSetCookieHeaders(lines, "http://127.0.0.1/");
    EXPECT_EQ(jar.cookies().size(), CookieJar::kMaxPerDomain);
}

}  // namespace
