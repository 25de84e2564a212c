#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/base/SourceTree.h"
#include "support/TestEnv.h"

// tools/run-app.sh, as `./dev run` calls it, with a stand-in for the app that writes down the
// settings it was started with and asks the service they name for an answer.
namespace run_app_test {

namespace fs = std::filesystem;

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sample service program of this build (beside this test program's folder).
fs::path serviceProgram() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "tools" / "sample-service" / "sample-service";
}

// Listens on a free loopback port the way cpp-httplib's default options bind (SO_REUSEPORT):
// another checkout's service, or one a killed run left behind.
int listenSharingAnyPort(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

TEST(RunApp, ATakenPortIsLeftAloneAndEveryAddressOfTheRunIsItsOwnService) {
    ASSERT_TRUE(fs::exists(serviceProgram())) << serviceProgram();
    const fs::path build = test::tempDir() / "build";
    fs::create_directories(build / "tools" / "sample-service");
    fs::create_directories(build / "src");
    fs::create_symlink(serviceProgram(), build / "tools" / "sample-service" / "sample-service");
    const fs::path seen = test::tempDir() / "seen";
    // The app: its settings from the environment, then the answer of the service it was given.
    {
        std::ofstream app(build / "src" / "zgbcomics");
        app << "#!/usr/bin/env bash\n"
               "env | grep '^ZGB_' | sort > '" << seen.string() << ".env'\n"
               "address=${ZGB_SERVICE_BASE_ADDRESS#http://}\n"
               "hostport=${address%%/*}\n"
               "exec 3<>/dev/tcp/${hostport%:*}/${hostport#*:}\n"
               "printf 'GET /app/check_login HTTP/1.0\\r\\n\\r\\n' >&3\n"
               "cat <&3 > '" << seen.string() << ".reply'\n";
    }
    fs::permissions(build / "src" / "zgbcomics", fs::perms::owner_all);

    int taken = 0;
    const int holder = listenSharingAnyPort(taken);
    ASSERT_GE(holder, 0);
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u ZGB_SERVICE_BASE_ADDRESS SAMPLE_PORT=" + std::to_string(taken) +
                                " BUILD_DIR='" + build.string() + "' bash '" + (base::sourceTreeRoot() / "tools" / "run-app.sh").string() +
                                "' --headless > '" + seen.string() + ".out' 2>&1";
    const int status = std::system(command.c_str());
    ::close(holder);
    const std::string out = readText(seen.string() + ".out");
    ASSERT_EQ(status, 0) << out;

    std::map<std::string, std::string> env;
    std::istringstream lines(readText(seen.string() + ".env"));
    for (std::string line; std::getline(lines, line);) env[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    const std::string address = env["ZGB_SERVICE_BASE_ADDRESS"];
    ASSERT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;
    const std::string port = address.substr(17, address.find('/', 17) - 17);
    EXPECT_NE(port, std::to_string(taken)) << "the run shares a port another service listens on";
    EXPECT_NE(out.find("port " + std::to_string(taken) + " is taken; trying another"), std::string::npos) << out;
    EXPECT_NE(readText(seen.string() + ".reply").find("\"result\":-1"), std::string::npos) << "the run's own service answered";
    EXPECT_EQ(env["ZGB_WECHAT_OAUTH_ADDRESS"], "http://127.0.0.1:" + port + "/sns/oauth2/");
    ASSERT_TRUE(env.count("ZGB_WEB_ALLOWED_HOSTS")) << "no other web host, whatever a settings file says";
    EXPECT_EQ(env["ZGB_WEB_ALLOWED_HOSTS"], "");
    EXPECT_EQ(env["ZGB_AD_PAGE_ADDRESS"], "");
    EXPECT_EQ(env["ZGB_DATA_ROOT"], (build / "run-data" / "headless").string());
}

// A build folder with this build's sample service and `app` as the app.
fs::path runAppBuild(const std::string& app) {
    const fs::path build = test::tempDir() / "build";
    fs::create_directories(build / "tools" / "sample-service");
    fs::create_directories(build / "src");
    fs::create_symlink(serviceProgram(), build / "tools" / "sample-service" / "sample-service");
    std::ofstream(build / "src" / "zgbcomics") << app;
    fs::permissions(build / "src" / "zgbcomics", fs::perms::owner_all);
    return build;
}

// The run's service on a free port: never 8080, which a developer's run (or a service a
// failed test left) may hold.
std::string runAppCommand(const fs::path& build, const std::string& arguments) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u ZGB_SERVICE_BASE_ADDRESS SAMPLE_PORT=0 BUILD_DIR='" + build.string() +
           "' bash '" + (base::sourceTreeRoot() / "tools" / "run-app.sh").string() + "' " + arguments;
}

// Ends, when the test does, every process that holds `file` open (a run's lock file: the
// launcher, its app and its service inherit it). The file is in the test's own folder, so
// these are processes the test started: a failing test leaves nothing running or listening.
struct EndHoldersAtExit {
    fs::path file;
    ~EndHoldersAtExit() {
        std::error_code error;
        const fs::path held = fs::weakly_canonical(file, error);
        for (fs::directory_iterator proc("/proc", error), end; !error && proc != end; proc.increment(error)) {
            const std::string name = proc->path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
            if (pid == ::getpid()) continue;
            std::error_code gone;  // a process may end meanwhile
            for (fs::directory_iterator fd(proc->path() / "fd", gone); !gone && fd != end; fd.increment(gone)) {
                if (fs::read_symlink(fd->path(), gone) == held) {
                    ::kill(pid, SIGKILL);
                    break;
                }
            }
        }
    }
};

// The app of two runs side by side: it marks its data root, writes its first picture and asks
// its service for an answer; the first run to get here then waits at the gate (a FIFO the test
// opens once the second run is over) before it writes its other two pictures and asks again,
// and says whether its data root is still its own.
std::string runAppGatedApp(const fs::path& seen) {
    return "#!/usr/bin/env bash\n"
           "shots=\n"
           "while [[ $# -gt 0 ]]; do [[ $1 == --screenshots ]] && shots=$2; shift; done\n"
           "name=$(basename \"$ZGB_DATA_ROOT\")\n"
           "ask() {\n"
           "  address=${ZGB_SERVICE_BASE_ADDRESS#http://}; hostport=${address%%/*}\n"
           "  exec 4<>/dev/tcp/${hostport%:*}/${hostport#*:}\n"
           "  printf 'GET /app/check_login HTTP/1.0\\r\\n\\r\\n' >&4; cat <&4 >/dev/null; exec 4>&-\n"
           "}\n"
           "echo \"$name\" > \"$ZGB_DATA_ROOT/mine\"\n"
           "[[ -n $shots ]] && echo \"$name 1\" > \"$shots/shot-1.png\"\n"
           "ask\n"
           "if mkdir '" + (seen / "first").string() + "' 2>/dev/null; then\n"
           "  echo app-waiting\n"
           "  exec 3<>'" + (seen / "gate").string() + "'\n"
           "  read -r -t 120 _ <&3\n"
           "fi\n"
           "ask\n"
           "[[ -n $shots ]] && echo \"$name 2\" > \"$shots/shot-2.png\" && echo \"$name 3\" > \"$shots/shot-3.png\"\n"
           "[[ $(cat \"$ZGB_DATA_ROOT/mine\" 2>/dev/null) == \"$name\" ]] && echo \"app-root-kept $name\"\n"
           "exit 0\n";
}

// The first of two runs, up to its app's gate; then `second`; then the first to its end.
struct GatedRuns {
    std::string firstOut, secondOut;
    int firstStatus = -1, secondStatus = -1;
};
GatedRuns runAppSideBySide(const fs::path& build, const fs::path& seen, const std::string& first, const std::string& second) {
    GatedRuns runs;
    EXPECT_EQ(::mkfifo((seen / "gate").c_str(), 0600), 0);
    FILE* pipe = ::popen((runAppCommand(build, first) + " 2>&1").c_str(), "r");
    if (!pipe) return runs;
    char line[4096];
    bool waiting = false;
    while (!waiting && std::fgets(line, sizeof line, pipe)) {
        runs.firstOut += line;
        waiting = std::string(line) == "app-waiting\n";
    }
    EXPECT_TRUE(waiting) << runs.firstOut;
    if (waiting) {
        const std::string command = runAppCommand(build, second) + " > '" + (seen / "second.out").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        runs.secondStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        runs.secondOut = readText(seen / "second.out");
        // Opened for reading and writing, so this never waits for a reader.
        const int gate = ::open((seen / "gate").c_str(), O_RDWR);
        EXPECT_EQ(::write(gate, "go\n", 3), 3);
        ::close(gate);
    }
    while (std::fgets(line, sizeof line, pipe)) runs.firstOut += line;
    const int status = ::pclose(pipe);
    runs.firstStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return runs;
}

size_t runAppCount(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::vector<std::string> runAppPictures(const fs::path& folder) {
    std::vector<std::string> texts;
    for (const char* name : {"shot-1.png", "shot-2.png", "shot-3.png"}) {
        std::string text = fs::exists(folder / name) ? readText(folder / name) : "missing";
        if (!text.empty() && text.back() == '\n') text.pop_back();
        texts.push_back(text);
    }
    return texts;
}

// Two headless runs of one checkout started while the first goes on: the first keeps its data
// root and all its pictures, the second gets a folder pair of its own (and says where), and each
// service keeps its own state and log.
TEST(RunApp, ASecondHeadlessRunGetsFoldersOfItsOwnAndLeavesTheFirstOnesAlone) {
    ASSERT_TRUE(fs::exists(serviceProgram())) << serviceProgram();
    const fs::path seen = test::tempDir() / "seen";
    fs::create_directories(seen);
    const fs::path build = runAppBuild(runAppGatedApp(seen));
    const GatedRuns runs = runAppSideBySide(build, seen, "--headless", "--headless");

    ASSERT_EQ(runs.firstStatus, 0) << runs.firstOut;
    EXPECT_NE(runs.firstOut.find("app-root-kept headless\n"), std::string::npos) << runs.firstOut;
    EXPECT_EQ(runAppPictures(build / "screenshots"), (std::vector<std::string>{"headless 1", "headless 2", "headless 3"}));

    ASSERT_EQ(runs.secondStatus, 0) << runs.secondOut;
    EXPECT_NE(runs.secondOut.find("another headless run of this checkout is using " + (build / "run-data" / "headless").string() +
                                  "; this one uses " + (build / "run-data" / "headless-2").string() + " and " +
                                  (build / "screenshots-2").string()),
              std::string::npos)
        << runs.secondOut;
    EXPECT_NE(runs.secondOut.find("app-root-kept headless-2\n"), std::string::npos) << runs.secondOut;
    EXPECT_EQ(runAppPictures(build / "screenshots-2"), (std::vector<std::string>{"headless-2 1", "headless-2 2", "headless-2 3"}));

    // Each service wrote its own state and its own log: the first one's log holds both of its
    // app's requests (the second run truncated it before).
    for (const char* root : {"headless", "headless-2"}) {
        SCOPED_TRACE(root);
        const fs::path data = build / "run-data" / root;
        EXPECT_TRUE(fs::exists(data / "sample-service.state"));
        EXPECT_EQ(runAppCount(readText(data / "sample-service.log"), "GET /app/check_login 200"), 2u) << readText(data / "sample-service.log");
    }

    // The next headless run, alone, is the first again.
    ASSERT_TRUE(fs::exists(seen / "first")) << "so it does not wait";
    const std::string command = runAppCommand(build, "--headless") + " > '" + (seen / "third.out").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(seen / "third.out");
    EXPECT_NE(readText(seen / "third.out").find("app-root-kept headless\n"), std::string::npos);
}

// A second window run of one checkout refuses at once, before it touches anything: the first
// one's state, log and sessions stay as they are (it would have truncated the log, and with
// --fresh deleted the state under the running service).
TEST(RunApp, ASecondWindowRunRefusesAndTouchesNothing) {
    ASSERT_TRUE(fs::exists(serviceProgram())) << serviceProgram();
    const fs::path seen = test::tempDir() / "seen";
    fs::create_directories(seen);
    const fs::path build = runAppBuild(runAppGatedApp(seen));
    const fs::path data = build / "run-data";
    // The second run starts while the first one's app waits at its gate.
    const GatedRuns runs = runAppSideBySide(build, seen, "--window", "--window --fresh");

    EXPECT_EQ(runs.secondStatus, 1);
    EXPECT_EQ(runs.secondOut, "run-app: another run of this checkout is using " + data.string() + "; close it first\n");
    ASSERT_EQ(runs.firstStatus, 0) << runs.firstOut;
    EXPECT_NE(runs.firstOut.find("app-root-kept run-data\n"), std::string::npos) << runs.firstOut;
    EXPECT_TRUE(fs::exists(data / "sample-service.state")) << "--fresh of the second run removed the first one's state";
    EXPECT_EQ(runAppCount(readText(data / "sample-service.log"), "GET /app/check_login 200"), 2u) << readText(data / "sample-service.log");
    EXPECT_FALSE(fs::exists(data / "headless")) << "a window run keeps out of the headless runs' folder";
}

// Killing the launcher alone (kill -9: no trap of it runs) takes its sample service with it:
// once the app it started has ended too, nothing holds the run's folder, and the next window
// run starts (a service left behind would hold the folder's lock and its state's).
TEST(RunApp, AServiceEndsWithItsKilledLauncherAndTheNextWindowRunStarts) {
    ASSERT_TRUE(fs::exists(serviceProgram())) << serviceProgram();
    const fs::path seen = test::tempDir() / "seen";
    fs::create_directories(seen);
    // The app: at the gate (open before it says so), says who started it and waits.
    const fs::path build = runAppBuild("#!/usr/bin/env bash\n"
                                       "exec 3<>'" + (seen / "gate").string() + "'\n"
                                       "echo \"app-waiting $PPID\"\n"
                                       "read -r -t 120 _ <&3\n"
                                       "exit 0\n");
    const fs::path data = build / "run-data";
    const EndHoldersAtExit leftBehind{data / "window.lock"};
    ASSERT_EQ(::mkfifo((seen / "gate").c_str(), 0600), 0);
    FILE* pipe = ::popen((runAppCommand(build, "--window") + " 2>&1").c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    pid_t launcher = 0;
    char line[4096];
    while (launcher == 0 && std::fgets(line, sizeof line, pipe)) {
        out += line;
        if (std::string(line).rfind("app-waiting ", 0) == 0) launcher = static_cast<pid_t>(std::atol(line + 12));
    }
    ASSERT_GT(launcher, 1) << out;
    ASSERT_EQ(::kill(launcher, SIGKILL), 0);
    // The app ends on its own, later.
    const int gate = ::open((seen / "gate").c_str(), O_RDWR);
    EXPECT_EQ(::write(gate, "go\n", 3), 3);
    ::close(gate);
    while (std::fgets(line, sizeof line, pipe)) out += line;
    ::pclose(pipe);

    // Every holder of the folder's lock has ended: the app, and the service with its launcher.
    const std::string wait = "flock -w 60 '" + (data / "window.lock").string() + "' true";
    ASSERT_EQ(std::system(wait.c_str()), 0) << "the sample service outlived its launcher (or hangs)";
    EXPECT_NE(readText(data / "sample-service.log").find("sample-service stopped"), std::string::npos)
        << "stopped as by a stop signal: " << readText(data / "sample-service.log");

    std::ofstream(build / "src" / "zgbcomics", std::ios::trunc) << "#!/usr/bin/env bash\necho app-ran\n";
    const std::string next = runAppCommand(build, "--window") + " > '" + (seen / "next.out").string() + "' 2>&1";
    EXPECT_EQ(std::system(next.c_str()), 0) << readText(seen / "next.out");
    EXPECT_NE(readText(seen / "next.out").find("app-ran"), std::string::npos) << readText(seen / "next.out");
}

}  // namespace run_app_test
