// The graphics floor: JPEG encode/decode of the 1200 × 1200 merge, scaled decode of a camera
// photo, Chinese text measurement cold and cached, drawing a 20-item canvas, an animated GIF,
// and a sticker drawn against placed once and composited.
// Ratios are taken against a reference timed in the same benchmark, interleaved, medians.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/gfx/Context.h"
#include "platform/gfx/Gif.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/gfx/PlacedPicture.h"
#include "platform/gfx/Png.h"

namespace {

using GfxClock = std::chrono::steady_clock;

// Returns the wall time from `from` to now on the steady clock, in seconds as a double. Each timed
// section in this file takes its start with GfxClock::now() and passes it here.
double gfxBenchSeconds(GfxClock::time_point from) {
    return std::chrono::duration<double>(GfxClock::now() - from).count();
}

// Takes the samples by value, so sorting leaves the caller's vector as it was. An empty vector
// gives 0. An odd count gives the middle value. An even count gives the mean of the two middle
// values, e.g. {3,1,2,4} sorts to {1,2,3,4} and yields (2+3)/2 = 2.5.
double gfxBenchMedian(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Smooth colour fields plus a little grain: compresses like a photo, not like noise or flat colour.
gfx::Image benchPhoto(int w, int h) {
    auto bitmap = gfx::Bitmap::create(w, h);
    // The fixed seed gives the same pixels for the same size on every call, so the encoded sizes
    // reported in counters repeat from run to run.
    std::mt19937 rng(42);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < w; ++x) {
            const double fx = static_cast<double>(x) / w, fy = static_cast<double>(y) / h;
            // rng() % 9 is 0..8, so the grain is -4..4. Each pixel draws one grain value and
            // shares it across all three channels.
            const int grain = static_cast<int>(rng() % 9) - 4;
            // Truncates the field value toward zero, adds the pixel's grain and clamps to 0..255.
            // For example, red at a sine of 1 gives 228 and grain +3 gives 231.
            auto ch = [&](double v) { return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v) + grain, 0, 255)); };
            const std::uint32_t r = ch(128 + 100 * std::sin(fx * 7 + fy * 3));
            const std::uint32_t g = ch(128 + 90 * std::cos(fy * 5 - fx * 2));
            const std::uint32_t b = ch(110 + 80 * std::sin((fx + fy) * 9));
            // Packs opaque alpha, red, green and blue from the top byte down. On a little-endian
            // machine the bytes therefore sit in memory as B, G, R, A, the order benchPngTwoPasses
            // declares to libpng.
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return gfx::Image(std::move(bitmap));
}

const gfx::Image& benchMerge() {
    // The function-local static is built once, on the first call. Later calls, including those
    // inside timed loops, return the same image without regenerating it.
    static const gfx::Image image = benchPhoto(1200, 1200);
    return image;
}

const std::vector<std::uint8_t>& benchMergeJpeg() {
    // Encoded once at quality 0.7. The encode benchmark reads its size for a counter, and the 1200
    // decode benchmark decodes it.
    static const std::vector<std::uint8_t> data = gfx::Jpeg::encode(benchMerge(), 0.7);
    return data;
}

const std::vector<std::uint8_t>& benchCameraJpeg() {
    // A 4032 × 3024 camera-sized photo at quality 0.9. Each benchmark that uses it fetches it
    // before its loop, so building it is never timed.
    static const std::vector<std::uint8_t> data = gfx::Jpeg::encode(benchPhoto(4032, 3024), 0.9);
    return data;
}

void BM_JpegEncode1200AtQuality07(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(gfx::Jpeg::encode(benchMerge(), 0.7));
    // Reports the size of the cached encode at the same quality, not of the last timed encode.
    state.counters["bytes"] = static_cast<double>(benchMergeJpeg().size());
}
BENCHMARK(BM_JpegEncode1200AtQuality07)->Unit(benchmark::kMillisecond);

void BM_JpegDecode1200(benchmark::State& state) {
    const auto& data = benchMergeJpeg();
    for (auto _ : state) benchmark::DoNotOptimize(gfx::Jpeg::decode(data));
}
BENCHMARK(BM_JpegDecode1200)->Unit(benchmark::kMillisecond);

