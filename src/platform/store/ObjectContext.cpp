/*
 * Keeps an in-memory graph of packages and their stickers (expressions) over the packages and
 * expressions tables. State tracks saved rows by row id with a snapshot of their stored columns,
 * objects inserted but not saved, and row deletions not yet written. Each fetch first calls
 * loadAll, which re-reads the tables only when the shared core's write count or SQLite's
 * data_version has moved. It then runs settleRelations and filters and sorts in memory. save
 * writes deletions, inserts and changed rows in one transaction, and updates the bookkeeping only
 * after the commit. A persisted context writes deletions at once, while a temporary one keeps
 * every change in memory.
 */
#include "platform/store/ObjectContext.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/store/ObjectStoreCore.h"
#include "platform/store/Statement.h"
#include "platform/store/Transaction.h"

namespace store {
// Named rather than anonymous: ObjectContext::State holds these types.
namespace objectcontext {

// The stored columns of a package, compared to tell an edited object from an unchanged one.
struct ObjectPackageData {
    // Field order matches kObjectPackageColumns and objectParams, so a Params built from it lines
    // up with the column list and its "?" marks.
    std::int64_t packageID = 0;
    std::string name, iconName, iconPath, thumbPath, packagePath, localPath, packageDescription;
    bool fromServer = false;
    std::int64_t expPackState = 0;
    double downloadDate = 0;
    bool operator==(const ObjectPackageData&) const = default;
};

struct ObjectExpressionData {
    std::int64_t expressionID = 0;
    std::string expressionDescription, path, pathThumb, pathThumbUrl;
    std::int64_t orderIndex = 0;
    bool fromServer = false;
    std::string localPath;
    // Outside the file, ownerRowOf can also put -1 or -2 here. save resolves both before anything
    // is written.
    std::int64_t ownerRow = 0;  // 0: no owner
    bool operator==(const ObjectExpressionData&) const = default;
};

// The column lists are spliced into save's INSERT statements and loadAll's SELECTs. Their order
// must match objectParams and the "?" counts there: 11 for packages and 9 for expressions.
constexpr const char* kObjectPackageColumns =
    "packageID, name, iconName, iconPath, thumbPath, packagePath, localPath, packageDescription, fromServer, "
    "expPackState, downloadDate";
constexpr const char* kObjectExpressionColumns =
    "expressionID, expressionDescription, path, pathThumb, pathThumbUrl, orderIndex, fromServer, localPath, "
    "ownerPackage";

ObjectPackageData objectDataOf(const PackageEntity& p) {
    return {p.packageID,   p.name,      p.iconName,           p.iconPath,   p.thumbPath,
            p.packagePath, p.localPath, p.packageDescription, p.fromServer, p.expPackState,
            p.downloadDate};
}

ObjectPackageData objectPackageFromRow(const Row& r) {
    return {r.integer("packageID"),   r.text("name"),        r.text("iconName"),
            r.text("iconPath"),       r.text("thumbPath"),   r.text("packagePath"),
            r.text("localPath"),      r.text("packageDescription"), r.integer("fromServer") != 0,
            r.integer("expPackState"), r.real("downloadDate")};
}

void objectApply(PackageEntity& p, const ObjectPackageData& d) {
    p.packageID = d.packageID;
    p.name = d.name;
    p.iconName = d.iconName;
    p.iconPath = d.iconPath;
    p.thumbPath = d.thumbPath;
    p.packagePath = d.packagePath;
    p.localPath = d.localPath;
    p.packageDescription = d.packageDescription;
    p.fromServer = d.fromServer;
    p.expPackState = d.expPackState;
    p.downloadDate = d.downloadDate;
}

ObjectExpressionData objectExpressionFromRow(const Row& r) {
    return {r.integer("expressionID"), r.text("expressionDescription"), r.text("path"),
            r.text("pathThumb"),       r.text("pathThumbUrl"),          r.integer("orderIndex"),
            r.integer("fromServer") != 0, r.text("localPath"),         r.integer("ownerPackage")};
}

// The owner is left untouched here; loadAll links it to the package object separately.
void objectApply(ExpressionEntity& e, const ObjectExpressionData& d) {
    e.expressionID = d.expressionID;
    e.expressionDescription = d.expressionDescription;
    e.path = d.path;
    e.pathThumb = d.pathThumb;
    e.pathThumbUrl = d.pathThumbUrl;
    e.orderIndex = d.orderIndex;
    e.fromServer = d.fromServer;
    e.localPath = d.localPath;
}

Params objectParams(const ObjectPackageData& d) {
    return {d.packageID,   d.name,      d.iconName,           d.iconPath,   d.thumbPath,
            d.packagePath, d.localPath, d.packageDescription, d.fromServer, d.expPackState,
            d.downloadDate};
}

// An owner row of 0 is stored as NULL, so an ownerless sticker still satisfies the foreign key.
Params objectParams(const ObjectExpressionData& d) {
    return {d.expressionID, d.expressionDescription, d.path,       d.pathThumb, d.pathThumbUrl,
            d.orderIndex,   d.fromServer,            d.localPath,  d.ownerRow == 0 ? Value() : Value(d.ownerRow)};
}

// The snapshot is what hasChanges and save compare against to decide whether a saved row needs an
// UPDATE.
template <class Entity, class Data>
struct ObjectTracked {
    std::shared_ptr<Entity> object;
    Data snapshot;  // as last read from or written to the file
};

// Removes every entry that points at the item, compared by pointer identity.
template <class T>
void objectEraseFrom(std::vector<std::shared_ptr<T>>& list, const T* item) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == item; }), list.end());
}

}  // namespace objectcontext

