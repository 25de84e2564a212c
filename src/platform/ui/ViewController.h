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
class Window;

// What a navigation bar shows for one screen. Every change is passed on to the bar at once.
class NavigationItem {
public:
    NavigationItem() = default;
    NavigationItem(const NavigationItem&) = delete;
    NavigationItem& operator=(const NavigationItem&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    // Shown instead of the title (a label 150 × 44, a two-button strip...).
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);
    // Left items replace the back button.
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    // The first item of a side, or nullptr; setting nullptr removes the side's items.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    // The back button the NEXT screen shows to come back here (its title is what counts).
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);

private:
    friend class ViewController;
    void changed();

    std::string title_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<BarButtonItem>> left_, right_;
    std::shared_ptr<BarButtonItem> back_;
    bool hidesBackButton_ = false;
    std::function<void()> onChange_;  // set by the owning screen
};

// What a tab bar shows for one screen. After changing fields in place, call the screen's
// setTabBarItem (or the tab bar's setNeedsLayout) so the bar shows them.
struct TabBarItem {
    std::string title;
    gfx::Image image;          // drawn in its own colours, never tinted
    gfx::Image selectedImage;  // the image is used when empty
    long tag = 0;
    std::string badgeValue;
    gfx::Insets imageInsets;               // top +4 / bottom −4 moves the picture down 4
    gfx::Point titlePositionAdjustment;    // (horizontal, vertical) offset of the title
};

// Edges along which a screen's view extends under translucent bars.
enum RectEdge : unsigned {
    RectEdgeNone = 0,
    RectEdgeTop = 1u << 0,
    RectEdgeLeft = 1u << 1,
    RectEdgeBottom = 1u << 2,
    RectEdgeRight = 1u << 3,
    RectEdgeAll = 0xFu,
};

