// Memory of replies in flight: many large replies at once, measured against the client's
// memory budget. Reported per run:
//   heap/budget  peak bytes the process held on its heap during the run, above what it held
//                before, divided by the budget (every malloc of the program is counted: the
//                client's buffers, curl's, the run loop's); the worst of the runs
//   rss/budget   the process's peak resident memory during the run (the kernel's high-water
//                mark, reset before each run), above what was resident before it, divided by
//                the budget: what the system really gave the process; the worst of the runs
//   kept/budget  resident memory after the last run, above what was resident before the first
//   ok, refused  replies handed over whole, and those that failed (BodyTooLarge)
// The heap figure counts every byte however briefly it lives; the resident one also counts what
// the allocator keeps after it was freed.
// The whole program runs once per allocator setting, each in a fresh process, one table after
// the other: "kept" (glibc as it comes: freed memory stays with the allocator), "app" (what
// the app runs with: base::configureAllocator at start, and the allocator's free
// memory given back after a large reply buffer is freed, base::returnFreedMemorySoon) and
// "mapped" (every block of 1 MiB and more mapped on its own: the other way considered, which
// makes every large drawing buffer fresh pages). ZGB_BENCH_ALLOCATOR=<name> runs one of them.
// The replies come from a small server in a child process, made before any thread starts, so
// its buffers never count; it streams its bytes from one 64 KiB block. Wall and CPU time are
// printed beside each other as usual.
//
//   build/bench/net/bench_net_memory
#include "../AllocatorRuns.h"
#include "ForkedServer.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/base/ProcessMemory.h"
#include "platform/base/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"

#include <nlohmann/json.hpp>

// ---- counting every heap byte of the process (curl's and the standard library's included)
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long long> gHeapLive{0};
std::atomic<long long> gHeapPeak{0};

void heapAdd(void* p) {
    if (!p) return;
    long long now = gHeapLive.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                    static_cast<long long>(malloc_usable_size(p));
    long long peak = gHeapPeak.load(std::memory_order_relaxed);
    while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
    }
}
void heapRemove(void* p) {
    if (p) gHeapLive.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    heapAdd(p);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    heapAdd(p);
    return p;
}
void* realloc(void* old, size_t n) {
    heapRemove(old);
    void* p = __libc_realloc(old, n);
    if (p) {
        heapAdd(p);
    } else if (old && n != 0) {
        heapAdd(old);  // failed: the old block stays
    }
    return p;
}
void free(void* p) {
    heapRemove(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    heapAdd(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n) { return memalign(static_cast<size_t>(::sysconf(_SC_PAGESIZE)), n); }
void* pvalloc(size_t n) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return memalign(page, (n + page - 1) / page * page);
}
}
constexpr bool kHeapCounted = true;
#else
namespace {
std::atomic<long long> gHeapLive{0};
std::atomic<long long> gHeapPeak{0};
}  // namespace
constexpr bool kHeapCounted = false;
#endif

