/*
 * Tests the topic page, HuaTiErJiViewController, opened the way a push notification opens it: made
 * by name from the Main registry with only strID set by key, then pushed onto a navigation stack.
 * The fixture registers the user centre, the web page, the camera container and the login screen
 * by name, and it keeps the camera navigation it builds in `camera` so that tests can see whether
 * one was made. replyTheme() answers show_theme with a topic whose administrator list varies.
 * open() waits for the header data and settles, so each test starts from a filled page. The later
 * test groups reuse this fixture for the two post lists and for scrolling.
 */
#include "TopicsTestSupport.h"

#include "kit/ColorHex.h"
#include "kit/GifView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "topics/HuaTiErJiTableViewCell.h"
#include "topics/HuaTiErJiViewController.h"
#include "topics/TopicAdminListVC.h"
#include "topics/TopicMoreVC.h"

namespace {

using topics_test::adminJson;
using topics_test::ok;

class TopicPageTest : public topics_test::TopicsTest {
protected:
    void SetUp() override {
        TopicsTest::SetUp();
        registerStandIn("Main", "otherUserCenterVC");
        registerStandIn("Main", "H5ViewController");
        registerStandIn("Camera", "CameraContainerVC");
        // The closure stores each camera navigation it builds, so a test that resets camera can
        // tell afterwards whether the page asked for one.
        ui::ScreenRegistry::shared().registerScreen("Camera", "CameraNavigationC", [this] {
            camera = std::make_shared<topics_test::StandInNavigation>();
            return camera;
        });
        registerLoginStandIn();
    }
    void replyTheme(std::vector<nlohmann::json> admins) {
        // path2 null means the topic has no picture; cnt 356 becomes the page's count string
        // "356".
        service.reply("show_theme", ok({{"name", "每日一画"}, {"description", "每天画一格"}, {"path2", nullptr}, {"cnt", 356},
                                        {"user_id", 1}, {"admin_list", admins}}));
    }
    // The page opened by name with only the id, as a push notification opens it.
    std::shared_ptr<HuaTiErJiViewController> open(test::UiDriver& d) {
        auto screen = ui::ScreenRegistry::shared().make("Main", "HuaTiErJiViewController");
        // EXPECT_TRUE checks that the page accepted strID by key.
        EXPECT_TRUE(ui::setValueForKey(screen.get(), "strID", std::any(std::string("31"))));
        page = std::dynamic_pointer_cast<HuaTiErJiViewController>(screen);
        auto root = std::make_shared<ui::ViewController>();
        // The page is pushed over a plain root so that it has a stack to pop back to.
        d.showInNavigation(root)->pushViewController(page, false);
        // headData is set once show_theme's reply is applied; settle then lets layout and the list
        // replies finish.
        d.waitFor([&] { return page->headData() != nullptr; });
        d.settle();
        return page;
    }
    // Section 0 holds the description row; this returns the first visible row there, or nullptr
    // when none is on screen.
    std::shared_ptr<HuaTiErJiTableViewCell> descriptionRow(test::UiDriver& d) {
        for (auto& r : d.rows(page->tabView().get())) {
            if (r.indexPath.section == 0) return std::static_pointer_cast<HuaTiErJiTableViewCell>(r.cell);
        }
        return nullptr;
    }

