#pragma once
#include <gtest/gtest.h>

namespace test {

// The run loop's turn watch in tests. Its record starts at the case's start, at markTurns()
// or at a run's first frame (app::runApplication), whichever came last.
void markTurns();

// Passes when no unit of main-thread work since then took `cpuMs` or more of the main thread's
// CPU time; the failure names the longest turn and what ran:
//   EXPECT_TRUE(test::noTurnOver(400));
// CPU time is real even on the tests' manual clock: limits are for heavy fixtures, with room
// for a loaded machine and the sanitizer build, never a timing of ordinary work.
::testing::AssertionResult noTurnOver(double cpuMs);

}  // namespace test
