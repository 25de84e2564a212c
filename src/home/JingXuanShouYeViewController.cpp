/*
 * Builds a screen with its own top bar of two title buttons over a horizontally paging scroll
 * view, which holds two feed pages: vcTuiJian at x 0 and vcGuanZhuan at x W. iIndexSelect records
 * the page shown. The buttons and the end of a swipe set it, and setButtonState then makes the
 * title colours, the scroll-to-top table and the following page's empty state match it. Two
 * notices trigger refreshes, and each viewWillAppear routes a pending push from AppState once.
 */
#include "home/JingXuanShouYeViewController.h"

#include <any>

#include <nlohmann/json.hpp>

#include "home/JianXuanTuiJianViewController.h"
#include "home/JingXuanGuanZhuViewController.h"
#include "kit/ColorHex.h"
#include "kit/Utility.h"
#include "model/AppState.h"
#include "model/HuaTiShouYeCellData.h"
#include "model/ZpUser.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "posts/VidOraXiangQingViewController.h"

namespace {

// Pushes the screen animated with the bottom bar hidden; without a navigation controller or a
// screen it does nothing.
void homePush(ui::ViewController& from, const std::shared_ptr<ui::ViewController>& screen) {
    auto nav = from.navigationController();
    if (!nav || !screen) return;
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

// A post detail screen, opened by article id.
std::shared_ptr<ui::ViewController> homeDetail(int64_t articleId) {
    auto detail = std::make_shared<VidOraXiangQingViewController>();
    detail->iArticle_id = articleId;
    return detail;
}

}  // namespace

JingXuanShouYeViewController::JingXuanShouYeViewController() { setTitle("精选"); }

JingXuanShouYeViewController::~JingXuanShouYeViewController() = default;

std::shared_ptr<JingXuanShouYeViewController> JingXuanShouYeViewController::self() {
    return std::static_pointer_cast<JingXuanShouYeViewController>(shared_from_this());
}

void JingXuanShouYeViewController::viewDidLoad() {
    // Sizes come from the screen: at 375 by 667 the content is 667 - 64 - 49 = 554 high and 750
    // wide, which makes two pages of 375.
    const double W = ui::Device::screenSize().width;
    const double H = ui::Device::screenSize().height;
    setAutomaticallyAdjustsScrollViewInsets(false);
    conHeightViewContent = H - 64 - 49;
    conWidthViewContent = 2 * W;
    auto weak = std::weak_ptr<JingXuanShouYeViewController>(self());
    if (auto nav = navigationController()) {
        // The back-swipe gesture uses this controller as its delegate, and
        // gestureRecognizerShouldBegin allows it only when a screen lies under the top one.
        nav->interactivePopGestureRecognizer()->setEnabled(true);
        nav->interactivePopGestureRecognizer()->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    }

    // The top bar with the two page titles (the navigation bar stays hidden on this screen).
    auto topBar = std::make_shared<ui::View>(gfx::Rect(0, 0, W, kTopBarHeight));
    topBar->setBackgroundColor(gfx::Color::white());
    topBar->setAutoresizingMask(ui::FlexibleWidth);
    view()->addSubview(topBar);
    // The helper captures topBar by reference and is called only inside viewDidLoad; each button
    // runs its action on touch up inside.
    auto titleButton = [&](const char* title, double x, std::function<void()> action, const char* name) {
        auto button = std::make_shared<ui::Button>(gfx::Rect(x, 20, 80, 44));
        button->setTitle(std::string(title), ui::ControlStateNormal);
        button->titleLabel()->setFont(gfx::Font::system(17));
        button->addTarget(ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&) { action(); }, name);
        topBar->addSubview(button);
        return button;
    };
    // Each action holds a weak pointer, so the buttons keep no strong reference to the controller.
    btnLeftGuanZhuan = titleButton("推荐", W / 2 - 80, [weak] {
        if (auto vc = weak.lock()) vc->btnEventLeftGuanZhuan();
    }, "btnEventLeftGuanZhuan:");
    btnRightTuiJian = titleButton("关注", W / 2, [weak] {
        if (auto vc = weak.lock()) vc->btnEventRightJingXuan();
    }, "btnEventRightJingXuan:");

