#pragma once
#include <functional>

namespace base {

// Process-wide state (a module's registries and caches) registers how to return to its
// start; the test main runs the hooks between test cases.
void addResetHook(std::function<void()> hook);
void runResetHooks();

}  // namespace base
