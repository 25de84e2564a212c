#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "posts/ThemeDetailCellHost.h"
#include "posts/VidOraCommentEditViewController.h"

class VidOraXiangQingMoreViewController;
class VidOraXiangQingTableViewDataSource;
namespace ui {
class Button;
class RefreshHeader;
class RefreshBackFooter;
}  // namespace ui

// The post detail ("详情"): the post row on top and its comments below, in the featured order
// (0) or as one list (1), paged by pull-down and pull-up (one request on its way at a time, a
// pull-down or a new order superseding a next page). Comments and replies are written in
// the pushed comment editor; a comment's like, the more menu (order, share, follow, report,
// black list) and the post row's own actions run here. The opener sets `iArticle_id` (also by
// name, "Main" / "VidOraXiangQingViewController").
class VidOraXiangQingViewController : public ThemeDetailCellHost,
                                      public ui::TableViewDelegate,
                                      public VidOraCommentEditViewControllerDelegate,
                                      public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "VidOraXiangQingViewController";
    static constexpr const char* kLabelHitNotice = "NOTICE_TIE_TIE_LABEL_HIT_EVENT";

    VidOraXiangQingViewController();
    ~VidOraXiangQingViewController() override;

    int64_t iArticle_id = 0;
    void setIArticle_id(int64_t id) { iArticle_id = id; }
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // The page the next pull-up asks for.
    int64_t iPageNO() const { return paging_.page(); }
    int64_t iACS = 0;
    int64_t iToUserID = 0;
    int64_t iToCommentID = 0;
    std::string strUserName;
    std::shared_ptr<ui::TableView> tabView;
    std::shared_ptr<VidOraXiangQingTableViewDataSource> datSource;
    std::shared_ptr<VidOraXiangQingMoreViewController> vcMore;

    const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }
    const std::shared_ptr<ui::RefreshBackFooter>& footer() const { return footer_; }
    const std::shared_ptr<ui::Button>& moreButton() const { return moreButton_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void headerRereshing();
    void footerRereshing();
    void btnEventSetting();
    void menuRowChosen(long row);
    void labelHitNoticefacation(const base::Notification& notification);
    void clearReplyTarget();
    void onSend(const std::string& text) override;

    // ---- the post row and comment rows
    void commentTopicDetail(PicAndNumButton& sender) override;
    void moreBtnAction(PicAndNumButton& sender) override;
    void tapCellMiddleView(VidOraXiangQingUITapGestureRecognizer& tap) override;
    void btnEventPrize(VidOraXiangQingUIButton& button) override;

    // ---- host hooks
    ui::TableView* postTable() override { return tabView.get(); }
    std::vector<std::shared_ptr<VidoraAndShareData>>& shownPosts() override;
    void followChanged(const std::shared_ptr<VidoraAndShareData>& post) override;
    void reportTaken(const std::shared_ptr<VidoraAndShareData>&) override {}
    // The detail shows its one post until it closes: no row is ever removed here.
    void deleteArticleFromView() override {}
    void authorBlackListed(const std::shared_ptr<VidoraAndShareData>& post) override;

    // ---- table delegate (the sections' heights and headers)
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    double heightForFooterInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const char* typeName() const override { return "VidOraXiangQingViewController"; }

protected:
    ThemeDetailCell* cellShowing(const VidoraAndShareData& post) override;

private:
    std::shared_ptr<VidOraXiangQingViewController> self();
    void startReply(int64_t commentId, int64_t userId, const std::string& name);
    void pushEditor(const std::string& placeholder);

    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshBackFooter> footer_;
    ui::ListPaging paging_;
    std::shared_ptr<ui::Button> moreButton_;
    base::ObserverToken labelHitObserver_;
};
