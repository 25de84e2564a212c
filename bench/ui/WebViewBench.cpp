// A web view scrolled as a window shows it, on the largest screen (414 × 736 points, three
// pixels a point): a long page of articles (600 KB, 16,000 elements) loaded from a loopback
// service, then scrolled down a screen at a time through 12 screens, a frame drawn at each and
// the loop run for 100 ms of real time before each (the page's work landing meanwhile, as
// between a window's frames). `pictures` is the same page with 60 pictures of 600 × 600
// arriving over the first 0.6 s of the scroll (the page laid out again as they come). Each
// frame that shows a new screen is timed (the main thread's CPU) beside the reference: a frame
// of a screen whose tiles are all kept, timed in the same run.
//
// Counters: frame_cpu_ms (the longest frame of a new screen), ref_cpu_ms (the reference's
// median), ratio (the two), main_cpu_ms (all the main thread did during the scroll: frames
// and the loop's turns), process_cpu_ms (all the process did for the scroll, every thread: from
// its first step until the work it started is done, the tiles drawn on workers included),
// page_faults (fresh memory pages the process touched meanwhile), pictures (taken in by the
// end of the scroll).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Image.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "support/FakeService.h"

namespace {

double webBenchCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU of the whole process: every thread, user and system.
double webBenchProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Pages of fresh memory the process has touched (each cleared by the system at its first touch).
long webBenchPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double webBenchMedian(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Articles of headings and paragraphs up to `bytes`, one picture of 300 points every few when
// `pictures` is set (60 in all).
std::string webBenchArticles(size_t bytes, bool pictures) {
    std::string out = "<html><head><title>文章</title><style>p{margin:4px} h2{color:#333}</style></head><body>";
    int n = 0, shown = 0;
    while (out.size() < bytes) {
        ++n;
        out += "<h2>第" + std::to_string(n) + "节</h2><p>The quick brown fox jumps over the lazy dog "
               "今天画了一张漫画，发到社区里。 <b>bold</b> <a href=\"/p/" + std::to_string(n) + "\">link</a></p>";
        if (pictures && shown < 60 && n % 4 == 0) {
            out += "<img src=\"/pics/" + std::to_string(shown++) + ".png\" width=\"300\" height=\"300\">";
        }
    }
    return out + "</body></html>";
}

void BM_ScrollFrames(benchmark::State& state, bool pictures) {
    test::FakeService service;
    base::Settings::shared().setString("serviceBaseAddress", service.appBase());
    base::Settings::shared().setValue("screenScale", 3);
    service.replyAt("/page.html", test::FakeReply::text(webBenchArticles(600000, pictures)));
    const auto png = gfx::Image::filled(600, 600, gfx::Color::blue()).pngData();
    for (int i = 0; i < 60; ++i) {
        test::FakeReply reply = test::FakeReply::text(std::string(png.begin(), png.end()), "image/png");
        reply.delay = 0.01 * i;
        service.replyAt("/pics/" + std::to_string(i) + ".png", reply);
    }
    auto& loop = base::RunLoop::main();
    std::vector<double> frames, references, mains, processes, faults;
    size_t arrived = 0;
    for (auto _ : state) {
        net::ImageLoader::setShared(std::make_shared<net::ImageLoader>());
        auto web = std::make_shared<ui::WebView>(gfx::Rect(0, 0, 414, 672));
        web->loadRequest(service.url("page.html"));
        if (!loop.runUntil([&] { return !web->isLoading(); }, 60)) {
            state.SkipWithError("the page did not load");
            break;
        }
        if (!pictures) loop.runUntilIdle(60);
        if (web->pageSize().height < 12 * 672) {
            const std::string why = "the page is " + std::to_string(web->pageSize().height) + " points high" +
                                    (web->lastError() ? ": " + web->lastError()->message : std::string());
            state.SkipWithError(why.c_str());
            break;
        }
        (void)ui::renderView(*web, 3.0, false, true);
        double longest = 0;
        const double mainStart = webBenchCpuSeconds();
        const double processStart = webBenchProcessCpuSeconds();
        const long faultsStart = webBenchPageFaults();
        for (int screen = 1; screen <= 12; ++screen) {
            loop.runUntil([] { return false; }, 0.1);
            web->scrollView()->setContentOffset({0, screen * 672.0});
            const double start = webBenchCpuSeconds();
            (void)ui::renderView(*web, 3.0, false, true);
            longest = std::max(longest, webBenchCpuSeconds() - start);
        }
        mains.push_back(webBenchCpuSeconds() - mainStart);
        frames.push_back(longest);
        arrived = 60 - web->pendingPictureCount();
        loop.runUntilIdle(60);
        processes.push_back(webBenchProcessCpuSeconds() - processStart);
        faults.push_back(static_cast<double>(webBenchPageFaults() - faultsStart));
        // The reference: the screen shown, every tile kept and nothing changed.
        (void)ui::renderView(*web, 3.0, false, true);
        loop.runUntilIdle(60);
        for (int i = 0; i < 5; ++i) {
            const double start = webBenchCpuSeconds();
            (void)ui::renderView(*web, 3.0, false, true);
            references.push_back(webBenchCpuSeconds() - start);
        }
        web.reset();
        loop.runUntilIdle(60);
    }
    const double frame = webBenchMedian(frames), reference = webBenchMedian(references);
    state.counters["frame_cpu_ms"] = frame * 1000;
    state.counters["ref_cpu_ms"] = reference * 1000;
    state.counters["ratio"] = reference > 0 ? frame / reference : 0;
    state.counters["main_cpu_ms"] = webBenchMedian(mains) * 1000;
    state.counters["process_cpu_ms"] = webBenchMedian(processes) * 1000;
    state.counters["page_faults"] = webBenchMedian(faults);
    state.counters["pictures"] = static_cast<double>(pictures ? arrived : 0);
    net::ImageLoader::setShared(nullptr);
}

BENCHMARK_CAPTURE(BM_ScrollFrames, articles, false)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ScrollFrames, pictures, true)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
