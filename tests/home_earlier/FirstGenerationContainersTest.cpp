/*
 * Exercises the two first-generation container screens, ZPVidOraVC and ZPNewTopicContentVC, which
 * hold child feeds on a two-page horizontal pager. The real feeds are replaced by recording
 * subclasses that skip their own loading and count refreshes and keyboard callbacks. Every screen
 * the containers open by name or segue is an OpenedScreen that keeps its inputs. SetUp points the
 * service address at a fake service, registers these screens, and queues empty list replies plus
 * two check_info replies; open() then wraps a container in a navigation controller, optionally
 * inside a tab bar, and shows it. The tests cover wiring, page choice by offset, routing,
 * overlays, daily check-in reminders, their retry timer and a stored push value.
 */
#include <any>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "home_earlier/first_generation/FirstGenerationScreens.h"
#include "home_earlier/first_generation/ZPEliteArticleVC.h"
#include "home_earlier/first_generation/ZPMinePageVC.h"
#include "home_earlier/first_generation/ZPNewEliteTVC.h"
#include "home_earlier/first_generation/ZPNewTopicContentVC.h"
#include "home_earlier/first_generation/ZPVidOraVC.h"
#include "model/AppState.h"
#include "model/LegacyRecords.h"
#include "model/ZPCartoonGroup.h"
#include "model/ZPUserMarkState.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "support/FakeService.h"
#include "support/StandInScreen.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"

namespace {

using nlohmann::json;

// The two feeds as the containers see them: what the container asked of each. They load
// nothing themselves (a plain view, no requests).
class RecordingElitePage : public ZPEliteArticleVC {
public:
    // Each lifecycle override goes straight to ui::ViewController, bypassing the feed class's own
    // implementation.
    void viewDidLoad() override { ui::ViewController::viewDidLoad(); }
    void viewWillAppear(bool animated) override { ui::ViewController::viewWillAppear(animated); }
    void viewDidAppear(bool animated) override { ui::ViewController::viewDidAppear(animated); }
    // Counters read by the refresh and keyboard tests.
    void clickRefresh() override { ++refreshes; }
    void keyboardWillShow(const base::Notification&) override { ++keyboardShows; }
    void keyboardWillHide(const base::Notification&) override { ++keyboardHides; }
    int refreshes = 0;
    int keyboardShows = 0;
    int keyboardHides = 0;
};

class RecordingMinePage : public ZPMinePageVC {
public:
    void viewDidLoad() override { ui::ViewController::viewDidLoad(); }
    void viewWillAppear(bool animated) override { ui::ViewController::viewWillAppear(animated); }
    void viewDidAppear(bool animated) override { ui::ViewController::viewDidAppear(animated); }
    void clickRefresh() override { ++refreshes; }
    int refreshes = 0;
};

// A screen of another area, opened by name: keeps the inputs it was given; number() tells an
// input of another type (-2) from a missing one (-1).
class OpenedScreen : public test::StandInScreen {
public:
    using StandInScreen::StandInScreen;
    int64_t number(const std::string& key) const {
        if (!has(key)) return -1;
        // at() is only reached after has(key) found the key, and any_cast on a pointer gives null
        // rather than throwing when the stored type differs.
        const auto* n = std::any_cast<int64_t>(&inputs.at(key));
        return n ? *n : -2;
    }
};

// A check_info answer for one topic: user_times done of need_times. The picture test's 3 of 5
// shows labels "3" and "2", the count done and the count still needed.
test::FakeReply markReply(int64_t themeId, int userTimes, int needTimes) {
    return test::FakeReply::json(json{{"status", true},
                                      {"result",
                                       {{"theme_id", themeId},
                                        {"theme_name", "打卡"},
                                        {"join", 1},
                                        {"user_times", userTimes},
                                        {"need_times", needTimes}}}}
                                     .dump());
}

class FirstGenerationContainersTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        home_earlier::registerFirstGenerationScreens();
        auto& registry = ui::ScreenRegistry::shared();
        // Registered after the real screens, so the containers, which make their feeds by name,
        // get the recording versions.
        registry.registerScreen("Main", "ZPEliteArticleVC", [] { return std::make_shared<RecordingElitePage>(); });
        registry.registerScreen("Main", "ZPMinePageVC", [] { return std::make_shared<RecordingMinePage>(); });
        const std::pair<const char*, const char*> opened[] = {
            {"Main", "sbZpVidOraDetailNew"}, {"PasteStoryBoard", "ZPTopicDetail"}, {"Main", "ListDetailVC"}};
        // Destinations made by storyboard and identifier; each OpenedScreen takes its identifier
        // as its title, which the tests compare.
        for (const auto& [storyboard, id] : opened) {
            registry.registerScreen(storyboard, id, [name = std::string(id)] { return std::make_shared<OpenedScreen>(name); });
        }
        // Both containers reach the comment detail by this segue, so it is registered for each
        // source.
        for (const char* source : {"ZPVidOraVC", "ZPNewTopicContentVC"}) {
            registry.registerSegue(source, "segueToCommentDetail",
                                   [] { return std::make_shared<OpenedScreen>("ZPVidOraDetailVC"); });
        }
        driver.useService(service);
        service.reply("list_singlepic2_theme_with_tag", test::FakeReply::json(R"({"status":true,"result":[]})"));
        service.reply("list_singlepic2_to_interest", test::FakeReply::json(R"({"status":true,"result":[]})"));
        // Two check_info answers, one for the no_join form of the request and one for no_finish:
        // theme 35 at 0 of 7 and theme 36 at 3 of 5.
        service.replyWhen("check_info", "no_join", "1", markReply(35, 0, 7));
        service.replyWhen("check_info", "no_finish", "1", markReply(36, 3, 5));
    }
    void TearDown() override { base::RunLoop::main().runUntilIdle(); }

    template <class C>
    std::shared_ptr<C> open(const char* identifier) {
        auto container = std::dynamic_pointer_cast<C>(ui::ScreenRegistry::shared().make("Main", identifier));
        EXPECT_TRUE(container);
        if (!container) return nullptr;
        nav = std::make_shared<ui::NavigationController>(container);
        // The app's bar is opaque (its coral picture); a translucent one lets the view extend under it.
        if (translucentBar) nav->navigationBar()->setTranslucent(true);
        if (tabs) {
            // A second plain tab gives the reminder's jump a tab index 1 to select.
            tabs->setViewControllers({nav, std::make_shared<ui::ViewController>()});
            driver.show(tabs);
        } else {
            driver.show(nav);
        }
        driver.settle();
        return container;
    }
    // Inside a tab bar known to the app, as the reminder's jump needs it.
    void useTabBar() {
        tabs = std::make_shared<ui::TabBarController>();
        // Must run before open: the reminder jump finds the tab bar through AppState, and open
        // reads tabs to decide the wrapping.
        AppState::shared().myTabController = tabs;
    }
    // Null when the top screen is the container itself or any screen that is not an OpenedScreen.
    std::shared_ptr<OpenedScreen> opened() { return std::dynamic_pointer_cast<OpenedScreen>(nav->topViewController()); }
    size_t featuredRequests() const {
        size_t n = 0;
        // Adding the comparison counts matches, true being 1.
        for (const auto& request : service.requests()) n += request.action == "list_singlepic2_theme_with_tag";
        return n;
    }
    size_t markRequests() const {
        size_t n = 0;
        for (const auto& request : service.requests()) n += request.action == "check_info";
        return n;
    }
    // Pictures of reminders on the window.
    size_t remindersOnWindow() const {
        size_t n = 0;
        // Counts image views placed directly on the window, where the reminder picture goes.
        for (const auto& view : driver.window().subviews()) n += std::dynamic_pointer_cast<ui::ImageView>(view) != nullptr;
        return n;
    }
    // A tap on the reminder's left (cancel) or right (jump) half.
    void tapReminder(ZPVidOraVC& container, bool right) {
        ASSERT_TRUE(container.myTipImgView);
        const gfx::Rect frame = container.myTipImgView->frame();
        // Taps 40 points above the picture's bottom, at a quarter of its width to cancel or three
        // quarters to jump.
        driver.tapAt({frame.x() + frame.width() * (right ? 0.75 : 0.25), frame.maxY() - 40});
    }
    static void signIn() {
        // Reminder checks need both: signed in and the notFirst flag set.
        AppState::shared().glUserLogined = true;
        base::UserDefaults::standard().setBool("notFirst", true);
    }

    test::FakeService service;
    test::UiDriver driver{gfx::Size{320, 568}};
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> nav;
    bool translucentBar = false;
};

