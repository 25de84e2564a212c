/*
 * Sets up the topic-content container in three steps. viewDidLoad builds the two child pages from
 * the screen registry, makes the pager and fills the navigation item. Each viewWillAppear then
 * places the children and configures the pager again. viewDidAppear adds the cover view once and
 * tries the pushed topic. The children report back through the delegate protocols, and those
 * requests become segues whose sender is an int64_t id or a shared Result. prepareForSegue unpacks
 * that sender into key-value properties of the destination.
 */
#include "home_earlier/first_generation/ZPNewTopicContentVC.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "home_earlier/first_generation/ZPMinePageVC.h"
#include "home_earlier/first_generation/ZPVidOraVC.h"
#include "model/LegacyRecords.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

ZPNewTopicContentVC::ZPNewTopicContentVC() = default;
ZPNewTopicContentVC::~ZPNewTopicContentVC() = default;

// shared_from_this requires this controller to be owned by a shared_ptr already. viewDidLoad,
// viewWillAppear and viewDidAppear all call it to bind delegates and actions.
std::shared_ptr<ZPNewTopicContentVC> ZPNewTopicContentVC::self() {
    return std::static_pointer_cast<ZPNewTopicContentVC>(shared_from_this());
}

// Examples: "42" gives 42. "0", "-5", "+5", "12ab", "" and a number too large for int64_t all give
// nothing, because of the sign check, a from_chars error, leftover characters or id <= 0.
std::optional<int64_t> ZPNewTopicContentVC::pushedTopicId(std::string_view text) {
    int64_t id = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, id);
    if (text.empty() || text.front() == '-' || error != std::errc() || stop != end || id <= 0) return std::nullopt;
    return id;
}

void ZPNewTopicContentVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // A controller not made from a storyboard has no storyboard name and falls back to "Main".
    const std::string storyboard = storyboardName().empty() ? kStoryboard : storyboardName();
    auto& registry = ui::ScreenRegistry::shared();
    const auto me = self();
    // The dynamic cast leaves the pointer null when the registry has no such screen or returns
    // another type. Every later use of zpNewEliteTVC checks for null.
    zpNewEliteTVC = std::dynamic_pointer_cast<ZPNewEliteTVC>(registry.make(storyboard, ZPNewEliteTVC::kIdentifier));
    if (zpNewEliteTVC) {
        // This container asks the featured list for parameter "1" with its header. ZPVidOraVC uses
        // the same list with "2" and no header.
        zpNewEliteTVC->param = "1";
        zpNewEliteTVC->isNeedHeader = true;
        zpNewEliteTVC->myDelegate = std::static_pointer_cast<ZPNewEliteTVCProtocol>(me);
    }
    zpMinePageVC = std::dynamic_pointer_cast<ZPMinePageVC>(registry.make(storyboard, "ZPMinePageVC"));
    if (zpMinePageVC) zpMinePageVC->delegate = std::static_pointer_cast<ZPVidOraVCProtocol>(me);

    // The scene: the pager filling the screen, the page buttons and the refresh button.
    first_generation_container::styleNavigationBar(*this);
    view()->setBackgroundColor(gfx::Color::fromHex(0xEFEFF4));
    // Sized to the view's bounds as they are at load time. viewWillAppear lays the pages out
    // against this frame.
    myScrollContent = std::make_shared<ui::ScrollView>(view()->bounds());
    view()->addSubview(myScrollContent);
    // The segment bar's buttons carry tags 1 and 2, but here each gets its own action rather than
    // a tag lookup.
    auto segments = first_generation_container::makeSegmentBar("话题", "我的");
    myNaviHeader = segments.bar;
    myHeadHorizLineLab = segments.underline;
    segments.first->addTarget(ui::ControlEventTouchUpInside,
                              base::weakly(me, [](ZPNewTopicContentVC& vc, ui::Control&) { vc.clickToday(); }));
    segments.second->addTarget(ui::ControlEventTouchUpInside,
                               base::weakly(me, [](ZPNewTopicContentVC& vc, ui::Control&) { vc.clickHot(); }));
    navigationItem().setTitleView(segments.bar);
    auto fresh = std::make_shared<ui::BarButtonItem>(
        "刷新", ui::BarButtonItemStyle::Plain, base::weakly(me, [](ZPNewTopicContentVC& vc, ui::BarButtonItem&) { vc.clickFresh(); }));
    navigationItem().setRightBarButtonItem(fresh);
    // The navigation item holds the button itself, so only a weak reference is kept here.
    clickFreshItem = fresh;
}