// The upload loop at its worst: every step from 1.0 to the floor.
void BM_JpegQualityLoop1200ToFloor(benchmark::State& state) {
    gfx::JpegFitOptions options;
    // No JPEG fits in one byte, so no quality step can satisfy this limit.
    options.maxBytes = 1;
    for (auto _ : state) benchmark::DoNotOptimize(gfx::Jpeg::encodeToFit(benchMerge(), options));
}
BENCHMARK(BM_JpegQualityLoop1200ToFloor)->Unit(benchmark::kMillisecond);

void BM_JpegDecode4032Full(benchmark::State& state) {
    const auto& data = benchCameraJpeg();
    for (auto _ : state) benchmark::DoNotOptimize(gfx::Jpeg::decode(data));
}
BENCHMARK(BM_JpegDecode4032Full)->Unit(benchmark::kMillisecond);

// Beside the least any full decode does: the library's own decode into fresh memory (a
// picture needs new pixels), and into memory reused from the last time (the floor).
double gfxRawTjDecompress(const std::vector<std::uint8_t>& data, unsigned char* reused) {
    // The timing spans handle creation, header parsing, any allocation, the decode, the free and
    // the destroy. The raw figure thus carries the setup costs that a whole decode call pays.
    const auto start = GfxClock::now();
    tjhandle h = tjInitDecompress();
    int w = 0, ht = 0, subsamp = 0, colorspace = 0;
    tjDecompressHeader3(h, data.data(), static_cast<unsigned long>(data.size()), &w, &ht, &subsamp, &colorspace);
    // With `reused` null, allocates width × height × 4 bytes for BGRA, multiplied in size_t. For
    // the camera photo that is 4032 × 3024 × 4 = 48,771,072 bytes.
    auto* pixels = reused ? reused : static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(w) * ht * 4));
    // The row pitch is w × 4 bytes, matching the tightly packed buffer above.
    tjDecompress2(h, data.data(), static_cast<unsigned long>(data.size()), pixels, w, w * 4, ht, TJPF_BGRA, 0);
    // Reads the byte halfway into the buffer (index 2·w·ht of 4·w·ht) so the decoded output is
    // observed and the decode cannot be optimised away.
    benchmark::DoNotOptimize(pixels[static_cast<std::size_t>(w) * ht * 2]);
    // Frees only a buffer allocated here; the `reused` buffer belongs to the caller.
    if (!reused) std::free(pixels);
    tjDestroy(h);
    return gfxBenchSeconds(start);
}

void BM_JpegDecode4032FullBesideRawTurbo(benchmark::State& state) {
    const auto& data = benchCameraJpeg();
    // Sized for exactly the camera photo's 4032 × 3024 BGRA pixels. Filling every byte with 1
    // touches all its pages before timing, so the reused runs measure decoding into memory already
    // in place.
    std::vector<unsigned char> kept(std::size_t{4032} * 3024 * 4, 1);
    std::vector<double> raw, reused, ours;
    // The three decodes run back to back in every iteration, so they share the same machine
    // conditions. Only our decode is handed to SetIterationTime. The reported time is therefore
    // ours alone, while the other two feed only the counters.
    for (auto _ : state) {
        raw.push_back(gfxRawTjDecompress(data, nullptr));
        reused.push_back(gfxRawTjDecompress(data, kept.data()));
        const auto start = GfxClock::now();
        benchmark::DoNotOptimize(gfx::Jpeg::decode(data));
        ours.push_back(gfxBenchSeconds(start));
        state.SetIterationTime(ours.back());
    }
    state.counters["raw_ms"] = gfxBenchMedian(raw) * 1e3;
    // Medians over all iterations. A ratio above 1 means our decode took longer than the library's
    // own decode into fresh memory.
    state.counters["ratio"] = gfxBenchMedian(ours) / gfxBenchMedian(raw);
    state.counters["reused_ms"] = gfxBenchMedian(reused) * 1e3;
    state.counters["ratio_reused"] = gfxBenchMedian(ours) / gfxBenchMedian(reused);
}
// UseManualTime makes the reported time the values passed to SetIterationTime. MinTime(1.0) keeps
// iterating for at least a second of that time.
BENCHMARK(BM_JpegDecode4032FullBesideRawTurbo)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_JpegDecode4032ScaledTo1200(benchmark::State& state) {
    const auto& data = benchCameraJpeg();
    int width = 0;
    for (auto _ : state) {
        const auto image = gfx::Jpeg::decode(data, gfx::JpegDecodeOptions{1200, 0, true});
        // Keeps the last decode's pixel width for the `width` counter, so the scaled size shows in
        // the output.
        width = image.pixelWidth();
        benchmark::DoNotOptimize(image);
    }
    state.counters["width"] = width;
}
BENCHMARK(BM_JpegDecode4032ScaledTo1200)->Unit(benchmark::kMillisecond);

