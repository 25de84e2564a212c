#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <typeinfo>

namespace base {

// What ran in a unit of main-thread work: a fixed text for the loop's own kinds of work
// ("layout", "frame", a kind of event) and/or the callable that ran, whose type names the
// function it was written in. Named (demangled) only when shown. The text must outlive the
// unit; the record keeps a copy of its own.
struct TurnSource {
    const char* label = nullptr;
    const std::type_info* type = nullptr;
};

// Figures of one unit of work, or of the longest since the record was reset.
struct TurnFigures {
    double cpuMs = 0;   // the main thread's CPU time
    double wallMs = 0;  // real time
    std::string source;  // what ran; empty when nothing did
};

// Watches the main thread: every unit of work the run loop and the hosts run there (a task, a
// timer's fire, the end-of-turn layout, an event, a frame) is measured in the thread's CPU time
// and in real time — one reading per unit (the CPU clock at most every half millisecond, see
// read()), and a unit nested in another (a loop run inside a task) is taken out of the outer
// one's figures. A unit at or past the threshold
// logs one line; the longest since reset() is kept for the run's closing line and for tests.
// Main thread only.
class TurnWatch {
public:
    // Nanoseconds of the main thread's CPU time and of real time (steady, never the manual
    // clock of tests and headless runs).
    struct Reading {
        int64_t cpuNs = 0;
        int64_t wallNs = 0;
    };
    using Meter = Reading (*)();
    static Reading realMeter();

    // Measures from construction to destruction (or to next()), less the units nested in it.
    class Unit {
    public:
        Unit(TurnWatch& watch, TurnSource source);
        ~Unit();
        // Ends this unit and starts the next with one reading (the loop's runs of tasks).
        void next(TurnSource source);
        Unit(const Unit&) = delete;
        Unit& operator=(const Unit&) = delete;

    private:
        TurnWatch& watch_;
        bool measured_;
    };

    // The loop waiting for work inside a unit (a loop run inside a task or a tour's stop): the
    // wait is no work of the unit's.
    class Idle {
    public:
        explicit Idle(TurnWatch& watch);
        ~Idle();
        Idle(const Idle&) = delete;
        Idle& operator=(const Idle&) = delete;

    private:
        TurnWatch& watch_;
        bool suspended_;
    };

    // Names the running unit after what it runs on behalf of: a task that delivers a reply
    // names the completion it calls rather than itself. The innermost running unit takes it.
    void credit(const std::type_info& type);
    void credit(const char* label);

    // The record starts again from now (the app's first frame); units still running count
    // only what they do from here on.
    void reset();
    // The unit with the most CPU time since reset(), and the one with the most real time.
    TurnFigures longest() const;
    TurnFigures longestWall() const;
    // Units measured since reset().
    uint64_t units() const { return units_; }
    // "longest main-thread turn: N ms CPU, M ms wall (<what ran>)"
    std::string closingLine() const;
    // What the units measured since reset() took together (each without the units nested in
    // it): the app's work on the main thread, to set runs beside each other.
    TurnFigures workSinceReset() const;
    // The main thread's whole CPU time and the real time since reset(), from fresh readings:
    // the work above and whatever ran outside units (a headless tour's encoding of its
    // pictures, the loop's own bookkeeping).
    TurnFigures sinceReset();
    // "main thread since the first frame: W ms CPU in U units of work (T ms CPU, R ms wall in all)"
    std::string totalLine();

    // A unit whose CPU or real time reaches this many milliseconds logs one line; 0: none.
    void setThreshold(double milliseconds);
    double threshold() const { return thresholdNs_ / 1e6; }
    // Off: units cost nothing and nothing is recorded (bench/base compares the two).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Tests: figures from a meter of their own; nullptr restores the real one.
    void setMeter(Meter meter);

    // Back to the defaults: the real meter, enabled, no threshold, an empty record.
    void restoreDefaults();

    // A callable's type as the record names it: demangled, its template arguments and
    // anonymous namespaces left out (a lambda's name says the function it was written in).
    static std::string describe(const TurnSource& source);

    static constexpr int kMaxDepth = 32;
    static constexpr int64_t kCpuReadEveryNs = 500'000;
    static constexpr size_t kLabelBytes = 96;

private:
    struct Open {
        TurnSource source;
        Reading resumed;  // when it last started or got the thread back from a nested unit
        int64_t cpuNs = 0;
        int64_t wallNs = 0;
    };
    struct Kept {
        int64_t cpuNs = -1;
        int64_t wallNs = 0;
        const std::type_info* type = nullptr;
        std::array<char, kLabelBytes> label{};
        TurnFigures figures() const;
    };
    Reading read();
    bool begin(TurnSource source, const Reading* at);
    void end(const Reading& now);
    bool record(const Open& unit);  // whether it logged a line
    static void keep(Kept& kept, const Open& unit);

    Meter meter_ = &realMeter;
    int64_t cpu_ = 0;         // the last reading of the CPU clock ...
    int64_t cpuReadAt_ = INT64_MIN / 2;  // ... and when it was taken (real time)
    bool enabled_ = true;
    int64_t thresholdNs_ = 0;
    int depth_ = 0;  // may pass kMaxDepth: the deeper units are not measured
    std::array<Open, kMaxDepth> open_{};
    Kept longestCpu_;
    Kept longestWall_;
    uint64_t units_ = 0;
    int64_t workCpuNs_ = 0;
    int64_t workWallNs_ = 0;
    Reading resetAt_ = meter_();
};

// The main run loop's watch names its running unit after `type` (TurnWatch::credit): for the
// code that hands a reply to a completion, which would otherwise name the unit after itself.
// Nothing off the main thread.
void creditTurn(const std::type_info& type);

}  // namespace base
