#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ZipTestArchive.h"
#include "platform/store/Database.h"
#include "platform/store/Statement.h"
#include "platform/store/Transaction.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using store::Database;
using store::Error;
using store::OnDamage;
using store::Value;

namespace {

Database openOrDie(const fs::path& path) {
    auto db = Database::open(path);
    EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().message);
    return std::move(db).value();
}

TEST(Database, ValuesTravelAsParametersAndComeBackIntact) {
    auto db = openOrDie(test::tempDir() / "ExpressionDb.sqlite");
    ASSERT_TRUE(db.executeScript("CREATE TABLE IF NOT EXISTS 'ExpCatTbl' ('_id' INTEGER PRIMARY KEY AUTOINCREMENT, "
                                 "'exp_cat_id' INTEGER, 'exp_cat_name' TEXT)").ok());
    const std::string texts[] = {
        "Bob's pack",
        "say \"hi\"",
        "x'); DROP TABLE ExpCatTbl; --",
        "-- not a comment",
        "表情包「小猫」'测试'",
        std::string("nul\0inside", 10),
        "",
    };
    std::int64_t id = 1;
    for (const auto& text : texts) {
        auto changed = db.execute("INSERT INTO ExpCatTbl (exp_cat_id, exp_cat_name) VALUES (?, ?)", {id++, text});
        ASSERT_TRUE(changed.ok()) << changed.error().message;
        EXPECT_EQ(changed.value(), 1);
    }
    ASSERT_TRUE(db.isTable("ExpCatTbl"));
    id = 1;
    for (const auto& text : texts) {
        // The same text finds its row again as a parameter of the WHERE clause.
        auto rows = db.query("SELECT * FROM ExpCatTbl WHERE exp_cat_name = ?", {text});
        ASSERT_TRUE(rows.ok());
        ASSERT_EQ(rows.value().size(), 1u) << text;
        EXPECT_EQ(rows.value()[0].text("exp_cat_name"), text);
        EXPECT_EQ(rows.value()[0].integer("exp_cat_id"), id++);
    }
}

TEST(Database, ColumnsReadByNameWithNullsAndNarrowIntegers) {
    auto db = openOrDie(test::tempDir() / "t.sqlite");
    ASSERT_TRUE(db.executeScript("CREATE TABLE t (a INTEGER, b TEXT, c REAL, d BLOB, e TEXT)").ok());
    ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?, ?, ?, ?, ?)",
                           {std::int64_t{0x100000005}, nullptr, 2.5, store::Blob{{0, 1, 255}}, "12 pieces"})
                    .ok());
    ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?, ?, ?, ?, ?)", {nullptr, "x", nullptr, nullptr, nullptr}).ok());
    auto rows = db.query("SELECT * FROM t ORDER BY rowid");
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 2u);
    const auto& full = rows.value()[0];
    EXPECT_EQ(full.integer("a"), 0x100000005);
    EXPECT_EQ(full.int32("A"), 5);  // names ignore case; 32-bit keeps the low bits
    EXPECT_DOUBLE_EQ(full.real("c"), 2.5);
    EXPECT_EQ(full.blob("d"), (std::vector<std::uint8_t>{0, 1, 255}));
    EXPECT_EQ(full.integer("e"), 12);  // a numeric text reads as its number
    EXPECT_FALSE(full.optionalText("b").has_value());
    EXPECT_EQ(full.text("b"), "");

    const auto& sparse = rows.value()[1];
    EXPECT_EQ(sparse.integer("a"), 0);
    EXPECT_TRUE(sparse.isNull("a"));
    EXPECT_DOUBLE_EQ(sparse.real("c"), 0.0);
    EXPECT_EQ(sparse.text("e"), "");
    EXPECT_EQ(sparse.optionalText("b"), "x");
    EXPECT_EQ(sparse.integer("no_such_column"), 0);
    EXPECT_FALSE(sparse.optionalText("no_such_column").has_value());
}

TEST(Database, StatementMisuseIsAnErrorNotAGuess) {
    auto db = openOrDie(test::tempDir() / "t.sqlite");
    ASSERT_TRUE(db.executeScript("CREATE TABLE t (a INTEGER)").ok());
    struct Case {
        const char* sql;
        store::Params params;
    } cases[] = {
        {"INSERT INTO t VALUES (?)", {}},            // too few parameters
        {"INSERT INTO t VALUES (?)", {1, 2}},        // too many
        {"INSERT INTO t VALUES (1); DELETE FROM t", {}},  // a second statement would be dropped silently
        {"INSERT INTO nowhere VALUES (?)", {1}},
        {"", {}},
    };
    for (const auto& c : cases) {
        auto r = db.execute(c.sql, c.params);
        ASSERT_FALSE(r.ok()) << c.sql;
        EXPECT_NE(r.error().code, 0) << c.sql;
        EXPECT_FALSE(r.error().message.empty()) << c.sql;
    }
    EXPECT_EQ(db.query("SELECT count(*) AS n FROM t").value()[0].integer("n"), 0);
}

