#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "platform/base/FileManager.h"
#include "platform/net/Download.h"
#include "NetTestFixture.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using net::DownloadProgress;
using net::DownloadResult;
using net::ErrorCode;
using test::FakeReply;

namespace {

class DownloadTest : public NetTest {
protected:
    struct Outcome {
        DownloadResult result;
        std::vector<DownloadProgress> progress;
    };

    Outcome download(const std::string& path, const fs::path& dest, net::DownloadOptions options = {}) {
        Outcome out;
        bool done = false;
        int calls = 0;
        net::downloadToFile(
            net::HttpClient::shared(), service.url(path), dest.string(),
            [&](const DownloadProgress& p) {
                EXPECT_FALSE(done) << "progress after completion";
                out.progress.push_back(p);
            },
            [&](const DownloadResult& r) {
                ++calls;
                done = true;
                out.result = r;
            },
            options);
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return done; }));
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(calls, 1);
        return out;
    }

    // Nothing but the files the test put there: no partial or temporary file left.
    std::vector<std::string> folder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(test::tempDir())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    const std::string archive = std::string(300000, 'z');
};

TEST_F(DownloadTest, StreamsIntoTheFileWithClampedProgress) {
    service.replyAt("/pkg/known.zip", FakeReply::text(archive, "application/zip"));
    service.replyAt("/pkg/unknown.zip", FakeReply{.body = archive, .contentType = "application/zip", .noLength = true});
    for (bool knownLength : {true, false}) {
        const fs::path dest = test::tempDir() / (knownLength ? "known.zip" : "unknown.zip");
        auto out = download(knownLength ? "/pkg/known.zip" : "/pkg/unknown.zip", dest);
        ASSERT_TRUE(out.result.succeeded) << knownLength;
        EXPECT_FALSE(out.result.error);
        EXPECT_EQ(out.result.path, dest.string());
        EXPECT_EQ(read(dest), archive);
        ASSERT_FALSE(out.progress.empty());
        EXPECT_EQ(out.progress.back().written, static_cast<int64_t>(archive.size()));
        for (size_t i = 0; i < out.progress.size(); ++i) {
            const auto& p = out.progress[i];
            EXPECT_EQ(p.expected, knownLength ? static_cast<int64_t>(archive.size()) : -1);
            EXPECT_GE(p.fraction, 0.0f);
            EXPECT_LE(p.fraction, 1.0f);
            if (!knownLength) {
                EXPECT_EQ(p.fraction, 0.0f);
            }
            if (i > 0) {
                EXPECT_GE(p.written, out.progress[i - 1].written);
            }
        }
        if (knownLength) {
            EXPECT_EQ(out.progress.back().fraction, 1.0f);
        }
    }
    EXPECT_EQ(folder(), (std::vector<std::string>{"known.zip", "unknown.zip"}));
}

