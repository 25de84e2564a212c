#include "platform/ui/ScreenshotTour.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>

#include "platform/base/Clock.h"
#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Png.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Control.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

ScreenshotTour::ScreenshotTour(DesktopHost& host, std::filesystem::path folder, double scale)
    : host_(host), folder_(std::move(folder)), scale_(scale) {}

void ScreenshotTour::addStep(std::string name, Action action, Stage stage) {
    std::string label = "tour stop " + name;
    steps_.push_back({std::move(name), std::move(action), stage, true, std::move(label)});
}

void ScreenshotTour::addMove(std::string name, Action action, Stage stage) {
    std::string label = "tour move " + name;
    steps_.push_back({std::move(name), std::move(action), stage, false, std::move(label)});
}

bool ScreenshotTour::fail(std::string reason) {
    missReason_ = std::move(reason);
    missLeftOut_ = false;
    return false;
}

bool ScreenshotTour::leaveOut(std::string reason) {
    missReason_ = std::move(reason);
    missLeftOut_ = true;
    return false;
}

namespace {

// An alert of an earlier stop that is still on the screen, as its words: it would cover the
// picture. Empty when none is.
std::string tourLeftoverAlert(const std::vector<std::weak_ptr<AlertView>>& before) {
    for (const auto& weak : before) {
        auto alert = weak.lock();
        if (!alert || !alert->isVisible()) continue;
        std::string words = alert->title();
        if (!words.empty() && !alert->message().empty()) words += ": ";
        return "the alert \"" + words + alert->message() + "\" an earlier stop left covers it";
    }
    return {};
}

}  // namespace

bool ScreenshotTour::runSteps(Stage stage, std::string* error) {
    for (auto& step : steps_) {
        if (step.stage != stage) continue;
        std::vector<std::weak_ptr<AlertView>> alertsBefore;
        for (const auto& alert : AlertView::visibleAlerts()) alertsBefore.push_back(alert);
        missReason_.clear();
        missLeftOut_ = false;
        bool done = false;
        {
            // What the stop does itself, as a person's tap would (the loop's turns it runs
            // are units of their own).
            base::TurnWatch::Unit unit(base::RunLoop::main().turnWatch(), base::TurnSource{step.label.c_str(), nullptr});
            done = step.action(*this);
        }
        if (done && missReason_.empty() && step.pictured) {
            settle();
            missReason_ = tourLeftoverAlert(alertsBefore);
        }
        if (!done && missReason_.empty()) {
            missReason_ = step.pictured ? "its screen did not come up" : "it did not get there";
        }
        if (!missReason_.empty()) {
            (missLeftOut_ ? leftOut_ : failed_).push_back({step.name, missReason_});
            base::Log::line("headless: stop " + step.name + (missLeftOut_ ? " left out: " : " not pictured: ") + missReason_);
            continue;
        }
        if (step.pictured && !shoot(step.name, error)) return false;
    }
    return true;
}

void ScreenshotTour::settle() {
    using Real = std::chrono::steady_clock;
    auto& loop = base::RunLoop::main();
    auto& clock = base::Clock::shared();
    // Timers are waited for on the clock; replies and pictures arrive in real time whatever the
    // clock says, so waiting for them has a real limit of its own.
    const double until = clock.now() + settleSeconds;
    const auto deadline = Real::now() + std::chrono::duration_cast<Real::duration>(std::chrono::duration<double>(settleSeconds));
    for (;;) {
        const double left = std::chrono::duration<double>(deadline - Real::now()).count();
        if (left <= 0) break;
        loop.runUntilIdle(left);
        const double wait = loop.nextFireDate() - clock.now();
        if (wait > kQuietSeconds || clock.now() + wait > until) break;
        if (clock.isManual()) {
            loop.advance(std::max(wait, 0.001));
        } else {
            loop.runOnce(std::max(wait, 0.0));
        }
    }
    base::TurnWatch::Unit unit(loop.turnWatch(), base::TurnSource{"layout", nullptr});
    Window::layoutAll();
}

bool ScreenshotTour::waitUntil(const std::function<bool()>& done, double seconds) {
    auto& loop = base::RunLoop::main();
    auto& clock = base::Clock::shared();
    const double until = clock.now() + seconds;
    settle();
    while (!done() && clock.now() < until) {
        if (clock.isManual()) {
            loop.advance(kWaitStep);
        } else {
            loop.runOnce(kWaitStep);
        }
        settle();
    }
    return done();
}

void ScreenshotTour::tapAt(gfx::Point location) {
    host_.handleEvent(HostEvent::pointer(HostEvent::Type::PointerDown, location));
    host_.handleEvent(HostEvent::pointer(HostEvent::Type::PointerUp, location));
}

bool ScreenshotTour::tapView(const View& view) {
    Window* window = view.window();
    if (!window) return false;
    const gfx::Point inWindow = view.convertRectToView(view.bounds(), nullptr).center();
    tapAt({inWindow.x + window->frame().x(), inWindow.y + window->frame().y()});
    return true;
}

bool ScreenshotTour::shoot(const std::string& name, std::string* error) {
    const std::filesystem::path file = folder_ / (name + ".png");
    gfx::Image picture;
    {
        // The screen drawn, as a window's frame is (the picture's encoding is the tour's own
        // work, not the app's).
        base::TurnWatch::Unit unit(base::RunLoop::main().turnWatch(), base::TurnSource{"frame", nullptr});
        picture = snapshotScreen(host_.screenSize(), scale_);
    }
    // Fast compression: screenshots are looked at and thrown away, not kept small.
    const auto png = gfx::Png::encode(picture, gfx::PngCompression::Fast);
    std::error_code ec;
    if (png.empty() || !base::FileManager::writeAtomically(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), 0644, &ec)) {
        if (error) *error = "cannot write " + file.string() + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    written_.push_back(file);
    return true;
}

