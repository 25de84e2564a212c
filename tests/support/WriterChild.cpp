/*
 * Tests a writer against power cuts by stopping it at each point it passes and checking what it
 * left on disk. runKillCase first runs the writer in-process with stop-point recording on to list
 * the points and their pass counts. It then re-runs this same test binary as a child in the
 * "write" stage with one point and pass armed, and reads back over a pipe the lines the writer
 * sent through acknowledge. Each result goes to the case's check. The stage variables also let an
 * outside power-cut script run the list, prepare, write and check stages separately. Settings are
 * pointed at the run folder for each stage and restored afterwards.
 */
#include "support/WriterChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/FileManager.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "support/TestEnv.h"

namespace test {
namespace {

// Environment handed to the child or set by the script; the ack variable holds the descriptor
// number the child writes acknowledgements to.
constexpr const char* kWriterRootVar = "ZGB_TEST_WRITER_ROOT";
constexpr const char* kWriterPointVar = "ZGB_TEST_WRITER_POINT";
constexpr const char* kWriterPassVar = "ZGB_TEST_WRITER_PASS";
constexpr const char* kWriterAckVar = "ZGB_TEST_WRITER_ACK_FD";

constexpr const char* kStageVar = "ZGB_TEST_STAGE";
constexpr const char* kListFileVar = "ZGB_TEST_LIST_FILE";
constexpr const char* kAcksFileVar = "ZGB_TEST_ACKS_FILE";

// Stays -1 except in a "write" stage child, so acknowledge writes nothing in the parent or during
// listing.
int gWriterAckFd = -1;

// An unset variable reads as "", which the callers take as "not asked".
std::string killEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Keeps only lines that end in '\n', so a line cut off by a stop is dropped: "a\nb\nc" gives {"a",
// "b"}.
std::vector<std::string> killLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Points the data root and the Pictures folder at `dataRoot` through freshly installed settings
// and drops the standard user defaults.
void writerUseDataRoot(const std::filesystem::path& dataRoot) {
    auto settings = std::make_shared<base::Settings>();
    settings->setString("dataRoot", dataRoot.string());
    settings->setString("libraryFolder", (dataRoot / "Pictures").string());
    base::Settings::install(settings);
    base::UserDefaults::setStandard(nullptr);
}

}  // namespace

namespace {

// When the pipe cannot be made, returns with only root, point and pass set and starts no child.
KillRun killRunChild(const std::filesystem::path& dataRoot, const std::string& point, int pass) {
    KillRun run;
    run.root = dataRoot;
    run.point = point;
    run.pass = pass;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The child re-runs only the current test, which then takes the stage branch through
    // killRunStage.
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return run;
    // Everything the child needs is made before the fork: between fork and exec only
    // async-signal-safe calls.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    auto variable = [&](const char* name, const std::string& value) {
        std::string entry;
        entry.append(name).append(1, '=').append(value);
        env.push_back(std::move(entry));
    };
    variable(kWriterRootVar, dataRoot.string());
    variable(kWriterPointVar, point);
    variable(kWriterPassVar, std::to_string(pass));
    // Matches the dup2 target below, so the child's writer finds the pipe's write end at
    // descriptor 100.
    variable(kWriterAckVar, "100");
    variable(kStageVar, "write");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), filter.data(), nullptr};
    // The child's stdout and stderr go here; if the open fails the child keeps the parent's.
    int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

    // On a failed fork nothing writes to the pipe, the read ends at once and waitpid is skipped,
    // so status 0 gives exitCode 0 and stopped false.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 100);  // dup2 clears close-on-exec on the copy
        if (devNull >= 0) {
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent must close its write end, or the read below would never see end of file after the
    // child exits.
    if (devNull >= 0) ::close(devNull);
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    run.acknowledged = killLines(text);
    // A child ended by a signal leaves exitCode and stopped as the run was made.
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
        run.stopped = run.exitCode == base::StopPoints::kExitCode;
    }
    return run;
}

// Every point the writer passes, each with its number of passes, in first-pass order.
std::vector<std::pair<std::string, int>> killPointsOf(const std::filesystem::path& dataRoot, const KillCase& killCase) {
    // Saved so the test's own settings are back in place after the listing run.
    auto previous = base::Settings::sharedPtr();
    std::error_code ec;
    std::filesystem::remove_all(dataRoot, ec);
    std::filesystem::create_directories(dataRoot, ec);
    writerUseDataRoot(dataRoot);
    if (killCase.prepare) killCase.prepare(dataRoot);
    base::StopPoints::record(true);
    killCase.writer(dataRoot);
    auto names = base::StopPoints::recorded();
    base::StopPoints::record(false);
    base::Settings::install(previous);
    base::UserDefaults::setStandard(nullptr);
    std::vector<std::pair<std::string, int>> points;
    // Counts repeats in first-seen order: recorded {a, b, a, c, a} gives {(a,3), (b,1), (c,1)}.
    for (const auto& name : names) {
        auto it = std::find_if(points.begin(), points.end(), [&](const auto& p) { return p.first == name; });
        if (it == points.end()) {
            points.emplace_back(name, 1);
        } else {
            ++it->second;
        }
    }
    return points;
}