    // The scroll view sits below the top bar; paging without bounce, locked to one direction,
    // makes it settle on one of the two pages.
    scrViewBackgroud = std::make_shared<ui::ScrollView>(gfx::Rect(0, kTopBarHeight, W, conHeightViewContent));
    scrViewBackgroud->setPagingEnabled(true);
    scrViewBackgroud->setBounces(false);
    scrViewBackgroud->setDirectionalLockEnabled(true);
    scrViewBackgroud->setShowsHorizontalScrollIndicator(false);
    scrViewBackgroud->setShowsVerticalScrollIndicator(false);
    scrViewBackgroud->setContentSize(gfx::Size(conWidthViewContent, conHeightViewContent));
    scrViewBackgroud->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self()));
    view()->addSubview(scrViewBackgroud);
    // viewContent is twice the screen width and holds both pages side by side.
    viewContent = std::make_shared<ui::View>(gfx::Rect(0, 0, conWidthViewContent, conHeightViewContent));
    scrViewBackgroud->addSubview(viewContent);

    // Each page is added as a child, its view is placed, and then it is told it moved to its
    // parent, in that order.
    vcTuiJian = std::make_shared<JianXuanTuiJianViewController>();
    addChildViewController(vcTuiJian);
    vcTuiJian->view()->setFrame(gfx::Rect(0, 0, W, conHeightViewContent));
    viewContent->addSubview(vcTuiJian->view());
    vcTuiJian->didMoveToParentViewController(this);
    vcGuanZhuan = std::make_shared<JingXuanGuanZhuViewController>();
    addChildViewController(vcGuanZhuan);
    vcGuanZhuan->view()->setFrame(gfx::Rect(W, 0, W, conHeightViewContent));
    viewContent->addSubview(vcGuanZhuan->view());
    vcGuanZhuan->didMoveToParentViewController(this);

    // Page 0 starts selected with the left title coloured, and only page 0's table scrolls to top,
    // a pairing that setButtonState keeps.
    iIndexSelect = 0;
    btnLeftGuanZhuan->setTitleColor(colorWithHex(kSelectedColor), ui::ControlStateNormal);
    btnRightTuiJian->setTitleColor(gfx::Color::black(), ui::ControlStateNormal);
    scrViewBackgroud->setScrollsToTop(false);
    vcTuiJian->tabView->setScrollsToTop(true);
    vcGuanZhuan->tabView->setScrollsToTop(false);
    view()->setBackgroundColor(colorWithHex(0xEFEFF4));
    scrViewBackgroud->setBackgroundColor(colorWithHex(0xEFEFF4));

    // Both observers hold only a weak pointer to the controller.
    refreshObserver_ = base::NotificationCenter::defaultCenter().addObserver("home1stRefresh", [weak](const base::Notification&) {
        if (auto vc = weak.lock()) vc->home1stRefresh();
    });
    loginObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        "personCenterNotification", [weak](const base::Notification& n) {
            if (auto vc = weak.lock()) vc->receiveMessage(n);
        });
}

void JingXuanShouYeViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    // A pending push is checked on every appearance, not only the first.
    routePendingPush();
}

bool JingXuanShouYeViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer&) {
    auto nav = navigationController();
    // The back swipe can start only with at least two controllers on the stack, so it stays off on
    // the root.
    return nav && nav->viewControllers().size() > 1;
}

// ---- pages

void JingXuanShouYeViewController::btnEventLeftGuanZhuan() {
    // A tap on the button of the page already selected does nothing.
    if (iIndexSelect == 0) return;
    iIndexSelect = 0;
    setButtonState();
    scrViewBackgroud->setContentOffset(gfx::Point(0, 0), true);
}

void JingXuanShouYeViewController::btnEventRightJingXuan() {
    if (iIndexSelect == 1) return;
    iIndexSelect = 1;
    setButtonState();
    // Page 1 lies one screen width to the right.
    scrViewBackgroud->setContentOffset(gfx::Point(ui::Device::screenSize().width, 0), true);
}

void JingXuanShouYeViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    // Any other scroll view reporting here is ignored.
    if (&scrollView != scrViewBackgroud.get()) return;
    // The extra 1 lets an offset just under the width count as page 1: at width 375, offset 374.5
    // gives 375.5 > 375, so page 1, and offset 374 gives 375, so page 0.
    iIndexSelect = scrollView.contentOffset().x + 1 > ui::Device::screenSize().width ? 1 : 0;
    setButtonState();
}