using namespace objectcontext;

struct ObjectContext::State {
    std::shared_ptr<ObjectStoreCore> core;

    // Objects of saved rows, by row id (so in row order).
    std::map<std::int64_t, ObjectTracked<PackageEntity, ObjectPackageData>> packages;
    std::map<std::int64_t, ObjectTracked<ExpressionEntity, ObjectExpressionData>> expressions;
    // Reverse maps from object to row id. contains, ownerRowOf and the deletion paths use them to
    // tell a saved object from an inserted one.
    std::unordered_map<const PackageEntity*, std::int64_t> packageRow;
    std::unordered_map<const ExpressionEntity*, std::int64_t> expressionRow;
    // Inserted here and not (yet) saved, in insertion order.
    std::vector<std::shared_ptr<PackageEntity>> insertedPackages;
    std::vector<std::shared_ptr<ExpressionEntity>> insertedExpressions;
    // Rows deleted here: hidden from fetches; in the persisted context, not yet written.
    std::set<std::int64_t> deletedPackageRows;
    std::set<std::int64_t> deletedExpressionRows;
    // What the rows were last loaded at: this store's write count and SQLite's data version
    // (which moves when another connection changes the file).
    std::optional<std::pair<std::uint64_t, std::int64_t>> loadedAt;

    // Linear scans; inserted lists only last until the next save.
    bool isInserted(const PackageEntity* p) const {
        return std::any_of(insertedPackages.begin(), insertedPackages.end(), [&](const auto& x) { return x.get() == p; });
    }
    bool isInserted(const ExpressionEntity* e) const {
        return std::any_of(insertedExpressions.begin(), insertedExpressions.end(),
                           [&](const auto& x) { return x.get() == e; });
    }

    // Row of the sticker's owner as it would be stored: 0 none, -1 inserted here (not saved
    // yet), -2 not an object of this context.
    std::int64_t ownerRowOf(const ExpressionEntity& e) const {
        // The owner is a weak reference, so a package no longer held anywhere counts as no owner.
        auto owner = e.ownerPackage.lock();
        if (!owner) return 0;
        if (auto it = packageRow.find(owner.get()); it != packageRow.end()) return it->second;
        return isInserted(owner.get()) ? -1 : -2;
    }

