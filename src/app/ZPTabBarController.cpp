/*
 * Builds and runs the root tab bar. makeFromMainInterface wraps each tab screen from the screen
 * registry in a navigation controller. viewDidLoad then styles the items from kTabSpecs, lays a
 * transparent create button over the centre slot and may show the guide overlay. The bar is its
 * own delegate (set in viewDidAppear): shouldSelectViewController sends the centre slot and the
 * signed-out messages and mine tabs to publishing or login, and tabBarDidSelectItem turns a repeat
 * tap into the refresh notification from kRefreshSpecs. The tables are read by position, so
 * kTabSpecs, kTabRootIdentifiers and kRefreshSpecs must keep the same five-slot order as the
 * screens.
 */
#include "app/ZPTabBarController.h"

#include <nlohmann/json.hpp>

#include "account/LoginNewVC.h"
#include "app/HomeCameraNavigationC.h"
#include "app/MengBanViewController.h"
#include "app/ZPEnterCameraVC.h"
#include "app/ZPMyNavigationC.h"
#include "kit/Utility.h"
#include "model/AppState.h"
#include "model/ZpUser.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "publish/SharePicLibraryVC.h"
#include "publish/ShareUploadVC.h"
#include "service/ZPMarkUtil.h"
#include "topics/HuaTiShouYeViewController.h"

namespace {

// Index 2 is the centre create slot: its missing title makes setUpItems use image insets there
// instead of a title offset.
struct TabSpec {
    const char* title;  // nullptr: the create item has none
    const char* image;
    const char* selectedImage;
};

constexpr TabSpec kTabSpecs[] = {
    {"精选", "tab_home", "tab_earthSelect"},
    {"话题", "tab_ufo", "tab_ufoSelect"},
    {nullptr, "tab_camera", "tab_camera"},
    {"消息", "tabbar_exp", "tabbar_exp_press"},
    {"我的", "tab_mine", "tab_mineSelect"},
};

// The tab screens of the main interface, by their storyboard identifiers.
constexpr const char* kTabRootIdentifiers[] = {"JingXuanShouYeViewController", "HuaTiShouYeViewController", nullptr,
                                               "MessageListVC", "ZpPersonCenterVC"};

// The key becomes the userInfo key of the posted notification, with the value "refresh".
struct RefreshSpec {
    const char* name;
    const char* key;
};
// Per tab: what a second tap on the selected tab posts (the create tab posts nothing).
constexpr RefreshSpec kRefreshSpecs[] = {
    {"home1stRefresh", "home1stRefresh"},
    {"Home2ndRefresh", "home2ndRefresh"},
    {nullptr, nullptr},
    {"cartoonListRefresh", "carttonListRefresh"},
    {"personCenterRefresh", "personCenterRefresh"},
};

// When the registry lacks the screen, an empty controller titled with the identifier stands in, so
// the bar still gets five entries and positional indexing holds.
std::shared_ptr<ui::ViewController> tabBarMainScreen(const char* identifier) {
    auto& registry = ui::ScreenRegistry::shared();
    if (registry.hasScreen(ZPTabBarController::kStoryboard, identifier)) {
        return registry.make(ZPTabBarController::kStoryboard, identifier);
    }
    base::Log::linef("tab bar: no screen \"%s\"", identifier);
    auto plain = std::make_shared<ui::ViewController>();
    plain->setTitle(identifier);
    return plain;
}

}  // namespace

ZPTabBarController::ZPTabBarController() = default;
ZPTabBarController::~ZPTabBarController() = default;

// A null identifier (the third slot) gets the camera entry screen inside a HomeCameraNavigationC,
// the type shouldSelectViewController looks for to intercept the centre tab.
std::shared_ptr<ZPTabBarController> ZPTabBarController::makeFromMainInterface() {
    auto tabs = std::make_shared<ZPTabBarController>();
    std::vector<std::shared_ptr<ui::ViewController>> screens;
    for (const char* identifier : kTabRootIdentifiers) {
        if (identifier) {
            screens.push_back(std::make_shared<ZPMyNavigationC>(tabBarMainScreen(identifier)));
        } else {
            screens.push_back(std::make_shared<HomeCameraNavigationC>(std::make_shared<ZPEnterCameraVC>()));
        }
    }
    tabs->setViewControllers(std::move(screens));
    return tabs;
}

