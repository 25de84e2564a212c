/*
 * Tests the topic page's small more-menu, TopicMoreVC: its two-row table, what sharing the topic
 * hands to each platform, the share link built from the topic id, and the second row's push of a
 * web page. Before each test the fixture installs an ext::StandInSharing globally so that share()
 * records its data where tests can read it, and it installs nullptr again afterwards. open() shows
 * a MenuHost in the driver's navigation stack and only then gives its menu a topic. Tests check
 * results through the sharing object, the driver's row snapshots and the screens created by name.
 */
#include "TopicsTestSupport.h"

#include "platform/base/Settings.h"
#include "platform/ext/StandInSharing.h"
#include "platform/gfx/Context.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "topics/TopicMoreVC.h"

namespace {

// The menu as the topic page holds it: a child in a navigation stack.
class MenuHost : public ui::ViewController {
public:
    // Created together with the host, so a test can reach the menu through host->menu both before
    // and after the host's view loads.
    std::shared_ptr<TopicMoreVC> menu = std::make_shared<TopicMoreVC>();
    // Pins the menu's 150 by 80 view to the host's right edge, 63.5 points down; on the medium
    // screen's 375-point width that puts x at 225.
    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::white());
        menu->view()->setFrame({view()->bounds().width() - 150, 63.5, 150, 80});
        // The child is added first, its view second, and the move is reported last, so the menu
        // already has its parent when it is told about it.
        addChildViewController(menu);
        view()->addSubview(menu->view());
        menu->didMoveToParentViewController(this);
    }
};

class TopicMoreTest : public topics_test::TopicsTest {
protected:
    void SetUp() override {
        TopicsTest::SetUp();
        sharing = std::make_shared<ext::StandInSharing>();
        // Global install, so the menu's share() reaches this object; TearDown puts nullptr back so
        // later tests do not see it.
        ext::Sharing::install(sharing);
        // Lets the second-row test find the web page it opens in made.
        registerStandIn("Main", "H5ViewController");
    }
    void TearDown() override {
        ext::Sharing::install(nullptr);
        TopicsTest::TearDown();
    }
    // Either id or picture may be nullopt; the name is fixed, and the topic is assigned after the
    // host is on screen.
    std::shared_ptr<MenuHost> open(test::UiDriver& d, std::optional<std::string> id, std::optional<std::string> picture) {
        host = std::make_shared<MenuHost>();
        d.showInNavigation(host);
        auto topic = std::make_shared<HuaTiShouYeCellData>();
        topic->strID = std::move(id);
        topic->strName = "每日一画";
        topic->strImagePath = std::move(picture);
        host->menu->huaTiData = topic;
        return host;
    }
    std::shared_ptr<ext::StandInSharing> sharing;
    std::shared_ptr<MenuHost> host;
};

TEST_F(TopicMoreTest, TwoRowsThatNeitherScrollNorSeparateAtTheEnd) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    open(d, "31", std::nullopt);
    auto& table = *host->menu->topicMoreTableView();
    // 1111 is the tag the menu's table must carry; the page test expects the same tag on its
    // overlay.
    EXPECT_EQ(table.tag(), 1111);
    EXPECT_FALSE(table.isScrollEnabled());
    auto rows = d.rows(&table);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].texts, std::vector<std::string>{"分享"});
    EXPECT_EQ(rows[1].texts, std::vector<std::string>{"申请管理员"});
    auto first = std::static_pointer_cast<TopicMoreCell>(rows[0].cell);
    auto second = std::static_pointer_cast<TopicMoreCell>(rows[1].cell);
    // Only the last row hides its separator line, while both rows show an image.
    EXPECT_FALSE(first->cellLine->isHidden());
    EXPECT_TRUE(second->cellLine->isHidden());
    EXPECT_FALSE(first->moreImageVIew->image().isNull());
    EXPECT_FALSE(second->moreImageVIew->image().isNull());
}

