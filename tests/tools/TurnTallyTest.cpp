#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/base/SourceTree.h"
#include "support/TestEnv.h"

// tools/turn-tally.sh as the run scripts use it: sourced into a script under `set -euo pipefail`.
namespace turn_tally_test {

namespace fs = std::filesystem;

// A log with `groups` kinds of slow turn, kind i taking i ms of CPU (twice, the second time
// i + 1 ms of wall time), between lines of other output.
fs::path turnLog(int groups) {
    const fs::path log = test::tempDir() / "run.log";
    std::ofstream out(log);
    for (int i = 1; i <= groups; ++i) {
        out << "headless: step " << i << "\n";
        out << "main thread: a turn took " << i << " ms CPU, " << i << " ms wall (screen " << i << " drawn)\n";
        out << "main thread: a turn took " << i << " ms CPU, " << i + 1 << " ms wall (screen " << i << " drawn)\n";
    }
    return log;
}

struct Tally {
    int status = -1;
    std::string out;
};

Tally tally(const fs::path& log, int rows) {
    const std::string script = "set -euo pipefail; source '" + (base::sourceTreeRoot() / "tools" / "turn-tally.sh").string() +
                               "'; turn_tally '" + log.string() + "' " + std::to_string(rows) + "; echo done";
    Tally t;
    FILE* pipe = ::popen(("bash -c \"" + script + "\" 2>&1").c_str(), "r");
    if (!pipe) return t;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) t.out.append(buffer, n);
    const int status = ::pclose(pipe);
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return t;
}

// The slowest groups come first, as many as asked for, and the script goes on after them,
// however many groups the log holds (5,000 groups make far more than a pipe holds, which the
// sort used to write into a pipe already closed).
TEST(TurnTally, GivesTheSlowestGroupsAndTheScriptGoesOn) {
    const std::string header = "slowest turns by what ran (count, most CPU ms, most wall ms):\n";
    struct Case {
        int groups, rows;
        std::string expected;
    };
    const Case cases[] = {
        {0, 3, header + "done\n"},
        {2, 3, header + "     2       2       3  screen 2 drawn\n     2       1       2  screen 1 drawn\ndone\n"},
        {5000, 2, header + "     2    5000    5001  screen 5000 drawn\n     2    4999    5000  screen 4999 drawn\ndone\n"},
    };
    for (const auto& c : cases) {
        const Tally t = tally(turnLog(c.groups), c.rows);
        EXPECT_EQ(t.status, 0) << c.groups << " groups: " << t.out;
        EXPECT_EQ(t.out, c.expected) << c.groups << " groups";
    }
}

}  // namespace turn_tally_test
