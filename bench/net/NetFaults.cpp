// Fault run (a development tool, not run in CI): every request style of the client against a
// loopback service that answers well, refuses, resets, drops, stalls, trickles, lies about
// lengths, loops redirects, or sends garbage, 1 MB header lines and oversized bodies. Prints,
// per request, how many completions came (and whether on the main thread) and the time to each.
// Limits are shortened (see kLimits) so a run takes about a minute; loopback only.
//
//   build/bench/net/net_faults            # every mode
//   build/bench/net/net_faults stall ok   # only these modes
//   build/bench/net/net_faults --default-limits stall   # the client's own limits (minutes)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/net/Download.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/PictureFetch.h"
#include "platform/net/SyncRequest.h"
#include "support/FakeService.h"

namespace {

namespace fs = std::filesystem;
using test::FakeReply;
using Clock = std::chrono::steady_clock;

// Shortened limits of the run: whole transfer, idle, connect, download floor.
double kWhole = 3.0, kIdle = 2.0, kConnect = 2.0, kDownloadFloor = 3.0;

// One row of the report per request style. `times` holds one entry per completion, so its size
// tells whether the style answered never, once or more than once. `allOnMain` turns false as soon
// as any completion runs off the main thread. `result` keeps only the first completion's text.
struct Outcome {
    std::string style;
    std::vector<double> times;  // seconds from the start to each completion
    bool allOnMain = true;
    std::string result;         // of the first completion
};

// Owns the client built with the run's limits, and an image loader that caches into a folder under
// the temp directory named after the process id. `fire` drives the main run loop, so it is called
// from the main thread.
class Run {
public:
    // The limits are read from the globals here, so `main` must apply --default-limits before
    // constructing `Run`, and it does. The loader is given `client_.get()`, so the client has to
    // outlive the loader.
    Run() {
        net::HttpClient::Config config;
        config.timeout = kWhole;
        config.noProgressTimeout = kIdle;
        config.connectTimeout = kConnect;
        config.downloadTimeoutFloor = kDownloadFloor;
        client_ = std::make_unique<net::HttpClient>(config);
        folder_ = fs::temp_directory_path() / ("net_faults_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        loader_ = std::make_unique<net::ImageLoader>(
            net::ImageLoader::Config{.cacheFolder = folder_ / "ImageCache", .client = client_.get()});
    }
    // The loader is destroyed before its cache folder is removed. `remove_all` takes an
    // error_code, so a removal failure is ignored instead of thrown.
    ~Run() {
        loader_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // Fires every style at `base` (an address prefix whose paths all play the same fault).
    std::vector<Outcome> fire(const std::string& base, const std::string& mode) {
        // A completion that comes after the report lands in the old list, never in the next one.
        outcomes_ = std::make_shared<std::vector<Outcome>>();
        // Every completion time in this call is measured from this instant. `add` copies the
        // value, so a late completion is still timed against its own run's start.
        start_ = Clock::now();
        const std::string app = base + "app/";
        // Each `add` appends its `Outcome` and fires at once, so the rows come back in this order:
        // send GET, frame GET, frame POST, and so on.
        add("send GET", [&](auto done) {
            net::Request r;
            r.url = app + "plain";
            client_->send(r, [done](net::Response x) { done(describe(x)); });
        });
        add("frame GET", [&](auto done) {
            net::sendAccepting2xx(*client_, net::frameRequest(net::Method::Get, app, "frame", R"({"a":1})"),
                                  [done](net::Response x) { done(describe(x)); });
        });
        add("frame POST", [&](auto done) {
            net::sendAccepting2xx(*client_, net::frameRequest(net::Method::Post, app, "frame", R"({"a":1})"),
                                  [done](net::Response x) { done(describe(x)); });
        });
        add("operation POST", [&](auto done) {
            client_->send(*net::operationRequest(app, "operation", "POST", {{"k", "v"}}),
                          [done](net::Response x) { done(describe(x)); });
        });
        add("multipart upload", [&](auto done) {
            net::MultipartForm form;
            form.addField("title", "t");
            form.addFile("pic", "a.jpg", "file", std::string(200000, 'j'));
            client_->send(form.request(app + "upload"), [done](net::Response x) { done(describe(x)); });
        });
        add("download to file", [&](auto done) {
            // The target file is named after the mode and written with `overwrite`, so each mode's
            // download replaces only its own file in the folder.
            const fs::path dest = folder_ / (mode + ".zip");
            net::downloadToFile(*client_, base + "pkg/" + mode + ".zip", dest.string(), nullptr,
                                [done](const net::DownloadResult& x) {
                                    // Reports "ok <status>" on success, otherwise the error code's
                                    // name and the status, in the same format `describe` uses.
                                    done(x.succeeded ? "ok " + std::to_string(x.status)
                                                     : std::string(net::errorCodeName(x.error->code)) + " " +
                                                           std::to_string(x.status));
                                },
                                {.overwrite = true});
        });
        add("picture fetch", [&](auto done) {
            net::fetchPicture(*client_, base + "pics/" + mode + ".png", [done](net::Response x) { done(describe(x)); });
        });
        add("image loader", [&](auto done) {
            // Each mode asks for its own picture path, so a picture cached by one mode is never
            // the answer for another.
            loader_->load(base + "pics/" + mode + ".png", {.retryFailed = true},
                          [done](const gfx::Image&, const std::optional<net::ImageError>& error, net::ImageSource) {
                              // Success yields "ok picture". A failure yields the image error's
                              // kind, followed by the transfer error's code name when there is
                              // one.
                              if (!error) return done("ok picture");
                              std::string text = net::imageErrorKindName(error->kind);
                              if (error->transfer) text += std::string(" ") + net::errorCodeName(error->transfer->code);
                              done(text);
                          });
        });
        // `sendSynchronously` blocks, so it runs on a global queue worker. The text is built
        // there, and only `done` is posted back to the main run loop. `app` and `done` are
        // captured by value because `fire`'s locals are gone by the time the worker runs.
        add("blocking transfer", [&](auto done) {
            base::DispatchQueue::global()->async([this, app, done] {
                auto request = net::syncRequest(app + "blocking");
                request.noProgressTimeout = kIdle;
                auto x = client_->sendSynchronously(request);
                base::RunLoop::main().post([done, text = describe(x)] { done(text); });
            });
        });
        // Same pattern as the blocking transfer: the synchronous picture fetch runs on a worker,
        // and its description is posted to the main loop.
        add("blocking picture", [&](auto done) {
            base::DispatchQueue::global()->async([this, base, mode, done] {
                auto x = net::fetchPictureSynchronously(*client_, base + "pics/" + mode + ".png");
                base::RunLoop::main().post([done, text = describe(x)] { done(text); });
            });
        });
        // Every completion in, then a while longer to catch a second one.
        base::RunLoop::main().runUntil([&] { return everyoneAnswered(); }, 4 * kDownloadFloor + 10);
        // A predicate that never holds simply spins the main loop for 0.5 s, giving a duplicate
        // completion time to arrive before the list is returned.
        base::RunLoop::main().runUntil([] { return false; }, 0.5);
        return *outcomes_;
    }

private:
    using Done = std::function<void(std::string)>;

    // Gives, for example, "ok 200 35 B" for a 35-byte body with status 200, or "<error code name>
    // <status>" when the response carries an error.
    static std::string describe(const net::Response& x) {
        if (x.error) return std::string(net::errorCodeName(x.error->code)) + " " + std::to_string(x.status);
        return "ok " + std::to_string(x.status) + " " + std::to_string(x.body.size()) + " B";
    }

    // The closure holds its own `shared_ptr` to the list plus a fixed index. A completion that
    // fires after a later `fire` has replaced `outcomes_` therefore still writes into the old,
    // kept-alive vector at the right row. Every call appends a time, but only the first text is
    // kept.
    void add(std::string style, const std::function<void(Done)>& fire) {
        const size_t index = outcomes_->size();
        outcomes_->push_back(Outcome{std::move(style), {}, true, ""});
        fire([list = outcomes_, start = start_, index](std::string text) {
            auto& o = (*list)[index];
            o.times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            if (!base::RunLoop::isMainThread()) o.allOnMain = false;
            if (o.result.empty()) o.result = std::move(text);
        });
    }

    // True once every style has at least one completion; on an empty list it returns true at once.
    bool everyoneAnswered() const {
        for (const auto& o : *outcomes_) {
            if (o.times.empty()) return false;
        }
        return true;
    }

    std::unique_ptr<net::HttpClient> client_;
    std::unique_ptr<net::ImageLoader> loader_;
    fs::path folder_;
    std::shared_ptr<std::vector<Outcome>> outcomes_;
    Clock::time_point start_;
};

// A port on loopback where nothing listens.
int closedPort() {
    // Binding to port 0 lets the kernel pick a free port. The socket is then closed without
    // listening, so connections to the returned port are normally refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A fixed head followed by `bodyBytes` filler bytes. In trickle-headers the head line is never
// ended, so the header block never finishes.
std::string endless(std::string head, size_t bodyBytes) { return head + std::string(bodyBytes, 'x'); }

// The fault of each mode, played on every path.
std::map<std::string, FakeReply> faults(const std::string& png) {
    std::map<std::string, FakeReply> m;
    // A real PNG, so the picture and image-loader styles can succeed in this mode.
    m["ok"] = FakeReply::text(png, "image/png");
    m["reset"] = FakeReply{.reset = true};
    m["drop"] = FakeReply{.drop = true};
    m["stall"] = FakeReply{.stall = true};
    m["stall-after-headers"] = FakeReply{.body = std::string(1000, 'x'), .stallAfter = 10};
    // The header line "X-Slow: " runs on through 100000 filler bytes with no CRLF, trickled out
    // slowly.
    m["trickle-headers"] = FakeReply{.raw = endless("HTTP/1.1 200 OK\r\nX-Slow: ", 100000), .trickle = 0.2};
    m["trickle-body"] = FakeReply{.raw = endless("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 100000),
                                  .trickle = 0.2, .trickleFrom = 42};
    m["garbage-status"] = FakeReply{.raw = "SSH-2.0-OpenSSH_9.2 not http\r\n\r\n"};
    m["1mb-header"] = FakeReply{.raw = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(1 << 20, 'b') + "\r\n\r\n"};
    // Declares 5000 bytes but sends the 5 bytes of "short".
    m["length-lies"] = FakeReply{.raw = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\nshort"};
    // Redirects to /loop, which `main` also answers with a 302 back to /loop.
    m["redirect-loop"] = FakeReply{.status = 302}.header("Location", "/loop");
    // Over the 32 MiB cap of replies in memory, without a length; and a length of 100 MB declared.
    m["big-body"] = FakeReply{.body = std::string(size_t{33} << 20, 'B'), .contentType = "image/png", .noLength = true};
    // 104857600 is 100 MiB declared, of which only 1 MiB is sent.
    m["declares-100mb"] = FakeReply{.raw = "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n" + std::string(1 << 20, 'B')};
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    // Every argument except the flag names a mode to run; an empty set runs every mode.
    std::set<std::string> only(argv + 1, argv + argc);
    // `erase` returns the count removed, so the flag is both detected and kept out of the mode
    // filter.
    if (only.erase("--default-limits")) {
        const net::HttpClient::Config defaults;
        kWhole = defaults.timeout;
        kIdle = defaults.noProgressTimeout;
        kConnect = defaults.connectTimeout;
        kDownloadFloor = defaults.downloadTimeoutFloor;
    }
    auto pixels = gfx::Image::filled(4, 3, gfx::Color::red()).pngData();
    const std::string png(pixels.begin(), pixels.end());
    auto table = faults(png);
    // The reply for "refuse" is never served: its base address points at `closedPort()` instead of
    // the service.
    table["refuse"] = FakeReply{};
    std::printf("limits: whole %.0f s, idle %.0f s, connect %.0f s, download floor %.0f s\n", kWhole, kIdle, kConnect,
                kDownloadFloor);
    Run run;
    int requests = 0, once = 0, offMain = 0, twice = 0;
    // `std::map` iterates in key order, so the modes print alphabetically, not in the order
    // `faults` adds them.
    for (const auto& [mode, reply] : table) {
        if (!only.empty() && !only.contains(mode)) continue;
        // A fresh service per mode. Every app path, the mode's picture path and its package path
        // all play the same fault.
        auto service = std::make_unique<test::FakeService>();
        for (const char* path : {"/app/plain", "/app/frame", "/app/operation", "/app/upload", "/app/blocking"})
            service->replyAt(path, reply);
        service->replyAt("/pics/" + mode + ".png", reply);
        service->replyAt("/pkg/" + mode + ".zip", reply);
        service->replyAt("/loop", FakeReply{.status = 302}.header("Location", "/loop"));
        const std::string base =
            mode == "refuse" ? "http://127.0.0.1:" + std::to_string(closedPort()) + "/" : service->baseUrl();
        std::printf("\n== %s\n", mode.c_str());
        for (const auto& o : run.fire(base, mode)) {
            ++requests;
            // A style with zero completions counts in none of these. It also makes `once` differ
            // from `requests`, which turns into a failing exit code.
            if (o.times.size() == 1) ++once;
            if (o.times.size() > 1) ++twice;
            if (!o.allOnMain) ++offMain;
            std::printf("  %-18s callbacks %zu%s  ", o.style.c_str(), o.times.size(), o.allOnMain ? "" : " (off main!)");
            for (double t : o.times) std::printf("%.2f s ", t);
            std::printf(" %s\n", o.result.c_str());
        }
        // Gives leftover work from this mode up to 5 s to finish before the next mode's service
        // starts.
        base::RunLoop::main().runUntilIdle(5.0);
    }

    // Blocking transfers to a stalled service, then at once a frame request, an upload and a
    // picture load: none may wait behind the blocked workers.
    {
        test::FakeService service;
        service.replyAt("/app/stalled", FakeReply{.stall = true});
        service.replyAt("/app/frame", FakeReply::json("{}"));
        service.replyAt("/app/upload", FakeReply::json("{}"));
        service.replyAt("/pics/p.png", FakeReply::text(png, "image/png"));
        // With a 10 s whole-transfer limit, the four blocked workers stay busy for roughly that
        // long. A result well below that shows the other three requests did not wait for them.
        net::HttpClient client(net::HttpClient::Config{.timeout = 10.0});
        net::ImageLoader loader(net::ImageLoader::Config{
            .cacheFolder = fs::temp_directory_path() / ("net_faults_pool_" + std::to_string(::getpid())), .client = &client});
        const auto start = Clock::now();
        auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        // Four synchronous requests to the stalled path, each occupying a global queue worker.
        for (int i = 0; i < 4; ++i) {
            base::DispatchQueue::global()->async(
                [&] { client.sendSynchronously(net::syncRequest(service.appBase() + "stalled", 10.0)); });
        }
        std::map<std::string, double> at;
        // Each callback records seconds since `start` under its name. The map fills to three once
        // every request has answered.
        client.send(net::frameRequest(net::Method::Get, service.appBase(), "frame"), [&](net::Response) { at["frame"] = since(); });
        net::MultipartForm form;
        form.addFile("pic", "a.jpg", "file", "jpeg");
        client.send(form.request(service.appBase() + "upload"), [&](net::Response) { at["upload"] = since(); });
        loader.load(service.url("/pics/p.png"), {}, [&](const gfx::Image&, const std::optional<net::ImageError>&,
                                                        net::ImageSource) { at["picture"] = since(); });
        // Waits up to 15 s for all three; anything still missing is simply absent from the
        // printout.
        base::RunLoop::main().runUntil([&] { return at.size() == 3; }, 15.0);
        std::printf("\n== beside 4 blocking transfers to a stalled service\n");
        for (const auto& [what, t] : at) std::printf("  %-18s %.3f s\n", what.c_str(), t);
        // Drains outstanding work for up to 15 s before the client, loader and service leave
        // scope.
        base::RunLoop::main().runUntilIdle(15.0);
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("net_faults_pool_" + std::to_string(::getpid())), ec);
    }

    std::printf("\n%d requests: %d answered once, %d more than once, %d with a completion off the main thread\n",
                requests, once, twice, offMain);
    // The exit code is 0 only when every request completed exactly once and always on the main
    // thread. The stalled-service timings do not affect it.
    return twice == 0 && offMain == 0 && once == requests ? 0 : 1;
}
