#include "app/AppRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
#include "platform/base/Strings.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/ImagePickerController.h"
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
#include "topics/ZpThemeDetailSecVC.h"
#include "model/HuaTiShouYeCellData.h"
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
        nav->pushViewController(screen, false);
    } else {
        top->presentViewController(std::make_shared<ZPMyNavigationC>(screen), false);
    }
}

// The first-generation topic list pushed on the topics tab (no tab opens it), then its first
// topic (the activity topic of the sample service) with its check-in block when signed in.
static void addFirstGenerationTopicSteps(ui::ScreenshotTour& tour) {
    tour.addStep("topic-list-first-generation", [](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto top = appRunTopicsTop(t);
        auto nav = top ? top->navigationController() : nullptr;
        auto list = std::dynamic_pointer_cast<ZPTopicListVC>(
            ui::ScreenRegistry::shared().make(ZPTopicListVC::kStoryboard, ZPTopicListVC::kIdentifier));
        if (!nav || !list) return false;
        nav->pushViewController(list, false);
        appRunWaitUntil(t, [list] { return !list->dataArray().empty() && list->myBannerScorll(); }, 12);
        return !list->dataArray().empty();
    });
    tour.addStep("topic-detail-first-generation", [](ui::ScreenshotTour& t) {
        auto list = std::dynamic_pointer_cast<ZPTopicListVC>(appRunTopicsTop(t));
        if (!list || list->dataArray().empty()) return false;
        auto cell = list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
        if (!cell || !t.tapView(*cell)) return false;
        t.settle();
        auto detail = std::dynamic_pointer_cast<ZPTopicDetailVC>(appRunTopicsTop(t));
        if (!detail) return false;
        appRunWaitUntil(t, [detail] { return !detail->dataArray.empty() && !detail->isReturnMarkStateOK && detail->UserMarkState; }, 12);
        return !detail->dataArray.empty();
    });
    // A post with five comments or more: its comment rows and the link to all of them.
    tour.addStep("topic-detail-first-generation-posts", [](ui::ScreenshotTour& t) {
        auto detail = std::dynamic_pointer_cast<ZPTopicDetailVC>(appRunTopicsTop(t));
        if (!detail || detail->dataArray.empty()) return false;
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
    });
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

static void addThemePageStep(ui::ScreenshotTour& tour, const std::string& name) {
    tour.addStep(name, [](ui::ScreenshotTour& t) {
        appRunToTabRoots(t);
        if (!appRunTopicsTop(t)) return false;
        auto detail = ui::ScreenRegistry::shared().make("GRStoryboard", "grExpressionDetailCollectionViewController");
        if (!detail) return false;
        ui::setValueForKey(detail.get(), "expPackID", std::any{int64_t{12}});
        showOpenedScreen(detail);
        std::shared_ptr<ui::Button> punch;
        appRunWaitUntil(t, [&] { return (punch = appRunFindButton(*detail->view(), "这就去打卡")) != nullptr; }, 12);
        if (!punch) return false;
        // The first visit lays a one-time hint over the screen, which the first tap takes away.
        std::shared_ptr<ZpThemeDetailNewVC> theme;
        for (int attempt = 0; attempt < 3 && !theme; ++attempt) {
            if (!t.tapView(*punch)) return false;
            appRunWaitUntil(t, [&] {
                theme = std::dynamic_pointer_cast<ZpThemeDetailNewVC>(appRunTopicsTop(t));
                return theme && !theme->arrayAllVidOra.empty() && theme->headerView;
            }, 3);
        }
        if (!theme) return false;
        // A page whose reply failed has no header: it is pictured as it is.
        appRunWaitUntil(t, [&] {
            return !theme->headerView || theme->checkInData != nullptr || !theme->headerView->currentUserView;
        }, 5);
        t.settle();
        return true;
    });
}

// The earlier home screens, which no tab opens: the two containers and the topics page,
// each pushed by its registry name once the hot page's topics have arrived (no service, no
// stops).
// Whether the service answered the topics tab (its list has rows): without one, the earlier
// pages' requests would only hold the run up.
static bool appRunTopicsAnswered() {
    auto* tabs = ui::ScreenshotTour::findTabBarController();
    if (!tabs || tabs->viewControllers().size() < 2) return false;
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1]);
    if (!nav || nav->viewControllers().empty()) return false;
    auto home = std::dynamic_pointer_cast<HuaTiShouYeViewController>(nav->viewControllers().front());
    return home && home->tabView() && home->tabView()->numberOfSections() > 0 &&
           home->tabView()->numberOfRowsInSection(0) > 0;
}

