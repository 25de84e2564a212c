#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "kit/CommentInputView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

struct VidOraArticleInfo;
struct VidOraCommentInfo;
class AttachIdButton;
class UITapGestureRecognizerForUser;
namespace gfx {
class AttributedString;
}
namespace ui {
class ImageView;
class ProgressHUD;
}  // namespace ui

// Told about the comments the detail adds. Optional: an opener that wants the count also
// derives from ZpVidOraDetailNewVCCountReceiver (tried with dynamic_cast).
class ZpVidOraDetailNewVCDelegate {
public:
    virtual ~ZpVidOraDetailNewVCDelegate() = default;
};
class ZpVidOraDetailNewVCCountReceiver {
public:
    virtual ~ZpVidOraDetailNewVCCountReceiver() = default;
    // The length of the detail's comment list after a comment was added.
    virtual void passValueChangeCount(int64_t count) = 0;
};

// The second-generation post detail, "Main" / "sbZpVidOraDetailNew" with `vidOra_id`,
// `showKeyBoard` and `delegate`: author row with follow button and picture, description, a bar
// with like, share and more and the likers' portraits, every comment, and a comment bar at the
// bottom for comments and replies. The post arrives once ("show_article"); likes, follows and
// comments change that copy in place.
class ZpVidOraDetailNewVC : public ui::ViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public CommentInputViewDelegate,
                            public ui::ActionSheetDelegate,
                            public ui::AlertViewDelegate,
                            public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "sbZpVidOraDetailNew";
    // The alerts' tags: which confirmed action they stand for.
    static constexpr long kConfirmDelete = 1;
    static constexpr long kConfirmReportArticle = 2;
    static constexpr long kConfirmReportUser = 3;

    ZpVidOraDetailNewVC();
    ~ZpVidOraDetailNewVC() override;

    // ---- inputs
    int64_t vidOra_id = 0;
    bool showKeyBoard = false;
    void setDelegate(const std::shared_ptr<ZpVidOraDetailNewVCDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ZpVidOraDetailNewVCDelegate> delegate() const { return delegate_.lock(); }
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- state
    std::shared_ptr<VidOraArticleInfo> vidOraInfo;
    bool loadDataFlag = false;
    std::shared_ptr<CommentInputView> commentInputView;
    int64_t commentToUserId = 0;
    int64_t commentToId = 0;
    int64_t commentToRow = -1;
    int64_t currentUserId = 0;
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    // The table's distance from the bottom of the screen (the bar, plus the keyboard when up).
    double tableViewBottomConstraint() const { return bottomInset_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // ---- table
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // ---- comment bar
    void CommentInputViewSendMessage(ui::TextView& textView, const std::string& text) override;
    void CommentInputViewChangedFrameHeight(CommentInputView& inputView, float frameHeight, float prevFrameHeight) override;

    // ---- actions
    void addLikeEvent(AttachIdButton& sender);
    void shareEvent();
    void moreSelectEvent();
    void friendshipEvent(AttachIdButton& sender);
    void showLikeUserPage(AttachIdButton& sender);
    void showUserCenter(UITapGestureRecognizerForUser& tap);
    void keyboardChange(const base::Notification& notification);
    void alertViewConfirmEvent(int64_t code);
    void imageDidFinishSaving(bool failed);
    void finish();

    void didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    // ---- loading
    void getVidOraData();
    void initVidOraView();

    // ---- the rules the rows are built by (application-frame width `width`)
    static double descriptionRowHeight(const VidOraArticleInfo& post, double width);
    static double barRowHeight(const VidOraArticleInfo& post);
    // Portrait slots of the liker strip: (width − 80) / 35, never below 0.
    static long likerSlots(double width);
    // "回复" + name + ": " + text for a reply, else the text, with its colours.
    static gfx::AttributedString commentText(const VidOraCommentInfo& comment);
    // The text label's frame in a comment row: from the name label's left edge to 10 pt before
    // the right edge, 33 pt down, as high as the text wraps there. The row's height is measured
    // from this same frame, so the row always fits the label it draws.
    static gfx::Rect commentTextFrame(const VidOraCommentInfo& comment, double width);
    static double commentRowHeight(const VidOraCommentInfo& comment, double width);

    const char* typeName() const override { return "ZpVidOraDetailNewVC"; }

private:
    std::shared_ptr<ZpVidOraDetailNewVC> self();
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);
    void pushLogin();
    void openUserCentre(int64_t userId);
    std::shared_ptr<UITapGestureRecognizerForUser> userTap(int64_t userId);
    void fillAuthorRow(ui::TableViewCell& cell);
    void fillDescriptionRow(ui::TableViewCell& cell);
    void fillBarRow(ui::TableViewCell& cell);
    void fillCommentRow(ui::TableViewCell& cell, long row);
    void clearReplyTarget();
    void savePicture();
    void layoutBar();

    std::weak_ptr<ZpVidOraDetailNewVCDelegate> delegate_;
    std::shared_ptr<ui::TableView> tableView_;
    double bottomInset_ = 50;
    bool keyboardUp_ = false;
    base::ObserverToken keyboardShow_;
    base::ObserverToken keyboardHide_;
};