// ---- the home container

TEST_F(FirstGenerationContainersTest, HomePagesAreMadeByNameAndWired) {
    auto container = open<ZPVidOraVC>("ZPVidOraVC");
    ASSERT_TRUE(container);
    auto elite = std::dynamic_pointer_cast<RecordingElitePage>(container->eliteListVC);
    auto mine = std::dynamic_pointer_cast<RecordingMinePage>(container->myPageVC);
    ASSERT_TRUE(elite && mine && container->zpNewEliteTVC);
    // delegate and hud are weak links; lock() yields the container while it is alive.
    EXPECT_EQ(dynamic_cast<ZPVidOraVC*>(elite->delegate.lock().get()), container.get());
    EXPECT_EQ(dynamic_cast<ZPVidOraVC*>(elite->hud.lock().get()), container.get());
    EXPECT_EQ(dynamic_cast<ZPVidOraVC*>(mine->delegate.lock().get()), container.get());
    EXPECT_EQ(dynamic_cast<ZPVidOraVC*>(mine->hud.lock().get()), container.get());
    EXPECT_EQ(container->zpNewEliteTVC->param, "2");
    EXPECT_FALSE(container->zpNewEliteTVC->isNeedHeader);
    EXPECT_EQ(dynamic_cast<ZPVidOraVC*>(container->zpNewEliteTVC->myDelegate.lock().get()), container.get());
    // The container also registers itself in AppState through a weak link, which must lock to null
    // once it is gone.
    EXPECT_EQ(AppState::shared().myVidOraVC.lock().get(), container.get());
    // The mine page is not placed; the other two are children on the two pages.
    EXPECT_EQ(mine->parentViewController(), nullptr);
    EXPECT_EQ(elite->parentViewController().get(), container.get());
    auto scene = container->mainScene.lock();
    ASSERT_TRUE(scene);
    // Two pages of 320 make a content width of 640.
    EXPECT_EQ(scene->contentSize(), gfx::Size(640, 0));
    // The post page sits at the pager's top and follows the view's height below the bar (64 of
    // 568), so its comment box stays at the visible bottom.
    EXPECT_EQ(elite->view()->superview()->frame(), gfx::Rect(0, 0, 320, 504));
    EXPECT_EQ(elite->view()->frame(), gfx::Rect(0, 0, 320, 504));
    EXPECT_EQ(container->zpNewEliteTVC->view()->superview()->frame(), gfx::Rect(320, 0, 320, 568));
    EXPECT_EQ(container->zpNewEliteTVC->view()->frame(), gfx::Rect(0, 0, 320, 480));
    // The list without its banner asks for the topics of type 2 only.
    EXPECT_EQ(driver.requestedActions(), std::vector<std::string>{"list_singlepic2_theme_with_tag"});
    EXPECT_EQ(service.lastRequest().value(), json({{"type", 2}}));
    // A container that goes leaves no link behind, and takes its reminder (whose buttons
    // answer to it) off the window.
    container->tipShowWithStr("新上线打卡活动", 1);
    EXPECT_EQ(remindersOnWindow(), 1u);
    // Dropping both strong references and showing another root lets the container be destroyed;
    // its reminder must then be gone from the window too.
    nav.reset();
    container.reset();
    driver.show(std::make_shared<ui::ViewController>());
    EXPECT_FALSE(AppState::shared().myVidOraVC.lock());
    EXPECT_EQ(remindersOnWindow(), 0u);
}

