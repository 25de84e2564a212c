#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

// Screens for controller tests: each writes what happens to it into a shared log as
// "<name>.<event>", so a test can compare whole orders with a table.
namespace screen_test {

struct ScreenLog {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
    std::vector<std::string> take() {
        auto out = std::move(lines);
        lines.clear();
        return out;
    }
};

class LogScreen : public ui::ViewController {
public:
    LogScreen(std::string name, std::shared_ptr<ScreenLog> log) : name_(std::move(name)), log_(std::move(log)) {
        setTitle(name_);
    }
    const std::string& name() const { return name_; }
    // Runs after viewDidLoad (screens build their children there).
    std::function<void(LogScreen&)> onLoad;
    bool hidesStatusBar = false;

    void viewDidLoad() override {
        log_->add(name_ + ".load");
        if (onLoad) onLoad(*this);
    }
    void viewWillAppear(bool) override { log_->add(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_->add(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->add(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->add(name_ + ".didDisappear"); }
    bool prefersStatusBarHidden() const override { return hidesStatusBar; }
    const char* typeName() const override { return "LogScreen"; }

private:
    std::string name_;
    std::shared_ptr<ScreenLog> log_;
};

struct ScreenFixture : ::testing::Test {
    std::shared_ptr<ScreenLog> log = std::make_shared<ScreenLog>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));

    void SetUp() override { window->makeKeyAndVisible(); }

    std::shared_ptr<LogScreen> screen(const std::string& name) { return std::make_shared<LogScreen>(name, log); }
    static void settle() { base::RunLoop::main().runUntilIdle(); }
    static void advance(double seconds) { base::RunLoop::main().advance(seconds); }
    // Shows `root` as the window's root and lets it appear; the log starts empty.
    void show(const std::shared_ptr<ui::ViewController>& root) {
        window->setRootViewController(root);
        settle();
        log->take();
    }
    void tap(gfx::Point p) {
        window->touchBegan(p);
        window->touchEnded(p);
    }
    // Taps the middle of `view` through the window.
    void tapView(const ui::View& view) { tap(view.convertRectToView(view.bounds(), nullptr).center()); }
};

}  // namespace screen_test
