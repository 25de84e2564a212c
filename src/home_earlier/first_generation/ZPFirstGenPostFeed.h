#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ext/Sharing.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "posts/FirstGenPostActions.h"

struct Result;
struct SubLayerTextAttributes;
class ZPVidOraVCProtocol;
class HUDDelegate;
class UITapGestureRecognizerForUser;
class ZPSubLayerEliteMainCell;
namespace ui {
class BottomPin;
class Control;
class RefreshAutoFooter;
class RefreshHeader;
}  // namespace ui

// One first-generation post feed: each post is a table section of typed rows (the bits of its
// row mask: 0 main, 2 description, 3 buttons, 4 likers, 5–9 comments, 10 show-all; a feed may add
// inserted rows 11 and up), the buttons' actions (like, comments, share, more menu, delete, the
// author's centre) and an inline comment box. Screens open through the container (`delegate`),
// messages go to its overlay (`hud`); an unset or gone container makes both no-ops. The elite
// feed and the mine feed are this with their own loading and the settings below. A next page
// whose posts are not a list is a failed page ("网络访问失败", asked again by the next pull).
class ZPFirstGenPostFeed : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::ActionSheetDelegate,
                           public ui::AlertViewDelegate,
                           public ui::TextViewDelegate,
                           public ext::ShareDelegate {
public:
    // Where the two feeds differ.
    struct Settings {
        double linkingRowHeight = 26;
        // The main row: the date on own posts and the recommended mark on the first page's posts
        // (elite), or always the date and never the mark (mine).
        bool dateOnOwnPostsOnly = true;
        // Selecting a comment or inserted row opens it (elite); otherwise selection only
        // dismisses the keyboard.
        bool selectionOpens = true;
        // A like asks for the sign-in first (elite); otherwise the service judges by the cookie.
        bool likeNeedsSignIn = true;
        // The comment button: the post detail (elite), or a sign-in gate and the post's topic.
        bool commentOpensTopic = false;
        // The topic button of the main row opens the topic (elite) or nothing.
        bool topicButtonOpens = true;
        // Screens and the share sheet come from the container's navigation (elite) or the page's.
        bool presentsFromOwnScreen = false;
        // The page follows the keyboard by itself while shown (nobody else subscribes it).
        bool subscribesKeyboard = false;
        // The bar's title when the page stands alone on a navigation stack (opened by name):
        // the name its container's segment gives it.
        const char* titleAlone = "精选";
    };
    // The delete confirmation's tag.
    static constexpr long kDeleteAlertTag = 1;
    // The row kinds of the shared rows.
    static constexpr int kKindShowAll = 10;

    explicit ZPFirstGenPostFeed(Settings settings);
    ~ZPFirstGenPostFeed() override;
    const Settings& settings() const { return settings_; }

    // The container that holds the page (navigation and overlays); held weakly.
    std::weak_ptr<ZPVidOraVCProtocol> delegate;
    std::weak_ptr<HUDDelegate> hud;

    // ---- posts and rows
    std::vector<std::shared_ptr<Result>> dataArray;
    // The last page that brought posts (−1 before the first page arrived): a pull-up asks the
    // page after it.
    int64_t needEndedPageNo() const { return paging_.page() - 1; }
    int32_t stateOfRefresh = 0;

    // Bits 0 to 10 from the post alone; 0 for no post.
    static unsigned maskOfPasteObjcetContentByResultData(const Result* post);
    // The post mask plus the feed's inserted rows of the section.
    unsigned maskOfPasteObjcetContentByResultData(const Result* post, long section) const;
    static long numberOfRowsByResultDataWithMask(unsigned mask);
    long numberOfRowsByResultData(const Result* post, long section) const;
    static std::vector<int> kindOfRowsInSectionByMask(unsigned mask);
    // Each section's row kinds in row order. Worked out once per change of the posts or the
    // inserted rows (setMasksStale), not per height query: the heights come out the same.
    const std::vector<std::vector<int>>& maskParsedListOfSection();
    void setMasksStale() { masks_.reset(); }
    int64_t maskBuildCount() const { return maskBuilds_; }
    // Description and comment line counts at the table's width (cached per text and width).
    // The table's width (the application frame's before the table exists); the line counts use it.
    double tableWidth() const;
    long lineCountForTheme(const std::string& text);
    long lineCountFotString(const std::string& text);
    static double heightForString(const std::string& text, double width, const SubLayerTextAttributes& attributes);
    // The height of a row of `kind` in `section`.
    double heightOfKind(int kind, long section);

    // ---- loading (each feed's own)
    virtual void dataConfiguration() = 0;
    virtual void footerRefreshing() = 0;
    void headerRefreshing() { dataConfiguration(); }
    void setupRefresh();
    // Ends both refreshes, reloads and shows "网络访问失败"; the posts stay.
    virtual void networkFailed();
    // The container's refresh action.
    virtual void clickRefresh();
    const std::shared_ptr<ui::TableView>& mainTable() const { return mainTable_; }
    const std::shared_ptr<ui::RefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ui::RefreshAutoFooter>& refreshFooter() const { return footer_; }

    // ---- actions (the control's tag is the post's section)
    std::shared_ptr<Result> current;
    // −127 while no post is the comment box's target.
    int64_t currentOpxxID() const;
    const std::shared_ptr<Result>& commentTarget() const { return target_; }
    int64_t listOpIndex = 0;
    const std::string& inputerContent() const { return inputerContent_; }
    void setInputerContent(const std::string& text);
    std::shared_ptr<ui::View> inputBox() const { return box_.box; }
    std::shared_ptr<ui::TextView> inputTextArea() const { return box_.textArea; }
    std::shared_ptr<ui::Button> submitButton() const { return box_.submit; }
    const std::shared_ptr<ui::BottomPin>& bottomConstraint() const { return box_.pin; }
    double inputBoxHeight() const { return box_.height; }
    bool inputBoxPoped = false;

    void praisesTouched(ui::Control& sender);
    void commentsTouched(ui::Control& sender);
    void detailCommentTouched(ui::Control& sender);
    void goThemeTouched(ui::Control& sender);
    void sharesTouched(ui::Control& sender);
    void moresTouched(ui::Control& sender);
    void deleteTouched(ui::Control& sender);
    void showUserCenterGo(UITapGestureRecognizerForUser& tap);
    void submitTouched();
    void blankAreaTouchDown();
    void submitComment(int64_t articleId, const std::string& content, int64_t tag);
    void dropVidOra(int64_t articleId, int64_t userId, int64_t index);
    // The comment box follows the keyboard (the container subscribes the elite page).
    virtual void keyboardWillShow(const base::Notification& notification);
    virtual void keyboardWillHide(const base::Notification& notification);

    // ---- lifecycle and table
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    void didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void didFinishGetUMSocialDataInViewController(const ext::ShareResponse& response) override;
    void textViewDidChange(ui::TextView& textView) override;

protected:
    // The inserted rows of a section (bits 11 and up), their cells, heights and selection.
    virtual unsigned insertedRowsMask(long) const { return 0; }
    virtual std::shared_ptr<ui::TableViewCell> insertedRowCell(ui::TableView&, const ui::IndexPath&, int) { return nullptr; }
    virtual double insertedRowHeight(int) const { return 0; }
    virtual void insertedRowSelected(int, long) {}
    virtual void registerInsertedRows(ui::TableView&) {}
    // Whether the main row of `section` carries the recommended mark.
    virtual bool isRecommended(long) const { return false; }
    // The post at a section, nothing when there is none.
    std::shared_ptr<Result> postAt(int64_t section) const;
    // A reply reaches the post it was asked about: its section now, nothing when it is gone.
    std::optional<long> sectionOf(const std::shared_ptr<Result>& post) const;
    void showMessage(const std::string& text);
    void showBusy();
    void closeKeyboard();
    std::shared_ptr<ZPFirstGenPostFeed> feedSelf();

    // One page on its way at a time; a pull-down supersedes what was loading; a page advances
    // the count only with posts.
    ui::ListPaging paging_;

private:
    void makeCommentBox();
    void setCommentTarget(const std::shared_ptr<Result>& post, int64_t section);
    void clearCommentTarget();
    void showDeleteConfirmation();
    void report(int64_t articleId);
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);
    void pushLogin();
    void fillMainRow(ZPSubLayerEliteMainCell& main, const Result& post, long section);
    long keptLineCount(const std::string& text, bool description);

    Settings settings_;
    std::optional<std::vector<std::vector<int>>> masks_;
    int64_t maskBuilds_ = 0;
    // (text, width, description or comment) → lines.
    std::map<std::tuple<std::string, double, bool>, long> lineCounts_;
    std::shared_ptr<Result> target_;
    std::optional<int64_t> currentOpxxID_;
    std::string inputerContent_;
    std::shared_ptr<ui::TableView> mainTable_;
    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshAutoFooter> footer_;
    first_gen_post::CommentBox box_;
    base::ObserverToken keyboardShow_;
    base::ObserverToken keyboardHide_;
};
