// A storm of pictures through the web-picture loader, and a PNG with data past its rows, through
// calls that every version of the loader and the decoder has (the same file builds against
// earlier code for a figure before and after):
//
//   BM_StormOf64Pictures  64 pictures of 3000 x 2250 (26 MiB decoded each) in the loader's disk
//                         cache, asked for at once as a feed scrolled fast asks. Until every one
//                         is shown: a trivial task on the default global queue at a time (the
//                         most and the mean of their waits, ms), and the user's own 12-MP photo
//                         decoded on the main thread every 50 ms (how many, how many refused),
//                         the most of the decode budget held. Pool threads the storm started,
//                         the most busy at once, wall and CPU seconds.
//   BM_PngDataPastRows    a 16 x 16 PNG whose compressed stream goes on with `past_mb` MB more
//                         (zeros, compressed about 1000 to 1), decoded by Image::fromData: wall
//                         and CPU seconds.
//
// Every figure is one run (Iterations(1)).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageLoader.h"

namespace {

using StormClock = std::chrono::steady_clock;

double stormCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double stormSeconds(StormClock::duration d) { return std::chrono::duration<double>(d).count(); }

// A picture of bands and some noise: a PNG of a few hundred KB that takes a real decode.
std::string stormPng(int w, int h, unsigned seed) {
    auto bitmap = gfx::Bitmap::create(w, h);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = bitmap->row(y);
        const std::uint32_t band = 0xFF000000u | ((static_cast<std::uint32_t>(y / 64) * 0x10305u + seed * 0x402010u) & 0xFFFFFF);
        for (int x = 0; x < w; ++x) row[x] = (x % 97 == 0) ? (0xFF000000u | (random() & 0xFFFFFF)) : band;
    }
    const auto bytes = gfx::Image(std::move(bitmap)).pngData();
    return std::string(bytes.begin(), bytes.end());
}