TEST_F(DownloadTest, PartialFilesOfAnEarlierRunOfTheSameDownloadGoFirst) {
    service.replyAt("/pkg/known.zip", FakeReply::text(archive, "application/zip"));
    const fs::path dest = test::tempDir() / "known.zip";
    for (const char* name : {"known.zip.part-AbC123", "known.zip.part-live00", "other.zip.part-XyZ789"}) {
        std::ofstream(test::tempDir() / name) << "partial";
    }
    // A download still at work holds its partial file.
    int fd = ::open((test::tempDir() / "known.zip.part-live00").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(base::FileManager::claimAsWriter(fd));
    auto out = download("/pkg/known.zip", dest);
    ASSERT_TRUE(out.result.succeeded);
    EXPECT_EQ(folder(), (std::vector<std::string>{"known.zip", "known.zip.part-live00", "other.zip.part-XyZ789"}));
    ::close(fd);
}

TEST_F(DownloadTest, FailuresLeaveNoFileBehind) {
    service.replyAt("/pkg/cut.zip", FakeReply{.body = archive, .dropAfter = 100000});
    service.replyAt("/pkg/stuck.zip", FakeReply{.body = archive, .stallAfter = 100000});
    service.replyAt("/pkg/huge.zip", FakeReply::text(archive, "application/zip"));
    struct Case {
        const char* path;
        net::DownloadOptions options;
        ErrorCode error;
        int status;
    } cases[] = {
        {"/pkg/cut.zip", {}, ErrorCode::ConnectionLost, 200},
        // Silent after its first 100,000 bytes; a limit of a second, so a loaded machine's pause
        // before the headers does not end it first.
        {"/pkg/stuck.zip", {.noProgressTimeout = 1.0}, ErrorCode::NoProgress, 200},
        {"/pkg/missing.zip", {}, ErrorCode::HttpStatus, 404},
        {"/pkg/huge.zip", {.maxBytes = 1000}, ErrorCode::BodyTooLarge, 200},
    };
    for (const auto& c : cases) {
        auto out = download(c.path, test::tempDir() / "pack.zip", c.options);
        EXPECT_FALSE(out.result.succeeded) << c.path;
        ASSERT_TRUE(out.result.error) << c.path;
        EXPECT_EQ(out.result.error->code, c.error) << c.path;
        EXPECT_EQ(out.result.status, c.status) << c.path;
        EXPECT_TRUE(folder().empty()) << c.path;
    }
    // A destination folder that does not exist is an error too, not a crash.
    auto out = download("/pkg/huge.zip", test::tempDir() / "no" / "such" / "pack.zip");
    EXPECT_EQ(out.result.error->code, ErrorCode::FileError);
}

TEST_F(DownloadTest, AnExistingDestinationIsKeptUnlessOverwriteIsAsked) {
    service.replyAt("/pkg/a.zip", FakeReply::text(archive, "application/zip"));
    const fs::path dest = test::tempDir() / "a.zip";
    std::ofstream(dest) << "earlier";

    auto refused = download("/pkg/a.zip", dest);
    EXPECT_FALSE(refused.result.succeeded);
    EXPECT_EQ(refused.result.error->code, ErrorCode::DestinationExists);
    EXPECT_EQ(read(dest), "earlier");
    EXPECT_EQ(service.requestCount(), 0u);

    auto replaced = download("/pkg/a.zip", dest, {.overwrite = true});
    EXPECT_TRUE(replaced.result.succeeded);
    EXPECT_EQ(read(dest), archive);
    EXPECT_EQ(folder(), std::vector<std::string>{"a.zip"});
}

// The whole-transfer limit a timed-out transfer names ("took longer than 0.5 s"): the limit
// the client worked out for it when it stopped it; -1 when the message names none.
double downloadTestLimitNamed(const std::string& message) {
    const std::string lead = "took longer than ";
    const size_t at = message.find(lead);
    if (at == std::string::npos) return -1;
    return std::strtod(message.c_str() + at + lead.size(), nullptr);
}

TEST_F(DownloadTest, ATricklingDownloadEndsOnceWithinItsScaledLimit) {
    // Each would take minutes at a byte every 10 ms.
    const std::string declared = "HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n" + std::string(30000, 'z');
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 10000; ++i) chunked += "1\r\nz\r\n";
    // Headers at once, then the body a byte at a time.
    service.replyAt("/pkg/declared.zip", FakeReply{.raw = declared, .trickle = 0.01, .trickleFrom = declared.find("zz")});
    service.replyAt("/pkg/chunked.zip", FakeReply{.raw = chunked, .trickle = 0.01, .trickleFrom = chunked.find("1\r\nz")});
    // Limit: 0.2 s + length / 100 kB/s: 0.5 s with the 30000 bytes declared; without a length,
    // 0.2 s and the bytes arrived so far (a few: the limit the client names stays under 0.3 s).
    net::HttpClient client(net::HttpClient::Config{.downloadTimeoutFloor = 0.2, .downloadMinBytesPerSecond = 100000});
    struct Case {
        const char* path;
        double atLeast, below;
    } cases[] = {{"/pkg/declared.zip", 0.5, 0.5000001}, {"/pkg/chunked.zip", 0.2, 0.3}};
    for (const auto& c : cases) {
        int calls = 0;
        std::optional<DownloadResult> result;
        net::downloadToFile(client, service.url(c.path), (test::tempDir() / "pack.zip").string(), nullptr,
                            [&](const DownloadResult& r) {
                                ++calls;
                                result = r;
                            });
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return result.has_value(); })) << c.path;
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(calls, 1) << c.path;
        EXPECT_FALSE(result->succeeded) << c.path;
        ASSERT_TRUE(result->error) << c.path;
        EXPECT_EQ(result->error->code, ErrorCode::TimedOut) << c.path << ": " << result->error->message;
        const double limit = downloadTestLimitNamed(result->error->message);
        EXPECT_GE(limit, c.atLeast) << c.path << ": " << result->error->message;
        EXPECT_LT(limit, c.below) << c.path << ": " << result->error->message;
        EXPECT_TRUE(folder().empty()) << c.path;
    }
}