static void addEarlierHomeSteps(ui::ScreenshotTour& tour) {
    auto served = std::make_shared<bool>(false);
    for (const char* id : {"home1stContainerVC", "home2ndContainerVC", "homeTopicTableVC"}) {
        tour.addStep(std::string("earlier-") + id, [id, served](ui::ScreenshotTour& t) {
            appRunCloseOpened();
            if (std::string(id) == "home1stContainerVC" ? !appRunTopicsAnswered() : !*served) return false;
            auto screen = ui::ScreenRegistry::shared().make("Main", id);
            if (!screen) return false;
            showOpenedScreen(screen);
            std::shared_ptr<HomeTopicTableVC> topics = std::dynamic_pointer_cast<HomeTopicTableVC>(screen);
            if (auto container = std::dynamic_pointer_cast<Home1stContainerVC>(screen))
                topics = std::dynamic_pointer_cast<HomeTopicTableVC>(container->hotVC());
            if (!topics) return *served;
            // Until the topics arrive or the fetch ends without them (the tour settles after).
            appRunWaitUntil(t, [topics] {
                return !topics->listTopicTitle.empty() ||
                       !(topics->firstFlag || !topics->refreshHeader() || topics->refreshHeader()->isRefreshing());
            }, 8);
            if (!topics->listTopicTitle.empty()) *served = true;
            return !topics->listTopicTitle.empty();
        });
    }
}

// The first-generation home containers, which no tab opens, pushed by their registry names:
// the home container on each of its pages, then with the daily reminder of an unfinished
// check-in (as a returning user sees it: "notFirst" set, that reminder not seen yet today),
// then the topic-content container with its banner.
static void addFirstGenerationHomeSteps(ui::ScreenshotTour& tour, const std::shared_ptr<bool>& signedIn) {
    auto home = std::make_shared<std::weak_ptr<ZPVidOraVC>>();
    auto showHome = [home] {
        appRunCloseOpened();
        auto screen = std::dynamic_pointer_cast<ZPVidOraVC>(
            ui::ScreenRegistry::shared().make(ZPVidOraVC::kStoryboard, ZPVidOraVC::kIdentifier));
        *home = screen;
        showOpenedScreen(screen);
        return screen;
    };
    tour.addStep("earlier-first-home", [signedIn, showHome](ui::ScreenshotTour& t) {
        if (!*signedIn) return false;
        base::UserDefaults::standard().removeObjectForKey("notFirst");
        auto screen = showHome();
        if (!screen || !screen->zpNewEliteTVC) return false;
        appRunWaitUntil(t, [screen] { return !screen->zpNewEliteTVC->eliteArr.empty(); }, 8);
        return true;
    });
    tour.addStep("earlier-first-home-topics", [home](ui::ScreenshotTour& t) {
        auto screen = home->lock();
        auto button = screen ? screen->topBtn2.lock() : nullptr;
        if (!button || !t.tapView(*button)) return false;
        t.settle();
        return !screen->zpNewEliteTVC->eliteArr.empty();
    });
    tour.addStep("earlier-first-home-reminder", [signedIn, home, showHome](ui::ScreenshotTour& t) {
        if (!*signedIn) return false;
        auto& defaults = base::UserDefaults::standard();
        defaults.setBool("notFirst", true);
        // The screen asks for the new check-in reminder and the unfinished one at once and
        // shows whichever answer comes first: with the new one marked as seen today only the
        // unfinished one (its days drawn on it) is asked for, the same at every run.
        defaults.removeObjectForKey("record_nofinish_date");
        ZPMarkUtil::judgeTodayIsMarkedWithType("record_nojoin_date");
        auto screen = showHome();
        if (!screen) return false;
        appRunWaitUntil(t, [screen] {
            return screen->glNoFinishState && screen->myTipImgView && !screen->myTipImgView->subviews().empty();
        }, 8);
        return screen->isShowingMark && screen->glNoFinishState;
    });
    tour.addStep("earlier-first-topic-content", [home](ui::ScreenshotTour& t) {
        // The reminders go first (the one waiting too), so they cover nothing further on.
        if (auto screen = home->lock()) {
            screen->saveTheNextMark.reset();
            if (screen->isShowingMark) screen->clickCancelTip();
            t.settle();
        }
        appRunCloseOpened();
        auto content = std::dynamic_pointer_cast<ZPNewTopicContentVC>(
            ui::ScreenRegistry::shared().make(ZPNewTopicContentVC::kStoryboard, ZPNewTopicContentVC::kIdentifier));
        if (!content) return false;
        showOpenedScreen(content);
        auto list = content->zpNewEliteTVC;
        appRunWaitUntil(t, [list] { return list && !list->eliteArr.empty() && !list->ld_imageArray.empty(); }, 8);
        return list && !list->eliteArr.empty();
    });
}

