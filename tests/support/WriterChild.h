#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test {

// Durability tests: a store's writer runs in a child process and is ended at one of the points
// it names between its steps (base::StopPoints), as a kill would end it there; the case then
// reopens the store with the app's own code and checks what it finds.
//
// The child is this test program started again (fork, then exec of itself filtered to the
// current case), so it shares no thread or lock with the parent. The writer reports each
// commit it was told is done with acknowledge().
//
// tools/power-cut/power-cut.sh drives the same cases one stage at a time through the
// environment (ZGB_TEST_STAGE = list, prepare, write or check, ZGB_TEST_WRITER_ROOT, ...), on
// a file system image it copies without a sync between the write and the check.
struct KillRun {
    std::filesystem::path root;  // the data root the writer worked on
    std::string point;
    int pass = 0;
    bool stopped = false;  // ended at the armed point
    int exitCode = -1;     // when it ended otherwise
    std::vector<std::string> acknowledged;
};

using Writer = std::function<void(const std::filesystem::path& dataRoot)>;

struct KillCase {
    Writer prepare;  // what is there before the writer starts (may be empty)
    Writer writer;
    std::function<void(const KillRun& run)> check;
};

// Runs the case: learns its points by running the writer once in this process, then for the
// first three passes and the last of every point prepares a fresh data root, runs the writer
// child stopped there and checks; at least `minimumRuns` children must have run. Gives the number run. Under the
// power-cut script it runs the stage asked for instead (and gives 0).
int runKillCase(const KillCase& killCase, int minimumRuns = 1);
// Whether the power-cut script runs this program for one stage.
bool killStageAsked();

void acknowledge(std::string_view what);

}  // namespace test