    // Owner is computed from the live objects, so moving a sticker to another package makes its
    // data differ from the snapshot.
    ObjectExpressionData currentData(const ExpressionEntity& e) const {
        return {e.expressionID, e.expressionDescription, e.path,      e.pathThumb, e.pathThumbUrl,
                e.orderIndex,   e.fromServer,            e.localPath, ownerRowOf(e)};
    }

    // Brings every saved row into the context: rows seen for the first time get an object,
    // rows already held keep theirs (with any in-memory edits), rows gone from the file drop out.
    Result<void> loadAll() {
        Database* db = core->database();
        if (!db) return core->unavailable();
        // data_version changes when another connection commits to the file. Together with the
        // core's generation, it decides whether a reload is needed at all.
        auto version = db->query("PRAGMA data_version");
        if (!version.ok()) return version.error();
        std::pair<std::uint64_t, std::int64_t> now{core->generation,
                                                   version.value().empty() ? 0 : version.value()[0].at(0).asInteger()};
        // Example: loaded at (3, 7) and still (3, 7) now means nothing was written by any path, so
        // the held objects are returned as they are.
        if (loadedAt == now) return {};
        auto pkgRows = db->query(std::string("SELECT id, ") + kObjectPackageColumns + " FROM packages ORDER BY id");
        if (!pkgRows.ok()) return pkgRows.error();
        auto exprRows =
            db->query(std::string("SELECT id, ") + kObjectExpressionColumns + " FROM expressions ORDER BY id");
        if (!exprRows.ok()) return exprRows.error();

        std::set<std::int64_t> seen;
        for (const Row& row : pkgRows.value()) {
            std::int64_t id = row.integer("id");
            seen.insert(id);
            // A row already held is not re-read, so a change made to it by another connection
            // reaches neither its object nor its snapshot. Rows deleted here stay hidden until
            // written.
            if (deletedPackageRows.count(id) || packages.count(id)) continue;
            auto object = std::make_shared<PackageEntity>();
            auto data = objectPackageFromRow(row);
            objectApply(*object, data);
            packages.emplace(id, ObjectTracked<PackageEntity, ObjectPackageData>{object, data});
            packageRow[object.get()] = id;
        }
        for (auto it = packages.begin(); it != packages.end();) {
            if (seen.count(it->first)) {
                ++it;
            } else {
                packageRow.erase(it->second.object.get());
                it = packages.erase(it);
            }
        }
        // A pending deletion whose row is already gone from the file has nothing left to delete.
        std::erase_if(deletedPackageRows, [&](std::int64_t id) { return !seen.count(id); });

        seen.clear();
        for (const Row& row : exprRows.value()) {
            std::int64_t id = row.integer("id");
            seen.insert(id);
            auto data = objectExpressionFromRow(row);
            if (deletedExpressionRows.count(id) || expressions.count(id)) continue;
            // The package was deleted here: its stickers went with it.
            if (data.ownerRow != 0 && deletedPackageRows.count(data.ownerRow)) continue;
            auto object = std::make_shared<ExpressionEntity>();
            objectApply(*object, data);
            // The sticker is linked to its package object and added to that package's list, so
            // both sides agree from the start.
            if (auto owner = packages.find(data.ownerRow); owner != packages.end()) {
                object->ownerPackage = owner->second.object;
                owner->second.object->expressions.push_back(object);
            }
            expressions.emplace(id, ObjectTracked<ExpressionEntity, ObjectExpressionData>{object, data});
            expressionRow[object.get()] = id;
        }
        for (auto it = expressions.begin(); it != expressions.end();) {
            if (seen.count(it->first)) {
                ++it;
            } else {
                expressionRow.erase(it->second.object.get());
                it = expressions.erase(it);
            }
        }
        // Stamped only after both tables loaded; an earlier failure leaves loadedAt unchanged, so
        // the next fetch tries again.
        std::erase_if(deletedExpressionRows, [&](std::int64_t id) { return !seen.count(id); });
        loadedAt = now;
        return {};
    }

