/*
 * Shared helpers for both first-generation containers, plus ZPVidOraVC, a two-page horizontal
 * pager. The helpers cover the segment bar and its underline position, the bar style, the bar's
 * cover height and the post-detail push. Page 0 is the elite article page and page 1 the featured
 * list. The pages call back into ZPVidOraVC for navigation and HUD messages. While the container
 * is on screen, a repeating timer polls for login. Once the user is logged in, it requests two
 * check-in states, and each reply shows a reminder picture over the window. A reminder arriving
 * while another shows is remembered, then shown after a cancel. shownReminder_ and isShowingMark
 * keep closes and new showings from clearing each other's state.
 */
#include "home_earlier/first_generation/ZPVidOraVC.h"

#include <nlohmann/json.hpp>

#include "home_earlier/first_generation/ZPEliteArticleVC.h"
#include "home_earlier/first_generation/ZPMinePageVC.h"
#include "model/AppState.h"
#include "model/LegacyRecords.h"
#include "model/ZPCartoonGroup.h"
#include "model/ZPUserMarkState.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "service/ZPMarkUtil.h"

namespace first_generation_container {

namespace {
// Makes a bar 160 × 44 made of two 80-point buttons, with a 2-point underline at y 42.
constexpr double kSegmentButtonWidth = 80;
constexpr double kSegmentBarHeight = 44;
constexpr double kUnderlineHeight = 2;
}  // namespace

// The factor 2 × offset / content is 0 at page 0 and 1 at page 1 when the content is two pages
// wide, so the line slides from 0 to barWidth − lineWidth. The float cast rounds the result to
// float precision. Zero content width gives 0 instead of a division by zero.
double underlineX(double barWidth, double lineWidth, double offsetX, double contentWidth) {
    if (contentWidth == 0) return 0;
    return static_cast<float>((barWidth - lineWidth) * (2 * offsetX / contentWidth));
}

// The detail screen is made before the navigation check. The method returns false without pushing
// when either the navigation controller or the screen is missing. The post id reaches the screen
// through key-value coding as "vidOra_id".
bool pushVidOraDetailNew(ui::ViewController& from, int64_t vidOraId) {
    auto nav = from.navigationController();
    auto detail = ui::ScreenRegistry::shared().make("Main", "sbZpVidOraDetailNew");
    if (!nav || !detail) return false;
    ui::setValueForKey(detail.get(), "vidOra_id", std::any{vidOraId});
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(detail, true);
    return true;
}

SegmentBar makeSegmentBar(const std::string& firstTitle, const std::string& secondTitle) {
    SegmentBar segments;
    segments.bar = std::make_shared<ui::View>(gfx::Rect(0, 0, 2 * kSegmentButtonWidth, kSegmentBarHeight));
    segments.first = std::make_shared<ui::Button>(gfx::Rect(0, 0, kSegmentButtonWidth, kSegmentBarHeight));
    segments.second =
        std::make_shared<ui::Button>(gfx::Rect(kSegmentButtonWidth, 0, kSegmentButtonWidth, kSegmentBarHeight));
    // Tags 1 and 2 give the page index plus one. ZPVidOraVC::topBarSegmentTouched turns the tag
    // back into an offset.
    long tag = 1;
    // The initializer list holds copies of the two shared pointers, so the buttons changed here
    // are the ones stored in segments.
    for (auto& [button, title] : {std::pair{segments.first, firstTitle}, std::pair{segments.second, secondTitle}}) {
        button->setTag(tag++);
        button->setTitle(title, ui::ControlStateNormal);
        button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
        segments.bar->addSubview(button);
    }
    // The underline starts under the first button. underlineX later moves only its x.
    segments.underline = std::make_shared<ui::Label>(
        gfx::Rect(0, kSegmentBarHeight - kUnderlineHeight, kSegmentButtonWidth, kUnderlineHeight));
    segments.underline->setBackgroundColor(gfx::Color::white());
    segments.bar->addSubview(segments.underline);
    return segments;
}

// Without a navigation controller nothing is styled. The bar belongs to the navigation controller,
// so both containers apply the style again on every appearance.
void styleNavigationBar(ui::ViewController& container) {
    auto nav = container.navigationController();
    if (!nav) return;
    auto bar = nav->navigationBar();
    bar->setBackgroundImage(gfx::Image::named("NavigationBar-Backgroud"));
    bar->setTitleTextAttributes({gfx::Color::white(), std::nullopt});
    bar->setTintColor(gfx::Color::white());
}

// Gives 0 with no navigation controller, a hidden bar, an opaque bar, or a view not extended under
// the top edge. Otherwise it gives the bar's bottom edge: a bar at y 20 that is 44 high gives 64.
double topBarCover(ui::ViewController& container) {
    auto nav = container.navigationController();
    if (!nav || nav->isNavigationBarHidden()) return 0;
    const auto& bar = nav->navigationBar();
    if (!bar->isTranslucent() || !(container.edgesForExtendedLayout() & ui::RectEdgeTop)) return 0;
    return bar->frame().maxY();
}

}  // namespace first_generation_container