    std::shared_ptr<HuaTiErJiViewController> page;
    std::shared_ptr<topics_test::StandInNavigation> camera;
};

// "已有…作品" is white over the topic's own picture: on a white picture a shade under it keeps
// it readable.
TEST_F(TopicPageTest, TheCountReadsOverAWhitePicture) {
    service.reply("show_theme", ok({{"name", "每日一画"}, {"path2", service.url("/pics/white.png")}, {"cnt", 356},
                                    {"admin_list", nlohmann::json::array()}}));
    service.replyAt("/pics/white.png", topics_test::plainPicture(gfx::Color::white()));
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    open(d);
    d.waitFor([&] { return !page->headViewScroll()->imgBackgroud->image().isNull(); });
    d.settle();
    // The screenshot is kept in the temp directory; the luminance of the ground under labCount
    // must not exceed kGroundForWhiteText.
    const gfx::Image shot = d.screenshot(test::tempDir() / "topic-page-count.png");
    ASSERT_TRUE(shot);
    EXPECT_LE(topics_test::groundLuminanceUnder(shot, *page->headViewScroll()->labCount), topics_test::kGroundForWhiteText);
}

TEST_F(TopicPageTest, TheFirstAppearanceAsksForTheHeaderOnceAndFillsTheTopic) {
    replyTheme({});
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    open(d);
    auto shown = requestsFor("show_theme");
    ASSERT_EQ(shown.size(), 1u);
    // theme_id goes out as the string "31", exactly as strID holds it.
    EXPECT_EQ(shown[0].value(), (nlohmann::json{{"theme_id", "31"}}));
    EXPECT_EQ(page->huaTiData()->strName, "每日一画");
    EXPECT_EQ(page->huaTiData()->strCount, "356");
    EXPECT_EQ(page->labNavigtionTitle()->text(), "每日一画");
    // Four leading spaces precede the count text.
    EXPECT_EQ(page->headViewScroll()->labCount->attributedText()->text(), "    已有356作品");
    // The header is square on the 375-wide screen, and section 0's header height matches it.
    EXPECT_EQ(page->headViewScroll()->view()->frame().size, gfx::Size(375, 375));
    EXPECT_EQ(page->heightForHeaderInSection(*page->tabView(), 0), 375);

    // Leaving and coming back asks nothing again.
    page->navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    d.settle();
    page->navigationController()->popViewControllerAnimated(false);
    d.settle();
    // Still one show_theme request after the page reappears.
    EXPECT_EQ(requestsFor("show_theme").size(), 1u);
    // One row, the description row, because no posts were served.
    EXPECT_EQ(d.rows(page->tabView().get()).size(), 1u);
}

// The floating "+" stays over the list: scrolled to its end, the list's last row lies above
// the button, so the row's share button and counts can be reached.
TEST_F(TopicPageTest, TheLastRowScrollsClearOfTheFloatingCreateButton) {
    replyTheme({});
    nlohmann::json posts = nlohmann::json::array();
    for (int id = 1; id <= 4; ++id) {
        posts.push_back({{"article_id", id}, {"type", 4}, {"user_id", 5}, {"nickname", "阿喵"},
                         {"article", {{"description", "第" + std::to_string(id) + "格"}, {"file_count", 0}}}});
    }
    service.reply("list_theme_article", ok(posts));
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    open(d);
    d.waitFor([&] { return page->arrayHot().size() == 4; });
    d.settle();
    auto list = page->tabView();
    // The list must be taller than its bounds, or the end-of-list check below would pass without
    // scrolling.
    ASSERT_GT(list->contentSize().height, list->bounds().height());
    const double buttonTop = page->btnRoot()->frame().minY();
    // 667 is the medium screen's height; the button's top sits 66 points above the bottom.
    EXPECT_EQ(buttonTop, 667 - 66);
    // Rows come near as the list scrolls and their real heights replace the estimates: to the
    // end until it stays the end.
    for (int i = 0; i < 10 && list->contentOffset().y != list->maximumContentOffset().y; ++i) {
        list->setContentOffset(list->maximumContentOffset());
        list->layoutIfNeeded();
    }
    // Content height minus offset is where the content ends in the list's visible frame; that end
    // must be at or above the button's top.
    EXPECT_LE(list->contentSize().height - list->contentOffset().y, buttonTop);
}

// One administrator opens that user's centre with user_id 10002, two open the list, and none opens
// the recruiting web page.
TEST_F(TopicPageTest, TheAdministratorPictureLeadsByTheNumberOfAdministrators) {
    struct Case {
        const char* name;
        std::vector<nlohmann::json> admins;
        const char* opens;
    } cases[] = {
        {"one: the user's centre", {adminJson(10002, "画画的猫")}, "otherUserCenterVC"},
        {"two: the list", {adminJson(10002, "画画的猫"), adminJson(10003, "阿喵")}, "TopicAdminListVC"},
        {"none: the recruiting page", {}, "H5ViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyTheme(c.admins);
        test::UiDriver d(test::UiDriver::kMediumScreen);
        d.useService(service);
        open(d);
        auto row = descriptionRow(d);
        ASSERT_TRUE(row);
        EXPECT_EQ(page->adminArray().size(), c.admins.size());
        // A timer runs in the row only when there are at least two administrators.
        EXPECT_EQ(row->timer() != nullptr, c.admins.size() >= 2);
        auto gifs = d.findAll<GifView>();
        // The animated picture appears only when there are no administrators, at 40 by 37 in the
        // row's corner.
        EXPECT_EQ(gifs.size(), c.admins.empty() ? 1u : 0u);
        if (!gifs.empty()) {
            EXPECT_EQ(gifs[0]->frame(), gfx::Rect(0, 0, 40, 37));
        }
        d.tap(*row->adminImage);
        d.advance(1);
        auto top = d.topScreen();
        ASSERT_TRUE(top);
        auto standIn = std::dynamic_pointer_cast<topics_test::StandIn>(top);
        // Screens registered by name are compared by title; TopicAdminListVC is real, so its type
        // name is used instead.
        EXPECT_EQ(standIn ? standIn->title() : std::string(top->typeName()), c.opens);
        if (auto centre = std::dynamic_pointer_cast<topics_test::StandIn>(top); centre && centre->title() == "otherUserCenterVC") {
            EXPECT_EQ(centre->input<int64_t>("user_id"), 10002);
            EXPECT_TRUE(centre->hidesBottomBarWhenPushed());
        }
        if (auto web = std::dynamic_pointer_cast<topics_test::StandIn>(top); web && web->title() == "H5ViewController") {
            EXPECT_EQ(web->input<std::string>("url"), serviceRoot() + "/html/theme_admin/intro.html");
            EXPECT_TRUE(web->hidesBottomBarWhenPushed());
        }
        if (auto list = std::dynamic_pointer_cast<TopicAdminListVC>(top)) {
            EXPECT_EQ(list->themeId, "31");
            // The list receives the page's own header data object, not a copy.
            EXPECT_EQ(list->headerData, page->headData());
            EXPECT_EQ(list->title(), "话题管理员");
        }
    }
}

TEST_F(TopicPageTest, TheDescriptionRowShowsTheTextAndTheTabColours) {
    replyTheme({});
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    open(d);
    auto row = descriptionRow(d);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->labDescription->attributedText()->text(), "每天画一格");
    // The selected tab's title is F57B6E and the other tab's is 595757; the underline label shows
    // only under the selected tab.
    EXPECT_EQ(row->btnLeft->titleColorForState(ui::ControlStateNormal), colorWithHex(0xF57B6E));
    EXPECT_EQ(row->btnRight->titleColorForState(ui::ControlStateNormal), colorWithHex(0x595757));
    EXPECT_FALSE(row->labLeft->isHidden());
    EXPECT_TRUE(row->labRight->isHidden());
    d.tap(*row->btnRight);
    // The row is fetched again after the tap, because the tap may rebuild it.
    row = descriptionRow(d);
    // The right tab sets iSelected to 2.
    EXPECT_EQ(page->iSelected(), 2);
    EXPECT_EQ(row->btnRight->titleColorForState(ui::ControlStateNormal), colorWithHex(0xF57B6E));
    EXPECT_TRUE(row->labLeft->isHidden());
}

TEST_F(TopicPageTest, TheShareButtonTogglesTheMenuInItsOverlay) {
    replyTheme({});
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    open(d);
    auto overlay = page->otherView();
    EXPECT_EQ(overlay->tag(), 1111);
    EXPECT_TRUE(overlay->isHidden());
    // On the 375 screen the menu sits at x 225, with the small triangle at x 337 just above it.
    EXPECT_EQ(page->topicMoreVC()->view()->frame(), gfx::Rect(375 - 150, 63.5, 150, 80));
    EXPECT_EQ(page->triangleImageView()->frame(), gfx::Rect(375 - 38, 56.5, 18, 8));
    d.tap(*page->btnShare());
    EXPECT_FALSE(overlay->isHidden());
    // The menu receives the page's own huaTiData pointer when the share button opens it.
    EXPECT_EQ(page->topicMoreVC()->huaTiData, page->huaTiData());
    EXPECT_TRUE(d.findText("申请管理员"));
    // A tap beside the menu closes it; a tap on the menu reaches the menu.
    d.tapAt({40, 400});
    EXPECT_TRUE(overlay->isHidden());
    d.tap(*page->btnShare());
    d.tap("申请管理员");
    d.advance(1);
    EXPECT_EQ(d.topScreen(), made["H5ViewController"]);
}

TEST_F(TopicPageTest, TheCreateControlOpensTheCameraWithTheTopicOrTheLogin) {
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        // Each pass logs out first so a previous sign-in does not carry over; made.clear and
        // camera.reset leave only this pass's screens to check.
        ZpUser::logout();
        if (signedIn) topics_test::signIn(7);
        replyTheme({});
        made.clear();
        camera.reset();
        test::UiDriver d(test::UiDriver::kMediumScreen);
        d.useService(service);
        open(d);
        d.tap(*page->btnChuangZuo());
        d.advance(1);
        if (!signedIn) {
            EXPECT_EQ(d.topScreen(), made["LoginNewVC"]);
            EXPECT_FALSE(camera);
            continue;
        }
        ASSERT_TRUE(camera);
        // Signed in, the camera navigation is presented modally with the container as its first
        // screen.
        EXPECT_EQ(page->presentedViewController(), camera);
        auto container = made["CameraContainerVC"];
        ASSERT_TRUE(container);
        EXPECT_EQ(camera->viewControllers().front(), container);
        // The container receives huaTiData by value, carrying the topic's id and name.
        EXPECT_EQ(container->input<HuaTiShouYeCellData>("huaTiData").strID, "31");
        EXPECT_EQ(container->input<HuaTiShouYeCellData>("huaTiData").strName, "每日一画");
    }
}

}  // namespace