TEST(Database, PreparedStatementRunsAgainWithNewValues) {
    auto db = openOrDie(test::tempDir() / "t.sqlite");
    ASSERT_TRUE(db.executeScript("CREATE TABLE t (a INTEGER, b TEXT)").ok());
    auto insert = db.prepare("INSERT INTO t VALUES (?, ?)");
    ASSERT_TRUE(insert.ok());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(insert->bindAll({i, "row " + std::to_string(i)}).ok());
        ASSERT_TRUE(insert->execute().ok());
    }
    auto select = db.prepare("SELECT b FROM t WHERE a >= ? ORDER BY a");
    ASSERT_TRUE(select.ok());
    ASSERT_TRUE(select->bindAll({1}).ok());
    std::vector<std::string> seen;
    while (select->step().valueOr(false)) seen.push_back(select->row().text("b"));
    EXPECT_EQ(seen, (std::vector<std::string>{"row 1", "row 2"}));
}

TEST(Database, TransactionsCommitOrRollBack) {
    auto path = test::tempDir() / "t.sqlite";
    {
        auto db = openOrDie(path);
        ASSERT_TRUE(db.executeScript("CREATE TABLE t (a INTEGER)").ok());
        {
            auto tx = store::Transaction::begin(db);
            ASSERT_TRUE(tx.ok());
            ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?)", {1}).ok());
            EXPECT_FALSE(store::Transaction::begin(db).ok());  // no nesting
            // Leaves scope without commit.
        }
        EXPECT_FALSE(db.inTransaction());
        {
            auto tx = store::Transaction::begin(db);
            ASSERT_TRUE(tx.ok());
            for (int i = 2; i <= 11; ++i) ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?)", {i}).ok());
            ASSERT_TRUE(tx->commit().ok());
            EXPECT_FALSE(tx->commit().ok());
        }
        ASSERT_TRUE(db.beginTransaction().ok());
        ASSERT_TRUE(db.execute("INSERT INTO t VALUES (?)", {99}).ok());
        ASSERT_TRUE(db.rollback().ok());
    }
    auto db = openOrDie(path);
    auto rows = db.query("SELECT count(*) AS n, min(a) AS lo, max(a) AS hi FROM t");
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows.value()[0].integer("n"), 10);
    EXPECT_EQ(rows.value()[0].integer("lo"), 2);
    EXPECT_EQ(rows.value()[0].integer("hi"), 11);
}

TEST(Database, ADamagedFileIsReportedOrSetAsideNeverOverwritten) {
    auto path = test::tempDir() / "ExpressionDb.sqlite";
    const std::string garbage(4096, 'Z');
    std::ofstream(path, std::ios::binary) << garbage;

    auto failed = Database::open(path);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().isDamage()) << failed.error().code << " " << failed.error().message;
    EXPECT_EQ(storetest::fileText(path), garbage);  // left exactly as it was

    auto fresh = Database::open(path, {true, OnDamage::SetAside});
    ASSERT_TRUE(fresh.ok()) << fresh.error().message;
    ASSERT_TRUE(fresh->setAsideFile().has_value());
    EXPECT_TRUE(fresh->setAsideFile()->reason.isDamage());
    EXPECT_EQ(fresh->setAsideFile()->movedTo, fs::path(path.string() + ".damaged"));
    EXPECT_EQ(storetest::fileText(path.string() + ".damaged"), garbage);
    EXPECT_TRUE(fresh->executeScript("CREATE TABLE t (a INTEGER)").ok());
    fresh = Error{};  // close

    // Damaged again: the first set-aside copy is kept, the second gets its own name.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "second damage, long enough to be a header......";
    auto again = Database::open(path, {true, OnDamage::SetAside});
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->setAsideFile()->movedTo, fs::path(path.string() + ".damaged-2"));
    EXPECT_EQ(storetest::fileText(path.string() + ".damaged"), garbage);
}

TEST(Database, AFileThatCannotBeOpenedIsAnErrorAndNothingIsCreated) {
    auto inMissingFolder = test::tempDir() / "DataBase" / "ExpressionDb.sqlite";
    auto r = Database::open(inMissingFolder, {true, OnDamage::SetAside});
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.error().isDamage());
    EXPECT_FALSE(fs::exists(inMissingFolder.parent_path()));

    auto notCreated = Database::open(test::tempDir() / "absent.sqlite", {false, OnDamage::Fail});
    ASSERT_FALSE(notCreated.ok());
    EXPECT_EQ(notCreated.error().code, Error::kCantOpen);
    EXPECT_FALSE(fs::exists(test::tempDir() / "absent.sqlite"));
}

TEST(Database, IsTable) {
    auto db = openOrDie(test::tempDir() / "SearchHistory.sqlite");
    EXPECT_FALSE(db.isTable("searchTable"));
    ASSERT_TRUE(db.executeScript("CREATE TABLE searchTable (Count TEXT, Name TEXT, ImagePath TEXT, ID TEXT)").ok());
    EXPECT_TRUE(db.isTable("searchTable"));
    EXPECT_FALSE(db.isTable("searchTable' OR '1'='1"));
}

}  // namespace
