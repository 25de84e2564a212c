// Pictures as a feed keeps them, and PNG files with data past their rows:
//
//   BM_FeedOfLargePngs    twenty 4096 x 4096 PNGs of about 65 KB each (flat colour fields),
//                         decoded as a feed's cells get them and all kept, as cells on screen and
//                         in the reuse pool keep them: at their own size (arg kept_at_shown 0, as
//                         before) or covering a 345 x 345-point cell at scale 2 (1): pictures
//                         given, the bytes kept, peak resident memory beyond the start (VmHWM
//                         after clear_refs), wall and CPU seconds
//   BM_PngDataPastTheRows a 16 x 16 PNG whose compressed stream goes on past its rows with
//                         `past_kb` KB more (zeros compressed about 1000 to 1), decoded by
//                         libpng's simplified reader (earlier 1: it finishes the stream, so it
//                         inflates all of it) or ours (0): wall and CPU seconds, and the ratio to
//                         a decode of the same picture without the extra data timed in the same
//                         run
//
// Every figure is one run (Iterations(1)).
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/ProcessMemory.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Png.h"

namespace {

using KeptClock = std::chrono::steady_clock;
using KeptBytes = std::vector<std::uint8_t>;

double keptCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A 4096 x 4096 picture of four flat fields of colour, as a PNG of about 65 KB.
KeptBytes keptLargePng(int seed) {
    auto bitmap = gfx::Bitmap::create(4096, 4096);
    const std::uint32_t colors[4] = {0xFF000000u | (0x203040u * static_cast<std::uint32_t>(seed + 1) & 0xFFFFFF),
                                     0xFFE0C0A0u, 0xFF40A060u, 0xFF6080C0u};
    for (int y = 0; y < 4096; ++y) {
        std::uint32_t* row = bitmap->row(y);
        for (int x = 0; x < 4096; ++x) row[x] = colors[(y >= 2048) * 2 + (x >= 2048)];
    }
    return gfx::Image(std::move(bitmap)).pngData();
}

void BM_FeedOfLargePngs(benchmark::State& state) {
    const bool shownSize = state.range(0) != 0;
    std::vector<KeptBytes> files;
    for (int i = 0; i < 20; ++i) files.push_back(keptLargePng(i));
    std::size_t fileBytes = 0;
    for (const auto& f : files) fileBytes += f.size();
    int pictures = 0;
    std::size_t keptBytes = 0;
    double peakMb = -1, seconds = 0, cpu = 0;
    for (auto _ : state) {
        const bool reset = base::resetPeakResident();
        const double before = static_cast<double>(base::residentBytes());
        const double cpu0 = keptCpuSeconds();
        const auto start = KeptClock::now();
        std::vector<gfx::Image> kept;
        for (const auto& f : files) {
            kept.push_back(shownSize ? gfx::Image::fromDataCovering(f, {690, 690}) : gfx::Image::fromData(f));
        }
        seconds = std::chrono::duration<double>(KeptClock::now() - start).count();
        cpu = keptCpuSeconds() - cpu0;
        peakMb = reset ? (static_cast<double>(base::peakResidentBytes()) - before) / (1024 * 1024) : -1;
        pictures = 0;
        keptBytes = 0;
        for (const auto& k : kept) {
            pictures += k ? 1 : 0;
            if (k) keptBytes += k.bitmap()->byteSize();
        }
    }
    state.counters["file_kb_each"] = static_cast<double>(fileBytes) / 1024 / 20;
    state.counters["pictures"] = pictures;
    state.counters["kept_mb"] = static_cast<double>(keptBytes) / (1 << 20);
    state.counters["peak_mb_beyond_start"] = peakMb;
    state.counters["wall_s"] = seconds;
    state.counters["cpu_s"] = cpu;
}
BENCHMARK(BM_FeedOfLargePngs)->ArgName("kept_at_shown")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void keptPut32(KeptBytes& b, std::uint32_t v) {
    for (int j = 0; j < 4; ++j) b.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * j)));
}

