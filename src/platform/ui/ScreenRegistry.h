#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

enum class SegueKind { Push, Present };

// A registered transition from one screen to another, handed to the source's
// prepareForSegue before the destination's view loads.
class StoryboardSegue {
public:
    StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source,
                    std::shared_ptr<ViewController> destination, SegueKind kind);
    virtual ~StoryboardSegue() = default;

    const std::string& identifier() const { return identifier_; }
    const std::shared_ptr<ViewController>& sourceViewController() const { return source_; }
    const std::shared_ptr<ViewController>& destinationViewController() const { return destination_; }
    SegueKind kind() const { return kind_; }
    // Shows the destination: pushed on the source's navigation controller (presented when the
    // source has none), or presented.
    virtual void perform();

private:
    std::string identifier_;
    std::shared_ptr<ViewController> source_;
    std::shared_ptr<ViewController> destination_;
    SegueKind kind_;
};

// One top-level object of an interface file: a view (a cell, a small view) or a screen.
struct InterfaceObject {
    std::shared_ptr<View> view;
    std::shared_ptr<ViewController> controller;
};

// Screens by name. Each area of the app registers its screens in one function (storyboard
// scenes, interface files, prototype cells, segues); screens are then made by the names the
// system uses. Factories build the layout in code. Tests may register substitutes; the
// registry is emptied between test cases.
class ScreenRegistry {
public:
    using ScreenFactory = std::function<std::shared_ptr<ViewController>()>;
    using ViewFactory = std::function<std::shared_ptr<View>()>;
    using InterfaceFactory = std::function<std::vector<InterfaceObject>()>;

    static ScreenRegistry& shared();

    // ---- storyboards. A later registration of the same name replaces the earlier one.
    void registerScreen(const std::string& storyboard, const std::string& identifier, ScreenFactory factory);
    // The storyboard's initial screen.
    void registerInitialScreen(const std::string& storyboard, ScreenFactory factory);
    bool hasScreen(const std::string& storyboard, const std::string& identifier) const;
    bool hasInitialScreen(const std::string& storyboard) const;
    // A new screen marked with its storyboard and identifier (storyboardName,
    // restorationIdentifier); nullptr with a log line when nothing is registered.
    std::shared_ptr<ViewController> make(const std::string& storyboard, const std::string& identifier) const;
    std::shared_ptr<ViewController> makeInitial(const std::string& storyboard) const;
    // Every registered (storyboard, identifier), in name order.
    std::vector<std::pair<std::string, std::string>> screenNames() const;

    // ---- interface files: the factory returns the file's top-level objects in order.
    void registerInterfaceFile(const std::string& name, InterfaceFactory factory);
    // Files with one top-level view / screen.
    void registerInterfaceView(const std::string& name, ViewFactory factory);
    void registerInterfaceScreen(const std::string& name, ScreenFactory factory);
    bool hasInterfaceFile(const std::string& name) const;
    // Every registered interface file's name, in name order.
    std::vector<std::string> interfaceFileNames() const;
    // Fresh objects; empty with a log line when the file is unknown.
    std::vector<InterfaceObject> loadInterfaceFile(const std::string& name) const;
    // The screens' "last top-level object" rule, as the type asked for (nullptr when the
    // file is unknown, empty, or its last object is of another type).
    template <class T>
    std::shared_ptr<T> lastTopLevelObject(const std::string& name) const {
        auto objects = loadInterfaceFile(name);
        if (objects.empty()) return nullptr;
        if constexpr (std::is_base_of_v<View, T>) {
            return std::dynamic_pointer_cast<T>(objects.back().view);
        } else {
            return std::dynamic_pointer_cast<T>(objects.back().controller);
        }
    }

    // ---- prototype cells of one screen's table, by the screen's storyboard identifier or
    // class name and the reuse identifier.
    void registerPrototypeCell(const std::string& scope, const std::string& reuseIdentifier, ViewFactory factory);
    std::shared_ptr<View> makePrototypeCell(const std::string& scope, const std::string& reuseIdentifier) const;

    // ---- segues, by source (its storyboard identifier, else its class name) and identifier.
    void registerSegue(const std::string& source, const std::string& identifier, ScreenFactory destination,
                       SegueKind kind = SegueKind::Push);
    bool hasSegue(const ViewController& source, const std::string& identifier) const;
    // Makes the destination (same storyboard as the source), runs the source's
    // prepareForSegue, then performs the segue. False (and a log line) when unknown.
    bool performSegue(ViewController& source, const std::string& identifier, const std::any& sender) const;

    void clear();

private:
    ScreenRegistry() = default;
    struct SegueEntry {
        ScreenFactory destination;
        SegueKind kind;
    };
    const SegueEntry* findSegue(const ViewController& source, const std::string& identifier) const;

    std::map<std::pair<std::string, std::string>, ScreenFactory> screens_;
    std::map<std::string, ScreenFactory> initial_;
    std::map<std::string, InterfaceFactory> interfaceFiles_;
    std::map<std::pair<std::string, std::string>, ViewFactory> cells_;
    std::map<std::pair<std::string, std::string>, SegueEntry> segues_;
};

}  // namespace ui
