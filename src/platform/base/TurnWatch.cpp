/*
 * Measures main-thread units of work in thread CPU time and steady real time and keeps running
 * totals plus the longest unit by each measure. Unit brackets work through begin() and end(),
 * which form a stack in open_. Starting a nested unit banks the outer unit's elapsed time, and
 * ending it sets the outer unit's resume point, so each unit counts only its own time. Idle does
 * the same banking around a wait. Units deeper than kMaxDepth only move depth_, so begin and end
 * stay paired. Tests swap the meter, and reset() restarts the record while keeping open units.
 */
#include "platform/base/TurnWatch.h"

#include <cxxabi.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/base/Log.h"

namespace base {
namespace {

// Rounds to the nearest millisecond: 1,500,000 ns gives "2" and 2,499,999 ns gives "2".
std::string turnWatchMs(int64_t ns) { return std::to_string(std::llround(static_cast<double>(ns) / 1e6)); }

// A demangled name without template arguments (a lambda's parameter list would otherwise run
// to kilobytes of std::basic_string<...>) and without anonymous namespaces.
std::string turnWatchCompact(std::string_view name) {
    static constexpr std::string_view kAnonymous = "(anonymous namespace)::";
    static constexpr std::string_view kLibrary = "std::__cxx11::";
    std::string out;
    out.reserve(name.size());
    int angle = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // Prefixes are checked only outside template arguments, since those are dropped anyway.
        if (angle == 0 && name.substr(i, kAnonymous.size()) == kAnonymous) {
            i += kAnonymous.size() - 1;
            continue;
        }
        if (angle == 0 && name.substr(i, kLibrary.size()) == kLibrary) {
            out += "std::";
            i += kLibrary.size() - 1;
            continue;
        }
        // operator<, operator<<, operator-> and the like are names, not brackets.
        const bool operatorName = out.ends_with("operator") || out.ends_with("operator<") || out.ends_with("operator-") ||
                                  out.ends_with("operator>");
        if (c == '<' && !operatorName) {
            ++angle;
            continue;
        }
        if (c == '>' && angle > 0 && !operatorName) {
            --angle;
            continue;
        }
        if (angle == 0) out.push_back(c);
    }
    // By now the template arguments are gone, so "std::basic_string<char, ...>" has become
    // "std::basic_string" (17 characters).
    for (size_t at; (at = out.find("std::basic_string")) != std::string::npos;) out.replace(at, 17, "std::string");
    return out;
}

}  // namespace

namespace {

int64_t turnWatchWallNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t turnWatchCpuNs() {
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return int64_t{cpu.tv_sec} * 1'000'000'000 + cpu.tv_nsec;
}

}  // namespace

TurnWatch::Reading TurnWatch::realMeter() { return {turnWatchCpuNs(), turnWatchWallNs()}; }

TurnWatch::Reading TurnWatch::read() {
    // A test meter is called on every reading, without the CPU-clock caching below.
    if (meter_ != &realMeter) return meter_();
    // The thread's CPU clock is a system call, ten times the steady clock's cost: it is read
    // again only once real time has moved on by kCpuReadEveryNs. A unit that long always ends
    // on a fresh reading, and one that began on an older one counts at most that much of the
    // work before it; a shorter unit's CPU time is no more than its real time anyway.
    const int64_t wall = turnWatchWallNs();
    if (wall - cpuReadAt_ >= kCpuReadEveryNs) {
        cpu_ = turnWatchCpuNs();
        cpuReadAt_ = wall;
    }
    return {cpu_, wall};
}

// ---- Unit

TurnWatch::Unit::Unit(TurnWatch& watch, TurnSource source) : watch_(watch), measured_(watch.begin(source, nullptr)) {}

TurnWatch::Unit::~Unit() {
    // A unit started while the watch was off was never pushed, so it must not pop.
    if (measured_) watch_.end(watch_.read());
}

void TurnWatch::Unit::next(TurnSource source) {
    // A unit that began while disabled tries again at the next source.
    if (!measured_) {
        measured_ = watch_.begin(source, nullptr);
        return;
    }
    // The reading that ends this unit starts the next: nothing runs between them.
    const Reading now = watch_.read();
    watch_.end(now);
    measured_ = watch_.begin(source, &now);
}

