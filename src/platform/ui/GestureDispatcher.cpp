/*
 * Routes touch phases to gesture recognizers and views and runs the recognizers' state machine. On
 * Began, dispatch hit-tests each touch and attaches the enabled recognizers from the hit view up
 * through its superviews. Each phase then goes first to those recognizers and then to the view,
 * with an Ended held back while a recognizer that delays ends is undecided. change, reached
 * through changeState, recognizes, fails or parks a recognizer as pending behind those it requires
 * to fail; recognizing fails rivals sharing its touches, cancels view touches when asked, and
 * fails its dependents. routes and registry are process-wide statics that reset clears.
 */
#include "platform/ui/GestureDispatcher.h"

#include <algorithm>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// Per-touch delivery state for the view side.
struct TouchRoute {
    // A strong reference keeps the touch alive until a held end is delivered; routes are found by
    // comparing this pointer.
    std::shared_ptr<Touch> touch;  // kept while its end is held back
    bool cancelledForView = false;
    bool endPending = false;  // the end waits for recognizers that delay it
    TouchPhase pendingPhase = TouchPhase::Ended;
    bool delivered = false;  // the touch is over for the view
};

std::vector<TouchRoute>& routes() {
    static std::vector<TouchRoute> r;
    return r;
}

// Null for a touch without a route; routes are made only on Began.
TouchRoute* routeFor(const Touch* t) {
    for (auto& r : routes()) {
        if (r.touch.get() == t) return &r;
    }
    return nullptr;
}

std::vector<std::shared_ptr<GestureRecognizer>> recognizersOf(const Touch& touch) {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    for (auto& w : touch.gestureRecognizers) {
        if (auto r = w.lock()) out.push_back(std::move(r));
    }
    return out;
}

// These final states are returned to Possible by settleRecognizer once the touches are gone.
bool isTerminal(GestureState s) {
    return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}

// Still able to recognize: it tracks touches or waits (a tap counting to two).
bool isUndecided(const GestureRecognizer& r, bool hasTimer) {
    // A Possible recognizer with no touches and no timer counts as decided: it can no longer
    // recognize.
    return r.state() == GestureState::Possible && (r.numberOfTouches() > 0 || hasTimer);
}

void deliverToView(const std::shared_ptr<Touch>& touch, TouchPhase phase, const Event& event) {
    // A pointer gesture's fingers are for recognizers only: nothing touches the content.
    if (touch->pointerGesture) return;
    auto view = touch->view.lock();
    // The hit view is held weakly; a view gone since Began gets nothing.
    if (!view) return;
    TouchSet one{touch};
    switch (phase) {
    case TouchPhase::Began: view->touchesBegan(one, event); break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary: view->touchesMoved(one, event); break;
    case TouchPhase::Ended: view->touchesEnded(one, event); break;
    case TouchPhase::Cancelled: view->touchesCancelled(one, event); break;
    }
}

void cancelForView(const std::shared_ptr<Touch>& touch) {
    TouchRoute* route = routeFor(touch.get());
    // Happens once per touch; clearing endPending also keeps a held end from going out after the
    // cancel.
    if (!route || route->cancelledForView) return;
    route->cancelledForView = true;
    route->endPending = false;
    Event event;
    event.allTouches = {touch};
    deliverToView(touch, TouchPhase::Cancelled, event);
}

}  // namespace

class GestureEngine {
public:
    static bool hasTimer(const GestureRecognizer& r) { return static_cast<bool>(r.timer_); }

    static bool blockedByRequirements(const GestureRecognizer& r) {
        for (auto& w : r.requiredToFail_) {
            auto other = w.lock();
            // Only an enabled requirement that is undecided or itself pending blocks; disabled or
            // destroyed ones do not.
            if (other && other->enabled_ && (isUndecided(*other, hasTimer(*other)) || other->pending_)) return true;
        }
        return false;
    }

    static bool requirementRecognized(const GestureRecognizer& r) {
        for (auto& w : r.requiredToFail_) {
            auto other = w.lock();
            // A required recognizer in Began, Changed or Ended has not failed and never will, so
            // the dependent must fail.
            if (other && (other->state_ == GestureState::Began || other->state_ == GestureState::Changed ||
                          other->state_ == GestureState::Ended)) {
                return true;
            }
        }
        return false;
    }