    // Keeps the two sides of the relation agreeing, as the phone's object store does when
    // either side is set: a sticker listed by a package and owned by none takes that package as
    // owner; a sticker owned by another package leaves this package's list; an owned sticker
    // missing from its owner's list joins it. The owner (what is stored) wins.
    void settleRelations() {
        auto live = livePackages();
        std::set<const PackageEntity*> livePkgs;
        for (const auto& p : live) livePkgs.insert(p.get());
        for (const auto& p : live) {
            std::erase_if(p->expressions, [&](const std::shared_ptr<ExpressionEntity>& e) {
                // Null entries in a package's list are dropped.
                if (!e) return true;
                auto owner = e->ownerPackage.lock();
                if (!owner) {
                    // Only a sticker of this context adopts the listing package. A foreign sticker
                    // stays listed but gains no owner.
                    if (expressionRow.count(e.get()) || isInserted(e.get())) e->ownerPackage = p;
                    return false;
                }
                // Example: sticker S is owned by B but listed by A; A's list loses S here, and B
                // gains it in the second pass if missing.
                return owner != p;
            });
        }
        for (const auto& e : liveExpressions()) {
            auto owner = e->ownerPackage.lock();
            // Owners that are not live objects of this context are left alone.
            if (!owner || !livePkgs.count(owner.get())) continue;
            if (std::none_of(owner->expressions.begin(), owner->expressions.end(), [&](const auto& x) { return x == e; })) {
                owner->expressions.push_back(e);
            }
        }
    }

    // Saved rows come first in row-id order, then inserted objects in insertion order. Fetches
    // keep this order among equal sort keys.
    std::vector<std::shared_ptr<PackageEntity>> livePackages() const {
        std::vector<std::shared_ptr<PackageEntity>> out;
        for (const auto& [id, t] : packages) out.push_back(t.object);
        out.insert(out.end(), insertedPackages.begin(), insertedPackages.end());
        return out;
    }

    std::vector<std::shared_ptr<ExpressionEntity>> liveExpressions() const {
        std::vector<std::shared_ptr<ExpressionEntity>> out;
        for (const auto& [id, t] : expressions) out.push_back(t.object);
        out.insert(out.end(), insertedExpressions.begin(), insertedExpressions.end());
        return out;
    }

    // Takes the sticker out of the context (and off its owner's list).
    void forgetExpression(const std::shared_ptr<ExpressionEntity>& e) {
        // A saved sticker becomes a pending row deletion. An inserted one is simply dropped, since
        // it has no row.
        if (auto owner = e->ownerPackage.lock()) objectEraseFrom(owner->expressions, e.get());
        if (auto it = expressionRow.find(e.get()); it != expressionRow.end()) {
            deletedExpressionRows.insert(it->second);
            expressions.erase(it->second);
            expressionRow.erase(it);
        } else {
            objectEraseFrom(insertedExpressions, e.get());
        }
    }

    // Writes the pending deletions; on failure they stay pending.
    Result<void> writeDeletions() {
        if (deletedPackageRows.empty() && deletedExpressionRows.empty()) return {};
        Database* db = core->database();
        if (!db) return core->unavailable();
        auto tx = Transaction::begin(*db);
        if (!tx.ok()) return tx.error();
        // Any failure returns before the commit, with the pending sets unchanged, so a later save
        // or deletion retries them.
        if (auto r = deleteRows(*db); !r.ok()) return r;
        if (auto r = tx->commit(); !r.ok()) return r;
        // Bumping the shared write count makes the next loadAll of any context on this core
        // reload.
        ++core->generation;
        deletedPackageRows.clear();
        deletedExpressionRows.clear();
        return {};
    }

    Result<void> deleteRows(Database& db) {
        // Stickers are deleted first, then packages. Stickers of a deleted package are removed by
        // the cascade.
        for (std::int64_t id : deletedExpressionRows) {
            if (auto r = db.execute("DELETE FROM expressions WHERE id = ?", {id}); !r.ok()) return r.error();
        }
        // The stickers of a package go with it (ON DELETE CASCADE).
        for (std::int64_t id : deletedPackageRows) {
            if (auto r = db.execute("DELETE FROM packages WHERE id = ?", {id}); !r.ok()) return r.error();
        }
        return {};
    }
};

