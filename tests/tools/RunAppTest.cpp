#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

}  // namespace run_app_test
