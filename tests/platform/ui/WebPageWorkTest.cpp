#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/ScaledPicture.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/HtmlDocument.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebTileCache.h"
#include "platform/ui/WebView.h"
#include "support/FakeService.h"
#include "support/TestEnv.h"

// Where a web view's work on its page runs, and what is left of a page once it is left: the
// page is drawn in tiles on workers (a screen ahead of the scroll too), the tiles of all web
// views share one allowance, and a page left mid-work stops at its next step and goes.
namespace webpagework_test {

using test::FakeReply;

// Fixed text metrics, except that one measurement made off the main thread, once armed, waits
// until the test lets it go: the test can then leave a page while a worker lays it out. Only
// text holding `marker` is counted.
struct HeldMeasurer : gfx::FixedTextMeasurer {
    std::binary_semaphore reached{0};
    std::binary_semaphore released{0};
    std::atomic<bool> armed{false};
    std::atomic<bool> letGo{false};
    std::atomic<size_t> measuredAfter{0};  // texts with the marker measured once let go
    std::string marker = "慢";

protected:
    gfx::TextMetrics measureLaidOut(const gfx::AttributedString& text, const gfx::TextContainer& container) override {
        if (!base::RunLoop::isMainThread()) {
            if (armed.exchange(false)) {
                reached.release();
                released.acquire();
            } else if (letGo && text.text().find(marker) != std::string::npos) {
                ++measuredAfter;
            }
        }
        return gfx::FixedTextMeasurer::measureLaidOut(text, container);
    }
};

FakeReply webWorkPicture(int width, int height, const gfx::Color& color) {
    auto bytes = gfx::Image::filled(width, height, color).pngData();
    return FakeReply::text(std::string(bytes.begin(), bytes.end()), "image/png");
}

bool webWorkPixelIs(const gfx::Image& image, int x, int y, const gfx::Color& color) {
    return image.pixelARGB(x, y) == gfx::Image::filled(1, 1, color).pixelARGB(0, 0);
}

// `count` bands 300 points high, red, green and blue in turn.
std::string webWorkBands(int count) {
    const char* colours[] = {"#ff0000", "#00ff00", "#0000ff"};
    std::string body = "<body style=\"margin:0\">";
    for (int i = 0; i < count; ++i) body += std::string("<div style=\"height:300px;background:") + colours[i % 3] + "\"></div>";
    return body + "</body>";
}

gfx::Color webWorkBandAt(double pageY) {
    const gfx::Color colours[] = {gfx::Color::red(), gfx::Color::green(), gfx::Color::blue()};
    return colours[static_cast<int>(pageY / 300) % 3];
}

// A frame of the screen, at the screen's two pixels a point.
gfx::Image webWorkFrame(const ui::WebView& web) { return ui::renderView(web, 2.0, false, true); }

struct WebPageWorkTest : ::testing::Test {
    test::FakeService service;
    std::shared_ptr<HeldMeasurer> measurer = std::make_shared<HeldMeasurer>();
    std::shared_ptr<ui::WebView> web = std::make_shared<ui::WebView>(gfx::Rect(0, 0, 375, 603));

    void SetUp() override {
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        gfx::TextMeasurer::setCurrent(measurer);
        net::ImageLoader::setShared(std::make_shared<net::ImageLoader>());
        service.replyAt("/h5/bands.html", FakeReply::text(webWorkBands(100)));
    }
    void TearDown() override {
        measurer->armed = false;
        measurer->released.release();
        base::RunLoop::main().runUntilIdle();
        gfx::TextMeasurer::setCurrent(nullptr);
        net::ImageLoader::setShared(nullptr);
    }
    void load(ui::WebView& view, const std::string& path) {
        view.loadRequest(service.url(path));
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return !view.isLoading(); }));
        base::RunLoop::main().runUntilIdle();
    }
    // Runs the loop until the armed measurement waits on its worker.
    void untilHeld() {
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return measurer->reached.try_acquire(); }));
    }
    void release() {
        measurer->letGo = true;
        measurer->released.release();
    }
};