ObjectContext::ObjectContext(std::shared_ptr<ObjectStoreCore> core, Kind kind)
    : kind_(kind), state_(std::make_unique<State>()) {
    state_->core = std::move(core);
}

ObjectContext::~ObjectContext() = default;

// The new object stays in the inserted list, unsaved, until a successful save gives it a row.
std::shared_ptr<PackageEntity> ObjectContext::insertPackage() {
    auto p = std::make_shared<PackageEntity>();
    state_->insertedPackages.push_back(p);
    return p;
}

std::shared_ptr<ExpressionEntity> ObjectContext::insertExpression() {
    auto e = std::make_shared<ExpressionEntity>();
    state_->insertedExpressions.push_back(e);
    return e;
}

// Example: with no order, saved rows come in id order, then inserted ones. With
// DownloadDateDescending and equal dates, that order is kept because the sort is stable.
Result<std::vector<std::shared_ptr<PackageEntity>>> ObjectContext::fetchPackages(const PackageQuery& query) {
    if (auto r = state_->loadAll(); !r.ok()) return r.error();
    state_->settleRelations();
    auto all = state_->livePackages();
    std::vector<std::shared_ptr<PackageEntity>> out;
    for (auto& p : all) {
        if (query.packageID && p->packageID != *query.packageID) continue;
        out.push_back(std::move(p));
    }
    using O = PackageQuery::Order;
    if (query.order == O::DownloadDateDescending) {
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->downloadDate > b->downloadDate; });
    } else if (query.order == O::DownloadDateAscending) {
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->downloadDate < b->downloadDate; });
    }
    return out;
}

Result<std::vector<std::shared_ptr<ExpressionEntity>>> ObjectContext::fetchExpressions(const ExpressionQuery& query) {
    if (auto r = state_->loadAll(); !r.ok()) return r.error();
    state_->settleRelations();
    auto all = state_->liveExpressions();
    std::vector<std::shared_ptr<ExpressionEntity>> out;
    for (auto& e : all) {
        if (query.expressionID && e->expressionID != *query.expressionID) continue;
        // Compares object identity, so only stickers whose live owner is that exact package object
        // match.
        if (query.ownerPackage && e->ownerPackage.lock() != query.ownerPackage) continue;
        out.push_back(std::move(e));
    }
    using O = ExpressionQuery::Order;
    if (query.order == O::OrderIndexAscending) {
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->orderIndex < b->orderIndex; });
    } else if (query.order == O::OrderIndexDescending) {
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->orderIndex > b->orderIndex; });
    }
    return out;
}

ObjectContext::FoundPackage ObjectContext::findOrInsertPackage(std::int64_t packageID) {
    PackageQuery q;
    q.packageID = packageID;
    auto found = fetchPackages(q);
    // With several matches, the last one in live order is taken: the most recently inserted,
    // otherwise the highest row id. A failed fetch is treated like no match and leads to an
    // insert.
    if (found.ok() && !found.value().empty()) return {found.value().back(), false};
    auto p = insertPackage();
    p->packageID = packageID;
    return {p, true};
}

Result<void> ObjectContext::deleteObject(const std::shared_ptr<PackageEntity>& package) {
    if (!package || !contains(package.get())) return Error{Error::kMisuse, "package is not in this context"};
    State& s = *state_;
    std::vector<std::shared_ptr<ExpressionEntity>> stickers;
    for (auto& e : s.liveExpressions()) {
        auto owner = e->ownerPackage.lock();
        bool listed = std::any_of(package->expressions.begin(), package->expressions.end(),
                                  [&](const auto& x) { return x == e; });
        // A package's stickers are those it owns, plus those it lists that have no owner, matching
        // the rule settleRelations applies.
        if (owner == package || (listed && !owner)) stickers.push_back(e);
    }
    // The stickers are forgotten before the package, so their rows are queued for deletion while
    // the package's row lookup still holds.
    for (auto& e : stickers) s.forgetExpression(e);
    if (auto it = s.packageRow.find(package.get()); it != s.packageRow.end()) {
        s.deletedPackageRows.insert(it->second);
        s.packages.erase(it->second);
        s.packageRow.erase(it);
    } else {
        objectEraseFrom(s.insertedPackages, package.get());
    }
    // A persisted context writes the deletion at once. A temporary one only hides the rows from
    // its own fetches.
    if (kind_ == Kind::Persisted) return s.writeDeletions();
    return {};
}