// ---- Idle

TurnWatch::Idle::Idle(TurnWatch& watch)
    : watch_(watch), suspended_(watch.enabled_ && watch.depth_ > 0 && watch.depth_ <= kMaxDepth) {
    // Only a unit actually on the stack can be suspended; the destructor repeats the depth check.
    if (!suspended_) return;
    const Reading now = watch_.read();
    Open& unit = watch_.open_[watch_.depth_ - 1];
    // Banks the time run so far. The destructor moves `resumed` to the end of the wait, so the gap
    // between the two is never added.
    unit.cpuNs += now.cpuNs - unit.resumed.cpuNs;
    unit.wallNs += now.wallNs - unit.resumed.wallNs;
}

TurnWatch::Idle::~Idle() {
    if (suspended_ && watch_.depth_ > 0 && watch_.depth_ <= kMaxDepth) watch_.open_[watch_.depth_ - 1].resumed = watch_.read();
}

// ---- the watch

bool TurnWatch::begin(TurnSource source, const Reading* at) {
    if (!enabled_) return false;
    if (depth_ >= kMaxDepth) {
        // Too deep: only counted, so that the matching end() pops without touching open_.
        ++depth_;
        return true;
    }
    const Reading now = at ? *at : read();
    if (depth_ > 0) {
        // The outer unit stops counting while this one runs.
        Open& outer = open_[depth_ - 1];
        outer.cpuNs += now.cpuNs - outer.resumed.cpuNs;
        outer.wallNs += now.wallNs - outer.resumed.wallNs;
    }
    // A unit given `at` by next() starts at the same instant the previous unit ended.
    open_[depth_++] = Open{source, now, 0, 0};
    return true;
}

void TurnWatch::end(const Reading& now) {
    if (depth_ <= 0) return;
    if (depth_ > kMaxDepth) {
        --depth_;
        return;
    }
    Open& unit = open_[--depth_];
    unit.cpuNs += now.cpuNs - unit.resumed.cpuNs;
    unit.wallNs += now.wallNs - unit.resumed.wallNs;
    // Writing the log line takes time after `now`. The outer unit therefore resumes from a fresh
    // reading when a line was written.
    const bool logged = record(unit);
    // The line's writing is no work of the outer unit's either.
    if (depth_ > 0) open_[depth_ - 1].resumed = logged ? read() : now;
}

void TurnWatch::keep(Kept& kept, const Open& unit) {
    kept.cpuNs = unit.cpuNs;
    kept.wallNs = unit.wallNs;
    kept.type = unit.source.type;
    kept.label[0] = '\0';
    if (unit.source.label) {
        // Labels are truncated to 95 bytes plus the terminator, and the copy outlives the caller's
        // text.
        const size_t n = std::min(std::strlen(unit.source.label), kLabelBytes - 1);
        std::memcpy(kept.label.data(), unit.source.label, n);
        kept.label[n] = '\0';
    }
}

bool TurnWatch::record(const Open& unit) {
    ++units_;
    workCpuNs_ += unit.cpuNs;
    workWallNs_ += unit.wallNs;
    if (unit.cpuNs > longestCpu_.cpuNs) keep(longestCpu_, unit);
    // A Kept's cpuNs of -1 marks it as empty, so the first unit fills it even with zero real time.
    if (unit.wallNs > longestWall_.wallNs || longestWall_.cpuNs < 0) keep(longestWall_, unit);
    // Logs when either measure reaches the threshold: with 16 ms set, a unit of 5 ms CPU and 20 ms
    // wall logs.
    if (thresholdNs_ <= 0 || (unit.cpuNs < thresholdNs_ && unit.wallNs < thresholdNs_)) return false;
    Log::line("main thread: a turn took " + turnWatchMs(unit.cpuNs) + " ms CPU, " + turnWatchMs(unit.wallNs) + " ms wall (" +
              describe(unit.source) + ")");
    return true;
}

void TurnWatch::credit(const std::type_info& type) {
    if (depth_ > 0 && depth_ <= kMaxDepth) open_[depth_ - 1].source.type = &type;
}

void TurnWatch::credit(const char* label) {
    if (depth_ > 0 && depth_ <= kMaxDepth) open_[depth_ - 1].source.label = label;
}

