/*
 * Shows an activity's entries on two horizontally paged child screens, in one of two layouts
 * chosen by ifEnd. A finished activity gets awarded and all entries; a running one gets newest and
 * hottest, plus a join/review bar. viewDidLoad reads ifEnd, totalOrReward and activity_id once,
 * set directly or by setValueForKey, to build the titles, pages and bar; later changes do not
 * rebuild them. currentIndex records the shown page. The title buttons and
 * scrollViewDidEndDecelerating change it and call updateButtonState to recolour the titles.
 */
#include "activities/ActivityMainVC.h"

#include "activities/EndRewardWorksVC.h"
#include "activities/EndWorksTotalVC.h"
#include "activities/EntryScreenParts.h"
#include "activities/MyWorkViewController.h"
#include "kit/ColorHex.h"
#include "kit/TimedTextHUD.h"
#include "model/AppState.h"
#include "model/ZpUser.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "service/ZPApiForActivity.h"

namespace {

double activityMainWidth() { return ui::Device::screenSize().width; }
double activityMainHeight() { return ui::Device::screenSize().height; }

// The decimal text of a whole number, or nothing.
std::optional<std::string> activityMainIdText(const std::string& text) {
    // Applies the same rule as the home page's id check: 1 to 18 ASCII digits, otherwise nothing.
    if (text.empty() || text.size() > 18) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    return std::to_string(base::integerValue(nlohmann::json(text)));
}

}  // namespace

ActivityMainVC::ActivityMainVC() { setHidesBottomBarWhenPushed(true); }

ActivityMainVC::~ActivityMainVC() = default;

std::shared_ptr<ActivityMainVC> ActivityMainVC::self() { return std::static_pointer_cast<ActivityMainVC>(shared_from_this()); }

bool ActivityMainVC::setValueForKey(const std::string& key, const std::any& value) {
    std::string text;
    int64_t number = 0;
    bool flag = false;
    // Tries text first, then an integer, then a bool. Numbers become their decimal text, so each
    // key below works from text.
    const bool isText = ui::anyValue(value, text);
    const bool isNumber = !isText && ui::anyValue(value, number);
    const bool isFlag = !isText && !isNumber && ui::anyValue(value, flag);
    if (isNumber) text = std::to_string(number);
    // ifEnd takes a bool as it is, or text or a number read as an integer, so "1" means true and
    // "0" false.
    if (key == "ifEnd") {
        if (isFlag) ifEnd = flag;
        else if (isText || isNumber) ifEnd = base::integerValue(nlohmann::json(text)) != 0;
        else return false;
        return true;
    }
    // The text keys turn down a bool. An unknown key returns false, as does a value of none of
    // these kinds.
    if (!isText && !isNumber) return false;
    if (key == "totalOrReward") totalOrReward = text;
    else if (key == "activity_id") activity_id = text;
    else if (key == "ActivityName") ActivityName = text;
    else return false;
    return true;
}

