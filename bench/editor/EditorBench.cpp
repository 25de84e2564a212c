// The single-picture editor's comic merge against its floor: the editor's 375-point canvas
// over a photo-like 1200 x 1200 picture with the frame "frame_16.png", 11 stickers (four
// turned, some mirrored) and one two-row Chinese bubble of each of the 8 styles, merged the
// way "下一步" merges it (1200 x 1200, JPEG 0.7), next to a bare JPEG 0.7 encode of the same
// 1200 x 1200 bitmap timed in the same run, interleaved.
//
//   BM_EditorMerge1200   merge_ms, encode_ms, ratio = merge / bare encode (target <= 1.5),
//                        decode_ms: the form's decode of the comic, timed on its own
//
//   build/bench/editor/bench_editor   (or ./dev bench, beside bench_canvas's ratio)
#include <benchmark/benchmark.h>

#include "../canvas/CanvasBenchFixtures.h"
#include "canvas/CanvasMerge.h"
#include "editor/CameraEditPictureVC.h"
#include "platform/base/Paths.h"
#include "platform/gfx/Jpeg.h"

namespace {

using namespace canvas_bench;

gfx::Image editorBenchFrame() {
    const auto path = base::Paths::bundleResource("editor/frame_16", "png");
    return path ? gfx::Image::fromFile(*path) : gfx::Image();
}

BenchCanvas& editorBenchCanvas() {
    static BenchCanvas canvas(editorBenchFrame());
    return canvas;
}

void BM_EditorMerge1200(benchmark::State& state) {
    BenchCanvas& bench = editorBenchCanvas();
    if (!bench.canvas->rahmenImageView()->image()) {
        state.SkipWithError("frame_16.png not found in the resources");
        return;
    }
    const gfx::Image bitmap = canvas::mergeCanvas(*bench.canvas, 1200, 1200, {}, {1});
    benchmark::DoNotOptimize(CameraEditPictureVC::comicJpeg(*bench.canvas));  // threads and fonts warm
    std::vector<double> merges, encodes, decodes;
    size_t bytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto bare = gfx::Jpeg::encode(bitmap, 0.7);
        encodes.push_back(canvasBenchSeconds(start));
        benchmark::DoNotOptimize(bare);

        start = Clock::now();
        auto jpeg = CameraEditPictureVC::comicJpeg(*bench.canvas);
        const double seconds = canvasBenchSeconds(start);
        merges.push_back(seconds);
        state.SetIterationTime(seconds);
        bytes = jpeg.size();

        start = Clock::now();
        auto comic = CameraEditPictureVC::decodeComic(jpeg);
        decodes.push_back(canvasBenchSeconds(start));
        benchmark::DoNotOptimize(comic);
    }
    const double encode = canvasBenchMedian(encodes), merge = canvasBenchMedian(merges);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["encode_ms"] = encode * 1e3;
    state.counters["merge_ms"] = merge * 1e3;
    state.counters["decode_ms"] = canvasBenchMedian(decodes) * 1e3;
    state.counters["ratio"] = merge / encode;
}
BENCHMARK(BM_EditorMerge1200)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
