/*
 * Shows a finished activity's awarded entries in a table and runs their menus. A pull-down takes a
 * fresh ticket from paging_ and replaces both lists; a pull-up takes the next page and appends to
 * them. paging_ decides whether each reply still applies. rewardArr holds the records the rows
 * show, and backResultArr holds the raw items in the same order; the detail pager receives
 * backResultArr with a row index, so the two lists are always changed together. Rows call back
 * through EndRewardWorksHost. The more button stores selectedArticle, menuItems builds the menu,
 * actionMenuStep decides how a choice proceeds, and the registered methods act on selectedArticle.
 */
#include "activities/EndRewardWorksVC.h"

#include "activities/EntryScreenParts.h"
#include "activities/WorkDetailViewController.h"
#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/PicAndNumButton.h"
#include "kit/TimedTextHUD.h"
#include "kit/Utility.h"
#include "model/AppState.h"
#include "model/WorkDetailData.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "posts/PostTapCarriers.h"
#include "service/ZPApiForActivity.h"
#include "service/ZpApiForThemeUtil.h"
#include "service/ZpApiUtil.h"

namespace {

constexpr const char* kRewardNetworkText = "哎呀糟糕，网络不通Kiru爬不过去鸟！";

std::shared_ptr<ActionItemData> rewardMenuItem(const std::string& title, const std::string& function) {
    auto item = std::make_shared<ActionItemData>();
    item->strTitle = title;
    item->strFunction = function;
    return item;
}

// Privilege 2 or 3 counts as admin, both for the viewer and for an entry's author.
bool rewardIsAdmin(int64_t privilege) { return privilege == 2 || privilege == 3; }

}  // namespace

EndRewardWorksVC::EndRewardWorksVC() = default;
EndRewardWorksVC::~EndRewardWorksVC() = default;

std::shared_ptr<EndRewardWorksVC> EndRewardWorksVC::self() { return std::static_pointer_cast<EndRewardWorksVC>(shared_from_this()); }

void EndRewardWorksVC::updataHot(const std::string& hotOrder, const std::string& status) {
    hot = hotOrder;
    // work_status is handed to the detail pager when a row is selected.
    work_status = status;
}

void EndRewardWorksVC::viewDidLoad() {
    auto me = self();
    std::weak_ptr<EndRewardWorksVC> weak = me;
    rewardArr.clear();
    // Both lists start empty, so the first pull-down fills them in step.
    backResultArr = nlohmann::json::array();
    endRewardTableView = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    // The factory prefers a cell from the interface file and falls back to one built in code.
    endRewardTableView->registerNib(
        [] {
            auto cell = ui::ScreenRegistry::shared().lastTopLevelObject<EndRewardWorksTableViewCell>(
                EndRewardWorksTableViewCell::kInterfaceFile);
            return cell ? std::static_pointer_cast<ui::TableViewCell>(cell)
                        : std::static_pointer_cast<ui::TableViewCell>(std::make_shared<EndRewardWorksTableViewCell>());
        },
        EndRewardWorksTableViewCell::kReuseIdentifier);
    endRewardTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    endRewardTableView->setBackgroundColor(colorWithHex(0xEFEFF4));
    endRewardTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    endRewardTableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    view()->addSubview(endRewardTableView);
    activities::attachEntryRefreshControls(
        *endRewardTableView,
        [weak] {
            if (auto vc = weak.lock()) vc->headerRereshing();
        },
        [weak] {
            if (auto vc = weak.lock()) vc->footerRereshing();
        },
        colorWithHex(0xEFEFF4));

    // The menu's named methods: only these ever run from a menu entry.
    auto bind = [this, weak](const char* name, void (EndRewardWorksVC::*method)()) {
        registerAction(name, [weak, method] {
            if (auto vc = weak.lock()) ((*vc).*method)();
        });
    };
    bind("guanZhu", &EndRewardWorksVC::guanZhu);
    bind("setVidOraPermission", &EndRewardWorksVC::setVidOraPermission);
    bind("deleteVidOra", &EndRewardWorksVC::deleteVidOra);
    bind("showLogin", &EndRewardWorksVC::showLogin);
    bind("reportArticleDealOnLacol", &EndRewardWorksVC::reportArticleDealOnLacol);
    bind("reportArticle", &EndRewardWorksVC::reportArticle);
    bind("addBlackList", &EndRewardWorksVC::addBlackList);
    bind("recommendArticle", &EndRewardWorksVC::recommendArticle);

    // Starting the header's refresh loads the first page.
    ui::refreshHeader(*endRewardTableView)->beginRefreshing();
}

