#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/net/CookieJar.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "support/FakeService.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"

namespace webview_test {

using test::FakeReply;
using ui::WebError;
using ui::WebViewNavigationType;

// Records the delegate calls; allows only the paths in `allowedPaths` (every path when empty),
// like the vote page that treats any other navigation as a share.
struct PageRecorder : ui::WebViewDelegate {
    std::vector<std::string> events;
    std::vector<std::string> allowedPaths;

    bool shouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest& request,
                                    WebViewNavigationType type) override {
        const std::string path = request.mainDocumentPath();
        const bool allow = allowedPaths.empty() ||
                           std::find(allowedPaths.begin(), allowedPaths.end(), path) != allowedPaths.end();
        events.push_back(std::string(type == WebViewNavigationType::LinkClicked ? "ask link " : "ask ") + path +
                         (allow ? "" : " -> cancel"));
        return allow;
    }
    void webViewDidStartLoad(ui::WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { events.push_back("finish"); }
    void didFailLoadWithError(ui::WebView&, const WebError& error) override {
        events.push_back("fail " + std::to_string(static_cast<int>(error.kind)));
    }
};

struct WebViewTest : ::testing::Test {
    test::FakeService service;
    std::shared_ptr<ui::WebView> web = std::make_shared<ui::WebView>(gfx::Rect(0, 0, 375, 603));
    std::shared_ptr<PageRecorder> page = std::make_shared<PageRecorder>();

    void SetUp() override {
        // The fake service is the service: its origin is the one allowed by default.
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        web->setDelegate(page);
    }
    void settle() {
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return !web->isLoading(); }));
        base::RunLoop::main().runUntilIdle();
    }
    static std::string failed(WebError::Kind kind) { return "fail " + std::to_string(static_cast<int>(kind)); }
};

FakeReply pictureReply(int width, int height, const gfx::Color& color, double delay = 0) {
    auto bytes = gfx::Image::filled(width, height, color).pngData();
    FakeReply reply = FakeReply::text(std::string(bytes.begin(), bytes.end()), "image/png");
    reply.delay = delay;
    return reply;
}

bool pixelIs(const gfx::Image& image, int x, int y, const gfx::Color& color) {
    return image.pixelARGB(x, y) == gfx::Image::filled(1, 1, color).pixelARGB(0, 0);
}

// Line heights are set, so the page's height is plain arithmetic: heading 40, paragraph 30,
// the red picture 50 (declared), the link's line 30, then the blue picture at its own
// 80 x 40 once it has arrived.
constexpr const char* kSmallPage = R"(<html><head><title>小页面</title><style>
body { margin: 0; font-size: 20px; }
h1 { font-size: 30px; line-height: 40px; margin: 0; }
p { line-height: 30px; margin: 0; }
img { display: block; }
</style></head><body>
<h1>标题</h1>
<p>一段文字</p>
<img src="/pics/red.png" width="100" height="50">
<p><a href="next.html">下一页</a></p>
<img src="/pics/blue.png">
<script>document.body.innerHTML = "scripts never run";</script>
</body></html>)";

struct WebPageTest : WebViewTest {
    void SetUp() override {
        WebViewTest::SetUp();
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
        net::ImageLoader::setShared(std::make_shared<net::ImageLoader>());
        service.replyAt("/h5/small.html", FakeReply::text(kSmallPage));
        service.replyAt("/h5/next.html", FakeReply::text("<p>第二页</p>"));
        service.replyAt("/pics/red.png", pictureReply(100, 50, gfx::Color::red()));
        service.replyAt("/pics/blue.png", pictureReply(80, 40, gfx::Color::blue(), 0.3));
    }
    void TearDown() override {
        gfx::TextMeasurer::setCurrent(nullptr);
        net::ImageLoader::setShared(nullptr);
    }
    size_t requestsFor(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : service.requests()) n += r.path == path;
        return n;
    }
};

