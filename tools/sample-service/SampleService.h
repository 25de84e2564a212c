#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sample-service/HostileReplies.h"

namespace sample {

struct ServiceOptions {
    std::filesystem::path root;          // folder of sample replies (resources/sample)
    std::filesystem::path settingsFile;  // the service's own settings; empty: <root>/sample-service.json
    std::string host = "127.0.0.1";      // only loopback is accepted
    int port = 0;                        // 0: any free port
    // One line per request; empty: standard output.
    std::function<void(const std::string&)> log;
    // Where sessions are kept across restarts; empty: memory only.
    std::filesystem::path sessionsFile;
    // Where what the app changes is kept across restarts (pictures in "<stateFile>.pictures/");
    // empty: memory only.
    std::filesystem::path stateFile;
    // The largest state kept (a write that would pass it is refused); 0: 64 MiB.
    std::size_t maxStateBytes = 0;
    // Every JSON reply reshaped to hurt (see HostileReplies.h); none: the replies as they are.
    std::optional<HostileShape> hostile;
};

// InUse: another service keeps its sessions or state in the same file.
enum class StartStatus { Started, NotLoopback, BadSettings, BadRoot, CannotBind, AlreadyStarted, InUse };

struct StartResult {
    StartStatus status = StartStatus::Started;
    std::string message;
    bool ok() const { return status == StartStatus::Started; }
};

// The community service as the app sees it, for development and demos: actions under "/app/"
// answered from a folder of sample replies, a fixed sample account with session cookies, the
// app's changes (likes, comments, follows, publications, ...) kept per account and read back,
// generated pictures and sticker packages zipped on the fly. Serves on its own threads until
// stopped. It never listens beyond loopback.
class SampleService {
public:
    explicit SampleService(ServiceOptions options);
    ~SampleService();
    SampleService(const SampleService&) = delete;
    SampleService& operator=(const SampleService&) = delete;

    StartResult start();
    void stop();

    int port() const;
    std::string rootAddress() const;  // "http://127.0.0.1:<port>", what "{{base}}" becomes
    std::string appBase() const;      // rootAddress() + "/app/"

    // "127.0.0.1" and "localhost"; everything else would expose the sample account.
    static bool isLoopbackHost(std::string_view host);

    // The actions answered from the state rather than from sample files.
    static std::vector<std::string> writeActionNames();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace sample
