/*
 * Keeps a list of child screens, one of them selected, and a TabBar linked back to it through a
 * weak pointer. setViewControllers and setSelectedIndex both finish any pending transition, then
 * go through showSelected. showSelected puts the new screen's view below the bar, runs the
 * appearance callbacks when visible, and removes the old view in a finish step. layoutContent pins
 * the bar to the bottom and sizes the selected view from contentFrame. The bar leaves the view
 * while a pushed screen in the selected navigation stack asks for that, and it is hidden by
 * per-screen requests that applyBarHidden keeps pruned.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Transition.h"

namespace ui {
namespace {

// The tab bar controller's view: places the bar and the selected screen on layout passes.
class TabBarContainerView : public View {
public:
    using View::View;
    // The pointer is weak, so a layout pass after the controller is gone does nothing.
    std::weak_ptr<TabBarController> owner;
    void layoutSubviews() override {
        if (auto tab = owner.lock()) tab->layoutContent();
    }
    const char* typeName() const override { return "TabBarContainerView"; }
};

}  // namespace

TabBarController::TabBarController() : tabBar_(std::make_shared<TabBar>()) {}

TabBarController::~TabBarController() = default;

// Returns null while no shared_ptr owns this controller. That is why callers check `me` before
// deferring work or taking ownership.
std::shared_ptr<TabBarController> TabBarController::self() const {
    auto me = std::const_pointer_cast<ViewController>(weak_from_this().lock());
    return std::static_pointer_cast<TabBarController>(me);
}

// Links the bar only when its current link is empty or expired. The link is made lazily because
// self() needs shared ownership.
void TabBarController::linkBar() {
    if (!tabBar_->controller_.lock()) tabBar_->controller_ = self();
}

const std::shared_ptr<TabBar>& TabBarController::tabBar() {
    linkBar();
    return tabBar_;
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    return selected_ < controllers_.size() ? controllers_[selected_] : nullptr;
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it != controllers_.end()) setSelectedIndex(static_cast<size_t>(it - controllers_.begin()));
}

// The animated flag is ignored. Null entries, duplicates and this controller are skipped. So are
// screens with another parent, screens that are presented and window roots, which are logged.
// Example: [A, A, null, B] gives [A, B].
void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    transition::finishPending();
    linkBar();
    auto me = self();
    std::vector<std::shared_ptr<ViewController>> next;
    for (auto& c : controllers) {
        if (!c || std::find(next.begin(), next.end(), c) != next.end() || c.get() == this) continue;
        auto parent = c->parentViewController();
        if ((parent && parent.get() != this) || c->presentingViewController() || c->rootOfWindow_) {
            base::Log::linef("tab bar: %s is shown elsewhere and gets no tab", c->typeName());
            continue;
        }
        next.push_back(c);
    }
    auto old = selectedViewController();
    // The old selected screen is skipped here. Its view stays until showSelected has moved it out,
    // and it is detached after that.
    for (auto& c : controllers_) {
        if (std::find(next.begin(), next.end(), c) != next.end() || c == old) continue;
        c->willMoveToParentViewController(nullptr);
        if (c->isViewLoaded() && isViewLoaded() && c->view()->superview() == view()) c->view()->removeFromSuperview();
        c->containerManaged_ = false;
        c->removeFromParentViewController();
    }
    for (auto& c : next) {
        if (c->parentViewController().get() == this) continue;
        addChildViewController(c);
        c->containerManaged_ = true;
        c->didMoveToParentViewController(this);
    }
    // The selection follows the old screen to its new position when it stays. Otherwise it becomes
    // tab 0, or NotFound for an empty list.
    const bool oldStays = old && std::find(next.begin(), next.end(), old) != next.end();
    controllers_ = std::move(next);
    if (oldStays) {
        selected_ = static_cast<size_t>(std::find(controllers_.begin(), controllers_.end(), old) - controllers_.begin());
    } else {
        selected_ = controllers_.empty() ? NotFound : 0;
    }
    auto now = selectedViewController();
    showSelected(old, now);
    if (old && !oldStays) {
        // The old selected screen leaves with its tab once it has disappeared.
        old->willMoveToParentViewController(nullptr);
        old->containerManaged_ = false;
        if (old->parentViewController().get() == this) old->removeFromParentViewController();
    }
    tabBar_->setNeedsLayout();
    // The items are refreshed right away only when the bar is in a view and this controller is
    // owned. In every other case the layout pass requested above does it.
    if (me && tabBar_->superview()) tabBar_->refreshItems();
}

void TabBarController::setSelectedIndex(size_t index) {
    transition::finishPending();
    linkBar();
    // An index out of range or already selected is ignored. The delegate is not asked here; only
    // tabBarItemTapped asks it.
    if (index >= controllers_.size() || index == selected_) return;
    auto old = selectedViewController();
    selected_ = index;
    showSelected(old, controllers_[index]);
}

// The new view is loaded before any appearance call. It goes below the bar so the bar stays on
// top, or on top when the bar is out of the view. The finish step keeps the controller alive
// through `me`. It removes the old view only if that screen is not selected again by then. When
// visible it runs after a zero-length transition, otherwise at once, and not at all when this
// controller is unowned.
void TabBarController::showSelected(const std::shared_ptr<ViewController>& old,
                                    const std::shared_ptr<ViewController>& now) {
    tabBar_->setNeedsLayout();
    if (old == now) return;
    auto me = self();
    const bool loaded = isViewLoaded();
    const bool visible = loaded && isVisible();
    if (loaded) {
        if (now) now->view();
        if (visible && old) old->beginAppearanceTransition(false, false);
        if (now) {
            auto v = now->view();
            v->setFrame(contentFrame());
            v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            if (tabBar_->superview() == view()) {
                view()->insertSubviewBelow(v, tabBar_.get());
            } else {
                view()->addSubview(v);
            }
        }
        if (visible && now) now->beginAppearanceTransition(true, false);
    }
    updateBottomBar();
    if (loaded) layoutContent();
    if (visible) Application::shared().updateStatusBarAppearance();
    auto finish = [me, old, now, visible] {
        if (old && old != me->selectedViewController() && old->isViewLoaded() && me->isViewLoaded() &&
            old->view()->superview() == me->view()) {
            old->view()->removeFromSuperview();
        }
        if (visible) {
            if (old) old->endAppearanceTransition();
            if (now) now->endAppearanceTransition();
        }
    };
    if (visible && me) {
        transition::start(0, std::move(finish));
    } else if (me) {
        finish();
    }
}

// The index is checked again after tabBarDidSelectItem, because that call can change the tab list.
// The delegate can refuse. Tapping the selected tab pops a navigation controller to its root, and
// didSelectViewController is sent in both cases.
void TabBarController::tabBarItemTapped(size_t index) {
    auto me = self();
    if (!me || index >= controllers_.size()) return;
    tabBarDidSelectItem(*tabBar_, controllers_[index]->tabBarItem());
    if (index >= controllers_.size()) return;
    auto chosen = controllers_[index];
    if (auto d = delegate(); d && !d->shouldSelectViewController(*this, *chosen)) return;
    if (index == selected_) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(chosen)) nav->popToRootViewControllerAnimated(true);
    } else {
        setSelectedIndex(index);
    }
    if (auto d = delegate()) d->didSelectViewController(*this, *chosen);
}

// Space is kept for the bar only when it is shown, opaque and not out for a push. Example: 375×667
// bounds give 375×618; a translucent or hidden bar leaves the full 667. Before the view loads, the
// screen's bounds are used and the bar counts as shown unless it is hidden.
gfx::Rect TabBarController::contentFrame() {
    const gfx::Rect b = isViewLoaded() ? view()->bounds() : Device::screenBounds();
    const bool barShown = (tabBar_->superview() != nullptr || !isViewLoaded()) && !tabBar_->isHidden();
    if (barShown && !hiddenByPush_ && !tabBar_->isTranslucent()) {
        return {0, 0, b.width(), std::max(0.0, b.height() - TabBar::kHeight)};
    }
    return {0, 0, b.width(), b.height()};
}

// A translucent bar in place covers 49 points at the bottom, but only of screens whose layout
// extends under the bottom edge. The first argument is not used.
double TabBarController::bottomCoverFor(const ViewController&, const ViewController& screen) const {
    if (hiddenByPush_ || !tabBar_->superview() || tabBar_->isHidden() || !tabBar_->isTranslucent()) return 0;
    if (!(screen.edgesForExtendedLayout() & RectEdgeBottom)) return 0;
    return TabBar::kHeight;
}

// ---- the bar hidden while a screen is shown

void TabBarController::tabBarHiddenAsked(bool hidden) {
    // Showing the bar drops every request. Hiding it ties a request to the screen shown now, with
    // no duplicate for the same screen.
    if (!hidden) {
        barHiddenFor_.clear();
        barHiddenUntilShown_ = false;
    } else if (auto screen = shownScreen()) {
        const bool known = std::any_of(barHiddenFor_.begin(), barHiddenFor_.end(),
                                       [&](const auto& w) { return w.lock() == screen; });
        if (!known) barHiddenFor_.push_back(screen);
    } else {
        // No screen to tie it to (no tabs yet): hidden until shown again.
        barHiddenUntilShown_ = true;
    }
    applyBarHidden();
}

// The shown screen is the last controller in the presented chain, or else the selected tab. A
// navigation controller gives its top screen instead.
std::shared_ptr<ViewController> TabBarController::shownScreen() const {
    auto top = std::const_pointer_cast<ViewController>(weak_from_this().lock());
    if (!top) return nullptr;
    if (top->presentedViewController()) {
        while (top->presentedViewController()) top = top->presentedViewController();
    } else {
        top = selectedViewController();
    }
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(top); nav && nav->topViewController()) {
        return nav->topViewController();
    }
    return top;
}

// A screen is held when it is, or sits in the stack of, a controller presented over this one, or a
// tab: any tab when anyTab is set, otherwise only the selected tab.
bool TabBarController::holdsScreen(const ViewController& screen, bool anyTab) const {
    auto inStack = [&screen](const std::shared_ptr<ViewController>& c) {
        if (!c) return false;
        if (c.get() == &screen) return true;
        auto nav = std::dynamic_pointer_cast<NavigationController>(c);
        if (!nav) return false;
        const auto& stack = nav->viewControllers();
        return std::any_of(stack.begin(), stack.end(), [&screen](const auto& s) { return s.get() == &screen; });
    };
    for (auto p = presentedViewController(); p; p = p->presentedViewController()) {
        if (inStack(p)) return true;
    }
    if (anyTab) return std::any_of(controllers_.begin(), controllers_.end(), inStack);
    return inStack(selectedViewController());
}

void TabBarController::applyBarHidden() {
    // A request lasts while its screen is on one of the tabs (or presented over them); it
    // hides the bar while that screen is on the tab shown.
    std::erase_if(barHiddenFor_, [this](const std::weak_ptr<ViewController>& w) {
        auto screen = w.lock();
        return !screen || !holdsScreen(*screen, true);
    });
    // The until-shown flag hides the bar whatever the requests say.
    const bool hide = barHiddenUntilShown_ || std::any_of(barHiddenFor_.begin(), barHiddenFor_.end(), [this](const auto& w) {
        auto screen = w.lock();
        return screen && holdsScreen(*screen, false);
    });
    // Nothing changes when the state already matches, which avoids a needless layout.
    if (hide == tabBar_->isHidden()) return;
    // TabBar::setHidden is bypassed, since it would send the request back here.
    tabBar_->View::setHidden(hide);
    layoutContent();
}

// Index 1 onwards skips the stack's root, so only pushed screens asking for it hide the bar. The
// bar is removed from the view rather than hidden, which leaves the request-based hidden state
// alone. When it comes back it goes right above the selected view.
void TabBarController::updateBottomBar() {
    applyBarHidden();
    bool hide = false;
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
        const auto& stack = nav->viewControllers();
        for (size_t i = 1; i < stack.size(); ++i) {
            if (stack[i]->hidesBottomBarWhenPushed()) hide = true;
        }
    }
    if (hide == hiddenByPush_) return;
    hiddenByPush_ = hide;
    if (!isViewLoaded()) return;
    if (hide) {
        tabBar_->removeFromSuperview();
    } else {
        auto selected = selectedViewController();
        if (selected && selected->isViewLoaded() && selected->view()->superview() == view()) {
            view()->insertSubviewAbove(tabBar_, selected->view().get());
        } else {
            view()->addSubview(tabBar_);
        }
    }
    layoutContent();
}

// The bar's frame is set even when it is out of the view. The selected view is sized only when it
// is loaded and in this container. A navigation controller lays out its own content, and any other
// screen gets scroll insets for the bar's cover.
void TabBarController::layoutContent() {
    if (!isViewLoaded()) return;
    auto container = view();
    const gfx::Rect b = container->bounds();
    tabBar_->setFrame(gfx::Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
    auto selected = selectedViewController();
    if (!selected || !selected->isViewLoaded() || selected->view()->superview() != container) return;
    selected->view()->setFrame(contentFrame());
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(selected)) {
        nav->layoutContent();
    } else {
        ViewController::adjustScrollInsets(*selected, 0, bottomCoverFor(*selected, *selected));
    }
}

// The bar is added unless a push keeps it out. The selected view goes in at index 0, below the
// bar.
void TabBarController::loadView() {
    auto container = std::make_shared<TabBarContainerView>(Device::screenBounds());
    container->owner = self();
    linkBar();
    setView(container);
    tabBar_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    if (!hiddenByPush_) container->addSubview(tabBar_);
    if (auto selected = selectedViewController()) {
        auto v = selected->view();
        v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        container->insertSubview(v, 0);
    }
    layoutContent();
}

// The status bar follows the selected screen only.
std::shared_ptr<ViewController> TabBarController::childViewControllerForStatusBarHidden() const {
    return selectedViewController();
}

// Only the selected screen is passed on appearance calls; the other tabs get none from the
// container.
std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
    auto selected = selectedViewController();
    if (!selected) return {};
    return {selected};
}

}  // namespace ui
