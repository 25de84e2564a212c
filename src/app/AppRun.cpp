#include "app/AppRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/AppDelegate.h"
#include "app/AppRunSignIn.h"
#include "app/AppScreens.h"
#include "app/MengBanViewController.h"
#include "app/ZPMyNavigationC.h"
#include "app/ZPTabBarController.h"
#include "app/ZPWelcomeVC.h"
#include "activities/ZPMyWorksVC.h"
#include "activities/ZPMyworkViewController.h"
#include "comics/ZPCartoonGroupDetailTVC.h"
#include "home_earlier/first_generation/ZPNewTopicContentVC.h"
#include "home_earlier/first_generation/ZPVidOraVC.h"
#include "home_earlier/first_generation/ZPFirstGenPostFeed.h"
#include "home_earlier/second_generation/Home1stContainerVC.h"
#include "home_earlier/second_generation/HomeMineTableVC.h"
#include "home_earlier/second_generation/HomeTopicTableVC.h"
#include "platform/ui/RefreshHeader.h"
#include "canvas/JEditView.h"
#include "editor/JCameraVC.h"
#include "editor/JEditVC.h"
#include "editor/JImageVC.h"
#include "comics/ZPComicVC.h"
#include "comics/ZPShowArticleTVC.h"
#include "model/LegacyRecords.h"
#include "model/ServiceAddress.h"
#include "publish/PublishKit.h"
#include "publish/ShareUploadVC.h"
#include "service/ZPMarkUtil.h"
#include "platform/base/Json.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Strings.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/ImagePickerController.h"
#include "platform/media/Camera.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/Device.h"
#include "platform/ui/HostOptions.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ScreenshotTour.h"
#include "platform/base/DispatchQueue.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/SdlWindow.h"
#include "platform/ui/Window.h"
#include "platform/ui/KeyValueCoding.h"
#include "themes/ZpThemeDetailNewVC.h"
#include "topics/HuaTiErJiTableViewCell.h"
#include "topics/HuaTiErJiViewController.h"
#include "topics/HuaTiShouYeViewController.h"
#include "stickers/shop/JCollectionVC.h"
#include "stickers/shop/JDownloadCell.h"
#include "stickers/shop/JDownloadVC.h"
#include "stickers/store/JExpressionPackage.h"
#include "topics/ZPTopicDetailVC.h"
#include "topics/ZPTopicListVC.h"
#include "topics/SearchHuaTiFromShareViewController.h"
#include "topics/SearchHuaTiViewController.h"
#include "topics/TopicAdminListVC.h"
#include "topics/ZpThemeDetailSecVC.h"
#include "model/AdminTopicData.h"
#include "model/HuaTiShouYeCellData.h"
#include "model/ZpUser.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TextField.h"

namespace app {
namespace {

std::shared_ptr<ui::ViewController> appRunRoot() {
    ui::Window* window = ui::Window::keyWindow();
    return window ? window->rootViewController() : nullptr;
}

// A figure of /proc/self/status ("VmRSS", "VmHWM") in whole megabytes; "?" when unreadable.
std::string appRunStatusMegabytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) != 0) continue;
        const long kb = std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
        return std::to_string((kb + 512) / 1024);
    }
    return "?";
}

// Runs the loop until the splash picture has gone (it fades out within four seconds).
void appRunWaitForSplash(ui::ScreenshotTour& tour) {
    auto delegate = AppDelegate::shared();
    tour.waitUntil([delegate] { return !delegate || !delegate->splashView(); }, 8);
}

// Back to the tab bar's plain state: what a tap presented is dismissed and the selected tab's
// stack is taken back to its root.
void appRunCloseOpened() {
    auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
    if (!tabs) {
        if (auto root = appRunRoot(); root && root->presentedViewController()) root->dismissViewControllerAnimated(false);
        return;
    }
    if (tabs->presentedViewController()) tabs->dismissViewControllerAnimated(false);
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
    if (nav && nav->viewControllers().size() > 1) nav->popToRootViewControllerAnimated(false);
}

// The tab bar's root state: nothing presented and every tab's stack at its root.
void appRunToTabRoots(ui::ScreenshotTour& tour) {
    appRunCloseOpened();
    if (auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot())) {
        for (const auto& tab : tabs->viewControllers()) {
            auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tab);
            if (nav && nav->viewControllers().size() > 1) nav->popToRootViewControllerAnimated(false);
        }
    }
    tour.settle();
}

// Runs the loop until `done` holds, for at most `seconds` on the clock (the manual clock in
// tests, which the wait moves itself).
void appRunWaitUntil(ui::ScreenshotTour& tour, const std::function<bool()>& done, double seconds) {
    tour.waitUntil(done, seconds);
}

// The top screen of the topics tab's stack (selecting the tab first), or nullptr.
std::shared_ptr<ui::ViewController> appRunTopicsTop(ui::ScreenshotTour& tour) {
    auto* tabs = ui::ScreenshotTour::findTabBarController();
    if (!tabs || tabs->viewControllers().size() < 2 || tabs->tabBar()->itemViews().size() < 2) return nullptr;
    if (tabs->selectedIndex() != 1) {
        tour.tapView(*tabs->tabBar()->itemViews()[1]);
        tour.settle();
    }
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1]);
    return nav ? nav->topViewController() : nullptr;
}

}  // namespace

void showOpenedScreen(const std::shared_ptr<ui::ViewController>& screen) {
    if (!screen) return;
    auto root = appRunRoot();
    if (!root) return;
    auto top = root;
    while (top->presentedViewController()) top = top->presentedViewController();
    auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(root);
    auto nav = tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
    if (std::dynamic_pointer_cast<ui::NavigationController>(screen)) {
        top->presentViewController(screen, false);
    } else if (nav && top == root) {
        // A screen opened by name has the whole screen, as the forms and detail screens have
        // in their own flows: the tab bar leaves while it is on the stack.
        screen->setHidesBottomBarWhenPushed(true);
        // With the bar shown, as on the roads that reach these screens (the topic home's bar
        // shows): the home feed hides its tab's bar for itself, and a screen that leaves the
        // bar as it finds it would come without its back button, titles and the place under
        // the bar. A screen that hides the bar still does, when it appears.
        nav->setNavigationBarHidden(false);
        nav->pushViewController(screen, false);
    } else {
        top->presentViewController(std::make_shared<ZPMyNavigationC>(screen), false);
    }
}

void startWindowRun(const std::optional<DemoAccount>& demo,
                    std::vector<std::pair<std::string, std::shared_ptr<ui::ViewController>>> open) {
    // The screens go with the task: once shown, what shows them holds them, and a dismissed
    // one is freed.
    base::RunLoop::main().post([demo, open = std::move(open)]() mutable {
        if (demo) signInDemoAccount(*demo, nullptr);
        for (auto& [name, screen] : open) showOpenedScreen(std::exchange(screen, nullptr));
    });
}

