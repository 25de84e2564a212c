#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/OtherPersonInfoData.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ListPaging.h"
#include "usercenter/screens/UserCentreHost.h"

struct VidoraAndShareData;
class FriendshipView;
class OtherPersonInfoCell;
namespace ui {
class RefreshHeader;
class RefreshBackFooter;
}  // namespace ui

// Another user's public centre ("Main" / "otherUserCenterVC"; the opener sets `user_id` by
// name): the profile header, a follow button in the bar and the user's posts as post rows with
// their actions, paged by page number. A pull-down loads the profile and then page 0; a pull-up
// the next page (one page on its way at a time; a pull-down supersedes what was loading; an
// empty or failed page is asked again). The follow and black-list items of a row's menu act on the centre's user (its
// profile), so the bar button follows them.
class OtherUserCenterVC : public UserCentreHost, public ui::KeyValueCoding {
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
    // The page the next pull-up asks for: 0 until page 0 arrived, then one past the last page
    // that brought posts.
    int64_t iPage() const { return paging_.page(); }
    int64_t mPullType = 1;
    bool isNeedReloadDataFromOtherView = true;
    std::string notificationName;
    int64_t viewMode = 0;

    const std::shared_ptr<FriendshipView>& friendshipBtn() const { return friendshipBtn_; }
    const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }
    const std::shared_ptr<ui::RefreshBackFooter>& footer() const { return footer_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void refreshPullDown();
    void refreshPullUp();
    // Asks the posts page of `ticket` (page 0 of a pull-down, or a pull-up's next page).
    void getThemesFromServer(const ui::ListPaging::Ticket& ticket);
    void resetAllData();
    void filterData();
    void changeFriendshipBtn();
    // The bar button's tap.
    void friendshipEvent();
    void showFansViewTouch();
    void showFollowViewTouch();

    // ---- post row actions where this centre differs
    std::vector<std::shared_ptr<VidoraAndShareData>>& shownPosts() override { return arrayTheme; }
    std::vector<std::shared_ptr<VidoraAndShareData>>* loadedPosts() override { return &arrayThemeSource; }
    void rebuildAfterLocalReport() override;
    void moreBtnAction(PicAndNumButton& sender) override;
    void likeBtnAction(PicAndNumButton& sender) override;
    void unLikeBtnAction(PicAndNumButton& sender) override;
    // The login page, with this centre's own bar flag set.
    void showLogin() override;
    // Follows or unfollows the centre's user (its profile), from the bar and the menu.
    void guanZhu() override;
    // Takes the centre's user off the black list (its profile), from the bar and the menu.
    void removeBlackList() override;
    // The rows stay: only the profile and the bar button learn of the black list.
    void authorBlackListed(const std::shared_ptr<VidoraAndShareData>& post) override;

    const char* typeName() const override { return "OtherUserCenterVC"; }

private:
    std::shared_ptr<OtherUserCenterVC> self();
    // The control that started `ticket` stops.
    void stopRefreshControl(const ui::ListPaging::Ticket& ticket);
    void pushFansList(int64_t type);

    std::shared_ptr<FriendshipView> friendshipBtn_;
    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshBackFooter> footer_;
    ui::ListPaging paging_;
    base::ObserverToken reloadObserver_;
};
