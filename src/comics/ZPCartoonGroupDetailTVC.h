#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ComicCommentInput.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TableViewController.h"

struct CartoonCommentList;
struct ZPArticle;
struct ZPBanner;
struct ZPCartoonGroup;
struct ZPCartoonGroupDetail;
struct ZPSecondLevel;
class ZPCartoonGroupDetailCell;
namespace ui {
class AlertView;
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

// One comic group on one list ("Main" / "ListDetailVC", and the segues "segueCartoonDetail"
// from the group list and "segueListDetailVC" from the comics screen): a header with the
// cover, title, description and counts, every chapter as a full comic row with its own like,
// then the group's comments with a comment bar at the bottom. A floating bar keeps back, the
// chapter list, like and share at the top; the chapter list drops down at the right.
//
// Inputs by name, set before the view loads (any one): "cartoonGroup" (a ZPCartoonGroup),
// "banner" (a ZPBanner whose group is shown), "list_push_string" (a group id as text).
class ZPCartoonGroupDetailTVC : public ui::TableViewController,
                                public ComicCommentInputDelegate,
                                public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ListDetailVC";
    static constexpr const char* kPageName = "二级漫画单";

    ZPCartoonGroupDetailTVC();
    ~ZPCartoonGroupDetailTVC() override;

    bool setValueForKey(const std::string& key, const std::any& value) override;

    // Asks the group's comments (the view's load does, once the group is in): the reply
    // replaces the list, and the line under it says why it ends there only while the list
    // the reply brought was cut or could not be read.
    void loadComments();

    // ---- the reader
    bool isUserClickedLove = false;
    float screenWidth = 0;
    int32_t localLoveListCount = 0;
    std::shared_ptr<ZPCartoonGroup> cartoonGroup;
    std::shared_ptr<ZPBanner> banner;
    std::shared_ptr<ui::View> myHeaderView;
    std::shared_ptr<ui::ImageView> myHeaderIV;
    std::shared_ptr<ui::Label> myListTitle;
    std::shared_ptr<ui::Label> myListReadedCount;
    std::shared_ptr<ui::Label> myListDetailTitle;
    std::shared_ptr<ui::Label> myListLovedCount;
    std::string list_push_string;
    std::shared_ptr<ui::Button> myShareBtn;
    std::shared_ptr<ui::Button> myLoveBtn;
    std::shared_ptr<ui::Label> myShareLab;
    std::vector<std::string> articleIdArr;
    std::vector<std::shared_ptr<ZPArticle>> articleArr;
    std::shared_ptr<ZPSecondLevel> secondLevel;
    std::shared_ptr<ui::AlertView> alertView;
    int64_t currentUserId = 0;
    std::optional<std::vector<std::shared_ptr<ZPCartoonGroupDetail>>> clickLikeList;
    bool groupLoadFailed = false;  // the group could not be loaded (its failure text shows)

    // ---- comments
    double tableViewBottomConstraint = 0;  // room kept under the list's content
    std::shared_ptr<ComicCommentInput> comicCommentInput;
    int64_t commentToUserId = 0;
    int64_t commentToId = 0;
    int64_t commentToRow = -1;
    std::vector<std::shared_ptr<CartoonCommentList>> commentList;

    // ---- floating bar and chapter list
    bool btnPositionChanged = false;
    bool isDropdownOpened = false;
    float funcBtnHidHeigh = 0;
    std::shared_ptr<ui::View> myFloatView;
    std::shared_ptr<ui::Button> myBackBtn;
    std::shared_ptr<ui::Button> myDropdownBtn;
    std::shared_ptr<ui::Button> myNewShareBtn;
    std::shared_ptr<ui::Button> myNewLoveBtn;
    std::shared_ptr<ui::ScrollView> dropdownView;
    std::vector<std::shared_ptr<ui::Button>> listTitleBtnArr;
    double scrollY = 0;
    std::vector<float> saveHeightOfCellArr;
    gfx::Point myFloatViewOldCenter;
    gfx::Rect myShareBtnRect;
    gfx::Rect myLoveBtnRect;
    gfx::Rect myOldLoveBtnRect;

    // The group id asked for: the banner's, else the group's (decimal texts), else the
    // pushed text; nothing when none of them is a decimal id.
    std::optional<int64_t> groupIdToAsk() const;
    // The header's height for the view width `w` and the group's description.
    float headerHeight(float w) const;

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- table
    long numberOfSectionsInTableView(ui::TableView& tableView) override { return 2; }
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override { return 0; }
    double heightForFooterInSection(ui::TableView& tableView, long section) override { return 0; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- scrolling
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

    // ---- actions
    void clickShare();
    void clickShareLab();
    void clickLoveList();
    void groupLikeAction();
    void clickLikeCartoon(ui::Button& sender);
    void showUserCenterGo(int64_t userId);
    void showUserCenter(int64_t userId);
    void clickBack();
    void clickDropdown();
    void clickTitle(ui::Button& sender);
    void swipeFromRtoL();
    void swipeFromLtoR();
    void viewTap();
    void openDropdown();
    void closeDropdown();
    long judgeCurrentCellNo() const;
    // One button per chapter in the chapter list, made when the chapters arrive.
    void createChapterButtons();

    // ---- the comment bar's delegate
    void CommentInputViewSendMessage(ui::TextView& textView, const std::string& text) override;
    void CommentInputViewChangedFrameHeight(ComicCommentInput& inputView, float frameHeight,
                                            float prevFrameHeight) override;

    // The text and colours of a comment row, and its height for a text `textHeight` high.
    static gfx::AttributedString commentText(const CartoonCommentList& comment);
    static double commentRowHeight(double textHeight);
    // The height of a comment's text in its row at this screen's width.
    double commentTextHeight(const CartoonCommentList& comment) const;

    const char* typeName() const override { return "ZPCartoonGroupDetailTVC"; }

private:
    std::shared_ptr<ZPCartoonGroupDetailTVC> self();
    void buildHeader();
    void createFloatBar();
    void createDropdownList();
    void addSwipe();
    void addSwipe2();
    void addTap();
    void loadGroup();
    void showGroup(const std::shared_ptr<ZPCartoonGroup>& group);
    void showLoadFailure();
    void loadChapters();
    void loadLikeStates();
    void createCommentBar();
    void keyboardChange(const base::Notification& note, bool showing);
    void scrollHandler(ui::ScrollView& scrollView);
    void placeCommentBar();
    void pushLoginScreen();
    void setGroupLoved(bool loved);
    void comic_list_share();
    void configureChapterRow(ZPCartoonGroupDetailCell& cell, long row);
    void configureCommentRow(ui::TableViewCell& cell, long row);
    std::shared_ptr<ZPCartoonGroupDetail> likeStateFor(long row) const;
    int64_t groupIdForRequests() const;
    void moveBarButtons(bool scrolled);

    std::optional<int64_t> askedGroupId_;
    base::ObserverToken keyboardShowToken_;
    base::ObserverToken keyboardHideToken_;
    bool loaded_ = false;
};