// Frames only show tiles: the first screen comes with the load, a screen below and above is
// drawn on a worker meanwhile, so a scroll of a screen shows at once; a jump far down shows
// the blank page until the worker's tiles are back.
TEST_F(WebPageWorkTest, TheMainThreadNeverDrawsThePageAndTilesAreDrawnAheadOfTheScroll) {
    const size_t mainThreadDraws = ui::HtmlDocument::mainThreadDraws();
    load(*web, "h5/bands.html");
    ASSERT_EQ(web->pageSize(), gfx::Size(375, 30000));

    gfx::Image shot = webWorkFrame(*web);
    EXPECT_TRUE(webWorkPixelIs(shot, 20, 20, gfx::Color::red()));
    EXPECT_TRUE(webWorkPixelIs(shot, 20, 700, gfx::Color::green()));
    EXPECT_TRUE(webWorkPixelIs(shot, 20, 1200, gfx::Color::blue()));
    base::RunLoop::main().runUntilIdle();

    web->scrollView()->setContentOffset({0, 603});
    shot = webWorkFrame(*web);
    for (double y : {0.0, 290.0, 310.0, 600.0}) {
        EXPECT_TRUE(webWorkPixelIs(shot, 20, static_cast<int>(y * 2), webWorkBandAt(603 + y))) << y;
    }

    web->scrollView()->setContentOffset({0, 15000});
    shot = webWorkFrame(*web);
    EXPECT_TRUE(webWorkPixelIs(shot, 20, 20, gfx::Color::white()));
    base::RunLoop::main().runUntilIdle();
    shot = webWorkFrame(*web);
    for (double y : {0.0, 310.0, 600.0}) {
        EXPECT_TRUE(webWorkPixelIs(shot, 20, static_cast<int>(y * 2), webWorkBandAt(15000 + y))) << y;
    }
    EXPECT_EQ(ui::HtmlDocument::mainThreadDraws(), mainThreadDraws);
    EXPECT_GE(web->pageDrawCount(), 3u);
}

// Tiles drawn ahead of a scroll walk the elements around their square, not the whole page,
// and show what a drawing of the screen's area paints — also once the tiles let go past the
// allowance are drawn over by later ones.
TEST_F(WebPageWorkTest, TilesWalkWhatTheyTouchAndShowWhatADrawingOfTheirAreaPaints) {
    std::string body = "<body style=\"margin:0;font-size:12px;line-height:16px\">";
    const char* grounds[] = {";background:#ffeedd", "", ";background:#ddeeff", ""};
    for (int i = 0; i < 250; ++i) {
        body += std::string("<p style=\"margin:0;height:48px") + grounds[i % 4] + "\">段落 " + std::to_string(i) +
                " words words words words words words words words words</p>";
    }
    service.replyAt("/h5/long.html", FakeReply::text(body));
    load(*web, "h5/long.html");
    ASSERT_EQ(web->pageSize(), gfx::Size(375, 12000));
    std::string error;
    auto page = ui::HtmlDocument::parse(body, service.url("h5/long.html"), &error);
    ASSERT_TRUE(page) << error;
    page->layout(375, 603);
    {
        auto context = gfx::Context::create(gfx::Size(375, 100), 1);
        page->draw(*context, gfx::Rect(0, 0, 375, 12000));
    }
    const size_t everything = page->drawWork().elementsWalked;
    EXPECT_GT(everything, 250u * 20);

    double y = 0;
    for (double at = 603; at <= 12000 - 603; at += 603) {
        y = at;
        web->scrollView()->setContentOffset({0, y});
        (void)webWorkFrame(*web);
        base::RunLoop::main().runUntilIdle();
        EXPECT_GT(web->lastPageDrawWork().elementsWalked, 0u) << y;
        EXPECT_LT(web->lastPageDrawWork().elementsWalked * 4, everything) << y;
    }
    const gfx::Image shot = webWorkFrame(*web);
    auto drawn = gfx::Context::create(gfx::Size(375, 603), 2);
    drawn->translateBy(0, -y);
    page->draw(*drawn, gfx::Rect(0, y, 375, 603));
    auto expected = gfx::Context::create(gfx::Size(375, 603), 2);
    expected->setFillColor(gfx::Color::white());
    expected->fillRect(gfx::Rect(0, 0, 375, 603));
    expected->drawImage(drawn->makeImage(), gfx::Rect(0, 0, 375, 603));
    const gfx::Image want = expected->makeImage();
    ASSERT_EQ(shot.pixelWidth(), want.pixelWidth());
    ASSERT_EQ(shot.pixelHeight(), want.pixelHeight());
    int differing = 0;
    for (int py = 0; py < want.pixelHeight(); ++py) {
        for (int px = 0; px < want.pixelWidth(); ++px) differing += shot.pixelARGB(px, py) != want.pixelARGB(px, py);
    }
    EXPECT_EQ(differing, 0) << "at " << y;
}

