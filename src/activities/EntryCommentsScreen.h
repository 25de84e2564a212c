#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "activities/EntryRecords.h"
#include "activities/MyWorkTableViewHost.h"
#include "kit/CommentInputVidOraXiangQing.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ext/Sharing.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class MyWorkTableViewDataSource;
class VidOraXiangQingMoreViewController;
class ZpUser;

namespace ui {
class Button;
class ScrollView;
}  // namespace ui

// A screen that shows contest entries one page at a time (one table per entry, through
// MyWorkTableViewDataSource) with their comments: the comment bar and its cover, replies,
// likes, the more menu's shared actions (report, black list, share), pictures and the author's
// centre, and the tables' delegate. Own entries and the review pager build on it and keep what
// differs: their pages' inputs, their bottom bar and their menu.
// The comments of the entry on screen are one paged list: its first page (set-up, a page
// change, a pull-down, an appearance) supersedes whatever was loading, a page change to a stored
// entry counts as a first page that has arrived, one further page is on its way at a time, and
// a further page that brings no comments is asked again.
class EntryCommentsScreen : public ui::ViewController,
                            public ui::TableViewDelegate,
                            public ui::KeyValueCoding,
                            public MyWorkTableViewHost,
                            public CommentInputVidOraXiangQingDelegate,
                            public CommentInputVidOraXiangQingSendMessage,
                            public CommentInputVidOraXiangQingChangedFrameHeight,
                            public ext::ShareDelegate {
public:
    static constexpr double kBottomHeight = 60;
    static constexpr double kBarHeight = 50;
    static constexpr double kNoticeSeconds = 1.5;

    ~EntryCommentsScreen() override;

    // ---- state of the page on screen
    std::vector<std::shared_ptr<ui::TableView>> tableArr;
    std::vector<nlohmann::json> dateSourceArr;  // per page: "0" until its first reply, then the reply
    std::shared_ptr<MyWorkTableViewDataSource> datSource;
    int64_t iArticle_id = 0;
    // The comments page the next load-more asks for.
    int64_t _iPageNO() const { return paging_.page(); }
    int64_t iACS = 0;
    bool _ingComment = false;
    bool isYDrag = false;
    std::shared_ptr<VidOraXiangQingMoreViewController> vcMore;
    std::shared_ptr<ZpUser> currentUser;
    std::shared_ptr<ui::View> bottomView;
    std::shared_ptr<ui::Button> endBottomButton;
    std::shared_ptr<ui::Button> remarkButton;
    std::shared_ptr<ui::View> viewCover;
    // Comment bar.
    std::shared_ptr<CommentInputVidOraXiangQing> commentInputView;
    std::string strUserName;
    int64_t iToUserID = 0;
    int64_t iToCommentID = 0;
    gfx::Point _pointOffsetBackup;
    int64_t _iHeightKeyBoard = 0;
    int64_t _iLabelFrameY = 0;

    // The page on screen.
    virtual long currentPage() const = 0;

    // ---- pages and loading
    void updataViewInfo();
    void headerRereshing();
    void footerRereshing();
    void showMessage();
    void showNotice(const std::string& text);

    // ---- comments
    void endRemarkBtnAction();
    void tapCoverView();
    void clearText();
    void labelHitNoticefacation(const base::Notification& notification);
    void keyboardChange(const base::Notification& notification);
    void setTableViewOffset();
    void commentInputViewSendMessage(ui::TextView& textView, const std::string& text) override;
    void commentInputViewChangedFrameHeight(CommentInputVidOraXiangQing& inputView, float frameHeight,
                                            float prevFrameHeight) override;

    // ---- the more menu and its shared actions
    virtual void btnEventSetting() = 0;
    void btnEventReturn();
    void shareBtnAction();
    void reportArticle();
    void addBlackList();
    void removeBlackList();

    // ---- the rows' host
    void tapAuthorAction(TapAuthor& tap) override;
    void showPicOfAllScreen(PicDetailAllOfScreenTap& tap) override;
    void tapCellMiddleView(VidOraXiangQingUITapGestureRecognizer& tap) override;
    void btnEventPrize(VidOraXiangQingUIButton& button) override;

    // ---- table delegate
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;

protected:
    EntryCommentsScreen();

    // ---- what each screen answers
    // How many entries there are, and the article id of one of them.
    virtual long entryCount() const = 0;
    virtual int64_t entryArticleId(long page) const = 0;
    // A first page for `page`, its records made on the worker that read it (stored, applied
    // when that page is on screen).
    virtual void applyFirstPage(long page, activities::EntryDetailPage entry) = 0;
    // Shows a loaded page from its stored reply (no request).
    virtual void showStoredPage(long page) = 0;
    // Keeps a first page for `page`: its reply (moved in) and its rows.
    void storePage(long page, activities::EntryDetailPage& entry);
    // The rows of a stored page (made again from the stored reply only after setCurrentArticle).
    std::shared_ptr<const activities::EntryRows> storedRows(long page);

    // ---- set-up pieces, called from the screens' viewDidLoad in their own order
    // The back and more buttons, and the opaque navigation bar.
    void setUpNavigationButtons();
    void showOpaqueNavigationBar();
    // The white bottom bar (added to the view) and its full-width comment button.
    void addBottomView();
    void addEndBottomButton();
    // The dimming cover behind the comment bar, and the (hidden) comment bar.
    void addCover();
    void addCommentBar();
    // The more menu in mode `acti` with its blocks (a tap outside, a row), a hidden child
    // pinned to the edges.
    void addMoreMenu(long acti, std::function<void()> onTap, std::function<void(long)> onRow);
    // Keyboard, reply-tap and "can't rate" observers.
    void observeCommentEvents();
    // An entry table for `page` (comment rows, data source, delegate, refresh controls, not
    // yet in a superview); `tint` colours the refresh controls when given.
    std::shared_ptr<ui::TableView> makeEntryTable(long page, ui::TableViewStyle style, std::optional<gfx::Color> tint);

    enum class Loader { View, Header, Data };
    // Asks the page on screen's first page: a progress notice for View, the header's end for
    // Header, nothing more for Data.
    void loadFirstPage(Loader loader);

    // A page change to a page whose first reply is stored: shown from it, with its comments
    // paged on from page 1.
    void showStored(long page);

    std::shared_ptr<ui::TableView> currentTable() const;
    // The current page's stored "result"."article" (a copy), or nothing before its reply.
    std::optional<nlohmann::json> currentArticle() const;
    void setCurrentArticle(const nlohmann::json& article);
    void toggleMenu();
    void openBar();

    std::vector<base::ObserverToken> observers_;

private:
    void firstPageArrived(long page, const ui::ListPaging::Ticket& ticket, activities::EntryDetailPage entry);
    void firstPageFailed(long page, const ui::ListPaging::Ticket& ticket);
    bool isStored(long page) const;

    ui::ListPaging paging_;
    // The page whose first reply the data source was given last (-1: none).
    long shownPage_ = -1;
    std::map<long, std::shared_ptr<const activities::EntryRows>> storedRows_;
    std::shared_ptr<EntryCommentsScreen> sharedScreen();
    void setShareImage(const gfx::Image& image);
};