namespace {

class TopicPageListsTest : public TopicPageTest {};

TEST_F(TopicPageListsTest, BothListsLoadAtFirstAndTheFooterPagesTheListShown) {
    replyTheme({});
    const auto post = [](int id) {
        return nlohmann::json{{"article_id", id}, {"type", 4}, {"user_id", 5}, {"nickname", "阿喵"},
                              {"article", {{"description", "第" + std::to_string(id) + "格"}, {"file_count", 0}}}};
    };
    // replyWhen picks the reply by the request's view field: "1" for the hot list and "0" for the
    // new list.
    service.replyWhen("list_theme_article", "view", "1", ok(nlohmann::json::array({post(1), post(2)})));
    service.replyWhen("list_theme_article", "view", "0", ok(nlohmann::json::array({post(3)})));
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    open(d);
    // Both first pages arrive, the hot one with two posts and the new one with one.
    d.waitFor([&] { return page->arrayHotSource().size() == 2 && page->arrayNewSource().size() == 1; });
    // Only the shown list is built from its source; the other waits for its switch.
    EXPECT_EQ(page->arrayHot().size(), 2u);
    std::vector<std::string> sent;
    // List requests are tagged with their JSON body so that the two views can be told apart.
    for (auto& r : service.requests()) sent.push_back(r.action + (r.action == "list_theme_article" ? r.value().dump() : ""));
    // Each request goes out on its own queue: the order of arrival is not fixed.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{R"(list_theme_article{"page":0,"theme_id":"31","view":"0"})",
                                              R"(list_theme_article{"page":0,"theme_id":"31","view":"1"})", "show_theme"}));
    // Section 1 holds the shown list's posts, here the two hot ones.
    EXPECT_EQ(page->numberOfRowsInSection(*page->tabView(), 1), 2);

    // The footer pull asks for the shown list's next page, page 1, and iPageHot goes to 2 once it
    // is applied.
    page->footerRereshing();
    d.waitFor([&] { return page->iPageHot() == 2; });
    EXPECT_EQ(service.lastRequest().value(), (nlohmann::json{{"theme_id", "31"}, {"page", 1}, {"view", "1"}}));
    // Switching to the new list rebuilds section 1 from its source, which holds one post.
    page->selectNew();
    EXPECT_EQ(page->numberOfRowsInSection(*page->tabView(), 1), 1);
    page->footerRereshing();
    d.waitFor([&] { return page->iPageNew() == 2; });
    EXPECT_EQ(service.lastRequest().value(), (nlohmann::json{{"theme_id", "31"}, {"page", 1}, {"view", "0"}}));
}

}  // namespace