// Six web views of a long page, each scrolled through: what they keep together stays within
// 48 MiB (a view wants some 24 MiB: what shows and a screen either way), and each shows its
// page again once it is drawn again.
TEST_F(WebPageWorkTest, TheTilesOfAllWebViewsShareOneAllowance) {
    std::vector<std::shared_ptr<ui::WebView>> views;
    for (int i = 0; i < 6; ++i) {
        views.push_back(std::make_shared<ui::WebView>(gfx::Rect(0, 0, 375, 603)));
        load(*views.back(), "h5/bands.html");
        for (double y : {0.0, 3000.0, 6000.0}) {
            views.back()->scrollView()->setContentOffset({0, y});
            (void)webWorkFrame(*views.back());
            base::RunLoop::main().runUntilIdle();
            EXPECT_LE(ui::WebView::tileBytes(), size_t{48} << 20) << i << " at " << y;
        }
    }
    EXPECT_GE(ui::WebView::tileBytes(), size_t{16} << 20);
    for (auto& view : views) {
        (void)webWorkFrame(*view);
        base::RunLoop::main().runUntilIdle();
        const gfx::Image shot = webWorkFrame(*view);
        EXPECT_TRUE(webWorkPixelIs(shot, 20, 20, webWorkBandAt(6010)));
        EXPECT_LE(ui::WebView::tileBytes(), size_t{48} << 20);
    }
    views.clear();
    EXPECT_EQ(ui::WebView::tileBytes(), 0u);
}

// One view scrolled down a page nearly four times the allowance, a screen at a time: once the
// allowance is full, the tiles let go are drawn over by later ones rather than fresh memory
// taken, and what is kept for that stays within 16 MiB beside the allowance, also when a new
// layout drops every tile. The view gone, none is kept.
TEST_F(WebPageWorkTest, TilesLetGoAreDrawnOverWithinTheirBound) {
    const size_t takenBefore = ui::webview_detail::spareTilesTaken();
    load(*web, "h5/bands.html");
    double y = 0;
    for (double at = 0; at <= 30000 - 603; at += 603) {
        y = at;
        web->scrollView()->setContentOffset({0, y});
        (void)webWorkFrame(*web);
        base::RunLoop::main().runUntilIdle();
        EXPECT_LE(ui::WebView::tileBytes(), size_t{48} << 20) << y;
        EXPECT_LE(ui::webview_detail::spareTileBytes(), size_t{16} << 20) << y;
    }
    const gfx::Image shot = webWorkFrame(*web);
    for (double dy : {10.0, 310.0, 590.0}) {
        EXPECT_TRUE(webWorkPixelIs(shot, 20, static_cast<int>(dy * 2), webWorkBandAt(y + dy))) << dy;
    }
    // The page is 86 tiles of 2 MiB at two pixels a point (two columns of 187.5 points, rows of
    // 1,399 pixels); the allowance holds 23 of them, the spares 7.
    const size_t drawn = web->pageDrawCount();
    const size_t taken = ui::webview_detail::spareTilesTaken() - takenBefore;
    EXPECT_GE(drawn, 86u);
    EXPECT_LE(drawn - taken, 30u) << drawn << " drawn, " << taken << " over tiles let go";
    // A new width drops every tile at once.
    web->setFrame(gfx::Rect(0, 0, 300, 603));
    (void)webWorkFrame(*web);
    base::RunLoop::main().runUntilIdle();
    EXPECT_LE(ui::webview_detail::spareTileBytes(), size_t{16} << 20);
    EXPECT_GT(ui::webview_detail::spareTileBytes(), 0u);
    web.reset();
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(ui::webview_detail::spareTileBytes(), 0u);
}

