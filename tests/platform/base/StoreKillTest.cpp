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
    auto writer = [](const fs::path& root) {
        auto defaults = UserDefaults::open(root / "prefs" / "defaults.json");
        for (int i = 1; i <= 3; ++i) {
            defaults->setInteger("count", i);
            defaults->setString("key" + std::to_string(i), "值" + std::to_string(i));
            if (defaults->synchronize()) test::acknowledge(std::to_string(i));
        }
    };
    test::runAsWriterChild(writer);

    const fs::path root = test::tempDir() / "run";
    auto points = test::stopPointsOf(root, writer);
    EXPECT_EQ(points, (std::vector<std::pair<std::string, int>>{{"atomic-write.synced", 3}, {"atomic-write.renamed", 3}}));
    for (const auto& [point, passes] : points) {
        for (int pass = 1; pass <= passes; ++pass) {
            SCOPED_TRACE(point + " #" + std::to_string(pass));
            fs::remove_all(root);
            auto run = test::runWriterChild(root, point, pass);
            EXPECT_TRUE(run.stopped) << "exit " << run.exitCode;
            EXPECT_EQ(run.acknowledged.size(), static_cast<size_t>(pass - 1));

            auto reopened = UserDefaults::open(root / "prefs" / "defaults.json");
            int acknowledged = static_cast<int>(run.acknowledged.size());
            EXPECT_GE(reopened->integerForKey("count"), acknowledged);
            for (int i = 1; i <= acknowledged; ++i) EXPECT_EQ(reopened->stringForKey("key" + std::to_string(i)), "值" + std::to_string(i));
            // Nothing set aside as damaged, no temporary file left.
            auto names = storeKillNames(root / "prefs");
            if (pass == 1 && point == "atomic-write.synced") {
                EXPECT_TRUE(names.empty()) << ::testing::PrintToString(names);
            } else {
                EXPECT_EQ(names, std::vector<std::string>{"defaults.json"});
            }
        }
    }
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
