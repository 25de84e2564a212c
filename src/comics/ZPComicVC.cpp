/*
 * Runs the comics screen. viewDidLoad builds a paging scroll view two screen-widths wide, loads
 * the list page and the grid page from the storyboard as child screens, and places each one in a
 * clipped container one width apart. The two bar buttons animate the scroll offset to a page.
 * Scrolling moves the underline in proportion to the offset, and the refresh button forwards to
 * whichever page the offset shows. The pages call back through the jump methods, which store what
 * the segue needs and then start it. prepareForSegue hands the sender to the destination by key
 * and sets jumpFromPageNO, which the appear methods read to hide the underline and then place it
 * again.
 */
#include "comics/ZPComicVC.h"

#include <cmath>

#include "model/AppState.h"
#include "model/ZPBanner.h"
#include "model/ZPCartoonGroup.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

namespace {
// Colour of the underline only.
const gfx::Color kComicScreenCoral = gfx::Color::fromRGB255(242, 131, 121);
}

ZPComicVC::ZPComicVC() = default;

ZPComicVC::~ZPComicVC() = default;

// The screen must already be owned by a shared_ptr, because shared_from_this throws
// std::bad_weak_ptr otherwise. Every weak handle below depends on this.
std::shared_ptr<ZPComicVC> ZPComicVC::self() { return std::static_pointer_cast<ZPComicVC>(shared_from_this()); }

void ZPComicVC::buildChooseView() {
    // The 44-high title view holds two 40-high buttons, each half of kChooseViewWidth wide, with a
    // 3-high underline at y 40 beneath them.
    myHeaderChooseView = std::make_shared<ui::View>(gfx::Rect{0, 0, kChooseViewWidth, 44});
    // Every closure in this method holds the screen weakly. The buttons and the bar item therefore
    // do not keep it alive, and a tap that arrives after the screen is gone does nothing.
    auto weak = std::weak_ptr<ZPComicVC>(self());
    listBtn_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kChooseViewWidth / 2, 40});
    listBtn_->setTitle(std::string("漫画单"), ui::ControlStateNormal);
    listBtn_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickListBtn();
    }, "clickListBtn:");
    newestBtn_ = std::make_shared<ui::Button>(gfx::Rect{kChooseViewWidth / 2, 0, kChooseViewWidth / 2, 40});
    newestBtn_->setTitle(std::string("最新漫画"), ui::ControlStateNormal);
    newestBtn_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickNewestBtn();
    }, "clickNewestBtn:");
    for (const auto& button : {listBtn_, newestBtn_}) {
        button->setTitleColor(gfx::Color::withWhite(0.2f), ui::ControlStateNormal);
        button->titleLabel()->setFont(gfx::Font::system(16));
        myHeaderChooseView->addSubview(button);
    }
    // The underline starts under the left button: x is 2 and the width is 200 / 2 - 4 = 96.
    // placeUnderline later changes only its x.
    myBtnBottomLab = std::make_shared<ui::Label>(gfx::Rect{2, 40, kChooseViewWidth / 2 - 4, 3});
    myBtnBottomLab->setBackgroundColor(kComicScreenCoral);
    myHeaderChooseView->addSubview(myBtnBottomLab);
    navigationItem().setTitleView(myHeaderChooseView);
    navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
        "刷新", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
            if (auto vc = weak.lock()) vc->clickRefresh();
        }));
}

void ZPComicVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // A fresh empty list, so needTransDataArr is not null before a page hands one in.
    needTransDataArr = std::make_shared<ListArticleItems>();
    isIOS8 = ui::Device::systemVersionAtLeast("8.0");
    heightOfStateAndNavi = static_cast<float>(ui::Device::kStatusBarHeight + ui::Device::kNavigationBarHeight);
    buildChooseView();
    auto root = view();
    const double V = root->bounds().width();
    const double H = root->bounds().height();
    myScroll = std::make_shared<ui::ScrollView>(root->frame());
    myScroll->setBounces(false);
    myScroll->setShowsHorizontalScrollIndicator(false);
    myScroll->setPagingEnabled(true);
    myScroll->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self()));
    // Only the width is given: two pages of V each, so offset V shows the second page.
    myScroll->setContentSize({2 * V, 0});
    myScroll->setBackgroundColor(gfx::Color::pattern(gfx::Image::named("NavigationBar-Backgroud")));
    root->addSubview(myScroll);

    const std::string storyboard = storyboardName().empty() ? kStoryboard : storyboardName();
    auto& registry = ui::ScreenRegistry::shared();
    // dynamic_pointer_cast gives null when the registry makes nothing or makes another type. Each
    // later use of these two pointers in this file checks them first.
    myListVC = std::dynamic_pointer_cast<ZPCarttonListTableVC>(registry.make(storyboard, ZPCarttonListTableVC::kIdentifier));
    myCollection =
        std::dynamic_pointer_cast<ZPCollectionViewController>(registry.make(storyboard, ZPCollectionViewController::kIdentifier));
    if (myListVC) myListVC->myDelegate = std::weak_ptr<ZPCarttonListTableVCProtocol>(self());
    if (myCollection) myCollection->myDelegate = std::weak_ptr<ZPCollectionViewControllerProtocol>(self());

    // With isIOS8 the pages start at the top of the scroll view. Otherwise they start
    // heightOfStateAndNavi down.
    const double y0 = isIOS8 ? 0 : heightOfStateAndNavi;
    headerHiddenView = std::make_shared<ui::View>(gfx::Rect{0, H - 64 - 44, myScroll->bounds().width() * 2, 44});
    headerHiddenView->setBackgroundColor(gfx::Color::fromRGB255(245, 245, 245));
    headerHiddenView->setOpaque(true);
    myScroll->addSubview(headerHiddenView);
    const double pageHeight = H - heightOfStateAndNavi;
    int page = 0;
    for (const std::shared_ptr<ui::ViewController>& child :
         std::initializer_list<std::shared_ptr<ui::ViewController>>{myListVC, myCollection}) {
        // Containers sit at x = V * page, so with V = 375 the list is at 0 and the grid at 375.
        // page counts up before the null check, so a missing child leaves an empty container and
        // the other page keeps its place.
        auto container = std::make_shared<ui::View>(gfx::Rect{V * page, y0, V, pageHeight});
        container->setClipsToBounds(true);
        myScroll->addSubview(container);
        ++page;
        if (!child) continue;
        // Standard containment order: addChildViewController before the view is added,
        // didMoveToParentViewController after it.
        addChildViewController(child);
        auto childView = child->view();
        const gfx::Rect frame = childView->frame();
        // The child is fitted to its page. A view taller than pageHeight is cut to pageHeight, and
        // a shorter one keeps its own height.
        childView->setFrame({0, 0, V, std::min(frame.height(), pageHeight)});
        container->addSubview(childView);
        child->didMoveToParentViewController(this);
    }
    // Runs after both pages exist, so a segue started here leaves from a complete screen.
    openPushedIds();
}

void ZPComicVC::openPushedIds() {
    auto& state = AppState::shared();
    // A comic or group id handed over for opening (nothing sets these yet).
    if (state.single_string && !state.single_string->empty()) {
        // A single id wins when both are set. The string sender reaches prepareForSegue's text
        // branch.
        performSegueWithIdentifier("segueArticleVC", std::any{*state.single_string});
    } else if (state.list_string && !state.list_string->empty()) {
        performSegueWithIdentifier("segueListDetailVC", std::any{*state.list_string});
    }
}

void ZPComicVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    base::UserDefaults::standard().setBool("backFromCamera", false);
    base::UserDefaults::standard().synchronize();
    // After a reader push (jumpFromPageNO 2) the underline hides for the transition, and
    // viewDidAppear shows it again at the spot the current offset gives. This file only ever sets
    // the value to 2, so once set, this happens on every return.
    if (jumpFromPageNO == 2) myBtnBottomLab->setHidden(true);
}

void ZPComicVC::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (jumpFromPageNO == 2) {
        myBtnBottomLab->setHidden(false);
        placeUnderline();
    }
}

void ZPComicVC::placeUnderline() {
    const float contentWidth = static_cast<float>(myScroll->contentSize().width);
    // This guard prevents a division by zero before the content size is set.
    if (contentWidth <= 0) return;
    // The underline follows the fraction of the content scrolled. With V = 375, content width 750
    // and offset 375, share is 0.5, so x = 200 * 0.5 + 2 = 102, which is under the right button.
    const float share = static_cast<float>(myScroll->contentOffset().x) / contentWidth;
    const float x = static_cast<float>(myHeaderChooseView->bounds().width()) * share + 2;
    gfx::Rect frame = myBtnBottomLab->frame();
    myBtnBottomLab->setFrame({x, frame.y(), frame.width(), frame.height()});
}