TEST_F(FirstGenerationContainersTest, HomeRefreshGoesToThePageByWholePartOfTheOffset) {
    auto container = open<ZPVidOraVC>("ZPVidOraVC");
    ASSERT_TRUE(container);
    auto elite = std::dynamic_pointer_cast<RecordingElitePage>(container->eliteListVC);
    auto scene = container->mainScene.lock();
    const struct {
        double x;
        int elite;     // elite refreshes expected
        size_t topics; // featured list requests expected
    } cases[] = {{0, 1, 0}, {160, 1, 0}, {319, 1, 0}, {320, 0, 1}, {480, 0, 1}, {640, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const int refreshesBefore = elite->refreshes;
        // Requests are cleared per case so featuredRequests counts only this refresh.
        service.clearRequests();
        scene->setContentOffset({c.x, scene->contentOffset().y});
        container->clickRefresh();
        driver.settle();
        EXPECT_EQ(elite->refreshes - refreshesBefore, c.elite);
        EXPECT_EQ(featuredRequests(), c.topics);
    }
    // The bar's refresh button is the same action.
    scene->setContentOffset({0, scene->contentOffset().y});
    driver.tapBarItem("刷新");
    // The cases at x 0, 160 and 319 gave three elite refreshes; the bar tap makes the fourth.
    EXPECT_EQ(elite->refreshes, 4);
}

TEST_F(FirstGenerationContainersTest, HomeSegmentsScrollAndTheUnderlineFollows) {
    auto container = open<ZPVidOraVC>("ZPVidOraVC");
    ASSERT_TRUE(container);
    auto scene = container->mainScene.lock();
    auto line = container->myBtnBottomLab;
    ASSERT_TRUE(scene && line && container->topBtn2.lock());
    EXPECT_EQ(line->frame().x(), 0);
    const double y = scene->contentOffset().y;
    driver.tap(*container->topBtn2.lock());
    driver.advance(0.5);
    // The second segment scrolls to page two, x = 320, keeping y.
    EXPECT_EQ(scene->contentOffset(), gfx::Point(320, y));
    // Bar 160 wide, underline 80: it ends at the bar's right edge.
    EXPECT_EQ(line->frame().x(), 80);
    // Half-way: half-way along.
    scene->setContentOffset({160, y});
    EXPECT_EQ(line->frame().x(), 40);
    // A button tagged 3 goes to x = 2w, beyond the two pages.
    ui::Button third;
    third.setTag(3);
    // A button that is not one of the bar's own still moves the pager by its tag: tag 3 goes to 2
    // × 320 = 640.
    container->topBarSegmentTouched(third);
    driver.advance(0.5);
    EXPECT_EQ(scene->contentOffset().x, 640);
    driver.tap(*container->topBtn1.lock());
    driver.advance(0.5);
    EXPECT_EQ(scene->contentOffset(), gfx::Point(0, y));
    EXPECT_EQ(line->frame().x(), 0);
    // Each expected position equals offset / content width × bar width: 320/640 × 160 = 80,
    // 160/640 × 160 = 40, 200/640 × 160 = 50.
    EXPECT_EQ(first_generation_container::underlineX(200, 100, 160, 640), 50);
}

TEST_F(FirstGenerationContainersTest, HomeOpensWhatItsPagesAskFor) {
    auto container = open<ZPVidOraVC>("ZPVidOraVC");
    ASSERT_TRUE(container);
    // The post's id is text and its theme id a number; the cases expect both to arrive as int64,
    // 501 and 31.
    auto post = std::make_shared<Result>();
    post->xx_id = LegacyValue("501");
    post->theme_id = LegacyValue(int64_t{31});
    auto theme = std::make_shared<Result>();
    theme->xx_id = LegacyValue(int64_t{32});
    auto group = std::make_shared<ZPCartoonGroup>();
    const struct {
        const char* what;
        std::function<void()> ask;
        const char* screen;
        const char* key;
        int64_t id;  // -1: the input is no number
        bool hidesBottomBar;
    } cases[] = {
        {"post detail", [&] { container->jumpListDetailWithVidOraData(post); }, "sbZpVidOraDetailNew", "vidOra_id", 501, true},
        {"post's topic", [&] { container->jumpToTopicWithVidOraData(post); }, "ZPTopicDetail", "themeID", 31, false},
        {"topic entry", [&] { container->jumpToTopicWithThemeData(theme); }, "ZPTopicDetail", "themeID", 32, false},
        {"featured topic", [&] { container->jumpTopicDetail(33); }, "ZPTopicDetail", "themeID", 33, false},
        {"comic group", [&] { container->jumpToCartoonWithCartoon(group); }, "ListDetailVC", "cartoonGroup", -2, false},
        // The segue rules: a number sender gives the topic id whatever the segue.
        {"topic by number", [&] { container->performSegueWithIdentifier("segueFromVidOraToTopic", std::any{int64_t{34}}); },
         "ZPTopicDetail", "themeID", 34, false},
        {"comment detail", [&] { container->performSegueWithIdentifier("segueToCommentDetail", std::any{post}); },
         "ZPVidOraDetailVC", "currentVidOra", -2, false},
    };
    // After each case the stack goes back to the container, so opened() sees the next screen
    // pushed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.ask();
        driver.advance(ui::ViewController::kPushDuration);
        auto screen = opened();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), c.screen);
        // number gives -2 for the object inputs, the comic group and the comment record.
        EXPECT_EQ(screen->number(c.key), c.id);
        EXPECT_EQ(screen->hidesBottomBarWhenPushed(), c.hidesBottomBar);
        nav->popToRootViewControllerAnimated(false);
        driver.settle();
    }
    // The reader gets the very group, and the tab's list is told not to reload on return.
    container->jumpToCartoonWithCartoon(group);
    driver.advance(ui::ViewController::kPushDuration);
    ASSERT_TRUE(opened());
    EXPECT_EQ(std::any_cast<std::shared_ptr<ZPCartoonGroup>>(opened()->inputs.at("cartoonGroup")), group);
    // returnTTNotRefresh is stored as true when the comic reader opens.
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("returnTTNotRefresh"));
}

