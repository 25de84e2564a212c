/*
 * Drives the vote, rules, ad and bottom-bar activity screens against the fake service from
 * ActivitiesTest, checking what each one requests, loads and hands to the shared sharing data.
 * SetUp registers canned HTML replies before any screen opens. openVote stores the uid default,
 * fills the vote controller's theme fields by key, shows it and waits for its web view to finish,
 * so each vote test starts from a loaded page. Share checks read ext::Sharing::shared()->data();
 * the tests clear that data before each action and close the sheet afterwards with
 * sharing()->cancel(), so one case cannot leak into the next.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "activities/ActivityBottomView.h"
#include "activities/ActivityWebViewController.h"
#include "activities/ZPVoteWebViewController.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/Sharing.h"
#include "platform/ext/StandInSharing.h"
#include "platform/gfx/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WebView.h"
#include "ActivitiesTestSupport.h"

namespace {

using activities_test::ActivitiesTest;

class ActivityWebPagesTest : public ActivitiesTest {
protected:
    void SetUp() override {
        ActivitiesTest::SetUp();
        // Replies must be registered here, before openVote runs, because the vote controller
        // requests this page as soon as it is shown.
        service.replyAt("/webApp/vote/stick_theme_content.html", test::FakeReply::text("<html><body>投票</body></html>"));
        service.replyAt("/h5/rules.html", test::FakeReply::text("<html><body>奖项</body></html>"));
        service.replyAt("/ad.html", test::FakeReply::text("<html><body>AD</body></html>"));
    }
    // Scheme, host and port of the fake service.
    std::string root() const {
        const std::string base = service.baseUrl();
        // Drops the final character of baseUrl, so that paths beginning with '/' can be appended
        // without doubling the separator.
        return base.substr(0, base.size() - 1);
    }
    std::shared_ptr<ext::StandInSharing> sharing() const {
        // dynamic_pointer_cast yields null unless the shared sharing object is an
        // ext::StandInSharing; callers such as currentSheet and cancel rely on that type.
        return std::dynamic_pointer_cast<ext::StandInSharing>(ext::Sharing::shared());
    }
    std::shared_ptr<ZPVoteWebViewController> openVote(test::UiDriver& d, const std::string& title = "猫咪") {
        // The request body checked in VotePageLoadsTheServicePage carries this uid as user_id and
        // the themeID 12 as theme_id.
        base::UserDefaults::standard().setInteger("uid", 10001);
        auto vote = std::static_pointer_cast<ZPVoteWebViewController>(
            ui::ScreenRegistry::shared().make("Main", "ZPVoteWebViewController"));
        ui::setValueForKey(vote.get(), "themeID", std::any{int64_t{12}});
        // An empty title leaves theme_title unset, which TheWholeListShareNeedsATitleForItsTitle
        // uses to check the untitled share.
        if (!title.empty()) ui::setValueForKey(vote.get(), "theme_title", std::any{title});
        ui::setValueForKey(vote.get(), "theme_feature_img", std::any{service.url("/pics/t.png")});
        d.showInNavigation(vote);
        // Waiting for loading to stop and then settling means the first page request is already
        // recorded when a test inspects service.requests().
        d.waitFor([&] { return !vote->topicVoteWebview->isLoading(); });
        d.settle();
        return vote;
    }
};

TEST_F(ActivityWebPagesTest, VotePageLoadsTheServicePage) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto vote = openVote(d);
    std::vector<test::RecordedRequest> pages;
    for (auto& r : service.requests()) {
        if (r.path == "/webApp/vote/stick_theme_content.html") pages.push_back(r);
    }
    // Exactly one request for the vote page, so showing the controller must not load it twice.
    ASSERT_EQ(pages.size(), 1u);
    // The page's parameters arrive as valueText, a compact JSON object in this fixed key order.
    EXPECT_EQ(pages[0].valueText, R"({"user_type":1,"user_id":10001,"theme_id":12,"is_app":1})");
    EXPECT_TRUE(vote->topicVoteWebview->hasPage());
}

TEST_F(ActivityWebPagesTest, VoteNavigationsLoadShareOrDoNothing) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto vote = openVote(d);
    const std::string link15 = root() + "/webApp/vote/stick_content.html?value=%7B%22theme_id%22:12%2C%22article_id%22:15%7D";
    const std::string linkNone = root() + "/webApp/vote/stick_content.html?value=%7B%22theme_id%22:12%2C%22article_id%22:%7D";
    struct Case {
        const char* name;
        std::string url;
        bool loads;
        bool shares;
        std::string text;
        std::string link;
    };
    // Each case gives a navigation and whether it should reach the service, open a share sheet,
    // and with which text and link. The 3-vote entry puts its count in the text, the 0-vote entry
    // leaves the count phrase out, unreadable JSON falls back to that same text with an empty
    // article_id in the link, and a short path or another host does nothing.
    const std::vector<Case> cases = {
        {"vote page with a query", root() + "/webApp/vote/stick_theme_content.html?value=%7B%22page%22:2%7D", true, false, "", ""},
        {"an entry with 3 votes",
         root() + "/webApp/vote/%7B%22article_id%22:15,%22thumb_image%22:%22" + service.url("/pics/t.png") + "%22,%22vote_cnt%22:3%7D",
         false, true, "我在@Zingbo漫画APP 参加了#猫咪活动，得了3票快快帮我投票，么~", link15},
        {"an entry with 0 votes", root() + "/webApp/vote/%7B%22article_id%22:15,%22vote_cnt%22:0%7D", false, true,
         "我在@Zingbo漫画APP 参加了#猫咪活动，快快帮我投票，么~", link15},
        {"unreadable JSON", root() + "/webApp/vote/not-json", false, true, "我在@Zingbo漫画APP 参加了#猫咪活动，快快帮我投票，么~",
         linkNone},
        {"a short path", root() + "/webApp/x", false, false, "", ""},
        {"another host", "http://example.invalid/webApp/vote/stick_theme_content.html", false, false, "", ""},
        {"another host's entry", "http://example.invalid/webApp/vote/%7B%22article_id%22:15%7D", false, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the shared data first makes the content checks reflect only this navigation.
        ext::Sharing::shared()->data().clear();
        const size_t before = service.requestCount();
        vote->topicVoteWebview->startPageNavigation(c.url);
        d.settle();
        d.waitFor([&] { return !vote->topicVoteWebview->isLoading(); });
        // A share case can still raise the request count, for example by fetching the entry's
        // thumb_image from the service, so a load is only expected when the case is not a share.
        EXPECT_EQ(service.requestCount() > before && !c.shares, c.loads);
        auto sheet = sharing()->currentSheet();
        EXPECT_EQ(sheet != nullptr, c.shares);
        if (!c.shares) continue;
        auto& data = ext::Sharing::shared()->data();
        // Every share uses wechat message type 4; the session title is a single space, and Sina's
        // text joins the text and the link with one space.
        EXPECT_EQ(data.wechatMessageType(), 4);
        EXPECT_EQ(data.content(ext::kShareWechatSession).text, c.text);
        EXPECT_EQ(data.content(ext::kShareWechatSession).title, " ");
        EXPECT_EQ(data.content(ext::kShareWechatSession).url, c.link);
        EXPECT_EQ(data.content(ext::kShareWechatTimeline).title, c.text);
        EXPECT_EQ(data.content(ext::kShareSina).text, c.text + " " + c.link);
        // Cancelling closes the sheet, so currentSheet starts out null for the next case.
        sharing()->cancel();
        d.settle();
    }
}

TEST_F(ActivityWebPagesTest, ThePictureArrivesOnMainAfterTheFetch) {
    auto tile = gfx::Context::create({10, 10}, 1);
    const auto png = tile->makeImage().pngData();
    // The PNG of a 10 by 10 tile at scale 1 is served as the entry picture, so a width of 10
    // proves that the fetched image reached the share data.
    service.replyAt("/pics/t.png", test::FakeReply::text(std::string(png.begin(), png.end()), "image/png"));
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto vote = openVote(d);
    vote->topicVoteWebview->startPageNavigation(
        root() + "/webApp/vote/%7B%22article_id%22:15,%22thumb_image%22:%22" + service.url("/pics/t.png") + "%22%7D");
    auto& data = ext::Sharing::shared()->data();
    // The image arrives after an asynchronous fetch, so the test waits on the Qzone image before
    // it checks the other three platforms.
    d.waitFor([&] { return data.content(ext::kShareQzone).image.size().width == 10; });
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareSina})
        EXPECT_EQ(data.content(platform).image.size().width, 10) << platform;
}

TEST_F(ActivityWebPagesTest, TheWholeListShareNeedsATitleForItsTitle) {
    // Runs once with a title and once with an empty one; the empty case leaves theme_title unset
    // in openVote.
    for (const std::string title : {"猫咪", ""}) {
        SCOPED_TRACE(title);
        test::UiDriver d(test::UiDriver::kMediumScreen);
        auto vote = openVote(d, title);
        ext::Sharing::shared()->data().clear();
        d.tap(*vote->shareButton());
        auto& data = ext::Sharing::shared()->data();
        // The whole-list link is fixed: user_type 2, theme 12 and is_app 0, unlike the user_type 1
        // and is_app 1 of the page request.
        EXPECT_EQ(data.content(ext::kShareWechatSession).url,
                  root() + "/webApp/vote/stick_theme_content.html?value=%7B%22user_type%22:2%2C%22theme_id%22:12%2C%22is_app%22:0%7D");
        EXPECT_EQ(data.content(ext::kShareQzone).text,
                  "我在@Zingbo漫画APP 上分享了一张很赞的照片！#你的照片会说话# 爱玩速戳>>：" + title + "  @Zingbo漫画APP");
        // The Qzone text embeds the title in both runs, but the Qzone title is a single space only
        // when a theme title exists and is empty otherwise.
        EXPECT_EQ(data.content(ext::kShareQzone).title, title.empty() ? "" : " ");
        sharing()->cancel();
        d.settle();
    }
}

TEST_F(ActivityWebPagesTest, TheRulesPageLoadsItsAddressAndGoesBack) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto root = std::make_shared<ui::ViewController>();
    root->setTitle("活动");
    auto nav = d.showInNavigation(root);
    auto page = std::static_pointer_cast<ActivityWebViewController>(
        ui::ScreenRegistry::shared().make("Main", "ActivityWebViewController"));
    const std::string address = service.url("/h5/rules.html") + "?a=1&b=%E4%B8%AD";
    ui::setValueForKey(page.get(), "webUrl", std::any{address});
    nav->pushViewController(page, true);
    // Advancing half a second lets the push finish before the web view is inspected.
    d.advance(0.5);
    d.waitFor([&] { return page->webView && !page->webView->isLoading(); });
    EXPECT_EQ(d.stackTitles(), (std::vector<std::string>{"活动", "奖项设置"}));
    // The web view's request keeps the address exactly, query and percent escapes included, while
    // the service sees only the path.
    EXPECT_EQ(page->webView->request().url, address);
    EXPECT_EQ(service.lastRequest().path, "/h5/rules.html");
    d.tap(*page->backButton());
    d.advance(0.5);
    EXPECT_EQ(d.stackTitles(), (std::vector<std::string>{"活动"}));
}

TEST_F(ActivityWebPagesTest, TheAdPageAlwaysLoadsTheFixedPage) {
    // The ad page takes its address from this setting, so the adUrlString set below is stored but
    // not loaded.
    base::Settings::shared().setString("adPageAddress", service.url("/ad.html"));
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto ad = std::static_pointer_cast<ZPWebAD>(ui::ScreenRegistry::shared().make("Main", "ZPWebAD"));
    ui::setValueForKey(ad.get(), "adUrlString", std::any{std::string("http://example.invalid/other")});
    d.showInNavigation(ad);
    d.waitFor([&] { return !ad->ADweb->isLoading(); });
    EXPECT_EQ(ad->ADweb->request().url, service.url("/ad.html"));
    EXPECT_EQ(ad->adUrlString, "http://example.invalid/other");
}

TEST_F(ActivityWebPagesTest, TheBottomBarReportsToTheLatestCallback) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    // Showing a screen makes the registry create the bottom bar as a top-level object, which the
    // test then fetches by name.
    auto bar = ui::ScreenRegistry::shared().lastTopLevelObject<ActivityBottomView>("ActivityBottomView");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->bounds(), gfx::Rect(0, 0, 375, 60));
    bar->setButtonLeftTitle("取消", "确定");
    // The 60-point bar sits with its bottom edge at y 667 (607 + 60).
    bar->setFrame({0, 607, 375, 60});
    screen->view()->addSubview(bar);
    d.settle();
    d.tap("取消");  // no callback yet: nothing happens
    std::vector<std::string> heard;
    // Registering twice keeps only the latest callback, so each tap is heard once, with index 0
    // for the left title and 1 for the right.
    bar->bottomButtonBlockAction([&](int i) { heard.push_back("first " + std::to_string(i)); });
    bar->bottomButtonBlockAction([&](int i) { heard.push_back("latest " + std::to_string(i)); });
    d.tap("取消");
    d.tap("确定");
    EXPECT_EQ(heard, (std::vector<std::string>{"latest 0", "latest 1"}));
    EXPECT_EQ(bar->leftButton->titleColorForState(ui::ControlStateNormal), gfx::Color::white());
    ui::Button stranger;
    // A button that is not one of the bar's two reaches no callback, so the count stays at 2.
    bar->buttonAction(stranger);
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
