#pragma once
#include <memory>
#include <typeinfo>
#include <utility>

#include "platform/base/TurnWatch.h"

namespace base {

// Wraps `fn` so it runs only while `owner` lives: fn(owner, args...). This is how callbacks,
// timers and delays hold their target weakly. The main thread's turn is named after `fn` (the
// wrapper's own name says nothing of what it runs).
template <class T, class F>
auto weakly(const std::shared_ptr<T>& owner, F fn) {
    return [weak = std::weak_ptr<T>(owner), fn = std::move(fn)](auto&&... args) {
        if (auto strong = weak.lock()) {
            creditTurn(typeid(F));
            fn(*strong, std::forward<decltype(args)>(args)...);
        }
    };
}

}  // namespace base
