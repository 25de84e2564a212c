#include "usercenter/screens/OtherUserCenterVC.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kit/ActionItemData.h"
#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/TimedTextHUD.h"
#include "kit/Utility.h"
#include "model/VidoraAndShareData.h"
#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "posts/GlobalReportBlackList.h"
#include "service/ZpApiForThemeUtil.h"
#include "service/ZpApiUtil.h"
#include "usercenter/screens/FriendshipView.h"
#include "usercenter/screens/OtherPersonInfoCell.h"
#include "usercenter/screens/PersonPostRowCell.h"

namespace {

constexpr int64_t kOtherCentreBackground = 0xEFEFF4;
constexpr double kOtherCentreNotice = 1.5;
constexpr const char* kOtherCentreNetworkText = "哎呀糟糕，网络不通Kiru爬不过去鸟！";

bool isAdministrator(int64_t privilege) { return privilege == 2 || privilege == 3; }

void eraseRecord(std::vector<std::shared_ptr<VidoraAndShareData>>& list, const std::shared_ptr<VidoraAndShareData>& post) {
    list.erase(std::remove(list.begin(), list.end(), post), list.end());
}

}  // namespace

OtherUserCenterVC::OtherUserCenterVC() = default;

OtherUserCenterVC::~OtherUserCenterVC() = default;

std::shared_ptr<OtherUserCenterVC> OtherUserCenterVC::self() {
    return std::static_pointer_cast<OtherUserCenterVC>(shared_from_this());
}

bool OtherUserCenterVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key != "user_id") return false;
    return ui::anyValue(value, user_id);
}

void OtherUserCenterVC::viewDidLoad() {
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    auto weak = std::weak_ptr<OtherUserCenterVC>(self());
    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    // The arrow picture comes with the posts area; until it is there the button reads "返回".
    const gfx::Image arrow = gfx::Image::named("back_topic");
    back->setImage(arrow, ui::ControlStateNormal);
    back->setTitle(arrow ? "" : "返回", ui::ControlStateNormal);
    back->setBackgroundColor(gfx::Color::clear());
    back->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        auto vc = weak.lock();
        if (auto nav = vc ? vc->navigationController() : nullptr) nav->popViewControllerIfOnStack(vc.get(), true);
    }, "backAction:");
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    friendshipBtn_ = std::make_shared<FriendshipView>();
    friendshipBtn_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->friendshipEvent();
    }));
    navigationItem().setRightBarButtonItems(
        {ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(friendshipBtn_)});

    notificationName = "otherUserCenter_" + std::to_string(user_id);
    reloadObserver_ = base::NotificationCenter::defaultCenter().addObserver(notificationName, [weak](const base::Notification& n) {
        auto vc = weak.lock();
        if (!vc) return;
        const auto& info = n.userInfo();
        vc->isNeedReloadDataFromOtherView = info.is_object() && info.value("fromFlag", std::string()) == "needReload";
    });
    isNeedReloadDataFromOtherView = true;

    auto table = tableView();
    table->registerClass<OtherPersonInfoCell>(OtherPersonInfoCell::kIdentifier);
    table->registerClass<PersonPostRowCell>(PersonPostRowCell::kIdentifier);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self(), [](OtherUserCenterVC& vc) { vc.refreshPullDown(); }));
    header_->setTitle("", ui::RefreshState::Idle);
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    ui::setRefreshHeader(*table, header_);
    footer_ = std::make_shared<ui::RefreshBackFooter>(base::weakly(self(), [](OtherUserCenterVC& vc) { vc.refreshPullUp(); }));
    footer_->setTitle("加载更多数据...", ui::RefreshState::Idle);
    ui::setRefreshFooter(*table, footer_);

    personInfo = OtherPersonInfoData{};
    gotUserInfoFlag = false;
    resetAllData();
    view()->setBackgroundColor(colorWithHex(kOtherCentreBackground));
    table->setBackgroundColor(colorWithHex(kOtherCentreBackground));

    for (const char* name : {"guanZhu", "removeBlackList", "addBlackList", "reportVidOra", "recommendVidOra",
                             "setVidOraPermission", "deleteVidOra"}) {
        registerAction(name, [weak, action = std::string(name)] {
            auto vc = weak.lock();
            if (!vc) return;
            if (action == "guanZhu") vc->guanZhu();
            if (action == "removeBlackList") vc->removeBlackList();
            if (action == "addBlackList") vc->addBlackList();
            if (action == "reportVidOra") vc->reportVidOra();
            if (action == "recommendVidOra" || action == "setVidOraPermission" || action == "deleteVidOra") {
                auto post = vc->selectedArticle;
                if (!post) return;
                auto hud = ui::ProgressHUD::showHUDAddedTo(vc->view().get(), true);
                auto onDone = base::weakly(vc, [post, hud, action](OtherUserCenterVC& screen, bool done) {
                    if (action == "recommendVidOra") {
                        Helper::showRecommendMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
                    } else if (action == "setVidOraPermission") {
                        Helper::showPermissionMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
                        if (done) post->privilege = post->privilege == 0 ? 2 : 0;
                        screen.tableView()->reloadData();
                    } else {
                        Helper::showMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
                        if (!done) return;
                        base::RunLoop::main().after(0.2, base::weakly(screen.self(), [post](OtherUserCenterVC& later) {
                            later.selectedArticle = post;
                            later.deleteArticleFromView();
                        }));
                    }
                });
                auto onFail = [hud, action](const std::optional<base::Error>&) {
                    if (action == "recommendVidOra") Helper::showRecommendMBProgressHUDByCustomView(hud.get(), 1);
                    else if (action == "setVidOraPermission") Helper::showPermissionMBProgressHUDByCustomView(hud.get(), 1);
                    else Helper::showMBProgressHUDByCustomView(hud.get(), 1);
                };
                if (action == "recommendVidOra") ZpApiForThemeUtil::recommendArticle(post->article_id, onDone, onFail);
                if (action == "setVidOraPermission")
                    ZpApiForThemeUtil::changePetmission(post->article_id, post->privilege == 0 ? 2 : 0, onDone, onFail);
                if (action == "deleteVidOra") ZpApiForThemeUtil::dropArticle(post->article_id, post->user_id_art, onDone, onFail);
            }
        });
    }
}

