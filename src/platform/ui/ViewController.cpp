/*
 * Implements NavigationItem, whose setters store a value and then fire a change callback, and
 * ViewController, which loads its view lazily, tracks an appearance state, and keeps child,
 * presentation and window-root links. Appearance moves through Appearing, Appeared, Disappearing
 * and Disappeared via beginAppearanceTransition and endAppearanceTransition, which forward to
 * children whose views sit inside this controller's view unless a container manages them. The
 * root-view window hooks start and finish those transitions when a child's view enters or leaves a
 * window. replaceWindowRoot and windowWillClose assign and clear the window-root role. Many
 * methods lock weak_from_this before calling overridable hooks, so a hook that drops outside
 * owners cannot destroy the controller mid-call.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PresentationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Transition.h"
#include "platform/ui/Window.h"

namespace ui {

// ---- NavigationItem

void NavigationItem::changed() {
    // Every setter below stores its value before calling this, so the callback sees the new state;
    // with no callback set, the change is only stored.
    if (onChange_) onChange_();
}

void NavigationItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    left_ = std::move(items);
    changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    right_ = std::move(items);
    changed();
}

// Only the first item of each side is returned, or nullptr when that side is empty.
std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
    return right_.empty() ? nullptr : right_.front();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    left_.clear();
    // A null item leaves the side empty rather than holding a null entry.
    if (item) left_.push_back(std::move(item));
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    right_.clear();
    if (item) right_.push_back(std::move(item));
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    back_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    changed();
}

// ---- ViewController

ViewController::ViewController() {
    // The callback captures a raw this; the destructor clears it so a late change to the item
    // cannot reach a destroyed controller.
    navigationItem_.onChange_ = [this] { notifyBarsOfItemChange(); };
}

ViewController::~ViewController() {
    navigationItem_.onChange_ = nullptr;
    // The delegate is unhooked only if it still points here; a view since handed to another
    // controller keeps that controller.
    if (view_ && view_->viewDelegate() == this) view_->setViewDelegate(nullptr);
}

std::shared_ptr<View> ViewController::view() {
    if (!view_ && !loadingView_) {
        // Keeps the controller alive through loadView and viewDidLoad; stays empty when no
        // shared_ptr owns the controller.
        auto keep = weak_from_this().lock();
        // Guards re-entry: a view() call made from inside loadView returns the still-null view_
        // instead of recursing.
        loadingView_ = true;
        loadView();
        // An override of loadView that sets no view gets a screen-sized plain View, so viewDidLoad
        // runs with a view.
        if (!view_) setView(std::make_shared<View>(Device::screenBounds()));
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // Setting the same view again changes nothing, so its delegate stays this controller.
    if (view_ == view) return;
    if (view_ && view_->viewDelegate() == this) view_->setViewDelegate(nullptr);
    view_ = std::move(view);
    if (view_) view_->setViewDelegate(this);
}

void ViewController::loadView() { setView(std::make_shared<View>(Device::screenBounds())); }

// ---- appearance

std::vector<std::shared_ptr<ViewController>> ViewController::appearanceChildren() const {
    std::vector<std::shared_ptr<ViewController>> out;
    if (!view_) return out;
    for (const auto& c : children_) {
        // A child whose view is detached from this view's tree, or that a container manages, gets
        // no forwarded calls.
        if (!c->containerManaged_ && c->view_ && c->view_->isDescendantOfView(view_.get())) out.push_back(c);
    }
    return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    auto keep = weak_from_this().lock();
    if (appearing) {
        // A repeated begin in the same direction is ignored, so nested forwarding cannot call
        // viewWillAppear twice.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        // Loads the view first so viewWillAppear can touch it.
        view();
        appearance_ = Appearance::Appearing;
        // Remembered so endAppearanceTransition passes the same flag to the did-hook.
        pendingAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::Disappearing;
        pendingAnimated_ = animated;
        viewWillDisappear(animated);
    }
    if (!shouldAutomaticallyForwardAppearanceMethods()) return;
    for (auto& c : appearanceChildren()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    auto keep = weak_from_this().lock();
    // Without a pending begin, the call returns with no effect and no forwarding.
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(pendingAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(pendingAnimated_);
    } else {
        return;
    }
    if (!shouldAutomaticallyForwardAppearanceMethods()) return;
    auto list = appearanceChildren();
    // Children that began with this screen but whose views have moved away end with it too.
    for (const auto& c : children_) {
        // Each child stuck mid-transition outside the view tree is added once, guarded by
        // std::find, so it does not stay in Appearing or Disappearing.
        const bool between = c->appearance_ == Appearance::Appearing || c->appearance_ == Appearance::Disappearing;
        if (between && !c->containerManaged_ && std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
    }
    for (auto& c : list) c->endAppearanceTransition();
}

void ViewController::rootViewWillMoveToWindow(Window* window) {
    // Flags left from an earlier move are cleared first, so the DidMove hook only ends a
    // transition that this call began.
    hookAppearing_ = hookDisappearing_ = false;
    if (containerManaged_) return;
    auto parent = parent_.lock();
    if (!parent || !parent->shouldAutomaticallyForwardAppearanceMethods()) return;
    auto keep = weak_from_this().lock();
    if (window) {
        if (parent->isVisible() && !isVisible()) {
            // Under a parent that is still appearing, the parent's end finishes this too.
            hookAppearing_ = parent->appearance_ == Appearance::Appeared;
            beginAppearanceTransition(true, false);
        }
    } else if (isVisible() && parent->appearance_ == Appearance::Appeared) {
        // Leaving the window starts a disappearance only under a fully Appeared parent; the
        // DidMove hook ends it once the view is out.
        hookDisappearing_ = true;
        beginAppearanceTransition(false, false);
    }
}

void ViewController::rootViewDidMoveToWindow(Window* window) {
    auto keep = weak_from_this().lock();
    if (hookAppearing_ && window) {
        hookAppearing_ = false;
        endAppearanceTransition();
    } else if (hookDisappearing_ && !window) {
        hookDisappearing_ = false;
        endAppearanceTransition();
    }
}

bool ViewController::replaceWindowRoot(Window& window, const std::shared_ptr<ViewController>& old,
                                       const std::shared_ptr<ViewController>& now) {
    // Pending transitions complete first so the old root's state is settled before it is torn
    // down.
    transition::finishPending();
    if (old) {
        PresentationController::tearDown(*old);
        const bool shown = old->isVisible();
        // Begin and end bracket the view's removal, so viewWillDisappear runs while the view is
        // still in the window.
        if (shown) old->beginAppearanceTransition(false, false);
        // The view is removed only if the window is still its superview.
        if (old->view_ && old->view_->superview().get() == &window) old->view_->removeFromSuperview();
        if (shown) old->endAppearanceTransition();
        old->rootOfWindow_ = nullptr;
        old->containerManaged_ = false;
    }
    if (!now) return true;
    // A controller that is a child, is presented, or already roots a window is refused with a log
    // line and false.
    if (now->parent_.lock() || now->presenting_.lock() || now->rootOfWindow_) {
        base::Log::linef("window: %s is shown elsewhere and cannot be the root", now->typeName());
        return false;
    }
    now->rootOfWindow_ = &window;
    now->containerManaged_ = true;
    auto v = now->view();
    v->setFrame(window.bounds());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Appearing begins before insertion so viewWillAppear runs before the view is in the window;
    // index 0 places it behind other window subviews.
    now->beginAppearanceTransition(true, false);
    window.insertSubview(v, 0);
    Application::shared().updateStatusBarAppearance();
    std::weak_ptr<ViewController> weak = now;
    // The end is deferred through a zero-length transition; the weak capture lets the controller
    // be released meanwhile, in which case viewDidAppear never runs.
    transition::start(0, [weak] {
        if (auto c = weak.lock()) c->endAppearanceTransition();
    });
    return true;
}

void ViewController::markDisappearedSilently() {
    // Sets Disappeared without calling any hooks, recursing through children and the presented
    // chain.
    appearance_ = Appearance::Disappeared;
    hookAppearing_ = hookDisappearing_ = false;
    for (auto& c : children_) c->markDisappearedSilently();
    if (presented_) presented_->markDisappearedSilently();
}

void ViewController::windowWillClose(Window& window, ViewController& root) {
    if (root.rootOfWindow_ != &window) return;
    root.markDisappearedSilently();
    std::vector<std::shared_ptr<ViewController>> chain;
    // The chain is collected first because resetting presented_ while walking it would cut off the
    // rest.
    for (auto c = root.presented_; c; c = c->presented_) chain.push_back(c);
    for (auto& c : chain) {
        c->presenting_.reset();
        c->presented_.reset();
        c->containerManaged_ = false;
        c->beingPresented_ = c->beingDismissed_ = false;
    }
    root.presented_.reset();
    root.rootOfWindow_ = nullptr;
    root.containerManaged_ = false;
}

// ---- titles and items

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    // The title feeds both the tab bar item and the navigation item; the tab bar is only marked
    // for layout.
    tabBarItem_.title = title;
    navigationItem_.setTitle(title);  // tells the navigation bar
    if (auto tab = tabBarController()) tab->tabBar()->setNeedsLayout();
}

void ViewController::setTabBarItem(const TabBarItem& item) {
    tabBarItem_ = item;
    if (auto tab = tabBarController()) tab->tabBar()->setNeedsLayout();
}

void ViewController::notifyBarsOfItemChange() {
    // Only a direct NavigationController parent is told; a controller nested deeper under one does
    // not notify it.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(parent_.lock())) nav->itemsChanged(*this);
}

void ViewController::setNeedsStatusBarAppearanceUpdate() { Application::shared().updateStatusBarAppearance(); }

void ViewController::adjustScrollInsets(ViewController& controller, double top, double bottom) {
    if (!controller.adjustsInsets_ || !controller.view_) return;
    auto* scroll = dynamic_cast<ScrollView*>(controller.view_.get());
    // Falls back to the first subview when the root view is not a ScrollView; deeper scroll views
    // are not searched.
    if (!scroll && !controller.view_->subviews().empty()) {
        scroll = dynamic_cast<ScrollView*>(controller.view_->subviews().front().get());
    }
    if (!scroll) return;
    const gfx::Insets before = scroll->contentInset();
    gfx::Insets insets = before;
    // Applies the bar cover as a delta against adjustedInsets_, the amount applied last time, so
    // repeated calls do not stack: a user inset of 10 plus 64 applied gives top 74, and a new top
    // of 44 gives 74 + 44 − 64 = 54.
    insets.top += top - controller.adjustedInsets_.top;
    insets.bottom += bottom - controller.adjustedInsets_.bottom;
    controller.adjustedInsets_.top = top;
    controller.adjustedInsets_.bottom = bottom;
    if (insets == before) return;
    // Exact comparison: content counts as resting at the top only when the offset equals the
    // negative top inset, such as y = −74 with inset 74.
    const bool restingAtTop = scroll->contentOffset().y == -before.top;
    scroll->setContentInset(insets);
    gfx::Insets indicators = scroll->scrollIndicatorInsets();
    // Indicator insets shift by the same delta instead of being set to the content inset.
    indicators.top += insets.top - before.top;
    indicators.bottom += insets.bottom - before.bottom;
    scroll->setScrollIndicatorInsets(indicators);
    // Content resting at the top stays at the top of the new inset, so in the example the offset
    // moves from −74 to −54.
    if (restingAtTop) scroll->setContentOffset({scroll->contentOffset().x, -insets.top});
}

// ---- family

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    // Null, self and an existing child are ignored.
    if (!child || child.get() == this) return;
    if (child->parent_.lock().get() == this) return;
    if (child->parent_.lock()) {
        // A child of another parent leaves it first; removeFromParentViewController sends the
        // matching didMove(nullptr).
        child->willMoveToParentViewController(nullptr);
        child->removeFromParentViewController();
    }
    // Only the will-hook is sent here; nothing in this method calls didMoveToParentViewController.
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    // Erasing the parent's entry may drop the last strong reference, so this is held until didMove
    // runs.
    auto keep = weak_from_this().lock();
    auto& list = parent->children_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; }), list.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Walks parent links upward; the nearest NavigationController ancestor wins.
    for (auto c = parent_.lock(); c; c = c->parent_.lock()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) return nav;
    }
    return nullptr;
}

double ViewController::bottomLayoutGuideLength() const {
    auto tabs = tabBarController();
    // Zero outside a tab bar controller; otherwise the tab controller reports how much of this
    // controller it covers.
    return tabs ? tabs->bottomCoverFor(*tabs, *this) : 0;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto c = parent_.lock(); c; c = c->parent_.lock()) {
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(c)) return tab;
    }
    return nullptr;
}

// ---- presentation

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    PresentationController::present(*this, controller, animated, std::move(completion));
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    PresentationController::dismiss(*this, animated, std::move(completion));
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    // This controller's own presented controller comes first, then the nearest ancestor's.
    if (presented_) return presented_;
    for (auto c = parent_.lock(); c; c = c->parent_.lock()) {
        if (c->presented_) return c->presented_;
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    if (auto p = presenting_.lock()) return p;
    for (auto c = parent_.lock(); c; c = c->parent_.lock()) {
        if (auto p = c->presenting_.lock()) return p;
    }
    return nullptr;
}

// ---- segues and named actions

void ViewController::performSegueWithIdentifier(const std::string& identifier, std::any sender) {
    ScreenRegistry::shared().performSegue(*this, identifier, sender);
}

void ViewController::registerAction(const std::string& name, NamedAction action) { actions_[name] = std::move(action); }

bool ViewController::hasAction(const std::string& name) const {
    auto it = actions_.find(name);
    // A registered but empty function counts as absent.
    return it != actions_.end() && it->second;
}

bool ViewController::performAction(const std::string& name) {
    auto it = actions_.find(name);
    if (it == actions_.end() || !it->second) return false;
    auto keep = weak_from_this().lock();
    // The action is copied and self is held, so the call survives an action that replaces its own
    // entry or releases the controller.
    auto action = it->second;
    action();
    return true;
}

Responder* ViewController::nextResponder() const {
    // The chain goes from the view's superview to the parent controller; the view reaches this
    // controller through its view delegate.
    if (view_) {
        if (auto super = view_->superview()) return super.get();
    }
    if (auto parent = parent_.lock()) return parent.get();
    return nullptr;
}

}  // namespace ui
