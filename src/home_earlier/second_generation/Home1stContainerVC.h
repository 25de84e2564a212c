#pragma once
#include <memory>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class TableView;
class View;
}  // namespace ui

// The earlier home containers: two pages side by side in a horizontally paging scroll view
// below a navigation bar holding one button per page and an underline under the button of the
// page in view. The pages come from the registry; the container reaches them only through
// their table, the input "superViewController" (a weak_ptr to the container) and the named action
// "beginTableViewHeaderRefresh" (the tab bar's re-tap). The two containers differ only in
// their pages, their notification and the pushed item (first container only).
class HomePagesContainerVC : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kRefreshAction = "beginTableViewHeaderRefresh";

    ~HomePagesContainerVC() override;

    std::weak_ptr<ui::Button> leftNaviBtn;
    std::weak_ptr<ui::Button> rightNaviBtn;
    std::weak_ptr<ui::View> naviBottomLine;
    std::weak_ptr<ui::ScrollView> mContainerScrollView;
    bool firstFlag = true;
    long currentPageIndex = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void changeNavigationBarLine();
    void changeNavigationBarLineWithAnimation(bool animated);
    void scrollViewDidEndDecelerating(ui::ScrollView& sender) override;
    void leftNavigatorClick();
    void rightNavigatorClick();

    const std::shared_ptr<ui::ViewController>& page0() const { return page0_; }
    const std::shared_ptr<ui::ViewController>& page1() const { return page1_; }

protected:
    struct Setup {
        std::string page0Identifier;
        std::string page1Identifier;
        int superViewControllerPage;  // the page shown its menus in this container
        std::string notification;
        std::string leftTitle;
        std::string rightTitle;
    };
    explicit HomePagesContainerVC(Setup setup);
    // The page in view starts its pull-down refresh unless it is refreshing.
    void refreshPageInView();
    // After the pages are placed, on every appearance.
    virtual void appeared() {}
    // The container's notification arrived.
    virtual void refreshNotified() = 0;

private:
    std::shared_ptr<HomePagesContainerVC> containerSelf();
    std::shared_ptr<ui::TableView> pageTable(const std::shared_ptr<ui::ViewController>& page) const;
    void setScrollsToTop(bool page0On);
    // The pager right below the navigation bar, wherever this view starts.
    void placePagerBelowBar();

    Setup setup_;
    std::shared_ptr<ui::ViewController> page0_;
    std::shared_ptr<ui::ViewController> page1_;
    base::ObserverToken refreshObserver_;
};

// The hot page ("homeHotTableVC") and the mine page ("homeMineTableVC"); opens a theme or a
// post left in the user default "ZPVidOraPushDictionary" on every appearance.
class Home1stContainerVC : public HomePagesContainerVC {
public:
    static constexpr const char* kIdentifier = "home1stContainerVC";
    static constexpr const char* kPushKey = "ZPVidOraPushDictionary";

    Home1stContainerVC();
    const std::shared_ptr<ui::ViewController>& hotVC() const { return page0(); }
    const std::shared_ptr<ui::ViewController>& mineVC() const { return page1(); }
    void home1stRefresh() { refreshPageInView(); }
    const char* typeName() const override { return "Home1stContainerVC"; }

protected:
    void appeared() override;
    void refreshNotified() override { home1stRefresh(); }
};

// The elite feed ("homeEliteTableVC") and the comic-group list ("ListVC").
class Home2ndContainerVC : public HomePagesContainerVC {
public:
    static constexpr const char* kIdentifier = "home2ndContainerVC";

    Home2ndContainerVC();
    const std::shared_ptr<ui::ViewController>& eliteVC() const { return page0(); }
    const std::shared_ptr<ui::ViewController>& carttonVC() const { return page1(); }
    void home2ndRefresh() { refreshPageInView(); }
    const char* typeName() const override { return "Home2ndContainerVC"; }

protected:
    void refreshNotified() override { home2ndRefresh(); }
};