// The first-generation post feeds standing alone (their containers hand them a delegate; alone
// their requests to it do nothing), each once its first load has ended.
static void addFirstGenerationFeedSteps(ui::ScreenshotTour& tour) {
    for (const char* id : {"ZPEliteArticleVC", "ZPMinePageVC"}) {
        tour.addStep(std::string("first-generation-") + id, [id](ui::ScreenshotTour& t) {
            appRunCloseOpened();
            if (!appRunTopicsAnswered()) return false;
            auto feed = std::dynamic_pointer_cast<ZPFirstGenPostFeed>(ui::ScreenRegistry::shared().make("Main", id));
            if (!feed) return false;
            showOpenedScreen(feed);
            appRunWaitUntil(t, [feed] { return feed->refreshHeader() && !feed->refreshHeader()->isRefreshing(); }, 8);
            return !feed->dataArray.empty();
        });
    }
}

// The first earlier container's second page, the mine feed, once its first page is in.
static void addEarlierMineStep(ui::ScreenshotTour& tour) {
    tour.addStep("earlier-homeMineTableVC", [](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        if (!appRunTopicsAnswered()) return false;
        auto container = std::dynamic_pointer_cast<Home1stContainerVC>(ui::ScreenRegistry::shared().make("Main", "home1stContainerVC"));
        if (!container) return false;
        showOpenedScreen(container);
        container->rightNavigatorClick();
        auto mine = std::dynamic_pointer_cast<HomeMineTableVC>(container->mineVC());
        if (!mine) return false;
        appRunWaitUntil(t, [mine] {
            return !mine->arrayAllVidOra.empty() ||
                   (!mine->firstFlag && mine->refreshHeader() && !mine->refreshHeader()->isRefreshing());
        }, 8);
        return !mine->arrayAllVidOra.empty();
    });
}

// The comic group reader on the topics tab: as it opens, then scrolled to its comments, where
// the floating bar holds the like and share buttons. (No tab reaches it yet.)
static void addComicGroupSteps(ui::ScreenshotTour& tour) {
    auto reader = std::make_shared<std::weak_ptr<ZPCartoonGroupDetailTVC>>();
    tour.addStep("comic-group", [reader](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto* tabs = ui::ScreenshotTour::findTabBarController();
        if (!tabs || tabs->tabBar()->itemViews().size() < 2) return false;
        t.tapView(*tabs->tabBar()->itemViews()[1]);
        t.settle();
        auto screen = std::dynamic_pointer_cast<ZPCartoonGroupDetailTVC>(
            ui::ScreenRegistry::shared().make(ZPCartoonGroupDetailTVC::kStoryboard, ZPCartoonGroupDetailTVC::kIdentifier));
        if (!screen) return false;
        screen->list_push_string = "5";
        *reader = screen;
        showOpenedScreen(screen);
        appRunWaitUntil(t, [screen] { return !screen->articleArr.empty() || screen->groupLoadFailed; }, 12);
        if (screen->articleArr.empty()) return false;  // no service with that group
        screen->tableView()->reloadData();
        t.settle();
        return true;
    });
    tour.addStep("comic-group-scrolled", [reader](ui::ScreenshotTour& t) {
        auto screen = reader->lock();
        if (!screen || screen->articleArr.empty()) return false;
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
    });
}

