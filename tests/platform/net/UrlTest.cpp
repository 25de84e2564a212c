#include <gtest/gtest.h>

#include "platform/net/Url.h"

namespace {

TEST(Url, FormFieldEncodingEscapesSeparatorsAndRoundTrips) {
    struct Case {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"two words", "two+words"},
        {"{\"content\":\"好\"}", "%7B%22content%22%3A%22%E5%A5%BD%22%7D"},
        {"keep*-._", "keep*-._"},
        {"100%", "100%25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::formEncode(c.text), c.encoded) << c.text;
        EXPECT_EQ(net::formDecode(net::formEncode(c.text)), c.text) << c.text;
    }
    EXPECT_EQ(net::formDecode("a+b%2"), "a b%2");  // a broken escape stays as it is
    auto fields = net::parseForm("value=%7B%7D&x=1+2&flag&=v");
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"value", "{}"}));
    EXPECT_EQ(fields[1].second, "1 2");
    EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"flag", ""}));
}

TEST(Url, WholeAddressEscapingKeepsSeparatorsAndIsIdempotent) {
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"http://h/app/check_progress?value={\"theme_id\":7}",
         "http://h/app/check_progress?value=%7B%22theme_id%22:7%7D"},
        {"http://h/app/show?value={\"page\":1, \"theme_id\":2}",
         "http://h/app/show?value=%7B%22page%22:1,%20%22theme_id%22:2%7D"},
        {"http://h/pics/表情 1.png", "http://h/pics/%E8%A1%A8%E6%83%85%201.png"},
        {"http://h/a%20b?x=1&y=2#top", "http://h/a%20b?x=1&y=2#top"},  // already escaped: unchanged
        {"http://h/100%", "http://h/100%25"},
        {"http://h/a|b\\c^`<>", "http://h/a%7Cb%5Cc%5E%60%3C%3E"},
        {"http://[::1]:8080/x", "http://[::1]:8080/x"},
    };
    for (const auto& c : cases) {
        std::string once = net::escapeUrl(c.text);
        EXPECT_EQ(once, c.escaped) << c.text;
        EXPECT_EQ(net::escapeUrl(once), once) << c.text;
    }
    EXPECT_EQ(net::escapeUrl("http://h/a,b", ","), "http://h/a%2Cb");
    EXPECT_EQ(net::escapeUrl("http://h/a\r\nb"), "http://h/a%0D%0Ab");
}

TEST(Url, BaseAndPathJoinByPlainConcatenation) {
    EXPECT_EQ(net::joinUrl("http://h/app/", "show_article"), "http://h/app/show_article");
    EXPECT_EQ(net::joinUrl("http://h/app/", "/upload/a.jpg"), "http://h/app//upload/a.jpg");
    EXPECT_EQ(net::joinUrl("http://h", "upload/a.jpg"), "http://hupload/a.jpg");
}

TEST(Url, ParseTakesOnlyWellFormedHttpAddresses) {
    struct Case {
        const char* text;
        std::optional<net::ErrorCode> error;
    } cases[] = {
        {"http://example.com/a?b=1", std::nullopt},
        {"HTTPS://Example.COM:8443/", std::nullopt},
        {"file:///etc/passwd", net::ErrorCode::UnsupportedScheme},
        {"ftp://example.com/x", net::ErrorCode::UnsupportedScheme},
        {"gopher://example.com/", net::ErrorCode::UnsupportedScheme},
        {"javascript:alert(1)", net::ErrorCode::UnsupportedScheme},
        {"http://example.com/a\r\nX-Evil: 1", net::ErrorCode::InvalidUrl},
        {"http://example.com/a\tb", net::ErrorCode::InvalidUrl},
        {"http://example.com/a b", net::ErrorCode::InvalidUrl},
        {"http://example.com/表情.png", net::ErrorCode::InvalidUrl},
        {"example.com/x", net::ErrorCode::InvalidUrl},
        {"", net::ErrorCode::InvalidUrl},
        // User information is never taken, whatever its shape.
        {"http://user:pass@example.com/a.png", net::ErrorCode::InvalidUrl},
        {"https://user@example.com/", net::ErrorCode::InvalidUrl},
        {"http://:pass@example.com/", net::ErrorCode::InvalidUrl},
        {"http://@example.com/", net::ErrorCode::InvalidUrl},
        {"http://example.com@evil.example/", net::ErrorCode::InvalidUrl},
        {"HTTP://u%40x:p@example.com:8080/", net::ErrorCode::InvalidUrl},
        {"http://user;auth=basic@example.com/", net::ErrorCode::InvalidUrl},
        {"http://a@b@example.com/", net::ErrorCode::InvalidUrl},
        // "@" after the host is part of the path, query or fragment.
        {"http://example.com/u@x.png?mail=a@b.c#at@", std::nullopt},
    };
    for (const auto& c : cases) {
        net::NetError why;
        auto url = net::Url::parse(c.text, &why);
        EXPECT_EQ(url.has_value(), !c.error) << c.text;
        if (c.error && !url) {
            EXPECT_EQ(why.code, *c.error) << c.text;
        }
    }
    auto url = net::Url::parse("HTTPS://Example.COM:8443/p/q?x=1");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "example.com");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/p/q");
    EXPECT_EQ(url->query, "x=1");
    EXPECT_EQ(net::Url::parse("http://a.com")->path, "/");
    EXPECT_EQ(net::Url::parse("http://a.com/")->port, 80);
}

TEST(Url, LastPathComponentIsASafeFileName) {
    struct Case {
        const char* address;
        std::optional<std::string> name;
    } cases[] = {
        {"http://h/app/upload/pack%20one.zip", "pack one.zip"},
        {"http://h/app/upload/%E8%A1%A8.zip?v=2#x", "表.zip"},
        {"http://h/dir/", "dir"},
        {"upload/a.png", "a.png"},
        {"http://h/a/..", std::nullopt},
        {"http://h/a/%2E%2E", std::nullopt},
        {"http://h/a/..%2F..%2Fetc", std::nullopt},
        {"http://h/a/x%00y", std::nullopt},
        {"http://h", std::nullopt},
        {"http://h/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(net::lastPathComponent(c.address), c.name) << c.address;
}

}  // namespace