// A page left while a worker parses or lays it out (the view gone, another page loaded, the
// load stopped): the work stops at its next step, measuring nothing more, and the page goes.
// Below 320 points the page's text is smaller: a layout at 300 measures it again.
TEST_F(WebPageWorkTest, APageLeftMidWorkStopsAtTheNextStepAndGoes) {
    std::string slow = "<style>@media (max-width: 320px) { p { font-size: 12px } }</style><body>";
    for (int i = 0; i < 2000; ++i) slow += "<p>慢 慢 慢 慢 慢 慢 慢 慢 慢 慢</p>";
    service.replyAt("/h5/slow.html", FakeReply::text(slow));
    service.replyAt("/h5/other.html", FakeReply::text("<p>别的</p>"));
    enum class Leave { ViewGone, AnotherPage, Stopped, ViewGoneMidRelayout };
    struct Case {
        const char* name;
        Leave leave;
        size_t pagesLeft;  // pages alive once the loop is idle again
    };
    for (const Case c : {Case{"the view gone", Leave::ViewGone, 0}, Case{"another page", Leave::AnotherPage, 1},
                         Case{"the load stopped", Leave::Stopped, 0},
                         Case{"the view gone while a new width is laid out", Leave::ViewGoneMidRelayout, 0}}) {
        base::RunLoop::main().runUntilIdle();
        auto view = std::make_shared<ui::WebView>(gfx::Rect(0, 0, 375, 603));
        const size_t alive = ui::HtmlDocument::alive();
        measurer->letGo = false;
        measurer->measuredAfter = 0;
        if (c.leave == Leave::ViewGoneMidRelayout) {
            load(*view, "h5/slow.html");
            measurer->armed = true;
            view->setFrame(gfx::Rect(0, 0, 300, 603));
            view->layoutIfNeeded();
            EXPECT_TRUE(view->isLayingOutPage());
        } else {
            measurer->armed = true;
            view->loadRequest(service.url("h5/slow.html"));
        }
        untilHeld();
        EXPECT_EQ(ui::HtmlDocument::alive(), alive + 1) << c.name;
        switch (c.leave) {
            case Leave::ViewGone:
            case Leave::ViewGoneMidRelayout: view.reset(); break;
            case Leave::AnotherPage: view->loadRequest(service.url("h5/other.html")); break;
            case Leave::Stopped: view->stopLoading(); break;
        }
        release();
        if (view) {
            EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return !view->isLoading(); })) << c.name;
        }
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(measurer->measuredAfter, 0u) << c.name;
        EXPECT_EQ(ui::HtmlDocument::alive(), alive + c.pagesLeft) << c.name;
        if (c.leave == Leave::AnotherPage) {
            EXPECT_GT(view->pageSize().height, 0) << c.name;
        }
    }
}

// 300 rows a point high, each with a background of its own size: the pictures are scaled to
// their tiles where the page is drawn, on a worker; a frame scales none itself.
TEST_F(WebPageWorkTest, BackgroundsOfManySizesAreScaledOffTheMainThread) {
    service.replyAt("/pics/strip.png", webWorkPicture(750, 4, gfx::Color::red()));
    std::string body = "<body style=\"margin:0\">";
    for (int i = 0; i < 300; ++i) {
        body += "<div style=\"height:1px;background:url(/pics/strip.png) repeat-x;background-size:" + std::to_string(i + 1) +
                "px 1px\"></div>";
    }
    service.replyAt("/h5/sizes.html", FakeReply::text(body + "</body>"));
    load(*web, "h5/sizes.html");
    ASSERT_TRUE(web->pagePicture(service.url("pics/strip.png")));
    const size_t scaled = gfx::ScaledPictures::madeOnThisThread();
    gfx::Image shot = webWorkFrame(*web);
    base::RunLoop::main().runUntilIdle();
    shot = webWorkFrame(*web);
    EXPECT_EQ(gfx::ScaledPictures::madeOnThisThread(), scaled);
    for (int row : {0, 150, 299}) EXPECT_TRUE(webWorkPixelIs(shot, 100, row * 2, gfx::Color::red())) << row;
    EXPECT_TRUE(webWorkPixelIs(shot, 100, 310 * 2, gfx::Color::white()));
}

