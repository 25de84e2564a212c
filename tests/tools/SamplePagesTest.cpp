/*
 * Runs the sample service from the resources folder in-process and points the app's service
 * address at it, then drives real screens and web views against its pages. Each test waits until a
 * page has loaded and its pictures have arrived, then checks the URL, title and size. The
 * service's request log is gathered under a mutex, and any line without " 200" counts as a
 * failure. Screenshots are checked for a full-width picture band and are saved as PNG files only
 * when a snapshot directory is set in the environment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/Url.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "sample-service/SampleService.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"
#include "usercenter/ProtocolViewController.h"

namespace sample_pages_test {

namespace fs = std::filesystem;

// Records navigations; refuses the vote page's entry links as the vote screen does.
struct VoteScreenStandIn : ui::WebViewDelegate {
    // Main-document paths in the order the web view asked about them; the vote test clears this
    // before its tap so that exactly one entry is expected.
    std::vector<std::string> asked;
    bool shouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest& request, ui::WebViewNavigationType) override {
        const std::string path = request.mainDocumentPath();
        asked.push_back(path);
        // Only the vote page itself may load; every other path, the entry links included, is
        // recorded and refused.
        return path == "/webApp/vote/stick_theme_content.html";
    }
};

// A row of the picture where most pixels are not white: a picture the width of the page.
bool hasFullWidthPicture(const gfx::Image& shot, int fromY, int toY) {
    // White comes from a 1x1 filled image, so the comparison uses the same ARGB packing as the
    // screenshot's pixels.
    const uint32_t white = gfx::Image::filled(1, 1, gfx::Color::white()).pixelARGB(0, 0);
    // The row range is clamped to the image, so a range past either edge scans only the rows that
    // exist.
    for (int y = std::max(fromY, 0); y < std::min(toY, shot.pixelHeight()); ++y) {
        int inked = 0;
        for (int x = 0; x < shot.pixelWidth(); ++x) inked += shot.pixelARGB(x, y) != white;
        // More than 80% of the row must be non-white: a 375-pixel row gives 375 * 8 / 10 = 300 in
        // integer math, so 301 inked pixels are needed.
        if (inked > shot.pixelWidth() * 8 / 10) return true;
    }
    return false;
}

// The sample service from resources/sample, in-process, as the app's service.
struct SamplePagesTest : ::testing::Test {
    std::unique_ptr<sample::SampleService> service;
    // Guards log between the service's line callback and failures().
    std::mutex logMutex;
    std::vector<std::string> log;

    void SetUp() override {
        const fs::path root = base::Settings::shared().resourcesRoot() / "sample";
        service = std::make_unique<sample::SampleService>(
            sample::ServiceOptions{root, {}, "127.0.0.1", 0, [this](const std::string& line) {
                                       std::lock_guard lock(logMutex);
                                       log.push_back(line);
                                   }});
        const auto started = service->start();
        // Asserting here stops the test when the service fails to start, and reports the service's
        // message.
        ASSERT_TRUE(started.ok()) << started.message;
        // This is set after start(), so screens created later in the test read the running
        // service's address.
        base::Settings::shared().setString("serviceBaseAddress", service->appBase());
        // Each test gets a fresh shared image loader, and TearDown clears it.
        net::ImageLoader::setShared(std::make_shared<net::ImageLoader>());
    }
    void TearDown() override { net::ImageLoader::setShared(nullptr); }

    static void waitForPage(test::UiDriver& d, const ui::WebView& web) {
        // The page counts as ready only when loading has ended and no pictures are pending; a
        // finished document can still be waiting on images.
        d.waitFor([&] { return !web.isLoading() && web.pendingPictureCount() == 0; });
        d.settle();
    }
    std::vector<std::string> failures() {
        std::lock_guard lock(logMutex);
        std::vector<std::string> out;
        for (const auto& line : log) {
            // Any line lacking " 200" is reported, including lines that carry no status at all.
            if (line.find(" 200") == std::string::npos) out.push_back(line);
        }
        return out;
    }
    void keep(const gfx::Image& shot, const std::string& name) {
        // Without this variable, shots are only checked and never written.
        if (const char* dir = std::getenv("ZGB_SNAPSHOT_DIR")) {
            auto bytes = shot.pngData();
            std::ofstream(fs::path(dir) / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
};

TEST_F(SamplePagesTest, TheAgreementScreenShowsTheServicePageDrawnWithItsPicture) {
    test::UiDriver d;
    auto screen = std::make_shared<ProtocolViewController>();
    d.showInNavigation(screen);
    auto web = screen->protocolWeb();
    waitForPage(d, *web);

    // The screen picks its own URL, so this checks that it resolved against the running service.
    EXPECT_EQ(web->request().url, service->rootAddress() + "/agreement.html");
    ASSERT_TRUE(web->hasPage()) << (web->lastError() ? web->lastError()->message : "");
    EXPECT_EQ(web->pageTitle(), "用户协议");
    EXPECT_EQ(web->pageSize().width, web->bounds().width());
    EXPECT_GT(web->pageSize().height, web->bounds().height());  // a long page: it scrolls
    EXPECT_EQ(web->scrollView()->contentSize(), web->pageSize());
    EXPECT_EQ(failures(), std::vector<std::string>{});

    const gfx::Image shot = d.screenshot(test::tempDir() / "agreement.png");
    keep(shot, "sample-agreement.png");
    // The banner below the heading: a full-width band in the window (under the 64-pt bar)
    // and in a render of the web view alone.
    EXPECT_TRUE(hasFullWidthPicture(shot, 64 * 2 + 60, 64 * 2 + 400));
    const gfx::Image alone = ui::renderView(*web, 1.0);
    keep(alone, "sample-agreement-alone.png");
    // These rows are relative to the web view alone at scale 1.0, with no bar above them.
    EXPECT_TRUE(hasFullWidthPicture(alone, 40, 260));

    // Scrolling shows the end of the page.
    auto& scroll = *web->scrollView();
    d.scroll(scroll, {0, scroll.maximumContentOffset().y});
    keep(d.screenshot(test::tempDir() / "agreement-end.png"), "sample-agreement-end.png");
    // A tolerance of 1.0 allows for fractional offsets after the scroll.
    EXPECT_NEAR(scroll.contentOffset().y, scroll.maximumContentOffset().y, 1.0);
}

TEST_F(SamplePagesTest, EveryPageLoadsWithItsPictures) {
    struct Case {
        const char* path;
        const char* title;
    };
    const Case cases[] = {
        {"/agreement.html", "用户协议"},
        {"/about.html", "关于我们"},
        {"/h5/summer.html", "夏日赛 奖项设置"},
        {"/h5/banner.html", "夏日赛开赛啦"},
        {"/html/theme_admin/intro.html", "话题管理员招募"},
        {"/webApp/vote/stick_theme_content.html", "话题投票"},
    };
    test::UiDriver d;
    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    auto web = std::make_shared<ui::WebView>(screen->view()->bounds());
    screen->view()->addSubview(web);
    for (const auto& c : cases) {
        web->loadRequest(service->rootAddress() + c.path);
        waitForPage(d, *web);
        ASSERT_TRUE(web->hasPage()) << c.path;
        EXPECT_EQ(web->request().url, service->rootAddress() + c.path);
        EXPECT_EQ(web->pageTitle(), c.title) << c.path;
        EXPECT_GT(web->pageSize().height, 200) << c.path;
        // For example, "/h5/summer.html" becomes "h5-summer.html", which is kept as
        // "sample-h5-summer.html.png".
        std::string name = std::string(c.path).substr(1);
        std::replace(name.begin(), name.end(), '/', '-');
        // Every case writes the same temporary file; only the kept copy has its own name.
        keep(d.screenshot(test::tempDir() / "page.png"), "sample-" + name + ".png");
    }
    EXPECT_EQ(failures(), std::vector<std::string>{});
}

TEST_F(SamplePagesTest, VotePageEntriesAreLinksTheVoteScreenReadsAsShares) {
    test::UiDriver d;
    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    auto web = std::make_shared<ui::WebView>(screen->view()->bounds());
    screen->view()->addSubview(web);
    auto standIn = std::make_shared<VoteScreenStandIn>();
    web->setDelegate(standIn);
    web->loadRequest(service->rootAddress() +
                     "/webApp/vote/stick_theme_content.html?value={\"user_type\":1,\"user_id\":10001,\"theme_id\":35,\"is_app\":1}");
    waitForPage(d, *web);
    ASSERT_TRUE(web->hasPage());

    // Every link of the page, top to bottom, down the middle of the page.
    std::vector<std::pair<double, std::string>> links;
    // Samples every 4 units down the middle and drops repeats of the previous link, so each link
    // is recorded at the first y where it appears.
    for (double y = 0; y < web->pageSize().height; y += 4) {
        const std::string link = web->linkAtPoint({web->bounds().width() / 2, y});
        if (!link.empty() && (links.empty() || links.back().second != link)) links.emplace_back(y, link);
    }
    ASSERT_EQ(links.size(), 3u);
    std::vector<int> ids;
    for (const auto& [y, link] : links) {
        // Strips the root address and percent-decodes the rest; "/webApp/vote/" is 13 characters,
        // so substr(13) leaves only the JSON entry.
        const std::string path = net::percentDecode(link.substr(service->rootAddress().size()));
        ASSERT_TRUE(path.starts_with("/webApp/vote/")) << path;
        // Parsing without exceptions turns malformed JSON into a discarded value, which then fails
        // is_object.
        const auto entry = nlohmann::json::parse(path.substr(13), nullptr, false);
        ASSERT_TRUE(entry.is_object()) << path;
        // A missing article_id reads as 0, which then fails the id comparison below.
        ids.push_back(entry.value("article_id", 0));
        EXPECT_TRUE(entry.value("thumb_image", "").starts_with(service->rootAddress() + "/pictures/")) << path;
        EXPECT_TRUE(entry.contains("vote_cnt")) << path;
    }
    EXPECT_EQ(ids, (std::vector<int>{15, 16, 17}));

    // A tap on the first entry's link asks the screen, which shares instead of loading.
    standIn->asked.clear();
    auto& scroll = *web->scrollView();
    // Scrolls so the link sits about 100 units below the top, capped at the largest offset the
    // view allows.
    d.scroll(scroll, {0, std::min(links[0].first - 100, scroll.maximumContentOffset().y)});
    // Converts the link's page y into view coordinates, adding 2 so the point falls inside the
    // link.
    const gfx::Point inView(web->bounds().width() / 2, links[0].first - scroll.contentOffset().y + 2);
    d.tapAt(web->convertPointToView(inView, nullptr));
    ASSERT_EQ(standIn->asked.size(), 1u);
    EXPECT_TRUE(standIn->asked[0].starts_with("/webApp/vote/{\"article_id\":15,")) << standIn->asked[0];
    // A refused navigation leaves the current page in place: nothing is loading and the title is
    // unchanged.
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->pageTitle(), "话题投票");
}

}  // namespace sample_pages_test