namespace {

// What the stops of one headless run share.
struct AppRunTour {
    // The service answered the topics tab (looked at once, after the tab walk opened it).
    std::optional<bool> served;
    bool signedIn = false;
    // The welcome pages came up (a version's first start), and with them the guide.
    bool welcomed = false;
    // The stand-in camera had no pictures: nothing to edit, decorate or publish.
    bool noCamera = false;
};
using AppRunTourPtr = std::shared_ptr<AppRunTour>;
using AppRunAction = ui::ScreenshotTour::Action;

}  // namespace

// Opens the first topic's page on the topics tab (the first row under the pinned strip).
static bool appRunOpenFirstTopic(ui::ScreenshotTour& t) {
    auto home = std::dynamic_pointer_cast<HuaTiShouYeViewController>(appRunTopicsTop(t));
    if (!home || !home->tabView()) return t.fail("no topic home on the topics tab");
    const long row = home->arrayTopLabels().empty() ? 0 : 1;
    auto cell = home->tabView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    if (!cell || !t.tapView(*cell)) return t.fail("the first topic row is not on the screen");
    t.settle();
    auto page = std::dynamic_pointer_cast<HuaTiErJiViewController>(appRunTopicsTop(t));
    return (page && page->tabView()) || t.fail("a tap on the first topic row opened no topic page");
}

// What the signed-in account sees on an administrators list: no button on its own row, and
// "已关注" on an administrator it follows.
static bool appRunAdminsSeenSignedIn(TopicAdminListVC& admins) {
    auto user = ZpUser::currentZpUser();
    if (!user) return false;
    bool ownRowBare = false, followedShown = false;
    auto& table = *admins.tableView();
    const gfx::Point shown = table.contentOffset();
    for (long i = 0; i < static_cast<long>(admins.adminArray().size()); ++i) {
        const auto row = ui::IndexPath::forRow(i, 0);
        // A row below the screen (under a long topic description) is brought up to be read.
        if (!table.cellForRowAtIndexPath(row)) {
            table.scrollToRowAtIndexPath(row, ui::TableViewScrollPosition::Bottom, false);
            table.layoutIfNeeded();
        }
        auto cell = std::dynamic_pointer_cast<AdminCell>(table.cellForRowAtIndexPath(row));
        if (!cell) continue;
        const std::string title = cell->friendsBtn->titleForState(ui::ControlStateNormal).value_or("");
        if (admins.adminArray()[static_cast<size_t>(i)]->user_id == user->user_id) ownRowBare = title.empty();
        followedShown = followedShown || title == "已关注";
    }
    if (!(table.contentOffset() == shown)) {
        table.setContentOffset(shown);
        table.layoutIfNeeded();
    }
    return ownRowBare && followedShown;
}

// Whether the service answered the topics tab (its list has rows).
static bool appRunTopicsAnswered() {
    auto* tabs = ui::ScreenshotTour::findTabBarController();
    if (!tabs || tabs->viewControllers().size() < 2) return false;
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1]);
    if (!nav || nav->viewControllers().empty()) return false;
    auto home = std::dynamic_pointer_cast<HuaTiShouYeViewController>(nav->viewControllers().front());
    return home && home->tabView() && home->tabView()->numberOfSections() > 0 &&
           home->tabView()->numberOfRowsInSection(0) > 0;
}

static bool appRunServed(ui::ScreenshotTour& t, AppRunTour& run) {
    if (!run.served) run.served = t.waitUntil(appRunTopicsAnswered, 5);
    return *run.served;
}

// A stop that shows the service's replies: without a service that answers, it is left out
// (one line), not tried, so its waits do not hold the run up.
static AppRunAction appRunWithService(const AppRunTourPtr& run, AppRunAction action) {
    return [run, action = std::move(action)](ui::ScreenshotTour& t) {
        if (!appRunServed(t, *run)) return t.leaveOut("the service did not answer");
        return action(t);
    };
}

// A stop of the signed-in account: left out when the sign-in did not happen (its own stop
// says why).
static AppRunAction appRunSignedIn(const AppRunTourPtr& run, AppRunAction action) {
    return appRunWithService(run, [run, action = std::move(action)](ui::ScreenshotTour& t) {
        if (!run->signedIn) return t.leaveOut("not signed in");
        return action(t);
    });
}

// Closes the alerts on the screen as a person would, with the cancel (else the first)
// button; answers their messages, the top one last.
static std::vector<std::string> appRunCloseAlerts(ui::ScreenshotTour& t) {
    std::vector<std::string> messages;
    for (auto alerts = ui::AlertView::visibleAlerts(); !alerts.empty() && messages.size() < 8;
         alerts = ui::AlertView::visibleAlerts()) {
        const auto& top = alerts.back();
        messages.push_back(top->message());
        const long index = std::max(top->cancelButtonIndex(), 0L);
        auto button = top->buttonAtIndex(index);
        if (!button || !t.tapView(*button)) top->dismissWithClickedButtonIndex(index, false);
        t.settle();
    }
    return messages;
}

// The first-generation topic list pushed on the topics tab (no tab opens it), then its first
// topic (the activity topic of the sample service) with its check-in block when signed in.
static void addFirstGenerationTopicSteps(ui::ScreenshotTour& tour, const AppRunTourPtr& run) {
    tour.addStep("topic-list-first-generation", appRunWithService(run, [](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto top = appRunTopicsTop(t);
        auto nav = top ? top->navigationController() : nullptr;
        auto list = std::dynamic_pointer_cast<ZPTopicListVC>(
            ui::ScreenRegistry::shared().make(ZPTopicListVC::kStoryboard, ZPTopicListVC::kIdentifier));
        if (!nav || !list) return t.fail("no topics tab to push the topic list on");
        nav->pushViewController(list, false);
        appRunWaitUntil(t, [list] { return !list->dataArray().empty() && list->myBannerScorll(); }, 12);
        return !list->dataArray().empty() || t.fail("the topic list stayed empty");
    }));
    tour.addStep("topic-detail-first-generation", appRunWithService(run, [](ui::ScreenshotTour& t) {
        auto list = std::dynamic_pointer_cast<ZPTopicListVC>(appRunTopicsTop(t));
        if (!list || list->dataArray().empty()) return t.fail("no topic list with topics on the topics tab");
        auto cell = list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
        if (!cell || !t.tapView(*cell)) return t.fail("the first topic's row is not on the screen");
        t.settle();
        auto detail = std::dynamic_pointer_cast<ZPTopicDetailVC>(appRunTopicsTop(t));
        if (!detail) return t.fail("a tap on the first topic opened no topic page");
        appRunWaitUntil(t, [detail] { return !detail->dataArray.empty() && !detail->isReturnMarkStateOK && detail->UserMarkState; }, 12);
        return !detail->dataArray.empty() || t.fail("the topic page's posts did not arrive");
    }));
    // A post with five comments or more: its comment rows and the link to all of them.
    tour.addStep("topic-detail-first-generation-posts", appRunWithService(run, [](ui::ScreenshotTour& t) {
        auto detail = std::dynamic_pointer_cast<ZPTopicDetailVC>(appRunTopicsTop(t));
        if (!detail || detail->dataArray.empty()) return t.fail("no topic page with posts on the topics tab");
        long section = static_cast<long>(detail->dataArray.size()) - 1;
        for (size_t i = 0; i < detail->dataArray.size(); ++i) {
            const auto& comments = detail->dataArray[i]->comment_list;
            if (comments && comments->size() >= 5) {
                section = static_cast<long>(i);
                break;
            }
        }
        const auto table = detail->mainTable();
        // No pull-up starts down there.
        if (auto footer = ui::refreshFooter(*table)) footer->setHidden(true);
        const gfx::Rect row = table->rectForRowAtIndexPath(ui::IndexPath::forRow(2, section));
        table->setContentOffset({0, row.y() - 64});
        detail->scrollViewDidScroll(*table);
        t.settle();
        return true;
    }));
}