TEST_F(DownloadTest, ALongDeclaredLengthStillEndsAtTheCeiling) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n";
    service.replyAt("/pkg/slow.zip", FakeReply{.raw = head + std::string(30000, 'z'), .trickle = 0.05, .trickleFrom = head.size()});
    // 30000 bytes at 100 bytes/s would allow 300 s; the ceiling ends it after 0.4 s.
    net::HttpClient client(net::HttpClient::Config{
        .downloadTimeoutFloor = 0.2, .downloadMinBytesPerSecond = 100, .downloadTimeoutCeiling = 0.4});
    std::optional<DownloadResult> result;
    net::downloadToFile(client, service.url("/pkg/slow.zip"), (test::tempDir() / "slow.zip").string(), nullptr,
                        [&](const DownloadResult& r) { result = r; });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return result.has_value(); }));
    base::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->code, ErrorCode::TimedOut) << result->error->message;
    EXPECT_EQ(downloadTestLimitNamed(result->error->message), 0.4) << result->error->message;
    EXPECT_TRUE(folder().empty());
}

TEST(DownloadTimeLimit, FloorPlusTheDeclaredOrReceivedLengthAtTheMinimumRateAtMostHalfAnHour) {
    struct Case {
        int64_t declared, received;
        double seconds;
    } cases[] = {
        {-1, 0, 120.0},                // nothing known yet: the floor
        {1638400, 0, 220.0},           // 1600 KiB declared at 16 KiB/s
        {1638400, 16384, 220.0},       // the declared length rules while it is larger
        {-1, 163840, 130.0},           // no length: what has arrived so far
        {0, 0, 120.0},
        {16384000, 0, 1120.0},         // 1000 × 16 KiB: under the ceiling
        {68132865, 0, 1800.0},         // over a sticker package's cap: 71 minutes, held to 30
        {1073741824, 0, 1800.0},       // 1 GiB would be 18 hours
        {-1, 1073741824, 1800.0},
    };
    const net::HttpClient::Config defaults;
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(net::HttpClient::downloadTimeLimit(defaults, c.declared, c.received), c.seconds)
            << c.declared << " " << c.received;
    }
}

TEST(DownloadProgressFraction, NeverNegativeNorAboveOne) {
    struct Case {
        int64_t written, expected;
        float fraction;
    } cases[] = {{0, 100, 0.0f}, {50, 100, 0.5f}, {100, 100, 1.0f}, {150, 100, 1.0f},
                 {50, -1, 0.0f}, {50, 0, 0.0f},   {-5, 100, 0.0f}};
    for (const auto& c : cases) EXPECT_EQ(net::progressFraction(c.written, c.expected), c.fraction) << c.written;
}

}  // namespace
