#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Before the detail's header, which names the comment record without declaring it.
#include "model/VidOraCommentInfo.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "posts/ZpVidOraDetailNewVC.h"
#include "themes/ThemeDetailHeaderView.h"

struct ThemeCheckInData;
struct ThemeDetailNewData;
struct VidOraArticleInfo;
class AttachIdButton;
namespace ui {
class Button;
class RefreshAutoFooter;
class RefreshHeader;
}  // namespace ui

// One theme ("Secondary" / "zpThemeDetailNewVC", inputs "theme_id" and "fromFlag" as
// integers): the theme header, then every post of the theme as a card of 3 to 5 rows (author,
// picture, description when there is one, likers when there are any, buttons), paged by a
// pull-down and an automatic footer; a floating join button slides in once the header has
// scrolled away. The join hands the theme to the comic editor through the app state's theme
// context, which the page also fills on its first page and empties when it goes.
class ZpThemeDetailNewVC : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::ActionSheetDelegate,
                           public ui::AlertViewDelegate,
                           public ThemeDetailHeaderViewEventDelegate,
                           public ZpVidOraDetailNewVCDelegate,
                           public ZpVidOraDetailNewVCCountReceiver,
                           public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Secondary";
    static constexpr const char* kIdentifier = "zpThemeDetailNewVC";
    static constexpr long kConfirmDelete = 1;
    static constexpr long kConfirmReportArticle = 2;
    static constexpr long kConfirmReportUser = 3;

    ZpThemeDetailNewVC();
    ~ZpThemeDetailNewVC() override;

    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- outlets
    std::shared_ptr<ui::TableView> mainTableView;
    std::shared_ptr<ui::Button> joinThemeBtn;

    // ---- inputs and state
    int64_t theme_id = 0;
    int64_t fromFlag = 0;
    int64_t mPullType = 1;
    // The last page shown (−1 while none is): the page numbers live in paging_.
    int64_t mPage() const { return paging_.page() - 1; }
    bool firstFlag = true;
    std::vector<std::shared_ptr<VidOraArticleInfo>> arrayAllVidOra;
    int64_t currentUserId = 0;
    std::shared_ptr<ThemeDetailHeaderView> headerView;
    std::shared_ptr<ThemeDetailNewData> themeDetailData;
    std::shared_ptr<ThemeCheckInData> checkInData;
    std::shared_ptr<VidOraArticleInfo> selectedVidOraInfo;
    int64_t buttonRow = 0;
    int64_t vidoraIndex = -1;

    const std::shared_ptr<ui::RefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ui::RefreshAutoFooter>& refreshFooter() const { return footer_; }

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // ---- loading
    // One page of posts, under the paging's ticket for it.
    void getListVidOraOfTheme(int64_t page, const ui::ListPaging::Ticket& ticket);
    // Page 0, superseding whatever was loading.
    void refreshPullDown();
    // The page after the last one shown; nothing while page 0 or a page is on its way.
    void refreshPullUp();
    void getProgressInfo(std::function<void(std::shared_ptr<ThemeCheckInData>)> completion);
    void markReturnTip();
    void respondToGlobal();

    // ---- table
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView&, long) override { return 0; }
    double heightForFooterInSection(ui::TableView&, long) override { return 0; }
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // The rows of a post: 3, plus one with a description, plus one with likers.
    static long rowCountFor(const VidOraArticleInfo& post);
    // The kind of a row of that post.
    enum class RowKind { Author, Picture, Description, Likers, Buttons };
    static RowKind rowKindFor(const VidOraArticleInfo& post, long row);

    // ---- header events
    void joinThemeBtnEvent(ui::Button& sender) override;
    void downloadExpBtnEvent(ui::Button& sender) override;
    void showRewardEvent(ui::Button& sender, int64_t rewardId) override;
    void showUserCenterEvent(int64_t userId) override;

    // ---- post actions
    void addLikeEvent(AttachIdButton& sender);
    void commentEvent(AttachIdButton& sender);
    void shareEvent(AttachIdButton& sender);
    void moreSelectEvent(AttachIdButton& sender);
    void friendshipEvent(AttachIdButton& sender);
    void showLikeUserPage(AttachIdButton& sender);
    void showUserCenter(int64_t userId);
    void passValueChangeCount(int64_t count) override;
    void didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void alertViewConfirmEvent(long code);
    void imageDidFinishSaving(bool failed);

    const char* typeName() const override { return "ZpThemeDetailNewVC"; }

private:
    std::shared_ptr<ZpThemeDetailNewVC> self();
    void writeThemeContext();
    void pageArrived(int64_t page, const ui::ListPaging::Ticket& ticket, const std::shared_ptr<ThemeDetailNewData>& theme,
                     std::vector<std::shared_ptr<VidOraArticleInfo>> posts);
    void attachHeader();
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);
    void pushLogin();
    void pushPackageDetail(int64_t packageId, bool fromTheme);
    void openPostDetail(const std::shared_ptr<VidOraArticleInfo>& post, bool keyboard, bool reportBack);
    std::shared_ptr<VidOraArticleInfo> postAt(int64_t section) const;
    long sectionOf(const VidOraArticleInfo* post) const;
    // Applies a post's row change (rows before and after) as one checked batch.
    void applyRowChange(long section, long rowsBefore, bool likersBefore, bool hadDescription);
    void savePicture(const std::shared_ptr<VidOraArticleInfo>& post);
    void deletePost(const std::shared_ptr<VidOraArticleInfo>& post);

    // ---- row builders
    void processAuthorCell(ui::TableViewCell& cell, const VidOraArticleInfo& post, long section);
    void processVidOraImageCell(ui::TableViewCell& cell, const VidOraArticleInfo& post);
    void processDescriptionCell(ui::TableViewCell& cell, const VidOraArticleInfo& post);
    void processLikeUserCell(ui::TableViewCell& cell, const VidOraArticleInfo& post);
    void processButtonAndLikePortraitCell(ui::TableViewCell& cell, const VidOraArticleInfo& post, long section);
    double descriptionHeight(const VidOraArticleInfo& post);

    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshAutoFooter> footer_;
    // One request of the posts on its way at a time; a pull-down supersedes a next page. It
    // holds the page asked next (mPage() + 1).
    ui::ListPaging paging_;
    // A next page failed: the last rows coming into view ask again only after the person has
    // scrolled (or a pull-down came in), not at every reload that shows them.
    bool nextPageWaitsForScroll_ = false;
    // Description heights per post, dropped when the text changes.
    std::unordered_map<const VidOraArticleInfo*, std::pair<std::string, double>> descHeights_;
    double likersRowHeight_ = 0;
};