void OtherUserCenterVC::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    currentUser = ZpUser::currentZpUser();
    currentUserId = currentUser ? currentUser->user_id : 0;
}

void OtherUserCenterVC::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    auto fresh = ZpUser::currentZpUser();
    currentUserId = fresh ? fresh->user_id : 0;
    if (user_id <= 0) {
        TimedTextHUD::show(tableView().get(), "无法获取用户信息", kOtherCentreNotice);
        if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
        return;
    }
    if (isNeedReloadDataFromOtherView) {
        viewMode = 0;
        header_->beginRefreshing();
        isNeedReloadDataFromOtherView = false;
    }
}

// ---- loading

void OtherUserCenterVC::stopRefreshControl() {
    if (mPullType == 1) {
        header_->endRefreshing();
    } else {
        footer_->endRefreshing();
    }
}

void OtherUserCenterVC::resetAllData() {
    iPage = 0;
    arrayTheme.clear();
    arrayThemeSource.clear();
}

void OtherUserCenterVC::refreshPullDown() {
    mPullType = 1;
    ZpApiUtil::getOtherUserInfo(
        user_id,
        base::weakly(self(), [](OtherUserCenterVC& vc, std::shared_ptr<OtherPersonInfoData> info) {
            if (info) vc.personInfo = *info;
            vc.gotUserInfoFlag = true;
            if (vc.mPullType == 1) {
                vc.resetAllData();
                // The emptied lists are shown at once, so rows and records stay in step.
                vc.tableView()->reloadData();
            }
            vc.changeFriendshipBtn();
            vc.getThemesFromServer();
        }),
        base::weakly(self(), [](OtherUserCenterVC& vc, const std::optional<base::Error>&) { vc.stopRefreshControl(); }));
}

void OtherUserCenterVC::refreshPullUp() {
    mPullType = 2;
    getThemesFromServer();
}

