#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ZPUserMarkState.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ext/Sharing.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

struct Result;
class HUDDelegate;
namespace base {
class Timer;
}
namespace ext {
class GradientProgressView;
}
namespace ui {
class BottomPin;
class Control;
class Button;
class ImageView;
class Label;
class ProgressHUD;
class RefreshAutoFooter;
class RefreshHeader;
}  // namespace ui
class UITapGestureRecognizerForUser;

// The first-generation topic screen ("PasteStoryBoard" / "ZPTopicDetail"): a header with the
// topic's picture, description, joined count and the signed-in user's check-in progress, over
// one table section per post made of the first-generation post rows. Posts page by number;
// every appearance reloads the first page. The rows' buttons run the screen's own post
// actions, and an inline comment box follows the keyboard.
class ZPTopicDetailVC : public ui::ViewController,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public ui::ActionSheetDelegate,
                        public ui::AlertViewDelegate,
                        public ui::TextViewDelegate,
                        public ext::ShareDelegate,
                        public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "PasteStoryBoard";
    static constexpr const char* kIdentifier = "ZPTopicDetail";
    // The delete confirmation's tag.
    static constexpr long kDeleteAlertTag = 21;

    ZPTopicDetailVC();
    ~ZPTopicDetailVC() override;

    // ---- inputs ("mainThem" a std::shared_ptr<Result>; "themeID" a number or its text;
    // "isJoinFromTip" a flag)
    bool setValueForKey(const std::string& key, const std::any& value) override;
    // Also takes the topic's id when it has one.
    void setMainThem(const std::shared_ptr<Result>& topic);
    const std::shared_ptr<Result>& mainThem() const { return mainThem_; }
    void setThemeID(int64_t id) { themeID_ = id; }
    int64_t themeID() const { return themeID_; }
    bool isJoinFromTip = false;

    // ---- posts and their rows
    std::vector<std::shared_ptr<Result>> dataArray;
    // Each post's row kinds, ascending. Kept until the posts change (setMasksStale).
    const std::vector<std::vector<int>>& maskParsedListOfSection();
    void setMasksStale() { masks_.reset(); }
    // How often the row kinds were worked out (they are kept between queries).
    int64_t maskBuildCount() const { return maskBuilds_; }
    static unsigned maskOfPasteObjcetContentByResultData(const Result* post);
    static std::vector<int> kindOfRowsByMask(unsigned mask);
    // The table's width (the application frame's before the table exists); the line counts use it.
    double tableWidth() const;
    long lineCountForTheme(const std::string& text) const;
    long lineCountFotString(const std::string& text) const;

    // The last page shown (−1 before the first page came in): the page numbers live in paging_.
    int64_t needEndedPageNo() const { return paging_.page() - 1; }
    int32_t stateOfRefresh = 0;
    int32_t isOpenMark = 0;
    std::shared_ptr<ZPUserMarkState> UserMarkState;
    bool isReturnMarkStateOK = false;
    bool isNeedRefreshWhenReturn = false;
    bool isRecordContext = false;
    double recordPositionY = 0;
    const std::shared_ptr<base::Timer>& myRefreshTimer() const { return myRefreshTimer_; }

    // ---- loading
    void dataConfiguration();
    void headerRefreshing();
    void footerRefreshing();
    using PageLoaded = std::function<void(long count, bool ended, std::vector<std::shared_ptr<Result>> posts)>;
    // Asks the page after the last one shown, unless the first page or a page is on its way
    // (false: nothing asked). A reply overtaken by a first page asked since is dropped
    // (`completion` does not run).
    bool loadNextPageOfVidOraAndThen(PageLoaded completion);
    void networkFailed();
    void clickRefresh();
    void showHUDmessage(const std::optional<std::string>& text);
    void hidHUD();
    const std::shared_ptr<ui::ProgressHUD>& localHud() const { return localHud_; }
    void setHud(const std::shared_ptr<HUDDelegate>& hud) { hud_ = hud; }

    // ---- header and check-in
    void configureTableHeaderViewRefresh(bool refresh);
    void refresh_UI();
    void refresh_progress();
    void clickMarkSuccessBtn(ui::Control* sender);
    void jioinTopicTouched(ui::Control& sender);
    void downloadFaceBtn(ui::Control& sender);
    void markReturnTip();
    void tipShowWithStr(const std::string& unused, bool success);
    void clickCancelTip();
    void clickJumpExpressionDetail();
    void closeTipView(const std::optional<std::string>& followUp);
    void fetchExpressionListFromServer();
    // The sentence under the bar (and the button's title when it has one) for a state.
    struct MarkSentence {
        std::string sentence;
        std::optional<std::string> button;  // "领取奖励" or "已领奖"
    };
    static MarkSentence markSentence(int32_t isOpenMark, const ZPUserMarkState& state);
    // ⌈(W − 16) × 33 / 85 + 19 + (W − 32) / 3 + W × 17 / 69 − 28⌉ − 64.
    static double floatingThreshold(double width);

    std::shared_ptr<ui::View> themHeaderView;
    std::shared_ptr<ui::ImageView> topIMG;
    std::shared_ptr<ui::Label> popCountDisp;
    std::shared_ptr<ui::Label> myTopicDescription;
    std::shared_ptr<ui::Button> joinTopicBtn, downloadFace, uponJoinTopicBtn, uponDownloadFace;
    std::shared_ptr<ui::ImageView> myMarkPortraitIV;
    std::shared_ptr<ui::Label> myMarkTitleLab;
    std::shared_ptr<ui::ImageView> myMarkGenderIV;
    std::shared_ptr<ui::View> myMarkProgress;
    std::shared_ptr<ext::GradientProgressView> myProgress;
    std::shared_ptr<ui::Label> myMarkStateLab;
    std::shared_ptr<ui::Label> myMarkSuppleLab;
    std::shared_ptr<ui::Button> myMarkStateBtn;
    std::shared_ptr<ui::View> myBlackView;
    std::shared_ptr<ui::ImageView> myTipImgView;

    // ---- post actions and the comment box
    std::shared_ptr<Result> current;
    // −127 until a post is picked, and again after a finished comment.
    int64_t currentOpxxID() const { return currentOpxxID_.value_or(-127); }
    void setCurrentOpxxID(std::optional<int64_t> id) { currentOpxxID_ = id; }
    int64_t listOpIndex = 0;
    const std::string& inputerContent() const { return inputerContent_; }
    void setInputerContent(const std::string& text);
    std::shared_ptr<ui::View> inputBox;
    std::shared_ptr<ui::TextView> inputTextArea;
    std::shared_ptr<ui::Button> submitButton;
    const std::shared_ptr<ui::BottomPin>& bottomConstraint() const { return bottomConstraint_; }
    double inputBoxHeight() const { return inputBoxHeight_; }
    bool inputBoxPoped = false;
    // The box's height for a text that takes `lines` lines beyond the first: 25 each over 44,
    // 169 from five on.
    static double inputBoxHeightForLines(long lines);

    void praisesTouched(ui::Control& sender);
    void commentsTouched(ui::Control& sender);
    void detailCommentTouched(ui::Control& sender);
    void sharesTouched(ui::Control& sender);
    void moresTouched(ui::Control& sender);
    void clickDeleteTT(ui::Control& sender);
    void showUserCenterGo(UITapGestureRecognizerForUser& tap);
    void goThemeTouched(ui::Control& sender) {}
    void submitTouched();
    void blankAreaTouchDown();
    void submitComment(int64_t articleId, const std::string& content, int64_t tag);
    void dropVidOra(int64_t articleId, int64_t userId, int64_t index);

    // ---- lifecycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    // ---- table
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    const std::shared_ptr<ui::TableView>& mainTable() const { return mainTable_; }
    const std::shared_ptr<ui::RefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ui::RefreshAutoFooter>& refreshFooter() const { return footer_; }

    // ---- delegates
    void didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void didFinishGetUMSocialDataInViewController(const ext::ShareResponse& response) override;
    void textViewDidChange(ui::TextView& textView) override;

    const char* typeName() const override { return "ZPTopicDetailVC"; }

