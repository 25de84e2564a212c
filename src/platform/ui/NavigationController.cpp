/*
 * Keeps a stack of child screens in stack_ and shows the top one's view under the bar, inside a
 * container view whose layout passes call back into layoutContent. Each public stack call first
 * finishes pending transitions and calls adoptRoot, then edits stack_, then hands the old top plus
 * the removed and added screens to changeStack. changeStack places the new top view, reloads the
 * bar and begins the appearance calls. It defers view removal, parent unlinking and the delegate's
 * did-show call to a closure that runs after the transition, or at once when nothing is shown. The
 * interactive pop takes the top screen off stack_ when the edge pan begins and slides its view
 * with the finger; finishInteractivePop then either removes it on a timed transition or puts it
 * back.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/TabBarController.h"

namespace ui {
namespace {

// The navigation controller's view: places the bar and the top screen on layout passes.
class NavigationContainerView : public View {
public:
    using View::View;
    // Weak, so the view never keeps its controller alive; once the controller is gone, layout
    // passes do nothing.
    std::weak_ptr<NavigationController> owner;
    void layoutSubviews() override {
        if (auto nav = owner.lock()) nav->layoutContent();
    }
    const char* typeName() const override { return "NavigationContainerView"; }
};

template <class C, class T>
bool navContains(const C& list, const T& item) {
    // Compares with ==, so for shared_ptr lists this is identity of the pointed-to screen, found
    // by a linear scan.
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A screen that already has a place elsewhere cannot go on a stack.
bool navShownElsewhere(const ViewController& nav, const std::shared_ptr<ViewController>& c) {
    // Null and the controller itself count as shown elsewhere, so callers refuse them through the
    // same branch.
    if (!c || c.get() == &nav) return true;
    auto parent = c->parentViewController();
    // A screen whose parent is this controller passes, which lets setViewControllers keep screens
    // already on this stack.
    if (parent && parent.get() != &nav) return true;
    // A presented screen is refused only when it has no parent.
    return c->presentingViewController() != nullptr && !parent;
}

}  // namespace

// ---- ScreenEdgePanGestureRecognizer

void ScreenEdgePanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    // The base class runs first so the state and touch count include the new touch before the edge
    // test.
    PanGestureRecognizer::touchesBegan(touches, event);
    // Only a lone touch on a recognizer still in Possible is tested; anything else is left to the
    // pan logic.
    if (state() != GestureState::Possible || !view() || numberOfTouches() != 1) return;
    const gfx::Point p = locationInView(view());
    const gfx::Rect b = view()->bounds();
    bool nearEdge = false;
    // Example: bounds starting at x 0, a touch at x 15 is 15 <= 20 from the left edge and passes;
    // at x 25 the pan fails. The right edge is measured back from maxX.
    if ((edges & RectEdgeLeft) && p.x - b.x() <= kEdgeWidth) nearEdge = true;
    if ((edges & RectEdgeRight) && b.maxX() - p.x <= kEdgeWidth) nearEdge = true;
    if (!nearEdge) setState(GestureState::Failed);
}

// ---- NavigationController

NavigationController::NavigationController() : bar_(std::make_shared<NavigationBar>()) {}

// The root only enters stack_ here; its parent link waits for adoptRoot, which rootPending_
// signals.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) : NavigationController() {
    if (root) {
        stack_.push_back(std::move(root));
        rootPending_ = true;
    }
}

NavigationController::~NavigationController() {
    // An open interactive pop has a registered transition whose callback goes through a weak
    // pointer; dropping it ends that registration with the controller.
    if (interactive_) transition::drop(interactive_->id);
}

std::shared_ptr<NavigationController> NavigationController::self() const {
    // weak_from_this is empty until a shared_ptr owns the object, so self() returns null in that
    // case and adoptRoot then does nothing.
    auto me = std::const_pointer_cast<ViewController>(weak_from_this().lock());
    return std::static_pointer_cast<NavigationController>(me);
}

void NavigationController::adoptRoot() const {
    auto me = self();
    if (!me) return;
    // The bar's back link is made once, on the first use after a shared_ptr owns the controller.
    if (!bar_->controller_.lock()) bar_->controller_ = me;
    if (!rootPending_) return;
    // Cleared before the checks, so a refused root is not examined again.
    rootPending_ = false;
    auto root = stack_.front();
    if (navShownElsewhere(*this, root) || root->rootOfWindow_) {
        base::Log::linef("navigation: %s is shown elsewhere and cannot be a root", root->typeName());
        // A refused root leaves an empty stack, and the controller then behaves as having no
        // screens.
        stack_.clear();
        return;
    }
    me->addChildViewController(root);
    root->containerManaged_ = true;
    root->didMoveToParentViewController(me.get());
}

const std::vector<std::shared_ptr<ViewController>>& NavigationController::viewControllers() const {
    // Every read of the stack passes through adoptRoot, so whichever call comes first makes the
    // root link; this is why stack_ and rootPending_ are mutable.
    adoptRoot();
    return stack_;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    const auto& stack = viewControllers();
    return stack.empty() ? nullptr : stack.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

const std::shared_ptr<NavigationBar>& NavigationController::navigationBar() {
    adoptRoot();
    return bar_;
}

// The animated flag is ignored; the bar hides at once.
void NavigationController::setNavigationBarHidden(bool hidden, bool) { bar_->setHidden(hidden); }

const std::shared_ptr<ScreenEdgePanGestureRecognizer>& NavigationController::interactivePopGestureRecognizer() {
    // Built once; the callback holds a weak pointer, since the controller owns the recognizer.
    if (!popGesture_) {
        std::weak_ptr<NavigationController> weak = self();
        popGesture_ = std::make_shared<ScreenEdgePanGestureRecognizer>([weak](GestureRecognizer&) {
            if (auto nav = weak.lock()) nav->handlePopGesture();
        });
        popGesture_->maximumNumberOfTouches = 1;
        // The controller is the recognizer's delegate, so gestureRecognizerShouldBegin below can
        // veto the pan.
        if (auto me = self()) popGesture_->setDelegate(std::weak_ptr<GestureRecognizerDelegate>(me));
    }
    return popGesture_;
}

bool NavigationController::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    if (&recognizer != popGesture_.get()) return true;
    // A stack of one screen, a pop already under way or any pending transition keeps the pan from
    // beginning.
    return viewControllers().size() > 1 && !interactive_ && !transition::anyPending();
}

void NavigationController::loadView() {
    auto container = std::make_shared<NavigationContainerView>(Device::screenBounds());
    // Set before the view is installed so every layout pass reaches layoutContent.
    container->owner = self();
    adoptRoot();
    container->addSubview(bar_);
    // insertSubviewBelow in placeTopView needs the bar already in the container, so the bar goes
    // in first.
    bar_->setFrame(gfx::Rect(0, Device::kStatusBarHeight, container->bounds().width(), NavigationBar::kHeight));
    bar_->setAutoresizingMask(FlexibleWidth);
    container->addGestureRecognizer(interactivePopGestureRecognizer());
    setView(container);
    if (auto top = topViewController()) placeTopView(top, nullptr, false);
    bar_->reloadItems();
}

std::shared_ptr<ViewController> NavigationController::childViewControllerForStatusBarHidden() const {
    return topViewController();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
    // During an interactive pop handlePopGesture and finishInteractivePop make the appearance
    // calls themselves, so none are forwarded to children.
    if (interactive_) return {};  // the gesture drives both screens
    auto top = topViewController();
    if (!top) return {};
    return {top};
}

gfx::Rect NavigationController::contentFrameFor(const ViewController& controller) const {
    // Before the view loads the screen bounds are used; view() is non-const, hence the cast,
    // reached only when the view is loaded.
    const gfx::Rect b = isViewLoaded() ? const_cast<NavigationController*>(this)->view()->bounds() : Device::screenBounds();
    double top = 0;
    if (!bar_->isHidden()) {
        const bool under = bar_->isTranslucent() && (controller.edgesForExtendedLayout() & RectEdgeTop);
        // Example: bar at y 20, height 44, so maxY 64; an opaque bar or a screen not extending
        // under the top starts at 64, otherwise at 0.
        if (!under) top = bar_->frame().maxY();
    }
    // The max keeps the height at zero or more when the container is shorter than the bar.
    return {0, top, b.width(), std::max(0.0, b.height() - top)};
}

void NavigationController::layoutContent() {
    if (!isViewLoaded()) return;
    auto container = view();
    bar_->setFrame(gfx::Rect(0, Device::kStatusBarHeight, container->bounds().width(), NavigationBar::kHeight));
    auto place = [&](const std::shared_ptr<ViewController>& c) {
        // Only views that are in this container are placed; one already removed is left alone.
        if (!c || !c->isViewLoaded() || c->view()->superview() != container) return;
        gfx::Rect f = contentFrameFor(*c);
        f.origin.x = c->view()->frame().x();  // a screen being dragged keeps its place
        c->view()->setFrame(f);
        adjustInsets(*c);
    };
    place(topViewController());
    // While dragged, the popped screen is off the stack but still in the container, so it is
    // placed too.
    if (interactive_) place(interactive_->from);
}

void NavigationController::adjustInsets(ViewController& controller) {
    if (!controller.isViewLoaded()) return;
    double top = 0;
    if (!bar_->isHidden() && bar_->isTranslucent() && (controller.edgesForExtendedLayout() & RectEdgeTop)) {
        // The inset is the bar's overlap of the view: bar maxY 64 and view y 0 give 64; view y 64
        // gives 0.
        top = std::max(0.0, bar_->frame().maxY() - controller.view()->frame().y());
    }
    double bottom = 0;
    // An enclosing tab bar controller reports how much of the screen's bottom it covers.
    if (auto tab = tabBarController()) bottom = tab->bottomCoverFor(*this, controller);
    ViewController::adjustScrollInsets(controller, top, bottom);
}

void NavigationController::placeTopView(const std::shared_ptr<ViewController>& top,
                                        const std::shared_ptr<ViewController>& oldTop, bool below) {
    auto container = view();
    auto v = top->view();
    v->setFrame(contentFrameFor(*top));
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The new view goes under the old one only for a pop whose old view is still here; otherwise
    // it goes just under the bar, above all screens.
    if (below && oldTop && oldTop->isViewLoaded() && oldTop->view()->superview() == container) {
        container->insertSubviewBelow(v, oldTop->view().get());
    } else {
        container->insertSubviewBelow(v, bar_.get());
    }
    adjustInsets(*top);
}

void NavigationController::updateTabBar() {
    if (auto tab = tabBarController()) tab->updateBottomBar();
}

void NavigationController::itemsChanged(const ViewController& controller) {
    if (!isViewLoaded()) return;
    const auto& stack = viewControllers();
    const size_t n = stack.size();
    // Only the top screen, which supplies the items, and the one below it, which titles the back
    // button, affect the bar.
    if ((n >= 1 && stack[n - 1].get() == &controller) || (n >= 2 && stack[n - 2].get() == &controller)) {
        bar_->reloadItems();
    }
}

void NavigationController::changeStack(const std::shared_ptr<ViewController>& oldTop,
                                       std::vector<std::shared_ptr<ViewController>> removed,
                                       std::vector<std::shared_ptr<ViewController>> added, bool animated) {
    auto me = self();
    // Callers have already edited stack_, so its back is the new top.
    auto newTop = stack_.empty() ? nullptr : stack_.back();
    for (auto& r : removed) {
        // Removed screens hear of the move first; the moving flags stay set until the finish
        // closure clears them.
        r->willMoveToParentViewController(nullptr);
        r->movingFrom_ = true;
    }
    for (auto& a : added) a->movingTo_ = true;
    const bool loaded = isViewLoaded();
    const bool visible = loaded && isVisible();
    const bool topChanged = newTop != oldTop;
    // A pop brings back a screen that was on the stack: its view goes under the old one.
    const bool popLike = topChanged && oldTop && navContains(removed, oldTop) && !navContains(added, newTop);
    // Calling view() loads the new top's view before the delegate, bar and placement use it.
    if (loaded && topChanged && newTop) newTop->view();
    if (visible && topChanged && newTop) {
        if (auto d = delegate()) d->willShowViewController(*this, *newTop, animated);
    }
    if (loaded) bar_->reloadItems();
    updateTabBar();
    if (loaded && topChanged) {
        // The old top's disappearance begins before the new view is inserted, the new top's
        // appearance after.
        if (visible && oldTop) oldTop->beginAppearanceTransition(false, animated);
        if (newTop) placeTopView(newTop, oldTop, popLike);
        if (visible && newTop) newTop->beginAppearanceTransition(true, animated);
    }
    if (visible) Application::shared().updateStatusBarAppearance();

    // Everything is captured by value because the closure may run after later changes; me keeps
    // the controller alive until then.
    auto finish = [me, oldTop, newTop, removed, added, animated, visible, topChanged] {
        // Read at finish time, so a screen that is on top again by then keeps its view.
        auto current = me->topViewController();
        auto dropView = [&](const std::shared_ptr<ViewController>& c) {
            if (!c || c == current || !c->isViewLoaded() || !me->isViewLoaded()) return;
            if (c->view()->superview() == me->view()) c->view()->removeFromSuperview();
        };
        dropView(oldTop);
        for (auto& r : removed) dropView(r);
        if (visible && topChanged) {
            if (oldTop) oldTop->endAppearanceTransition();
            if (newTop) newTop->endAppearanceTransition();
        }
        for (auto& r : removed) {
            r->movingFrom_ = false;
            // A screen pushed again before the closure ran is back on stack_ and keeps its parent.
            if (r->parentViewController().get() == me.get() && !navContains(me->stack_, r)) {
                r->containerManaged_ = false;
                r->removeFromParentViewController();
            }
        }
        for (auto& a : added) {
            a->movingTo_ = false;
            a->didMoveToParentViewController(me.get());
        }
        if (visible && topChanged && newTop) {
            if (auto d = me->delegate()) d->didShowViewController(*me, *newTop, animated);
        }
    };
    if (visible && topChanged) {
        // Not animated still goes through a zero-length transition; when hidden or the top is
        // unchanged, the closure runs synchronously below.
        transition::start(animated ? kPushDuration : 0, std::move(finish));
    } else {
        finish();
    }
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    // Any earlier transition's closure runs now, before stack_ is edited again.
    transition::finishPending();
    adoptRoot();
    if (!controller || navShownElsewhere(*this, controller) || controller->rootOfWindow_ ||
        navContains(stack_, controller)) {
        base::Log::linef("navigation: push of %s refused (missing or already shown)",
                         controller ? controller->typeName() : "nothing");
        return;
    }
    auto oldTop = stack_.empty() ? nullptr : stack_.back();
    // The child link and the push precede changeStack, which expects stack_ to hold the new
    // contents already.
    addChildViewController(controller);
    controller->containerManaged_ = true;
    stack_.push_back(controller);
    changeStack(oldTop, {}, {controller}, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    transition::finishPending();
    adoptRoot();
    // With only the root or nothing left, nothing is popped.
    if (stack_.size() < 2) return nullptr;
    auto popped = popToViewController(stack_[stack_.size() - 2].get(), animated);
    return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
                                                                                       bool animated) {
    transition::finishPending();
    adoptRoot();
    auto it = std::find_if(stack_.begin(), stack_.end(), [controller](const auto& c) { return c.get() == controller; });
    // Absent, or already the top: nothing to pop.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    auto oldTop = stack_.back();
    // Kept in bottom-to-top order, so popViewControllerAnimated's back() is the old top.
    std::vector<std::shared_ptr<ViewController>> removed(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    changeStack(oldTop, removed, {}, animated);
    return removed;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    adoptRoot();
    if (stack_.empty()) return {};
    // popToViewController finishes pending transitions itself.
    return popToViewController(stack_.front().get(), animated);
}

bool NavigationController::popViewControllerIfOnStack(const ViewController* screen, bool animated) {
    transition::finishPending();
    adoptRoot();
    auto it = std::find_if(stack_.begin(), stack_.end(), [screen](const auto& c) { return c.get() == screen; });
    // The root or an absent screen gives false; otherwise pops to the screen just below it.
    if (!screen || it == stack_.end() || it == stack_.begin()) return false;
    return !popToViewController((it - 1)->get(), animated).empty();
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    transition::finishPending();
    adoptRoot();
    std::vector<std::shared_ptr<ViewController>> next;
    for (auto& c : controllers) {
        // Nulls and repeats are skipped; the first occurrence keeps its place.
        if (!c || navContains(next, c)) continue;
        if (navShownElsewhere(*this, c) || c->rootOfWindow_) {
            base::Log::linef("navigation: %s is shown elsewhere and stays off the stack", c->typeName());
            continue;
        }
        next.push_back(c);
    }
    auto oldTop = stack_.empty() ? nullptr : stack_.back();
    std::vector<std::shared_ptr<ViewController>> removed, added;
    for (auto& c : stack_) {
        // Diffed by identity: screens kept in a new order land in neither list, and an empty input
        // clears the stack with a null new top.
        if (!navContains(next, c)) removed.push_back(c);
    }
    for (auto& c : next) {
        if (!navContains(stack_, c)) added.push_back(c);
    }
    for (auto& a : added) {
        addChildViewController(a);
        a->containerManaged_ = true;
    }
    stack_ = std::move(next);
    changeStack(oldTop, std::move(removed), std::move(added), animated);
}

// ---- interactive pop

void NavigationController::handlePopGesture() {
    if (!popGesture_) return;
    auto& pan = *popGesture_;
    switch (pan.state()) {
    case GestureState::Began: {
        transition::finishPending();
        // interactive_ being set means a pop is already under way.
        if (stack_.size() < 2 || !isViewLoaded() || !isVisible() || interactive_) return;
        interactive_ = std::make_unique<InteractivePop>();
        interactive_->from = stack_.back();
        interactive_->to = stack_[stack_.size() - 2];
        // The dragged screen leaves stack_ at once, so the bar, tab bar and topViewController all
        // see the screen below; only a cancel returns it.
        stack_.pop_back();
        auto from = interactive_->from;
        auto to = interactive_->to;
        if (auto d = delegate()) d->willShowViewController(*this, *to, true);
        bar_->reloadItems();
        updateTabBar();
        from->movingFrom_ = true;
        from->beginAppearanceTransition(false, true);
        // below puts the revealed screen under the dragged one, so the drag uncovers it.
        placeTopView(to, from, true);
        to->beginAppearanceTransition(true, true);
        std::weak_ptr<NavigationController> weak = self();
        // The transition stays open with no duration; its callback puts the pop back as cancelled.
        interactive_->id = transition::startOpen([weak] {
            if (auto nav = weak.lock()) nav->finishInteractivePop(false);
        });
        break;
    }
    case GestureState::Changed: {
        if (!interactive_) return;
        // At least 1 avoids dividing by zero on an empty view.
        const double w = std::max(1.0, view()->bounds().width());
        // Example: width 375 and translation 150 give progress 0.4 and the dragged view at x 150;
        // a leftward drag clamps to 0.
        interactive_->progress = std::clamp(pan.translationInView(view().get()).x / w, 0.0, 1.0);
        gfx::Rect f = interactive_->from->view()->frame();
        f.origin.x = interactive_->progress * w;
        interactive_->from->view()->setFrame(f);
        break;
    }
    case GestureState::Ended: {
        if (!interactive_) return;
        // Example: progress 0.4 at 400 points per second completes, 0.6 completes at any speed,
        // 0.4 slowly goes back.
        const bool complete = interactive_->progress > 0.5 || pan.velocityInView(view().get()).x > 300;
        finishInteractivePop(complete);
        break;
    }
    case GestureState::Cancelled:
    case GestureState::Failed:
        // If Began bailed out, interactive_ is null and this returns at once.
        finishInteractivePop(false);
        break;
    default:
        break;
    }
}

void NavigationController::finishInteractivePop(bool complete) {
    if (!interactive_) return;
    // Taken out first, so any call made during the finish sees no pop under way.
    auto pop = std::move(interactive_);
    interactive_.reset();
    // The open transition is dropped so its cancel callback does not run after this.
    transition::drop(pop->id);
    auto me = self();
    auto from = pop->from;
    auto to = pop->to;
    auto resetFrame = [me](const std::shared_ptr<ViewController>& c) {
        gfx::Rect f = c->view()->frame();
        f.origin.x = 0;
        c->view()->setFrame(f);
    };
    if (complete) {
        from->willMoveToParentViewController(nullptr);
        // The remaining time scales with the distance left: progress 0.6 leaves 0.4 of
        // kPushDuration.
        transition::start(kPushDuration * (1 - pop->progress), [me, from, to, resetFrame] {
            if (from->view()->superview() == me->view()) from->view()->removeFromSuperview();
            resetFrame(from);
            from->endAppearanceTransition();
            to->endAppearanceTransition();
            from->movingFrom_ = false;
            from->containerManaged_ = false;
            if (from->parentViewController().get() == me.get()) from->removeFromParentViewController();
            if (auto d = me->delegate()) d->didShowViewController(*me, *to, true);
        });
        return;
    }
    // Back as it was: the screen below shows and goes again, the dragged one stays on top.
    stack_.push_back(from);
    bar_->reloadItems();
    updateTabBar();
    from->movingFrom_ = false;
    resetFrame(from);
    // The revealed screen's earlier appear call is answered with a full disappearance, and the
    // dragged one's disappear with an appearance.
    to->beginAppearanceTransition(false, true);
    to->endAppearanceTransition();
    from->beginAppearanceTransition(true, true);
    from->endAppearanceTransition();
    // Removed last, after the dragged screen is back on the stack and shown.
    if (to->view()->superview() == view()) to->view()->removeFromSuperview();
}

}  // namespace ui