// Used wherever a handle to the bar is captured, so the bar must already be held by a shared
// pointer when viewDidLoad and the appearance callbacks run.
std::shared_ptr<ZPTabBarController> ZPTabBarController::selfPtr() {
    return std::static_pointer_cast<ZPTabBarController>(shared_from_this());
}

bool ZPTabBarController::signedIn() const { return ZpUser::currentZpUser() != nullptr; }

void ZPTabBarController::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::clear());
    lastestChooseIndex = 0;
    // By name, for the earlier topic list, which does not link the shell.
    registerAction("removeRedDot", [this] { removeRedDot(); });
    setUpItems();
    tabBar()->setTintColor(gfx::Color::pattern(gfx::Image::named("NavigationBar-Backgroud")));
    // The button is added after the items and brought to front, so it covers the centre item and
    // receives its touches.
    setUpCreateButton();
    // getFirstLaunch stays true until setNotFirstLaunch stores the flag, so the overlay shows once
    // per kGuideFlag value; the flag is stored before the overlay is built.
    if (Utility::getFirstLaunch(kGuideFlag)) {
        Utility::setNotFirstLaunch(kGuideFlag);
        showGuideOverlay();
    }
    // The topics are loaded before their tab is first opened.
    if (viewControllers().size() > 1) {
        // The topics tab is index 1. Its root is the navigation controller's first screen, or the
        // entry itself when it is not a navigation controller; the refresh runs only when that
        // root is a HuaTiShouYeViewController, which the registry fallback is not.
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(viewControllers()[1]);
        auto root = nav && !nav->viewControllers().empty() ? nav->viewControllers().front() : viewControllers()[1];
        if (auto topics = std::dynamic_pointer_cast<HuaTiShouYeViewController>(root)) topics->headerRereshing();
    }
}

void ZPTabBarController::setUpItems() {
    const auto& screens = viewControllers();
    // Stops at the shorter of the screens and the five specs; the tag records each item's
    // position.
    for (size_t i = 0; i < screens.size() && i < std::size(kTabSpecs); ++i) {
        const TabSpec& spec = kTabSpecs[i];
        ui::TabBarItem item;
        item.title = spec.title ? spec.title : "";
        item.image = gfx::Image::named(spec.image);
        item.selectedImage = gfx::Image::named(spec.selectedImage);
        item.tag = static_cast<long>(i);
        if (spec.title) {
            // Titled items move their title up two points. The title-less centre item instead
            // moves its image down four points, with top 4 and bottom -4 keeping its height.
            item.titlePositionAdjustment = {0, -2};
        } else {
            item.imageInsets = {4, 0, -4, 0};
        }
        screens[i]->setTabBarItem(item);
    }
}

void ZPTabBarController::setUpCreateButton() {
    // A fifth of the screen matches five equal items: at 375 points wide the button covers x 150
    // to 225, the centre slot.
    const double width = ui::Device::screenSize().width / 5;
    longBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(2 * width, 0, width, ui::TabBar::kHeight));
    // The bar owns the button, so the tap and the long press capture only a weak handle; a strong
    // capture would keep the bar alive through its own button.
    std::weak_ptr<ZPTabBarController> weak = selfPtr();
    longBtn_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->singleTap();
    });
    longPress_ = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->longTap(recognizer);
    });
    // A press held 0.8 seconds begins the recognizer; longTap acts only in the Began state, so one
    // long press acts once.
    longPress_->minimumPressDuration = kLongPressSeconds;
    longBtn_->addGestureRecognizer(longPress_);
    tabBar()->addSubview(longBtn_);
    tabBar()->bringSubviewToFront(longBtn_.get());
}

void ZPTabBarController::showGuideOverlay() {
    // Prefers the overlay from its interface file and falls back to a plain instance; vcMengBan_
    // keeps it alive while it is shown.
    auto overlay = ui::ScreenRegistry::shared().lastTopLevelObject<MengBanViewController>(MengBanViewController::kInterfaceFile);
    if (!overlay) overlay = std::make_shared<MengBanViewController>();
    vcMengBan_ = overlay;
    std::weak_ptr<ZPTabBarController> weak = selfPtr();
    // Removal is deferred to the main queue, so the overlay is not torn down inside its own tap
    // handling. Moving vcMengBan_ out first makes a later tap find it null and return.
    overlay->blkTap = [weak] {
        base::DispatchQueue::mainQueue()->async([weak] {
            auto self = weak.lock();
            if (!self || !self->vcMengBan_) return;
            auto shown = std::move(self->vcMengBan_);
            shown->view()->removeFromSuperview();
            shown->willMoveToParentViewController(nullptr);
            shown->removeFromParentViewController();
        });
    };
    // Child containment order: add the child, add and pin its view, then
    // didMoveToParentViewController; bringing the view to front keeps it over the tab content.
    addChildViewController(overlay);
    view()->addSubview(overlay->view());
    ui::pinToEdges(*overlay->view());
    overlay->didMoveToParentViewController(this);
    view()->bringSubviewToFront(overlay->view().get());
}

