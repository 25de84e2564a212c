/*
 * Wraps the main run loop's turn watch for tests: markTurns clears its record, and noTurnOver
 * compares the longest recorded turn's CPU time against a limit.
 */
#include "support/TurnLimit.h"

#include <cmath>

#include "platform/base/RunLoop.h"

namespace test {

void markTurns() { base::RunLoop::main().turnWatch().reset(); }

::testing::AssertionResult noTurnOver(double cpuMs) {
    const auto longest = base::RunLoop::main().turnWatch().longest();
    // Strictly below passes, so a turn of exactly cpuMs fails.
    if (longest.cpuMs < cpuMs) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a main-thread turn took " << std::lround(longest.cpuMs) << " ms CPU (limit "
                                         << cpuMs << " ms), " << std::lround(longest.wallMs) << " ms wall: " << longest.source;
}

}  // namespace test
