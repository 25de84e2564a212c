// Resident memory of the process over repeated headless tours, as `zgbcomics --headless` runs
// them (signed in with the sample account, against the in-process sample service): what the
// process holds after each tour, back at the tab bar's root. A process whose allocator keeps
// what the tours freed climbs from tour to tour; one that gives it back stays level.
// Reported: rss_first_MiB and rss_last_MiB (after the first and the last tour), climb_MiB
// (last - first) and peak_MiB, with wall and CPU time as usual.
// The program runs once per allocator setting, each in a fresh process: "kept" (glibc as it
// comes: freed memory stays with the allocator), "app" (what the app runs with:
// base::configureAllocator, and freed memory given back after a large reply buffer is
// freed) and "mapped" (every block of 1 MiB and more mapped on its own, M_MMAP_THRESHOLD).
// ZGB_BENCH_ALLOCATOR=<name> runs one; ZGB_BENCH_TOURS the count (9).
//
//   build/bench/app/bench_tour_memory
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../AllocatorRuns.h"
#include "app/AppRun.h"
#include "platform/base/ProcessMemory.h"
#include "platform/base/Settings.h"
#include "sample-service/SampleService.h"

namespace {

double tourMiB(size_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

void BM_RepeatedTours(benchmark::State& state) {
    const int tours = std::getenv("ZGB_BENCH_TOURS") ? std::atoi(std::getenv("ZGB_BENCH_TOURS")) : 9;
    auto& settings = base::Settings::shared();
    const auto root = std::filesystem::temp_directory_path() / ("zgb-tour-bench-" + std::to_string(::getpid()));
    settings.setString("dataRoot", (root / "data").string());
    sample::SampleService service(sample::ServiceOptions{settings.resourcesRoot() / "sample", {}, "127.0.0.1", 0,
                                                         [](const std::string&) {}});
    if (!service.start().ok()) {
        state.SkipWithError("the sample service did not start");
        return;
    }
    settings.setString("serviceBaseAddress", service.appBase());
    settings.setString("demoAccount", "13800000000");
    settings.setString("demoPassword", "kiru2016");
    double first = 0, last = 0;
    for (auto _ : state) {
        for (int i = 0; i < tours; ++i) {
            const auto shots = root / "shots";
            if (app::runApplication({"--headless", "--screenshots", shots.string()}) != 0) {
                state.SkipWithError("a tour failed");
                break;
            }
            last = tourMiB(base::residentBytes());
            if (i == 0) first = last;
            std::printf("tour %d: %.0f MiB resident\n", i + 1, last);
            std::fflush(stdout);
        }
    }
    state.counters["rss_first_MiB"] = first;
    state.counters["rss_last_MiB"] = last;
    state.counters["climb_MiB"] = last - first;
    state.counters["peak_MiB"] = tourMiB(base::peakResidentBytes());
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

BENCHMARK(BM_RepeatedTours)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    const std::string allocator = bench_memory::chosenAllocator();
    if (allocator.empty()) return bench_memory::runEachAllocator(argv);
    bench_memory::applyAllocator(allocator);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