TabBarController* ScreenshotTour::findTabBarController() {
    Window* window = Window::keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    std::deque<ViewController*> pending{window->rootViewController().get()};
    while (!pending.empty()) {
        ViewController* c = pending.front();
        pending.pop_front();
        if (auto* tabs = dynamic_cast<TabBarController*>(c)) return tabs;
        for (const auto& child : c->childViewControllers()) pending.push_back(child.get());
    }
    return nullptr;
}

void ScreenshotTour::removeEarlierPictures() {
    const auto list = base::FileManager::readFile(folder_ / kListName, 1 << 20);
    if (!list) return;
    size_t start = 0;
    while (start < list->size()) {
        size_t end = list->find('\n', start);
        if (end == std::string::npos) end = list->size();
        const std::string name = list->substr(start, end - start);
        start = end + 1;
        // Only plain picture names of this folder: a damaged list removes nothing else.
        if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || !name.ends_with(".png")) continue;
        base::FileManager::removeItem(folder_ / name);
    }
}

bool ScreenshotTour::writeList(std::string* error) {
    std::string list;
    for (const auto& file : written_) list += file.filename().string() + "\n";
    std::error_code ec;
    if (base::FileManager::writeAtomically(folder_ / kListName, list, 0644, &ec)) return true;
    if (error) *error = "cannot write " + (folder_ / kListName).string() + (ec ? ": " + ec.message() : std::string());
    return false;
}

bool ScreenshotTour::run(std::string* error) {
    // First, so the start-up figure counts the app's own work, not the tidying of the folder.
    drawFirstFrame();
    std::error_code ec;
    if (!base::FileManager::createDirectory(folder_, 0755, &ec)) {
        if (error) *error = "cannot make " + folder_.string() + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    removeEarlierPictures();
    const bool ok = walk(error);
    if (!writeList(ok ? error : nullptr) || !ok) return false;
    if (!leftOut_.empty()) {
        // One line for what the run's circumstances left out, by reason.
        std::vector<std::pair<std::string, size_t>> reasons;
        for (const auto& miss : leftOut_) {
            auto it = std::find_if(reasons.begin(), reasons.end(), [&](const auto& r) { return r.first == miss.reason; });
            if (it == reasons.end()) reasons.emplace_back(miss.reason, 1);
            else ++it->second;
        }
        std::string line = "headless: " + std::to_string(leftOut_.size()) + (leftOut_.size() == 1 ? " stop" : " stops") + " left out (";
        for (size_t i = 0; i < reasons.size(); ++i) {
            line += (i ? "; " : "") + reasons[i].first + ": " + std::to_string(reasons[i].second);
        }
        base::Log::line(line + ")");
    }
    if (failed_.empty()) return true;
    if (error) {
        *error = std::to_string(failed_.size()) + (failed_.size() == 1 ? " stop" : " stops") + " not pictured:";
        for (const auto& miss : failed_) *error += " " + miss.name + " (" + miss.reason + ")" + (&miss == &failed_.back() ? "" : ",");
        *error += "; the " + std::to_string(written_.size()) + " pictures taken are in " + folder_.string();
    }
    return false;
}

void ScreenshotTour::drawFirstFrame() {
    // What a window shows first: one turn of the loop after the launch, laid out and drawn.
    host_.step(0);
    // Drawn as a window's frame is, into a surface of its own (no picture is made of it).
    if (auto frame = gfx::Context::create(host_.screenSize(), scale_, true)) {
        frame->setFillColor(gfx::Color::black());
        frame->fillRect(gfx::Rect(0, 0, host_.screenSize().width, host_.screenSize().height));
        Window::layoutAll();
        for (auto* window : Window::windows()) window->layer()->render(*frame);
    }
    // One figure for start-up work: process start to the first frame drawn (not to the first
    // picture, which waits for the screen to settle).
    base::Log::line("headless: first frame " + std::to_string(std::lround(base::secondsSinceProcessStart() * 1000)) +
                    " ms after start");
    // The run's longest turn is counted from here: start-up has its own figure above.
    base::RunLoop::main().turnWatch().reset();
}

bool ScreenshotTour::walk(std::string* error) {
    settle();
    if (!shoot("first", error)) return false;
    if (!runSteps(Stage::BeforeTabs, error)) return false;
    if (TabBarController* tabs = findTabBarController()) {
        const size_t count = tabs->tabBar()->itemViews().size();
        for (size_t i = 0; i < count; ++i) {
            // Found again each time: a tap may rebuild the bar's items.
            tabs = findTabBarController();
            if (!tabs || i >= tabs->tabBar()->itemViews().size()) break;
            tapView(*tabs->tabBar()->itemViews()[i]);
            settle();
            if (!shoot("tab-" + std::to_string(i + 1), error)) return false;
            if (afterTab_) {
                {
                    base::TurnWatch::Unit unit(base::RunLoop::main().turnWatch(), base::TurnSource{"tour after a tab", nullptr});
                    afterTab_(*this, i);
                }
                settle();
            }
        }
    }
    return runSteps(Stage::AfterTabs, error);
}

}  // namespace ui
