#pragma once
#include <any>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/VidOraArticleInfo.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableViewController.h"
#include "posts/PortraitsLikeCell.h"
#include "posts/ZpVidOraDetailNewVC.h"

class AttachIdButton;
class UITapGestureRecognizerForTopicDetail;
class UITapGestureRecognizerForUser;
namespace ui {
class ImageView;
class Label;
class RefreshAutoFooter;
class RefreshHeader;
class ShapeLayer;
class View;
}  // namespace ui

// A plain row whose only outlet is the description label of the storyboard scene; the feeds
// make their own label in it (tag 1).
class VidOraDescriptionCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "vidOraDescriptionCell";
    using ui::TableViewCell::TableViewCell;
    std::weak_ptr<ui::Label> vidOraDescLabel;
    const char* typeName() const override { return "VidOraDescriptionCell"; }
};

// The two post feeds of the earlier home (the elite feed and the mine feed): every loaded post
// is one table section of typed rows — author, picture, description (when there is one),
// likers (when the post has likes), buttons — with the post actions behind them (like in
// place, comment, share watermarked, the more menu with save, delete and report, follow, the
// screens of authors, likers, topics), paging by a pull-down header and an automatic footer
// (one page on its way at a time; a pull-down supersedes what was loading), and the app-wide
// change lists applied at every appearance. The two feeds differ by the
// settings below; the elite feed adds its card sections through cardCell / cardHeight.
//
// Inputs: "superViewController" (a std::weak_ptr<ui::ViewController>: the container the more
// menu covers). Named action: "beginTableViewHeaderRefresh" (the container's re-tap).
class HomeVidOraFeedTableVC : public ui::TableViewController,
                              public ui::ActionSheetDelegate,
                              public ui::AlertViewDelegate,
                              public PortraitsLikeCellDelegate,
                              public PortraitsLikeCellTrend,
                              public ZpVidOraDetailNewVCDelegate,
                              public ZpVidOraDetailNewVCCountReceiver,
                              public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr long kSheetOwnPost = 91;
    static constexpr long kSheetOtherPost = 88;
    static constexpr long kAlertDelete = 101;
    static constexpr long kAlertReportArticle = 102;
    static constexpr long kAlertReportUser = 103;

    // Where the two feeds differ.
    struct FeedSettings {
        // The author row's cell: the list author row with its follow button (elite), or the
        // detail's author row with the post's time and no follow (mine).
        bool detailAuthorRow = false;
        // The picture row's placeholder and the topic tag over the picture.
        const char* picturePlaceholder = "loadingNew.png";
        bool topicTag = true;
        // The likers row: handed to the cell with the screen as its portrait delegate (elite),
        // or filled by the screen with taps to the user centre (mine).
        bool likersFilledByScreen = false;
        // A like while nobody is signed in: the login screen (elite) or "未登录" (mine).
        bool signedOutLikeOpensLogin = true;
        // Whether the follow change list is applied at each appearance.
        bool appliesFollowList = true;
        gfx::Color background = gfx::Color(0.94f, 0.94f, 0.97f);
        bool separatorsOff = true;
    };

    // The rows of a post section, in order.
    enum class RowKind { Author, Picture, Description, Likers, Buttons };
    static std::vector<RowKind> rowKindsOf(const VidOraArticleInfo& post);
    static bool hasDescription(const VidOraArticleInfo& post);
    // The likers row's index when there is one (L), else -1; the buttons row's index.
    static long likersRowOf(const VidOraArticleInfo& post);
    static long buttonsRowOf(const VidOraArticleInfo& post);

    ~HomeVidOraFeedTableVC() override;

    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- state (see the feeds)
    std::weak_ptr<ui::ViewController> superViewController;
    std::vector<std::shared_ptr<VidOraArticleInfo>> arrayAllVidOra;
    int mPullType = 1;
    // The last page that brought posts (0 for the first page; −1 before it arrived).
    int64_t mPage() const { return paging_.page() - 1; }
    bool firstFlag = true;
    int64_t currentUserId = 0;
    std::shared_ptr<VidOraArticleInfo> selectedVidOraInfo;
    long vidoraIndex = -1;
    long buttonRow = 0;
    std::shared_ptr<ui::ShapeLayer> maskLayer;
    std::shared_ptr<ui::ShapeLayer> boundMaskTop;
    std::shared_ptr<ui::ShapeLayer> maskLayerBottom;
    std::shared_ptr<ui::ShapeLayer> boundMaskBottom;

    const FeedSettings& settings() const { return settings_; }
    const std::shared_ptr<ui::RefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ui::RefreshAutoFooter>& refreshFooter() const { return footer_; }

    // ---- life cycle and loading
    void viewDidLoad() override;
    void initRefreshHeaderController();
    void initRefreshFooterController();
    void refreshPullDown();
    void refreshPullUp();
    // One page request: a pull-down's page 0 (`refresh`) or a pull-up's next page. A reply is
    // applied for the pull it answers; a pull-down started later makes it stale.
    using PageRequest = ui::ListPaging::Ticket;
    // Loads the page of `request` and applies it for its pull.
    virtual void getListVidOra(const PageRequest& request) = 0;
    // Starts the pull-down unless the header or the footer is refreshing.
    void beginTableViewHeaderRefresh();

    // ---- table
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView&, long) override { return 0; }
    double heightForFooterInSection(ui::TableView&, long) override { return 0; }
    // The paging trigger: a row of the last section about to show starts the footer. After a
    // pull-up that brought no rows (failed or empty) it waits for the person to scroll again,
    // so a reload that shows the same last rows asks nothing.
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // ---- rows
    std::shared_ptr<ui::TableViewCell> processAuthorCell(ui::TableView& tableView, const VidOraArticleInfo& post, long section);
    std::shared_ptr<ui::TableViewCell> processVidOraImageCell(ui::TableView& tableView, const VidOraArticleInfo& post);
    void setVidOraCellFrame(const VidOraArticleInfo& post, ui::View& themeSuperView, ui::View& pointView, ui::Label& themeLabel);
    std::shared_ptr<ui::TableViewCell> processDescriptionCell(ui::TableView& tableView, const VidOraArticleInfo& post);
    std::shared_ptr<ui::TableViewCell> processLikeUserCell(ui::TableView& tableView, const VidOraArticleInfo& post);
    std::shared_ptr<ui::TableViewCell> processButtonAndLikePortraitCell(ui::TableView& tableView, const VidOraArticleInfo& post,
                                                                        long section);
    // The description's wrapped height at W − 22 in the 14-point system font.
    static double descriptionTextHeight(const VidOraArticleInfo& post);

    // ---- post actions
    void addLikeEvent(AttachIdButton& sender);
    void commentEvent(AttachIdButton& sender);
    void passValueChangeCount(int64_t count) override;
    void shareEvent(AttachIdButton& sender);
    void moreSelectEvent(AttachIdButton& sender);
    void didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void alertViewConfirmEvent(long tag);
    // Removes the first section holding exactly this record, fading; nothing when it is gone.
    void deleteVidOraFromView(const std::shared_ptr<VidOraArticleInfo>& post);
    void imageDidFinishSavingWithError(bool failed);
    // The picture with the mark drawn at (2h, Hp − 6h, 4w, 4h), through a 0.7 JPEG.
    static gfx::Image useImage(const gfx::Image& picture, const gfx::Image& mark);
    void friendshipEvent(AttachIdButton& sender);
    void showUserCenter(UITapGestureRecognizerForUser& recognizer);
    void passTrendValues(int64_t userId) override;
    void showLikeUserPage(AttachIdButton& sender);
    void showThemeDetail(AttachIdButton& sender);
    void showThemeDetailByGesture(UITapGestureRecognizerForTopicDetail& recognizer);

    // ---- change lists made elsewhere, at every appearance
    void respondToGlobal();

    const char* typeName() const override { return "HomeVidOraFeedTableVC"; }

