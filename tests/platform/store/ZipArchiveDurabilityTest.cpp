/*
 * Checks that unpacking a zip over an installed package never leaves the package folder half
 * written and never touches other folders. It does this by refusing destinations that would hold
 * more than one package, by clearing leftover side folders through recoverFolder and recover, and
 * by killing an install at each step and reopening. Each test builds its tree under
 * test::tempDir(), and the fixture's TearDown turns the exchange back on so a test that switches
 * it off cannot affect the next one. packageState sorts any folder into "old", "new", "missing" or
 * a "half:" listing, so every check has to land on a whole version.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "ZipTestArchive.h"
#include "platform/base/FileManager.h"
#include "platform/store/ZipArchive.h"
#include "support/TestEnv.h"
#include "support/WriterChild.h"

namespace fs = std::filesystem;
using store::ZipArchive;
using store::ZipErrc;
using storetest::listTree;
using storetest::makeZip;

namespace {

// Two versions of one package: after anything, the folder must be one of them whole.
const std::vector<std::string> kOldTree = {"images", "images/a.png", "info.json"};
const std::vector<std::string> kNewTree = {"images", "images/a.png", "images/b.png", "info.json"};

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

void installOld(const fs::path& folder) {
    writeText(folder / "info.json", "old");
    writeText(folder / "images" / "a.png", "a-old");
}

// "old", "new", or what is wrong.
std::string packageState(const fs::path& folder) {
    // The existence check comes first because listTree gives an empty list for a missing root, and
    // that would otherwise be reported as "half:" with nothing after it.
    if (!fs::exists(folder)) return "missing";
    auto tree = listTree(folder);
    if (tree == kOldTree && storetest::fileText(folder / "info.json") == "old" &&
        storetest::fileText(folder / "images" / "a.png") == "a-old") {
        return "old";
    }
    if (tree == kNewTree && storetest::fileText(folder / "info.json") == "new" &&
        storetest::fileText(folder / "images" / "a.png") == "a-new" &&
        storetest::fileText(folder / "images" / "b.png") == "b-new") {
        return "new";
    }
    // Anything that matches neither version is reported with its full tree (for example "half:
    // images images/a.png info.json" when only b.png is missing), so a failing expectation shows
    // what was left.
    std::string what = "half:";
    for (const auto& item : tree) what += " " + item;
    return what;
}

std::vector<std::string> topLevel(const fs::path& folder) {
    std::vector<std::string> names;
    // Sorted so that comparisons do not depend on the order the directory iterator returns.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ZipArchiveDurabilityTest : public ::testing::Test {
protected:
    fs::path work = test::tempDir() / "work";
    fs::path resources = test::tempDir() / "Documents" / "JResources";

    void SetUp() override {
        fs::create_directories(work);
        fs::create_directories(resources);
    }
    void TearDown() override { ZipArchive::useExchangeForTesting(true); }

    std::vector<std::uint8_t> newVersion() {
        return makeZip({{"info.json", "new"}, {"images/a.png", "a-new"}, {"images/b.png", "b-new"}}, work);
    }
};

TEST_F(ZipArchiveDurabilityTest, DestinationsThatHoldMoreThanOnePackageAreRefusedUntouched) {
    writeText(resources / "kept" / "info.json", "kept");
    writeText(test::dataRoot() / "Documents" / "JDataFile.sqlite", "store");
    // "up" points at its own parent, so unpacking through it would land in Documents, which is
    // shared with the data store.
    fs::create_symlink("..", resources / "up");
    auto bytes = newVersion();
    const fs::path cases[] = {
        resources / "..",
        resources / ".",
        resources / "kept" / "..",
        resources / "kept" / "." / "x",
        resources / "",
        fs::path(resources.string() + "/"),
        resources / "up",  // a link to its own parent
        test::dataRoot(),
        test::dataRoot() / "Documents",
        test::dataRoot() / "Documents" / ".." / "Documents",
        fs::path(),
        fs::path("/"),
    };
    // A snapshot of all of Documents, taken after the links and files are made; every refused case
    // must leave it exactly as it was.
    const auto before = listTree(test::tempDir() / "Documents");
    for (const auto& destination : cases) {
        SCOPED_TRACE(destination.string());
        // Each destination gets a freshly opened archive, so every case starts from the same
        // state.
        auto zip = ZipArchive::open(bytes);
        ASSERT_TRUE(zip.ok());
        auto r = zip.value().unpack(destination);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, ZipErrc::WriteFailed);
        EXPECT_NE(r.error().message.find("not a folder to unpack into"), std::string::npos) << r.error().message;
        EXPECT_EQ(listTree(test::tempDir() / "Documents"), before);
        // Only "kept" and "up" may remain in JResources, so a refused unpack must not leave any
        // staging or side folder behind either.
        EXPECT_EQ(topLevel(resources), (std::vector<std::string>{"kept", "up"}));
        EXPECT_EQ(storetest::fileText(resources / "kept" / "info.json"), "kept");
        EXPECT_EQ(storetest::fileText(test::dataRoot() / "Documents" / "JDataFile.sqlite"), "store");
    }
}

TEST_F(ZipArchiveDurabilityTest, LeftoversOfEachKindGoAndNothingElse) {
    installOld(resources / "x");
    writeText(resources / "x.zip", "archive");
    // The leftovers follow the pattern dot, package name, ".unpack-" or ".old-", then six
    // characters; the lines below vary exactly one part of that pattern.
    writeText(resources / ".x.unpack-a1B2c3" / "images" / "a.png", "half");  // a kill while unpacking
    writeText(resources / ".x.old-Q9w8e7" / "info.json", "old");            // a kill during clean-up
    writeText(resources / ".y.unpack-zzzzzz" / "info.json", "y");           // another package's
    // Not of the unpacker's naming: stays.
    writeText(resources / ".x.unpack-toolong1", "other");
    writeText(resources / ".hidden", "user");
    writeText(resources / "x.unpack-abcdef", "no dot");
    // A live unpack holds its staging folder: stays.
    writeText(resources / ".z.unpack-live01" / "info.json", "live");
    // An exclusive flock on the staging directory stands in for an unpack that is still running,
    // and recoverFolder has to skip a folder that is locked this way.
    int live = ::open((resources / ".z.unpack-live01").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    // The count is per package that has side folders (x, y and z), not per folder, even though z's
    // folder stays in place.
    EXPECT_EQ(ZipArchive::recoverFolder(resources), 3);  // x, y and z have side folders
    EXPECT_EQ(topLevel(resources),
              (std::vector<std::string>{".hidden", ".x.unpack-toolong1", ".z.unpack-live01", "x", "x.unpack-abcdef", "x.zip"}));
    EXPECT_EQ(packageState(resources / "x"), "old");
    ::close(live);
    // After the lock is released, a second pass removes z's staging folder.
    ZipArchive::recoverFolder(resources);
    EXPECT_FALSE(fs::exists(resources / ".z.unpack-live01"));
}

TEST_F(ZipArchiveDurabilityTest, AMissingPackageIsPutBackFromAWholeFolderBesideIt) {
    struct Case {
        const char* what;
        std::vector<const char*> sides;  // "old", "ready", "unpack"
        const char* expected;
    } cases[] = {
        {"old set aside", {"old"}, "old"},
        {"new one ready", {"ready"}, "new"},
        {"both: the old one, which the records describe", {"ready", "old"}, "old"},
        {"only a half-written one", {"unpack"}, "missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied for each case, so side folders from an earlier case cannot affect
        // recovery.
        fs::remove_all(resources);
        fs::create_directories(resources);
        for (const char* side : c.sides) {
            fs::path folder = resources / (std::string(".x.") + side + "-Ab12Cd");
            if (std::string(side) == "old") {
                installOld(folder);
            } else {
                writeText(folder / "info.json", "new");
                writeText(folder / "images" / "a.png", "a-new");
                // Only "ready" gets b.png; an "unpack" side folder therefore holds a partial new
                // tree that must never be promoted.
                if (std::string(side) == "ready") writeText(folder / "images" / "b.png", "b-new");
            }
        }
        ZipArchive::recover(resources / "x");
        EXPECT_EQ(packageState(resources / "x"), c.expected);
        std::vector<std::string> expectedTop;
        if (std::string(c.expected) != "missing") expectedTop.push_back("x");
        // After recovery every side folder is gone, whether or not x was brought back.
        EXPECT_EQ(topLevel(resources), expectedTop);
    }
}

// A reinstall or a first install, stopped at each of its steps in turn (with the exchange and
// without it): reopened, the package is whole, old or new, new once the install was
// acknowledged, and nothing else is left beside it.
TEST_F(ZipArchiveDurabilityTest, AnInstallStoppedAtAnyStepLeavesTheOldPackageOrTheNewWhole) {
    auto bytes = newVersion();
    // The variant comes through the environment, which the writer child inherits.
    auto reinstall = [] { return std::getenv("ZGB_TEST_FIRST_INSTALL") == nullptr; };
    test::KillCase killCase;
    killCase.prepare = [&](const fs::path& root) {
        fs::create_directories(root / "JResources");
        storetest::writeBytes(root / "new.zip", bytes);
        if (reinstall()) installOld(root / "JResources" / "x");
    };
    killCase.writer = [](const fs::path& root) {
        if (std::getenv("ZGB_TEST_NO_EXCHANGE")) ZipArchive::useExchangeForTesting(false);
        auto zip = ZipArchive::open(root / "new.zip");
        // If the unpack fails, the writer returns before acknowledging, so the check then accepts
        // either state.
        if (!zip.ok() || !zip.value().unpack(root / "JResources" / "x").ok()) return;
        test::acknowledge("installed");
        // Then the records, synced, as the download does ("download_<id>").
        base::FileManager::writeAtomically(root / "records.json", R"({"download_7":true})");
    };
    killCase.check = [&](const test::KillRun& run) {
        // Recovery runs first, as it would on reopen, before the state is judged.
        ZipArchive::recoverFolder(run.root / "JResources");
        std::string state = packageState(run.root / "JResources" / "x");
        // Once "installed" was acknowledged, the new package must survive any later kill.
        if (!run.acknowledged.empty()) {
            EXPECT_EQ(state, "new");
        } else if (reinstall()) {
            EXPECT_TRUE(state == "old" || state == "new") << state;
        } else {
            EXPECT_TRUE(state == "missing" || state == "new") << state;
        }
        fs::remove(run.root / "records.json");
        auto top = topLevel(run.root / "JResources");
        // Nothing may be left beside x; an empty folder is acceptable only when a first install
        // was stopped before x existed.
        EXPECT_TRUE(top.empty() || top == std::vector<std::string>{"x"}) << ::testing::PrintToString(top);
    };
    // When a kill stage is asked for, only this case is run, and the variant loop below is
    // skipped.
    if (test::killStageAsked()) {
        test::runKillCase(killCase);
        return;
    }
    int runs = 0;
    for (bool exchange : {true, false}) {
        for (bool first : {false, true}) {
            // This leaves three variants: exchange with reinstall, exchange with first install,
            // and two renames with reinstall.
            if (first && !exchange) continue;  // a first install swaps nothing
            SCOPED_TRACE(std::string(exchange ? "exchange" : "two renames") + (first ? ", first install" : ", reinstall"));
            ZipArchive::useExchangeForTesting(exchange);
            // The environment variables carry the variant into the writer child; they are unset
            // after each run so the next variant starts clean.
            if (!exchange) ::setenv("ZGB_TEST_NO_EXCHANGE", "1", 1);
            if (first) ::setenv("ZGB_TEST_FIRST_INSTALL", "1", 1);
            runs += test::runKillCase(killCase);
            ::unsetenv("ZGB_TEST_NO_EXCHANGE");
            ::unsetenv("ZGB_TEST_FIRST_INSTALL");
        }
    }
    // The total over all three variants must exceed 15, so each step of the install has actually
    // been interrupted somewhere.
    EXPECT_GT(runs, 15);
}

}  // namespace