// The theme page as the package detail's "这就去打卡" opens it: the detail of package 12 (its
// sample names theme 31) pushed on the topics tab, then the button tapped.
static std::shared_ptr<ui::Button> appRunFindButton(ui::View& root, const std::string& title) {
    if (auto* button = dynamic_cast<ui::Button*>(&root)) {
        if (button->titleForState(ui::ControlStateNormal) == title) {
            return std::static_pointer_cast<ui::Button>(button->shared_from_this());
        }
    }
    for (const auto& sub : root.subviews()) {
        if (auto found = appRunFindButton(*sub, title)) return found;
    }
    return nullptr;
}

static AppRunAction appRunThemePage() {
    return [](ui::ScreenshotTour& t) {
        appRunToTabRoots(t);
        if (!appRunTopicsTop(t)) return t.fail("no topics tab");
        auto detail = ui::ScreenRegistry::shared().make("GRStoryboard", "grExpressionDetailCollectionViewController");
        if (!detail) return t.fail("no sticker package detail screen");
        ui::setValueForKey(detail.get(), "expPackID", std::any{int64_t{12}});
        showOpenedScreen(detail);
        std::shared_ptr<ui::Button> punch;
        appRunWaitUntil(t, [&] { return (punch = appRunFindButton(*detail->view(), "这就去打卡")) != nullptr; }, 12);
        if (!punch) return t.fail("package 12's detail shows no \"这就去打卡\"");
        // The first visit lays a one-time hint over the screen, which the first tap takes away.
        std::shared_ptr<ZpThemeDetailNewVC> theme;
        for (int attempt = 0; attempt < 3 && !theme; ++attempt) {
            if (!t.tapView(*punch)) return t.fail("\"这就去打卡\" is not on the screen");
            appRunWaitUntil(t, [&] {
                theme = std::dynamic_pointer_cast<ZpThemeDetailNewVC>(appRunTopicsTop(t));
                return theme && !theme->arrayAllVidOra.empty() && theme->headerView;
            }, 3);
        }
        if (!theme) return t.fail("\"这就去打卡\" opened no theme page");
        // A page whose reply failed has no header: it is pictured as it is.
        appRunWaitUntil(t, [&] {
            return !theme->headerView || theme->checkInData != nullptr || !theme->headerView->currentUserView;
        }, 5);
        t.settle();
        return true;
    };
}

// The earlier home screens, which no tab opens: the two containers and the topics page,
// each pushed by its registry name.
static void addEarlierHomeSteps(ui::ScreenshotTour& tour, const AppRunTourPtr& run) {
    for (const char* id : {"home1stContainerVC", "home2ndContainerVC", "homeTopicTableVC"}) {
        tour.addStep(std::string("earlier-") + id, appRunWithService(run, [id](ui::ScreenshotTour& t) {
            appRunCloseOpened();
            auto screen = ui::ScreenRegistry::shared().make("Main", id);
            if (!screen) return t.fail(std::string("no screen named Main/") + id);
            showOpenedScreen(screen);
            std::shared_ptr<HomeTopicTableVC> topics = std::dynamic_pointer_cast<HomeTopicTableVC>(screen);
            if (auto container = std::dynamic_pointer_cast<Home1stContainerVC>(screen))
                topics = std::dynamic_pointer_cast<HomeTopicTableVC>(container->hotVC());
            if (!topics) return true;
            // Until the topics arrive or the fetch ends without them (the tour settles after).
            appRunWaitUntil(t, [topics] {
                return !topics->listTopicTitle.empty() ||
                       !(topics->firstFlag || !topics->refreshHeader() || topics->refreshHeader()->isRefreshing());
            }, 8);
            return !topics->listTopicTitle.empty() || t.fail("its topics did not arrive");
        }));
    }
}

// The first-generation home containers, which no tab opens, pushed by their registry names:
// the home container on each of its pages, then with the daily reminder of an unfinished
// check-in (as a returning user sees it: "notFirst" set, that reminder not seen yet today),
// then the topic-content container with its banner.
static void addFirstGenerationHomeSteps(ui::ScreenshotTour& tour, const AppRunTourPtr& run) {
    auto home = std::make_shared<std::weak_ptr<ZPVidOraVC>>();
    auto showHome = [home] {
        appRunCloseOpened();
        auto screen = std::dynamic_pointer_cast<ZPVidOraVC>(
            ui::ScreenRegistry::shared().make(ZPVidOraVC::kStoryboard, ZPVidOraVC::kIdentifier));
        *home = screen;
        showOpenedScreen(screen);
        return screen;
    };
    tour.addStep("earlier-first-home", appRunSignedIn(run, [showHome](ui::ScreenshotTour& t) {
        base::UserDefaults::standard().removeObjectForKey("notFirst");
        auto screen = showHome();
        if (!screen || !screen->zpNewEliteTVC) return t.fail("no first-generation home with its featured list");
        appRunWaitUntil(t, [screen] { return !screen->zpNewEliteTVC->eliteArr.empty(); }, 8);
        return true;
    }));
    tour.addStep("earlier-first-home-topics", appRunSignedIn(run, [home](ui::ScreenshotTour& t) {
        auto screen = home->lock();
        auto button = screen ? screen->topBtn2.lock() : nullptr;
        if (!button || !t.tapView(*button)) return t.fail("no \"话题\" button on the first-generation home");
        t.settle();
        return !screen->zpNewEliteTVC->eliteArr.empty() || t.fail("the featured topics did not arrive");
    }));
    tour.addStep("earlier-first-home-reminder", appRunSignedIn(run, [showHome](ui::ScreenshotTour& t) {
        auto& defaults = base::UserDefaults::standard();
        defaults.setBool("notFirst", true);
        // The screen asks for the new check-in reminder and the unfinished one at once and
        // shows whichever answer comes first: with the new one marked as seen today only the
        // unfinished one (its days drawn on it) is asked for, the same at every run.
        defaults.removeObjectForKey("record_nofinish_date");
        ZPMarkUtil::judgeTodayIsMarkedWithType("record_nojoin_date");
        auto screen = showHome();
        if (!screen) return t.fail("no first-generation home");
        appRunWaitUntil(t, [screen] {
            return screen->glNoFinishState && screen->myTipImgView && !screen->myTipImgView->subviews().empty();
        }, 8);
        return (screen->isShowingMark && screen->glNoFinishState) || t.fail("no unfinished check-in reminder came up");
    }));
    tour.addStep("earlier-first-topic-content", appRunSignedIn(run, [home](ui::ScreenshotTour& t) {
        // The reminders go first (the one waiting too), so they cover nothing further on.
        if (auto screen = home->lock()) {
            screen->saveTheNextMark.reset();
            if (screen->isShowingMark) screen->clickCancelTip();
            t.settle();
        }
        appRunCloseOpened();
        auto content = std::dynamic_pointer_cast<ZPNewTopicContentVC>(
            ui::ScreenRegistry::shared().make(ZPNewTopicContentVC::kStoryboard, ZPNewTopicContentVC::kIdentifier));
        if (!content) return t.fail("no topic-content container");
        showOpenedScreen(content);
        auto list = content->zpNewEliteTVC;
        appRunWaitUntil(t, [list] { return list && !list->eliteArr.empty() && !list->ld_imageArray.empty(); }, 8);
        return (list && !list->eliteArr.empty()) || t.fail("its featured topics did not arrive");
    }));
}