TEST_F(FirstGenerationContainersTest, HomeOverlaysForThePages) {
    auto container = open<ZPVidOraVC>("ZPVidOraVC");
    ASSERT_TRUE(container);
    // The container serves as HUD delegate for its pages; the free functions return whether the
    // delegate handled the call.
    auto hud = std::static_pointer_cast<HUDDelegate>(container);
    EXPECT_TRUE(hud_delegate::showHUD(hud));
    ASSERT_TRUE(container->userHUD);
    // The spinner is added to the container's own view.
    EXPECT_EQ(container->userHUD->superview().get(), container->view().get());
    EXPECT_TRUE(hud_delegate::hideHUD(hud));
    driver.advance(0.5);
    EXPECT_TRUE(driver.huds().empty());
    // A message shows at once and goes by itself after 1.2 s; the next overlay is a new one.
    container->picSaved();
    EXPECT_EQ(driver.hudText(), "图片已保存");
    // A message does not go through userHUD, which stays empty.
    EXPECT_FALSE(container->userHUD);
    driver.advance(1.1);
    // Still shown at 1.1 s and gone by 1.6 s, on either side of its 1.2 s life.
    EXPECT_EQ(driver.hudText(), "图片已保存");
    driver.advance(0.5);
    EXPECT_TRUE(driver.huds().empty());
    // No text: the spinner goes.
    EXPECT_TRUE(hud_delegate::showHUD(hud));
    EXPECT_TRUE(hud_delegate::showHUDwithMessage(hud, ""));
    driver.advance(0.5);
    EXPECT_TRUE(driver.huds().empty());
    // The offset variant is not offered.
    EXPECT_FALSE(hud_delegate::showHUDwithMessage(hud, "x", 1, 2));
}

TEST_F(FirstGenerationContainersTest, HomeKeyboardReachesTheElitePageWhileOnScreen) {
    auto container = open<ZPVidOraVC>("ZPVidOraVC");
    ASSERT_TRUE(container);
    auto elite = std::dynamic_pointer_cast<RecordingElitePage>(container->eliteListVC);
    auto& center = base::NotificationCenter::defaultCenter();
    // While the container is on screen, each notification reaches the elite page once.
    center.post(ui::Keyboard::WillShowNotification);
    center.post(ui::Keyboard::WillHideNotification);
    EXPECT_EQ(elite->keyboardShows, 1);
    EXPECT_EQ(elite->keyboardHides, 1);
    // With another screen pushed on top the container forwards nothing; after the pop it forwards
    // again.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver.settle();
    center.post(ui::Keyboard::WillShowNotification);
    EXPECT_EQ(elite->keyboardShows, 1);
    nav->popViewControllerAnimated(false);
    driver.settle();
    center.post(ui::Keyboard::WillShowNotification);
    EXPECT_EQ(elite->keyboardShows, 2);
}