namespace {

// The reminder picture's share of the screen (13/18 of the width, 201/368 of the height).
constexpr double kTipWidthShare = 0.7222222;
constexpr double kTipHeightShare = 0.5461956;
// The side of each square count label on the second reminder picture.
constexpr double kTipLabelSize = 15;

// Uses the frame, so the centre is in the superview's coordinates, not the view's own.
gfx::Point viewCentre(const ui::View& view) {
    const gfx::Rect frame = view.frame();
    return {frame.x() + frame.width() / 2, frame.y() + frame.height() / 2};
}

}  // namespace

ZPVidOraVC::ZPVidOraVC() = default;

// The timers are invalidated explicitly, since a scheduled timer is not stopped just by dropping
// the pointer here.
ZPVidOraVC::~ZPVidOraVC() {
    if (glTimer) glTimer->invalidate();
    if (nextMarkTimer) nextMarkTimer->invalidate();
    // The reminder's buttons answer to this container: without it the picture could never be
    // closed, so it goes with it.
    if (myTipImgView) myTipImgView->removeFromSuperview();
    if (myBlackView) myBlackView->removeFromSuperview();
}

std::shared_ptr<ZPVidOraVC> ZPVidOraVC::self() { return std::static_pointer_cast<ZPVidOraVC>(shared_from_this()); }

// ---- building the pages

