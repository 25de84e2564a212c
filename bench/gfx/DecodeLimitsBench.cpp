// Hostile and large pictures through the decoders, as they arrive from the service:
//
//   BM_HostilePngEightAtOnce     a 10,000 x 10,000 PNG of about 390 KB, decoded by eight threads at
//                                once (eight cells showing one address): pictures given, peak
//                                resident memory beyond the start (VmHWM after clear_refs)
//   BM_LargePicturesEightAtOnce  eight 4096 x 4096 JPEGs (the largest a shown picture may be),
//                                baseline (arg 0) or progressive (arg 1), at once: the same
//                                figures and the decode budget's high-water mark
//   BM_ScanBomb                  a progressive JPEG whose last scan is sent 490 more times (just
//                                under the library's 500-scan limit), of a flat picture (arg 0:
//                                its scans are a few bytes each) or a photo-like one (arg 1), at
//                                4096 x 4096 (what a shown picture may be) or 4096 x 2048 (the
//                                splash's cap): wall and CPU seconds, seconds per megabyte of
//                                file, and the ratio to a decode of the same picture without the
//                                repeats timed in the same run
//
// Each has an "earlier" arg (1): the decode as it was before the caps — libpng's reader with no
// cap but 100 MP, TurboJPEG with its 500-scan limit only — so before and after stand side by side
// in one run.
//
// Every figure is one run (Iterations(1)); run it under a memory limit, e.g.
//   (ulimit -v 6000000; build/bench/gfx/bench_gfx --benchmark_filter='Hostile|Large|Bomb')
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/DecodeBudget.h"

namespace {

using LimitsClock = std::chrono::steady_clock;
using LimitsBytes = std::vector<std::uint8_t>;

double limitsCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long limitsStatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    }
    return -1;
}

// Resets the peak to the current resident size; false where the kernel does not allow it.
bool limitsResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return static_cast<bool>(out);
}

struct LimitsPngSink {
    LimitsBytes bytes;
};

void limitsPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<LimitsPngSink*>(png_get_io_ptr(png));
    sink->bytes.insert(sink->bytes.end(), data, data + length);
}

void limitsPngFlush(png_structp) {}

// 10,000 x 10,000 RGB, all black, written row by row: a few hundred kilobytes.
const LimitsBytes& limitsHostilePng() {
    static const LimitsBytes bytes = [] {
        LimitsPngSink sink;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        std::vector<png_byte> row(10000 * 3, 0);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            return LimitsBytes{};
        }
        png_set_write_fn(png, &sink, limitsPngWrite, limitsPngFlush);
        png_set_IHDR(png, info, 10000, 10000, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, 0, PNG_FILTER_NONE);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        for (int y = 0; y < 10000; ++y) png_write_row(png, row.data());
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return std::move(sink.bytes);
    }();
    return bytes;
}

// Smooth colour fields plus grain (`grain` levels either way): compresses like a photo.
gfx::Image limitsPhoto(int w, int h, int grain) {
    auto bitmap = gfx::Bitmap::create(w, h);
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < w; ++x) {
            const double fx = static_cast<double>(x) / w, fy = static_cast<double>(y) / h;
            const int g = grain ? static_cast<int>(rng() % static_cast<unsigned>(2 * grain + 1)) - grain : 0;
            auto ch = [&](double v) { return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v) + g, 0, 255)); };
            const std::uint32_t r = ch(128 + 100 * std::sin(fx * 7 + fy * 3));
            const std::uint32_t gr = ch(128 + 90 * std::cos(fy * 5 - fx * 2));
            const std::uint32_t b = ch(110 + 80 * std::sin((fx + fy) * 9));
            row[x] = 0xFF000000u | (r << 16) | (gr << 8) | b;
        }
    }
    return gfx::Image(std::move(bitmap));
}

LimitsBytes limitsJpeg(const gfx::Image& image, int quality, bool progressive) {
    tjhandle h = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(h, image.bitmap()->data(), image.pixelWidth(), image.bitmap()->stride(),
                               image.pixelHeight(), TJPF_BGRA, &jpeg, &size, TJSAMP_420, quality,
                               progressive ? TJFLAG_PROGRESSIVE : 0);
    LimitsBytes out;
    if (rc == 0) out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(h);
    return out;
}

LimitsBytes limitsRepeatLastScan(LimitsBytes jpeg, int repeats) {
    std::size_t sos = jpeg.size() - 2;
    while (sos > 0 && !(jpeg[sos] == 0xFF && jpeg[sos + 1] == 0xDA)) --sos;
    jpeg.erase(jpeg.end() - 2, jpeg.end());
    const LimitsBytes scan(jpeg.begin() + static_cast<long>(sos), jpeg.end());
    jpeg.reserve(jpeg.size() + scan.size() * static_cast<std::size_t>(repeats) + 2);
    for (int i = 0; i < repeats; ++i) jpeg.insert(jpeg.end(), scan.begin(), scan.end());
    jpeg.push_back(0xFF);
    jpeg.push_back(0xD9);
    return jpeg;
}

// The earlier decoders: a picture's pixels, or nothing, with no cap below 100 MP and no budget.
bool limitsEarlierPng(const LimitsBytes& data) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data.data(), data.size())) return false;
    if (static_cast<std::int64_t>(img.width) * img.height > 100'000'000) {
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(img.width) * img.height * 4);
    const bool ok = png_image_finish_read(&img, nullptr, pixels.data(), static_cast<int>(img.width * 4), nullptr) != 0;
    png_image_free(&img);
    benchmark::DoNotOptimize(pixels.data());
    return ok;
}

