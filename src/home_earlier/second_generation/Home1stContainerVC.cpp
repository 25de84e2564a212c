/*
 * Builds and runs the two-page home containers. viewDidLoad makes the bar's title view (two
 * buttons and an underline), a horizontally paging scroll view holding the two pages made from the
 * registry, the button targets and the notification observer. The first viewDidAppear moves the
 * pager below the bar as actually laid out and sizes the pages. From then on, a paging stop or a
 * button tap sets currentPageIndex, which drives the underline's position, which page's table
 * scrolls to top and which page refreshPageInView sends the refresh action to. The subclasses only
 * pass a Setup, and the first also opens a pushed item on each appearance.
 */
#include "home_earlier/second_generation/Home1stContainerVC.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kit/Helper.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"

namespace {
// Each title button is 80 wide, so the title view is 160 wide and the underline's x is 0 or 80.
constexpr double kContainerTitleButtonWidth = 80;
constexpr double kContainerBarHeight = 44;
}  // namespace

HomePagesContainerVC::HomePagesContainerVC(Setup setup) : setup_(std::move(setup)) {}
HomePagesContainerVC::~HomePagesContainerVC() = default;

// shared_from_this needs the container to be owned by a shared_ptr before viewDidLoad runs.
std::shared_ptr<HomePagesContainerVC> HomePagesContainerVC::containerSelf() {
    return std::static_pointer_cast<HomePagesContainerVC>(shared_from_this());
}

// Returns the table of a table controller, else the page's root view if that is a table, else
// null; every caller skips null.
std::shared_ptr<ui::TableView> HomePagesContainerVC::pageTable(const std::shared_ptr<ui::ViewController>& page) const {
    if (auto table = std::dynamic_pointer_cast<ui::TableViewController>(page)) return table->tableView();
    return page ? std::dynamic_pointer_cast<ui::TableView>(page->view()) : nullptr;
}

void HomePagesContainerVC::viewDidLoad() {
    const gfx::Rect screen = ui::Device::screenBounds();
    const double W = screen.width();
    const double H = screen.height();
    if (auto nav = navigationController()) {
        auto bar = nav->navigationBar();
        bar->setTitleTextAttributes({gfx::Color::white(), std::nullopt});
        bar->setBackgroundImage(gfx::Image::named("NavigationBar-Backgroud"));
        bar->setTintColor(gfx::Color::white());
    }
    // The bar's title: the two page buttons and the underline below the one in view.
    auto titleView = std::make_shared<ui::View>(gfx::Rect(0, 0, 2 * kContainerTitleButtonWidth, kContainerBarHeight));
    auto left = std::make_shared<ui::Button>(gfx::Rect(0, 0, kContainerTitleButtonWidth, kContainerBarHeight));
    auto right = std::make_shared<ui::Button>(
        gfx::Rect(kContainerTitleButtonWidth, 0, kContainerTitleButtonWidth, kContainerBarHeight));
    for (auto& [button, title] : {std::pair{left, setup_.leftTitle}, std::pair{right, setup_.rightTitle}}) {
        button->setTitle(title, ui::ControlStateNormal);
        button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
        titleView->addSubview(button);
    }
    // The underline is 3 high at the bar's bottom, one button wide, and starts under the left
    // button to match page 0.
    auto line = std::make_shared<ui::View>(gfx::Rect(0, kContainerBarHeight - 3, kContainerTitleButtonWidth, 3));
    line->setBackgroundColor(gfx::Color::white());
    titleView->addSubview(line);
    navigationItem().setTitleView(titleView);
    leftNaviBtn = left;
    rightNaviBtn = right;
    naviBottomLine = line;

    // The pages sit right below the bar (they start s above the scroll view, which the first
    // appearance places below the bar as laid out then: placePagerBelowBar).
    const double s = ui::Device::kStatusBarHeight;
    // A provisional top, corrected on first appearance: with a status bar of 20 it is 20 + 44 + 20
    // = 84.
    const double top = s + kContainerBarHeight + s;
    setAutomaticallyAdjustsScrollViewInsets(false);  // the pager is placed below the bar itself
    auto scroll = std::make_shared<ui::ScrollView>(gfx::Rect(0, top, W, H - top - ui::Device::kTabBarHeight));
    scroll->setClipsToBounds(false);  // the pages reach s above it, up to the bar
    view()->addSubview(scroll);
    view()->setBackgroundColor(gfx::Color::fromRGB255(0xEF, 0xEF, 0xF4));
    mContainerScrollView = scroll;

    firstFlag = true;
    scroll->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(containerSelf()));
    auto& registry = ui::ScreenRegistry::shared();
    page0_ = registry.make(kStoryboard, setup_.page0Identifier);
    page1_ = registry.make(kStoryboard, setup_.page1Identifier);
    // Only one page gets the back reference: page 1 (mine) in the first container, page 0 (elite)
    // in the second.
    auto receiver = setup_.superViewControllerPage == 0 ? page0_ : page1_;
    // Weakly: the container holds its pages.
    if (receiver) {
        ui::setValueForKey(receiver.get(), "superViewController",
                           std::any{std::weak_ptr<ui::ViewController>(shared_from_this())});
    }
    // The content is two screens wide and 0 high, so the pager moves only sideways.
    scroll->setContentSize({2 * W, 0});
    // The pages sit below the bar already: no inset of their own for it.
    for (auto& page : {page0_, page1_}) {
        if (!page) continue;
        page->setAutomaticallyAdjustsScrollViewInsets(false);
        addChildViewController(page);
    }
    // Only the table in view keeps scrollsToTop, so a status-bar tap moves the page in view and
    // not the pager.
    scroll->setScrollsToTop(false);
    if (auto table = pageTable(page0_)) table->setScrollsToTop(true);
    if (auto table = pageTable(page1_)) table->setScrollsToTop(false);
    scroll->setBounces(false);
    scroll->setPagingEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    if (page0_) scroll->addSubview(page0_->view());
    if (page1_) scroll->addSubview(page1_->view());
    // Index 0 agrees with the underline under the left button and with page 0's table holding
    // scrollsToTop.
    currentPageIndex = 0;
    left->addTarget(ui::ControlEventTouchUpInside,
                    base::weakly(containerSelf(), [](HomePagesContainerVC& vc, ui::Control&) { vc.leftNavigatorClick(); }));
    right->addTarget(ui::ControlEventTouchUpInside,
                     base::weakly(containerSelf(), [](HomePagesContainerVC& vc, ui::Control&) { vc.rightNavigatorClick(); }));
    std::weak_ptr<HomePagesContainerVC> weak = containerSelf();
    // The observer captures the container weakly so it does not keep it alive; refreshNotified
    // dispatches to the subclass's refresh.
    refreshObserver_ = base::NotificationCenter::defaultCenter().addObserver(setup_.notification, [weak](const base::Notification&) {
        if (auto vc = weak.lock()) vc->refreshNotified();
    });
}

void HomePagesContainerVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The bar holds the page buttons, also when the screen below hides its bar.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void HomePagesContainerVC::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Frames are set once, at the first appearance, when the bar's real layout is known; later
    // appearances only re-place the underline and call appeared.
    if (firstFlag) {
        const double W = ui::Device::screenBounds().width();
        const double s = ui::Device::kStatusBarHeight;
        placePagerBelowBar();
        // From the bar down to the tab bar when there is one over this screen, else to the
        // bottom (opened on a stack that hides the tab bar, a fixed 49 left an empty strip).
        const auto scroll = mContainerScrollView.lock();
        // Example: pager at y 84 with s 20 gives pagesTop 64; a view 568 high with a 49-point
        // bottom guide gives pages 455 high. Without a pager it falls back to s + 44.
        const double pagesTop = scroll ? scroll->frame().y() - s : s + 44;
        const double height = std::max(0.0, view()->bounds().height() - pagesTop - bottomLayoutGuideLength());
        // y is -s in pager coordinates, so the pages meet the bar; page 1 sits one screen width to
        // the right.
        if (page0_) page0_->view()->setFrame({0, -s, W, height});
        if (page1_) page1_->view()->setFrame({W, -s, W, height});
        firstFlag = false;
    }
    // Every appearance re-places the underline, since currentPageIndex may have changed while
    // away.
    changeNavigationBarLine();
    appeared();
}

void HomePagesContainerVC::placePagerBelowBar() {
    auto scroll = mContainerScrollView.lock();
    auto nav = navigationController();
    if (!scroll || !nav) return;
    // The pages start s above the pager, so the pager sits s below the bar's bottom edge as this
    // view sees it: under a translucent bar the view starts at the top of the screen, below an
    // opaque one (the bar's picture is opaque) right under the bar.
    auto bar = nav->navigationBar();
    double barBottom = 0;
    // With no bar, or a hidden one, barBottom stays 0 and the pager starts at s.
    if (bar && !bar->isHidden()) {
        // A translucent bar spanning 20 to 64 gives 64, so top is 84; below an opaque bar the bar
        // ends at or above 0 here, clamped to 0.
        barBottom = std::max(0.0, view()->convertRectFromView(bar->bounds(), bar.get()).maxY());
    }
    const double top = barBottom + ui::Device::kStatusBarHeight;
    const gfx::Rect frame = scroll->frame();
    // Only y and height change; the height runs to the view's bottom and never goes below 0.
    scroll->setFrame({frame.x(), top, frame.width(), std::max(0.0, view()->bounds().height() - top)});
}

void HomePagesContainerVC::changeNavigationBarLine() {
    auto line = naviBottomLine.lock();
    // Only x moves to the current button's x; y, width and height are kept.
    auto button = currentPageIndex != 0 ? rightNaviBtn.lock() : leftNaviBtn.lock();
    if (!line || !button) return;
    const gfx::Rect old = line->frame();
    line->setFrame({static_cast<float>(button->frame().x()), static_cast<float>(old.y()), static_cast<float>(old.width()),
                    static_cast<float>(old.height())});
}