TEST_F(TopicMoreTest, SharingHandsEachPlatformItsLinkTitleAndTextThenTheTopicsPicture) {
    // A 33 by 33 PNG served at /pics/t.png makes the topic's picture distinguishable from the
    // placeholder by size alone.
    auto ctx = gfx::Context::create({33, 33}, 1);
    const auto png = ctx->makeImage().pngData();
    service.replyAt("/pics/t.png", test::FakeReply::text(std::string(png.begin(), png.end()), "image/png"));
    base::Settings::shared().setString("shareAppKey", "key-123");
    test::UiDriver d(test::UiDriver::kMediumScreen);
    open(d, "31", service.url("/pics/t.png"));
    // share() fills every platform at once with the placeholder, and the topic's picture replaces
    // it after it downloads.
    host->menu->share();
    // "58.png" until the topic's picture is in.
    const auto placeholder = gfx::Image::named("58.png");
    ASSERT_FALSE(placeholder.isNull());
    EXPECT_EQ(sharing->data().content(ext::kShareSina).image.size(), placeholder.size());
    EXPECT_TRUE(sharing->finishToastShown());
    EXPECT_EQ(sharing->finishToastPosition(), 1000003);
    EXPECT_EQ(sharing->data().wechatMessageType(), 0);
    // Waits until the downloaded 33 by 33 picture has reached the platforms.
    d.waitFor([&] { return sharing->data().content(ext::kShareQzone).image.size() == gfx::Size(33, 33); });

    // With id 31 the link is serviceRoot() followed by /share/theme.html?theme_id=31.
    const std::string link = serviceRoot() + "/share/theme.html?theme_id=31";
    const std::string slogan = "生活除了诗和远方，还有脑洞大开的Zingbo！";
    struct Case {
        const char* platform;
        std::string url, title, text;
    } cases[] = {
        {ext::kShareWechatSession, link, "每日一画", slogan},
        {ext::kShareWechatTimeline, link, slogan, slogan},
        {ext::kShareQzone, link, "每日一画", slogan},
        {ext::kShareSina, "", "", "#每日一画#@Zingbo漫画APP " + slogan + link},
    };
    // Sina gets no url or title; its text joins the hashtagged name, the slogan and the link with
    // no separator, and the WeChat timeline puts the slogan in its title as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        const auto content = sharing->data().content(c.platform);
        EXPECT_EQ(content.url, c.url);
        EXPECT_EQ(content.title, c.title);
        EXPECT_EQ(content.text, c.text);
        EXPECT_EQ(content.image.size(), gfx::Size(33, 33));
    }
}

TEST_F(TopicMoreTest, ATopicWithoutAPictureSharesWithTheAppPicture) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    open(d, "31", std::nullopt);
    d.tapRow(*host->menu->topicMoreTableView(), ui::IndexPath::forRow(0, 0));
    d.settle();
    EXPECT_EQ(sharing->data().content(ext::kShareWechatSession).image.size(), gfx::Image::named("58.png").size());
}

// The id is form-encoded as a single query value: & = space # become %26 %3D + %23, so "5&x=1 #"
// cannot add a parameter, and a missing id leaves the value empty.
TEST_F(TopicMoreTest, TheLinkCarriesTheIdAsOneQueryValue) {
    struct Case {
        std::optional<std::string> id;
        std::string tail;
    } cases[] = {{"57", "57"}, {"5&x=1 #", "5%26x%3D1+%23"}, {std::nullopt, ""}};
    for (const auto& c : cases) {
        // Built with no host and no view: shareLink() reads only huaTiData.
        TopicMoreVC menu;
        menu.huaTiData = std::make_shared<HuaTiShouYeCellData>();
        menu.huaTiData->strID = c.id;
        EXPECT_EQ(menu.shareLink(), serviceRoot() + "/share/theme.html?theme_id=" + c.tail);
    }
}

TEST_F(TopicMoreTest, TheSecondRowOpensTheIntroductionPage) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    open(d, "31", std::nullopt);
    d.tapRow(*host->menu->topicMoreTableView(), ui::IndexPath::forRow(1, 0));
    // One second lets the push finish before the top screen is read.
    d.advance(1);
    auto page = made["H5ViewController"];
    ASSERT_TRUE(page);
    EXPECT_EQ(d.topScreen(), page);
    EXPECT_EQ(page->input<std::string>("url"), serviceRoot() + "/html/theme_admin/intro.html");
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

}  // namespace
