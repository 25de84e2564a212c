/*
 * Runs modal presentations as a chain of controllers, linked down by presented_ and up by the weak
 * presenting_, and anchored at a controller whose rootOfWindow_ names its window. present and
 * dismiss first finish any pending transition and find the host with host(). They then change the
 * links and the view order at once and begin the appearance transitions. The rest is left to a
 * callback given to transition::start with kPresentDuration, or 0 when not animated: removing the
 * covered views, ending the appearance transitions, clearing the links and calling the completion.
 * tearDown does the same cleanup at once for a root that is going away.
 */
#include "platform/ui/PresentationController.h"

#include "platform/base/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Transition.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// isViewLoaded is checked first, so view() is reached only for a loaded view; the const_cast is
// there because view() is not const.
bool presentationViewIsIn(const ViewController& c, const Window* window) {
    return window && c.isViewLoaded() && const_cast<ViewController&>(c).view()->superview().get() == window;
}

}  // namespace

std::shared_ptr<ViewController> PresentationController::host(ViewController& controller) {
    // A controller not owned by a shared_ptr gives an empty lock and so has no host.
    auto top = controller.weak_from_this().lock();
    if (!top) return nullptr;
    while (auto parent = top->parent_.lock()) top = parent;
    // The top of the parent chain is a host only when it is a window root or is itself presented.
    if (top->rootOfWindow_ || top->presenting_.lock()) return top;
    // A screen whose view was put into another screen's view without being its child.
    if (top->view_) {
        // Walks the superviews for a view whose delegate is a different controller and takes that
        // controller's host.
        for (auto v = top->view_->superview(); v; v = v->superview()) {
            if (auto* owner = dynamic_cast<ViewController*>(v->viewDelegate()); owner && owner != top.get()) {
                return host(*owner);
            }
        }
    }
    return nullptr;
}

Window* PresentationController::windowOf(const ViewController& host) {
    const ViewController* c = &host;
    // Follows presenting_ up the chain to the controller that is a window root; the guard stops
    // the walk after 1000 steps if the links ever form a loop.
    for (int guard = 0; c && guard < 1000; ++guard) {
        if (c->rootOfWindow_) return c->rootOfWindow_;
        auto presenter = c->presenting_.lock();
        c = presenter.get();
    }
    return nullptr;
}

void PresentationController::present(ViewController& from, const std::shared_ptr<ViewController>& controller,
                                     bool animated, std::function<void()> completion) {
    // Runs any earlier transition's callback first, so its link changes are in place before this
    // call reads them.
    transition::finishPending();
    if (!controller) return;
    auto presenter = host(from);
    Window* window = presenter ? windowOf(*presenter) : nullptr;
    // Every refusal only logs and returns; the completion is not called.
    if (!presenter || !window) {
        base::Log::linef("present %s refused: %s is not in a window", controller->typeName(), from.typeName());
        return;
    }
    // A host presents one screen at a time; a deeper presentation has to start from the presented
    // screen, which becomes its own host through presenting_.
    if (presenter->presented_) {
        base::Log::linef("present %s refused: %s already presents %s", controller->typeName(), presenter->typeName(),
                         presenter->presented_->typeName());
        return;
    }
    // The new screen must be free: not the host itself, not a child, not presented, not presenting
    // and not a window root.
    if (controller == presenter || controller->parent_.lock() || controller->presenting_.lock() ||
        controller->rootOfWindow_ || controller->presented_) {
        base::Log::linef("present %s refused: it is shown elsewhere", controller->typeName());
        return;
    }
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    controller->containerManaged_ = true;
    controller->beingPresented_ = true;
    auto v = controller->view();
    // The view fills the window and follows its size through the autoresizing mask.
    v->setFrame(window->bounds());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    // Directly above the presenter's view when that view is in the window, otherwise on top of the
    // window.
    if (presentationViewIsIn(*presenter, window)) {
        window->insertSubviewAbove(v, presenter->view_.get());
    } else {
        window->addSubview(v);
    }
    Application::shared().updateStatusBarAppearance();
    transition::start(animated ? ViewController::kPresentDuration : 0,
                      [presenter, controller, completion = std::move(completion)] {
                          controller->beingPresented_ = false;
                          // The covered screen leaves the window, as on the phone.
                          if (presenter->view_) {
                              auto super = presenter->view_->superview();
                              // Only a view whose parent is the window itself is taken out; a
                              // presenter view nested in another view stays.
                              if (super && dynamic_cast<Window*>(super.get())) presenter->view_->removeFromSuperview();
                          }
                          // The new screen finishes appearing before the presenter finishes
                          // disappearing.
                          controller->endAppearanceTransition();
                          presenter->endAppearanceTransition();
                          if (completion) completion();
                      });
}