// The first-generation post feeds standing alone (their containers hand them a delegate; alone
// their requests to it do nothing), each once its first load has ended.
static void addFirstGenerationFeedSteps(ui::ScreenshotTour& tour, const AppRunTourPtr& run) {
    for (const char* id : {"ZPEliteArticleVC", "ZPMinePageVC"}) {
        tour.addStep(std::string("first-generation-") + id, appRunSignedIn(run, [id](ui::ScreenshotTour& t) {
            appRunCloseOpened();
            auto feed = std::dynamic_pointer_cast<ZPFirstGenPostFeed>(ui::ScreenRegistry::shared().make("Main", id));
            if (!feed) return t.fail(std::string("no screen named Main/") + id);
            showOpenedScreen(feed);
            appRunWaitUntil(t, [feed] { return feed->refreshHeader() && !feed->refreshHeader()->isRefreshing(); }, 8);
            return !feed->dataArray.empty() || t.fail("its posts did not arrive");
        }));
    }
}

// The first earlier container's second page, the mine feed, once its first page is in.
static void addEarlierMineStep(ui::ScreenshotTour& tour, const AppRunTourPtr& run) {
    tour.addStep("earlier-homeMineTableVC", appRunSignedIn(run, [](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto container = std::dynamic_pointer_cast<Home1stContainerVC>(ui::ScreenRegistry::shared().make("Main", "home1stContainerVC"));
        if (!container) return t.fail("no screen named Main/home1stContainerVC");
        showOpenedScreen(container);
        container->rightNavigatorClick();
        auto mine = std::dynamic_pointer_cast<HomeMineTableVC>(container->mineVC());
        if (!mine) return t.fail("the container has no mine page");
        appRunWaitUntil(t, [mine] {
            return !mine->arrayAllVidOra.empty() ||
                   (!mine->firstFlag && mine->refreshHeader() && !mine->refreshHeader()->isRefreshing());
        }, 8);
        return !mine->arrayAllVidOra.empty() || t.fail("its posts did not arrive");
    }));
}

// The comic group reader on the topics tab: as it opens, then scrolled to its comments, where
// the floating bar holds the like and share buttons. (No tab reaches it yet.)
static void addComicGroupSteps(ui::ScreenshotTour& tour, const AppRunTourPtr& run) {
    auto reader = std::make_shared<std::weak_ptr<ZPCartoonGroupDetailTVC>>();
    tour.addStep("comic-group", appRunWithService(run, [reader](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto* tabs = ui::ScreenshotTour::findTabBarController();
        if (!tabs || tabs->tabBar()->itemViews().size() < 2) return t.fail("no topics tab");
        t.tapView(*tabs->tabBar()->itemViews()[1]);
        t.settle();
        auto screen = std::dynamic_pointer_cast<ZPCartoonGroupDetailTVC>(
            ui::ScreenRegistry::shared().make(ZPCartoonGroupDetailTVC::kStoryboard, ZPCartoonGroupDetailTVC::kIdentifier));
        if (!screen) return t.fail("no comic group reader");
        screen->list_push_string = "5";
        *reader = screen;
        showOpenedScreen(screen);
        appRunWaitUntil(t, [screen] { return !screen->articleArr.empty() || screen->groupLoadFailed; }, 12);
        if (screen->articleArr.empty()) return t.fail("comic group 5's chapters did not arrive");
        screen->tableView()->reloadData();
        t.settle();
        return true;
    }));
    tour.addStep("comic-group-scrolled", appRunWithService(run, [reader](ui::ScreenshotTour& t) {
        auto screen = reader->lock();
        if (!screen || screen->articleArr.empty()) return t.fail("no comic group reader with chapters");
        // To the end: the last chapter's votes and like, then the comments.
        auto table = screen->tableView();
        table->reloadData();
        t.settle();
        // The last row brought into view has every row's real height in, so the end below is
        // the content's real end, not one counted from estimated rows.
        for (long s = table->numberOfSections() - 1; s >= 0; --s) {
            if (const long rows = table->numberOfRowsInSection(s); rows > 0) {
                table->scrollToRowAtIndexPath({s, rows - 1}, ui::TableViewScrollPosition::Bottom, false);
                break;
            }
        }
        const double end = table->maximumContentOffset().y;
        table->setContentOffset({0, std::max(end, static_cast<double>(screen->funcBtnHidHeigh) + 1)});
        screen->scrollViewDidEndDecelerating(*table);
        t.settle();
        return true;
    }));
}

