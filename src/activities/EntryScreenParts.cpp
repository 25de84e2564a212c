/*
 * Gathers what an entry screen can trigger: styled bar buttons, refresh controls, screens looked
 * up by name through ScreenRegistry, and the report, recommend, black-list and next-to-review
 * requests. Screens made by the registry get their inputs by key-value coding before they are
 * shown. Each request helper shows a progress notice on the screen. Most wrap their success
 * callback in base::weakly, so it runs only while the screen lives. Failures go to a separate
 * callback that reports through the same notice.
 */
#include "activities/EntryScreenParts.h"

#include <nlohmann/json.hpp>

#include "activities/WorkDetailViewController.h"
#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "posts/PostTapCarriers.h"
#include "publish/SharePicLibraryVC.h"
#include "service/ZPApiForActivity.h"
#include "service/ZpApiForThemeUtil.h"
#include "service/ZpApiUtil.h"

namespace activities {

std::shared_ptr<ui::Button> makeFilledBarButton(const std::string& title) {
    auto button = std::make_shared<ui::Button>();
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    button->setBackgroundColor(colorWithHex(0xF57B6E));
    button->layer()->setCornerRadius(5);
    return button;
}

std::shared_ptr<ui::Button> makeOutlinedBarButton(const std::string& title) {
    auto button = std::make_shared<ui::Button>();
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(colorWithHex(0x595757), ui::ControlStateNormal);
    button->layer()->setBorderColor(colorWithHex(0xDCDDDD));
    button->layer()->setBorderWidth(1);
    button->layer()->setCornerRadius(5);
    return button;
}

void attachEntryRefreshControls(ui::TableView& table, std::function<void()> onHeader, std::function<void()> onFooter,
                                std::optional<gfx::Color> tint) {
    auto header = std::make_shared<ui::RefreshHeader>(std::move(onHeader));
    // The empty idle title and the hidden labels leave the header without visible text.
    header->setTitle("", ui::RefreshState::Idle);
    if (tint) header->setBackgroundColor(*tint);
    header->stateLabel()->setHidden(true);
    header->lastUpdatedTimeLabel()->setHidden(true);
    ui::setRefreshHeader(table, header);
    auto footer = std::make_shared<ui::RefreshBackFooter>(std::move(onFooter));
    footer->setTitle("加载更多数据...", ui::RefreshState::Idle);
    if (tint) footer->setBackgroundColor(*tint);
    ui::setRefreshFooter(table, footer);
}

void pushEntryLogin(ui::ViewController& from) {
    auto login = ui::ScreenRegistry::shared().lastTopLevelObject<ui::ViewController>("LoginNewVC");
    auto nav = from.navigationController();
    // A missing screen or a missing navigation controller makes this a no-op.
    if (!login || !nav) return;
    login->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(login, true);
}

void pushEntryAuthorCentre(ui::ViewController& from, int64_t userId) {
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    auto nav = from.navigationController();
    if (!centre || !nav) return;
    // The user id goes in as an int64_t inside std::any, and std::any_cast only gives it back
    // under that exact type.
    ui::setValueForKey(centre.get(), "user_id", std::any{userId});
    centre->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(centre, true);
}

void presentEntryPictureViewer(ui::ViewController& host, const PicDetailAllOfScreenTap& tap) {
    // The posts area registers the viewer as a storyboard screen.
    auto viewer = ui::ScreenRegistry::shared().make("Main", "AllScreenPictureVC");
    if (!viewer) {
        base::Log::line("full-screen viewer: not available in this build");
        return;
    }
    ui::setValueForKey(viewer.get(), "current_picData", std::any{tap.picDetailData});
    ui::setValueForKey(viewer.get(), "workDetaildata", std::any{tap.workDetailData});
    ui::setValueForKey(viewer.get(), "comeFrom", std::any{std::string("work")});
    // This turns the tap's num back into a zero-based page, so num = kFirstPicture + 2 opens the
    // viewer at page 2.
    ui::setValueForKey(viewer.get(), "currentPage", std::any{tap.num - PicDetailAllOfScreenTap::kFirstPicture});
    host.presentViewController(viewer, false);
}

void presentJoinPicker(ui::ViewController& from, const std::string& activityId, const std::string& activityName) {
    auto picker = std::make_shared<SharePicLibraryVC>();
    picker->setHidesBottomBarWhenPushed(true);
    picker->choseArray = std::make_shared<PictureItemList>();
    picker->bShowInRoot = true;
    picker->ActivityName = activityName;
    auto& defaults = base::UserDefaults::standard();
    // The activity id travels through user defaults rather than through the picker, and
    // synchronize writes it before the picker appears.
    defaults.setString("hd_id", activityId);
    defaults.synchronize();
    // The picker is wrapped in its own navigation controller and presented, unlike the screens
    // above, which are pushed.
    from.presentViewController(std::make_shared<ui::NavigationController>(picker), true);
}

void openNextEntryToReview(const std::shared_ptr<ui::ViewController>& screen) {
    auto hud = ui::ProgressHUD::showHUDAddedTo(screen->view().get(), true);
    // The notice takes itself off the view once it is hidden.
    hud->setRemoveFromSuperViewOnHide(true);
    ZPApiForActivity::listOfRateArticle(
        base::weakly(screen, [hud](ui::ViewController& vc, nlohmann::json result) {
            auto pager = std::make_shared<WorkDetailViewController>();
            pager->work_status = "1";
            // The pager gets a one-item array whose only object holds the whole result under
            // "article_id".
            pager->workArr = nlohmann::json::array({{{"article_id", std::move(result)}}});
            if (auto nav = vc.navigationController()) nav->pushViewController(pager, true);
            // The notice is hidden here after the push on success, and in the second callback on
            // failure.
            hud->hide(true);
        }),
        [hud](const std::optional<base::Error>&) { hud->hide(true); });
}

void postReportRefresh(ui::ViewController& screen) {
    base::NotificationCenter::defaultCenter().post("NOTICE_REPORT_ARTICLE_USER_REFRESH", &screen,
                                                   nlohmann::json{{"NOTICE_FROM", "TUI_JIAN_REFRESH_NOTICE"}});
}

void reportEntryArticle(const std::shared_ptr<ui::ViewController>& screen, int64_t articleId, int64_t privilege) {
    auto hud = ui::ProgressHUD::showHUDAddedTo(screen->view().get(), true);
    // Notice codes as this file uses them: 0 follows success, 1 a failed request or a coordinator
    // refusal, 2 a refusal from the plain or black-list request, and 3 a black-list success.
    auto failed = [hud](const std::optional<base::Error>&) { Helper::showReportMBProgressHUDByCustomView(hud.get(), 1); };
    // Privilege 2 or 3 takes the coordinator request, which answers yes or no; any other privilege
    // takes the plain request, which answers with a status.
    if (privilege == 2 || privilege == 3) {
        // A refusal reads as the failure it is, not as thanks.
        ZpApiForThemeUtil::reportArticle(articleId, base::weakly(screen, [hud](ui::ViewController& vc, bool done) {
            Helper::showReportMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
            if (done) postReportRefresh(vc);
        }), failed);
        return;
    }
    ZpApiUtil::reportArticle(articleId, base::weakly(screen, [hud](ui::ViewController& vc, int64_t status) {
        // Status 1 or 3 counts as done. A status of 2, for example, shows notice 2 and posts no
        // refresh.
        const bool done = status == 1 || status == 3;
        Helper::showReportMBProgressHUDByCustomView(hud.get(), done ? 0 : 2);
        if (done) postReportRefresh(vc);
    }), failed);
}

void recommendEntryArticle(ui::ViewController& screen, int64_t articleId) {
    // These callbacks capture only the notice, not the screen, and do not go through weakly.
    auto hud = ui::ProgressHUD::showHUDAddedTo(screen.view().get(), true);
    // A refusal reads as the failure it is.
    ZpApiForThemeUtil::recommendArticle(
        articleId, [hud](bool done) { Helper::showRecommendMBProgressHUDByCustomView(hud.get(), done ? 0 : 1); },
        [hud](const std::optional<base::Error>&) { Helper::showRecommendMBProgressHUDByCustomView(hud.get(), 1); });
}

void addEntryAuthorToBlackList(const std::shared_ptr<ui::ViewController>& screen, int64_t userId,
                               std::function<void(ui::ViewController&)> added) {
    auto hud = ui::ProgressHUD::showHUDAddedTo(screen->view().get(), true);
    ZpApiUtil::addUserBlackList(
        userId,
        base::weakly(screen, [hud, added = std::move(added)](ui::ViewController& vc, int64_t status) {
            // This uses the same 1-or-3 rule as the plain report.
            if (status == 1 || status == 3) {
                Helper::showReportMBProgressHUDByCustomView(hud.get(), 3);
                if (added) added(vc);
                postReportRefresh(vc);
            } else {
                Helper::showReportMBProgressHUDByCustomView(hud.get(), 2);
            }
        }),
        [hud](const std::optional<base::Error>&) { Helper::showReportMBProgressHUDByCustomView(hud.get(), 1); });
}

}  // namespace activities
