#pragma once
#include <memory>
#include <mutex>

#include "platform/base/ResetHooks.h"

namespace ext::detail {

// The process-wide instance of an outside component: the stand-in until something else is
// installed; tests install their own, and every test case starts again from a fresh stand-in.
template <class Interface, class StandIn>
class SharedSlot {
public:
    static std::shared_ptr<Interface> get() {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.instance) {
            s.instance = std::make_shared<StandIn>();
        }
        return s.instance;
    }
    // nullptr goes back to a fresh stand-in on next use.
    static void install(std::shared_ptr<Interface> instance) {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.instance = std::move(instance);
    }

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<Interface> instance;
    };
    static State& state() {
        static State* s = [] {
            auto* created = new State();
            base::addResetHook([created] {
                std::shared_ptr<Interface> old;
                std::lock_guard lock(created->mutex);
                old.swap(created->instance);
            });
            return created;
        }();
        return *s;
    }
};

}  // namespace ext::detail