void PresentationController::dismiss(ViewController& from, bool animated, std::function<void()> completion) {
    transition::finishPending();
    auto anchor = host(from);
    if (!anchor) return;
    std::shared_ptr<ViewController> presenter, first;
    // From the presenter this closes what it presents; from a presented screen it closes that
    // screen. Either way every screen from first up to the top of the chain goes.
    if (anchor->presented_) {
        presenter = anchor;
        first = anchor->presented_;
    } else if (auto p = anchor->presenting_.lock()) {
        presenter = p;
        first = anchor;
    } else {
        return;  // nothing presented: nothing to close
    }
    Window* window = windowOf(*presenter);
    auto top = first;
    // Marks every screen from first upward as being dismissed and ends on the top one, which is
    // the only screen whose appearance transition begins here.
    for (auto c = first; c; c = c->presented_) {
        c->beingDismissed_ = true;
        top = c;
    }
    top->beginAppearanceTransition(false, animated);
    auto pv = presenter->view();
    // The presenter's view left the window when it was covered, so it goes back below the lowest
    // chain view still in the window. For example, with root→A→B, A's view is already gone and the
    // presenter's view goes under B's.
    if (window && !presentationViewIsIn(*presenter, window)) {
        pv->setFrame(window->bounds());
        if (presentationViewIsIn(*first, window)) {
            window->insertSubviewBelow(pv, first->view_.get());
        } else if (presentationViewIsIn(*top, window)) {
            window->insertSubviewBelow(pv, top->view_.get());
        } else {
            window->addSubview(pv);
        }
    }
    presenter->beginAppearanceTransition(true, animated);
    Application::shared().updateStatusBarAppearance();
    transition::start(animated ? ViewController::kPresentDuration : 0,
                      [presenter, first, top, completion = std::move(completion)] {
                          std::vector<std::shared_ptr<ViewController>> chain;
                          // The chain is collected again when the callback runs, from first along
                          // presented_.
                          for (auto c = first; c; c = c->presented_) chain.push_back(c);
                          for (auto& c : chain) {
                              if (!c->view_) continue;
                              auto super = c->view_->superview();
                              if (super && dynamic_cast<Window*>(super.get())) c->view_->removeFromSuperview();
                          }
                          presenter->endAppearanceTransition();
                          top->endAppearanceTransition();
                          // The presenter's link is cleared only while it still points at this
                          // chain's first screen.
                          if (presenter->presented_ == first) presenter->presented_.reset();
                          for (auto& c : chain) {
                              c->presenting_.reset();
                              c->presented_.reset();
                              c->beingDismissed_ = false;
                              c->containerManaged_ = false;
                          }
                          // A screen of the chain may have hidden the tab bar while it was
                          // shown: the bar comes back for the screens under it.
                          auto tabs = std::dynamic_pointer_cast<TabBarController>(presenter);
                          // The presenter may itself be the tab bar controller; otherwise the one
                          // that encloses it is used.
                          if (!tabs) tabs = presenter->tabBarController();
                          if (tabs) tabs->updateBottomBar();
                          Application::shared().updateStatusBarAppearance();
                          if (completion) completion();
                      });
}

void PresentationController::tearDown(ViewController& root) {
    std::vector<std::shared_ptr<ViewController>> chain;
    // Collects every screen above the root; with none there is nothing to do.
    for (auto c = root.presented_; c; c = c->presented_) chain.push_back(c);
    if (chain.empty()) return;
    auto top = chain.back();
    // Only the top screen can be on screen, and it disappears without animation and only if it is
    // visible; the others get no appearance calls.
    if (top->isVisible()) {
        top->beginAppearanceTransition(false, false);
        top->endAppearanceTransition();
    }
    for (auto& c : chain) {
        if (c->view_) {
            auto super = c->view_->superview();
            if (super && dynamic_cast<Window*>(super.get())) c->view_->removeFromSuperview();
        }
        c->presenting_.reset();
        c->presented_.reset();
        c->containerManaged_ = false;
        c->beingPresented_ = c->beingDismissed_ = false;
    }
    // The root's own link is cleared after all the screens above it are unlinked.
    root.presented_.reset();
}

}  // namespace ui