// The first-generation flow has no entry a person can use in this shell (the centre tab lies
// under the create button): the tour selects the centre tab from code, shoots a sample camera
// frame, decorates it and shows the sticker panel, the package list and the publish form.
static void addFirstGenerationSteps(ui::ScreenshotTour& tour, const std::shared_ptr<bool>& signedIn) {
    auto centreNav = [] {
        auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
        return tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
    };
    tour.addStep("first-generation-camera", [signedIn](ui::ScreenshotTour& t) {
        if (!*signedIn) return false;
        appRunCloseOpened();
        auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
        if (!tabs) return false;
        tabs->jumpToBeforeVCWith(2);
        auto camera = [tabs] {
            auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
            return nav ? nav->firstViewControllerOfType<JCameraVC>() : nullptr;
        };
        // The capture view is presented over the whole tab bar.
        appRunWaitUntil(t, [camera, tabs] { return camera() && (camera()->presentedViewController() || tabs->presentedViewController()); }, 10);
        t.settle();
        return camera() != nullptr;
    });
    tour.addStep("first-generation-editor", [centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto camera = nav ? nav->firstViewControllerOfType<JCameraVC>() : nullptr;
        if (!camera || !camera->presentedViewController()) return false;
        camera->cameraBtnPressed();
        appRunWaitUntil(t, [nav] { return std::dynamic_pointer_cast<JEditVC>(nav->topViewController()) != nullptr; }, 10);
        auto editor = std::dynamic_pointer_cast<JEditVC>(nav->topViewController());
        if (!editor) return false;
        appRunWaitUntil(t, [] { return false; }, 0.6);
        editor->changeRahmenInEditView("frame_16.png");
        editor->clickNormalModelText();
        editor->editView()->clearAllEditMode();
        t.settle();
        return true;
    });
    tour.addStep("first-generation-package-list", [centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto editor = nav ? std::dynamic_pointer_cast<JEditVC>(nav->topViewController()) : nullptr;
        if (!editor) return false;
        editor->didPressDownloadBtn();
        auto list = std::dynamic_pointer_cast<JDownloadVC>(editor->downloadVC());
        if (!list) return false;
        appRunWaitUntil(t, [list] { return !list->dataArray().empty(); }, 5);
        if (list->dataArray().empty()) return true;
        // The first package downloaded, so the sticker panel has one to show.
        const std::string key = expressionPackageDownloadKey(list->dataArray().front()->packageID);
        if (auto cell = std::dynamic_pointer_cast<JDownloadCell>(list->mTableView()->cellForRowAtIndexPath({0, 0}))) {
            if (!base::UserDefaults::standard().boolForKey(key)) t.tapView(*cell->downloadBtn());
        }
        appRunWaitUntil(t, [key] { return base::UserDefaults::standard().boolForKey(key); }, 15);
        appRunWaitUntil(t, [] { return false; }, 0.5);
        return true;
    });
    tour.addStep("first-generation-sticker-panel", [centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto editor = nav ? nav->firstViewControllerOfType<JEditVC>() : nullptr;
        if (!editor) return false;
        nav->popToViewController(editor.get(), false);
        appRunWaitUntil(t, [] { return false; }, 0.6);
        editor->showCollectionVC();
        appRunWaitUntil(t, [] { return false; }, 1.5);
        return true;
    });
    tour.addStep("first-generation-publish-form", [centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto editor = nav ? nav->firstViewControllerOfType<JEditVC>() : nullptr;
        if (!editor) return false;
        if (editor->collectionVC()) editor->collectionVC()->hideCollectionView();
        // The frame layer is new after the visit to the package list: choose the frame again.
        editor->changeRahmenInEditView("frame_16.png");
        editor->nextBtnPressed();
        appRunWaitUntil(t, [nav, editor] { return nav->topViewController() != editor; }, 5);
        appRunWaitUntil(t, [] { return false; }, 0.6);
        return true;
    });
    // The album path: the library's pictures, then the framing screen with the first of them.
    tour.addStep("first-generation-album", [centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto camera = nav ? nav->firstViewControllerOfType<JCameraVC>() : nullptr;
        if (!camera) return false;
        nav->popToViewController(camera.get(), false);
        appRunWaitUntil(t, [] { return false; }, 0.6);
        if (!camera->presentedViewController()) camera->retakeBtnPressed();
        appRunWaitUntil(t, [camera] { return camera->presentedViewController() != nullptr; }, 2);
        camera->albumBtnPressed();
        appRunWaitUntil(t, [camera] { return camera->albumPicker() && !camera->albumPicker()->assets().empty(); }, 5);
        appRunWaitUntil(t, [] { return false; }, 0.6);
        return camera->albumPicker() != nullptr;
    });
    tour.addStep("first-generation-framing", [centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto camera = nav ? nav->firstViewControllerOfType<JCameraVC>() : nullptr;
        if (!camera || !camera->albumPicker() || camera->albumPicker()->assets().empty()) return false;
        camera->albumPicker()->pickAssetAt(0);
        appRunWaitUntil(t, [nav] { return std::dynamic_pointer_cast<JImageVC>(nav->topViewController()) != nullptr; }, 5);
        appRunWaitUntil(t, [] { return false; }, 0.6);
        return std::dynamic_pointer_cast<JImageVC>(nav->topViewController()) != nullptr;
    });
    // Out of the flow as its back button leaves it: the centre tab returns to the first tab.
    tour.addStep("first-generation-left", [centreNav](ui::ScreenshotTour& t) {
        auto nav = centreNav();
        auto camera = nav ? nav->firstViewControllerOfType<JCameraVC>() : nullptr;
        if (!camera) return false;
        nav->popToViewController(camera.get(), false);
        t.settle();
        camera->setShouldBackToEditVC(false);
        camera->backBtnPressed();
        appRunWaitUntil(t, [] { return false; }, 1.0);
        return false;
    });
}

