#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/WebView.h"
#include "support/FakeService.h"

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

    void SetUp() override { web->setDelegate(page); }
    void settle() {
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return !web->isLoading(); }));
        base::RunLoop::main().runUntilIdle();
    }
    static std::string failed(WebError::Kind kind) { return "fail " + std::to_string(static_cast<int>(kind)); }
};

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
