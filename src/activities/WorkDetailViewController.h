#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "activities/MyWorkTableViewHost.h"
#include "kit/CommentInputVidOraXiangQing.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ext/Sharing.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class MyWorkTableViewDataSource;
class VidOraXiangQingMoreViewController;
class ZpUser;

namespace ui {
class Button;
class ScrollView;
}  // namespace ui

// The entry review screen ("作品评审"): the entries of an activity side by side in a paging
// area, one table per entry (entry row with stars or results, hot and latest comments). A
// running activity ("1") is rated entry by entry with "next"; a finished one ("2") is swiped.
// Comments, replies and likes, the more menu (follow, report, recommend), sharing, pictures
// and the author's centre are here too. Inputs: work_status, workArr, index.
class WorkDetailViewController : public ui::ViewController,
                                 public ui::TableViewDelegate,
                                 public ui::KeyValueCoding,
                                 public MyWorkTableViewHost,
                                 public CommentInputVidOraXiangQingDelegate,
                                 public CommentInputVidOraXiangQingSendMessage,
                                 public CommentInputVidOraXiangQingChangedFrameHeight,
                                 public ext::ShareDelegate {
public:
    static constexpr const char* kInterfaceFile = "WorkDetailViewController";
    static constexpr double kBottomHeight = 60;
    static constexpr double kBarHeight = 50;
    static constexpr double kNoticeSeconds = 1.5;

    WorkDetailViewController();
    ~WorkDetailViewController() override;

    // Inputs: "work_status" and "index" as text (or a number); "workArr" a list of entries
    // (JSON text or a nlohmann::json list) each with "article_id"; "article_id" one entry.
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- fields
    std::shared_ptr<ui::ScrollView> workScrollView;
    int64_t _iPageNO = 0;
    bool _ingComment = false;
    std::vector<int64_t> scoreArr{0, 0, 0};
    gfx::Point _pointOffsetBackup;
    int64_t _iHeightKeyBoard = 0;
    int64_t _iLabelFrameY = 0;
    bool isYDrag = false;
    nlohmann::json infoData = nlohmann::json::object();
    std::optional<std::string> index;
    nlohmann::json workArr = nlohmann::json::array();
    std::string work_status;
    std::shared_ptr<MyWorkTableViewDataSource> datSource;
    int64_t iACS = 0;
    std::vector<std::shared_ptr<ui::TableView>> tableArr;
    std::vector<nlohmann::json> dateSourceArr;  // per page: "0" until its first reply, then the reply
    std::shared_ptr<ui::View> ingButtomView;
    std::shared_ptr<ui::Button> endBottomButton;
    std::shared_ptr<ui::View> bottomView;
    int64_t iArticle_id = 0;
    std::shared_ptr<ui::Button> remarkButton;
    std::shared_ptr<ui::Button> nextButton;
    std::shared_ptr<CommentInputVidOraXiangQing> commentInputView;
    std::string strUserName;
    int64_t iToUserID = 0;
    int64_t iToCommentID = 0;
    std::shared_ptr<ui::View> viewCover;
    std::shared_ptr<VidOraXiangQingMoreViewController> vcMore;
    std::shared_ptr<ZpUser> currentUser;
    int64_t iActi = 12;

    // ---- pages and loading
    long currentPage() const;
    void makeWorkTableViewWithNum(long count, long start);
    void addTabelViewWithNum(long count, long page);
    void updataViewInfo();
    void headerRereshing();
    void updataDataInfo();
    void footerRereshing();
    void updateNavigationWith(const nlohmann::json& reply);
    void updataRemarkWith();
    void nextBtnAction();
    void addNextView();
    void scoreChange(const base::Notification& notification);
    void showMessage();
    void showNotice(const std::string& text);

    // ---- comments
    void remarkBtnAction();
    void endRemarkBtnAction();
    void labelHitNoticefacation(const base::Notification& notification);
    void tapCoverView();
    void keyboardChange(const base::Notification& notification);
    void setTableViewOffset();
    void clearText();
    void commentInputViewSendMessage(ui::TextView& textView, const std::string& text) override;
    void commentInputViewChangedFrameHeight(CommentInputVidOraXiangQing& inputView, float frameHeight,
                                            float prevFrameHeight) override;

    // ---- actions
    void btnEventSetting();
    void btnEventReturn();
    void guanZhu();
    void reportArticle();
    void recommendArticle();
    void addBlackList();
    void removeBlackList();
    void shareBtnAction();

    // ---- the rows' host
    void tapAuthorAction(TapAuthor& tap) override;
    void showPicOfAllScreen(PicDetailAllOfScreenTap& tap) override;
    void tapCellMiddleView(VidOraXiangQingUITapGestureRecognizer& tap) override;
    void btnEventPrize(VidOraXiangQingUIButton& button) override;

    // ---- table and pager delegate
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    double heightForFooterInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<WorkDetailViewController> self();
    std::shared_ptr<ui::TableView> currentTable() const;
    // The current page's stored "result"."article" (a copy), or nothing before its reply.
    std::optional<nlohmann::json> currentArticle() const;
    void setCurrentArticle(const nlohmann::json& article);
    enum class Loader { View, Header, Data };
    void loadFirstPage(Loader loader);
    void applyFirstPage(long page, const nlohmann::json& reply);
    void showStoredPage(long page);
    void toggleMenu();
    void pushLogin();
    void openBar();
    void setShareImage(const gfx::Image& image);

    std::vector<base::ObserverToken> observers_;
    std::shared_ptr<ui::View> titleView_;
};
