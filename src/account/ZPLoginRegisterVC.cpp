/*
 * Builds a two-page login container. loadView creates a header with a back button, a title and two
 * tab buttons over a scroll view that fills the rest of the screen. viewDidLoad builds the login
 * table and the registration form from the storyboard and adds the triangle marker, so it must run
 * after loadView has made the header. Each viewWillAppear adopts both pages and places them one
 * screen width apart in a paged scroll view. Scrolling slides the marker between the tabs and
 * closes the keyboards. The container registers itself in AppState, so its pages can call
 * backToBefore, and viewDidAppear reads a flag that makes it leave.
 */
#include "account/ZPLoginRegisterVC.h"

#include <nlohmann/json.hpp>

#include "account/AccountMessages.h"
#include "account/ZPLoginTVC.h"
#include "account/ZPRegisterTVC.h"
#include "kit/ViewFrame.h"
#include "model/AppState.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "usercenter/ZPChoosePortraitCVC.h"

namespace {

// The marker size; placeTriangle shifts its x by 7, close to half of this width, to centre it
// under a tab.
constexpr double kLoginRegisterTriangleWidth = 15;
constexpr double kLoginRegisterTriangleHeight = 10;

// Gives a white 17-point title on a custom button; the caller sets the frame and the action.
std::shared_ptr<ui::Button> loginRegisterTab(const std::string& title) {
    auto tab = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    tab->setTitle(title, ui::ControlStateNormal);
    tab->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    tab->titleLabel()->setFont(gfx::Font::system(17));
    return tab;
}

}  // namespace

ZPLoginRegisterVC::ZPLoginRegisterVC() = default;

ZPLoginRegisterVC::~ZPLoginRegisterVC() = default;

void ZPLoginRegisterVC::loadView() {
    auto root = std::make_shared<ui::View>(ui::Device::screenBounds());
    root->setBackgroundColor(gfx::Color::white());
    const double width = root->bounds().width(), height = root->bounds().height();
    myHeaderView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, width, kHeaderHeight));
    myHeaderView_->setBackgroundColor(gfx::Color::pattern(gfx::Image::named("NavigationBar-Backgroud")));
    auto weak = std::weak_ptr<ZPLoginRegisterVC>(std::static_pointer_cast<ZPLoginRegisterVC>(shared_from_this()));
    // act turns a member function into a control handler that holds only a weak pointer, so the
    // buttons never keep the container alive.
    auto act = [weak](void (ZPLoginRegisterVC::*action)()) {
        return [weak, action](ui::Control&) {
            if (auto container = weak.lock()) ((*container).*action)();
        };
    };
    myBackBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(4, 20, 44, 44));
    myBackBtn_->setImage(gfx::Image::named("account_back"), ui::ControlStateNormal);
    myBackBtn_->addTarget(ui::ControlEventTouchUpInside, act(&ZPLoginRegisterVC::clickBackBtn), "clickBackBtn:");
    myViewLoginBtn_ = loginRegisterTab("登录");
    // The tabs sit symmetrically about the centre: width 320 puts the login tab at x 50 and the
    // register tab at x 170, 120 apart, with centres 100 and 220.
    myViewLoginBtn_->setFrame({width / 2 - 110, 64, 100, 44});
    myViewLoginBtn_->addTarget(ui::ControlEventTouchUpInside, act(&ZPLoginRegisterVC::clickLoginBtn), "clickLoginBtn:");
    myViewRegBtn_ = loginRegisterTab("注册");
    myViewRegBtn_->setFrame({width / 2 + 10, 64, 100, 44});
    myViewRegBtn_->addTarget(ui::ControlEventTouchUpInside, act(&ZPLoginRegisterVC::clickRegisterBtn),
                             "clickRegisterBtn:");
    auto title = std::make_shared<ui::Label>(gfx::Rect(60, 20, width - 120, 44));
    title->setText("ZGB漫画");
    title->setTextColor(gfx::Color::white());
    title->setFont(gfx::Font::boldSystem(18));
    title->setTextAlignment(gfx::TextAlignment::Center);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{myBackBtn_, title, myViewLoginBtn_, myViewRegBtn_}) {
        myHeaderView_->addSubview(v);
    }
    // The scroll view starts under the 108-point header and takes the remaining height.
    myCententScroll_ = std::make_shared<ui::ScrollView>(gfx::Rect(0, kHeaderHeight, width, height - kHeaderHeight));
    root->addSubview(myCententScroll_);
    // The marker hangs over the header's bottom edge, so the header is drawn last.
    root->addSubview(myHeaderView_);
    setView(root);
}