// ---- daily check-in reminders

TEST_F(FirstGenerationContainersTest, BothRemindersDueShowOneAfterTheOther) {
    signIn();
    auto container = open<ZPVidOraVC>("ZPVidOraVC");
    ASSERT_TRUE(container);
    driver.advance(0.5);
    // Signed in, both checks run; the wait ends when one reminder shows and the other's text is
    // stored as the next.
    driver.waitFor([&] { return container->isShowingMark && container->saveTheNextMark.has_value(); });
    EXPECT_EQ(markRequests(), 2u);
    // One is on screen, the other remembered, whichever answered first.
    const int32_t waiting = container->saveNextImageIndex;
    ASSERT_TRUE(waiting == 1 || waiting == 2);
    EXPECT_EQ(*container->saveTheNextMark, waiting == 1 ? "新上线打卡活动" : "未完成的打卡提示");
    EXPECT_EQ(remindersOnWindow(), 1u);
    EXPECT_EQ(container->myTipImgView->superview().get(), &driver.window());
    // A full-window dimming view at alpha 0.65 sits behind the reminder.
    EXPECT_EQ(container->myBlackView->alpha(), 0.65);
    EXPECT_EQ(container->myBlackView->frame(), gfx::Rect(0, 0, 320, 568));
    driver.advance(0.6);
    // 13/18 of the width, 201/368 of the height, centred.
    EXPECT_NEAR(container->myTipImgView->frame().width(), 231.11, 0.01);
    EXPECT_NEAR(container->myTipImgView->frame().height(), 310.24, 0.01);
    EXPECT_NEAR(container->myTipImgView->frame().x(), 44.44, 0.01);
    // Collects the texts of labels inside the reminder picture; the no_finish reminder, index 2,
    // shows "3" and "2" from its 3 of 5.
    auto countsShown = [&] {
        std::vector<std::string> texts;
        for (const auto& sub : container->myTipImgView->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) texts.push_back(label->text());
        return texts;
    };
    std::set<int32_t> shownOrders{3 - waiting};
    if (waiting == 1) {
        EXPECT_EQ(countsShown(), (std::vector<std::string>{"3", "2"}));
    }

    // Cancel: the picture is gone within 0.3 s and the waiting reminder comes 3 s after the tap
    // (none at 2.9 s, one at 3.0 s), after which nothing is remembered.
    tapReminder(*container, false);
    EXPECT_FALSE(container->isShowingMark);
    driver.advance(0.3);
    EXPECT_EQ(remindersOnWindow(), 0u);
    driver.advance(2.6);
    EXPECT_EQ(remindersOnWindow(), 0u);
    driver.advance(0.1);
    EXPECT_EQ(remindersOnWindow(), 1u);
    EXPECT_TRUE(container->isShowingMark);
    EXPECT_FALSE(container->saveTheNextMark);
    driver.advance(0.6);
    if (waiting == 2) {
        EXPECT_EQ(countsShown(), (std::vector<std::string>{"3", "2"}));
    }
    shownOrders.insert(waiting);
    EXPECT_EQ(shownOrders, (std::set<int32_t>{1, 2}));
    // Cancelling the last one leaves nothing waiting.
    tapReminder(*container, false);
    driver.advance(5);
    EXPECT_EQ(remindersOnWindow(), 0u);
    // The day's reminders are used up: a new appearance asks for none.
    service.clearRequests();
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver.settle();
    nav->popViewControllerAnimated(false);
    driver.settle();
    driver.advance(1);
    EXPECT_EQ(markRequests(), 0u);
}

TEST_F(FirstGenerationContainersTest, JumpingFromAReminderOpensItsTopicAndKeepsTheNextOne) {
    useTabBar();
    auto container = open<ZPVidOraVC>("ZPVidOraVC");
    ASSERT_TRUE(container);
    // The no-finish state is known; the no-join one names no topic.
    container->glNoJoinState = std::make_shared<ZPUserMarkState>();
    container->glNoFinishState = std::make_shared<ZPUserMarkState>();
    container->glNoFinishState->theme_id = "36";
    // The second call while one is showing is stored as the next instead of stacking.
    container->tipShowWithStr("未完成的打卡提示", 2);
    container->tipShowWithStr("新上线打卡活动", 1);
    driver.advance(0.6);
    tapReminder(*container, true);
    driver.advance(0.3);
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("tip_join_mark"), 36);
    // The jump selects tab 1 and pushes the topic detail on the container's navigation stack.
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    driver.advance(ui::ViewController::kPushDuration);
    ASSERT_TRUE(opened());
    EXPECT_EQ(opened()->title(), "ZPTopicDetail");
    EXPECT_EQ(opened()->number("themeID"), 36);
    // The second stays remembered and nothing comes up by itself.
    EXPECT_EQ(container->saveTheNextMark, "新上线打卡活动");
    driver.advance(5);
    EXPECT_EQ(remindersOnWindow(), 0u);
    // No topic in either state: only the tab changes.
    container->glNoFinishState->theme_id.reset();
    tabs->setSelectedIndex(0);
    nav->popToRootViewControllerAnimated(false);
    driver.settle();
    container->tipShowWithStr("新上线打卡活动", 1);
    driver.advance(0.6);
    tapReminder(*container, true);
    driver.advance(1);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(FirstGenerationContainersTest, ReminderArrivingWhileOneClosesIsShownAndCounted) {
    auto container = open<ZPVidOraVC>("ZPVidOraVC");
    ASSERT_TRUE(container);
    container->tipShowWithStr("新上线打卡活动", 1);
    driver.advance(0.6);
    tapReminder(*container, false);
    // Closing: a new one comes up at once.
    container->tipShowWithStr("新上线打卡活动", 1);
    // During the 0.3 s close both pictures are on the window; afterwards only the new one.
    EXPECT_EQ(remindersOnWindow(), 2u);
    driver.advance(0.3);
    EXPECT_EQ(remindersOnWindow(), 1u);
    EXPECT_TRUE(container->isShowingMark);
    // So a third waits instead of stacking on it.
    container->tipShowWithStr("未完成的打卡提示", 2);
    EXPECT_EQ(remindersOnWindow(), 1u);
    // The third is queued as index 2.
    EXPECT_EQ(container->saveNextImageIndex, 2);
}

