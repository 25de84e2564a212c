// Web pages through HtmlDocument: hostile but small pages (huge spans, nested tables, long
// selectors, style sheets the engine's CSS parser reads in quadratic time, var() text that
// doubles, tiny background tiles over huge boxes, many selectors over many elements) and heavy
// legal ones (2 MB of newlines, one 2 MB word, wide tables, a 60,000-point box that scales the
// page to fit, 1.9 MB of direction marks), each timed beside an ordinary page of articles timed
// in the same benchmark (ratios of medians), wall time (ms, ratio) beside this thread's CPU time
// (cpu_ms, cpu_ratio). A page's pictures arrive before it is laid out: one named "…-WxH.png" is
// W × H pixels of two colours in a check, any other 2 × 2. The first screen is drawn at the
// app's two pixels a point.
//
// BM_FirstScreen draws the first screen of a laid-out page again (what each frame without
// kept tiles cost), beside the same for 199,000 words of plain text. BM_RelayoutStorm: 200
// small pictures arriving five at a time over 199,000 words, the page laid out again on the
// main thread after each arrival (as the web view did) or as the web view does now (one
// layout at a time on a worker, the arrivals meanwhile taken in when it is back, one at the
// end): main_cpu_ms is the main thread's CPU, cpu_ms the whole storm's (worker included).
//
// `bench_html --page NAME` (or `--file PATH`) runs one page once (parse, lay out 375 wide, draw the first screen)
// and prints the time of each step and the process's peak memory: the probe for pages that
// may not finish (run it under `ulimit -v` and `timeout`). `--list` names the pages.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/HtmlDocument.h"