// The comics screen on the topics tab (only storyboard scenes open it): the comic group list,
// the newest comics grid after a refresh, then the single-comic reader opened from a card.
static void addComicsScreenSteps(ui::ScreenshotTour& tour) {
    auto comics = std::make_shared<std::weak_ptr<ZPComicVC>>();
    tour.addStep("comics-list", [comics](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto* tabs = ui::ScreenshotTour::findTabBarController();
        if (!tabs || tabs->tabBar()->itemViews().size() < 2) return false;
        t.tapView(*tabs->tabBar()->itemViews()[1]);
        t.settle();
        auto screen = std::dynamic_pointer_cast<ZPComicVC>(
            ui::ScreenRegistry::shared().make(ZPComicVC::kStoryboard, ZPComicVC::kIdentifier));
        if (!screen) return false;
        *comics = screen;
        showOpenedScreen(screen);
        appRunWaitUntil(t, [screen] {
            return screen->myListVC && !screen->myListVC->cartoonGroupArr.empty() && screen->myListVC->myBannerScorll;
        }, 12);
        return screen->myListVC && !screen->myListVC->cartoonGroupArr.empty();
    });
    tour.addStep("comics-newest", [comics](ui::ScreenshotTour& t) {
        auto screen = comics->lock();
        if (!screen || !screen->myCollection) return false;
        screen->clickNewestBtn();
        screen->clickRefresh();
        auto grid = screen->myCollection;
        appRunWaitUntil(t, [grid] { return !grid->listArticleItems->empty() && grid->myBannerScorll; }, 12);
        grid->collectionView()->reloadData();
        t.settle();
        return !grid->listArticleItems->empty();
    });
    tour.addStep("comic-single", [comics](ui::ScreenshotTour& t) {
        auto screen = comics->lock();
        if (!screen || !screen->myCollection) return false;
        auto cells = screen->myCollection->collectionView()->visibleCells();
        if (cells.empty()) return false;
        t.tapView(*cells.front());
        // The reader is pushed on the comics screen's own stack.
        std::weak_ptr<ZPComicVC> weakScreen = screen;
        appRunWaitUntil(t, [weakScreen] {
            auto shown = weakScreen.lock();
            auto stack = shown ? shown->navigationController() : nullptr;
            auto reader = stack ? std::dynamic_pointer_cast<ZPShowArticleTVC>(stack->topViewController()) : nullptr;
            return reader && reader->article;
        }, 12);
        return true;
    });
}

