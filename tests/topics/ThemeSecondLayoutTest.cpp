/*
 * Tests the second topic layout: a topic's count, title and a hot and a new post list in a paging
 * view, under a floating create button. open scripts show_theme, clears recorded requests, hands
 * the screen topic 31 by key-value setting, pushes it over a root screen and waits until the count
 * has text and both lists' first pages were asked. Tests then page each list by its footer, check
 * layout on the medium screen, the menu each viewer gets, and the share texts.
 */
#include "TopicsTestSupport.h"

#include "kit/ActionItemData.h"
#include "kit/PicAndNumButton.h"
#include "platform/ext/PagingHeaderView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "topics/ZpThemeDetailSecVC.h"

namespace {

using topics_test::ok;

// A post of topic 31 by author 5 unless given; its description names its id.
nlohmann::json secPost(int id, int64_t author = 5) {
    return {{"article_id", id}, {"type", 4}, {"user_id", author}, {"theme_id", 31}, {"nickname", "阿喵"},
            {"article", {{"description", "第" + std::to_string(id) + "格"}, {"file_count", 0}}}};
}

class ThemeSecondLayoutTest : public topics_test::TopicsTest {
protected:
    std::shared_ptr<ZpThemeDetailSecVC> open() {
        service.reply("show_theme", ok({{"name", "每日一画"}, {"path2", nullptr}, {"cnt", 12}, {"admin_list", nlohmann::json::array()}}));
        // Cleared so the wait below counts only this screen's two first-page requests, also when a
        // test opens the screen again.
        service.clearRequests();
        auto screen = ui::ScreenRegistry::shared().make("Main", "ZpThemeDetailSecVC");
        HuaTiShouYeCellData topic;
        topic.strID = "31";
        // The topic id goes in as the string "31", and the list requests carry it as that string.
        EXPECT_TRUE(ui::setValueForKey(screen.get(), "huaTiData", std::any(topic)));
        page = std::dynamic_pointer_cast<ZpThemeDetailSecVC>(screen);
        d.useService(service);
        d.showInNavigation(std::make_shared<ui::ViewController>())->pushViewController(page, false);
        // Two list requests: the first page of the hot list and of the new list.
        d.waitFor([&] { return page->countLabel()->attributedText().has_value() && requestsFor("list_theme_article").size() == 2; });
        d.settle();
        return page;
    }
    test::UiDriver d{test::UiDriver::kMediumScreen};
    std::shared_ptr<ZpThemeDetailSecVC> page;
};

TEST_F(ThemeSecondLayoutTest, TheCountReadsInRedAndTheTitleSitsCentred) {
    service.reply("list_theme_article", ok(nlohmann::json::array({secPost(1)})));
    open();
    ASSERT_TRUE(page->countLabel()->attributedText());
    const auto& count = *page->countLabel()->attributedText();
    EXPECT_EQ(count.text(), "已有12个作品");
    // The count's digits, at index 2 after the two leading characters, are red; the text around
    // them is white.
    EXPECT_EQ(count.colorAt(2), gfx::Color::fromRGB255(255, 0, 0));
    EXPECT_EQ(count.colorAt(0), gfx::Color::white());
    EXPECT_EQ(page->titleLabel()->text(), "每日一画");
    // 187.5 is the middle of the 375-wide screen.
    EXPECT_NEAR(page->titleLabel()->frame().midX(), 187.5, 0.01);
    EXPECT_EQ(page->createButton()->theme_title, "每日一画");
    // The create button carries the topic id 31 as its tag.
    EXPECT_EQ(page->createButton()->tag(), 31);
}

// White words over the topic's picture, here under the layout's own shade: readable on a white
// picture.
TEST_F(ThemeSecondLayoutTest, TheCountReadsOverAWhitePicture) {
    service.reply("list_theme_article", ok(nlohmann::json::array({secPost(1)})));
    // The topic's picture is served as plain white, the worst ground for white text.
    service.replyAt("/pics/white.png", topics_test::plainPicture(gfx::Color::white()));
    service.reply("show_theme", ok({{"name", "每日一画"}, {"path2", service.url("/pics/white.png")}, {"cnt", 12},
                                    {"admin_list", nlohmann::json::array()}}));
    auto screen = ui::ScreenRegistry::shared().make("Main", "ZpThemeDetailSecVC");
    HuaTiShouYeCellData topic;
    topic.strID = "31";
    ASSERT_TRUE(ui::setValueForKey(screen.get(), "huaTiData", std::any(topic)));
    page = std::dynamic_pointer_cast<ZpThemeDetailSecVC>(screen);
    d.useService(service);
    d.showInNavigation(std::make_shared<ui::ViewController>())->pushViewController(page, false);
    // The picture must have been asked for before the shot is taken.
    d.waitFor([&] {
        for (const auto& r : service.requests()) {
            if (r.path == "/pics/white.png") return true;
        }
        return false;
    });
    d.settle();
    const gfx::Image shot = d.screenshot(test::tempDir() / "second-layout-count.png");
    ASSERT_TRUE(shot);
    EXPECT_LE(topics_test::groundLuminanceUnder(shot, *page->countLabel()), topics_test::kGroundForWhiteText);
}

// Either list, scrolled to its end, ends above the floating create button.
TEST_F(ThemeSecondLayoutTest, BothListsScrollClearOfTheFloatingCreateButton) {
    service.reply("list_theme_article", ok(nlohmann::json::array({secPost(1), secPost(2), secPost(3), secPost(4), secPost(5)})));
    open();
    ASSERT_GT(page->hotList()->contentSize().height, page->hotList()->bounds().height());
    const double buttonTop = page->createButton()->frame().minY();
    // 667 − 80 = 587: the button's top sits 80 points above the bottom of the 667-high screen.
    EXPECT_EQ(buttonTop, 667 - 80);
    // Each list is scrolled to its end; the end of its content must then lie at or above the
    // button's top.
    for (ui::ScrollView* list : {static_cast<ui::ScrollView*>(page->hotList().get()), static_cast<ui::ScrollView*>(page->newList().get())}) {
        list->setContentOffset(list->maximumContentOffset());
        EXPECT_LE(list->contentSize().height - list->contentOffset().y, buttonTop);
    }
}

TEST_F(ThemeSecondLayoutTest, AnEmptyPageEndsItsListWhileTheOtherPagesOn) {
    service.reply("list_theme_article", ok(nlohmann::json::array({secPost(1)})));
    // Page 2 comes back empty; every other page gives one post.
    service.replyWhen("list_theme_article", "page", "2", ok(nlohmann::json::array()));
    open();
    d.waitFor([&] { return page->hotList()->posts.size() == 1 && page->newList()->posts.size() == 1; });
    // The hot tab is shown, so the footer pull pages the hot list: page 1 adds its second post.
    page->footerRereshing();
    d.waitFor([&] { return page->hotList()->posts.size() == 2; });
    EXPECT_FALSE(page->hotList()->footer->isHidden());
    // Hot page 2 comes back empty: the hot footer hides; the last page applied stays 1.
    page->footerRereshing();
    d.waitFor([&] { return page->hotList()->footer->isHidden(); });
    // The request asked page 2, but an empty page leaves the last page applied at 1.
    EXPECT_EQ(page->hotList()->page, 1);
    EXPECT_EQ(requestsFor("list_theme_article").back().value()["page"], 2);
    // The new list asks for its own next page, 1, not 2.
    page->pagingView()->setCurrentPage(1, false);
    page->footerRereshing();
    d.waitFor([&] { return page->newList()->posts.size() == 2; });
    EXPECT_EQ(requestsFor("list_theme_article").back().value(), (nlohmann::json{{"theme_id", "31"}, {"page", 1}, {"view", "0"}}));
    EXPECT_FALSE(page->newList()->footer->isHidden());
}

// With the first pages held, a footer's pull asks nothing; once they are in, each footer pages
// its own list, whichever tab is shown.
TEST_F(ThemeSecondLayoutTest, APullDuringTheFirstPagesAsksNothingAndEachFooterPagesItsOwnList) {
    service.reply("show_theme", ok({{"name", "每日一画"}, {"path2", nullptr}, {"cnt", 12}, {"admin_list", nlohmann::json::array()}}));
    service.reply("list_theme_article", ok(nlohmann::json::array({secPost(2)})));
    // Page 0 gives post 1 and every other page post 2, so the posts show which page applied.
    service.replyWhen("list_theme_article", "page", "0", ok(nlohmann::json::array({secPost(1)})));
    // Held, so both first-page requests stay in flight while the footers are pulled.
    service.hold("list_theme_article");
    auto screen = ui::ScreenRegistry::shared().make("Main", "ZpThemeDetailSecVC");
    HuaTiShouYeCellData topic;
    topic.strID = "31";
    ASSERT_TRUE(ui::setValueForKey(screen.get(), "huaTiData", std::any(topic)));
    page = std::dynamic_pointer_cast<ZpThemeDetailSecVC>(screen);
    d.useService(service);
    d.showInNavigation(std::make_shared<ui::ViewController>())->pushViewController(page, false);
    d.waitFor([&] { return requestsFor("list_theme_article").size() == 2; });
    // Each footer pulled during the first pages must stop refreshing without sending a request.
    for (ThemeDetailSecList* list : {static_cast<ThemeDetailSecList*>(page->hotList().get()), static_cast<ThemeDetailSecList*>(page->newList().get())}) {
        list->footer->beginRefreshing();
        d.advanceWhileInFlight(0.5);
        EXPECT_FALSE(list->footer->isRefreshing());
    }
    EXPECT_EQ(requestsFor("list_theme_article").size(), 2u);
    service.release("list_theme_article");
    d.settle();
    ASSERT_EQ(page->hotList()->posts.size(), 1u);
    ASSERT_EQ(page->newList()->posts.size(), 1u);

    // The 最热 tab is shown; the 最新 list's footer asks the 最新 list's page 1.
    page->newList()->footer->beginRefreshing();
    d.waitFor([&] { return page->newList()->posts.size() == 2; });
    d.settle();
    EXPECT_EQ(requestsFor("list_theme_article").back().value(), (nlohmann::json{{"theme_id", "31"}, {"page", 1}, {"view", "0"}}));
    EXPECT_EQ(page->hotList()->posts.size(), 1u);
    EXPECT_FALSE(page->newList()->footer->isRefreshing());
}

TEST_F(ThemeSecondLayoutTest, AFailedPageEndsTheFooterAndKeepsThePageNumber) {
    service.reply("list_theme_article", ok(nlohmann::json::array({secPost(1)})));
    open();
    d.waitFor([&] { return page->hotList()->posts.size() == 1; });
    // Page 1 fails with a 502 text body.
    service.replyWhen("list_theme_article", "page", "1", test::FakeReply::text("down", "text/plain", 502));
    page->hotList()->footer->beginRefreshing();
    d.waitFor([&] { return requestsFor("list_theme_article").size() == 3; });
    d.settle();
    EXPECT_FALSE(page->hotList()->footer->isRefreshing());
    // The footer ended and the hot list's page stays 0.
    EXPECT_EQ(page->hotList()->page, 0);
}

// Viewer 5 is the posts' author and gets the visibility toggle and delete, tag 92 or 91 by the
// post's privilege; other viewers with privilege 2 or 3 also get the recommend entry, tags 89 and
// 90; others, and no viewer, get tag 88.
TEST_F(ThemeSecondLayoutTest, TheMenuByViewerWithItsTag) {
    struct Case {
        int64_t viewer, privilege, postPrivilege;
        long tag;
        std::vector<std::string> titles;
    } cases[] = {
        {5, 0, 2, 92, {"所有人可见", "删除"}},
        {5, 0, 0, 91, {"仅自己可见", "删除"}},
        {9, 2, 0, 89, {"关注", "推荐该作品", "举报该作品", "举报该用户"}},
        {9, 3, 0, 90, {"关注", "推荐该作品", "举报该作品", "举报该用户"}},
        {9, 0, 0, 88, {"关注", "举报该作品", "举报该用户"}},
        {0, 0, 0, 88, {"关注", "举报该作品", "举报该用户"}},
    };
    service.reply("list_theme_article", ok(nlohmann::json::array({secPost(1)})));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " viewer " + std::to_string(c.viewer));
        // Each case starts signed out and signs in only when it has a viewer.
        ZpUser::logout();
        if (c.viewer) topics_test::signIn(c.viewer, c.privilege);
        open();
        d.waitFor([&] { return !page->hotList()->posts.empty(); });
        auto post = page->hotList()->posts.front();
        // The post's privilege is set directly before the menu opens.
        post->privilege = c.postPrivilege;
        auto button = std::make_shared<PicAndNumButton>();
        button->vidOraAndShareData = post;
        page->moreBtnAction(*button);
        d.settle();
        auto sheets = d.sheets();
        ASSERT_FALSE(sheets.empty());
        std::vector<std::string> titles;
        for (long i = 0; i < sheets.back()->numberOfButtons(); ++i) titles.push_back(sheets.back()->buttonTitleAtIndex(i));
        auto expected = c.titles;
        // Every sheet ends with the cancel button.
        expected.push_back("取消");
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(sheets.back()->tag(), c.tag);
        d.tapSheetButton("取消");
        d.advance(0.5);
        // Back to the root screen alone, so the next case opens a fresh page.
        d.navigation()->setViewControllers({d.stack().front()}, false);
        d.settle();
    }
}