void OtherUserCenterVC::getThemesFromServer() {
    ZpApiUtil::getList_user_article(
        iPage, user_id,
        base::weakly(self(), [](OtherUserCenterVC& vc, const nlohmann::json& reply) {
            if (reply.is_object() && reply.contains("result")) {
                for (auto& post : VidoraAndShareData::listFromPosts(reply["result"], VidoraAndShareData::kOtherUserCenter)) {
                    vc.arrayThemeSource.push_back(post);
                }
            }
            vc.filterData();
            vc.tableView()->reloadData();
            vc.iPage += 1;
            vc.stopRefreshControl();
        }),
        base::weakly(self(), [](OtherUserCenterVC& vc, const std::optional<base::Error>&) {
            vc.stopRefreshControl();
            TimedTextHUD::show(vc.view().get(), "加载失败，请检查网络！", kOtherCentreNotice);
        }));
}

void OtherUserCenterVC::filterData() {
    // Posts reported from this device while signed out stay out of a signed-out view.
    arrayTheme = GlobalReportBlackList::filter(arrayThemeSource, ZpUser::currentZpUser() != nullptr);
}

// ---- follow button

void OtherUserCenterVC::changeFriendshipBtn() {
    if (personInfo.is_in_blacklist != 0) {
        friendshipBtn_->setShowRemoveBlackList();
    } else if (personInfo.is_friend != 0) {
        friendshipBtn_->setShowAlreadyFriend();
    } else {
        friendshipBtn_->setShowAddFriend();
    }
}

void OtherUserCenterVC::pushLogin() {
    setHidesBottomBarWhenPushed(true);
    auto login = ui::ScreenRegistry::shared().lastTopLevelObject<ui::ViewController>("LoginNewVC");
    if (auto nav = navigationController(); nav && login) nav->pushViewController(login, true);
}

void OtherUserCenterVC::friendshipEvent() {
    if (!currentUser) {
        pushLogin();
        return;
    }
    switch (friendshipBtn_->iStatus) {
        case 1:
        case 2:
            guanZhu();
            break;
        case 3:
            removeBlackList();
            break;
        default:
            break;
    }
}

void OtherUserCenterVC::guanZhu() {
    if (!currentUser) {
        pushLogin();
        return;
    }
    const int64_t add = personInfo.is_friend == 0 ? 1 : 0;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::changeFriendshipTask(
        personInfo.user_id, add,
        base::weakly(self(), [hud, add](OtherUserCenterVC& vc, bool done) {
            if (done) {
                vc.personInfo.is_friend = vc.personInfo.is_friend == 1 ? 0 : 1;
                vc.personInfo.is_in_blacklist = 0;
            }
            vc.changeFriendshipBtn();
            Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 0, add);
        }),
        [hud, add](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, add); });
}

void OtherUserCenterVC::removeBlackList() {
    ZpApiUtil::delUserBlackList(
        personInfo.user_id,
        base::weakly(self(), [](OtherUserCenterVC& vc, int64_t outcome) {
            if (outcome != 1) {
                vc.showNotice("移除失败");
                return;
            }
            vc.personInfo.is_in_blacklist = 0;
            vc.personInfo.is_friend = 0;
            vc.changeFriendshipBtn();
            vc.showNotice("移除成功");
        }),
        base::weakly(self(), [](OtherUserCenterVC& vc, const std::optional<base::Error>&) {
            vc.showNotice(kOtherCentreNetworkText);
        }));
}

void OtherUserCenterVC::addBlackList() {
    if (!currentUser) {
        pushLogin();
        return;
    }
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::addUserBlackList(
        selectUserId,
        base::weakly(self(), [hud](OtherUserCenterVC& vc, int64_t outcome) {
            if (outcome != 1 && outcome != 3) {
                Helper::showReportMBProgressHUDByCustomView(hud.get(), 1);
                return;
            }
            Helper::showReportMBProgressHUDByCustomView(hud.get(), 3);
            vc.personInfo.is_in_blacklist = 1;
            vc.friendshipBtn_->setShowRemoveBlackList();
            base::NotificationCenter::defaultCenter().post("NOTICE_REPORT_ARTICLE_USER_REFRESH", vc.self().get(),
                                                           {{"NOTICE_FROM", "TUI_JIAN_REFRESH_NOTICE"}});
        }),
        [hud](const std::optional<base::Error>&) { Helper::showReportMBProgressHUDByCustomView(hud.get(), 1); });
}

