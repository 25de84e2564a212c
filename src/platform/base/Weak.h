#pragma once
#include <memory>
#include <utility>

namespace base {

// Wraps `fn` so it runs only while `owner` lives: fn(owner, args...). This is how callbacks,
// timers and delays hold their target weakly.
template <class T, class F>
auto weakly(const std::shared_ptr<T>& owner, F fn) {
    return [weak = std::weak_ptr<T>(owner), fn = std::move(fn)](auto&&... args) {
        if (auto strong = weak.lock()) fn(*strong, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace base
