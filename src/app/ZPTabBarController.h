#pragma once
#include <cstddef>
#include <memory>

#include "platform/ui/TabBarController.h"

namespace ui {
class Button;
class Label;
class LongPressGestureRecognizer;
class NavigationController;
}  // namespace ui
class MengBanViewController;

// The root tab bar: featured, topics, the create item, messages and mine. A transparent button
// over the create item starts publishing (a tap: the multi-picture picker; a 0.8 s press: the
// text-only form); signed out, the messages and mine tabs and both create actions push the
// login screen instead. Tapping the selected tab again posts its refresh notification. The
// first load after installation shows the guide overlay, and a notification that opened the
// app chooses the tab.
class ZPTabBarController : public ui::TabBarController, public ui::TabBarControllerDelegate {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "homeTabBarController";
    static constexpr const char* kGuideFlag = "HUA_TI_MENG_BAN_ONCE_NOTICE_1.0";
    static constexpr double kLongPressSeconds = 0.8;
    // A signed-out tap disables the create button this long.
    static constexpr double kCreateButtonPause = 2;
    static constexpr long kRedDotTag = 11;

    ZPTabBarController();
    ~ZPTabBarController() override;

    // The tab bar with its five tab screens from the main interface, each the root of a styled
    // navigation controller (the centre one a HomeCameraNavigationC).
    static std::shared_ptr<ZPTabBarController> makeFromMainInterface();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Selects that tab.
    void jumpToBeforeVCWith(size_t index);
    // Remembers the tab being left, then selects as the platform does.
    void setSelectedIndex(size_t index) override;
    void removeRedDot();
    // Asks whether topics newer than the largest one seen ("record_max_topicid") exist and shows
    // the red dot while they do. Nothing calls it yet.
    void checkNewestTopic();
    void showFaBuPage();
    void singleTap();
    void longTap(ui::GestureRecognizer& recognizer);
    void refreshSelectedVC();
    // Operations nothing calls.
    void jumpToBeforeVC();
    void switchToComics();
    void switchToTopics();
    void showCamera();

    // ---- delegate and bar
    bool shouldSelectViewController(ui::TabBarController& tabBarController, ui::ViewController& controller) override;
    void tabBarDidSelectItem(ui::TabBar& tabBar, ui::TabBarItem& item) override;

    const std::shared_ptr<ui::Button>& longBtn() const { return longBtn_; }
    const std::shared_ptr<MengBanViewController>& vcMengBan() const { return vcMengBan_; }
    const std::shared_ptr<ui::Label>& myRedDotLab() const { return myRedDotLab_; }
    bool isShowingUpdate = false;
    size_t lastSelectedIndex = 0;
    size_t lastestChooseIndex = 0;
    bool tabSelected = false;

    const char* typeName() const override { return "ZPTabBarController"; }

private:
    std::shared_ptr<ZPTabBarController> selfPtr();
    void setUpItems();
    void setUpCreateButton();
    void showGuideOverlay();
    // The login screen, pushed onto the selected tab's navigation controller.
    void pushLogin();
    bool signedIn() const;
    void presentInNavigation(std::shared_ptr<ui::ViewController> root);

    std::shared_ptr<ui::Button> longBtn_;
    std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
    std::shared_ptr<MengBanViewController> vcMengBan_;
    std::shared_ptr<ui::Label> myRedDotLab_;
};