// A 750 × 1334 screenshot: bars, rows of text, thumbnails and a photo.
const gfx::Image& benchScreenshot() {
    // An immediately invoked lambda builds the screenshot once, on first use.
    static const gfx::Image image = [] {
        // 375 × 667 points at scale 2 gives the 750 × 1334 pixels.
        auto c = gfx::Context::create({375, 667}, 2.0, true);
        c->setFillColor(gfx::Color::white());
        c->fillRect({0, 0, 375, 667});
        c->setFillColor(gfx::Color::fromRGB255(250, 90, 110));
        c->fillRect({0, 0, 375, 64});
        c->drawText("漫画广场", gfx::Rect(140, 30, 120, 24), gfx::TextStyle{gfx::Font::system(18), gfx::Color::white()});
        // 750 × 400 pixels at scale 2 is 375 × 200 points: the full width, from y 64 below the top
        // bar down to 264.
        c->drawImage(benchPhoto(750, 400).withScale(2.0, gfx::ImageOrientation::Up), gfx::Point{0, 64});
        for (int i = 0; i < 6; ++i) {
            // Row i starts at 270 + 62·i, i.e. 270, 332, 394, 456, 518, 580. Each 100-pixel
            // thumbnail is 50 points at scale 2.
            const double y = 270 + i * 62;
            c->drawImage(benchPhoto(100, 100).withScale(2.0, gfx::ImageOrientation::Up), gfx::Point{10, y + 6});
            c->drawText("小猫第一次见到雪", gfx::Rect(70, y + 8, 280, 20),
                        gfx::TextStyle{gfx::Font::system(15), gfx::Color::black()});
            c->drawText("3 分钟前 · 12 条评论", gfx::Rect(70, y + 32, 280, 18),
                        gfx::TextStyle{gfx::Font::system(12), gfx::Color::gray()});
            c->setFillColor(gfx::Color::lightGray());
            // A half-point divider at y + 61.5, which is one pixel at scale 2.
            c->fillRect({0, y + 61.5, 375, 0.5});
        }
        c->setFillColor(gfx::Color::fromRGB255(247, 247, 247));
        c->fillRect({0, 618, 375, 49});
        return c->makeImage();
    }();
    return image;
}

// How PNGs were written before: the whole compression run once to learn the size, then again.
std::vector<std::uint8_t> benchPngTwoPasses(const gfx::Image& image) {
    const gfx::Bitmap& src = *image.bitmap();
    // Copies width × height pixels into a separate buffer before encoding, so this path's timing
    // includes that copy.
    std::vector<std::uint32_t> straight(src.row(0), src.row(0) + static_cast<std::size_t>(src.width()) * src.height());
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(src.width());
    img.height = static_cast<png_uint_32>(src.height());
    img.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // With a null buffer, libpng reports the needed size in `size`. The second call treats `size`
    // as the capacity and sets it to the bytes actually written, which the resize then keeps.
    png_image_write_to_memory(&img, nullptr, &size, 0, straight.data(), src.stride(), nullptr);
    std::vector<std::uint8_t> out(size);
    png_image_write_to_memory(&img, out.data(), &size, 0, straight.data(), src.stride(), nullptr);
    png_image_free(&img);
    out.resize(size);
    return out;
}

