// The comic merge against its floor: the canvas of a 375-point screen with 11 stickers and
// one two-row bubble of each of the 8 styles, drawn into 1200 x 1200 and encoded as JPEG at
// 0.7, next to the bare JPEG encode of the same bitmap. "ratio" is merge / bare encode: how
// far the drawing puts the merge above what the encoder alone costs.
//
//   build/bench/canvas/bench_canvas   (or ./dev bench)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

#include "canvas/CanvasMerge.h"
#include "canvas/JEditView.h"
#include "canvas/JExpressionView.h"
#include "canvas/JTextFrameView.h"
#include "canvas/VidOraEditView.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Jpeg.h"

namespace {

using Clock = std::chrono::steady_clock;

// Smooth colour fields plus a little grain: compresses like a photo.
gfx::Image canvasBenchPhoto(int w, int h) {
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
    return gfx::Image(std::move(bitmap));
}

// A sticker as the shop sends them: a round shape with transparency around it.
gfx::Image canvasBenchSticker(int side, int seed) {
    auto c = gfx::Context::create({static_cast<double>(side), static_cast<double>(side)}, 1.0);
    c->setFillColor(gfx::Color::fromRGB255(60 + seed * 17 % 180, 200 - seed * 13 % 150, 90 + seed * 29 % 160));
    c->fillEllipse({side * 0.05, side * 0.05, side * 0.9, side * 0.9});
    c->setFillColor(gfx::Color::white());
    c->fillEllipse({side * 0.25, side * 0.3, side * 0.15, side * 0.15});
    c->fillEllipse({side * 0.6, side * 0.3, side * 0.15, side * 0.15});
    c->setStrokeColor(gfx::Color::black());
    c->setLineWidth(side * 0.03);
    c->strokeEllipse({side * 0.05, side * 0.05, side * 0.9, side * 0.9});
    return c->makeImage();
}

struct BenchCanvas {
    std::shared_ptr<VidOraEditView> canvas = std::make_shared<VidOraEditView>(gfx::Rect(0, 0, 375, 375));

    BenchCanvas() {
        canvas->setPictureImage(canvasBenchPhoto(1200, 1200));
        JEditView& layers = *canvas->jEditView();
        for (int i = 0; i < 11; ++i) {
            canvas->addExpression(canvasBenchSticker(160 + 12 * i, i));
            auto sticker = std::dynamic_pointer_cast<JExpressionView>(layers.subviews().back());
            sticker->setCenter({40.0 + (i % 4) * 100, 50.0 + (i / 4) * 130});
            if (i % 3 == 1) {
                sticker->setRotationAngle(0.2 * i);
                sticker->setTransform(gfx::AffineTransform::makeRotation(sticker->rotationAngle()));
            }
            if (i % 4 == 2) {  // a release on the mirror handle
                const gfx::Point at = sticker->convertPointToView({33, sticker->bounds().height() - 33}, &layers);
                sticker->isLatchAtLocation(at);
                sticker->latchEndedAtLocation(at);
            }
        }
        for (int mode = 1; mode <= 8; ++mode) {
            canvas->addTextDialog(mode);
            auto frame = std::dynamic_pointer_cast<JTextFrameView>(layers.subviews().back());
            const gfx::Point o{mode % 2 == 1 ? 30.0 : 210.0, 40.0 + ((mode - 1) / 2) * 85};
            frame->setPoint({o, {o.x + 124, o.y}, {o.x, o.y + 37}, {o.x + 124, o.y + 37}, {o.x + 20, o.y + 70}});
            frame->mTextView()->setText("今天天气真好我们去公园玩");
            frame->setRowCount(2);
        }
    }
};

BenchCanvas& benchCanvas() {
    static BenchCanvas canvas;
    return canvas;
}

const gfx::Image& mergedBitmap() {
    static const gfx::Image image = canvas::mergeCanvas(*benchCanvas().canvas, 1200, 1200);
    return image;
}

double gBareEncodeSeconds = 0;

double timeBareEncode() {
    const int runs = 5;
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) benchmark::DoNotOptimize(gfx::Jpeg::encode(mergedBitmap(), 0.7));
    return std::chrono::duration<double>(Clock::now() - start).count() / runs;
}

void BM_BareJpegEncode1200(benchmark::State& state) {
    const gfx::Image& bitmap = mergedBitmap();
    size_t bytes = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        auto data = gfx::Jpeg::encode(bitmap, 0.7);
        bytes = data.size();
        benchmark::DoNotOptimize(data);
    }
    gBareEncodeSeconds = std::chrono::duration<double>(Clock::now() - start).count() / state.iterations();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BareJpegEncode1200)->Unit(benchmark::kMillisecond);

void BM_MergeCanvas1200(benchmark::State& state) {
    BenchCanvas& bench = benchCanvas();
    size_t bytes = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        const gfx::Image merged = canvas::mergeCanvas(*bench.canvas, 1200, 1200);
        auto data = gfx::Jpeg::encode(merged, 0.7);
        bytes = data.size();
        benchmark::DoNotOptimize(data);
    }
    const double mergeSeconds = std::chrono::duration<double>(Clock::now() - start).count() / state.iterations();
    if (gBareEncodeSeconds <= 0) gBareEncodeSeconds = timeBareEncode();
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ratio"] = mergeSeconds / gBareEncodeSeconds;
}
BENCHMARK(BM_MergeCanvas1200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
