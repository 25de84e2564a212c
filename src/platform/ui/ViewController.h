#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;
class TabBarController;
class BarButtonItem;
class StoryboardSegue;

// What a navigation bar shows for one screen.
struct NavigationItem {
    std::string title;
    std::shared_ptr<View> titleView;
    std::vector<std::shared_ptr<BarButtonItem>> leftBarButtonItems;
    std::vector<std::shared_ptr<BarButtonItem>> rightBarButtonItems;
    // The back button the NEXT screen shows to come back here.
    std::shared_ptr<BarButtonItem> backBarButtonItem;
    bool hidesBackButton = false;

    std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
};

// What a tab bar shows for one screen.
struct TabBarItem {
    std::string title;
    gfx::Image image;
    gfx::Image selectedImage;
    long tag = 0;
    std::string badgeValue;
    gfx::Insets imageInsets;
    gfx::Point titlePositionAdjustment;  // (horizontal, vertical) offset
};

// A screen: owns a view tree (loaded on first access), appears and disappears as containers,
// presentations and the window show it, and may hold child screens.
//
// Appearance: will/did appear and disappear run at every presentation, in the platform's
// order: a transition calls the "will" pair at its start and the "did" pair when it ends —
// after the clock reaches the end of an animated transition, or in a later turn of the run
// loop when not animated. A transition that starts while another is unfinished first
// finishes the earlier one.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // ---- the view
    // Loads the view on first access (loadView, then viewDidLoad, once).
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return static_cast<bool>(view_); }
    void setView(std::shared_ptr<View> view);
    // Makes the root view; the default is a plain view of the screen's size.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return appearance_; }
    bool isVisible() const { return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing; }
    // Containers drive a child's appearance with these (children forward to their own children).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

    // ---- title and bar items
    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);
    NavigationItem& navigationItem() { return navigationItem_; }
    TabBarItem& tabBarItem() { return tabBarItem_; }
    void setTabBarItem(const TabBarItem& item);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    virtual bool prefersStatusBarHidden() const { return false; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { adjustsInsets_ = on; }
    const std::string& restorationIdentifier() const { return identifier_; }
    void setRestorationIdentifier(std::string id) { identifier_ = std::move(id); }

    // ---- family
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    // Calls child->willMoveToParentViewController(this); the caller adds the child's view and
    // then calls child->didMoveToParentViewController(this).
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    // The caller calls willMoveToParentViewController(nullptr) first; this calls
    // didMoveToParentViewController(nullptr).
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) {}
    virtual void didMoveToParentViewController(ViewController* parent) {}
    // The nearest navigation / tab bar controller above (or this one), or nullptr.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // ---- modal presentation
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = nullptr);
    // On a presenting screen: dismisses what it presented (and everything above). On a
    // presented screen with nothing above it: asks its presenter. No-op when neither.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    bool isMovingToParentViewController() const { return movingTo_; }
    bool isMovingFromParentViewController() const { return movingFrom_; }

    // ---- screens by name and segues (see ScreenRegistry)
    // The storyboard this screen was made from ("" when made in code).
    const std::string& storyboardName() const { return storyboard_; }
    void setStoryboardName(std::string name) { storyboard_ = std::move(name); }
    // Runs the registered segue: makes the destination, calls prepareForSegue on this screen
    // (before the destination's view loads), then pushes it (or presents it).
    void performSegueWithIdentifier(const std::string& identifier, std::any sender = {});
    virtual void prepareForSegue(StoryboardSegue& segue, const std::any& sender) {}
    virtual bool shouldPerformSegueWithIdentifier(const std::string& identifier, const std::any& sender) {
        return true;
    }

    // ---- named actions: menus that carry a method name run it through this table
    using NamedAction = std::function<void()>;
    void registerAction(const std::string& name, NamedAction action);
    bool hasAction(const std::string& name) const;
    // Runs the action registered under `name`; false (and nothing runs) when unknown.
    bool performAction(const std::string& name);

    // ---- responder chain: the root view's next responder is its controller, whose next is
    // the superview of its view (or its parent).
    Responder* nextResponder() const override;

    // A short type name for test lookups and logs.
    virtual const char* typeName() const { return "ViewController"; }

protected:
    // Subclass containers (navigation, tab bar) mark the children whose appearance they drive
    // themselves, so the window hook does not drive them too.
    friend class NavigationController;
    friend class TabBarController;
    friend class PresentationController;
    bool containerManaged_ = false;

private:
    void callWillAppear(bool animated);
    void forwardToChildren(bool appearing, bool animated, bool begin);

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    bool pendingAnimated_ = false;
    std::string title_;
    NavigationItem navigationItem_;
    TabBarItem tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    bool adjustsInsets_ = true;
    std::string identifier_;
    std::string storyboard_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool movingTo_ = false;
    bool movingFrom_ = false;
    std::map<std::string, NamedAction> actions_;
};

}  // namespace ui
