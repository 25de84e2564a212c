#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"

using base::RunLoop;
using base::TurnWatch;

namespace turn_watch_test {

// The figures come from this meter: work "takes" time by moving it, so nothing waits for real.
TurnWatch::Reading gMeter;
TurnWatch::Reading fakeMeter() { return gMeter; }
void spend(double cpuMs, double wallMs) {
    gMeter.cpuNs += static_cast<int64_t>(cpuMs * 1e6);
    gMeter.wallNs += static_cast<int64_t>(wallMs * 1e6);
}
void spend(double ms) { spend(ms, ms); }

struct TurnWatchTest : ::testing::Test {
    void SetUp() override {
        gMeter = {};
        watch().setMeter(&fakeMeter);
    }
    void TearDown() override { watch().restoreDefaults(); }
    static TurnWatch& watch() { return RunLoop::main().turnWatch(); }
};

void heavyTaskOfOneFunction() {
    RunLoop::main().post([] { spend(150); });
}
void lightTaskOfAnother() {
    RunLoop::main().post([] { spend(20); });
}
void delayedWork() {
    RunLoop::main().after(1, [] { spend(170); });
}

// Every task, timer and end-of-turn observer is a unit of its own, named by what ran: a
// lambda by the function it was written in, a timer as a timer, an observer by its label.
TEST_F(TurnWatchTest, EachTaskTimerAndObserverIsAUnitNamedByWhatRan) {
    auto& loop = RunLoop::main();
    lightTaskOfAnother();
    heavyTaskOfOneFunction();
    lightTaskOfAnother();
    loop.runUntilIdle();
    EXPECT_EQ(watch().units(), 3u);
    EXPECT_EQ(watch().longest().cpuMs, 150);
    EXPECT_EQ(watch().longest().wallMs, 150);
    EXPECT_EQ(watch().longest().source, "turn_watch_test::heavyTaskOfOneFunction()::{lambda()#1}");

    delayedWork();
    loop.advance(1);
    EXPECT_EQ(watch().longest().cpuMs, 170);
    EXPECT_EQ(watch().longest().source, "timer turn_watch_test::delayedWork()::{lambda()#1}");

    const int layout = loop.addTurnObserver([] { spend(200); }, "layout");
    lightTaskOfAnother();
    loop.runUntilIdle();
    loop.removeTurnObserver(layout);
    EXPECT_EQ(watch().longest().cpuMs, 200);
    EXPECT_EQ(watch().longest().source, "layout");
    EXPECT_EQ(watch().closingLine(), "longest main-thread turn: 200 ms CPU, 200 ms wall (layout)");
    // Without a label, by its type.
    const int other = loop.addTurnObserver([] { spend(250); });
    lightTaskOfAnother();
    loop.runUntilIdle();
    loop.removeTurnObserver(other);
    EXPECT_EQ(watch().longest().source.rfind("turn_watch_test::", 0), 0u) << watch().longest().source;
}

// The longest turn is the one with the most CPU time; the one with the most real time (a
// wait on a disk or a lock) is kept beside it. A turn at or past the threshold in either logs
// one line with its figures and what ran; one under it logs nothing.
TEST_F(TurnWatchTest, ATurnPastTheThresholdLogsOneLineWithItsSource) {
    auto& loop = RunLoop::main();
    watch().setThreshold(100);
    base::LogCapture log;
    loop.post([] { spend(99, 99); });
    loop.post([] { spend(150, 160); });
    loop.post([] { spend(5, 120); });
    loop.runUntilIdle();
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("main thread: a turn took 150 ms CPU, 160 ms wall (turn_watch_test::", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("TestBody()::{lambda()#2}"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("main thread: a turn took 5 ms CPU, 120 ms wall (", 0), 0u) << lines[1];
    EXPECT_EQ(watch().longest().wallMs, 160);
    EXPECT_EQ(watch().longestWall().wallMs, 160);

    loop.post([] { spend(1, 400); });
    loop.runUntilIdle();
    EXPECT_EQ(watch().longest().cpuMs, 150) << "ranked by CPU";
    EXPECT_EQ(watch().longestWall().cpuMs, 1);
    EXPECT_EQ(watch().longestWall().wallMs, 400);

    watch().setThreshold(0);
    log.clear();
    loop.post([] { spend(1000); });
    loop.runUntilIdle();
    EXPECT_TRUE(log.lines().empty()) << "no threshold: no line";
}

// A loop run inside a unit (a task that waits for a reply, a tour's stop) is no work of the
// unit's: the nested units are taken out of it, and so is the loop's waiting.
TEST_F(TurnWatchTest, NestedUnitsAndTheLoopsWaitsAreTakenOutOfTheOuterUnit) {
    auto& loop = RunLoop::main();
    loop.post([&loop] {
        spend(30);
        loop.post([] { spend(150); });
        loop.runUntilIdle();
        {
            TurnWatch::Idle waiting(watch());
            spend(0, 5000);
        }
        spend(30);
    });
    loop.runUntilIdle();
    EXPECT_EQ(watch().units(), 2u);
    EXPECT_EQ(watch().longest().cpuMs, 150);
    EXPECT_EQ(watch().longestWall().wallMs, 150) << "the outer task's 5 s of waiting counted as its work";

    watch().reset();
    loop.post([&loop] {
        spend(70, 80);
        loop.post([] { spend(10); });
        loop.runUntilIdle();
        spend(40, 50);
    });
    loop.runUntilIdle();
    EXPECT_EQ(watch().longest().cpuMs, 110) << "30 + 40 ms around the nested task";
    EXPECT_EQ(watch().longest().wallMs, 130);
}

// A task that delivers a reply names the completion it calls; a unit may be given a name.
TEST_F(TurnWatchTest, ATaskIsNamedAfterWhatItCredits) {
    struct CommentListReader {};
    auto& loop = RunLoop::main();
    loop.post([] {
        RunLoop::main().turnWatch().credit(typeid(CommentListReader));
        spend(300);
    });
    loop.runUntilIdle();
    EXPECT_EQ(watch().longest().source, "turn_watch_test::TurnWatchTest_ATaskIsNamedAfterWhatItCredits_Test::TestBody()::CommentListReader");
    {
        TurnWatch::Unit unit(watch(), base::TurnSource{"tour stop theme-page", nullptr});
        spend(400);
    }
    EXPECT_EQ(watch().longest().source, "tour stop theme-page");
    // A callback held weakly is named after what it wraps, not after the wrapper.
    struct Screen {};
    auto screen = std::make_shared<Screen>();
    loop.post(base::weakly(screen, [](Screen&) { spend(500); }));
    loop.runUntilIdle();
    EXPECT_EQ(watch().longest().source,
              "turn_watch_test::TurnWatchTest_ATaskIsNamedAfterWhatItCredits_Test::TestBody()::{lambda("
              "turn_watch_test::TurnWatchTest_ATaskIsNamedAfterWhatItCredits_Test::TestBody()::Screen&)#2}");
}

// reset() starts the record again (the app's first frame): what ran before is forgotten, and
// a unit running across it counts only what it did after.
TEST_F(TurnWatchTest, TheRecordStartsAgainAtReset) {
    auto& loop = RunLoop::main();
    loop.post([] { spend(500); });
    loop.runUntilIdle();
    watch().reset();
    EXPECT_EQ(watch().units(), 0u);
    EXPECT_EQ(watch().longest().source, "");
    EXPECT_EQ(watch().closingLine(), "longest main-thread turn: 0 ms CPU, 0 ms wall (nothing ran)");
    {
        TurnWatch::Unit frame(watch(), base::TurnSource{"frame", nullptr});
        spend(300);
        watch().reset();
        spend(40);
    }
    EXPECT_EQ(watch().closingLine(), "longest main-thread turn: 40 ms CPU, 40 ms wall (frame)");

    // Off, nothing is measured.
    watch().setEnabled(false);
    loop.post([] { spend(900); });
    loop.runUntilIdle();
    watch().setEnabled(true);
    EXPECT_EQ(watch().longest().cpuMs, 40);
}

// Since reset(): the units' work (each without what nested in it), and the main thread's whole
// time, what ran between units included (a tour's encoding of its pictures).
TEST_F(TurnWatchTest, SinceResetTheUnitsWorkAndTheWholeThreadAreCounted) {
    auto& loop = RunLoop::main();
    loop.post([] { spend(500); });
    loop.runUntilIdle();
    watch().reset();
    loop.post([] { spend(120, 200); });
    loop.post([] { spend(30); });
    loop.runUntilIdle();
    spend(7, 50);  // outside any unit
    {
        TurnWatch::Unit outer(watch(), base::TurnSource{"tour stop", nullptr});
        spend(10);
        loop.post([] { spend(40); });
        loop.runUntilIdle();  // a loop run inside the unit: the task counts once, as its own
    }
    const base::TurnFigures work = watch().workSinceReset();
    EXPECT_EQ(work.cpuMs, 200);
    EXPECT_EQ(work.wallMs, 280);
    const base::TurnFigures total = watch().sinceReset();
    EXPECT_EQ(total.cpuMs, 207);
    EXPECT_EQ(total.wallMs, 330);
    EXPECT_EQ(watch().totalLine(),
              "main thread since the first frame: 200 ms CPU in 4 units of work (207 ms CPU, 330 ms wall in all)");
    EXPECT_EQ(watch().longest().cpuMs, 120);  // the longest unit, beside the whole
}

// Names as the record shows them: demangled, without template arguments or anonymous
// namespaces (a lambda's parameters would otherwise run to kilobytes).
TEST_F(TurnWatchTest, NamesLeaveOutTemplateArgumentsAndAnonymousNamespaces) {
    struct Case {
        const std::type_info& type;
        const char* shown;
    } cases[] = {
        {typeid(std::map<int, std::string>), "std::map"},
        {typeid(std::function<void(const std::string&)>), "std::function"},
        {typeid(std::less<void>), "std::less"},
        {typeid(int), "int"},
    };
    for (const auto& c : cases) EXPECT_EQ(TurnWatch::describe({nullptr, &c.type}), c.shown);
    EXPECT_EQ(TurnWatch::describe({"timer", &typeid(std::vector<int>)}), "timer std::vector");
    EXPECT_EQ(TurnWatch::describe({"frame", nullptr}), "frame");
    EXPECT_EQ(TurnWatch::describe({}), "unnamed");
    // A real lambda's name, whose template and namespace parts go.
    auto lambda = [](const std::string&, std::map<int, int>) {};
    const std::string shown = TurnWatch::describe({nullptr, &typeid(lambda)});
    EXPECT_EQ(shown, "turn_watch_test::TurnWatchTest_NamesLeaveOutTemplateArgumentsAndAnonymousNamespaces_Test::TestBody()::"
                     "{lambda(std::string const&, std::map)#1}");
}

}  // namespace turn_watch_test