void BM_PngEncodeScreenshot750(benchmark::State& state) {
    // Argument 0 measures Default compression and 1 measures Fast.
    const auto compression = state.range(0) ? gfx::PngCompression::Fast : gfx::PngCompression::Default;
    const gfx::Image& shot = benchScreenshot();
    std::vector<double> before, ours;
    std::size_t bytes = 0, beforeBytes = 0;
    for (auto _ : state) {
        auto start = GfxClock::now();
        // The two-pass encode and ours are timed back to back in each iteration. Only ours becomes
        // the iteration time; the two-pass result feeds the before_ counters.
        beforeBytes = benchPngTwoPasses(shot).size();
        before.push_back(gfxBenchSeconds(start));
        start = GfxClock::now();
        bytes = gfx::Png::encode(shot, compression).size();
        ours.push_back(gfxBenchSeconds(start));
        state.SetIterationTime(ours.back());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["before_bytes"] = static_cast<double>(beforeBytes);
    state.counters["before_ms"] = gfxBenchMedian(before) * 1e3;
    state.counters["ratio"] = gfxBenchMedian(ours) / gfxBenchMedian(before);
}
BENCHMARK(BM_PngEncodeScreenshot750)->ArgName("fast")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

const std::string& benchParagraph() {
    static const std::string text = [] {
        // Every character here, punctuation included, is three bytes in UTF-8, so the full
        // paragraph is 204 × 3 = 612 bytes.
        const std::string sentence = "小猫第一次见到雪，兴奋地在院子里跑来跑去，最后把自己埋进了雪堆里。";  // 33 characters
        std::string s;
        for (int i = 0; i < 6; ++i) s += sentence;
        s += "只露一条尾巴";  // 6 × 33 + 6 = 204 characters
        return s;
    }();
    return text;
}

void BM_TextMeasureChineseParagraphCold(benchmark::State& state) {
    gfx::PangoTextMeasurer measurer;
    const gfx::AttributedString text(benchParagraph(), gfx::Font::system(15));
    for (auto _ : state) {
        // Clearing before each call makes every measurement start with an empty cache.
        measurer.clearCache();
        benchmark::DoNotOptimize(measurer.measure(text, gfx::TextContainer{335, 0}));
    }
}
BENCHMARK(BM_TextMeasureChineseParagraphCold)->Unit(benchmark::kMicrosecond);

void BM_TextMeasureChineseParagraphCached(benchmark::State& state) {
    gfx::PangoTextMeasurer measurer;
    const gfx::AttributedString text(benchParagraph(), gfx::Font::system(15));
    // One untimed measurement fills the cache, so the loop measures only repeat requests for the
    // same text and container.
    measurer.measure(text, gfx::TextContainer{335, 0});
    for (auto _ : state) benchmark::DoNotOptimize(measurer.measure(text, gfx::TextContainer{335, 0}));
}
BENCHMARK(BM_TextMeasureChineseParagraphCached)->Unit(benchmark::kMicrosecond);

// A canvas like the editor's merge: 600-point square at scale 2 = 1200 × 1200 pixels, a
// photo, then 20 items (stickers turned and scaled, text frames, bubbles), then the picture.
void BM_Draw20ItemsInto1200Canvas(benchmark::State& state) {
    // 1200 pixels at scale 2 is 600 points, matching the canvas. The 240-pixel sticker is 120
    // points, drawn into a 100-point box.
    const gfx::Image photo = benchPhoto(1200, 1200).withScale(2.0, gfx::ImageOrientation::Up);
    const gfx::Image sticker = benchPhoto(240, 240).withScale(2.0, gfx::ImageOrientation::Up);
    for (auto _ : state) {
        auto ctx = gfx::Context::create(gfx::Size{600, 600}, 2.0, true);
        ctx->drawImage(photo, gfx::Rect(0, 0, 600, 600));
        for (int i = 0; i < 20; ++i) {
            // save and restore bracket each item, so its translation, rotation and mirror do not
            // stack onto the next item.
            ctx->save();
            // The column is i % 5 at x 60..500 in steps of 110, and the row is i / 5 at y 60..450
            // in steps of 130. Together they lay out a 5 × 4 grid.
            ctx->translateBy(60 + (i % 5) * 110, 60 + (i / 5) * 130);
            // The angle grows by 0.15 per item, reaching 2.85 for item 19.
            ctx->rotateBy(0.15 * i);
            // i % 4 picks the kind: sticker, bubble, styled text or translucent ellipse, five of
            // each.
            switch (i % 4) {
                case 0:
                    // Of the sticker items (0, 4, 8, 12, 16), those with i % 8 == 0 (0, 8 and 16)
                    // are mirrored horizontally.
                    ctx->scaleBy(i % 8 == 0 ? -1 : 1, 1);
                    ctx->drawImage(sticker, gfx::Rect(-50, -50, 100, 100));
                    break;
                case 1:
                    ctx->setFillColor(gfx::Color::white());
                    ctx->setStrokeColor(gfx::Color::black());
                    ctx->setLineWidth(2);
                    ctx->drawPath(gfx::Path::roundedRect(gfx::Rect(-50, -30, 100, 60), 20), gfx::DrawMode::FillStroke);
                    ctx->drawText("多谢你的评论!", gfx::Rect(-44, -22, 88, 44),
                                  gfx::TextStyle{gfx::Font::system(15), gfx::Color::black()});
                    break;
                case 2:
                    ctx->drawText("今天的漫画：小猫和雪", gfx::Rect(-50, -20, 100, 40),
                                  gfx::TextStyle{gfx::Font::named("FZKaTong-M19S", 19), gfx::Color::red()});
                    break;
                default:
                    ctx->setAlpha(0.6);
                    ctx->setFillColor(gfx::Color::fromHex(0x1D7874));
                    ctx->fillEllipse(gfx::Rect(-40, -40, 80, 80));
                    break;
            }
            ctx->restore();
        }
        benchmark::DoNotOptimize(ctx->makeImage());
    }
}
BENCHMARK(BM_Draw20ItemsInto1200Canvas)->Unit(benchmark::kMillisecond);

}  // namespace

