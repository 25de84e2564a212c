// The publish uploads' picture work, without sending:
//  - the multi-picture post: 1 or 9 photo-like pictures of 3000 x 3000 prepared as the
//    "add_mult_article" parts (size tier, compression loop, watermark, final encode at 1.0);
//    counters: the tier's divisor and the encodes per picture, the part bytes, the peak memory
//    beyond the inputs (VmHWM after resetting it through /proc/self/clear_refs) and the time
//    per picture over one bare quality-1.0 encode of one input ("ratio");
//  - the single-picture upload's loop on a 1200 x 1200 comic (quality steps of 0.05 until the
//    JPEG is at most 205,823 bytes, floor 0): encodes, final quality, bytes, and the loop over
//    one bare quality-1.0 encode ("ratio");
//  - the multi-picture editor's confirm over nine 4000 x 3000 photos, each with a sticker on
//    its canvas: arg 0 merges them all as one main-thread call did (combineVidOra, the nine
//    decoded merges kept for the form), arg 1 as the confirm does now (per picture the drawing
//    on the calling thread, then its JPEG 0.7 and a screen-wide picture from it on a worker,
//    the JPEG kept). Counters: the calling (main) thread's seconds in all and its longest
//    stretch, wall and CPU seconds, the peak memory beyond the inputs, the bytes kept;
//  - the photo editor's result, a 4000 x 3000 picture sent through a JPEG at 1.0 and back
//    (now on a worker; it was on the main thread): wall and CPU seconds;
//  - "发布" with nine 12-MP photos against one: each a 4000 x 3000 photo-like picture handed as
//    the JPEG 0.7 its merge leaves, watermarked, through ShareUtil::manyPictureUpload to the
//    fake service on loopback, from the call to the success callback. One and nine alternate,
//    three times; medians of wall and process CPU seconds, and nine over one (wall:
//    "nine_to_one_ratio", CPU: "nine_to_one_cpu_ratio"), with the tier and the part bytes.
//
//   build/bench/publish/bench_publish   (or ./dev bench)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "editor/EditPictureSubViewController.h"
#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Jpeg.h"
#include "platform/ui/Device.h"
#include "publish/ShareUtil.h"
#include "service/JNetworkManager.h"
#include "support/FakeService.h"