void JingXuanShouYeViewController::setButtonState() {
    const bool following = iIndexSelect == 1;
    btnLeftGuanZhuan->setTitleColor(following ? gfx::Color::black() : colorWithHex(kSelectedColor), ui::ControlStateNormal);
    btnRightTuiJian->setTitleColor(following ? colorWithHex(kSelectedColor) : gfx::Color::black(), ui::ControlStateNormal);
    // Exactly one table scrolls to top, the one on the selected page.
    vcGuanZhuan->tabView->setScrollsToTop(following);
    vcTuiJian->tabView->setScrollsToTop(!following);
    if (!following) {
        // Leaving the following page unhides its table, which showEmptyState or receiveMessage may
        // have hidden.
        vcGuanZhuan->tabView->setHidden(false);
        return;
    }
    auto page = vcGuanZhuan;
    // When signed in, the picture shows only if the following page's shown list is empty; the
    // change animates over 0.2 seconds.
    if (ZpUser::currentZpUser()) {
        ui::View::animate(0.2, [page] {
            page->showEmptyState(page->arrayListArticles.empty() ? JingXuanGuanZhuViewController::kEmptySignedIn : nullptr);
        });
        return;
    }
    ui::View::animate(0.2, [page] { page->showEmptyState(JingXuanGuanZhuViewController::kEmptySignedOut); });
    // When signed out, the login screen is pushed only while kLoginOnceKey still reads as a first
    // launch; marking it right after means this happens once.
    if (Utility::getFirstLaunch(kLoginOnceKey)) {
        homePush(*this, ui::ScreenRegistry::shared().lastTopLevelObject<ui::ViewController>("LoginNewVC"));
        Utility::setNotFirstLaunch(kLoginOnceKey);
    }
}

void JingXuanShouYeViewController::home1stRefresh() {
    // A re-tap refreshes the visible page, but the following page refreshes only when someone is
    // signed in.
    if (iIndexSelect == 0) {
        vcTuiJian->header()->beginRefreshing();
    } else if (ZpUser::currentZpUser()) {
        vcGuanZhuan->header()->beginRefreshing();
    }
}

void JingXuanShouYeViewController::receiveMessage(const base::Notification& notification) {
    const auto& info = notification.userInfo();
    base::Log::line("通知中心，登陆或者退出  = " + base::jsonExcerpt(info));
    // Logout is detected only when LOGOUT_KEY holds the string LOGOUT_KEY; any other notice counts
    // as a login.
    const bool logout = info.is_object() && info.contains("LOGOUT_KEY") && info["LOGOUT_KEY"].is_string() &&
                        info["LOGOUT_KEY"].get<std::string>() == "LOGOUT_KEY";
    // The table hides on logout or when no user exists, and the following page reloads either way;
    // a successful reply then runs firstPageLoaded, which sets the table's visibility again.
    vcGuanZhuan->tabView->setHidden(logout || !ZpUser::currentZpUser());
    vcGuanZhuan->header()->beginRefreshing();
}

void JingXuanShouYeViewController::routePendingPush() {
    auto& state = AppState::shared();
    if (!state.bIsPushNotification) return;
    // The flag is cleared before routing, so each pending push is handled at most once, even when
    // its screen cannot be made or its type is not handled.
    state.bIsPushNotification = false;
    const int64_t id = state.iPushID;
    switch (state.iPushType) {
        case 3: {
            // Type 3 makes a screen by name and hands it a topic whose strID is the pushed id in
            // decimal; if the screen cannot be made, nothing is pushed.
            auto topicPage = ui::ScreenRegistry::shared().make("Main", "HuaTiErJiViewController");
            if (!topicPage) return;
            HuaTiShouYeCellData topic;
            topic.strID = std::to_string(id);
            ui::setValueForKey(topicPage.get(), "huaTiData", std::any{topic});
            homePush(*this, topicPage);
            break;
        }
        // Types 5 and 7 open the post detail for the pushed id.
        case 5:
        case 7:
            homePush(*this, homeDetail(id));
            break;
        case 8: {
            auto weak = std::weak_ptr<JingXuanShouYeViewController>(self());
            // Type 8 posts the refresh notice on a later turn of the main run loop, which comes
            // after the detail below has been pushed.
            base::RunLoop::main().post([weak] {
                auto vc = weak.lock();
                base::NotificationCenter::defaultCenter().post("cartoonListRefresh", vc.get(),
                                                               {{"carttonListRefresh", "refresh"}});
            });
            homePush(*this, homeDetail(id));
            break;
        }
        // Any other type only clears the flag.
        default:
            break;
    }
}
