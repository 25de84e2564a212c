#pragma once
#include <memory>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Transition.h"
#include "platform/ui/ViewController.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    // At the start of a push, pop or stack change that brings `controller` on top (while the
    // navigation controller is shown), and when it has ended.
    virtual void willShowViewController(NavigationController& navigationController, ViewController& controller,
                                        bool animated) {}
    virtual void didShowViewController(NavigationController& navigationController, ViewController& controller,
                                       bool animated) {}
};

// A pan that starts within 20 points of the view's left edge (the interactive pop).
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
public:
    using PanGestureRecognizer::PanGestureRecognizer;
    static constexpr double kEdgeWidth = 20;
    unsigned edges = RectEdgeLeft;

    const char* typeName() const override { return "ScreenEdgePanGestureRecognizer"; }
    void touchesBegan(const TouchSet& touches, const Event& event) override;
};

// A stack of screens with a navigation bar. The top screen's view fills the controller's
// view below the bar — or from the top, under the bar, when the bar is translucent and the
// screen extends its layout under the top edge (the phone's default), or when the bar is
// hidden. Push and pop take 0.35 s when animated.
class NavigationController : public ViewController, public GestureRecognizerDelegate {
public:
    NavigationController();
    // The root's parent link is made on first use of the controller (a constructor cannot
    // hand out links to itself).
    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    // ---- the stack
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const;
    std::shared_ptr<ViewController> topViewController() const;
    // What is presented over the stack, else the top screen.
    std::shared_ptr<ViewController> visibleViewController() const;
    // The first screen of type T from the bottom of the stack, or nullptr.
    template <class T>
    std::shared_ptr<T> firstViewControllerOfType() const {
        for (const auto& c : viewControllers()) {
            if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
        }
        return nullptr;
    }

    // A screen that is already on a stack, presented or a window's root is refused with a
    // log line.
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // The popped screen, or nullptr when only the root is left.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    // Pops the screens above `controller`; empty when it is not on the stack or on top.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    // For delayed pops: pops `screen` (and whatever was pushed above it) only while it is
    // still on the stack and not its root. False when it has gone.
    bool popViewControllerIfOnStack(const ViewController* screen, bool animated);

    // ---- the bar
    const std::shared_ptr<NavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return bar_->isHidden(); }
    // The same flag as the bar's own hidden flag.
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // ---- interactive pop: an edge pan on the controller's view
    const std::shared_ptr<ScreenEdgePanGestureRecognizer>& interactivePopGestureRecognizer();
    // The pop gesture's default delegate is this controller: it begins only over a stack of
    // two or more screens.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

    // Where `controller`'s view goes in this controller's view.
    gfx::Rect contentFrameFor(const ViewController& controller) const;
    // Places the bar and the top screen's view again (the bar calls it when it is hidden or
    // changes translucency).
    void layoutContent();

    void loadView() override;
    std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const override;
    const char* typeName() const override { return "NavigationController"; }

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    friend class ViewController;
    void adoptRoot() const;
    std::shared_ptr<NavigationController> self() const;
    // The stack already holds its new contents; runs the appearance transition from
    // `oldTop` to the new top and the family bookkeeping.
    void changeStack(const std::shared_ptr<ViewController>& oldTop, std::vector<std::shared_ptr<ViewController>> removed,
                     std::vector<std::shared_ptr<ViewController>> added, bool animated);
    void placeTopView(const std::shared_ptr<ViewController>& top, const std::shared_ptr<ViewController>& oldTop, bool below);
    void adjustInsets(ViewController& controller);
    void itemsChanged(const ViewController& controller);
    void updateTabBar();
    void handlePopGesture();
    void finishInteractivePop(bool complete);

    mutable std::vector<std::shared_ptr<ViewController>> stack_;
    mutable bool rootPending_ = false;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<ScreenEdgePanGestureRecognizer> popGesture_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;

    struct InteractivePop {
        std::shared_ptr<ViewController> from, to;
        transition::Id id = 0;
        double progress = 0;
    };
    std::unique_ptr<InteractivePop> interactive_;
};

}  // namespace ui