void EndRewardWorksVC::viewDidLayoutSubviews() { endRewardTableView->setFrame(view()->bounds()); }

void EndRewardWorksVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The tab bar is hidden while this screen shows. The viewer is re-read on every appearance, so
    // menus follow a login or logout; with no user the id is 0.
    if (auto tabs = AppState::shared().myTabController.lock()) tabs->tabBar()->setHidden(true);
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);
    currentUser = ZpUser::currentZpUser();
    currentUserId = currentUser ? currentUser->user_id : 0;
}

void EndRewardWorksVC::showNetworkNotice() { TimedTextHUD::show(view().get(), kRewardNetworkText, 1.5); }

void EndRewardWorksVC::headerRereshing() {
    const auto ticket = paging_.refresh();
    ZPApiForActivity::RewardWorkListWithHd_id(
        base::integerValue(nlohmann::json(hd_id)), ticket.page,
        base::weakly(self(), [ticket](EndRewardWorksVC& vc, nlohmann::json items, std::vector<std::shared_ptr<WorkDetailData>> awarded) {
            // The header stops whether or not the reply still applies. A reply paging_ rejects
            // changes nothing.
            if (auto header = ui::refreshHeader(*vc.endRewardTableView)) header->endRefreshing();
            if (!vc.paging_.arrived(ticket, awarded.size())) return;
            // Both lists are replaced together so row indices keep matching backResultArr.
            vc.rewardArr.clear();
            vc.backResultArr = std::move(items);
            for (auto& record : awarded) vc.rewardArr.push_back(std::move(record));
            vc.endRewardTableView->reloadData();
        }),
        base::weakly(self(), [ticket](EndRewardWorksVC& vc, const std::optional<base::Error>&) {
            if (auto header = ui::refreshHeader(*vc.endRewardTableView)) header->endRefreshing();
            // A notice appears only when paging_ reports that the failure belongs to a ticket that
            // still counts.
            if (vc.paging_.failed(ticket)) vc.showNetworkNotice();
        }));
}

void EndRewardWorksVC::footerRereshing() {
    auto header = ui::refreshHeader(*endRewardTableView);
    const auto next = paging_.nextPage(header.get());
    if (!next) {
        // A page or the pull-down is on its way: this pull asks for nothing.
        if (auto footer = ui::refreshFooter(*endRewardTableView)) footer->endRefreshing();
        return;
    }
    ZPApiForActivity::RewardWorkListWithHd_id(
        base::integerValue(nlohmann::json(hd_id)), next->page,
        base::weakly(self(), [ticket = *next](EndRewardWorksVC& vc, nlohmann::json items, std::vector<std::shared_ptr<WorkDetailData>> awarded) {
            if (auto footer = ui::refreshFooter(*vc.endRewardTableView)) footer->endRefreshing();
            // A page asked before the latest pull-down belongs to the list it replaced.
            if (!vc.paging_.arrived(ticket, awarded.size())) return;
            // Items and records are appended in the same order, keeping the two lists aligned.
            for (auto& item : items) vc.backResultArr.push_back(std::move(item));
            for (auto& record : awarded) vc.rewardArr.push_back(std::move(record));
            vc.endRewardTableView->reloadData();
        }),
        base::weakly(self(), [ticket = *next](EndRewardWorksVC& vc, const std::optional<base::Error>&) {
            if (auto footer = ui::refreshFooter(*vc.endRewardTableView)) footer->endRefreshing();
            if (vc.paging_.failed(ticket)) vc.showNetworkNotice();
        }));
}

// ---- table

long EndRewardWorksVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(rewardArr.size()); }