// An animated sticker of 200 frames of 480 × 480 (each frame a moving 120 × 120 square): before
// frames were composed on demand, decoding it held 200 full frames (about 184 MB).
const std::vector<std::uint8_t>& benchAnimatedGif() {
    // The GIF is encoded into memory once, on first use.
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> out;
        int err = 0;
        // The write callback appends each block to the vector passed as UserData. It returns n so
        // giflib counts the whole block as written.
        GifFileType* gif = EGifOpen(&out,
                                    [](GifFileType* f, const GifByteType* b, int n) {
                                        auto* v = static_cast<std::vector<std::uint8_t>*>(f->UserData);
                                        v->insert(v->end(), b, b + n);
                                        return n;
                                    },
                                    &err);
        GifColorType colors[4] = {{250, 250, 250}, {240, 80, 70}, {40, 90, 220}, {0, 0, 0}};
        ColorMapObject* map = GifMakeMapObject(4, colors);
        // true selects GIF89, which the graphics control extensions written for every frame belong
        // to.
        EGifSetGifVersion(gif, true);
        EGifPutScreenDesc(gif, 480, 480, 2, 0, map);
        std::vector<GifPixelType> line(480);
        for (int f = 0; f < 200; ++f) {
            // Dispose to background, no user input, a delay of 4 (hundredths of a second in GIF)
            // and no transparent colour.
            GraphicsControlBlock gcb{DISPOSE_BACKGROUND, false, 4, NO_TRANSPARENT_COLOR};
            GifByteType ext[4];
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
            // Every frame covers the whole 480 × 480 screen, is not interlaced and has no local
            // colour map.
            EGifPutImageDesc(gif, 0, 0, 480, 480, false, nullptr);
            // The square moves 7 right and 5 down per frame, wrapping at 360 = 480 − 120 so it
            // stays inside. At f = 60: left = 420 % 360 = 60, top = 300.
            const int left = (f * 7) % 360, top = (f * 5) % 360;
            for (int y = 0; y < 480; ++y) {
                for (int x = 0; x < 480; ++x) {
                    const bool inside = x >= left && x < left + 120 && y >= top && y < top + 120;
                    // The square alternates palette index 1 and 2 from frame to frame; everything
                    // else is index 0.
                    line[static_cast<std::size_t>(x)] = inside ? static_cast<GifPixelType>(1 + f % 2) : 0;
                }
                EGifPutLine(gif, line.data(), 480);
            }
        }
        EGifCloseFile(gif, &err);
        GifFreeMapObject(map);
        return out;
    }();
    return data;
}