namespace {

using Clock = std::chrono::steady_clock;

// Smooth colour fields plus fine noise: compresses like a photo, so the tiers and the loop
// really run.
gfx::Image publishBenchPhoto(int side, unsigned seed, int height = 0) {
    const int width = side;
    if (height <= 0) height = side;
    auto bitmap = gfx::Bitmap::create(width, height);
    std::mt19937 rng(seed);
    const double phase = seed * 0.7;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < width; ++x) {
            const double fx = static_cast<double>(x) / width, fy = static_cast<double>(y) / height;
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
            encodes += prepared->encodes;  // size class (counted, or none), loop, final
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

double publishCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct PublishBenchPicture {
    gfx::Image photo;
    std::shared_ptr<EditPictureSubViewController> editor;
};

// Nine camera-sized photos, each behind a per-picture editor whose canvas holds one sticker.
std::vector<PublishBenchPicture>& nineEditedPhotos() {
    static std::vector<PublishBenchPicture> pictures = [] {
        std::vector<PublishBenchPicture> out;
        const gfx::Image sticker = gfx::Image::filled(120, 120, gfx::Color::fromRGB255(240, 80, 60));
        for (unsigned i = 0; i < 9; ++i) {
            PublishBenchPicture p;
            auto bitmap = gfx::Bitmap::create(4000, 3000);
            const gfx::Image square = publishBenchPhoto(3000, i + 1);
            for (int y = 0; y < 3000; ++y) {
                std::memcpy(bitmap->row(y), square.bitmap()->row(y), 3000 * 4);
                std::memcpy(bitmap->row(y) + 3000, square.bitmap()->row(y), 1000 * 4);
            }
            p.photo = gfx::Image(std::move(bitmap));
            p.editor = EditPictureSubViewController::creatEditPictureSubViewController();
            (void)p.editor->view();
            p.editor->setBackView({0, 0, 375, 281.25});
            p.editor->addExpressionToVidOra(sticker);
            out.push_back(std::move(p));
        }
        return out;
    }();
    return pictures;
}

void BM_ConfirmNineEditedPhotos(benchmark::State& state) {
    const bool split = state.range(0) != 0;
    auto& pictures = nineEditedPhotos();
    double mainSeconds = 0, longest = 0, wall = 0, cpu = 0, peakMb = 0, keptMb = 0;
    for (auto _ : state) {
        mainSeconds = longest = keptMb = 0;
        const bool peakReset = resetPeak();
        const long before = statusKb("VmRSS");
        const double cpu0 = publishCpuSeconds();
        const auto start = Clock::now();
        std::vector<gfx::Image> kept;
        std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> jpegs;
        const int previewWidth = static_cast<int>(ui::Device::screenSize().width * ui::Device::screenScale());
        for (auto& p : pictures) {
            const auto t0 = Clock::now();
            if (!split) {
                kept.push_back(p.editor->combineVidOra(p.photo));
                const double s = std::chrono::duration<double>(Clock::now() - t0).count();
                mainSeconds += s;
                longest = std::max(longest, s);
                continue;
            }
            gfx::Image drawn = p.editor->drawMerge(p.photo);
            const double s = std::chrono::duration<double>(Clock::now() - t0).count();
            mainSeconds += s;
            longest = std::max(longest, s);
            std::thread worker([&] {
                auto jpeg = std::make_shared<const std::vector<std::uint8_t>>(EditPictureSubViewController::mergedJpeg(drawn));
                drawn = {};
                gfx::JpegDecodeOptions options;
                options.minWidth = previewWidth;
                options.use = gfx::PictureUse::LibraryPhoto;
                kept.push_back(gfx::Jpeg::decode(*jpeg, options));
                jpegs.push_back(std::move(jpeg));
            });
            worker.join();
        }
        wall = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = publishCpuSeconds() - cpu0;
        peakMb = peakReset ? static_cast<double>(statusKb("VmHWM") - before) / 1024 : -1;
        for (const auto& picture : kept) keptMb += picture ? static_cast<double>(picture.bitmap()->byteSize()) / (1 << 20) : 0;
        for (const auto& jpeg : jpegs) keptMb += static_cast<double>(jpeg->size()) / (1 << 20);
        benchmark::DoNotOptimize(kept);
    }
    state.counters["main_thread_s"] = mainSeconds;
    state.counters["longest_main_stretch_s"] = longest;
    state.counters["wall_s"] = wall;
    state.counters["cpu_s"] = cpu;
    state.counters["peak_mb_beyond_inputs"] = peakMb;
    state.counters["kept_mb"] = keptMb;
}
BENCHMARK(BM_ConfirmNineEditedPhotos)->ArgName("split")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditedPhotoRoundTrip12MP(benchmark::State& state) {
    const gfx::Image& photo = nineEditedPhotos().front().photo;
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const double cpu0 = publishCpuSeconds();
        const auto start = Clock::now();
        const auto jpeg = photo.jpegData(1.0);
        gfx::JpegDecodeOptions options;
        options.use = gfx::PictureUse::LibraryPhoto;
        benchmark::DoNotOptimize(gfx::Jpeg::decode(jpeg, options));
        wall = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = publishCpuSeconds() - cpu0;
    }
    state.counters["wall_s"] = wall;
    state.counters["cpu_s"] = cpu;
}
BENCHMARK(BM_EditedPhotoRoundTrip12MP)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();


// Nine 12-MP photos as the multi-picture form holds them after the editor's confirm: the
// merge's JPEG 0.7 and a picture the screen's width.
const std::vector<ShareUtil::PostPicture>& twelveMegapixelPosts() {
    static const std::vector<ShareUtil::PostPicture> posts = [] {
        std::vector<ShareUtil::PostPicture> out;
        for (unsigned i = 0; i < 9; ++i) {
            const gfx::Image photo = publishBenchPhoto(4000, 100 + i, 3000);
            out.push_back({photo.scaledToSize({750, 562.5}, 1),
                           std::make_shared<const std::vector<std::uint8_t>>(gfx::Jpeg::encode(photo, 0.7))});
        }
        return out;
    }();
    return posts;
}

struct PublishRun {
    double wall = 0, cpu = 0, partBytes = 0;
    bool ok = false;
};

PublishRun publishPosts(test::FakeService& service, std::size_t count) {
    std::vector<ShareUtil::PostPicture> pictures(twelveMegapixelPosts().begin(),
                                                 twelveMegapixelPosts().begin() + static_cast<std::ptrdiff_t>(count));
    PublishRun run;
    bool done = false;
    const double cpu0 = publishCpuSeconds();
    const auto start = Clock::now();
    ShareUtil::manyPictureUpload(
        "九张照片", static_cast<int64_t>(count), 3, std::move(pictures), true, 0,
        [&](ShareUtil::Published) { done = run.ok = true; }, [&](const std::optional<base::Error>&) { done = true; });
    base::RunLoop::main().runUntil([&] { return done; }, 120.0);
    run.wall = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpu = publishCpuSeconds() - cpu0;
    const auto sent = service.lastRequest();
    for (std::size_t i = 4; i < sent.parts.size(); ++i) run.partBytes += static_cast<double>(sent.parts[i].bytes.size());
    run.partBytes /= static_cast<double>(count);
    service.clearRequests();
    return run;
}

double publishMedian(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_PublishNineTwelveMegapixelPhotos(benchmark::State& state) {
    static const std::string root = [] {
        char folder[] = "/tmp/bench-publish-XXXXXX";
        const char* made = ::mkdtemp(folder);
        return std::string(made ? made : "/tmp");
    }();
    base::Settings::shared().setString("dataRoot", root);
    test::FakeService service;
    base::Settings::shared().setString("serviceBaseAddress", service.appBase());
    service.reply("add_mult_article", test::FakeReply::text(R"({"status":true,"result":1})"));
    auto user = ZpUser::user();
    user->user_id = 7;
    user->user_nick = "漫画家";
    user->synchronize();
    (void)twelveMegapixelPosts();
    // The tier of one of them, prepared on its own.
    gfx::JpegDecodeOptions photo;
    photo.use = gfx::PictureUse::LibraryPhoto;
    const auto one = ShareUtil::preparePicture(gfx::Jpeg::decode(*twelveMegapixelPosts().front().jpeg, photo), true, "漫画家");
    std::vector<double> wall1, wall9, cpu1, cpu9;
    double partBytes = 0;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            const PublishRun a = publishPosts(service, 1);
            const PublishRun b = publishPosts(service, 9);
            if (!a.ok || !b.ok) {
                state.SkipWithError("the upload failed");
                return;
            }
            wall1.push_back(a.wall);
            cpu1.push_back(a.cpu);
            wall9.push_back(b.wall);
            cpu9.push_back(b.cpu);
            partBytes = b.partBytes;
        }
    }
    base::RunLoop::main().runUntilIdle();
    state.counters["one_wall_s"] = publishMedian(wall1);
    state.counters["one_cpu_s"] = publishMedian(cpu1);
    state.counters["nine_wall_s"] = publishMedian(wall9);
    state.counters["nine_cpu_s"] = publishMedian(cpu9);
    state.counters["nine_to_one_ratio"] = publishMedian(wall9) / publishMedian(wall1);
    state.counters["nine_to_one_cpu_ratio"] = publishMedian(cpu9) / publishMedian(cpu1);
    state.counters["tier_divisor"] = one ? 1 / one->factor : -1;
    state.counters["part_bytes"] = partBytes;
}
BENCHMARK(BM_PublishNineTwelveMegapixelPhotos)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