namespace {

// The allocator setting of this process (see the top).
std::string gAllocator = "app";

// ---- the server: "GET /declared/<bytes>" or "/chunked/<bytes>", one thread per connection

int gServerPort = 0;
pid_t gServerPid = -1;

void memServeOne(int fd) {
    std::string head;
    if (!bench_net::readRequestHead(fd, head)) return;
    const bool chunked = head.find("GET /chunked/") == 0;
    // "/jsontext/<bytes>": a JSON reply of that length whose one text fills it.
    const bool jsonText = head.find("GET /jsontext/") == 0;
    const size_t slash = head.find('/', 5);
    const long long total = slash == std::string::npos ? 0 : std::atoll(head.c_str() + slash + 1);
    static const std::string jsonOpen = R"({"status":true,"result":")", jsonClose = R"("})";
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    reply += chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Content-Length: " + std::to_string(total) + "\r\n\r\n";
    static const std::string block(64 * 1024, 'z');
    if (jsonText) reply += jsonOpen;
    bool open = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(reply.size());
    const long long filler = jsonText ? total - static_cast<long long>(jsonOpen.size() + jsonClose.size()) : total;
    for (long long sent = 0; open && sent < filler;) {
        const size_t part = static_cast<size_t>(std::min<long long>(static_cast<long long>(block.size()), filler - sent));
        if (chunked) {
            char size[32];
            int len = std::snprintf(size, sizeof size, "%zx\r\n", part);
            open = ::send(fd, size, static_cast<size_t>(len), MSG_NOSIGNAL) == len;
        }
        open = open && ::send(fd, block.data(), part, MSG_NOSIGNAL) == static_cast<ssize_t>(part);
        if (chunked) open = open && ::send(fd, "\r\n", 2, MSG_NOSIGNAL) == 2;
        sent += static_cast<long long>(part);
    }
    if (open && jsonText) ::send(fd, jsonClose.data(), jsonClose.size(), MSG_NOSIGNAL);
    if (open && chunked) ::send(fd, "0\r\n\r\n", 5, MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
}

// Forks the server before the benchmark library or the client starts a thread.
bool memStartServer() {
    bench_net::ForkedServer server;
    if (!bench_net::startForkedServer(memServeOne, 64, server)) return false;
    gServerPort = server.port;
    gServerPid = server.pid;
    return true;
}

// Args: concurrent replies, bytes each, 1 = declared length / 0 = chunked.
void BM_RepliesInFlight(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const long long bytes = state.range(1);
    const bool declared = state.range(2) != 0;
    auto& loop = base::RunLoop::main();
    net::HttpClient client;
    const double budget = static_cast<double>(net::MemoryBudget::shared().limit());
    const std::string address = "http://127.0.0.1:" + std::to_string(gServerPort) + (declared ? "/declared/" : "/chunked/") +
                                std::to_string(bytes);
    double heapWorst = 0, residentWorst = 0;
    int ok = 0, refused = 0;
    loop.runUntilIdle();
    const double residentFirst = static_cast<double>(base::residentBytes());
    for (auto _ : state) {
        ok = refused = 0;
        loop.runUntilIdle();
        const long long heapBefore = gHeapLive.load();
        gHeapPeak = heapBefore;
        const double residentBefore = static_cast<double>(base::residentBytes());
        base::resetPeakResident();
        int done = 0;
        for (int i = 0; i < count; ++i) {
            client.send(net::Request{.url = address}, [&](net::Response response) {
                ++done;
                if (response.ok2xx() && static_cast<long long>(response.body.size()) == bytes) {
                    ++ok;
                } else {
                    ++refused;
                }
            });
        }
        if (!loop.runUntil([&] { return done == count; }, 120.0)) {
            state.SkipWithError("replies did not end in time");
            break;
        }
        loop.runUntilIdle();
        heapWorst = std::max(heapWorst, static_cast<double>(gHeapPeak.load() - heapBefore) / budget);
        residentWorst = std::max(residentWorst, (static_cast<double>(base::peakResidentBytes()) - residentBefore) / budget);
    }
    if (kHeapCounted) state.counters["heap/budget"] = heapWorst;  // not counted under a sanitizer
    state.counters["rss/budget"] = residentWorst;
    state.counters["kept/budget"] = (static_cast<double>(base::residentBytes()) - residentFirst) / budget;
    state.counters["ok"] = ok;
    state.counters["refused"] = refused;
}

// JSON replies whose one text is nearly all of them, at once. Args: concurrent replies, bytes
// each, the reader: 1 = the app's (net::sendReadingJson: read on a worker, the tree charged to the
// budget before it is built, one decode into the kept string), 0 = the reference, the road some
// replies took before (the whole body to the main thread, parsed there by the JSON library,
// which keeps a buffer of the text beside the tree and charges nothing).
void BM_JsonTextRepliesInFlight(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const long long bytes = state.range(1);
    const bool appReader = state.range(2) != 0;
    auto& loop = base::RunLoop::main();
    net::HttpClient client;
    const double budget = static_cast<double>(net::MemoryBudget::shared().limit());
    const std::string address = "http://127.0.0.1:" + std::to_string(gServerPort) + "/jsontext/" + std::to_string(bytes);
    double heapWorst = 0, residentWorst = 0;
    int ok = 0, refused = 0;
    loop.runUntilIdle();
    const double residentFirst = static_cast<double>(base::residentBytes());
    for (auto _ : state) {
        ok = refused = 0;
        loop.runUntilIdle();
        const long long heapBefore = gHeapLive.load();
        gHeapPeak = heapBefore;
        const double residentBefore = static_cast<double>(base::residentBytes());
        base::resetPeakResident();
        int done = 0;
        for (int i = 0; i < count; ++i) {
            if (appReader) {
                net::sendReadingJson(client, net::Request{.url = address}, "jsontext",
                                     [&](net::Response, net::JsonReply reply) -> std::function<void()> {
                                         const bool whole =
                                             reply && reply.value->at("result").get_ref<const std::string&>().size() + 27 ==
                                                          static_cast<size_t>(bytes);
                                         // The tree is held until the main thread has counted it.
                                         return [&, whole, tree = reply.value] {
                                             ++done;
                                             whole ? ++ok : ++refused;
                                         };
                                     });
            } else {
                client.send(net::Request{.url = address}, [&](net::Response response) {
                    ++done;
                    const auto tree = nlohmann::json::parse(response.body, nullptr, false);
                    tree.is_object() ? ++ok : ++refused;
                });
            }
        }
        if (!loop.runUntil([&] { return done == count; }, 120.0)) {
            state.SkipWithError("replies did not end in time");
            break;
        }
        loop.runUntilIdle();
        heapWorst = std::max(heapWorst, static_cast<double>(gHeapPeak.load() - heapBefore) / budget);
        residentWorst = std::max(residentWorst, (static_cast<double>(base::peakResidentBytes()) - residentBefore) / budget);
    }
    if (kHeapCounted) state.counters["heap/budget"] = heapWorst;
    state.counters["rss/budget"] = residentWorst;
    state.counters["kept/budget"] = (static_cast<double>(base::residentBytes()) - residentFirst) / budget;
    state.counters["ok"] = ok;
    state.counters["refused"] = refused;
}

constexpr long long kMB = 1000 * 1000;
constexpr long long kMiB = 1 << 20;

BENCHMARK(BM_RepliesInFlight)
    ->ArgNames({"replies", "bytes", "declared"})
    ->Args({11, 100 * kMB, 0})
    ->Args({11, 100 * kMB, 1})
    ->Args({11, 20 * kMB, 1})
    ->Args({11, 20 * kMB, 0})
    ->Args({1, 32 * kMiB, 1})
    ->Args({1, 32 * kMiB, 0})
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_JsonTextRepliesInFlight)
    ->ArgNames({"replies", "bytes", "reader"})
    ->Args({1, 30 * kMB, 0})
    ->Args({1, 30 * kMB, 1})
    ->Args({13, 30 * kMB, 0})
    ->Args({13, 30 * kMB, 1})
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    gAllocator = bench_memory::chosenAllocator();
    if (gAllocator.empty()) return bench_memory::runEachAllocator(argv);
    bench_memory::applyAllocator(gAllocator);
    if (!memStartServer()) {
        std::fprintf(stderr, "cannot start the reply server\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::kill(gServerPid, SIGTERM);
    ::waitpid(gServerPid, nullptr, 0);
    return 0;
}