TEST_F(FirstGenerationContainersTest, ReminderChecksWaitForSignInAndTheFirstRunFlag) {
    const struct {
        const char* what;
        bool signedIn;
        bool notFirst;
    } cases[] = {{"signed out", false, true}, {"first run", true, false}};
    // Each case blocks the checks one way and watches the retry timer instead.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppState::shared().glUserLogined = c.signedIn;
        base::UserDefaults::standard().setBool("notFirst", c.notFirst);
        service.clearRequests();
        auto container = open<ZPVidOraVC>("ZPVidOraVC");
        ASSERT_TRUE(container);
        // The timer ticks every half second, so 9.5 s gives a count of 19 with the timer still
        // valid.
        driver.advance(9.5);
        EXPECT_EQ(container->glTimerCount, 19);
        EXPECT_TRUE(container->glTimer && container->glTimer->isValid());
        // The twentieth tick gives up and starts the count again.
        driver.advance(0.5);
        EXPECT_EQ(container->glTimerCount, 0);
        EXPECT_FALSE(container->glTimer && container->glTimer->isValid());
        // Signing in later changes nothing until the container comes on screen again.
        signIn();
        driver.advance(5);
        EXPECT_EQ(markRequests(), 0u);
        nav->pushViewController(std::make_shared<ui::ViewController>(), false);
        driver.settle();
        nav->popViewControllerAnimated(false);
        driver.settle();
        driver.advance(0.5);
        // Back on screen while signed in, both checks go out, after which the timer is dropped.
        driver.waitFor([&] { return markRequests() == 2; });
        EXPECT_EQ(markRequests(), 2u);
        // Asked for once: the timer stopped.
        EXPECT_FALSE(container->glTimer);
        // Another day for the next case.
        base::UserDefaults::standard().removeObjectForKey("record_nojoin_date");
        base::UserDefaults::standard().removeObjectForKey("record_nofinish_date");
    }
    // The count goes on from where it stood when the screen left.
    AppState::shared().glUserLogined = false;
    // Signed out again: 2 s on screen is 4 ticks, 3 s under a pushed screen adds none, and 1 s
    // back adds 2, giving 6.
    auto container = open<ZPVidOraVC>("ZPVidOraVC");
    driver.advance(2);
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver.settle();
    driver.advance(3);
    EXPECT_EQ(container->glTimerCount, 4);
    nav->popViewControllerAnimated(false);
    driver.settle();
    driver.advance(1);
    EXPECT_EQ(container->glTimerCount, 6);
}

// ---- the topic-content container

TEST_F(FirstGenerationContainersTest, TopicContentPagesSitBelowTheBar) {
    const struct {
        bool translucent;
        double top;  // the pager's top inset, and how far up the pages sit
    } cases[] = {{true, 64}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.translucent);
        // Read by open() to make the bar translucent before the container is shown.
        translucentBar = c.translucent;
        auto container = open<ZPNewTopicContentVC>("ZPNewTopicContentVC");
        ASSERT_TRUE(container);
        auto pager = container->myScrollContent;
        // Under a translucent bar the pager gets a 64-point top inset and the pages sit 64 higher
        // to match; under an opaque bar both are 0.
        EXPECT_EQ(pager->contentInset().top, c.top);
        EXPECT_EQ(container->zpNewEliteTVC->view()->frame().origin, gfx::Point(0, -c.top));
        EXPECT_EQ(container->zpMinePageVC->view()->frame().origin, gfx::Point(320, -c.top - 44));
        EXPECT_EQ(container->zpMinePageVC->view()->frame().size, container->view()->frame().size);
        // On the window: at the top under a translucent bar, right below an opaque one.
        EXPECT_EQ(container->zpNewEliteTVC->view()->convertPointToView({0, 0}, nullptr).y, 64 - c.top);
        driver.tap("我的");
        driver.advance(0.5);
        // Segment taps keep the inset in the offset: x moves between 0 and 320 while y stays at
        // −top.
        EXPECT_EQ(pager->contentOffset(), gfx::Point(320, -c.top));
        driver.tap("话题");
        driver.advance(0.5);
        EXPECT_EQ(pager->contentOffset(), gfx::Point(0, -c.top));
    }
}

