#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <unistd.h>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "support/TestEnv.h"

namespace test {
namespace {
std::shared_ptr<base::ManualClock> gClock;
std::filesystem::path gTemp;
std::filesystem::path gRunRoot;

class Reset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override {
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
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Let background work finish before the next case resets the loop.
        base::RunLoop::main().runUntilIdle(10.0);
        base::RunLoop::main().reset();
        base::NotificationCenter::defaultCenter().reset();
        std::error_code ec;
        std::filesystem::remove_all(gTemp, ec);
    }
};
}  // namespace

base::ManualClock& clock() { return *gClock; }
const std::filesystem::path& tempDir() { return gTemp; }

}  // namespace test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    auto base = std::filesystem::temp_directory_path() / ("zgb-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(base);
    test::gRunRoot = base;
    ::testing::UnitTest::GetInstance()->listeners().Append(new test::Reset);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return rc;
}