void ZPComicVC::scrollViewDidScroll(ui::ScrollView&) { placeUnderline(); }

double ZPComicVC::restingOffsetY() const {
    // The pages' place under the bar: -64 under a translucent bar (the scroll view's 64-pt
    // inset), 0 under an opaque one, where the view already starts below the bar.
    return isIOS8 ? -myScroll->contentInset().top : 0;
}

void ZPComicVC::clickListBtn() {
    const double y = restingOffsetY();
    auto scroll = myScroll;
    ui::View::animate(0.3, [scroll, y] { scroll->setContentOffset({0, y}); });
}

void ZPComicVC::clickNewestBtn() {
    const double y = restingOffsetY();
    const double x = view()->bounds().width();
    auto scroll = myScroll;
    ui::View::animate(0.3, [scroll, x, y] { scroll->setContentOffset({x, y}); });
}

void ZPComicVC::clickRefresh() {
    const double width = view()->bounds().width();
    if (width <= 0) return;
    // The page is the whole number of widths scrolled. With width 375, offset 375 gives page 1,
    // and offset 200 partway through a scroll gives page 0.
    const auto page = static_cast<long>(std::trunc(myScroll->contentOffset().x / width));
    if (page == 0 && myListVC) myListVC->clickRefresh();
    if (page == 1 && myCollection) myCollection->clickRefresh();
}

// ---- the pages' requests

void ZPComicVC::jumpArticleWithListArticleInfo(const std::shared_ptr<ListArticleInfo>& info,
                                               const std::shared_ptr<ListArticleItems>& arr) {
    // Cleared so that no flag left over from an earlier banner push reaches later segues.
    isJumpToListDetail = false;
    // The whole list goes to the reader, which prepareForSegue passes on as inputArrOfArticle.
    needTransDataArr = arr;
    performSegueWithIdentifier("segueArticleVC", std::any{info});
}

void ZPComicVC::jumpArticleWithBanner(const std::shared_ptr<ZPBanner>& banner) {
    performSegueWithIdentifier("segueArticleVC", std::any{banner});
}

void ZPComicVC::jumpListDetailWithCartoonGroup(const std::shared_ptr<ZPCartoonGroup>& group) {
    performSegueWithIdentifier("segueListDetailVC", std::any{group});
}

void ZPComicVC::jumpListDetailWithBanner(const std::shared_ptr<ZPBanner>& banner) {
    // Marks the coming banner segue as a group open, so prepareForSegue leaves jumpFromPageNO
    // alone for it.
    isJumpToListDetail = true;
    performSegueWithIdentifier("segueListDetailVC", std::any{banner});
}

void ZPComicVC::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    auto* destination = segue.destinationViewController().get();
    // The pointer form of any_cast returns null on a type mismatch, so exactly one branch runs for
    // each sender type, and none runs for an unknown type.
    if (const auto* group = std::any_cast<std::shared_ptr<ZPCartoonGroup>>(&sender)) {
        ui::setValueForKey(destination, "cartoonGroup", std::any{*group});
    } else if (const auto* card = std::any_cast<std::shared_ptr<ListArticleInfo>>(&sender)) {
        ui::setValueForKey(destination, "inputArrOfArticle", std::any{needTransDataArr});
        ui::setValueForKey(destination, "listArticleInfo", std::any{*card});
        jumpFromPageNO = 2;
    } else if (const auto* banner = std::any_cast<std::shared_ptr<ZPBanner>>(&sender)) {
        ui::setValueForKey(destination, "banner", std::any{*banner});
        // The flag is used once and reset, so the next banner sender counts as a reader open.
        if (isJumpToListDetail) {
            isJumpToListDetail = false;
        } else {
            jumpFromPageNO = 2;
        }
    } else if (const auto* text = std::any_cast<std::string>(&sender)) {
        // An id handed over for opening: a comic for the single reader, a group for the other.
        if (segue.identifier() == "segueArticleVC") {
            // The key depends on the segue, so the same text becomes either the reader's id or the
            // group screen's id.
            ui::setValueForKey(destination, "single_push_string", std::any{*text});
            jumpFromPageNO = 2;
        } else {
            ui::setValueForKey(destination, "list_push_string", std::any{*text});
        }
    }
}
