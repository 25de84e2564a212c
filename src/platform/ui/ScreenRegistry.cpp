/*
 * Maps names to factories for storyboard screens, initial screens, interface files, prototype
 * cells and segues, each kept in its own sorted map. make and makeInitial call the factory and
 * mark the new screen with its storyboard, and make also sets its identifier. performSegue finds
 * the segue by the source's restoration identifier first and its class name second. It then builds
 * the destination, lets the source prepare it, and performs a push or a present. The shared
 * instance empties itself through a reset hook.
 */
#include "platform/ui/ScreenRegistry.h"

#include "platform/base/Log.h"
#include "platform/base/ResetHooks.h"
#include "platform/ui/NavigationController.h"

namespace ui {

// ---- StoryboardSegue

StoryboardSegue::StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source,
                                 std::shared_ptr<ViewController> destination, SegueKind kind)
    : identifier_(std::move(identifier)), source_(std::move(source)), destination_(std::move(destination)), kind_(kind) {}

// Does nothing when either end is null.
void StoryboardSegue::perform() {
    if (!source_ || !destination_) return;
    if (kind_ == SegueKind::Push) {
        if (auto nav = source_->navigationController()) {
            nav->pushViewController(destination_, true);
            return;
        }
        // A push without a navigation stack shows the destination modally, as "show" does.
    }
    source_->presentViewController(destination_, true);
}

// ---- ScreenRegistry

ScreenRegistry& ScreenRegistry::shared() {
    // Built once on first use and never destroyed; the reset hook is registered only at that first
    // use.
    static ScreenRegistry* registry = [] {
        auto* r = new ScreenRegistry();
        base::addResetHook([r] { r->clear(); });
        return r;
    }();
    return *registry;
}

void ScreenRegistry::registerScreen(const std::string& storyboard, const std::string& identifier, ScreenFactory factory) {
    // operator[] overwrites, so a second registration under the same pair replaces the first.
    screens_[{storyboard, identifier}] = std::move(factory);
}

void ScreenRegistry::registerInitialScreen(const std::string& storyboard, ScreenFactory factory) {
    initial_[storyboard] = std::move(factory);
}

bool ScreenRegistry::hasScreen(const std::string& storyboard, const std::string& identifier) const {
    return screens_.count({storyboard, identifier}) > 0;
}

std::vector<std::pair<std::string, std::string>> ScreenRegistry::screenNames() const {
    std::vector<std::pair<std::string, std::string>> names;
    names.reserve(screens_.size());
    // std::map iterates in key order, so names are sorted by storyboard, then by identifier.
    for (const auto& [name, factory] : screens_) names.push_back(name);
    return names;
}

bool ScreenRegistry::hasInitialScreen(const std::string& storyboard) const { return initial_.count(storyboard) > 0; }

std::shared_ptr<ViewController> ScreenRegistry::make(const std::string& storyboard, const std::string& identifier) const {
    auto it = screens_.find({storyboard, identifier});
    // A registered but empty factory is treated the same as a missing one.
    if (it == screens_.end() || !it->second) {
        base::Log::linef("storyboard %s has no screen %s", storyboard.c_str(), identifier.c_str());
        return nullptr;
    }
    auto screen = it->second();
    // A factory returning nullptr is passed through without a log line.
    if (screen) {
        screen->setStoryboardName(storyboard);
        screen->setRestorationIdentifier(identifier);
    }
    return screen;
}

std::shared_ptr<ViewController> ScreenRegistry::makeInitial(const std::string& storyboard) const {
    auto it = initial_.find(storyboard);
    if (it == initial_.end() || !it->second) {
        base::Log::linef("storyboard %s has no initial screen", storyboard.c_str());
        return nullptr;
    }
    auto screen = it->second();
    // Initial screens get a storyboard name but no restoration identifier.
    if (screen) screen->setStoryboardName(storyboard);
    return screen;
}

void ScreenRegistry::registerInterfaceFile(const std::string& name, InterfaceFactory factory) {
    interfaceFiles_[name] = std::move(factory);
}