TEST_F(WebPageTest, SmallPageIsLaidOutAndDrawnAndGrowsWhenAPictureArrives) {
    web->loadRequest(service.url("h5/small.html"));
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return !web->isLoading(); }));
    ASSERT_TRUE(web->hasPage());
    EXPECT_EQ(web->pageTitle(), "小页面");
    // The blue picture is still on its way: it takes no room yet.
    EXPECT_EQ(web->pageSize(), gfx::Size(375, 150));
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(page->events, (std::vector<std::string>{"ask /h5/small.html", "start", "finish"}));
    EXPECT_EQ(web->pendingPictureCount(), 0u);
    EXPECT_EQ(web->pageSize(), gfx::Size(375, 190));
    EXPECT_EQ(web->scrollView()->contentSize(), gfx::Size(375, 190));

    const gfx::Image shot = ui::renderView(*web, 1.0);
    EXPECT_TRUE(pixelIs(shot, 50, 95, gfx::Color::red()));    // 70..120 down, 100 across
    EXPECT_TRUE(pixelIs(shot, 40, 170, gfx::Color::blue()));  // 150..190 down, 80 across
    EXPECT_TRUE(pixelIs(shot, 200, 95, gfx::Color::white()));
    EXPECT_TRUE(pixelIs(shot, 40, 250, gfx::Color::white()));
    int inked = 0;  // the heading's glyphs
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) inked += !pixelIs(shot, x, y, gfx::Color::white());
    }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(web->linkAtPoint({30, 135}), service.url("h5/next.html"));
    EXPECT_EQ(web->linkAtPoint({30, 95}), "");
}

TEST_F(WebPageTest, LinkTapAsksTheDelegateThenLoadsAndARefusedTapLoadsNothing) {
    test::UiDriver d;
    auto screen = std::make_shared<ui::ViewController>();
    screen->view()->addSubview(web);
    d.show(screen);
    web->loadRequest(service.url("h5/small.html"));
    d.waitFor([&] { return !web->isLoading(); });
    d.settle();
    const gfx::Point link = web->convertPointToView({30, 135}, nullptr);

    page->allowedPaths = {"/h5/small.html"};
    page->events.clear();
    d.tapAt(link);
    EXPECT_EQ(page->events, (std::vector<std::string>{"ask link /h5/next.html -> cancel"}));
    EXPECT_EQ(requestsFor("/h5/next.html"), 0u);
    EXPECT_EQ(web->request().url, service.url("h5/small.html"));
    EXPECT_EQ(web->pageTitle(), "小页面");

    page->allowedPaths.clear();
    page->events.clear();
    d.tapAt(link);
    d.waitFor([&] { return !web->isLoading(); });
    d.settle();
    EXPECT_EQ(page->events, (std::vector<std::string>{"ask link /h5/next.html", "start", "finish"}));
    EXPECT_EQ(requestsFor("/h5/next.html"), 1u);
    EXPECT_EQ(web->request().url, service.url("h5/next.html"));
    // A tap beside the links is no navigation.
    page->events.clear();
    d.tapAt(web->convertPointToView({300, 10}, nullptr));
    EXPECT_TRUE(page->events.empty());
}

