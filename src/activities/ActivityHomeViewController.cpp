/*
 * Shows the current activity's home page and sends the user on to joining, reviewing, the entry
 * lists and the award page. viewDidLoad builds and wires the controls, then requestActivity asks
 * the service for the activity. shownOf turns the reply into a Shown on the worker, and
 * showActivity moves it into the labels, the description rows and resultDic. In resultDic, status
 * 1 shows the join/review bar and status 2 the awarded-entries button, while the id reaches the
 * actions through activityIdText. viewDidLayoutSubviews places everything from the screen width
 * and from explanViewHeigh, which layoutDescription sets.
 */
#include "activities/ActivityHomeViewController.h"

#include <cmath>

#include "activities/ActivityMainVC.h"
#include "activities/ActivityWebViewController.h"
#include "activities/EntryScreenParts.h"
#include "kit/ColorHex.h"
#include "kit/LabelContentSize.h"
#include "kit/TimedTextHUD.h"
#include "model/AppState.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebImage.h"
#include "service/ZPApiForActivity.h"

namespace {

constexpr const char* kActivityHomeTitle = "晒萌宠大赛";
constexpr const char* kActivityHomeNotReady = "活动信息还没有加载好，请稍后再试";

double activityHomeWidth() { return ui::Device::screenSize().width; }

// The reply's text as "%@" writes it: texts as they are, numbers in decimal. On the worker that
// read the reply.
std::string activityHomeText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "(null)";
    // Floats go through base::stringValue; other numbers and booleans are written as the integer
    // base::integerValue gives.
    if (value.is_number_float()) return base::stringValue(value);
    if (value.is_number() || value.is_boolean()) return std::to_string(base::integerValue(value));
    // Arrays and objects fall through to their JSON text.
    return value.dump();
}

std::shared_ptr<ui::Button> activityHomeButton(const std::string& title, const gfx::Color& background,
                                               const gfx::Color& titleColor) {
    // Every rounded button on the page comes from here with a 5-point corner radius; callers add
    // borders and targets themselves.
    auto button = std::make_shared<ui::Button>();
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(titleColor, ui::ControlStateNormal);
    button->setBackgroundColor(background);
    button->layer()->setCornerRadius(5);
    return button;
}

}  // namespace

ActivityHomeViewController::ActivityHomeViewController() { setHidesBottomBarWhenPushed(true); }

ActivityHomeViewController::~ActivityHomeViewController() = default;

std::shared_ptr<ActivityHomeViewController> ActivityHomeViewController::self() {
    // Works only once the page is already held by a shared_ptr, since it goes through
    // shared_from_this.
    return std::static_pointer_cast<ActivityHomeViewController>(shared_from_this());
}

