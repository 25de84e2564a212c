// Outside input at hostile sizes, each against a small reference timed in the same run
// (interleaved, medians): the ratio says how the cost grows with the input; wall time
// (ms, ratio) and this thread's CPU time (cpu_ms, cpu_ratio) side by side.
//  - measuring one text at 260 points (Chinese, words, one unbroken word) of n bytes beside the
//    same kind at 1 KiB, with the bytes the layout engine was given;
//  - a label sized to fit one huge word (Chinese joined by word joiners, or Latin letters) of n
//    bytes beside the same word of 1 KiB, with the bytes the layout engine was given;
//  - the post row's height for a description of n bytes (Chinese, or one unbroken word) beside a
//    100-byte one;
//  - the comment markup "[1,e001]" repeated n times, read and measured, beside 100 repeats;
//  - the sticker shop's package list ("get_exp_list") of n entries taken into the scratch
//    context, beside 100 entries;
//  - every match of a short pattern in a text with n matches, beside 100 matches;
//  - posts whose descriptions are one letter and 9,999 combining marks (20 KB): each row's
//    height asked and its description label measured and drawn, 1 and 10 posts (each its own
//    letter, so no cache helps), beside the same with 100-byte descriptions;
//  - the emoji flood: "[1,e001]" n times as a comment, read, laid out and drawn, beside an
//    ordinary comment of as many characters (both cut at the same 10,000 units), with the
//    pieces laid out;
//  - a text of n short lines ("画\n"), measured and drawn as a label scrolled into a screen,
//    beside 500 such lines: the measure grows with the text, the drawing with what shows.
//
//   build/bench/text/bench_text   (each case stops by itself; run under `timeout`)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "model/VidoraAndShareData.h"
#include "platform/base/Regex.h"
#include "platform/base/Settings.h"
#include "platform/ext/EmojiLayout.h"
#include "platform/ext/EmojiText.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "posts/ThemeDetailCell.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/JExpressionPackageFetcher.h"