// Hostile replies: each loads within the limits or fails as unreadable; none may crash, and
// the page shown before stays when a load fails.
TEST_F(WebPageTest, HostilePagesLoadWithinLimitsOrFailCleanly) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<div>";
    std::string justDeepEnough;
    for (int i = 0; i < 120; ++i) justDeepEnough += "<div><span>层";
    std::string manyElements;
    for (int i = 0; i < 30000; ++i) manyElements += "<i>x</i>";
    const std::string tenMegabytes(10u << 20, 'a');
    std::string manyParagraphs;  // unclosed <p> and <li> close themselves: no nesting
    for (int i = 0; i < 2000; ++i) manyParagraphs += "<p>段落<ul><li>一<li>二</ul>";
    const std::string soup =
        "<html><body><div><p><b><i>粗斜</div></b><table><td>格<tr></p><<<>>>"
        "<a href=\"x\"<img src=><font size=99999999999>大</font><div style=\"width:-5px;height:1e30px;"
        "font-size:999999px\">巨</div><!-- 没有结束的注释 <p>";
    const std::string binary("\x89PNG\r\n\x1a\n\0\0\xff\xfe\xc3\x28", 14);

    struct Case {
        const char* name;
        std::string body;
        std::string type;
        std::string outcome;  // "finish", or the failure kind
    };
    const Case cases[] = {
        {"deep nesting", deep, "text/html", failed(WebError::Kind::UnreadablePage)},
        {"nesting within the limit", justDeepEnough, "text/html", "finish"},
        {"too many elements", manyElements, "text/html", failed(WebError::Kind::UnreadablePage)},
        {"10 MB of text", tenMegabytes, "text/html", failed(WebError::Kind::Transfer)},
        {"self-closing paragraphs", manyParagraphs, "text/html", "finish"},
        {"tag soup", soup, "text/html", "finish"},
        {"binary as html", binary, "text/html", "finish"},
        {"invalid UTF-8", "<p>\xff\xfe\xc3\x28\xe5\x9d 坏</p>", "text/html", "finish"},
        {"binary", binary, "application/octet-stream", failed(WebError::Kind::UnreadablePage)},
        {"plain text", "<b>不是标签</b>", "text/plain; charset=utf-8", "finish"},
    };
    web->loadRequest(service.url("h5/small.html"));
    settle();
    for (const auto& c : cases) {
        service.replyAt("/h5/hostile.html", FakeReply::text(c.body, c.type));
        page->events.clear();
        const size_t parsedOnMain = ui::HtmlDocument::mainThreadParsedBytes();
        const size_t laidOutOnMain = ui::HtmlDocument::mainThreadLayouts();
        web->loadRequest(service.url("h5/hostile.html"));
        settle();
        // Read and laid out off the main thread: none of it holds the screens.
        EXPECT_EQ(ui::HtmlDocument::mainThreadParsedBytes() - parsedOnMain, 0u) << c.name << ": parsed on the main thread";
        EXPECT_EQ(ui::HtmlDocument::mainThreadLayouts() - laidOutOnMain, 0u) << c.name << ": laid out on the main thread";
        ASSERT_EQ(page->events.size(), 3u) << c.name;
        EXPECT_EQ(page->events[2], c.outcome) << c.name;
        ASSERT_TRUE(web->hasPage()) << c.name;
        if (c.outcome == "finish") {
            EXPECT_NE(web->pageTitle(), "小页面") << c.name;
            (void)ui::renderView(*web, 1.0);
        } else {
            EXPECT_EQ(web->pageTitle(), "小页面") << c.name;
            ASSERT_TRUE(web->lastError()) << c.name;
            EXPECT_FALSE(web->lastError()->message.empty()) << c.name;
        }
        // Back to the small page for the next case.
        web->loadRequest(service.url("h5/small.html"));
        settle();
    }
}

TEST_F(WebPageTest, AWidePageScrollsSidewaysOrIsScaledToFit) {
    service.replyAt("/h5/wide.html",
                    FakeReply::text(R"(<body style="margin:0"><div style="width:750px;height:300px;background:#ff0000"></div>)"
                                    R"(<p style="margin:0;height:100px">尾</p></body>)"));
    web->loadRequest(service.url("h5/wide.html"));
    settle();
    EXPECT_EQ(web->pageSize(), gfx::Size(750, 400));
    EXPECT_EQ(web->scrollView()->contentSize(), gfx::Size(750, 400));

    web->setScalesPageToFit(true);
    EXPECT_EQ(web->pageSize(), gfx::Size(375, 200));
    // The page at its new scale is drawn on a worker.
    settle();
    const gfx::Image shot = ui::renderView(*web, 1.0);
    EXPECT_TRUE(pixelIs(shot, 370, 145, gfx::Color::red()));
    EXPECT_TRUE(pixelIs(shot, 370, 155, gfx::Color::white()));
}

