// The sticker stores under kills: the shop database's writer runs in a child process stopped
// between two of its steps, and the package folder is cleaned when the store opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/FileManager.h"
#include "platform/base/Paths.h"
#include "platform/store/Database.h"
#include "stickers/store/ExpressionDataBaseHelper.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/StickerPaths.h"
#include "support/TestEnv.h"
#include "support/WriterChild.h"

namespace fs = std::filesystem;

namespace {

// Every item goes to package 7 with paths built from its id, so the check can tell rows apart by
// exp_id alone. The thumbnail fields are left unset.
std::shared_ptr<ExpItemsInfo> stickerKillItem(int64_t expId) {
    auto item = std::make_shared<ExpItemsInfo>();
    item->exp_id = expId;
    item->exp_cat_id = 7;
    item->exp_path = "http://h/p/" + std::to_string(expId) + ".png";
    item->exp_local_path = "ExpDownload/7/" + std::to_string(expId) + ".png";
    return item;
}

// In the child process, two single adds each send an acknowledgement after they return. Then a
// ten-item batch, ids 100 to 109, is written in one transaction and acknowledged as "batch". The
// check then sees whatever the kill left on disk.
TEST(StickerStoreKill, TheShopDatabaseLosesNoAcknowledgedWriteAndIsNeverDamaged) {
    test::KillCase killCase;
    killCase.writer = [](const fs::path&) {
        auto helper = ExpressionDataBaseHelper::initWithCreateTable();
        for (int64_t id = 1; id <= 2; ++id) {
            helper->addEntireExpCatAndItems(std::nullopt, {stickerKillItem(id)});
            test::acknowledge(std::to_string(id));
        }
        std::vector<std::shared_ptr<ExpItemsInfo>> batch;
        for (int64_t id = 100; id < 110; ++id) batch.push_back(stickerKillItem(id));
        helper->addExpItemsUseTransaction(batch, true);
        test::acknowledge("batch");
    };
    // Runs after the child was killed. The file must open and pass integrity_check, hold every
    // acknowledged write and take a new write. The folder must then contain only the database
    // file.
    killCase.check = [](const test::KillRun& run) {
        const fs::path file = run.root / "Documents" / "DataBase" / "ExpressionDb.sqlite";
        std::vector<int64_t> ids;
        {
            auto db = store::Database::open(file);
            ASSERT_TRUE(db.ok()) << db.error().message;
            // SQLite's integrity_check returns a single row reading "ok" when it finds no damage.
            EXPECT_EQ(db.value().query("PRAGMA integrity_check").value().at(0).at(0).asText(), "ok");
            auto rows = db.value().query("SELECT exp_id FROM ExpItemsTbl ORDER BY exp_id");
            // If the kill came before the table existed, the select fails and ids stays empty.
            // That case needs no rows, because the first acknowledgement is sent only after the
            // first add has returned.
            if (rows.ok()) {
                for (const auto& row : rows.value()) ids.push_back(row.at(0).asInteger());
            }
            // The file takes writes again. (A journal the kill left before it was ever synced
            // holds no commit; SQLite ignores it and reuses it on this write.)
            EXPECT_TRUE(db.value().execute("CREATE TABLE written_again (x)").ok());
        }
        // Single adds use ids 1 and 2 and the batch uses 100 to 109, so counting ids of 100 or
        // more counts batch rows.
        size_t batchRows = static_cast<size_t>(std::count_if(ids.begin(), ids.end(), [](int64_t id) { return id >= 100; }));
        for (const auto& ack : run.acknowledged) {
            if (ack == "batch") {
                EXPECT_EQ(batchRows, 10u);
            } else {
                // Any acknowledgement other than "batch" is a single id in decimal, such as "1" or
                // "2".
                EXPECT_NE(std::find(ids.begin(), ids.end(), std::stoll(ack)), ids.end()) << ack << " lost";
            }
        }
        // Any count from 1 to 9 would mean the batch's transaction was only partly applied.
        EXPECT_TRUE(batchRows == 0 || batchRows == 10) << batchRows;  // one transaction
        // The inner scope closed the connection before this listing, so only the database file
        // itself may remain. Any journal left by the kill must be gone after the test write.
        EXPECT_EQ(base::FileManager::contentsOfDirectory(file.parent_path()), std::vector<std::string>{"ExpressionDb.sqlite"});
    };
    test::runKillCase(killCase, 5);
}

// JResources is filled with what an interrupted replace of package "x" leaves behind, plus other
// leftovers. Opening the store must move the set-aside .x.old-A1b2C3 back to "x" with its
// contents. It must remove the half-unpacked folder, the partial download, and the set-aside copy
// of "z", whose installed folder exists. Only x, x.zip and z remain.
TEST(StickerStoreKill, OpeningTheStorePutsBackAnInterruptedInstallAndClearsLeftovers) {
    const fs::path resources = base::Paths::documents() / "JResources";
    auto write = [](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    };
    // "x" was being replaced: its old folder set aside whole, the new one half-written.
    write(resources / ".x.old-A1b2C3" / "info.json", "old");
    write(resources / ".x.old-A1b2C3" / "images" / "1.png", "one");
    write(resources / ".x.unpack-D4e5F6" / "info.json", "half");
    write(resources / "x.zip", "archive");
    write(resources / "y.zip.part-G7h8I9", "partial");
    write(resources / "z" / "info.json", "installed");
    write(resources / ".z.old-J1k2L3" / "images" / "2.png", "half removed");

    // Resetting first makes the next sharedManager() call build a new manager, whose opening
    // cleanup then runs over the folder just written.
    JCoreDataManager::resetSharedManagerForTesting();
    JCoreDataManager::sharedManager();

    EXPECT_EQ(base::FileManager::contentsOfDirectory(resources), (std::vector<std::string>{"x", "x.zip", "z"}));
    EXPECT_EQ(base::FileManager::readFile(resources / "x" / "info.json"), "old");
    EXPECT_EQ(base::FileManager::readFile(resources / "x" / "images" / "1.png"), "one");
    EXPECT_EQ(base::FileManager::readFile(resources / "z" / "info.json"), "installed");
    // The cleanup worked on the same folder that StickerPaths reports to the rest of the code.
    EXPECT_EQ(StickerPaths::jResourcesDirectory(), resources);
}

}  // namespace