private:
    std::shared_ptr<ZPTopicDetailVC> self();
    void makeHeaderViews();
    void makeInputBox();
    void keyboardWillShow(const base::Notification& notification);
    void keyboardWillHide(const base::Notification& notification);
    void closeKeyboard();
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen, bool animated = true);
    void openJoinBridge(bool withPackage);
    std::shared_ptr<ui::ViewController> makePackageDetail();
    void rebuildTexts();
    void layoutHeader();
    void makeProgressBar();
    void report(int64_t articleId);
    void showDeleteConfirmation();
    Result* postAt(int64_t tag);

    std::shared_ptr<Result> mainThem_;
    int64_t themeID_ = 0;
    std::optional<std::vector<std::vector<int>>> masks_;
    int64_t maskBuilds_ = 0;
    std::optional<int64_t> currentOpxxID_;
    std::string inputerContent_;
    std::shared_ptr<ui::TableView> mainTable_;
    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshAutoFooter> footer_;
    // One request of the post list on its way at a time; a first page supersedes a next one.
    ui::ListPaging paging_;
    std::shared_ptr<ui::ProgressHUD> localHud_;
    std::weak_ptr<HUDDelegate> hud_;
    std::shared_ptr<base::Timer> myRefreshTimer_;
    std::shared_ptr<ui::View> headerContainer_;
    std::shared_ptr<ui::BottomPin> bottomConstraint_;
    double inputBoxHeight_ = 44;
    base::ObserverToken keyboardShow_;
    base::ObserverToken keyboardHide_;
};
