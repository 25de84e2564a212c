// The publish uploads' picture work, without sending:
//  - the multi-picture post: 1 or 9 photo-like pictures of 3000 x 3000 prepared as the
//    "add_mult_article" parts (size tier, compression loop, watermark, final encode at 1.0);
//    counters: the tier's divisor and the encodes per picture, the part bytes, the peak memory
//    beyond the inputs (VmHWM after resetting it through /proc/self/clear_refs) and the time
//    per picture over one bare quality-1.0 encode of one input ("ratio");
//  - the single-picture upload's loop on a 1200 x 1200 comic (quality steps of 0.05 until the
//    JPEG is at most 205,823 bytes, floor 0): encodes, final quality, bytes, and the loop over
//    one bare quality-1.0 encode ("ratio").
//
//   build/bench/publish/bench_publish   (or ./dev bench)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/Jpeg.h"
#include "publish/ShareUtil.h"
#include "service/JNetworkManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Smooth colour fields plus fine noise: compresses like a photo, so the tiers and the loop
// really run.
gfx::Image publishBenchPhoto(int side, unsigned seed) {
    auto bitmap = gfx::Bitmap::create(side, side);
    std::mt19937 rng(seed);
    const double phase = seed * 0.7;
    for (int y = 0; y < side; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < side; ++x) {
            const double fx = static_cast<double>(x) / side, fy = static_cast<double>(y) / side;
            const int grain = static_cast<int>(rng() % 17) - 8;
            auto ch = [&](double v) { return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v) + grain, 0, 255)); };
            const std::uint32_t r = ch(128 + 100 * std::sin(fx * 7 + fy * 3 + phase));
            const std::uint32_t g = ch(128 + 90 * std::cos(fy * 5 - fx * 2 + phase));
            const std::uint32_t b = ch(110 + 80 * std::sin((fx + fy) * 9 + phase));
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return gfx::Image(std::move(bitmap));
}

const std::vector<gfx::Image>& inputs() {
    static const std::vector<gfx::Image> pictures = [] {
        std::vector<gfx::Image> out;
        for (unsigned i = 0; i < 9; ++i) out.push_back(publishBenchPhoto(3000, i + 1));
        return out;
    }();
    return pictures;
}

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    }
    return -1;
}

// Resets the peak to the current resident size; false where the kernel does not allow it.
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return static_cast<bool>(out);
}

double secondsOf(const std::function<void()>& work, int runs = 1) {
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) work();
    return std::chrono::duration<double>(Clock::now() - start).count() / runs;
}

void BM_PrepareMultiPicturePost3000(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    const auto& pictures = inputs();
    const double bare = secondsOf([&] { benchmark::DoNotOptimize(gfx::Jpeg::encode(pictures[0], 1.0)); });
    double divisor = 0, encodes = 0, bytes = 0, peakMb = 0, perPicture = 0;
    for (auto _ : state) {
        const bool peakReset = resetPeak();
        const long before = statusKb("VmRSS");
        const auto start = Clock::now();
        divisor = encodes = bytes = 0;
        for (size_t i = 0; i < count; ++i) {
            auto prepared = ShareUtil::preparePicture(pictures[i], true, "漫画家");
            if (!prepared) {
                state.SkipWithError("a picture was not prepared");
                return;
            }
            divisor += 1 / prepared->factor;
            encodes += prepared->compressEncodes + 2;  // size class, loop, final
            bytes += static_cast<double>(prepared->jpeg.size());
            benchmark::DoNotOptimize(prepared->jpeg);
        }
        perPicture = std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(count);
        peakMb = peakReset ? static_cast<double>(statusKb("VmHWM") - before) / 1024 : -1;
    }
    state.counters["tier_divisor"] = divisor / static_cast<double>(count);
    state.counters["encodes_per_picture"] = encodes / static_cast<double>(count);
    state.counters["part_bytes"] = bytes / static_cast<double>(count);
    state.counters["peak_mb_beyond_inputs"] = peakMb;
    state.counters["bare_encode_ms"] = bare * 1000;
    state.counters["ratio"] = perPicture / bare;
}
BENCHMARK(BM_PrepareMultiPicturePost3000)->Arg(1)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SinglePictureUploadLoop1200(benchmark::State& state) {
    static const gfx::Image comic = publishBenchPhoto(1200, 42);
    const double bare = secondsOf([&] { benchmark::DoNotOptimize(gfx::Jpeg::encode(comic, 1.0)); }, 3);
    gfx::JpegFitResult last;
    const auto start = Clock::now();
    for (auto _ : state) {
        gfx::JpegFitOptions fit;
        fit.maxBytes = JNetworkManager::kUploadMaxBytes;
        fit.floorQuality = 0.0f;
        last = gfx::Jpeg::encodeToFit(comic, fit);
        benchmark::DoNotOptimize(last.data);
    }
    const double loop = std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
    state.counters["encodes"] = last.encodes;
    state.counters["final_quality"] = last.quality;
    state.counters["bytes"] = static_cast<double>(last.data.size());
    state.counters["fits"] = last.fits ? 1 : 0;
    state.counters["bare_encode_ms"] = bare * 1000;
    state.counters["ratio"] = loop / bare;
}
BENCHMARK(BM_SinglePictureUploadLoop1200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
