#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/store/ObjectStore.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using store::ExpressionEntity;
using store::ExpressionQuery;
using store::ObjectContext;
using store::ObjectStore;
using store::PackageEntity;
using store::PackageQuery;

namespace {

using Kind = ObjectContext::Kind;

class ObjectStoreTest : public ::testing::Test {
protected:
    fs::path path = test::tempDir() / "JDataFile.sqlite";

    std::shared_ptr<ObjectStore> reopen() {
        auto s = ObjectStore::open(path);
        EXPECT_FALSE(s->openError().has_value()) << s->openError()->message;
        return s;
    }

    // A package with stickers of the given order values (ids = order values).
    static std::shared_ptr<PackageEntity> addPackage(ObjectContext& ctx, std::int64_t id, double date,
                                                     std::vector<std::int64_t> orders) {
        auto p = ctx.insertPackage();
        p->packageID = id;
        p->name = "包" + std::to_string(id);
        p->localPath = "pkg" + std::to_string(id);
        p->downloadDate = date;
        p->jVersion = std::string("3");
        for (auto order : orders) {
            auto e = ctx.insertExpression();
            e->expressionID = order;
            e->orderIndex = order;
            e->path = "images/" + std::to_string(order) + ".png";
            e->localPath = p->localPath;
            ObjectContext::relate(p, e);
        }
        return p;
    }

    static std::vector<std::int64_t> ids(const std::vector<std::shared_ptr<PackageEntity>>& list) {
        std::vector<std::int64_t> out;
        for (const auto& p : list) out.push_back(p->packageID);
        return out;
    }
    static std::vector<std::int64_t> orders(const std::vector<std::shared_ptr<ExpressionEntity>>& list) {
        std::vector<std::int64_t> out;
        for (const auto& e : list) out.push_back(e->orderIndex);
        return out;
    }
};

TEST_F(ObjectStoreTest, SavedPackagesComeBackSortedWithTheirStickers) {
    {
        auto ctx = reopen()->newContext(Kind::Persisted);
        addPackage(*ctx, 11, 100.0, {3, 1, 2});
        addPackage(*ctx, 12, 300.0, {5});
        addPackage(*ctx, 13, 200.0, {});
        ASSERT_TRUE(ctx->hasChanges());
        ASSERT_TRUE(ctx->save().ok());
        EXPECT_FALSE(ctx->hasChanges());
    }
    auto ctx = reopen()->newContext(Kind::Persisted);
    auto newestFirst = ctx->fetchPackages({std::nullopt, PackageQuery::Order::DownloadDateDescending});
    ASSERT_TRUE(newestFirst.ok());
    EXPECT_EQ(ids(newestFirst.value()), (std::vector<std::int64_t>{12, 13, 11}));

    auto p11 = ctx->fetchPackages({11}).value();
    ASSERT_EQ(p11.size(), 1u);
    EXPECT_EQ(p11[0]->name, "包11");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(p11[0]->jVersion));  // never stored
    EXPECT_EQ(p11[0]->expressions.size(), 3u);

