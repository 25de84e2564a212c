#pragma once
#include <cstdint>
#include <memory>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class JianXuanTuiJianViewController;
class JingXuanGuanZhuViewController;
namespace ui {
class Button;
}

// The featured tab's root ("Main" / "JingXuanShouYeViewController"): the recommended feed and
// the following feed side by side in a paging scroll view, chosen by two title buttons or a
// swipe. It keeps the following page behind its sign-in state (offering the login page once),
// refreshes the visible page on a re-tap of the tab and the following page on login or logout,
// and opens what a pending push notification points to whenever it is about to be shown.
class JingXuanShouYeViewController : public ui::ViewController,
                                     public ui::ScrollViewDelegate,
                                     public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "JingXuanShouYeViewController";
    static constexpr const char* kLoginOnceKey = "JING_XUAN_GUAN_ZHU_ONCE_NOTICE_1.0";
    static constexpr int64_t kSelectedColor = 0xF57B6E;
    static constexpr double kTopBarHeight = 64;

    JingXuanShouYeViewController();
    ~JingXuanShouYeViewController() override;

    int64_t iIndexSelect = 0;
    std::shared_ptr<ui::Button> btnLeftGuanZhuan;  // the recommended page
    std::shared_ptr<ui::Button> btnRightTuiJian;   // the following page
    std::shared_ptr<ui::ScrollView> scrViewBackgroud;
    std::shared_ptr<ui::View> viewContent;
    double conWidthViewContent = 0;
    double conHeightViewContent = 0;
    std::shared_ptr<JianXuanTuiJianViewController> vcTuiJian;
    std::shared_ptr<JingXuanGuanZhuViewController> vcGuanZhuan;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void btnEventLeftGuanZhuan();
    void btnEventRightJingXuan();
    void setButtonState();
    void home1stRefresh();
    void receiveMessage(const base::Notification& notification);

    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

    const char* typeName() const override { return "JingXuanShouYeViewController"; }

private:
    void routePendingPush();
    std::shared_ptr<JingXuanShouYeViewController> self();
    base::ObserverToken refreshObserver_;
    base::ObserverToken loginObserver_;
};