// The first-generation flow has no entry a person can use in this shell (the centre tab lies
// under the create button): the tour selects the centre tab from code, shoots a sample camera
// frame, decorates it and shows the sticker panel, the package list and the publish form.
// Without camera pictures the camera screen says so in alerts; they are closed at once, so
// they cover nothing further on, and the stops that edit a shot are left out.
static void addFirstGenerationSteps(ui::ScreenshotTour& tour, const AppRunTourPtr& run) {
    auto centreNav = [] {
        auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
        return tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
    };
    // The stops that need the capture view (its shot, or its album button).
    auto withCamera = [run](const char* without, AppRunAction action) {
        return appRunSignedIn(run, [run, without, action = std::move(action)](ui::ScreenshotTour& t) {
            if (run->noCamera) return t.leaveOut(without);
            return action(t);
        });
    };
    auto withShot = [withCamera](AppRunAction action) { return withCamera("no camera picture to edit", std::move(action)); };
    auto withAlbum = [withCamera](AppRunAction action) {
        return withCamera("no capture view, whose album button opens the album", std::move(action));
    };
    tour.addStep("first-generation-camera", appRunSignedIn(run, [run](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
        if (!tabs) return t.fail("no tab bar");
        tabs->jumpToBeforeVCWith(2);
        auto camera = [tabs] {
            auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
            return nav ? nav->firstViewControllerOfType<JCameraVC>() : nullptr;
        };
        // The capture view is presented over the whole tab bar.
        appRunWaitUntil(t, [camera, tabs] {
            return (camera() && (camera()->presentedViewController() || tabs->presentedViewController())) ||
                   !ui::AlertView::visibleAlerts().empty();
        }, 10);
        const auto alerts = appRunCloseAlerts(t);
        if (!media::CameraFrames::hasSource()) {
            run->noCamera = true;
            return t.leaveOut("no camera pictures in " + base::Settings::shared().cameraFolder().string());
        }
        if (!alerts.empty()) return t.fail("the camera said \"" + alerts.back() + "\"");
        if (!camera()) return t.fail("no camera on the centre tab");
        t.settle();
        return camera()->presentedViewController() != nullptr || t.fail("the capture view did not come up");
    }));
    tour.addStep("first-generation-editor", withShot([centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto camera = nav ? nav->firstViewControllerOfType<JCameraVC>() : nullptr;
        if (!camera || !camera->presentedViewController()) return t.fail("no capture view on the centre tab");
        camera->cameraBtnPressed();
        appRunWaitUntil(t, [nav] { return std::dynamic_pointer_cast<JEditVC>(nav->topViewController()) != nullptr; }, 10);
        auto editor = std::dynamic_pointer_cast<JEditVC>(nav->topViewController());
        if (!editor) return t.fail("the shot opened no editor");
        appRunWaitUntil(t, [] { return false; }, 0.6);
        editor->changeRahmenInEditView("frame_16.png");
        editor->clickNormalModelText();
        editor->editView()->clearAllEditMode();
        t.settle();
        return true;
    }));
    tour.addStep("first-generation-package-list", withShot([centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto editor = nav ? std::dynamic_pointer_cast<JEditVC>(nav->topViewController()) : nullptr;
        if (!editor) return t.fail("no editor on the centre tab");
        editor->didPressDownloadBtn();
        auto list = std::dynamic_pointer_cast<JDownloadVC>(editor->downloadVC());
        if (!list) return t.fail("the download button opened no package list");
        appRunWaitUntil(t, [list] { return !list->dataArray().empty(); }, 5);
        if (list->dataArray().empty()) return t.fail("the package list stayed empty");
        // The first package downloaded, so the sticker panel has one to show.
        const std::string key = expressionPackageDownloadKey(list->dataArray().front()->packageID);
        if (auto cell = std::dynamic_pointer_cast<JDownloadCell>(list->mTableView()->cellForRowAtIndexPath({0, 0}))) {
            if (!base::UserDefaults::standard().boolForKey(key)) t.tapView(*cell->downloadBtn());
        }
        appRunWaitUntil(t, [key] { return base::UserDefaults::standard().boolForKey(key); }, 15);
        appRunWaitUntil(t, [] { return false; }, 0.5);
        return base::UserDefaults::standard().boolForKey(key) || t.fail("the first package did not download");
    }));
    tour.addStep("first-generation-sticker-panel", withShot([centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto editor = nav ? nav->firstViewControllerOfType<JEditVC>() : nullptr;
        if (!editor) return t.fail("no editor on the centre tab");
        nav->popToViewController(editor.get(), false);
        appRunWaitUntil(t, [] { return false; }, 0.6);
        editor->showCollectionVC();
        appRunWaitUntil(t, [] { return false; }, 1.5);
        return editor->collectionVC() != nullptr || t.fail("no sticker panel came up");
    }));
    tour.addStep("first-generation-publish-form", withShot([centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto editor = nav ? nav->firstViewControllerOfType<JEditVC>() : nullptr;
        if (!editor) return t.fail("no editor on the centre tab");
        if (editor->collectionVC()) editor->collectionVC()->hideCollectionView();
        // The frame layer is new after the visit to the package list: choose the frame again.
        editor->changeRahmenInEditView("frame_16.png");
        editor->nextBtnPressed();
        appRunWaitUntil(t, [nav, editor] { return nav->topViewController() != editor; }, 5);
        appRunWaitUntil(t, [] { return false; }, 0.6);
        return nav->topViewController() != editor || t.fail("\"下一步\" opened no publish form");
    }));
    // The album path: the library's pictures, then the framing screen with the first of them.
    tour.addStep("first-generation-album", withAlbum([centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto camera = nav ? nav->firstViewControllerOfType<JCameraVC>() : nullptr;
        if (!camera) return t.fail("no camera on the centre tab");
        nav->popToViewController(camera.get(), false);
        appRunWaitUntil(t, [] { return false; }, 0.6);
        if (!camera->presentedViewController()) camera->retakeBtnPressed();
        appRunWaitUntil(t, [camera] { return camera->presentedViewController() != nullptr; }, 2);
        camera->albumBtnPressed();
        appRunWaitUntil(t, [camera] { return camera->albumPicker() && !camera->albumPicker()->assets().empty(); }, 5);
        appRunWaitUntil(t, [] { return false; }, 0.6);
        return camera->albumPicker() != nullptr || t.fail("the album button opened no album");
    }));
    tour.addStep("first-generation-framing", withAlbum([centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto camera = nav ? nav->firstViewControllerOfType<JCameraVC>() : nullptr;
        if (!camera || !camera->albumPicker() || camera->albumPicker()->assets().empty()) {
            return t.fail("no album with pictures on the centre tab");
        }
        camera->albumPicker()->pickAssetAt(0);
        appRunWaitUntil(t, [nav] { return std::dynamic_pointer_cast<JImageVC>(nav->topViewController()) != nullptr; }, 5);
        appRunWaitUntil(t, [] { return false; }, 0.6);
        return std::dynamic_pointer_cast<JImageVC>(nav->topViewController()) != nullptr ||
               t.fail("the picked picture opened no framing screen");
    }));
    // Out of the flow as its back button leaves it: the centre tab returns to the first tab.
    tour.addMove("first-generation-left", appRunSignedIn(run, [centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto camera = nav ? nav->firstViewControllerOfType<JCameraVC>() : nullptr;
        if (!camera) return t.fail("no camera on the centre tab");
        nav->popToViewController(camera.get(), false);
        t.settle();
        camera->setShouldBackToEditVC(false);
        camera->backBtnPressed();
        appRunWaitUntil(t, [] { return false; }, 1.0);
        auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
        return (tabs && tabs->selectedIndex() != 2) || t.fail("the camera's back button left the centre tab selected");
    }));
}