void ActivityMainVC::viewDidLoad() {
    auto me = self();
    std::weak_ptr<ActivityMainVC> weak = me;
    const double w = activityMainWidth();
    const double h = activityMainHeight();
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);

    // Title buttons.
    auto titleView = std::make_shared<ui::View>(gfx::Rect{0, 0, w - 150, 44});
    // The title view is 150 points narrower than the screen and each button takes half of it: on a
    // 375-point screen each is 112.5 wide.
    rewardButton = std::make_shared<ui::Button>(gfx::Rect{0, 0, (w - 150) / 2, 44});
    totoalButton = std::make_shared<ui::Button>(gfx::Rect{(w - 150) / 2, 0, (w - 150) / 2, 44});
    // The titles depend on ifEnd, which must therefore be set before the view loads.
    rewardButton->setTitle(ifEnd ? "获奖作品" : "最新", ui::ControlStateNormal);
    totoalButton->setTitle(ifEnd ? "全部作品" : "最热", ui::ControlStateNormal);
    rewardButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->rewardBtnAction();
    }, "rewardBtnAction");
    totoalButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->totoalBtnAction();
    }, "totoalBtnAction");
    // The app's bar is coral: the two titles (the current one in 0xF57B6E, the other black) sit
    // on a white band so that the current one can be read at all.
    auto titleBand = std::make_shared<ui::View>(gfx::Rect{0, 7, w - 150, 30});
    titleBand->setBackgroundColor(gfx::Color::white());
    titleBand->layer()->setCornerRadius(15);
    // Added first, the band lies under both buttons and takes no touches itself.
    titleBand->setUserInteractionEnabled(false);
    titleView->addSubview(titleBand);
    titleView->addSubview(rewardButton);
    titleView->addSubview(totoalButton);
    navigationItem().setTitleView(titleView);

    // The running layout's bar: join and review.
    bottomView = std::make_shared<ui::View>();
    bottomView->setBackgroundColor(gfx::Color::white());
    view()->addSubview(bottomView);
    ingBottomView = std::make_shared<ui::View>();
    bottomView->addSubview(ingBottomView);
    canjiaButton = activities::makeFilledBarButton("我要参加");
    canjiaButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->canjiaBtnAction();
    }, "canjiaBtnAction:");
    ingBottomView->addSubview(canjiaButton);
    pingshenButton = activities::makeOutlinedBarButton("评审作品");
    pingshenButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->pingshenBtnAction();
    }, "pingshenBtnAction:");
    ingBottomView->addSubview(pingshenButton);
    // The bar is only shown for a running activity; the last step of viewDidLoad brings it above
    // the pages.
    bottomView->setHidden(ifEnd);

    // Bar buttons.
    auto back = std::make_shared<ui::Button>(gfx::Rect{0, 0, 40, 40});
    back->setBackgroundColor(gfx::Color::clear());
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->setImage(gfx::Image::named("back_topic_blank"), ui::ControlStateHighlighted);
    back->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->backBtnAction();
    }, "backBtnAction");
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    auto mine = std::make_shared<ui::Button>(gfx::Rect{0, 0, 25, 25});
    mine->setBackgroundColor(gfx::Color::clear());
    mine->setImage(gfx::Image::named("self_work"), ui::ControlStateNormal);
    mine->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->selfWorkBtnAction();
    }, "selfWorkBtnAction");
    navigationItem().setRightBarButtonItems({ui::BarButtonItem::fixedSpace(0), std::make_shared<ui::BarButtonItem>(mine)});

    // The pages.
    scrViewBackground = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, w, h - 64});
    // Content twice the screen width with paging gives exactly two side-by-side pages.
    scrViewBackground->setContentSize({2 * w, 0});
    scrViewBackground->setPagingEnabled(true);
    scrViewBackground->setShowsHorizontalScrollIndicator(false);
    scrViewBackground->setShowsVerticalScrollIndicator(false);
    scrViewBackground->setBounces(false);
    // As the delegate, this page gets scrollViewDidEndDecelerating to track swipes between the
    // pages.
    scrViewBackground->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(me));
    scrViewBackground->setScrollsToTop(false);
    view()->addSubview(scrViewBackground);

    if (auto nav = navigationController()) {
        const auto& pop = nav->interactivePopGestureRecognizer();
        if (pop) {
            pop->setEnabled(true);
            // The back swipe asks gestureRecognizerShouldBegin here before it starts.
            pop->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(me));
        }
    }

    if (ifEnd) {
        vcEndReward = std::make_shared<EndRewardWorksVC>();
        vcEndReward->updataHot("", "2");
        vcEndReward->hd_id = activity_id;
        addPage(vcEndReward, {0, 0, w, h - 64});
        vcEndTotal = std::make_shared<EndWorksTotalVC>();
        vcEndTotal->updataHot("", "2");
        vcEndTotal->Activity_id = activity_id;
        addPage(vcEndTotal, {w, 0, w, h - 64});
        // Until the first page change the status bar scrolls the awarded list only.
        if (vcEndReward->endRewardTableView) vcEndReward->endRewardTableView->setScrollsToTop(true);
        if (vcEndTotal->endTotalCollectionView) vcEndTotal->endTotalCollectionView->setScrollsToTop(false);
        // totalOrReward is read as an integer: "1" opens on the awarded page, while "0" moves to
        // the all-entries page without animation.
        if (base::integerValue(nlohmann::json(totalOrReward)) != 0) {
            currentIndex = 0;
        } else {
            currentIndex = 1;
            scrViewBackground->setContentOffset({w, 0}, false);
        }
    } else {
        vcIngNew = std::make_shared<EndWorksTotalVC>();
        vcIngNew->updataHot("0", "1");
        vcIngNew->Activity_id = activity_id;
        // The running pages are kBottomHeight shorter so that the join/review bar does not cover
        // their foot.
        addPage(vcIngNew, {0, 0, w, h - 64 - kBottomHeight});
        vcIngHot = std::make_shared<EndWorksTotalVC>();
        vcIngHot->updataHot("1", "1");
        vcIngHot->Activity_id = activity_id;
        addPage(vcIngHot, {w, 0, w, h - 64 - kBottomHeight});
        // A running activity always opens on its newest page, whatever totalOrReward says.
        currentIndex = 0;
    }
    // Title colours only: the status-bar setting of the finished layout changes at the first page change.
    rewardButton->setTitleColor(currentIndex == 0 ? colorWithHex(0xF57B6E) : gfx::Color::black(), ui::ControlStateNormal);
    totoalButton->setTitleColor(currentIndex == 1 ? colorWithHex(0xF57B6E) : gfx::Color::black(), ui::ControlStateNormal);
    view()->setBackgroundColor(colorWithHex(0xEFEFF4));
    scrViewBackground->setBackgroundColor(gfx::Color::black());
    view()->bringSubviewToFront(bottomView.get());
}

