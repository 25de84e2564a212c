/*
 * Keeps a mutex-guarded list of reset callbacks. runResetHooks copies the list under the lock and
 * runs the copy outside it, so a hook may add hooks without deadlocking; hooks added during a run
 * wait for the next run.
 */
#include "platform/base/ResetHooks.h"

#include <mutex>
#include <vector>

namespace base {
namespace {
std::mutex gResetMutex;
std::vector<std::function<void()>>& resetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

void addResetHook(std::function<void()> hook) {
    std::lock_guard lock(gResetMutex);
    resetHooks().push_back(std::move(hook));
}

void runResetHooks() {
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(gResetMutex);
        hooks = resetHooks();
    }
    for (auto& h : hooks) h();
}

}  // namespace base