std::shared_ptr<ui::TableViewCell> EndRewardWorksVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<EndRewardWorksTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(EndRewardWorksTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = ui::ScreenRegistry::shared().lastTopLevelObject<EndRewardWorksTableViewCell>(
            EndRewardWorksTableViewCell::kInterfaceFile);
        if (!cell) cell = std::make_shared<EndRewardWorksTableViewCell>();
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The host is set on every fill because cells are reused across rows and screens.
    cell->themeDetail_pvc = std::static_pointer_cast<EndRewardWorksHost>(self());
    cell->setRewardListCellData(rewardArr[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double EndRewardWorksVC::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The height comes from the record alone, before any cell exists for the row.
    return EndRewardWorksTableViewCell::getCellHeight(&tableView, *rewardArr[static_cast<size_t>(indexPath.row)]);
}

double EndRewardWorksVC::heightForHeaderInSection(ui::TableView&, long) { return 0.01; }
double EndRewardWorksVC::heightForFooterInSection(ui::TableView&, long) { return 0.01; }

void EndRewardWorksVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto pager = std::make_shared<WorkDetailViewController>();
    // Example: row 3 passes "3" together with every raw item. Without a navigation controller
    // nothing is pushed.
    pager->index = std::to_string(indexPath.row);
    pager->workArr = backResultArr;
    pager->work_status = work_status;
    auto nav = navigationController();
    if (nav) nav->pushViewController(pager, true);
}

// ---- row taps

void EndRewardWorksVC::showPicOfAllScreen(PicDetailAllOfScreenTap& tap) {
    // When embedded as a page in a parent, the viewer is presented from the parent; otherwise from
    // this screen.
    auto host = parentViewController() ? parentViewController() : self();
    activities::presentEntryPictureViewer(*host, tap);
}

void EndRewardWorksVC::tapAuthorAction(TapAuthor& tap) { activities::pushEntryAuthorCentre(*this, tap.user_id); }

std::vector<std::shared_ptr<ActionItemData>> EndRewardWorksVC::menuItems() const {
    const auto& e = selectedArticle;
    // With no selection the menu is empty. When logged out, "关注" and "加入黑名单" both route to
    // showLogin.
    if (!e) return {};
    if (!currentUser) {
        return {rewardMenuItem("关注", "showLogin"), rewardMenuItem("举报该作品", "reportArticleDealOnLacol"),
                rewardMenuItem("加入黑名单", "showLogin")};
    }
    // Own entry: the permission title flips on privilege 2, and the menu offers delete.
    if (currentUserId > 0 && currentUserId == selectUserId) {
        return {rewardMenuItem(e->privilege == 2 ? "所有人可见" : "仅自己可见", "setVidOraPermission"),
                rewardMenuItem("删除", "deleteVidOra")};
    }
    // For a blacklisted author the follow title is always "关注", whatever is_friend says.
    const std::string follow = e->is_in_blacklist ? "关注" : e->is_friend ? "已关注" : "关注";
    const std::string black = e->is_in_blacklist ? "移除黑名单" : "加入黑名单";
    // Admin viewers get a fourth entry that routes to recommendArticle.
    if (rewardIsAdmin(currentUser->user_privilege)) {
        return {rewardMenuItem(follow, "guanZhu"), rewardMenuItem("推荐该作品", "recommendArticle"),
                rewardMenuItem("举报该作品", "reportArticle"), rewardMenuItem(black, "addBlackList")};
    }
    return {rewardMenuItem(follow, "guanZhu"), rewardMenuItem("举报该作品", "reportArticle"),
            rewardMenuItem(black, "addBlackList")};
}

void EndRewardWorksVC::moreBtnAction(PicAndNumButton& button) {
    // selectedArticle stays set after the menu closes, and the menu methods read it. A button
    // carrying no entry shows no menu.
    selectedArticle = button.workDetailData;
    if (!selectedArticle) return;
    selectUserId = selectedArticle->user_id_art;
    showActionSheet(menuItems());
}

ActionMenuStep EndRewardWorksVC::actionMenuStep(const ActionItemData& item) {
    const std::string& t = item.strTitle;
    if (!selectedArticle) return {ActionMenuStep::Kind::Notice, ""};
    const std::string message = Utility::workAlertViewString(t, *selectedArticle);
    const bool adminAuthor = rewardIsAdmin(selectedArticle->user_privilege);
    // Logged in: reporting or blacklisting an admin's entry only shows the message, "关注" runs at
    // once, and every other choice asks first with Utility's message.
    if (currentUser) {
        if (adminAuthor && (t == "举报该作品" || t == "加入黑名单")) return {ActionMenuStep::Kind::Notice, message};
        if (t == "关注") return {ActionMenuStep::Kind::Run, ""};
        return {ActionMenuStep::Kind::Ask, message};
    }
    // Logged out: anything but a report runs directly. A report asks first, or only shows the
    // message when the author is admin.
    if (t != "举报该作品") return {ActionMenuStep::Kind::Run, ""};
    return {adminAuthor ? ActionMenuStep::Kind::Notice : ActionMenuStep::Kind::Ask, message};
}

// ---- the menu's methods

void EndRewardWorksVC::guanZhu() {
    auto entry = selectedArticle;
    if (!entry) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    // add is 1 when the author is not yet a friend, 0 to unfollow.
    const int64_t add = entry->is_friend ? 0 : 1;
    ZpApiUtil::changeFriendshipTask(
        entry->user_id_art, add,
        [entry, hud, add](bool done) {
            // is_friend flips only on done. The HUD gets kind 0 on success, else 1, along with
            // add.
            if (done) entry->is_friend = entry->is_friend ? 0 : 1;
            // A follow the service did not take is no thanks: it reads as the failure it is.
            Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), done ? 0 : 1, add);
        },
        [hud](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, 0); });
}

