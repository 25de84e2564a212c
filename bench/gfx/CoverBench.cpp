// Covers of a 12-MP camera photo (4000 x 3000, a JPEG at quality 0.9): Image::fromDataCovering
// for a square of `cover` device pixels (200: a grid's cell, 400 and 750: a feed's picture at
// two and three pixels a point, 1200: a merge), decode after decode as a feed's cells get them,
// each dropped before the next. Through calls every version has, so the same file builds
// against earlier code for a figure before and after.
//
// The reference, timed alternately with it on the same thread: libjpeg-turbo's own decode at
// the DCT scale ours picks (the smallest k/8 that still covers) into memory taken from the
// allocator and given back, as any decode does. Only this thread's CPU is timed (user and
// system: a fresh page's clearing lands on the thread that touches it first).
//
// Counters: cpu_ms and ref_cpu_ms (medians), ratio (the two), faults (fresh memory pages this
// thread touched a cover, median), kept (the cover's width in pixels).
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"

namespace {

double coverThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long coverThreadFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

double coverMedian(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Smooth colour fields plus a little grain: compresses like a photo, not like noise or flat colour.
const std::vector<std::uint8_t>& coverPhotoJpeg() {
    static const std::vector<std::uint8_t> data = [] {
        constexpr int w = 4000, h = 3000;
        auto bitmap = gfx::Bitmap::create(w, h);
        std::mt19937 rng(7);
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = bitmap->row(y);
            for (int x = 0; x < w; ++x) {
                const double fx = static_cast<double>(x) / w, fy = static_cast<double>(y) / h;
                const int grain = static_cast<int>(rng() % 9) - 4;
                auto ch = [&](double v) {
                    return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v) + grain, 0, 255));
                };
                const std::uint32_t r = ch(128 + 100 * std::sin(fx * 7 + fy * 3));
                const std::uint32_t g = ch(128 + 90 * std::cos(fy * 5 - fx * 2));
                const std::uint32_t b = ch(110 + 80 * std::sin((fx + fy) * 9));
                row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
        return gfx::Jpeg::encode(gfx::Image(std::move(bitmap)), 0.9);
    }();
    return data;
}

// The smallest k/8 of w x h whose sides both reach `side` (the cover's own rule, scaled down by
// the larger of the two sides' ratios).
int coverDctEighths(int w, int h, int side) {
    int k = 8;
    while (k > 1 && (w * (k - 1) + 7) / 8 >= side && (h * (k - 1) + 7) / 8 >= side) --k;
    return k;
}

double coverReferenceDecode(const std::vector<std::uint8_t>& data, int eighths) {
    const double start = coverThreadCpuSeconds();
    tjhandle h = tjInitDecompress();
    int w = 0, ht = 0, subsamp = 0, colorspace = 0;
    tjDecompressHeader3(h, data.data(), static_cast<unsigned long>(data.size()), &w, &ht, &subsamp, &colorspace);
    const int sw = (w * eighths + 7) / 8, sh = (ht * eighths + 7) / 8;
    auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(sw) * sh * 4));
    tjDecompress2(h, data.data(), static_cast<unsigned long>(data.size()), pixels, sw, sw * 4, sh, TJPF_BGRA, 0);
    benchmark::DoNotOptimize(pixels[static_cast<std::size_t>(sw) * sh * 2]);
    std::free(pixels);
    tjDestroy(h);
    return coverThreadCpuSeconds() - start;
}

void BM_CoverOf12MpPhoto(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const auto& data = coverPhotoJpeg();
    const int eighths = coverDctEighths(4000, 3000, side);
    std::vector<double> ours, reference, faults;
    int kept = 0;
    for (auto _ : state) {
        reference.push_back(coverReferenceDecode(data, eighths));
        const long faults0 = coverThreadFaults();
        const double start = coverThreadCpuSeconds();
        {
            const auto cover = gfx::Image::fromDataCovering(data, {side, side});
            kept = cover.pixelWidth();
            benchmark::DoNotOptimize(cover);
        }
        ours.push_back(coverThreadCpuSeconds() - start);
        faults.push_back(static_cast<double>(coverThreadFaults() - faults0));
    }
    const double cpu = coverMedian(ours), ref = coverMedian(reference);
    state.counters["cpu_ms"] = cpu * 1e3;
    state.counters["ref_cpu_ms"] = ref * 1e3;
    state.counters["ratio"] = ref > 0 ? cpu / ref : 0;
    state.counters["faults"] = coverMedian(faults);
    state.counters["kept"] = kept;
}
BENCHMARK(BM_CoverOf12MpPhoto)->ArgName("cover")->Arg(200)->Arg(400)->Arg(750)->Arg(1200)->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