// Runs on every appearance. addChildViewController is skipped once the child already belongs here,
// while the frame, the subview insertion and the didMove call are repeated each time. A null
// child, as when the registry made nothing, is ignored.
void ZPNewTopicContentVC::displayContentController(const std::shared_ptr<ui::ViewController>& child,
                                                   const gfx::Rect& frame) {
    if (!child) return;
    if (child->parentViewController().get() != this) addChildViewController(child);
    child->view()->setFrame(frame);
    myScrollContent->addSubview(child->view());
    child->didMoveToParentViewController(this);
}

void ZPNewTopicContentVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The page buttons are in the bar, also when the screen below hides it.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    first_generation_container::styleNavigationBar(*this);
    const double W = ui::Device::screenSize().width;
    // Both pages are given full-size frames first. Only their width and height survive the
    // repositioning below.
    displayContentController(zpNewEliteTVC, myScrollContent->frame());
    displayContentController(zpMinePageVC, view()->frame());
    // Under a translucent bar the pages sit 64 points up, where the pager's top inset brings
    // them back below the bar; under an opaque bar there is no inset to make up for.
    const double cover = first_generation_container::topBarCover(*this);
    if (zpNewEliteTVC) {
        const gfx::Rect frame = zpNewEliteTVC->view()->frame();
        zpNewEliteTVC->view()->setFrame({0, -cover, frame.width(), frame.height()});
    }
    if (zpMinePageVC) {
        const gfx::Rect frame = zpMinePageVC->view()->frame();
        // Page 1 starts one screen width to the right, so a paging scroll of exactly W shows it.
        // It sits 44 points higher than page 0.
        zpMinePageVC->view()->setFrame({W, -cover - 44, frame.width(), frame.height()});
    }
    myScrollContent->setPagingEnabled(true);
    myScrollContent->setBounces(false);
    // Two screen widths by zero height: the pager scrolls only horizontally, and paging stops at
    // offsets 0 and W.
    myScrollContent->setContentSize({2 * W, 0});
    // Makes this controller the pager's delegate, so scrolling moves the underline through
    // scrollViewDidScroll.
    myScrollContent->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self()));
    myScrollContent->setShowsHorizontalScrollIndicator(false);
    myScrollContent->setShowsVerticalScrollIndicator(false);
}

void ZPNewTopicContentVC::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The cover view is created on the first appearance only. Later appearances reuse it, and
    // hideCoverView toggles it.
    if (!appearedOnce_) {
        appearedOnce_ = true;
        // Over the right edge of the banner band; it takes the touches that land on it.
        const double W = ui::Device::screenSize().width;
        // Example for a 320-point screen: x 280, y 64, 40 wide and 240 tall, which is the right
        // eighth of a square band below a 64-point top.
        rightCoverView = std::make_shared<ui::View>(gfx::Rect(W - W / 8, 64, W / 8, 0.75 * W));
        rightCoverView->setUserInteractionEnabled(true);
        view()->addSubview(rightCoverView);
    }
    // Runs on every appearance, so a topic id stored while the screen was away opens the next time
    // it comes back.
    openPushedTopic();
}

void ZPNewTopicContentVC::openPushedTopic() {
    auto& defaults = base::UserDefaults::standard();
    const auto value = defaults.objectForKey(kTopicPushKey);
    // With no value, a non-string value or an empty string, the method returns before the removal
    // below, so such a key stays in the defaults.
    if (!value || !value->is_string() || value->get<std::string>().empty()) {
        base::Log::line("没有话题push");
        return;
    }
    base::Log::line("有话题push");
    // Consumed once: a text that names no topic goes too, or it would be tried at every
    // appearance.
    if (auto id = pushedTopicId(value->get<std::string>())) performSegueWithIdentifier("segueNewTopicToDetail", std::any{*id});
    // The key is removed whether or not the text parsed, and synchronize then writes the defaults.
    defaults.removeObjectForKey(kTopicPushKey);
    defaults.synchronize();
}

// ---- pages

void ZPNewTopicContentVC::clickToday() {
    // Animated scroll to page 0. The y offset is the negative bar cover, so the content stays
    // under the translucent bar's inset rather than moving behind the bar.
    myScrollContent->setContentOffset({0, -first_generation_container::topBarCover(*this)}, true);
}

void ZPNewTopicContentVC::clickHot() {
    // Page 1 starts at one screen width, which matches the content size of 2W set in
    // viewWillAppear.
    myScrollContent->setContentOffset({ui::Device::screenSize().width, -first_generation_container::topBarCover(*this)}, true);
}

void ZPNewTopicContentVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Only the pager moves the underline, and only once both parts of the segment bar exist.
    if (&scrollView != myScrollContent.get() || !myHeadHorizLineLab || !myNaviHeader) return;
    const gfx::Rect line = myHeadHorizLineLab->frame();
    const double x = first_generation_container::underlineX(myNaviHeader->frame().width(), line.width(),
                                                            scrollView.contentOffset().x, scrollView.contentSize().width);
    myHeadHorizLineLab->setFrame({x, line.y(), line.width(), line.height()});
}

void ZPNewTopicContentVC::clickFresh() {
    const double width = view()->frame().width();
    if (!myScrollContent || width == 0) return;
    // Truncating division picks the page, so a pager stopped mid-scroll at 0.6W counts as page 0.
    // A zero view width returns early above to avoid dividing by zero. Offsets of 2W or more match
    // neither branch.
    const auto page = static_cast<long>(myScrollContent->contentOffset().x / width);
    if (page == 0) {
        if (zpNewEliteTVC) zpNewEliteTVC->setupRefresh();
    } else if (page == 1) {
        if (zpMinePageVC) zpMinePageVC->clickRefresh();
    }
}

// ---- the featured list's requests

void ZPNewTopicContentVC::jumpTopicDetail(int64_t themeId) {
    // The int64_t sender is read in prepareForSegue, which sets themeID on the topic detail.
    performSegueWithIdentifier("segueNewTopicToDetail", std::any{themeId});
}

// The push happens only when there is a navigation controller and the registry makes the detail
// screen. Otherwise nothing happens.
void ZPNewTopicContentVC::jumpVidOraDetail(int64_t vidOraId) { first_generation_container::pushVidOraDetailNew(*this, vidOraId); }

void ZPNewTopicContentVC::hideCoverView(bool hide) {
    // Before the first viewDidAppear the cover does not exist, so the request is ignored.
    if (rightCoverView) rightCoverView->setHidden(hide);
}

// ---- the mine feed's requests

void ZPNewTopicContentVC::jumpListDetailWithVidOraData(const std::shared_ptr<Result>& vidOra) {
    if (!vidOra) return;
    // prepareForSegue passes this shared Result on as currentVidOra.
    performSegueWithIdentifier("segueToCommentDetail", std::any{vidOra});
}

// The post's topic opens as a featured topic does (the feed's comment button asks for it).
void ZPNewTopicContentVC::jumpToTopicWithVidOraData(const std::shared_ptr<Result>& vidOra) {
    // A theme id of zero or less opens nothing.
    if (vidOra && vidOra->theme_id.integerValue() > 0) jumpTopicDetail(vidOra->theme_id.integerValue());
}

void ZPNewTopicContentVC::jumpToTopicWithThemeData(const std::shared_ptr<Result>& theme) {
    // Here the post's own xx_id is taken as the topic id, not its theme_id.
    if (theme && theme->xx_id.integerValue() > 0) jumpTopicDetail(theme->xx_id.integerValue());
}

// Handles two cases. The comment-detail segue takes a Result. Every other identifier takes a topic
// id, as a number or as text, so any segue given a numeric sender gets themeID.
void ZPNewTopicContentVC::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    const auto& destination = segue.destinationViewController();
    if (segue.identifier() == "segueToCommentDetail") {
        const auto* post = std::any_cast<std::shared_ptr<Result>>(&sender);
        // A sender of another type still reaches the line below, so the pushed screen hides the
        // bottom bar without currentVidOra being set.
        if (post) ui::setValueForKey(destination.get(), "currentVidOra", std::any{*post});
        destination->setHidesBottomBarWhenPushed(true);
        return;
    }
    // A topic id, as a number or its decimal text.
    std::optional<int64_t> id;
    int64_t number = 0;
    // Numeric senders, such as the int64_t from jumpTopicDetail and openPushedTopic, are read here
    // first.
    if (ui::anyValue(sender, number)) {
        id = number;
    } else if (const auto* text = std::any_cast<std::string>(&sender)) {
        // Text goes through the same rules as the pushed value, so "0" or "abc" give no id.
        id = pushedTopicId(*text);
    }
    // Without an id the destination is left untouched, and the bottom bar is not hidden either.
    if (!id) return;
    ui::setValueForKey(destination.get(), "themeID", std::any{*id});
    destination->setHidesBottomBarWhenPushed(true);
}
