#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ext/Sharing.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "posts/FirstGenPostActions.h"
#include "posts/FirstGenPostRows.h"

struct Result;
class HUDDelegate;
class ZPVidOraVCProtocol;
namespace ui {
class BottomPin;
class Button;
class Control;
class ImageView;
class RefreshAutoFooter;
class RefreshHeader;
}  // namespace ui

// The signed-in user's own posts in the first-generation layout ("PasteStoryBoard" /
// "ZPMyworkViewController"): one table section of sub-layer rows per post, paged by number
// (one page on its way at a time; a refresh supersedes what was loading; an empty page is asked
// again, a failed one too), with like, an inline comment box that follows the keyboard, share and delete. It opens
// nothing itself and shows no message of its own: its container (`delegate`, `hud`) does both.
class ZPMyworkViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::TextViewDelegate,
                               public ui::AlertViewDelegate,
                               public ext::ShareDelegate {
public:
    static constexpr const char* kStoryboard = "PasteStoryBoard";
    static constexpr const char* kIdentifier = "ZPMyworkViewController";
    // The delete confirmation's tag.
    static constexpr long kDeleteAlertTag = 31;

    ZPMyworkViewController();
    ~ZPMyworkViewController() override;

    // ---- the container (both held weakly: it owns this list)
    std::weak_ptr<ZPVidOraVCProtocol> delegate;
    std::weak_ptr<HUDDelegate> hud;

    // ---- posts and their rows
    std::vector<std::shared_ptr<Result>> dataArray;
    // Each post's row kinds, ascending; worked out again after setMasksStale.
    const std::vector<std::vector<int>>& maskParsedListOfSection();
    void setMasksStale() { masks_.reset(); }
    long lineCountForTheme(const std::string& text) const;
    long lineCountFotString(const std::string& text) const;

    // The last page that brought posts (0 once the first page arrived): a pull-up asks the
    // page after it.
    int64_t needEndedPageNo() const { return paging_.page() - 1; }
    int64_t currentOpxxID = -127;
    int64_t listOpIndex = -1;
    int32_t stateOfRefresh = 0;
    bool inputBoxPoped = false;
    const std::string& inputerContent() const { return inputerContent_; }
    // Keeps the text without "\n" and "\r".
    void setInputerContent(const std::string& text);

    // ---- what the list works out (also for its tests)
    // The posts whose author is `uid`, in reply order.
    static std::vector<std::shared_ptr<Result>> ownPosts(const std::vector<std::shared_ptr<Result>>& posts, int64_t uid);
    // The comment box's height for a text taking `lines` lines beyond the first: 25 each over
    // 44 (none below 0), and 169 from five on.
    static double inputBoxHeightForLines(long lines);

    // ---- loading
    void headerRefreshing();
    void footerRefreshing();
    // Empties the list and loads the first page unless it is loading already (a next page on
    // its way belongs to the emptied list and is superseded).
    void clickRefresh();
    void networkFailed();

    // ---- post actions (the rows' buttons carry the post's section as tag)
    void praisesTouched(ui::Control& sender);
    void commentsTouched(ui::Control& sender);
    void sharesTouched(ui::Control& sender);
    void moresTouched(ui::Control& sender);
    void deleteTouched(ui::Control& sender);
    void detailCommentTouched(ui::Control& sender);
    void goThemeTouched(ui::Control& sender);
    void submitTouched();
    void blankAreaTouchDown();

    // ---- views
    const std::shared_ptr<ui::TableView>& mainTable() const { return mainTable_; }
    const std::shared_ptr<ui::View>& inputBox() const { return box_.box; }
    const std::shared_ptr<ui::TextView>& inputTextArea() const { return box_.textArea; }
    const std::shared_ptr<ui::Button>& submitButton() const { return box_.submit; }
    const std::shared_ptr<ui::ImageView>& indicationPic() const { return indicationPic_; }
    const std::shared_ptr<ui::RefreshHeader>& refreshHeader() const { return refresh_.header; }
    const std::shared_ptr<ui::RefreshAutoFooter>& refreshFooter() const { return refresh_.footer; }
    const std::shared_ptr<ui::BottomPin>& bottomConstraint() const { return box_.pin; }
    double inputBoxHeight() const { return box_.height; }

    // ---- lifecycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // ---- table
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // ---- delegates
    void textViewDidChange(ui::TextView& textView) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void didFinishGetUMSocialDataInViewController(const ext::ShareResponse& response) override;

    const char* typeName() const override { return "ZPMyworkViewController"; }

private:
    std::shared_ptr<ZPMyworkViewController> self();
    Result* postAt(int64_t tag);
    // The post of a row's button, none while the comment box is up (the keyboard goes instead).
    Result* actedPost(const ui::Control& sender);
    // The table's width (the screen's before the table is there).
    double tableWidth() const;
    void makeInputBox();
    void popInputBox();
    void keyboardWillShow(const base::Notification& notification);
    void keyboardWillHide(const base::Notification& notification);
    void closeKeyboard();
    void showBusy();
    void showMessage(const std::string& text);
    void sendLike(const std::shared_ptr<Result>& post);
    void sendComment(const std::shared_ptr<Result>& post, int64_t articleId, const std::string& content);
    void sendDelete(int64_t articleId, int64_t userId);
    void actionFailed();

    std::optional<std::vector<std::vector<int>>> masks_;
    std::string inputerContent_;
    std::shared_ptr<ui::TableView> mainTable_;
    first_gen_post::RefreshControls refresh_;
    ui::ListPaging paging_;
    first_gen_post::CommentBox box_;
    std::shared_ptr<ui::ImageView> indicationPic_;
    base::ObserverToken keyboardShow_;
    base::ObserverToken keyboardHide_;
};