// The comics screen on the topics tab (only storyboard scenes open it): the comic group list,
// the newest comics grid after a refresh, then the single-comic reader opened from a card.
static void addComicsScreenSteps(ui::ScreenshotTour& tour, const AppRunTourPtr& run) {
    auto comics = std::make_shared<std::weak_ptr<ZPComicVC>>();
    tour.addStep("comics-list", appRunWithService(run, [comics](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto* tabs = ui::ScreenshotTour::findTabBarController();
        if (!tabs || tabs->tabBar()->itemViews().size() < 2) return t.fail("no topics tab");
        t.tapView(*tabs->tabBar()->itemViews()[1]);
        t.settle();
        auto screen = std::dynamic_pointer_cast<ZPComicVC>(
            ui::ScreenRegistry::shared().make(ZPComicVC::kStoryboard, ZPComicVC::kIdentifier));
        if (!screen) return t.fail("no comics screen");
        *comics = screen;
        showOpenedScreen(screen);
        appRunWaitUntil(t, [screen] {
            return screen->myListVC && !screen->myListVC->cartoonGroupArr.empty() && screen->myListVC->myBannerScorll;
        }, 12);
        return (screen->myListVC && !screen->myListVC->cartoonGroupArr.empty()) || t.fail("the comic groups did not arrive");
    }));
    tour.addStep("comics-newest", appRunWithService(run, [comics](ui::ScreenshotTour& t) {
        auto screen = comics->lock();
        if (!screen || !screen->myCollection) return t.fail("no comics screen with its newest page");
        screen->clickNewestBtn();
        screen->clickRefresh();
        auto grid = screen->myCollection;
        appRunWaitUntil(t, [grid] { return !grid->listArticleItems->empty() && grid->myBannerScorll; }, 12);
        grid->collectionView()->reloadData();
        t.settle();
        return !grid->listArticleItems->empty() || t.fail("the newest comics did not arrive");
    }));
    tour.addStep("comic-single", appRunWithService(run, [comics](ui::ScreenshotTour& t) {
        auto screen = comics->lock();
        if (!screen || !screen->myCollection) return t.fail("no comics screen with its newest page");
        auto cells = screen->myCollection->collectionView()->visibleCells();
        if (cells.empty()) return t.fail("no comic card on the screen");
        t.tapView(*cells.front());
        // The reader is pushed on the comics screen's own stack.
        std::weak_ptr<ZPComicVC> weakScreen = screen;
        const auto shown = [weakScreen] {
            auto comicsScreen = weakScreen.lock();
            auto stack = comicsScreen ? comicsScreen->navigationController() : nullptr;
            auto reader = stack ? std::dynamic_pointer_cast<ZPShowArticleTVC>(stack->topViewController()) : nullptr;
            return reader && reader->article;
        };
        appRunWaitUntil(t, shown, 12);
        return shown() || t.fail("a tap on the first card opened no comic");
    }));
}