void ZPVidOraVC::viewDidLoad() {
    // Builds both pages inside the paging scroll view, binds this controller as their delegate and
    // HUD, then fills the navigation item. The children are placed once here, unlike the
    // topic-content container, which places them on each appearance.
    ui::ViewController::viewDidLoad();
    const std::string storyboard = storyboardName().empty() ? kStoryboard : storyboardName();
    auto& registry = ui::ScreenRegistry::shared();
    const auto me = self();
    const double w = view()->bounds().width();
    const double h = view()->bounds().height();

    zpNewEliteTVC = std::dynamic_pointer_cast<ZPNewEliteTVC>(registry.make(storyboard, ZPNewEliteTVC::kIdentifier));
    if (zpNewEliteTVC) {
        // Parameter "2" without the header: the featured list here is page 1, and it has no
        // banner.
        zpNewEliteTVC->param = "2";
        zpNewEliteTVC->isNeedHeader = false;
        zpNewEliteTVC->myDelegate = std::static_pointer_cast<ZPNewEliteTVCProtocol>(me);
    }
    // Resets the tick count that decides when the login poll gives up.
    glTimerCount = 0;

    auto scene = std::make_shared<ui::ScrollView>(view()->frame());
    scene->setBounces(false);
    scene->setShowsHorizontalScrollIndicator(false);
    scene->setPagingEnabled(true);
    scene->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(me));
    // Two view widths and zero height, so the pager scrolls only horizontally.
    scene->setContentSize({2 * w, 0});
    scene->setBackgroundColor(gfx::Color::pattern(gfx::Image::named("NavigationBar-Backgroud")));
    // The view is measured before the bars take their share; the pager and the post page follow
    // its height, so the page's comment box stays at the visible bottom.
    scene->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(scene);
    // mainScene only observes the pager, which the view keeps as a subview. Every use locks it and
    // returns when it is gone.
    mainScene = scene;

    eliteListVC = std::dynamic_pointer_cast<ZPEliteArticleVC>(registry.make(storyboard, "ZPEliteArticleVC"));
    myPageVC = std::dynamic_pointer_cast<ZPMinePageVC>(registry.make(storyboard, "ZPMinePageVC"));
    // Both pages get weak references back, so they do not keep the container alive.
    const std::weak_ptr<ZPVidOraVCProtocol> delegate = std::static_pointer_cast<ZPVidOraVCProtocol>(me);
    const std::weak_ptr<HUDDelegate> hud = std::static_pointer_cast<HUDDelegate>(me);
    if (eliteListVC) {
        eliteListVC->delegate = delegate;
        eliteListVC->hud = hud;
    }
    if (myPageVC) {
        myPageVC->delegate = delegate;
        myPageVC->hud = hud;
    }

    // The pages start under the navigation bar: the paging area's top inset takes them down.
    double barHeight = 44;
    if (auto nav = navigationController()) barHeight = nav->navigationBar()->frame().height();
    const double t = -barHeight;

    // Page 0 sits where page 1 does, at the top of the paging area: a page's table here gets
    // no inset of its own under the bar, so shifting it up by the bar's height (as for a table
    // that insets itself) would hide its first row under the bar.
    auto page0 = std::make_shared<ui::View>(gfx::Rect(0, t + 44, w, h - heightOfTopArea));
    page0->setAutoresizingMask(ui::FlexibleHeight);
    if (eliteListVC) {
        addChildViewController(eliteListVC);
        // The elite page fills page0 and resizes with it, and page0 itself follows the pager's
        // height.
        eliteListVC->view()->setFrame(page0->bounds());
        eliteListVC->view()->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        page0->addSubview(eliteListVC->view());
        eliteListVC->didMoveToParentViewController(this);
    }
    scene->addSubview(page0);

    auto page1 = std::make_shared<ui::View>(gfx::Rect(w, t + 44, w, h - heightOfTopArea));
    if (zpNewEliteTVC) {
        // The featured list's frame is fixed at h − 88 with no resizing mask, unlike page 0.
        zpNewEliteTVC->view()->setFrame({0, 0, w, h - 88});
        addChildViewController(zpNewEliteTVC);
        page1->addSubview(zpNewEliteTVC->view());
        zpNewEliteTVC->didMoveToParentViewController(this);
    }
    // Along the list's bottom edge, where the tab bar goes.
    auto bottom = std::make_shared<ui::View>(gfx::Rect(0, h - 88, w, 64));
    bottom->setBackgroundColor(gfx::Color::white());
    page1->addSubview(bottom);
    scene->addSubview(page1);

    // The segment bar in the navigation bar, and the refresh button beside it.
    first_generation_container::styleNavigationBar(*this);
    auto segments = first_generation_container::makeSegmentBar("精选", "话题");
    myHeaderChooseView = segments.bar;
    myBtnBottomLab = segments.underline;
    topBtn1 = segments.first;
    topBtn2 = segments.second;
    // Both buttons share one handler. The sender's tag picks the page.
    for (const auto& button : {segments.first, segments.second}) {
        button->addTarget(ui::ControlEventTouchUpInside, base::weakly(me, [](ZPVidOraVC& vc, ui::Control& sender) {
                              vc.topBarSegmentTouched(static_cast<const ui::Button&>(sender));
                          }));
    }
    navigationItem().setTitleView(segments.bar);
    navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
        "刷新", ui::BarButtonItemStyle::Plain, base::weakly(me, [](ZPVidOraVC& vc, ui::BarButtonItem&) { vc.clickRefresh(); })));

    // Registers this controller in the shared app state as myVidOraVC.
    AppState::shared().myVidOraVC = std::static_pointer_cast<ui::ViewController>(me);
}