namespace {

using HtmlClock = std::chrono::steady_clock;

double htmlBenchSeconds(HtmlClock::time_point from) {
    return std::chrono::duration<double>(HtmlClock::now() - from).count();
}

// This thread's CPU time in seconds.
double htmlBenchCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double htmlBenchMedian(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string times(const std::string& piece, size_t n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (size_t i = 0; i < n; ++i) out += piece;
    return out;
}

std::string nestedTables(int depth) { return times("<table><tr><td>", depth) + "格"; }

// `compounds` descendant steps led by one that never matches, over 60 nested divs: the
// matcher tries every way of placing the steps on the ancestors before giving up.
std::string longSelector(int compounds) {
    return "<style>span " + times("div ", compounds - 1) + "{color:red}</style>" + times("<div>", 60) + "字";
}

// A style sheet of `css` over an ordinary page of a few paragraphs.
std::string styled(const std::string& css) {
    return "<style>" + css + " p{color:#333}</style>" + times("<div>", 60) + times("<p>今天画了一张漫画 a comic</p>", 20) +
           times("</div>", 60);
}

// Custom properties each using the one before twice: the text doubles at every step.
std::string doublingVariables(int steps) {
    std::string out = "--a0:xxxxxxxx;";
    for (int i = 1; i <= steps; ++i) {
        out += "--a" + std::to_string(i) + ":var(--a" + std::to_string(i - 1) + ") var(--a" + std::to_string(i - 1) + ");";
    }
    return out;
}

// An ordinary page of `bytes`: headings and paragraphs of words and Chinese text.
std::string articles(size_t bytes) {
    std::string out = "<html><head><title>文章</title><style>p{margin:4px} h2{color:#333}</style></head><body>";
    int n = 0;
    while (out.size() < bytes) {
        ++n;
        out += "<h2>第" + std::to_string(n) + "节</h2><p>The quick brown fox jumps over the lazy dog "
               "今天画了一张漫画，发到社区里。 <b>bold</b> <a href=\"/p/" + std::to_string(n) + "\">link</a></p>";
    }
    return out + "</body></html>";
}

// `count` words of Chinese text (each character a word of its own) in paragraphs of a hundred.
std::string plainWords(size_t count) {
    std::string out = "<p>";
    for (size_t i = 0; i < count; ++i) out += i % 100 == 99 ? "字</p><p>" : "字";
    return out + "</p>";
}

// `bytes` of right-to-left and left-to-right override marks (U+202E, U+202D) and nothing else.
std::string directionMarks(size_t bytes) {
    std::string out = "<p>";
    for (size_t i = 0; out.size() < bytes; ++i) out += i % 2 ? "\xE2\x80\xAD" : "\xE2\x80\xAE";
    return out + "</p>";
}

// The ordinary page's text of about `bytes` under a body whose background is `background`.
std::string backgroundBody(const std::string& background, size_t bytes) {
    const std::string text = "<p>The quick brown fox jumps over the lazy dog. 今天画了一张漫画，发到社区里。</p>";
    return "<html><body style=\"background:" + background + "\">" + times(text, bytes / text.size() + 1) +
           "</body></html>";
}

// A picture for the address `url`: W × H from a name ending in "-WxH.png", else 2 × 2; its
// pixels a check of two colours.
gfx::Image benchPicture(const std::string& url) {
    int width = 2, height = 2;
    const size_t dash = url.rfind('-');
    if (dash != std::string::npos && url.ends_with(".png")) {
        int w = 0, h = 0;
        if (std::sscanf(url.c_str() + dash + 1, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 && h <= 4096) {
            width = w;
            height = h;
        }
    }
    auto bitmap = gfx::Bitmap::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) bitmap->row(y)[x] = (x + y) % 2 ? 0xffff0000u : 0xffffffffu;
    }
    return gfx::Image(std::move(bitmap));
}

const std::map<std::string, std::function<std::string()>>& pages() {
    static const std::map<std::string, std::function<std::string()>> all = {
        {"colspan-max", [] { return std::string("<table><tr><td colspan=2147483647>a</td></tr></table>"); }},
        {"rowspan-max", [] { return std::string("<table><tr><td rowspan=2147483647>a</td><td>b</td></tr><tr><td>c</td></tr></table>"); }},
        {"colspan-65534-100-rows", [] { return "<table>" + times("<tr><td colspan=65534>x</td></tr>", 100) + "</table>"; }},
        {"grid-6000-by-6000", [] { return "<table><tr>" + times("<td>", 6000) + times("<tr><td>", 6000) + "</table>"; }},
        {"rowspan-colspan-max", [] { return std::string("<table><tr><td rowspan=2147483647 colspan=2147483647>a</td></tr></table>"); }},
        {"rowspan-max-100-rows", [] { return "<table><tr><td rowspan=2147483647>a</td></tr>" + times("<tr><td>b</td><td>c</td></tr>", 100) + "</table>"; }},
        {"rowspans-65534-100-rows", [] { return "<table>" + times("<tr><td rowspan=65534>x</td></tr>", 100) + "</table>"; }},
        {"tables-8", [] { return nestedTables(8); }},
        {"tables-12", [] { return nestedTables(12); }},
        {"tables-16", [] { return nestedTables(16); }},
        {"tables-20", [] { return nestedTables(20); }},
        {"tables-80", [] { return nestedTables(80); }},
        {"selector-12", [] { return longSelector(12); }},
        {"selector-20", [] { return longSelector(20); }},
        {"selector-28", [] { return longSelector(28); }},
        {"selector-32", [] { return longSelector(32); }},
        {"css-selector-40KB", [] { return styled("span " + times("div ", 10000) + "{color:red}"); }},
        {"css-not-nest-60KB", [] { return styled("div" + times(":not(", 10000) + "a" + times(")", 10000) + "{color:red}"); }},
        {"css-media-nest-2000", [] { return styled(times("@media screen{", 2000) + "a{color:red}" + times("}", 2000)); }},
        {"css-stray-braces-20000", [] { return styled(times("}", 20000) + " div div{color:red}"); }},
        {"css-comments-200000", [] { return styled(times("/**/", 200000) + "a{color:red}"); }},
        {"css-group-10000", [] { return styled(times("a,", 10000) + "b{" + times("color:red;", 1000) + "}"); }},
        {"css-not-arguments-500x1KB", [] {
             return "<style>" + times("div:not(." + std::string(1000, 'y') + "){color:red}", 500) + "</style>" +
                    times("<div>x</div>", 2000);
         }},
        {"css-declarations-applied", [] { return "<style>*{" + times("color:red;", 1600) + "}</style>" + times("<div>x</div>", 15000); }},
        {"css-var-doubling-26", [] { return "<div style=\"" + doublingVariables(26) + "\">x</div>"; }},
        {"pre-newlines-1.9MB", [] { return "<pre>" + std::string(1900000, '\n') + "</pre>"; }},
        {"pre-newlines-190KB", [] { return "<pre>" + std::string(190000, '\n') + "</pre>"; }},
        {"one-word-1.9MB", [] { return std::string(1900000, 'a'); }},
        {"tall-table-9000-rows", [] { return "<table>" + times("<tr><td>x", 9000) + "</table>"; }},
        {"ordered-list-19000", [] { return "<ol>" + times("<li>x", 19000) + "</ol>"; }},
        {"floats-19000", [] { return times("<div style=\"float:left;width:3px;height:3px\"></div>", 19000); }},
        // An ordinary page whose body is tiled with a 2 × 2 pattern.
        {"pattern-body-2KB", [] { return backgroundBody("url(tile-2x2.png)", 2000); }},
        // A 100 × 100 picture at one point a tile, over the screen and below.
        {"tiles-1px-of-100x100", [] {
             return std::string("<body style=\"background:url(tile-100x100.png);background-size:1px 1px;margin:0\">"
                                "<div style=\"height:2000px\"></div>");
         }},
        // A hundred boxes of 60,000 × 60,000 points, each tiled with a 1 × 1 picture.
        {"tiled-boxes-100-of-60000", [] {
             return "<body>" + times("<div style=\"width:60000px;height:60000px;background:url(tile-1x1.png)\"></div>", 100);
         }},
        // 10,000 selectors of 16 steps over 19,000 elements: within every limit, but the engine
        // would try each selector on each element.
        {"selectors-10000-over-19000-divs", [] {
             return "<style>" + times(times("div ", 15) + "div{color:red}\n", 10000) + "</style>" +
                    times("<div></div>", 19000);
         }},
        {"articles-2KB", [] { return articles(2000); }},
        {"articles-100KB", [] { return articles(100000); }},
        {"articles-400KB", [] { return articles(400000); }},
        {"articles-1.9MB", [] { return articles(1900000); }},
        {"words-199000", [] { return plainWords(199000); }},
        {"wide-box-words-199000", [] { return "<div style=\"width:60000px;height:10px\"></div>" + plainWords(199000); }},
        {"direction-marks-1.9MB", [] { return directionMarks(1900000); }},
        {"pictures-200-words-199000", [] {
             std::string out;
             for (int i = 0; i < 200; ++i) out += "<img src=\"/p/" + std::to_string(i) + ".png\">";
             return out + plainWords(199000);
         }},
    };
    return all;
}

struct HtmlRun {
    double parse = 0, layout = 0, draw = 0;
    bool shown = false;
    std::string error;
    gfx::Size size;
    ui::HtmlWork work;
    std::uint64_t picturesPainted = 0;  // by the draw
};

HtmlRun runPage(const std::string& html) {
    HtmlRun run;
    auto start = HtmlClock::now();
    auto doc = ui::HtmlDocument::parse(html, "http://127.0.0.1/page.html", &run.error);
    run.parse = htmlBenchSeconds(start);
    if (!doc) return run;
    run.shown = true;
    start = HtmlClock::now();
    for (const auto& url : doc->takePictureRequests()) doc->setPicture(url, benchPicture(url));
    run.size = doc->layout(375, 667);
    run.layout = htmlBenchSeconds(start);
    // The first screen as the web view draws it: a page wider than the view scaled to fit.
    const double scale = run.size.width > 375 ? 375 / run.size.width : 1;
    auto context = gfx::Context::create(gfx::Size(375, 667), 2.0);
    const std::uint64_t painted = gfx::Context::picturesPainted();
    start = HtmlClock::now();
    context->scaleBy(scale, scale);
    doc->draw(*context, gfx::Rect(0, 0, 375 / scale, 667 / scale));
    run.draw = htmlBenchSeconds(start);
    run.picturesPainted = gfx::Context::picturesPainted() - painted;
    run.work = doc->work();
    return run;
}

// One page beside the ordinary page of about its own size (at most 400 KB, which stays within
// the element limit), interleaved.
void BM_PageBesideArticles(benchmark::State& state, const std::string& name, size_t referenceBytes) {
    const std::string page = pages().at(name)();
    const std::string reference = articles(std::min<size_t>(referenceBytes, 400000));
    std::vector<double> ours, ref, oursCpu, refCpu;
    for (auto _ : state) {
        auto start = HtmlClock::now();
        double cpu = htmlBenchCpuSeconds();
        benchmark::DoNotOptimize(runPage(reference));
        ref.push_back(htmlBenchSeconds(start));
        refCpu.push_back(htmlBenchCpuSeconds() - cpu);
        start = HtmlClock::now();
        cpu = htmlBenchCpuSeconds();
        const HtmlRun run = runPage(page);
        ours.push_back(htmlBenchSeconds(start));
        oursCpu.push_back(htmlBenchCpuSeconds() - cpu);
        state.SetIterationTime(ours.back());
        state.counters["shown"] = run.shown;
        state.counters["pictures_painted"] = static_cast<double>(run.picturesPainted);
    }
    state.counters["articles_ms"] = htmlBenchMedian(ref) * 1e3;
    state.counters["ratio"] = htmlBenchMedian(ours) / htmlBenchMedian(ref);
    state.counters["cpu_ms"] = htmlBenchMedian(oursCpu) * 1e3;
    state.counters["cpu_ratio"] = htmlBenchMedian(oursCpu) / std::max(1e-9, htmlBenchMedian(refCpu));
}

std::unique_ptr<ui::HtmlDocument> laidOutPage(const std::string& html) {
    std::string error;
    auto doc = ui::HtmlDocument::parse(html, "http://127.0.0.1/page.html", &error);
    if (doc) doc->layout(375, 667);
    return doc;
}

// The first screen drawn as the web view draws it (scaled to fit), again and again.
void BM_FirstScreen(benchmark::State& state, const std::string& name) {
    auto page = laidOutPage(pages().at(name)());
    auto reference = laidOutPage(pages().at("words-199000")());
    if (!page || !reference) {
        state.SkipWithError("page refused");
        return;
    }
    auto drawFirstScreen = [](ui::HtmlDocument& doc) {
        const double scale = doc.size().width > 375 ? 375 / doc.size().width : 1;
        auto context = gfx::Context::create(gfx::Size(375, 667), 2);
        context->scaleBy(scale, scale);
        doc.draw(*context, gfx::Rect(0, 0, 375 / scale, 667 / scale));
    };
    std::vector<double> ours, ref, oursCpu, refCpu;
    for (auto _ : state) {
        auto start = HtmlClock::now();
        double cpu = htmlBenchCpuSeconds();
        drawFirstScreen(*reference);
        ref.push_back(htmlBenchSeconds(start));
        refCpu.push_back(htmlBenchCpuSeconds() - cpu);
        start = HtmlClock::now();
        cpu = htmlBenchCpuSeconds();
        drawFirstScreen(*page);
        ours.push_back(htmlBenchSeconds(start));
        oursCpu.push_back(htmlBenchCpuSeconds() - cpu);
        state.SetIterationTime(ours.back());
    }
    const ui::HtmlDrawWork& work = page->drawWork();
    state.counters["shaped"] = static_cast<double>(work.textRuns);
    state.counters["sketched"] = static_cast<double>(work.textRunsSketched);
    state.counters["words_ms"] = htmlBenchMedian(ref) * 1e3;
    state.counters["ratio"] = htmlBenchMedian(ours) / htmlBenchMedian(ref);
    state.counters["cpu_ms"] = htmlBenchMedian(oursCpu) * 1e3;
    state.counters["cpu_ratio"] = htmlBenchMedian(oursCpu) / std::max(1e-9, htmlBenchMedian(refCpu));
}

void BM_RelayoutStorm(benchmark::State& state, bool onWorker) {
    const std::string html = pages().at("pictures-200-words-199000")();
    const std::string reference = pages().at("words-199000")();
    const gfx::Image picture = gfx::Image::filled(8, 8, gfx::Color::red());
    std::vector<double> wall, mainCpu, wholeCpu, ref, refCpu;
    size_t layouts = 0;
    for (auto _ : state) {
        auto start = HtmlClock::now();
        double cpu = htmlBenchCpuSeconds();
        benchmark::DoNotOptimize(laidOutPage(reference));
        ref.push_back(htmlBenchSeconds(start));
        refCpu.push_back(htmlBenchCpuSeconds() - cpu);

        auto page = laidOutPage(html);
        const std::vector<std::string> urls = page->takePictureRequests();
        start = HtmlClock::now();
        cpu = htmlBenchCpuSeconds();
        double workerCpu = 0;
        layouts = 0;
        std::thread worker;
        std::vector<std::string> waiting;  // arrived while the worker lays the page out
        auto layOutOnWorker = [&] {
            ++layouts;
            worker = std::thread([&] {
                const double begin = htmlBenchCpuSeconds();
                page->layout(375, 667);
                workerCpu += htmlBenchCpuSeconds() - begin;
            });
        };
        for (size_t i = 0; i < urls.size(); i += 5) {
            for (size_t j = i; j < std::min(urls.size(), i + 5); ++j) {
                if (worker.joinable()) {
                    waiting.push_back(urls[j]);
                } else {
                    page->setPicture(urls[j], picture);
                }
            }
            if (!onWorker) {
                ++layouts;
                page->layout(375, 667);
            } else if (!worker.joinable()) {
                layOutOnWorker();
            }
        }
        if (onWorker) {
            worker.join();
            for (const auto& url : waiting) page->setPicture(url, picture);
            layOutOnWorker();
            worker.join();
        }
        wall.push_back(htmlBenchSeconds(start));
        mainCpu.push_back(htmlBenchCpuSeconds() - cpu);
        wholeCpu.push_back(mainCpu.back() + workerCpu);
        state.SetIterationTime(wall.back());
    }
    state.counters["layouts"] = static_cast<double>(layouts);
    state.counters["main_cpu_ms"] = htmlBenchMedian(mainCpu) * 1e3;
    state.counters["cpu_ms"] = htmlBenchMedian(wholeCpu) * 1e3;
    state.counters["words_ms"] = htmlBenchMedian(ref) * 1e3;
    state.counters["ratio"] = htmlBenchMedian(wall) / htmlBenchMedian(ref);
    state.counters["cpu_ratio"] = htmlBenchMedian(wholeCpu) / std::max(1e-9, htmlBenchMedian(refCpu));
}

int probe(const std::string& name, std::string html) {
    std::printf("%s: %zu bytes\n", name.c_str(), html.size());
    std::fflush(stdout);
    const HtmlRun run = runPage(html);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    if (!run.shown) {
        std::printf("  refused after %.3f s: %s\n", run.parse, run.error.c_str());
    } else {
        std::printf("  parse %.3f s, layout %.3f s, draw %.3f s (%llu pictures painted), page %.0f x %.0f\n", run.parse,
                    run.layout, run.draw, static_cast<unsigned long long>(run.picturesPainted), run.size.width,
                    run.size.height);
        const ui::HtmlWork& w = run.work;
        std::printf("  work: %zu layout steps%s, %zu match steps%s, %zu selectors ignored, %zu table cells, "
                    "%zu tables and %zu inlines as blocks, %zu spans clamped%s\n",
                    w.layoutSteps, w.layoutCut ? " (cut)" : "", w.matchSteps, w.matchingCut ? " (cut)" : "",
                    w.selectorsIgnored, w.tableCells, w.tablesAsBlocks, w.inlinesAsBlocks, w.spansClamped,
                    w.generatedTextCut ? ", generated text cut" : "");
        std::printf("  style: %zu bytes to the engine's CSS parser, %zu rules and %zu style attributes dropped%s%s\n",
                    w.styleBytes, w.rulesDropped, w.stylesDropped, w.stylesCut ? ", declarations cut" : "",
                    w.variablesCut ? ", var() text cut" : "");
    }
    std::printf("  peak memory %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& [name, make] : pages()) std::printf("%s\n", name.c_str());
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--page") == 0) {
        auto it = pages().find(argv[2]);
        if (it == pages().end()) {
            std::fprintf(stderr, "no page named %s (--list names them)\n", argv[2]);
            return 2;
        }
        return probe(argv[2], it->second());
    }
    if (argc >= 3 && std::strcmp(argv[1], "--file") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        return probe(argv[2], std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    for (const auto& [name, reference] : std::vector<std::pair<std::string, size_t>>{
             {"colspan-max", 1000}, {"rowspan-colspan-max", 1000}, {"colspan-65534-100-rows", 4000},
             {"rowspans-65534-100-rows", 4000}, {"grid-6000-by-6000", 72000}, {"tables-16", 1000},
             {"tables-20", 1000}, {"tables-80", 2000}, {"selector-12", 1000}, {"selector-32", 1000},
             {"ordered-list-19000", 95000}, {"floats-19000", 969000}, {"pre-newlines-190KB", 190000},
             {"css-selector-40KB", 45000}, {"css-not-nest-60KB", 65000}, {"css-media-nest-2000", 35000},
             {"css-stray-braces-20000", 25000}, {"css-comments-200000", 400000}, {"css-group-10000", 35000},
             {"css-not-arguments-500x1KB", 400000}, {"css-declarations-applied", 200000}, {"css-var-doubling-26", 1000},
             {"pre-newlines-1.9MB", 1900000}, {"one-word-1.9MB", 1900000}, {"articles-400KB", 400000},
             {"wide-box-words-199000", 400000}, {"direction-marks-1.9MB", 1900000},
             {"pattern-body-2KB", 2000}, {"tiles-1px-of-100x100", 2000}, {"tiled-boxes-100-of-60000", 7000},
             {"selectors-10000-over-19000-divs", 960000}}) {
        benchmark::RegisterBenchmark(("BM_PageBesideArticles/" + name).c_str(), BM_PageBesideArticles, name, reference)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const char* name : {"wide-box-words-199000", "direction-marks-1.9MB"}) {
        benchmark::RegisterBenchmark((std::string("BM_FirstScreen/") + name).c_str(), BM_FirstScreen, std::string(name))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const bool onWorker : {false, true}) {
        benchmark::RegisterBenchmark(onWorker ? "BM_RelayoutStorm/on-a-worker" : "BM_RelayoutStorm/after-each-arrival",
                                     BM_RelayoutStorm, onWorker)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
