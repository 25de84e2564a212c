#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TableViewController.h"

struct FriendsInfoData;
class UITapGestureRecognizerForFans;
namespace ui {
class ImageView;
class RefreshHeader;
class TableView;
}  // namespace ui

// A user's fans (`type` 1, "粉丝") or followees (`type` 2, "关注的人"), "Main" /
// "personFansAndFolloweVC"; the opener sets `type` and `user_id` by name. On the signed-in
// user's own lists each row's relation icon follows and unfollows; a row opens that user.
class PersonFansAndFolloweVC : public ui::TableViewController, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "personFansAndFolloweVC";
    // The list comes whole in one reply; one too long for the app to read is refused whole, and
    // the screen says so in a line under the rows.
    static constexpr const char* kListTooLongText = "人数太多，暂时无法显示";
    static constexpr double kTooLongFooterHeight = 44;

    PersonFansAndFolloweVC();
    ~PersonFansAndFolloweVC() override;

    // ---- inputs
    int64_t type = 0;
    int64_t user_id = 0;
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- state
    std::vector<std::shared_ptr<FriendsInfoData>> listFriendsInfo;
    int64_t currentUserId = 0;
    int64_t mPullType = 1;
    bool isFirst = true;
    bool needRefreshPersonCenter = false;
    std::shared_ptr<ui::ImageView> backImage;

    const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void refreshPullDown();
    void getPersonFansDataFromNet();
    void getPersonFolloweeDataFromNet();
    void relationShipEvent(UITapGestureRecognizerForFans& recognizer);
    void respondToGlobal();
    void btnEventReturn();
    void setExtraCellLineHidden(ui::TableView& tableView);

    const char* typeName() const override { return "PersonFansAndFolloweVC"; }

private:
    std::shared_ptr<PersonFansAndFolloweVC> self();
    void listArrived(std::vector<std::shared_ptr<FriendsInfoData>> list);
    void listFailed(const std::optional<base::Error>& error);
    void showListTooLong();

    std::shared_ptr<ui::RefreshHeader> header_;
};