void ScreenRegistry::registerInterfaceView(const std::string& name, ViewFactory factory) {
    // The factory is moved into the wrapper and called on every load, so each load yields fresh
    // objects.
    registerInterfaceFile(name, [factory = std::move(factory)] {
        return std::vector<InterfaceObject>{InterfaceObject{factory(), nullptr}};
    });
}

void ScreenRegistry::registerInterfaceScreen(const std::string& name, ScreenFactory factory) {
    registerInterfaceFile(name, [factory = std::move(factory)] {
        return std::vector<InterfaceObject>{InterfaceObject{nullptr, factory()}};
    });
}

bool ScreenRegistry::hasInterfaceFile(const std::string& name) const { return interfaceFiles_.count(name) > 0; }

std::vector<std::string> ScreenRegistry::interfaceFileNames() const {
    std::vector<std::string> names;
    names.reserve(interfaceFiles_.size());
    for (const auto& [name, factory] : interfaceFiles_) names.push_back(name);
    return names;
}

std::vector<InterfaceObject> ScreenRegistry::loadInterfaceFile(const std::string& name) const {
    auto it = interfaceFiles_.find(name);
    if (it == interfaceFiles_.end() || !it->second) {
        base::Log::linef("no interface file %s", name.c_str());
        return {};
    }
    return it->second();
}

void ScreenRegistry::registerPrototypeCell(const std::string& scope, const std::string& reuseIdentifier,
                                           ViewFactory factory) {
    cells_[{scope, reuseIdentifier}] = std::move(factory);
}

std::shared_ptr<View> ScreenRegistry::makePrototypeCell(const std::string& scope, const std::string& reuseIdentifier) const {
    auto it = cells_.find({scope, reuseIdentifier});
    // Unlike make, a missing cell is not logged.
    if (it == cells_.end() || !it->second) return nullptr;
    return it->second();
}

void ScreenRegistry::registerSegue(const std::string& source, const std::string& identifier, ScreenFactory destination,
                                   SegueKind kind) {
    segues_[{source, identifier}] = SegueEntry{std::move(destination), kind};
}

const ScreenRegistry::SegueEntry* ScreenRegistry::findSegue(const ViewController& source,
                                                            const std::string& identifier) const {
    // A segue registered under the identifier wins over one under the class name; for example,
    // "Detail" is used before "DetailController" when both exist.
    if (!source.restorationIdentifier().empty()) {
        auto it = segues_.find({source.restorationIdentifier(), identifier});
        if (it != segues_.end()) return &it->second;
    }
    auto it = segues_.find({source.typeName(), identifier});
    return it == segues_.end() ? nullptr : &it->second;
}

bool ScreenRegistry::hasSegue(const ViewController& source, const std::string& identifier) const {
    return findSegue(source, identifier) != nullptr;
}

bool ScreenRegistry::performSegue(ViewController& source, const std::string& identifier, const std::any& sender) const {
    const SegueEntry* entry = findSegue(source, identifier);
    // Without an entry the factory is null, so the default kind never takes effect.
    const SegueKind kind = entry ? entry->kind : SegueKind::Push;
    const ScreenFactory factory = entry ? entry->destination : nullptr;
    // A factory that returns nullptr fails the segue just like an unknown identifier.
    std::shared_ptr<ViewController> destination = factory ? factory() : nullptr;
    if (!destination) {
        base::Log::linef("%s has no segue %s", source.typeName(), identifier.c_str());
        return false;
    }
    // A destination that already names its storyboard keeps it.
    if (destination->storyboardName().empty()) destination->setStoryboardName(source.storyboardName());
    // Empty when the source is not owned by a shared_ptr.
    auto self = source.weak_from_this().lock();
    StoryboardSegue segue(identifier, self, destination, kind);
    // Runs before perform, so the source can configure the destination before it is shown.
    source.prepareForSegue(segue, sender);
    segue.perform();
    return true;
}

void ScreenRegistry::clear() {
    // Factories are dropped, but screens they already made stay alive wherever they are held.
    screens_.clear();
    initial_.clear();
    interfaceFiles_.clear();
    cells_.clear();
    segues_.clear();
}

}  // namespace ui