void ActivityHomeViewController::viewDidLoad() {
    // Each control's handler captures this weak pointer, so a tap after the page is gone does
    // nothing and the handlers never keep the page alive.
    std::weak_ptr<ActivityHomeViewController> weak = self();
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);
    setTitle(kActivityHomeTitle);
    auto back = std::make_shared<ui::Button>(gfx::Rect{0, 0, 40, 40});
    back->setBackgroundColor(gfx::Color::clear());
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->setImage(gfx::Image::named("back_topic_blank"), ui::ControlStateHighlighted);
    back->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        auto vc = weak.lock();
        if (!vc) return;
        if (auto nav = vc->navigationController()) nav->popViewControllerIfOnStack(vc.get(), true);
    }, "backBtnAction");
    // The negative fixed space pulls the back button 10 points toward the screen's left edge.
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});

    // The layout: picture, period, description, the entries row and the award controls, and
    // the join/review bar at the foot.
    view()->setBackgroundColor(colorWithHex(0x2B2B3A));
    backImageView = std::make_shared<ui::ImageView>();
    backImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    backImageView->setClipsToBounds(true);
    backImageView->setBackgroundColor(colorWithHex(0x3A3A4C));
    view()->addSubview(backImageView);
    activityTimeLabel = std::make_shared<ui::Label>();
    activityTimeLabel->setFont(gfx::Font::system(14));
    activityTimeLabel->setTextColor(colorWithHex(0xF57B6E));
    view()->addSubview(activityTimeLabel);
    explanView = std::make_shared<ui::View>();
    view()->addSubview(explanView);
    allWorkButton = std::make_shared<ui::Button>();
    allWorkButton->setBackgroundColor(colorWithHex(0x3A3A4C));
    allWorkButton->layer()->setCornerRadius(5);
    allWorkButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->totalWorkBtnAction();
    }, "totalWorkBtnAction:");
    view()->addSubview(allWorkButton);
    allWorkLabel = std::make_shared<ui::Label>();
    allWorkLabel->setTextColor(gfx::Color::white());
    allWorkLabel->setFont(gfx::Font::system(15));
    allWorkLabel->setText("全部作品");
    // The label lies inside the button; with its interaction off, touches on it reach the button.
    allWorkLabel->setUserInteractionEnabled(false);
    allWorkButton->addSubview(allWorkLabel);
    endRewardButton = activityHomeButton("获奖作品", colorWithHex(0xF57B6E), gfx::Color::white());
    endRewardButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->endRewardBtnAction();
    }, "endRewardBtnAction:");
    // Hidden until showActivity reads the status, so the award entry point stays out of sight
    // before the activity is known.
    endRewardButton->setHidden(true);
    view()->addSubview(endRewardButton);
    workSetButton = activityHomeButton("奖项设置", gfx::Color::clear(), colorWithHex(0xF57B6E));
    workSetButton->layer()->setBorderColor(colorWithHex(0xF57B6E));
    workSetButton->layer()->setBorderWidth(1);
    workSetButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->workSetBtnAction();
    }, "workSetBtnAction:");
    view()->addSubview(workSetButton);
    bottomButton = std::make_shared<ui::View>();
    bottomButton->setBackgroundColor(gfx::Color::white());
    // Join and review likewise stay hidden until a status of 1 arrives.
    bottomButton->setHidden(true);
    view()->addSubview(bottomButton);
    joinButton = activityHomeButton("我要参加", colorWithHex(0xF57B6E), gfx::Color::white());
    joinButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->joinBtnAction();
    }, "joinBtnAction:");
    bottomButton->addSubview(joinButton);
    reviewButton = activityHomeButton("评审作品", gfx::Color::white(), colorWithHex(0x595757));
    reviewButton->layer()->setBorderColor(colorWithHex(0xDCDDDD));
    reviewButton->layer()->setBorderWidth(1);
    reviewButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->reviewBtnAction();
    }, "reviewBtnAction:");
    bottomButton->addSubview(reviewButton);

    requestActivity();
}

void ActivityHomeViewController::viewDidLayoutSubviews() {
    const double w = activityHomeWidth();
    const double h = view()->bounds().height();
    // The picture is half as tall as the screen is wide: on a 375-point screen it is 188 high
    // (187.5 rounded), the time label sits at 196 and the description at 224.
    const double pictureHeight = std::round(w * 0.5);
    backImageView->setFrame({0, 0, w, pictureHeight});
    activityTimeLabel->setFrame({15, pictureHeight + 8, w - 30, 20});
    explanView->setFrame({0, pictureHeight + 36, w, explanViewHeigh});
    // The rows below follow the description: with a 375-point screen and explanViewHeigh 90, the
    // entries button sits at 224 + 90 + 12 = 326 and the award buttons at 376.
    const double y = pictureHeight + 36 + explanViewHeigh + 12;
    allWorkButton->setFrame({15, y, w - 30, 40});
    allWorkLabel->setFrame({15, 0, w - 60, 40});
    // The paired buttons share w - 45 between 15-point margins and a 15-point gap: on 375 each is
    // 165 wide, at x 15 and x 195.
    endRewardButton->setFrame({15, y + 50, (w - 45) / 2, 40});
    workSetButton->setFrame({30 + (w - 45) / 2, y + 50, (w - 45) / 2, 40});
    bottomButton->setFrame({0, h - 60, w, 60});
    joinButton->setFrame({15, 10, (w - 45) / 2, 40});
    reviewButton->setFrame({30 + (w - 45) / 2, 10, (w - 45) / 2, 40});
}

void ActivityHomeViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto tabs = AppState::shared().myTabController.lock()) tabs->tabBar()->setHidden(true);
}