void ZPLoginRegisterVC::viewDidLoad() {
    notification_ = &base::NotificationCenter::defaultCenter();
    auto self = std::static_pointer_cast<ZPLoginRegisterVC>(shared_from_this());
    // The container is registered here and again in viewDidAppear, so the most recently shown one
    // is the one the pages find.
    AppState::shared().myLoginRegisterVC = self;
    base::Log::line("myLoginRegisterVC = ZPLoginRegisterVC");
    // With no storyboard name of its own, the pages come from "Main".
    const std::string storyboard = storyboardName().empty() ? kStoryboard : storyboardName();
    auto& registry = ui::ScreenRegistry::shared();
    // The cast gives null if the registry returns nothing or another type; the code below checks
    // for null before using either page.
    myLoginTVC_ = std::dynamic_pointer_cast<ZPLoginTVC>(registry.make(storyboard, ZPLoginTVC::kIdentifier));
    myRegisterTVC_ = std::dynamic_pointer_cast<ZPRegisterTVC>(registry.make(storyboard, ZPRegisterTVC::kIdentifier));
    myTriangleIV_ = std::make_shared<ui::ImageView>(gfx::Image::named("triangle"));
    myHeaderView_->addSubview(myTriangleIV_);
    setAutomaticallyAdjustsScrollViewInsets(false);
}

// The adopted test makes repeated calls harmless: a page is added as a child and told
// didMoveToParentViewController only once. Its frame is reset on every call.
void ZPLoginRegisterVC::displayContentController(const std::shared_ptr<ui::ViewController>& page) {
    if (!page) return;
    const bool adopted = page->parentViewController().get() == this;
    if (!adopted) addChildViewController(page);
    // Only the size of the scroll view's frame matters here; viewWillAppear then sets the origin
    // inside the scroll content.
    page->view()->setFrame(myCententScroll_->frame());
    if (page->view()->superview() != myCententScroll_) myCententScroll_->addSubview(page->view());
    if (!adopted) page->didMoveToParentViewController(this);
}

void ZPLoginRegisterVC::viewWillAppear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    const double width = view()->bounds().width();
    displayContentController(myLoginTVC_);
    displayContentController(myRegisterTVC_);
    if (myLoginTVC_) setOrigin(*myLoginTVC_->view(), {0, 0});
    // The register page starts one screen width to the right, so page 2 of the paged scroll shows
    // it.
    if (myRegisterTVC_) setOrigin(*myRegisterTVC_->view(), {width, 0});
    myCententScroll_->setPagingEnabled(true);
    myCententScroll_->setBounces(false);
    // The content is exactly two widths wide, so paging can only rest at offset 0 or at offset
    // width.
    myCententScroll_->setContentSize({2 * width, myCententScroll_->bounds().height()});
    myCententScroll_->setDelegate(std::static_pointer_cast<ZPLoginRegisterVC>(shared_from_this()));
    myCententScroll_->setShowsHorizontalScrollIndicator(false);
    myCententScroll_->setShowsVerticalScrollIndicator(false);
    // The marker is reset under the login tab on every appearance; a centre saved by
    // changeMyTrianglePosition then overrides it once.
    placeTriangle(0);
    if (isUpdateTrianglePosition_) {
        myTriangleIV_->setCenter(myTriangleCenter_);
        isUpdateTrianglePosition_ = false;
    }
    auto& defaults = base::UserDefaults::standard();
    // This is a one-shot request: the prompt shows and the key is cleared, so the next appearance
    // stays quiet.
    if (defaults.boolForKey("isNeedLogin")) {
        AccountMessages::showText(view().get(), "请登陆", AccountMessages::kToastSeconds);
        defaults.setBool("isNeedLogin", false);
    }
}

void ZPLoginRegisterVC::viewDidAppear(bool) {
    auto& app = AppState::shared();
    app.myLoginRegisterVC = std::static_pointer_cast<ZPLoginRegisterVC>(shared_from_this());
    // The profile editor, pushed over the container after a platform login with an
    // unfinished profile, has completed it and popped itself: the container goes too.
    if (app.shouldBackFromLoginVC) {
        // The flag is cleared before leaving, so a later appearance does not leave again.
        app.shouldBackFromLoginVC = false;
        backToBefore();
    }
}