void ActivityMainVC::addPage(const std::shared_ptr<ui::ViewController>& child, const gfx::Rect& frame) {
    // The child is added first, then its view is placed and inserted, and only then is it told it
    // has moved to this parent.
    addChildViewController(child);
    child->view()->setFrame(frame);
    scrViewBackground->addSubview(child->view());
    child->didMoveToParentViewController(this);
}

void ActivityMainVC::viewDidLayoutSubviews() {
    const double w = activityMainWidth();
    const double h = view()->bounds().height();
    // The bar sits at the foot, kBottomHeight tall, with the two buttons split like the home
    // page's: on 375 each is 165 wide.
    bottomView->setFrame({0, h - kBottomHeight, w, kBottomHeight});
    ingBottomView->setFrame({0, 0, w, kBottomHeight});
    canjiaButton->setFrame({15, 10, (w - 45) / 2, 40});
    pingshenButton->setFrame({30 + (w - 45) / 2, 10, (w - 45) / 2, 40});
}

void ActivityMainVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto tabs = AppState::shared().myTabController.lock()) tabs->tabBar()->setHidden(true);
}

void ActivityMainVC::updateButtonState() {
    rewardButton->setTitleColor(currentIndex == 0 ? colorWithHex(0xF57B6E) : gfx::Color::black(), ui::ControlStateNormal);
    totoalButton->setTitleColor(currentIndex == 1 ? colorWithHex(0xF57B6E) : gfx::Color::black(), ui::ControlStateNormal);
    // Only the finished layout switches scroll-to-top, so a status-bar tap scrolls just the page
    // on screen; the running pages keep their defaults.
    if (ifEnd) {
        if (vcEndReward && vcEndReward->endRewardTableView) vcEndReward->endRewardTableView->setScrollsToTop(currentIndex == 0);
        if (vcEndTotal && vcEndTotal->endTotalCollectionView) {
            vcEndTotal->endTotalCollectionView->setScrollsToTop(currentIndex == 1);
        }
    }
}

void ActivityMainVC::rewardBtnAction() {
    // Tapping the current title does nothing, which avoids a useless scroll.
    if (currentIndex == 0) return;
    currentIndex = 0;
    updateButtonState();
    scrViewBackground->setContentOffset({0, 0}, true);
}

void ActivityMainVC::totoalBtnAction() {
    if (currentIndex == 1) return;
    currentIndex = 1;
    updateButtonState();
    scrViewBackground->setContentOffset({activityMainWidth(), 0}, true);
}

void ActivityMainVC::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (&scrollView != scrViewBackground.get()) return;
    // The + 1 absorbs an offset a hair under a full page: on 375, an offset of 374.5 gives page 1,
    // and 374 or less gives page 0.
    currentIndex = scrollView.contentOffset().x + 1 > activityMainWidth() ? 1 : 0;
    updateButtonState();
}

bool ActivityMainVC::gestureRecognizerShouldBegin(ui::GestureRecognizer&) {
    auto nav = navigationController();
    // The back swipe only starts when there is a screen beneath this one to return to.
    return nav && nav->viewControllers().size() > 1;
}

void ActivityMainVC::pushLogin() { activities::pushEntryLogin(*this); }

void ActivityMainVC::canjiaBtnAction() {
    if (!ZpUser::currentZpUser()) {
        pushLogin();
        return;
    }
    // The id is checked from the activity_id text. Anything but 1 to 18 digits shows the not-ready
    // notice for 1.5 instead of the picker.
    const auto id = activityMainIdText(activity_id);
    if (!id) {
        TimedTextHUD::show(view().get(), "活动信息还没有加载好，请稍后再试", 1.5);
        return;
    }
    activities::presentJoinPicker(*this, *id, ActivityName);
}

void ActivityMainVC::pingshenBtnAction() {
    // Goes straight to openNextEntryToReview with this page, with no login check first.
    activities::openNextEntryToReview(self());
}

void ActivityMainVC::selfWorkBtnAction() {
    if (!ZpUser::currentZpUser()) {
        pushLogin();
        return;
    }
    auto mine = std::make_shared<MyWorkViewController>();
    mine->hd_id = activity_id;
    // The work status follows the layout: "2" for a finished activity, "1" for a running one, the
    // same second argument the pages get from updataHot.
    mine->work_status = ifEnd ? "2" : "1";
    if (auto nav = navigationController()) nav->pushViewController(mine, true);
}

void ActivityMainVC::backBtnAction() {
    // Pops only this page, and only while it is on the navigation stack.
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}