namespace {

using TextBenchClock = std::chrono::steady_clock;

double textBenchSeconds(TextBenchClock::time_point from) {
    return std::chrono::duration<double>(TextBenchClock::now() - from).count();
}

// This thread's CPU time in seconds (the main thread's work, beside the wall time).
double textBenchCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double textBenchMedian(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Not inlined: GCC 12 warns falsely about the small string it would build in place.
[[gnu::noinline]] std::string textBenchText(int kind, std::size_t bytes) {
    static const char* const pieces[] = {"今天画了一格漫画，", "hello world ", "abcdefghij"};
    std::string s;
    while (s.size() < bytes) s += pieces[kind];
    return s;
}

// Times `probe` beside `reference`, alternating, each with the measurer's cache emptied (its
// fonts stay loaded).
template <class Probe, class Reference>
void textBenchCompare(benchmark::State& state, Probe probe, Reference reference) {
    auto measurer = std::make_shared<gfx::PangoTextMeasurer>();
    gfx::TextMeasurer::setCurrent(measurer);
    reference();  // loads the fonts
    std::vector<double> ours, refs, oursCpu, refsCpu;
    for (auto _ : state) {
        measurer->clearCache();
        auto t = TextBenchClock::now();
        double c = textBenchCpu();
        reference();
        refsCpu.push_back(textBenchCpu() - c);
        refs.push_back(textBenchSeconds(t));
        measurer->clearCache();
        t = TextBenchClock::now();
        c = textBenchCpu();
        probe();
        oursCpu.push_back(textBenchCpu() - c);
        ours.push_back(textBenchSeconds(t));
        state.SetIterationTime(ours.back());
    }
    state.counters["ms"] = textBenchMedian(ours) * 1e3;
    state.counters["reference_ms"] = textBenchMedian(refs) * 1e3;
    state.counters["ratio"] = textBenchMedian(ours) / std::max(1e-9, textBenchMedian(refs));
    state.counters["cpu_ms"] = textBenchMedian(oursCpu) * 1e3;
    state.counters["cpu_ratio"] = textBenchMedian(oursCpu) / std::max(1e-9, textBenchMedian(refsCpu));
    gfx::TextMeasurer::setCurrent(nullptr);
}

void BM_MeasureLongText(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const std::string text = textBenchText(kind, static_cast<std::size_t>(state.range(1)));
    const std::string reference = textBenchText(kind, 1024);
    const gfx::Font font = gfx::Font::system(15);
    std::uint64_t laidOut = 0;
    textBenchCompare(
        state,
        [&] {
            const auto before = gfx::TextMeasurer::laidOutBytes();
            benchmark::DoNotOptimize(gfx::TextMeasurer::current()->boundingSize(text, font, 260));
            laidOut = gfx::TextMeasurer::laidOutBytes() - before;
        },
        [&] { benchmark::DoNotOptimize(gfx::TextMeasurer::current()->boundingSize(reference, font, 260)); });
    state.counters["laid_out_bytes"] = static_cast<double>(laidOut);
}
BENCHMARK(BM_MeasureLongText)
    ->ArgNames({"kind", "bytes"})
    ->ArgsProduct({{0, 1, 2}, {4096, 16384, 65536}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A label sized to fit one huge word (nothing to break between, so every line breaks inside it)
// of n bytes beside the same word of 1 KiB: Chinese letters joined by word joiners (U+2060),
// or Latin letters; with the bytes laid out.
void BM_LabelSizedToFitAHugeWord(benchmark::State& state) {
    const bool joined = state.range(0) == 0;
    auto word = [&](std::size_t bytes) {
        std::string s;
        while (s.size() < bytes) s += joined ? "今\u2060天\u2060画\u2060了\u2060" : "abcdefghij";
        return s;
    };
    const std::string text = word(static_cast<std::size_t>(state.range(1)));
    const std::string reference = word(1024);
    auto sized = [](const std::string& t) {
        auto label = std::make_shared<ui::Label>();
        label->setNumberOfLines(0);
        label->setFont(gfx::Font::system(15));
        label->setText(t);
        benchmark::DoNotOptimize(label->sizeThatFits({345, 0}));
    };
    std::uint64_t laidOut = 0;
    textBenchCompare(
        state,
        [&] {
            const auto before = gfx::TextMeasurer::laidOutBytes();
            sized(text);
            laidOut = gfx::TextMeasurer::laidOutBytes() - before;
        },
        [&] { sized(reference); });
    state.counters["laid_out_bytes"] = static_cast<double>(laidOut);
}
BENCHMARK(BM_LabelSizedToFitAHugeWord)
    ->ArgNames({"kind", "bytes"})
    ->ArgsProduct({{0, 1}, {1 << 20}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

void BM_PostRowHeightLongDescription(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    VidoraAndShareData post, reference;
    post.type = reference.type = 6;
    post.description_art = textBenchText(kind, static_cast<std::size_t>(state.range(1)));
    reference.description_art = textBenchText(kind, 100);
    textBenchCompare(
        state, [&] { benchmark::DoNotOptimize(ThemeDetailCell::getCellHeight(nullptr, post)); },
        [&] { benchmark::DoNotOptimize(ThemeDetailCell::getCellHeight(nullptr, reference)); });
}
BENCHMARK(BM_PostRowHeightLongDescription)
    ->ArgNames({"kind", "bytes"})
    ->ArgsProduct({{0, 2}, {16384, 65536, 1 << 20}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

std::string textBenchMarkup(int repeats) {
    std::string s;
    for (int i = 0; i < repeats; ++i) s += "[1,e001]";
    return s;
}

void BM_CommentMarkupRepeated(benchmark::State& state) {
    const std::string markup = textBenchMarkup(static_cast<int>(state.range(0)));
    const std::string reference = textBenchMarkup(100);
    auto readAndMeasure = [](const std::string& m) {
        const auto segments = ext::segmentsFromCommentMarkup(m);
        benchmark::DoNotOptimize(ext::measureEmojiSegments(&segments, gfx::Font::system(14), 260));
    };
    textBenchCompare(
        state, [&] { readAndMeasure(markup); }, [&] { readAndMeasure(reference); });
}
BENCHMARK(BM_CommentMarkupRepeated)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

nlohmann::json textBenchPackageList(int count) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        std::string name("包"), path("packages/p");
        name.append(number);
        path.append(number).append(".zip");
        list.push_back({{"id", 1000 + i},
                        {"name", name},
                        {"package_path", path},
                        {"icon_path", "pictures/icon.png"},
                        {"thumb_path", "pictures/thumb.png"},
                        {"description", "说明"},
                        {"status", 1},
                        {"version", 1}});
    }
    return list;
}

void BM_ShopPackageList(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / ("zgb-text-bench-" + std::to_string(::getpid()));
    base::Settings::shared().setString("dataRoot", root.string());
    const auto list = textBenchPackageList(static_cast<int>(state.range(0)));
    const auto reference = textBenchPackageList(100);
    auto take = [](const nlohmann::json& entries) {
        // A fresh scratch context each time, as a first visit of the list has.
        JCoreDataManager::resetSharedManagerForTesting();
        auto context = JCoreDataManager::sharedManager()->tempManagedObjectContext();
        benchmark::DoNotOptimize(JExpressionPackageFetcher::expressionPackagesWithList(entries, context).size());
    };
    textBenchCompare(
        state, [&] { take(list); }, [&] { take(reference); });
    JCoreDataManager::resetSharedManagerForTesting();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_ShopPackageList)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_RegexManyMatches(benchmark::State& state) {
    const auto regex = *base::Regex::make(R"(\[([a-z0-9]{1,8})\])");
    auto text = [](int matches) {
        std::string s;
        for (int i = 0; i < matches; ++i) s += "说[e001]";
        return s;
    };
    const std::string many = text(static_cast<int>(state.range(0)));
    const std::string reference = text(100);
    textBenchCompare(
        state, [&] { benchmark::DoNotOptimize(regex.findAll(many).size()); },
        [&] { benchmark::DoNotOptimize(regex.findAll(reference).size()); });
}
BENCHMARK(BM_RegexManyMatches)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One letter and `marks` combining marks (U+0300 to U+036F in turn).
std::string textBenchMarks(char letter, int marks) {
    std::string s(1, letter);
    for (int i = 0; i < marks; ++i) {
        const int mark = 0x300 + i % 0x70;
        s += static_cast<char>(0xC0 | (mark >> 6));
        s += static_cast<char>(0x80 | (mark & 0x3F));
    }
    return s;
}

// What a post list does with a description: the row's height, then the description label
// measured and drawn at the screen's scale.
void textBenchShowDescription(const std::string& description) {
    VidoraAndShareData post;
    post.type = 6;
    post.description_art = description;
    benchmark::DoNotOptimize(ThemeDetailCell::getCellHeight(nullptr, post));
    auto label = std::make_shared<ui::Label>();
    label->setNumberOfLines(0);
    label->setFont(gfx::Font::system(15));
    label->setText(description);
    const gfx::Size size = label->sizeThatFits({345, 0});
    label->setFrame({0, 0, 345, std::clamp(size.height, 1.0, 2000.0)});
    benchmark::DoNotOptimize(ui::renderView(*label, 2, true));
}

void BM_CombiningMarksDescriptions(benchmark::State& state) {
    const int posts = static_cast<int>(state.range(0));
    std::vector<std::string> hostile, ordinary;
    for (int i = 0; i < posts; ++i) {
        hostile.push_back(textBenchMarks(static_cast<char>('a' + i), 9999));
        ordinary.push_back(textBenchText(0, 100) + std::to_string(i));
    }
    textBenchCompare(
        state, [&] { for (const auto& d : hostile) textBenchShowDescription(d); },
        [&] { for (const auto& d : ordinary) textBenchShowDescription(d); });
    state.counters["description_bytes"] = static_cast<double>(hostile.front().size());
}
BENCHMARK(BM_CombiningMarksDescriptions)
    ->ArgName("posts")
    ->Arg(1)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_EmojiFloodComment(benchmark::State& state) {
    const std::string flood = textBenchMarkup(static_cast<int>(state.range(0)));
    // As many characters, none of them markup.
    std::string ordinary;
    while (ordinary.size() < flood.size()) ordinary += "评论说得真好[]";
    std::size_t pieces = 0;
    auto show = [&pieces](const std::string& markup) {
        const auto segments = ext::segmentsFromCommentMarkup(markup);
        std::vector<ext::EmojiGlyph> glyphs;
        const gfx::AttributedString styled =
            ext::emojiStyledText(segments, gfx::Font::system(14), gfx::Color::black(), &glyphs);
        const ext::EmojiLayout layout = ext::EmojiLayout::make(styled, glyphs, 260);
        pieces = layout.pieces().size();
        // Drawn as a comment row shows it: the screen's part of it.
        auto context = gfx::Context::create({260, 667}, 2.0, true);
        layout.draw(*context, {0, 0});
    };
    std::size_t floodPieces = 0;
    textBenchCompare(
        state,
        [&] {
            show(flood);
            floodPieces = pieces;
        },
        [&] { show(ordinary); });
    state.counters["pieces"] = static_cast<double>(floodPieces);
}
BENCHMARK(BM_EmojiFloodComment)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ManyShortLines(benchmark::State& state) {
    auto lines = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "画\n";
        return s;
    };
    const std::string text = lines(static_cast<int>(state.range(0)));
    const std::string reference = lines(500);
    auto show = [](const std::string& t) {
        const gfx::Font font = gfx::Font::system(15);
        const gfx::Size size = gfx::TextMeasurer::current()->boundingSize(t, font, 260);
        // A label as tall as its text, scrolled to its middle in a screen.
        auto context = gfx::Context::create({375, 667}, 2.0, true);
        gfx::TextStyle style;
        style.font = font;
        context->drawText(t, gfx::Rect(10, -size.height / 2, 260, size.height), style);
    };
    textBenchCompare(
        state, [&] { show(text); }, [&] { show(reference); });
}
BENCHMARK(BM_ManyShortLines)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One unbroken word: letters (kind 2), letters joined by zero-width joiners (3), Chinese
// without a break opportunity between its characters (word joiners, 4). Not inlined, as above.
[[gnu::noinline]] std::string textBenchWord(int kind, std::size_t bytes) {
    if (kind < 3) return textBenchText(2, bytes);
    const char* piece = kind == 3 ? "a\u200D" : "画\u2060";
    std::string s;
    while (s.size() < bytes) s += piece;
    return s;
}

// A label sized to fit a text, then drawn in a screen: a one-line label (as wide as its whole
// line) and one of any number of lines 345 points wide, given one unbroken word of n bytes,
// beside the same label given a 100-byte word; with the bytes laid out in all and for the
// sizing.
void BM_LabelSizedToFitOneWord(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const std::string word = textBenchWord(kind, static_cast<std::size_t>(state.range(2)));
    const std::string reference = textBenchWord(kind, 100);
    std::uint64_t laidOut = 0, sizing = 0;
    auto show = [lines, &sizing](const std::string& text) {
        auto label = std::make_shared<ui::Label>(gfx::Rect(0, 0, 345, 20));
        label->setNumberOfLines(lines);
        label->setFont(gfx::Font::system(15));
        label->setText(text);
        const auto before = gfx::TextMeasurer::laidOutBytes();
        const gfx::Size size = label->sizeThatFits({345, 0});
        sizing = gfx::TextMeasurer::laidOutBytes() - before;
        label->setFrame({15, 0, size.width, size.height});
        auto screen = std::make_shared<ui::View>(gfx::Rect(0, 0, 375, 667));
        screen->addSubview(label);
        benchmark::DoNotOptimize(ui::renderView(*screen, 2, true));
    };
    textBenchCompare(
        state,
        [&] {
            const auto before = gfx::TextMeasurer::laidOutBytes();
            show(word);
            laidOut = gfx::TextMeasurer::laidOutBytes() - before;
        },
        [&] { show(reference); });
    state.counters["laid_out_bytes"] = static_cast<double>(laidOut);
    state.counters["sizing_laid_out_bytes"] = static_cast<double>(sizing);
}
BENCHMARK(BM_LabelSizedToFitOneWord)
    ->ArgNames({"lines", "kind", "bytes"})
    ->ArgsProduct({{1, 0}, {2, 3, 4}, {1 << 20}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
