// The main thread's share of showing the camera flow's library page: the page put on screen
// with an album of one photo, and with an album of twelve, until the crop window holds the
// newest photo and every thumbnail on screen is in, then one frame drawn. The photo is
// $ZGB_BENCH_LIBRARY_PHOTO (a 48-MP progressive JPEG shows the worst case; make one with
// cjpeg -progressive), else a generated 4032 x 3024 baseline JPEG.
//
//   BM_LibraryPageMainThread/N   main_cpu_ms (CPU time of the main thread, the goal: at most
//                                100 ms for one 48-MP photo; its turns that found nothing to do
//                                while the workers decode are idle_wait_cpu_ms), wall_ms,
//                                process_cpu_ms (every thread: the decodes moved to workers
//                                are counted there), and
//                                main_ratio = main_cpu_ms / ref_cpu_ms, the reference being one
//                                screen-sized decode of the same photo on this thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "editor/CameraLibraryVC.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Jpeg.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

double libraryBenchCpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::vector<std::uint8_t> libraryBenchPhoto() {
    if (const char* path = std::getenv("ZGB_BENCH_LIBRARY_PHOTO")) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    auto ctx = gfx::Context::create({4032, 3024}, 1, true);
    for (int band = 0; band < 48; ++band) {
        ctx->setFillColor(gfx::Color::fromRGB255(40 + band * 4, 90 + (band * 7) % 120, 200 - band * 3));
        ctx->fillRect({0, band * 63.0, 4032, 63});
    }
    return gfx::Jpeg::encode(ctx->makeImage(), 0.9);
}

void BM_LibraryPageMainThread(benchmark::State& state) {
    const int photos = static_cast<int>(state.range(0));
    const auto root = std::filesystem::temp_directory_path() / ("zgb-library-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto album = root / "Pictures" / "Album";
    std::filesystem::create_directories(album);
    const std::vector<std::uint8_t> jpeg = libraryBenchPhoto();
    if (jpeg.empty()) {
        state.SkipWithError("no photo");
        return;
    }
    for (int i = 0; i < photos; ++i) {
        std::ofstream(album / ("IMG_" + std::to_string(1000 + i) + ".JPG"), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }
    base::RunLoop::bindMainThread();
    base::Settings::shared().setString("dataRoot", (root / "data").string());
    base::Settings::shared().setString("libraryFolder", (root / "Pictures").string());
    base::Settings::shared().setString("albumFolder", (root / "Pictures" / "Saved").string());

    // The reference: one screen-sized decode of the photo here.
    gfx::JpegDecodeOptions options;
    options.minWidth = 750;
    options.use = gfx::PictureUse::LibraryPhoto;
    const double ref0 = libraryBenchCpuMs(CLOCK_THREAD_CPUTIME_ID);
    benchmark::DoNotOptimize(gfx::Jpeg::decode(jpeg, options));
    const double refMs = libraryBenchCpuMs(CLOCK_THREAD_CPUTIME_ID) - ref0;

    // Once over an empty library first, so fonts and artwork are loaded outside the figures.
    {
        base::Settings::shared().setString("libraryFolder", (root / "Empty").string());
        auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
        window->setRootViewController(CameraLibraryVC::initWithFrame({0, 0, 375, 667 - 94}));
        window->makeKeyAndVisible();
        base::RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(ui::renderViewToPixels(*window, 750, 1334, true));
        base::Settings::shared().setString("libraryFolder", (root / "Pictures").string());
    }

    double mainMs = 0, idleMs = 0, wallMs = 0, processMs = 0;
    int thumbnails = 0;
    for (auto _ : state) {
        const auto wall0 = std::chrono::steady_clock::now();
        const double main0 = libraryBenchCpuMs(CLOCK_THREAD_CPUTIME_ID);
        const double process0 = libraryBenchCpuMs(CLOCK_PROCESS_CPUTIME_ID);
        auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
        auto page = CameraLibraryVC::initWithFrame({0, 0, 375, 667 - 94});
        window->setRootViewController(page);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        // Until the window has the photo and every thumbnail on screen is in.
        auto shown = [&] {
            if (!page->cropPictureVC()->originalImage()) return false;
            thumbnails = 0;
            for (const auto& cell : page->libraryCollectionView()->visibleCells()) {
                auto thumb = std::static_pointer_cast<LibraryThumbCell>(cell);
                if (!thumb->thumbImage()->image()) return false;
                ++thumbnails;
            }
            return thumbnails == photos;
        };
        // A turn that found nothing to do is the loop waiting for the workers (the window
        // host sleeps in its event wait then): its CPU is counted apart.
        double waitMs = 0;
        while (!shown()) {
            const double turn0 = libraryBenchCpuMs(CLOCK_THREAD_CPUTIME_ID);
            if (!base::RunLoop::main().runOnce(1.0)) waitMs += libraryBenchCpuMs(CLOCK_THREAD_CPUTIME_ID) - turn0;
        }
        window->layoutIfNeeded();
        gfx::Image frame = ui::renderViewToPixels(*window, 750, 1334, true);
        benchmark::DoNotOptimize(frame);
        mainMs = libraryBenchCpuMs(CLOCK_THREAD_CPUTIME_ID) - main0 - waitMs;
        idleMs = waitMs;
        processMs = libraryBenchCpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
        wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
        window.reset();
        page.reset();
        base::RunLoop::main().runUntilIdle();
    }
    state.counters["main_cpu_ms"] = mainMs;
    state.counters["idle_wait_cpu_ms"] = idleMs;
    state.counters["wall_ms"] = wallMs;
    state.counters["process_cpu_ms"] = processMs;
    state.counters["ref_cpu_ms"] = refMs;
    state.counters["main_ratio"] = refMs > 0 ? mainMs / refMs : 0;
    state.counters["thumbnails"] = thumbnails;
    std::filesystem::remove_all(root);
}
// Each iteration starts cold: thumbnails are cached by file, so one run per process.
BENCHMARK(BM_LibraryPageMainThread)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
