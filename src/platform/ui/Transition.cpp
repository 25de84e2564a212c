/*
 * Keeps a process-wide list of pending transitions, each with an id, an optional one-shot timer
 * and a finish callback. Every path that ends a transition goes through takeTransition, which
 * removes the entry and stops its timer before the finish runs. So a finish runs at most once,
 * whether it is triggered by the timer or by finishPending, and never after drop.
 */
#include "platform/ui/Transition.h"

#include <memory>
#include <vector>

#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"

namespace ui::transition {
namespace {

struct PendingTransition {
    Id id;
    std::shared_ptr<base::Timer> timer;
    std::function<void()> finish;
};

struct TransitionState {
    std::vector<PendingTransition> pending;
    Id nextId = 1;
};

TransitionState& transitionState() {
    static TransitionState state;
    static bool hooked = false;
    // The reset hook is registered on first use, only once.
    if (!hooked) {
        hooked = true;
        // Between test cases: forget unfinished transitions without running them.
        base::addResetHook([] {
            // A moved-from vector is only valid with unspecified contents, so clear() makes the
            // list empty.
            auto dropped = std::move(transitionState().pending);
            transitionState().pending.clear();
            for (auto& p : dropped) {
                if (p.timer) p.timer->invalidate();
            }
        });
    }
    return state;
}

// Removes the entry and hands back its finish.
std::function<void()> takeTransition(Id id) {
    auto& list = transitionState().pending;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id != id) continue;
        auto finish = std::move(it->finish);
        // The timer is stopped so it cannot fire a second, empty take later.
        if (it->timer) it->timer->invalidate();
        list.erase(it);
        return finish;
    }
    return nullptr;
}

Id addTransition(std::function<void()> finish, bool timed, double seconds) {
    auto& state = transitionState();
    const Id id = state.nextId++;
    PendingTransition p{id, nullptr, std::move(finish)};
    if (timed) {
        // A negative duration is treated as 0. The callback takes the entry by id, so it does
        // nothing if finishPending or drop got there first.
        p.timer = base::Timer::scheduled(seconds < 0 ? 0 : seconds, false, [id](base::Timer&) {
            if (auto f = takeTransition(id)) f();
        });
    }
    state.pending.push_back(std::move(p));
    return id;
}

}  // namespace

void finishPending() {
    auto& list = transitionState().pending;
    while (!list.empty()) {
        // Always takes the front entry. A finish that starts a new transition appends it, so the
        // loop runs that one too before returning.
        if (auto f = takeTransition(list.front().id)) f();
    }
}

Id start(double seconds, std::function<void()> finish) { return addTransition(std::move(finish), true, seconds); }

Id startOpen(std::function<void()> finish) { return addTransition(std::move(finish), false, 0); }

void drop(Id id) { takeTransition(id); }

bool isPending(Id id) {
    for (const auto& p : transitionState().pending) {
        if (p.id == id) return true;
    }
    return false;
}

bool anyPending() { return !transitionState().pending.empty(); }

}  // namespace ui::transition