// ---- appearance

void ZPVidOraVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Each appearance clears "backFromCamera" and shows the tab bar and navigation bar again.
    base::UserDefaults::standard().setBool("backFromCamera", false);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    first_generation_container::styleNavigationBar(*this);
}

void ZPVidOraVC::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (myBtnBottomLab) {
        myBtnBottomLab->setHidden(true);
        // The underline is hidden while it is placed for the pager's current offset, then shown
        // again.
        placeUnderline();
        myBtnBottomLab->setHidden(false);
    }
    // The elite page's comment box follows the keyboard while the container is on screen.
    auto& center = base::NotificationCenter::defaultCenter();
    const std::weak_ptr<ZPEliteArticleVC> page = eliteListVC;
    // The observers capture the page weakly, so they do not keep it alive. The tokens are kept in
    // members and dropped in viewWillDisappear.
    keyboardShow_ = center.addObserver(ui::Keyboard::WillShowNotification, [page](const base::Notification& n) {
        if (auto elite = page.lock()) elite->keyboardWillShow(n);
    });
    keyboardHide_ = center.addObserver(ui::Keyboard::WillHideNotification, [page](const base::Notification& n) {
        if (auto elite = page.lock()) elite->keyboardWillHide(n);
    });
    // Any running poll is stopped first, so repeated appearances never leave two timers running.
    stopTipTimer();
    // Repeats every kTipTimerInterval until the user is logged in or the give-up count is reached.
    glTimer = base::Timer::scheduled(kTipTimerInterval, true,
                                     base::weakly(self(), [](ZPVidOraVC& vc, base::Timer&) { vc.checkLoginAndShowTip(); }));
}

void ZPVidOraVC::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    stopTipTimer();
    keyboardShow_.reset();
    keyboardHide_.reset();
}

void ZPVidOraVC::stopTipTimer() {
    if (glTimer) glTimer->invalidate();
    // Invalidating stops the run loop from firing it, and resetting lets the next appearance start
    // a new timer.
    glTimer.reset();
}

// ---- paging

void ZPVidOraVC::placeUnderline() {
    auto scene = mainScene.lock();
    if (!scene || !myBtnBottomLab || !myHeaderChooseView) return;
    const gfx::Rect line = myBtnBottomLab->frame();
    const double x = first_generation_container::underlineX(myHeaderChooseView->frame().width(), line.width(),
                                                            scene->contentOffset().x, scene->contentSize().width);
    myBtnBottomLab->setFrame({x, line.y(), line.width(), line.height()});
}

void ZPVidOraVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    auto scene = mainScene.lock();
    if (scene.get() != &scrollView) return;
    placeUnderline();
}

void ZPVidOraVC::clickRefresh() {
    auto scene = mainScene.lock();
    const double width = view()->frame().width();
    if (!scene || width == 0) return;
    // Truncation picks the page: an offset of 0.6 × width counts as page 0. A zero width returns
    // early above.
    const auto page = static_cast<long>(scene->contentOffset().x / width);
    if (page == 0) {
        if (eliteListVC) eliteListVC->clickRefresh();
    } else if (page == 1) {
        if (zpNewEliteTVC) zpNewEliteTVC->setupRefresh();
    }
}

void ZPVidOraVC::topBarSegmentTouched(const ui::Button& button) {
    auto scene = mainScene.lock();
    if (!scene) return;
    // Tag 1 gives x 0 and tag 2 gives x = width. The current y offset is kept, so only the page
    // changes.
    const double x = view()->frame().width() * static_cast<double>(button.tag() - 1);
    scene->setContentOffset({x, scene->contentOffset().y}, true);
}

