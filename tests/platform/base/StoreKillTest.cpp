// The user defaults and the atomic write under kills: the writer runs in a child process
// stopped between two of its steps, then the store is opened again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/base/FileManager.h"
#include "platform/base/UserDefaults.h"
#include "support/TestEnv.h"
#include "support/WriterChild.h"

using base::FileManager;
using base::UserDefaults;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> storeKillNames(const fs::path& folder) {
    auto names = FileManager::contentsOfDirectory(folder);
    return names;
}

TEST(StoreKill, UserDefaultsLoseNoAcknowledgedWriteAndKeepNoTemporaryFile) {
    test::KillCase killCase;
    killCase.writer = [](const fs::path& root) {
        auto defaults = UserDefaults::open(root / "prefs" / "defaults.json");
        for (int i = 1; i <= 3; ++i) {
            defaults->setInteger("count", i);
            defaults->setString("key" + std::to_string(i), "值" + std::to_string(i));
            if (defaults->synchronize()) test::acknowledge(std::to_string(i));
        }
    };
    killCase.check = [](const test::KillRun& run) {
        auto reopened = UserDefaults::open(run.root / "prefs" / "defaults.json");
        int acknowledged = static_cast<int>(run.acknowledged.size());
        EXPECT_GE(reopened->integerForKey("count"), acknowledged);
        for (int i = 1; i <= acknowledged; ++i) {
            EXPECT_EQ(reopened->stringForKey("key" + std::to_string(i)), "值" + std::to_string(i));
        }
        // Nothing set aside as damaged, no temporary file left.
        auto names = storeKillNames(run.root / "prefs");
        if (acknowledged > 0) {
            EXPECT_EQ(names, std::vector<std::string>{"defaults.json"});
        } else {
            EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"defaults.json"}) << ::testing::PrintToString(names);
        }
    };
    // Each of the three writes stopped after its temporary file was synced and after its rename.
    test::runKillCase(killCase, 6);
}

TEST(StoreKill, StaleTemporariesGoAndWhatALiveWriterHoldsStays) {
    const fs::path folder = test::tempDir() / "cache";
    fs::create_directories(folder);
    const std::string entry(64, 'a');
    for (const std::string& name : std::vector<std::string>{entry, "." + entry + ".tmp-Ab3dE9", ".defaults.json.tmp-zzzzzz", ".x.tmp-123456",
                                   ".x.tmp-12345", "x.tmp-123456", ".tmp-123456", "notes.txt"}) {
        std::ofstream(folder / name) << "bytes";
    }
    // A writer that is still at work holds its temporary file claimed.
    const fs::path held = folder / ("." + entry + ".tmp-live00");
    std::ofstream(held) << "half";
    int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(FileManager::claimAsWriter(fd));

    EXPECT_EQ(FileManager::removeStaleTemporariesIn(folder), 3);
    EXPECT_EQ(FileManager::contentsOfDirectory(folder),
              (std::vector<std::string>{"." + entry + ".tmp-live00", ".tmp-123456", ".x.tmp-12345", entry, "notes.txt",
                                        "x.tmp-123456"}));
    ::close(fd);
    EXPECT_EQ(FileManager::removeStaleTemporariesIn(folder), 1);
    EXPECT_FALSE(fs::exists(held));
}

TEST(StoreKill, AClaimOnAnItemAlreadyRemovedFails) {
    const fs::path file = test::tempDir() / ".a.tmp-removd";
    std::ofstream(file) << "x";
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::unlink(file.c_str());
    EXPECT_FALSE(FileManager::claimAsWriter(fd));
    ::close(fd);
}

}  // namespace
