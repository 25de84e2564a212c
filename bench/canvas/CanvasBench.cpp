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

#include "canvas/CanvasMerge.h"
#include "canvas/JEditView.h"
#include "canvas/JExpressionView.h"
#include "canvas/JTextFrameView.h"
#include "canvas/VidOraEditView.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Jpeg.h"
#include "platform/ui/ImageView.h"

namespace {

using Clock = std::chrono::steady_clock;

double canvasBenchSeconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double canvasBenchMedian(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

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

// A frame picture as the editor merges one: a full-size picture, opaque border with
// half-transparent ornaments, clear in the middle.
gfx::Image canvasBenchFrame(int side) {
    auto c = gfx::Context::create({static_cast<double>(side), static_cast<double>(side)}, 1.0);
    const double s = side;
    c->setFillColor(gfx::Color::fromRGB255(240, 200, 90));
    gfx::Path border = gfx::Path::rect({0, 0, s, s});
    border.addPath(gfx::Path::roundedRect({s * 0.06, s * 0.06, s * 0.88, s * 0.88}, s * 0.08));
    c->fillPath(border, gfx::FillRule::EvenOdd);
    c->setFillColor(gfx::Color::fromRGB255(255, 255, 255, 0.45f));
    for (int i = 0; i < 12; ++i) {
        const double t = i / 12.0 * 2 * 3.14159265;
        c->fillEllipse({s / 2 + std::cos(t) * s * 0.44 - s * 0.05, s / 2 + std::sin(t) * s * 0.44 - s * 0.05, s * 0.1,
                        s * 0.1});
    }
    return c->makeImage();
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
        canvas->setRahmenImage(canvasBenchFrame(1200));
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

    // Shows only the layers of one kind (stickers or bubbles); none = all again.
    enum class Show { All, Stickers, Bubbles, None };
    void show(Show what) {
        for (const auto& layer : canvas->jEditView()->subviews()) {
            const bool sticker = std::dynamic_pointer_cast<JExpressionView>(layer) != nullptr;
            const bool visible = what == Show::All || (what == Show::Stickers && sticker) ||
                                 (what == Show::Bubbles && !sticker);
            layer->setHidden(!visible);
        }
    }
};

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
