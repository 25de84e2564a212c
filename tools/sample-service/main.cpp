// sample-service: the local stand-in of the community service (see README.md next to it).
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "sample-service/CommandLine.h"
#include "sample-service/SampleService.h"

namespace {

// Written beside and renamed into place, so a reader never sees half a number.
bool writePortFile(const std::filesystem::path& file, int port) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << port << "\n";
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    auto line = sample::CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (line.help) {
        std::cout << sample::CommandLine::usage();
        return 0;
    }
    if (!line.error.empty()) {
        std::cerr << "sample-service: " << line.error << "\n" << sample::CommandLine::usage();
        return 2;
    }

    // The signals are taken by sigwait below; blocked before any thread starts, so none of the
    // server's threads is interrupted by them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // Started by a launcher (tools/run-app.sh): the service ends with it, however it ends (a
    // kill -9 runs none of its clean-up), so no service is left holding the run's folder and
    // its locks. The kernel sends the stop signal when the parent goes; a parent gone before
    // that was asked for shows as another parent.
    if (line.parentPid > 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != line.parentPid) {
            std::cerr << "sample-service: the process that started it (" << line.parentPid << ") has ended\n";
            return 1;
        }
    }

    sample::SampleService service(line.options);
    auto started = service.start();
    if (!started.ok()) {
        std::cerr << "sample-service: " << started.message << "\n";
        if (started.status == sample::StartStatus::NotLoopback) return 2;
        return started.status == sample::StartStatus::InUse ? 3 : 1;
    }
    if (!line.portFile.empty() && !writePortFile(line.portFile, service.port())) {
        std::cerr << "sample-service: cannot write the port file " << line.portFile << "\n";
        return 1;
    }
    std::cout << "sample-service listening on " << service.appBase() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    service.stop();
    if (!line.portFile.empty()) {
        std::error_code ec;
        std::filesystem::remove(line.portFile, ec);
    }
    std::cout << "sample-service stopped" << std::endl;
    return 0;
}