// The allow-list compares origins: the service's own (scheme, host and port) and the
// settings' entries (a bare host on its scheme's default port, "host:port", or an origin).
TEST_F(WebPageTest, AllowListComparesSchemeHostAndPort) {
    test::FakeService otherPort;  // the service's host, another port
    otherPort.replyAt("/h5/next.html", FakeReply::text("<p>别的端口</p>"));
    const std::string port = std::to_string(service.port());
    struct Case {
        const char* name;
        std::vector<std::string> settingsHosts;
        std::string url;
        std::string outcome;
    };
    const Case cases[] = {
        {"the service", {}, service.url("h5/next.html"), "finish"},
        {"another port of the service's host", {}, otherPort.url("h5/next.html"), failed(WebError::Kind::HostNotAllowed)},
        {"another host name of the service", {}, service.url("h5/next.html", "localhost"),
         failed(WebError::Kind::HostNotAllowed)},
        {"a bare host is its default port", {"LocalHost"}, service.url("h5/next.html", "localhost"),
         failed(WebError::Kind::HostNotAllowed)},
        {"host and port", {"localhost:" + port}, service.url("h5/next.html", "localhost"), "finish"},
        {"an origin", {"http://localhost:" + port}, service.url("h5/next.html", "localhost"), "finish"},
        {"an origin of the other scheme", {"https://localhost:" + port}, service.url("h5/next.html", "localhost"),
         failed(WebError::Kind::HostNotAllowed)},
    };
    for (const auto& c : cases) {
        base::Settings::shared().setValue("webAllowedHosts", nlohmann::json(c.settingsHosts));
        web->loadRequest(c.url);
        settle();
        EXPECT_EQ(page->events.back(), c.outcome) << c.name;
    }
    base::Settings::shared().setValue("webAllowedHosts", nlohmann::json::array({"LocalHost"}));
    EXPECT_EQ(ui::WebView::allowedHosts(), (std::vector<std::string>{"http://127.0.0.1:" + port, "localhost"}));

    // A page's own navigations and redirects go through the same check.
    service.replyAt("/h5/away.html", FakeReply::text("<a href=\"" + otherPort.url("h5/next.html") + "\">走</a>"));
    service.replyAt("/h5/jump", [&] {
        FakeReply reply = FakeReply::text("", "text/html", 302);
        reply.headers.emplace_back("Location", otherPort.url("h5/next.html"));
        return reply;
    }());
    web->loadRequest(service.url("h5/jump"));
    settle();
    EXPECT_EQ(page->events.back(), failed(WebError::Kind::HostNotAllowed));
    web->loadRequest(service.url("h5/away.html"));
    settle();
    web->startPageNavigation(otherPort.url("h5/next.html"));
    settle();
    EXPECT_EQ(page->events.back(), failed(WebError::Kind::HostNotAllowed));
    EXPECT_EQ(otherPort.requestCount(), 0u);
}

// Cookies know no ports, so the web view chooses them itself: the service's cookies go only
// to the service's origin, a page of another allowed origin keeps its own cookies, and
// cannot replace the service's.
TEST_F(WebPageTest, TheSessionCookieGoesOnlyToTheServiceOrigin) {
    net::CookieJar::shared().removeAll();
    net::CookieJar::shared().storeSetCookieHeaders({"session=abc; Path=/"}, service.appBase());
    test::FakeService otherPort;
    FakeReply otherPage = FakeReply::text("<p>别的端口</p>");
    otherPage.headers = {{"Set-Cookie", "session=evil; Path=/"}, {"Set-Cookie", "theme=dark; Path=/"}};
    otherPort.replyAt("/h5/other.html", otherPage);
    FakeReply localPage = FakeReply::text("<p>本机</p>");
    localPage.headers = {{"Set-Cookie", "theme=light; Path=/"}};
    service.replyAt("/h5/local.html", localPage);
    base::Settings::shared().setValue(
        "webAllowedHosts", nlohmann::json::array({"127.0.0.1:" + std::to_string(otherPort.port()),
                                                  "localhost:" + std::to_string(service.port())}));

    web->loadRequest(otherPort.url("h5/other.html"));
    settle();
    web->loadRequest(service.url("h5/local.html", "localhost"));
    settle();
    web->loadRequest(service.url("h5/local.html", "localhost"));
    settle();
    web->loadRequest(service.url("h5/next.html"));
    settle();
    EXPECT_EQ(page->events.back(), "finish");

    const auto sent = otherPort.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cookie, test::CookieHeader::Absent);
    std::vector<std::string> toService;
    for (const auto& r : service.requests()) toService.push_back(r.host.substr(0, r.host.find(':')) + " " + r.cookieValue);
    EXPECT_EQ(toService, (std::vector<std::string>{"localhost ", "localhost theme=light", "127.0.0.1 session=abc"}));
    // An ordinary request still gets what RFC 6265 gives it: the session did not change.
    EXPECT_EQ(net::CookieJar::shared().cookieHeaderForUrl(service.appBase()), "session=abc");
    net::CookieJar::shared().removeAll();
}