TEST_F(ThemeSecondLayoutTest, ShareTextsOfTheTopicAndOfAPost) {
    service.reply("list_theme_article", ok(nlohmann::json::array({secPost(1)})));
    open();
    const std::string root = serviceRoot();
    const auto topic = page->themeSharePayload();
    EXPECT_EQ(topic.link, root + "/share/theme.html?theme_id=31");
    EXPECT_EQ(topic.timeline, "2014年男女生最爱的原创轻漫画APP，逗比、时尚、爆笑、内涵，热门话题，一样都不能少！");
    EXPECT_EQ(topic.qzone, "#你的照片会说话#@Zingbo漫画APP 分享了一张很赞的照片!");
    // The sina text is the qzone text, a space, then the link.
    EXPECT_EQ(topic.sina, topic.qzone + " " + topic.link);
    const auto post = page->postSharePayload(*page->hotList()->posts.front());
    EXPECT_EQ(post.link, root + "/share/article.html?article_id=1");
    EXPECT_EQ(post.wechat, "2014年男女生最爱的原创轻漫画APP，逗比、时尚、爆笑、内涵，热门话题，一样都不能少！");
    // Same words as the WeChat text, ending in an ASCII exclamation mark rather than a full-width
    // one.
    EXPECT_EQ(post.timeline, "2014年男女生最爱的原创轻漫画APP，逗比、时尚、爆笑、内涵，热门话题，一样都不能少!");
    // An id from outside goes into the link as one query value.
    page->huaTiData->strID = "31&x=1";
    // & becomes %26 and = becomes %3D, so the whole id stays one theme_id value.
    EXPECT_EQ(page->themeSharePayload().link, root + "/share/theme.html?theme_id=31%26x%3D1");
}

}  // namespace