void ZPVidOraVC::picSaved() { showHUDwithMessage("图片已保存"); }

// ---- the pages' overlays

void ZPVidOraVC::showHUD() {
    // The HUD is made lazily and reused until a text message replaces it. It is added to the view
    // again on each showing because it removes itself when hidden.
    if (!userHUD) {
        userHUD = std::make_shared<ui::ProgressHUD>(view().get());
        userHUD->setRemoveFromSuperViewOnHide(true);
    }
    view()->addSubview(userHUD);
    userHUD->show(true);
}

void ZPVidOraVC::hideHUD() {
    if (userHUD) userHUD->hide(true);
}

void ZPVidOraVC::showHUDwithMessage(const std::string& message) {
    // An empty message only hides any HUD that is showing.
    if (message.empty()) {
        hideHUD();
        return;
    }
    if (!userHUD) {
        userHUD = std::make_shared<ui::ProgressHUD>(view().get());
        userHUD->setRemoveFromSuperViewOnHide(true);
    }
    view()->addSubview(userHUD);
    userHUD->setMode(ui::ProgressHUDMode::Text);
    userHUD->setLabelText(message);
    userHUD->setYOffset(0);
    userHUD->show(false);
    // The text shows at once and hides with animation after kMessageDuration. Removal on hide
    // takes it off the view.
    userHUD->hide(true, kMessageDuration);
    // The message hides itself; the next overlay is a new one.
    userHUD.reset();
}

// ---- the pages' navigation

void ZPVidOraVC::jumpListDetailWithVidOraData(const std::shared_ptr<Result>& vidOra) {
    if (!vidOra) return;
    // The result of the push is ignored. The post's xx_id is used as the detail's id.
    first_generation_container::pushVidOraDetailNew(*this, vidOra->xx_id.integerValue());
}

void ZPVidOraVC::jumpToTopicWithVidOraData(const std::shared_ptr<Result>& vidOra) {
    if (!vidOra) return;
    performSegueWithIdentifier("segueFromVidOraToTopic", std::any{vidOra});
}

void ZPVidOraVC::jumpToTopicWithThemeData(const std::shared_ptr<Result>& theme) {
    if (!theme) return;
    // A new Result carrying only theme_id, filled from the theme's xx_id. prepareForSegue can then
    // read theme_id the same way for posts and themes.
    auto topic = std::make_shared<Result>();
    topic->theme_id = theme->xx_id;
    performSegueWithIdentifier("segueFromVidOraToTopic", std::any{topic});
}

void ZPVidOraVC::jumpToCartoonWithCartoon(const std::shared_ptr<ZPCartoonGroup>& cartoon) {
    // The reader is made before the navigation check. Without either, nothing is pushed and the
    // flag below is not set.
    auto reader = ui::ScreenRegistry::shared().make("Main", "ListDetailVC");
    auto nav = navigationController();
    if (!reader || !nav) return;
    ui::setValueForKey(reader.get(), "cartoonGroup", std::any{cartoon});
    // Set just before the push, for the screens that read "returnTTNotRefresh".
    base::UserDefaults::standard().setBool("returnTTNotRefresh", true);
    nav->pushViewController(reader, true);
}

void ZPVidOraVC::jumpTopicDetail(int64_t themeId) { performSegueWithIdentifier("segueNewTopicToDetail", std::any{themeId}); }

// The featured list sends it only with its banner, which it has not here; the post opens as
// the topic-content container opens it.
void ZPVidOraVC::jumpVidOraDetail(int64_t vidOraId) { first_generation_container::pushVidOraDetailNew(*this, vidOraId); }