// Pictures that arrive while a worker lays the page out wait for it; once it is back they are
// all taken in before the next layout starts, which then takes them all (none is taken into
// the page while that layout runs).
TEST_F(WebPageWorkTest, PicturesThatWaitedForALayoutAreAllTakenInBeforeTheNext) {
    std::string body = "<style>@media (max-width: 320px) { p { font-size: 12px } } img{display:block}</style>"
                       "<body style=\"margin:0\">";
    for (int i = 0; i < 50; ++i) body += "<p style=\"margin:0;height:20px\">慢 字</p>";
    for (const char* name : {"a", "b", "c"}) {
        FakeReply picture = webWorkPicture(20, 10, gfx::Color::blue());
        picture.delay = 0.2;  // they come while the worker lays the page out at its new width
        service.replyAt(std::string("/pics/") + name + ".png", picture);
        body += std::string("<img src=\"/pics/") + name + ".png\">";
    }
    service.replyAt("/h5/pictures.html", FakeReply::text(body));
    web->loadRequest(service.url("h5/pictures.html"));
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return !web->isLoading(); }));
    measurer->armed = true;
    web->setFrame(gfx::Rect(0, 0, 300, 603));
    web->layoutIfNeeded();
    untilHeld();
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return web->tasksWaitingForPage() == 3; }));
    EXPECT_EQ(web->relayoutCount(), 1u);
    test::clock().advance(1.0);  // the next layout is due at once
    release();
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return web->pendingPictureCount() == 0 && !web->isPageBusy(); }));
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(web->relayoutCount(), 2u);
    EXPECT_EQ(web->pageSize().height, 50 * 20 + 3 * 10);
}

// A page left keeps what it freed with the allocator for the next page only while a web view
// lives, and half a second on the clock after the last has gone (a view that comes meanwhile
// keeps it on); then it goes back to the system. A page its worker lets go after that keeps
// nothing.
TEST_F(WebPageWorkTest, APageLeftKeepsItsMemoryForTheNextOnlyWhileAWebViewLives) {
    // Below 320 points its text is smaller: a layout at 300 measures it again.
    std::string big = "<style>@media (max-width: 320px) { p { font-size: 12px } }</style><body>";
    for (int i = 0; i < 2000; ++i) big += "<p>慢 字 慢 字 慢 字 慢 字 慢 字</p>";
    service.replyAt("/h5/big.html", FakeReply::text(big));
    service.replyAt("/h5/other.html", FakeReply::text("<p>别的</p>"));
    auto& loop = base::RunLoop::main();
    constexpr size_t kSome = size_t{1} << 20;
    auto view = [] { return std::make_shared<ui::WebView>(gfx::Rect(0, 0, 375, 603)); };

    // Another page shown: the first one's memory stays while its view lives.
    load(*web, "h5/big.html");
    load(*web, "h5/other.html");
    EXPECT_GT(ui::WebView::pageMemoryKept(), kSome);

    // The last view gone with the page on it: kept for half a second, then given back.
    load(*web, "h5/big.html");
    web.reset();
    loop.runUntilIdle();
    EXPECT_GT(ui::WebView::pageMemoryKept(), kSome);
    loop.advance(0.4);
    EXPECT_GT(ui::WebView::pageMemoryKept(), kSome);
    loop.advance(0.2);
    EXPECT_EQ(ui::WebView::pageMemoryKept(), 0u);

    // A view that comes within the half second keeps it for as long as it lives.
    auto first = view();
    load(*first, "h5/big.html");
    first.reset();
    loop.advance(0.3);
    auto next = view();
    loop.advance(5);
    EXPECT_GT(ui::WebView::pageMemoryKept(), kSome);
    next.reset();
    loop.advance(0.6);
    EXPECT_EQ(ui::WebView::pageMemoryKept(), 0u);

    // Left while a worker lays the page out at a new width: the worker frees it once the
    // half second has passed, and keeps nothing.
    auto late = view();
    load(*late, "h5/big.html");
    const size_t alive = ui::HtmlDocument::alive();
    measurer->armed = true;
    late->setFrame(gfx::Rect(0, 0, 300, 603));
    late->layoutIfNeeded();
    untilHeld();
    late.reset();
    test::clock().advance(1.0);
    loop.runOnce();  // the half second is over
    release();
    loop.runUntilIdle();
    EXPECT_EQ(ui::HtmlDocument::alive(), alive - 1);
    EXPECT_EQ(ui::WebView::pageMemoryKept(), 0u);
}

}  // namespace webpagework_test