    static bool canBegin(GestureRecognizer& r) {
        if (!r.enabled_ || !r.view_) return false;
        // The delegate, the recognizer's own view and each touch's hit view other than it can each
        // refuse.
        if (auto d = r.delegate_.lock(); d && !d->gestureRecognizerShouldBegin(r)) return false;
        if (!r.view_->gestureRecognizerShouldBegin(r)) return false;
        for (auto& t : r.touches_) {
            auto hit = t->view.lock();
            if (hit && hit.get() != r.view_ && !hit->gestureRecognizerShouldBegin(r)) return false;
        }
        return true;
    }

    static bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
        if (auto d = a.delegate_.lock(); d && d->gestureRecognizerShouldRecognizeSimultaneously(a, b)) return true;
        // Either side's delegate can allow both; the second is asked with the arguments swapped.
        if (auto d = b.delegate_.lock(); d && d->gestureRecognizerShouldRecognizeSimultaneously(b, a)) return true;
        return false;
    }

    static std::vector<std::shared_ptr<GestureRecognizer>> sharingTouches(GestureRecognizer& r) {
        std::vector<std::shared_ptr<GestureRecognizer>> out;
        for (auto& t : r.touches_) {
            for (auto& other : recognizersOf(*t)) {
                if (other.get() != &r && std::find(out.begin(), out.end(), other) == out.end()) out.push_back(other);
            }
        }
        return out;
    }

    static void recognize(GestureRecognizer& r, GestureState state) {
        // Holds the recognizer alive while actions and failure cascades run, as they may drop its
        // last other owner.
        auto keep = r.shared_from_this();
        r.pending_ = false;
        r.state_ = state;
        for (auto& other : sharingTouches(r)) {
            // Only rivals still Possible lose; one already recognizing keeps its state.
            if (other->state_ == GestureState::Possible && !simultaneous(r, *other)) fail(*other);
        }
        if (r.cancelsTouchesInView_) {
            for (auto& t : r.touches_) cancelForView(t);
        }
        r.sendActions();
        // Recognizers waiting for this one to fail never will.
        failDependents(r);
        settleRecognizer(r);
    }

    static void fail(GestureRecognizer& r) {
        auto keep = r.shared_from_this();
        r.pending_ = false;
        r.state_ = GestureState::Failed;
        r.stopTimer();
        // A failure can unblock recognizers pending on this one and release touch ends held for
        // it.
        reconsiderDependents();
        deliverHeldEnds();
        settleRecognizer(r);
    }

    static void failDependents(GestureRecognizer& recognized) {
        for (auto& r : allKnownRecognizers()) {
            if (!r->pending_) continue;
            for (auto& w : r->requiredToFail_) {
                // Only pending recognizers that name this one among those required to fail are
                // failed.
                if (w.lock().get() == &recognized) {
                    fail(*r);
                    break;
                }
            }
        }
    }

    static void reconsiderDependents() {
        for (auto& r : allKnownRecognizers()) {
            if (!r->pending_) continue;
            // With B pending on A: A recognizing makes B fail here; A failing leaves B unblocked,
            // so B recognizes with its stored state if it may still begin, else fails.
            if (requirementRecognized(*r)) {
                fail(*r);
            } else if (!blockedByRequirements(*r)) {
                if (canBegin(*r)) {
                    recognize(*r, r->pendingState_);
                } else {
                    fail(*r);
                }
            }
        }
    }

    // A recognizer with no touches left and a final state starts over.
    static void settleRecognizer(GestureRecognizer& r) {
        // State is kept while touches remain; afterwards the recognizer is Possible again with its
        // timer stopped and reset() run.
        if (r.touches_.empty() && !r.pending_ && isTerminal(r.state_)) {
            r.state_ = GestureState::Possible;
            r.stopTimer();
            r.reset();
        }
    }

    // Touch ends held back for recognizers that delay them go out once none is undecided.
    static void deliverHeldEnds() {
        for (auto& route : routes()) {
            if (!route.endPending || route.cancelledForView) continue;
            auto touch = route.touch;
            if (!touch) continue;
            bool waiting = false;
            for (auto& r : recognizersOf(*touch)) {
                // The same test dispatch uses to hold an end, so an end goes out once every
                // delaying recognizer has decided.
                if (r->delaysTouchesEnded_ && (isUndecided(*r, hasTimer(*r)) || r->pending_)) waiting = true;
            }
            if (waiting) continue;
            route.endPending = false;
            route.delivered = true;
            Event event;
            event.allTouches = {touch};
            deliverToView(touch, route.pendingPhase, event);
        }
        // Routes whose touch is over for the view are dropped here.
        std::erase_if(routes(), [](const TouchRoute& r) { return r.delivered || !r.touch; });
    }

    static std::vector<std::weak_ptr<GestureRecognizer>>& registry() {
        static std::vector<std::weak_ptr<GestureRecognizer>> r;
        return r;
    }

    static void remember(const std::shared_ptr<GestureRecognizer>& r) {
        auto& reg = registry();
        // Expired entries are pruned first; a recognizer already listed is not added twice.
        std::erase_if(reg, [](const auto& w) { return w.expired(); });
        for (auto& w : reg) {
            if (w.lock() == r) return;
        }
        reg.push_back(r);
    }

    static std::vector<std::shared_ptr<GestureRecognizer>> allKnownRecognizers() {
        std::vector<std::shared_ptr<GestureRecognizer>> out;
        for (auto& w : registry()) {
            if (auto r = w.lock()) out.push_back(std::move(r));
        }
        return out;
    }

    static void change(GestureRecognizer& r, GestureState state) {
        auto keep = r.shared_from_this();
        // Registering here lets failDependents and reconsiderDependents find recognizers that
        // change state.
        remember(keep);
        switch (state) {
        case GestureState::Began:
        case GestureState::Ended:
            if (r.state_ == GestureState::Possible) {
                // Already pending: a repeated Began or Ended keeps waiting with the first stored
                // state.
                if (r.pending_) return;
                if (!canBegin(r) || requirementRecognized(r)) {
                    fail(r);
                    return;
                }
                if (blockedByRequirements(r)) {
                    r.pending_ = true;
                    r.pendingState_ = state;
                    return;
                }
                recognize(r, state);
                return;
            }
            // Only Ended after Began or Changed finishes a gesture; a Began in those states, or
            // either in a final state, is ignored.
            if (state == GestureState::Ended && (r.state_ == GestureState::Began || r.state_ == GestureState::Changed)) {
                r.state_ = GestureState::Ended;
                r.sendActions();
                settleRecognizer(r);
            }
            return;
        case GestureState::Changed:
            if (r.state_ == GestureState::Began || r.state_ == GestureState::Changed) {
                r.state_ = GestureState::Changed;
                r.sendActions();
            }
            return;
        case GestureState::Cancelled:
            if (r.state_ == GestureState::Began || r.state_ == GestureState::Changed) {
                r.state_ = GestureState::Cancelled;
                r.sendActions();
                settleRecognizer(r);
            } else if (r.state_ == GestureState::Possible) {
                // Cancelling a recognizer that never recognized counts as failing, so its
                // dependents are reconsidered.
                fail(r);
            }
            return;
        case GestureState::Failed:
            if (r.state_ == GestureState::Possible) fail(r);
            return;
        case GestureState::Possible:
            return;
        }
    }

    static void dispatch(Window& window, const TouchSet& changed, TouchPhase phase) {
        Event event;
        event.allTouches = window.activeTouches();
        if (phase == TouchPhase::Began) {
            for (auto& t : changed) {
                // A pointer gesture's touch is hit-tested at its anchor, not where the finger is.
                auto hit = window.hitTest(t->pointerGesture ? t->anchor : t->windowLocation, &event);
                t->view = hit;
                // Only recognizers on this hit chain are attached, starting from an empty list.
                t->gestureRecognizers.clear();
                routes().push_back(TouchRoute{t});
                for (View* v = hit.get(); v; v = v->superview().get()) {
                    for (auto& r : v->gestureRecognizers()) {
                        if (!r->enabled_) continue;
                        if (auto d = r->delegate_.lock(); d && !d->gestureRecognizerShouldReceiveTouch(*r, *t)) continue;
                        // Recognizers waiting on requirements, or final but still holding touches,
                        // take no new touch.
                        if (r->pending_ || (isTerminal(r->state_) && !r->touches_.empty())) continue;
                        remember(r);
                        t->gestureRecognizers.push_back(r);
                        r->touches_.push_back(t);
                    }
                }
            }
        }
        // Recognizers first, deepest view first.
        std::vector<std::shared_ptr<GestureRecognizer>> order;
        // Order follows the changed touches and each touch's list, which was built from the hit
        // view upward.
        for (auto& t : changed) {
            for (auto& r : recognizersOf(*t)) {
                if (std::find(order.begin(), order.end(), r) == order.end()) order.push_back(r);
            }
        }
        for (auto& r : order) {
            // Recognizers that have decided or are pending get no more touch calls.
            if (r->pending_ || isTerminal(r->state_)) continue;
            TouchSet mine;
            for (auto& t : changed) {
                if (std::find(r->touches_.begin(), r->touches_.end(), t) != r->touches_.end()) mine.push_back(t);
            }
            if (mine.empty()) continue;
            r->lastLocation_ = mine.front()->windowLocation;
            switch (phase) {
            case TouchPhase::Began: r->touchesBegan(mine, event); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: r->touchesMoved(mine, event); break;
            case TouchPhase::Ended: r->touchesEnded(mine, event); break;
            case TouchPhase::Cancelled: r->touchesCancelled(mine, event); break;
            }
        }
        // Then the views.
        for (auto& t : changed) {
            TouchRoute* route = routeFor(t.get());
            if (!route || route->cancelledForView) continue;
            // An end waits while a recognizer that delays ends is undecided or pending; its route
            // keeps the touch until deliverHeldEnds.
            if (phase == TouchPhase::Ended) {
                bool hold = false;
                for (auto& r : recognizersOf(*t)) {
                    if (r->delaysTouchesEnded_ && (isUndecided(*r, hasTimer(*r)) || r->pending_)) hold = true;
                }
                if (hold) {
                    route->endPending = true;
                    route->pendingPhase = TouchPhase::Ended;
                    continue;
                }
            }
            Event one = event;
            deliverToView(t, phase, one);
        }
        // Lifted touches leave their recognizers.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            for (auto& t : changed) {
                for (auto& r : recognizersOf(*t)) {
                    r->lastLocation_ = t->windowLocation;
                    std::erase(r->touches_, t);
                    // A cancelled touch fails a Possible recognizer left with no touches and no
                    // timer; after an end it stays Possible, since a timer or a later touch may
                    // still decide it.
                    if (r->touches_.empty() && r->state_ == GestureState::Possible && !r->pending_ &&
                        !hasTimer(*r) && phase == TouchPhase::Cancelled) {
                        r->state_ = GestureState::Failed;
                    }
                    settleRecognizer(*r);
                }
            }
            for (auto& t : changed) {
                // Routes whose end was not held are marked over and removed in deliverHeldEnds.
                if (TouchRoute* route = routeFor(t.get()); route && !route->endPending) route->delivered = true;
            }
            // Dependents are resolved before held ends go out, so ends waiting on recognizers
            // settled by these lifts are released in the same pass.
            reconsiderDependents();
            deliverHeldEnds();
        }
    }

    static void reset() {
        // Only the routes and the registry are dropped; recognizers keep their own state and
        // touches.
        routes().clear();
        registry().clear();
    }
};

void GestureDispatcher::dispatch(Window& window, const TouchSet& changed, TouchPhase phase) {
    GestureEngine::dispatch(window, changed, phase);
}

void GestureDispatcher::changeState(GestureRecognizer& recognizer, GestureState state) {
    GestureEngine::change(recognizer, state);
}

void GestureDispatcher::reset() { GestureEngine::reset(); }

}  // namespace ui