// What most callers do: the first frame as a still picture.
void BM_GifFirstFrameOf200(benchmark::State& state) {
    const auto& data = benchAnimatedGif();
    for (auto _ : state) benchmark::DoNotOptimize(gfx::Image::fromData(data));
}
BENCHMARK(BM_GifFirstFrameOf200)->Unit(benchmark::kMillisecond);

// What GifView does: every frame in order.
void BM_GifPlay200Frames(benchmark::State& state) {
    const auto& data = benchAnimatedGif();
    for (auto _ : state) {
        auto gif = gfx::GifAnimation::decode(data);
        // `gif &&` stops the loop at once if decoding gave nothing.
        for (int i = 0; gif && i < gif->frameCount(); ++i) benchmark::DoNotOptimize(gif->frame(i));
    }
}
BENCHMARK(BM_GifPlay200Frames)->Unit(benchmark::kMillisecond);

// A sticker picture (280 px, enlarged 1.6 times) drawn into a 1200 x 1200 bitmap the way the
// merge used to (Context::drawImage, the drawing library's sampler) against sampling it once
// into a placed picture (placeImage) and compositing that (drawPlacedPicture), turned
// (angle:1, the library's general path) or upright (angle:0); ns per pixel of the sticker's box.
//   drawn_ns, placed_ns (sampling), composite_ns; ratio = (placed + composite) / drawn
void BM_PlacedSticker(benchmark::State& state) {
    const bool turned = state.range(0) != 0;
    const gfx::Image sticker = benchPhoto(280, 280);
    auto target = gfx::Context::create({1200, 1200}, 1.0);
    // 280 × 1.6 = 448, so the rect spans 400..848 on both axes with its centre at 624.
    const gfx::Rect rect(400, 400, 280 * 1.6, 280 * 1.6);
    // The translations by −624 and +624 bring the rect's centre to the origin for the 0.6 rotation
    // and back again.
    const gfx::AffineTransform turn = turned ? gfx::AffineTransform::makeTranslation(-624, -624)
                                                   .concat(gfx::AffineTransform::makeRotation(0.6))
                                                   .concat(gfx::AffineTransform::makeTranslation(624, 624))
                                             : gfx::AffineTransform::identity();
    // Upright this is 448 × 448 = 200,704 pixels. Turned, it is the area of whatever rect apply
    // returns for the turned rect.
    const double box = turn.apply(rect).width() * turn.apply(rect).height();
    std::vector<double> drawn, placed, composite;
    for (auto _ : state) {
        target->save();
        // The turn is in force for both drawImage and pixelTransform. Both paths therefore sample
        // under the same placement.
        target->concat(turn);
        auto start = GfxClock::now();
        target->drawImage(sticker, rect);
        drawn.push_back(gfxBenchSeconds(start));
        start = GfxClock::now();
        const gfx::PlacedPicture picture = gfx::placeImage(sticker, rect, target->pixelTransform());
        placed.push_back(gfxBenchSeconds(start));
        // Restored before compositing, because the placed picture was already sampled with the
        // pixel transform.
        target->restore();
        start = GfxClock::now();
        target->drawPlacedPicture(picture);
        composite.push_back(gfxBenchSeconds(start));
        benchmark::DoNotOptimize(picture);
    }
    const double d = gfxBenchMedian(drawn), p = gfxBenchMedian(placed), c = gfxBenchMedian(composite);
    state.counters["drawn_ns"] = d / box * 1e9;
    state.counters["placed_ns"] = p / box * 1e9;
    state.counters["composite_ns"] = c / box * 1e9;
    // A ratio below 1 means placing plus compositing costs less than drawing directly.
    state.counters["ratio"] = (p + c) / d;
}
BENCHMARK(BM_PlacedSticker)->ArgName("angle")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);

BENCHMARK_MAIN();