void HomePagesContainerVC::changeNavigationBarLineWithAnimation(bool animated) {
    if (!animated) {
        changeNavigationBarLine();
        return;
    }
    std::weak_ptr<HomePagesContainerVC> weak = containerSelf();
    // A 0.4-second animation; the weak capture skips it if the container is gone.
    ui::View::animate(0.4f, [weak] {
        if (auto vc = weak.lock()) vc->changeNavigationBarLine();
    });
}

// Exactly one of the two tables has scrollsToTop at any time.
void HomePagesContainerVC::setScrollsToTop(bool page0On) {
    if (auto table = pageTable(page0_)) table->setScrollsToTop(page0On);
    if (auto table = pageTable(page1_)) table->setScrollsToTop(!page0On);
}

void HomePagesContainerVC::scrollViewDidEndDecelerating(ui::ScrollView& sender) {
    auto scroll = mContainerScrollView.lock();
    // Events from any other scroll view are ignored.
    if (!scroll || &sender != scroll.get()) return;
    // The truncated offset divided by the truncated width gives the page: width 320 and offset 320
    // give page 1, offset 319.9 gives 0. Any other page value changes nothing.
    const long width = static_cast<long>(scroll->frame().width());
    if (width == 0) return;
    const long page = static_cast<long>(scroll->contentOffset().x) / width;
    if (page == 1) {
        setScrollsToTop(false);
        currentPageIndex = 1;
    } else if (page == 0) {
        setScrollsToTop(true);
        currentPageIndex = 0;
    } else {
        return;
    }
    changeNavigationBarLineWithAnimation(true);
}

void HomePagesContainerVC::leftNavigatorClick() {
    // An animated scroll to the first page keeps the vertical offset. Index and scrollsToTop
    // change at once; the underline follows after 0.3 s.
    if (auto scroll = mContainerScrollView.lock())
        scroll->setContentOffset({0, static_cast<float>(scroll->contentOffset().y)}, true);
    currentPageIndex = 0;
    setScrollsToTop(true);
    base::RunLoop::main().after(0.3f, base::weakly(containerSelf(), [](HomePagesContainerVC& vc) {
                                    vc.changeNavigationBarLineWithAnimation(true);
                                }));
}

void HomePagesContainerVC::rightNavigatorClick() {
    if (auto scroll = mContainerScrollView.lock())
        scroll->setContentOffset({ui::Device::screenBounds().width(), static_cast<float>(scroll->contentOffset().y)}, true);
    currentPageIndex = 1;
    setScrollsToTop(false);
    base::RunLoop::main().after(0.3f, base::weakly(containerSelf(), [](HomePagesContainerVC& vc) {
                                    vc.changeNavigationBarLineWithAnimation(true);
                                }));
}

void HomePagesContainerVC::refreshPageInView() {
    // Any nonzero index counts as page 1.
    auto page = currentPageIndex != 0 ? page1_ : page0_;
    if (page) page->performAction(kRefreshAction);
}

// ---- the two containers

Home1stContainerVC::Home1stContainerVC()
    : HomePagesContainerVC({"homeHotTableVC", "homeMineTableVC", 1, "home1stRefresh", "热门", "我的"}) {}

void Home1stContainerVC::appeared() {
    // The item is removed before any check, so each stored item is looked at once, even an invalid
    // one.
    const auto item = Helper::getUserDefaultValueForKey(kPushKey);
    Helper::removeUserDefaultObjectForkey(kPushKey);
    // A missing, non-object or empty item opens nothing.
    if (!item || !item->is_object() || item->empty()) return;
    const int64_t type = base::integerValue(*item, "type");
    const int64_t value = base::integerValue(*item, "value");
    // Ids are positive: anything else names no theme or post.
    if (value <= 0) return;
    auto nav = navigationController();
    if (!nav) return;
    std::shared_ptr<ui::ViewController> screen;
    // Type 3 opens a theme detail, type 7 a post detail, and any other type nothing. For example,
    // {"type":7,"value":42} pushes sbZpVidOraDetailNew with vidOra_id 42.
    if (type == 3) {
        screen = ui::ScreenRegistry::shared().make("Secondary", "zpThemeDetailNewVC");
        if (screen) ui::setValueForKey(screen.get(), "theme_id", int64_t{value});
    } else if (type == 7) {
        screen = ui::ScreenRegistry::shared().make(kStoryboard, "sbZpVidOraDetailNew");
        if (screen) ui::setValueForKey(screen.get(), "vidOra_id", int64_t{value});
    }
    // Nothing is pushed when no screen is registered under the name.
    if (!screen) return;
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

// The elite page, page 0, gets the back reference, and "Home2ndRefresh" refreshes the page in
// view.
Home2ndContainerVC::Home2ndContainerVC()
    : HomePagesContainerVC({"homeEliteTableVC", "ListVC", 0, "Home2ndRefresh", "精选", "漫画"}) {}