protected:
    explicit HomeVidOraFeedTableVC(FeedSettings settings);
    std::shared_ptr<HomeVidOraFeedTableVC> feedSelf();

    // Whether the reply to `request` still applies; a stale one's control stops here.
    bool acceptReply(const PageRequest& request);
    // The first steps of applying a page: a pull-down ends the header, shows the footer and
    // empties the list; a pull-up ends the footer.
    void beginPage(const PageRequest& request);
    // The last steps: reload, hide the footer after an empty page; the page counts when it
    // brought posts.
    void endPage(const PageRequest& request, bool anyPosts);
    // The control that was loading stops and "加载失败，请检查网络！" shows for 1.5 s; the page is
    // asked again by the next pull.
    void pageFailed(const PageRequest& request);
    // The control of `request` (the header for a pull-down, else the footer) stops refreshing.
    void endRefreshing(const PageRequest& request);

    // Card sections (elite feed): the cell and height of a marker's one row.
    virtual std::shared_ptr<ui::TableViewCell> cardCell(ui::TableView&, const VidOraArticleInfo&) { return nullptr; }
    // A newly made card cell of the marker's kind: its height is the card row's.
    virtual std::shared_ptr<ui::TableViewCell> newCardCell(const VidOraArticleInfo&) { return nullptr; }
    // The screen's own state before every fill (signed-in user, ...).
    std::shared_ptr<VidOraArticleInfo> postAt(long section) const;
    long sectionOf(const VidOraArticleInfo* post) const;
    // Applies a post's like change to the table: rows before the change, record already changed.
    void applyLikeRows(const std::shared_ptr<VidOraArticleInfo>& post, const std::vector<RowKind>& rowsBefore);
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);
    // A like while signed out.
    void signedOutLike();
    // The view the more menu covers: the container's, else the feed's own.
    ui::View* menuHostView();
    // The height of a row measured by building it (cellForRowAtIndexPath) once per width and
    // `kind`: a kind names every row of that height (all button rows, all likers rows, a card
    // kind, a description's text), so a remembered height equals a newly built one.
    double measuredRowHeight(const std::string& kind, const std::function<std::shared_ptr<ui::TableViewCell>()>& build);
    void forgetMeasuredHeights() { measuredHeights_.clear(); }

    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshAutoFooter> footer_;
    ui::ListPaging paging_;

private:
    void savePicture(const std::shared_ptr<VidOraArticleInfo>& post);
    void fillAuthorName(ui::View& nameSuperView, const VidOraArticleInfo& post);
    void fillFollowButton(ui::TableViewCell& cell, const VidOraArticleInfo& post, long section);
    void fillPortraitsByScreen(PortraitsLikeCell& cell, const VidOraArticleInfo& post);
    std::shared_ptr<ui::ShapeLayer> cornerMask(const gfx::Rect& rect, unsigned corners);
    void applyDeletions(const std::vector<int64_t>& deletions);
    void applyFollows(const std::vector<std::pair<int64_t, bool>>& follows);

    FeedSettings settings_;
    // A pull-up brought no rows: the trigger waits for the person's next scroll.
    bool waitsForScroll_ = false;
    std::unordered_map<std::string, double> measuredHeights_;
};
