#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    // Asked on a user tap only; false keeps the current tab.
    virtual bool shouldSelectViewController(TabBarController& tabBarController, ViewController& controller) {
        return true;
    }
    virtual void didSelectViewController(TabBarController& tabBarController, ViewController& controller) {}
};

// Tab screens with a bar at the bottom. The selected screen's view fills the controller's
// view (above the bar when the bar is opaque, under it when it is translucent, the phone's
// default). While the selected tab is a navigation stack holding a screen (above its root)
// that hides the bottom bar when pushed, the bar leaves the view. Tab switches complete
// their appearance calls in a later turn.
//
// tabBar()->setHidden(true) hides the bar while the screen shown at that moment (the top of
// the selected tab's stack, or of what is presented over the tab bar controller) is shown:
// when that screen leaves (popped, dismissed), or another tab is selected, the bar comes back
// for the screen now shown; back on the asking screen's tab it is hidden again. A hidden bar
// leaves the whole height to the screen. setHidden(false) withdraws every request.
class TabBarController : public ViewController {
public:
    static constexpr size_t NotFound = static_cast<size_t>(-1);

    TabBarController();
    ~TabBarController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
    // Keeps the selected screen when it stays, else selects the first.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);

    size_t selectedIndex() const { return selected_; }
    // From code: switches without asking the delegate. Subclasses may override (and call
    // this to switch); user taps come through here too.
    virtual void setSelectedIndex(size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    const std::shared_ptr<TabBar>& tabBar();

    // Every user tap on an item, before anything changes, also on the selected item: a
    // subclass sees a re-tap when the item's index equals selectedIndex().
    virtual void tabBarDidSelectItem(TabBar& tabBar, TabBarItem& item) {}
    // A user tap on item `index`: tabBarDidSelectItem, then the delegate's
    // shouldSelectViewController (may refuse), then setSelectedIndex, then
    // didSelectViewController. A tap on the selected tab whose screen is a navigation stack
    // pops it to its root, as on the phone.
    void tabBarItemTapped(size_t index);

    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

    // Where the selected screen's view goes.
    gfx::Rect contentFrame();
    // How much of `screen`'s view (shown by the tab `child`) the bar covers: its height when
    // it is shown, translucent and the screen extends under the bottom edge, else 0.
    double bottomCoverFor(const ViewController& child, const ViewController& screen) const;
    // Re-reads whether the selected navigation stack hides the bar, and whether the screens
    // that asked for it to be hidden are still shown (navigation and dismissals call it).
    void updateBottomBar();
    bool isTabBarHiddenByPushedScreen() const { return hiddenByPush_; }
    void layoutContent();

    void loadView() override;
    std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const override;
    const char* typeName() const override { return "TabBarController"; }

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    friend class TabBar;
    std::shared_ptr<TabBarController> self() const;
    void linkBar();
    // TabBar::setHidden in a tab bar controller.
    void tabBarHiddenAsked(bool hidden);
    // The screen in front: the top of what is presented over this controller, else the top
    // of the selected tab's stack.
    std::shared_ptr<ViewController> shownScreen() const;
    // Whether `screen` is on the selected tab's stack or presented over this controller;
    // `anyTab` also counts the other tabs' stacks.
    bool holdsScreen(const ViewController& screen, bool anyTab) const;
    // Drops requests of screens that left; hides the bar while a request's screen is shown.
    void applyBarHidden();
    void showSelected(const std::shared_ptr<ViewController>& old, const std::shared_ptr<ViewController>& now);

    std::vector<std::shared_ptr<ViewController>> controllers_;
    size_t selected_ = NotFound;
    std::shared_ptr<TabBar> tabBar_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
    bool hiddenByPush_ = false;
    // Screens that asked for the bar to be hidden while they are shown.
    std::vector<std::weak_ptr<ViewController>> barHiddenFor_;
    bool barHiddenUntilShown_ = false;
};

}  // namespace ui
