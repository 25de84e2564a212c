/*
 * Keeps a stack of open animation blocks that collect the (layer, property) pairs changed inside
 * them, and a table of running animations keyed by those pairs. animate and begin/commitAnimations
 * push a block, let the layer setters report changes into it through noteChange, then pop it and
 * hand it to start. start registers a Running entry under every changed pair, cutting short any
 * older entry on the same pair, and arms a main run loop timer. finish ends an entry exactly once,
 * whether it is called by that timer, by an interruption, or by interruptAll.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/AnimationInternal.h"
#include "platform/ui/UiState.h"
#include "platform/ui/View.h"

// View animations: the new values apply at once (tests and screenshots read end states); the
// completion runs when the clock reaches the end, with finished = false when a later animation
// of the same property, or a removal, cut it short.

namespace ui {
namespace anim {
namespace {

// One open block; the 0.2 s default is what beginAnimations leaves in place until
// setAnimationDuration changes it.
struct Block {
    double duration = 0.2;
    double delay = 0;
    unsigned options = 0;
    std::function<void(bool)> completion;
    // Pairs changed inside the block, each at most once (noteChange skips duplicates).
    std::vector<std::pair<Layer*, std::string>> changes;
};

// One started animation; the same Running may sit under several keys of the table, one per
// property it changed.
struct Running {
    std::function<void(bool)> completion;
    std::shared_ptr<base::Timer> timer;
    // Set by finish and resetAll so that a later timer or interruption does nothing.
    bool done = false;
};

std::vector<Block>& blockStack() {
    static std::vector<Block> stack;
    return stack;
}
// Nesting depth of performWithoutAnimation; changes are neither noted nor animated while it is
// above zero.
int& disabledDepth() {
    static int depth = 0;
    return depth;
}
bool& enabledFlag() {
    static bool enabled = true;
    return enabled;
}
std::multimap<std::pair<Layer*, std::string>, std::shared_ptr<Running>>& running() {
    static std::multimap<std::pair<Layer*, std::string>, std::shared_ptr<Running>> map;
    return map;
}

// Removes every key pointing at `r`, not just one. A finished run calls the completion
// synchronously, from the timer. A cut-short one posts it to the main loop, so the setter or
// removal that caused it is not re-entered.
void finish(const std::shared_ptr<Running>& r, bool finished) {
    if (r->done) return;
    r->done = true;
    if (r->timer) r->timer->invalidate();
    auto& map = running();
    std::erase_if(map, [&](const auto& entry) { return entry.second == r; });
    if (r->completion) {
        // Moved out before the call, so the completion runs at most once even if it starts new
        // animations.
        auto completion = std::move(r->completion);
        if (finished) {
            completion(true);
        } else {
            base::RunLoop::main().post([completion] { completion(false); });
        }
    }
}

void start(Block block) {
    auto completion = std::move(block.completion);
    // A block that changed nothing, has zero duration, or runs with animations disabled still
    // reports finished = true, one turn of the main loop later.
    const bool animated = enabledFlag() && disabledDepth() == 0 && block.duration > 0 && !block.changes.empty();
    if (!animated) {
        if (completion) base::RunLoop::main().post([completion] { completion(true); });
        return;
    }
    auto r = std::make_shared<Running>();
    r->completion = std::move(completion);
    // An earlier animation of the same property is cut short.
    std::vector<std::shared_ptr<Running>> interrupted;
    for (const auto& key : block.changes) {
        auto range = running().equal_range(key);
        for (auto it = range.first; it != range.second; ++it) interrupted.push_back(it->second);
    }
    for (auto& old : interrupted) finish(old, false);
    for (const auto& key : block.changes) running().emplace(key, r);
    // A repeating animation gets no timer; only interruptAll, or the layer's forget or resetAll,
    // ends it.
    if (block.options & AnimationOptionRepeat) return;  // runs until removed
    std::weak_ptr<Running> weak = r;
    // The timer holds a weak pointer, so an animation already cut short is not kept alive by it.
    // With delay 0.1 and duration 0.2, it fires after 0.3 s.
    r->timer = base::RunLoop::main().after(block.delay + block.duration, [weak] {
        if (auto strong = weak.lock()) finish(strong, true);
    });
}

}  // namespace

void noteChange(Layer* layer, std::string_view property) {
    auto& stack = blockStack();
    // Changes outside any block, or while disabled, apply at once and start nothing.
    if (stack.empty() || disabledDepth() > 0 || !enabledFlag()) return;
    auto& changes = stack.back().changes;
    std::pair<Layer*, std::string> key{layer, std::string(property)};
    if (std::find(changes.begin(), changes.end(), key) == changes.end()) changes.push_back(std::move(key));
}

void interruptAll(Layer* layer) {
    std::vector<std::shared_ptr<Running>> doomed;
    for (auto& [key, r] : running()) {
        if (key.first == layer) doomed.push_back(r);
    }
    for (auto& r : doomed) finish(r, false);
}

// Entries are dropped without calling their completions, and pairs are removed from the open
// blocks so start never registers the departed layer.
void forget(Layer* layer) {
    std::erase_if(running(), [layer](const auto& entry) { return entry.first.first == layer; });
    for (auto& block : blockStack()) {
        std::erase_if(block.changes, [layer](const auto& change) { return change.first == layer; });
    }
}

void resetAll() {
    // Timers are invalidated and entries marked done, so no completion fires after a reset.
    for (auto& [key, r] : running()) {
        r->done = true;
        if (r->timer) r->timer->invalidate();
    }
    running().clear();
    blockStack().clear();
    disabledDepth() = 0;
    enabledFlag() = true;
}

}  // namespace anim

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
    ensureUiResetHook();
    anim::Block block;
    block.duration = duration;
    block.delay = delay;
    block.options = options;
    block.completion = std::move(completion);
    // Setters called by `animations` note their changes into this block, the top of the stack,
    // while it is open.
    anim::blockStack().push_back(std::move(block));
    if (animations) animations();
    anim::Block done = std::move(anim::blockStack().back());
    anim::blockStack().pop_back();
    anim::start(std::move(done));
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
    animate(duration, 0, AnimationOptionNone, animations, std::move(completion));
}

// The two unnamed spring parameters are ignored, so this behaves exactly like animate.
void View::animateWithSpring(double duration, double delay, double, double, unsigned options,
                             const std::function<void()>& animations, std::function<void(bool)> completion) {
    animate(duration, delay, options, animations, std::move(completion));
}

void View::beginAnimations(const std::string&) { anim::blockStack().push_back(anim::Block{}); }

void View::setAnimationDuration(double duration) {
    if (!anim::blockStack().empty()) anim::blockStack().back().duration = duration;
}

void View::setAnimationDelay(double delay) {
    if (!anim::blockStack().empty()) anim::blockStack().back().delay = delay;
}

// The curve is ignored.
void View::setAnimationCurve(unsigned) {}

void View::setAnimationDidStop(std::function<void(bool)> didStop) {
    if (!anim::blockStack().empty()) anim::blockStack().back().completion = std::move(didStop);
}

void View::commitAnimations() {
    // A commit without a matching beginAnimations does nothing.
    if (anim::blockStack().empty()) return;
    anim::Block done = std::move(anim::blockStack().back());
    anim::blockStack().pop_back();
    anim::start(std::move(done));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    ++anim::disabledDepth();
    if (changes) changes();
    --anim::disabledDepth();
}

bool View::areAnimationsEnabled() { return anim::enabledFlag(); }
void View::setAnimationsEnabled(bool enabled) { anim::enabledFlag() = enabled; }

// Running completions of this view's layer are posted with finished = false.
void View::removeAllViewAnimations() { anim::interruptAll(layer().get()); }

}  // namespace ui