Result<void> ObjectContext::deleteObject(const std::shared_ptr<ExpressionEntity>& expression) {
    if (!expression || !contains(expression.get())) return Error{Error::kMisuse, "sticker is not in this context"};
    state_->forgetExpression(expression);
    if (kind_ == Kind::Persisted) return state_->writeDeletions();
    return {};
}

void ObjectContext::relate(const std::shared_ptr<PackageEntity>& package, const std::shared_ptr<ExpressionEntity>& expression) {
    if (!expression) return;
    auto former = expression->ownerPackage.lock();
    if (former && former != package) objectEraseFrom(former->expressions, expression.get());
    // A null package clears the owner. The sticker has already left its former package's list.
    expression->ownerPackage = package;
    if (package && std::none_of(package->expressions.begin(), package->expressions.end(),
                                [&](const auto& x) { return x == expression; })) {
        package->expressions.push_back(expression);
    }
}

bool ObjectContext::contains(const PackageEntity* package) const {
    return state_->packageRow.count(package) || state_->isInserted(package);
}

bool ObjectContext::contains(const ExpressionEntity* expression) const {
    return state_->expressionRow.count(expression) || state_->isInserted(expression);
}

// Packages are compared by their own fields, and stickers through currentData, so a change of
// owner alone also counts as a change.
bool ObjectContext::hasChanges() const {
    const State& s = *state_;
    if (!s.insertedPackages.empty() || !s.insertedExpressions.empty()) return true;
    if (!s.deletedPackageRows.empty() || !s.deletedExpressionRows.empty()) return true;
    for (const auto& [id, t] : s.packages) {
        if (!(objectDataOf(*t.object) == t.snapshot)) return true;
    }
    for (const auto& [id, t] : s.expressions) {
        if (!(s.currentData(*t.object) == t.snapshot)) return true;
    }
    return false;
}