// A picture is decoded to cover the view's width (750 pixels here) and kept at the size the
// page shows it (scaled on a worker, so the decode goes once its copy is made). Until then it
// holds its decode, so pictures are fetched at once only while what they are expected to hold
// stays within the page's picture memory.
TEST_F(WebPageTest, PicturesAreKeptAtTheSizeThePageShowsThem) {
    std::string body = "<body style=\"margin:0\">";
    for (int i = 0; i < 5; ++i) {
        const std::string path = "/pics/big" + std::to_string(i) + ".png";
        service.replyAt(path, pictureReply(800, 800, gfx::Color::red()));
        body += "<img src=\"" + path + "\" width=\"50\" height=\"50\">";
    }
    service.replyAt("/h5/big.html", FakeReply::text(body));
    struct Case {
        size_t pictureMemory;
        size_t mostInFlight;
    };
    // 750 × 750 × 4 bytes expected of each on its way: 2,250,000.
    for (const Case c : {Case{64u << 20, 5}, Case{5000000, 2}, Case{3000000, 1}}) {
        ui::WebView::setPageLimits(ui::HtmlLimits{.maxPictureBytes = c.pictureMemory});
        net::ImageLoader::setShared(std::make_shared<net::ImageLoader>());
        web->loadRequest(service.url("h5/big.html"));
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return !web->isLoading(); }));
        size_t mostInFlight = 0;
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] {
            mostInFlight = std::max(mostInFlight, web->picturesInFlight());
            return web->pendingPictureCount() == 0;
        }));
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(mostInFlight, c.mostInFlight) << c.pictureMemory;
        // 50 points at the screen's 2 pixels a point.
        EXPECT_EQ(web->pagePictureBytes(), 5u * 100 * 100 * 4) << c.pictureMemory;
        for (int i = 0; i < 5; ++i) {
            const gfx::Image kept = web->pagePicture(service.url("pics/big" + std::to_string(i) + ".png"));
            EXPECT_EQ(kept.pixelWidth(), 100) << i;
            EXPECT_EQ(kept.pixelHeight(), 100) << i;
        }
        const gfx::Image shot = ui::renderView(*web, 1.0);
        EXPECT_TRUE(pixelIs(shot, 25, 25, gfx::Color::red()));
        EXPECT_TRUE(pixelIs(shot, 125, 25, gfx::Color::red()));
        EXPECT_TRUE(pixelIs(shot, 225, 25, gfx::Color::red()));
        EXPECT_TRUE(pixelIs(shot, 275, 25, gfx::Color::white()));
    }
}

// Past the page's picture memory a picture shows as an empty box, and the pictures not yet
// asked for are not fetched: they could only be let go.
TEST_F(WebPageTest, PicturesPastThePageMemoryAreNotFetched) {
    // Each kept as it comes, 120 × 120 pixels: 57,600 bytes; one fits.
    ui::WebView::setPageLimits(ui::HtmlLimits{.maxPictureBytes = 100000});
    std::string body = "<body style=\"margin:0\"><style>img{display:block}</style>";
    for (int i = 0; i < 4; ++i) {
        const std::string path = "/pics/large" + std::to_string(i) + ".png";
        service.replyAt(path, pictureReply(120, 120, gfx::Color::blue()));
        body += "<img src=\"" + path + "\" width=\"60\" height=\"60\">";
    }
    service.replyAt("/h5/large.html", FakeReply::text(body));
    web->loadRequest(service.url("h5/large.html"));
    settle();
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return web->pendingPictureCount() == 0; }));
    EXPECT_EQ(web->pagePictureBytes(), 120u * 120 * 4);
    EXPECT_EQ(requestsFor("/pics/large3.png"), 0u);
    EXPECT_EQ(web->pageSize().height, 4 * 60);
}