// A screen: owns a view tree (loaded on first access), appears and disappears as containers,
// presentations and the window show it, and may hold child screens.
//
// Appearance: will/did appear and disappear run at every presentation. A transition calls
// the "will" pair at its start and the "did" pair when it ends — when the clock reaches the
// end of an animated transition (push and pop 0.35 s, present and dismiss 0.4 s), or in a
// later turn of the run loop when not animated. A transition that starts while another is
// unfinished first finishes the earlier one. The orders (tests/platform/ui hold them as
// tables):
//   push A→B:     A willDisappear, B willAppear | A didDisappear, B didAppear
//   pop B→A:      B willDisappear, A willAppear | B didDisappear, A didAppear
//   present A→B:  A willDisappear, B willAppear | B didAppear, A didDisappear, completion
//   dismiss B→A:  B willDisappear, A willAppear | A didAppear, B didDisappear, completion
//   tab A→B:      A willDisappear, B willAppear | A didDisappear, B didAppear
// A container's own calls come before those it forwards to its children. A child screen
// that is not driven by a container (a plain addChildViewController) follows its parent, and
// appears (disappears) when its view enters (leaves) the window while the parent is shown.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    static constexpr double kPushDuration = 0.35;
    static constexpr double kPresentDuration = 0.4;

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
    // Around every layout pass of the root view.
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return appearance_; }
    bool isVisible() const { return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing; }
    // Containers drive a child's appearance with these (children forward to their own
    // children). Calls that do not change the state (appearing twice) do nothing.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

    // ---- title and bar items
    const std::string& title() const { return title_; }
    // Also the navigation item's and the tab bar item's title.
    virtual void setTitle(const std::string& title);
    NavigationItem& navigationItem() { return navigationItem_; }
    TabBarItem& tabBarItem() { return tabBarItem_; }
    void setTabBarItem(const TabBarItem& item);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    // Read by the application whenever the screens on top change.
    virtual bool prefersStatusBarHidden() const { return false; }
    // The child whose preference counts instead (navigation: the top screen; tabs: the
    // selected one).
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const { return nullptr; }
    void setNeedsStatusBarAppearanceUpdate();
    // Translucent bars cover the view along these edges (all by default).
    unsigned edgesForExtendedLayout() const { return extendedEdges_; }
    void setEdgesForExtendedLayout(unsigned edges) { extendedEdges_ = edges; }
    // A root scroll view (or one that is the root view's first subview) gets the bars'
    // heights as extra content insets while it lies under translucent bars.
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { adjustsInsets_ = on; }
    // How far the tab bar reaches over this screen's view from its bottom (the phone's bottom
    // layout guide): the bar's height while it is shown and translucent over a view that
    // extends under it; 0 with no bar (none, hidden, or left the view for a pushed screen).
    double bottomLayoutGuideLength() const;
    // The storyboard identifier the screen was made with ("" when made in code).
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

    // ---- modal presentation (full screen, over the window)
    // From any screen whose view is in a window: the screen that hosts the presentation is
    // the top of the family (the window's root or a presented screen) around it. Presenting
    // while that one already presents something, or a screen that is already shown
    // elsewhere, is refused with a log line (the completion does not run).
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = nullptr);
    // On a presenting screen (or one inside it): dismisses what it presented and everything
    // above. On a presented screen with nothing above it: asks its presenter. Nothing happens
    // (and the completion does not run) when neither applies.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    // What this screen's family presents, or nullptr.
    std::shared_ptr<ViewController> presentedViewController() const;
    // The screen that presented this one's family, or nullptr.
    std::shared_ptr<ViewController> presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    bool isMovingToParentViewController() const { return movingTo_; }
    bool isMovingFromParentViewController() const { return movingFrom_; }

    // ---- screens by name and segues (see ScreenRegistry)
    // The storyboard this screen was made from ("" when made in code).
    const std::string& storyboardName() const { return storyboard_; }
    void setStoryboardName(std::string name) { storyboard_ = std::move(name); }
    // Runs the registered segue: makes the destination, calls prepareForSegue on this screen
    // (before the destination's view loads), then pushes it (or presents it). An unknown
    // identifier logs a line and does nothing. (shouldPerformSegueWithIdentifier is asked
    // only for segues that a control starts, not here.)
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
    // The children whose appearance follows this screen's (navigation: the top screen; tab
    // bar: the selected one; plain screens: the children not driven by a container whose
    // views are inside this screen's view).
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const;
    // Subclass containers (navigation, tab bar) and presentations mark the children whose
    // appearance they drive themselves, so the window hook does not drive them too.
    friend class NavigationController;
    friend class TabBarController;
    friend class PresentationController;
    bool containerManaged_ = false;

private:
    friend class View;
    friend class Window;
    // The root view entering / leaving a window (child screens appear with their views).
    void rootViewWillMoveToWindow(Window* window);
    void rootViewDidMoveToWindow(Window* window);
    // Window::setRootViewController.
    // False when `now` is shown elsewhere and was refused.
    static bool replaceWindowRoot(Window& window, const std::shared_ptr<ViewController>& old,
                                  const std::shared_ptr<ViewController>& now);
    // Window destructor: the family is marked disappeared without calls, presentations end.
    static void windowWillClose(Window& window, ViewController& root);
    void markDisappearedSilently();
    void notifyBarsOfItemChange();
    // Gives a root scroll view (or the root view's first subview when it is one) the bars'
    // heights as insets, replacing what was given before; a view resting at its top stays
    // there.
    static void adjustScrollInsets(ViewController& controller, double top, double bottom);

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    bool pendingAnimated_ = false;
    std::string title_;
    NavigationItem navigationItem_;
    TabBarItem tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    bool adjustsInsets_ = true;
    unsigned extendedEdges_ = RectEdgeAll;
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
    // Window-hook transitions in progress (so the "did" half runs only after the "will").
    bool hookAppearing_ = false;
    bool hookDisappearing_ = false;
    // Set while this screen is a window's root.
    Window* rootOfWindow_ = nullptr;
    gfx::Insets adjustedInsets_;
    std::map<std::string, NamedAction> actions_;
};

}  // namespace ui