TEST_F(FirstGenerationContainersTest, TopicContentPagesAreMadeByNameAndWired) {
    auto container = open<ZPNewTopicContentVC>("ZPNewTopicContentVC");
    ASSERT_TRUE(container);
    auto mine = std::dynamic_pointer_cast<RecordingMinePage>(container->zpMinePageVC);
    ASSERT_TRUE(mine && container->zpNewEliteTVC);
    EXPECT_EQ(dynamic_cast<ZPNewTopicContentVC*>(mine->delegate.lock().get()), container.get());
    // Unlike the home container, this one does not act as HUD for the mine page.
    EXPECT_FALSE(mine->hud.lock());
    // This container's list asks for type 1 with its header, where the home container's asks for
    // type 2 without.
    EXPECT_EQ(container->zpNewEliteTVC->param, "1");
    EXPECT_TRUE(container->zpNewEliteTVC->isNeedHeader);
    EXPECT_EQ(dynamic_cast<ZPNewTopicContentVC*>(container->zpNewEliteTVC->myDelegate.lock().get()), container.get());
    EXPECT_EQ(container->myScrollContent->contentSize(), gfx::Size(640, 0));
    ASSERT_TRUE(container->rightCoverView);
    // A 40 x 240 cover at the right edge, 320 − 40 = 280, starting 64 down.
    EXPECT_EQ(container->rightCoverView->frame(), gfx::Rect(280, 64, 40, 240));
    // The banner's reply shows the cover again; the list may hide it.
    EXPECT_FALSE(container->rightCoverView->isHidden());
    container->hideCoverView(true);
    EXPECT_TRUE(container->rightCoverView->isHidden());
    // Both parts of the list were asked for, type 1.
    EXPECT_EQ(featuredRequests(), 1u);
    EXPECT_EQ(service.requests().size(), 2u);
}

TEST_F(FirstGenerationContainersTest, TopicPushValueOpensOnce) {
    const struct {
        json value;
        int64_t opened;  // 0: nothing opens
        bool keyStays;
    } cases[] = {
        {"12", 12, false}, {"0012", 12, false}, {"12a", 0, false}, {"-3", 0, false}, {"0", 0, false},
        {" 12", 0, false}, {"99999999999999999999", 0, false},   {"", 0, true},      {12, 0, true},
    };
    // Only non-empty text of decimal digits whose value is above 0 and fits int64 opens a topic:
    // leading zeros pass, signs, spaces, letters and overflow do not. Any non-empty text removes
    // the key; an empty text or a JSON number leaves it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        base::UserDefaults::standard().setObject("topic_push_value", c.value);
        auto container = open<ZPNewTopicContentVC>("ZPNewTopicContentVC");
        ASSERT_TRUE(container);
        driver.advance(ui::ViewController::kPushDuration);
        EXPECT_EQ(base::UserDefaults::standard().objectForKey("topic_push_value").has_value(), c.keyStays);
        if (c.opened) {
            ASSERT_TRUE(opened());
            EXPECT_EQ(opened()->title(), "ZPTopicDetail");
            EXPECT_EQ(opened()->number("themeID"), c.opened);
            EXPECT_TRUE(opened()->hidesBottomBarWhenPushed());
            // Back on the container: nothing opens again.
            nav->popViewControllerAnimated(false);
            driver.settle();
            driver.advance(ui::ViewController::kPushDuration);
        }
        // Whatever the value, the container ends on top: after the pop nothing was pushed again.
        EXPECT_EQ(nav->topViewController().get(), container.get());
        // Cleared so a kept value does not carry into the next case.
        base::UserDefaults::standard().removeObjectForKey("topic_push_value");
    }
}

TEST_F(FirstGenerationContainersTest, TopicContentRefreshAndPageButtons) {
    auto container = open<ZPNewTopicContentVC>("ZPNewTopicContentVC");
    ASSERT_TRUE(container);
    auto mine = std::dynamic_pointer_cast<RecordingMinePage>(container->zpMinePageVC);
    auto pager = container->myScrollContent;
    const struct {
        double x;
        int mine;
        size_t topics;
    } cases[] = {{0, 0, 1}, {288, 0, 1}, {320, 1, 0}, {640, 0, 0}};
    // 288 still counts as page 0 and 320 as the mine page: page 0 reloads the featured list, page
    // 1 refreshes the mine feed, 640 neither.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const int before = mine->refreshes;
        service.clearRequests();
        pager->setContentOffset({c.x, 0});
        container->clickFresh();
        driver.settle();
        EXPECT_EQ(mine->refreshes - before, c.mine);
        EXPECT_EQ(featuredRequests(), c.topics);
    }
    driver.tap("我的");
    driver.advance(0.5);
    // Same underline rule as the home container: 80 at x 320, 40 at 160, 0 at 0.
    EXPECT_EQ(container->myHeadHorizLineLab->frame().x(), 80);
    pager->setContentOffset({160, 0});
    EXPECT_EQ(container->myHeadHorizLineLab->frame().x(), 40);
    driver.tap("话题");
    driver.advance(0.5);
    EXPECT_EQ(container->myHeadHorizLineLab->frame().x(), 0);
    // The bar's refresh button calls clickFresh; with the pager back on page 0 it reloads the
    // featured list once.
    driver.tapBarItem("刷新");
    EXPECT_EQ(featuredRequests(), 1u);
}

