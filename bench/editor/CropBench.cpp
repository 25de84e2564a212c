// The library crop at full resolution against its floor: a portrait 4032 x 3024 JPEG stored
// with EXIF orientation 6 (the platform's Right), cut square at the crop window's start
// position (its width fills the window, centred): full decode, cut, fixOrientation, then the
// editor's 1200 x 1200 redraw. Beside it, timed in the same run and interleaved, the full
// gfx::Jpeg::decode of the same file (the floor the cut needs) and the half-size scaled decode.
//
//   BM_LibraryCropPipeline   pipeline_ms (cut_ms: decode, cut and turn; redraw_ms), decode_ms,
//                            half_decode_ms, ratio = pipeline / full decode (target <= 1.2),
//                            cpu_ratio the same in CPU time of every thread, cut_cpu_ratio the
//                            cut's CPU time / the full decode's
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "editor/CameraEditPictureVC.h"
#include "editor/QVTImageCropper.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Jpeg.h"

namespace {

using CropClock = std::chrono::steady_clock;

double cropBenchSeconds(CropClock::time_point from) {
    return std::chrono::duration<double>(CropClock::now() - from).count();
}

// CPU time of every thread of the process.
double cropBenchCpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double cropBenchMedian(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A photo-like 4032 x 3024 bitmap (smooth shading and some edges, so the JPEG is realistic).
gfx::Image cropBenchScene() {
    auto ctx = gfx::Context::create({4032, 3024}, 1, true);
    for (int band = 0; band < 48; ++band) {
        ctx->setFillColor(gfx::Color::fromRGB255(40 + band * 4, 90 + (band * 7) % 120, 200 - band * 3));
        ctx->fillRect({0, band * 63.0, 4032, 63});
    }
    for (int i = 0; i < 60; ++i) {
        ctx->setFillColor(gfx::Color::fromRGB255((i * 37) % 255, (i * 91) % 255, (i * 53) % 255, 0.7f));
        ctx->fillEllipse({(i * 331) % 3800 * 1.0, (i * 197) % 2800 * 1.0, 180.0 + i * 3, 140.0 + i * 2});
    }
    return ctx->makeImage();
}

// The JPEG with an EXIF block holding orientation 6.
struct CropBenchPhoto {
    std::vector<std::uint8_t> jpeg;
};

std::vector<std::uint8_t> cropBenchExif6() {
    // "Exif\0\0", big-endian TIFF, one IFD entry: Orientation (0x0112) SHORT 1 = 6.
    std::vector<std::uint8_t> tiff = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> body = {'E', 'x', 'i', 'f', 0, 0};
    body.insert(body.end(), tiff.begin(), tiff.end());
    const std::size_t length = body.size() + 2;
    std::vector<std::uint8_t> segment = {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                         static_cast<std::uint8_t>(length & 0xFF)};
    segment.insert(segment.end(), body.begin(), body.end());
    return segment;
}

CropBenchPhoto& cropBenchPhoto() {
    static CropBenchPhoto photo = [] {
        CropBenchPhoto p;
        p.jpeg = gfx::Jpeg::encode(cropBenchScene(), 0.9);
        const auto exif = cropBenchExif6();
        p.jpeg.insert(p.jpeg.begin() + 2, exif.begin(), exif.end());
        return p;
    }();
    return photo;
}

void BM_LibraryCropPipeline(benchmark::State& state) {
    CropBenchPhoto& photo = cropBenchPhoto();
    const std::span<const std::uint8_t> data(photo.jpeg);
    const gfx::Image probe = gfx::Jpeg::decode(data);
    if (probe.size() != gfx::Size{3024, 4032}) {
        state.SkipWithError("the bench photo is not a 3024 x 4032 portrait");
        return;
    }
    // The screen picture (375 x 667 at 2x: 750 x 1000) and the crop window at its start: zoom
    // 375 / 750, centred, so the window is (0, 125, 750, 750) of the screen picture.
    const gfx::Image screen = probe.fixOrientation().scaledToSize({750, 1000});
    const gfx::Rect window{0, 125, 750, 750};
    std::vector<double> pipelines, decodes, halves, cuts, redraws, pipelineCpu, decodeCpu, cutCpu;
    for (auto _ : state) {
        double cpu = cropBenchCpuNow();
        auto start = CropClock::now();
        const gfx::Image full = gfx::Jpeg::decode(data);
        decodes.push_back(cropBenchSeconds(start));
        decodeCpu.push_back(cropBenchCpuNow() - cpu);
        benchmark::DoNotOptimize(full);

        start = CropClock::now();
        gfx::JpegDecodeOptions half;
        half.minWidth = 1512;
        half.minHeight = 2016;
        const gfx::Image scaled = gfx::Jpeg::decode(data, half);
        halves.push_back(cropBenchSeconds(start));
        benchmark::DoNotOptimize(scaled);

        cpu = cropBenchCpuNow();
        start = CropClock::now();
        // The pipeline's own steps: the window mapped into the stored bitmap, decoded from
        // the file and turned upright in one go (only its rows and block columns), padded,
        // then the editor's redraw.
        const double factor = 3024.0 / screen.size().width;
        const gfx::Rect scaledWindow{window.x() * factor, window.y() * factor, window.width() * factor,
                                     window.height() * factor};
        const gfx::Rect stored =
            qvt_cropper::rectInStoredBitmap(scaledWindow, gfx::ImageOrientation::Right, 3024, 4032);
        const gfx::Image cut =
            qvt_cropper::paddedSquare(qvt_cropper::decodeUprightCut(data, stored, gfx::ImageOrientation::Right), 0);
        const double cutDone = cropBenchSeconds(start);
        cutCpu.push_back(cropBenchCpuNow() - cpu);
        const gfx::Image redrawn = CameraEditPictureVC::scaleImage(cut, {1200, 1200});
        const double seconds = cropBenchSeconds(start);
        pipelineCpu.push_back(cropBenchCpuNow() - cpu);
        pipelines.push_back(seconds);
        cuts.push_back(cutDone);
        redraws.push_back(seconds - cutDone);
        state.SetIterationTime(seconds);
        if (cut.pixelWidth() != 3024 || redrawn.pixelWidth() != 1200) {
            state.SkipWithError("the cut is not 3024 square");
            return;
        }
    }
    const double pipeline = cropBenchMedian(pipelines), decode = cropBenchMedian(decodes);
    state.counters["pipeline_ms"] = pipeline * 1e3;
    state.counters["decode_ms"] = decode * 1e3;
    state.counters["half_decode_ms"] = cropBenchMedian(halves) * 1e3;
    state.counters["cut_ms"] = cropBenchMedian(cuts) * 1e3;
    state.counters["redraw_ms"] = cropBenchMedian(redraws) * 1e3;
    state.counters["ratio"] = pipeline / decode;
    state.counters["cpu_ratio"] = cropBenchMedian(pipelineCpu) / cropBenchMedian(decodeCpu);
    state.counters["cut_cpu_ratio"] = cropBenchMedian(cutCpu) / cropBenchMedian(decodeCpu);
}
BENCHMARK(BM_LibraryCropPipeline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
