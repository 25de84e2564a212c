#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "home_earlier/first_generation/ZPNewEliteTVC.h"
#include "kit/HUDDelegate.h"
#include "kit/ZPVidOraVCProtocol.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

struct ZPUserMarkState;
class ZPEliteArticleVC;
class ZPMinePageVC;
namespace base {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class Label;
class ProgressHUD;
class View;
}  // namespace ui

// What both first-generation containers share: the segment bar's underline and the post
// detail they push by name.
namespace first_generation_container {

// The underline's x for the pager's offset: from the bar's left edge on the first page to its
// right edge on the last of two (single precision, as the bar is laid out).
double underlineX(double barWidth, double lineWidth, double offsetX, double contentWidth);
// Pushes "Main"/"sbZpVidOraDetailNew" for the post, the bottom bar hidden. False when there is
// no navigation controller or nothing is registered under the name.
bool pushVidOraDetailNew(ui::ViewController& from, int64_t vidOraId);
// A segment bar of two buttons (tags 1 and 2) and an underline under the first, for a
// navigation item's title view. The buttons call `touched` with their tag.
struct SegmentBar {
    std::shared_ptr<ui::View> bar;
    std::shared_ptr<ui::Button> first;
    std::shared_ptr<ui::Button> second;
    std::shared_ptr<ui::Label> underline;
};
SegmentBar makeSegmentBar(const std::string& firstTitle, const std::string& secondTitle);
// The containers' bar: the coral picture, white titles and buttons.
void styleNavigationBar(ui::ViewController& container);
// How far the bars cover the top of the container's view: the height of a translucent
// navigation bar (and the status bar) it extends under, else 0. A pager filling the view gets
// this as its top inset.
double topBarCover(ui::ViewController& container);

}  // namespace first_generation_container

// The first-generation home container ("Main" / "ZPVidOraVC"): the elite post feed (page 0)
// and the featured topic list without its banner (page 1) side by side in a paging area under
// a two-button segment bar whose underline follows the paging. It opens every screen its pages
// ask for and shows their overlays. Once someone is signed in (and "notFirst" is set) it asks
// for the two daily check-in reminders and shows them one at a time as a picture over the
// whole window; a second reminder waits until the first is cancelled.
class ZPVidOraVC : public ui::ViewController,
                   public ui::ScrollViewDelegate,
                   public ZPVidOraVCProtocol,
                   public HUDDelegate,
                   public HUDDelegateShowHUD,
                   public HUDDelegateHideHUD,
                   public HUDDelegateShowHUDwithMessage,
                   public ZPNewEliteTVCProtocol {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZPVidOraVC";
    static constexpr double kTipTimerInterval = 0.5;
    static constexpr int kTipTimerGiveUpTicks = 20;
    static constexpr double kShowNextMarkDelay = 3.0;
    static constexpr double kTipShowDuration = 0.6;
    static constexpr double kTipCloseDuration = 0.3;
    static constexpr double kMessageDuration = 1.2;
    static constexpr double kTipButtonHeight = 80;

    ZPVidOraVC();
    ~ZPVidOraVC() override;

    // ---- pages
    std::shared_ptr<ZPEliteArticleVC> eliteListVC;
    std::shared_ptr<ZPNewEliteTVC> zpNewEliteTVC;
    // Made and wired like the elite page, but not placed in the paging area.
    std::shared_ptr<ZPMinePageVC> myPageVC;
    std::weak_ptr<ui::ScrollView> mainScene;
    std::shared_ptr<ui::View> myHeaderChooseView;
    std::shared_ptr<ui::Label> myBtnBottomLab;
    std::weak_ptr<ui::Button> topBtn1;
    std::weak_ptr<ui::Button> topBtn2;
    std::weak_ptr<ui::Button> topBtn3;
    double heightOfTopArea = 0;
    std::shared_ptr<ui::ProgressHUD> userHUD;

    // ---- daily check-in reminders
    std::shared_ptr<base::Timer> glTimer;
    int glTimerCount = 0;
    std::shared_ptr<ZPUserMarkState> glNoJoinState;
    std::shared_ptr<ZPUserMarkState> glNoFinishState;
    std::shared_ptr<ui::View> myBlackView;
    std::shared_ptr<ui::ImageView> myTipImgView;
    bool isShowingMark = false;
    std::optional<std::string> saveTheNextMark;
    int32_t saveNextImageIndex = 0;
    // The one-shot timer that shows the remembered reminder after a cancel.
    std::shared_ptr<base::Timer> nextMarkTimer;

    // ---- actions
    // Refreshes the page in view (0 the elite feed, 1 the featured list).
    void clickRefresh();
    // Scrolls to the page of the button's tag (counted from 1).
    void topBarSegmentTouched(const ui::Button& button);
    void picSaved();

    // ---- reminders
    void checkLoginAndShowTip();
    void getNojoinRecMark();
    void getNofinishRecMark();
    void clickCancelTip();
    void clickJumpTopic();
    void showNextMark();
    // Closes the reminder on screen; tag "jumpTopic" or "showNext" (or none) says what follows.
    void closeTipView(const std::string& tag);

    // ---- ZPVidOraVCProtocol
    void jumpListDetailWithVidOraData(const std::shared_ptr<Result>& vidOra) override;
    void jumpToTopicWithVidOraData(const std::shared_ptr<Result>& vidOra) override;
    void jumpToTopicWithThemeData(const std::shared_ptr<Result>& theme) override;
    void jumpToCartoonWithCartoon(const std::shared_ptr<ZPCartoonGroup>& cartoon) override;
    void tipShowWithStr(const std::string& text, int32_t order) override;
    // ---- HUDDelegate
    void showHUD() override;
    void hideHUD() override;
    void showHUDwithMessage(const std::string& message) override;
    // ---- ZPNewEliteTVCProtocol
    void jumpTopicDetail(int64_t themeId) override;
    void jumpVidOraDetail(int64_t vidOraId) override;

    // ---- ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;
    // ---- ui::ScrollViewDelegate
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    const char* typeName() const override { return "ZPVidOraVC"; }

private:
    std::shared_ptr<ZPVidOraVC> self();
    void placeUnderline();
    void stopTipTimer();
    // One reminder kind: once a day, its state kept in `state`, shown with `text` and `order`.
    void getRecMark(const char* dayKey, const char* requestKey, std::shared_ptr<ZPUserMarkState> ZPVidOraVC::*state,
                    const char* text, int32_t order);
    void addTipButtonsAndPicture(int32_t order, double W, double H);
    // The on-screen reminder's number; a close that ends after a newer one came leaves it alone.
    uint64_t shownReminder_ = 0;
    uint64_t reminderCount_ = 0;
    base::ObserverToken keyboardShow_;
    base::ObserverToken keyboardHide_;
};