void ZPVidOraVC::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    auto* destination = segue.destinationViewController().get();
    const auto* post = std::any_cast<std::shared_ptr<Result>>(&sender);
    // A topic segue with a non-null Result takes its theme_id as themeID.
    if (segue.identifier() == "segueFromVidOraToTopic" && post && *post) {
        ui::setValueForKey(destination, "themeID", std::any{(*post)->theme_id.integerValue()});
        return;
    }
    if (segue.identifier() == "segueToCommentDetail" && post && *post) {
        ui::setValueForKey(destination, "currentVidOra", std::any{*post});
        return;
    }
    // Any other sender that holds a number, such as the int64_t from jumpTopicDetail, becomes
    // themeID. Other senders leave the destination untouched.
    int64_t number = 0;
    if (ui::anyValue(sender, number)) ui::setValueForKey(destination, "themeID", std::any{number});
}

// ---- daily check-in reminders

void ZPVidOraVC::checkLoginAndShowTip() {
    // Each tick counts. At kTipTimerGiveUpTicks the poll stops and the count restarts from 0, but
    // the login check below still runs on that last tick.
    ++glTimerCount;
    if (glTimerCount >= kTipTimerGiveUpTicks) {
        stopTipTimer();
        glTimerCount = 0;
    }
    // Needs both a logged-in user and the "notFirst" flag. The timer stops before the two requests
    // go out, so they are sent once per appearance.
    if (AppState::shared().glUserLogined && base::UserDefaults::standard().boolForKey("notFirst")) {
        stopTipTimer();
        base::Log::line("计时判断登录了");
        getNojoinRecMark();
        getNofinishRecMark();
    }
}

void ZPVidOraVC::getNojoinRecMark() {
    // Order 1 selects the plain reminder picture in addTipButtonsAndPicture, and order 2 the one
    // with counts.
    getRecMark("record_nojoin_date", "no_join", &ZPVidOraVC::glNoJoinState, "新上线打卡活动", 1);
}

void ZPVidOraVC::getNofinishRecMark() {
    getRecMark("record_nofinish_date", "no_finish", &ZPVidOraVC::glNoFinishState, "未完成的打卡提示", 2);
}

void ZPVidOraVC::getRecMark(const char* dayKey, const char* requestKey, std::shared_ptr<ZPUserMarkState> ZPVidOraVC::*state,
                            const char* text, int32_t order) {
    // Skips the request when ZPMarkUtil reports today as already marked for this day key.
    if (ZPMarkUtil::judgeTodayIsMarkedWithType(dayKey)) return;
    ZPMarkUtil::getRecMarkWithApi(
        "check_info", requestKey,
        base::weakly(self(), [state, text = std::string(text), order](ZPVidOraVC& vc, const std::shared_ptr<ZPUserMarkState>& reply) {
            if (!reply) return;
            vc.*state = reply;
            vc.tipShowWithStr(text, order);
        }));
}

void ZPVidOraVC::tipShowWithStr(const std::string& text, int32_t order) {
    // Only one reminder is remembered: a third arriving while one shows overwrites the second.
    if (isShowingMark) {
        saveTheNextMark = text;
        saveNextImageIndex = order;
        base::Log::line("已经有界面的蒙版了");
        return;
    }
    base::Log::line("弹出新的mark");
    isShowingMark = true;
    // Each showing gets a new number. closeTipView compares against it so that an earlier close
    // cannot clear a reminder shown later.
    shownReminder_ = ++reminderCount_;

    const gfx::Point centre = viewCentre(*view());
    // The whole window darkens: below an opaque bar the container's own view leaves the bar
    // (and its back button) uncovered.
    auto* window = ui::Window::keyWindow();
    // Without a key window the views are made and kept in the members, but they are never added to
    // any view.
    auto black = std::make_shared<ui::View>(window ? window->bounds() : view()->frame());
    black->setBackgroundColor(gfx::Color::black());
    black->setAlpha(0.65);
    // The picture grows from a zero-size point at the view's centre to the centred W × H frame.
    auto picture = std::make_shared<ui::ImageView>(gfx::Rect(centre.x, centre.y, 0, 0));
    picture->setUserInteractionEnabled(true);
    if (window) {
        window->addSubview(black);
        window->addSubview(picture);
    }
    myBlackView = black;
    myTipImgView = picture;

    const gfx::Size screen = ui::Device::screenSize();
    // Example for a 320 × 568 screen: W ≈ 231.1, H ≈ 310.2, X ≈ 44.4, Y ≈ 128.9.
    const double W = static_cast<float>(screen.width * kTipWidthShare);
    const double H = static_cast<float>(screen.height * kTipHeightShare);
    const double X = (screen.width - W) / 2;
    const double Y = (screen.height - H) / 2;
    ui::View::animate(
        kTipShowDuration, [picture, X, Y, W, H] { picture->setFrame({X, Y, W, H}); },
        // Views are held weakly by the animation's completion: it may outlive them.
        base::weakly(self(), [shown = std::weak_ptr<ui::ImageView>(picture), order, W, H](ZPVidOraVC& vc, bool) {
            // A reminder closed before it finished opening gets no buttons.
            if (!vc.myTipImgView || vc.myTipImgView != shown.lock()) return;
            vc.addTipButtonsAndPicture(order, W, H);
        }));
}

