#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/KeyBoardView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

struct Result;
struct Comment_list;
class HUDDelegate;
namespace ui {
class Label;
class ProgressHUD;
}  // namespace ui

// The first-generation post detail ("贴贴详情"): the post's sub-layer rows (picture,
// description, controls, likers) and its comments, with a comment bar at the bottom. Opened
// only by the earlier screens' segues "segueToCommentDetail" and "segueFromTopicToCommentDetail",
// which hand it the legacy post with setCurrentVidOra before its view loads.
class ZPVidOraDetailVC : public ui::ViewController,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public keyBoardViewDelegate,
                         public ui::ActionSheetDelegate,
                         public ui::AlertViewDelegate,
                         public ui::KeyValueCoding {
public:
    // For a look without the earlier screens: "Main" / "ZPVidOraDetailVC" with "currentVidOra"
    // (a std::shared_ptr<Result>) or "vidOra_id" (a number or its text: a post with that id only).
    static constexpr const char* kLookIdentifier = "ZPVidOraDetailVC";
    bool setValueForKey(const std::string& key, const std::any& value) override;

    ZPVidOraDetailVC();
    ~ZPVidOraDetailVC() override;

    // ---- the post
    void setCurrentVidOra(const std::shared_ptr<Result>& post);
    const std::shared_ptr<Result>& currentVidOra() const { return currentVidOra_; }

    // ---- state
    std::vector<std::shared_ptr<Comment_list>> dataArray;
    std::shared_ptr<KeyBoardView> key;
    std::shared_ptr<ui::Label> contentDisp;
    std::string inputerContent() const { return inputerContent_; }
    // Keeps the text without line breaks.
    void setInputerContent(const std::string& text);
    int64_t currnetToUserID = 0;
    int64_t currentToCommentID = 0;
    int64_t currentOpxxID = 0;
    int64_t listOpIndex = 0;
    double keyBoardHeight = 0;
    double recordPositionY = 0;
    bool inputBoxPoped = false;
    bool isInputBoxPoped() const { return inputBoxPoped; }
    // A progress receiver a presenting screen may set; held weakly.
    void setHud(const std::shared_ptr<HUDDelegate>& hud) { hud_ = hud; }
    const std::shared_ptr<ui::TableView>& mainTable() const { return mainTable_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;

    // ---- table
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // ---- row mask of section 0 (bit = row kind: 0 picture, 2 description, 3 control, 4 likers)
    static unsigned maskOfPasteObjcetContentByResultData(const Result* post);
    static long numberOfRowsByResultDataWithMask(unsigned mask);
    static std::vector<int> kindOfRowsInSectionByMask(unsigned mask);
    // The table's width (the application frame's before the table exists); the line counts use it.
    double tableWidth() const;
    long lineCountForTheme(const std::string& text) const;
    long lineCountFotString(const std::string& text) const;

    // ---- actions
    void praisesTouched(ui::Control& sender);
    void commentsTouched(ui::Control& sender);
    void sharesTouched(ui::Control& sender);
    void moreSelectAction(ui::Control& sender);
    void submitTouched();
    void keyboardTouched();
    void blankAreaTouchDown();

    // ---- comment bar
    void keyBoardViewHide(KeyBoardView& keyBoardView, ui::TextView& textView) override;
    void textView(ui::TextView& textView) override;

    void didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    void reloadCurrentVidOra();
    void dataLoading();
    void networkFailed();
    void showHUDmessage(const std::optional<std::string>& text);
    void hidHUD();

    const char* typeName() const override { return "ZPVidOraDetailVC"; }

private:
    std::shared_ptr<ZPVidOraDetailVC> self();
    void makeCommentBar(const std::string& placeholder);
    void registerKeyboardObservers();
    void keyboardWillShow(const base::Notification& notification);
    void keyboardWillHide(const base::Notification& notification);
    void sendFromBar();
    void submitComment(int64_t articleId, int64_t toUserId, int64_t toCommentId, const std::string& content);
    void dropVidOra(int64_t articleId, int64_t userId, int64_t index);
    void report(int64_t articleId);
    void pushLogin(ui::ViewController& from);
    void loginForComment();
    void endBarEditing();
    unsigned sectionZeroMask();

    std::shared_ptr<Result> currentVidOra_;
    std::vector<int> maskParseOfSection0_;
    bool maskParsed_ = false;
    std::string inputerContent_;
    std::shared_ptr<ui::TableView> mainTable_;
    std::shared_ptr<ui::ProgressHUD> localHud_;
    std::weak_ptr<HUDDelegate> hud_;
    base::ObserverToken keyboardShow_;
    base::ObserverToken keyboardHide_;
};