Result<void> ObjectContext::save() {
    if (kind_ == Kind::Temporary) return Error{Error::kMisuse, "a temporary context is never saved"};
    State& s = *state_;
    Database* db = s.core->database();
    if (!db) return s.core->unavailable();
    // Relations are settled first, so edits made only to a package's list become owner changes
    // that the comparison below sees.
    s.settleRelations();
    if (!hasChanges()) return {};

    auto tx = Transaction::begin(*db);
    if (!tx.ok()) return tx.error();
    // Pending deletions go in the same transaction as the inserts and updates, so a failure
    // anywhere keeps them pending.
    if (auto r = s.deleteRows(*db); !r.ok()) return r;

    std::string pkgInsert = std::string("INSERT INTO packages (") + kObjectPackageColumns + ") VALUES (?,?,?,?,?,?,?,?,?,?,?)";
    std::string pkgUpdate =
        "UPDATE packages SET packageID=?, name=?, iconName=?, iconPath=?, thumbPath=?, packagePath=?, localPath=?, "
        "packageDescription=?, fromServer=?, expPackState=?, downloadDate=? WHERE id=?";
    std::string exprInsert = std::string("INSERT INTO expressions (") + kObjectExpressionColumns + ") VALUES (?,?,?,?,?,?,?,?,?)";
    std::string exprUpdate =
        "UPDATE expressions SET expressionID=?, expressionDescription=?, path=?, pathThumb=?, pathThumbUrl=?, "
        "orderIndex=?, fromServer=?, localPath=?, ownerPackage=? WHERE id=?";

    // Rows and snapshots are applied only after the commit, so a failed save changes nothing.
    std::unordered_map<const PackageEntity*, std::int64_t> newPackageRows;
    std::vector<std::pair<std::int64_t, ObjectPackageData>> packageSnapshots;
    for (const auto& p : s.insertedPackages) {
        auto data = objectDataOf(*p);
        if (auto r = db->execute(pkgInsert, objectParams(data)); !r.ok()) return r.error();
        // The new row id is needed to store the owner of stickers inserted alongside this package.
        newPackageRows[p.get()] = db->lastInsertRowId();
    }
    for (const auto& [id, t] : s.packages) {
        auto data = objectDataOf(*t.object);
        if (data == t.snapshot) continue;
        Params params = objectParams(data);
        params.emplace_back(id);
        if (auto r = db->execute(pkgUpdate, params); !r.ok()) return r.error();
        packageSnapshots.emplace_back(id, data);
    }

    // Owner -1 means a package inserted in this same save. Packages were inserted above, so its
    // new row is already in newPackageRows. Owner -2 aborts the whole save before the commit.
    auto resolveOwner = [&](const ExpressionEntity& e) -> Result<std::int64_t> {
        std::int64_t row = s.ownerRowOf(e);
        if (row == -1) return newPackageRows.at(e.ownerPackage.lock().get());
        if (row == -2) return Error{Error::kMisuse, "a sticker's package is not an object of this context"};
        return row;
    };
    std::unordered_map<const ExpressionEntity*, std::int64_t> newExpressionRows;
    std::vector<std::pair<std::int64_t, ObjectExpressionData>> expressionSnapshots;
    std::unordered_map<const ExpressionEntity*, ObjectExpressionData> insertedData;
    for (const auto& e : s.insertedExpressions) {
        auto owner = resolveOwner(*e);
        if (!owner.ok()) return owner.error();
        auto data = s.currentData(*e);
        data.ownerRow = owner.value();
        if (auto r = db->execute(exprInsert, objectParams(data)); !r.ok()) return r.error();
        newExpressionRows[e.get()] = db->lastInsertRowId();
        insertedData[e.get()] = data;
    }
    for (const auto& [id, t] : s.expressions) {
        auto data = s.currentData(*t.object);
        if (data == t.snapshot) continue;
        auto owner = resolveOwner(*t.object);
        if (!owner.ok()) return owner.error();
        data.ownerRow = owner.value();
        Params params = objectParams(data);
        params.emplace_back(id);
        if (auto r = db->execute(exprUpdate, params); !r.ok()) return r.error();
        expressionSnapshots.emplace_back(id, data);
    }
    // After a failed commit, none of the maps below have changed, so the context still shows every
    // change as unsaved.
    if (auto r = tx->commit(); !r.ok()) return r;
    // The write count moves, so the next fetch reloads. It then finds the rows registered below
    // already held and keeps these same objects.
    ++s.core->generation;

    s.deletedPackageRows.clear();
    s.deletedExpressionRows.clear();
    for (auto& [id, data] : packageSnapshots) s.packages[id].snapshot = data;
    for (const auto& p : s.insertedPackages) {
        std::int64_t id = newPackageRows.at(p.get());
        // A newly saved package's snapshot is its current data, so it reads as unchanged until
        // edited again.
        s.packages.emplace(id, ObjectTracked<PackageEntity, ObjectPackageData>{p, objectDataOf(*p)});
        s.packageRow[p.get()] = id;
    }
    s.insertedPackages.clear();
    for (auto& [id, data] : expressionSnapshots) s.expressions[id].snapshot = data;
    for (const auto& e : s.insertedExpressions) {
        std::int64_t row = newExpressionRows.at(e.get());
        // The snapshot is the data as written, with the owner resolved to a real row.
        s.expressions.emplace(row, ObjectTracked<ExpressionEntity, ObjectExpressionData>{e, insertedData[e.get()]});
        s.expressionRow[e.get()] = row;
    }
    s.insertedExpressions.clear();
    return {};
}

}  // namespace store