void ZPVidOraVC::addTipButtonsAndPicture(int32_t order, double W, double H) {
    const auto picture = myTipImgView;
    const auto me = self();
    // The bottom kTipButtonHeight strip of the picture splits in two: the left half cancels and
    // the right half opens the topic. Neither button gets a title or image here.
    auto cancel = std::make_shared<ui::Button>(gfx::Rect(0, H - kTipButtonHeight, W / 2, kTipButtonHeight));
    cancel->addTarget(ui::ControlEventTouchUpInside,
                      base::weakly(me, [](ZPVidOraVC& vc, ui::Control&) { vc.clickCancelTip(); }));
    auto jump = std::make_shared<ui::Button>(gfx::Rect(W / 2, H - kTipButtonHeight, W / 2, kTipButtonHeight));
    jump->addTarget(ui::ControlEventTouchUpInside,
                    base::weakly(me, [](ZPVidOraVC& vc, ui::Control&) { vc.clickJumpTopic(); }));
    picture->addSubview(cancel);
    picture->addSubview(jump);
    // An order other than 1 or 2 gets the buttons but no image.
    if (order == 1) {
        picture->setImage(gfx::Image::named("mark_normal_home"));
    } else if (order == 2) {
        picture->setImage(gfx::Image::named("mark_history_home"));
        // Without a stored state both counts show 0. The second label shows the remaining times,
        // needed − done.
        const int32_t done = glNoFinishState ? glNoFinishState->user_times : 0;
        const int32_t needed = glNoFinishState ? glNoFinishState->need_times : 0;
        const std::pair<gfx::Point, int32_t> counts[] = {
            {{W * 0.5418060, H * 0.4784411}, done},
            {{W * 0.2541806, H * 0.5497512}, needed - done},
        };
        for (const auto& [origin, value] : counts) {
            auto label = std::make_shared<ui::Label>(gfx::Rect(origin.x, origin.y, kTipLabelSize, kTipLabelSize));
            label->setText(std::to_string(value));
            label->setTextColor(gfx::Color::orange());
            label->setFont(gfx::Font::boldSystem(13));
            label->setTextAlignment(gfx::TextAlignment::Center);
            picture->addSubview(label);
        }
    }
}

void ZPVidOraVC::clickCancelTip() {
    base::Log::line("点击取消");
    // isShowingMark is cleared before closing, so a reminder arriving during the close animation
    // shows at once instead of being remembered.
    isShowingMark = false;
    closeTipView("");
    if (saveTheNextMark) {
        // Any pending timer is replaced, so only one delayed showing is ever scheduled.
        if (nextMarkTimer) nextMarkTimer->invalidate();
        nextMarkTimer = base::Timer::scheduled(kShowNextMarkDelay, false,
                                               base::weakly(self(), [](ZPVidOraVC& vc, base::Timer&) { vc.showNextMark(); }));
    }
}