    ExpressionQuery byOwner;
    byOwner.ownerPackage = p11[0];
    byOwner.order = ExpressionQuery::Order::OrderIndexAscending;
    auto stickers = ctx->fetchExpressions(byOwner);
    ASSERT_TRUE(stickers.ok());
    EXPECT_EQ(orders(stickers.value()), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(stickers.value()[0]->ownerPackage.lock(), p11[0]);
    EXPECT_EQ(stickers.value()[0]->path, "images/1.png");

    ExpressionQuery one = byOwner;
    one.expressionID = 2;
    EXPECT_EQ(ctx->fetchExpressions(one).value().size(), 1u);
    one.ownerPackage = ctx->fetchPackages({12}).value().at(0);
    EXPECT_TRUE(ctx->fetchExpressions(one).value().empty());

    // The context hands out one object per row, and edits are what later fetches see.
    EXPECT_EQ(ctx->fetchPackages({11}).value().at(0), p11[0]);
    p11[0]->packageID = 21;
    EXPECT_TRUE(ctx->fetchPackages({11}).value().empty());
    EXPECT_EQ(ctx->fetchPackages({21}).value().size(), 1u);
}

TEST_F(ObjectStoreTest, DeletingAPackageDeletesItsStickersAndSurvivesARestartWithoutSave) {
    {
        auto ctx = reopen()->newContext(Kind::Persisted);
        addPackage(*ctx, 1, 1.0, {1, 2});
        addPackage(*ctx, 2, 2.0, {7});
        ASSERT_TRUE(ctx->save().ok());
    }
    {
        auto ctx = reopen()->newContext(Kind::Persisted);
        auto doomed = ctx->fetchPackages({1}).value().at(0);
        auto unsavedEdit = ctx->fetchPackages({2}).value().at(0);
        unsavedEdit->name = "never saved";
        ASSERT_TRUE(ctx->deleteObject(doomed).ok());
        EXPECT_TRUE(ctx->fetchPackages({1}).value().empty());
        EXPECT_EQ(orders(ctx->fetchExpressions().value()), (std::vector<std::int64_t>{7}));
        EXPECT_FALSE(ctx->deleteObject(doomed).ok());  // no longer in the context
        // The process ends here: no save.
    }
    auto ctx = reopen()->newContext(Kind::Persisted);
    auto left = ctx->fetchPackages().value();
    EXPECT_EQ(ids(left), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(left[0]->name, "包2");  // only the deletion was written
    EXPECT_EQ(orders(ctx->fetchExpressions().value()), (std::vector<std::int64_t>{7}));

    auto sticker = ctx->fetchExpressions().value().at(0);
    ASSERT_TRUE(ctx->deleteObject(sticker).ok());
    EXPECT_TRUE(left[0]->expressions.empty());
    EXPECT_TRUE(reopen()->newContext(Kind::Persisted)->fetchExpressions().value().empty());
}

TEST_F(ObjectStoreTest, TemporaryContextSeesSavedRowsButIsNeverWritten) {
    auto storeFile = reopen();
    auto saved = storeFile->newContext(Kind::Persisted);
    addPackage(*saved, 7, 50.0, {1, 2});
    ASSERT_TRUE(saved->save().ok());

    auto temp = storeFile->newContext(Kind::Temporary);
    // Find-or-insert: the saved package is found and refreshed in memory only.
    auto found = temp->findOrInsertPackage(7);
    ASSERT_FALSE(found.inserted);
    EXPECT_DOUBLE_EQ(found.package->downloadDate, 50.0);
    found.package->name = "service name";
    found.package->fromServer = true;
    found.package->jVersion = std::int64_t{4};
    EXPECT_EQ(temp->findOrInsertPackage(7).package, found.package);  // the same object, edits kept

    auto fresh = temp->findOrInsertPackage(8);
    ASSERT_TRUE(fresh.inserted);
    EXPECT_EQ(fresh.package->packageID, 8);
    auto preview = temp->insertExpression();
    preview->expressionID = 40;
    preview->fromServer = true;
    ObjectContext::relate(fresh.package, preview);
    EXPECT_EQ(temp->findOrInsertPackage(8).package, fresh.package);

    ExpressionQuery previews;
    previews.expressionID = 40;
    previews.ownerPackage = fresh.package;
    EXPECT_EQ(temp->fetchExpressions(previews).value().size(), 1u);

    auto savedSticker = temp->fetchExpressions({1}).value().at(0);
    ASSERT_TRUE(temp->deleteObject(savedSticker).ok());
    EXPECT_TRUE(temp->fetchExpressions({1}).value().empty());

    auto refused = temp->save();
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(temp->hasChanges());

    // The persisted context and a later run see none of it.
    EXPECT_EQ(saved->fetchPackages({7}).value().at(0)->name, "包7");
    auto later = reopen()->newContext(Kind::Persisted);
    auto all = later->fetchPackages().value();
    EXPECT_EQ(ids(all), (std::vector<std::int64_t>{7}));
    EXPECT_EQ(all[0]->name, "包7");
    EXPECT_FALSE(all[0]->fromServer);
    EXPECT_EQ(orders(later->fetchExpressions().value()), (std::vector<std::int64_t>{1, 2}));

    // Saved later by the persisted context, a row shows up in the temporary one too.
    addPackage(*saved, 9, 60.0, {});
    ASSERT_TRUE(saved->save().ok());
    EXPECT_EQ(temp->fetchPackages({9}).value().size(), 1u);
    // So does one saved through another connection to the file.
    auto elsewhere = reopen()->newContext(Kind::Persisted);
    addPackage(*elsewhere, 10, 70.0, {});
    ASSERT_TRUE(elsewhere->save().ok());
    EXPECT_EQ(temp->fetchPackages({10}).value().size(), 1u);
    // A package deleted in the file drops out of the temporary context.
    ASSERT_TRUE(saved->deleteObject(saved->fetchPackages({7}).value().at(0)).ok());
    EXPECT_TRUE(temp->fetchPackages({7}).value().empty());
}

TEST_F(ObjectStoreTest, EitherSideOfTheRelationIsEnough) {
    {
        auto ctx = reopen()->newContext(Kind::Persisted);
        auto listed = ctx->insertPackage();
        listed->packageID = 1;
        auto a = ctx->insertExpression();
        a->orderIndex = 1;
        listed->expressions = {a};  // the import sets the package's list
        auto owned = ctx->insertPackage();
        owned->packageID = 2;
        auto b = ctx->insertExpression();
        b->orderIndex = 2;
        b->ownerPackage = owned;  // the detail screen sets the sticker's owner
        ASSERT_TRUE(ctx->save().ok());
        EXPECT_EQ(a->ownerPackage.lock(), listed);
        EXPECT_EQ(owned->expressions, (std::vector<std::shared_ptr<ExpressionEntity>>{b}));
    }
    auto ctx = reopen()->newContext(Kind::Persisted);
    for (std::int64_t id : {1, 2}) {
        auto p = ctx->fetchPackages({id}).value().at(0);
        ExpressionQuery q;
        q.ownerPackage = p;
        EXPECT_EQ(orders(ctx->fetchExpressions(q).value()), (std::vector<std::int64_t>{id}));
        EXPECT_EQ(p->expressions.size(), 1u);
    }
}

TEST_F(ObjectStoreTest, AFailedSaveWritesNothing) {
    auto storeFile = reopen();
    auto saved = storeFile->newContext(Kind::Persisted);
    auto temp = storeFile->newContext(Kind::Temporary);
    addPackage(*saved, 1, 1.0, {});
    // A sticker related to an object of another context cannot be stored.
    auto stray = saved->insertExpression();
    ObjectContext::relate(temp->insertPackage(), stray);
    ASSERT_FALSE(saved->save().ok());
    EXPECT_TRUE(reopen()->newContext(Kind::Persisted)->fetchPackages().value().empty());

    ASSERT_TRUE(saved->deleteObject(stray).ok());
    ASSERT_TRUE(saved->save().ok());
    EXPECT_EQ(reopen()->newContext(Kind::Persisted)->fetchPackages().value().size(), 1u);
}

TEST_F(ObjectStoreTest, AnUnusableFileGivesErrorsAndIsLeftAlone) {
    const std::string garbage(2048, '\x7f');
    std::ofstream(path, std::ios::binary) << garbage;
    auto damaged = ObjectStore::open(path);
    ASSERT_TRUE(damaged->openError().has_value());
    EXPECT_TRUE(damaged->openError()->isDamage());
    auto ctx = damaged->newContext(Kind::Persisted);
    EXPECT_FALSE(ctx->fetchPackages().ok());
    addPackage(*ctx, 1, 1.0, {});
    EXPECT_FALSE(ctx->save().ok());
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);

    auto recovered = ObjectStore::open(path, store::OnDamage::SetAside);
    ASSERT_FALSE(recovered->openError().has_value());
    ASSERT_TRUE(recovered->setAsideFile().has_value());
    EXPECT_TRUE(fs::exists(recovered->setAsideFile()->movedTo));
    EXPECT_TRUE(recovered->newContext(Kind::Persisted)->fetchPackages().value().empty());

    auto missingFolder = ObjectStore::open(test::tempDir() / "Documents" / "JDataFile.sqlite");
    EXPECT_TRUE(missingFolder->openError().has_value());
    EXPECT_FALSE(missingFolder->newContext(Kind::Temporary)->fetchPackages().ok());
}

}  // namespace