void TurnWatch::reset() {
    longestCpu_ = Kept{};
    longestWall_ = Kept{};
    units_ = 0;
    workCpuNs_ = 0;
    workWallNs_ = 0;
    // Taken from the meter directly, not through read(), so the CPU figure is fresh rather than
    // cached.
    resetAt_ = meter_();
    if (depth_ == 0) return;
    const Reading now = read();
    // Open units restart from now with nothing counted, so work done before the reset is dropped
    // from them.
    for (int i = 0; i < std::min(depth_, kMaxDepth); ++i) open_[i] = Open{open_[i].source, now, 0, 0};
}

TurnFigures TurnWatch::Kept::figures() const {
    // Nothing recorded since reset: zero figures and an empty source.
    if (cpuNs < 0) return {};
    TurnFigures out;
    out.cpuMs = static_cast<double>(cpuNs) / 1e6;
    out.wallMs = static_cast<double>(wallNs) / 1e6;
    out.source = describe(TurnSource{label[0] ? label.data() : nullptr, type});
    return out;
}

TurnFigures TurnWatch::longest() const { return longestCpu_.figures(); }

TurnFigures TurnWatch::longestWall() const { return longestWall_.figures(); }

std::string TurnWatch::closingLine() const {
    if (longestCpu_.cpuNs < 0) return "longest main-thread turn: 0 ms CPU, 0 ms wall (nothing ran)";
    return "longest main-thread turn: " + turnWatchMs(longestCpu_.cpuNs) + " ms CPU, " + turnWatchMs(longestCpu_.wallNs) +
           " ms wall (" + longestCpu_.figures().source + ")";
}

TurnFigures TurnWatch::workSinceReset() const {
    TurnFigures out;
    out.cpuMs = static_cast<double>(workCpuNs_) / 1e6;
    out.wallMs = static_cast<double>(workWallNs_) / 1e6;
    return out;
}

TurnFigures TurnWatch::sinceReset() {
    const Reading now = meter_();
    TurnFigures out;
    out.cpuMs = static_cast<double>(now.cpuNs - resetAt_.cpuNs) / 1e6;
    out.wallMs = static_cast<double>(now.wallNs - resetAt_.wallNs) / 1e6;
    return out;
}

std::string TurnWatch::totalLine() {
    const Reading now = meter_();
    return "main thread since the first frame: " + turnWatchMs(workCpuNs_) + " ms CPU in " + std::to_string(units_) +
           " units of work (" + turnWatchMs(now.cpuNs - resetAt_.cpuNs) + " ms CPU, " +
           turnWatchMs(now.wallNs - resetAt_.wallNs) + " ms wall in all)";
}

void TurnWatch::setThreshold(double milliseconds) {
    // NaN, infinity, zero and negative values all turn logging off; 16.5 ms becomes 16,500,000 ns.
    thresholdNs_ = std::isfinite(milliseconds) && milliseconds > 0 ? std::llround(milliseconds * 1e6) : 0;
}

void TurnWatch::setMeter(Meter meter) {
    // Figures of one meter cannot be set against another's.
    if (depth_ > 0) return;
    meter_ = meter ? meter : &realMeter;
    resetAt_ = meter_();
}

void TurnWatch::restoreDefaults() {
    // The meter is left as it is while units are open, as in setMeter().
    if (depth_ == 0) meter_ = &realMeter;
    enabled_ = true;
    thresholdNs_ = 0;
    reset();
}

std::string TurnWatch::describe(const TurnSource& source) {
    std::string name;
    if (source.type) {
        int status = 0;
        // The demangler allocates with malloc, so the buffer is released with std::free.
        std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(source.type->name(), nullptr, nullptr, &status),
                                                         std::free);
        // A name the demangler cannot read (some lambdas of generic lambdas) is shown as it is.
        name = status == 0 && demangled ? turnWatchCompact(demangled.get()) : std::string(source.type->name()).substr(0, 300);
    }
    // An empty label counts as none; with neither a label nor a type, the unit is "unnamed".
    if (source.label && *source.label) return name.empty() ? std::string(source.label) : std::string(source.label) + " " + name;
    return name.empty() ? std::string("unnamed") : name;
}

}  // namespace base