void ActivityHomeViewController::requestActivity() {
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    hud->setRemoveFromSuperViewOnHide(true);
    // resultDic is emptied first, so until the reply arrives the actions see no status and no id,
    // and join shows the not-ready notice.
    resultDic = nlohmann::json::object();
    // shownOf is the parser whose Shown the success handler receives; the HUD is hidden on both
    // success and failure, but only success changes the page.
    ZPApiForActivity::checkCurrentActivity<Shown>(
        shownOf, base::weakly(self(), [hud](ActivityHomeViewController& vc, Shown activity) {
            hud->hide(true, 0.5);
            vc.showActivity(std::move(activity));
        }),
        [hud](const std::optional<base::Error>&) { hud->hide(true, 0.5); });
}

ActivityHomeViewController::Shown ActivityHomeViewController::shownOf(nlohmann::json& reply) {
    Shown shown;
    // Anything but a dictionary reads as an empty one.
    auto found = reply.is_object() ? reply.find("result") : reply.end();
    // A missing or non-object "result" leaves shown.result empty, so every field below reads from
    // an empty object.
    if (found != reply.end() && found->is_object()) shown.result = std::move(*found);
    const nlohmann::json& activity = shown.result;
    shown.start = activityHomeText(base::valueForKey(activity, "start"));
    shown.end = activityHomeText(base::valueForKey(activity, "end"));
    shown.count = activityHomeText(base::valueForKey(activity, "count"));
    shown.name = activityHomeText(base::valueForKey(activity, "name"));
    shown.picture = base::stringValue(activity, "picture");
    shown.h5 = base::stringValue(activity, "h5");
    const nlohmann::json& lines = base::valueForKey(activity, "desc");
    if (lines.is_array()) {
        for (const auto& line : lines) {
            // The check comes before each push, so at most 6 lines are kept. Since every line
            // takes at least one row, a sixth line always overflows, which is enough for
            // layoutDescription to show the link.
            if (shown.lines.size() > static_cast<size_t>(kMaxRows)) break;
            shown.lines.push_back(activityHomeText(line));
        }
    }
    return shown;
}

void ActivityHomeViewController::showActivity(Shown activity) {
    resultDic = std::move(activity.result);
    // Any status other than 1 or 2 leaves both the bar and the award button as they were.
    const int64_t status = base::integerValue(resultDic, "status");
    if (status == 1) {
        bottomButton->setHidden(false);
        endRewardButton->setHidden(true);
    } else if (status == 2) {
        bottomButton->setHidden(true);
        endRewardButton->setHidden(false);
    }
    h5Address_ = std::move(activity.h5);
    layoutDescription(std::move(activity.lines));
    ui::setImageWithURL(*backImageView, activity.picture);
    activityTimeLabel->setText("活动时间：" + activity.start + " ~ " + activity.end);
    allWorkLabel->setText("全部作品  " + activity.count);
    ActivityName = std::move(activity.name);
    // The activity's name replaces the fixed title set in viewDidLoad, and totalWorkBtnAction
    // passes it on.
    setTitle(ActivityName);
    view()->setNeedsLayout();
}

void ActivityHomeViewController::layoutDescription(std::vector<std::string> lines) {
    const double w = activityHomeWidth();
    auto probe = std::make_shared<ui::Label>(gfx::Rect{15, 0, w - 30, 0});
    probe->setNumberOfLines(0);
    probe->setFont(gfx::Font::system(15));
    probe->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    probe->setTextAlignment(gfx::TextAlignment::Left);
    probe->setText("啊");
    // One line's height is the row unit, measured on a single character with the same font and
    // width; each label's height divided by it gives that label's row count.
    const double single = contentSize(*probe).height;
    // Returns before clearing, so with no lines, or a font that measures zero, the old labels and
    // height stay.
    if (lines.empty() || single <= 0) return;
    for (const auto& old : explanView->subviews()) old->removeFromSuperview();
    int rows = 0;
    std::weak_ptr<ActivityHomeViewController> weak = self();
    for (const auto& line : lines) {
        auto label = std::make_shared<ui::Label>(gfx::Rect{15, 0, w - 30, 0});
        label->setNumberOfLines(0);
        label->setFont(gfx::Font::system(15));
        label->setTextColor(gfx::Color::white());
        label->setTextAlignment(gfx::TextAlignment::Left);
        label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        label->setText(line);
        explanView->addSubview(label);
        const double h = contentSize(*label).height;
        // Truncating division: a label 2.9 rows tall counts as 2, and anything under one row
        // counts as 1.
        int n = static_cast<int>(h / single);
        if (n < 1) n = 1;
        // A line is shown whole while the total stays at most five rows: with rows at 3, a two-row
        // line goes in at row 3 and rows becomes 5.
        if (rows + n <= kMaxRows) {
            label->setFrame({15, single * rows, w - 30, h});
            rows += n;
            continue;
        }
        // The first line that does not fit is cut to one 120-point row ending in an ellipsis, the
        // link sits 5 points to its right, and no later line is shown.
        label->setFrame({15, single * rows, 120, single});
        label->setNumberOfLines(1);
        label->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
        auto link = std::make_shared<ui::Button>(gfx::Rect{label->frame().maxX() + 5, label->frame().minY() - 3, 100, 30});
        link->setTitle("[点击详情]", ui::ControlStateNormal);
        link->setTitleColor(colorWithHex(0xF57B6E), ui::ControlStateNormal);
        link->titleLabel()->setFont(gfx::Font::system(17));
        link->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto vc = weak.lock()) vc->workSetBtnAction();
        }, "workSetBtnAction:");
        explanView->addSubview(link);
        // After a cut the box is always six rows high, whatever rows the earlier lines took.
        rows = kMaxRows + 1;
        break;
    }
    // viewDidLayoutSubviews reads this height to move the entries and award buttons below the
    // description.
    explanViewHeigh = single * rows;
    view()->setNeedsLayout();
}