// A page's pictures and CSS backgrounds come from its own origin or the allowed ones.
TEST_F(WebPageTest, PicturesComeOnlyFromThePageOriginOrTheAllowedOnes) {
    test::FakeService otherPort;
    otherPort.replyAt("/pics/red.png", pictureReply(10, 10, gfx::Color::red()));
    const std::string port = std::to_string(service.port());
    service.replyAt("/h5/pictures.html",
                    FakeReply::text("<img src=\"/pics/red.png\"><img src=\"" + otherPort.url("pics/red.png") +
                                    "\"><div style=\"height:10px;background:url(" + service.url("pics/blue.png", "localhost") +
                                    ")\"></div><div style=\"height:10px;background-image:url('" + otherPort.url("pics/bg.png") +
                                    "')\"></div><img src=\"//localhost:" + port + "/pics/allowed.png\">"));
    service.replyAt("/pics/allowed.png", pictureReply(10, 10, gfx::Color::blue()));
    base::Settings::shared().setValue("webAllowedHosts", nlohmann::json::array({"localhost:" + port}));
    web->loadRequest(service.url("h5/pictures.html"));
    settle();
    EXPECT_EQ(page->events.back(), "finish");
    std::vector<std::string> fetched;
    for (const auto& r : service.requests()) {
        if (r.path.starts_with("/pics/")) fetched.push_back(r.host.substr(0, r.host.rfind(':')) + r.path);
    }
    std::sort(fetched.begin(), fetched.end());
    EXPECT_EQ(fetched, (std::vector<std::string>{"127.0.0.1/pics/red.png", "localhost/pics/allowed.png",
                                                 "localhost/pics/blue.png"}));
    EXPECT_EQ(otherPort.requestCount(), 0u);
}

// Pictures arriving lay the page out again on a worker, never on the main thread: once for
// those taken in while none was being laid out, then at most every half second on the clock
// while more are on their way, and once when the last has come. A new width goes the same way.
TEST_F(WebPageTest, RelayoutsRunOnAWorkerAtMostEveryHalfSecondAndOnceAtTheEnd) {
    service.replyAt("/pics/a.png", pictureReply(20, 10, gfx::Color::red()));
    service.replyAt("/pics/c.png", pictureReply(20, 20, gfx::Color::red()));
    // The slow one is held at the service until the two quick ones have been taken in, however
    // long they take.
    service.replyAt("/app/slow.png", pictureReply(20, 40, gfx::Color::blue()));
    service.hold("slow.png");
    service.replyAt("/h5/pictures.html",
                    FakeReply::text("<body style=\"margin:0\"><style>img{display:block}</style>"
                                    "<p style=\"margin:0;height:100px\">字</p>"
                                    "<img src=\"/pics/a.png\"><img src=\"/pics/c.png\"><img src=\"/app/slow.png\">"));
    const size_t mainLayoutsBefore = ui::HtmlDocument::mainThreadLayouts();
    web->loadRequest(service.url("h5/pictures.html"));
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return !web->isLoading(); }));
    EXPECT_EQ(web->pageSize().height, 100);
    // The two quick pictures: the first laid out at once, the second waits for the clock.
    EXPECT_TRUE(base::RunLoop::main().runUntil(
        [&] { return web->pendingPictureCount() == 1 && !web->isLayingOutPage(); }));
    base::RunLoop::main().runUntilIdle(0.2);
    EXPECT_EQ(web->relayoutCount(), 1u);
    const double firstHeight = web->pageSize().height;
    EXPECT_TRUE(firstHeight == 110 || firstHeight == 120) << firstHeight;
    EXPECT_DOUBLE_EQ(base::RunLoop::main().nextFireDate(), test::clock().now() + 0.5);
    // Half a second on: the second, and the slow one (which the loop waits for) once it has come.
    service.release("slow.png");
    base::RunLoop::main().advance(0.5);
    EXPECT_TRUE(base::RunLoop::main().runUntil(
        [&] { return web->pendingPictureCount() == 0 && !web->isLayingOutPage(); }));
    base::RunLoop::main().runUntilIdle();
    const size_t relayouts = web->relayoutCount();
    EXPECT_TRUE(relayouts == 2 || relayouts == 3) << relayouts;
    EXPECT_EQ(web->pageSize().height, 170);

    // A new width: laid out on a worker too, the page shown before drawn meanwhile.
    web->setFrame(gfx::Rect(0, 0, 300, 603));
    web->layoutIfNeeded();
    EXPECT_EQ(web->relayoutCount(), relayouts + 1);
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return !web->isLayingOutPage(); }));
    EXPECT_EQ(web->pageSize(), gfx::Size(300, 170));
    EXPECT_EQ(ui::HtmlDocument::mainThreadLayouts(), mainLayoutsBefore);
    const gfx::Image shot = ui::renderView(*web, 1.0);
    EXPECT_TRUE(pixelIs(shot, 10, 105, gfx::Color::red()));
    EXPECT_TRUE(pixelIs(shot, 10, 150, gfx::Color::blue()));
}