void addTourSteps(ui::ScreenshotTour& tour, TourPlan plan) {
    using Stage = ui::ScreenshotTour::Stage;
    auto run = std::make_shared<AppRunTour>();
    // Every welcome page; the last one has the start button.
    const size_t pages = ZPWelcomeVC::pictureNames().size();
    for (size_t page = 0; page < pages; ++page) {
        tour.addStep(
            "welcome-" + std::to_string(page + 1),
            [page](ui::ScreenshotTour& t) {
                if (page == 0) appRunWaitForSplash(t);
                auto welcome = std::dynamic_pointer_cast<ZPWelcomeVC>(appRunRoot());
                // Only a version's first start shows them (a run on a data root used before
                // goes straight to the tabs).
                if (!welcome && std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot())) {
                    return t.leaveOut("not this version's first start here");
                }
                if (!welcome) return t.fail("no welcome screen");
                const auto& scroll = welcome->scrollView();
                scroll->setContentOffset({scroll->bounds().width() * static_cast<double>(page), 0});
                return true;
            },
            Stage::BeforeTabs);
    }
    // Start: the tab bar with the guide overlay of a first installation.
    tour.addStep(
        "guide",
        [run](ui::ScreenshotTour& t) {
            if (auto welcome = std::dynamic_pointer_cast<ZPWelcomeVC>(appRunRoot())) {
                run->welcomed = true;
                t.tapView(*welcome->startButton());
                t.settle();
            }
            // The guide comes with the welcome pages' start button only.
            if (!run->welcomed) return t.leaveOut("not this version's first start here");
            auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
            return (tabs && tabs->vcMengBan()) || t.fail("no guide over the tab bar");
        },
        Stage::BeforeTabs);
    // A tap takes the guide away.
    tour.addMove(
        "guide-dismissed",
        [run](ui::ScreenshotTour& t) {
            if (!run->welcomed) return t.leaveOut("not this version's first start here");
            auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
            if (tabs && tabs->vcMengBan()) t.tapView(*tabs->vcMengBan()->view());
            t.settle();
            return (tabs && !tabs->vcMengBan()) || t.fail("a tap left the guide over the tab bar");
        },
        Stage::BeforeTabs);
    tour.setAfterEachTab([](ui::ScreenshotTour&, size_t) { appRunCloseOpened(); });

    // The topics tab: a topic's page (the first topic row under the pinned strip), then the
    // page's menu (its administrators list is pictured signed in, below).
    tour.addStep("topic-page", appRunWithService(run, [](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        return appRunOpenFirstTopic(t);
    }));
    tour.addStep("topic-menu", appRunWithService(run, [](ui::ScreenshotTour& t) {
        auto top = appRunTopicsTop(t);
        if (!top) return t.fail("no topics tab");
        if (!std::dynamic_pointer_cast<HuaTiErJiViewController>(top) && top->navigationController()) {
            top->navigationController()->popViewControllerAnimated(false);
            t.settle();
        }
        auto page = std::dynamic_pointer_cast<HuaTiErJiViewController>(appRunTopicsTop(t));
        if (!page || !t.tapView(*page->btnShare())) return t.fail("no topic page with its menu button");
        t.settle();
        return !page->otherView()->isHidden() || t.fail("the menu button showed no menu");
    }));
    // The topic page scrolled down to its posts (the floating hot/new bar over them), then the
    // new list.
    tour.addStep("topic-page-posts", appRunWithService(run, [](ui::ScreenshotTour& t) {
        auto page = std::dynamic_pointer_cast<HuaTiErJiViewController>(appRunTopicsTop(t));
        if (!page || !page->tabView()) return t.fail("no topic page on the topics tab");
        if (!page->otherView()->isHidden()) page->hiddenTopicMore();
        // Past the description row, however tall a long description makes it.
        const double W = page->view()->bounds().width();
        double described = 0;
        if (auto row = page->tabView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))) described = row->frame().height();
        page->tabView()->setContentOffset({0, std::max(W + 60, described + W - 50)});
        page->scrollViewDidScroll(*page->tabView());
        t.settle();
        return !page->viewHotNew()->isHidden() || t.fail("no floating hot/new bar over the posts");
    }));
    tour.addStep("topic-page-new", appRunWithService(run, [](ui::ScreenshotTour& t) {
        auto page = std::dynamic_pointer_cast<HuaTiErJiViewController>(appRunTopicsTop(t));
        if (!page) return t.fail("no topic page on the topics tab");
        page->selectNew();
        appRunWaitUntil(t, [page] { return !page->arrayNew().empty(); }, 5);
        return !page->arrayNew().empty() || t.fail("the new list stayed empty");
    }));
    // The topic home's search control: the search, then a search for "猫".
    tour.addStep("topic-search", appRunWithService(run, [](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto home = std::dynamic_pointer_cast<HuaTiShouYeViewController>(appRunTopicsTop(t));
        if (!home || home->arrayBottom().empty()) return t.fail("no topic home with topics on the topics tab");
        home->btnEventSearch();
        t.settle();
        return std::dynamic_pointer_cast<SearchHuaTiViewController>(appRunTopicsTop(t)) != nullptr ||
               t.fail("the search control opened no search");
    }));
    tour.addStep("topic-search-results", appRunWithService(run, [](ui::ScreenshotTour& t) {
        auto search = std::dynamic_pointer_cast<SearchHuaTiViewController>(appRunTopicsTop(t));
        if (!search) return t.fail("no topic search on the topics tab");
        search->searchBar()->textField()->insertText("猫");
        appRunWaitUntil(t, [search] { return !search->bIsLoading; }, 5);
        return !search->vcResult()->arrayList().empty() || t.fail("a search for \"猫\" found nothing");
    }));
    // The second layout of a topic page (its opener, the earlier home's hot page, pushes it
    // with a topic value).
    tour.addStep("topic-second-layout", appRunWithService(run, [](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto page = ui::ScreenRegistry::shared().make("Main", "ZpThemeDetailSecVC");
        if (!page) return t.fail("no screen named Main/ZpThemeDetailSecVC");
        HuaTiShouYeCellData topic;
        topic.strID = "31";
        ui::setValueForKey(page.get(), "huaTiData", std::any(topic));
        showOpenedScreen(page);
        auto layout = std::dynamic_pointer_cast<ZpThemeDetailSecVC>(page);
        appRunWaitUntil(t, [layout] { return layout && !layout->hotList()->posts.empty(); }, 5);
        if (layout && !layout->hotList()->posts.empty()) return true;
        appRunCloseOpened();
        return t.fail("topic 31's hot posts did not arrive");
    }));
    // The topic chooser of the publish forms, as a form without a topic opens it: pushed on the
    // form's own navigation controller (its plain bar), the text-only form presented over the
    // tabs as the create item's press presents it.
    tour.addStep("topic-chooser", appRunWithService(run, [](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
        auto form = std::make_shared<ShareUploadVC>();
        form->isOnlyText = true;
        if (!tabs) return t.fail("no tab bar");
        tabs->presentViewController(std::make_shared<ui::NavigationController>(form), false);
        t.settle();
        publish::pushTopicChooser(*form, nullptr);
        t.settle();
        auto nav = form->navigationController();
        auto chooser = nav ? nav->topViewController() : nullptr;
        auto shown = std::dynamic_pointer_cast<SearchHuaTiFromShareViewController>(chooser);
        appRunWaitUntil(t, [shown] { return shown && !shown->arrayRecommend().empty(); }, 5);
        if (shown && !shown->arrayRecommend().empty()) return true;
        appRunCloseOpened();
        return t.fail("the chooser's recommended topics did not arrive");
    }));

    tour.addStep("theme-page", appRunWithService(run, appRunThemePage()));

    if (plan.signIn) {
        tour.addMove("sign-in", appRunWithService(run, [demo = *plan.signIn, run](ui::ScreenshotTour& t) {
            appRunCloseOpened();
            auto finished = std::make_shared<bool>(false);
            auto ok = std::make_shared<bool>(false);
            signInDemoAccount(demo, [finished, ok](bool signedIn) {
                *finished = true;
                *ok = signedIn;
            });
            appRunWaitUntil(t, [finished] { return *finished; }, 15);
            run->signedIn = *ok;
            if (!*finished) return t.fail("the service did not answer the sign-in");
            return *ok || t.fail("the service refused the demo account");
        }));
        // The main interface's five tabs: featured, topics, create, messages, mine.
        for (size_t i = 0; i < 5; ++i) {
            tour.addStep("signed-in-tab-" + std::to_string(i + 1), appRunSignedIn(run, [i](ui::ScreenshotTour& t) {
                // Each tab from the tab bar's root state, whatever the stops before left open.
                appRunToTabRoots(t);
                auto* tabs = ui::ScreenshotTour::findTabBarController();
                if (!tabs || i >= tabs->tabBar()->itemViews().size()) return t.fail("no such tab");
                return t.tapView(*tabs->tabBar()->itemViews()[i]) || t.fail("the tab is not on the screen");
            }));
        }
        // The first topic's administrators as the signed-in account sees them (signed out,
        // every row offered "关注", the account's own row too).
        tour.addStep("topic-admins", appRunSignedIn(run, [](ui::ScreenshotTour& t) {
            appRunToTabRoots(t);
            if (!appRunOpenFirstTopic(t)) return false;
            auto page = std::dynamic_pointer_cast<HuaTiErJiViewController>(appRunTopicsTop(t));
            auto row = std::dynamic_pointer_cast<HuaTiErJiTableViewCell>(page->tabView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
            if (!row || !t.tapView(*row->adminImage)) return t.fail("no administrator picture on the topic page");
            t.settle();
            auto admins = std::dynamic_pointer_cast<TopicAdminListVC>(appRunTopicsTop(t));
            if (!admins) return t.fail("a tap on the administrator picture opened no administrators list");
            appRunWaitUntil(t, [admins] { return !admins->adminArray().empty(); }, 5);
            return appRunAdminsSeenSignedIn(*admins) ||
                   t.fail("the administrators list shows no follow of the account's, or a button on its own row");
        }));
        addFirstGenerationSteps(tour, run);
        addEarlierHomeSteps(tour, run);
        // The first-generation own works (nothing opens its container): the signed-in user's posts.
        tour.addStep("own-works-first-generation", appRunSignedIn(run, [](ui::ScreenshotTour& t) {
            appRunCloseOpened();
            auto works = std::dynamic_pointer_cast<ZPMyWorksVC>(ui::ScreenRegistry::shared().make("PasteStoryBoard", "ZPMyWorksVC"));
            if (!works) return t.fail("no screen named PasteStoryBoard/ZPMyWorksVC");
            showOpenedScreen(works);
            appRunWaitUntil(t, [works] {
                auto list = works->myWorkViewController();
                return list && !list->dataArray.empty() && !list->refreshHeader()->isRefreshing();
            }, 10);
            appRunWaitUntil(t, [] { return false; }, 0.5);
            return (works->myWorkViewController() && !works->myWorkViewController()->dataArray.empty()) ||
                   t.fail("the own works did not arrive");
        }));
        addFirstGenerationHomeSteps(tour, run);
        addFirstGenerationFeedSteps(tour, run);
        addEarlierMineStep(tour, run);
    }
    addFirstGenerationTopicSteps(tour, run);
    addComicGroupSteps(tour, run);
    addComicsScreenSteps(tour, run);
    if (plan.signIn) tour.addStep("theme-page-signed-in", appRunSignedIn(run, appRunThemePage()));
    for (auto& [name, screen] : plan.open) {
        // The step hands its screen over as it shows it: from then on only what shows it holds
        // it, so it goes when the next step (or the end of the tour) dismisses it.
        auto pending = std::make_shared<std::shared_ptr<ui::ViewController>>(std::move(screen));
        tour.addStep(name, [pending](ui::ScreenshotTour&) {
            appRunCloseOpened();
            showOpenedScreen(std::exchange(*pending, nullptr));
            return true;
        });
    }
}

