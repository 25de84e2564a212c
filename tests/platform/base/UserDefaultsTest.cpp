/*
 * Exercises a JSON-file preference store through its public calls: values of every stored kind are
 * written and synchronized, then read back by a second instance opened on the same path. Each case
 * opens stores on a file under the per-test temporary directory, so what one instance flushes is
 * what the next instance loads. A rename hook on FileManager and a log capture let the tests stop
 * a save midway and inspect what is logged when a damaged file is moved aside. The main run loop's
 * advance and runUntilIdle drive autosave timing without real waiting.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/base/FileManager.h"
#include "platform/base/JsonDate.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "support/TestEnv.h"

using base::FileManager;
using base::UserDefaults;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// All file-backed cases share this path, so a store opened later in the same case reads what
// earlier instances flushed there.
fs::path defaultsFile() { return test::tempDir() / "prefs" / "defaults.json"; }

// Returns only the permission bits, e.g. 0600 for a file only its owner may read and write;
// returns 0 when stat fails, which no expectation below accepts.
unsigned defaultsMode(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

std::vector<fs::path> defaultsSetAside(const fs::path& file) {
    std::vector<fs::path> out;
    for (const auto& name : FileManager::contentsOfDirectory(file.parent_path())) {
        // rfind with start position 0 can only match at the front, so this keeps names that begin
        // with the file name plus ".damaged-", whatever follows.
        if (name.rfind(file.filename().string() + ".damaged-", 0) == 0) out.push_back(file.parent_path() / name);
    }
    return out;
}

TEST(UserDefaults, EveryKindSurvivesAWriteAndAReload) {
    const double expires = 1781049600.5;
    {
        auto defaults = UserDefaults::open(defaultsFile());
        defaults->setString("return_mark_state_str", "1,2,3");
        defaults->setBool("firstLaunch", true);
        defaults->setInteger("record_max_topicid", 9007199254740993LL);  // beyond double precision
        defaults->setDouble("ratio", 0.72);
        defaults->setObject("showMask", json{{"expressionMaskShow", "1.0.1"}});
        defaults->setObject("cookie_key", json{{"http://127.0.0.1:8080",
                                                {{"Name", "sid"}, {"Value", "abc"}, {"Path", "/"},
                                                 {"Expires", base::dateToJson(expires)}}}});
        defaults->setDate("record_nojoin_date", expires);
        defaults->setString("uid", "12345");
        defaults->setInteger("uid_number", 12345);
        // Setting null stores nothing, so every typed getter below sees the key as absent: false,
        // 0 or an empty optional.
        defaults->setObject("udTopicTheme", nullptr);
        ASSERT_TRUE(defaults->synchronize());
    }
    auto defaults = UserDefaults::open(defaultsFile());

    EXPECT_EQ(defaults->stringForKey("return_mark_state_str"), "1,2,3");
    auto flag = defaults->objectForKey("firstLaunch");
    ASSERT_TRUE(flag && flag->is_boolean());
    EXPECT_TRUE(defaults->boolForKey("firstLaunch"));
    auto big = defaults->objectForKey("record_max_topicid");
    // Checking the stored JSON kind shows the integer never passed through a double:
    // 9007199254740993 is 2^53 + 1 and would come back as 2^53 if it had.
    ASSERT_TRUE(big && big->is_number_integer());
    EXPECT_EQ(defaults->integerForKey("record_max_topicid"), 9007199254740993LL);
    auto ratio = defaults->objectForKey("ratio");
    ASSERT_TRUE(ratio && ratio->is_number_float());
    EXPECT_EQ(defaults->doubleForKey("ratio"), 0.72);
    EXPECT_EQ(defaults->dictionaryForKey("showMask"), (json{{"expressionMaskShow", "1.0.1"}}));
    // A stored object is not handed out as an array.
    EXPECT_FALSE(defaults->arrayForKey("showMask"));

    auto cookies = defaults->dictionaryForKey("cookie_key");
    ASSERT_TRUE(cookies);
    const json& cookie = (*cookies)["http://127.0.0.1:8080"];
    EXPECT_EQ(cookie["Value"], "abc");
    // The date written through dateToJson inside a nested object reads back as the same double,
    // fraction included.
    EXPECT_EQ(base::jsonToDate(cookie["Expires"]), expires);
    EXPECT_EQ(defaults->dateForKey("record_nojoin_date"), expires);

    // "uid" is stored as text by some writers and as a number by others; readers see both.
    EXPECT_EQ(defaults->stringForKey("uid"), "12345");
    EXPECT_EQ(defaults->integerForKey("uid"), 12345);
    EXPECT_EQ(defaults->stringForKey("uid_number"), "12345");
    EXPECT_EQ(defaults->integerForKey("uid_number"), 12345);

    EXPECT_FALSE(defaults->objectForKey("udTopicTheme"));
    EXPECT_FALSE(defaults->stringForKey("udTopicTheme"));
    EXPECT_FALSE(defaults->boolForKey("udTopicTheme"));
    EXPECT_EQ(defaults->integerForKey("udTopicTheme"), 0);
    EXPECT_FALSE(defaults->dictionaryForKey("udTopicTheme"));
}

TEST(UserDefaults, WritesOnlyWhenSomethingChanged) {
    // Both backends must count flushes the same way; flushCount rises only when synchronize
    // actually writes.
    for (bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "in memory" : "file");
        auto defaults = inMemory ? UserDefaults::inMemory() : UserDefaults::open(defaultsFile());
        // A fresh store with nothing changed reports success without writing.
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(defaults->flushCount(), 0);

        defaults->setString("uid", "7");
        EXPECT_TRUE(defaults->hasUnsavedChanges());
        defaults->synchronize();
        // The second synchronize finds nothing pending, so the count stays at 1.
        defaults->synchronize();
        EXPECT_EQ(defaults->flushCount(), 1);

        defaults->setString("uid", "7");          // same value
        defaults->removeObjectForKey("absent");   // nothing to remove
        defaults->setObject("absent", nullptr);
        defaults->synchronize();
        // None of the three calls above changed the stored map, so nothing was written.
        EXPECT_EQ(defaults->flushCount(), 1);

        defaults->setObject("uid", nullptr);      // null removes
        EXPECT_FALSE(defaults->objectForKey("uid"));
        defaults->synchronize();
        EXPECT_EQ(defaults->flushCount(), 2);
        EXPECT_FALSE(defaults->hasUnsavedChanges());
    }
}

TEST(UserDefaults, FileIsPrivateToTheUser) {
    auto defaults = UserDefaults::open(defaultsFile());
    defaults->setString("cookie_key", "sid=abc");
    ASSERT_TRUE(defaults->synchronize());
    // The file holds cookie values, so only its owner may read it (0600) and only its owner may
    // enter the directory (0700).
    EXPECT_EQ(defaultsMode(defaultsFile()), 0600u);
    EXPECT_EQ(defaultsMode(defaultsFile().parent_path()), 0700u);
}

TEST(UserDefaults, ACrashBetweenWriteAndRenameLeavesTheOldFileWhole) {
    auto defaults = UserDefaults::open(defaultsFile());
    defaults->setString("uid", "1");
    ASSERT_TRUE(defaults->synchronize());
    auto before = FileManager::readFile(defaultsFile());

    fs::path leftover;
    // The hook receives the temporary file once it has been written; returning false stops the
    // save before the rename replaces the real file.
    FileManager::setBeforeRenameHookForTesting([&](const fs::path& temporary) {
        leftover = temporary;
        return false;  // the process "dies" here
    });
    defaults->setString("uid", "2");
    EXPECT_FALSE(defaults->synchronize());
    // The hook is cleared before any later save so the retry below renames normally.
    FileManager::setBeforeRenameHookForTesting(nullptr);

    EXPECT_EQ(FileManager::readFile(defaultsFile()), before);
    ASSERT_TRUE(FileManager::fileExists(leftover));
    // The failed save leaves the change pending, which is why a later synchronize on this same
    // store still writes "2".
    EXPECT_TRUE(defaults->hasUnsavedChanges());

    // The next start reads the old file, ignores the leftover and clears it away.
    auto restarted = UserDefaults::open(defaultsFile());
    EXPECT_EQ(restarted->stringForKey("uid"), "1");
    EXPECT_FALSE(FileManager::fileExists(leftover));

    // The pending change is written by the next synchronize.
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(UserDefaults::open(defaultsFile())->stringForKey("uid"), "2");
}

TEST(UserDefaults, ADamagedFileIsSetAsideNotLost) {
    // Four contents that do not open as a stored object: one cut off mid-object, a top-level
    // array, an empty file and the last byte string.
    const std::string damaged[] = {"{\"uid\": \"1\", \"cookie_key\": {\"x\": ", "[1, 2, 3]", "", "\xff\xfe{}"};
    int round = 0;
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(round);
        // Each round gets its own directory, so defaultsSetAside finds only this round's file.
        fs::path file = test::tempDir() / ("round" + std::to_string(round++)) / "defaults.json";
        ASSERT_TRUE(FileManager::createDirectory(file.parent_path()));
        ASSERT_TRUE(FileManager::writeAtomically(file, bytes));

        base::LogCapture log;
        auto defaults = UserDefaults::open(file);
        EXPECT_FALSE(defaults->objectForKey("uid"));
        EXPECT_TRUE(log.contains("set aside"));
        EXPECT_FALSE(log.contains("cookie_key"));  // positions only, never the content

        auto aside = defaultsSetAside(file);
        ASSERT_EQ(aside.size(), 1u);
        // The set-aside copy keeps the original bytes unchanged.
        EXPECT_EQ(FileManager::readFile(aside[0]), bytes);

        defaults->setString("uid", "9");
        ASSERT_TRUE(defaults->synchronize());
        EXPECT_EQ(UserDefaults::open(file)->stringForKey("uid"), "9");
        // Saving new values writes a fresh file and leaves the set-aside copy untouched.
        EXPECT_EQ(FileManager::readFile(aside[0]), bytes);
    }
}

TEST(UserDefaults, WorkersReadWhileTheMainThreadWrites) {
    auto defaults = UserDefaults::open(defaultsFile());
    // Seeded before the workers start, so every read of ZpUSer from then on finds a dictionary.
    defaults->setObject("ZpUSer", json{{"user_id", 0}, {"user_nick", "起点"}});
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                auto user = defaults->dictionaryForKey("ZpUSer");
                if (user) {
                    // Each read must see a whole object from one setObject call, never a
                    // half-replaced one.
                    EXPECT_TRUE(user->contains("user_nick"));
                }
                (void)defaults->stringForKey("uid");
                (void)defaults->integerForKey("uid");
                reads.fetch_add(1);
            }
        });
    }
    for (int i = 1; i <= 300; ++i) {
        defaults->setObject("ZpUSer", json{{"user_id", i}, {"user_nick", "用户" + std::to_string(i)}});
        defaults->setInteger("uid", i);
        // Saves at 50, 100 and so on up to 300 overlap the reads, six synchronize calls in all;
        // the last one holds uid 300.
        if (i % 50 == 0) {
            EXPECT_TRUE(defaults->synchronize());
        }
    }
    // Setting stop lets each worker leave its loop before join; a nonzero read count proves the
    // workers ran while the writes happened.
    stop = true;
    for (auto& t : workers) t.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(UserDefaults::open(defaultsFile())->integerForKey("uid"), 300);
}

TEST(UserDefaults, AutosaveFlushesOnceAfterTheDelay) {
    auto& loop = base::RunLoop::main();
    auto defaults = UserDefaults::open(defaultsFile());
    defaults->setString("a", "1");
    // Sixty seconds pass with a change pending and nothing is written, because no autosave delay
    // has been set.
    loop.advance(60);
    EXPECT_EQ(defaults->flushCount(), 0);  // off by default

    defaults->setAutosaveDelay(1.0);
    defaults->setString("a", "2");
    defaults->setString("b", "3");
    // Both changes fall within one 1.0-second delay: nothing is written at 0.5 s, and by 1.1 s a
    // single flush holds both a and b.
    loop.advance(0.5);
    EXPECT_EQ(defaults->flushCount(), 0);
    loop.advance(0.6);
    EXPECT_EQ(defaults->flushCount(), 1);
    EXPECT_EQ(UserDefaults::open(defaultsFile())->stringForKey("b"), "3");

    // A change made on a worker is flushed the same way.
    std::thread([&] { defaults->setString("c", "4"); }).join();
    // runUntilIdle lets the main loop pick up the change made on the worker before the clock
    // moves; 1.1 s later the second flush has happened.
    loop.runUntilIdle();
    loop.advance(1.1);
    EXPECT_EQ(defaults->flushCount(), 2);
}

TEST(UserDefaults, TheProcessStoreLivesUnderTheCasesOwnDataRoot) {
    auto& standard = UserDefaults::standard();
    // standard() is the process-wide store, placed under this case's data root and empty at the
    // start, so no uid is left over from another case.
    EXPECT_EQ(standard.path(), test::dataRoot() / "Library" / "Preferences" / "defaults.json");
    EXPECT_FALSE(standard.objectForKey("uid"));
    standard.setString("uid", "5");
    EXPECT_TRUE(standard.synchronize());
    EXPECT_TRUE(FileManager::fileExists(standard.path()));
}

}  // namespace
