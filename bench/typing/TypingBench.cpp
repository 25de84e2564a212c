// Typed and received comment text on the main thread, each beside the same work on a short
// text (the reference, timed in the same run):
//  - a keystroke in the app's text inputs after a paste of 1 MiB: the comment editor (a refused
//    letter past the length limit, a backspace), the growing comment bars, the feedback bar,
//    the first-generation comment box, a bare text view (at the text's end and at its start),
//    and the contest bar's paste itself (cut to 400 units);
//  - a comment row of the post detail filled (its height with it) and drawn in a frame, with a
//    comment of 1 MiB of text and emoji codes, open;
//  - a key at the end of a text view's text of 10,000 units (the most typing keeps) beside one at
//    the end of 100 units, alternating in one run (medians; ratio and cpu_ratio; bytes laid out
//    a key): a letter or a step of an input method's composition, each making a text not seen
//    before, alone and with the frame that shows it; the text one paragraph (a paste) or
//    paragraphs of a line or two;
//  - a one-line text field: a paste of 32 MiB into it, a frame of it holding 32 MiB (set by
//    code) while typing at its end and at rest, and a backspace and a letter at the end of a
//    32 MiB paste, each with its frame.
// Google Benchmark's CPU time is the main thread's (the bench runs there); wall time beside it.
//
//   build/bench/typing/bench_typing
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/CommentInputVidOraXiangQing.h"
#include "kit/CommentInputView.h"
#include "kit/KeyBoardView.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "posts/CommentTextView.h"
#include "model/VidOraXiangQingCellData.h"
#include "posts/CommentRecords.h"
#include "posts/FirstGenPostActions.h"
#include "posts/VidOraXiangQingTableViewCell.h"
#include "posts/VidOraXiangQingTextView.h"
#include "posts/VidOraCommentEditViewController.h"