void EndRewardWorksVC::showLogin() { activities::pushEntryLogin(*this); }

void EndRewardWorksVC::setVidOraPermission() {
    auto entry = selectedArticle;
    if (!entry) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    // Example: privilege 0 becomes 2, and 2 or 3 becomes 0.
    const int64_t next = entry->privilege == 0 ? 2 : 0;
    ZpApiForThemeUtil::changePetmission(
        entry->article_id, next,
        [entry, hud, next](bool done) {
            if (done) entry->privilege = next;
            Helper::showPermissionMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
        },
        [hud](const std::optional<base::Error>&) { Helper::showPermissionMBProgressHUDByCustomView(hud.get(), 1); });
}

void EndRewardWorksVC::deleteVidOra() {
    auto entry = selectedArticle;
    if (!entry) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiForThemeUtil::dropArticle(
        entry->article_id, entry->user_id_art,
        base::weakly(self(), [entry, hud](EndRewardWorksVC& vc, bool done) {
            // A refused delete reads "删除失败" and keeps the row, as the shared post row does.
            Helper::showMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
            if (!done) return;
            // After 0.2 s the first row holding this same record object is removed. backResultArr
            // loses the item at the same index when that index is in range.
            base::RunLoop::main().after(0.2, base::weakly(vc.self(), [entry](EndRewardWorksVC& later) {
                for (size_t i = 0; i < later.rewardArr.size(); ++i) {
                    if (later.rewardArr[i] != entry) continue;
                    later.rewardArr.erase(later.rewardArr.begin() + static_cast<long>(i));
                    if (i < later.backResultArr.size()) later.backResultArr.erase(later.backResultArr.begin() + static_cast<long>(i));
                    break;
                }
                later.endRewardTableView->reloadData();
            }));
        }),
        [hud](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomView(hud.get(), 1); });
}

void EndRewardWorksVC::reportArticleDealOnLacol() {
    auto entry = selectedArticle;
    if (!entry) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::reportArticle(
        entry->article_id,
        [hud](int64_t status) { Helper::showReportMBProgressHUDByCustomView(hud.get(), status == 1 || status == 3 ? 0 : 2); },
        [hud](const std::optional<base::Error>&) { Helper::showReportMBProgressHUDByCustomView(hud.get(), 1); });
}

void EndRewardWorksVC::reportArticle() {
    auto entry = selectedArticle;
    if (!entry) return;
    // A logged-out viewer is passed privilege 0.
    activities::reportEntryArticle(self(), entry->article_id, currentUser ? currentUser->user_privilege : 0);
}

void EndRewardWorksVC::addBlackList() {
    auto entry = selectedArticle;
    if (!entry) return;
    // is_in_blacklist is set only in the success callback, so the next menu shows "移除黑名单".
    activities::addEntryAuthorToBlackList(self(), entry->user_id_art,
                                          [entry](ui::ViewController&) { entry->is_in_blacklist = 1; });
}

void EndRewardWorksVC::recommendArticle() {
    auto entry = selectedArticle;
    if (!entry) return;
    activities::recommendEntryArticle(*this, entry->article_id);
}
