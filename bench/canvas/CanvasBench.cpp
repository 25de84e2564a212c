// The comic merge against its floor: the canvas of a 375-point screen with a 1200 x 1200 frame
// picture with alpha, 11 stickers (four turned, some mirrored) and one two-row bubble of each of
// the 8 styles, drawn into 1200 x 1200 and encoded as JPEG at 0.7, next to the bare JPEG
// encode of the same bitmap.
//
// Every figure is a ratio to the bare encode timed in the same benchmark, interleaved with
// the subject, medians of the repetitions: the machine's load moves both alike.
//   BM_MergeCanvas1200/workers:N/ahead:A
//                                  ratio = merge + encode / bare encode, wall time, with N
//                                  drawing threads (0: the app's default); cpu_ratio the same
//                                  in CPU time of every thread; ahead 1: the layer pictures
//                                  drawn before, as the editor draws them when edits end;
//                                  0: nothing drawn ahead. whole_cpu_ratio: the merge's
//                                  CPU with what was drawn ahead for it (the whole work of
//                                  one merge; cpu_ratio is the part left for the click)
//   BM_MergePhases1200             one thread, CPU time per phase: photo (bitmap, photo,
//                                  hand-over), frame, stickers and bubbles (cold: nothing
//                                  drawn ahead, ahead: the layer pictures drawn before), encode
//
//   build/bench/canvas/bench_canvas   (or ./dev bench)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "CanvasBenchFixtures.h"
#include "canvas/CanvasMerge.h"
#include "canvas/JEditView.h"
#include "canvas/JExpressionView.h"
#include "canvas/JTextFrameView.h"
#include "canvas/VidOraEditView.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Jpeg.h"
#include "platform/ui/ImageView.h"