// A page scaled to fit because one box is 60,000 points wide: its text, far too small to
// read, is sketched rather than shaped; the page is drawn (on a worker) once for each tile it
// shows, four here, and a frame where nothing changed draws it not at all.
TEST_F(WebPageTest, AWidePageScaledToFitDrawsInTilesKeptWhileNothingChanges) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "<p style=\"margin:0;font-size:100px;line-height:1000px\">字字字字字字</p>";
    service.replyAt("/h5/wide.html", FakeReply::text("<body style=\"margin:0\"><div style=\"width:60000px;height:1000px;"
                                                     "background:#ff0000\"></div>" + text));
    web->setScalesPageToFit(true);
    web->loadRequest(service.url("h5/wide.html"));
    settle();
    // 81,000 points high (two lines of three characters a paragraph), at 375 / 60,000.
    EXPECT_EQ(web->pageSize(), gfx::Size(375, 506.25));
    // Drawn once for each tile: two columns, one row (a row of 187.5-point tiles at two pixels
    // a point is 699.5 points high).
    const gfx::Image first = ui::renderView(*web, 2.0);
    EXPECT_EQ(web->pageDrawCount(), 2u);
    const ui::HtmlDrawWork work = web->lastPageDrawWork();
    EXPECT_EQ(work.textRuns, 0u);
    EXPECT_EQ(work.textRunsSketched, 40u * 6);
    EXPECT_TRUE(pixelIs(first, 700, 5, gfx::Color::red()));  // the box, 6.25 points high
    int inked = 0;  // the sketched lines below it, 1.9 points long
    for (int y = 20; y < 1000; ++y) inked += !pixelIs(first, 2, y, gfx::Color::white());
    EXPECT_GE(inked, 79);
    EXPECT_TRUE(pixelIs(first, 700, 200, gfx::Color::white()));

    const gfx::Image again = ui::renderView(*web, 2.0);
    EXPECT_EQ(web->pageDrawCount(), 2u);
    EXPECT_GT(web->pageTilesReused(), 0u);
    for (int y = 0; y < 1000; y += 7) EXPECT_EQ(again.pixelARGB(2, y), first.pixelARGB(2, y)) << y;
}

TEST_F(WebViewTest, DecisionHookAllowsTheVotePageAndCancelsEveryOtherNavigation) {
    service.replyAt("/webApp/vote/stick_theme_content.html", FakeReply::text("<html>vote</html>"));
    page->allowedPaths = {"/webApp/vote/stick_theme_content.html"};

    web->loadRequest(service.url("webApp/vote/stick_theme_content.html?value=%7B%22theme_id%22:7%7D"));
    EXPECT_TRUE(web->isLoading());
    EXPECT_EQ(page->events, (std::vector<std::string>{"ask /webApp/vote/stick_theme_content.html"}));
    settle();
    EXPECT_EQ(page->events, (std::vector<std::string>{"ask /webApp/vote/stick_theme_content.html", "start", "finish"}));
    ASSERT_TRUE(web->lastResponse());
    EXPECT_EQ(web->lastResponse()->body, "<html>vote</html>");

    // The page asks for an entry share by navigating to a path that carries the entry as JSON.
    page->events.clear();
    web->startPageNavigation(service.url("webApp/vote/%7B%22article_id%22:15%7D"));
    settle();
    EXPECT_EQ(page->events, (std::vector<std::string>{"ask link /webApp/vote/{\"article_id\":15} -> cancel"}));
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(web->request().mainDocumentPath(), "/webApp/vote/stick_theme_content.html");
}

