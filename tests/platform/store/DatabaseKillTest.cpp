// SQLite stores under kills: the writer runs in a child process stopped between two of its
// steps; the store is opened again with the app's own code.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/FileManager.h"
#include "platform/store/Database.h"
#include "platform/store/ObjectStore.h"
#include "support/TestEnv.h"
#include "support/WriterChild.h"

namespace fs = std::filesystem;
using store::Database;
using store::ObjectContext;
using store::ObjectStore;

namespace {

std::vector<std::int64_t> dbKillPackageIds(ObjectContext& ctx) {
    std::vector<std::int64_t> out;
    auto packages = ctx.fetchPackages();
    if (!packages.ok()) return out;
    for (const auto& p : packages.value()) out.push_back(p->packageID);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DatabaseKill, EveryDatabaseSyncsItsCommitsUpToTheFolder) {
    const fs::path path = test::tempDir() / "a.sqlite";
    auto db = Database::open(path);
    ASSERT_TRUE(db.ok());
    // 3 = EXTRA: the journal's removal, which is the commit, is synced to the folder too.
    EXPECT_EQ(db.value().query("PRAGMA synchronous").value().at(0).at(0).asInteger(), 3);
    EXPECT_EQ(db.value().query("PRAGMA journal_mode").value().at(0).at(0).asText(), "delete");
    ASSERT_TRUE(db.value().execute("CREATE TABLE t (x)").ok());
    ASSERT_TRUE(db.value().execute("INSERT INTO t VALUES (1)").ok());
    EXPECT_EQ(base::FileManager::contentsOfDirectory(test::tempDir()), std::vector<std::string>{"a.sqlite"});
}

TEST(DatabaseKill, AWalFileMadeElsewhereKeepsWorking) {
    const fs::path path = test::tempDir() / "wal.sqlite";
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db.value().executeScript("PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (7);").ok());
    }
    auto db = Database::open(path);
    ASSERT_TRUE(db.ok()) << db.error().message;
    EXPECT_EQ(db.value().query("PRAGMA journal_mode").value().at(0).at(0).asText(), "wal");
    ASSERT_TRUE(db.value().execute("INSERT INTO t VALUES (8)").ok());
    EXPECT_EQ(db.value().query("SELECT count(*) FROM t").value().at(0).at(0).asInteger(), 2);
}

TEST(DatabaseKill, TheObjectStoreLosesNoAcknowledgedSaveAndIsNeverDamaged) {
    test::KillCase killCase;
    killCase.writer = [](const fs::path& root) {
        auto store = ObjectStore::open(root / "JDataFile.sqlite");
        auto ctx = store->newContext(ObjectContext::Kind::Persisted);
        for (std::int64_t id = 1; id <= 3; ++id) {
            auto p = ctx->insertPackage();
            p->packageID = id;
            p->name = "包" + std::to_string(id);
            for (std::int64_t order : {1, 2}) {
                auto e = ctx->insertExpression();
                e->expressionID = order;
                e->orderIndex = order;
                ObjectContext::relate(p, e);
            }
            if (ctx->save().ok()) test::acknowledge("add " + std::to_string(id));
        }
        auto first = ctx->fetchPackages({1});
        if (first.ok() && !first.value().empty() && ctx->deleteObject(first.value().front()).ok()) {
            test::acknowledge("delete 1");
        }
    };
    killCase.check = [](const test::KillRun& run) {
        std::vector<std::int64_t> mustHave;
        for (const auto& ack : run.acknowledged) {
            if (ack.rfind("add ", 0) == 0) mustHave.push_back(std::stoll(ack.substr(4)));
        }
        bool deleted = std::find(run.acknowledged.begin(), run.acknowledged.end(), "delete 1") != run.acknowledged.end();
        const fs::path file = run.root / "JDataFile.sqlite";
        {
            auto store = ObjectStore::open(file);
            ASSERT_FALSE(store->openError()) << store->openError()->message;
            auto ctx = store->newContext(ObjectContext::Kind::Persisted);
            auto ids = dbKillPackageIds(*ctx);
            for (auto id : mustHave) {
                if (id == 1 && mustHave.size() == 3) continue;  // its deletion may have been under way
                EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << "package " << id << " lost";
            }
            if (deleted) {
                EXPECT_EQ(std::find(ids.begin(), ids.end(), 1), ids.end());
            }
            // A package is there with both its stickers or not at all.
            auto packages = ctx->fetchPackages();
            ASSERT_TRUE(packages.ok());
            for (const auto& p : packages.value()) EXPECT_EQ(p->expressions.size(), 2u) << p->packageID;
            // The store takes writes again.
            ctx->insertPackage()->packageID = 9;
            EXPECT_TRUE(ctx->save().ok());
        }
        {
            auto db = Database::open(file);
            ASSERT_TRUE(db.ok());
            EXPECT_EQ(db.value().query("PRAGMA integrity_check").value().at(0).at(0).asText(), "ok");
        }
        // No journal left once the store was written again. (A journal the kill left before it
        // was ever synced holds no commit; SQLite ignores it and reuses it.)
        EXPECT_EQ(base::FileManager::contentsOfDirectory(run.root), std::vector<std::string>{"JDataFile.sqlite"});
    };
    test::runKillCase(killCase, 5);
}

}  // namespace
