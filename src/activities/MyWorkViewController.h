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

// "我的作品": the signed-in user's own entries in one activity, one page per entry (entry row
// with the averages and disabled stars, hot and latest comments). Comments, replies, likes,
// the more menu (comment order, share, follow, report, black list), pictures and the author's
// centre are here too. Inputs: hd_id, work_status.
class MyWorkViewController : public ui::ViewController,
                             public ui::TableViewDelegate,
                             public ui::KeyValueCoding,
                             public MyWorkTableViewHost,
                             public CommentInputVidOraXiangQingDelegate,
                             public CommentInputVidOraXiangQingSendMessage,
                             public CommentInputVidOraXiangQingChangedFrameHeight,
                             public ext::ShareDelegate {
public:
    static constexpr const char* kInterfaceFile = "MyWorkViewController";
    static constexpr double kBottomHeight = 60;
    static constexpr double kBarHeight = 50;
    static constexpr double kNoticeSeconds = 1.5;

    MyWorkViewController();
    ~MyWorkViewController() override;
    const char* typeName() const override { return "MyWorkViewController"; }

    // "hd_id" and "work_status", texts or numbers.
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- inputs and state
    std::string hd_id;
    std::string work_status;
    nlohmann::json myWorkIDArr = nlohmann::json::array();
    std::shared_ptr<ui::ScrollView> myWorkScrollView;
    std::vector<std::shared_ptr<ui::TableView>> tableArr;
    std::vector<nlohmann::json> dateSourceArr;  // per page: "0" until its first reply, then the reply
    long index = 0;
    int64_t iArticle_id = 0;
    int64_t _iPageNO = 0;
    int64_t iACS = 0;
    std::shared_ptr<MyWorkTableViewDataSource> datSource;
    std::shared_ptr<VidOraXiangQingMoreViewController> vcMore;
    std::shared_ptr<ZpUser> currentUser;
    bool isYDrag = false;
    std::shared_ptr<ui::View> bottomView;
    std::shared_ptr<ui::Button> endBottomButton;
    std::shared_ptr<ui::Button> remarkButton;
    std::shared_ptr<ui::View> viewCover;
    std::shared_ptr<ui::View> emptyView;  // "暂无作品"
    bool _ingComment = false;
    // Comment bar.
    std::shared_ptr<CommentInputVidOraXiangQing> commentInputView;
    std::string strUserName;
    int64_t iToUserID = 0;
    int64_t iToCommentID = 0;
    gfx::Point _pointOffsetBackup;
    int64_t _iHeightKeyBoard = 0;
    int64_t _iLabelFrameY = 0;

    // ---- pages and loading
    void btnEventReturn();
    void checkGetMyWork();
    void makeMyWorkTableViewWithNum(long count);
    void updataViewInfo();
    void headerRereshing();
    void footerRereshing();
    void updataRemarkWith(const nlohmann::json& reply);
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

    // ---- the more menu and its actions
    void btnEventSetting();
    void shareBtnAction();
    void guanZhu();
    void reportArticle();
    void addBlackList();
    void removeBlackList();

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
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<MyWorkViewController> self();
    std::shared_ptr<ui::TableView> currentTable() const;
    std::optional<nlohmann::json> currentArticle() const;
    void setCurrentArticle(const nlohmann::json& article);
    enum class Loader { View, Header };
    void loadFirstPage(Loader loader);
    void applyFirstPage(long page, const nlohmann::json& reply);
    void showStoredPage(long page);
    void toggleMenu();
    void openBar();
    void setShareImage(const gfx::Image& image);

    std::vector<base::ObserverToken> observers_;
};
