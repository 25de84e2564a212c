// One picture-list reply of the user centre ("list_usercenter_pic") through the request frame,
// from the call to its success, as a screen asks it: a page of 20 pictures (the reference) and a
// reply inside the 32 MiB cap holding one list of 15.7 million elements ("[0,0,…]", 31 MB).
// Reported per size, beside wall and process CPU time:
//   main_ms       CPU time of the main thread from the call to the success callback (the
//                 time the screen cannot move); main/ref that over the reference's
//   rss_MiB       the process's peak resident memory during the request above what was
//                 resident before it (the kernel's high-water mark, reset first)
//   rss/limit     that over what a reply may cost: the memory budget plus 64 MiB
//   records, log_lines   pictures handed to success, console lines written
// The reply comes from a server in a child process made before any thread starts; it writes
// the list from one 64 KiB block, so its memory never counts. The allocator is set as the
// app sets it (base::configureAllocator).
//
//   build/bench/net/bench_reply_read
#include "ForkedServer.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "model/PersonVidOraData.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessMemory.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/net/HttpClient.h"
#include "service/ZpApiUtil.h"

namespace {

int gReplyPort = 0;
pid_t gReplyServer = -1;

// "POST /<elements>/app/list_usercenter_pic": {"status":true,"result":[0,0,…]} of that many.
void replyServeOne(int fd) {
    std::string head;
    if (!bench_net::readRequestHead(fd, head)) return;
    const size_t slash = head.find('/');
    const long long elements = slash == std::string::npos ? 0 : std::atoll(head.c_str() + slash + 1);
    const std::string open = R"({"status":true,"result":[)", close = "]}";
    const long long total = static_cast<long long>(open.size() + close.size()) + (elements > 0 ? elements * 2 - 1 : 0);
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                        std::to_string(total) + "\r\n\r\n" + open;
    static const std::string block = [] {
        std::string b;
        for (int i = 0; i < 32 * 1024; ++i) b += "0,";
        return b;
    }();
    bool ok = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(reply.size());
    for (long long left = elements; ok && left > 0;) {
        const long long now = std::min<long long>(left, static_cast<long long>(block.size() / 2));
        // The last element of the list goes without its comma.
        const size_t bytes = static_cast<size_t>(now * 2 - (now == left ? 1 : 0));
        ok = ::send(fd, block.data(), bytes, MSG_NOSIGNAL) == static_cast<ssize_t>(bytes);
        left -= now;
    }
    if (ok) ::send(fd, close.data(), close.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
}

bool replyStartServer() {
    bench_net::ForkedServer server;
    if (!bench_net::startForkedServer(replyServeOne, 16, server)) return false;
    gReplyPort = server.port;
    gReplyServer = server.pid;
    return true;
}

double replyThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double gReferenceMainMs = 0;
std::atomic<long long> gLogLines{0};

void BM_PictureListReply(benchmark::State& state) {
    const long long elements = state.range(0);
    auto& loop = base::RunLoop::main();
    base::Settings::shared().setString("serviceBaseAddress",
                                       "http://127.0.0.1:" + std::to_string(gReplyPort) + "/" + std::to_string(elements) + "/app/");
    const double limit = static_cast<double>(net::MemoryBudget::shared().limit() + (size_t{64} << 20));
    double mainMs = 0, residentWorst = 0;
    size_t records = 0;
    long long lines = 0;
    for (auto _ : state) {
        loop.runUntilIdle();
        const double residentBefore = static_cast<double>(base::residentBytes());
        base::resetPeakResident();
        const long long linesBefore = gLogLines.load();
        bool done = false;
        records = 0;
        const double cpu0 = replyThreadCpu();
        double cpu1 = cpu0;
        ZpApiUtil::getListVidOraDataTask(
            7, 0,
            [&](int64_t, std::vector<std::shared_ptr<PersonVidOraData>> pictures) {
                records = pictures.size();
                std::vector<std::shared_ptr<PersonVidOraData>>().swap(pictures);
                cpu1 = replyThreadCpu();
                done = true;
            },
            [&](const std::optional<base::Error>&) {
                cpu1 = replyThreadCpu();
                done = true;
            });
        if (!loop.runUntil([&] { return done; }, 600.0)) {
            state.SkipWithError("the reply did not end in time");
            break;
        }
        loop.runUntilIdle();
        mainMs = (cpu1 - cpu0) * 1000.0;
        lines = gLogLines.load() - linesBefore;
        residentWorst = std::max(residentWorst, static_cast<double>(base::peakResidentBytes()) - residentBefore);
    }
    if (elements <= 20) gReferenceMainMs = mainMs;
    state.counters["main_ms"] = mainMs;
    if (gReferenceMainMs > 0) state.counters["main/ref"] = mainMs / gReferenceMainMs;
    state.counters["rss_MiB"] = residentWorst / (1 << 20);
    state.counters["rss/limit"] = residentWorst / limit;
    state.counters["records"] = static_cast<double>(records);
    state.counters["log_lines"] = static_cast<double>(lines);
}

BENCHMARK(BM_PictureListReply)
    ->ArgNames({"elements"})
    ->Arg(20)
    ->Arg(15'700'000)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    base::configureAllocator();
    if (!replyStartServer()) {
        std::fprintf(stderr, "cannot start the reply server\n");
        return 1;
    }
    base::RunLoop::bindMainThread();
    const auto root = std::filesystem::temp_directory_path() / ("zgb-reply-bench-" + std::to_string(::getpid()));
    base::Settings::shared().setString("dataRoot", root.string());
    // The console is counted, not printed.
    base::Log::setSink([](const std::string&) { gLogLines.fetch_add(1, std::memory_order_relaxed); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::kill(gReplyServer, SIGTERM);
    ::waitpid(gReplyServer, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
