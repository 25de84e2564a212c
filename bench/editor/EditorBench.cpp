// The single-picture editor's comic merge against its floor: the editor's 375-point canvas
// over a photo-like 1200 x 1200 picture with the frame "frame_16.png", 11 stickers (four
// turned, some mirrored) and one two-row Chinese bubble of each of the 8 styles, merged the
// way "下一步" merges it (1200 x 1200, JPEG 0.7), next to a bare JPEG 0.7 encode of the same
// 1200 x 1200 bitmap timed in the same run, interleaved.
//
//   BM_EditorMerge1200/ahead:A   merge_ms, encode_ms, ratio = merge / bare encode in wall time
//                        (target <= 1.3 on a quiet machine), cpu_ratio the same in the CPU
//                        time of every thread (target <= 2.0), decode_ms: the form's decode of
//                        the comic, timed on its own; ahead 1: the layer pictures drawn
//                        before, as the editor draws them when edits end, 0: none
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

// Every merge is the first of a new canvas over the same pictures (made before the clock
// starts). `ahead` 1: the layer pictures drawn before the clock, as the editor draws them once
// an edit has ended (canvas::prepareMergePictures at the comic's size); 0: nothing drawn ahead.
void BM_EditorMerge1200(benchmark::State& state) {
    const bool ahead = state.range(0) != 0;
    BenchCanvas& bench = editorBenchCanvas();
    if (!bench.canvas->rahmenImageView()->image()) {
        state.SkipWithError("frame_16.png not found in the resources");
        return;
    }
    const gfx::Image bitmap = canvas::mergeCanvas(*bench.canvas, 1200, 1200, {}, {1});
    benchmark::DoNotOptimize(CameraEditPictureVC::comicJpeg(*bench.canvas));  // threads and fonts warm
    std::vector<double> merges, encodes, decodes, mergeCpu, encodeCpu;
    size_t bytes = 0;
    std::unique_ptr<BenchCanvas> fresh;
    for (auto _ : state) {
        fresh = std::make_unique<BenchCanvas>(bench.canvas->rahmenImageView()->image());
        VidOraEditView& canvas = *fresh->canvas;
        if (ahead) canvas::prepareMergePictures(canvas, 1200, 1200);
        double cpu = canvasBenchCpuNow();
        auto start = Clock::now();
        auto bare = gfx::Jpeg::encode(bitmap, 0.7);
        encodes.push_back(canvasBenchSeconds(start));
        encodeCpu.push_back(canvasBenchCpuNow() - cpu);
        benchmark::DoNotOptimize(bare);

        cpu = canvasBenchCpuNow();
        start = Clock::now();
        auto jpeg = CameraEditPictureVC::comicJpeg(canvas);
        const double seconds = canvasBenchSeconds(start);
        mergeCpu.push_back(canvasBenchCpuNow() - cpu);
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
    state.counters["merge_cpu_ms"] = canvasBenchMedian(mergeCpu) * 1e3;
    state.counters["cpu_ratio"] = canvasBenchMedian(mergeCpu) / canvasBenchMedian(encodeCpu);
}
BENCHMARK(BM_EditorMerge1200)->ArgName("ahead")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
