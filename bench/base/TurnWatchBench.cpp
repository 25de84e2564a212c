// The run loop's cost per task with the turn watch on and off: empty tasks posted and run,
// one per turn and a thousand per turn. The watch reads the thread's CPU clock (a system call)
// and the steady clock once per task; "off" is the same loop with the watch switched off, the
// reference timed in the same run. Reported: ns per task, wall and CPU.
//
//   build/bench/base/bench_base --benchmark_filter=EmptyTasks
#include <benchmark/benchmark.h>

#include "platform/base/RunLoop.h"

namespace {

void BM_EmptyTasks(benchmark::State& state) {
    auto& loop = base::RunLoop::main();
    base::RunLoop::bindMainThread();
    const bool watched = state.range(0) != 0;
    const int perTurn = static_cast<int>(state.range(1));
    loop.turnWatch().setEnabled(watched);
    for (auto _ : state) {
        for (int i = 0; i < perTurn; ++i) loop.post([] {});
        loop.runOnce(0);
    }
    loop.turnWatch().setEnabled(true);
    state.SetItemsProcessed(state.iterations() * perTurn);
    state.SetLabel(watched ? "watch on" : "watch off");
}

BENCHMARK(BM_EmptyTasks)->ArgsProduct({{0, 1}, {1, 1000}})->ArgNames({"watched", "per_turn"})->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
