// The comic merge against its floor: the canvas of a 375-point screen with a 1200 x 1200 frame
// picture with alpha, 11 stickers (four turned, some mirrored) and one two-row bubble of each of
// the 8 styles, drawn into 1200 x 1200 and encoded as JPEG at 0.7, next to the bare JPEG
// encode of the same bitmap.
//
// Every figure is a ratio to the bare encode timed in the same benchmark, interleaved with
// the subject, medians of the repetitions: the machine's load moves both alike.
//   BM_MergeCanvas1200/workers:N   ratio = merge + encode / bare encode, with N drawing threads
//   BM_MergePhases1200             one thread, per phase: photo (bitmap, photo, hand-over),
//                                  frame, stickers, bubbles, encode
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

// Merge + encode, each repetition beside a bare encode of its own.
void BM_MergeCanvas1200(benchmark::State& state) {
    BenchCanvas& bench = benchCanvas();
    const int workers = static_cast<int>(state.range(0));
    mergedBitmap();
    benchMergeAndEncode(*bench.canvas, workers);  // threads and fonts warm
    std::vector<double> merges, encodes;
    size_t bytes = 0;
    for (auto _ : state) {
        encodes.push_back(timeBareEncode());
        const auto start = Clock::now();
        auto data = benchMergeAndEncode(*bench.canvas, workers);
        const double seconds = canvasBenchSeconds(start);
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
}
BENCHMARK(BM_MergeCanvas1200)->ArgName("workers")->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Where one thread's time goes, each phase as a multiple of the bare encode.
void BM_MergePhases1200(benchmark::State& state) {
    BenchCanvas& bench = benchCanvas();
    VidOraEditView& canvas = *bench.canvas;
    const gfx::Image& merged = mergedBitmap();
    const gfx::Image rahmen = canvas.rahmenImageView()->image();
    auto scratch = gfx::Bitmap::createUninitialized(1200, 1200);
    auto timeDrawing = [&](auto&& draw) {
        std::memcpy(scratch->data(), merged.bitmap()->data(), scratch->byteSize());
        auto context = gfx::Context::wrapPixels(scratch->data(), 1200, 1200, scratch->stride(), 1.0);
        const auto start = Clock::now();
        draw(*context);
        return canvasBenchSeconds(start);
    };
    std::vector<double> photo, frame, stickers, bubbles, encode;
    for (auto _ : state) {
        encode.push_back(timeBareEncode());
        // The photo alone: no frame, no layers (bitmap, photo, hand-over).
        canvas.setRahmenImage({});
        bench.show(BenchCanvas::Show::None);
        auto start = Clock::now();
        benchmark::DoNotOptimize(canvas::mergeCanvas(canvas, 1200, 1200, {}, {1}));
        photo.push_back(canvasBenchSeconds(start));
        canvas.setRahmenImage(rahmen);
        frame.push_back(timeDrawing([&](gfx::Context& c) { c.drawImage(rahmen, gfx::Rect(0, 0, 1200, 1200)); }));
        bench.show(BenchCanvas::Show::Stickers);
        stickers.push_back(timeDrawing(
            [&](gfx::Context& c) { canvas::drawViewHierarchyInRect(*canvas.jEditView(), c, {0, 0, 1200, 1200}); }));
        bench.show(BenchCanvas::Show::Bubbles);
        bubbles.push_back(timeDrawing(
            [&](gfx::Context& c) { canvas::drawViewHierarchyInRect(*canvas.jEditView(), c, {0, 0, 1200, 1200}); }));
        bench.show(BenchCanvas::Show::All);
    }
    const double e = canvasBenchMedian(encode);
    state.counters["encode_ms"] = e * 1e3;
    state.counters["photo"] = canvasBenchMedian(photo) / e;
    state.counters["frame"] = canvasBenchMedian(frame) / e;
    state.counters["stickers"] = canvasBenchMedian(stickers) / e;
    state.counters["bubbles"] = canvasBenchMedian(bubbles) / e;
    state.counters["encode"] = 1.0;
}
BENCHMARK(BM_MergePhases1200)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
