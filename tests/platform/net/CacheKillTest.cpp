// The picture cache and partial downloads under kills: leftovers of a writer that was stopped
// go when the cache (or the next download) starts, and the cache's size counts entries only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include <fcntl.h>
#include <unistd.h>

#include "platform/base/FileManager.h"
#include "platform/net/Download.h"
#include "platform/net/ImageCache.h"
#include "support/TestEnv.h"
#include "support/WriterChild.h"

namespace fs = std::filesystem;
using base::FileManager;

namespace {

std::optional<std::string> cacheKillRead(net::ImageCache& cache, const std::string& key) {
    std::promise<std::optional<std::string>> promise;
    cache.readFromDisk(key, [&](std::optional<std::string> bytes) { promise.set_value(std::move(bytes)); });
    return promise.get_future().get();
}

std::string cacheKillPicture(int i) { return std::string(1000 + static_cast<size_t>(i), static_cast<char>('a' + i)); }

TEST(CacheKill, ThePictureCacheKeepsEveryAcknowledgedPictureAndNoTemporaryFile) {
    test::KillCase killCase;
    killCase.writer = [](const fs::path& root) {
        net::ImageCache cache(root / "ImageCache");
        for (int i = 1; i <= 3; ++i) {
            cache.storeOnDisk("http://pictures/" + std::to_string(i), cacheKillPicture(i));
            (void)cache.getSize();  // waits for the write
            test::acknowledge(std::to_string(i));
        }
    };
    killCase.check = [](const test::KillRun& run) {
        net::ImageCache cache(run.root / "ImageCache");
        uint64_t size = cache.getSize();
        uint64_t expected = 0;
        for (int i = 1; i <= 3; ++i) {
            auto bytes = cacheKillRead(cache, "http://pictures/" + std::to_string(i));
            // Acknowledged: there. The one under way: there whole or not at all.
            if (i <= static_cast<int>(run.acknowledged.size())) {
                EXPECT_EQ(bytes, cacheKillPicture(i)) << i;
            } else if (bytes) {
                EXPECT_EQ(*bytes, cacheKillPicture(i)) << i;
            }
            if (bytes) expected += bytes->size();
        }
        EXPECT_EQ(size, expected);
        for (const auto& name : FileManager::contentsOfDirectory(run.root / "ImageCache")) {
            EXPECT_TRUE(net::isImageCacheFileName(name)) << name;
        }
    };
    test::runKillCase(killCase, 6);
}

TEST(CacheKill, TheCacheSizeCountsItsEntriesOnly) {
    const fs::path folder = test::tempDir() / "ImageCache";
    fs::create_directories(folder / "sub");
    const std::string entry = net::imageCacheFileName("http://pictures/1");
    std::ofstream(folder / entry) << std::string(100, 'p');
    std::ofstream(folder / "notes.txt") << std::string(7, 'n');
    std::ofstream(folder / "sub" / "x") << std::string(9, 'x');
    // Claimed by a live writer: stays, and is not counted.
    const fs::path live = folder / ("." + entry + ".tmp-live00");
    std::ofstream(live) << std::string(50, 't');
    int fd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(FileManager::claimAsWriter(fd));
    std::ofstream(folder / ("." + entry + ".tmp-dead00")) << std::string(60, 't');

    net::ImageCache cache(folder);
    EXPECT_EQ(cache.getSize(), 100u);
    EXPECT_TRUE(fs::exists(live));
    EXPECT_FALSE(fs::exists(folder / ("." + entry + ".tmp-dead00")));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    ::close(fd);
}

TEST(CacheKill, PartialDownloadsThatNoDownloadHoldsGo) {
    const fs::path folder = test::tempDir() / "JResources";
    fs::create_directories(folder);
    for (const char* name : {"a.zip", "a.zip.part-Xy12Z9", "b.zip.part-000000", "a.zip.part-1234", "a.part", ".part-123456",
                             "c.zip.part-live00"}) {
        std::ofstream(folder / name) << "bytes";
    }
    int fd = ::open((folder / "c.zip.part-live00").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(FileManager::claimAsWriter(fd));
    EXPECT_EQ(net::removeStalePartialDownloads(folder.string()), 2);
    EXPECT_EQ(FileManager::contentsOfDirectory(folder),
              (std::vector<std::string>{".part-123456", "a.part", "a.zip", "a.zip.part-1234", "c.zip.part-live00"}));
    ::close(fd);
}

}  // namespace