void ZPTabBarController::viewWillAppear(bool) {
    auto& state = AppState::shared();
    // Registered here and again in viewDidAppear, so AppState points at the bar from its first
    // appearance on.
    state.myTabController = selfPtr();
    if (state.bIsPushNotification) {
        // The chosen tab's screen routes the notification and clears the flag.
        setSelectedIndex(state.iPushType == 4 || state.iPushType == 6 ? 3 : 0);
    }
}

void ZPTabBarController::viewDidAppear(bool) {
    // Set on every appearance, as a weak pointer to the bar itself.
    setDelegate(std::weak_ptr<ui::TabBarControllerDelegate>(selfPtr()));
    AppState::shared().myTabController = selfPtr();
    tabSelected = false;
    // One red dot for the life of the bar, whatever the number of appearances.
    if (!myRedDotLab_) {
        // Placed at 35% of the screen width and 3 points down: x 131 of 375, over the topics item
        // (75 to 150). A 7×7 label with radius 3.5 is a circle, clear until checkNewestTopic
        // colours it.
        myRedDotLab_ = std::make_shared<ui::Label>(gfx::Rect(0.35 * ui::Device::screenSize().width, 3, 7, 7));
        myRedDotLab_->layer()->setCornerRadius(3.5);
        myRedDotLab_->setClipsToBounds(true);
        myRedDotLab_->setTag(kRedDotTag);
        myRedDotLab_->setBackgroundColor(gfx::Color::clear());
    }
    // Added again only when the bar no longer holds it, so repeated appearances never add it
    // twice.
    if (myRedDotLab_->superview().get() != tabBar().get()) tabBar()->addSubview(myRedDotLab_);
}

void ZPTabBarController::jumpToBeforeVCWith(size_t index) { setSelectedIndex(index); }

// Only a real change updates lastSelectedIndex; reselecting the current tab keeps the earlier
// value.
void ZPTabBarController::setSelectedIndex(size_t index) {
    if (index != selectedIndex()) {
        lastSelectedIndex = selectedIndex();
        base::Log::linef("tab %zu -> %zu", lastSelectedIndex, index);
    }
    ui::TabBarController::setSelectedIndex(index);
}

void ZPTabBarController::checkNewestTopic() {
    const int64_t seen = base::UserDefaults::standard().integerForKey("record_max_topicid");
    // The callback is wrapped by base::weakly around a shared handle to the bar and gets the bar
    // by reference. The result sets isShowingUpdate and colours the dot with the same pattern as
    // the bar's tint, or clears it.
    ZPMarkUtil::checkNewestTopicUpdate(seen, base::weakly(selfPtr(), [](ZPTabBarController& bar, bool hasNew) {
                                           bar.isShowingUpdate = hasNew;
                                           if (bar.myRedDotLab_) {
                                               bar.myRedDotLab_->setBackgroundColor(
                                                   hasNew ? gfx::Color::pattern(gfx::Image::named("NavigationBar-Backgroud"))
                                                          : gfx::Color::clear());
                                           }
                                           bar.tabBar()->setNeedsLayout();
                                       }));
}

void ZPTabBarController::removeRedDot() {
    // Only clears the colour: the label stays in the bar for checkNewestTopic to colour again.
    if (myRedDotLab_) myRedDotLab_->setBackgroundColor(gfx::Color::clear());
    tabBar()->setNeedsLayout();
}

void ZPTabBarController::jumpToBeforeVC() { setSelectedIndex(lastestChooseIndex); }
void ZPTabBarController::switchToComics() { setSelectedIndex(3); }
void ZPTabBarController::switchToTopics() { setSelectedIndex(0); }

