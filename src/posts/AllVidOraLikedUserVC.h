#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableViewController.h"

struct LikedUserData;
class UITapGestureRecognizerForFans;
namespace ui {
class RefreshAutoFooter;
class RefreshHeader;
class TableView;
}  // namespace ui

// The users who liked one post ("点赞的人"), "Main" / "allVidOraLikedUserVC" with `vidOra_id`.
// Pages by the like id of the last liker received, one request on its way at a time (a
// pull-down supersedes a next page); the relation icon follows and unfollows, a row opens that
// user's centre. Follow changes made elsewhere show when the list appears again.
class AllVidOraLikedUserVC : public ui::TableViewController, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "allVidOraLikedUserVC";

    AllVidOraLikedUserVC();
    ~AllVidOraLikedUserVC() override;

    // ---- inputs
    int64_t vidOra_id = 0;
    int64_t type = 0;  // kept for openers that set it; not read
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- state
    std::vector<std::shared_ptr<LikedUserData>> listFriendsInfo;
    int64_t last_like_id = 0;
    bool isFirst = true;
    int64_t currentUserId = 0;
    int64_t mPullType = 1;

    const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }
    const std::shared_ptr<ui::RefreshAutoFooter>& footer() const { return footer_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void refreshPullDown();
    void refreshPullUp();
    void getLikedUserFromNet(int64_t likeId, const ui::ListPaging::Ticket& ticket);
    void relationShipEvent(UITapGestureRecognizerForFans& recognizer);
    void respondToGlobal();
    void setExtraCellLineHidden(ui::TableView& tableView);

    const char* typeName() const override { return "AllVidOraLikedUserVC"; }

private:
    std::shared_ptr<AllVidOraLikedUserVC> self();
    void pageArrived(const ui::ListPaging::Ticket& ticket, std::vector<std::shared_ptr<LikedUserData>> page);

    ui::ListPaging paging_;
    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshAutoFooter> footer_;
};