bool limitsEarlierJpeg(const LimitsBytes& data) {
    tjhandle h = tjInitDecompress();
    int w = 0, ht = 0, subsamp = 0, colorspace = 0;
    bool ok = tjDecompressHeader3(h, data.data(), static_cast<unsigned long>(data.size()), &w, &ht, &subsamp,
                                  &colorspace) == 0 &&
              static_cast<std::int64_t>(w) * ht <= 100'000'000;
    if (ok) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(ht) * 4);
        ok = tjDecompress2(h, data.data(), static_cast<unsigned long>(data.size()), pixels.data(), w, w * 4, ht,
                           TJPF_BGRA, TJFLAG_LIMITSCANS) == 0;
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(h);
    return ok;
}

bool limitsDecode(const LimitsBytes& data, bool earlier) {
    if (!earlier) return static_cast<bool>(gfx::Image::fromData(data));
    return data.size() > 1 && data[0] == 0x89 ? limitsEarlierPng(data) : limitsEarlierJpeg(data);
}

// `threads` decodes of `data` at once; counters for the pictures given and memory.
void limitsDecodeAtOnce(benchmark::State& state, const LimitsBytes& data, int threads, bool earlier) {
    int pictures = 0;
    double peakMb = -1, seconds = 0, cpu = 0;
    for (auto _ : state) {
        gfx::DecodeBudget::shared().resetHighWater();
        const bool reset = limitsResetPeak();
        const long before = limitsStatusKb("VmRSS");
        const double cpu0 = limitsCpuSeconds();
        const auto start = LimitsClock::now();
        std::vector<int> given(static_cast<std::size_t>(threads), 0);
        std::vector<std::thread> running;
        for (int i = 0; i < threads; ++i) {
            running.emplace_back([&data, &given, i, earlier] {
                given[static_cast<std::size_t>(i)] = limitsDecode(data, earlier) ? 1 : 0;
            });
        }
        for (auto& t : running) t.join();
        seconds = std::chrono::duration<double>(LimitsClock::now() - start).count();
        cpu = limitsCpuSeconds() - cpu0;
        peakMb = reset ? static_cast<double>(limitsStatusKb("VmHWM") - before) / 1024 : -1;
        pictures = 0;
        for (int g : given) pictures += g;
    }
    state.counters["file_kb"] = static_cast<double>(data.size()) / 1024;
    state.counters["pictures"] = pictures;
    state.counters["peak_mb_beyond_start"] = peakMb;
    state.counters["wall_s"] = seconds;
    state.counters["cpu_s"] = cpu;
    state.counters["budget_high_mb"] = static_cast<double>(gfx::DecodeBudget::shared().highWater()) / (1 << 20);
}

void BM_HostilePngEightAtOnce(benchmark::State& state) {
    if (limitsHostilePng().empty()) {
        state.SkipWithError("the PNG was not written");
        return;
    }
    limitsDecodeAtOnce(state, limitsHostilePng(), 8, state.range(0) != 0);
}
BENCHMARK(BM_HostilePngEightAtOnce)->ArgName("earlier")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargePicturesEightAtOnce(benchmark::State& state) {
    const LimitsBytes jpeg = limitsJpeg(limitsPhoto(4096, 4096, 4), 85, state.range(0) != 0);
    limitsDecodeAtOnce(state, jpeg, 8, state.range(1) != 0);
}
BENCHMARK(BM_LargePicturesEightAtOnce)
    ->ArgNames({"progressive", "earlier"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ScanBomb(benchmark::State& state) {
    const bool photo = state.range(0) != 0;
    const int height = static_cast<int>(state.range(1));
    const bool earlier = state.range(2) != 0;
    const gfx::Image source =
        photo ? limitsPhoto(4096, height, 3) : gfx::Image::filled(4096, height, gfx::Color::fromRGB255(90, 140, 200));
    const LimitsBytes regular = limitsJpeg(source, photo ? 80 : 90, true);
    const LimitsBytes bomb = limitsRepeatLastScan(regular, 490);
    double bombSeconds = 0, bombCpu = 0, regularSeconds = 0;
    bool refused = false;
    for (auto _ : state) {
        auto start = LimitsClock::now();
        benchmark::DoNotOptimize(gfx::Image::fromData(regular));
        regularSeconds = std::chrono::duration<double>(LimitsClock::now() - start).count();
        const double cpu0 = limitsCpuSeconds();
        start = LimitsClock::now();
        refused = !limitsDecode(bomb, earlier);
        bombSeconds = std::chrono::duration<double>(LimitsClock::now() - start).count();
        bombCpu = limitsCpuSeconds() - cpu0;
    }
    const double mb = static_cast<double>(bomb.size()) / (1 << 20);
    state.counters["file_mb"] = mb;
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["bomb_wall_s"] = bombSeconds;
    state.counters["bomb_cpu_s"] = bombCpu;
    state.counters["s_per_mb"] = bombSeconds / mb;
    state.counters["regular_ms"] = regularSeconds * 1000;
    state.counters["ratio"] = bombSeconds / regularSeconds;
}
BENCHMARK(BM_ScanBomb)
    ->ArgNames({"photo", "height", "earlier"})
    ->Args({0, 4096, 1})
    ->Args({0, 4096, 0})
    ->Args({1, 4096, 1})
    ->Args({1, 4096, 0})
    ->Args({0, 2048, 1})
    ->Args({0, 2048, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