void addTourSteps(ui::ScreenshotTour& tour, TourPlan plan) {
    using Stage = ui::ScreenshotTour::Stage;
    // Every welcome page; the last one has the start button.
    const size_t pages = ZPWelcomeVC::pictureNames().size();
    for (size_t page = 0; page < pages; ++page) {
        tour.addStep(
            "welcome-" + std::to_string(page + 1),
            [page](ui::ScreenshotTour& t) {
                if (page == 0) appRunWaitForSplash(t);
                auto welcome = std::dynamic_pointer_cast<ZPWelcomeVC>(appRunRoot());
                if (!welcome) return false;
                const auto& scroll = welcome->scrollView();
                scroll->setContentOffset({scroll->bounds().width() * static_cast<double>(page), 0});
                return true;
            },
            Stage::BeforeTabs);
    }
    // Start: the tab bar with the guide overlay of a first installation.
    tour.addStep(
        "guide",
        [](ui::ScreenshotTour& t) {
            if (auto welcome = std::dynamic_pointer_cast<ZPWelcomeVC>(appRunRoot())) {
                t.tapView(*welcome->startButton());
                t.settle();
            }
            auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
            return tabs && tabs->vcMengBan();
        },
        Stage::BeforeTabs);
    // A tap takes the guide away.
    tour.addStep(
        "guide-dismissed",
        [](ui::ScreenshotTour& t) {
            auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
            if (tabs && tabs->vcMengBan()) t.tapView(*tabs->vcMengBan()->view());
            return false;
        },
        Stage::BeforeTabs);
    tour.setAfterEachTab([](ui::ScreenshotTour&, size_t) { appRunCloseOpened(); });

    // The topics tab: a topic's page (the first topic row under the pinned strip), its
    // administrators list, then the page's menu.
    tour.addStep("topic-page", [](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto home = std::dynamic_pointer_cast<HuaTiShouYeViewController>(appRunTopicsTop(t));
        if (!home || !home->tabView()) return false;
        const long row = home->arrayTopLabels().empty() ? 0 : 1;
        auto cell = home->tabView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        if (!cell || !t.tapView(*cell)) return false;
        t.settle();
        return std::dynamic_pointer_cast<HuaTiErJiViewController>(appRunTopicsTop(t)) != nullptr;
    });
    tour.addStep("topic-admins", [](ui::ScreenshotTour& t) {
        auto page = std::dynamic_pointer_cast<HuaTiErJiViewController>(appRunTopicsTop(t));
        if (!page || !page->tabView()) return false;
        auto row = std::dynamic_pointer_cast<HuaTiErJiTableViewCell>(page->tabView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        if (!row || !t.tapView(*row->adminImage)) return false;
        t.settle();
        return appRunTopicsTop(t).get() != page.get();
    });
    tour.addStep("topic-menu", [](ui::ScreenshotTour& t) {
        auto top = appRunTopicsTop(t);
        if (!top) return false;
        if (!std::dynamic_pointer_cast<HuaTiErJiViewController>(top) && top->navigationController()) {
            top->navigationController()->popViewControllerAnimated(false);
            t.settle();
        }
        auto page = std::dynamic_pointer_cast<HuaTiErJiViewController>(appRunTopicsTop(t));
        if (!page || !t.tapView(*page->btnShare())) return false;
        t.settle();
        return !page->otherView()->isHidden();
    });
    // The topic page scrolled down to its posts (the floating hot/new bar over them), then the
    // new list.
    tour.addStep("topic-page-posts", [](ui::ScreenshotTour& t) {
        auto page = std::dynamic_pointer_cast<HuaTiErJiViewController>(appRunTopicsTop(t));
        if (!page || !page->tabView()) return false;
        if (!page->otherView()->isHidden()) page->hiddenTopicMore();
        const double W = page->view()->bounds().width();
        page->tabView()->setContentOffset({0, W + 60});
        page->scrollViewDidScroll(*page->tabView());
        t.settle();
        return !page->viewHotNew()->isHidden();
    });
    tour.addStep("topic-page-new", [](ui::ScreenshotTour& t) {
        auto page = std::dynamic_pointer_cast<HuaTiErJiViewController>(appRunTopicsTop(t));
        if (!page) return false;
        page->selectNew();
        appRunWaitUntil(t, [page] { return !page->arrayNew().empty(); }, 5);
        return !page->arrayNew().empty();
    });
    // The topic home's search control: the search, then a search for "猫".
    tour.addStep("topic-search", [](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto home = std::dynamic_pointer_cast<HuaTiShouYeViewController>(appRunTopicsTop(t));
        // Without the topic home's rows (no service) there is nothing to show.
        if (!home || home->arrayBottom().empty()) return false;
        home->btnEventSearch();
        t.settle();
        return std::dynamic_pointer_cast<SearchHuaTiViewController>(appRunTopicsTop(t)) != nullptr;
    });
    tour.addStep("topic-search-results", [](ui::ScreenshotTour& t) {
        auto search = std::dynamic_pointer_cast<SearchHuaTiViewController>(appRunTopicsTop(t));
        if (!search) return false;
        search->searchBar()->textField()->insertText("猫");
        appRunWaitUntil(t, [search] { return !search->bIsLoading; }, 5);
        return !search->vcResult()->arrayList().empty();
    });
    // The second layout of a topic page (its opener, the earlier home's hot page, pushes it
    // with a topic value).
    tour.addStep("topic-second-layout", [](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto page = ui::ScreenRegistry::shared().make("Main", "ZpThemeDetailSecVC");
        if (!page) return false;
        HuaTiShouYeCellData topic;
        topic.strID = "31";
        ui::setValueForKey(page.get(), "huaTiData", std::any(topic));
        showOpenedScreen(page);
        auto layout = std::dynamic_pointer_cast<ZpThemeDetailSecVC>(page);
        appRunWaitUntil(t, [layout] { return layout && !layout->hotList()->posts.empty(); }, 5);
        if (layout && !layout->hotList()->posts.empty()) return true;
        appRunCloseOpened();
        return false;
    });
    // The topic chooser of the publish forms, as a form without a topic opens it: pushed on the
    // form's own navigation controller (its plain bar), the text-only form presented over the
    // tabs as the create item's press presents it.
    tour.addStep("topic-chooser", [](ui::ScreenshotTour& t) {
        appRunCloseOpened();
        auto tabs = std::dynamic_pointer_cast<ZPTabBarController>(appRunRoot());
        auto form = std::make_shared<ShareUploadVC>();
        form->isOnlyText = true;
        if (!tabs) return false;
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
        return false;
    });

    addThemePageStep(tour, "theme-page");

    if (plan.signIn) {
        auto signedIn = std::make_shared<bool>(false);
        tour.addStep("sign-in", [demo = *plan.signIn, signedIn](ui::ScreenshotTour& t) {
            appRunCloseOpened();
            auto finished = std::make_shared<bool>(false);
            signInDemoAccount(demo, [finished, signedIn](bool ok) {
                *finished = true;
                *signedIn = ok;
            });
            appRunWaitUntil(t, [finished] { return *finished; }, 15);
            return false;
        });
        // The main interface's five tabs: featured, topics, create, messages, mine.
        for (size_t i = 0; i < 5; ++i) {
            tour.addStep("signed-in-tab-" + std::to_string(i + 1), [i, signedIn](ui::ScreenshotTour& t) {
                if (!*signedIn) return false;
                // Each tab from the tab bar's root state, whatever the stops before left open.
                appRunToTabRoots(t);
                auto* tabs = ui::ScreenshotTour::findTabBarController();
                if (!tabs || i >= tabs->tabBar()->itemViews().size()) return false;
                return t.tapView(*tabs->tabBar()->itemViews()[i]);
            });
        }
        addFirstGenerationSteps(tour, signedIn);
        addEarlierHomeSteps(tour);
        // The first-generation own works (nothing opens its container): the signed-in user's posts.
        tour.addStep("own-works-first-generation", [signedIn](ui::ScreenshotTour& t) {
            if (!*signedIn) return false;
            appRunCloseOpened();
            auto works = std::dynamic_pointer_cast<ZPMyWorksVC>(ui::ScreenRegistry::shared().make("PasteStoryBoard", "ZPMyWorksVC"));
            if (!works) return false;
            showOpenedScreen(works);
            appRunWaitUntil(t, [works] {
                auto list = works->myWorkViewController();
                return list && !list->dataArray.empty() && !list->refreshHeader()->isRefreshing();
            }, 10);
            appRunWaitUntil(t, [] { return false; }, 0.5);
            return works->myWorkViewController() && !works->myWorkViewController()->dataArray.empty();
        });
        addFirstGenerationHomeSteps(tour, signedIn);
        addFirstGenerationFeedSteps(tour);
        addEarlierMineStep(tour);
    }
    addFirstGenerationTopicSteps(tour);
    addComicGroupSteps(tour);
    addComicsScreenSteps(tour);
    if (plan.signIn) addThemePageStep(tour, "theme-page-signed-in");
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
        // Once the start-up has run: the sign-in, then the screens asked for.
        // The screens go with the task: once shown, what shows them holds them, and a dismissed
        // one is freed.
        base::RunLoop::main().post([demo, open = std::move(plan.open)]() mutable {
            if (demo) signInDemoAccount(*demo, nullptr);
            for (auto& [name, screen] : open) showOpenedScreen(std::exchange(screen, nullptr));
        });
        ui::DesktopHost host(points, window, window);
        const int status = host.run();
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
    host.finish();
    // The run's last line: its longest turn on the main thread since the first frame.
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