void OtherUserCenterVC::reportVidOra() {
    auto post = selectedArticle;
    if (!post) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto reported = base::weakly(self(), [post, hud](OtherUserCenterVC& vc, bool done) {
        Helper::showReportMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
        if (!done) return;
        vc.selectedArticle = post;
        vc.removeSelectedRow();
        base::NotificationCenter::defaultCenter().post("NOTICE_REPORT_ARTICLE_USER_REFRESH", vc.self().get(),
                                                       {{"NOTICE_FROM", "TUI_JIAN_REFRESH_NOTICE"}});
    });
    auto failed = [hud](const std::optional<base::Error>&) { Helper::showReportMBProgressHUDByCustomView(hud.get(), 1); };
    if (currentUser && isAdministrator(currentUser->user_privilege)) {
        ZpApiForThemeUtil::reportArticle(post->article_id, reported, failed);
    } else {
        ZpApiUtil::reportArticle(
            post->article_id, [reported](int64_t outcome) { reported(outcome == 1 || outcome == 3); }, failed);
    }
}

// ---- rows

long OtherUserCenterVC::numberOfRowsInSection(ui::TableView&, long section) {
    return section == 0 ? 1 : static_cast<long>(arrayTheme.size());
}

double OtherUserCenterVC::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) return OtherPersonInfoCell::kHeight;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayTheme.size()) return 0;
    return PersonPostRowCell::getCellHeight(*arrayTheme[static_cast<size_t>(indexPath.row)], tableView.bounds().width());
}

std::shared_ptr<ui::View> OtherUserCenterVC::viewForHeaderInSection(ui::TableView&, long) {
    auto header = std::make_shared<ui::View>();
    header->setBackgroundColor(gfx::Color::clear());
    return header;
}

std::shared_ptr<ui::TableViewCell> OtherUserCenterVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    auto weak = std::weak_ptr<OtherUserCenterVC>(self());
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<OtherPersonInfoCell>(
            tableView.dequeueReusableCellWithIdentifier(OtherPersonInfoCell::kIdentifier, indexPath));
        if (!cell) cell = std::make_shared<OtherPersonInfoCell>();
        cell->fillAvatar(personInfo.user_portrait);
        cell->fillNameArea(personInfo.user_nick.value_or(""), personInfo.user_gender, gotUserInfoFlag, 21);
        cell->personFansCountLabel->setText(std::to_string(personInfo.user_fans_count));
        cell->personFolloweeCountLabel->setText(std::to_string(personInfo.user_follow_count));
        cell->personVidOraCountLabel->setText(std::to_string(personInfo.user_vidora_count));
        auto attach = [](ui::View& target, std::function<void()> run) {
            const auto old = target.gestureRecognizers();
            for (const auto& recognizer : old) target.removeGestureRecognizer(recognizer.get());
            target.addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([run](ui::GestureRecognizer&) { run(); }));
        };
        attach(*cell->personFansSuperView, [weak] {
            if (auto vc = weak.lock()) vc->showFansViewTouch();
        });
        attach(*cell->personFolloweeSuperView, [weak] {
            if (auto vc = weak.lock()) vc->showFollowViewTouch();
        });
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<PersonPostRowCell>(
        tableView.dequeueReusableCellWithIdentifier(PersonPostRowCell::kIdentifier, indexPath));
    if (!cell) cell = std::make_shared<PersonPostRowCell>();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayTheme.size()) return cell;
    cell->setVidOraAndShareData(arrayTheme[static_cast<size_t>(indexPath.row)]);
    cell->powerImageView->setHidden(true);
    cell->onMore = [weak](const std::shared_ptr<VidoraAndShareData>& post) {
        if (auto vc = weak.lock()) vc->moreBtnAction(post);
    };
    return cell;
}

void OtherUserCenterVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void OtherUserCenterVC::pushFansList(int64_t type) {
    auto nav = navigationController();
    auto list = ui::ScreenRegistry::shared().make(kStoryboard, "personFansAndFolloweVC");
    if (!nav || !list) return;
    ui::setValueForKey(list.get(), "type", type);
    ui::setValueForKey(list.get(), "user_id", personInfo.user_id);
    nav->pushViewController(list, true);
}

void OtherUserCenterVC::showFansViewTouch() { pushFansList(1); }

void OtherUserCenterVC::showFollowViewTouch() { pushFansList(2); }

// ---- the "more" menu

bool OtherUserCenterVC::getLoginState() const { return ZpUser::currentZpUser() != nullptr; }

void OtherUserCenterVC::showNotice(const std::string& text) { TimedTextHUD::show(view().get(), text, kOtherCentreNotice); }

void OtherUserCenterVC::moreBtnAction(const std::shared_ptr<VidoraAndShareData>& data) {
    if (!data) return;
    selectedArticle = data;
    selectUserId = data->user_id_art;
    auto item = [](std::string title, std::string function) {
        auto entry = std::make_shared<ActionItemData>();
        entry->strTitle = std::move(title);
        entry->strFunction = std::move(function);
        return entry;
    };
    std::vector<std::shared_ptr<ActionItemData>> items;
    if (!ZpUser::currentZpUser()) {
        items = {item("关注", "guanZhu"), item("举报该作品", "reportVidOra"), item("加入黑名单", "addBlackList")};
    } else if (data->user_id_art == currentUserId) {
        items = {item(data->privilege == 2 ? "所有人可见" : "仅自己可见", "setVidOraPermission"), item("删除", "deleteVidOra")};
    } else {
        const bool followTitle = personInfo.is_in_blacklist != 0 || personInfo.is_friend == 0;
        items.push_back(item(followTitle ? "关注" : "已关注", "guanZhu"));
        if (currentUser && isAdministrator(currentUser->user_privilege)) items.push_back(item("推荐该作品", "recommendVidOra"));
        items.push_back(item("举报该作品", "reportVidOra"));
        items.push_back(personInfo.is_in_blacklist != 0 ? item("移除黑名单", "removeBlackList")
                                                        : item("加入黑名单", "addBlackList"));
    }
    showActionSheet(items);
}

ActionMenuStep OtherUserCenterVC::actionMenuStep(const ActionItemData& item) {
    const auto& post = selectedArticle;
    const bool signedIn = ZpUser::currentZpUser() != nullptr;
    if (!signedIn && item.strFunction != "reportVidOra") return {ActionMenuStep::Kind::Run, {}};
    if (item.strTitle == "关注") return {ActionMenuStep::Kind::Run, {}};
    if (item.strTitle == "移除黑名单") return {ActionMenuStep::Kind::Ask, "是否" + item.strTitle};
    const std::string text = post ? Utility::alertViewString(item.strTitle, *post) : "是否" + item.strTitle;
    const bool guarded = item.strFunction == "reportVidOra" || item.strFunction == "addBlackList";
    if (guarded && post && isAdministrator(post->user_privilege)) return {ActionMenuStep::Kind::Notice, text};
    return {ActionMenuStep::Kind::Ask, text};
}

void OtherUserCenterVC::removeSelectedRow() {
    auto post = selectedArticle;
    if (!post) return;
    auto at = std::find(arrayTheme.begin(), arrayTheme.end(), post);
    // Taken out of the loaded posts too, so the next page's filter does not bring it back.
    eraseRecord(arrayThemeSource, post);
    if (at == arrayTheme.end()) return;
    const long row = static_cast<long>(at - arrayTheme.begin());
    arrayTheme.erase(at);
    tableView()->deleteRowsAtIndexPaths({ui::IndexPath::forRow(row, 1)}, ui::TableViewRowAnimation::Fade);
}

void OtherUserCenterVC::deleteArticleFromView() { removeSelectedRow(); }