namespace {

class TopicPageScrollTest : public TopicPageTest {};

TEST_F(TopicPageScrollTest, PullingStretchesThePictureAndScrollingShowsTheTopBar) {
    replyTheme({});
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    open(d);
    auto& table = *page->tabView();
    // A 40-point pull past the top: the fixed header grows to 375 + 40 = 415, and its picture
    // widens by 20 on each side.
    table.setContentOffset({0, -40});
    page->scrollViewDidScroll(table);
    auto fixed = page->headViewFixed();
    EXPECT_FALSE(fixed->view()->isHidden());
    EXPECT_EQ(fixed->view()->frame(), gfx::Rect(0, 0, 375, 415));
    EXPECT_EQ(fixed->conLeadingImg, -20);
    EXPECT_EQ(fixed->conTrailingimg, -20);

    table.setContentOffset({0, 375});
    page->scrollViewDidScroll(table);
    EXPECT_TRUE(fixed->view()->isHidden());
    // At offset 375 the fixed header hides and the top bar is almost opaque.
    EXPECT_NEAR(page->viewTopNavigation()->alpha(), 0.97, 1e-9);
    // Past half the width the bar buttons take their dark pictures.
    EXPECT_EQ(page->btnShare()->imageForState(ui::ControlStateNormal).pngData(), gfx::Image::named("shareBtn_topic_blank").pngData());
    EXPECT_NE(page->btnShare()->imageForState(ui::ControlStateNormal).pngData(), gfx::Image::named("shareBtn_topic").pngData());

    // Once the description row has gone up under the bar, the floating hot/new bar shows.
    table.setContentOffset({0, 2000});
    // At 2000 the description row is well above the bar; at 10 it is back in view and the floating
    // bar hides.
    page->scrollViewDidScroll(table);
    EXPECT_FALSE(page->viewHotNew()->isHidden());
    table.setContentOffset({0, 10});
    page->scrollViewDidScroll(table);
    EXPECT_TRUE(page->viewHotNew()->isHidden());
}

}  // namespace