void ZPTabBarController::showCamera() {
    // The single-picture editor's container, when the editor provides it.
    auto& registry = ui::ScreenRegistry::shared();
    // Both screens come from the registry by name; without the container the call logs and
    // presents nothing.
    if (!registry.hasScreen("cameraTool", "CameraContainerVC")) {
        base::Log::line("showCamera: no camera container");
        return;
    }
    auto container = registry.make("cameraTool", "CameraContainerVC");
    // The flow's own navigation controller: its bar stays hidden over the container's top bar.
    auto nav = registry.make("Camera", "CameraNavigationC");
    // The container becomes the flow navigation controller's root by key-value setting. When that
    // screen is missing or the key cannot be set, the container is presented in a plain navigation
    // controller instead.
    if (nav && ui::setValueForKey(nav.get(), "rootViewController", container)) {
        presentViewController(nav, true);
        return;
    }
    presentInNavigation(container);
}

// ---- publishing and the login gate

void ZPTabBarController::presentInNavigation(std::shared_ptr<ui::ViewController> root) {
    presentViewController(std::make_shared<ui::NavigationController>(std::move(root)), true);
}

void ZPTabBarController::showFaBuPage() {
    base::Log::line("showFaBuPage");
    // The picker starts with an empty selection list and bShowInRoot set, presented modally in a
    // navigation controller of its own.
    auto picker = std::make_shared<SharePicLibraryVC>();
    picker->setHidesBottomBarWhenPushed(true);
    picker->choseArray = std::make_shared<PictureItemList>();
    picker->bShowInRoot = true;
    presentInNavigation(picker);
}

void ZPTabBarController::pushLogin() {
    // Needs the selected tab to be a navigation controller and the login screen to load from its
    // interface file; without either, nothing happens.
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController());
    if (!nav) return;
    auto login = ui::ScreenRegistry::shared().lastTopLevelObject<ui::ViewController>(LoginNewVC::kInterfaceFile);
    if (!login) return;
    nav->setNavigationBarHidden(true);
    login->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(login, true);
}

void ZPTabBarController::singleTap() {
    if (signedIn()) {
        showFaBuPage();
        return;
    }
    // Held off for a moment, so repeated taps push one login screen.
    longBtn_->setEnabled(false);
    pushLogin();
    base::RunLoop::main().after(kCreateButtonPause, base::weakly(selfPtr(), [](ZPTabBarController& self) {
                                    self.longBtn_->setEnabled(true);
                                }));
}

void ZPTabBarController::longTap(ui::GestureRecognizer& recognizer) {
    // Only the Began state acts, so a held press opens one form or one login, not one per state
    // change.
    if (recognizer.state() != ui::GestureState::Began) return;
    if (!signedIn()) {
        pushLogin();
        return;
    }
    auto form = std::make_shared<ShareUploadVC>();
    form->isOnlyText = true;
    presentInNavigation(form);
}

bool ZPTabBarController::shouldSelectViewController(ui::TabBarController&, ui::ViewController& controller) {
    // The centre slot is never selected: signed in it opens the picker, signed out the login, and
    // returning false keeps the current tab.
    if (dynamic_cast<HomeCameraNavigationC*>(&controller)) {
        if (signedIn()) {
            showFaBuPage();
        } else {
            pushLogin();
        }
        return false;
    }
    const auto& screens = viewControllers();
    // Finds the controller's position. Positions 3 and 4 (messages, mine) need a signed-in user; a
    // controller not in the list is allowed.
    for (size_t i = 0; i < screens.size(); ++i) {
        if (screens[i].get() != &controller) continue;
        if ((i == 3 || i == 4) && !signedIn()) {
            pushLogin();
            return false;
        }
        break;
    }
    return true;
}

void ZPTabBarController::tabBarDidSelectItem(ui::TabBar&, ui::TabBarItem& item) {
    const auto& screens = viewControllers();
    for (size_t i = 0; i < screens.size(); ++i) {
        // Matches by the identity of each screen's item. The code treats selectedIndex as still
        // the old tab here: equal means a repeat tap, otherwise the tab being left is recorded.
        if (&screens[i]->tabBarItem() != &item) continue;
        if (i == selectedIndex()) {
            refreshSelectedVC();
        } else {
            lastSelectedIndex = selectedIndex();
        }
        return;
    }
}

void ZPTabBarController::refreshSelectedVC() {
    const size_t index = selectedIndex();
    // Indices past the table, and the centre slot with its null name, post nothing. Index 0 posts
    // "home1stRefresh", sent by the bar, with {"home1stRefresh": "refresh"}.
    if (index >= std::size(kRefreshSpecs) || !kRefreshSpecs[index].name) return;
    const RefreshSpec& spec = kRefreshSpecs[index];
    base::NotificationCenter::defaultCenter().post(spec.name, this, {{spec.key, "refresh"}});
}