TEST_F(FirstGenerationContainersTest, TopicContentRoutes) {
    auto container = open<ZPNewTopicContentVC>("ZPNewTopicContentVC");
    ASSERT_TRUE(container);
    auto post = std::make_shared<Result>();
    post->xx_id = LegacyValue(int64_t{501});
    // Here the theme id is the text "41", which must arrive as themeID 41.
    post->theme_id = LegacyValue("41");
    auto theme = std::make_shared<Result>();
    theme->xx_id = LegacyValue(int64_t{42});
    // A record with no theme id, for which nothing opens.
    auto noTopic = std::make_shared<Result>();
    const struct {
        const char* what;
        std::function<void()> ask;
        const char* screen;  // "" when nothing opens
        const char* key;
        int64_t id;
    } cases[] = {
        {"featured topic", [&] { container->jumpTopicDetail(7); }, "ZPTopicDetail", "themeID", 7},
        {"banner post", [&] { container->jumpVidOraDetail(901); }, "sbZpVidOraDetailNew", "vidOra_id", 901},
        {"post's topic", [&] { container->jumpToTopicWithVidOraData(post); }, "ZPTopicDetail", "themeID", 41},
        {"topic entry", [&] { container->jumpToTopicWithThemeData(theme); }, "ZPTopicDetail", "themeID", 42},
        {"post without topic", [&] { container->jumpToTopicWithVidOraData(noTopic); }, "", "", 0},
        {"topic as text", [&] { container->performSegueWithIdentifier("segueNewTopicToDetail", std::any{std::string("43")}); },
         "ZPTopicDetail", "themeID", 43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.ask();
        driver.advance(ui::ViewController::kPushDuration);
        // A case with no screen name expects the container to stay on top.
        if (!*c.screen) {
            EXPECT_EQ(nav->topViewController().get(), container.get());
            continue;
        }
        ASSERT_TRUE(opened());
        EXPECT_EQ(opened()->title(), c.screen);
        EXPECT_EQ(opened()->number(c.key), c.id);
        // Every screen this container opens hides the bottom bar.
        EXPECT_TRUE(opened()->hidesBottomBarWhenPushed());
        nav->popToRootViewControllerAnimated(false);
        driver.settle();
    }
    // A mine-feed post opens the first-generation detail with the record itself.
    container->jumpListDetailWithVidOraData(post);
    driver.advance(ui::ViewController::kPushDuration);
    ASSERT_TRUE(opened());
    EXPECT_EQ(opened()->title(), "ZPVidOraDetailVC");
    EXPECT_EQ(std::any_cast<std::shared_ptr<Result>>(opened()->inputs.at("currentVidOra")), post);
    EXPECT_TRUE(opened()->hidesBottomBarWhenPushed());
}

// ---- pictures: to $ZGB_SNAPSHOT_DIR when it is set, else the case's folder

TEST_F(FirstGenerationContainersTest, ContainerAndReminderPictures) {
    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    const std::filesystem::path folder = dir ? std::filesystem::path(dir) : test::tempDir();
    // One topic with tag and description so the topic-content screenshot shows a filled row.
    service.reply("list_singlepic2_theme_with_tag",
                  test::FakeReply::json(json{{"status", true},
                                             {"result",
                                              {{{"theme_id", 31},
                                                {"description", "今天的猫"},
                                                {"tag_name", "萌宠"},
                                                {"user_cnt", 120},
                                                {"featured_image_size", {{"width", 750}, {"height", 300}}}}}}}
                                            .dump()));
    auto content = open<ZPNewTopicContentVC>("ZPNewTopicContentVC");
    ASSERT_TRUE(content);
    driver.advance(1);
    EXPECT_FALSE(driver.screenshot(folder / "home-first-topic-content.png").isNull());
    EXPECT_TRUE(driver.findText("萌宠"));

    auto home = open<ZPVidOraVC>("ZPVidOraVC");
    ASSERT_TRUE(home);
    // Moves the home container to its second page before the screenshot.
    home->topBarSegmentTouched(*home->topBtn2.lock());
    driver.advance(1);
    EXPECT_FALSE(driver.screenshot(folder / "home-first-container.png").isNull());
    home->glNoFinishState = std::make_shared<ZPUserMarkState>();
    // 3 of 5 puts "3" and "2" on the reminder, which the findText checks confirm.
    home->glNoFinishState->user_times = 3;
    home->glNoFinishState->need_times = 5;
    home->tipShowWithStr("未完成的打卡提示", 2);
    driver.advance(0.6);
    EXPECT_FALSE(driver.screenshot(folder / "home-first-reminder.png").isNull());
    EXPECT_TRUE(driver.findText("3"));
    EXPECT_TRUE(driver.findText("2"));
}

}  // namespace