void BM_StormOf64Pictures(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zgb-picture-storm-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    net::ImageLoader::Config config;
    config.cacheFolder = folder;
    auto loader = std::make_shared<net::ImageLoader>(config);
    std::vector<std::string> files;
    for (unsigned i = 0; i < 8; ++i) files.push_back(stormPng(3000, 2250, i));
    std::vector<std::string> urls;
    for (int i = 0; i < 64; ++i) {
        urls.push_back("http://127.0.0.1:9/storm/" + std::to_string(i) + ".png");
        loader->cache().storeOnDisk(urls.back(), files[static_cast<std::size_t>(i) % files.size()]);
    }
    const auto photoBytes = gfx::Image::filled(4000, 3000, gfx::Color::green()).jpegData(0.8);
    auto& loop = base::RunLoop::main();
    base::WorkerPool& pool = base::WorkerPool::shared();
    gfx::DecodeBudget& budget = gfx::DecodeBudget::shared();

    for (auto _ : state) {
        const int threadsBefore = pool.threadCount();
        std::atomic<bool> sampling{true};
        std::atomic<int> mostBusy{0};
        std::thread sampler([&] {
            while (sampling) {
                mostBusy = std::max(mostBusy.load(), pool.threadCount() - pool.idleCount());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        const double cpu0 = stormCpuSeconds();
        const auto wall0 = StormClock::now();
        int shown = 0, failed = 0;
        for (const auto& url : urls) {
            loader->load(url, {}, [&](const gfx::Image& image, const auto&, net::ImageSource) {
                ++(image ? shown : failed);
            });
        }
        // Until every picture is shown: a trivial task on the default global queue at a time
        // (its wait from being asked to running), and the user's photo shown on the main
        // thread every 50 ms (refused or not), as the user opens their library meanwhile.
        std::atomic<bool> quickRan{true};
        StormClock::time_point quickAsked, quickAt;
        double quickMost = 0, quickSum = 0;
        int quickTasks = 0, photos = 0, photosRefused = 0;
        std::size_t heldMost = 0;
        auto nextPhoto = StormClock::now();
        const auto limit = StormClock::now() + std::chrono::seconds(120);
        while (shown + failed < 64 && StormClock::now() < limit) {
            loop.runUntil([] { return false; }, 0.002);
            heldMost = std::max(heldMost, budget.inUse());
            if (quickRan) {
                if (quickTasks > 0) {
                    const double ms = stormSeconds(quickAt - quickAsked) * 1000;
                    quickMost = std::max(quickMost, ms);
                    quickSum += ms;
                }
                ++quickTasks;
                quickRan = false;
                quickAsked = StormClock::now();
                base::DispatchQueue::global()->async([&] {
                    quickAt = StormClock::now();
                    quickRan = true;
                });
            }
            if (StormClock::now() >= nextPhoto && budget.inUse() > 0) {
                gfx::DecodeError why = gfx::DecodeError::None;
                ++photos;
                if (!gfx::Image::fromData(photoBytes, 1.0, gfx::PictureUse::LibraryPhoto, &why)) ++photosRefused;
                nextPhoto = StormClock::now() + std::chrono::milliseconds(50);
            }
        }
        loop.runUntil([&] { return quickRan.load(); }, 10.0);
        const auto wall = StormClock::now() - wall0;
        const double cpu = stormCpuSeconds() - cpu0;
        sampling = false;
        sampler.join();
        state.counters["shown"] = shown;
        state.counters["pool_threads_started"] = pool.threadCount() - threadsBefore;
        state.counters["pool_most_busy"] = mostBusy.load();
        state.counters["quick_task_wait_most_ms"] = quickMost;
        state.counters["quick_task_wait_mean_ms"] = quickTasks > 1 ? quickSum / (quickTasks - 1) : 0;
        state.counters["photos"] = photos;
        state.counters["photos_refused"] = photosRefused;
        state.counters["budget_held_most_MiB"] = static_cast<double>(heldMost) / (1 << 20);
        state.counters["wall_s"] = stormSeconds(wall);
        state.counters["cpu_s"] = cpu;
    }
    loop.runUntilIdle();
    loader.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StormOf64Pictures)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same PNG writer as a file's: chunk, length, type, body, CRC.
void stormChunk(std::string& out, const char* kind, const std::string& body) {
    auto put32 = [&](std::uint32_t v) {
        for (int j = 0; j < 4; ++j) out.push_back(static_cast<char>(v >> (24 - 8 * j)));
    };
    put32(static_cast<std::uint32_t>(body.size()));
    const std::size_t start = out.size();
    out += kind;
    out += body;
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = start; i < out.size(); ++i) {
        c ^= static_cast<std::uint8_t>(out[i]);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    put32(~c);
}

// A 16 x 16 RGBA PNG whose compressed stream, after its rows, carries about `pastBytes` more
// bytes of image data: zeros, 64 MiB of them to each block of about 64 KB, in IDATs of 64 KiB.
std::string stormPastRows(std::size_t pastBytes) {
    std::string raw;
    for (int y = 0; y < 16; ++y) {
        raw.push_back(0);
        for (int x = 0; x < 16; ++x) raw += std::string{static_cast<char>(x * 16), static_cast<char>(y * 16), 'd', '\xff'};
    }
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    auto squeeze = [&](const std::string& in, int flush) {
        std::vector<Bytef> out(deflateBound(&z, static_cast<uLong>(in.size())) + 64);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        return std::string(out.begin(), out.end() - static_cast<long>(z.avail_out));
    };
    const std::string rows = squeeze(raw, Z_SYNC_FLUSH);
    const std::size_t zerosPerBlock = std::size_t{64} << 20;
    const std::string zeros = pastBytes ? squeeze(std::string(zerosPerBlock, '\0'), Z_SYNC_FLUSH) : std::string();
    const std::string end = squeeze(std::string(), Z_FINISH);
    deflateEnd(&z);
    const std::size_t repeats = pastBytes ? std::max<std::size_t>(1, pastBytes / zeros.size()) : 0;

    // Adler-32 of the rows, then of the zeros: each zero adds `a` to `b`.
    std::uint64_t a = 1, b = 0;
    for (char c : raw) a = (a + static_cast<std::uint8_t>(c)) % 65521, b = (b + a) % 65521;
    b = (b + a * ((repeats * zerosPerBlock) % 65521)) % 65521;
    std::string stream = "\x78\xda" + rows;
    for (std::size_t i = 0; i < repeats; ++i) stream += zeros;
    stream += end;
    for (int j = 0; j < 4; ++j) stream.push_back(static_cast<char>(((b << 16) | a) >> (24 - 8 * j)));

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    for (std::uint32_t v : {16u, 16u}) {
        for (int j = 0; j < 4; ++j) ihdr.push_back(static_cast<char>(v >> (24 - 8 * j)));
    }
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    stormChunk(png, "IHDR", ihdr);
    for (std::size_t at = 0; at < stream.size(); at += 65536) stormChunk(png, "IDAT", stream.substr(at, 65536));
    stormChunk(png, "IEND", "");
    return png;
}

void BM_PngDataPastRows(benchmark::State& state) {
    const std::string png = stormPastRows(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        const double cpu0 = stormCpuSeconds();
        const auto wall0 = StormClock::now();
        const gfx::Image picture = gfx::Image::fromData(png);
        const auto wall = StormClock::now() - wall0;
        const double cpu = stormCpuSeconds() - cpu0;
        if (!picture || picture.pixelWidth() != 16 || picture.pixelARGB(15, 15) != 0xFFF0F064u) {
            state.SkipWithError("not the 16 x 16 picture");
        }
        state.counters["file_MB"] = static_cast<double>(png.size()) / 1e6;
        state.counters["wall_s"] = stormSeconds(wall);
        state.counters["cpu_s"] = cpu;
    }
}
BENCHMARK(BM_PngDataPastRows)->ArgName("past_mb")->Arg(0)->Arg(2)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