namespace {

// 1 MiB of a comment as people paste it: Chinese, words, emoji codes.
std::string typingBenchPaste(size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "今天画了一格漫画[e001]and a few words more, ";
    return text;
}

struct TypingBenchWindow {
    std::shared_ptr<ui::Window> window;
    TypingBenchWindow() {
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
        window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
        ui::Keyboard::shared().setScreenSize({375, 667});
        window->makeKeyAndVisible();
    }
    ~TypingBenchWindow() {
        window->endEditing(true);
        base::RunLoop::main().runUntilIdle();
        gfx::TextMeasurer::setCurrent(nullptr);
    }
};

size_t typingBenchBytes(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

// ---- the comment editor

struct TypingBenchEditor : TypingBenchWindow {
    std::shared_ptr<VidOraCommentEditViewController> editor = std::make_shared<VidOraCommentEditViewController>();
    explicit TypingBenchEditor(size_t bytes) {
        window->setRootViewController(std::make_shared<ui::NavigationController>(editor));
        base::RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
        editor->inputTextView->becomeFirstResponder();
        if (bytes > 0) {
            ui::Pasteboard::general().setString(typingBenchPaste(bytes));
            editor->inputTextView->paste();
        } else {
            editor->inputTextView->insertText("短评");
        }
        base::RunLoop::main().runUntilIdle();
    }
};

void BM_EditorLetter(benchmark::State& state) {
    TypingBenchEditor e(typingBenchBytes(state));
    for (auto _ : state) {
        e.editor->inputTextView->insertText("好");
        if (typingBenchBytes(state) == 0) e.editor->inputTextView->deleteBackward();
    }
}
BENCHMARK(BM_EditorLetter)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_EditorBackspace(benchmark::State& state) {
    TypingBenchEditor e(typingBenchBytes(state));
    for (auto _ : state) {
        state.PauseTiming();
        e.editor->inputTextView->setSelectedRange({e.editor->inputTextView->text().size(), 0});
        e.editor->inputTextView->insertText(typingBenchBytes(state) == 0 ? "好" : "");
        state.ResumeTiming();
        e.editor->inputTextView->deleteBackward();
    }
}
BENCHMARK(BM_EditorBackspace)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// ---- the comment bars

void BM_GrowingBarLetter(benchmark::State& state) {
    TypingBenchWindow w;
    auto screen = std::make_shared<ui::ViewController>();
    auto bar = std::make_shared<CommentInputView>(screen);
    w.window->addSubview(bar);
    bar->showKeyboard();
    bar->TextViewInput().insertText(typingBenchBytes(state) ? typingBenchPaste(typingBenchBytes(state)) : "短评");
    for (auto _ : state) {
        bar->TextViewInput().insertText("好");
        bar->TextViewInput().deleteBackward();
    }
}
BENCHMARK(BM_GrowingBarLetter)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ContestBarPaste(benchmark::State& state) {
    TypingBenchWindow w;
    auto bar = std::make_shared<CommentInputVidOraXiangQing>(gfx::Point{0, 500});
    w.window->addSubview(bar);
    bar->showKeyboard();
    const std::string paste = typingBenchBytes(state) ? typingBenchPaste(typingBenchBytes(state)) : "短评";
    for (auto _ : state) {
        bar->textViewInput().setSelectedRange({0, 100000000});
        bar->textViewInput().insertText(paste);
    }
}
BENCHMARK(BM_ContestBarPaste)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_FeedbackBarLetter(benchmark::State& state) {
    TypingBenchWindow w;
    auto bar = std::make_shared<KeyBoardView>(gfx::Rect(0, 600, 375, 35));
    w.window->addSubview(bar);
    bar->textView()->becomeFirstResponder();
    bar->textView()->insertText(typingBenchBytes(state) ? typingBenchPaste(typingBenchBytes(state)) : "短评");
    for (auto _ : state) {
        bar->textView()->insertText("好");
        bar->textView()->deleteBackward();
    }
}
BENCHMARK(BM_FeedbackBarLetter)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_CommentBoxLetter(benchmark::State& state) {
    TypingBenchWindow w;
    auto host = std::make_shared<ui::View>(gfx::Rect(0, 0, 375, 667));
    w.window->addSubview(host);
    struct Fit : ui::TextViewDelegate {
        first_gen_post::CommentBox* box = nullptr;
        void textViewDidChange(ui::TextView&) override { first_gen_post::fitCommentBox(*box); }
    };
    auto fit = std::make_shared<Fit>();
    auto box = first_gen_post::makeCommentBox(*host, fit, [] {});
    fit->box = &box;
    box.textArea->becomeFirstResponder();
    box.textArea->insertText(typingBenchBytes(state) ? typingBenchPaste(typingBenchBytes(state)) : "短评");
    for (auto _ : state) {
        box.textArea->insertText("好");
        box.textArea->deleteBackward();
    }
}
BENCHMARK(BM_CommentBoxLetter)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The text view alone, no delegate: what every input above pays before its own work.
void BM_TextViewLetter(benchmark::State& state) {
    TypingBenchWindow w;
    auto view = std::make_shared<ui::TextView>(gfx::Rect(10, 500, 355, 34));
    view->setFont(gfx::Font::system(15));
    w.window->addSubview(view);
    view->becomeFirstResponder();
    view->insertText(typingBenchBytes(state) ? typingBenchPaste(typingBenchBytes(state)) : "短评");
    for (auto _ : state) {
        view->insertText("好");
        view->deleteBackward();
    }
}
BENCHMARK(BM_TextViewLetter)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_TextViewLetterAtStart(benchmark::State& state) {
    TypingBenchWindow w;
    auto view = std::make_shared<ui::TextView>(gfx::Rect(10, 500, 355, 34));
    view->setFont(gfx::Font::system(15));
    w.window->addSubview(view);
    view->becomeFirstResponder();
    view->insertText(typingBenchBytes(state) ? typingBenchPaste(typingBenchBytes(state)) : "短评");
    for (auto _ : state) {
        view->setSelectedRange({0, 0});
        view->insertText("好");
        view->deleteBackward();
    }
}
BENCHMARK(BM_TextViewLetterAtStart)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// ---- a key at the end of a long text

// The first `units` UTF-16 units of the paste; `paragraphs`: a line break after every 60 units.
std::string typingBenchUnits(std::size_t units, bool paragraphs) {
    const std::string paste = typingBenchPaste(4 * units + 64);
    std::string text;
    std::size_t at = 0, taken = 0;
    while (taken < units) {
        const std::size_t step = std::min<std::size_t>(paragraphs ? 59 : 60, units - taken);
        const std::size_t bytes = base::utf16ToUtf8Offset(std::string_view(paste).substr(at), step);
        text.append(paste, at, bytes);
        at += bytes;
        taken += base::utf16Length(std::string_view(paste).substr(at - bytes, bytes));
        if (paragraphs && taken < units) {
            text += '\n';
            ++taken;
        }
    }
    return text;
}

// A letter that the last few thousand keys have not typed (CJK ideographs in turn): every key
// makes a text not seen before, as typing does, so no cache of texts answers it.
std::string typingBenchLetter(std::size_t n) {
    const char32_t c = 0x4E00 + static_cast<char32_t>(n % 8000);
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

// A text view of its own measurer and window, typing at the end of a text of `units` units:
// letters (or compositions) go on up to 10 units more, then the text is set back (untimed).
struct TypingBenchEndView {
    std::shared_ptr<gfx::PangoTextMeasurer> measurer = std::make_shared<gfx::PangoTextMeasurer>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    std::shared_ptr<ui::TextView> view = std::make_shared<ui::TextView>(gfx::Rect(10, 400, 355, 120));
    std::string start;
    std::size_t keys = 0;
    TypingBenchEndView(std::size_t units, bool paragraphs) : start(typingBenchUnits(units, paragraphs)) {
        use();
        view->setFont(gfx::Font::system(15));
        window->addSubview(view);
        setBack();
    }
    void use() {
        gfx::TextMeasurer::setCurrent(measurer);
        ui::Keyboard::shared().setScreenSize({375, 667});
        window->makeKeyAndVisible();
        view->becomeFirstResponder();
    }
    void setBack() {
        view->setText(start);
        view->setSelectedRange({view->textLength(), 0});
        frame();
    }
    void frame() { benchmark::DoNotOptimize(ui::renderViewToPixels(*window, 750, 1334, true, true)); }
    // Before a key: the text set back when it has grown by 10 units (untimed).
    void prepare() {
        if (view->textLength() + 1 >= gfx::utf16Length(start) + 10) setBack();
    }
    // kind 0: a letter; 1: a step of a composition ("n", "ni", "nih", then the letter).
    void key(int kind, bool withFrame) {
        const std::size_t n = keys++;
        if (kind == 0 || n % 4 == 3) {
            view->insertText(typingBenchLetter(n));
        } else {
            const std::string marked = std::string("nihao").substr(0, n % 4 + 1);
            view->setMarkedText(marked, {marked.size(), 0});
        }
        if (withFrame) frame();
    }
};

double typingBenchCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double typingBenchMedian(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The key of the probe and of the reference, each a function of its own (instruction counts
// under callgrind: --toggle-collect='*typingBenchProbeKey*').
[[gnu::noipa]] void typingBenchProbeKey(TypingBenchEndView& v, int kind, bool withFrame) { v.key(kind, withFrame); }
[[gnu::noipa]] void typingBenchReferenceKey(TypingBenchEndView& v, int kind, bool withFrame) {
    v.key(kind, withFrame);
}

// A key at the end of 10,000 units beside one at the end of 100, alternating.
void BM_TextViewKeyAtTheEnd(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const bool withFrame = state.range(1) != 0;
    const bool paragraphs = state.range(2) != 0;
    TypingBenchEndView probe(static_cast<std::size_t>(state.range(3)) - 10, paragraphs);
    TypingBenchEndView reference(90, paragraphs);
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours, refs, oursCpu, refsCpu;
    std::uint64_t laidOut = 0, referenceLaidOut = 0;
    auto timed = [&](TypingBenchEndView& v, std::vector<double>& wall, std::vector<double>& cpu, std::uint64_t& bytes) {
        v.use();
        v.prepare();
        const auto before = gfx::TextMeasurer::laidOutBytes();
        const auto t = Clock::now();
        const double c = typingBenchCpu();
        if (&v == &probe) {
            typingBenchProbeKey(v, kind, withFrame);
        } else {
            typingBenchReferenceKey(v, kind, withFrame);
        }
        cpu.push_back(typingBenchCpu() - c);
        wall.push_back(std::chrono::duration<double>(Clock::now() - t).count());
        bytes += gfx::TextMeasurer::laidOutBytes() - before;
    };
    for (auto _ : state) {
        state.PauseTiming();
        timed(reference, refs, refsCpu, referenceLaidOut);
        probe.use();
        probe.prepare();
        state.ResumeTiming();
        timed(probe, ours, oursCpu, laidOut);
    }
    const double keys = static_cast<double>(std::max<std::size_t>(1, ours.size()));
    state.counters["laid_out_bytes"] = static_cast<double>(laidOut) / keys;
    state.counters["reference_laid_out_bytes"] = static_cast<double>(referenceLaidOut) / keys;
    state.counters["ms"] = typingBenchMedian(ours) * 1e3;
    state.counters["reference_ms"] = typingBenchMedian(refs) * 1e3;
    state.counters["ratio"] = typingBenchMedian(ours) / std::max(1e-9, typingBenchMedian(refs));
    state.counters["cpu_ms"] = typingBenchMedian(oursCpu) * 1e3;
    state.counters["cpu_ratio"] = typingBenchMedian(oursCpu) / std::max(1e-9, typingBenchMedian(refsCpu));
    probe.window->endEditing(true);
    reference.window->endEditing(true);
    base::RunLoop::main().runUntilIdle();
    gfx::TextMeasurer::setCurrent(nullptr);
}
BENCHMARK(BM_TextViewKeyAtTheEnd)
    ->ArgNames({"kind", "frame", "paragraphs", "units"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}, {10000}})
    ->Unit(benchmark::kMillisecond);

// ---- a comment row

std::shared_ptr<VidOraXiangQingCellData> typingBenchComment(size_t bytes) {
    std::string markup;
    while (markup.size() < bytes) markup += "今天画了一格漫画[1,e001]and a few words ";
    if (markup.empty()) markup = "好[1,e001]";
    auto record = posts::dealItem(nlohmann::json{{"content", markup}, {"nickname", "小明"}, {"user_id", "31"},
                                                 {"comment_id", "7001"}},
                                  VidOraXiangQingCellData::kTypeComment);
    record->bOpen = true;
    return record;
}

void BM_CommentRowFill(benchmark::State& state) {
    TypingBenchWindow w;
    auto record = typingBenchComment(typingBenchBytes(state));
    auto cell = std::make_shared<VidOraXiangQingTableViewCell>();
    double height = 0;
    for (auto _ : state) {
        cell->setData(record);
        height = cell->frame().height();
    }
    state.counters["row_height"] = height;
}
BENCHMARK(BM_CommentRowFill)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_CommentRowFrame(benchmark::State& state) {
    TypingBenchWindow w;
    auto record = typingBenchComment(typingBenchBytes(state));
    auto cell = std::make_shared<VidOraXiangQingTableViewCell>();
    cell->setData(record);
    w.window->addSubview(cell);
    base::RunLoop::main().runUntilIdle();
    w.window->layoutIfNeeded();
    for (auto _ : state) {
        cell->setNeedsDisplay();
        cell->labUserAComment->setNeedsDisplay();
        benchmark::DoNotOptimize(ui::renderViewToPixels(*w.window, 750, 1334));
    }
}
BENCHMARK(BM_CommentRowFrame)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// ---- a one-line field

struct TypingBenchField : TypingBenchWindow {
    std::shared_ptr<ui::TextField> field = std::make_shared<ui::TextField>(gfx::Rect(20, 100, 335, 40));
    TypingBenchField() {
        window->addSubview(field);
        field->becomeFirstResponder();
        base::RunLoop::main().runUntilIdle();
    }
};

void BM_FieldPaste(benchmark::State& state) {
    TypingBenchField f;
    ui::Pasteboard::general().setString(typingBenchBytes(state) ? typingBenchPaste(typingBenchBytes(state)) : "短评");
    for (auto _ : state) {
        f.field->setText("");
        f.field->paste();
    }
    state.counters["kept_bytes"] = static_cast<double>(f.field->text().size());
}
BENCHMARK(BM_FieldPaste)->Arg(0)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

// A frame of the window with the field; `typing`: the caret at the text's end.
void typingBenchFieldFrame(benchmark::State& state, bool typing) {
    TypingBenchField f;
    f.field->setText(typingBenchBytes(state) ? typingBenchPaste(typingBenchBytes(state)) : "短评");
    if (!typing) f.field->resignFirstResponder();
    for (auto _ : state) {
        f.field->setNeedsDisplay();
        benchmark::DoNotOptimize(ui::renderViewToPixels(*f.window, 750, 1334, true, true));
    }
}
void BM_FieldFrameTyping(benchmark::State& state) { typingBenchFieldFrame(state, true); }
void BM_FieldFrameAtRest(benchmark::State& state) { typingBenchFieldFrame(state, false); }
BENCHMARK(BM_FieldFrameTyping)->Arg(0)->Arg(32 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldFrameAtRest)->Arg(0)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

// After a paste of n bytes: a backspace and a letter at its end, each with the frame that
// shows it.
void BM_FieldLetterAtTheEnd(benchmark::State& state) {
    TypingBenchField f;
    ui::Pasteboard::general().setString(typingBenchBytes(state) ? typingBenchPaste(typingBenchBytes(state)) : "短评");
    f.field->paste();
    for (auto _ : state) {
        f.field->deleteBackward();
        benchmark::DoNotOptimize(ui::renderViewToPixels(*f.window, 750, 1334, true, true));
        f.field->insertText("好");
        benchmark::DoNotOptimize(ui::renderViewToPixels(*f.window, 750, 1334, true, true));
    }
}
BENCHMARK(BM_FieldLetterAtTheEnd)->Arg(0)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