std::optional<std::string> ActivityHomeViewController::activityIdText() const {
    // Only an id that reads as a whole number goes on (into the publish flow's defaults too).
    const nlohmann::json& id = base::valueForKey(resultDic, "id");
    // Integer ids pass as their decimal text.
    if (id.is_number_integer()) return std::to_string(base::integerValue(id));
    if (id.is_string()) {
        const std::string& text = id.get_ref<const std::string&>();
        // Texts must be 1 to 18 ASCII digits, which keeps the number below the 19 digits where a
        // signed 64-bit value could overflow.
        if (text.empty() || text.size() > 18) return std::nullopt;
        for (char c : text) {
            if (c < '0' || c > '9') return std::nullopt;
        }
        return std::to_string(base::integerValue(id));
    }
    return std::nullopt;
}

void ActivityHomeViewController::pushLogin() { activities::pushEntryLogin(*this); }

void ActivityHomeViewController::joinBtnAction() {
    // A logged-out user goes to login first. A logged-in user whose id has not loaded sees the
    // not-ready notice for 1.5 instead of the picker.
    if (!ZpUser::currentZpUser()) {
        pushLogin();
        return;
    }
    const auto id = activityIdText();
    if (!id) {
        TimedTextHUD::show(view().get(), kActivityHomeNotReady, 1.5);
        return;
    }
    activities::presentJoinPicker(*this, *id, ActivityName);
}

void ActivityHomeViewController::reviewBtnAction() {
    // Review needs a login but no activity id here.
    if (!ZpUser::currentZpUser()) {
        pushLogin();
        return;
    }
    activities::openNextEntryToReview(self());
}

void ActivityHomeViewController::totalWorkBtnAction() {
    auto main = std::make_shared<ActivityMainVC>();
    // Status 1 or 2 sets ifEnd, and any other status leaves ActivityMainVC's own default.
    const int64_t status = base::integerValue(resultDic, "status");
    if (status == 1) main->ifEnd = false;
    if (status == 2) main->ifEnd = true;
    // Here "0" makes the finished layout open on its all-entries page. A missing id is passed as
    // empty text.
    main->totalOrReward = "0";
    main->activity_id = activityIdText().value_or("");
    main->ActivityName = ActivityName;
    if (auto nav = navigationController()) nav->pushViewController(main, true);
}

void ActivityHomeViewController::endRewardBtnAction() {
    auto main = std::make_shared<ActivityMainVC>();
    // This always uses the finished layout, opened on the awarded page by "1"; no ActivityName is
    // passed.
    main->ifEnd = true;
    main->totalOrReward = "1";
    main->activity_id = activityIdText().value_or("");
    if (auto nav = navigationController()) nav->pushViewController(main, true);
}

void ActivityHomeViewController::workSetBtnAction() {
    auto page = std::make_shared<ActivityWebViewController>();
    // Used by the award-settings button and by the description's link; before the reply arrives
    // the address is empty.
    page->webUrl = h5Address_;
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
