#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/PersonInfoData.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ListPaging.h"
#include "usercenter/screens/UserCentreHost.h"

struct PersonVidOraData;
struct VidoraAndShareData;
struct ZpUser;
class BadgeValueItem;
class PersonFunBtnCell;
class PersonInfoCell;
class ThemeDetailCell;
namespace ui {
class Button;
class ImageView;
class RefreshHeader;
class RefreshBackFooter;
}  // namespace ui

// The signed-in user's own centre, root of the mine tab ("Main" / "ZpPersonCenterVC"): the
// profile header, then the user's own posts as post rows with their actions, paged by page
// number. A pull-down loads the profile and then page 0; a pull-up the next page (one page on
// its way at a time; a pull-down supersedes what was loading; an empty or failed page is asked
// again). The centre
// reloads at an appearance when a reload is due ("personCenterNotification" "needReload") or no
// profile was ever loaded. Every row's menu is the author's (visibility, delete); a post only
// its author sees carries the lock.
class ZpPersonCenterVC : public UserCentreHost, public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZpPersonCenterVC";
    static constexpr const char* kNetworkFailedText = "哎呀糟糕，网络不通Kiru爬不过去鸟！";
    static constexpr double kNoticeSeconds = 1.5;
    static constexpr double kDeleteRowDelay = 0.2;

    ZpPersonCenterVC();
    ~ZpPersonCenterVC() override;

    // ---- state
    PersonInfoData personInfo;
    std::vector<std::shared_ptr<VidoraAndShareData>> arrayTheme;
    // The page the next pull-up asks for: 0 until page 0 arrived, then one past the last page
    // that brought posts.
    int64_t iPage() const { return paging_.page(); }
    int64_t mPullType = 1;
    bool isLogin = false;
    bool isNeedReloadDataFromOtherView = true;
    bool gotUserInfoFlag = false;
    int64_t viewMode = 0;
    bool editMode = false;

    const std::shared_ptr<ui::ImageView>& backImage() const { return backImage_; }
    const std::shared_ptr<ui::Button>& messageBtn() const { return messageBtn_; }
    const std::shared_ptr<BadgeValueItem>& barButtonM() const { return barButtonM_; }
    const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }
    const std::shared_ptr<ui::RefreshBackFooter>& footer() const { return footer_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

    // ---- loaders
    void initData();
    void resetAllData();
    void reloadData();
    void refreshPullDown();
    void refreshPullUp();
    void getUserInfoFromNet();
    // Asks the posts page of `ticket` (page 0 of a pull-down, or a pull-up's next page).
    void getThemesFromServer(const ui::ListPaging::Ticket& ticket);

    // ---- header and its taps
    std::shared_ptr<PersonInfoCell> processPersonInfoCell(ui::TableView& tableView, const std::string& cellIdentifier);
    void showFansViewTouch();
    void showFollowViewTouch();
    void changeUserInfo();

    // ---- message button and notifications
    void barButtonItemPressed();
    void showMessageList();
    void receiveMessage(const base::Notification& notification);
    void changeBadgeValue(const base::Notification& notification);
    void beginTableViewHeaderRefresh();

    // ---- post rows: the post row actions where this centre differs
    std::vector<std::shared_ptr<VidoraAndShareData>>& shownPosts() override { return arrayTheme; }
    // Always the author's menu: visibility and delete, each after "是否…".
    void moreBtnAction(PicAndNumButton& sender) override;
    // A visibility change redraws the table, so the lock follows.
    void setVidOraPermission() override;
    using UserCentreHost::deleteVidOra;
    // The empty-list picture follows the removal of the last row.
    void removePostRow(const std::shared_ptr<VidoraAndShareData>& post) override;

    // ---- picture-grid mode and edit mode: kept with the screen, entered by no route of the app
    std::vector<std::shared_ptr<PersonVidOraData>> arrayVidOraNetData;
    std::vector<std::shared_ptr<PersonVidOraData>> arrayAllVidOra;
    std::vector<std::shared_ptr<PersonVidOraData>> arrayAllRecVidOra;
    std::vector<std::string> listKeyByDate;
    std::map<std::string, std::vector<std::shared_ptr<PersonVidOraData>>> mDataForTime;
    int64_t mLastArticleId = 0;
    int64_t mRecLastArticleId = 0;

    void getListVidOraDataFromNet();
    void getRecListVidOraDataFromNet();
    void initVidOraData(std::vector<std::shared_ptr<PersonVidOraData>> page);
    // Groups arrayAllVidOra by day (the grid's processData).
    void processData();
    void initRecVidOraData(const std::vector<std::shared_ptr<PersonVidOraData>>& page);
    std::shared_ptr<PersonFunBtnCell> processFunBtnCell(ui::TableView& tableView, const std::string& cellIdentifier);
    void showTimeLayout(ui::View& sender);
    void showSquareLayout(ui::View& sender);
    void showRecLayout(ui::View& sender);
    void enterEditMode(ui::Button& sender);
    void setEditModeViewHidden(bool hidden);
    void setPersonFunBtnCellEditBtnAnimation(PersonFunBtnCell& cell, bool show, std::function<void()> completion);
    void setPersonFunBtnCellAllLayoutBtnUnselected(ui::View* cell);
    void setPersonFunBtnCellAllLayoutBtnHidden(ui::View* cell, bool hidden);
    void setPersonFunBtnCellBottomLineVisible(ui::View* cell, bool visible);
    // The batch actions of the edit mode; their confirmations send nothing.
    void deleteVidOra(ui::View& sender);
    void changeVidOraPermission(ui::View& sender);
    void checkVidOra(int64_t vidoraId, ui::ImageView& image, ui::ImageView& flag);
    void setVidOraCheckedStatus(bool checked, ui::ImageView& image, ui::ImageView& flag);
    void showVidOraDetail(int64_t vidoraId);
    // Starts a pull-down when a tile's post is on the app-wide deleted-post list.
    void respondToGlobal();
    void receiveMessageCenterMsg(const base::Notification& notification);
    void messagePushShowList();
    // The first-generation login container (a like or unlike signed out, and the grid mode).
    void showLogin() override;

    const char* typeName() const override { return "ZpPersonCenterVC"; }

protected:
    ActionMenuStep actionMenuStep(const ActionItemData& item) override;
    // The lock of a post only its author sees.
    void fillLock(ThemeDetailCell& cell, const VidoraAndShareData& post);

private:
    std::shared_ptr<ZpPersonCenterVC> self();
    // The control that started `ticket` stops.
    void stopRefreshControl(const ui::ListPaging::Ticket& ticket);
    void stopGridRefreshControl();
    void switchLayout(ui::View& sender, int64_t mode);
    void showEmptyPicture();
    void pushFansList(int64_t type);
    void pushOnStoryboard(const std::string& identifier, const std::function<void(ui::ViewController&)>& configure);

    std::shared_ptr<ui::ImageView> backImage_;
    std::shared_ptr<ui::Button> messageBtn_;
    std::shared_ptr<BadgeValueItem> barButtonM_;
    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshBackFooter> footer_;
    ui::ListPaging paging_;
    bool messageListActionAdded_ = false;
    base::ObserverToken reloadObserver_;
    base::ObserverToken fansObserver_;
    base::ObserverToken refreshObserver_;
};