void ZPVidOraVC::clickJumpTopic() {
    base::Log::line("点击进入贴贴");
    isShowingMark = false;
    closeTipView("jumpTopic");
}

// Clears the one-shot timer, then takes the "showNext" path of closeTipView, which animates
// nothing.
void ZPVidOraVC::showNextMark() {
    if (nextMarkTimer) nextMarkTimer->invalidate();
    nextMarkTimer.reset();
    // Only the remembered reminder comes up; one shown since then stays as it is.
    closeTipView("showNext");
}

// The tag chooses what happens after the close. "" closes only, "jumpTopic" closes then opens the
// reminder's topic, and "showNext" skips the close and shows the remembered reminder.
void ZPVidOraVC::closeTipView(const std::string& tag) {
    const auto me = self();
    // What follows the close: the topic of a reminder, or the remembered reminder.
    auto after = [tag](ZPVidOraVC& vc) {
        if (tag == "jumpTopic") {
            std::shared_ptr<ZPUserMarkState> state;
            // The no-join state's topic wins over the no-finish state's. A state without theme_id
            // is passed over.
            if (vc.glNoJoinState && vc.glNoJoinState->theme_id) {
                state = vc.glNoJoinState;
            } else if (vc.glNoFinishState && vc.glNoFinishState->theme_id) {
                state = vc.glNoFinishState;
            }
            if (state) {
                const int64_t themeId = base::integerValue(nlohmann::json(*state->theme_id));
                // The topic id is stored under "tip_join_mark" before the topic opens.
                base::UserDefaults::standard().setInteger("tip_join_mark", themeId);
                vc.jumpTopicDetail(themeId);
            }
            // Tab index 1 is selected even when neither state named a topic.
            if (auto tabs = AppState::shared().myTabController.lock()) tabs->setSelectedIndex(1);
        } else if (tag == "showNext" && vc.saveTheNextMark) {
            // Forget it first: shown over another reminder it is remembered again.
            const std::string text = *vc.saveTheNextMark;
            const int32_t order = vc.saveNextImageIndex;
            vc.saveTheNextMark.reset();
            vc.saveNextImageIndex = 0;
            vc.tipShowWithStr(text, order);
        }
    };
    // The remembered reminder after a cancel: the cancelled one has gone already, and one
    // shown since then is not this close's to take away.
    if (tag == "showNext") {
        after(*this);
        return;
    }
    const auto picture = myTipImgView;
    const auto black = myBlackView;
    // Records which reminder this close belongs to. The completion compares against it.
    const uint64_t closing = shownReminder_;
    // With nothing on screen, the follow-up runs at once with no animation.
    if (!picture || !black) {
        after(*this);
        return;
    }
    // Its buttons are spent: a second touch while it closes does nothing.
    picture->setUserInteractionEnabled(false);
    const gfx::Point centre = viewCentre(*view());
    ui::View::animate(
        kTipCloseDuration,
        [picture, black, centre] {
            // The picture shrinks back to the view's centre while it and the dark layer fade out.
            picture->setFrame({centre.x, centre.y, 0, 0});
            picture->setAlpha(0);
            black->setAlpha(0);
        },
        [weak = std::weak_ptr<ZPVidOraVC>(me), pictureGone = std::weak_ptr<ui::View>(picture),
         blackGone = std::weak_ptr<ui::View>(black), closing, after](bool) {
            // The views are removed even when the controller is already gone.
            if (auto view = pictureGone.lock()) view->removeFromSuperview();
            if (auto view = blackGone.lock()) view->removeFromSuperview();
            auto vc = weak.lock();
            if (!vc) return;
            // A reminder shown while this one closed stays on screen and counted.
            if (vc->shownReminder_ == closing) {
                vc->isShowingMark = false;
                vc->shownReminder_ = 0;
                vc->myTipImgView.reset();
                vc->myBlackView.reset();
            }
            // The follow-up runs even when a newer reminder is on screen. A "jumpTopic" close
            // still opens its topic.
            after(*vc);
        });
}
