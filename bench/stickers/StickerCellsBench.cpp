// A sticker panel's cell filled from an installed package, beside the same fill from a package
// of 8 × 8 pictures (the reference, timed in the same run): a package that points its entries at
// one 4096 × 4096 PNG. A fill of a cell whose picture is not in memory yet (cold) and of one whose
// picture is (warm, a grid filled again), and a tapped sticker handed to the canvas.
// Google Benchmark's CPU time is the main thread's; the *_whole runs count every thread's
// (MeasureProcessCPUTime), including the workers that decode the pictures. Each iteration
// waits for the picture to be on the cell.
//
//   build/bench/stickers/bench_stickers
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/base/FileManager.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ui/ImageView.h"
#include "stickers/shop/JCollectionCell.h"
#include "stickers/store/StickerPaths.h"
#if __has_include("platform/ui/FileImage.h")
#include "platform/ui/FileImage.h"
#define STICKER_BENCH_FILE_PICTURES 1
#endif

namespace {

// A package folder "bench" whose thumbnail is a `side` × `side` PNG; the sticker that shows it.
std::shared_ptr<JExpression> stickerBenchPackage(int side) {
    static const auto root = std::filesystem::temp_directory_path() / ("zgb-stickers-bench-" + std::to_string(::getpid()));
    base::Settings::shared().setString("dataRoot", root.string());
    const std::string folder = "bench" + std::to_string(side);
    const auto images = StickerPaths::jResourcesDirectory() / folder / "images";
    std::filesystem::create_directories(images);
    if (!std::filesystem::exists(images / "big_t.png")) {
        // Rows of colour, so the file is a picture of its size to inflate, not one colour.
        auto bitmap = gfx::Bitmap::create(side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) bitmap->row(y)[x] = 0xFF000000u | static_cast<uint32_t>((x * 7 + y * 13) & 0xFFFFFF);
        }
        const auto png = gfx::Image(bitmap).pngData();
        base::FileManager::writeAtomically(images / "big_t.png", std::string(png.begin(), png.end()));
    }
    auto expression = std::make_shared<JExpression>();
    expression->localPath = folder;
    expression->pathThumb = "images/big_t.png";
    expression->path = "images/big_t.png";
    return expression;
}

void stickerBenchFill(benchmark::State& state, bool cold) {
    const auto expression = stickerBenchPackage(static_cast<int>(state.range(0)));
    auto cell = std::make_shared<JCollectionCell>(gfx::Rect(0, 0, 60, 60));
    for (auto _ : state) {
        state.PauseTiming();
        cell->setExpression(nullptr);
#ifdef STICKER_BENCH_FILE_PICTURES
        if (cold) ui::clearFilePictures();
#endif
        state.ResumeTiming();
        cell->setExpression(expression);
        base::RunLoop::main().runUntil([&] { return !cell->mImageView()->image().isNull(); }, 30);
    }
    state.counters["picture_px"] = cell->mImageView()->image().pixelWidth();
}

void BM_StickerCellFillCold(benchmark::State& state) { stickerBenchFill(state, true); }
BENCHMARK(BM_StickerCellFillCold)->Arg(8)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StickerCellFillCold)->Name("BM_StickerCellFillCold_whole")->Arg(8)->Arg(4096)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_StickerCellFillWarm(benchmark::State& state) { stickerBenchFill(state, false); }
BENCHMARK(BM_StickerCellFillWarm)->Arg(8)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
