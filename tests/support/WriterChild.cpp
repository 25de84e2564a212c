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

constexpr const char* kWriterRootVar = "ZGB_TEST_WRITER_ROOT";
constexpr const char* kWriterPointVar = "ZGB_TEST_WRITER_POINT";
constexpr const char* kWriterPassVar = "ZGB_TEST_WRITER_PASS";
constexpr const char* kWriterAckVar = "ZGB_TEST_WRITER_ACK_FD";

int gWriterAckFd = -1;

void writerUseDataRoot(const std::filesystem::path& dataRoot) {
    auto settings = std::make_shared<base::Settings>();
    settings->setString("dataRoot", dataRoot.string());
    base::Settings::install(settings);
    base::UserDefaults::setStandard(nullptr);
}

}  // namespace

WriterRun runWriterChild(const std::filesystem::path& dataRoot, const std::string& point, int pass) {
    WriterRun run;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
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
    variable(kWriterAckVar, "100");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), filter.data(), nullptr};
    int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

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
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        run.acknowledged.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
        run.stopped = run.exitCode == base::StopPoints::kExitCode;
    }
    return run;
}

void runAsWriterChild(const Writer& writer) {
    const char* root = std::getenv(kWriterRootVar);
    if (!root) return;
    const char* ack = std::getenv(kWriterAckVar);
    gWriterAckFd = ack ? std::atoi(ack) : -1;
    // The child's own case folder is not needed: the parent's data root is worked on.
    std::error_code ec;
    std::filesystem::remove_all(tempDir(), ec);
    writerUseDataRoot(root);
    const char* point = std::getenv(kWriterPointVar);
    const char* pass = std::getenv(kWriterPassVar);
    if (point && *point) base::StopPoints::arm(point, pass ? std::atoi(pass) : 1);
    writer(root);
    ::_exit(0);
}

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

std::vector<std::pair<std::string, int>> stopPointsOf(const std::filesystem::path& dataRoot, const Writer& writer) {
    auto previous = base::Settings::sharedPtr();
    writerUseDataRoot(dataRoot);
    base::StopPoints::record(true);
    writer(dataRoot);
    auto names = base::StopPoints::recorded();
    base::StopPoints::record(false);
    base::Settings::install(previous);
    base::UserDefaults::setStandard(nullptr);
    std::vector<std::pair<std::string, int>> points;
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

}  // namespace test