// The stages the power-cut script runs one by one. True when one was asked for.
bool killRunStage(const KillCase& killCase) {
    const std::string stage = killEnv(kStageVar);
    if (stage.empty()) return false;
    const std::filesystem::path root = killEnv(kWriterRootVar);
    const std::string point = killEnv(kWriterPointVar);
    // A missing pass reads as 0.
    const int pass = std::atoi(killEnv(kWriterPassVar).c_str());
    if (stage == "list") {
        std::string text;
        // Lists in a separate "points" folder and writes one "name passes" line per point to the
        // list file.
        for (const auto& [name, passes] : killPointsOf(tempDir() / "points", killCase)) {
            text += name + " " + std::to_string(passes) + "\n";
        }
        base::FileManager::writeAtomically(killEnv(kListFileVar), text);
    } else if (stage == "prepare") {
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        writerUseDataRoot(root);
        if (killCase.prepare) killCase.prepare(root);
    } else if (stage == "write") {
        const std::string ack = killEnv(kWriterAckVar);
        gWriterAckFd = ack.empty() ? -1 : std::atoi(ack.c_str());
        std::error_code ec;
        std::filesystem::remove_all(tempDir(), ec);  // the child works on `root` only
        writerUseDataRoot(root);
        // A pass of 0 or below arms the first pass; _exit below ends the child without the rest of
        // the test running.
        if (!point.empty()) base::StopPoints::arm(point, pass > 0 ? pass : 1);
        killCase.writer(root);
        ::_exit(0);
    } else if (stage == "check") {
        KillRun run;
        run.root = root;
        run.point = point;
        run.pass = pass;
        run.stopped = true;
        // Acknowledgements come from the script's file, and the run is taken as stopped.
        run.acknowledged = killLines(base::FileManager::readFile(killEnv(kAcksFileVar)).value_or(""));
        killCase.check(run);
    } else {
        ADD_FAILURE() << "unknown stage " << stage;
    }
    return true;
}

}  // namespace

bool killStageAsked() { return !killEnv(kStageVar).empty(); }

int runKillCase(const KillCase& killCase, int minimumRuns) {
    // A stage run does only its stage and reports 0 runs.
    if (killRunStage(killCase)) return 0;
    const std::filesystem::path root = tempDir() / "run";
    auto points = killPointsOf(root, killCase);
    EXPECT_FALSE(points.empty());
    int runs = 0;
    for (const auto& [point, passes] : points) {
        // The first passes and the last of each step: the passes between repeat the same
        // step on other rows (the power-cut script runs every one).
        std::vector<int> chosen;
        // With 5 passes this chooses {1, 2, 3, 5}; with 2 passes it chooses {1, 2}; with 3 passes
        // it chooses {1, 2, 3}.
        for (int pass : {1, 2, 3, passes}) {
            if (pass <= passes && std::find(chosen.begin(), chosen.end(), pass) == chosen.end()) chosen.push_back(pass);
        }
        for (int pass : chosen) {
            SCOPED_TRACE(point + " #" + std::to_string(pass));
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
            std::filesystem::create_directories(root, ec);
            // Prepare runs in the parent under the run's settings, which are then restored, so
            // each child starts from freshly prepared data.
            if (killCase.prepare) {
                auto previous = base::Settings::sharedPtr();
                writerUseDataRoot(root);
                killCase.prepare(root);
                base::Settings::install(previous);
                base::UserDefaults::setStandard(nullptr);
            }
            auto run = killRunChild(root, point, pass);
            ++runs;
            EXPECT_TRUE(run.stopped) << "the writer ended with " << run.exitCode << " before the point";
            killCase.check(run);
        }
    }
    EXPECT_GE(runs, minimumRuns);
    return runs;
}

// Sends one whole line, retrying short and interrupted writes, and gives up silently on an error.
void acknowledge(std::string_view what) {
    if (gWriterAckFd < 0) return;
    std::string line = std::string(what) + "\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(gWriterAckFd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace test