namespace {

using namespace canvas_bench;

BenchCanvas& benchCanvas() {
    static BenchCanvas canvas;
    return canvas;
}

const gfx::Image& mergedBitmap() {
    static const gfx::Image image = canvas::mergeCanvas(*benchCanvas().canvas, 1200, 1200, {}, {1});
    return image;
}

// Only the encode is timed: the bitmap is merged before the clock starts.
double timeBareEncode() {
    const gfx::Image& bitmap = mergedBitmap();
    const auto start = Clock::now();
    auto data = gfx::Jpeg::encode(bitmap, 0.7);
    const double seconds = canvasBenchSeconds(start);
    benchmark::DoNotOptimize(data);
    return seconds;
}

std::vector<std::uint8_t> benchMergeAndEncode(VidOraEditView& canvas, int workers) {
    return canvas::mergeCanvasJpeg(canvas, 1200, 1200, 0.7, {}, {workers}).jpeg;
}

void BM_BareJpegEncode1200(benchmark::State& state) {
    const gfx::Image& bitmap = mergedBitmap();
    size_t bytes = 0;
    for (auto _ : state) {
        auto data = gfx::Jpeg::encode(bitmap, 0.7);
        bytes = data.size();
        benchmark::DoNotOptimize(data);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BareJpegEncode1200)->Unit(benchmark::kMillisecond);

// Merge + encode, each repetition beside a bare encode of its own, every merge the first of a
// new canvas over the same pictures (made before the clock starts). `ahead` 1: the layer
// pictures drawn before the clock as the editor draws them once an edit has ended
// (canvas::prepareMergePictures); 0: nothing drawn ahead (a merge right after the last edit).
void BM_MergeCanvas1200(benchmark::State& state) {
    const int workers = static_cast<int>(state.range(0));
    const bool ahead = state.range(1) != 0;
    mergedBitmap();
    benchMergeAndEncode(*benchCanvas().canvas, workers);  // threads and fonts warm
    std::vector<double> merges, encodes, mergeCpu, encodeCpu, wholeCpu;
    size_t bytes = 0;
    std::unique_ptr<BenchCanvas> fresh;
    for (auto _ : state) {
        fresh = std::make_unique<BenchCanvas>();
        VidOraEditView& canvas = *fresh->canvas;
        double aheadCpu = 0;
        if (ahead) {
            const double before = canvasBenchCpuNow();
            canvas::prepareMergePictures(canvas, 1200, 1200, {workers});
            aheadCpu = canvasBenchCpuNow() - before;
        }
        double cpu = canvasBenchCpuNow();
        encodes.push_back(timeBareEncode());
        encodeCpu.push_back(canvasBenchCpuNow() - cpu);
        cpu = canvasBenchCpuNow();
        const auto start = Clock::now();
        auto data = benchMergeAndEncode(canvas, workers);
        const double seconds = canvasBenchSeconds(start);
        mergeCpu.push_back(canvasBenchCpuNow() - cpu);
        wholeCpu.push_back(mergeCpu.back() + aheadCpu);
        merges.push_back(seconds);
        state.SetIterationTime(seconds);
        bytes = data.size();
        benchmark::DoNotOptimize(data);
    }
    const double encode = canvasBenchMedian(encodes), merge = canvasBenchMedian(merges);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["workers"] = canvas::mergeWorkerCount({workers});
    state.counters["encode_ms"] = encode * 1e3;
    state.counters["merge_ms"] = merge * 1e3;
    state.counters["ratio"] = merge / encode;
    state.counters["merge_cpu_ms"] = canvasBenchMedian(mergeCpu) * 1e3;
    state.counters["cpu_ratio"] = canvasBenchMedian(mergeCpu) / canvasBenchMedian(encodeCpu);
    state.counters["whole_cpu_ratio"] = canvasBenchMedian(wholeCpu) / canvasBenchMedian(encodeCpu);
}
BENCHMARK(BM_MergeCanvas1200)
    ->ArgNames({"workers", "ahead"})
    ->ArgsProduct({{1, 2, 4, 0}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

// Where one thread's time goes, each phase as a multiple of the bare encode, in CPU time:
// one-thread merges (no JPEG) of canvases showing part of the layers, each phase the
// difference to the merge without it, each the first merge of a new canvas. Cold: nothing drawn
// ahead; ahead: the layer pictures drawn before the clock, as the editor draws them.
void BM_MergePhases1200(benchmark::State& state) {
    const gfx::Image rahmen = CanvasBenchPictures::shared().frame;
    auto cpuMerge = [](BenchCanvas& bench) {
        const double start = canvasBenchCpuNow();
        benchmark::DoNotOptimize(canvas::mergeCanvas(*bench.canvas, 1200, 1200, {}, {1}));
        return canvasBenchCpuNow() - start;
    };
    std::vector<double> photo, frame, stickersCold, stickersAhead, bubblesCold, bubblesAhead, encode;
    for (auto _ : state) {
        double start = canvasBenchCpuNow();
        timeBareEncode();
        encode.push_back(canvasBenchCpuNow() - start);
        BenchCanvas plain;
        // The photo alone: no frame, no layers (bitmap, photo, hand-over).
        plain.canvas->setRahmenImage({});
        plain.show(BenchCanvas::Show::None);
        photo.push_back(cpuMerge(plain));
        plain.canvas->setRahmenImage(rahmen);
        const double none = cpuMerge(plain);
        frame.push_back(none - photo.back());
        for (const auto show : {BenchCanvas::Show::Stickers, BenchCanvas::Show::Bubbles}) {
            BenchCanvas cold, ahead;
            cold.show(show);
            ahead.show(show);
            canvas::prepareMergePictures(*ahead.canvas, 1200, 1200, {1});
            const double c = cpuMerge(cold) - none, a = cpuMerge(ahead) - none;
            (show == BenchCanvas::Show::Stickers ? stickersCold : bubblesCold).push_back(c);
            (show == BenchCanvas::Show::Stickers ? stickersAhead : bubblesAhead).push_back(a);
        }
    }
    const double e = canvasBenchMedian(encode);
    state.counters["encode_ms"] = e * 1e3;
    state.counters["photo"] = canvasBenchMedian(photo) / e;
    state.counters["frame"] = canvasBenchMedian(frame) / e;
    state.counters["stickers_cold"] = canvasBenchMedian(stickersCold) / e;
    state.counters["stickers_ahead"] = canvasBenchMedian(stickersAhead) / e;
    state.counters["bubbles_cold"] = canvasBenchMedian(bubblesCold) / e;
    state.counters["bubbles_ahead"] = canvasBenchMedian(bubblesAhead) / e;
    state.counters["encode"] = 1.0;
}
BENCHMARK(BM_MergePhases1200)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