TEST_F(WebViewTest, RedirectsAreAskedAboutAndOneLoadStartsAndEndsOnce) {
    service.replyAt("/h5/old", FakeReply::text("", "text/html", 302).header("Location", "/h5/new"));
    service.replyAt("/h5/new", FakeReply::text("<html>new</html>"));
    service.replyAt("/h5/missing", FakeReply::text("not here", "text/html", 404));

    web->loadRequest(service.url("h5/old"));
    settle();
    EXPECT_EQ(page->events, (std::vector<std::string>{"ask /h5/old", "start", "ask /h5/new", "finish"}));
    EXPECT_EQ(web->request().url, service.url("h5/new"));

    // An error page is still a finished load.
    page->events.clear();
    web->loadRequest(service.url("h5/missing"));
    settle();
    EXPECT_EQ(page->events, (std::vector<std::string>{"ask /h5/missing", "start", "finish"}));
    EXPECT_EQ(web->lastResponse()->status, 404);

    // A refused redirect ends the load as a failure.
    page->events.clear();
    page->allowedPaths = {"/h5/old"};
    web->loadRequest(service.url("h5/old"));
    settle();
    EXPECT_EQ(page->events, (std::vector<std::string>{"ask /h5/old", "start", "ask /h5/new -> cancel",
                                                      failed(WebError::Kind::Cancelled)}));
}

TEST_F(WebViewTest, OnlyHttpPagesFromAllowedHostsLoad) {
    struct Case {
        const char* name;
        std::string url;
        WebError::Kind kind;
    };
    ui::WebView::setAllowedHosts({"127.0.0.1"});
    const Case cases[] = {
        {"file", "file:///etc/passwd", WebError::Kind::UnsupportedScheme},
        {"script", "javascript:alert(1)", WebError::Kind::UnsupportedScheme},
        {"ftp", "ftp://127.0.0.1/a.html", WebError::Kind::UnsupportedScheme},
        {"no scheme", "agreement.html", WebError::Kind::InvalidURL},
        {"user information", "http://user:pass@127.0.0.1/a.html", WebError::Kind::InvalidURL},
        {"host off the list", service.url("a.html", "localhost"), WebError::Kind::HostNotAllowed},
    };
    for (const auto& c : cases) {
        page->events.clear();
        web->loadRequest(c.url);
        EXPECT_FALSE(web->isLoading()) << c.name;
        base::RunLoop::main().runUntilIdle();
        ASSERT_EQ(page->events.size(), 2u) << c.name;  // asked, then failed without a start
        EXPECT_EQ(page->events[1], failed(c.kind)) << c.name;
        ASSERT_TRUE(web->lastError()) << c.name;
        EXPECT_EQ(web->lastError()->kind, c.kind) << c.name;
    }
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(WebViewTest, StoppingOrReplacingALoadFailsItAsCancelled) {
    service.replyAt("/agreement.html", FakeReply::text("<html>agreement</html>"));
    web->loadRequest(service.url("agreement.html"));
    web->stopLoading();
    EXPECT_FALSE(web->isLoading());
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(page->events, (std::vector<std::string>{"ask /agreement.html", "start", failed(WebError::Kind::Cancelled)}));

    page->events.clear();
    web->loadRequest(service.url("agreement.html"));
    web->loadRequest(service.url("agreement.html"));
    settle();
    EXPECT_EQ(page->events, (std::vector<std::string>{"ask /agreement.html", "ask /agreement.html", "start",
                                                      failed(WebError::Kind::Cancelled), "start", "finish"}));

    // A web view that goes away mid-load tells nobody anything.
    page->events.clear();
    web->loadRequest(service.url("agreement.html"));
    web.reset();
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(page->events, (std::vector<std::string>{"ask /agreement.html"}));
}

}  // namespace webview_test