void ZPLoginRegisterVC::viewDidDisappear(bool) {
    // This undoes the hiding done in viewWillAppear.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
}

void ZPLoginRegisterVC::placeTriangle(double offsetX) {
    // Both the appearance and the scrolling hang the marker at the header's bottom edge.
    const double width = view()->bounds().width();
    // The marker moves the same share of the gap between the tabs as the scroll has moved of a
    // page. Example: width 320, offset 160 gives d 120 and r 0.5, so travelled is 60 and x = 60 +
    // 100 − 7 = 153. y is 108 − 8 = 100, so the 10-point marker reaches 2 points below the header.
    const float d = static_cast<float>(myViewRegBtn_->frame().x() - myViewLoginBtn_->frame().x());
    // Before layout the width can be 0, and the guard avoids a division by zero.
    const float r = static_cast<float>(width > 0 ? offsetX / width : 0);
    const float travelled = d * r;
    myTriangleIV_->setFrame({travelled + myViewLoginBtn_->center().x - 7, myHeaderView_->bounds().height() - 8,
                             kLoginRegisterTriangleWidth, kLoginRegisterTriangleHeight});
}

void ZPLoginRegisterVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    placeTriangle(scrollView.contentOffset().x);
    // Any scroll, including the animated one started by a tab, dismisses the keyboards on both
    // pages.
    closeSubViewTextFields();
}

// The animated scroll calls scrollViewDidScroll on its way, and that moves the marker.
void ZPLoginRegisterVC::clickLoginBtn() { myCententScroll_->setContentOffset({0, 0}, true); }

void ZPLoginRegisterVC::clickRegisterBtn() { myCententScroll_->setContentOffset({view()->bounds().width(), 0}, true); }

void ZPLoginRegisterVC::touchesBegan(const ui::TouchSet&, const ui::Event&) { closeSubViewTextFields(); }

void ZPLoginRegisterVC::closeSubViewTextFields() {
    if (myLoginTVC_) myLoginTVC_->closeAllTextFeild();
    if (myRegisterTVC_) myRegisterTVC_->closeAllTextFeild();
}

// The container is popped when it sits on a navigation stack; otherwise it is dismissed as a
// modal.
void ZPLoginRegisterVC::leave(bool animated) {
    if (auto nav = navigationController()) {
        nav->popViewControllerIfOnStack(this, animated);
    } else {
        dismissViewControllerAnimated(animated);
    }
}

void ZPLoginRegisterVC::clickBackBtn() {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
    // The first-generation camera tab then returns to the first tab instead of reopening.
    auto& defaults = base::UserDefaults::standard();
    // The key is set before leaving, so it is already stored when the screen below appears.
    defaults.setBool("backFromCamera", true);
    leave(true);
    // The back path posts "needNotReload", while the login paths post "needReload".
    base::NotificationCenter::defaultCenter().post("personCenterNotification", this,
                                                   nlohmann::json{{"fromFlag", "needNotReload"}});
}

// Used after a login, so no notification is posted here; the login page posts its own.
void ZPLoginRegisterVC::backToBefore() {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
    leave(true);
}

void ZPLoginRegisterVC::changeMyTrianglePosition() {
    // The centre is saved to be applied in the next viewWillAppear, after its placeTriangle(0).
    myTriangleCenter_ = myTriangleIV_->center();
    isUpdateTrianglePosition_ = true;
}

void ZPLoginRegisterVC::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    // The stored editor reference is cleared on every segue, even one that is not to the chooser.
    AppState::shared().myEditPersonInfoTVC.reset();
    auto chooser = std::dynamic_pointer_cast<ZPChoosePortraitCVC>(segue.destinationViewController());
    if (!chooser) return;
    int64_t number = 0;
    // Only a sender holding exactly int64_t counts; an int or any other type leaves number at 0.
    if (auto n = std::any_cast<int64_t>(&sender)) number = *n;
    chooser->currentPortraitNum = number;
    // The chooser reports back to the registration form, not to this container.
    chooser->setMyDelegate(std::weak_ptr<ZPChoosePortraitProtocol>(myRegisterTVC_));
}

bool ZPLoginRegisterVC::setValueForKey(const std::string& key, const std::any& value) {
    // This is the only key accepted; any other key returns false.
    if (key == "aboutUsTVC") return ui::anyValue(value, aboutUsTVC);
    return false;
}
