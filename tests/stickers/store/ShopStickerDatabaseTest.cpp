/*
 * Runs the shop sticker database helper against a real SQLite file under Documents/DataBase. SetUp
 * builds each test's helper with initWithCreateTable. Tests write categories, items and use
 * history through the helper, then read them back through its queries or through rows(), which
 * opens the file on a separate connection. use() moves the main run loop's clock one second after
 * each history write, so later uses sort after earlier ones. The checks cover which keys replace
 * rows, the newest-first recent list and its limit of 36, quoted text stored as given, batch
 * inserts, and what the helper does once its file is deleted or unreadable.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/store/Database.h"
#include "stickers/store/ExpressionDataBaseHelper.h"
#include "StickerTestFiles.h"
#include "support/TestEnv.h"

namespace {

namespace fs = std::filesystem;

std::shared_ptr<ExpItemsInfo> sticker(int64_t expId, int64_t catId, const std::string& tag = "a") {
    auto item = std::make_shared<ExpItemsInfo>();
    item->exp_id = expId;
    item->exp_cat_id = catId;
    item->exp_path = "http://h/p/" + tag + ".png";
    item->exp_path_t = "http://h/p/" + tag + "_t.png";
    item->exp_local_path = "ExpDownload/" + std::to_string(catId) + "/" + tag + ".png";
    item->exp_local_path_t = "ExpDownload/" + std::to_string(catId) + "/" + tag + "_t.png";
    return item;
}

class ShopStickerDatabaseTest : public ::testing::Test {
protected:
    // A new helper for every test. The missing-file and damaged-file tests change the file under
    // this helper, or build a second one, after it has already opened.
    void SetUp() override { helper = ExpressionDataBaseHelper::initWithCreateTable(); }

    // Without the one-second advance after each write, two uses could get the same time text. The
    // newest-first order that the history tests check would then have no defined winner.
    void use(int64_t expId, int64_t catId) {
        ExpHistoryInfo history;
        history.exp_id = expId;
        history.exp_cat_id = catId;
        helper->addExpUsedHistory(history);
        // Uses are ordered by their time text, to the second.
        base::RunLoop::main().advance(1);
    }
    // Reads the file the way another program would.
    std::vector<store::Row> rows(const std::string& sql) {
        // The connection is opened on the helper's own databasePath, so only what reached the file
        // is seen. Failures are recorded with EXPECT rather than ASSERT, and valueOr({}) turns a
        // failed query into no rows, so the caller's size check then fails.
        auto db = store::Database::open(*helper->databasePath());
        EXPECT_TRUE(db.ok());
        auto result = db.value().query(sql);
        EXPECT_TRUE(result.ok());
        return result.valueOr({});
    }

    // Replaced in SetUp before each test body runs.
    std::shared_ptr<ExpressionDataBaseHelper> helper;
};

TEST_F(ShopStickerDatabaseTest, TheFileSitsUnderDocumentsDataBase) {
    EXPECT_EQ(helper->databasePath(), base::Paths::documents() / "DataBase" / "ExpressionDb.sqlite");
    EXPECT_TRUE(fs::is_regular_file(*helper->databasePath()));
    // Exactly three tables match the Exp prefix. These are the category, item and history tables
    // that the later tests query by name.
    EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'Exp%' ORDER BY name").size(), 3u);
}

// An item is matched on its (exp_id, exp_cat_id) pair. The second add with pair (1, 7) overwrites
// every path rather than adding a row. The lookups for package 8 and package 99 then show that
// nothing was stored under any other category.
TEST_F(ShopStickerDatabaseTest, AddingTheSameStickerTwiceKeepsOneRowWithTheSecondPaths) {
    helper->addEntireExpCatAndItems(std::nullopt, {sticker(1, 7, "first")});
    helper->addEntireExpCatAndItems(std::nullopt, {sticker(1, 7, "second")});
    auto all = helper->queryAllExpItemsByCatId(7);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->exp_local_path, "ExpDownload/7/second.png");
    EXPECT_EQ(all[0]->exp_path_t, "http://h/p/second_t.png");
    auto one = helper->queryExpItemByCatId(7, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->exp_local_path_t, "ExpDownload/7/second_t.png");
    EXPECT_FALSE(helper->queryExpItemByCatId(8, 1));
    EXPECT_TRUE(helper->queryAllExpItemsByCatId(99).empty());
}

// Sticker id 1 exists in both package 7 and package 8 as separate rows. Re-adding (1, 8) changes
// only package 8's row, so the update must match on the category as well as the id.
TEST_F(ShopStickerDatabaseTest, UpdatingASharedStickerIdLeavesTheOtherPackagesRow) {
    helper->addEntireExpCatAndItems(std::nullopt, {sticker(1, 7, "seven"), sticker(1, 8, "eight")});
    helper->addEntireExpCatAndItems(std::nullopt, {sticker(1, 8, "eight-again")});
    ASSERT_TRUE(helper->queryExpItemByCatId(7, 1));
    EXPECT_EQ(helper->queryExpItemByCatId(7, 1)->exp_local_path, "ExpDownload/7/seven.png");
    EXPECT_EQ(helper->queryExpItemByCatId(8, 1)->exp_local_path, "ExpDownload/8/eight-again.png");
}

// Uses run in the order (1,7), (2,7), (1,8), (1,7), one second apart. The repeated (1,7) replaces
// its earlier history row instead of adding one. That leaves three rows, newest first: (1,7), then
// (1,8), then (2,7).
TEST_F(ShopStickerDatabaseTest, UsingAStickerTwiceKeepsOneHistoryRowListedFirst) {
    helper->addEntireExpCatAndItems(std::nullopt, {sticker(1, 7), sticker(2, 7, "b"), sticker(1, 8, "c")});
    use(1, 7);
    use(2, 7);
    use(1, 8);
    use(1, 7);
    auto recent = helper->queryExpUsed();
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(std::make_pair(recent[0]->exp_id, recent[0]->exp_cat_id), std::make_pair(int64_t{1}, int64_t{7}));
    EXPECT_EQ(std::make_pair(recent[1]->exp_id, recent[1]->exp_cat_id), std::make_pair(int64_t{1}, int64_t{8}));
    EXPECT_EQ(recent[2]->exp_id, 2);
    EXPECT_EQ(recent[0]->exp_local_path, "ExpDownload/7/a.png");
    // The recent list fills the local path from the stored item but leaves the remote path unset.
    EXPECT_FALSE(recent[0]->exp_path);
    // Counting the table directly shows the repeat replaced a row, rather than the query merely
    // hiding a duplicate.
    EXPECT_EQ(rows("SELECT * FROM ExpHistoryTbl").size(), 3u);
}

// Forty distinct stickers are used once each, one second apart. Only the 36 newest come back, ids
// 40 down to 5: index i holds id 40 - i, so index 35 holds id 5.
TEST_F(ShopStickerDatabaseTest, RecentlyUsedHoldsTheThirtySixNewest) {
    std::vector<std::shared_ptr<ExpItemsInfo>> items;
    for (int64_t id = 1; id <= 40; ++id) items.push_back(sticker(id, 7, "s" + std::to_string(id)));
    helper->addEntireExpCatAndItems(std::nullopt, items);
    for (int64_t id = 1; id <= 40; ++id) use(id, 7);
    auto recent = helper->queryExpUsed();
    ASSERT_EQ(recent.size(), 36u);
    for (size_t i = 0; i < recent.size(); ++i) EXPECT_EQ(recent[i]->exp_id, static_cast<int64_t>(40 - i));
}

// No item row was ever stored for (5, 7). The use is still listed, but its returned ids read 0
// instead of 5 and 7, and both of its local paths are unset.
TEST_F(ShopStickerDatabaseTest, AUseWithoutItsStickerComesBackWithIdsZero) {
    use(5, 7);
    auto recent = helper->queryExpUsed();
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0]->exp_id, 0);
    EXPECT_EQ(recent[0]->exp_cat_id, 0);
    EXPECT_FALSE(recent[0]->exp_local_path);
    EXPECT_FALSE(recent[0]->exp_local_path_t);
}

// The second addSingleExpCat with the same exp_cat_id replaces the name and adds an icon path,
// still leaving one row. The description and the item's local path contain quotes and SQL text;
// they must read back exactly as given. The item lookup at the end shows that ExpItemsTbl and its
// row are still there.
TEST_F(ShopStickerDatabaseTest, TextsWithQuotesAndSqlAreStoredIntact) {
    ExpCatInfo category;
    category.exp_cat_id = 7;
    category.exp_kind_id = 2;
    category.exp_cat_name = "Kiru's \"day\"";
    category.exp_cat_desc = "'); DROP TABLE ExpItemsTbl; --";
    helper->addSingleExpCat(category);
    category.exp_cat_name = "it's updated";
    category.exp_cat_icon_path = "http://h/b'1.png";
    helper->addSingleExpCat(category);

    auto hostile = sticker(1, 7);
    hostile->exp_local_path = "x'; DELETE FROM ExpItemsTbl; --";
    helper->addSingleExpItem(*hostile);

    auto cats = rows("SELECT * FROM ExpCatTbl");
    ASSERT_EQ(cats.size(), 1u);
    EXPECT_EQ(cats[0].text("exp_cat_name"), "it's updated");
    EXPECT_EQ(cats[0].text("exp_cat_desc"), "'); DROP TABLE ExpItemsTbl; --");
    EXPECT_EQ(cats[0].text("exp_cat_icon_path"), "http://h/b'1.png");
    EXPECT_EQ(cats[0].integer("exp_kind_id"), 2);
    ASSERT_TRUE(helper->queryExpItemByCatId(7, 1));
    EXPECT_EQ(helper->queryExpItemByCatId(7, 1)->exp_local_path, "x'; DELETE FROM ExpItemsTbl; --");
}

// Each batch is written with the transaction flag set, under the category number equal to its
// size. Batch 9 holds ids 0 to 8 in category 9, and batch 10 holds ids 0 to 9 in category 10; each
// must come back whole.
TEST_F(ShopStickerDatabaseTest, BulkInsertAddsEveryStickerWithOrWithoutATransaction) {
    for (size_t count : {size_t{9}, size_t{10}}) {
        std::vector<std::shared_ptr<ExpItemsInfo>> items;
        for (size_t i = 0; i < count; ++i) items.push_back(sticker(static_cast<int64_t>(i), static_cast<int64_t>(count)));
        helper->addExpItemsUseTransaction(items, true);
        EXPECT_EQ(helper->queryAllExpItemsByCatId(static_cast<int64_t>(count)).size(), count);
    }
    // No look-up first: the same stickers again are new rows.
    helper->addExpItemsUseTransaction({sticker(0, 9)}, false);
    // Category 9 held nine rows from the loop. Inserting (0, 9) again without a look-up adds a
    // tenth row beside the first.
    EXPECT_EQ(helper->queryAllExpItemsByCatId(9).size(), 10u);
}

// The DataBase folder is removed while the helper is still alive. From then on, createTable, adds
// and uses change nothing that can be seen. Even the earlier (1, 7) row no longer reads back,
// nothing is logged about creating the table, and the folder is not made again.
TEST_F(ShopStickerDatabaseTest, AnUnopenableFileGivesEmptyResults) {
    helper->addEntireExpCatAndItems(std::nullopt, {sticker(1, 7)});
    use(1, 7);
    // The settings' cache clearing removes the folder while screens keep their helpers.
    fs::remove_all(base::Paths::documents() / "DataBase");

    // Captures log lines from this point on, so the check below covers only what createTable and
    // the later calls write.
    base::LogCapture log;
    helper->createTable();
    helper->addEntireExpCatAndItems(std::nullopt, {sticker(2, 7)});
    use(2, 7);
    EXPECT_FALSE(helper->queryExpItemByCatId(7, 1));
    EXPECT_TRUE(helper->queryAllExpItemsByCatId(7).empty());
    EXPECT_TRUE(helper->queryExpUsed().empty());
    EXPECT_FALSE(log.contains("creating self.database table"));
    EXPECT_FALSE(fs::exists(base::Paths::documents() / "DataBase"));
}

// The file is replaced with 8192 bytes that are not an SQLite database, then a new helper opens
// it. The opening must log "ExpressionDb: cannot open", writes and reads must yield nothing, and
// the file must not be replaced by a new database.
TEST_F(ShopStickerDatabaseTest, ADamagedFileGivesEmptyResultsAndIsKept) {
    const auto path = *helper->databasePath();
    const std::string garbage(8192, '\x5a');
    fs::remove(path);
    sticker_test::writeFile(path, garbage);

    base::LogCapture log;
    auto fresh = ExpressionDataBaseHelper::initWithCreateTable();
    fresh->addEntireExpCatAndItems(std::nullopt, {sticker(1, 7)});
    EXPECT_TRUE(fresh->queryAllExpItemsByCatId(7).empty());
    EXPECT_TRUE(fresh->queryExpUsed().empty());
    EXPECT_TRUE(log.contains("ExpressionDb: cannot open"));
    // The byte-for-byte comparison shows the helper neither rewrote nor removed the damaged file.
    EXPECT_EQ(base::FileManager::readFile(path), garbage);
}

}  // namespace