int runApplication(const std::vector<std::string>& arguments) {
    base::RunLoop::bindMainThread();
    // Fonts are found and opened on a worker while start-up runs (fontconfig's set-up and the
    // CJK font's first opening): the first screens measure text at once and wait only for
    // what is left of it.
    base::DispatchQueue::global()->async([] {
        const auto measurer = gfx::TextMeasurer::current();
        measurer->singleLineSize("首页 Aa 1", gfx::Font::system(15));
        measurer->singleLineSize("首页 Aa 1", gfx::Font::boldSystem(17));
    });
    auto& settings = base::Settings::shared();
    std::string error;
    const auto appOptions = AppRunOptions::parse(arguments, &error);
    const auto options = appOptions ? ui::HostOptions::parse(appOptions->hostArguments, settings, &error) : std::nullopt;
    if (!options) {
        std::fprintf(stderr, "zgbcomics: %s\n%s%s", error.c_str(), ui::HostOptions::usage(), AppRunOptions::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(ui::HostOptions::usage(), stdout);
        std::fputs(AppRunOptions::usage(), stdout);
        return 0;
    }
    if (auto problem = ServiceAddress::configurationError()) {
        std::fprintf(stderr, "zgbcomics: %s\n", problem->c_str());
        return 2;
    }
    // Read first, so the password is a masked secret before anything can log.
    const auto demo = appOptions->signedOut ? std::nullopt : demoAccount(settings);

    // The screens to open are made (and handed their inputs) before anything runs, so a
    // wrong name or input ends the run at once.
    registerAllScreens();
    TourPlan plan;
    plan.signIn = demo;
    std::vector<std::string> pictureNames;
    for (const auto& open : appOptions->open) {
        auto screen = makeOpenScreen(open, &error);
        if (!screen) {
            std::fprintf(stderr, "zgbcomics: %s\n", error.c_str());
            return 2;
        }
        std::string name = "open-" + open.name();
        std::replace(name.begin(), name.end(), '/', '-');
        const auto seen = std::count(pictureNames.begin(), pictureNames.end(), name);
        pictureNames.push_back(name);
        if (seen > 0) name += "-" + std::to_string(seen + 1);
        plan.open.emplace_back(name, std::move(screen));
    }

    const auto screen = settings.screen();
    const gfx::Size points{screen.width, screen.height};
    ui::Keyboard::shared().setScreenSize(points);
    std::printf("zgbcomics: service %s, data %s, %s\n", ServiceAddress::baseAddress().c_str(), settings.dataRoot().c_str(),
                demo ? "signing in with the demo account" : "signed out");

    auto mode = options->resolvedMode(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    std::shared_ptr<ui::SdlWindow> window;
    if (mode == ui::HostOptions::Mode::Window) {
        window = ui::SdlWindow::open({ui::Device::bundleDisplayName(), points, options->windowScale}, &error);
        if (!window) {
            if (options->mode == ui::HostOptions::Mode::Window) {
                std::fprintf(stderr, "zgbcomics: %s\n", error.c_str());
                return 1;
            }
            std::fprintf(stderr, "zgbcomics: %s; running headless\n", error.c_str());
        }
    }
    std::fflush(stdout);

    // A headless run is a tour: its time moves as the tour waits (timers, animations, the
    // splash's four seconds) instead of passing in real time. Replies still arrive in real
    // time and are waited for. Dates start at the real date. (Under tests the clock is
    // manual already.)
    if (!window && !base::Clock::shared().isManual()) {
        base::Clock::install(std::make_shared<base::ManualClock>(base::RealClock().wallNow()));
    }
    // A unit of main-thread work this long (CPU or real time) says so in the log.
    base::RunLoop::main().turnWatch().setThreshold(settings.slowTurnMilliseconds());
    ui::Application::shared().launch(std::make_shared<AppDelegate>(), nlohmann::json::object());

    if (window) {
        startWindowRun(demo, std::move(plan.open));
        ui::DesktopHost host(points, window, window);
        const int status = host.run();
        base::Log::line(base::RunLoop::main().turnWatch().totalLine());
        base::Log::line(base::RunLoop::main().turnWatch().closingLine());
        return status;
    }

    ui::DesktopHost host(points, nullptr, nullptr);
    ui::ScreenshotTour tour(host, options->screenshots, screen.scale);
    addTourSteps(tour, std::move(plan));
    const bool ok = tour.run(&error);
    // Back at the tab bar's root every screen the tour opened has gone: what the run holds
    // now, beside the most it held.
    appRunToTabRoots(tour);
    base::Log::line("headless: memory at the tab bar's root " + appRunStatusMegabytes("VmRSS") + " MB, peak " +
                    appRunStatusMegabytes("VmHWM") + " MB");
    // Replies are read on workers: what the main thread read is the app's own files.
    base::Log::line(base::stringf("headless: %zu KiB of JSON read on the main thread",
                                  base::jsonBytesReadOnMainThread() / 1024));
    // And records are made there too: what the main thread copied out of replies.
    base::Log::line(base::stringf("headless: %zu KiB of reply text copied on the main thread",
                                  base::replyTextBytesCopiedOnMainThread() / 1024));
    host.finish();
    // The run's last lines: what the main thread spent since the first frame, and its longest
    // turn.
    base::Log::line(base::RunLoop::main().turnWatch().totalLine());
    base::Log::line(base::RunLoop::main().turnWatch().closingLine());
    if (!ok) {
        std::fprintf(stderr, "zgbcomics: %s\n", error.c_str());
        return 1;
    }
    std::printf("zgbcomics: %zu screenshots in %s\n", tour.written().size(), options->screenshots.c_str());
    for (const auto& file : tour.written()) std::printf("  %s\n", file.filename().c_str());
    return 0;
}

}  // namespace app
