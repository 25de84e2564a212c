// The first-generation elite feed ("Main" / "ZPEliteArticleVC") pulled down as it opens, in a
// 375 x 667 window with the real text measurer, until its pull-down has ended and a frame of its
// rows is drawn. Its pages ("list_singlepic2" 0 and 1) are, per case:
//   page20    a page of 20 posts (the reference)
//   posts12   12.8 MB: 1,115 posts, each with a description and five comments of 200 emoji codes
//             ("[1,e001]…", 1.6 KB each)
//   list31    31 MB: one list of 15.7 million elements ("[0,0,…]")
//   string30  one post whose description is a single 30 MB text of emoji codes
// Reported beside wall and process CPU time (every thread: the replies are read on workers):
//   main_ms   CPU time of the main thread from the screen's appearance to the drawn frame (the
//             time the screen cannot move); main/ref that over the reference's
//   posts     posts shown
// The replies come from a server in a child process made before any thread starts.
//
//   build/bench/home_earlier/bench_first_gen_feed
#include "../net/ForkedServer.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "home_earlier/first_generation/FirstGenerationScreens.h"
#include "home_earlier/first_generation/ZPEliteArticleVC.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessMemory.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/View.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"

namespace {

int gFeedPort = 0;
pid_t gFeedServer = -1;

std::string feedMarkup(size_t codes) {
    std::string out;
    out.reserve(codes * 8);
    char code[16];
    for (size_t i = 0; i < codes; ++i) {
        std::snprintf(code, sizeof code, "[%zu,e%03zu]", 1 + i % 2, 1 + i % 90);
        out += code;
    }
    return out;
}

std::string feedPosts(size_t count, const std::string& description, const std::string& comment) {
    std::string out = R"({"status":true,"result":[)";
    for (size_t i = 0; i < count; ++i) {
        const std::string id = std::to_string(700000 + i);
        out += (i ? "," : "");
        out += R"({"id":)" + id + R"(,"title":"每日一画","theme_id":31,"kind":3,"type":1,"author_user_id":10002,)" +
               R"("author":"画画的猫","author_gender":2,"datetime":"2016-06-01 20:00:00","like_count":13,"has_liked":0,)" +
               R"("description":")" + description + R"(","comment_count":5,"comment_list":[)";
        for (int c = 0; comment.size() && c < 5; ++c) {
            out += (c ? "," : "");
            out += R"({"comment_id":)" + std::to_string(800000 + i * 5 + static_cast<size_t>(c)) +
                   R"(,"nickname":"读者","author_id":10007,"to_id":0,"content":")" + comment + R"("})";
        }
        out += "]}";
    }
    return out + "]}";
}

// The body of "list_singlepic2" for a case (the path's first part).
const std::string& feedBody(const std::string& kind) {
    static const std::string page20 = feedPosts(20, "第1天打卡", "画得真好！");
    static const std::string posts12 = [] {
        const std::string markup = "看" + feedMarkup(200);
        return feedPosts(1115, markup, markup);
    }();
    static const std::string list31 = [] {
        std::string out = R"({"status":true,"result":[)";
        out.reserve(31'500'000);
        for (long i = 0; i < 15'700'000; ++i) out += i ? ",0" : "0";
        return out + "]}";
    }();
    static const std::string string30 = feedPosts(1, "看" + feedMarkup(30'000'000 / 8), "画得真好！");
    static const std::string empty = R"({"status":true,"result":[]})";
    if (kind == "page20") return page20;
    if (kind == "posts12") return posts12;
    if (kind == "list31") return list31;
    if (kind == "string30") return string30;
    return empty;
}

// "GET /<kind>/app/<action>?…": the feed's pages for the kind, an empty list for the topics and
// the comic groups.
void feedServeOne(int fd) {
    std::string head;
    if (!bench_net::readRequestHead(fd, head)) return;
    const size_t start = head.find(' ') + 2;
    const std::string path = head.substr(start, head.find(' ', start) - start);
    const std::string kind = path.substr(0, path.find('/'));
    const bool page = path.find("/app/list_singlepic2?") != std::string::npos;
    const std::string& body = page ? feedBody(kind) : feedBody("");
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n";
    bool ok = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(reply.size());
    for (size_t sent = 0; ok && sent < body.size();) {
        const ssize_t n = ::send(fd, body.data() + sent, std::min<size_t>(body.size() - sent, 1 << 20), MSG_NOSIGNAL);
        ok = n > 0;
        if (ok) sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
}

double feedThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double gReferenceMainMs = 0;

// One pull-down as the feed opens, to its drawn frame: false when it did not end in time.
bool feedPullDown(const std::string& kind, double& mainMs, size_t& posts) {
    auto& loop = base::RunLoop::main();
    base::Settings::shared().setString("serviceBaseAddress",
                                       "http://127.0.0.1:" + std::to_string(gFeedPort) + "/" + kind + "/app/");
    loop.runUntilIdle();
    const double cpu0 = feedThreadCpu();
    auto feed = std::dynamic_pointer_cast<ZPEliteArticleVC>(
            ui::ScreenRegistry::shared().make(ZPEliteArticleVC::kStoryboard, ZPEliteArticleVC::kIdentifier));
        auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
        window->setRootViewController(std::make_shared<ui::NavigationController>(feed));
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    loop.runUntilIdle();
    if (!loop.runUntil([&] { return feed->refreshHeader() && !feed->refreshHeader()->isRefreshing(); }, 600.0)) return false;
    window->layoutIfNeeded();
    benchmark::DoNotOptimize(ui::renderViewToPixels(*window, 750, 1334, true));
    mainMs = (feedThreadCpu() - cpu0) * 1000.0;
    posts = feed->dataArray.size();
    window.reset();
    feed.reset();
    loop.runUntilIdle();
    return true;
}

void BM_FirstGenFeedPullDown(benchmark::State& state, const std::string& kind) {
    double mainMs = 0;
    size_t posts = 0;
    for (auto _ : state) {
        if (!feedPullDown(kind, mainMs, posts)) {
            state.SkipWithError("the pull-down did not end in time");
            break;
        }
    }
    if (kind == "page20") gReferenceMainMs = mainMs;
    state.counters["main_ms"] = mainMs;
    if (gReferenceMainMs > 0) state.counters["main/ref"] = mainMs / gReferenceMainMs;
    state.counters["posts"] = static_cast<double>(posts);
}

}  // namespace

int main(int argc, char** argv) {
    base::configureAllocator();
    // Made before the server forks: its child serves them at once.
    for (const char* kind : {"page20", "posts12", "list31", "string30", ""}) feedBody(kind);
    bench_net::ForkedServer server;
    if (!bench_net::startForkedServer(feedServeOne, 16, server)) {
        std::fprintf(stderr, "cannot start the reply server\n");
        return 1;
    }
    gFeedPort = server.port;
    gFeedServer = server.pid;
    base::RunLoop::bindMainThread();
    const auto root = std::filesystem::temp_directory_path() / ("zgb-first-gen-bench-" + std::to_string(::getpid()));
    base::Settings::shared().setString("dataRoot", root.string());
    base::Log::setSink([](const std::string&) {});
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    home_earlier::registerFirstGenerationScreens();
    // Fonts and artwork loaded once for the process, before the reference is timed.
    double warmMs = 0;
    size_t warmPosts = 0;
    feedPullDown("page20", warmMs, warmPosts);
    for (const char* kind : {"page20", "posts12", "list31", "string30"}) {
        benchmark::RegisterBenchmark((std::string("BM_FirstGenFeedPullDown/") + kind).c_str(), BM_FirstGenFeedPullDown,
                                     std::string(kind))
            ->Iterations(1)
            ->MeasureProcessCPUTime()
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gfx::TextMeasurer::setCurrent(nullptr);
    ::kill(gFeedServer, SIGTERM);
    ::waitpid(gFeedServer, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
