// Start-up to the first frame, in the process as `zgbcomics` runs it: the application launched
// with AppDelegate (no network: the splash check returns at once), one turn of the run loop,
// and the screen drawn at scale 2 on the 375 x 667 profile, as a window's first frame is.
//   BM_FirstFrameWelcome   a first start: the welcome pages (named pictures not yet decoded)
//   BM_FirstFrameTabBar    a later start: the root tab bar
// Each repetition times the reference beside the subject (one PNG decode of a 750 x 1334
// welcome page), interleaved, and the figures are medians: `ratio` = first frame / decode on
// the wall clock, `cpu_ratio` the same in process CPU time (every thread).
//
//   build/bench/app/bench_app   (or ./dev bench)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppDelegate.h"
#include "app/AppScreens.h"
#include "app/ZPTabBarController.h"
#include "kit/Utility.h"
#include "model/AppState.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/SourceTree.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

struct AppBenchTimes {
    double wall = 0;
    double cpu = 0;
};

double appBenchProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F>
AppBenchTimes appBenchTime(F&& work) {
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = appBenchProcessCpu();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count(), appBenchProcessCpu() - cpu0};
}

double appBenchMedian(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The reference: one welcome page decoded from its file.
AppBenchTimes appBenchPageDecode() {
    static const auto file = base::bundledResourcesRoot() / "app" / "welcome_screen_0@2x.png";
    return appBenchTime([] { benchmark::DoNotOptimize(gfx::Image::fromFile(file)); });
}

// A fresh process's state: settings over a data root of its own, no saved defaults, no named
// picture decoded yet, nothing queued.
void appBenchFreshProcess(const std::filesystem::path& root, bool seenWelcome) {
    base::RunLoop::main().runUntilIdle(10);
    ui::Application::shared().terminate();
    base::RunLoop::main().reset();
    base::NotificationCenter::defaultCenter().reset();
    base::runResetHooks();
    AppState::resetShared();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    auto settings = std::make_shared<base::Settings>();
    settings->setString("dataRoot", root.string());
    settings->setString("libraryFolder", (root / "Pictures").string());  // not the user's own
    // Nothing listens there: a request fails at once and never waits.
    settings->setString("serviceBaseAddress", "http://127.0.0.1:9/app/");
    base::Settings::install(settings);
    base::UserDefaults::setStandard(nullptr);
    gfx::Image::clearNamedCache();
    if (seenWelcome) {
        base::UserDefaults::standard().setString(AppDelegate::kCurrentVersionKey, AppDelegate::currentVersionText());
        Utility::setNotFirstLaunch(ZPTabBarController::kGuideFlag);
        base::UserDefaults::standard().synchronize();
    }
}

void appBenchFirstFrame(benchmark::State& state, bool seenWelcome) {
    base::RunLoop::bindMainThread();
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    net::Reachability::shared().setOverride(false);
    const auto root = std::filesystem::temp_directory_path() / ("zgb-app-bench-" + std::to_string(::getpid()));
    app::registerAllScreens();
    std::vector<double> wall, cpu, decodeWall, decodeCpu;
    for (auto _ : state) {
        const AppBenchTimes decode = appBenchPageDecode();
        decodeWall.push_back(decode.wall);
        decodeCpu.push_back(decode.cpu);
        appBenchFreshProcess(root, seenWelcome);
        const AppBenchTimes frame = appBenchTime([] {
            ui::Application::shared().launch(std::make_shared<AppDelegate>(), nlohmann::json::object());
            base::RunLoop::main().runOnce(0);
            benchmark::DoNotOptimize(ui::snapshotScreen({375, 667}, 2));
        });
        state.SetIterationTime(frame.wall);
        wall.push_back(frame.wall);
        cpu.push_back(frame.cpu);
    }
    appBenchFreshProcess(root, false);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    gfx::TextMeasurer::setCurrent(nullptr);
    const double w = appBenchMedian(wall), c = appBenchMedian(cpu);
    const double dw = appBenchMedian(decodeWall), dc = appBenchMedian(decodeCpu);
    state.counters["first_frame_ms"] = w * 1e3;
    state.counters["first_frame_cpu_ms"] = c * 1e3;
    state.counters["page_decode_ms"] = dw * 1e3;
    state.counters["ratio"] = dw > 0 ? w / dw : 0;
    state.counters["cpu_ratio"] = dc > 0 ? c / dc : 0;
}

void BM_FirstFrameWelcome(benchmark::State& state) { appBenchFirstFrame(state, false); }
BENCHMARK(BM_FirstFrameWelcome)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_FirstFrameTabBar(benchmark::State& state) { appBenchFirstFrame(state, true); }
BENCHMARK(BM_FirstFrameTabBar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
