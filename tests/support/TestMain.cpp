#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <unistd.h>

#include "platform/base/Clock.h"
#include "platform/base/FileManager.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "support/TestEnv.h"

namespace test {
namespace {
std::shared_ptr<base::ManualClock> gClock;
std::filesystem::path gTemp;
std::filesystem::path gRunRoot;

size_t gJsonOnMainAtStart = 0;
bool gJsonOnMainAllowed = false;
size_t gReplyTextOnMainAtStart = 0;
bool gReplyTextOnMainAllowed = false;

// A wait without a limit of its own gave up: the case fails saying it hung. Completions of its
// background work may still come and refer to the case's locals (a reply that a busy machine
// delivers late), so that work is waited for here, once more within the hang limit, and its
// completions run while the waiting frame lives. Work that outlasts even that stops the
// program with a message, rather than writing into whatever runs next.
void onHang(const std::string& what) {
    ADD_FAILURE() << "hang: " << what;
    static bool draining = false;
    if (draining) return;
    draining = true;
    const bool ended = base::RunLoop::main().runUntilIdle(kHangSeconds);
    draining = false;
    if (!ended) {
        std::fprintf(stderr,
                     "hang: background work still outstanding %d s after a wait gave up; the test program stops "
                     "here, since its completions may refer to a case that has ended\n",
                     static_cast<int>(kHangSeconds));
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(2);
    }
}

class Reset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override {
        gJsonOnMainAtStart = base::jsonBytesReadOnMainThread();
        gJsonOnMainAllowed = false;
        gReplyTextOnMainAtStart = base::replyTextBytesCopiedOnMainThread();
        gReplyTextOnMainAllowed = false;
        base::RunLoop::bindMainThread();
        base::RunLoop::main().reset();
        base::NotificationCenter::defaultCenter().reset();
        base::Log::clearSecrets();
        gClock = std::make_shared<base::ManualClock>();
        base::Clock::install(gClock);
        static std::atomic<int> counter{0};
        gTemp = gRunRoot / (std::string(info.test_suite_name()) + "." + info.name() + "." +
                            std::to_string(counter++));
        std::filesystem::create_directories(gTemp);
        // Defaults only (neither the developer's settings file nor ZGB_* variables), and a
        // data root of the case's own, so nothing touches the real folders; the user
        // defaults open afresh under it on first use.
        auto settings = std::make_shared<base::Settings>();
        settings->setString("dataRoot", (gTemp / "data").string());
        // The library's default is the user's own pictures folder: never reached from a test.
        settings->setString("libraryFolder", (gTemp / "data" / "Pictures").string());
        base::Settings::install(settings);
        base::UserDefaults::setStandard(nullptr);
        base::FileManager::setBeforeRenameHookForTesting(nullptr);
    }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        // Let background work finish before the next case resets the loop.
        base::RunLoop::main().runUntilIdle();
        const size_t onMain = base::jsonBytesReadOnMainThread() - gJsonOnMainAtStart;
        if (onMain > kMainThreadJsonBytes && !gJsonOnMainAllowed) {
            ADD_FAILURE() << info.test_suite_name() << "." << info.name() << " read " << onMain
                          << " bytes of JSON on the main thread: replies are read on a worker (net::readJsonReply)";
        }
        const size_t textOnMain = base::replyTextBytesCopiedOnMainThread() - gReplyTextOnMainAtStart;
        if (textOnMain > kMainThreadReplyTextBytes && !gReplyTextOnMainAllowed) {
            ADD_FAILURE() << info.test_suite_name() << "." << info.name() << " copied " << textOnMain
                          << " bytes of reply text on the main thread: records are made on the worker that read the reply";
        }
        base::RunLoop::main().reset();
        base::NotificationCenter::defaultCenter().reset();
        base::runResetHooks();
        base::UserDefaults::setStandard(base::UserDefaults::inMemory());
        base::FileManager::setBeforeRenameHookForTesting(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(gTemp, ec);
    }
};
}  // namespace

base::ManualClock& clock() { return *gClock; }
void allowJsonOnMainThread() { gJsonOnMainAllowed = true; }
void allowReplyTextOnMainThread() { gReplyTextOnMainAllowed = true; }
const std::filesystem::path& tempDir() { return gTemp; }
std::filesystem::path dataRoot() { return gTemp / "data"; }

}  // namespace test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    auto runRoot = std::filesystem::temp_directory_path() / ("zgb-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(runRoot);
    test::gRunRoot = runRoot;
    // Outside test cases (static set-up, test discovery) nothing may reach the developer's
    // own folders either.
    auto outside = std::make_shared<base::Settings>();
    outside->setString("dataRoot", (runRoot / "outside").string());
    outside->setString("libraryFolder", (runRoot / "outside" / "Pictures").string());
    base::Settings::install(outside);
    base::UserDefaults::setStandard(base::UserDefaults::inMemory());
    base::RunLoop::main().setHangLimit(test::kHangSeconds, test::onHang);
    ::testing::UnitTest::GetInstance()->listeners().Append(new test::Reset);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(runRoot, ec);
    return rc;
}
