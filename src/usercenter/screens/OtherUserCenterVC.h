#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kit/ActionMenuPresenter.h"
#include "model/OtherPersonInfoData.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TableViewController.h"

struct VidoraAndShareData;
struct ZpUser;
class FriendshipView;
class OtherPersonInfoCell;
namespace ui {
class RefreshHeader;
class RefreshBackFooter;
}  // namespace ui

// Another user's public centre ("Main" / "otherUserCenterVC"; the opener sets `user_id` by
// name): the profile header, a follow button in the bar and the user's posts paged by page
// number. A pull-down loads the profile and then page 0; a pull-up the next page.
class OtherUserCenterVC : public ui::TableViewController, public ActionMenuPresenter, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "otherUserCenterVC";

    OtherUserCenterVC();
    ~OtherUserCenterVC() override;

    // ---- input
    int64_t user_id = 0;
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- state
    OtherPersonInfoData personInfo;
    bool gotUserInfoFlag = false;
    std::vector<std::shared_ptr<VidoraAndShareData>> arrayThemeSource;
    std::vector<std::shared_ptr<VidoraAndShareData>> arrayTheme;
    int64_t iPage = 0;
    int64_t mPullType = 1;
    std::shared_ptr<ZpUser> currentUser;
    int64_t currentUserId = 0;
    int64_t selectUserId = 0;
    std::shared_ptr<VidoraAndShareData> selectedArticle;
    bool isNeedReloadDataFromOtherView = true;
    std::string notificationName;
    int64_t viewMode = 0;

    const std::shared_ptr<FriendshipView>& friendshipBtn() const { return friendshipBtn_; }
    const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }
    const std::shared_ptr<ui::RefreshBackFooter>& footer() const { return footer_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override { return 2; }
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override { return 0.01; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void refreshPullDown();
    void refreshPullUp();
    void getThemesFromServer();
    void resetAllData();
    void filterData();
    void changeFriendshipBtn();
    // The bar button's tap.
    void friendshipEvent();
    void guanZhu();
    void removeBlackList();
    void addBlackList();
    void reportVidOra();
    void showFansViewTouch();
    void showFollowViewTouch();
    void moreBtnAction(const std::shared_ptr<VidoraAndShareData>& data);
    void deleteArticleFromView();
    bool getLoginState() const;
    void showNotice(const std::string& text);

    const char* typeName() const override { return "OtherUserCenterVC"; }

protected:
    ActionMenuStep actionMenuStep(const ActionItemData& item) override;

private:
    std::shared_ptr<OtherUserCenterVC> self();
    void stopRefreshControl();
    void pushLogin();
    void pushFansList(int64_t type);
    void removeSelectedRow();

    std::shared_ptr<FriendshipView> friendshipBtn_;
    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshBackFooter> footer_;
    base::ObserverToken reloadObserver_;
};