void keptChunk(KeptBytes& b, const char* kind, const KeptBytes& body) {
    keptPut32(b, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = b.size();
    b.insert(b.end(), kind, kind + 4);
    b.insert(b.end(), body.begin(), body.end());
    keptPut32(b, static_cast<std::uint32_t>(crc32(0, b.data() + start, static_cast<uInt>(b.size() - start))));
}

// 16 x 16 RGBA; its stream holds the rows, then `pastKb` KB of compressed zeros (each KB
// about a megabyte of them), then its end.
KeptBytes keptPngWithDataPastTheRows(std::size_t pastKb) {
    KeptBytes raw;
    for (int y = 0; y < 16; ++y) {
        raw.push_back(0);
        for (int x = 0; x < 16; ++x) raw.insert(raw.end(), {static_cast<std::uint8_t>(x * 16), 80, 160, 255});
    }
    // After a full flush the compressor starts afresh, so the bytes of one megabyte of zeros
    // compressed after one are the same every time and can be repeated.
    z_stream z{};
    deflateInit(&z, 9);
    auto compress = [&z](const KeptBytes& in) {
        KeptBytes out(in.size() + 4096);
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FULL_FLUSH);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    KeptBytes stream = compress(raw);
    const KeptBytes megabyte = compress(KeptBytes(1 << 20, 0));
    deflateEnd(&z);
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    std::size_t zeros = 0;
    for (std::size_t at = 0; at < pastKb * 1024; at += megabyte.size()) {
        stream.insert(stream.end(), megabyte.begin(), megabyte.end());
        zeros += 1 << 20;
    }
    b = static_cast<std::uint32_t>((b + static_cast<std::uint64_t>(a) * (zeros % 65521)) % 65521);
    stream.insert(stream.end(), {0x01, 0x00, 0x00, 0xFF, 0xFF});  // the final block, empty
    keptPut32(stream, (b << 16) | a);
    KeptBytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    KeptBytes ihdr;
    keptPut32(ihdr, 16);
    keptPut32(ihdr, 16);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    keptChunk(png, "IHDR", ihdr);
    for (std::size_t at = 0; at < stream.size(); at += 65536) {
        keptChunk(png, "IDAT", KeptBytes(stream.begin() + static_cast<long>(at),
                                         stream.begin() + static_cast<long>(std::min(stream.size(), at + 65536))));
    }
    keptChunk(png, "IEND", {});
    return png;
}

bool keptEarlierPng(const KeptBytes& data) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data.data(), data.size())) return false;
    img.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(img.width) * img.height * 4);
    const bool ok = png_image_finish_read(&img, nullptr, pixels.data(), static_cast<int>(img.width * 4), nullptr) != 0;
    png_image_free(&img);
    benchmark::DoNotOptimize(pixels.data());
    return ok;
}

bool keptDecodePng(const KeptBytes& data, bool earlier) {
    return earlier ? keptEarlierPng(data) : static_cast<bool>(gfx::Png::decode(data));
}

void BM_PngDataPastTheRows(benchmark::State& state) {
    const bool earlier = state.range(1) != 0;
    const KeptBytes plain = keptPngWithDataPastTheRows(0);
    const KeptBytes hostile = keptPngWithDataPastTheRows(static_cast<std::size_t>(state.range(0)));
    double seconds = 0, cpu = 0, reference = 0;
    bool decoded = false;
    for (auto _ : state) {
        // The reference: the plain file, decoded 100 times by the same reader.
        auto start = KeptClock::now();
        for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(keptDecodePng(plain, earlier));
        reference = std::chrono::duration<double>(KeptClock::now() - start).count() / 100;
        const double cpu0 = keptCpuSeconds();
        start = KeptClock::now();
        decoded = keptDecodePng(hostile, earlier);
        seconds = std::chrono::duration<double>(KeptClock::now() - start).count();
        cpu = keptCpuSeconds() - cpu0;
    }
    state.counters["file_kb"] = static_cast<double>(hostile.size()) / 1024;
    state.counters["picture"] = decoded ? 1 : 0;
    state.counters["wall_s"] = seconds;
    state.counters["cpu_s"] = cpu;
    state.counters["x_plain_decode"] = reference > 0 ? seconds / reference : 0;
}
BENCHMARK(BM_PngDataPastTheRows)
    ->ArgNames({"past_kb", "earlier"})
    ->Args({256, 1})
    ->Args({256, 0})
    ->Args({20 << 10, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
